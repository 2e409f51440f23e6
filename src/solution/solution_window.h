// The solution window: the frame in which a generated timetable is looked
// at, one teacher's, group's or room's week or every teacher's, group's or
// room's, with the summary of the timetable shown. Up to ten exist at once;
// the main window makes them (OpenSolutionWorkspace), docks the first and
// floats the others, and tells them when the user comes into them
// (FormActivate) or leaves (FormDeactivate).
//
// Pages of the page control "PageControl", each with its grid and view
// (GridMode):
//   TabProfe  "Prof."    DrawGridProf    1 one teacher     TablaProf
//   TabGrupo  "Grupo"    DrawGridGrup    2 one group       TablaGrup
//   TabAula   "Aula"     DrawGridAula    3 one room        TablaAula
//   TabProfes "Profes."  DrawGridProfes  4 all teachers    TablaProf
//   TabGrupos "Grupos"   DrawGridGrupos  5 all groups      TablaGrup
//   TabAulas  "Aulas"    DrawGridAulas   6 all rooms       TablaAula
// then the session reports "Sin colocar", "Colocadas", "Otros informes"
// (with its own page control PageControlOtros: six more lists of sessions
// and the teachers' statistics, the teachers' and the rooms' free hours)
// and "Comentarios", the comments of the solution and of each timetable.
// A report page fills its table from the model each time it is shown
// (solution/rules/report_tables.h); a row of a list of sessions can be
// copied, edited, and placed or moved by the generator.
//
// Each window has its own cursors on the teachers', groups' and rooms'
// working tables (prof.dbf, grup.DBF, aula.DBF), with navigators and a
// search above the one-entity grids: the teacher, group or room shown
// follows its table's current row, so two windows can show two teachers.
// An all-entities page has a row for every row of its table, the "*"
// teacher and room left out.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "shell/hosted_windows.h"
#include "solution/rules/manual_editing.h"
#include "solution/rules/report_tables.h"
#include "solution/rules/timetable_swaps.h"
#include "storage/cell_layout.h"
#include "widgets/form_base.h"

class DataGrid;
class DataLookup;
class DataNavigator;
class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class TimetableGrid;

class TMarcoSoluc : public Form<QWidget>, public SolutionWorkspaceWindow {
  Q_OBJECT

 public:
  // Builds the window, opens its tables and shows the first teacher on the
  // teacher page.
  explicit TMarcoSoluc(QWidget* owner);
  ~TMarcoSoluc() override;

  // --- What the main window asks of it ----------------------------------
  QWidget* Widget() override { return this; }
  // Coming in: sends the focus back to the data window while the data have
  // errors; otherwise rebuilds the session table when the data changed and
  // AutoReorganise asks for it, then refreshes the page shown.
  void FormActivate() override;
  void FormDeactivate() override;
  // The summary of the timetable of the window the summary follows (this
  // one, or another), into the session panel's labHoras.
  void MostrarResumen() override;
  int GridMode() const override { return gridMode_; }

  // The cell commands of the timetable pages (the pop-up menu PopupMenuSol,
  // the main window's solution buttons), on the grid's selected cell; each
  // ends with the summary, and every change is told to the other windows.
  // Copy: the cell's session and free text become the held ones (and are
  // described in the status bar).
  void MCopiarClick() override;
  // Cut: as copy, then the session (its whole ring) or, without one, the
  // free text taken out of the timetable.
  void MQuitarClick() override;
  // Put: the held session (a copied one that is still placed: another of
  // its kind) or free text placed at the cell, the unit held landing on it,
  // through the change window; "Poner desplazadas (&Generar)" starts the
  // generator for the sessions it displaced.
  void MPonerClick() override;
  // Edit (also the grids' double click): the session editor on the cell's
  // session, or on an empty cell on the held session when it is not
  // placed, with the cell's free text, the window's entity table and the
  // cell; then the summary. Nothing off a timetable cell.
  void MEditarClick() override;
  // Fix or mark the cell's session (its ring), every session of the
  // timetable shown, or every placed session of the solution.
  void MFijarClick() override;
  void MFijartodoClick() override;
  void MFijarhorarioClick() override;
  void MMarcarClick() override;
  void MMarcartodoClick() override;
  // The cell layout editor (the launcher "TFormConfCelda") on the layout of
  // the view shown, then the page laid out again from it, whatever the
  // editor's answer: what it wrote at once stands after Cancel too.
  void AbrirConfCelda() override;
  // "Perm&utar": the dialog of the marks on the selected cell's session
  // (or, on an empty cell, the session the search texts name): mark or
  // unmark it, rotate the marked sessions through the change window, or
  // clear the marks.
  void MPermutarClick() override;
  // "&Intercambiar": the exchange dialog preset to the timetable shown,
  // then the exchange of its time slots or teachers through the change
  // window; a teacher exchange fills the data window's lines again.
  void MIntercambiarClick() override;
  // The selection dialog, then the chosen timetables of the window's kind
  // as text on the clipboard, which keeps what it held unless the text is
  // made.
  void CopiarHorariosPortapapeles() override;
  void CopiarTablaHorariosPortapapeles() override;
  // "&Poner (Generar)": the session of the current row of "Sin colocar"
  // placed by the generator ("PonerEditada"); nothing on another page or
  // without a row.
  void MPonerGenerarClick() override;
  // "Mover (&Generar)": the session of the current report row, or without
  // one the session of the current timetable cell, moved by the generator
  // ("MoverEditada"); nothing on an empty cell.
  void MMoverGenerarClick() override;

  // --- The report pages (solution_window_reports.cpp) ----------------------
  // "&Copiar" of a list of sessions (also the main window's "&Copiar" on
  // its page): the session of the current row becomes the held one and is
  // described in the status bar. Nothing without a row.
  void MCopiar1Click() override;
  // "&Editar" (also the double click on a row): the session editor on the
  // current row's session, on day 0 and slot 0, then the copy of the row.
  // Nothing without a row.
  void MEditar2Click() override;
  // The titles of every report column in the current language, the
  // captions of the three searches, and the columns the week and options
  // leave out hidden (never shown again by it: a week that changes closes
  // the windows).
  void TraducirInformes() override;

  // The session editor (TFormEditarSesion1) on the held session
  // (EditedSession) over the window's Entities() and CurrentEntity(), with
  // `day` and `slot` as its cell, shown modally and owned by the window.
  // A test may put another in its place; an empty one brings the editor
  // back.
  using SessionEditor = std::function<void(TMarcoSoluc& window, int day, int slot)>;
  static void SetSessionEditor(SessionEditor editor);
  void OpenSessionEditor(int day, int slot);

  // The OnShow of the eleven report pages (TabSinColocarShow ...
  // TabAulasDispShow): the page's table emptied and filled from the model
  // under ReportFilling, ReportKind set, the titles translated; a list of
  // sessions keeps its cursor on the session it was on, and shows that
  // row's session in the session panel.
  void ReportTabShow(ReportTab tab);
  // The session of the selected row of the list of sessions shown goes to
  // the session panel, whose hours label is emptied first.
  void SesionDeInforme();
  void DBGridInformesEnter() { SesionDeInforme(); }
  // The current row of a list of sessions changed; nothing while a report
  // fills its table.
  void DataSourceInformesDataChange();
  // A click on a report column's title: the table ordered by the field's
  // index (descending for the figures and the hour columns), the title red
  // in every solution window; nothing for a column without an index.
  void DBGridSinColocarTitleButtonClick(DataGrid* grid, const std::string& field);
  // Each time a row menu opens: without a solution, or while the data have
  // errors, only "&Copiar" and the wizard stay enabled.
  void PopupMenuSinColocarPopup();
  void PopupMenuOtrosInformesPopup();
  DataGrid* ReportGrid(ReportTab tab) const { return reportGrids_[static_cast<std::size_t>(tab)]; }
  QMenu* PopupMenuSinColocar() const { return popupMenuSinColocar_; }
  QMenu* PopupMenuOtrosInformes() const { return popupMenuOtrosInformes_; }
  // The report page shown (on "Otros informes", its sub-page); none on a
  // timetable page or the comments.
  std::optional<ReportTab> ShownReportTab() const;
  // The table of the list of sessions shown; none on any other page.
  dbase::Table* ShownSessionReport() const;

  // --- The comments page (solution_window_comments.cpp) ---------------------
  // Shown: the solution's comment and the note of the timetable shown last,
  // the pattern of the timetables the note goes to preset to its
  // abbreviation. The solution's comment reaches the model as it is typed;
  // the note only when the page is left or the data set written.
  void TabComentShow();
  // Left: the note given to every timetable the pattern matches now (a
  // cleared note deleted), when anything on the page was changed.
  void TabComentExit();
  // What the comments page holds, written into the model as leaving it
  // would, the page staying shown.
  void CommitPendingEdits() override;

  dbase::Table& TablaProf() override { return tablaProf_; }
  dbase::Table& TablaGrup() override { return tablaGrup_; }
  dbase::Table& TablaAula() override { return tablaAula_; }

  // --- What other windows read -------------------------------------------
  // The teachers, groups or rooms shown, and the one shown (one-entity
  // pages) or the row last selected (all-entities pages).
  EntityTable Entities() const { return entities_; }
  int32_t CurrentEntity() const { return currentEntity_; }
  // The grid of the timetable page shown last, its layout (one of
  // CellLayouts, where the view keeps its current cell) and the hours of a
  // day it shows.
  TimetableGrid* CurrentGrid() const { return currentGrid_; }
  CellLayoutEntry* CurrentLayout() const { return currentLayout_; }
  int HoursShown() const;
  int GridColumns() const;
  int GridRows() const;
  int HeaderHeight() const;
  // The rows of the all-entities page shown (EntityRowList).
  const std::vector<int32_t>& EntityRowList() const;
  // The report page entered last ("libres", "fijas", "marcadas", ...);
  // empty at first.
  const std::string& ReportKind() const { return reportKind_; }
  // 0 idle, 1 a drag started on a cell, -1 after a double click.
  int DragState = 0;
  // The pop-up menu of the six grids: the main window's commands where they
  // are the same, and the window's own "Mover (&Generar)" and "&Asistente
  // (Generar)". Its shortcuts act while a grid has the focus.
  QMenu* PopupMenuSol() const { return popupMenuSol_; }
  // An item of the menu, or of the report rows' menus, by its name
  // (MCopiar, MCopiar1, ...): the main window's shared action for a shared
  // command; null for none.
  QAction* PopupMenuItem(std::string_view name) const {
    for (const auto* items : {&popupItems_, &reportItems_}) {
      for (const auto& [itemName, action] : *items) {
        if (itemName == name) return action;
      }
    }
    return nullptr;
  }
  // Each time the menu opens: without a solution, or while the data have
  // errors, only copy and the wizard stay enabled.
  void PopupMenuSolPopup();

  QTabWidget* PageControl() const { return pages_; }
  QTabWidget* PageControlOtros() const { return otherPages_; }
  TimetableGrid* GridOfMode(int gridMode) const;
  // The GridMode of the page shown; 0 on a report or the comments page.
  int ShownGridMode() const;

  // --- Handlers ------------------------------------------------------------
  // The page shown decides GridMode, layout, grid and entity table; an
  // all-entities page rebuilds its rows; the main window's solution buttons
  // follow the page.
  void PageControlChange();
  // The focus came into the page control from elsewhere.
  void PageControlEnter();
  void PageControlOtrosChange();
  void PageControlOtrosEnter();
  // The shown teacher, group or room follows the table's current row.
  void DataSourceProfDataChange() { FollowTable(EntityTable::Teachers, true); }
  void DataSourceGrupDataChange() { FollowTable(EntityTable::Groups, true); }
  void DataSourceAulaDataChange() { FollowTable(EntityTable::Rooms, true); }
  // The session panel (made and docked in the main window's PanelInfo the
  // first time) for a session or free text (-1 none), with this window's
  // entity table and current cell; the other side panels hidden. On the
  // comments page and the pages of teachers' figures, and with no session
  // on a page of all teachers, groups or rooms or a report, the panel is
  // hidden instead.
  void MostrarInfoSesion(int32_t session, int32_t freeText);
  // The selected cell of the timetable page shown; false on another page
  // or on no timetable cell.
  bool CeldaActual(int& day, int& slot, int& entity) const;
  // A press on a cell of the current grid: a drag starts with what the cell
  // holds (the drag cursor when it holds something). The release on
  // another cell moves it there through the placement transaction, and a
  // refused move leaves everything where it was.
  void DrawGridMouseDown(bool left);
  void DrawGridMouseUp(bool onCell);
  // Activation ends a drag, unless the left button that started it is
  // still held.
  void ForgetDragUnlessHeld();
  // The held session's or free text's description in the main window's
  // status bar and the session panel.
  static void ShowSessionTexts(const std::string& statusLine, const std::string& panelLine);
  // The texts of the held session, else of the held free text.
  void ShowHeldTexts();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildSinglePage(QWidget* page, EntityTable kind);
  void BuildReportPages();
  void BuildReportMenus();
  void BuildCommentPage();
  void ReleaseReportTables();
  // A report page or sub-page became the one shown.
  void ReportPageShown();
  // The timetable changed: the report page shown is filled again once the
  // command is over (no modal window left open, so not at every step of a
  // run).
  void QueueReportRefill();
  void ReportRowMoved(ReportTab tab);
  // The report row commands enabled as the solution and the data allow.
  void UpdateReportCommands();
  // Every side panel hidden: the session panel and the data window's.
  void HideSidePanels();
  void CommentTyped();
  void NoteTyped();
  void StoreComments();
  void ConnectGrid(TimetableGrid* grid);
  void OpenTables();
  dbase::Table& TableOf(EntityTable kind);
  // The table's row became another (its navigator, its search, a refresh,
  // the main window's "Sincro"): the shown entity follows; `focus` brings
  // the focus to the page unless "Sincro" moved the table.
  void FollowTable(EntityTable kind, bool focus);
  void Heard(EntityTable kind, const dbase::Notification& notification);
  void SearchTable(EntityTable kind);
  // Rows and layout of the page shown again, after the data set changed.
  void ReconfigureShownPage();
  // Sends the focus to the data window while the data have errors; true
  // when it did.
  bool HandFocusToDataWhileErrors();
  // Rebuilds the session table when AutoReorganise asks for it.
  void ReorganiseOnDemand();
  void ShowSolutionButtons();
  // The pop-up menu, its items and their shortcuts on the grids.
  void BuildPopupMenu();
  // An item of the window's own that runs the handler or the generation
  // wizard (without either it does nothing and is kept disabled).
  QAction* OwnMenuItem(const char* name, const char* caption, void (TMarcoSoluc::*handler)(), bool wizard);
  // Which editing commands can act: a solution without data errors.
  void UpdateEditingCommands();
  // After a change of the timetable: every window repaints, the summary.
  void TimetableEdited();
  // After an exchange or a rotation: the generator for the sessions it
  // displaced when asked, the free texts tidied, the windows repainted.
  void AfterExchange(const SwapOutcome& outcome);
  void CopyTimetables(bool table);
  // A fix or mark command: `rule` acts on the selected cell, then
  // TimetableEdited; nothing off a timetable cell.
  void EditSelectedCell(void (*rule)(EntityTable table, int32_t entity, int day, int slot));
  // The cell selected by a click or a key: the summary and the session panel.
  void CellTouched();
  bool IsOwnFocus(QWidget* widget) const;
  void FocusChanged(QWidget* old, QWidget* now);

  QTabWidget* pages_ = nullptr;
  QTabWidget* otherPages_ = nullptr;
  std::array<TimetableGrid*, 7> grids_{};  // by GridMode; [0] unused
  std::array<DataNavigator*, 3> navigators_{};
  std::array<DataLookup*, 3> searches_{};
  QMenu* popupMenuSol_ = nullptr;
  std::array<DataGrid*, ReportTabCount> reportGrids_{};
  QMenu* popupMenuSinColocar_ = nullptr;
  QMenu* popupMenuOtrosInformes_ = nullptr;
  // The row menus' items by their names (MCopiar1, ...).
  std::vector<std::pair<std::string, QAction*>> reportItems_;
  // The listeners on the lists of sessions (table, id).
  std::vector<std::pair<dbase::Table*, int>> reportListeners_;
  QPlainTextEdit* memoComent_ = nullptr;
  QPlainTextEdit* memoComentIndiv_ = nullptr;
  QLineEdit* edAplicar_ = nullptr;
  // The menu's items by their names (MCopiar, ...), shared or own.
  std::vector<std::pair<std::string, QAction*>> popupItems_;
  DragSource dragSource_;

  dbase::Table tablaProf_{"TablaProf"};
  dbase::Table tablaGrup_{"TablaGrup"};
  dbase::Table tablaAula_{"TablaAula"};
  std::array<int, 3> listeners_{-1, -1, -1};

  EntityTable entities_ = EntityTable::Teachers;
  int32_t currentEntity_ = 0;
  int gridMode_ = 1;
  TimetableGrid* currentGrid_ = nullptr;
  CellLayoutEntry* currentLayout_ = nullptr;
  std::string reportKind_;

  bool built_ = false;      // the constructor has run
  bool following_ = false;  // FollowTable is moving the table
  int editableShown_ = -1;  // what the editing commands last followed
  bool quiet_ = false;      // the window moves its own tables: not heard
  int changingPage_ = 0;
  bool showingComment_ = false;  // the page fills its memos: nothing typed
  bool commentShown_ = false;    // the comments page is shown and not yet left
  bool commentEdited_ = false;   // a memo or the pattern was changed since
  bool reportRefillQueued_ = false;  // a refill of the report page shown waits
};
