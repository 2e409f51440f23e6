// A small school that passes every data check, with the checks installed
// as the headless programs install them, and the error rows in a form that
// compares and prints well.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bench/model_building.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"
#include "support/model_fixture.h"

// One row of the error list: table word, LINEA, ITEM and text.
struct Row {
  std::string table;
  int linea;
  int item;
  std::string text;  // Windows-1252
  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.table << "|" << row.linea << "|" << row.item << "|" << platform::Cp1252ToUtf8(row.text);
}

// The school: subject names MAT, LEN, FIS, EF and the activity GUAR;
// groups 1A, 1B (level ESO, course 1) and 2A (ESO 2); teachers P1 to P3;
// rooms A1, A2 and LAB (two classes at once). Lines 0 to 6: MAT, LEN and a
// "*" FIS line with its teachers'-subject row (P3, one group), EF of 1A and
// 1B in normal connection 5, and LEN and MAT of 2A in flexible connection 7
// at levels 1 and 2. Undetermined teachers are in use, so the teachers'
// table carries the "*" row.
class ChecksFixture : public ModelFixture {
 public:
  static void BuildSchool() {
    TimetableModel& model = Model();
    for (const char* name : {"MAT", "LEN", "FIS", "EF"}) AddSubjectName(name, 2);
    model.SubjectNames[AddSubjectName("GUAR")].ACTIV = 1;
    AddClassGroup("1A", "ESO", "1");
    AddClassGroup("1B", "ESO", "1");
    AddClassGroup("2A", "ESO", "2");
    for (const char* teacher : {"P1", "P2", "P3"}) AddEntity(EntityTable::Teachers, teacher);
    for (const char* room : {"A1", "A2", "LAB"}) AddEntity(EntityTable::Rooms, room);
    model.Rooms[2].CUAD[0] = '2';
    AddLine({.subject = "MAT", .group = "1A", .teacher = "P1", .room = "A1", .hours = "4", .sessions = "211"});
    AddLine({.subject = "LEN", .group = "1B", .teacher = "P2", .room = "A2", .hours = "3", .sessions = "111"});
    AddLine({.subject = "FIS", .group = "2A", .teacher = "*", .room = "A1", .hours = "2", .sessions = "2"});
    AddLine({.subject = "EF",
             .group = "1A",
             .teacher = "P2",
             .room = "LAB",
             .hours = "2",
             .sessions = "11",
             .connected = "11",
             .ncon = 5});
    AddLine({.subject = "EF",
             .group = "1B",
             .teacher = "P3",
             .room = "LAB",
             .hours = "2",
             .sessions = "11",
             .connected = "11",
             .ncon = 5});
    AddLine({.subject = "LEN",
             .group = "2A",
             .teacher = "P1",
             .room = "A2",
             .hours = "1",
             .sessions = "1",
             .connected = "1",
             .nconflex = 7,
             .level = 1});
    AddLine({.subject = "MAT",
             .group = "2A",
             .teacher = "P2",
             .room = "A1",
             .hours = "1",
             .sessions = "1",
             .connected = "1",
             .nconflex = 7,
             .level = 2});
    AddTeacherSubject(2, "ESO", "2", {{2, 1}});
    model.Parameters.UseUndeterminedTeacher = 1;
    model.KeysPending = true;
  }

  // A group with its level, course and group letter (the abbreviation's second character).
  static int AddClassGroup(std::string_view abbrev, std::string_view level, std::string_view course) {
    const int index = AddGroup(abbrev, level, course);
    SetField(Model().Groups[index].GRUPO, abbrev.substr(1, 1));
    return index;
  }

  // Faults in every table of the school (see ChecksFixture):
  // - the subject name EF weighs 9;
  // - teacher P3 has a "Z" in its grid; room LAB carries a trailing blank;
  // - group 1B has no group letter;
  // - line 8 names an unknown teacher, line 9 a connection without connected
  //   sessions, line 10 a "*" MAT teacher for 1A, whose teachers'-subject row
  //   is missing until the check completes the rows (it then lists nobody);
  // - the FIS row hands out two groups for its one "*" line.
  static void BreakEveryTable() {
    TimetableModel& m = Model();
    m.SubjectNames[3].POND = 9;
    m.Teachers[2].CUAD[0] = 'Z';
    SetField(m.Rooms[2].ABREV, "LAB ");
    m.Groups[1].GRUPO[0] = '\0';
    AddLine({.subject = "MAT", .group = "1A", .teacher = "PX", .room = "A1", .hours = "1", .sessions = "1"});
    AddLine({.subject = "LEN", .group = "1A", .teacher = "P3", .room = "A2", .hours = "1", .sessions = "1", .ncon = 3});
    AddLine({.subject = "MAT", .group = "1A", .teacher = "*", .room = "A1", .hours = "1", .sessions = "1"});
    m.TeacherSubjects[0].NGR[0] = 2;
  }

 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    platform::SetUserInterface(&ui_);
    SetDataEntryServices(&services_);
    WindowEventsEnabled = 1;
    BuildSchool();
  }
  void TearDown() override {
    SetDataEntryServices(nullptr);
    platform::SetUserInterface(nullptr);
  }

  // The rows written since the list was last emptied.
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    for (const DataErrorRow& row : services_.Rows()) rows.push_back({row.TableWord, row.Linea, row.Item, row.Text});
    return rows;
  }
  // Those that name a record.
  std::vector<Row> Findings() const {
    std::vector<Row> rows;
    for (const Row& row : Rows()) {
      if (row.linea >= 0) rows.push_back(row);
    }
    return rows;
  }

  platform::ScriptedUserInterface ui_;
  HeadlessDataChecks services_;
};
