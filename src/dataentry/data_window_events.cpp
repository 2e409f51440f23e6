// The data window's events: its creation and activation, the page changes
// of the user, and what the main window and the record hooks ask of it.
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTimer>

#include "dataentry/data_window.h"
#include "dataentry/preference_editor.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/form_translation.h"
#include "widgets/page_control.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// A title of the line grids: the key is shared with other windows, some of
// which give it another Spanish text.
std::string LineTitle(std::string_view key, std::string_view spanish) {
  return LookupMessage(key, spanish, MessageBuffer);
}

}  // namespace

// --- The form's events ---------------------------------------------------------------

void TMarcoDatos::FormCreate(bool afterImport) {
  // A table that cannot be loaded has said so; the window opens with the
  // others.
  static_cast<void>(RunTableWork([&] { CreateTables(afterImport); }));
  // The subject-name grid is the active grid before any page is shown, so TabShow can enable Find
  // from the first show.
  ActiveGrid = gridNomAsg_;
  // The main font on the grids once the main window holds the window.
  if (MainForm) QTimer::singleShot(0, MainForm, [] { MainForm->ApplyMainFont(); });
  // Texts are set before the main caption is refreshed below.
  PonerTextos();
  if (MainForm) MainForm->UpdateMainCaption();

  // The exchange table is optional: an empty folder or a missing file leaves MatIBTable null.
  const std::string exchange = platform::ExchangeFolder();
  if (!exchange.empty() && platform::FileExists(dbase::TablePath(exchange, "MatIB.dbf"))) {
    MatIBTable = std::make_unique<dbase::Table>("MatIBTable");
    MatIBTable->SetDatabaseName(exchange);
    MatIBTable->SetTableName("MatIB.dbf");
    // The index is named before Open, so the table opens ordered by ABREV.
    MatIBTable->SetIndexName("ABREV");
    // A table that fails to open is released, so a non-null MatIBTable always means an open table.
    if (!RunTableWork([&] { MatIBTable->Open(); })) MatIBTable.reset();
  }
}

void TMarcoDatos::FormActivate() {
  // Each activation points the entity records back at the teachers.
  EntityRecords = &Model().Teachers;
  // Translation runs on the first activation only; the flag is set before the font call, so the
  // block never repeats.
  if (!CaptionsApplied) {
    TranslateForm(*this);
    CaptionsApplied = true;
    if (MainForm) MainForm->ApplyMainFont();
  }
  PageControlEnter();
  LayoutErrorsPanel();
  // Focus moves to the page control only when it is outside this window, so a cell being edited
  // keeps it.
  if (!isAncestorOf(focusWidget())) pageControl_->setFocus();
}

void TMarcoDatos::FormDeactivate() {
  // PageControlExit runs even when the cycle's table work fails, because the result is discarded.
  static_cast<void>(RunTableWork([&] { DataWindowCycle::FormDeactivate(); }));
  PageControlExit();
}

void TMarcoDatos::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  // Only a show asked for by the program refreshes the page; a show sent by the window system,
  // such as a restore, skips TabShow.
  if (!event->spontaneous()) TabShow(Page());
}

void TMarcoDatos::closeEvent(QCloseEvent* event) {
  // The base close handling runs whatever FormClose's table work returns.
  static_cast<void>(RunTableWork([&] { FormClose(); }));
  Form::closeEvent(event);
}

void TMarcoDatos::GuardarTodo() {
  // Like the wrappers below, this runs the cycle's work inside RunTableWork and ends quietly if it
  // fails.
  static_cast<void>(RunTableWork([&] { DataWindowCycle::GuardarTodo(); }));
}

void TMarcoDatos::CommitPendingEdits() {
  static_cast<void>(RunTableWork([&] { DataWindowCycle::CommitPendingEdits(); }));
}

int TMarcoDatos::ComprobarDatos() {
  int errors = 0;
  // On failure the current DataErrorFlag is returned in place of a count, so a failed check is not
  // reported as 0 errors.
  if (!RunTableWork([&] { errors = DataWindowCycle::ComprobarDatos(); })) errors = DataErrorFlag;
  return errors;
}

void TMarcoDatos::CargarAsig() {
  static_cast<void>(RunTableWork([&] { DataWindowCycle::CargarAsig(); }));
}

void TMarcoDatos::Renumerar() {
  static_cast<void>(RunTableWork([&] { DataWindowCycle::Renumerar(); }));
}

// --- Pages ----------------------------------------------------------------------------

void TMarcoDatos::PageChanging(QWidget* leaving) {
  // While the leaving page's work runs, ShowPage does nothing, so a page shown from inside that
  // work cannot override the user's choice.
  changing_ = true;
  static_cast<void>(RunTableWork([&] { PageControlChanging(PageOf(leaving)); }));
  changing_ = false;
}

void TMarcoDatos::PageShown(QWidget* page) {
  // A row typed on the page now hidden is posted, whoever changed the page.
  CommitPendingEdits();
  SetPage(PageOf(page));
  TabShow(PageOf(page));
}

void TMarcoDatos::PageChanged(QWidget* page) {
  // The page returned by PageControlChange is not needed here.
  static_cast<void>(RunTableWork([&] { static_cast<void>(PageControlChange(PageOf(page))); }));
}

void TMarcoDatos::PageControlChanging(DataPage leaving) {
  if (MainForm) {
    MainForm->OvcFontComboBox()->show();
    MainForm->OvcComboSizeFontBox()->show();
    MainForm->HideSearchForm();
  }
  DataWindowCycle::PageControlChanging(leaving);
  // The layout command follows the error flag as the cycle's work left it: any nonzero flag
  // disables it.
  if (MainForm) MainForm->SetCommandAvailable("SBLayout3", DataErrorFlag == 0);
}

DataPage TMarcoDatos::PageControlChange(DataPage entered) {
  // Replicating a line is switched off first and back on only when the page shown is TabAsig.
  if (MainForm) MainForm->SetCommandAvailable("MReplicarLinea", false);
  // The cycle may show a different page from the one entered; everything below uses the page
  // shown.
  const DataPage shown = DataWindowCycle::PageControlChange(entered);
  if (shown == DataPage::TabAsig) {
    SetCommand("MReplicarLinea", true);
    // The filter dialog neither over lines with errors nor over a quick
    // filter.
    SetCommand("MFiltro", LineErrorsFlag == 0 && !QuickFilterOn());
    ShowFilterState();
  }
  SortTitles(shown);
  if (MainForm) {
    MainForm->UpdateMainCaption();
    MainForm->SyncSolutionToData();
  }
  if (!isAncestorOf(focusWidget())) pageControl_->setFocus();
  return shown;
}

void TMarcoDatos::TabShow(DataPage page) {
  // Departments, PGA and preference pages refresh the menus before their own show; the other pages
  // go straight to theirs.
  switch (page) {
    case DataPage::TabNomAsg: TabNomAsgShow(); break;
    case DataPage::TabProfes: TabEntityShow(::EntityTable::Teachers); break;
    case DataPage::TabGrupos: TabEntityShow(::EntityTable::Groups); break;
    case DataPage::TabAulas: TabEntityShow(::EntityTable::Rooms); break;
    case DataPage::TabDepart:
      ActualizarMenus();
      TabDepartShow();
      break;
    case DataPage::TabAsig: TabAsigShow(); break;
    case DataPage::TabAsigProf: TabAsigProfShow(); break;
    case DataPage::TabConex: TabConexShow(); break;
    case DataPage::TabPGA:
      ActualizarMenus();
      TabPGAShow();
      break;
    case DataPage::TabResPref:
      ActualizarMenus();
      TabResPrefShow();
      break;
    case DataPage::TabComent: TabComentShow(); break;
  }
  UpdateSendCommand();
  // Find works on the page's grid.
  if (MainForm) MainForm->SetCommandAvailable("MBuscar", ActiveGrid != nullptr);
  // The side panel is chosen after the page's show has set its grid and tables.
  ShowSidePanel(page);
}

void TMarcoDatos::ShowPage(DataPage page) {
  // While the user changes the page, the page the user chose is the one
  // shown.
  if (changing_) return;
  QWidget* tab = TabOf(page);
  // A hidden tab is made visible before it can be shown.
  pageControl_->setTabVisible(pageControl_->indexOf(tab), true);
  // The page is set directly only when its tab is already current and no switch is in progress.
  if (pageControl_->currentWidget() == tab && !pageControl_->Switching()) {
    SetPage(page);
  } else {
    // After the change under way, if there is one.
    pageControl_->ShowPage(tab);
  }
}

void TMarcoDatos::SortTitles(DataPage page) {
  // Only the two line tables carry these titles; any other data set, or no grid, leaves the titles
  // as they are.
  if (!ActiveGrid || (ActiveDataSet != &Data().TablaAsig && ActiveDataSet != &Data().TablaAsigEstruct)) return;
  const int entry = SortEntryOf(page);
  // A negative entry gives an empty sort field, e.g. SortEntryOf returning -1 gives "" as the
  // field compared.
  const std::string sortField = entry < 0 ? std::string() : GridSortFields[static_cast<std::size_t>(entry)];
  const auto title = [&](const char* field, std::string text) {
    text += SortTitleSuffix(field, sortField);
    ActiveGrid->SetColumnTitle(field, platform::ToQString(text));
  };
  title("PROF", LineTitle("SProf", "Prof."));
  title("GRUP", LineTitle("SGrupo", "Grupo"));
  // With alternative rooms on, the room title gets "1" before its suffix, e.g. "Aula" becomes
  // "Aula1" followed by the sort suffix.
  title("AULA0", LineTitle("SAula", "Aula") + (Model().Parameters.UseAlternativeRooms != 0 ? "1" : ""));
}

// --- What the cycle asks of the window -----------------------------------------------

void TMarcoDatos::ResetErrorsTable() {
  // With a main window the errors table is its own; without one the cycle keeps it.
  if (MainForm) {
    MainForm->ResetErrorsTable();
  } else {
    DataWindowCycle::ResetErrorsTable();
  }
}

void TMarcoDatos::LayoutErrorsPanel() {
  if (MainForm) {
    MainForm->LayoutErrorsPanel();
  } else {
    DataWindowCycle::LayoutErrorsPanel();
  }
}

void TMarcoDatos::RepaintErrors() {
  gridErrores_->viewport()->update();
  ErrorListState();
  // The generation commands follow the error list.
  if (MainForm) MainForm->UpdateActions();
}

std::vector<dbase::Table*> TMarcoDatos::SolutionTables(::EntityTable kind) {
  std::vector<dbase::Table*> tables;
  if (!MainForm) return tables;
  // Slots 0 to 9 are scanned, and each open window adds one table; any kind other than teachers or
  // groups gives the rooms table.
  for (int slot = 0; slot < 10; ++slot) {
    SolutionWorkspaceWindow* window = MainForm->ListaMarcoSoluc(slot);
    if (!window) continue;
    tables.push_back(kind == ::EntityTable::Teachers ? &window->TablaProf()
                     : kind == ::EntityTable::Groups ? &window->TablaGrup()
                                                     : &window->TablaAula());
  }
  return tables;
}

bool TMarcoDatos::FloatingSolutionWindowOpen() const {
  if (!MainForm) return false;
  // Slot 0 is not counted as floating; only slots 1 to 9 are checked.
  for (int slot = 1; slot < 10; ++slot) {
    if (MainForm->SolutionSlotOpen[static_cast<std::size_t>(slot)]) return true;
  }
  return false;
}

// The connections grid is hidden when no rows were loaded.
void TMarcoDatos::ConnectionsLoaded(bool rows) { gridConex_->setVisible(rows); }

void TMarcoDatos::ShowTeacherSubjectsTab() {
  pageControl_->setTabVisible(pageControl_->indexOf(TabOf(DataPage::TabAsigProf)), true);
}
