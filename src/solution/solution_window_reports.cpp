// The solution window's report pages: their grids over the data module's
// report tables, the refill of a page each time it is shown, the session of
// the selected row in the session panel, the sort by a title click, the
// titles in the current language, and the row menus with their commands.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "solution/rules/entity_reports.h"
#include "solution/rules/session_reports.h"
#include "solution/rules/session_texts.h"
#include "solution/session_editor_dialog.h"
#include "solution/solution_window.h"
#include "solution/timetable_grid.h"
#include "storage/settings_file.h"
#include "widgets/colour_values.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/font_faces.h"
#include "widgets/table_work.h"

namespace {

// Captions of the three search boxes set by TraducirInformes, each with its fallback text.
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");

// The report grids' colours (platform colour values).
constexpr int32_t kTitleColour = 13561855;
// All three colours are converted with ColourOf when a report grid is built.
constexpr int32_t kGridColour = 15466238;
constexpr int32_t kAlternateColour = 12972798;

// What a row menu's item does.
enum class RowItemUse {
  Always,   // copy
  Editing,  // edits or hands the row to the generator: a solution without data errors
  Wizard,   // the generation wizard, when it can be opened
};

// One action of a row menu. Menu chooses between the two menus by string comparison, and Handler
// is null for the wizard items.
struct RowItem {
  const char* Menu;  // PopupMenuSinColocar or PopupMenuOtrosInformes
  const char* Name;
  const char* Caption;
  QKeyCombination Key;
  void (TMarcoSoluc::*Handler)();
  RowItemUse Use;
};

// The two menus repeat the same keys. Since each action's shortcut is limited to the widget that
// owns it and its children, a key acts only on the grid that has the focus. UpdateReportCommands
// matches these entries to actions by Name.
const RowItem kRowItems[] = {
    {"PopupMenuSinColocar", "MCopiar1", "&Copiar", Qt::CTRL | Qt::Key_C, &TMarcoSoluc::MCopiar1Click,
     RowItemUse::Always},
    {"PopupMenuSinColocar", "MEditar2", "&Editar", Qt::CTRL | Qt::Key_E, &TMarcoSoluc::MEditar2Click,
     RowItemUse::Editing},
    {"PopupMenuSinColocar", "MPonerGenerar", "&Poner (Generar)", Qt::CTRL | Qt::Key_G,
     &TMarcoSoluc::MPonerGenerarClick, RowItemUse::Editing},
    {"PopupMenuSinColocar", "MAsistentePonerGenerar", "&Asistente (Generar)", Qt::CTRL | Qt::Key_A, nullptr,
     RowItemUse::Wizard},
    {"PopupMenuOtrosInformes", "MCopiar2", "&Copiar", Qt::CTRL | Qt::Key_C, &TMarcoSoluc::MCopiar1Click,
     RowItemUse::Always},
    {"PopupMenuOtrosInformes", "MEditar1", "&Editar", Qt::CTRL | Qt::Key_E, &TMarcoSoluc::MEditar2Click,
     RowItemUse::Editing},
    {"PopupMenuOtrosInformes", "MMoverGenerar1", "&Mover (Generar)", Qt::CTRL | Qt::Key_G,
     &TMarcoSoluc::MMoverGenerarClick, RowItemUse::Editing},
    {"PopupMenuOtrosInformes", "MAsistenteMoverGenerar", "&Asistente (Generar)", Qt::CTRL | Qt::Key_A, nullptr,
     RowItemUse::Wizard},
};

// The same condition that ShowSolutionButtons applies to the Editar button.
bool SolutionEditable() { return Model().SolutionPresent && DataErrorFlag == 0; }

// The session of the report's current row; -1 without a row: an empty
// report has no session to act on.
int32_t RowSession(dbase::Table* report) {
  // Also gives -1 when the table has no POSICION field.
  if (!report || !report->Active() || report->IsEmpty() || report->FieldIndex("POSICION") < 0) return -1;
  return static_cast<int32_t>(report->GetInteger("POSICION"));
}

// Goes to the first row of the report on `session`; the cursor stays where
// it is when no row is.
void GoToSessionRow(dbase::Table& report, int32_t session) {
  // A linear scan of the rows. Without a POSICION field the loop never runs, and the result of
  // GoToRow is ignored.
  const int field = report.FieldIndex("POSICION");
  for (int row = 0; field >= 0 && row < report.RowCount(); ++row) {
    if (report.RowData(row).Integer(field) == session) {
      (void)report.GoToRow(row);
      return;
    }
  }
}

QString NameOf(const QTabWidget* pages) {
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName() : QString();
}

// Every column is read-only. The titles given here are rewritten later by TraducirInformes.
std::vector<DataGridColumn> ReportGridColumns(ReportTab tab) {
  std::vector<DataGridColumn> columns;
  for (const ReportColumn& column : ReportColumns(tab)) {
    columns.emplace_back(column.Field, platform::ToQString(column.Title), column.Width);
    columns.back().ReadOnly = true;
  }
  return columns;
}

TMarcoSoluc::SessionEditor& Editor() {
  // A function-local static, so one editor serves every window. It is empty until SetSessionEditor
  // installs one.
  static TMarcoSoluc::SessionEditor editor;
  return editor;
}

}  // namespace

void TMarcoSoluc::SetSessionEditor(SessionEditor editor) { Editor() = std::move(editor); }

void TMarcoSoluc::OpenSessionEditor(int day, int slot) {
  if (const SessionEditor& editor = Editor()) {
    editor(*this, day, slot);
  } else {
    // With no editor installed, the default dialog opens on this window's entity kind and current
    // entity.
    TFormEditarSesion1::Run(this, entities_, currentEntity_, day, slot);
  }
}

// --- The pages and their grids ------------------------------------------------

void TMarcoSoluc::BuildReportPages() {
  // The menus are built first because each grid below copies the actions of its menu.
  BuildReportMenus();
  const QFont font = FontOfRecord(Settings().MainFont);
  for (const ReportTabInfo& info : ReportTabs()) {
    auto* page = findChild<QWidget*>(QLatin1String(info.Page));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* grid = Named<DataGrid>(page, info.Grid);
    layout->addWidget(grid);
    // reportGrids_ is indexed by the tab's enum value, and ReportGrid and TraducirInformes read it
    // the same way.
    reportGrids_[static_cast<std::size_t>(info.Tab)] = grid;

    grid->SetReadOnly(true);
    grid->SetRowSelect(true);
    grid->SetAllowInsert(false);
    grid->SetAllowDelete(false);
    grid->SetTitleColor(ColourOf(kTitleColour));
    grid->SetGridColor(ColourOf(kGridColour));
    grid->SetAlternateRowColor(ColourOf(kAlternateColour));
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setFont(font);
    grid->SetTitleFont(font);
    grid->SetColumns(ReportGridColumns(info.Tab));
    grid->SetTable(ReportTable(info.Tab));
    grid->OnTitleButtonClick = [this, grid](const std::string& field) { DBGridSinColocarTitleButtonClick(grid, field); };
    grid->OnCalcTitleAttributes = [grid](const std::string& field, QColor& color) {
      const dbase::Table* table = grid->Table();
      // The title of the field the report is sorted by is drawn red, and every other title black.
      color = table && IsReportSortField(*table, field) ? QColor(255, 0, 0) : QColor(Qt::black);
    };

    // The teacher-statistics report gets no menu, the unplaced-sessions report its own, and every
    // other report shares the other menu.
    QMenu* menu = info.Tab == ReportTab::SinColocar  ? popupMenuSinColocar_
                  : info.Tab == ReportTab::InfoProf ? nullptr
                                                     : popupMenuOtrosInformes_;
    if (menu) {
      // The actions are added to the grid as well so that their shortcuts act while the grid has
      // the focus.
      grid->addActions(menu->actions());
      grid->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(grid, &QWidget::customContextMenuRequested, this,
              [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }
    // Only reports that list sessions edit on a double-click and follow their current row into the
    // session panel.
    if (ListsSessions(info.Tab)) {
      grid->OnDblClick = [this] { MEditar2Click(); };
      grid->OnEnter = [this] { DBGridInformesEnter(); };
      if (dbase::Table* table = ReportTable(info.Tab)) {
        const ReportTab tab = info.Tab;
        // The listener captures this. Its id is kept so that ReleaseReportTables can remove it
        // from the table.
        const int id = table->AddListener([this, tab](dbase::Table&, const dbase::Notification& notification) {
          if (notification.change == dbase::Change::Scroll || notification.change == dbase::Change::Rows) {
            ReportRowMoved(tab);
          }
        });
        reportListeners_.emplace_back(table, id);
      }
    }
  }
}

void TMarcoSoluc::BuildReportMenus() {
  popupMenuSinColocar_ = Named<QMenu>(this, "PopupMenuSinColocar");
  popupMenuOtrosInformes_ = Named<QMenu>(this, "PopupMenuOtrosInformes");
  for (const RowItem& item : kRowItems) {
    QMenu* menu = item.Menu == std::string_view("PopupMenuSinColocar") ? popupMenuSinColocar_ : popupMenuOtrosInformes_;
    QAction* action = OwnMenuItem(item.Name, item.Caption, item.Handler, item.Use == RowItemUse::Wizard);
    // The keys act while a grid of the menu has the focus.
    action->setShortcut(QKeySequence(item.Key));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    menu->addAction(action);
    // Name-action pairs kept for UpdateReportCommands.
    reportItems_.emplace_back(item.Name, action);
  }
  // Whether each item is enabled is worked out again every time a menu is about to open.
  connect(popupMenuSinColocar_, &QMenu::aboutToShow, this, &TMarcoSoluc::PopupMenuSinColocarPopup);
  connect(popupMenuOtrosInformes_, &QMenu::aboutToShow, this, &TMarcoSoluc::PopupMenuOtrosInformesPopup);
}

void TMarcoSoluc::ReleaseReportTables() {
  // The listeners are removed before the grids let go of their tables.
  for (const auto& [table, id] : reportListeners_) table->RemoveListener(id);
  reportListeners_.clear();
  for (DataGrid* grid : reportGrids_) {
    if (grid) grid->SetTable(nullptr);
  }
}

// Each entry's availability is applied to every action of the same name, so the Copiar, Editar and
// generation items of both menus are set together.
void TMarcoSoluc::UpdateReportCommands() {
  const bool editable = SolutionEditable();
  for (const RowItem& item : kRowItems) {
    bool available = true;
    switch (item.Use) {
      case RowItemUse::Always: break;
      case RowItemUse::Editing: available = editable; break;
      case RowItemUse::Wizard: available = FindWindowLauncher("TFormAsistenteGenerar") != nullptr; break;
    }
    for (const auto& [name, action] : reportItems_) {
      if (name == item.Name) action->setEnabled(available);
    }
  }
}

void TMarcoSoluc::PopupMenuSinColocarPopup() { UpdateReportCommands(); }

void TMarcoSoluc::PopupMenuOtrosInformesPopup() { UpdateReportCommands(); }

std::optional<ReportTab> TMarcoSoluc::ShownReportTab() const {
  const QString page = NameOf(pages_);
  // On the TabOtros page the sub-page names the report, and on any other page the page itself
  // does. A page that is no report gives no tab.
  const QString shown = page == QLatin1String("TabOtros") ? NameOf(otherPages_) : page;
  return ReportTabOfPage(shown.toStdString());
}

dbase::Table* TMarcoSoluc::ShownSessionReport() const {
  const std::optional<ReportTab> tab = ShownReportTab();
  // Null when no report is shown or the shown report does not list sessions.
  return tab && ListsSessions(*tab) ? ReportTable(*tab) : nullptr;
}

void TMarcoSoluc::HideSidePanels() {
  if (MainForm) MainForm->HideInfoPanels();
}

// --- Filling a page ------------------------------------------------------------

void TMarcoSoluc::ReportPageShown() {
  // Does nothing until the pages are built.
  if (!built_) return;
  if (const std::optional<ReportTab> tab = ShownReportTab()) ReportTabShow(*tab);
}

void TMarcoSoluc::QueueReportRefill() {
  // Requests made while a refill is queued are merged into the one already queued.
  if (reportRefillQueued_) return;
  reportRefillQueued_ = true;
  // A run, a change window or a question still open: it may change the
  // timetable again, and the page waits for its end.
  constexpr int kWhileModalMilliseconds = 200;
  // With no modal widget open the timer fires on the next pass of the event loop. While one is
  // open it checks every 200 ms and queues itself again until the widget closes.
  QTimer::singleShot(QApplication::activeModalWidget() ? kWhileModalMilliseconds : 0, this, [this] {
    reportRefillQueued_ = false;
    if (QApplication::activeModalWidget()) {
      QueueReportRefill();
      return;
    }
    ReportPageShown();
  });
}

void TMarcoSoluc::ReportTabShow(ReportTab tab) {
  dbase::Table* table = ReportTable(tab);
  if (!table) return;
  const bool sessions = ListsSessions(tab);
  // The side panels are hidden for reports that list no sessions and for NoProhib.
  if (!sessions || tab == ReportTab::NoProhib) HideSidePanels();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  reportKind_ = InfoOf(tab).Kind;
  // The refill starts the table over at its first row; the row on the
  // session it was on is found again.
  const int32_t shownSession = sessions ? RowSession(table) : -1;
  // ReportFilling at 1 stops the scroll and row notifications of the refill from updating the
  // session panel. One explicit update follows after the refill.
  if (sessions) ReportFilling = 1;
  (void)RunTableWork([&] {
    // The filler is chosen by tab: teacher statistics, teacher availability, room availability,
    // and the session report for every other tab.
    RefillReportTable(*table, [tab](dbase::Table& rows) {
      if (tab == ReportTab::InfoProf) {
        (void)AppendTeacherStatistics(rows);
      } else if (tab == ReportTab::ProfDisp) {
        (void)AppendAvailability(EntityTable::Teachers, rows);
      } else if (tab == ReportTab::AulasDisp) {
        (void)AppendAvailability(EntityTable::Rooms, rows);
      } else {
        (void)AppendSessionReport(tab, rows);
      }
    });
    // The earlier row is found again inside the same table work, after the new rows are in.
    if (shownSession >= 0) GoToSessionRow(*table, shownSession);
  });
  // The titles are translated again after each refill. The wait cursor is restored only after this
  // and after the panel update.
  TraducirInformes();
  if (sessions) {
    ReportFilling = 0;
    DataSourceInformesDataChange();
  }
  QApplication::restoreOverrideCursor();
}

void TMarcoSoluc::ReportRowMoved(ReportTab tab) {
  // Ignores notifications from the table of any report that is not shown.
  if (!built_ || ShownReportTab() != tab) return;
  DataSourceInformesDataChange();
}

void TMarcoSoluc::DataSourceInformesDataChange() {
  if (ReportFilling != 0) return;
  SesionDeInforme();
}

void TMarcoSoluc::SesionDeInforme() {
  if (QWidget* panel = LiveForm(QStringLiteral("FormInfoSesion"))) {
    // labHoras is cleared first. Without a row the panel keeps its last session while the label
    // stays empty.
    if (auto* hours = panel->findChild<QLabel*>(QStringLiteral("labHoras"))) hours->clear();
  }
  const int32_t session = RowSession(ShownSessionReport());
  if (session >= 0) MostrarInfoSesion(session, -1);
}

// --- Titles ----------------------------------------------------------------------

void TMarcoSoluc::DBGridSinColocarTitleButtonClick(DataGrid* grid, const std::string& field) {
  dbase::Table* table = grid->Table();
  if (!table || !grid->OrderByField(field)) return;
  // The key is the table name followed by the field, for example table "T" and field "F" give
  // "TF". It is stored only when OrderByField succeeds.
  ReportSortKey = table->Name() + field;
  // The tables are every window's: each draws its titles anew.
  for (QWidget* form : LiveForms()) {
    if (auto* window = dynamic_cast<TMarcoSoluc*>(form)) {
      for (DataGrid* shown : window->reportGrids_) {
        if (shown && shown->GridModel()) shown->GridModel()->RefreshTitles();
      }
    }
  }
}

void TMarcoSoluc::TraducirInformes() {
  // Slots of searches_: 0 is teachers, 1 groups and 2 rooms.
  const std::pair<int, const MessageKey*> searches[] = {
      {1, &SListaGrup}, {0, &SListaProf}, {2, &SListaAulas}};
  for (const auto& [slot, key] : searches) {
    if (DataLookup* search = searches_[static_cast<std::size_t>(slot)]) {
      search->SetCaption(platform::ToQString(MessageText(*key)));
    }
  }
  for (const ReportTabInfo& info : ReportTabs()) {
    DataGrid* grid = ReportGrid(info.Tab);
    if (!grid) continue;
    std::vector<DataGridColumn> columns = grid->Columns();
    bool changed = false;
    for (const ReportColumn& column : ReportColumns(info.Tab)) {
      for (DataGridColumn& shown : columns) {
        if (shown.Field != column.Field) continue;
        const QString title = platform::ToQString(column.Title);
        // Only ever hidden here.
        const bool visible = shown.Visible && !ReportColumnHidden(info.Tab, column.Field);
        if (shown.Title != title || shown.Visible != visible) {
          shown.Title = title;
          shown.Visible = visible;
          changed = true;
        }
      }
    }
    // Columns are set again only when some title or visibility changed.
    if (changed) grid->SetColumns(std::move(columns));
  }
}

// --- The row commands ----------------------------------------------------------

void TMarcoSoluc::MCopiar1Click() {
  const int32_t session = RowSession(ShownSessionReport());
  if (session < 0) return;
  // The row's session becomes the edited session with no free text, and the report of the recorded
  // kind is repainted so that the row shows its new state.
  EditedSession = session;
  EditedFreeText = -1;
  const SessionStatusTexts texts = TextosSesionActual(session);
  ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  if (const std::optional<ReportTab> tab = ReportTabOfKind(reportKind_)) {
    if (DataGrid* grid = ReportGrid(*tab)) grid->viewport()->update();
  }
}

void TMarcoSoluc::MEditar2Click() {
  const int32_t session = RowSession(ShownSessionReport());
  if (session < 0) return;
  EditedSession = session;
  EditedFreeText = -1;
  // The editor opens with day 0 and slot 0 because the session comes from a report row, not from a
  // cell.
  OpenSessionEditor(0, 0);
  // The row as it is now: the editor may have moved its session.
  MCopiar1Click();
}

void TMarcoSoluc::MPonerGenerarClick() {
  // Works only from the unplaced-sessions page and on that report's current row.
  if (NameOf(pages_) != QLatin1String("TabSinColocar")) return;
  const int32_t session = RowSession(ReportTable(ReportTab::SinColocar));
  if (session < 0) return;
  EditedSession = session;
  StartGenerationRun("PonerEditada");
}

void TMarcoSoluc::MMoverGenerarClick() {
  dbase::Table* report = ShownSessionReport();
  // On the unplaced-sessions report its row is ignored, so the session comes from the timetable
  // cell.
  int32_t session = report == ReportTable(ReportTab::SinColocar) ? -1 : RowSession(report);
  if (session < 0) {
    // No report row: the session of the timetable cell last selected, even
    // from a report page.
    int day = 0, slot = 0, entity = 0;
    if (!currentGrid_ || !currentGrid_->CeldaActual(day, slot, entity)) return;
    // The cell index counts the slots day by day. For example, day 2 and slot 3 with 8 cells a day
    // give 19.
    session = Occupant(GridOf(entities_, entity), day * CellsPerDay() + slot);
  }
  EditedSession = session;
  // EditedSession is set even when the cell holds no session, but a run starts only for a session
  // of 0 or more.
  if (session >= 0) StartGenerationRun("MoverEditada");
}
