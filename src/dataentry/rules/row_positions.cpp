/*
 * Gives each record of the data window's tables the 1-based row it shows at, so that the checks
 * can cite that row. One shared RowPositionArrays keeps a lazily sized array per table, indexed by
 * record and bounded by the table's capacity. AssignRowPositions numbers the rows the window
 * lists, in their order, and then appends the in-use records no row named. AssignLineRows does the
 * same for the subject lines into a caller's vector and, when it can, into the model's derived
 * records.
 */
#include "dataentry/rules/row_positions.h"

#include <algorithm>

#include "engine/model/timetable_model.h"

// The single instance shared by every caller; each array stays empty until a write or Clear first
// sizes it.
RowPositionArrays RowPositions;

namespace {

// Whether record `index` of the table is in use.
bool InUse(RowTable table, int index) {
  // An index at or past the table's current count is never in use, even when it is below the
  // capacity.
  TimetableModel& model = Model();
  switch (table) {
    case RowTable::SubjectNames: return index < model.SubjectNameCount && model.SubjectNames[index].ID != NoEntry;
    case RowTable::Teachers: return index < model.TeacherCount && model.Teachers[index].ID != NoEntry;
    case RowTable::Groups: return index < model.GroupCount && model.Groups[index].ID != NoEntry;
    case RowTable::Rooms: return index < model.RoomCount && model.Rooms[index].ID != NoEntry;
    case RowTable::TeacherSubjects:
      return index < model.TeacherSubjectCount && model.TeacherSubjects[index].ID != NoEntry;
    case RowTable::DepartmentLines:
      return index < model.DepartmentLineCount && model.DepartmentLines[index].ID != NoEntry;
  }
  // Reached only for a value outside the enum.
  return false;
}

}  // namespace

// DepartmentLines breaks out of the switch to the final return, and so does any value outside the
// enum.
int RowTableCapacity(RowTable table) {
  switch (table) {
    case RowTable::SubjectNames: return SubjectNameCapacity;
    case RowTable::Teachers: return TeacherCapacity;
    case RowTable::Groups: return GroupCapacity;
    case RowTable::Rooms: return RoomCapacity;
    case RowTable::TeacherSubjects: return TeacherSubjectCapacity;
    case RowTable::DepartmentLines: break;
  }
  return DepartmentLineCapacity;
}

// The first access sizes the array to the table's capacity and fills it with zeros, so Set can
// write any index below the capacity.
std::vector<int32_t>& RowPositionArrays::Of(RowTable table) {
  std::vector<int32_t>& positions = arrays_[static_cast<int>(table)];
  if (positions.empty()) positions.assign(RowTableCapacity(table), 0);
  return positions;
}

// Never sizes the array: a table that was never written or cleared reads 0 at every index, as does
// any index out of range.
int32_t RowPositionArrays::At(RowTable table, int index) const {
  const std::vector<int32_t>& positions = arrays_[static_cast<int>(table)];
  if (index < 0 || index >= static_cast<int>(positions.size())) return 0;
  return positions[index];
}

void RowPositionArrays::Set(RowTable table, int index, int32_t row) {
  // Indexes outside 0 to capacity-1 are dropped silently.
  if (index < 0 || index >= RowTableCapacity(table)) return;
  Of(table)[index] = row;
}

// Both calls to Of return the same vector; the first one sizes it if needed.
void RowPositionArrays::Clear(RowTable table) { std::fill(Of(table).begin(), Of(table).end(), 0); }

// Example: rowIds {3, -1, 0}, with records 0 to 3 in use. Record 3 gets 1, -1 is skipped without
// taking a number, 0 gets 2, and then the unnamed records 1 and 2 get 3 and 4.
void AssignRowPositions(RowTable table, const std::vector<int32_t>& rowIds) {
  const int capacity = RowTableCapacity(table);
  RowPositions.Clear(table);
  int32_t row = 0;
  for (const int32_t id : rowIds) {
    if (id >= 0 && id < capacity) RowPositions.Set(table, id, ++row);
  }
  for (int index = 0; index < capacity; ++index) {
    if (RowPositions.At(table, index) == 0 && InUse(table, index)) RowPositions.Set(table, index, ++row);
  }
}

void AssignLineRows(const std::vector<int32_t>& rowIds, std::vector<int32_t>& rows) {
  TimetableModel& model = Model();
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  rows.assign(lines, 0);
  int32_t row = 0;
  for (const int32_t id : rowIds) {
    if (id < 0 || id >= SubjectLineCapacity) continue;
    ++row;
    if (id < lines) rows[id] = row;
  }
  for (int i = 0; i < lines; ++i) {
    if (rows[i] == 0 && model.SubjectLines[i].ID != NoEntry) rows[i] = ++row;
  }
  // The DisplayRows are written only when the derived records cover every line; otherwise only
  // `rows` changes.
  if (static_cast<int>(model.SubjectLineDerived.size()) >= lines) {
    for (int i = 0; i < lines; ++i) model.SubjectLineDerived[i].DisplayRow = rows[i];
  }
}
