// The data window's tables and the timetable model kept in step: the load
// of every working table from the model when the window is made, the commit
// of each table back into it (the finishing pass of the page the user
// leaves, the full commit before a generation), the whole data check and
// the renumbering of a table in its shown order.
//
// DataWindowCycle is the data window without its widgets: it knows the
// pages by name and the data module's tables, and leaves to the window
// what only the window can do (the error pane, the comment memo, the
// solution windows' tables, the page shown) through the virtual members
// below. Every step that may fail on a table throws dbase::DbError; the
// window's handlers catch it.
//
// A row of a working table names its model record in ID and shows its
// number in N; a row whose ID is not a record of the table (the "*" rows, a
// foreign row) is never committed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataentry/rules/cross_table.h"
#include "dataentry/rules/data_window_tables.h"
#include "dataentry/rules/department_exchange.h"
#include "dataentry/rules/department_lines.h"
#include "dataentry/rules/line_entry.h"
#include "dataentry/rules/preference_feed.h"
#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "platform/filter_criteria.h"
#include "storage/data_entry_workspace.h"

class TDataMod;
class LineKeyLookups;

// The pages of the data window, in their order on its page control.
enum class DataPage {
  TabNomAsg,
  TabProfes,
  TabGrupos,
  TabAulas,
  TabDepart,
  TabPGA,
  TabAsig,
  TabAsigProf,
  TabConex,
  TabResPref,
  TabComent,
};
inline constexpr int DataPageCount = 11;
// The page's name, as its component is named.
const char* DataPageName(DataPage page);

// The field each grid is ordered by: 0 subject names, 1 teachers'
// subjects, 2 subject lines (their tab and the cross table), 3 to 5 the
// lines of the teachers, groups and rooms tabs, 6 the lines of the
// connections tab, 7 the department lines. The title clicks of the grids
// write them; the commits and the engine's checks read them.
extern std::array<std::string, 8> GridSortFields;

// The suffix of the title of a line column (PROF, GRUP or AULA0) while its
// grid is ordered by `sortField`: "~(abr)" when it orders by that column's
// abbreviation, "~(num)" when by its number field (PROFN, GRUPN, AULAN),
// nothing otherwise.
std::string SortTitleSuffix(std::string_view column, std::string_view sortField);

// Whether the title of `column` shows that its grid is ordered by
// `sortField`: the column of that field, or, in a grid of subject lines, the
// teacher, group or first room column while the lines are ordered by its
// abbreviation or its number.
bool SortColumnTitle(std::string_view column, std::string_view sortField, bool lineGrid);

// Orders a table by the index of a field; nothing when the table has no
// such index (or the field is empty).
void OrderTableBy(dbase::Table& table, std::string_view field);

// The rows of level `level` and course `course` (with `anyCourse`, also
// those with no course), by the fields that hold them.
dbase::Filter LevelCourseFilter(std::string_view levelField, std::string_view courseField, const std::string& level,
                                const std::string& course, bool anyCourse);

class DataWindowCycle : public DataEntryWorkspace, public DataModTables {
 public:
  // How much of the memo's text, line breaks stored as CR LF, the model's
  // comment takes; its last bytes stay zero.
  static constexpr std::size_t DataCommentKept = 1190;
  // Attaches itself to the data module (its record hooks call back here)
  // and to the data checks in use, as the tables they see.
  explicit DataWindowCycle(TDataMod& data);
  ~DataWindowCycle() override;
  DataWindowCycle(const DataWindowCycle&) = delete;
  DataWindowCycle& operator=(const DataWindowCycle&) = delete;

  TDataMod& Data() const { return data_; }

  // --- State of the window.
  // The table the current grid shows: what Renumerar, sorting and the edit
  // commands act on; none on the pages without a grid.
  dbase::Table* ActiveDataSet = nullptr;
  // The entity table whose current row filters the line view.
  dbase::Table* EntityTable = nullptr;
  // The model table of the entity page; Teachers while the window is active.
  std::vector<EntityRecord>* EntityRecords = nullptr;
  // The page shown.
  DataPage Page() const { return page_; }

  // --- The window's life.
  // The tables of the window's creation: loaded from the model, or, after
  // an import (whose tables are filled already), committed into it and the
  // subject lines loaded back. The first page becomes the active one.
  void CreateTables(bool afterImport);
  // Every working table the window shows filled from the model, as the
  // window's creation fills them, with no window: empty, or the message of
  // the first table that could not be written (a full disk, a read-only
  // folder).
  static std::string LayOutTables(TDataMod& data);
  // The window leaves the user's focus: the page is finished unless a
  // floating solution window is open.
  void FormDeactivate();
  // The window closes: its page is finished.
  void FormClose();
  // The user leaves `leaving` for another page (still shown meanwhile).
  virtual void PageControlChanging(DataPage leaving);
  // The page the user chose once its own handler has run: the page that is
  // shown instead (the teachers' subjects need subject names and teachers),
  // or `entered` itself.
  virtual DataPage PageControlChange(DataPage entered);

  // --- The passes between the tables and the model.
  // The rows being edited ended as moving off them ends them (posted, and
  // so stored, when something was typed), the comment taken and the keys
  // resolved: the model then holds what the window shows, as leaving the
  // page would leave it. Every save and the automatic copy run it first;
  // GuardarTodo begins with it.
  void CommitPendingEdits();
  // Finishes the page left: its table renumbered in its order, the keys
  // resolved, its checks run; the change flags and UnsavedEdits follow.
  void GuardarPagina(DataPage leaving);
  // Every table committed into the model, and the comment.
  void GuardarTodo();
  // The whole data check; DataErrorFlag (non-zero: errors listed).
  int ComprobarDatos();
  // N of ActiveDataSet numbered 1, 2, 3 ... in its present order; nothing
  // without one or on an empty table; the subject lines whole, even filtered.
  virtual void Renumerar();
  // The subject lines numbered in their present order, whichever table the
  // page shows.
  void RenumberLines();
  // The subject lines as their page shows them with errors: every one, in
  // the page's order, numbered 1, 2, 3 ... in it.
  void ShowEveryLine();
  // After rows came into or went out of the page's grid: the page's pass
  // runs as leaving the page runs it, but the user stays on the page, its
  // grid numbered 1, 2, 3 ... again in its order and the cursor kept on its
  // row, so that the error list names the rows as they stand; the
  // departments' lines are only numbered.
  void ShowRowsAsTheyStand();

  // --- The grids' orders (grid_orders.cpp).
  // The GridSortFields entry of the page's grid; -1 for a page without one.
  static int SortEntryOf(DataPage page);
  // The field the grid of the page shown is ordered by; empty on a page
  // without a grid.
  std::string ShownSortField() const;
  // A click on the title of `field` in the page's grid: ActiveDataSet
  // ordered by the field's index (kept as it is when there is none), the
  // field kept as the page's sort field, the table numbered 1, 2, 3 ... in
  // its new order and stored again into the model in that order, then
  // checked; the error list starts afresh. On a grid of subject lines the
  // teacher, group and first room columns order by their abbreviation and,
  // clicked again, by their number. Nothing on "N" or without a table. The
  // field the table is ordered by now; empty when nothing happened.
  std::string OrderByTitle(std::string_view field);
  // The line view (TablaAsigEstruct) unfiltered and open, and the entity
  // table of `kind` as EntityTable, before an entity table is committed.
  void PrepareLineView(::EntityTable kind);

  // --- Loads and commits of each table.
  void CargarNomAsg();
  void GuardarNomAsg();
  // The current row of the names (or `row`) into name `index`.
  void GuardarFilaNomAsg(int index);
  void GuardarFilaNomAsg(int index, const dbase::RecordView& row);
  void CargarProf() { LoadEntities(::EntityTable::Teachers); }
  void CargarGrup() { LoadEntities(::EntityTable::Groups); }
  void CargarAula() { LoadEntities(::EntityTable::Rooms); }
  void GuardarProf() { CommitEntities(::EntityTable::Teachers); }
  void GuardarGrup() { CommitEntities(::EntityTable::Groups); }
  void GuardarAula() { CommitEntities(::EntityTable::Rooms); }
  void GuardarFilaProf(int slot) override { StoreEntityRow(::EntityTable::Teachers, slot); }
  void GuardarFilaGrup(int slot) override { StoreEntityRow(::EntityTable::Groups, slot); }
  void GuardarFilaAula(int slot) override { StoreEntityRow(::EntityTable::Rooms, slot); }
  void CargarAsig() override;
  void GuardarAsig();
  // The current row of ActiveDataSet (a subject-lines table) into line
  // `index`, and its normalised values back into the row; or `row` (of
  // asig.dbf) into it, as it is.
  void GuardarFilaAsig(int index);
  void GuardarFilaAsig(int index, const dbase::RecordView& row);
  void RefrescarFilaAsig(int index, int storeFirst);
  void CargarAsigProf() override;
  void GuardarAsigProf();
  void GuardarFilaAsigProf(int index);
  void GuardarFilaAsigProf(int index, const dbase::RecordView& row);
  virtual void CargarConex();
  // AsigDepart.DBF refilled from the model's department lines, one row per
  // record in use in record order, hooks quiet (NGRn as text, THORAS in
  // whole hours).
  virtual void CargarAsigDepart();
  // Every row of AsigDepart.DBF (whatever the page's filter) into the
  // record of its ID, the department lines reset first.
  virtual void GuardarAsigDepart();
  // One row into department line `id`: nothing for a row whose ASIG is
  // empty, "-" or "." (it keeps the record as it is); a teacher slot only
  // for a teacher named exactly; THORAS cut to whole hours; the row's N as
  // the line's row number.
  void GuardarFilaAsigDepart(int id, const dbase::RecordView& row);

  // --- The department lines page (department_page.cpp).
  // The department the page shows: DEP of the current row of Depart.dbf.
  std::string ShownDepartment() const;
  // The page is shown: a department "-" when there is none, the first
  // department (the second when the first is "-"), its lines and teachers,
  // and the totals.
  void TabDepartShow();
  // The current row of Depart.dbf moved: its lines and teachers are shown
  // (a line being typed posted first). Nothing while the hooks or the
  // refresh are held or the page is not the one shown.
  void DepartmentRowChanged();
  // What "Departamento:", "Nº de profesores:" and "Total horas:" show.
  struct DepartmentTotals {
    std::string Department;
    int Teachers = 0;
    double Hours = 0;
  };
  // THORAS of every line shown (groups x hours of one group) and their sum;
  // the teachers of the department counted in prof.dbf. A line whose
  // hours change is stored again.
  DepartmentTotals TotalesDepart();
  // The current cell of the department grid moved: a line typed is posted
  // and the totals follow it, a new line's "." becomes "-", and a line
  // with hours but no sessions gets the default sessions.
  void DepartmentCellChanged();
  // "Activar todas" (true), "Desactivar todas" (false): MARCA of every line
  // shown, each line stored.
  void MarcarDepart(bool active);
  // ReconstruirDepart: department lines built from subject lines: with an
  // empty `target` those of the shown department's teachers, else the
  // subject lines `selected` sent to the department `target`. The reason
  // it stopped, when it did, is told; the page shows the lines afterwards.
  void ReconstruirDepart(const std::string& target, const std::vector<int32_t>& selected);
  // "Crear Asignaturas desde aquí": the lines committed, the error list
  // emptied, the shown department's lines checked and turned into subject
  // lines; "Proceso terminado" when they were made.
  DepartmentCreation CrearAsignaturas();
  // "Exportar hacia DizuzeZid" and "Importar desde DizuzeZid" for the
  // shown department, the error list emptied first.
  bool ExportarDepart(const FolderChooser& choose);
  bool ImportarDepart(const FolderChooser& choose);

  // --- The pages of the teachers, groups, rooms, connections and teachers'
  // subjects (entity_pages.cpp).
  // The page of the entity is shown: the line view opened and filtered on
  // the entity's current row, ordered as the page orders its lines and
  // numbered 1, 2, 3 ...; the entity table and its model table become the
  // page's.
  void ShowEntityLines(::EntityTable kind);
  // The current row of the entity's table moved: the line view follows it
  // (a line being typed there posted first), the solution window follows
  // it ("Sincro"), the keys are resolved, and, when the row is another than
  // the one shown last, what depends on the row is shown for it
  // (EntityRowShown) once. Nothing unless the page of the entity is the one
  // shown, nor while the hooks or the refresh are held, nor while a row is
  // being inserted by its hook; only the line view while the entity tables
  // are being reordered (SyncInProgress).
  void EntityRowChanged(::EntityTable kind);
  // "Ordenar por:": the entity table, its list view, its scratch copy and
  // the solution windows' cursors ordered by the index of the button's
  // `tag`; the table committed in its new order.
  void OrderEntities(::EntityTable kind, int tag);
  // The connections page is shown; then its current connection changed.
  // Both show the lines of the connection; false when there is none.
  bool ShowConnectionLines();
  void ConnectionRowChanged();
  // The line view filtered to the current connection (by its number's
  // value), in the page's order and renumbered, on its first row.
  void FilterConnectionLines();
  // Whether the connection shown is flexible (the label "Flex" says so).
  bool ShownConnectionFlexible() const { return shownFlexible_; }
  // The teachers'-subjects page is shown: the levels and courses rebuilt
  // with whole level-and-course rows, its table loaded from the model and
  // ordered as its page orders it.
  void ShowTeacherSubjects();
  // Entity pages whose table or model table the window shows; set by
  // ShowEntityLines, cleared by the window when another page is shown.
  bool EntityPageShown(::EntityTable kind) const;

  // --- The error list (error_rows.cpp).
  // Where a row of the error list leads: its page shown, the cursor of its
  // table on the faulty record (by `key` when the row names one, else
  // `linea` rows from the first, as the row was numbered); the field the
  // grid of the page makes current, empty for none. A table word of no
  // page leads nowhere (false).
  struct ErrorRowPlace {
    DataPage Page = DataPage::TabNomAsg;
    std::string Field;
  };
  bool OpenErrorRow(std::string_view tableWord, int linea, int item, int32_t key, ErrorRowPlace& place);
  // --- The subject-names page (subject_names_page.cpp).
  // nivcur.dbf rebuilt from the groups: 1 with the levels alone too (the
  // subject names and lines), 2 the levels with their courses only (the
  // teachers' subjects).
  void CrearNivCur(int mode);
  // The page is shown: the levels and courses rebuilt, the names in their
  // order and renumbered; a data set without names gets a row to type in.
  void TabNomAsgShow();
  // The focus leaves the page: a pending edit posted.
  void TabNomAsgExit();
  // A field of a name changed in the grid: ACTIV goes back to 1, with a
  // message, while a line has the name as its activity. True when refused.
  bool DBGridNomAsgFieldChanged(std::string_view field);

  // --- The subject-lines page (subject_lines_page.cpp).
  // The tables of the page shown: nivcur.dbf rebuilt, asig.dbf open in its
  // order, filtered by the quick filter and renumbered; a data set without
  // lines gets a row to type in.
  void TabAsigShow();
  // The values the quick-filter boxes offer.
  QuickFilterItems QuickFilterLists() const;
  // The quick filter (QuickFilter) on ActiveDataSet, or none.
  void FiltroRapido();
  // A quick-filter box changed: the page finished, then filtered (unless
  // the lines have errors), ordered and renumbered.
  void CBFiltroChange();
  // The texts of the quick-filter boxes.
  LineFilters QuickFilter;
  // The criteria of the filter dialog on the subject lines. The quick
  // filter and the dialog exclude each other: a quick filter clears the
  // criteria, criteria clear the quick filter.
  std::vector<dbase::FilterCriterion> FilterCriteria;
  // The filter dialog's criteria accepted: the quick filter cleared, the
  // lines filtered by the criteria (none: unfiltered) and renumbered.
  void ApplyFilterCriteria(std::vector<dbase::FilterCriterion> criteria);
  // Whether the quick filter holds any condition.
  bool QuickFilterOn() const;

  // --- The clipboard table and the rows the edit commands move
  // (clipboard_rows.cpp). Deposito.dbf, in the working folder of
  // ActiveDataSet, always has the fields of the table it was last filled
  // from; its rows wait there to be pasted or brought back.
  // The clipboard table made ready for ActiveDataSet: made anew with its
  // fields (no index) when it is missing or its layout differs, then emptied
  // and opened.
  void PrepararDeposito();
  // 1 when the clipboard table, once prepared, has another layout than
  // ActiveDataSet (another number of fields, or a field of another type or
  // size); 0 otherwise, and while none was ever prepared.
  int DepositoDiffers() const;
  // A clipboard that can be pasted into ActiveDataSet: prepared, and of its
  // layout.
  bool DepositoFits() const;
  const dbase::Table* Deposito() const { return deposito_.get(); }
  // The rows of ActiveDataSet at `rows` copied into the emptied clipboard
  // table, in that order; with `cut` each is deleted once copied (its
  // record freed by the data module's hook). The cursor goes back to the
  // row that was current, else to the first. A deletion the data module
  // refuses ends the work (dbase::Abort reaches the caller), the hooks
  // and the table's controls as they were.
  void CopyRowsToDeposito(const std::vector<dbase::Table::Bookmark>& rows, bool cut);
  // The rows at `rows` deleted, the cursor back to the row that was
  // current, else to the first; an Abort as above.
  void DeleteRowsOf(const std::vector<dbase::Table::Bookmark>& rows);
  // The clipboard's rows (only its first with `firstOnly`, as a line
  // brought back) inserted into ActiveDataSet at the cursor, all numbered
  // as the row that was current, each in a free record of its own, stored
  // there with the preferences and availability grid the line had. Refused
  // whole, with the full table's message, when the model table has fewer
  // free records than rows to bring. The number of rows added.
  int PasteFromDeposito(bool firstOnly);
  // Whether the current row, deleted and brought back `times` times (as a
  // duplication does), would come back every time: free records enough
  // beside its own, and each copy taken by the record layer as it will be
  // posted. False after the message that says why (the full table's, or
  // the field refused), with nothing changed.
  bool CurrentRowComesBack(int times);
  // The current row copied into the emptied clipboard table and deleted;
  // a subject name in use only after the user agrees, when `ask` (else
  // without a question). The hooks and the controls as they were on every
  // way out; an Abort (a No, locked names) reaches the caller.
  void SuppressCurrentRow(bool ask);
  // The current subject line copied into the clipboard table, then one copy
  // for every teacher (mode 1) or group (mode 2) in use but the line's own
  // and the undetermined teacher "*", each with that teacher or group, in
  // a free record of its own. Refused whole, with the full table's
  // message, when there are fewer free records than copies. The copies
  // made.
  int ReplicateCurrentLine(int mode);

  // --- The cell rules of the line grids (clipboard_rows.cpp): the current
  // cell of a grid moved. Nothing while the hooks are held.
  // The subject lines (and, with `lineViews`, the line views of the entity
  // and connection pages): a subject still "." becomes "-" and nothing
  // more; otherwise a line with hours and no sessions gets the default
  // sessions. Both leave the row being edited. The subject-lines grid also
  // gives the row number new rows take (TDataMod::NewRowN).
  void LineCellChanged(bool lineViews);
  // The teachers' subjects: a subject "." becomes "-", posted.
  void TeacherSubjectCellChanged();

  // --- The subject lookup of the line grids (subject_lookups.cpp).
  // The group whose subjects a line's subject lookup offers: the current
  // group on the groups page, the group of the current line on the
  // teachers', rooms' and subject-lines pages; empty elsewhere.
  std::string SubjectLookupGroup() const;
  // The level and course of the group `group`, found by its abbreviation
  // whatever order the groups are shown in; false when there is none.
  bool GroupLevelCourse(std::string_view group, std::string& level, std::string& course) const;

  // --- The cross table of "Pr/Gr/As" (cross_table_page.cpp). It edits the
  // model's lines directly; asig.dbf follows before anything reads it.
  PgaCrossTable Pga{::Model()};
  // The page is shown: teachers on the rows, groups on the columns, the
  // axes taken from the tables of the teachers, groups and subject names in
  // their order, the map filled.
  void TabPGAShow();
  // The map filled again for the kinds chosen (the keys of lines edited
  // here resolved first, so that every line lands in its cell).
  void MontarTablaPGA();
  // A line was made, moved, cut, pasted, deleted or written from the
  // panel: the data set is edited, and asig.dbf is filled from the model
  // before the next commit, save or check reads it.
  void PgaLinesEdited();
  // asig.dbf filled from the model when the cross table edited lines since
  // it was last filled.
  void TakePgaLines();

  // The tables the user types rows into.
  enum class EditedTable { Names, Teachers, Groups, Rooms, Lines, TeacherSubjects, DepartmentLines };

  // --- The preference editor's feed (preference_pages.cpp).
  // Set while a line grid of the teachers, groups, rooms or connections page
  // has the focus: the editor then shows the grid's current line too.
  int LineGridFocused = 0;
  // What the feed leaves to the window.
  struct PreferenceFeed {
    enum class Editor {
      Untouched,  // the slots are as they were (the departments' page)
      Kept,       // filled; the editor stays as it is
      Shown,
      Hidden,     // the row of the undetermined teacher or room
    };
    Editor EditorState = Editor::Untouched;
    // The line commands are enabled (the lines' page while the names are
    // locked).
    bool LineCommands = false;
  };
  // The slots cleared and filled for the page shown: the current row of its
  // entity (and its current line while LineGridFocused), or the current
  // line of the lines' page.
  PreferenceFeed CargarPref(PreferenceSlots& slots);
  // The line of the current row of ActiveDataSet, with its group, teacher
  // and room; the room of the selected AULA column when alternative rooms
  // are in use.
  void CargarPrefLinea(PreferenceSlots& slots);

  // --- What the record hooks ask.
  Tab ActiveTab() const override;
  LineFilters LineFilterTexts() const override { return QuickFilter; }
  std::string LFlexText() const override { return {}; }
  void RefreshPrefPanel() override {}

  // --- What the checks tell the window (DataWindowTables).
  bool NumberLinesForCheck(const std::function<bool()>& lineErrors) override;
  void LinesChecked(bool lineErrors) override;
  void ShowTeacherSubjectsTab() override;

 protected:
  // --- Steps the window (or a test) may follow or replace.
  virtual void ResolveKeys();
  virtual void CompletarAsigProf();
  // The error list emptied, and the error pane laid out, as the main window
  // does them; by default through the data-entry services.
  virtual void ResetErrorsTable();
  virtual void LayoutErrorsPanel();
  // The error list drawn again after a check.
  virtual void RepaintErrors() {}
  // Shows another page, as the program (not the user) does.
  virtual void ShowPage(DataPage page) { page_ = page; }
  // The text of the comment memo, Windows-1252; false when there is none
  // to take (the comment is then left as it is).
  virtual bool TakeCommentText(std::string& /*text*/) { return false; }
  // The comment memo filled from the model's comment.
  virtual void ShowComment(const std::string& /*text*/) {}
  // A preference text typed into the side panel and not yet committed
  // reaches its record.
  virtual void TakePreferenceText() {}
  // The solution windows' own tables of teachers, groups or rooms, which
  // are closed while the working table is refilled.
  virtual std::vector<dbase::Table*> SolutionTables(::EntityTable /*kind*/) { return {}; }
  // Whether a solution window floats beside the main window (slots 1 to 9).
  virtual bool FloatingSolutionWindowOpen() const { return false; }
  // The solution window beside the data follows the entity's row
  // ("Sincro"): its own table of the entity goes to `abbrev`, while Sincro
  // is checked and its page shows that entity. Asked only while no solution
  // window floats, and never for the "*" teacher or room.
  virtual void FollowInSolutionWindow(::EntityTable /*kind*/, const std::string& /*abbrev*/) {}
  // The entity's page shows another row than before (or the page was
  // shown): what depends on the row is shown for it.
  virtual void EntityRowShown(::EntityTable /*kind*/) {}
  // conex.dbf was reloaded; `rows` says whether it holds connections.
  virtual void ConnectionsLoaded(bool /*rows*/) {}
  // The department page's totals, to be shown.
  virtual void ShowDepartmentTotals(const DepartmentTotals& /*totals*/) {}
  // The field of the selected column of the grid shown; empty without one.
  virtual std::string SelectedField() const { return {}; }

  // The page shown, as the window's page control reports it.
  void SetPage(DataPage page) { page_ = page; }
  // The model's comment as the memo shows it, and the memo's text into it.
  void StoreComment();
  void StoreComment(const std::string& text);
  std::string CommentText() const;
  // An edit is being carried into the model, or a line view refiltered for
  // the row shown: the tables move by the window's own hand.
  bool StoringRow() const { return storingRow_; }

 private:
  void LoadEntities(::EntityTable kind);
  void CommitEntities(::EntityTable kind);
  void StoreEntityRow(::EntityTable kind, int slot);
  void StoreEntityRow(::EntityTable kind, int slot, const dbase::RecordView& row);
  void StoreLine(int index, const dbase::RecordView& row, LineKeyLookups& keys);
  void RefreshLineRow(int index, LineKeyLookups& keys);
  void FinishLinePage(dbase::Table* entity, int sortEntry, bool reloadConnections, const char* entityKind);
  // After the pass of the page shown, its line view filtered and numbered
  // again as the page shows it (the lines of its teacher, group, room or
  // connection); nothing on the other pages.
  void ShowPageLinesAgain();
  void CommitImport();
  void RebuildDepartments();
  // The tables the loads need open, opened.
  void OpenTables();
  // The loads of every table from the model, in order; a table that cannot
  // be loaded is handed to `failed` and the others go on.
  void LoadFromModel(const std::function<void(const std::string&)>& failed);
  // Runs one load of the window's creation; a table that cannot be loaded
  // is reported, and the window opens with the others.
  template <typename Load>
  void LoadStep(Load&& load);
  static void ShowLoadFailure(const std::string& failure);
  // A load under way: a table whose load fails is left out of every commit
  // until it loads.
  class TableLoad;
  bool Loaded(const dbase::Table& table) const;

  void FilterEntityLines(::EntityTable kind);
  // The shown department's lines and teachers, ordered and numbered, and
  // its totals.
  void ShowDepartment();
  // A department line being typed posted, and stored.
  void EndDepartmentEdit();
  // The row `posted` of AsigDepart.DBF stored into its record.
  void DepartmentRowPosted(dbase::Table::Bookmark posted);
  [[nodiscard]] bool RowChangeAllowed() const;
  // The row of the entity's table the page last showed what depends on it
  // for (its record number; -1 for none yet).
  long long& LastShownRow(::EntityTable kind) { return lastShownRow_[static_cast<std::size_t>(kind)]; }
  // The keys resolved with the connection the connections page shows laid
  // out afresh: after a line edited there.
  void ResolveKeysLayingOutShownConnection();

  TDataMod& data_;
  DataPage page_ = DataPage::TabNomAsg;
  bool shownFlexible_ = false;
  std::array<long long, 3> lastShownRow_{-1, -1, -1};
  // An edit being carried into the model: what it moves is not heard.
  bool storingRow_ = false;
  // A pass run while the user stays on the page: lines found faulty do not
  // take the user to the lines' page.
  bool pageHeld_ = false;
  // A department line was posted since the totals were last made.
  bool departmentPosted_ = false;
  // Tables whose last load failed: committing them would empty the model.
  std::vector<const dbase::Table*> unloaded_;

  // The rows typed into the tables, heard (row_edits.cpp): what the user
  // types reaches the model when its row is posted, so that a cancelled edit
  // leaves the model as it was.
  void ListenToRows();
  void StopListeningToRows();
  // Before a subject name, teacher, group or room typed here is posted: an
  // abbreviation another record holds is refused with a message naming
  // that record, an emptied one with SAbrevVacia, and the row keeps the
  // abbreviation it had. A name made only of characters that show nothing
  // (an empty one may stay) is refused the same way.
  void RefuseTakenAbbrev(EditedTable kind, dbase::Table& table);
  void RowsHeard(EditedTable kind, dbase::Table& table, const dbase::Notification& notification);
  // `changed`: the row holds other values than before its edit (a new row
  // always does); only then is the data set edited.
  void RowPosted(EditedTable kind, dbase::Table& table, dbase::Table::Bookmark posted, bool changed);
  void NamePosted(int id, const dbase::RecordView& row);
  void EntityPosted(::EntityTable kind, int id, const dbase::RecordView& row);
  void LinePosted(dbase::Table& table, int id, dbase::Table::Bookmark posted);
  // The line views' pending edits posted (and stored), before the views are
  // filtered or loaded again.
  void EndLineEdits();
  std::vector<std::pair<dbase::Table*, int>> listeners_;
  // The row each heard table is editing, as it was stored when the edit
  // began.
  struct EditStart {
    const dbase::Table* Table = nullptr;
    dbase::Table::Bookmark Row = 0;
    std::string Values;
  };
  std::vector<EditStart> editStarts_;
  // The cross table changed lines that asig.dbf does not hold yet.
  bool pgaLinesPending_ = false;

  // The clipboard table, made on the first command that needs it.
  std::unique_ptr<dbase::Table> deposito_;
  // The preferences and availability grid of each line in the clipboard
  // table, by row, exactly as the model held them.
  struct HeldPreferences {
    std::array<char, sizeof SubjectLineRecord::PREF> Pref{};
    std::array<char, sizeof SubjectLineRecord::CUAD> Grid{};
  };
  std::vector<HeldPreferences> depositoPreferences_;
  void AppendToDeposito(const dbase::RecordView& row);
  // The row pending in ActiveDataSet stored into record `slot` of its model
  // table, with the held preferences `held` for a line.
  void StorePastedRow(int slot, const HeldPreferences* held);
  // A row carried from `source` begun in ActiveDataSet at the cursor, the
  // hooks quiet, with what the command writes into it (`write`).
  void BeginCarriedRow(const dbase::RecordView& source, const std::function<void(dbase::Table&)>& write);
  // Each of the `count` rows a command is about to write, begun by `begin`
  // (which gives the row it carries), judged by the record layer as it will
  // be posted and taken back again: whether every one is taken. False after
  // the message naming the first field refused; nothing is written.
  bool CarriedRowsTaken(int count, const std::function<dbase::RecordView(int)>& begin);
};
