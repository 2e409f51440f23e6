// Department lines written into the model as the page stores them, for the
// tests of the department page, the creation of subject lines and the
// exchange files.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dataentry/rules/row_positions.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "storage/record_states.h"

struct DepartmentSlot {
  std::string_view teacher;
  int groups = 0;
  std::string_view letters = "";
};

struct DepartmentLineSpec {
  std::string_view department = "Ciencias";
  std::string_view subject = "MAT";
  std::string_view level = "ESO";
  std::string_view course = "1";
  std::string_view hours = "2";
  std::string_view sessions = "2";
  char type = '\0';
  int groups = 1;
  std::string_view letters = "";
  bool active = true;
  bool undetermined = false;
  std::vector<DepartmentSlot> slots = {};
};

// The line in the first free record, its row number its record + 1;
// returns the record.
inline int AddDepartmentLine(const DepartmentLineSpec& spec) {
  TimetableModel& model = Model();
  int index = 0;
  while (model.DepartmentLines[static_cast<std::size_t>(index)].ID != NoEntry) ++index;
  DepartmentLineRecord& line = model.DepartmentLines[static_cast<std::size_t>(index)];
  storage::FreeTeacherList(line);
  line.ID = index;
  line.MARCA = spec.active ? 1 : 0;
  SetField(line.DEPART, spec.department);
  SetField(line.ASIG, spec.subject);
  line.SubjectNameIndex = FindSubjectNameByAbbrev(spec.subject, -1);
  SetField(line.NIVEL, spec.level);
  SetField(line.CURSO, spec.course);
  SetField(line.NHORAS, spec.hours);
  SetField(line.SESI, spec.sessions);
  line.TIPO = spec.type;
  line.NGRUPOS = spec.groups;
  line.THORAS = spec.groups * HoursTextToHalfHours(spec.hours) / 2;
  SetField(line.GRUPOS, spec.letters);
  line.PROFINDET = spec.undetermined ? 1 : 0;
  for (std::size_t n = 0; n < spec.slots.size(); ++n) {
    const DepartmentSlot& slot = spec.slots[n];
    SetField(line.PR[n], slot.teacher);
    const int32_t teacher = FindEntityByAbbrev(EntityTable::Teachers, slot.teacher, -1);
    if (teacher < 0 || teacher >= TeacherCapacity) continue;
    line.TeacherIndexes[n] = teacher;
    line.NGR[n] = slot.groups;
    SetField(line.GR[n], slot.letters);
  }
  model.DepartmentLineCount = std::max(model.DepartmentLineCount, index + 1);
  RowPositions.Set(RowTable::DepartmentLines, index, index + 1);
  return index;
}

// The bytes of the department lines, the subject lines and the teachers'
// subjects with their counts: what a run that changes nothing leaves alone.
inline std::string PlanningImage() {
  const TimetableModel& model = Model();
  std::string image;
  const auto add = [&image](const void* data, std::size_t size) {
    image.append(static_cast<const char*>(data), size);
  };
  add(model.DepartmentLines.data(), sizeof(DepartmentLineRecord) * DepartmentLineCapacity);
  add(model.SubjectLines.data(), sizeof(SubjectLineRecord) * SubjectLineCapacity);
  add(model.TeacherSubjects.data(), sizeof(TeacherSubjectRecord) * TeacherSubjectCapacity);
  for (const int32_t count : {model.DepartmentLineCount, model.SubjectLineCount, model.TeacherSubjectCount}) {
    add(&count, sizeof count);
  }
  return image;
}
