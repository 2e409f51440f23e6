// The cross-table page's table work: its axes from the data window's
// tables, and asig.dbf kept in step with the lines it edits in the model.
#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

// The IDs of a table's rows in its present order; the cursor stays.
std::vector<int32_t> TableRowIds(const dbase::Table& table) {
  std::vector<int32_t> ids;
  if (!table.Active()) return ids;
  ids.reserve(static_cast<std::size_t>(table.RowCount()));
  for (int row = 0; row < table.RowCount(); ++row) {
    const dbase::RecordView record = table.RowData(row);
    if (!record.IsBlank("ID")) ids.push_back(static_cast<int32_t>(record.Integer("ID")));
  }
  return ids;
}

}  // namespace

void DataWindowCycle::TabPGAShow() {
  ActiveDataSet = nullptr;
  EntityTable = nullptr;
  EntityRecords = nullptr;
  Pga.PgaRowKind = PgaCrossTable::Teachers;
  Pga.PgaColumnKind = PgaCrossTable::Groups;
  Pga.PgaSubjectAxis = PgaCrossTable::AxisFrom(TableRowIds(data_.TablaNomAsg));
  Pga.PgaTeacherAxis = PgaCrossTable::AxisFrom(TableRowIds(data_.TablaProf));
  Pga.PgaGroupAxis = PgaCrossTable::AxisFrom(TableRowIds(data_.TablaGrup));
  MontarTablaPGA();
}

void DataWindowCycle::MontarTablaPGA() {
  if (Model().KeysPending) ResolveKeys();
  Pga.FillPgaCellMap();
}

void DataWindowCycle::PgaLinesEdited() {
  LinesChangedFlag = 1;
  DataChangedFlag = 1;
  UnsavedEdits = true;
  pgaLinesPending_ = true;
}

void DataWindowCycle::TakePgaLines() {
  if (!pgaLinesPending_) return;
  pgaLinesPending_ = false;
  CargarAsig();
}
