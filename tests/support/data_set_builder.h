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
