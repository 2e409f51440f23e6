/*
 * Lists entity indices for the all-entities views and finds an entity by abbreviation. The list
 * comes either from a window's dbase table in its current row order or from the model in index
 * order. Both lists leave out teachers and rooms abbreviated "*". EntityRowsOfView uses the table
 * when it is active and holds rows, and the model otherwise.
 */
#include "solution/rules/entity_rows.h"

#include <string>

#include "engine/model/text_utilities.h"

namespace {

// Groups are the one kind whose "*" entry still gets a row.
bool SkipsUndetermined(EntityTable kind) { return kind != EntityTable::Groups; }

}  // namespace

std::vector<int32_t> BuildEntityRowList(EntityTable kind, const dbase::Table& table) {
  std::vector<int32_t> rows;
  if (!table.Active()) return rows;
  const int idField = table.FieldIndex("ID");
  const int abbrevField = table.FieldIndex("ABREV");
  // A table without an ID or ABREV field gives no rows at all, rather than falling back to the
  // model.
  if (idField < 0 || abbrevField < 0) return rows;
  const int capacity = TimetableModel::Capacity(kind);
  for (int row = 0; row < table.RowCount(); ++row) {
    const dbase::RecordView record = table.RowData(row);
    if (SkipsUndetermined(kind) && record.Text(abbrevField) == "*") continue;
    const long long id = record.Integer(idField);
    // IDs outside 0 to capacity - 1 are dropped rather than used as model indices.
    if (id >= 0 && id < capacity) rows.push_back(static_cast<int32_t>(id));
  }
  return rows;
}

std::vector<int32_t> EntityRowsInModelOrder(EntityTable kind) {
  std::vector<int32_t> rows;
  TimetableModel& model = Model();
  for (int index = 0; index < model.Count(kind); ++index) {
    const EntityRecord* record = model.GetEntity(kind, index);
    if (!record || record->ID == NoEntry) continue;
    if (SkipsUndetermined(kind) && FieldText(record->ABREV) == "*") continue;
    rows.push_back(index);
  }
  return rows;
}

std::vector<int32_t> EntityRowsOfView(EntityTable kind, const dbase::Table& table) {
  if (table.Active() && !table.IsEmpty()) return BuildEntityRowList(kind, table);
  return EntityRowsInModelOrder(kind);
}

int32_t EntityOfAbbrev(EntityTable kind, std::string_view abbrev) {
  TimetableModel& model = Model();
  for (int index = 0; index < model.Count(kind); ++index) {
    const EntityRecord* record = model.GetEntity(kind, index);
    if (record && record->ID != NoEntry && FieldText(record->ABREV) == abbrev) return index;
  }
  // 0 is also the not-found answer, so a miss looks the same as a match at index 0.
  return 0;
}
