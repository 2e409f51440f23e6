#include "dataentry/rules/data_window_cycle.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "dataentry/rules/data_check_services.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/key_resolution.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

std::array<std::string, 8> GridSortFields = {"ABREV", "ASIG", "ASIG", "ASIG", "ASIG", "ASIG", "ASIG", "ASIG"};

namespace {

constexpr const char* kPageNames[DataPageCount] = {"TabNomAsg", "TabProfes",   "TabGrupos", "TabAulas",
                                                   "TabDepart", "TabPGA",      "TabAsig",   "TabAsigProf",
                                                   "TabConex",  "TabResPref", "TabComent"};

// Gives the installed data checks the tables they see (nullptr: their own).
template <typename Services>
bool AttachTables(DataWindowTables* tables) {
  auto* services = dynamic_cast<Services*>(&DataEntry());
  if (services) services->SetTables(tables);
  return services != nullptr;
}

void UseWindowTables(DataWindowTables* tables) {
  if (!AttachTables<DataWindowServices>(tables)) static_cast<void>(AttachTables<HeadlessDataChecks>(tables));
}

void OpenIfClosed(dbase::Table& table) {
  if (!table.Active()) table.Open();
}

void FlushAndRefresh(dbase::Table& table, dbase::Table& list) {
  if (table.Active()) {
    dataentry::EndPendingEdit(table);
    table.FlushBuffers();
  }
  if (list.Active()) list.Refresh();
}

// Writes `value` into a number field of the current row, unless it holds it.
void WriteNumber(dbase::Table& table, int field, int value) {
  if (!table.IsBlank(field) && table.GetInteger(field) == value) return;
  table.Edit();
  table.SetNumber(field, value);
  table.Post();
}

// The availability grid an imported row holds (CUAD1, the first 200 cells,
// then CUAD2): a cell code is kept, anything else is a free cell. An empty
// text leaves the grid as it is.
void StoreImportedGrid(char (&grid)[GridCells], const dbase::RecordView& row) {
  const std::string first = row.Text("CUAD1");
  const std::string second = row.Text("CUAD2");
  if (first.empty() && second.empty()) return;
  std::string cells = first.substr(0, std::min<std::size_t>(first.size(), 200));
  cells.resize(200, '.');
  cells += second;
  const std::size_t count = std::min<std::size_t>(cells.size(), GridCells);
  for (std::size_t c = 0; c < count; ++c) {
    const char code = cells[c];
    grid[c] = code != '\0' && std::strchr(".pxzoad123456789", code) ? code : '.';
  }
}

// The preference texts and grids of the imported rows, which the commits
// leave to the preference editor: each row's go into the record of the slot
// its ID names.
template <typename Record>
void TakeImportedPreferences(const dbase::Table& table, Record record) {
  for (int r = 0; r < table.RowCount(); ++r) {
    const dbase::RecordView row = table.RowData(r);
    auto* target = record(static_cast<int>(row.Integer("ID")));
    if (!target) continue;
    if (const std::string text = row.Text("PREF"); !text.empty()) {
      ParsePreferenceText(PreferenceCodeRef(target->PREF), text);
      // Preference texts are entered only with their option on.
      if (target->PREF[0] != 0) Model().Parameters.UsePreferenceMacros = 1;
    }
    StoreImportedGrid(target->CUAD, row);
  }
}

}  // namespace

const char* DataPageName(DataPage page) { return kPageNames[static_cast<int>(page)]; }

void OrderTableBy(dbase::Table& table, std::string_view field) {
  if (field.empty() || !table.Active() || table.FieldIndex(field) < 0) return;
  std::string name(field);
  const std::vector<dbase::IndexDef> indexes = dbase::IndexDefinitions(table.Path());
  if (!indexes.empty()) {
    const auto found = std::find_if(indexes.begin(), indexes.end(), [&](const dbase::IndexDef& index) {
      return platform::EqualsNoCaseCp1252(index.name, field);
    });
    if (found == indexes.end()) return;
    name = found->name;
  }
  if (!platform::EqualsNoCaseCp1252(table.IndexName(), name)) table.SetIndexName(name);
}

// --- Life -------------------------------------------------------------------------

DataWindowCycle::DataWindowCycle(TDataMod& data) : data_(data) {
  data_.SetDataEntryWorkspace(this);
  UseWindowTables(this);
  ListenToRows();
}

DataWindowCycle::~DataWindowCycle() {
  StopListeningToRows();
  UseWindowTables(nullptr);
  if (data_.Workspace() == this) data_.SetDataEntryWorkspace(nullptr);
}

bool DataWindowCycle::Loaded(const dbase::Table& table) const {
  return std::find(unloaded_.begin(), unloaded_.end(), &table) == unloaded_.end();
}

void DataWindowCycle::ShowLoadFailure(const std::string& failure) {
  platform::UI().ShowMessage(AttentionTitle, failure, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

template <typename Load>
void DataWindowCycle::LoadStep(Load&& load) {
  try {
    load();
  } catch (const dbase::DbError& error) {
    ShowLoadFailure(error.what());
  }
}

void DataWindowCycle::OpenTables() {
  TDataMod& d = data_;
  OpenIfClosed(d.TablaAsigProf);
  OpenIfClosed(d.TablaConex);
  OpenIfClosed(d.TablaDepart);
  // No filter survives from a previous window.
  OpenIfClosed(d.TablaAsig);
  d.TablaAsig.SetFiltered(false);
  d.TablaAsig.Close();
}

void DataWindowCycle::LoadFromModel(const std::function<void(const std::string&)>& failed) {
  const std::function<void()> loads[] = {
      [&] { OpenTables(); },
      [&] { CargarNomAsg(); },
      [&] { CargarProf(); },
      [&] { CargarGrup(); },
      [&] { CargarAula(); },
      [&] { DataWindowCycle::CargarConex(); },
      [&] { DataWindowCycle::CargarAsig(); },
      [&] { CargarAsigProf(); },
      [&] { CargarAsigDepart(); },
  };
  for (const std::function<void()>& load : loads) {
    try {
      load();
    } catch (const dbase::DbError& error) {
      failed(error.what());
    }
  }
}

std::string DataWindowCycle::LayOutTables(TDataMod& data) {
  DataWindowCycle cycle(data);
  std::string first;
  cycle.LoadFromModel([&](const std::string& failure) {
    if (first.empty()) first = failure;
  });
  return first;
}

void DataWindowCycle::CreateTables(bool afterImport) {
  TDataMod& d = data_;
  d.SuppressHooks = 0;
  d.SuppressRefresh = 0;
  ActiveDataSet = nullptr;
  platform::BusyCursor busy;
  platform::UI().SetStatusText(MessageText(STrabajando));

  DataChangedFlag = 1;
  LinesChangedFlag = 1;
  if (!afterImport) {
    LoadFromModel(ShowLoadFailure);
  } else {
    LoadStep([&] { OpenTables(); });
    LoadStep([&] { CommitImport(); });
  }

  ResetErrorsTable();
  LayoutErrorsPanel();
  platform::UI().SetStatusText("");
  ShowPage(DataPage::TabNomAsg);
  ActiveDataSet = &d.TablaNomAsg;
  EntityTable = nullptr;
  // The memo holds the model's comment from the start, so that no commit
  // empties the comment of a data set whose comment page was never shown.
  ShowComment(CommentText());
  WindowEventsEnabled = 1;
}

// The tables an import has filled are committed into the model (names and
// lines twice, as their keys depend on each other), with the preference
// texts and grids of their rows, and the subject lines loaded back from it.
void DataWindowCycle::CommitImport() {
  TDataMod& d = data_;
  for (dbase::Table* table : {&d.TablaNomAsg, &d.TablaNomAsgList, &d.TablaProf, &d.TablaProfList, &d.TablaGrup,
                              &d.TablaGrupList, &d.TablaAula, &d.TablaAulaList, &d.TablaAsig, &d.TablaAsigEstruct,
                              &d.TablaAsigDepart}) {
    OpenIfClosed(*table);
  }
  WindowEventsEnabled = 0;
  ActiveDataSet = &d.TablaNomAsg;
  EntityTable = nullptr;
  GuardarNomAsg();
  PrepareLineView(::EntityTable::Teachers);
  GuardarProf();
  RebuildDepartments();
  PrepareLineView(::EntityTable::Groups);
  GuardarGrup();
  PrepareLineView(::EntityTable::Rooms);
  GuardarAula();
  EntityTable = nullptr;
  ActiveDataSet = &d.TablaAsig;
  OpenIfClosed(d.TablaAsig);
  GuardarAsig();
  ResolveKeys();
  ActiveDataSet = &d.TablaNomAsg;
  GuardarNomAsg();
  ActiveDataSet = &d.TablaAsig;
  GuardarAsig();
  TimetableModel& model = Model();
  const auto entities = [&model](::EntityTable kind) {
    return [&model, kind](int slot) { return model.GetEntity(kind, slot); };
  };
  TakeImportedPreferences(d.TablaProf, entities(::EntityTable::Teachers));
  TakeImportedPreferences(d.TablaGrup, entities(::EntityTable::Groups));
  TakeImportedPreferences(d.TablaAula, entities(::EntityTable::Rooms));
  TakeImportedPreferences(d.TablaAsig, [&model](int slot) { return model.GetSubjectLine(slot); });
  ResolveKeys();
  CargarAsig();
}

// Every teacher's department is a row of Depart.dbf ("-" for none, also
// written into the teacher), and the table never ends empty.
void DataWindowCycle::RebuildDepartments() {
  dbase::Table& departments = data_.TablaDepart;
  OpenIfClosed(departments);
  OrderTableBy(departments, "DEP");
  TimetableModel& model = Model();
  // The teachers' own departments, as their records hold them.
  const dataentry::RecordsCopied copied(data_);
  const int count = std::clamp<int>(model.TeacherCount, 0, TeacherCapacity);
  for (int i = 0; i < count; ++i) {
    EntityRecord& teacher = model.Teachers[static_cast<std::size_t>(i)];
    if (teacher.ID == NoEntry) continue;
    std::string_view text = FieldText(teacher.DEPART);
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    const std::string department = text.empty() ? std::string("-") : std::string(text);
    if (text.empty()) SetField(teacher.DEPART, department);
    if (departments.FindKey(dbase::Key(department))) continue;
    departments.Append();
    departments.SetText("DEP", department);
    departments.Post();
  }
  if (departments.IsEmpty()) {
    departments.Append();
    departments.SetText("DEP", "-");
    departments.Post();
  }
  departments.Close();
}

void DataWindowCycle::PrepareLineView(::EntityTable kind) {
  TDataMod& d = data_;
  ActiveDataSet = &d.TablaAsigEstruct;
  d.TablaAsigEstruct.SetFiltered(false);
  OpenIfClosed(d.TablaAsigEstruct);
  EntityTable = kind == ::EntityTable::Teachers ? &d.TablaProf : kind == ::EntityTable::Groups ? &d.TablaGrup : &d.TablaAula;
  d.TablaAsigEstruct.SetFiltered(false);
}

void DataWindowCycle::FormDeactivate() {
  if (!FloatingSolutionWindowOpen()) {
    GuardarPagina(page_);
    ShowPageLinesAgain();
  }
  EntityRecords = nullptr;
}

// A line page stays on screen, but its pass has numbered its lines by their
// place among all lines and left the whole table to be renumbered next: they
// are shown again numbered within their connection, teacher, group or room.
void DataWindowCycle::ShowPageLinesAgain() {
  const auto showLinesOf = [this](::EntityTable kind) {
    FilterEntityLines(kind);
    ActiveDataSet = &data_.TablaAsigEstruct;
  };
  switch (page_) {
    case DataPage::TabConex: static_cast<void>(ShowConnectionLines()); break;
    case DataPage::TabProfes: showLinesOf(::EntityTable::Teachers); break;
    case DataPage::TabGrupos: showLinesOf(::EntityTable::Groups); break;
    case DataPage::TabAulas: showLinesOf(::EntityTable::Rooms); break;
    default: break;
  }
}

void DataWindowCycle::FormClose() {
  ResetErrorsTable();
  GuardarPagina(page_);
  LayoutErrorsPanel();
}

void DataWindowCycle::PageControlChanging(DataPage leaving) {
  TDataMod& d = data_;
  FlushAndRefresh(d.TablaNomAsg, d.TablaNomAsgList);
  FlushAndRefresh(d.TablaProf, d.TablaProfList);
  FlushAndRefresh(d.TablaGrup, d.TablaGrupList);
  FlushAndRefresh(d.TablaAula, d.TablaAulaList);
  ResetErrorsTable();
  GuardarPagina(leaving);
  LayoutErrorsPanel();
}

DataPage DataWindowCycle::PageControlChange(DataPage entered) {
  DataPage shown = entered;
  // The teachers' subjects name subject names and teachers: without them
  // the user is taken where they are entered.
  if (entered == DataPage::TabAsigProf && Model().SubjectNameCount == 0) {
    shown = DataPage::TabNomAsg;
  } else if (entered == DataPage::TabAsigProf && Model().TeacherCount == 0) {
    shown = DataPage::TabProfes;
  }
  if (shown != entered) ShowPage(shown);
  page_ = shown;
  ResolveKeys();
  if (shown != DataPage::TabDepart && data_.TablaProfList.Active()) data_.TablaProfList.SetFiltered(false);
  return shown;
}

// --- The passes ---------------------------------------------------------------------

// The teachers, groups, rooms and connections pages: the lines take the
// order of the page's line grid as their numbers, then everything that
// depends on them is checked.
void DataWindowCycle::FinishLinePage(dbase::Table* entity, int sortEntry, bool reloadConnections,
                                     const char* entityKind) {
  TDataMod& d = data_;
  dataentry::EndPendingEdit(d.TablaAsigEstruct);
  d.TablaAsig.Close();
  d.TablaAsig.Open();
  ActiveDataSet = &d.TablaAsig;
  OrderTableBy(d.TablaAsig, GridSortFields[static_cast<std::size_t>(sortEntry)]);
  d.TablaAsigEstruct.Close();
  Renumerar();
  d.TablaAsigEstruct.Open();
  ResolveKeys();
  if (entity) static_cast<void>(DataEntry().CheckEntities(entityKind, -1));
  CompletarAsigProf();
  DataEntry().CheckLines();
  DataEntry().CheckTeacherSubjects();
  if (reloadConnections) CargarConex();
}

void DataWindowCycle::GuardarPagina(DataPage leaving) {
  platform::BusyCursor busy;
  TDataMod& d = data_;
  DataEntryServices& checks = DataEntry();
  const int errorsAtEntry = DataErrorFlag;
  const std::string before = DataTablesImage(Model());
  switch (leaving) {
    case DataPage::TabNomAsg:
      ActiveDataSet = &d.TablaNomAsg;
      OrderTableBy(d.TablaNomAsg, GridSortFields[0]);
      Renumerar();
      ResolveKeys();
      checks.CheckSubjectNames();
      break;
    case DataPage::TabProfes: FinishLinePage(&d.TablaProf, 3, true, "Prof"); break;
    case DataPage::TabGrupos: FinishLinePage(&d.TablaGrup, 4, true, "Grup"); break;
    case DataPage::TabAulas: FinishLinePage(&d.TablaAula, 5, false, "Aula"); break;
    case DataPage::TabConex: FinishLinePage(nullptr, 6, false, ""); break;
    case DataPage::TabPGA:
      pgaLinesPending_ = false;
      CargarAsig();
      ActiveDataSet = &d.TablaAsig;
      OrderTableBy(d.TablaAsig, GridSortFields[2]);
      Renumerar();
      ResolveKeys();
      CompletarAsigProf();
      checks.CheckLines();
      checks.CheckTeacherSubjects();
      CargarConex();
      break;
    case DataPage::TabDepart:
      GuardarAsigDepart();
      ActiveDataSet = &d.TablaAsigDepart;
      OrderTableBy(d.TablaAsigDepart, GridSortFields[7]);
      Renumerar();
      break;
    case DataPage::TabAsig:
      ActiveDataSet = &d.TablaAsig;
      OrderTableBy(d.TablaAsig, GridSortFields[2]);
      d.TablaAsigEstruct.Close();
      Renumerar();
      d.TablaAsigEstruct.Open();
      ResolveKeys();
      CompletarAsigProf();
      checks.CheckLines();
      checks.CheckTeacherSubjects();
      CargarConex();
      break;
    case DataPage::TabAsigProf:
      dataentry::EndPendingEdit(d.TablaAsigProf);
      ActiveDataSet = &d.TablaAsigProf;
      OrderTableBy(d.TablaAsigProf, GridSortFields[1]);
      Renumerar();
      ResolveKeys();
      checks.CheckTeacherSubjects();
      break;
    case DataPage::TabComent: StoreComment(); break;
    case DataPage::TabResPref: break;
  }
  if (DataErrorFlag == 0) DataChangedFlag = 0;
  // Leaving a page is no edit: only data the commit changed are unsaved.
  if (DataTablesImage(Model()) != before) UnsavedEdits = true;
  if (LinesChangedFlag != 0 || DataChangedFlag != 0) Model().SessionsReorganised = false;
  LinesChangedFlag = 0;
  RepaintErrors();
  if (DataErrorFlag != errorsAtEntry) LayoutErrorsPanel();
}

void DataWindowCycle::GuardarTodo() {
  platform::BusyCursor busy;
  TDataMod& d = data_;
  CommitPendingEdits();
  // The tables move by the window's own hand: walking the entity tables is
  // no row shown, and no page's lines are filtered and numbered meanwhile.
  const dataentry::FlagHeld storing(storingRow_);
  // The page's tables are the window's again afterwards: the preference
  // editor is fed from them.
  dbase::Table* const active = ActiveDataSet;
  dbase::Table* const entity = EntityTable;
  ActiveDataSet = &d.TablaNomAsg;
  EntityTable = nullptr;
  GuardarNomAsg();
  PrepareLineView(::EntityTable::Teachers);
  GuardarProf();
  PrepareLineView(::EntityTable::Groups);
  GuardarGrup();
  PrepareLineView(::EntityTable::Rooms);
  GuardarAula();
  EntityTable = nullptr;
  ActiveDataSet = &d.TablaAsig;
  OpenIfClosed(d.TablaAsig);
  GuardarAsig();
  ActiveDataSet = &d.TablaAsigProf;
  EntityTable = nullptr;
  GuardarAsigProf();
  ActiveDataSet = &d.TablaAsigDepart;
  EntityTable = &d.TablaDepart;
  GuardarAsigDepart();
  ActiveDataSet = active;
  EntityTable = entity;
}

int DataWindowCycle::ComprobarDatos() {
  platform::BusyCursor busy;
  const std::string before = DataTablesImage(Model());
  const int errors = CheckAllData();
  // The pane is laid out by the window's own main window, whatever
  // services the checks ran through.
  if (errors != 0) LayoutErrorsPanel();
  if (DataErrorFlag == 0) DataChangedFlag = 0;
  // A check is no edit, unless it completed the data on the way.
  if (DataTablesImage(Model()) != before) UnsavedEdits = true;
  RepaintErrors();
  return errors;
}

void DataWindowCycle::Renumerar() {
  dbase::Table* table = ActiveDataSet;
  if (!table || !table->Active()) return;
  const int n = table->FieldIndex("N");
  const int n2 = table->FieldIndex("N2");
  if (n < 0 || n2 < 0) return;
  // A row being typed into an empty table stays as it is.
  if (table->IsEmpty()) return;
  platform::BusyCursor busy;
  // Ended while the table is heard, so that a row posted here is stored.
  dataentry::EndPendingEdit(*table);
  dataentry::ControlsOff off(*table);
  if (table->IsEmpty()) return;
  // The subject lines a filter hides keep numbers of their own: the whole
  // table is numbered in its order, so that no two lines share one.
  const bool hidden = table == &data_.TablaAsig && table->Filtered();
  if (hidden) table->SetFiltered(false);
  // The numbers go into N2 first, then the table is ordered by N2 while
  // they are copied into N: no row moves while it is numbered.
  std::vector<dbase::Table::Bookmark> rows;
  rows.reserve(static_cast<std::size_t>(table->RowCount()));
  for (int r = 0; r < table->RowCount(); ++r) rows.push_back(table->RowRecNo(r));
  int number = 0;
  for (const dbase::Table::Bookmark row : rows) {
    ++number;
    if (table->GotoBookmark(row)) WriteNumber(*table, n2, number);
  }
  OrderTableBy(*table, "N2");
  for (const dbase::Table::Bookmark row : rows) {
    if (table->GotoBookmark(row)) WriteNumber(*table, n, static_cast<int>(table->GetInteger(n2)));
  }
  if (hidden) table->SetFiltered(true);
  table->First();
  OrderTableBy(*table, "N");
}

// --- What the hooks and the checks ask ---------------------------------------------

DataEntryWorkspace::Tab DataWindowCycle::ActiveTab() const {
  switch (page_) {
    case DataPage::TabNomAsg: return Tab::TabNomAsg;
    case DataPage::TabProfes: return Tab::TabProfes;
    case DataPage::TabGrupos: return Tab::TabGrupos;
    case DataPage::TabAulas: return Tab::TabAulas;
    case DataPage::TabConex: return Tab::TabConex;
    default: return Tab::Other;
  }
}

void DataWindowCycle::RenumberLines() {
  dbase::Table* const active = std::exchange(ActiveDataSet, &data_.TablaAsig);
  Renumerar();
  ActiveDataSet = active;
}

void DataWindowCycle::ShowEveryLine() {
  dbase::Table& lines = data_.TablaAsig;
  if (!lines.Active()) return;
  lines.SetFiltered(false);
  OrderTableBy(lines, GridSortFields[2]);
  RenumberLines();
}

void DataWindowCycle::ShowRowsAsTheyStand() {
  dbase::Table* const table = ActiveDataSet;
  if (!table || !table->Active()) return;
  const bool kept = !table->IsEmpty();
  const dbase::Table::Bookmark at = kept ? table->GetBookmark() : dbase::Table::Bookmark{};
  switch (page_) {
    case DataPage::TabNomAsg:
    case DataPage::TabAsig:
    case DataPage::TabAsigProf:
      ResetErrorsTable();
      GuardarPagina(page_);
      LayoutErrorsPanel();
      break;
    case DataPage::TabProfes:
    case DataPage::TabGrupos:
    case DataPage::TabAulas:
    case DataPage::TabConex: {
      // The pass of a page of one teacher, group, room or connection would
      // take the user to the lines' page when a line is faulty: here the
      // user stays, and the lines are shown again numbered within it.
      ResetErrorsTable();
      {
        const dataentry::FlagHeld staying(pageHeld_);
        GuardarPagina(page_);
      }
      ShowPageLinesAgain();
      LayoutErrorsPanel();
      break;
    }
    default: Renumerar(); break;
  }
  if (kept && ActiveDataSet == table && table->Active()) static_cast<void>(table->GotoBookmark(at));
}

bool DataWindowCycle::NumberLinesForCheck(const std::function<bool()>& lineErrors) {
  dbase::Table& lines = data_.TablaAsig;
  if (!lines.Active()) return false;
  // Lines with errors are shown on their own page, whole: when that is not
  // how the table stands, they are put so before they are counted.
  if ((lines.Filtered() || page_ != DataPage::TabAsig) && lineErrors()) {
    ShowEveryLine();
    return true;
  }
  // A filtered table is numbered whole already. Otherwise each row must
  // read its own place (a line brought back takes the number of the row it
  // was put beside).
  if (lines.Filtered()) return false;
  const int n = lines.FieldIndex("N");
  if (n < 0) return false;
  bool inPlace = true;
  for (int r = 0; r < lines.RowCount() && inPlace; ++r) inPlace = lines.RowData(r).Integer(n) == r + 1;
  if (inPlace) return false;
  RenumberLines();
  return true;
}

void DataWindowCycle::LinesChecked(bool lineErrors) {
  if (!lineErrors) return;
  // Lines with errors are shown whole, in their order, on their own page.
  QuickFilter = {};
  FilterCriteria.clear();
  dbase::Table& lines = data_.TablaAsig;
  if (ActiveDataSet == &lines && lines.Active() && lines.Filtered()) ShowEveryLine();
  if (page_ != DataPage::TabAsig && !pageHeld_) ShowPage(DataPage::TabAsig);
}

void DataWindowCycle::ShowTeacherSubjectsTab() {}

// --- Steps ---------------------------------------------------------------------------

void DataWindowCycle::ResolveKeys() {
  // A failed resolution has said why; the window goes on with the keys as
  // they stand.
  static_cast<void>(::ResolveKeys());
}

void DataWindowCycle::CompletarAsigProf() { ::CompletarAsigProf(); }

void DataWindowCycle::ResetErrorsTable() { DataEntry().ResetErrorsTable(); }

void DataWindowCycle::LayoutErrorsPanel() { DataEntry().LayoutErrorsPanel(); }

std::string DataWindowCycle::CommentText() const {
  const std::array<char, 1200>& comment = Model().DataComment;
  return std::string(comment.data(), strnlen(comment.data(), comment.size()));
}

void DataWindowCycle::StoreComment() {
  std::string text;
  if (TakeCommentText(text)) StoreComment(text);
}

void DataWindowCycle::StoreComment(const std::string& text) {
  std::array<char, 1200>& comment = Model().DataComment;
  comment.fill('\0');
  std::memcpy(comment.data(), text.data(), std::min(text.size(), DataCommentKept));
}
