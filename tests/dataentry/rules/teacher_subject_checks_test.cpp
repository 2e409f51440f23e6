// The checks of the teachers'-subject rows: each rule on rows that break
// it, the cross-check of the groups handed out against the "*" lines, and
// when the check runs at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checks_fixture.h"

namespace {

using TeacherSubjectChecks = ChecksFixture;

// Indices into the school that BuildSchool makes: the subject name for the rows' ASIG, and the two
// teachers listed in a row's columns.
constexpr int kMat = 0;
constexpr int kP1 = 0;
constexpr int kP2 = 1;

// A "*" line of MAT for the group.
void WildcardLine(std::string_view group, int connection = NoEntry) {
  // A line joins connection `connection` (marked connected "1") only when one is given; with the
  // default NoEntry it stays unconnected.
  AddLine({.subject = "MAT",
           .group = group,
           .teacher = "*",
           .room = "A1",
           .hours = "1",
           .sessions = "1",
           .connected = connection == NoEntry ? "" : "1",
           .ncon = connection});
}

// Row 1 of AsigProf.DBF (the second row: its messages say 2).
TeacherSubjectRecord& MatRow(std::initializer_list<ListedTeacher> teachers) {
  // Hands back the added row itself, so a case can blank or change one field to break one rule;
  // each pair in `teachers` is a teacher index and the groups handed to that teacher.
  return Model().TeacherSubjects[AddTeacherSubject(kMat, "ESO", "1", teachers)];
}

// An expected finding on the ASIGPROF table at row 1, with `item` the position that the message
// points at, as the cases below list it.
Row P(int item, std::string text) { return {"ASIGPROF", 1, item, std::move(text)}; }

// The cross-check's message: `handedOut` sums the groups over the row's columns, and `counted` is
// the number of "*" lines of MAT. For example, 2 + 2 groups against three lines gives Sum(4, 3).
std::string Sum(int handedOut, int counted) {
  return "Suma de grupos en l\xEDnea 2 incorrecto (puestos: " + std::to_string(handedOut) +
         "; en asignaturas:" + std::to_string(counted) + ")";
}

// Every case starts from a fresh model and school, so one case's lines and rows never leak into
// the next.
TEST_F(TeacherSubjectChecks, EachRuleFiresOnItsFaultAndNowhereElse) {
  struct Case {
    const char* name;
    std::function<void()> build;
    std::vector<Row> expected;
  };
  const Case cases[] = {
      {"the school alone", [] {}, {}},
      {"a row that hands out its one \"*\" line",
       [] {
         WildcardLine("1A");
         MatRow({{kP1, 1}});
       },
       {}},
      {"R1 no subject",
       [] {
         SetField(MatRow({{kP1, 1}}).ASIG, "");
       },
       {P(0, "Sin asignatura en l\xEDnea n\xBA 2"), P(0, Sum(1, 0))}},
      {"R2 and R5 no level",
       [] {
         WildcardLine("1A");
         SetField(MatRow({{kP1, 1}}).NIVEL, "");
       },
       {P(1, "Sin nivel en l\xEDnea n\xBA 2"), P(1, "No existe Nivel/Curso de l\xEDnea n\xBA 2"), P(0, Sum(1, 0))}},
      {"R3 and R5 no course",
       [] {
         WildcardLine("1A");
         SetField(MatRow({{kP1, 1}}).CURSO, "");
       },
       {P(2, "Sin curso en l\xEDnea n\xBA 2"), P(1, "No existe Nivel/Curso de l\xEDnea n\xBA 2"), P(0, Sum(1, 0))}},
      {"R4 an unknown subject",
       [] {
         SetField(MatRow({{kP1, 1}}).ASIG, "ZZ");
       },
       {P(0, "No existe asignatura de l\xEDnea n\xBA 2"), P(0, Sum(1, 0))}},
      {"R5 a level and course no group has, although its line exists",
       [] {
         WildcardLine("1A");
         SetField(MatRow({{kP1, 1}}).NIVEL, "BAC");
       },
       {P(1, "No existe Nivel/Curso de l\xEDnea n\xBA 2"), P(0, Sum(1, 0))}},
      {"R6 no groups handed out",
       [] {
         WildcardLine("1A");
         MatRow({{kP1, 0}});
       },
       {P(0, "No se ha asignado ning\xFAn N\xBA de grupos en l\xEDnea n\xBA 2"), P(0, Sum(0, 1))}},
      {"R7 and a column without teacher",
       [] {
         WildcardLine("1A");
         WildcardLine("1B");
         MatRow({}).NGR[0] = 2;
       },
       {P(0, "No se ha asignado ning\xFAn profesor en l\xEDnea n\xBA 2"),
        P(0, "Sin profesor en columna 1, l\xEDnea 2.")}},
      {"R8 two \"*\" lines connected in 20, one teacher",
       [] {
         WildcardLine("1A", 20);
         WildcardLine("1B", 20);
         MatRow({{kP1, 2}});
       },
       {P(0, "No hay suficientes profesores para la conexi\xF3n 20.")}},
      {"R8 two teachers suffice",
       [] {
         WildcardLine("1A", 20);
         WildcardLine("1B", 20);
         MatRow({{kP1, 1}, {kP2, 1}});
       },
       {}},
      {"an unknown teacher in a column; a pattern is known",
       [] {
         WildcardLine("1A");
         WildcardLine("1B");
         TeacherSubjectRecord& row = MatRow({{kP1, 1}, {kP2, 1}});
         SetField(row.PR[0], "PX");
         SetField(row.PR[1], "P*");
       },
       {P(1, "Profesor desconocido en columna 1 l\xEDnea 2.")}},
      {"three \"*\" lines against groups handed out 2 and 2",
       [] {
         AddClassGroup("1C", "ESO", "1");
         WildcardLine("1A");
         WildcardLine("1B");
         WildcardLine("1C");
         MatRow({{kP1, 2}, {kP2, 2}});
       },
       {P(0, Sum(4, 3))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    BuildSchool();
    c.build();
    // Emptied before each check, so Rows() holds only what this run reports.
    services_.ResetErrorsTable();
    services_.CheckTeacherSubjects();
    // The heading stands above the faults only.
    if (!c.expected.empty()) {
      EXPECT_EQ(Rows().front(), (Row{"ASIGPROF", -1, -1, "EN ASIGNATURAS DE PROFESORES"}));
    }
    // One extra row for the heading whenever there is any finding; none at all otherwise.
    EXPECT_EQ(Rows().size(), c.expected.empty() ? 0u : c.expected.size() + 1);
    EXPECT_EQ(Findings(), c.expected);
  }
}

// The window's tab of the teachers' subjects, as the checks ask for it.
class CountingTables : public DataWindowTables {
 public:
  // Counts the calls, so the test can tell when the checks ask the window for this tab.
  void ShowTeacherSubjectsTab() override { ++shown; }
  int shown = 0;
};

// The check depends on UseUndeterminedTeacher: at 0 it writes nothing, even on a row with no
// subject.
TEST_F(TeacherSubjectChecks, RunsOnlyWithUndeterminedTeachersAndKeepsThemInUse) {
  TimetableModel& m = Model();
  CountingTables tables;
  services_.SetTables(&tables);

  // Off: not even a header.
  m.Parameters.UseUndeterminedTeacher = 0;
  SetField(m.TeacherSubjects[0].ASIG, "");
  services_.CheckTeacherSubjects();
  EXPECT_TRUE(Rows().empty());

  // The connection rule alone leaves the option as it was...
  ResetCurrentModel();
  BuildSchool();
  WildcardLine("1A", 20);
  WildcardLine("1B", 20);
  MatRow({{kP1, 2}});
  m.Parameters.UseUndeterminedTeacher = 2;
  services_.CheckTeacherSubjects();
  EXPECT_EQ(Findings().size(), 1u);
  EXPECT_EQ(m.Parameters.UseUndeterminedTeacher, 2);
  EXPECT_EQ(tables.shown, 0);

  // ...every other finding sets it to 1, and the window shows the tab.
  SetField(m.TeacherSubjects[1].CURSO, "");
  services_.CheckTeacherSubjects();
  EXPECT_EQ(m.Parameters.UseUndeterminedTeacher, 1);
  EXPECT_EQ(tables.shown, 1);
  // `tables` lives on this test's stack, so the services lose the pointer before it goes out of
  // scope.
  services_.SetTables(nullptr);
}

// A last slot whose ID is NoEntry inside the count turns off the cross-check. The R1 fault alone
// is reported, without the Sum line that the same fault gives in the table above.
TEST_F(TeacherSubjectChecks, AFreeLastSlotSkipsTheCrossCheck) {
  TimetableModel& m = Model();
  SetField(MatRow({{kP1, 1}}).ASIG, "");
  m.TeacherSubjects[2].ID = NoEntry;
  m.TeacherSubjectCount = 3;
  services_.CheckTeacherSubjects();
  EXPECT_EQ(Findings(), (std::vector<Row>{P(0, "Sin asignatura en l\xEDnea n\xBA 2")}));
}

// Trailing spaces are cut from the row's fields in place, and the check then reports nothing.
// KeysPending is cleared first so that the test sees the check set it again after changing the
// texts.
TEST_F(TeacherSubjectChecks, TrimsTheRowsTexts) {
  TimetableModel& m = Model();
  WildcardLine("1A");
  TeacherSubjectRecord& row = MatRow({{kP1, 1}});
  SetField(row.ASIG, "MAT ");
  SetField(row.CURSO, "1  ");
  SetField(row.PR[0], "P1 ");
  m.KeysPending = false;
  services_.CheckTeacherSubjects();
  EXPECT_TRUE(Findings().empty()) << ::testing::PrintToString(Findings());
  EXPECT_STREQ(row.ASIG, "MAT");
  EXPECT_STREQ(row.CURSO, "1");
  EXPECT_STREQ(row.PR[0], "P1");
  EXPECT_TRUE(m.KeysPending);
}

}  // namespace
