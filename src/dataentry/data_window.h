// The data window (TMarcoDatos): the school's data in eleven pages of grids
// above the error list, docked into the main window. Each page shows one
// working table of the data module; the window loads them from the model
// when it is made and commits each back when the user leaves its page, when
// the window is left for a solution window or closes, and whenever the
// generator or the reorganisation needs the model whole (its table work is
// DataWindowCycle's, in the rules).
//
// Implementation: data_window.cpp (the components and the pages),
// data_window_events.cpp (the form's and the page control's events and what
// the main window asks of it), subject_names_tab.cpp and
// subject_lines_tab.cpp (those two pages' own components and events),
// entity_tabs.cpp (the teachers, groups and rooms),
// teacher_subjects_tab.cpp, connections_tab.cpp, department_tab.cpp,
// comments_tab.cpp, error_list.cpp, side_panels.cpp (the panels beside
// the pages) and preference_summary_tab.cpp.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/preference_editor.h"
#include "dataentry/rules/data_window_cycle.h"
#include "shell/find_dialog.h"
#include "shell/hosted_windows.h"
#include "widgets/data_grid_model.h"
#include "widgets/form_base.h"
#include "widgets/typed_text.h"

class DataEdit;
class DataGrid;
class LookupEdit;
class PgaTableModel;
class PreferenceEditor;
class QTableWidget;
class TFormColorNomAsg;
class TFormDistriConex;
class DataLookup;
class DataLookupEdit;
class DataNavigator;
class PageControl;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QPoint;
class QTableView;
class QToolButton;

class TMarcoDatos : public Form<QWidget>, public DataWorkspaceWindow, public DataWindowCycle {
 public:
  // Made on the data module's tables: loaded from the model, or committed
  // into it when the main window's Tag says an import has just filled
  // them. Without `createTables` only the components are made (the
  // language file's look at the form).
  explicit TMarcoDatos(QWidget* owner, bool createTables = true);
  ~TMarcoDatos() override;

  // --- What the main window asks (DataWorkspaceWindow).
  QWidget* Widget() override { return this; }
  void FormActivate() override;
  void FormDeactivate() override;
  void GuardarTodo() override;
  void CommitPendingEdits() override;
  int ComprobarDatos() override;
  void Renumerar() override;
  // asig.dbf filled again from the model (a generation run's, the record
  // hooks').
  void CargarAsig() override;
  // "B&uscar": the find dialog shown (made the first time, with the main
  // window as its owner), captioned after the current column.
  void MBuscarClick() override;

  // --- The edit commands (edit_commands.cpp): the pop-up menu PopupMenu1
  // of every data grid, whose items are the main window's commands, so
  // that each command has one state on the pop-up, the menu and the tool
  // button.
  void MCortarClick() override { CutRows(); }
  void MCopiarClick() override { CopyRows(); }
  void MPegarClick() override { PasteRows(); }
  void MBorrarClick() override { DeleteRows(); }
  void MInsertarClick() override { InsertLine(); }
  void MSuprimirLineaClick() override;
  void MRecuperarLineaClick() override;
  void MDuplicarLineaClick() override;
  void MFiltroClick() override { FilterLines(); }
  void MReplicarLineaProfesClick() { ReplicateLine(1); }
  void MReplicarLineaGruposClick() { ReplicateLine(2); }
  // The selected rows of the page's grid into the clipboard table, and out
  // of their table (cut); then the paste is offered.
  void CutRows();
  void CopyRows();
  // The clipboard's rows beside the current row, each in a record of its
  // own; nothing when the clipboard holds rows of another table.
  void PasteRows();
  // The selected rows deleted.
  void DeleteRows();
  // A new row beside the current one.
  void InsertLine();
  // The current row into the clipboard table and deleted; with `ask` a
  // subject name in use only after the user agrees. False when nothing was
  // deleted.
  bool DeleteLine(int ask);
  // The row last deleted brought back beside the current row, as a new
  // record each time; false when nothing came back.
  bool RecoverLine();
  // A copy of the current line for every other teacher (1) or group (2).
  void ReplicateLine(int mode);
  // The filter dialog of the subject lines, then "Filtro activado" or
  // "Filtro desactivado".
  void FilterLines();
  // Every edit command disabled; the pages enable what they offer.
  void ActualizarMenus();
  QMenu* PopupMenu1() const { return popupMenu1_; }
  QToolButton* DBGridAsigIButton() const { return dbGridAsigIButton_; }

  // --- Pages and components.
  QWidget* TabOf(DataPage page) const { return tabs_[static_cast<std::size_t>(page)]; }
  PageControl* Pages() const { return pageControl_; }
  QSplitter* SplitErrores() const { return splitErrores_; }
  DataGrid* GridErrores() const { return gridErrores_; }
  QPlainTextEdit* MemoComent() const { return memoComent_; }
  // The grid of the current page; none on the pages without one.
  DataGrid* ActiveGrid = nullptr;
  // The window has been translated and captioned once.
  bool CaptionsApplied = false;
  // The subject catalogue that the converters leave in the exchange folder
  // (MatIB.dbf), open while there is one.
  std::unique_ptr<dbase::Table> MatIBTable;

  // The page control's events (the user changes the page).
  void PageControlChanging(DataPage leaving) override;
  DataPage PageControlChange(DataPage entered) override;
  // The focus comes into the workspace: the page's side panel and its show,
  // the texts, the commands of the page; and leaves it: the find dialog
  // hidden, the sessions to be reorganised after an edit.
  void PageControlEnter();
  void PageControlExit();
  // The error list takes the focus only while it lists errors.
  void ErrorListState();
  // The page became the current one (the user's or the program's doing).
  void TabShow(DataPage page);
  // The texts of the lists, the search dialogs, the grids' titles and the
  // lines' field labels, looked up anew; the general parameters that hide
  // optional pages and columns, and lock the names (captions.cpp).
  void PonerTextos() override;
  // The label of a field of the subject lines (what the lists and the
  // filter name it by); empty for a field without one.
  QString LineFieldLabel(std::string_view field) const;
  // The line columns that a data set without alternative rooms or flexible
  // connections does not use, hidden.
  void HideUnusedLineColumns();

  // What the record hooks ask.
  std::string LFlexText() const override;

  // --- What every grid of the pages shares (data_window_grids.cpp).
  // The title of the column the page's grid is ordered by is red.
  void DBGridCalcTitleAttributes(const std::string& field, QColor& color) const;
  // A click on a title orders the page's table by the column
  // (OrderByTitle), its line titles rebuilt.
  void DBGridTitleButtonClick(const std::string& field);
  // Rows selected with the mouse by the program's own rules: Ctrl adds or
  // takes the row, Shift selects the range by N, a plain left click clears;
  // never in the line views of the entity and connection pages. The
  // selection commands follow.
  void DBGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // After a key the selection commands follow the selection.
  void DBGridKeyUp();
  // Selected rows blue with white text; ASIG in its subject's colours,
  // NCON and NCONFLEX in their connection's.
  void DBGridCalcCellColors(const std::string& field, const dbase::RecordView& row, bool highlight, bool focused,
                            QColor& background, QColor& text) const;
  // The find dialog's caption names the current column of the page's grid.
  void UpdateSearchCaption();
  // The current cell moved: the find dialog's caption, the preference
  // editor follows the current line (its room the AULA column chosen), and
  // the lines' cell rules apply.
  void DBGridCellChanged(const DataGrid& grid);
  // The find dialog, once made.
  TFormBuscar* FormBuscar() const { return formBuscar_; }

  // --- The teachers, groups and rooms pages (entity_tabs.cpp).
  // The page of the entity was shown (TabProfesShow, TabGruposShow,
  // TabAulasShow).
  void TabEntityShow(::EntityTable kind);
  // "Ordenar por:" of the entity's page (BOrdenarProfClick,
  // BOrdenarGruposClick, BOrdenarAulasClick).
  void BOrdenarClick(::EntityTable kind, int tag);
  // "Añadir ... (desde plantilla)" (BAnadirProfesClick, BAnadirGrupoClick,
  // BAnadirAulasClick): the add dialog of the planning tools, then the
  // rows it added committed.
  void BAnadirClick(::EntityTable kind);
  // The list of the current teacher's subjects (LBAsigProf).
  void ListarAsigProf();
  // The line grid of the entity's page.
  DataGrid* LineGridOf(::EntityTable kind) const;

  // --- The teachers' subjects, connections and comment pages.
  void TabAsigProfShow();
  void TabConexShow();
  void TabComentShow();

  // --- The department lines page (department_tab.cpp).
  void TabDepartShow();
  // "Activar todas" / "Desactivar todas".
  void BMarcarDepartClick();
  void BDesmarcarDepartClick();
  // "Crear Asignaturas desde aquí".
  void BCrearAsignaturasClick();
  // "Reconstruir líneas desde Asignaturas".
  void BReconstruirDepartClick();
  // "Exportar hacia DizuzeZid", "Importar desde DizuzeZid".
  void BExportarDepartClick();
  void BImportarDepartClick();
  // "&Enviar selección a Departamentos": the subject lines selected in the
  // line grid shown, sent to the department chosen in "Buscar
  // departamento".
  void MEnviaraDepartClick() override;
  // The command is available while a line grid has selected rows.
  void UpdateSendCommand();
  DataGrid* GridAsigDepart() const { return gridAsigDepart_; }
  // How the exchange buttons choose a folder: Qt's folder dialog under the
  // caption. Tests put their own in place; nullptr brings the dialog back.
  static void SetFolderChooser(FolderChooser chooser);

  // --- The side panels (side_panels.cpp): one at a time in the main
  // window's PanelInfo, each made once.
  // The preference editor for the page shown (teachers, groups, rooms,
  // subject lines, cross table), hidden on the others.
  void MostrarPref() override;
  // The subject colour panel on the subject-names page, with the current
  // name's colours; hidden on the others.
  void MostrarColorNomAsg();
  // The connection distribution panel on the connections page, with the
  // current connection; hidden on the others.
  void MostrarDistriConex();
  // The editor fed and drawn again, while it is shown and neither the hooks
  // nor the refresh are held.
  void RefreshPrefPanel() override;
  // The editor's slots for the page shown, and its visibility as the row
  // asks; a text typed into it first reaches the record it was typed for.
  void CargarPref();
  // The editor fed again when the row the page stands on (or the record
  // it names) is no longer the one the editor shows, whatever moved it;
  // checked once the events under way are done.
  void FollowCurrentRow();
  // The connection distribution panel built its connection afresh: the
  // line columns, the label "Flexible" and the connection's lines again.
  void ConnectionRedistributed();
  void RepaintConnectionLines();
  // The panels while they exist.
  PreferenceEditor* FormPref() const;
  TFormColorNomAsg* FormColorNomAsg() const;
  TFormDistriConex* FormDistriConex() const;

  // --- The preference summary (preference_summary_tab.cpp).
  void TabResPrefShow();
  // A button of "Preferencias de:" (Tag 1 lines, 2 groups, 3 teachers, 4
  // rooms): the counts over what the four patterns match.
  void BResPrefClick(int tag);
  QTableWidget* SGResPref() const { return sgResPref_; }
  // What SGResPref shows, for its report: its hidden columns of no width.
  std::optional<StringGridView> PreferenceSummary() override;

  // --- The cross table "Pr/Gr/As" (cross_table_tab.cpp); its cells and the
  // model edits are Pga's (DataWindowCycle).
  void TabPGAShow();
  // The table laid out again for the kinds chosen.
  void MontarTablaPGA();
  // The panel shows the cell's line (an empty cell: its axes' entities);
  // the cell commands follow; the preference editor shows the line.
  void OvcTablePGAActiveCellChanged(int row, int column);
  // The panel written into the cell's line; an empty cell with a third
  // entity chosen gets a new line first.
  void OvcTablePGADoneEdit(int row, int column);
  void OtraLineaPGA(int row, int column);
  // "&Otra Asig." and "&Nueva Asig." on the remembered cell.
  void BOtraAsigClick();
  void BNuevaAsigClick();
  // "En Filas" and "En Columnas" (Tag 1 teachers, 2 groups, 3 subject
  // names); the kind of the other axis is refused.
  void BFilasPGAClick(int tag);
  void BColumPGAClick(int tag);
  // The press and release of the mouse on the table, at a point of its
  // viewport: a line dragged to another cell.
  void OvcTablePGAMouseDown(QPoint at);
  void OvcTablePGAMouseUp(QPoint at);
  // The commands of PopupMenu2 on the remembered cell.
  void PgaCutLine();
  void PgaCopyLine();
  void PgaPasteLine();
  void PgaDeleteLine();
  QTableView* OvcTablePGA() const;
  QMenu* PopupMenu2() const;
  // What the table shows, for its report, once it was laid out.
  std::optional<CrossTableView> CrossTable() override;

  // --- The error list (error_list.cpp): a double click opens the page, the
  // row and the column of the faulty record.
  void gridErroresDblClick();
  void ShowFirstFinding() override;
  // --- The subject-names page (subject_names_tab.cpp).
  void TabNomAsgShow();
  void TabNomAsgExit();
  // A level or course chosen in the lists of the names (DENIVEL, DECURSO)
  // or of the teachers' subjects (NIVEL, CURSO) fills the other half.
  void wwDBLookupComboDlgNivCurNivCloseUp(dbase::Table* fillTable, bool chosen);
  void wwDBLookupComboDlgNivCurCurCloseUp(dbase::Table* fillTable, bool chosen);
  void wwDBLookupComboDlgNivCurNiv2CloseUp(dbase::Table* fillTable, bool chosen);
  void wwDBLookupComboDlgNivCurCur2CloseUp(dbase::Table* fillTable, bool chosen);

  // --- The subject-lines page (subject_lines_tab.cpp).
  void TabAsigShow();
  void DBGridAsigEnter();
  void DBGridAsigExit();
  // The quick-filter boxes' texts taken and applied.
  void CBFiltroChange();
  QFrame* Draw3D8() const { return draw3D8_; }
  // The subject lookup of a line (wwDBLookupComboDlgNomAsg) entered: with
  // the converters' catalogue (MatIB.dbf) in the exchange folder, the
  // catalogue's subjects of the level and course of the line's group, else
  // the names that are activities; "Todo" and "Niv<-->NivCur" only with a
  // group.
  void wwDBLookupComboDlgNomAsgEnter(DataLookup& lookup);
  // "Todo": every row of the list.
  void wwDBLookupComboDlgNomAsgUserButton1Click(DataLookup& lookup);
  // "Niv<-->NivCur": the subjects of the level for any course or for this
  // one, then of exactly this course, and so on.
  void wwDBLookupComboDlgNomAsgUserButton2Click(DataLookup& lookup);
  // The subject lookup of a department line: the catalogue's subjects of
  // the line's level and course.
  void wwDBLookupComboDlgNomAsg2Enter(DataLookup& lookup);
  void LinesChecked(bool lineErrors) override;

 protected:
  // FormClose: the page is finished before the window goes.
  void closeEvent(QCloseEvent* event) override;
  // The page shown shows itself again, as the window does.
  void showEvent(QShowEvent* event) override;
  void ResetErrorsTable() override;
  void LayoutErrorsPanel() override;
  void RepaintErrors() override;
  void ShowPage(DataPage page) override;
  bool TakeCommentText(std::string& text) override;
  void ShowComment(const std::string& text) override;
  void TakePreferenceText() override;
  std::vector<dbase::Table*> SolutionTables(::EntityTable kind) override;
  bool FloatingSolutionWindowOpen() const override;
  void FollowInSolutionWindow(::EntityTable kind, const std::string& abbrev) override;
  // The panel of the entity's row: a pseudo-row ("*") edits nothing and has
  // no preferences; the teacher's subjects listed.
  void EntityRowShown(::EntityTable kind) override;
  void ConnectionsLoaded(bool rows) override;
  void ShowTeacherSubjectsTab() override;
  void ShowDepartmentTotals(const DepartmentTotals& totals) override;
  std::string SelectedField() const override;

 private:
  void BuildComponents();
  void BuildGrids();
  void BuildPopupMenu();
  // The items of the pop-up menu that are not the main window's, after the
  // commands' states.
  void PopupMenu1Popup();
  // A command's state, on the pop-up, the main menu and the tool button.
  void SetCommand(const char* name, bool available);
  // The filter dialog's button and the quick-filter bar after the criteria.
  void ShowFilterState();
  // The handlers every page's grid shares hung on its events.
  void ConnectGridHandlers();
  // Cut, copy, delete and "send to the departments" follow whether rows
  // are selected.
  void SelectionCommands(bool rowsSelected);
  void BuildSubjectNamesTab();
  void BuildSubjectLinesTab();
  void BuildDepartmentTab();
  // The department grid's own events (its cell changes beside those every
  // grid has).
  void DBGridAsigDepartCellChanged();
  void DBGridAsigDepartEnter();
  void DBGridAsigDepartExit();
  // The line grids: those whose selection can be sent to a department.
  bool IsLineGrid(const DataGrid* grid) const;
  std::optional<std::string> ChooseFolder(const std::string& caption);
  DataLookup* MakeLookup(const char* name, dbase::Table* table, const char* field,
                         std::vector<std::pair<const char*, const char*>> columns, const std::string& caption);
  // The quick-filter boxes show QuickFilter, with the values to choose.
  void ShowQuickFilter(bool refill);
  void ShowQuickFilterBar();
  // The subject lookup lists `table` (the names or the catalogue).
  void ListSubjectsFrom(DataLookup& lookup, dbase::Table* table);
  // With the catalogue in the exchange folder the lookup lists the names,
  // whole; true when the catalogue, open and not empty, can be offered.
  bool CatalogueReady(DataLookup& lookup);
  // The catalogue's subjects of the level and course, or without them the
  // names that are activities.
  void OfferSubjectsOf(DataLookup& lookup, const std::string& level, const std::string& course);
  DataGrid* AddLineGrid(QWidget* page, const char* name, bool entityTitles);
  void FormCreate(bool afterImport);
  DataPage PageOf(const QWidget* tab) const;
  void PageChanging(QWidget* leaving);
  void PageShown(QWidget* page);
  void PageChanged(QWidget* page);
  // The titles of PROF, GRUP and AULA0 of the line grid shown, after the
  // field its page orders the lines by.
  void SortTitles(DataPage page);

  // The edit panel of an entity page and what it holds.
  struct EntityPanel {
    QWidget* Panel = nullptr;
    DataNavigator* Navigator = nullptr;
    DataEdit* Abbrev = nullptr;
    DataEdit* Number = nullptr;
    // Every edit of the panel, the abbreviation's and the number's too.
    std::vector<QWidget*> Edits;
    QButtonGroup* Order = nullptr;
    QPushButton* Add = nullptr;
  };
  EntityPanel& PanelOf(::EntityTable kind) { return entityPanels_[static_cast<std::size_t>(kind)]; }
  void BuildEntityPanels();
  void BuildEntityPanel(::EntityTable kind);
  void BuildConnectionPanel();
  void BuildTeacherSubjectLookups();
  void ConnectComment();
  // The tables whose rows the pages follow, heard and no longer heard.
  void ListenToTables();
  void StopListening();
  void EntityTableHeard(::EntityTable kind, const dbase::Notification& notification);
  // The panel's edits after its row and the general parameters.
  void RefreshEntityPanel(::EntityTable kind);
  // A department typed for a teacher joins the departments.
  void RegisterDepartment();
  void NavigatorClicked(::EntityTable kind, int button);
  void SearchTeacher();
  void SearchConnection();
  // The entity panels after the general parameters (names locked, the
  // teachers' subjects in use, add dialogs present).
  void ApplyEntityParameters();
  void ShowConnectionKind();
  void CommentTyped();
  // The side panel of the page docked, the others hidden.
  void ShowSidePanel(DataPage page);
  // Every side panel hidden (this window's and the session panel), but
  // `keep`.
  static void HideSidePanels(const QWidget* keep = nullptr);
  // Made and docked into PanelInfo the first time; nullptr without a main
  // window to dock into (or an editor to make).
  PreferenceEditor* EnsurePrefEditor();
  // A line grid of an entity page or the connections page takes or loses
  // the focus.
  void LineGridEnter();
  void LineGridExit();
  // The focus into an entity page's edit panel: no filter there, and the
  // page's tables made the window's when no grid is.
  void Draw3D1Enter();
  // The handlers that follow the focus (the edit panels, the cross table's
  // panel).
  void WatchFocus();
  void BuildPreferenceSummaryTab();
  void BuildCrossTableTab();
  void ShowPgaTable();
  // A cell command of the cross table on the remembered cell: the data set
  // edited when it changed a line, the cell shown again.
  void PgaCellCommand(bool (PgaCrossTable::*command)(int, int));
  // The cut, copy, paste and delete commands after the remembered cell.
  void PgaCommandStates();
  // A panel editor took or lost the focus.
  void EditValoresPGAEnter();
  void EditValoresPGAExit(QWidget* editor);
  // What the panel holds; nothing after the message for a character the
  // data set cannot keep.
  std::optional<std::string> PgaThirdSelectorText() const;
  std::optional<PgaPanelValues> PgaPanel() const;
  PgaCell PgaCellAt(QPoint at) const;

  QSplitter* splitErrores_ = nullptr;
  PageControl* pageControl_ = nullptr;
  std::array<QWidget*, DataPageCount> tabs_{};
  DataGrid* gridErrores_ = nullptr;
  DataGrid* gridNomAsg_ = nullptr;
  DataGrid* gridAsigProf_ = nullptr;
  DataGrid* gridAsigGrup_ = nullptr;
  DataGrid* gridAsigAula_ = nullptr;
  DataGrid* gridAsigDepart_ = nullptr;
  DataGrid* gridAsig_ = nullptr;
  DataGrid* gridAsigDeProf_ = nullptr;
  DataGrid* gridConex_ = nullptr;
  QFrame* draw3D8_ = nullptr;
  // CBAsigFiltro, CBGrupFiltro, CBProfFiltro, CBAulaFiltro, CBConexFiltro.
  std::array<QComboBox*, 5> cbFiltro_{};
  DataLookup* nomActivLookup_ = nullptr;
  // The group, level and course the subject lookup offers the subjects of.
  std::string lookupGroup_;
  std::string lookupLevel_;
  std::string lookupCourse_;
  // The designed list columns of a subject lookup while it lists the
  // catalogue.
  std::map<const DataLookup*, std::vector<DataGridColumn>> namesColumns_;
  QLabel* comentarios_ = nullptr;
  QPlainTextEdit* memoComent_ = nullptr;
  std::array<EntityPanel, 3> entityPanels_{};
  DataLookupEdit* departProf_ = nullptr;
  QListWidget* lbAsigProf_ = nullptr;
  DataLookup* searchProf_ = nullptr;
  DataLookup* profesLookup_ = nullptr;
  DataLookup* departLookup_ = nullptr;
  DataLookup* tutorLookup_ = nullptr;
  DataLookup* searchConex_ = nullptr;
  DataLookup* searchDepart_ = nullptr;
  DataNavigator* departNavigator_ = nullptr;
  DataGrid* gridProfesDepart_ = nullptr;
  // The values of "Departamento:", "Nº de profesores:" and "Total horas:".
  QLabel* departName_ = nullptr;
  QLabel* departTeachers_ = nullptr;
  QLabel* departHours_ = nullptr;
  DataNavigator* conexNavigator_ = nullptr;
  QLabel* lFlex_ = nullptr;
  // The side panels, freed with the window or by the main window.
  PreferenceEditor* prefEditor_ = nullptr;
  QPointer<QWidget> prefWidget_;
  QPointer<TFormColorNomAsg> colourPanel_;
  QPointer<TFormDistriConex> connectionPanel_;
  // The summary's pattern boxes (subject, group, teacher, room) and grid.
  std::array<LookupEdit*, 4> summaryPatterns_{};
  QTableWidget* sgResPref_ = nullptr;
  // The cross table and its panel.
  QTableView* ovcTablePGA_ = nullptr;
  PgaTableModel* pgaModel_ = nullptr;
  QMenu* popupMenu2_ = nullptr;
  QButtonGroup* pgaRows_ = nullptr;
  QButtonGroup* pgaColumns_ = nullptr;
  LookupEdit* pgaSubject_ = nullptr;
  LookupEdit* pgaTeacher_ = nullptr;
  LookupEdit* pgaGroup_ = nullptr;
  LookupEdit* pgaRoom_ = nullptr;
  LookupEdit* pgaActivity_ = nullptr;
  QLineEdit* pgaStudents_ = nullptr;
  QLineEdit* pgaHours_ = nullptr;
  QLineEdit* pgaSessions_ = nullptr;
  QLineEdit* pgaBuilding_ = nullptr;
  QComboBox* pgaType_ = nullptr;
  QLineEdit* pgaConnection_ = nullptr;
  QLineEdit* pgaFlexible_ = nullptr;
  QComboBox* pgaLevel_ = nullptr;
  QLineEdit* pgaConnected_ = nullptr;
  std::vector<QWidget*> pgaEditors_;
  // The panel's edits held to a field's rule: the field and the edit's
  // title in the rule's messages.
  std::map<const QLineEdit*, std::pair<std::string, std::string>> pgaRules_;
  std::map<std::string, QString, std::less<>> lineFieldLabels_;
  // The third entity chosen for a new line of an empty cell.
  std::string pgaEditBuffer_;
  // A panel editor had the focus: the next release on the table only ends
  // this, and no press starts a drag meanwhile.
  bool pgaPanelEditing_ = false;
  bool pgaDragging_ = false;
  PgaCell pgaDragStart_;
  bool pgaLayingOut_ = false;
  bool pgaFilling_ = false;
  // While the panel writes its line: a message it shows takes the focus
  // from the edit, which must not write the line a second time.
  bool pgaWriting_ = false;
  bool pgaTableLaid_ = false;
  std::vector<std::pair<dbase::Table*, int>> listeners_;
  // A check of the editor's row is due (FollowCurrentRow).
  bool followDue_ = false;
  void CheckShownRow();
  QPointer<TFormBuscar> formBuscar_;
  QMenu* popupMenu1_ = nullptr;
  QMenu* replicarLinea_ = nullptr;
  QToolButton* dbGridAsigIButton_ = nullptr;
  // The memo is being filled from the model, not typed into.
  bool showingComment_ = false;
  // A page change of the user's is under way: pages the program would show
  // meanwhile are not shown (the user's choice stands).
  bool changing_ = false;
};
