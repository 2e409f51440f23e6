// The small grid under a session: a line's units in a row, a connection's
// layout under its summary strip, the blocks joined into bars, and the
// panel's letters and placed marks.
#include "solution/rules/connection_grid_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/session_rings.h"
#include "solution/timetable_school.h"

namespace {

constexpr int kConnection = 5;

class ConnectionGridPlanTest : public TimetableSchool {
 protected:
  // Subjects PSUB, QSUB and RSUB get backgrounds 0x101010, 0x202020 and 0x303030. Each line k has
  // group k, teacher k and 2 weekly hours.
  void SetUp() override {
    TimetableSchool::SetUp();
    for (const char* name : {"ANA", "LUIS", "EVA"}) AddEntity(EntityTable::Teachers, name);
    for (const char* name : {"1A", "1B", "1C"}) AddEntity(EntityTable::Groups, name);
    for (int k = 0; k < 3; ++k) {
      const int subject = AddSubjectName(std::string(1, char('P' + k)) + "SUB");
      Model().SubjectNames[subject].COLORFONDO = 0x101010 * (k + 1);
      Model().SubjectNames[subject].COLORFUENT = 0x0000FF;
      lines_[k] = Line(subject, k, k, NoEntry, "2");
    }
  }

  // The connection of the three lines, two single units each, laid out
  // one line per row: block 1 in column 0, block 2 in column 1, each
  // column a ring of its own.
  int Connection() {
    TimetableModel& model = Model();
    int first = -1;
    // Each column is one ring of three members, one per line. The first ring's first session is
    // kept because the six sessions are then addressed as first + k.
    for (int column = 0; column < 2; ++column) {
      std::vector<TestMember> members;
      for (int row = 0; row < 3; ++row) {
        members.push_back({.line = lines_[row], .group = row, .teacher = row, .connection = kConnection});
      }
      const int ring = rings_.Add(members);
      if (first < 0) first = ring;
    }
    ConnectionRecord& record = model.Connections[kConnection];
    record.Rows = 3;
    record.Columns = 4;  // two columns more than the units: left out
    ConnectionCell empty{};
    empty.Line = NoEntry;
    empty.Length = NoByte;
    // A 4 × 4 layout is cleared to empty cells. Rows 0 to 2 hold the lines and row 3 is the
    // summary strip read by the plan.
    model.ConnectionLists[kConnection].LayoutCells.assign(4 * 4, empty);
    for (int k = 0; k < 6; ++k) {
      SessionRecord& s = model.Sessions[first + k];
      s.SubjectName = model.SubjectLines[s.Line].SubjectNameIndex;
      s.LayoutRow = uint8_t(k % 3);
      s.LayoutColumn = uint8_t(k / 3);
      s.BlockCount = 1;
      model.GetConnectionCell(kConnection, k % 3, k / 3)->Line = s.Line;
    }
    // The summary strip gives column 0 length 1 and column 1 length 2. In the editor, strip cell
    // (0,0) is therefore not joined until the end of the test.
    model.GetConnectionCell(kConnection, 3, 0)->Length = 1;
    model.GetConnectionCell(kConnection, 3, 1)->Length = 2;
    return first;
  }

  int lines_[3] = {};
};

TEST_F(ConnectionGridPlanTest, LinesAndConnectionsCellByCell) {
  const int block = rings_.AddBlock(3, TestMember{.line = lines_[0], .group = 0, .teacher = 0});
  Model().SubjectLines[lines_[0]].NHORAS[0] = '3';
  const int connected = Connection();
  // Placing the second column's ring marks its cells as placed in the panel, such as connected + 4
  // at column 1, row 2.
  PlaceRing(connected + 3, CellOf(2, 0));  // the second column's ring

  struct Probe {
    int column, row;
    int32_t background;
    bool joined;
    const char* letters;
    bool placed;
    int32_t session;
  };
  struct Case {
    const char* name;
    int session;
    ConnectionGridForm form;
    int columns, rows, firstRow, cellSize;
    std::vector<Probe> probes;
  } cases[] = {
      {"a line of three units",
       block + 1,
       ConnectionGridForm::Panel,
       3,
       1,
       14,
       14,
       {{0, 0, 0x101010, true, "PS", false, block},
        {1, 0, 0x101010, true, "PS", false, block + 1},
        {2, 0, 0x101010, false, "PS", false, block + 2},
        {3, 0, GridWhite, false, "", false, -1}}},
      {"three lines of two units, in the editor",
       connected,
       ConnectionGridForm::Editor,
       2,
       4,
       3,
       9,
       {{0, 0, GridWhite, false, "", false, -1},
        {1, 0, GridBlack, false, "", false, -1},
        {0, 1, 0x101010, false, "", false, connected},
        {1, 3, 0x303030, false, "", false, connected + 5}}},
      {"a placed unit in the panel",
       connected,
       ConnectionGridForm::Panel,
       2,
       4,
       3,
       14,
       {{0, 2, 0x202020, false, "QS", false, connected + 1},
        {1, 2, 0x202020, false, "QS", true, connected + 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the editor the strip comes first, with row height 3, and the lines follow in rows 1 to 3.
    // The panel drops the strip's colours and shows the subject's first letter and "S".
    const ConnectionGridPlan plan = ConnectionGridPlan::ForSession(c.session, c.form);
    EXPECT_EQ(plan.Columns(), c.columns);
    EXPECT_EQ(plan.Rows(), c.rows);
    EXPECT_EQ(plan.RowHeight(0), c.firstRow);
    EXPECT_EQ(plan.CellSize(), c.cellSize);
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << "cell " << p.column << ", " << p.row);
      const ConnectionGridCell cell = plan.Cell(p.column, p.row);
      EXPECT_EQ(cell.Background, p.background);
      EXPECT_EQ(cell.Joined, p.joined);
      EXPECT_EQ(cell.Letters, p.letters);
      EXPECT_EQ(cell.Placed, p.placed);
      // SessionAt returns -1 for a cell outside the layout, such as column 3 of the three-unit
      // line.
      EXPECT_EQ(plan.SessionAt(p.column, p.row), p.session);
    }
  }
  // The summary strip joins a block that spans two columns.
  Model().GetConnectionCell(kConnection, 3, 1)->Length = 1;
  // With both strip cells at length 1, the editor now joins strip column 0 to column 1. The plan
  // also reports connection 5 as the one shown.
  const ConnectionGridPlan joined = ConnectionGridPlan::ForSession(connected, ConnectionGridForm::Editor);
  EXPECT_TRUE(joined.Cell(0, 0).Joined);
  EXPECT_EQ(joined.ShownConnection(), kConnection);
}

}  // namespace
