#include "storage/data_entry_tables.h"

#include <exception>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/dbase_error.h"
#include "platform/dbase_table.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"

namespace {

const MessageKey SErrorListaErrores("SErrorListaErrores", "No se ha podido escribir la lista de errores:\\n%s");

// Puts a flag back on every way out.
class FlagGuard {
 public:
  explicit FlagGuard(int32_t& flag) : flag_(flag), saved_(flag) { flag_ = 1; }
  ~FlagGuard() { flag_ = saved_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  int32_t& flag_;
  int32_t saved_;
};

// Numbers `field` of the rows 1, 2, 3, ... in the order the view has now
// (taken before the first change, so a field the order depends on can be
// numbered too).
void Number(dbase::Table& table, const char* field) {
  std::vector<dbase::Table::Bookmark> rows;
  for (int r = 0; r < table.RowCount(); ++r) rows.push_back(table.RowRecNo(r));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!table.GotoBookmark(rows[r])) continue;
    table.Edit();
    table.SetNumber(field, static_cast<double>(r + 1));
    table.Post();
  }
}

// Writes a pending edit of the table to its file; an edit that cannot be
// posted is given up, as closing the table would.
void PostPending(dbase::Table& table) {
  if (!table.Active()) return;
  try {
    if (table.Modified()) table.Post();
    table.FlushBuffers();
  } catch (const std::exception&) {
  }
}

}  // namespace

void DataModEntryServices::ClearErrorRows() {
  reported_ = false;
  if (!DataMod) return;
  dbase::Table& errors = DataMod->TablaErrores;
  try {
    errors.Close();
    DataMod->VaciarTabla(errors);
    errors.Open();
  } catch (const std::exception& error) {
    Report(error);
  }
}

void DataModEntryServices::WriteErrorRow(const DataErrorRow& row) {
  if (!DataMod) return;
  dbase::Table& errors = DataMod->TablaErrores;
  try {
    if (!errors.Active()) errors.Open();
    errors.Append();
    errors.SetText("TEXTO", row.Text);
    errors.SetText("TABLA", row.TableWord);
    errors.SetNumber("LINEA", row.Linea);
    errors.SetNumber("ITEM", row.Item);
    errors.Post();
  } catch (const std::exception& error) {
    if (errors.Active()) errors.Cancel();
    Report(error);
  }
}

void DataModEntryServices::RemoveErrorRows(const std::vector<int>& rows) {
  if (!DataMod) return;
  dbase::Table& errors = DataMod->TablaErrores;
  try {
    if (!errors.Active()) return;
    errors.CheckBrowseMode();
    dbase::ControlsOff off(errors);
    for (auto at = rows.rbegin(); at != rows.rend(); ++at) {
      if (errors.GoToRow(*at)) errors.Delete();
    }
    errors.First();
  } catch (const std::exception& error) {
    Report(error);
  }
}

void DataModEntryServices::Report(const std::exception& error) {
  if (reported_) return;
  reported_ = true;
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SErrorListaErrores, error.what()),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

void DataModEntryServices::LineDisplayOrder(std::vector<int32_t>& lineIds) {
  if (!DataMod || !DataMod->TablaAsig.Active()) {
    DataEntryServices::LineDisplayOrder(lineIds);
    return;
  }
  dbase::Table& lines = DataMod->TablaAsig;
  dbase::Table& lineView = DataMod->TablaAsigEstruct;
  const bool viewWasOpen = lineView.Active();
  {
    // What was typed goes to the file first; the data window must not
    // follow the tables meanwhile.
    FlagGuard quiet(DataMod->SuppressRefresh);
    PostPending(lineView);
    PostPending(lines);
  }
  lines.Close();
  lineView.Close();

  lineIds.clear();
  bool renumbered = false;
  try {
    dbase::Table table("Renumerar");
    table.SetDatabaseName(DatabaseRozedu);
    table.SetTableName("ASIG");
    table.SetIndexName(LineSortField);
    table.Open();
    Number(table, "N2");
    table.SetIndexName("N2");
    Number(table, "N");  // N takes N2's values: the rows are in N2 order
    table.SetIndexName("N");
    for (int r = 0; r < table.RowCount(); ++r) lineIds.push_back(static_cast<int32_t>(table.RowData(r).Integer("ID")));
    table.Close();
    renumbered = true;
  } catch (const std::exception&) {
    // The lines are then numbered in model order; the user sees the table
    // as it was.
  }
  lines.Open();
  if (viewWasOpen) lineView.Open();
  if (!renumbered) DataEntryServices::LineDisplayOrder(lineIds);
}

int DataModEntryServices::DisplayPosition(EntityTable table, int index) {
  const EntityRecord* record = Model().GetEntity(table, index);
  return record && record->N > 0 ? record->N : DataEntryServices::DisplayPosition(table, index);
}
