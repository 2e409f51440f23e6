/*
 * Runs the list reports of the print command. PrintListReport switches on the report kind to one
 * routine per source; each gathers its source from the window shown (a data table and how its
 * grids show it, the incidents file, a structure or connections form, a solution report page or a
 * page view), builds a list form with a fresh page-header setting and a Qt text measurer, and
 * hands it to ShowListReport. ShowListReport prepares the form twice: once without paper, only to
 * learn whether it has rows, and again with the paper the user picks. ShownPageName and
 * GridDisplays read the widget tree by object name and by grid table.
 */
#include "reports/list_reports_print.h"

#include <QTabWidget>
#include <exception>
#include <memory>
#include <optional>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/paper_dialog.h"
#include "reports/print_command.h"
#include "reports/report_fonts.h"
#include "reports/report_preview.h"
#include "reports/rules/data_list_reports.h"
#include "reports/rules/entity_timetable_report.h"
#include "reports/rules/solution_list_reports.h"
#include "reports/rules/structure_reports.h"
#include "shell/main_form.h"
#include "solution/solution_window.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/data_grid.h"
#include "widgets/table_work.h"

namespace report {

namespace {

// The incidents window's title of its list.
const MessageKey SColAdvertencias("SColAdvertencias", "Advertencias");

// The steps every list report takes once its source is there.
void ShowListReport(QWidget* owner, ListReport& form) {
  // Preparing with an empty paper only tells whether there are rows, so "nothing to print" is said
  // before the paper dialog would open.
  form.Prepare({});
  if (!form.HasRows()) {
    SayNothingToPrint(form.Title());
    return;
  }
  // Tag is 1 only for OK, so 0 here is Cancel, which returns without a message.
  const ListReportPaper paper = TFormConfImp::Run(owner);
  if (paper.Tag == 0) return;
  ReportDocument document;
  {
    platform::BusyCursor busy;
    form.Prepare(paper);
    document = RunListReport(form);
  }
  PreviewModal(std::move(document), owner);
}

// The table list of a data tab: the table and what it lists.
struct DataTabTable {
  // The object name of the data window's page, matched against ShownPageName(…, "PageControl").
  const char* Tab;
  TableListSource Source;
  // A pointer to a member of TDataMod, applied to DataMod only at print time, after PrintDataTable
  // has checked that DataMod exists.
  dbase::Table TDataMod::*Table;
};
// The tab names are distinct, so the loop in PrintDataTable prints at most one entry; a tab not
// listed here prints nothing.
constexpr DataTabTable kDataTabTables[] = {
    {"TabNomAsg", TableListSource::SubjectNames, &TDataMod::TablaNomAsg},
    {"TabAsig", TableListSource::SubjectLines, &TDataMod::TablaAsig},
    {"TabAsigProf", TableListSource::TeacherSubjects, &TDataMod::TablaAsigProf},
    {"TabProfes", TableListSource::Teachers, &TDataMod::TablaProf},
    {"TabGrupos", TableListSource::Groups, &TDataMod::TablaGrup},
    {"TabAulas", TableListSource::Rooms, &TDataMod::TablaAula},
};

// Null when there is no data workspace window; ShownPageName and GridDisplays then give an empty
// name and no columns.
QWidget* DataWidget(const TMainForm& window) {
  DataWorkspaceWindow* data = window.MarcoDatos();
  return data ? data->Widget() : nullptr;
}

void PrintTableList(TMainForm& window, TableListSource source, const dbase::Table* table,
                    std::vector<ColumnDisplay> displays) {
  TableListJob job;
  job.Source = source;
  job.Table = table;
  job.Displays = std::move(displays);
  // Any nonzero UseAlternativeRooms counts as on.
  job.AlternativeRooms = Model().Parameters.UseAlternativeRooms != 0;
  const ListReportSetting setting = CurrentListSetting();
  QtTextMeasurer measurer;
  TFormListas form(job, setting, measurer);
  ShowListReport(&window, form);
}

void PrintIncidents(TMainForm& window) {
  // The table is local and stays alive until PrintTableList, which reads it through the job, has
  // returned.
  dbase::Table incidents("wwTableIncidencias");
  // A list that cannot be read is said by the table work; one that is not
  // there has nothing to print.
  (void)RunTableWork([&] {
    const std::string folder = dbase::AliasFolder(DatabaseRozedu);
    // The alias folder of DatabaseRozedu, or the start folder when the alias gives an empty path.
    incidents.SetDatabaseName(folder.empty() ? platform::StartFolder() : folder);
    incidents.SetTableName("Inciden.dbf");
    incidents.SetIndexName("NASIG");
    // When the file is missing the table stays closed and the report finds no rows.
    if (platform::FileExists(incidents.Path())) incidents.Open();
  });
  // A single column, field TEXTO, titled with the translated "Advertencias", width 0.
  PrintTableList(window, TableListSource::Incidents, &incidents, {{"TEXTO", MessageText(SColAdvertencias), 0}});
}

void PrintDataTable(TMainForm& window, ReportKind report) {
  if (!DataMod) return;
  QWidget* data = DataWidget(window);
  // The error list takes the error table whatever tab is shown, with the columns of the grids that
  // show that table.
  if (report == ReportKind::ErrorList) {
    PrintTableList(window, TableListSource::Errors, &DataMod->TablaErrores, GridDisplays(data, DataMod->TablaErrores));
    return;
  }
  const std::string tab = ShownPageName(data, "PageControl");
  for (const DataTabTable& entry : kDataTabTables) {
    if (tab != entry.Tab) continue;
    // Resolves the member pointer against the live data module.
    dbase::Table& table = DataMod->*entry.Table;
    PrintTableList(window, entry.Source, &table, GridDisplays(data, table));
  }
}

void PrintStructure(TMainForm& window) {
  if (!DataMod) return;
  const std::string tab = ShownPageName(DataWidget(window), "PageControl");
  // Starts on teachers; only the three entity tabs change or keep this, any other tab returns
  // without printing.
  EntityTable kind = EntityTable::Teachers;
  dbase::Table* shown = &DataMod->TablaProf;
  if (tab == "TabGrupos") {
    kind = EntityTable::Groups;
    shown = &DataMod->TablaGrup;
  } else if (tab == "TabAulas") {
    kind = EntityTable::Rooms;
    shown = &DataMod->TablaAula;
  } else if (tab != "TabProfes") {
    return;
  }
  const ListReportSetting setting = CurrentListSetting();
  QtTextMeasurer measurer;
  std::unique_ptr<TFormEstructPr> form;
  // The form is built inside the table work; if that work fails, nothing is shown and no paper is
  // asked. The form gets the index name of the table shown on the tab.
  if (!RunTableWork([&] { form = std::make_unique<TFormEstructPr>(kind, shown->IndexName(), setting, measurer); })) {
    return;
  }
  ShowListReport(&window, *form);
}

void PrintConnections(TMainForm& window) {
  const ListReportSetting setting = CurrentListSetting();
  QtTextMeasurer measurer;
  std::unique_ptr<TFormConexPrint> form;
  // Same pattern as PrintStructure: a failure while building the form ends the command silently.
  if (!RunTableWork([&] { form = std::make_unique<TFormConexPrint>(setting, measurer); })) return;
  ShowListReport(&window, *form);
}

void PrintSessionList(TMainForm& window) {
  // Only a TMarcoSoluc has report pages; any other solution window, or none, prints nothing.
  auto* solution = dynamic_cast<TMarcoSoluc*>(window.MarcoSoluc());
  if (!solution) return;
  // The list the window's report page filled last; a window that has filled
  // none names the page it shows.
  SessionList list;
  // SessionListOfKind gives the list of the window's last report kind, or nothing if none has been
  // filled.
  if (std::optional<SessionList> named = SessionListOfKind(solution->ReportKind())) {
    list = *named;
  } else {
    const QTabWidget* pages = solution->PageControl();
    std::string caption;
    // The tab caption loses its '&' mnemonic markers, so "&Listado" becomes "Listado"; a caption
    // that fails to convert gives an empty title.
    if (pages && !platform::FromQString(pages->tabText(pages->currentIndex()).remove(QLatin1Char('&')), caption)) {
      caption.clear();
    }
    list.Title = caption;
  }
  const ListReportSetting setting = CurrentListSetting();
  QtTextMeasurer measurer;
  TFormListasd form(list, setting, measurer);
  ShowListReport(&window, form);
}

void PrintSolutionInfo(TMainForm& window) {
  SolutionWorkspaceWindow* solution = window.MarcoSoluc();
  QWidget* widget = solution ? solution->Widget() : nullptr;
  // The page shown in "PageControlOtros" names the report tab; an unknown page gives no tab and
  // nothing is printed.
  const std::optional<ReportTab> tab = SolutionInfoTabOfPage(ShownPageName(widget, "PageControlOtros"));
  // A tab whose table is null also prints nothing.
  dbase::Table* table = tab ? ReportTable(*tab) : nullptr;
  if (!table) return;
  SolutionInfoJob job;
  job.Tab = *tab;
  job.Table = table;
  job.Displays = GridDisplays(widget, *table);
  const ListReportSetting setting = CurrentListSetting();
  QtTextMeasurer measurer;
  TFormListasE form(job, setting, measurer);
  ShowListReport(&window, form);
}

// The list of a data page that shows no table (the preference summary, the
// cross table), over what the page shows; nothing without the page.
template <typename Form, typename View>
void PrintPageView(TMainForm& window, const std::optional<View>& view) {
  // A view that is empty (the page not yet built) prints nothing.
  if (!view) return;
  const ListReportSetting setting = CurrentListSetting();
  QtTextMeasurer measurer;
  Form form(*view, setting, measurer);
  ShowListReport(&window, form);
}

}  // namespace

// findChild searches the whole subtree by object name; the result is empty when the form is null,
// the control is missing or it shows no page.
std::string ShownPageName(const QWidget* form, const char* pageControl) {
  const auto* pages = form ? form->findChild<QTabWidget*>(QLatin1String(pageControl)) : nullptr;
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName().toStdString() : std::string();
}

// Every DataGrid under `window` whose table is this same object adds all its columns in grid
// order, so two such grids give both sets of columns. A null window gives none.
std::vector<ColumnDisplay> GridDisplays(const QWidget* window, const dbase::Table& table) {
  std::vector<ColumnDisplay> displays;
  if (!window) return displays;
  for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
    if (grid->Table() != &table) continue;
    for (const DataGridColumn& column : grid->Columns()) {
      std::string label;
      // A title that fails to convert is kept as an empty label, and the column is still listed.
      if (!platform::FromQString(column.Title, label)) label.clear();
      displays.push_back({column.Field, label, column.Width});
    }
  }
  return displays;
}

// Built anew for each print, so the date and time are those of the moment the report runs.
ListReportSetting CurrentListSetting() {
  ListReportSetting setting;
  setting.CentreName = CentreName();
  setting.LogoPath = FindReportLogo();
  setting.PrintedAt = PrintedAtText();
  setting.MainFont = FontOf(Settings().MainFont);
  return setting;
}

void PrintListReport(TMainForm& window, ReportKind report) {
  // None and the two timetable kinds fall through doing nothing; FilePrint sends the timetable
  // prints elsewhere.
  switch (report) {
    case ReportKind::IncidentList: PrintIncidents(window); break;
    case ReportKind::ErrorList:
    case ReportKind::TableList: PrintDataTable(window, report); break;
    case ReportKind::StructureReport: PrintStructure(window); break;
    case ReportKind::ConnectionReport: PrintConnections(window); break;
    case ReportKind::PreferenceSummary:
      // The preference summary and the cross table live in the data workspace window; without it
      // nothing is printed.
      if (DataWorkspaceWindow* data = window.MarcoDatos()) {
        PrintPageView<TFormListasb>(window, data->PreferenceSummary());
      }
      break;
    case ReportKind::CrossTable:
      if (DataWorkspaceWindow* data = window.MarcoDatos()) PrintPageView<TFormListasc>(window, data->CrossTable());
      break;
    case ReportKind::SessionList: PrintSessionList(window); break;
    case ReportKind::SolutionInfoList: PrintSolutionInfo(window); break;
    case ReportKind::None:
    case ReportKind::EntityTimetables:
    case ReportKind::CombinedTimetables: break;
  }
}

}  // namespace report
