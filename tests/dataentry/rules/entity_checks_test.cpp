// The checks of subject names, teachers, groups and rooms: each rule on a
// school that breaks it, the repairs, and the rows the findings cite.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "checks_fixture.h"
#include "dataentry/rules/row_positions.h"

namespace {

using EntityChecks = ChecksFixture;

TEST_F(EntityChecks, EachRuleFiresOnItsFaultAndNowhereElse) {
  TimetableModel& m = Model();
  struct Case {
    const char* name;
    const char* check;  // "NomAsg", or the kind of CheckEntities
    std::function<void()> breakIt;
    std::vector<Row> expected;
  };
  const Case cases[] = {
      {"clean subject names", "NomAsg", [] {}, {}},
      {"clean teachers", "Prof", [] {}, {}},
      {"clean groups", "Grup", [] {}, {}},
      {"clean rooms, a capacity digit in the grid", "aula", [] {}, {}},
      {"subject name without abbreviation",
       "NomAsg",
       [&] { m.SubjectNames[1].ABREV[0] = '\0'; },
       {{"NOMASG", 1, 0, "Sin abreviatura en l\xEDnea n\xBA 2"}}},
      {"repeated subject name: both are reported",
       "NomAsg",
       [&] { SetField(m.SubjectNames[3].ABREV, "LEN"); },
       {{"NOMASG", 1, 0, "Abreviatura repetida en n\xBA 2"}, {"NOMASG", 3, 0, "Abreviatura repetida en n\xBA 4"}}},
      {"two empty abbreviations are not repeats",
       "NomAsg",
       [&] { m.SubjectNames[0].ABREV[0] = m.SubjectNames[1].ABREV[0] = '\0'; },
       {{"NOMASG", 0, 0, "Sin abreviatura en l\xEDnea n\xBA 1"},
        {"NOMASG", 1, 0, "Sin abreviatura en l\xEDnea n\xBA 2"}}},
      {"weights 0, 6 and a negative byte are wrong; 1 and 5 are not",
       "NomAsg",
       [&] {
         m.SubjectNames[0].POND = 0;
         m.SubjectNames[1].POND = 6;
         m.SubjectNames[2].POND = 200;
         m.SubjectNames[3].POND = 1;
         m.SubjectNames[4].POND = 5;
       },
       {{"NOMASG", 0, 2, "Ponderaci\xF3n err\xF3nea en l\xEDnea n\xBA 1 (entre 1 y 5)"},
        {"NOMASG", 1, 2, "Ponderaci\xF3n err\xF3nea en l\xEDnea n\xBA 2 (entre 1 y 5)"},
        {"NOMASG", 2, 2, "Ponderaci\xF3n err\xF3nea en l\xEDnea n\xBA 3 (entre 1 y 5)"}}},
      // The "*" row stands above the teachers: the second teacher is row 3.
      {"teacher without abbreviation, below the \"*\" row",
       "Prof",
       [&] { m.Teachers[1].ABREV[0] = '\0'; },
       {{"PROFES", 2, -1, "N\xBA 3 sin abreviatura"}}},
      {"teacher abbreviated \"*\" alone",
       "Prof",
       [&] { SetField(m.Teachers[2].ABREV, "*"); },
       {{"PROFES", 3, -1, "Abreviatura repetida en n\xBA 4"}}},
      {"a pattern that matches another teacher is no repeat", "Prof", [&] { SetField(m.Teachers[2].ABREV, "P*"); }, {}},
      {"repeated rooms: both, no \"*\" row without alternative rooms",
       "Aula",
       [&] { SetField(m.Rooms[2].ABREV, "A1"); },
       {{"AULAS", 0, -1, "Abreviatura repetida en n\xBA 1"}, {"AULAS", 2, -1, "Abreviatura repetida en n\xBA 3"}}},
      {"group without level, course and group, in that order",
       "GRUP",
       [&] { m.Groups[1].NIVEL[0] = m.Groups[1].CURSO[0] = m.Groups[1].GRUPO[0] = '\0'; },
       {{"GRUPOS", 1, -1, "Grupo n\xBA 2 sin nivel"},
        {"GRUPOS", 1, -1, "Grupo n\xBA 2 sin curso"},
        {"GRUPOS", 1, -1, "Grupo n\xBA 2 sin grupo"}}},
      {"a blank level is no level",
       "Grup",
       [&] { SetField(m.Groups[0].NIVEL, "   "); },
       {{"GRUPOS", 0, -1, "Grupo n\xBA 1 sin nivel"}}},
      {"a capacity digit is no teacher's code; cells past the week are not read",
       "Prof",
       [&] {
         m.Teachers[0].CUAD[5] = '3';
         m.Teachers[0].CUAD[59] = 'q';
         m.Teachers[0].CUAD[60] = '3';
       },
       {{"PROFES", 1, -1, "Caracter incorrecto en el cuadro horario N\xBA 2"},
        {"PROFES", 1, -1, "Caracter incorrecto en el cuadro horario N\xBA 2"}}},
      {"an unknown kind checks nothing", "Depart", [&] { m.Teachers[1].ABREV[0] = '\0'; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    BuildSchool();
    c.breakIt();
    services_.ResetErrorsTable();
    if (std::string(c.check) == "NomAsg") {
      services_.CheckSubjectNames();
    } else {
      EXPECT_EQ(services_.CheckEntities(c.check, -1), c.expected.empty() ? 0 : 1);
    }
    EXPECT_EQ(Findings(), c.expected);
  }
}

// A check lists its heading above its faults only, and a check run again
// (as leaving a page runs it, with no emptying of the list) replaces what
// it listed before, leaving the other checks' rows where they stand.
TEST_F(EntityChecks, AHeadingStandsOnlyAboveItsFaultsAndACheckRunAgainReplacesItsRows) {
  TimetableModel& m = Model();
  services_.CheckSubjectNames();
  EXPECT_EQ(services_.CheckEntities("Prof", -1), 0);
  EXPECT_EQ(services_.CheckEntities("Grup", -1), 0);
  m.Parameters.UseAlternativeRooms = 1;  // the rooms' "*" row alone
  m.RoomCount = 0;
  EXPECT_EQ(services_.CheckEntities("Aula", -1), 0);
  EXPECT_TRUE(Rows().empty());

  m.Teachers[1].ABREV[0] = '\0';
  m.Groups[0].NIVEL[0] = '\0';
  const std::vector<Row> teacher = {{"PROFES", -1, -1, "EN PROFESORES: "}, {"PROFES", 2, -1, "N\xBA 3 sin abreviatura"}};
  const std::vector<Row> group = {{"GRUPOS", -1, -1, "EN GRUPOS: "}, {"GRUPOS", 0, -1, "Grupo n\xBA 1 sin nivel"}};
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(services_.CheckEntities("Prof", -1), 1);
    EXPECT_EQ(services_.CheckEntities("Grup", -1), 1);
    services_.CheckSubjectNames();
  }
  std::vector<Row> expected = teacher;
  expected.insert(expected.end(), group.begin(), group.end());
  EXPECT_EQ(Rows(), expected);

  // A row another writer put under the same table word stays.
  services_.AddDataError("Otra", "PROFES", 4, -1);
  SetField(m.Teachers[1].ABREV, "P2");
  EXPECT_EQ(services_.CheckEntities("Prof", -1), 0);
  expected = group;
  expected.push_back({"PROFES", 4, -1, "Otra"});
  EXPECT_EQ(Rows(), expected);
  SetField(m.Groups[0].NIVEL, "ESO");
  services_.CheckEntities("Grup", -1);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"PROFES", 4, -1, "Otra"}}));

  // Nothing at all while the window's events are off.
  services_.ResetErrorsTable();
  WindowEventsEnabled = 0;
  m.Teachers[1].ABREV[0] = '\0';
  services_.CheckSubjectNames();
  EXPECT_EQ(services_.CheckEntities("Prof", -1), 0);
  WindowEventsEnabled = 1;
  EXPECT_TRUE(Rows().empty());
}

TEST_F(EntityChecks, RepairsTrailingBlanksAndGridCharacters) {
  TimetableModel& m = Model();
  SetField(m.SubjectNames[0].ABREV, "MAT  ");
  SetField(m.SubjectNames[0].NOMBRE, "Matematicas ");
  SetField(m.Teachers[0].ABREV, "P9 ");
  SetField(m.Teachers[1].ABREV, "P9");
  std::memset(m.Rooms[0].CUAD, 'Q', 40);
  m.KeysPending = false;

  services_.CheckSubjectNames();
  EXPECT_STREQ(m.SubjectNames[0].ABREV, "MAT");
  EXPECT_STREQ(m.SubjectNames[0].NOMBRE, "Matematicas");
  EXPECT_EQ(std::memcmp(m.SubjectNames[0].ABREV, "MAT\0\0\0\0\0\0\0", 11), 0);
  EXPECT_TRUE(m.KeysPending) << "an abbreviation changed: the keys must be resolved again";

  // Once trimmed, the first teacher repeats the second, and both are told.
  services_.ResetErrorsTable();
  EXPECT_EQ(services_.CheckEntities("Prof", -1), 1);
  EXPECT_STREQ(m.Teachers[0].ABREV, "P9");
  EXPECT_EQ(Findings().size(), 2u);

  // 40 bad cells: 40 rows, 40 cells back to ".".
  services_.ResetErrorsTable();
  EXPECT_EQ(services_.CheckEntities("Aula", -1), 1);
  EXPECT_EQ(Findings().size(), 40u);
  EXPECT_EQ(std::string(m.Rooms[0].CUAD, 41), std::string(41, '.'));
}

TEST_F(EntityChecks, CheckEntitiesClearsTheFlagAndCanCheckOneRecord) {
  TimetableModel& m = Model();
  m.Teachers[0].ABREV[0] = '\0';
  m.Teachers[2].ABREV[0] = '\0';
  DataErrorFlag = 1;
  EXPECT_EQ(services_.CheckEntities("Grup", -1), 0);
  EXPECT_EQ(DataErrorFlag, 0);

  services_.ResetErrorsTable();
  EXPECT_EQ(services_.CheckEntities("Prof", 2), 1);
  EXPECT_EQ(Findings(), (std::vector<Row>{{"PROFES", 3, -1, "N\xBA 4 sin abreviatura"}}));
  EXPECT_EQ(LookupCountRef, &m.TeacherCount);
}

// The window's tables in an order of their own.
class ShownTables : public DataWindowTables {
 public:
  void RowIds(RowTable table, std::vector<int32_t>& ids) override {
    if (table == RowTable::Groups) {
      ids = groups;
    } else {
      DataWindowTables::RowIds(table, ids);
    }
  }
  std::vector<int32_t> groups;
  int refreshSwitches = 0;
  void SetRefreshSuppressed(bool) override { ++refreshSwitches; }
};

TEST_F(EntityChecks, FindingsCiteTheRowsAsTheWindowShowsThem) {
  TimetableModel& m = Model();
  ShownTables tables;
  services_.SetTables(&tables);
  // Shown 2A, 1A; 1B is filtered out of the table.
  tables.groups = {2, 0};
  for (EntityRecord& group : std::span(m.Groups).first(3)) group.GRUPO[0] = '\0';
  EXPECT_EQ(services_.CheckEntities("Grup", -1), 1);
  services_.SetTables(nullptr);

  EXPECT_EQ(RowPositions.At(RowTable::Groups, 2), 1);
  EXPECT_EQ(RowPositions.At(RowTable::Groups, 0), 2);
  // A record the table does not show still gets a row of its own after the
  // last, so that its finding names a row and counts.
  EXPECT_EQ(RowPositions.At(RowTable::Groups, 1), 3);
  const std::vector<Row> expected = {{"GRUPOS", 1, -1, "Grupo n\xBA 2 sin grupo"},
                                     {"GRUPOS", 2, -1, "Grupo n\xBA 3 sin grupo"},
                                     {"GRUPOS", 0, -1, "Grupo n\xBA 1 sin grupo"}};
  EXPECT_EQ(Findings(), expected);
  EXPECT_EQ(tables.refreshSwitches, 2) << "the window's refresh is switched off and on again";
}

}  // namespace
