// The subject-lines page of the data window: its show and the quick
// filter.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/engine_state.h"
#include "engine/preparation/data_entry_services.h"
#include "dataentry/rules/entity_pages.h"
#include "dataentry/rules/table_guards.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

// Only the lines table has a SESICON field; a null or closed table is not the lines table.
bool IsLinesTable(const dbase::Table* table) {
  return table && table->Active() && table->FieldIndex("SESICON") >= 0;
}

// The abbreviations of a list table, in its order.
std::vector<std::string> Abbreviations(const dbase::Table& table) {
  // Returns empty when the table is closed or has no ABREV field. Otherwise it gives one entry per
  // row, blanks included.
  std::vector<std::string> values;
  if (!table.Active()) return values;
  const int field = table.FieldIndex("ABREV");
  if (field < 0) return values;
  values.reserve(static_cast<std::size_t>(table.RowCount()));
  for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
  return values;
}

}  // namespace

void DataWindowCycle::TabAsigShow() {
  TDataMod& d = data_;
  // Mode 1 rebuilds the level-course table with both levels and courses.
  CrearNivCur(1);
  dbase::Table& lines = d.TablaAsig;
  // The structure table and the lines are closed so that the index can be set before the lines
  // reopen.
  d.TablaAsigEstruct.Close();
  lines.Close();
  EntityTable = nullptr;
  ActiveDataSet = &lines;
  lines.SetIndexName("N");
  lines.Open();
  // The filter comes before ordering and renumbering, so that both work on the rows left visible.
  FiltroRapido();
  OrderTableBy(lines, GridSortFields[2]);
  Renumerar();
  // The row to type the first line in; last, as ordering and numbering
  // would drop it while untouched.
  if (Model().SubjectLineCount == 0 && lines.IsEmpty()) lines.Append();
}

QuickFilterItems DataWindowCycle::QuickFilterLists() const {
  TDataMod& d = data_;
  QuickFilterItems items;
  items.Subjects = Abbreviations(d.TablaNomAsgList);
  items.Groups = Abbreviations(d.TablaGrupList);
  items.Teachers = Abbreviations(d.TablaProfList);
  items.Rooms = Abbreviations(d.TablaAulaList);
  TimetableModel& model = Model();
  // Bounded both by the capacity and by the model's vector, so MemberLines is asked only for
  // existing connections.
  const int connections = std::min<int>(ConnectionCapacity, static_cast<int>(model.Connections.size()));
  for (int n = 0; n < connections; ++n) {
    const std::vector<int32_t>* members = model.MemberLines(n);
    if (!members || members->empty()) continue;
    char text[8];
    // Three digits, zero-padded: connection 7 is listed as "007". Only connections with at least
    // one member line are listed.
    std::snprintf(text, sizeof text, "%03d", n);
    items.Connections.emplace_back(text);
  }
  return items;
}

void DataWindowCycle::FiltroRapido() {
  dbase::Table* lines = ActiveDataSet;
  if (!IsLinesTable(lines)) return;
  // Unfiltered first, so a call that finds no filter leaves every row visible.
  lines->SetFiltered(false);
  dbase::Filter filter = QuickLineFilter(QuickFilter, FlexibleConnection);
  if (filter.IsEmpty()) {
    // Without a quick filter the dialog's criteria stand.
    filter = dbase::CriteriaFilter(FilterCriteria);
    if (filter.IsEmpty()) return;
  } else {
    // A quick filter replaces the dialog's criteria, so the two are never applied together.
    FilterCriteria.clear();
  }
  lines->SetFilter(filter);
  lines->SetFiltered(true);
}

// Uses the same filter FiltroRapido would build, so it matches what the grid shows.
bool DataWindowCycle::QuickFilterOn() const { return !QuickLineFilter(QuickFilter, FlexibleConnection).IsEmpty(); }

void DataWindowCycle::ApplyFilterCriteria(std::vector<dbase::FilterCriterion> criteria) {
  FilterCriteria = std::move(criteria);
  // Non-empty criteria empty the quick filter, so that FiltroRapido then falls back to these
  // criteria.
  if (!FilterCriteria.empty()) QuickFilter = {};
  dbase::Table* lines = ActiveDataSet;
  if (!IsLinesTable(lines)) return;
  // A pending edit is ended before the table is refiltered and renumbered.
  dataentry::EndPendingEdit(*lines);
  FiltroRapido();
  Renumerar();
}

void DataWindowCycle::CBFiltroChange() {
  // The page is saved before the early return below, so it is saved even when the filter is not
  // applied.
  GuardarPagina(DataPage::TabAsig);
  // Lines with errors are shown whole.
  if (LineErrorsFlag != 0) return;
  FiltroRapido();
  // Ordering and numbering are done only when the active set is the lines table.
  if (!IsLinesTable(ActiveDataSet)) return;
  OrderTableBy(*ActiveDataSet, GridSortFields[2]);
  Renumerar();
}
