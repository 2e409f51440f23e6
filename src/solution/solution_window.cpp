// The solution window's components, its tables and the entity each page
// shows, and its life: creation, coming in and going out, closing.
#include "solution/solution_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/dbase_error.h"
#include "shell/main_form.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/permutation_marks.h"
#include "solution/rules/session_texts.h"
#include "solution/timetable_grid.h"
#include "storage/data_module.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/model_change_hub.h"
#include "widgets/table_work.h"

namespace {

// How many solution windows live: the data module's free-text table closes
// with the last.
int liveWindows = 0;

// Index of a kind in navigators_, searches_ and listeners_. Rooms, and any value the switch does
// not list, take slot 2.
int KindSlot(EntityTable kind) {
  switch (kind) {
    case EntityTable::Teachers: return 0;
    case EntityTable::Groups: return 1;
    case EntityTable::Rooms: break;
  }
  return 2;
}

// The data texts above a one-entity grid: the fields of the table's row.
struct DataText {
  // Object name of the DataLabel.
  const char* name;
  // Field of the kind's table that the label is bound to.
  const char* field;
  // Only the abbreviation label is bold.
  bool bold;
};

// Sets a flag for the life of the object.
class FlagScope {
 public:
  // Restores the value the flag had, not false. Nested scopes on one flag therefore keep it set
  // until the outermost scope ends, and an exception or early return still restores it.
  explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = was_; }
  // A copy would restore the flag twice.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool was_;
};

// Empty without a page control or a current page, and such an empty name matches no page's name.
QString NameOf(const QTabWidget* pages) {
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName() : QString();
}

// An active table is left as it is. A DbError leaves the table closed, so every user of these
// tables checks Active() before moving or reading it.
void OpenQuietly(dbase::Table& table) {
  if (table.Active()) return;
  try {
    table.Open();
  } catch (const dbase::DbError&) {
    // No working tables yet (no data set): the window shows the model.
  }
}

}  // namespace

// The order matters. Pages are built first, because BuildSinglePage fills navigators_ and
// searches_. Then the tables are opened and their listeners and navigators attached. Then the
// grids are laid out and the teacher table is moved to its first row. built_ is set last, so Heard
// and FocusChanged ignore everything the construction triggers.
TMarcoSoluc::TMarcoSoluc(QWidget* owner) : Form(owner, "MarcoSoluc", "Soluciones") {
  // Counted down in the destructor. The last window to go closes the shared free-text table.
  ++liveWindows;
  pages_ = Named<QTabWidget>(this, "PageControl");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);

  struct TimetablePage {
    const char* page;
    const char* caption;
    const char* grid;
    int mode;
  };
  const TimetablePage timetablePages[] = {
      {"TabProfe", "Prof.", "DrawGridProf", SingleTeacherMode},
      {"TabGrupo", "Grupo", "DrawGridGrup", SingleGroupMode},
      {"TabAula", "Aula", "DrawGridAula", SingleRoomMode},
      {"TabProfes", "Profes.", "DrawGridProfes", AllTeachersMode},
      {"TabGrupos", "Grupos", "DrawGridGrupos", AllGroupsMode},
      {"TabAulas", "Aulas", "DrawGridAulas", AllRoomsMode},
  };
  for (const TimetablePage& shown : timetablePages) {
    QWidget* page = NamedTab(pages_, shown.page, shown.caption);
    // The column layout is set on the page before BuildSinglePage, which casts page->layout() and
    // adds the navigator row to it above the grid.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    const GridModeView view = *ViewOfGridMode(shown.mode);
    if (!view.AllEntities) BuildSinglePage(page, view.Table);
    TimetableGrid* grid = Named<TimetableGrid>(page, shown.grid);
    column->addWidget(grid, 1);
    // grids_ has seven slots, so every mode listed here must lie between 1 and 6.
    grids_[shown.mode] = grid;
    ConnectGrid(grid);
  }

  // The session reports and the comments: filled by their own pages.
  NamedTab(pages_, "TabSinColocar", "Sin colocar");
  NamedTab(pages_, "TabColocadas", "Colocadas");
  QWidget* others = NamedTab(pages_, "TabOtros", "Otros informes");
  otherPages_ = Named<QTabWidget>(others, "PageControlOtros");
  auto* othersLayout = new QVBoxLayout(others);
  othersLayout->setContentsMargins(2, 2, 2, 2);
  othersLayout->addWidget(otherPages_);
  const std::pair<const char*, const char*> otherReports[] = {
      {"TabFijas", "Fijas"},
      {"TabMarcadas", "Marcadas"},
      {"TabLibres", "Reasignadas"},
      {"TabNoProhib", "No cumplen prohib."},
      {"TabNoPrefer", "No cumplen prefer."},
      {"TabNoAlter", "No cumplen alter."},
      {"TabInfHorProf", "Info. prof"},
      {"TabProfDisp", "Prof. disp"},
      {"TabAulasDisp", "Aulas disp."},
  };
  for (const auto& [name, caption] : otherReports) NamedTab(otherPages_, name, caption);
  NamedTab(pages_, "TabComent", "Comentarios");
  BuildReportPages();
  BuildCommentPage();

  // The tables are opened before the listeners and navigators are attached to them. OpenQuietly
  // may leave a table closed.
  OpenTables();
  for (EntityTable kind : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    const int k = KindSlot(kind);
    listeners_[k] = TableOf(kind).AddListener(
        [this, kind](dbase::Table&, const dbase::Notification& notification) { Heard(kind, notification); });
    // Each kind has exactly one single-entity page, so BuildSinglePage has set all three
    // navigators.
    navigators_[k]->SetTable(&TableOf(kind));
  }

  // The single grids laid out once; the teacher page first, on the first
  // teacher.
  for (int mode : {SingleGroupMode, SingleRoomMode, SingleTeacherMode}) {
    grids_[mode]->ConfigurarRejilla(mode, CellLayouts[ViewOfGridMode(mode)->Layout]);
  }
  pages_->setCurrentIndex(0);
  gridMode_ = SingleTeacherMode;
  currentLayout_ = &CellLayouts[SingleTeacherLayout];
  currentGrid_ = grids_[SingleTeacherMode];
  {
    // The move to the first row happens under quiet_, so Heard drops its notification. FollowTable
    // then runs once, explicitly, without taking the focus.
    const FlagScope quiet(quiet_);
    if (tablaProf_.Active()) (void)RunTableWork([this] { tablaProf_.First(); });
  }
  FollowTable(EntityTable::Teachers, false);

  BuildPopupMenu();
  ClearPermutationMarks();
  // -1 means no session placed, current or edited.
  PlacingSession = -1;
  CurrentSession = -1;
  EditedSession = -1;
  const SessionStatusTexts none = TextosSesionActual(-1);
  ShowSessionTexts(none.StatusLine, none.PanelLine);

  // A page shown: first the frame follows it, then a report page fills its
  // table and the comments page its memos.
  connect(pages_, &QTabWidget::currentChanged, this, [this] {
    PageControlChange();
    // The note is written before the next page is set up.
    if (commentShown_) TabComentExit();
    if (NameOf(pages_) == QLatin1String("TabComent")) TabComentShow();
    ReportPageShown();
  });
  connect(otherPages_, &QTabWidget::currentChanged, this, [this] {
    PageControlOtrosChange();
    ReportPageShown();
  });
  connect(qApp, &QApplication::focusChanged, this, &TMarcoSoluc::FocusChanged);
  connect(&ChangeHub(), &ModelChangeHub::TimetableChanged, this, [this] { QueueReportRefill(); });
  connect(&ChangeHub(), &ModelChangeHub::DataSetReplaced, this, [this] { ReconfigureShownPage(); });
  // Whether the timetable can be edited changes with the solution and the
  // data checks.
  for (auto signal : {&ModelChangeHub::TimetableChanged, &ModelChangeHub::DataSetReplaced,
                      &ModelChangeHub::DataCommitted}) {
    // Computed as 0 or 1 and compared with editableShown_, so a signal that leaves editability
    // unchanged does not redo the commands.
    connect(&ChangeHub(), signal, this, [this] {
      const int editable = Model().SolutionPresent && DataErrorFlag == 0 ? 1 : 0;
      if (editable != editableShown_) UpdateEditingCommands();
    });
  }

  TraducirInformes();
  UpdateEditingCommands();
  built_ = true;
  // The teacher page is shown: the session panel with it.
  MostrarInfoSesion(-1, -1);
}

// built_ is cleared and the window is disconnected first, so no focus or hub signal reaches a
// window being torn down. Components bound to the tables release them before listeners are removed
// and the tables closed.
TMarcoSoluc::~TMarcoSoluc() {
  built_ = false;
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(&ChangeHub(), nullptr, this, nullptr);
  // The components that follow the tables let go of them before the
  // tables go.
  for (DataLabel* label : findChildren<DataLabel*>()) label->Bind(nullptr, {});
  ReleaseReportTables();
  for (EntityTable kind : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    const int k = KindSlot(kind);
    navigators_[k]->SetTable(nullptr);
    searches_[k]->SetLookupTable(nullptr);
    TableOf(kind).RemoveListener(listeners_[k]);
    TableOf(kind).Close();
  }
  if (--liveWindows == 0 && DataMod) DataMod->TablaTextosCelda.Close();
}

// Teachers and groups get their own names and labels, and any other kind gets the room set. The
// navigator row goes into the page's existing QVBoxLayout. The lookup searches the same cursor by
// ABREV and lists ABREV and NOMBRE.
void TMarcoSoluc::BuildSinglePage(QWidget* page, EntityTable kind) {
  struct Above {
    const char* navigator;
    const char* search;
    const char* caption;  // of the search
    std::vector<DataText> texts;
  };
  const Above above = kind == EntityTable::Teachers ? Above{"wwDBNavigatorProf", "wwSearchDialogProf", "Buscar profesor",
                                                            {{"DBTAbrevProf", "ABREV", true}, {"DBTProf", "NOMBRE", false}}}
                      : kind == EntityTable::Groups
                          ? Above{"wwDBNavigatorGrup",
                                  "wwSearchDialogGrup",
                                  "Buscar grupo",
                                  {{"DBTAbrevGrup", "ABREV", true},
                                   {"DBTTurno", "TURNO", false},
                                   {"DBTNivel", "NIVEL", false},
                                   {"DBTCurso", "CURSO", false},
                                   {"DBTGrupo", "GRUPO", false}}}
                          : Above{"wwDBNavigatorAula", "wwSearchDialogAula", "Buscar aula",
                                  {{"DBTAbrevAula", "ABREV", true}, {"DBTAula", "NOMBRE", false}}};
  using B = DataNavigator::Button;
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* navigator = new DataNavigator(QString::fromLatin1(above.navigator), page,
                                      {B::First, B::PriorPage, B::Prior, B::Next, B::NextPage, B::Last, B::SaveBookmark,
                                       B::RestoreBookmark, B::SearchDialog});
  navigator->ButtonOf(B::SearchDialog)->setToolTip(QString::fromUtf8(above.caption));
  // Only the search button is handled here; the other buttons get nothing from this handler.
  navigator->OnClick = [this, kind](B button) {
    if (button == B::SearchDialog) SearchTable(kind);
  };
  navigators_[KindSlot(kind)] = navigator;
  row->addWidget(navigator, 0);
  dbase::Table& table = TableOf(kind);
  for (const DataText& text : above.texts) {
    auto* label = Named<DataLabel>(page, text.name);
    if (text.bold) {
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
    }
    label->Bind(&table, text.field);
    row->addWidget(label, 0);
  }
  row->addStretch(1);
  static_cast<QVBoxLayout*>(page->layout())->addLayout(row);

  auto* search = new DataLookup(this);
  search->setObjectName(QString::fromLatin1(above.search));
  search->SetCaption(QString::fromUtf8(above.caption));
  search->SetLookupTable(&table);
  search->SetLookupField("ABREV");
  search->SetListColumns({DataGridColumn("ABREV"), DataGridColumn("NOMBRE")});
  searches_[KindSlot(kind)] = search;
}

// Every grid is connected, but entity changes, presses, releases and double clicks act only when
// they come from currentGrid_. A grid on a page no longer shown therefore cannot move the entity
// or start a drag. A cell change is handled from any grid.
void TMarcoSoluc::ConnectGrid(TimetableGrid* grid) {
  connect(grid, &TimetableGrid::CurrentEntityChanged, this, [this, grid](int entity) {
    if (grid == currentGrid_) currentEntity_ = entity;
  });
  connect(grid, &TimetableGrid::CellPressed, this, [this, grid](bool left) {
    if (grid == currentGrid_) DrawGridMouseDown(left);
  });
  connect(grid, &TimetableGrid::CurrentCellChanged, this, [this] { CellTouched(); });
  connect(grid, &TimetableGrid::CellReleased, this, [this, grid](QPoint, bool onCell) {
    if (grid == currentGrid_) DrawGridMouseUp(onCell);
  });
  connect(grid, &TimetableGrid::PopupWanted, this, [this](QPoint at) {
    if (popupMenuSol_) popupMenuSol_->popup(at);
  });
  // The press that follows a double click starts no drag; the double click
  // edits the cell where the timetable can be edited.
  connect(grid, &TimetableGrid::CellDoubleClicked, this, [this, grid] {
    DragState = -1;
    // Same condition as the editable flag the constructor computes: a solution present and no data
    // errors.
    if (grid == currentGrid_ && Model().SolutionPresent && DataErrorFlag == 0) MEditarClick();
  });
}

// Each window has its own cursors on the three files, ordered by index "N". A failed open leaves
// that cursor closed. The data module's shared tables are opened only when the module exists.
void TMarcoSoluc::OpenTables() {
  const std::pair<dbase::Table*, const char*> own[] = {
      {&tablaProf_, "prof.dbf"}, {&tablaGrup_, "grup.DBF"}, {&tablaAula_, "aula.DBF"}};
  for (const auto& [table, file] : own) {
    table->SetDatabaseName(DatabaseRozedu);
    table->SetTableName(file);
    // The order of the data window's tables, as long as nothing chose
    // another.
    table->SetIndexName("N");
    OpenQuietly(*table);
  }
  if (!DataMod) return;
  for (dbase::Table* shared : {&DataMod->TablaProfList, &DataMod->TablaGrupList, &DataMod->TablaAulaList,
                               &DataMod->TablaTextosCelda}) {
    OpenQuietly(*shared);
  }
}

dbase::Table& TMarcoSoluc::TableOf(EntityTable kind) {
  switch (kind) {
    case EntityTable::Teachers: return tablaProf_;
    case EntityTable::Groups: return tablaGrup_;
    case EntityTable::Rooms: break;
  }
  return tablaAula_;
}

// Null outside 1 to AllRoomsMode: mode 0, a report page, gives null.
TimetableGrid* TMarcoSoluc::GridOfMode(int gridMode) const {
  return gridMode >= 1 && gridMode <= AllRoomsMode ? grids_[gridMode] : nullptr;
}

void TMarcoSoluc::Heard(EntityTable kind, const dbase::Notification& notification) {
  // Notifications are dropped while the window moves its own tables (quiet_), while FollowTable is
  // moving one, before construction ends, and while window events are disabled.
  if (quiet_ || following_ || !built_ || WindowEventsEnabled == 0) return;
  if (notification.change == dbase::Change::Scroll) {
    FollowTable(kind, true);
  } else if (notification.change == dbase::Change::Rows) {
    // Rows posted or deleted through another cursor: the page of that kind
    // shows what is there now, and the focus stays where the user is.
    const std::optional<GridModeView> view = ViewOfGridMode(ShownGridMode());
    // Only the page that shows this kind follows, and without the focus.
    if (view && view->Table == kind) FollowTable(kind, false);
  }
}

// Re-entry is refused. Moves made under following_, such as stepping off "*", fire notifications
// that Heard drops. An inactive or empty table leaves the abbreviation empty, and EntityOfAbbrev
// decides the entity from that.
void TMarcoSoluc::FollowTable(EntityTable kind, bool focus) {
  if (following_) return;
  dbase::Table& table = TableOf(kind);
  std::string abbrev;
  {
    const FlagScope moving(following_);
    (void)RunTableWork([&] {
      if (!table.Active() || table.IsEmpty()) return;
      // The undetermined teacher or room ("*") stands for a choice and has
      // no timetable: the row after it, or before it when it is the last.
      if (kind != EntityTable::Groups && table.RowCount() > 1 && table.GetText("ABREV") == "*") {
        table.Next();
        if (table.GetText("ABREV") == "*") table.Prior();
      }
      abbrev = table.GetText("ABREV");
    });
  }
  entities_ = kind;
  currentEntity_ = EntityOfAbbrev(kind, abbrev);
  // Both the one-entity and the all-entities grids of this kind get the entity.
  for (int mode = SingleTeacherMode; mode <= AllRoomsMode; ++mode) {
    if (ViewOfGridMode(mode)->Table == kind) grids_[mode]->SetCurrentEntity(currentEntity_);
  }
  MostrarResumen();
  const bool syncing = DataMod && DataMod->SyncInProgress == 1;
  // The focus moves only when asked, after construction, outside a page change and a data-module
  // sync, and only while the window is visible and shows this kind's page.
  if (focus && built_ && changingPage_ == 0 && !syncing && currentGrid_ && isVisible()) {
    const std::optional<GridModeView> view = ViewOfGridMode(ShownGridMode());
    if (view && view->Table == kind) currentGrid_->setFocus(Qt::OtherFocusReason);
  }
}

// The index switch and its restore both happen under quiet_, so the reorders are not heard. If the
// switch fails, no list is shown. The former index is restored even after Cancel, and the entity
// follows only when a row was chosen.
void TMarcoSoluc::SearchTable(EntityTable kind) {
  dbase::Table& table = TableOf(kind);
  if (!table.Active()) return;
  // The list is searched by abbreviation; the table keeps its order.
  const std::string order = table.IndexName();
  {
    const FlagScope quiet(quiet_);
    if (!RunTableWork([&] { table.SetIndexName("ABREV"); })) return;
  }
  const std::optional<std::string> chosen = searches_[KindSlot(kind)]->Choose(this, {});
  {
    const FlagScope quiet(quiet_);
    (void)RunTableWork([&] { table.SetIndexName(order); });
  }
  if (chosen) FollowTable(kind, true);
}

void TMarcoSoluc::AbrirConfCelda() {
  if (const WindowLauncher* launcher = FindWindowLauncher("TFormConfCelda")) (*launcher)(this, 0);
  // Runs whether or not the launcher exists and whatever it answered.
  ReconfigureShownPage();
}

void TMarcoSoluc::ReconfigureShownPage() {
  const int mode = ShownGridMode();
  // Mode 0 is a report or the comments page, which have no grid to lay out.
  if (mode == 0) return;
  const GridModeView view = *ViewOfGridMode(mode);
  TimetableGrid* grid = grids_[mode];
  // An all-entities page rebuilds its rows from the table before the layout is applied.
  if (view.AllEntities) grid->SetEntityRows(EntityRowsOfView(view.Table, TableOf(view.Table)));
  grid->ConfigurarRejilla(mode, CellLayouts[view.Layout]);
}

// --- Coming in, going out, closing -------------------------------------------

bool TMarcoSoluc::HandFocusToDataWhileErrors() {
  if (DataErrorFlag == 0) return false;
  // Nothing of a timetable is shown or rebuilt from data with errors: the
  // user goes back to where they are listed.
  if (MainForm) {
    if (DataWorkspaceWindow* data = MainForm->MarcoDatos()) {
      QWidget* form = data->Widget();
      // The data form's focused widget gets the focus, or the form itself when it has none.
      QWidget* target = form->focusWidget() ? form->focusWidget() : form;
      target->setFocus(Qt::OtherFocusReason);
    }
  }
  return true;
}

// Runs only when AutoReorganise is on and the sessions are not yet reorganised. The data window's
// lines table keeps its row: bookmarked, controls disabled during the rebuild, and the bookmark
// restored only if the table is not empty and the mark is still valid.
void TMarcoSoluc::ReorganiseOnDemand() {
  TimetableModel& model = Model();
  if (!AutoReorganise || model.SessionsReorganised) return;
  dbase::Table* lines = DataMod && DataMod->TablaAsig.Active() ? &DataMod->TablaAsig : nullptr;
  dbase::Table::Bookmark mark = 0;
  if (lines) {
    mark = lines->GetBookmark();
    lines->DisableControls();
  }
  const int rebuilt = RegenerateSessions();
  if (MainForm && MainForm->MarcoDatos()) MainForm->MarcoDatos()->Renumerar();
  if (lines) {
    if (!lines->IsEmpty() && lines->BookmarkValid(mark)) (void)lines->GotoBookmark(mark);
    lines->EnableControls();
  }
  // Other windows are told only when RegenerateSessions returns 1.
  if (rebuilt == 1) ChangeHub().NotifyTimetableChanged();
}

void TMarcoSoluc::FormActivate() {
  // While the data have errors, nothing else of activation runs.
  if (HandFocusToDataWhileErrors()) return;
  ReorganiseOnDemand();
  if (MainForm) MainForm->HideSearchForm();
  ForgetDragUnlessHeld();
  PageControlChange();
  UpdateEditingCommands();
  const SessionStatusTexts held = TextosSesionActual(EditedSession);
  ShowSessionTexts(held.StatusLine, held.PanelLine);
}

void TMarcoSoluc::FormDeactivate() {
  update();
  if (!MainForm) return;
  MainForm->UpdateMainCaption();
}

// The data module's tables have their buffers flushed first. Then each own cursor takes the shared
// table's index, under quiet_, when both tables are open, the shared index is named and the two
// differ.
void TMarcoSoluc::PageControlEnter() {
  if (HandFocusToDataWhileErrors()) return;
  if (DataMod) {
    for (dbase::Table* table : {&DataMod->TablaProf, &DataMod->TablaGrup, &DataMod->TablaAula, &DataMod->TablaAsig}) {
      if (table->Active()) table->FlushBuffers();
    }
    // The window's tables in the order the data window shows.
    const FlagScope quiet(quiet_);
    const std::pair<dbase::Table*, dbase::Table*> orders[] = {
        {&tablaProf_, &DataMod->TablaProf}, {&tablaGrup_, &DataMod->TablaGrup}, {&tablaAula_, &DataMod->TablaAula}};
    for (const auto& order : orders) {
      dbase::Table* own = order.first;
      const dbase::Table* shared = order.second;
      if (own->Active() && shared->Active() && !shared->IndexName().empty() &&
          own->IndexName() != shared->IndexName()) {
        (void)RunTableWork([&] { own->SetIndexName(shared->IndexName()); });
      }
    }
  }
  ReorganiseOnDemand();
  if (MainForm) MainForm->HideSearchForm();
  ForgetDragUnlessHeld();
  PageControlChange();
  // The grid takes the focus only on a timetable page and when it is enabled.
  if (ShownGridMode() != 0 && currentGrid_->isEnabled()) currentGrid_->setFocus(Qt::OtherFocusReason);
  // The list of sessions last shown draws its rows again.
  if (const std::optional<ReportTab> tab = ReportTabOfKind(reportKind_); tab && ListsSessions(*tab)) {
    ReportGrid(*tab)->viewport()->update();
  }
}

bool TMarcoSoluc::IsOwnFocus(QWidget* widget) const { return widget && (widget == pages_ || pages_->isAncestorOf(widget)); }

// Only crossings matter: focus moving within the page control does not re-enter it. The comments
// page is left only when both old and new widgets exist, the old one inside the memo's parent and
// the new one outside it.
void TMarcoSoluc::FocusChanged(QWidget* old, QWidget* now) {
  if (!built_ || WindowEventsEnabled == 0) return;
  const bool wasIn = IsOwnFocus(old);
  const bool isIn = IsOwnFocus(now);
  if (isIn && !wasIn) {
    PageControlEnter();
  } else if (wasIn && !isIn) {
    update();
  }
  const auto inOthers = [this](QWidget* w) { return w && (w == otherPages_ || otherPages_->isAncestorOf(w)); };
  if (inOthers(now) && !inOthers(old)) PageControlOtrosEnter();
  // The comments page left for another control of the program.
  const QWidget* comments = memoComent_ ? memoComent_->parentWidget() : nullptr;
  if (commentShown_ && comments && old && now && comments->isAncestorOf(old) && !comments->isAncestorOf(now)) {
    TabComentExit();
  }
}

// The note is written before the window goes.
void TMarcoSoluc::closeEvent(QCloseEvent* event) {
  // Closing on the comments page leaves it.
  if (commentShown_) TabComentExit();
  // The main window frees the slot and names another window the active one.
  event->accept();
}
