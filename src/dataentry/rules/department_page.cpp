// The department lines page of the data window without its widgets: one
// department at a time (a row of Depart.dbf), its lines in AsigDepart.DBF
// and its teachers in the teacher list, the totals, the cell rules of the
// grid, and the commands of the page.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/department_exchange.h"
#include "dataentry/rules/line_entry.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

// Filled in order with the subject, level and course of the line that RebuildDepartmentLines could
// not grow.
const MessageKey SGruposDepartLargo(
    "SGruposDepartLargo",
    "Los grupos de %s (%s - %s) no caben en la l\xEDnea de departamento: no se ha cambiado ninguna l\xEDnea.");

// The record a row names; -1 for none.
int LineSlot(const dbase::RecordView& row) {
  if (row.IsBlank("ID")) return -1;
  // A blank ID, or one outside 0..DepartmentLineCapacity-1, counts as none, so no model record is
  // indexed with it.
  const long long slot = row.Integer("ID");
  return slot >= 0 && slot < DepartmentLineCapacity ? static_cast<int>(slot) : -1;
}

void Tell(const std::string& text, platform::MessageIcon icon, const std::string& title) {
  platform::UI().ShowMessage(title, text, icon, platform::MessageButtons::Ok);
}

}  // namespace

// The DEP of the current TablaDepart row, or empty when that table is closed or has no rows; every
// command of the page works on this department.
std::string DataWindowCycle::ShownDepartment() const {
  const dbase::Table& departments = data_.TablaDepart;
  return departments.Active() && !departments.IsEmpty() ? departments.GetText("DEP") : std::string();
}

void DataWindowCycle::TabDepartShow() {
  TDataMod& d = data_;
  dbase::Table& departments = d.TablaDepart;
  if (!departments.Active()) departments.Open();
  OrderTableBy(departments, "DEP");
  // An empty department table gets a "-" row, so the page always has a current department to
  // filter by.
  if (departments.IsEmpty()) {
    departments.Append();
    departments.SetText("DEP", "-");
    departments.Post();
  }
  // Ends a pending line edit before ActiveDataSet changes, so the typed row still reaches the
  // model.
  EndDepartmentEdit();
  if (!d.TablaAsigDepart.Active()) d.TablaAsigDepart.Open();
  ActiveDataSet = &d.TablaAsigDepart;
  EntityTable = &departments;
  {
    // Raised while the cursor moves, so DepartmentRowChanged returns early. It is then restored to
    // its earlier value rather than to zero, which keeps any outer suppression in force.
    const int32_t before = d.SuppressRefresh;
    d.SuppressRefresh = 1;
    departments.First();
    // "-" gathers the teachers without a department: the page opens on a
    // real one when there is one.
    if (departments.GetText("DEP") == "-" && departments.RowCount() > 1) departments.Next();
    d.SuppressRefresh = before;
  }
  // One explicit refresh after the move stands in for the silenced row-change hook.
  ShowDepartment();
}

void DataWindowCycle::DepartmentRowChanged() {
  TDataMod& d = data_;
  // Runs on every move of TablaDepart; moves made while refresh is suppressed, or away from the
  // department page, leave the lines as they are.
  if (d.SuppressHooks != 0 || d.SuppressRefresh != 0 || page_ != DataPage::TabDepart) return;
  if (ActiveDataSet != &d.TablaAsigDepart || !d.TablaDepart.Active() || d.TablaDepart.IsEmpty()) return;
  ShowDepartment();
}

void DataWindowCycle::ShowDepartment() {
  TDataMod& d = data_;
  EndDepartmentEdit();
  const std::string department = ShownDepartment();
  // The same DEPART filter goes on the lines and on the teacher list, so both show the shown
  // department.
  const dbase::Filter filter = dbase::Filter::Equal("DEPART", department);
  {
    const int32_t before = d.SuppressRefresh;
    d.SuppressRefresh = 1;
    dbase::Table& lines = d.TablaAsigDepart;
    if (!lines.Active()) lines.Open();
    lines.SetFilter(filter);
    lines.SetFiltered(true);
    OrderTableBy(lines, GridSortFields[7]);
    // Renumerar works on ActiveDataSet, so the lines are made active just for that call and the
    // earlier table is put back afterwards.
    dbase::Table* const active = std::exchange(ActiveDataSet, &lines);
    Renumerar();
    ActiveDataSet = active;
    lines.First();
    dbase::Table& teachers = d.TablaProfList;
    // The teacher list gets its new filter while closed and is reopened; the lines are filtered
    // while open.
    teachers.Close();
    teachers.SetFilter(filter);
    teachers.SetFiltered(true);
    teachers.Open();
    d.SuppressRefresh = before;
  }
  static_cast<void>(TotalesDepart());
}

DataWindowCycle::DepartmentTotals DataWindowCycle::TotalesDepart() {
  TDataMod& d = data_;
  DepartmentTotals totals;
  totals.Department = ShownDepartment();

  // A separate, unfiltered view of prof.dbf, so the count covers every teacher whose DEPART equals
  // the department, whatever TablaProfList shows.
  dbase::Table teachers("ProfCount");
  teachers.SetDatabaseName(DatabaseRozedu);
  teachers.SetTableName("prof.dbf");
  teachers.Open();
  for (int r = 0; r < teachers.RowCount(); ++r) {
    if (teachers.RowData(r).Text("DEPART") == totals.Department) ++totals.Teachers;
  }
  teachers.Close();

  dbase::Table& lines = d.TablaAsigDepart;
  if (lines.Active()) {
    EndDepartmentEdit();
    const dbase::Table::Bookmark back = lines.GetBookmark();
    // Bookmarks are taken before any edit, so the loop visits each filtered row once by bookmark
    // rather than by position while rows are posted.
    std::vector<dbase::Table::Bookmark> rows;
    for (int r = 0; r < lines.RowCount(); ++r) rows.push_back(lines.RowRecNo(r));
    float sum = 0;
    {
      dataentry::ControlsOff off(lines);
      for (const dbase::Table::Bookmark row : rows) {
        const dbase::RecordView values = lines.BookmarkData(row);
        // NGRUPOS times NHORAS in half hours, halved: 3 groups with NHORAS worth 5 half hours give
        // 3 × 5 × 0.5 = 7.5.
        const double hours = values.Integer("NGRUPOS") * HoursTextToHalfHours(values.Text("NHORAS")) * 0.5;
        sum += static_cast<float>(hours);
        // A THORAS already equal to the computed hours is not posted, so a run over unchanged rows
        // stores nothing.
        if (!values.IsBlank("THORAS") && values.Number("THORAS") == hours) continue;
        if (!lines.GotoBookmark(row)) continue;
        lines.Edit();
        lines.SetNumber("THORAS", hours);
        lines.Post();
        DepartmentRowPosted(row);
      }
      // Bookmark 0 stands for no row here as in DepartmentRowPosted, so the position is restored
      // only when there was one.
      if (back != 0) static_cast<void>(lines.GotoBookmark(back));
    }
    totals.Hours = sum;
  }
  // Cleared after this method's own posts have set it, so only a later post makes
  // DepartmentCellChanged recompute the totals.
  departmentPosted_ = false;
  ShowDepartmentTotals(totals);
  return totals;
}

void DataWindowCycle::DepartmentCellChanged() {
  TDataMod& d = data_;
  dbase::Table& lines = d.TablaAsigDepart;
  if (d.SuppressHooks != 0 || ActiveDataSet != &lines || !lines.Active() || lines.IsEmpty()) return;
  // Read before TotalesDepart, whose EndDepartmentEdit leaves edit mode and would make this false.
  const bool typed = dataentry::Editing(lines) && lines.Modified();
  const dataentry::HooksOff quiet(d);
  if (typed || departmentPosted_) static_cast<void>(TotalesDepart());
  if (lines.GetText("ASIG") == ".") {
    lines.Edit();
    lines.SetText("ASIG", "-");
    lines.Post();
  }
  // An empty SESI is filled from NHORAS through SesionesPorDefecto; when that gives nothing, the
  // row stays as it was typed.
  if (!lines.GetText("NHORAS").empty() && lines.GetText("SESI").empty()) {
    const std::string sessions = SesionesPorDefecto(lines.GetText("NHORAS"));
    if (!sessions.empty()) {
      lines.Edit();
      lines.SetText("SESI", sessions);
      lines.Post();
      DepartmentRowPosted(lines.LastPosted());
    }
  }
}

void DataWindowCycle::EndDepartmentEdit() {
  dbase::Table& lines = data_.TablaAsigDepart;
  if (!lines.Active() || !dataentry::Editing(lines)) return;
  lines.CheckBrowseMode();
  // Heard as a typed row when the window hears it; stored here whatever
  // the guards held meanwhile.
  if (const dbase::Table::Bookmark posted = lines.LastPosted(); posted != 0) DepartmentRowPosted(posted);
}

void DataWindowCycle::DepartmentRowPosted(dbase::Table::Bookmark posted) {
  if (posted == 0) return;
  const dbase::RecordView row = data_.TablaAsigDepart.BookmarkData(posted);
  const int id = LineSlot(row);
  if (id < 0) return;
  TimetableModel& model = Model();
  DepartmentLineRecord& line = model.DepartmentLines[static_cast<std::size_t>(id)];
  // The record is copied bytewise before GuardarFilaAsigDepart and compared after, together with
  // DepartmentLineCount, so the unsaved flags are set only when the row really changed the model.
  DepartmentLineRecord before;
  std::memcpy(static_cast<void*>(&before), &line, sizeof line);
  const int32_t count = model.DepartmentLineCount;
  GuardarFilaAsigDepart(id, row);
  // Set even when nothing changed, so the next cell change still recomputes the totals.
  departmentPosted_ = true;
  if (std::memcmp(&before, &line, sizeof line) == 0 && count == model.DepartmentLineCount) return;
  UnsavedEdits = true;
  DataChangedFlag = 1;
  LinesChangedFlag = 1;
}

// Sets MARCA on every row the filtered lines show, with the same bookmark walk as TotalesDepart;
// rows that already hold the value are skipped.
void DataWindowCycle::MarcarDepart(bool active) {
  dbase::Table& lines = data_.TablaAsigDepart;
  if (!lines.Active()) return;
  EndDepartmentEdit();
  const dbase::Table::Bookmark back = lines.GetBookmark();
  std::vector<dbase::Table::Bookmark> rows;
  for (int r = 0; r < lines.RowCount(); ++r) rows.push_back(lines.RowRecNo(r));
  dataentry::ControlsOff off(lines);
  for (const dbase::Table::Bookmark row : rows) {
    if (lines.BookmarkData(row).Bool("MARCA") == active || !lines.GotoBookmark(row)) continue;
    lines.Edit();
    lines.SetBool("MARCA", active);
    lines.Post();
    DepartmentRowPosted(row);
  }
  if (back != 0) static_cast<void>(lines.GotoBookmark(back));
}

void DataWindowCycle::ReconstruirDepart(const std::string& target, const std::vector<int32_t>& selected) {
  EndDepartmentEdit();
  DepartmentRebuildRequest request;
  request.Target = target;
  // Without a target, the rebuild gathers the lines of the shown department's teachers; with one,
  // only the selected subject lines are sent.
  if (target.empty()) request.FilterDepartment = ShownDepartment();
  request.Selected = selected;
  const DepartmentRebuildResult result = RebuildDepartmentLines(request);
  switch (result.Result) {
    case DepartmentRebuildResult::Outcome::Done: break;
    case DepartmentRebuildResult::Outcome::ListTooLong:
      Tell(FormatMessage(SGruposDepartLargo, result.Subject, result.Level, result.Course),
           platform::MessageIcon::Exclamation, AttentionTitle);
      break;
    case DepartmentRebuildResult::Outcome::Full:
      Tell(FormatMessage(SMaxAsigDepart, DepartmentLineCapacity), platform::MessageIcon::Exclamation,
           AttentionTitle);
      break;
  }
  // RebuildDepartmentLines is all or nothing, so after a fault the model is as it was and nothing
  // is reloaded; a repeat run with no change also stops here.
  if (!result.Changed || result.Result != DepartmentRebuildResult::Outcome::Done) return;
  UnsavedEdits = true;
  DataChangedFlag = 1;
  LinesChangedFlag = 1;
  // Reloads the lines table from the model, then refilters the page only when it is showing those
  // lines.
  CargarAsigDepart();
  if (page_ == DataPage::TabDepart && ActiveDataSet == &data_.TablaAsigDepart) ShowDepartment();
}

DepartmentCreation DataWindowCycle::CrearAsignaturas() {
  TDataMod& d = data_;
  // Lines are stored first because creation reads the model, not the table; its faults go into the
  // errors table that was just reset.
  GuardarAsigDepart();
  const std::string department = ShownDepartment();
  ResetErrorsTable();
  DepartmentCreation outcome;
  {
    const int32_t before = d.SuppressRefresh;
    d.SuppressRefresh = 1;
    outcome = CreateSubjectLinesFromDepartment(department);
    d.SuppressRefresh = before;
  }
  LayoutErrorsPanel();
  RepaintErrors();
  // With faults, or nothing built, the errors panel alone reports the result and no change flag is
  // set.
  if (outcome != DepartmentCreation::Created) return outcome;
  UnsavedEdits = true;
  DataChangedFlag = 1;
  LinesChangedFlag = 1;
  Model().KeysPending = true;
  // Both tables are reloaded, since creation adds subject lines and teachers'-subject rows.
  CargarAsig();
  CargarAsigProf();
  Tell(MessageText(SProcesoFin), platform::MessageIcon::Information, InformationTitle);
  return outcome;
}

bool DataWindowCycle::ExportarDepart(const FolderChooser& choose) {
  // A typed row is stored first, so the export sees it in the lines table.
  EndDepartmentEdit();
  ResetErrorsTable();
  LayoutErrorsPanel();
  return ExportDepartment(data_, ShownDepartment(), choose);
}

bool DataWindowCycle::ImportarDepart(const FolderChooser& choose) {
  // A pending edit is ended before the import posts group counts through TablaAsigDepart.
  EndDepartmentEdit();
  ResetErrorsTable();
  LayoutErrorsPanel();
  return ImportDepartment(data_, ShownDepartment(), choose);
}
