/*
 * Appends rows to the global model's tables so data sets can be built in code. Each function takes
 * the table's current count as the new index, increments the count, and fills the row with an ID
 * equal to that index. It returns the index, which callers pass to later calls such as
 * AddTeacherSubject; rows are numbered in call order.
 */
#include "bench/model_building.h"

#include <cstring>

#include "engine/model/text_utilities.h"

int AddEntity(EntityTable table, std::string_view abbrev) {
  TimetableModel& model = Model();
  const int index = model.Count(table)++;
  EntityRecord& entity = model.Table(table)[index];
  // Entity rows are cleared whole before filling, so any field not set here starts at zero.
  std::memset(static_cast<void*>(&entity), 0, sizeof entity);
  entity.ID = index;
  SetField(entity.ABREV, abbrev);
  // Every byte of CUAD becomes '.', across its full size.
  std::memset(entity.CUAD, '.', sizeof entity.CUAD);
  if (table == EntityTable::Teachers) {
    // A new teacher row takes the week's limits, as in the data window.
    entity.MAXHDIA = model.Parameters.MaxTeacherHoursPerDay;
    entity.MINHDIA = model.Parameters.MinTeacherHoursPerDay;
  }
  return index;
}

int AddGroup(std::string_view abbrev, std::string_view level, std::string_view course) {
  const int index = AddEntity(EntityTable::Groups, abbrev);
  // The returned index is valid in Groups because AddEntity added the row to that table.
  EntityRecord& group = Model().Groups[index];
  SetField(group.NIVEL, level);
  SetField(group.CURSO, course);
  return index;
}

int AddSubjectName(std::string_view abbrev, int weight) {
  TimetableModel& model = Model();
  const int index = model.SubjectNameCount++;
  SubjectNameRecord& name = model.SubjectNames[index];
  name.ID = index;
  SetField(name.ABREV, abbrev);
  // Narrowed to one byte, so a weight outside 0 to 255 wraps.
  name.POND = static_cast<uint8_t>(weight);
  return index;
}

int AddLine(const LineSpec& spec) {
  TimetableModel& model = Model();
  const int index = model.SubjectLineCount++;
  SubjectLineRecord& line = model.SubjectLines[index];
  line.ID = index;
  SetField(line.ASIG, spec.subject);
  SetField(line.GRUP, spec.group);
  SetField(line.PROF, spec.teacher);
  SetField(line.AULA[0], spec.room);
  // The k-th other room is written to AULA[k + 1], after the main room in AULA[0].
  for (std::size_t k = 0; k < spec.otherRooms.size(); ++k) SetField(line.AULA[k + 1], spec.otherRooms[k]);
  SetField(line.NHORAS, spec.hours);
  SetField(line.SESI, spec.sessions);
  SetField(line.SESICON, spec.connected);
  // Connection numbers and the level are narrowed to 16 bits.
  line.NCON = static_cast<int16_t>(spec.ncon);
  line.NCONFLEX = static_cast<int16_t>(spec.nconflex);
  line.NIVELCON = static_cast<int16_t>(spec.level);
  return index;
}

int AddTeacherSubject(int subjectName, std::string_view level, std::string_view course,
                      std::span<const ListedTeacher> teachers) {
  TimetableModel& model = Model();
  const int index = model.TeacherSubjectCount++;
  TeacherSubjectRecord& row = model.TeacherSubjects[index];
  row.ID = index;
  row.SubjectNameIndex = subjectName;
  // The abbreviation is copied from the subject-name row, so subjectName must be an index that has
  // already been added.
  SetField(row.ASIG, FieldText(model.SubjectNames[subjectName].ABREV));
  SetField(row.NIVEL, level);
  SetField(row.CURSO, course);
  int slot = 0;
  for (const ListedTeacher& listed : teachers) {
    // At most ten teachers are kept and any beyond are dropped. Slots past the listed teachers are
    // left as they were.
    if (slot == 10) break;
    row.TeacherIndexes[slot] = listed.teacher;
    // Each abbreviation is copied from the teacher's row, and the group count is narrowed to a
    // byte.
    SetField(row.PR[slot], FieldText(model.Teachers[listed.teacher].ABREV));
    row.NGR[slot] = static_cast<uint8_t>(listed.groups);
    ++slot;
  }
  return index;
}
