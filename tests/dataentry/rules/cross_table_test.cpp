// The cross table's axes, cell map and line edits on small models.
#include "dataentry/rules/cross_table.h"

#include <gtest/gtest.h>


#include "bench/model_building.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/key_resolution.h"
#include "support/model_fixture.h"

namespace {

class CrossTableTest : public ModelFixture {
 protected:
  // Teachers T1, T2; groups 1A, 1B; subject names MAT, LEN.
  void SetUp() override {
    ModelFixture::SetUp();
    for (const char* t : {"T1", "T2"}) AddEntity(EntityTable::Teachers, t);
    for (const char* g : {"1A", "1B"}) AddEntity(EntityTable::Groups, g);
    for (const char* s : {"MAT", "LEN"}) AddSubjectName(s);
  }

  // The axes in record order, the map filled after the keys are resolved.
  PgaCrossTable Laid(char rows = 'P', char columns = 'G') {
    Model().KeysPending = true;
    static_cast<void>(ResolveKeys());
    PgaCrossTable table(Model());
    // The IDs of the records in use, as the tables list them.
    const auto ids = [](const auto& records, int count) {
      std::vector<int32_t> used;
      for (int i = 0; i < count; ++i) {
        if (records[static_cast<std::size_t>(i)].ID != NoEntry) used.push_back(i);
      }
      return used;
    };
    TimetableModel& model = Model();
    table.PgaTeacherAxis = PgaCrossTable::AxisFrom(ids(model.Teachers, model.TeacherCount));
    table.PgaGroupAxis = PgaCrossTable::AxisFrom(ids(model.Groups, model.GroupCount));
    table.PgaSubjectAxis = PgaCrossTable::AxisFrom(ids(model.SubjectNames, model.SubjectNameCount));
    table.PgaRowKind = rows;
    table.PgaColumnKind = columns;
    table.FillPgaCellMap();
    return table;
  }
  // One placed session of the line, in a ring of its own.
  static void PlaceSessionOf(int line) {
    SessionRecord& session = Model().Sessions[0];
    session.Line = line;
    session.PlacedCell = 4;
    session.NextInRing = 0;
    Model().LastSessionIndex = 0;
  }
  static std::string Text(const char (&field)[11]) { return std::string(FieldText(field)); }
};

TEST_F(CrossTableTest, TheMapKeepsTheHighestLineOfACellAndNoCellForAnEntityOffTheAxes) {
  const int first = AddLine({.subject = "MAT", .group = "1A", .teacher = "T1"});
  const int second = AddLine({.subject = "LEN", .group = "1A", .teacher = "T1"});
  const int other = AddLine({.subject = "MAT", .group = "1B", .teacher = "T2"});
  // A subject name past the axes' bound: on no axis, its line in no cell
  // while subject names are an axis.
  Model().SubjectNameCount = 1001;
  SetField(Model().SubjectNames[1000].ABREV, "FAR");
  Model().SubjectNames[1000].ID = 1000;
  const int far = AddLine({.subject = "FAR", .group = "1A", .teacher = "T2"});

  PgaCrossTable table = Laid();
  EXPECT_EQ(table.GetPgaCellLine(1, 1), second);
  EXPECT_EQ(table.GetPgaCellLine(2, 2), other);
  EXPECT_EQ(table.GetPgaCellLine(2, 1), far);
  EXPECT_EQ(table.CellText(1, 1), "LEN");
  EXPECT_EQ(table.CellText(1, 0), "T1");
  EXPECT_NE(first, second);

  PgaCrossTable bySubject = Laid('A', 'G');
  ASSERT_EQ(bySubject.RowCount(), 2);
  for (int row = 1; row <= bySubject.RowCount(); ++row) {
    for (int column = 1; column <= bySubject.ColumnCount(); ++column) {
      EXPECT_NE(bySubject.GetPgaCellLine(row, column), far);
    }
  }
  // Cells outside the table read empty and take nothing.
  bySubject.SetPgaCellLine(first, 3, 1);
  bySubject.SetPgaCellLine(first, 0, 1);
  EXPECT_EQ(bySubject.GetPgaCellLine(3, 1), NoEntry);
  EXPECT_EQ(bySubject.GetPgaCellLine(1, 3), NoEntry);
  EXPECT_EQ(bySubject.GetPgaCellLine(0, 0), NoEntry);
}

TEST_F(CrossTableTest, AThousandTeachersAgainstAThousandGroupsFitTheMap) {
  for (int i = 2; i < 1000; ++i) {
    AddEntity(EntityTable::Teachers, "T" + std::to_string(i + 1));
    AddEntity(EntityTable::Groups, "G" + std::to_string(i + 1));
  }
  const int corner = AddLine({.subject = "MAT", .group = "G1000", .teacher = "T1000"});
  PgaCrossTable table = Laid();
  ASSERT_EQ(table.RowCount(), 1000);
  ASSERT_EQ(table.ColumnCount(), 1000);
  EXPECT_EQ(table.GetPgaCellLine(1000, 1000), corner);
  table.SetPgaCellLine(corner, 1000, 999);
  EXPECT_EQ(table.GetPgaCellLine(1000, 999), corner);
  EXPECT_EQ(table.GetPgaCellLine(1001, 1000), NoEntry);
  EXPECT_EQ(table.GetPgaCellLine(1000, 1001), NoEntry);
}

TEST_F(CrossTableTest, OtherLineVisitsEveryLineOfTheCellInTurnAndTheCellIsGreyWhileThereIsAnother) {
  const int a = AddLine({.subject = "MAT", .group = "1A", .teacher = "T1"});
  const int b = AddLine({.subject = "LEN", .group = "1A", .teacher = "T1"});
  AddLine({.subject = "LEN", .group = "1B", .teacher = "T1"});
  PgaCrossTable table = Laid();
  table.PgaRememberedCell = {1, 1};
  EXPECT_EQ(table.GetPgaCellLine(1, 1), b);
  EXPECT_EQ(table.CellLook(1, 1, {2, 2}), (PgaCellLook{8421504, 65535}));
  table.OtraLineaPGA(1, 1);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), a);
  table.OtraLineaPGA(1, 1);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), b);
  // "Nueva Asig." empties the cell; the line stays, and the empty cell is
  // grey while "Otra Asig." can bring a line back.
  table.NuevaAsig(1, 1);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), NoEntry);
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(b)].ID, b);
  EXPECT_EQ(table.CellLook(1, 1, {2, 2}).Background, 8421504);
  table.OtraLineaPGA(1, 1);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), a);
  // A cell with its only line is not grey.
  table.PgaRememberedCell = {1, 2};
  EXPECT_NE(table.CellLook(1, 2, {2, 2}).Background, 8421504);
}

TEST_F(CrossTableTest, TheColoursFollowTheActiveLineItsConnectionThenTheSubject) {
  TimetableModel& model = Model();
  model.SubjectNames[0].COLORFONDO = 111;
  model.SubjectNames[0].COLORFUENT = 222;
  model.Connections[5].COLORFONDO = 333;
  model.Connections[5].COLORFUENT = 444;
  AddLine({.subject = "MAT", .group = "1A", .teacher = "T1", .ncon = 5});
  AddLine({.subject = "MAT", .group = "1B", .teacher = "T1", .ncon = 5});
  AddLine({.subject = "MAT", .group = "1A", .teacher = "T2"});
  AddLine({.subject = "XYZ", .group = "1B", .teacher = "T2"});
  PgaCrossTable table = Laid();
  table.PgaRememberedCell = {0, 0};
  struct Case {
    PgaCell cell, active;
    PgaCellLook look;
  };
  const Case cases[] = {
      {{1, 1}, {1, 1}, {0, 0xFFFFFF}},  // the active cell's line
      {{1, 2}, {1, 1}, {0, 0xFFFFFF}},  // a line of its connection
      {{1, 2}, {2, 1}, {333, 444}},     // the connection's colours
      {{2, 1}, {1, 1}, {111, 222}},     // no connection: the subject's
      {{2, 2}, {1, 1}, {PgaCellLook::WindowColour, 0}},  // an unknown subject
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.CellLook(c.cell.Row, c.cell.Column, c.active), c.look) << c.cell.Row << "," << c.cell.Column;
  }
}

TEST_F(CrossTableTest, ANewLineTakesAReallyFreeSlotClearedOfWhatTheSlotHeld) {
  AddLine({.subject = "MAT", .group = "1A", .teacher = "T1"});
  // A line in use whose subject is still empty keeps its slot.
  const int blank = AddLine({.subject = "", .group = "1B", .teacher = "T2"});
  // A freed slot that still holds a former line's rooms and preferences.
  const int freed = AddLine({.subject = "LEN", .group = "1B", .teacher = "T1", .otherRooms = {"R2"}});
  SubjectLineRecord& old = Model().SubjectLines[static_cast<std::size_t>(freed)];
  SetField(old.PREF, "L1");
  old.ID = NoEntry;
  PgaCrossTable table = Laid();

  const int32_t made = table.NewLine(2, 1, "LEN");
  ASSERT_EQ(made, freed);
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(blank)].ID, blank);
  const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(made)];
  EXPECT_EQ(line.ID, made);
  EXPECT_EQ(Text(line.PROF), "T2");
  EXPECT_EQ(Text(line.GRUP), "1A");
  EXPECT_EQ(Text(line.ASIG), "LEN");
  EXPECT_EQ(Text(line.AULA[1]), "");
  EXPECT_EQ(line.PREF[0], 0);
  EXPECT_EQ(table.GetPgaCellLine(2, 1), made);

  PgaPanelValues values = table.PanelValues(2, 1);
  values.Connection = "0";
  values.FlexibleConnection = "12";
  values.Hours = "3";
  table.WritePanel(2, 1, values);
  EXPECT_EQ(line.NCON, NoEntry);
  EXPECT_EQ(line.NCONFLEX, 12);
  EXPECT_EQ(table.PanelValues(2, 1).Connection, "");
  EXPECT_EQ(FieldText(line.NHORAS), "3");
}

TEST_F(CrossTableTest, ADropKeepsTheTargetsLineAndLeavesNoSessionOnAClearedLine) {
  // A free slot below the line moved, where a copy of it could land.
  Model().SubjectLines[static_cast<std::size_t>(AddLine({.subject = "LEN", .group = "1A", .teacher = "T2"}))].ID =
      NoEntry;
  const int moved = AddLine({.subject = "MAT", .group = "1A", .teacher = "T1"});
  const int target = AddLine({.subject = "LEN", .group = "1B", .teacher = "T2"});
  const int stays = AddLine({.subject = "FIS", .group = "1A", .teacher = "T1"});
  PlaceSessionOf(moved);
  PgaCrossTable table = Laid();
  ASSERT_EQ(table.GetPgaCellLine(1, 1), stays);
  table.OtraLineaPGA(1, 1);
  ASSERT_EQ(table.GetPgaCellLine(1, 1), moved);

  ASSERT_TRUE(table.MoveLine({1, 1}, {2, 2}));
  EXPECT_EQ(table.GetPgaCellLine(2, 2), moved);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), stays);
  const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(moved)];
  EXPECT_EQ(line.ID, moved);
  EXPECT_EQ(Text(line.PROF), "T2");
  EXPECT_EQ(Text(line.GRUP), "1B");
  EXPECT_EQ(Text(line.ASIG), "MAT");
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(target)].ID, target);
  EXPECT_EQ(Model().Sessions[0].Line, moved);
  // "Otra Asig." brings the target's former line back.
  table.OtraLineaPGA(2, 2);
  EXPECT_EQ(table.GetPgaCellLine(2, 2), target);
  EXPECT_FALSE(table.MoveLine({2, 2}, {2, 2}));
  EXPECT_FALSE(table.MoveLine({2, 2}, {3, 1}));
}

TEST_F(CrossTableTest, CutCopyPasteAndDeleteWorkOnTheCellsLine) {
  const int line = AddLine({.subject = "MAT", .group = "1A", .teacher = "T1", .hours = "2"});
  const int under = AddLine({.subject = "LEN", .group = "1A", .teacher = "T1"});
  PlaceSessionOf(under);
  PgaCrossTable table = Laid();
  ASSERT_EQ(table.GetPgaCellLine(1, 1), under);

  // Cut: the line freed, its sessions gone, the cell's next line shown.
  ASSERT_TRUE(table.CutLine(1, 1));
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(under)].ID, NoEntry);
  EXPECT_NE(Model().Sessions[0].Line, under);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), line);
  // Paste into another cell: a copy in the freed slot with that cell's
  // teacher and group.
  ASSERT_TRUE(table.PasteLine(2, 2));
  const int32_t pasted = table.GetPgaCellLine(2, 2);
  EXPECT_EQ(pasted, under);
  EXPECT_EQ(Text(Model().SubjectLines[static_cast<std::size_t>(pasted)].ASIG), "LEN");
  EXPECT_EQ(Text(Model().SubjectLines[static_cast<std::size_t>(pasted)].GRUP), "1B");
  EXPECT_EQ(Text(Model().SubjectLines[static_cast<std::size_t>(pasted)].PROF), "T2");
  // Copy keeps the line; delete frees it and empties the clipboard.
  ASSERT_TRUE(table.CopyLine(1, 1));
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(line)].ID, line);
  ASSERT_TRUE(table.DeleteLine(1, 1));
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(line)].ID, NoEntry);
  EXPECT_EQ(table.GetPgaCellLine(1, 1), NoEntry);
  EXPECT_FALSE(table.ClipboardHoldsLine());
  EXPECT_FALSE(table.PasteLine(1, 1));
  // Cut on an empty cell only empties the clipboard.
  ASSERT_TRUE(table.CopyLine(2, 2));
  EXPECT_FALSE(table.CutLine(1, 1));
  EXPECT_FALSE(table.ClipboardHoldsLine());
}

TEST_F(CrossTableTest, ARefusedAxisChoiceLeavesTheKinds) {
  PgaCrossTable table = Laid();
  EXPECT_FALSE(table.ChooseRowKind('G'));
  EXPECT_EQ(table.PgaRowKind, 'P');
  EXPECT_TRUE(table.ChooseRowKind('A'));
  EXPECT_EQ(table.ThirdKind(), 'P');
  EXPECT_FALSE(table.ChooseColumnKind('A'));
  EXPECT_EQ(table.PgaColumnKind, 'G');
}

}  // namespace
