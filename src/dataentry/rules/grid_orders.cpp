// The orders of the data window's grids: the field each page's grid is
// ordered by, the titles that show it, and a click on a title, after which
// the model keeps its records in the new order.
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"

namespace {

// The line columns that order by their abbreviation or by their number.
struct NumberTwin {
  const char* column;
  const char* number;
};
constexpr NumberTwin kTwins[] = {{"PROF", "PROFN"}, {"GRUP", "GRUPN"}, {"AULA0", "AULAN"}};

bool Same(std::string_view a, std::string_view b) { return platform::EqualsNoCaseCp1252(a, b); }

// Each row of `table` in its present order, the cursor on it, with the
// record its ID names; a row that names no record of the capacity is
// passed over. The table's controls are off meanwhile, and the cursor goes
// back to its row.
template <typename Store>
void StoreRowsInOrder(dbase::Table& table, int capacity, Store&& store) {
  const dbase::Table::Bookmark back = table.GetBookmark();
  {
    const dataentry::ControlsOff off(table);
    std::vector<dbase::Table::Bookmark> rows;
    rows.reserve(static_cast<std::size_t>(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) rows.push_back(table.RowRecNo(r));
    for (const dbase::Table::Bookmark row : rows) {
      if (!table.GotoBookmark(row) || table.IsBlank("ID")) continue;
      const long long id = table.GetInteger("ID");
      if (id >= 0 && id < capacity) store(static_cast<int>(id));
    }
    if (back != 0) static_cast<void>(table.GotoBookmark(back));
  }
}

}  // namespace

std::string SortTitleSuffix(std::string_view column, std::string_view sortField) {
  for (const NumberTwin& twin : kTwins) {
    if (!Same(column, twin.column)) continue;
    if (Same(sortField, twin.column)) return "~(abr)";
    if (Same(sortField, twin.number)) return "~(num)";
  }
  return {};
}

bool SortColumnTitle(std::string_view column, std::string_view sortField, bool lineGrid) {
  if (!sortField.empty() && Same(column, sortField)) return true;
  return lineGrid && !SortTitleSuffix(column, sortField).empty();
}

int DataWindowCycle::SortEntryOf(DataPage page) {
  switch (page) {
    case DataPage::TabNomAsg: return 0;
    case DataPage::TabAsigProf: return 1;
    case DataPage::TabAsig: return 2;
    case DataPage::TabProfes: return 3;
    case DataPage::TabGrupos: return 4;
    case DataPage::TabAulas: return 5;
    case DataPage::TabConex: return 6;
    case DataPage::TabDepart: return 7;
    case DataPage::TabPGA:
    case DataPage::TabResPref:
    case DataPage::TabComent: break;
  }
  return -1;
}

std::string DataWindowCycle::ShownSortField() const {
  const int entry = SortEntryOf(page_);
  return entry < 0 ? std::string() : GridSortFields[static_cast<std::size_t>(entry)];
}

std::string DataWindowCycle::OrderByTitle(std::string_view clicked) {
  TDataMod& d = data_;
  dbase::Table* const table = ActiveDataSet;
  const int entry = SortEntryOf(page_);
  if (!table || !table->Active() || entry < 0 || Same(clicked, "N")) return {};
  std::string& sortField = GridSortFields[static_cast<std::size_t>(entry)];
  std::string field(clicked);
  const bool lines = table == &d.TablaAsig || table == &d.TablaAsigEstruct;
  if (lines) {
    // A second click on the column orders by its number.
    for (const NumberTwin& twin : kTwins) {
      if (Same(field, twin.column) && Same(sortField, twin.column)) field = twin.number;
    }
  }
  platform::BusyCursor busy;
  // A line being typed in either view is posted (and stored) before its
  // view is closed.
  if (lines) EndLineEdits();
  // The other view of the lines is closed meanwhile: each row this one
  // writes would reach the other's grids one by one.
  dbase::Table* other = table == &d.TablaAsig ? &d.TablaAsigEstruct : table == &d.TablaAsigEstruct ? &d.TablaAsig : nullptr;
  const bool reopen = other && other->Active();
  if (reopen) other->Close();
  OrderTableBy(*table, field);
  sortField = field;
  Renumerar();
  ResetErrorsTable();
  LayoutErrorsPanel();

  // The model keeps its records in the order shown: their display
  // positions come from N.
  TimetableModel& model = Model();
  DataEntryServices& checks = DataEntry();
  dbase::Table* const active = std::exchange(ActiveDataSet, table);
  if (lines) {
    // The count is left as it is: the view may show some lines only, and
    // the check counts the lines again.
    StoreRowsInOrder(*table, SubjectLineCapacity, [this](int id) { GuardarFilaAsig(id); });
    if (reopen) other->Open();
    checks.CheckLines();
    if (table == &d.TablaAsigEstruct && table->Active()) table->First();
  } else if (table == &d.TablaNomAsg) {
    model.SubjectNameCount = 0;
    StoreRowsInOrder(*table, SubjectNameCapacity, [this](int id) { GuardarFilaNomAsg(id); });
    checks.CheckSubjectNames();
  } else if (table == &d.TablaAsigProf) {
    model.TeacherSubjectCount = 0;
    StoreRowsInOrder(*table, TeacherSubjectCapacity, [this](int id) { GuardarFilaAsigProf(id); });
    checks.CheckTeacherSubjects();
  } else if (table == &d.TablaAsigDepart) {
    GuardarAsigDepart();
  }
  ActiveDataSet = active;
  model.SessionsReorganised = false;
  LayoutErrorsPanel();
  return field;
}
