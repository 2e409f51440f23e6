#include "engine/preparation/flexible_arrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/preparation/connection_layout.h"
#include "engine/preparation/key_resolution.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"

namespace {

class FlexibleArrangementTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    FreshLayoutConnection = NoEntry;
    FlexibleArrangementCounters.fill(0);
    for (int t = 0; t < 9; ++t) AddEntity(EntityTable::Teachers, "T" + std::to_string(t));
  }

  void Resolve() {
    Model().KeysPending = true;
    ASSERT_EQ(ResolveKeys(), 1);
  }

  static const ConnectionCell& Cell(int connection, int row, int column) {
    return *Model().GetConnectionCell(connection, row, column);
  }

  // The cells of every row as (line, position) pairs, whatever their columns.
  static std::vector<std::multiset<std::pair<int, int>>> RowContents(int connection) {
    const ConnectionRecord& record = Model().Connections[connection];
    std::vector<std::multiset<std::pair<int, int>>> rows(record.Rows);
    for (int r = 0; r < record.Rows; ++r) {
      for (int k = 0; k < record.Columns; ++k) {
        const ConnectionCell& cell = Cell(connection, r, k);
        if (cell.Line != NoEntry) rows[r].emplace(cell.Line, cell.BlockPosition);
      }
    }
    return rows;
  }

  static std::string Arrangement(int connection) {
    const ConnectionRecord& record = Model().Connections[connection];
    std::string text;
    for (int r = 0; r < record.Rows; ++r) {
      for (int k = 0; k < 8; ++k) {
        const int32_t line = Cell(connection, r, k).Line;
        text += line == NoEntry ? '.' : static_cast<char>('A' + line);
      }
      text += '|';
    }
    return text;
  }

  // Every block whole and in order, no line sharing a teacher with another
  // line of its column (lines of one normal connection stand together).
  static void ExpectSound(int connection) {
    TimetableModel& model = Model();
    const ConnectionRecord& record = model.Connections[connection];
    for (int r = 0; r < record.Rows; ++r) {
      for (int k = 0; k < record.Columns; ++k) {
        const ConnectionCell& cell = Cell(connection, r, k);
        if (cell.Line == NoEntry) continue;
        if (cell.BlockCount > 1 && cell.BlockPosition + 1 < cell.BlockCount) {
          ASSERT_LT(k + 1, record.Columns) << Arrangement(connection);
          const ConnectionCell& next = Cell(connection, r, k + 1);
          EXPECT_EQ(next.Line, cell.Line) << "block split at row " << r << " column " << k << ' '
                                          << Arrangement(connection);
          EXPECT_EQ(next.BlockPosition, cell.BlockPosition + 1) << Arrangement(connection);
        }
        if (cell.BlockPosition > 0) {
          ASSERT_GT(k, 0) << Arrangement(connection);
          EXPECT_EQ(Cell(connection, r, k - 1).Line, cell.Line) << Arrangement(connection);
        }
        EXPECT_EQ(ConnectionColumnConflict(connection, cell.Line, k), 0) << Arrangement(connection);
        const SubjectLineRecord& line = model.SubjectLines[cell.Line];
        for (int s = 0; s < record.Rows; ++s) {
          const int32_t other = Cell(connection, s, k).Line;
          if (s == r || other == NoEntry) continue;
          const SubjectLineRecord& o = model.SubjectLines[other];
          if (line.NCON != NoEntry && line.NCON == o.NCON) continue;
          EXPECT_NE(line.TeacherIndex, o.TeacherIndex) << "column " << k << ' ' << Arrangement(connection);
        }
      }
    }
  }

  // Steps through every arrangement, checking each; answers how many
  // different ones were seen.
  static int Enumerate(int connection) {
    const auto contents = RowContents(connection);
    std::set<std::string> seen = {Arrangement(connection)};
    int calls = 0;
    while (NextFlexibleArrangement(connection) != 0) {
      EXPECT_LT(++calls, 500) << "the enumeration does not end";
      if (calls >= 500) break;
      ExpectSound(connection);
      EXPECT_EQ(RowContents(connection), contents);
      seen.insert(Arrangement(connection));
    }
    return static_cast<int>(seen.size());
  }
};

}  // namespace

TEST(PermutationByIndex, OrdersAndFactorials) {
  const std::vector<std::vector<int>> threes = {{2, 1, 0}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}};
  for (int k = 0; k < 6; ++k) {
    uint8_t out[3] = {};
    PermutationByIndex(3, k, out);
    EXPECT_EQ(std::vector<int>(out, out + 3), threes[k]) << "k " << k;
  }
  uint8_t two[2] = {};
  PermutationByIndex(2, 0, two);
  EXPECT_EQ(std::vector<int>(two, two + 2), (std::vector<int>{0, 1}));
  PermutationByIndex(2, 1, two);
  EXPECT_EQ(std::vector<int>(two, two + 2), (std::vector<int>{1, 0}));

  struct Case {
    int n;
    uint64_t factorial;
  };
  const Case factorials[] = {{-1, 1},         {0, 1},           {1, 1}, {5, 120}, {12, 479001600},
                             {13, 6227020800}, {20, 2432902008176640000ull}, {21, UINT64_MAX}};
  for (const Case& c : factorials) EXPECT_EQ(Factorial(c.n), c.factorial) << c.n << "!";

  // A flexible level holds 20 lines: every order of 20 is reachable, the last
  // is the list order itself.
  std::vector<uint8_t> twenty(20);
  PermutationByIndex(20, Factorial(20) - 1, twenty);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(twenty[i], i);
  PermutationByIndex(20, 0, twenty);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(twenty[i], 19 - i);
  PermutationByIndex(20, 6227020800ull, twenty);  // past the 32-bit range: still a permutation
  EXPECT_EQ(std::set<uint8_t>(twenty.begin(), twenty.end()).size(), 20u);
}

TEST_F(FlexibleArrangementTest, ANormalConnectionOrASingleRowHasNothingToTurn) {
  AddLine({.teacher = "T1", .connected = "1", .ncon = 3});
  AddLine({.teacher = "T2", .connected = "11", .ncon = 3});
  AddLine({.teacher = "T1", .connected = "1", .nconflex = 4, .level = 1});
  AddLine({.teacher = "T2", .connected = "11", .nconflex = 4, .level = 1});
  Resolve();
  const std::string normal = Arrangement(3);
  EXPECT_EQ(NextFlexibleArrangement(3), 0);
  EXPECT_EQ(Arrangement(3), normal);
  EXPECT_EQ(NextFlexibleArrangement(4), 0);
  EXPECT_EQ(NextFlexibleArrangement(5), 0);  // no layout at all
  EXPECT_EQ(ShiftFlexibleRow(4, 1), 0);      // no such row
}

// Every arrangement the odometer reaches keeps the blocks whole (also across
// the end of the used columns), clashes nowhere and keeps each row's units.
TEST_F(FlexibleArrangementTest, EveryArrangementIsSound) {
  // Level 1: four single lessons; level 2: a block of two and a lesson of
  // T1; level 3: three lessons, one of T2.
  for (int t : {1, 2, 3, 4}) AddLine({.teacher = "T" + std::to_string(t), .connected = "1", .nconflex = 5, .level = 1});
  AddLine({.teacher = "T5", .connected = "2", .nconflex = 5, .level = 2});
  AddLine({.teacher = "T1", .connected = "1", .nconflex = 5, .level = 2});
  for (int t : {2, 6, 7}) AddLine({.teacher = "T" + std::to_string(t), .connected = "1", .nconflex = 5, .level = 3});
  Resolve();
  ASSERT_EQ(Model().Connections[5].Rows, 3);
  ExpectSound(5);
  EXPECT_GT(Enumerate(5), 4);
  EXPECT_EQ(NextFlexibleArrangement(5), 0);  // the enumeration stays at its end

  // Started again, it finds arrangements again.
  FlexibleArrangementCounters.fill(0);
  EXPECT_EQ(NextFlexibleArrangement(5), 1);
  ExpectSound(5);
}

// A column holding a placed unit keeps its cells while the others turn.
TEST_F(FlexibleArrangementTest, PlacedColumnsStay) {
  for (int t : {1, 2, 3, 4}) AddLine({.teacher = "T" + std::to_string(t), .connected = "1", .nconflex = 5, .level = 1});
  for (int t : {5, 6, 7}) AddLine({.teacher = "T" + std::to_string(t), .connected = "1", .nconflex = 5, .level = 2});
  AddLine({.teacher = "T8", .connected = "2", .nconflex = 5, .level = 3});
  Resolve();
  Model().GetConnectionCell(5, 0, 1)->PlacedCell = 14;
  const int32_t frozen[] = {Cell(5, 0, 1).Line, Cell(5, 1, 1).Line, Cell(5, 2, 1).Line};

  int calls = 0;
  while (NextFlexibleArrangement(5) != 0 && ++calls < 500) {
    ExpectSound(5);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(5, r, 1).Line, frozen[r]) << Arrangement(5);
  }
  EXPECT_GT(calls, 1);
  EXPECT_LT(calls, 500);
}

// A row that no turn makes valid is put back as it was, not left where the
// last turn happened to stop.
TEST_F(FlexibleArrangementTest, ARowWithoutAValidTurnIsPutBack) {
  for (int t : {1, 2, 3}) AddLine({.teacher = "T" + std::to_string(t), .connected = "1", .nconflex = 5, .level = 1});
  const int d = AddLine({.teacher = "T1", .connected = "1", .nconflex = 5, .level = 2});
  const int e = AddLine({.teacher = "T1", .connected = "1", .nconflex = 5, .level = 2});
  const int f = AddLine({.teacher = "T4", .connected = "1", .nconflex = 5, .level = 2});
  Resolve();
  ASSERT_EQ(Model().Connections[5].Rows, 2);
  // Row 1 by hand: both T1 lessons would clash with T1 in column 0 by turns,
  // and column 2 holds a placed unit, so only columns 0 and 1 turn.
  ConnectionCell cells[3];
  for (int k = 0; k < 3; ++k) {
    const ConnectionCell& cell = Cell(5, 1, k);
    cells[cell.Line == d ? 0 : cell.Line == e ? 1 : 2] = cell;
  }
  ASSERT_EQ(cells[2].Line, f);
  for (int k = 0; k < 3; ++k) *Model().GetConnectionCell(5, 1, k) = cells[k];
  Model().GetConnectionCell(5, 0, 2)->PlacedCell = 14;
  const std::string before = Arrangement(5);

  EXPECT_EQ(ShiftFlexibleRow(5, 1), 3);
  EXPECT_EQ(Arrangement(5), before);
}

// Rows holding lines of one normal connection turn together, so those lines
// stay in one column; the later row does not turn on its own.
TEST_F(FlexibleArrangementTest, LinesOfANormalConnectionTurnTogether) {
  for (int t : {1, 2, 3}) AddLine({.teacher = "T" + std::to_string(t), .connected = "1", .nconflex = 5, .level = 1});
  AddLine({.teacher = "T8", .connected = "1", .nconflex = 5, .level = 2});
  const int b = AddLine({.teacher = "T4", .connected = "1", .ncon = 40, .nconflex = 5, .level = 2});
  const int c = AddLine({.teacher = "T5", .connected = "1", .ncon = 40, .nconflex = 5, .level = 3});
  AddLine({.teacher = "T6", .connected = "1", .nconflex = 5, .level = 3});
  AddLine({.teacher = "T7", .connected = "1", .nconflex = 5, .level = 3});
  Resolve();
  const auto columnOf = [](int row, int line) {
    for (int k = 0; k < Model().Connections[5].Columns; ++k) {
      if (Cell(5, row, k).Line == line) return k;
    }
    return -1;
  };
  ASSERT_EQ(columnOf(2, c), columnOf(1, b));

  const int width = 3;
  EXPECT_EQ(ShiftFlexibleRow(5, 2), width);  // row 1 leads it
  std::set<int> columns = {columnOf(1, b)};
  int calls = 0;
  while (NextFlexibleArrangement(5) != 0 && ++calls < 500) {
    ExpectSound(5);
    EXPECT_EQ(columnOf(1, b), columnOf(2, c)) << Arrangement(5);
    columns.insert(columnOf(1, b));
  }
  EXPECT_GT(columns.size(), 1u);
}

// Every level a line may name turns: a connection of twenty levels, two
// lessons each, has its deepest rows turned first, the tenth to the
// twentieth among them.
TEST_F(FlexibleArrangementTest, EveryLevelOfATwentyLevelConnectionTurns) {
  for (int t = 9; t < 40; ++t) AddEntity(EntityTable::Teachers, "T" + std::to_string(t));
  for (int level = 1; level <= 20; ++level) {
    for (int k = 0; k < 2; ++k) {
      AddLine({.teacher = "T" + std::to_string(2 * level - 2 + k), .connected = "1", .nconflex = 5, .level = level});
    }
  }
  Resolve();
  ASSERT_EQ(Model().Connections[5].Rows, 20);
  std::vector<std::set<int32_t>> firstLines(20);
  for (int r = 0; r < 20; ++r) firstLines[r].insert(Cell(5, r, 0).Line);
  // Rows 10 to 19 go through all their 1024 orders before row 9 turns.
  for (int call = 0; call < 1024; ++call) {
    ASSERT_EQ(NextFlexibleArrangement(5), 1) << "call " << call;
    for (int r = 0; r < 20; ++r) firstLines[r].insert(Cell(5, r, 0).Line);
  }
  ExpectSound(5);
  for (int r = 10; r < 20; ++r) EXPECT_EQ(firstLines[r].size(), 2u) << "row " << r;
  EXPECT_EQ(firstLines[0].size(), 1u);
}
