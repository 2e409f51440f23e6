// Small builders of model content for engine tests: entities and subject
// lines appended to the current model's tables.
#pragma once

#include <cstring>
#include <string_view>

#include "engine/text_utilities.h"
#include "engine/timetable_model.h"

// Appends a group, teacher or room in use (ID = its index) with the
// abbreviation and an all-free grid; returns its index.
inline int AddEntity(EntityTable table, std::string_view abbrev) {
  TimetableModel& model = Model();
  const int index = model.Count(table)++;
  EntityRecord& entity = model.Table(table)[index];
  std::memset(static_cast<void*>(&entity), 0, sizeof entity);
  entity.ID = index;
  SetField(entity.ABREV, abbrev);
  std::memset(entity.CUAD, '.', sizeof entity.CUAD);
  return index;
}

// Appends a subject line in use with the given abbreviations and indices
// and no connection; returns its index.
inline int AddSubjectLine(std::string_view subject, int group, int teacher, int room) {
  TimetableModel& model = Model();
  const int index = model.SubjectLineCount++;
  SubjectLineRecord& line = model.SubjectLines[index];
  std::memset(static_cast<void*>(&line), 0, sizeof line);
  line.ID = index;
  SetField(line.ASIG, subject);
  const auto abbrev = [&](EntityTable table, int entity) -> std::string_view {
    const EntityRecord* record = model.GetEntity(table, entity);
    return record ? FieldText(record->ABREV) : std::string_view();
  };
  SetField(line.GRUP, abbrev(EntityTable::Groups, group));
  SetField(line.PROF, abbrev(EntityTable::Teachers, teacher));
  SetField(line.AULA[0], abbrev(EntityTable::Rooms, room));
  line.SubjectNameIndex = NoEntry;
  line.GroupIndex = group;
  line.TeacherIndex = teacher;
  line.RoomIndex = room;
  line.ActivityIndex = NoEntry;
  line.NCON = line.NCONFLEX = line.NIVELCON = NoEntry;
  std::memset(line.CUAD, '.', sizeof line.CUAD);
  return index;
}
