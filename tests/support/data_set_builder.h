// The fixture school of the engine tests, entered into the current model by
// abbreviation as the data window would enter it (through the builders of
// bench/model_building.h).
#pragma once

#include <string_view>

#include "bench/model_building.h"
#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"
#include "support/timetable_builder.h"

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

  AddTeacherSubject(6, "2", "A", {{.teacher = PEPE, .groups = 1}, {.teacher = LUIS, .groups = 1}});
  Model().KeysPending = true;
}
