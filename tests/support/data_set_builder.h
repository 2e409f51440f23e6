// Small data sets for engine tests: groups with their level and course,
// subject names and subject lines added to the current model by
// abbreviation, as the data window would enter them (entities themselves
// come from AddEntity).
#pragma once

#include <string_view>

#include "engine/model_records.h"
#include "engine/text_utilities.h"
#include "engine/timetable_model.h"
#include "support/timetable_builder.h"

// Appends a group with its level and course.
inline int AddGroup(std::string_view abbrev, std::string_view level = "", std::string_view course = "") {
  const int index = AddEntity(EntityTable::Groups, abbrev);
  EntityRecord& group = Model().Groups[index];
  SetField(group.NIVEL, level);
  SetField(group.CURSO, course);
  return index;
}

inline int AddSubjectName(std::string_view abbrev, int weight = 1) {
  TimetableModel& model = Model();
  const int index = model.SubjectNameCount++;
  SubjectNameRecord& name = model.SubjectNames[index];
  name.ID = index;
  SetField(name.ABREV, abbrev);
  name.POND = static_cast<uint8_t>(weight);
  return index;
}

// A subject line as the data window holds it: keys as text, connections by
// number (NoEntry for none).
struct LineSpec {
  std::string_view subject = "MAT";
  std::string_view group = "";
  std::string_view teacher = "";
  std::string_view room = "";
  std::string_view hours = "";
  std::string_view sessions = "";
  std::string_view connected = "";
  int ncon = NoEntry;
  int nconflex = NoEntry;
  int level = NoEntry;
};

inline int AddLine(const LineSpec& spec) {
  TimetableModel& model = Model();
  const int index = model.SubjectLineCount++;
  SubjectLineRecord& line = model.SubjectLines[index];
  line.ID = index;
  SetField(line.ASIG, spec.subject);
  SetField(line.GRUP, spec.group);
  SetField(line.PROF, spec.teacher);
  SetField(line.AULA[0], spec.room);
  SetField(line.NHORAS, spec.hours);
  SetField(line.SESI, spec.sessions);
  SetField(line.SESICON, spec.connected);
  line.NCON = static_cast<int16_t>(spec.ncon);
  line.NCONFLEX = static_cast<int16_t>(spec.nconflex);
  line.NIVELCON = static_cast<int16_t>(spec.level);
  return index;
}

// Names given to the records of the fixture school, by index.
namespace fixture_school {
enum Group { G1A, G1B, G2A };
enum Teacher { ANA, LUIS, EVA, PEPE };
enum Room { R1, R2, LAB };
// Lines: two with multi-hour blocks outside any connection, a normal
// connection of two lines (5: a block of two units, one of them with an own
// session of two units besides), a flexible connection on two levels (8:
// the second level shorter, so its layout holds an empty cell), and a "*"
// teacher line with its teachers'-subject row.
enum Line { MAT_1A, LEN_1B, FIS_2A, REL_1A, ETI_1A, ING_1A, ING_1B, EF_2A };
inline constexpr int NormalConnection = 5;
inline constexpr int FlexibleConnection = 8;
}  // namespace fixture_school

// A small school in the current model (5 days of 6 hours, whole hours),
// keys as text, as the data window leaves it before a preparation:
//   groups 1A (level 1, course A), 1B (1, B), 2A (2, A); teachers ANA, LUIS,
//   EVA, PEPE; rooms R1, R2, LAB;
//   MAT 1A ANA R1   4 hours "211"
//   LEN 1B LUIS R2  3 hours "111"
//   FIS 2A EVA LAB  4 hours "22"
//   REL 1A PEPE R2  4 hours "211", "(11)" in connection 5
//   ETI 1A EVA LAB  2 hours "11",  "(11)" in connection 5
//   ING 1A ANA R1   2 hours "11",  "11" in flexible connection 8, level 1
//   ING 1B LUIS R2  1 hour  "1",   "1" in flexible connection 8, level 2
//   EF 2A * R2      2 hours "11", teachers PEPE or LUIS (one group each)
inline void BuildFixtureSchool() {
  using namespace fixture_school;
  AddGroup("1A", "1", "A");
  AddGroup("1B", "1", "B");
  AddGroup("2A", "2", "A");
  for (std::string_view teacher : {"ANA", "LUIS", "EVA", "PEPE"}) AddEntity(EntityTable::Teachers, teacher);
  for (std::string_view room : {"R1", "R2", "LAB"}) AddEntity(EntityTable::Rooms, room);
  for (std::string_view subject : {"MAT", "LEN", "FIS", "REL", "ETI", "ING", "EF"}) AddSubjectName(subject);

  AddLine({.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "R1", .hours = "4", .sessions = "211"});
  AddLine({.subject = "LEN", .group = "1B", .teacher = "LUIS", .room = "R2", .hours = "3", .sessions = "111"});
  AddLine({.subject = "FIS", .group = "2A", .teacher = "EVA", .room = "LAB", .hours = "4", .sessions = "22"});
  AddLine({.subject = "REL", .group = "1A", .teacher = "PEPE", .room = "R2", .hours = "4", .sessions = "211",
           .connected = "(11)", .ncon = NormalConnection});
  AddLine({.subject = "ETI", .group = "1A", .teacher = "EVA", .room = "LAB", .hours = "2", .sessions = "11",
           .connected = "(11)", .ncon = NormalConnection});
  AddLine({.subject = "ING", .group = "1A", .teacher = "ANA", .room = "R1", .hours = "2", .sessions = "11",
           .connected = "11", .nconflex = FlexibleConnection, .level = 1});
  AddLine({.subject = "ING", .group = "1B", .teacher = "LUIS", .room = "R2", .hours = "1", .sessions = "1",
           .connected = "1", .nconflex = FlexibleConnection, .level = 2});
  AddLine({.subject = "EF", .group = "2A", .teacher = "*", .room = "R2", .hours = "2", .sessions = "11"});

  TimetableModel& model = Model();
  TeacherSubjectRecord& row = model.TeacherSubjects[0];
  row.ID = 0;
  row.SubjectNameIndex = 6;
  SetField(row.ASIG, "EF");
  SetField(row.NIVEL, "2");
  SetField(row.CURSO, "A");
  SetField(row.PR[0], "PEPE");
  row.TeacherIndexes[0] = PEPE;
  row.NGR[0] = 1;
  SetField(row.PR[1], "LUIS");
  row.TeacherIndexes[1] = LUIS;
  row.NGR[1] = 1;
  model.TeacherSubjectCount = 1;
  model.KeysPending = true;
}
