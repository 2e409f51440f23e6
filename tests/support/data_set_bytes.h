// The data set held by the current model, as bytes: every record in use of
// the data tables and the week, for comparing two data sets byte for byte.
#pragma once

#include <string>

#include "engine/model/timetable_model.h"

inline std::string DataSetBytes() {
  const TimetableModel& model = Model();
  std::string bytes;
  const auto add = [&](const auto& table, int count) {
    bytes.append(reinterpret_cast<const char*>(table.data()), sizeof table[0] * count);
  };
  add(model.SubjectNames, model.SubjectNameCount);
  add(model.Groups, model.GroupCount);
  add(model.Teachers, model.TeacherCount);
  add(model.Rooms, model.RoomCount);
  add(model.SubjectLines, model.SubjectLineCount);
  add(model.TeacherSubjects, model.TeacherSubjectCount);
  bytes.append(reinterpret_cast<const char*>(&model.Parameters), sizeof model.Parameters);
  return bytes;
}
