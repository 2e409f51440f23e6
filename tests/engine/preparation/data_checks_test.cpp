// The checks before generation: which rows they write to the error list,
// with which numbers, and when they stop a preparation.
#include "engine/preparation/data_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "platform/user_interface.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"

namespace {

// The data window shows the lines in reverse model order.
class ReversedLines : public HeadlessDataEntry {
 public:
  void LineDisplayOrder(std::vector<int32_t>& lineIds) override {
    HeadlessDataEntry::LineDisplayOrder(lineIds);
    std::reverse(lineIds.begin(), lineIds.end());
  }
};

// Each test gets a fresh model, with the scripted user interface and the error collector hooked in
// before it runs and unhooked after it. Tests build data through the fixture helpers and then call
// Check.
class DataChecksTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // The hooks are installed after the model is set up, so the checks write their questions and
    // rows into ui_ and errors_.
    platform::SetUserInterface(&ui_);
    SetDataEntryServices(&errors_);
  }
  void TearDown() override {
    // Frees the preparation arrays first, then removes the hooks in the reverse order SetUp
    // installed them.
    FreePreparationArrays();
    SetDataEntryServices(nullptr);
    platform::SetUserInterface(nullptr);
  }

  // Returns -1 if the arrays cannot be allocated, and otherwise the checks' own result. In these
  // tests 1 means the data passed and 0 means preparation stopped.
  int Check() {
    if (!AllocatePreparationArrays(difficulty_)) return -1;
    return CheckDataBeforeGeneration(difficulty_);
  }

  // Gives the row texts in the order they were written, with section headings such as "ERRORES:"
  // included, so whole lists can be compared.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const DataErrorRow& row : errors_.Rows()) texts.push_back(row.Text);
    return texts;
  }

  // Keeps every row whose text matches exactly, so a test can tell that a warning was written once
  // and not repeated.
  std::vector<DataErrorRow> RowsWithText(const std::string& text) const {
    std::vector<DataErrorRow> rows;
    for (const DataErrorRow& row : errors_.Rows()) {
      if (row.Text == text) rows.push_back(row);
    }
    return rows;
  }

  // ui_ supplies the queued answers to questions and records every message shown; errors_ collects
  // the error rows in reversed display order; difficulty_ receives the per-group difficulty.
  platform::ScriptedUserInterface ui_;
  ReversedLines errors_;
  DifficultyArrays difficulty_;
};

// Cells of the week grid: day d, hour h, half k.
int Cell(int day, int hour, int half = 0) { return day * 12 + hour * 2 + half; }

// A grid of "x" with the given cells free.
void OnlyFree(char (&grid)[GridCells], std::initializer_list<int> cells) {
  // sizeof on the array reference covers all GridCells, so every cell starts as "x" and only the
  // listed cells become free.
  std::memset(grid, 'x', sizeof grid);
  for (int c : cells) grid[c] = '.';
}

// The first case has a subject name but no lines; the second adds a line after a fresh model and
// no subject names. Both return 0 and set DataErrorFlag.
TEST_F(DataChecksTest, NoLinesOrNoSubjectNamesWriteAnErrorAndStop) {
  AddSubjectName("MAT");
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ERRORES:", "No hay asignaturas para colocar."}));
  EXPECT_EQ(DataErrorFlag, 1);

  // Lines without subject names: said so, never a silent stop.
  ModelFixture::SetUp();
  // ModelFixture::SetUp above gives an empty model again, so only this line exists and the subject
  // name list is empty.
  AddLine({.subject = "MAT", .hours = "1", .sessions = "1"});
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ERRORES:", "No hay nombres de asignaturas."}));
  EXPECT_EQ(DataErrorFlag, 1);
}

TEST_F(DataChecksTest, WarningChecksAreAskedOnlyWhileWanted) {
  BuildFixtureSchool();
  // With warning checks off, no question is shown and only the heading row is written.
  Model().WarningChecksWanted = false;
  EXPECT_EQ(Check(), 1);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ERRORES:"}));
  EXPECT_TRUE(Model().KeysPending);

  // Declined: no warning section, and a data set without errors passes.
  Model().WarningChecksWanted = true;
  // The queued No answers the one question, so the warning section is skipped and the group's
  // difficulty stays 0.
  ui_.QueueAnswer(platform::MessageAnswer::No);
  EXPECT_EQ(Check(), 1);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, " \xBF HACER COMPROBACIONES ? ");
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Question);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ERRORES:"}));
  EXPECT_EQ(difficulty_.Group[fixture_school::G1A], 0.0f);

  // Accepted: the fixture school has room for everything.
  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  // Yes adds the "ADVERTENCIAS" heading with no rows under it and fills in the difficulty of each
  // group.
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ERRORES:", "ADVERTENCIAS"}));
  // 1A: MAT 8, REL 4 own + 4 in the connection, ING 4 in the flexible one,
  // over 60 usable cells.
  EXPECT_FLOAT_EQ(difficulty_.Group[fixture_school::G1A], 20.0f / 60);
}

TEST_F(DataChecksTest, LinesAreNumberedAsTheDataWindowShowsThem) {
  AddSubjectName("MAT");
  AddLine({.hours = "1", .sessions = "1"});
  AddLine({.hours = "2", .sessions = "11"});
  AddLine({.hours = "1", .sessions = "1"});
  Model().KeysPending = true;
  Model().WarningChecksWanted = false;
  ASSERT_EQ(Check(), 1);
  EXPECT_EQ(Model().SubjectLineDerived[0].DisplayRow, 3);
  EXPECT_EQ(Model().SubjectLineDerived[1].DisplayRow, 2);
  EXPECT_EQ(Model().SubjectLineDerived[2].DisplayRow, 1);
}

// One warning case: a data set and the row it must give once.
struct WarningCase {
  // name labels the case in output; build adds the data; text, table and linea are the text, table
  // word and number the single expected row must carry.
  const char* name;
  std::function<void()> build;
  std::string text;
  std::string table;
  int linea;
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class WarningTableTest : public DataChecksTest, public ::testing::WithParamInterface<WarningCase> {};

// Each case starts from one subject name, wants warnings and answers Yes. The check must stop with
// 0 and write exactly one row with the case's text.
TEST_P(WarningTableTest, EachWarningOnceWithItsNumber) {
  const WarningCase& c = GetParam();
  AddSubjectName("MAT");
  c.build();
  Model().KeysPending = true;
  Model().WarningChecksWanted = true;
  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  EXPECT_EQ(Check(), 0) << c.name;
  const std::vector<DataErrorRow> rows = RowsWithText(c.text);
  ASSERT_EQ(rows.size(), 1u) << c.name << "\n" << ::testing::PrintToString(Texts());
  EXPECT_EQ(rows[0].TableWord, c.table);
  EXPECT_EQ(rows[0].Linea, c.linea);
  EXPECT_EQ(DataErrorFlag, 1);
}

// Line numbers below are display rows: the data window of these tests shows
// the lines in reverse order, so of two lines the first is row 2.
const WarningCase kWarningCases[] = {
    {"group with fewer usable cells than class hours",
     [] {
       AddGroup("1B");
       // 1B is added first, so 1A has index 1, the number the row carries.
       const int g = AddGroup("1A");
       // Only the first 24 cells (two days) stay usable, while 15 hours need 30 cells.
       std::memset(Model().Groups[g].CUAD + 24, 'x', GridCells - 24);
       AddLine({.group = "1A", .hours = "15", .sessions = "33333"});
     },
     "N\xBA de huecos menor que n\xBA de horas de clase en grupo:  1A", "GRUPOS", 1},
    {"teacher with fewer usable cells than class hours",
     [] {
       const int t = AddEntity(EntityTable::Teachers, "ANA");
       // Two half cells of one hour are free, but the line needs 2 hours, which is 4 cells.
       OnlyFree(Model().Teachers[t].CUAD, {Cell(0, 0), Cell(0, 0, 1)});
       AddLine({.teacher = "ANA", .hours = "2", .sessions = "11"});
     },
     "N\xBA de huecos menor que n\xBA de horas de clase en prof:  ANA", "PROFES", 0},
    {"room prohibited everywhere",
     [] {
       AddEntity(EntityTable::Rooms, "R0");
       const int r = AddEntity(EntityTable::Rooms, "LAB");
       // "z" makes every cell unusable, so even the room's single hour does not fit.
       std::memset(Model().Rooms[r].CUAD, 'z', GridCells);
       AddLine({.room = "LAB", .hours = "1", .sessions = "1"});
     },
     "N\xBA de huecos menor que n\xBA de horas de clase en aula:  LAB", "AULAS", 1},
    {"line with 5 usable cells for 3 hours",
     [] {
       AddLine({.hours = "1", .sessions = "1"});
       const int line = AddLine({.hours = "3", .sessions = "111"});
       // 3 hours take 6 cells, and 5 are free; the test further down shows that 6 are enough.
       OnlyFree(Model().SubjectLines[line].CUAD, {0, 1, 2, 3, 4});
     },
     "N\xBA de huecos insuficiente para asig. n\xBA  1", "ASIG", 0},
    {"connected line with fewer free days than blocks",
     [] {
       const int line = AddLine({.hours = "3", .sessions = "111", .connected = "111", .ncon = 3});
       // Three connected sessions need three days, and only two days have free cells.
       OnlyFree(Model().SubjectLines[line].CUAD, {Cell(0, 0), Cell(0, 1), Cell(1, 0), Cell(1, 1)});
     },
     "N\xBA de dias libres insuf. para las sesiones de asig n\xBA  1", "ASIG", 0},
    {"two-hour session without four consecutive usable cells",
     [] {
       AddLine({.hours = "1", .sessions = "1"});
       const int line = AddLine({.hours = "2", .sessions = "2"});
       char(&grid)[GridCells] = Model().SubjectLines[line].CUAD;
       // Every fourth cell from cell 3 on is blocked, so no run is longer than 3 cells, and a
       // 2-hour session needs 4 in a row.
       for (int c = 3; c < GridCells; c += 4) grid[c] = 'x';
     },
     "No cabe la sesi\xF3n de 2.0 horas de la asig. n\xBA 1", "ASIG", 0},
    {"connection with one room and two teachers",
     [] {
       AddEntity(EntityTable::Teachers, "ANA");
       AddEntity(EntityTable::Teachers, "EVA");
       AddEntity(EntityTable::Rooms, "R1");
       AddLine({.teacher = "ANA", .room = "R1", .hours = "1", .sessions = "1", .connected = "1", .ncon = 3});
       // Both lines are in connection 3 with room R1 but different teachers.
       AddLine({.teacher = "EVA", .room = "R1", .hours = "1", .sessions = "1", .connected = "1", .ncon = 3});
     },
     // Reported at the later line in the table (line 1, display row 1).
     "Revise la conexi\xF3n n\xBA 3. Asigs.en conexi\xF3n tienen igual aula y distinto profesor. L\xEDnea n\xBA 1.",
     "ASIG", 0},
    {"group hour allowed for too few lines",
     [] {
       AddGroup("1A");
       const int t = AddEntity(EntityTable::Teachers, "ANA");
       // Cell(1, 2) is 1*12 + 2*2 = 16, day 1 at hour index 2. The message reports it as MARTES,
       // hour 3.0, where no line of 1A may be placed.
       Model().Teachers[t].CUAD[Cell(1, 2)] = 'x';
       AddLine({.group = "1A", .teacher = "ANA", .hours = "1", .sessions = "1"});
     },
     "N\xBA de asig. permitidas ['.' o 'p'] en grupo 1A, dia MARTES a hora: 3.0 es 0", "GRUPOS", 0},
    {"group with more class hours than permitted hours",
     [] {
       AddGroup("1A");
       const int t = AddEntity(EntityTable::Teachers, "ANA");
       // The teacher leaves 1 hour free, but 1A's only line needs 2.
       OnlyFree(Model().Teachers[t].CUAD, {Cell(0, 0), Cell(0, 0, 1)});
       AddLine({.group = "1A", .teacher = "ANA", .hours = "2", .sessions = "11"});
     },
     "N\xBA de h. de clase mayor que n\xBA de h. permit. en grupo  1A", "GRUPOS", 0},
    {"teacher with more class hours than the week",
     [] {
       AddEntity(EntityTable::Teachers, "ANA");
       // 31 hours exceed the 30 hours of a 5-day, 6-hour week.
       AddLine({.teacher = "ANA", .hours = "31", .sessions = "1"});
     },
     "N\xBA de h. de clase mayor que n\xBA de h. permit. en prof.  ANA", "PROFES", 0},
    {"room with more class hours than the week",
     [] {
       AddEntity(EntityTable::Rooms, "R1");
       AddLine({.room = "R1", .hours = "31", .sessions = "1"});
     },
     "N\xBA de h. de clase mayor que n\xBA de h. permit. en aula  R1", "AULAS", 0},
};

INSTANTIATE_TEST_SUITE_P(Warnings, WarningTableTest, ::testing::ValuesIn(kWarningCases),
                         [](const ::testing::TestParamInfo<WarningCase>& info) {
                           std::string name;
                           // gtest accepts only letters, digits and "_" in parameter names, so
                           // every other character of the case name becomes "_".
                           for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
                           return name;
                         });

TEST_F(DataChecksTest, SixUsableCellsAreEnoughForThreeHours) {
  AddSubjectName("MAT");
  const int line = AddLine({.hours = "3", .sessions = "111"});
  // Exactly 6 free cells for 3 hours: no row is written and the check passes.
  OnlyFree(Model().SubjectLines[line].CUAD, {0, 1, 2, 3, 4, 5});
  Model().KeysPending = true;
  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  EXPECT_EQ(Check(), 1) << ::testing::PrintToString(Texts());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ERRORES:", "ADVERTENCIAS"}));
}

TEST_F(DataChecksTest, ConnectionPairsAreReportedOncePerEarlierPartner) {
  AddSubjectName("MAT");
  AddEntity(EntityTable::Teachers, "ANA");
  AddEntity(EntityTable::Teachers, "EVA");
  AddEntity(EntityTable::Rooms, "R1");
  for (const char* teacher : {"ANA", "EVA", "ANA"}) {
    AddLine({.teacher = teacher, .room = "R1", .hours = "1", .sessions = "1", .connected = "1", .ncon = 3});
  }
  Model().KeysPending = true;
  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  EXPECT_EQ(Check(), 0);
  std::vector<int> rows;
  for (const DataErrorRow& row : errors_.Rows()) {
    if (row.Text.rfind("Revise la conexi", 0) == 0) rows.push_back(row.Linea);
  }
  // Line 1 (EVA) against line 0; line 2 (ANA) against line 1 only. Lines
  // 0..2 are display rows 3..1.
  EXPECT_EQ(rows, (std::vector<int>{1, 0}));
}

TEST_F(DataChecksTest, CompletarAsigProfAddsOneRowPerSubjectLevelAndCourse) {
  AddSubjectName("MAT");
  AddGroup("1A", "1", "A");
  AddGroup("1B", "1", "A");
  AddGroup("2A", "2", "A");
  // The three "*" lines ask for a teachers'-subject row for MAT at levels 1 and 2 in course A, one
  // row each, even though 1A and 1B share a level.
  for (const char* group : {"1A", "1B", "2A"}) AddLine({.group = group, .teacher = "*", .hours = "1", .sessions = "1"});
  TimetableModel& model = Model();
  // A freed slot (all zeros) before a row in use.
  model.TeacherSubjects[0].ID = NoEntry;
  model.TeacherSubjects[1].ID = 1;
  model.TeacherSubjects[1].SubjectNameIndex = 99;
  model.TeacherSubjectCount = 2;
  model.KeysPending = true;
  model.WarningChecksWanted = false;
  ASSERT_EQ(Check(), 1);

  ASSERT_EQ(model.TeacherSubjectCount, 3);
  EXPECT_EQ(model.TeacherSubjects[0].ID, 0);
  EXPECT_EQ(FieldText(model.TeacherSubjects[0].NIVEL), "1");
  // A row added by the completion has no teacher in its first slot.
  EXPECT_EQ(model.TeacherSubjects[0].TeacherIndexes[0], NoEntry);
  EXPECT_EQ(model.TeacherSubjects[2].ID, 2);
  EXPECT_EQ(FieldText(model.TeacherSubjects[2].NIVEL), "2");
  EXPECT_EQ(FieldText(model.TeacherSubjects[2].ASIG), "MAT");
  // The keys resolved after the completion find the new rows.
  EXPECT_EQ(model.SubjectLineDerived[1].TeacherSubject, 0);
  EXPECT_EQ(model.SubjectLineDerived[2].TeacherSubject, 2);
}

TEST_F(DataChecksTest, AddDataErrorSetsTheFlagsOnlyForRowsThatNameSomething) {
  DataEntryServices& services = DataEntry();
  services.ResetErrorsTable();
  // Set to 0 here so that the change at the third call can be seen.
  LineErrorsFlag = 0;
  services.AddDataError("ERRORES:", "", -1, -1);
  services.AddDataError("EN ASIGNATURAS", "ASIG", -1, -1);
  EXPECT_EQ(DataErrorFlag, 0);
  EXPECT_EQ(LineErrorsFlag, 0);
  // The two heading rows leave both flags at 0. A row under ASIG with no number sets
  // LineErrorsFlag, and a GRUPOS row with number 0 sets DataErrorFlag.
  services.AddDataError("x", "ASIG", -1, -1);
  EXPECT_EQ(DataErrorFlag, 0);
  EXPECT_EQ(LineErrorsFlag, 1);
  services.AddDataError("y", "GRUPOS", 0, -1);
  EXPECT_EQ(DataErrorFlag, 1);
  // Resetting clears DataErrorFlag and empties the collected rows.
  services.ResetErrorsTable();
  EXPECT_EQ(DataErrorFlag, 0);
  EXPECT_TRUE(errors_.Rows().empty());
}

}  // namespace
