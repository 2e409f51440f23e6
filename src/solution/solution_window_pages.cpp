// The solution window's pages: what a page change sets, the main window's
// solution buttons for the page shown, the session panel, the summary and
// the commands that hand a session to the generator.
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <optional>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/timetable_summary.h"
#include "solution/session_panel_form.h"
#include "solution/solution_window.h"
#include "solution/timetable_grid.h"
#include "storage/data_module.h"
#include "widgets/table_work.h"

namespace {

// The eleven buttons of the main window that act on a timetable cell.
constexpr const char* kTimetableButtons[] = {
    "SpeedButtonQuitar",    "SpeedButtonPoner",       "SpeedButtonFijar",        "SpeedButtonfijartodo",
    "SpeedButtonFijarhorario", "SpeedButtonMarcar",   "SpeedButtonMarcartodo",   "SpeedButtonPermutar",
    "SpeedButtonIntercambiar", "SpeedButtonConfCelda", "SpeedButtonCopiaClip",
};

// The page of each timetable view (GridMode 1..6).
constexpr const char* kTimetablePages[] = {"", "TabProfe", "TabGrupo", "TabAula", "TabProfes", "TabGrupos", "TabAulas"};

// Returns the object name of the shown page, or an empty QString when the tab widget is null or
// has no page, so that no page-name comparison matches.
QString NameOf(const QTabWidget* pages) {
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName() : QString();
}

// The open solution window of a slot.
TMarcoSoluc* WindowOfSlot(int slot, TMarcoSoluc* asking) {
  // Without a main window only the asking window can be found, and only when its Tag equals the
  // slot. Otherwise the main window's list for the slot is cast, and anything that is not a
  // TMarcoSoluc gives null.
  if (!MainForm) return asking->Tag == slot ? asking : nullptr;
  return dynamic_cast<TMarcoSoluc*>(MainForm->ListaMarcoSoluc(slot));
}

}  // namespace

// Looks up the shown page's name in kTimetablePages and returns its index as the grid mode, for
// example "TabGrupo" gives 2. Any page not in the table, such as a report or comment page, gives
// 0.
int TMarcoSoluc::ShownGridMode() const {
  const QString page = NameOf(pages_);
  for (int mode = SingleTeacherMode; mode <= AllRoomsMode; ++mode) {
    if (page == QLatin1String(kTimetablePages[mode])) return mode;
  }
  return 0;
}

// These four read the grid of the last timetable page shown and give 0 until a timetable page has
// been shown once.
int TMarcoSoluc::HoursShown() const { return currentGrid_ ? currentGrid_->HoursShown() : 0; }
int TMarcoSoluc::GridColumns() const { return currentGrid_ ? currentGrid_->Geometry().ColumnCount() : 0; }
int TMarcoSoluc::GridRows() const { return currentGrid_ ? currentGrid_->Geometry().RowCount() : 0; }
int TMarcoSoluc::HeaderHeight() const { return currentGrid_ ? currentGrid_->HeaderHeight() : 0; }

// A function-local static empty vector is returned outside the all-entities modes, so the caller
// always gets a reference that outlives the call.
const std::vector<int32_t>& TMarcoSoluc::EntityRowList() const {
  static const std::vector<int32_t> none;
  return currentGrid_ && IsAllEntitiesMode(gridMode_) ? currentGrid_->TimetableGeometry().EntityRows() : none;
}

void TMarcoSoluc::PageControlChange() {
  // changingPage_ blocks re-entry. A page change raised by the work below, such as the refresh or
  // FollowTable, returns at once instead of running this whole method again.
  if (changingPage_ > 0) return;
  ++changingPage_;
  if (MainForm) {
    MainForm->HideSearchForm();
    MainForm->UpdateMainCaption();
  }
  // Only timetable pages set the grid mode. Other pages leave gridMode_, currentGrid_ and
  // currentLayout_ as the last timetable page set them.
  if (const int mode = ShownGridMode(); mode != 0) {
    const GridModeView view = *ViewOfGridMode(mode);
    dbase::Table& table = TableOf(view.Table);
    TimetableGrid* grid = grids_[mode];
    if (view.AllEntities) {
      // The all-entities views rebuild their rows from the table and keep the current entity
      // within range. For example, a current entity of 5 becomes 0 when the kind now has 3
      // entities.
      grid->SetEntityRows(EntityRowsOfView(view.Table, table));
      entities_ = view.Table;
      if (currentEntity_ >= Model().Count(view.Table)) currentEntity_ = 0;
      grid->SetCurrentEntity(currentEntity_);
    }
    gridMode_ = mode;
    currentGrid_ = grid;
    // currentLayout_ points into CellLayouts at the view's layout index, and ConfigurarRejilla
    // gets that layout.
    currentLayout_ = &CellLayouts[view.Layout];
    grid->ConfigurarRejilla(mode, *currentLayout_);
    // The table read again: changes of the data show, and the entity of
    // its row is the one shown.
    if (table.Active()) {
      // quiet_ is true only while the refresh runs. It is set back afterwards whatever
      // RunTableWork returns, because that result is discarded.
      quiet_ = true;
      (void)RunTableWork([&] { table.Refresh(); });
      quiet_ = false;
    }
    FollowTable(view.Table, true);
  }
  // With session -1 the panel is kept only on the three single-entity timetable pages. On every
  // other page the side panels are hidden.
  MostrarInfoSesion(-1, -1);
  ShowSolutionButtons();
  --changingPage_;
}

void TMarcoSoluc::ShowSolutionButtons() {
  // Only the window the main form reports as its solution window sets the main buttons, so a
  // window in the background cannot change them.
  if (!MainForm || MainForm->MarcoSoluc() != this) return;
  const QString page = NameOf(pages_);
  const QString subPage = NameOf(otherPages_);
  const bool timetable = ShownGridMode() != 0;
  for (const char* button : kTimetableButtons) MainForm->SetCommandShown(button, timetable);
  // Editar and Copiar are hidden on the comments page and on the teacher-statistics and
  // teacher-availability sub-pages. Where they are shown, they are enabled only on a timetable
  // page or a session report, and Editar also needs a solution and a zero DataErrorFlag.
  const bool withoutRows = page == QLatin1String("TabComent") ||
                           (page == QLatin1String("TabOtros") && (subPage == QLatin1String("TabInfHorProf") ||
                                                                  subPage == QLatin1String("TabProfDisp")));
  MainForm->SetCommandShown("SpeedButtonEditar", !withoutRows);
  MainForm->SetCommandShown("SpeedButtonCopiar", !withoutRows);
  // On a report page they act on the current row of a list of sessions.
  const bool sessionRows = ShownSessionReport() != nullptr;
  MainForm->SetCommandAvailable("SpeedButtonCopiar", timetable || sessionRows);
  MainForm->SetCommandAvailable("SpeedButtonEditar",
                                (timetable || sessionRows) && Model().SolutionPresent && DataErrorFlag == 0);
}

void TMarcoSoluc::PageControlOtrosChange() {
  HideSidePanels();
  ShowSolutionButtons();
}

void TMarcoSoluc::PageControlOtrosEnter() {
  const QString subPage = NameOf(otherPages_);
  // A sub-page name that is no report tab leaves reportKind_ unchanged.
  if (const std::optional<ReportTab> tab = ReportTabOfPage(subPage.toStdString())) reportKind_ = InfoOf(*tab).Kind;
}

void TMarcoSoluc::MostrarInfoSesion(int32_t session, int32_t freeText) {
  const QString page = NameOf(pages_);
  const QString subPage = NameOf(otherPages_);
  // The panel is not wanted on the comments page or on the teacher-statistics and
  // teacher-availability sub-pages, whatever session is passed.
  bool wanted = page != QLatin1String("TabComent") &&
                !(page == QLatin1String("TabOtros") &&
                  (subPage == QLatin1String("TabProfDisp") || subPage == QLatin1String("TabInfHorProf")));
  if (session == -1) {
    wanted = wanted && (page == QLatin1String("TabProfe") || page == QLatin1String("TabGrupo") ||
                        page == QLatin1String("TabAula"));
  }
  auto* panel = dynamic_cast<TFormInfoSesion*>(LiveForm(QStringLiteral("FormInfoSesion")));
  if (!wanted) {
    HideSidePanels();
    return;
  }
  // The panel is created once and docked in the main window's info panel. Without a main window
  // none is created, and only the summary below is updated.
  if (!panel && MainForm) {
    // One panel for every window, the main window's, in its side panel.
    panel = new TFormInfoSesion(MainForm);
    MainForm->Dock(panel, MainForm->PanelInfo());
  }
  // Hides every info panel except this one.
  if (MainForm) MainForm->HideInfoPanels(panel);
  // These globals are set before the panel is shown, because ShowCurrentSession reads the current
  // session and free text.
  CurrentFreeText = freeText;
  CurrentSession = session;
  if (panel) {
    TranslateForm(*panel);
    panel->TranslateCaptions();
    panel->show();
    // The window is handed to the panel before the clicked cell and the session are shown, so both
    // are read from this window.
    panel->SetWindow(this);
    int day = 0, slot = 0, entity = 0;
    if (CeldaActual(day, slot, entity)) panel->SetClickedCell(entity, day, slot);
    panel->ShowCurrentSession();
  }
  MostrarResumen();
}

void TMarcoSoluc::MostrarResumen() {
  // One entry per slot. A slot without an open window keeps its default entry with Open false.
  std::array<SummarySlot, SolutionSlotCount> windows{};
  for (int slot = 0; slot < SolutionSlotCount; ++slot) {
    const TMarcoSoluc* window = WindowOfSlot(slot, this);
    if (!window) continue;
    SummarySlot& seen = windows[slot];
    seen.Open = true;
    // Active is true only for a top-level window that is also the active window.
    seen.Active = window->isWindow() && window->isActiveWindow();
    seen.Page = window->ShownGridMode();
    seen.Entities = window->entities_;
    seen.CurrentEntity = window->currentEntity_;
  }
  // The free function chooses the slot and the text. With no result, no grid is repainted and
  // labHoras is left unchanged.
  const std::optional<SummaryText> summary = ::MostrarResumen(windows);
  if (!summary) return;
  if (const TMarcoSoluc* shown = WindowOfSlot(summary->Slot, this); shown && shown->currentGrid_) {
    shown->currentGrid_->viewport()->update();
  }
  QWidget* panel = LiveForm(QStringLiteral("FormInfoSesion"));
  if (auto* hours = panel ? panel->findChild<QLabel*>(QStringLiteral("labHoras")) : nullptr) {
    hours->setText(platform::ToQString(summary->Text));
  }
}

bool TMarcoSoluc::CeldaActual(int& day, int& slot, int& entity) const {
  // Gives false on a non-timetable page even though currentGrid_ still holds the last timetable
  // grid.
  return ShownGridMode() != 0 && currentGrid_ && currentGrid_->CeldaActual(day, slot, entity);
}

void TMarcoSoluc::CellTouched() {
  // Needs a timetable page to have been shown once. The summary is updated even when no cell is
  // current, and the session info only when one is.
  if (!currentGrid_ || !currentLayout_) return;
  MostrarResumen();
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  // The layout's CellSession code goes to the panel together with the free text found at the
  // cell's day and slot for this entity kind and entity.
  MostrarInfoSesion(currentLayout_->Layout.CellSession, Model().BuscarTextoLibre(day, slot, entities_, entity));
}
