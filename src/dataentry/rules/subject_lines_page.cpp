// The subject-lines page of the data window: its show, the quick filter,
// and the lines kept in the model row by row as they are typed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/engine_state.h"
#include "engine/preparation/data_entry_services.h"
#include "dataentry/rules/entity_pages.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

bool IsLinesTable(const dbase::Table* table) {
  return table && table->Active() && table->FieldIndex("SESICON") >= 0;
}

// The abbreviations of a list table, in its order.
std::vector<std::string> Abbreviations(const dbase::Table& table) {
  std::vector<std::string> values;
  if (!table.Active()) return values;
  const int field = table.FieldIndex("ABREV");
  if (field < 0) return values;
  values.reserve(static_cast<std::size_t>(table.RowCount()));
  for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
  return values;
}

int CurrentLine(const dbase::Table& table) {
  if (table.IsBlank("ID")) return -1;
  const long long slot = table.GetInteger("ID");
  return slot >= 0 && slot < SubjectLineCapacity ? static_cast<int>(slot) : -1;
}

}  // namespace

void DataWindowCycle::TabAsigShow() {
  TDataMod& d = data_;
  CrearNivCur(1);
  dbase::Table& lines = d.TablaAsig;
  d.TablaAsigEstruct.Close();
  lines.Close();
  EntityTable = nullptr;
  ActiveDataSet = &lines;
  lines.SetIndexName("N");
  lines.Open();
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
  const int connections = std::min<int>(ConnectionCapacity, static_cast<int>(model.Connections.size()));
  for (int n = 0; n < connections; ++n) {
    const std::vector<int32_t>* members = model.MemberLines(n);
    if (!members || members->empty()) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    items.Connections.emplace_back(text);
  }
  return items;
}

void DataWindowCycle::FiltroRapido() {
  dbase::Table* lines = ActiveDataSet;
  if (!IsLinesTable(lines)) return;
  lines->SetFiltered(false);
  const dbase::Filter filter = QuickLineFilter(QuickFilter, FlexibleConnection);
  if (filter.IsEmpty()) return;
  lines->SetFilter(filter);
  lines->SetFiltered(true);
}

void DataWindowCycle::CBFiltroChange() {
  GuardarPagina(DataPage::TabAsig);
  // Lines with errors are shown whole.
  if (LineErrorsFlag != 0) return;
  FiltroRapido();
  if (!IsLinesTable(ActiveDataSet)) return;
  OrderTableBy(*ActiveDataSet, GridSortFields[2]);
  Renumerar();
}

void DataWindowCycle::DataSourceAsigDataChange(dbase::Table& sender, const dbase::Notification& notification) {
  TDataMod& d = data_;
  const bool quiet = d.SuppressHooks != 0 || d.SuppressRefresh != 0 || d.InsertingSlot >= 0 || WindowEventsEnabled == 0;
  const auto store = [&](int line) {
    UnsavedEdits = true;
    DataChangedFlag = 1;
    LinesChangedFlag = 1;
    GuardarFilaAsig(line);
    Model().KeysPending = true;
  };
  if (notification.change == dbase::Change::State) {
    // A new row is stored once it is posted (never while it is typed, as
    // its record is only its own once it is in the table).
    if (insertingLines_ != &sender || sender.State() == dbase::TableState::Insert) return;
    const int line = std::exchange(insertedLine_, -1);
    insertingLines_ = nullptr;
    if (quiet || sender.State() != dbase::TableState::Browse || !LineGridActive(sender) || sender.IsEmpty()) return;
    if (CurrentLine(sender) == line) store(line);
    return;
  }
  if (notification.change != dbase::Change::Field || quiet) return;
  if (ActiveDataSet != &sender || !LineGridActive(sender) || !IsLinesTable(&sender) || !sender.Modified()) return;
  const int line = CurrentLine(sender);
  if (line < 0) return;
  if (sender.State() == dbase::TableState::Insert) {
    insertingLines_ = &sender;
    insertedLine_ = line;
  } else if (sender.State() == dbase::TableState::Edit) {
    store(line);
  }
}
