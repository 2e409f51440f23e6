// Subject lines from the department lines of one department: the checks
// with their rows, what is built and merged, and all or nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "checks_fixture.h"
#include "dataentry/rules/department_lines.h"
#include "department_fixture.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/key_resolution.h"

namespace {

// The school of the checks with a third group 1C in ESO 1.
class DepartmentCreationTest : public ChecksFixture {
 protected:
  // Adds a third group to ESO 1, so that Sound's three groups match the course. The test stops
  // unless ResolveKeys returns 1. The errors table is then emptied, so that only the run under
  // test fills Rows and Findings.
  void SetUp() override {
    ChecksFixture::SetUp();
    AddClassGroup("1C", "ESO", "1");
    ASSERT_EQ(ResolveKeys(), 1);
    DataEntry().ResetErrorsTable();
  }

  // A sound line: MAT of ESO 1, two hours, the three groups for P1.
  static DepartmentLineSpec Sound() { return {.groups = 3, .slots = {{"P1", 3}}}; }

  // Frees the teacher list of every record up to the capacity, not only the records in use.
  // Setting the count to 0 makes the next AddDepartmentLine fill record 0, which is why the
  // findings name record 0.
  static void ClearDepartmentLines() {
    for (int i = 0; i < DepartmentLineCapacity; ++i) storage::FreeTeacherList(Model().DepartmentLines[i]);
    Model().DepartmentLineCount = 0;
  }

  // Subject, group and teacher of each subject line in use.
  static std::vector<std::string> SubjectLines() {
    // Walks the records below SubjectLineCount and skips those whose ID is NoEntry. A vector index
    // therefore equals a record index only while no freed record lies below it, and the tests that
    // read both depend on that.
    std::vector<std::string> lines;
    const TimetableModel& model = Model();
    for (int i = 0; i < model.SubjectLineCount; ++i) {
      const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
      if (line.ID == NoEntry) continue;
      lines.push_back(std::string(FieldText(line.ASIG)) + " " + std::string(FieldText(line.GRUP)) + " " +
                      std::string(FieldText(line.PROF)));
    }
    return lines;
  }
};

TEST_F(DepartmentCreationTest, EachFaultOfALineIsListedAtItsRowAndColumn) {
  struct Case {
    const char* name;
    std::function<void(DepartmentLineSpec&)> change;
    std::vector<Row> expected;
  };
  // Builds a finding for record 0, the only department line after ClearDepartmentLines, at the
  // given item column.
  const auto row = [](int item, const char* text) { return Row{"DEPART", 0, item, text}; };
  const std::vector<Case> cases = {
      {"a sound line", [](DepartmentLineSpec&) {}, {}},
      {"blanks and empty items", [](DepartmentLineSpec& s) { s.letters = " A , ,B,C,"; }, {}},
      {"unknown level", [](DepartmentLineSpec& s) { s.level = "BAC"; },
       {row(1, "Nivel desconocido en l\xEDnea n\xBA 1")}},
      {"unknown course", [](DepartmentLineSpec& s) { s.course = "3"; },
       {row(2, "Curso desconocido en l\xEDnea n\xBA 1")}},
      {"groups named, another count",
       [](DepartmentLineSpec& s) { s.letters = "A,C"; },
       {row(7, "N\xBA de grupos err\xF3neo en l\xEDnea n\xBA 1")}},
      {"a letter of no group",
       [](DepartmentLineSpec& s) {
         // D is the letter of no group of ESO 1. The fault is reported as the same group-count
         // finding as letters that disagree with the count.
         s.groups = 2;
         s.letters = "A,D";
         s.slots = {{"P1", 2}};
       },
       {row(7, "N\xBA de grupos err\xF3neo en l\xEDnea n\xBA 1")}},
      {"a teacher names fewer groups than he takes",
       [](DepartmentLineSpec& s) { s.slots = {{"P1", 2, "B"}, {"P2", 1}}; },
       {row(10, "N\xBA de grupos err\xF3neo en un profesor en l\xEDnea n\xBA 1")}},
      {"a teacher names a group the line does not",
       [](DepartmentLineSpec& s) {
         // The line is cut to groups A and B while P1 names C, which is a group of the course but
         // not of this line.
         s.groups = 2;
         s.letters = "A,B";
         s.slots = {{"P1", 1, "C"}, {"P2", 1}};
       },
       {row(9, "Grupo no existe en un profesor en l\xEDnea n\xBA 1")}},
      {"the teachers take fewer groups", [](DepartmentLineSpec& s) { s.slots = {{"P1", 2}}; },
       {row(10, "Suma de grupos de profesores distinta de n\xBA de grupos en l\xEDnea n\xBA 1")}},
      {"no hours",
       [](DepartmentLineSpec& s) {
         s.hours = "0";
         s.sessions = "";
       },
       {row(5, "N\xBA de horas incorrecto en l\xEDnea n\xBA 1")}},
      {"a half hour first",
       [](DepartmentLineSpec& s) {
         s.hours = "\xBD";
         s.sessions = "\xBD";
       },
       {row(6, "En sesiones. Antes del '\xBD' debe haber un n\xFAmero (0,1,2..)")}},
      {"sessions of other hours",
       [](DepartmentLineSpec& s) {
         // The sessions add up to 2 while the line gives 3 hours.
         s.hours = "3";
         s.sessions = "2";
       },
       {row(6, "Total de sesiones diferente de n\xBA de horas. L\xEDnea n\xBA 1")}},
      {"fifteen sessions",
       [](DepartmentLineSpec& s) {
         // Fifteen one-hour sessions add up to the fifteen hours, so the only fault left is how
         // many sessions there are.
         s.hours = "15";
         s.sessions = "111111111111111";
       },
       {row(6, "Demasiadas sesiones (m\xE1s de 14) en l\xEDnea n\xBA 1")}},
      {"an unknown type", [](DepartmentLineSpec& s) { s.type = 'X'; },
       {row(7, "Tipo incorrecto (' ' o 'G' o 'B') en l\xEDnea n\xBA 1")}},
      {"an item of two letters", [](DepartmentLineSpec& s) { s.letters = "AB,C"; },
       {row(8, "Grupo de m\xE1s de una letra en l\xEDnea n\xBA 1")}},
      {"a letter twice", [](DepartmentLineSpec& s) { s.letters = "A,A,B"; },
       {row(8, "Grupo repetido en l\xEDnea n\xBA 1")}},
      {"two teachers name one group",
       [](DepartmentLineSpec& s) { s.slots = {{"P1", 1, "A"}, {"P2", 2, "A,B"}}; },
       {row(9, "Un grupo est\xE1 en dos profesores en l\xEDnea n\xBA 1")}},
  };
  // Each case starts from Sound with one change applied. The planning image taken before the run
  // is what a faulty case must leave untouched.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ClearDepartmentLines();
    DepartmentLineSpec spec = Sound();
    test.change(spec);
    AddDepartmentLine(spec);
    DataEntry().ResetErrorsTable();
    const std::string before = PlanningImage();
    const DepartmentCreation outcome = CreateSubjectLinesFromDepartment("Ciencias");
    EXPECT_EQ(Findings(), test.expected);
    // A sound line writes no rows at all, not even the heading row.
    if (test.expected.empty()) {
      EXPECT_EQ(outcome, DepartmentCreation::Created);
      EXPECT_TRUE(Rows().empty()) << "a heading without faults";
    } else {
      // With faults the heading row comes first and the closing row last, with the findings
      // between them.
      EXPECT_EQ(outcome, DepartmentCreation::Faults);
      EXPECT_TRUE(PlanningImage() == before) << "something was created";
      ASSERT_FALSE(Rows().empty());
      EXPECT_EQ(Rows().front(), (Row{"DEPART", -1, -1, "EN DEPARTAMENTOS"}));
      EXPECT_EQ(Rows().back(), (Row{"DEPART", -1, -1, "Hay errores. No se han creado las asignaturas."}));
    }
    // The errors table holds a key for department record 0 only when that line had faults.
    EXPECT_EQ(services_.ErrorRowKey(1, "DEPART", 0), test.expected.empty() ? -1 : 0) << "the line's record";
    // A sound case creates subject lines. The school is rebuilt, with 1C and key resolution as
    // SetUp leaves them, so that every case starts from the same model.
    ResetCurrentModel();
    BuildSchool();
    AddClassGroup("1C", "ESO", "1");
    ASSERT_EQ(ResolveKeys(), 1);
  }
}

// P1 names B and so takes 1B; P2 takes two groups from those left in order, A then C. MAT of 1A
// already has a line, so that line only changes teacher, to P2. The nine lines in use are seven
// that were there before plus the two new ones at records 7 and 8.
TEST_F(DepartmentCreationTest, NamedGroupsGoFirstThenEachTeacherTakesTheGroupsLeftInOrder) {
  // MAT of 1A (P1, four hours) is there already: it only takes its new
  // teacher.
  AddDepartmentLine({.groups = 3, .slots = {{"P1", 1, "B"}, {"P2", 2}}});
  ASSERT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Created);
  const std::vector<std::string> lines = SubjectLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "MAT 1A P2");
  EXPECT_EQ(lines[7], "MAT 1B P1");
  EXPECT_EQ(lines[8], "MAT 1C P2");
  const TimetableModel& model = Model();
  // An existing line keeps its own 4 hours rather than taking the department line's 2.
  EXPECT_EQ(FieldText(model.SubjectLines[0].NHORAS), "4") << "an existing line keeps its hours";
  // Record 7 is the first new line, 1B with P1. It gets ID 7, no room, and a first CUAD cell of
  // '.'.
  const SubjectLineRecord& made = model.SubjectLines[7];
  EXPECT_EQ(made.ID, 7);
  EXPECT_EQ(FieldText(made.NHORAS), "2");
  EXPECT_EQ(FieldText(made.SESI), "2");
  EXPECT_EQ(made.SubjectNameIndex, 0);
  EXPECT_EQ(made.GroupIndex, 1);
  EXPECT_EQ(made.TeacherIndex, 0);
  EXPECT_EQ(made.RoomIndex, NoEntry);
  EXPECT_EQ(made.CUAD[0], '.');

  // A second run finds every pair made.
  const std::string once = PlanningImage();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Created);
  EXPECT_TRUE(PlanningImage() == once);
}

TEST_F(DepartmentCreationTest, AnUndeterminedTeacherMakesStarLinesAndListsTheTeachers) {
  AddDepartmentLine({.subject = "FIS", .groups = 3, .undetermined = true, .slots = {{"P1", 2}, {"P2", 1}}});
  // Neither an inactive line nor another department's is looked at.
  AddDepartmentLine({.subject = "LEN", .level = "BAC", .active = false});
  AddDepartmentLine({.department = "Letras", .subject = "LEN", .level = "BAC"});
  // A byte copy of row 0, compared after the run to show that the existing row is left as it was.
  const TeacherSubjectRecord other = Model().TeacherSubjects[0];
  ASSERT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Created);
  const std::vector<std::string> lines = SubjectLines();
  // Seven lines that were there before plus three FIS lines, one per group, each with the star
  // teacher.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[7], "FIS 1A *");
  EXPECT_EQ(lines[9], "FIS 1C *");
  EXPECT_EQ(Model().SubjectLines[7].TeacherIndex, ToBeChosen);

  const TimetableModel& model = Model();
  // A single teachers'-subject row is appended at index 1 with ID 1. It lists P1 with 2 groups and
  // P2 with 1, and NoEntry ends the list of teachers.
  ASSERT_EQ(model.TeacherSubjectCount, 2);
  EXPECT_EQ(std::memcmp(&model.TeacherSubjects[0], &other, sizeof other), 0) << "ESO 2's row stays";
  const TeacherSubjectRecord& row = model.TeacherSubjects[1];
  EXPECT_EQ(row.ID, 1);
  EXPECT_EQ(row.SubjectNameIndex, 2);
  EXPECT_EQ(FieldText(row.NIVEL), "ESO");
  EXPECT_EQ(FieldText(row.CURSO), "1");
  EXPECT_EQ(std::string(FieldText(row.PR[0])) + std::string(FieldText(row.PR[1])), "P1P2");
  EXPECT_EQ(row.TeacherIndexes[1], 1);
  EXPECT_EQ(row.NGR[0], 2);
  EXPECT_EQ(row.NGR[1], 1);
  EXPECT_EQ(row.TeacherIndexes[2], NoEntry);
}

TEST_F(DepartmentCreationTest, OneFaultAnywhereCreatesNothingAndSoDoesTooLargeARun) {
  AddDepartmentLine(Sound());
  DepartmentLineSpec faulty = Sound();
  faulty.type = 'X';
  // The first line is sound, but the fault in the second line means that nothing is created for
  // either. The finding names record 1.
  AddDepartmentLine(faulty);
  std::string before = PlanningImage();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Faults);
  EXPECT_TRUE(PlanningImage() == before);
  EXPECT_EQ(Findings(), (std::vector<Row>{{"DEPART", 1, 7, "Tipo incorrecto (' ' o 'G' o 'B') en l\xEDnea n\xBA 2"}}));

  // Twenty-six lines of twenty groups: past 500 lines nothing is made.
  ClearDepartmentLines();
  for (char letter = 'A'; letter < 'A' + 20; ++letter) {
    AddClassGroup(std::string("9") + letter, "ESO", "9");
  }
  for (int n = 0; n < 26; ++n) {
    AddDepartmentLine({.subject = "S" + std::to_string(n), .course = "9", .groups = 20, .slots = {{"P1", 20}}});
  }
  DataEntry().ResetErrorsTable();
  before = PlanningImage();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Faults);
  EXPECT_TRUE(PlanningImage() == before);
  EXPECT_EQ(Findings(), (std::vector<Row>{{"DEPART", 25, 7, "M\xE1s de 500 asignaturas creadas (hasta la l\xEDnea n\xBA 26)"}}));

  // A course of more groups than a line can list.
  AddClassGroup("9U", "ESO", "9");
  DataEntry().ResetErrorsTable();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Faults);
  EXPECT_EQ(Findings().front(), (Row{"DEPART", 0, 2, "M\xE1s de 20 grupos en l\xEDnea n\xBA 1"}));
}

TEST_F(DepartmentCreationTest, AModelWithoutRoomForTheNewLinesCreatesNothingAndSaysWhy) {
  TimetableModel& model = Model();
  // Every free subject line taken but one; MAT of 1B and 1C needs two (1A
  // has its line already).
  std::vector<int> filled;
  // Gives an ID to every free record and remembers which ones, so that release can free them again
  // from the last one back.
  for (int i = 0; i < SubjectLineCapacity; ++i) {
    if (model.SubjectLines[static_cast<std::size_t>(i)].ID != NoEntry) continue;
    model.SubjectLines[static_cast<std::size_t>(i)].ID = i;
    filled.push_back(i);
  }
  const auto release = [&](std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      storage::FreeSubjectLine(model.SubjectLines[static_cast<std::size_t>(filled.back())]);
      filled.pop_back();
    }
  };
  release(1);
  // The count is raised to the capacity so that the search for free records covers every slot.
  model.SubjectLineCount = SubjectLineCapacity;
  AddDepartmentLine(Sound());
  const std::string before = PlanningImage();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Faults);
  EXPECT_TRUE(PlanningImage() == before);
  // The room fault belongs to no column, so its item is -1.
  EXPECT_EQ(Findings(),
            (std::vector<Row>{{"DEPART", 0, -1, "No caben m\xE1s l\xEDneas de asignaturas: el m\xE1ximo es 10000."}}));
  EXPECT_EQ(Rows().back().text, "Hay errores. No se han creado las asignaturas.");

  // Freeing a second record leaves exactly the two records that 1B and 1C need, so the run
  // succeeds.
  release(1);
  DataEntry().ResetErrorsTable();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Created) << "exactly room enough";

  // An undetermined teacher's line with every teachers'-subject row taken.
  release(filled.size());
  ClearDepartmentLines();
  AddDepartmentLine({.subject = "FIS", .groups = 3, .undetermined = true, .slots = {{"P1", 3}}});
  for (int r = 0; r < TeacherSubjectCapacity; ++r) model.TeacherSubjects[static_cast<std::size_t>(r)].ID = r;
  model.TeacherSubjectCount = TeacherSubjectCapacity;
  DataEntry().ResetErrorsTable();
  const std::string full = PlanningImage();
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::Faults);
  EXPECT_TRUE(PlanningImage() == full);
  EXPECT_EQ(Findings(), (std::vector<Row>{{"DEPART", 0, -1,
                                           "No caben m\xE1s asignaturas de profesores: el m\xE1ximo es 1000."}}));
}

TEST_F(DepartmentCreationTest, NoActiveLineBuildsNothingAndSaysNothing) {
  AddDepartmentLine({.active = false});
  // With no active line there is nothing to check or build. The outcome is NothingBuilt, and not
  // even the heading row is written.
  EXPECT_EQ(CreateSubjectLinesFromDepartment("Ciencias"), DepartmentCreation::NothingBuilt);
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
