// The error list under the pages: a double click on a finding opens the
// page of its table on the faulty record.
#include "dataentry/data_window.h"
#include "engine/preparation/data_entry_services.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/table_work.h"

void TMarcoDatos::gridErroresDblClick() {
  dbase::Table& errors = Data().TablaErrores;
  if (!errors.Active() || errors.IsEmpty()) return;
  const std::string word = errors.GetText("TABLA");
  const int linea = static_cast<int>(errors.GetInteger("LINEA"));
  const int item = static_cast<int>(errors.GetInteger("ITEM"));
  // The list is only appended to: a row's place is its record number.
  const int32_t key = DataEntry().ErrorRowKey(static_cast<int>(errors.RecNo()) - 1, word, linea);
  ErrorRowPlace place;
  bool opened = false;
  static_cast<void>(RunTableWork([&] { opened = OpenErrorRow(word, linea, item, key, place); }));
  if (!opened || !ActiveGrid) return;
  if (!place.Field.empty()) static_cast<void>(ActiveGrid->SetCurrentField(place.Field));
  ActiveGrid->setFocus();
}

void TMarcoDatos::ShowFirstFinding() {
  dbase::Table& errors = Data().TablaErrores;
  if (!errors.Active() || errors.FieldIndex("LINEA") < 0) return;
  for (int row = 0; row < errors.RowCount(); ++row) {
    if (errors.RowData(row).Integer("LINEA") < 0) continue;
    static_cast<void>(RunTableWork([&] { static_cast<void>(errors.GotoBookmark(errors.RowRecNo(row))); }));
    return;
  }
}
