/*
 * Gives the data checks the IDs of the rows of the data window's tables: model record indices,
 * ToBeChosen for a "*" row, or NoEntry. DataWindowTables builds each list from the model's records
 * in use in model order, with the "*" row first where the parameters call for one. DataModTables
 * instead walks each open data-module table in its present order, and falls back to the model
 * order when the table is missing, closed or cannot be read. LinesInOpeningOrder sorts the live
 * subject lines by their blank-padded subject field.
 */
#include "dataentry/rules/data_window_tables.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "storage/data_module.h"

namespace {

// Whether the window's table of teachers or rooms carries the "*" row.
bool HasWildcardRow(RowTable table) {
  const GeneralParameters& p = Model().Parameters;
  if (table == RowTable::Teachers) return p.UseUndeterminedTeacher != 0;
  // Rooms get the "*" row when either undetermined rooms or alternative rooms are on.
  if (table == RowTable::Rooms) return p.UseUndeterminedRoom != 0 || p.UseAlternativeRooms != 0;
  return false;
}

// Appends without clearing. Only the first count records are scanned, with count clamped to [0,
// min(capacity, records.size())]: count 5 with capacity 3 scans indices 0 to 2, and a negative
// count scans none.
template <typename Record>
void LiveIndices(const std::vector<Record>& records, int32_t count, int capacity, std::vector<int32_t>& ids) {
  const int inUse = std::clamp<int>(count, 0, std::min<int>(capacity, static_cast<int>(records.size())));
  for (int i = 0; i < inUse; ++i) {
    if (records[i].ID != NoEntry) ids.push_back(i);
  }
}

// Null without a data module; DepartmentLines leaves the switch and gets TablaAsigDepart.
dbase::Table* TableOf(RowTable table) {
  if (!DataMod) return nullptr;
  switch (table) {
    case RowTable::SubjectNames: return &DataMod->TablaNomAsg;
    case RowTable::Teachers: return &DataMod->TablaProf;
    case RowTable::Groups: return &DataMod->TablaGrup;
    case RowTable::Rooms: return &DataMod->TablaAula;
    case RowTable::TeacherSubjects: return &DataMod->TablaAsigProf;
    case RowTable::DepartmentLines: break;
  }
  return &DataMod->TablaAsigDepart;
}

// The IDs of an open table's rows as RowIds gives them; false when the
// table cannot be read (the caller then takes the model order).
bool WalkTable(const dbase::Table& table, int capacity, bool wildcardRow, std::vector<int32_t>& ids) {
  ids.clear();
  try {
    for (int r = 0; r < table.RowCount(); ++r) {
      const dbase::RecordView row = table.RowData(r);
      const long long id = row.IsBlank("ID") ? NoEntry : row.Integer("ID");
      // An ID in [0, capacity) is a record index. A blank ID or one out of range becomes
      // ToBeChosen only in a table that has a "*" row and whose ABREV is "*"; otherwise it becomes
      // NoEntry.
      if (id >= 0 && id < capacity) {
        ids.push_back(static_cast<int32_t>(id));
      } else {
        ids.push_back(wildcardRow && row.Text("ABREV") == "*" ? ToBeChosen : NoEntry);
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

void DataWindowTables::RowIds(RowTable table, std::vector<int32_t>& ids) {
  ids.clear();
  TimetableModel& model = Model();
  // Pushed before any record, so the "*" row is always first.
  if (HasWildcardRow(table)) ids.push_back(ToBeChosen);
  switch (table) {
    case RowTable::SubjectNames:
      LiveIndices(model.SubjectNames, model.SubjectNameCount, SubjectNameCapacity, ids);
      break;
    case RowTable::Teachers: LiveIndices(model.Teachers, model.TeacherCount, TeacherCapacity, ids); break;
    case RowTable::Groups: LiveIndices(model.Groups, model.GroupCount, GroupCapacity, ids); break;
    case RowTable::Rooms: LiveIndices(model.Rooms, model.RoomCount, RoomCapacity, ids); break;
    case RowTable::TeacherSubjects:
      LiveIndices(model.TeacherSubjects, model.TeacherSubjectCount, TeacherSubjectCapacity, ids);
      break;
    case RowTable::DepartmentLines:
      LiveIndices(model.DepartmentLines, model.DepartmentLineCount, DepartmentLineCapacity, ids);
      break;
  }
}

void DataWindowTables::LineRowIds(std::vector<int32_t>& ids) {
  ids.clear();
  TimetableModel& model = Model();
  LiveIndices(model.SubjectLines, model.SubjectLineCount, SubjectLineCapacity, ids);
}

void LinesInOpeningOrder(std::vector<int32_t>& lineIds) {
  lineIds.clear();
  const TimetableModel& model = Model();
  LiveIndices(model.SubjectLines, model.SubjectLineCount, SubjectLineCapacity, lineIds);
  // The field as the table holds it: its text, then blanks.
  constexpr std::size_t width = sizeof(SubjectLineRecord::ASIG) - 1;
  // Indexed by record index and sized to every record, so any live index has a slot.
  std::vector<std::string> keys(model.SubjectLines.size());
  for (const int32_t line : lineIds) {
    std::string& key = keys[static_cast<std::size_t>(line)];
    key = std::string(FieldText(model.SubjectLines[static_cast<std::size_t>(line)].ASIG).substr(0, width));
    // Short text is padded with blanks, so "MAT" in a 5-byte field compares as "MAT  ".
    key.resize(width, ' ');
  }
  // A stable sort keeps the lines of one subject in model order. memcmp compares bytes as unsigned
  // values.
  std::stable_sort(lineIds.begin(), lineIds.end(), [&](int32_t a, int32_t b) {
    return std::memcmp(keys[static_cast<std::size_t>(a)].data(), keys[static_cast<std::size_t>(b)].data(), width) < 0;
  });
}

void DataModTables::RowIds(RowTable table, std::vector<int32_t>& ids) {
  const dbase::Table* walked = TableOf(table);
  // Falls back to the model order when the table is missing or closed, or when the walk throws.
  if (walked && walked->Active() && WalkTable(*walked, RowTableCapacity(table), HasWildcardRow(table), ids)) return;
  DataWindowTables::RowIds(table, ids);
}

void DataModTables::LineRowIds(std::vector<int32_t>& ids) {
  // The subject lines have no "*" row, so out-of-range IDs become NoEntry.
  if (DataMod && DataMod->TablaAsig.Active() && WalkTable(DataMod->TablaAsig, SubjectLineCapacity, false, ids)) return;
  DataWindowTables::LineRowIds(ids);
}

void DataModTables::SetRefreshSuppressed(bool suppressed) {
  if (DataMod) DataMod->SuppressRefresh = suppressed ? 1 : 0;
}
