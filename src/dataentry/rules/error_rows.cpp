// Where a row of the error list leads: the page of its table, and the row
// of the faulty record in it.
//
// A finding cites the row at which its record stood when the check ran;
// the user may have ordered or filtered the table since. The row therefore
// goes to the record it names by its key (the record's ID), and counts rows
// only when it names none (the rows of older writers).
#include <iterator>
#include <string>
#include <utility>

#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/text_utilities.h"
#include "storage/data_module.h"

namespace {

// Goes to the row whose ID is `id`; false when the view has none.
bool GoToId(dbase::Table& table, int32_t id) {
  const int field = table.FieldIndex("ID");
  if (field < 0) return false;
  for (int r = 0; r < table.RowCount(); ++r) {
    const dbase::RecordView row = table.RowData(r);
    if (!row.IsBlank(field) && row.Integer(field) == id) return table.GoToRow(r);
  }
  return false;
}

// The grid column a rule's ITEM points at, for the tables whose rules give
// one: the subject names (0 the abbreviation, 2 the weight), the teachers'
// subjects (0 the subject, 1 the level, 2 the course) and the department
// lines (1 the level, 2 the course, 5 the hours, 6 the sessions, 7 the
// number of groups, 8 the groups, 9 and 10 the first teacher's groups and
// their number).
std::string ItemField(std::string_view word, int item) {
  if (word == "DEPART") {
    static const char* const kFields[] = {"", "NIVEL", "CURSO", "", "", "NHORAS", "SESI", "NGRUPOS", "GRUPOS", "GR1", "NGR1"};
    return item >= 0 && item < static_cast<int>(std::size(kFields)) ? kFields[item] : "";
  }
  if (word == "NOMASG") {
    if (item == 0) return "ABREV";
    if (item == 2) return "POND";
  } else if (word == "ASIGPROF") {
    if (item == 0) return "ASIG";
    if (item == 1) return "NIVEL";
    if (item == 2) return "CURSO";
  }
  return {};
}

}  // namespace

bool DataWindowCycle::OpenErrorRow(std::string_view word, int linea, int item, int32_t key, ErrorRowPlace& place) {
  TDataMod& d = data_;
  dbase::Table* table = nullptr;
  bool entity = false;
  if (word == "NOMASG") {
    place.Page = DataPage::TabNomAsg;
    table = &d.TablaNomAsg;
  } else if (word == "ASIG") {
    place.Page = DataPage::TabAsig;
    table = &d.TablaAsig;
  } else if (word == "ASIGPROF") {
    place.Page = DataPage::TabAsigProf;
    table = &d.TablaAsigProf;
  } else if (word == "GRUPOS" || word == "PROFES" || word == "AULAS") {
    place.Page = word == "GRUPOS" ? DataPage::TabGrupos : word == "PROFES" ? DataPage::TabProfes : DataPage::TabAulas;
    table = word == "GRUPOS" ? &d.TablaGrup : word == "PROFES" ? &d.TablaProf : &d.TablaAula;
    entity = true;
  } else if (word == "DEPART") {
    place.Page = DataPage::TabDepart;
    table = &d.TablaAsigDepart;
  } else {
    return false;
  }
  place.Field = word == "ASIG" ? "EDIFICIO" : ItemField(word, item);

  // Every line shown, in the order of its page, when the lines come from
  // another page.
  if (word == "ASIG" && page_ != DataPage::TabAsig) ShowEveryLine();
  ShowPage(place.Page);
  if (!table->Active() || table->IsEmpty()) return true;

  if (key >= 0) {
    bool found = GoToId(*table, key);
    // A department line is shown with its department's lines.
    if (!found && word == "DEPART" && key < DepartmentLineCapacity && d.TablaDepart.Active()) {
      const std::string department(FieldText(Model().DepartmentLines[static_cast<std::size_t>(key)].DEPART));
      const int32_t before = d.SuppressRefresh;
      d.SuppressRefresh = 1;
      const bool moved = d.TablaDepart.FindKey(dbase::Key(department));
      d.SuppressRefresh = before;
      if (moved) ShowDepartment();
      found = GoToId(*table, key);
    }
    // A filter of the lines that hides the record gives way to it.
    if (!found && word == "ASIG" && table->Filtered()) {
      ShowEveryLine();
      found = GoToId(*table, key);
    }
    if (!found) table->First();
    return true;
  }
  // Without a key the row is counted as the check counted it: the entity
  // tables in their display order.
  if (entity) OrderTableBy(*table, "N");
  table->First();
  if (linea > 0) table->MoveBy(linea);
  return true;
}
