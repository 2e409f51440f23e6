#include "dataentry/rules/connection_distribution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bench/model_building.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/key_resolution.h"
#include "support/model_fixture.h"

namespace {

constexpr int kFlexible = 5;

// A lesson of one unit (or the given lengths) on the level of the flexible
// connection, of teacher T<teacher>.
int Lesson(int level, int teacher, std::string_view connected = "1", int ncon = NoEntry) {
  return AddLine({.teacher = "T" + std::to_string(teacher), .connected = connected, .ncon = ncon,
                  .nconflex = kFlexible, .level = level});
}

class ConnectionDistributionTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    FreshLayoutConnection = NoEntry;
    for (int t = 0; t < 10; ++t) AddEntity(EntityTable::Teachers, "T" + std::to_string(t));
    for (int r = 0; r < 3; ++r) AddEntity(EntityTable::Rooms, "R" + std::to_string(r));
  }

  void Resolve() {
    Model().KeysPending = true;
    ASSERT_EQ(ResolveKeys(), 1);
  }

  static ConnectionCell& Cell(int row, int column) { return *Model().GetConnectionCell(kFlexible, row, column); }

  // The row's lines as letters ('A' for line 0), "." for an empty column,
  // over the first `columns` columns.
  static std::string Row(int row, int columns = 4) {
    std::string text;
    for (int k = 0; k < columns; ++k) {
      const int32_t line = Cell(row, k).Line;
      text += line == NoEntry ? '.' : static_cast<char>('A' + line);
    }
    return text;
  }

  ConnectionDistribution panel_;
};

}  // namespace

// Three different lessons: each press swaps the next pair of the arrangement
// as it stands, (0,1), (0,2), (1,2); then nothing; then (0,1) again.
TEST_F(ConnectionDistributionTest, ThePairsAreSwappedInTurnThenStartAgain) {
  for (int t = 0; t < 3; ++t) Lesson(1, t);
  Resolve();
  panel_.ShowConnection(kFlexible);
  ASSERT_TRUE(panel_.Flexible());
  ASSERT_EQ(panel_.UsedColumns(), 3);
  EXPECT_EQ(panel_.GridColumns(), 5);
  const std::string start = Row(0, 3);
  ASSERT_EQ(start, "ABC");

  struct Press {
    bool changed;
    const char* row;
  };
  const Press presses[] = {{true, "BAC"}, {true, "CAB"}, {true, "CBA"}, {false, "CBA"}, {true, "BCA"}, {true, "ACB"}};
  for (const Press& press : presses) {
    EXPECT_EQ(panel_.NextLevelPair(2), press.changed) << press.row;
    EXPECT_EQ(Row(0, 3), press.row);
  }
}

// A pair is passed over when either cell is placed, is not the first of its
// block or holds a line of a normal connection, when both hold the same
// lesson, and when a line would meet its teacher or room in another level
// row. With one pair to try, the press changes nothing.
TEST_F(ConnectionDistributionTest, APairThatMayNotBeSwappedIsPassedOver) {
  struct Case {
    const char* name;
    std::function<void()> lines;
    std::function<void()> after;  // on the layout once shown
  };
  const Case cases[] = {
      {"a placed cell", [] { Lesson(1, 0); Lesson(1, 1); }, [] { Cell(0, 1).PlacedCell = 7; }},
      {"a block's second cell", [] { Lesson(1, 0, "2"); }, {}},
      {"a line with NCON", [] { Lesson(1, 0, "1", 40); Lesson(1, 1); }, {}},
      {"the same lesson twice",
       [] {
         for (int k = 0; k < 2; ++k) AddLine({.teacher = "T0", .room = "R0", .connected = "1", .nconflex = kFlexible, .level = 1});
       },
       {}},
      // Row 1 holds T0's other lesson under column 1: the engine keeps it out
      // of T0's column.
      {"the teacher in another row",
       [] {
         Lesson(1, 0);
         Lesson(1, 1);
         Lesson(2, 2);
         Lesson(2, 0);
       }, {}},
      {"the room in another row",
       [] {
         AddLine({.teacher = "T0", .room = "R1", .connected = "1", .nconflex = kFlexible, .level = 1});
         AddLine({.teacher = "T1", .connected = "1", .nconflex = kFlexible, .level = 1});
         AddLine({.teacher = "T2", .connected = "1", .nconflex = kFlexible, .level = 2});
         AddLine({.teacher = "T3", .room = "R1", .connected = "1", .nconflex = kFlexible, .level = 2});
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    SetUp();
    c.lines();
    Resolve();
    panel_.ShowConnection(kFlexible);
    ASSERT_EQ(panel_.UsedColumns(), 2);
    if (c.after) c.after();
    const std::string before = Row(0, 2) + Row(1, 2);
    EXPECT_FALSE(panel_.NextLevelPair(2));
    EXPECT_EQ(Row(0, 2) + Row(1, 2), before);
  }
}

// With a block of two beside lessons of one, no swap leaves the block split
// or overlapping the other: every pair is tried, and each arrangement keeps
// the block's two units side by side in order.
TEST_F(ConnectionDistributionTest, ASwapNeverSplitsABlock) {
  Lesson(1, 0);
  const int block = Lesson(1, 1, "2");
  Lesson(1, 2);
  Resolve();
  panel_.ShowConnection(kFlexible);
  ASSERT_EQ(panel_.UsedColumns(), 4);
  int presses = 0;
  int changes = 0;
  while (presses++ < 7) {
    changes += panel_.NextLevelPair(2) ? 1 : 0;
    const std::string row = Row(0);
    const std::size_t at = row.find(static_cast<char>('A' + block));
    ASSERT_NE(at, std::string::npos) << row;
    ASSERT_LT(at + 1, row.size()) << row;
    EXPECT_EQ(row[at + 1], row[at]) << row;
    EXPECT_EQ(Cell(0, static_cast<int>(at)).BlockPosition, 0) << row;
    EXPECT_EQ(Cell(0, static_cast<int>(at) + 1).BlockPosition, 1) << row;
  }
  EXPECT_GT(changes, 0);
}

// A block dropped past the last used column lands right after it; dropped on
// its own column it stays; one that would run past the week moves nothing.
TEST_F(ConnectionDistributionTest, ADropLandsWithinTheLayout) {
  Lesson(1, 0, "2");
  Lesson(1, 1);
  Resolve();
  panel_.ShowConnection(kFlexible);
  ASSERT_EQ(Row(0), "AAB.");

  ASSERT_TRUE(panel_.StartDrag(1));  // the block's second unit drags the block
  EXPECT_EQ(panel_.DragColumn(), 0);
  EXPECT_EQ(panel_.DragLength(), 2);
  EXPECT_FALSE(panel_.Drop(0));
  EXPECT_EQ(Row(0), "AAB.");

  ASSERT_TRUE(panel_.StartDrag(0));
  EXPECT_TRUE(panel_.Drop(panel_.GridColumns() + 5));
  EXPECT_EQ(Row(0, 5), "..BAA");
  EXPECT_EQ(panel_.UsedColumns(), 5);
  EXPECT_FALSE(panel_.LevelStateValid());

  // Onto the empty columns before B.
  ASSERT_TRUE(panel_.StartDrag(3));
  EXPECT_TRUE(panel_.Drop(0));
  EXPECT_EQ(Row(0, 5), "AAB..");

  // B moved by hand to the week's last column: the block after it would
  // run past the layout.
  const int last = Model().Connections[kFlexible].Columns - 1;
  Cell(0, last) = Cell(0, 2);
  InitConnectionCell(Cell(0, 2));
  panel_.ShowConnection(kFlexible);
  ASSERT_EQ(panel_.UsedColumns(), last + 1);
  ASSERT_TRUE(panel_.StartDrag(0));
  EXPECT_FALSE(panel_.Drop(last + 1));
  EXPECT_EQ(Row(0, 3), "AA.");
  EXPECT_EQ(Cell(0, last).Line, 1);
}

// A line that is also in a normal connection drags that connection's whole
// span, in every level row, and it lands together.
TEST_F(ConnectionDistributionTest, ANormalConnectionsSpanMovesInEveryRow) {
  const int a = Lesson(1, 0, "1", 40);
  Lesson(1, 1);
  Lesson(2, 2);
  const int d = Lesson(2, 3, "1", 40);
  Resolve();
  panel_.ShowConnection(kFlexible);
  int column = -1;
  for (int k = 0; k < 2; ++k) {
    if (Cell(0, k).Line == a) column = k;
  }
  ASSERT_GE(column, 0);
  ASSERT_EQ(Cell(1, column).Line, d);

  panel_.SetCurrentLevelRow(2);
  ASSERT_TRUE(panel_.StartDrag(column));
  EXPECT_TRUE(panel_.Drop(9));
  EXPECT_EQ(Cell(0, 2).Line, a);
  EXPECT_EQ(Cell(1, 2).Line, d);
  EXPECT_EQ(Cell(0, column).Line, NoEntry);
  EXPECT_EQ(Cell(1, column).Line, NoEntry);
}

// Every level of a twenty-level connection has its state: the last row's
// pair is swapped, and its label is its level.
TEST_F(ConnectionDistributionTest, TwentyLevelsAllWork) {
  for (int t = 10; t < 40; ++t) AddEntity(EntityTable::Teachers, "T" + std::to_string(t));
  for (int level = 1; level <= 20; ++level) {
    Lesson(level, 2 * level - 2);
    Lesson(level, 2 * level - 1);
  }
  Resolve();
  panel_.ShowConnection(kFlexible);
  ASSERT_EQ(panel_.LevelRows(), 20);
  const std::string last = Row(19, 2);
  EXPECT_TRUE(panel_.NextLevelPair(21));
  EXPECT_EQ(panel_.CurrentLevelRow(), 19);
  EXPECT_EQ(Row(19, 2), std::string(last.rbegin(), last.rend()));
  EXPECT_EQ(panel_.CellLook(0, 21, false).Letters, "20");
  EXPECT_EQ(panel_.CellLook(0, 21, false).LetterColour, CurrentLevelRed);

  // A row past the last clamps to it.
  panel_.SetCurrentLevelRow(40);
  EXPECT_EQ(panel_.CurrentLevelRow(), 19);
}

// The cells as the grid paints them: column numbers, level labels (NIVELCON,
// or the row's number without one), subject colours, the placed mark and
// the day and hour of a placed session, both left out for a normal
// connection's cell whose session belongs to a flexible one.
TEST_F(ConnectionDistributionTest, TheCellsShowTheLayout) {
  const int subject = AddSubjectName("MAT");
  Model().SubjectNames[subject].COLORFONDO = 0x00FF00;
  Model().SubjectNames[subject].COLORFUENT = 0x0000FF;
  AddLine({.subject = "MAT", .teacher = "T0", .connected = "1", .ncon = 7});
  AddLine({.subject = "MAT", .teacher = "T1", .connected = "1", .ncon = 7});
  Resolve();
  ConnectionDistribution normal;
  // Line 0's session is placed on the second day, second half of the third
  // hour; line 1's also belongs to a flexible connection.
  TimetableModel& model = Model();
  model.LastSessionIndex = 1;
  for (int i = 0; i < 2; ++i) {
    SessionRecord& s = model.Sessions[i];
    s.Line = i;
    s.Connection = 7;
    s.FlexibleConnection = static_cast<int16_t>(i == 0 ? NoEntry : 9);
    s.LayoutRow = static_cast<uint8_t>(i);
    s.LayoutColumn = 0;
    s.PlacedCell = 12 + 5;
  }
  normal.ShowConnection(7);
  ASSERT_FALSE(normal.Flexible());
  EXPECT_EQ(normal.GridColumns(), 2);
  EXPECT_EQ(normal.GridRows(), 4);
  EXPECT_FALSE(normal.StartDrag(0));

  EXPECT_EQ(normal.CellLook(1, 0, false).Letters, " 1");
  EXPECT_EQ(normal.CellLook(1, 0, false).Background, SummaryGrey);
  EXPECT_EQ(normal.CellLook(0, 2, false).Letters, "1");
  EXPECT_EQ(normal.CellLook(0, 3, false).Letters, "2");
  EXPECT_EQ(normal.CellLook(0, 3, false).Background, SummaryGrey);
  const ConnectionGridCell first = normal.CellLook(1, 2, true);
  EXPECT_EQ(first.Letters, "MA");
  EXPECT_EQ(first.Background, 0x00FF00);  // a normal connection's current cell is not swapped
  EXPECT_TRUE(first.Placed);
  EXPECT_EQ(normal.CellDayHour(1, 2), "D\xED" "a: 2, Hora: 3.5");
  EXPECT_FALSE(normal.CellLook(1, 3, false).Placed);
  EXPECT_EQ(normal.CellDayHour(1, 3), "");

  // Without a layout nothing is shown.
  ConnectionDistribution none;
  none.ShowConnection(300);
  EXPECT_TRUE(none.LayoutEmpty());
  none.ShowConnection(NoEntry);
  EXPECT_FALSE(none.Shown());
  EXPECT_EQ(none.CellLook(1, 0, false).Letters, "");
}
