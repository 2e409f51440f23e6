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
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/timetable_summary.h"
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

QString NameOf(const QTabWidget* pages) {
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName() : QString();
}

// The report table behind a page or sub-page whose rows are sessions.
dbase::Table* SessionReportOf(const QString& page, const QString& subPage, bool placeable) {
  if (!DataMod) return nullptr;
  if (placeable) return page == QLatin1String("TabSinColocar") ? &DataMod->TablaSinColocar : nullptr;
  if (page == QLatin1String("TabColocadas")) return &DataMod->TablaColocadas;
  if (page != QLatin1String("TabOtros")) return nullptr;
  const std::pair<const char*, dbase::Table*> tables[] = {
      {"TabFijas", &DataMod->TablaFijas},       {"TabLibres", &DataMod->TablaReasig},
      {"TabMarcadas", &DataMod->TablaMarcadas}, {"TabNoProhib", &DataMod->TablaNoProhib},
      {"TabNoPrefer", &DataMod->TablaNoPref},   {"TabNoAlter", &DataMod->TablaNoAlter},
  };
  for (const auto& [name, table] : tables) {
    if (subPage == QLatin1String(name)) return table;
  }
  return nullptr;
}

// The session of the report's current row; -1 without a row: an empty
// report has no session to act on.
int32_t RowSession(dbase::Table* report) {
  if (!report || !report->Active() || report->IsEmpty() || report->FieldIndex("POSICION") < 0) return -1;
  return static_cast<int32_t>(report->GetInteger("POSICION"));
}

// The open solution window of a slot.
TMarcoSoluc* WindowOfSlot(int slot, TMarcoSoluc* asking) {
  if (!MainForm) return asking->Tag == slot ? asking : nullptr;
  return dynamic_cast<TMarcoSoluc*>(MainForm->ListaMarcoSoluc(slot));
}

}  // namespace

int TMarcoSoluc::ShownGridMode() const {
  const QString page = NameOf(pages_);
  for (int mode = SingleTeacherMode; mode <= AllRoomsMode; ++mode) {
    if (page == QLatin1String(kTimetablePages[mode])) return mode;
  }
  return 0;
}

int TMarcoSoluc::HoursShown() const { return currentGrid_ ? currentGrid_->HoursShown() : 0; }
int TMarcoSoluc::GridColumns() const { return currentGrid_ ? currentGrid_->Geometry().ColumnCount() : 0; }
int TMarcoSoluc::GridRows() const { return currentGrid_ ? currentGrid_->Geometry().RowCount() : 0; }
int TMarcoSoluc::HeaderHeight() const { return currentGrid_ ? currentGrid_->HeaderHeight() : 0; }

const std::vector<int32_t>& TMarcoSoluc::EntityRowList() const {
  static const std::vector<int32_t> none;
  return currentGrid_ && IsAllEntitiesMode(gridMode_) ? currentGrid_->TimetableGeometry().EntityRows() : none;
}

void TMarcoSoluc::PageControlChange() {
  if (changingPage_ > 0) return;
  ++changingPage_;
  if (MainForm) {
    MainForm->HideSearchForm();
    MainForm->UpdateMainCaption();
  }
  if (const int mode = ShownGridMode(); mode != 0) {
    const GridModeView view = *ViewOfGridMode(mode);
    dbase::Table& table = TableOf(view.Table);
    TimetableGrid* grid = grids_[mode];
    if (view.AllEntities) {
      grid->SetEntityRows(EntityRowsOfView(view.Table, table));
      entities_ = view.Table;
      if (currentEntity_ >= Model().Count(view.Table)) currentEntity_ = 0;
      grid->SetCurrentEntity(currentEntity_);
    }
    gridMode_ = mode;
    currentGrid_ = grid;
    currentLayout_ = &CellLayouts[view.Layout];
    grid->ConfigurarRejilla(mode, *currentLayout_);
    // The table read again: changes of the data show, and the entity of
    // its row is the one shown.
    if (table.Active()) {
      quiet_ = true;
      (void)RunTableWork([&] { table.Refresh(); });
      quiet_ = false;
    }
    FollowTable(view.Table, true);
  }
  MostrarInfoSesion(-1, -1);
  ShowSolutionButtons();
  --changingPage_;
}

void TMarcoSoluc::ShowSolutionButtons() {
  if (!MainForm || MainForm->MarcoSoluc() != this) return;
  const QString page = NameOf(pages_);
  const QString subPage = NameOf(otherPages_);
  const bool timetable = ShownGridMode() != 0;
  for (const char* button : kTimetableButtons) MainForm->SetCommandShown(button, timetable);
  const bool withoutRows = page == QLatin1String("TabComent") ||
                           (page == QLatin1String("TabOtros") && (subPage == QLatin1String("TabInfHorProf") ||
                                                                  subPage == QLatin1String("TabProfDisp")));
  MainForm->SetCommandShown("SpeedButtonEditar", !withoutRows);
  MainForm->SetCommandShown("SpeedButtonCopiar", !withoutRows);
  // The copy of a report row comes with the report rows' commands.
  MainForm->SetCommandAvailable("SpeedButtonCopiar", timetable);
}

void TMarcoSoluc::PageControlOtrosChange() {
  for (const char* panel : {"FormDistriConex", "FormColorNomAsg", "FormInfoSesion", "FormPref"}) {
    if (QWidget* form = LiveForm(QString::fromLatin1(panel))) form->hide();
  }
  ShowSolutionButtons();
}

void TMarcoSoluc::PageControlOtrosEnter() {
  const QString subPage = NameOf(otherPages_);
  const std::pair<const char*, const char*> kinds[] = {
      {"TabLibres", "libres"},     {"TabFijas", "fijas"},         {"TabMarcadas", "marcadas"},
      {"TabNoPrefer", "nopref"},   {"TabNoProhib", "noprohib"},   {"TabNoAlter", "noalter"},
      {"TabProfDisp", "profdisp"}, {"TabInfHorProf", "infoprof"},
  };
  for (const auto& [name, kind] : kinds) {
    if (subPage == QLatin1String(name)) reportKind_ = kind;
  }
}

void TMarcoSoluc::MostrarInfoSesion(int32_t session, int32_t freeText) {
  for (const char* panel : {"FormDistriConex", "FormColorNomAsg", "FormPref"}) {
    if (QWidget* form = LiveForm(QString::fromLatin1(panel))) form->hide();
  }
  const QString page = NameOf(pages_);
  const QString subPage = NameOf(otherPages_);
  bool wanted = page != QLatin1String("TabComent") &&
                !(page == QLatin1String("TabOtros") &&
                  (subPage == QLatin1String("TabProfDisp") || subPage == QLatin1String("TabInfHorProf")));
  if (session == -1) {
    wanted = wanted && (page == QLatin1String("TabProfe") || page == QLatin1String("TabGrupo") ||
                        page == QLatin1String("TabAula"));
  }
  QWidget* panel = LiveForm(QStringLiteral("FormInfoSesion"));
  if (!wanted) {
    if (panel) panel->hide();
    return;
  }
  CurrentFreeText = freeText;
  CurrentSession = session;
  if (panel) panel->show();
  MostrarResumen();
}

void TMarcoSoluc::MostrarResumen() {
  std::array<SummarySlot, SolutionSlotCount> windows{};
  for (int slot = 0; slot < SolutionSlotCount; ++slot) {
    const TMarcoSoluc* window = WindowOfSlot(slot, this);
    if (!window) continue;
    SummarySlot& seen = windows[slot];
    seen.Open = true;
    seen.Active = window->isWindow() && window->isActiveWindow();
    seen.Page = window->ShownGridMode();
    seen.Entities = window->entities_;
    seen.CurrentEntity = window->currentEntity_;
  }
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
  return ShownGridMode() != 0 && currentGrid_ && currentGrid_->CeldaActual(day, slot, entity);
}

void TMarcoSoluc::CellTouched() {
  if (!currentGrid_ || !currentLayout_) return;
  MostrarResumen();
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  MostrarInfoSesion(currentLayout_->Layout.CellSession, Model().BuscarTextoLibre(day, slot, entities_, entity));
}

void TMarcoSoluc::MPonerGenerarClick() {
  const int32_t session = RowSession(SessionReportOf(NameOf(pages_), NameOf(otherPages_), true));
  if (session < 0) return;
  EditedSession = session;
  StartGenerationRun("PonerEditada");
}

void TMarcoSoluc::MMoverGenerarClick() {
  int32_t session = RowSession(SessionReportOf(NameOf(pages_), NameOf(otherPages_), false));
  if (session < 0) {
    // No report row: the session of the timetable cell last selected, even
    // from a report page.
    int day = 0, slot = 0, entity = 0;
    if (!currentGrid_ || !currentGrid_->CeldaActual(day, slot, entity)) return;
    session = Occupant(GridOf(entities_, entity), day * CellsPerDay() + slot);
  }
  EditedSession = session;
  if (session >= 0) StartGenerationRun("MoverEditada");
}
