// The rows typed into the data window's tables reach the model when they
// are posted: a subject name, a teacher, group or room, a subject line
// (through either of its views), a teachers'-subject row or a department
// line is stored into the record its ID names, and a new abbreviation
// reaches every field that names the record. Until then the model holds
// the row as it was, so a cancelled edit has nothing to undo, and a save
// first ends the edits pending (CommitPendingEdits).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/entity_pages.h"
#include "dataentry/rules/field_texts.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/connection_layout.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

namespace {

// Every field of a row, as stored.
std::string RowValues(const dbase::RecordView& row, const dbase::Table& table) {
  std::string values;
  for (int f = 0; f < static_cast<int>(table.Fields().size()); ++f) values += row.Raw(f);
  return values;
}

// The record a row names; -1 for none (a blank ID, the "*" rows).
int RowSlot(const dbase::RecordView& row, int capacity) {
  if (row.IsBlank("ID")) return -1;
  const long long slot = row.Integer("ID");
  return slot >= 0 && slot < capacity ? static_cast<int>(slot) : -1;
}

int CapacityOf(DataWindowCycle::EditedTable kind) {
  using Kind = DataWindowCycle::EditedTable;
  switch (kind) {
    case Kind::Names: return SubjectNameCapacity;
    case Kind::Teachers: return TeacherCapacity;
    case Kind::Groups: return GroupCapacity;
    case Kind::Rooms: return RoomCapacity;
    case Kind::Lines: return SubjectLineCapacity;
    case Kind::TeacherSubjects: return TeacherSubjectCapacity;
    case Kind::DepartmentLines: break;
  }
  return DepartmentLineCapacity;
}

const MessageKey SAbrevDeProfesor("SAbrevDeProfesor",
                                   "La abreviatura \"%s\" ya es la del profesor n\xBA %d \"%s\": no se cambia.");
const MessageKey SAbrevDeGrupo("SAbrevDeGrupo",
                               "La abreviatura \"%s\" ya es la del grupo n\xBA %d \"%s\": no se cambia.");
const MessageKey SAbrevDeAula("SAbrevDeAula", "La abreviatura \"%s\" ya es la del aula n\xBA %d \"%s\": no se cambia.");
const MessageKey SAbrevDeAsignatura("SAbrevDeAsignatura",
                                    "La abreviatura \"%s\" ya es la de la asignatura \"%s\": no se cambia.");

// The undetermined teacher and room, as their rows name them.
const char* const kUndeterminedTeacher = "***Asig. con Prof. indeterminado***";
const char* const kUndeterminedRoom = "***Asig. con Aula indeterminada***";

// How a group reads in a message: its shift, level, course and letter.
std::string GroupText(const EntityRecord& group) {
  std::string text;
  for (std::string_view part : {FieldText(group.TURNO), FieldText(group.NIVEL), FieldText(group.CURSO),
                                FieldText(group.GRUPO)}) {
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// The message that refuses `abbrev` to record `id` of the kind, naming the
// record that holds it already; empty when no other record holds it.
std::string TakenAbbrevMessage(DataWindowCycle::EditedTable kind, int id, const std::string& abbrev) {
  using Kind = DataWindowCycle::EditedTable;
  TimetableModel& model = Model();
  if (kind == Kind::Names) {
    const int count = std::clamp<int>(model.SubjectNameCount, 0, SubjectNameCapacity);
    for (int i = 0; i < count; ++i) {
      const SubjectNameRecord& other = model.SubjectNames[static_cast<std::size_t>(i)];
      if (i != id && other.ID != NoEntry && FieldText(other.ABREV) == abbrev) {
        return FormatMessage(SAbrevDeAsignatura, abbrev, std::string(FieldText(other.NOMBRE)));
      }
    }
    return {};
  }
  const ::EntityTable table = kind == Kind::Teachers ? ::EntityTable::Teachers
                              : kind == Kind::Groups ? ::EntityTable::Groups
                                                     : ::EntityTable::Rooms;
  const MessageKey& message = kind == Kind::Teachers ? SAbrevDeProfesor : kind == Kind::Groups ? SAbrevDeGrupo : SAbrevDeAula;
  // The undetermined teacher or room goes by "*": its lines would become
  // the record's.
  if (abbrev == "*" && table != ::EntityTable::Groups) {
    return FormatMessage(message, abbrev, 0, table == ::EntityTable::Teachers ? kUndeterminedTeacher : kUndeterminedRoom);
  }
  const std::vector<EntityRecord>& records = model.Table(table);
  const int count = std::clamp<int>(model.Count(table), 0, std::min<int>(TimetableModel::Capacity(table),
                                                                           static_cast<int>(records.size())));
  for (int i = 0; i < count; ++i) {
    const EntityRecord& other = records[static_cast<std::size_t>(i)];
    if (i == id || other.ID == NoEntry || FieldText(other.ABREV) != abbrev) continue;
    const std::string name = table == ::EntityTable::Groups ? GroupText(other) : std::string(FieldText(other.NOMBRE));
    return FormatMessage(message, abbrev, other.N, name);
  }
  return {};
}

}  // namespace

const MessageKey SAbrevVacia("SAbrevVacia", "La abreviatura no puede quedar vac\xED" "a: no se cambia.");
const MessageKey SNombreInvisible("SNombreInvisible",
                                  "El nombre no puede ser solo de caracteres que no se ven: no se cambia.");

void DataWindowCycle::RefuseTakenAbbrev(EditedTable kind, dbase::Table& table) {
  // Only what the user types here: the window's own writes, and the rows
  // the record hooks are making, go as they are.
  if (!RowChangeAllowed() || table.FieldIndex("ABREV") < 0) return;
  const int id = RowSlot(table.Current(), CapacityOf(kind));
  if (id < 0) return;
  const TimetableModel& model = Model();
  std::string before;
  std::string nameBefore;
  if (kind == EditedTable::Names) {
    const SubjectNameRecord& name = model.SubjectNames[static_cast<std::size_t>(id)];
    if (name.ID != NoEntry) {
      before = FieldText(name.ABREV);
      nameBefore = FieldText(name.NOMBRE);
    }
  } else {
    const ::EntityTable entity = kind == EditedTable::Teachers ? ::EntityTable::Teachers
                                 : kind == EditedTable::Groups ? ::EntityTable::Groups
                                                               : ::EntityTable::Rooms;
    const EntityRecord& record = model.Table(entity)[static_cast<std::size_t>(id)];
    if (record.ID != NoEntry) {
      before = FieldText(record.ABREV);
      nameBefore = FieldText(record.NOMBRE);
    }
  }
  // A name may be left empty, but not made of characters that show
  // nothing (a non-breaking space): it would look empty everywhere and
  // not be.
  if (kind != EditedTable::Groups && table.FieldIndex("NOMBRE") >= 0) {
    const std::string name = table.GetText("NOMBRE");
    if (name != nameBefore && !dataentry::IsBlank(name) && dataentry::ShowsNothing(name)) {
      platform::UI().ShowMessage(AttentionTitle, MessageText(SNombreInvisible), platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::Ok);
      table.SetText("NOMBRE", nameBefore);
    }
  }
  const std::string after = table.GetText("ABREV");
  if (after == before) return;
  // Two records under one abbreviation: the lines that name it could no
  // longer tell whose they are, and a rename would carry another record's
  // lines with it. An emptied one strips the record from its lines, and
  // typing it back finds no line to give it. The row keeps its
  // abbreviation; the rest of the edit goes on.
  const std::string refusal =
      dataentry::ShowsNothing(after) ? MessageText(SAbrevVacia) : TakenAbbrevMessage(kind, id, after);
  if (refusal.empty()) return;
  platform::UI().ShowMessage(AttentionTitle, refusal, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  table.SetText("ABREV", before);
}

void DataWindowCycle::ListenToRows() {
  TDataMod& d = data_;
  const auto listen = [this](dbase::Table& table, EditedTable kind) {
    listeners_.emplace_back(&table, table.AddListener([this, kind](dbase::Table& sender, const dbase::Notification& n) {
      RowsHeard(kind, sender, n);
    }));
  };
  listen(d.TablaNomAsg, EditedTable::Names);
  listen(d.TablaProf, EditedTable::Teachers);
  listen(d.TablaGrup, EditedTable::Groups);
  listen(d.TablaAula, EditedTable::Rooms);
  listen(d.TablaAsig, EditedTable::Lines);
  listen(d.TablaAsigEstruct, EditedTable::Lines);
  listen(d.TablaAsigProf, EditedTable::TeacherSubjects);
  listen(d.TablaAsigDepart, EditedTable::DepartmentLines);
  const auto guard = [this](dbase::Table& table, EditedTable kind) {
    table.SetBeforePost([this, kind](dbase::Table& sender) { RefuseTakenAbbrev(kind, sender); });
  };
  guard(d.TablaNomAsg, EditedTable::Names);
  guard(d.TablaProf, EditedTable::Teachers);
  guard(d.TablaGrup, EditedTable::Groups);
  guard(d.TablaAula, EditedTable::Rooms);
}

void DataWindowCycle::StopListeningToRows() {
  for (const auto& [table, id] : listeners_) table->RemoveListener(id);
  listeners_.clear();
  TDataMod& d = data_;
  for (dbase::Table* table : {&d.TablaNomAsg, &d.TablaProf, &d.TablaGrup, &d.TablaAula}) table->SetBeforePost({});
}

void DataWindowCycle::RowsHeard(EditedTable kind, dbase::Table& table, const dbase::Notification& notification) {
  const bool state = notification.change == dbase::Change::State;
  // The row as it was when its edit began, to tell a changed row from one
  // posted as it was; a new row has none.
  std::optional<EditStart> began;
  if (state) {
    const auto at = std::find_if(editStarts_.begin(), editStarts_.end(),
                                 [&](const EditStart& start) { return start.Table == &table; });
    if (at != editStarts_.end()) {
      began = std::move(*at);
      editStarts_.erase(at);
    }
    if (table.State() == dbase::TableState::Edit) {
      editStarts_.push_back({&table, table.RecNo(), RowValues(table.BookmarkData(table.RecNo()), table)});
    }
  }
  if (!RowChangeAllowed()) return;
  if (notification.change == dbase::Change::Field) {
    // What is being typed is an edit of the data set before it is posted,
    // once it differs from what the row holds.
    if (table.State() == dbase::TableState::Insert ||
        (table.State() == dbase::TableState::Edit &&
         table.GetText(notification.field) != table.BookmarkData(table.RecNo()).Text(notification.field))) {
      UnsavedEdits = true;
    }
    return;
  }
  if (!state || table.State() != dbase::TableState::Browse) return;
  const dbase::Table::Bookmark posted = table.LastPosted();
  if (posted == 0) return;
  const bool changed = !began || began->Row != posted || RowValues(table.BookmarkData(posted), table) != began->Values;
  RowPosted(kind, table, posted, changed);
}

void DataWindowCycle::RowPosted(EditedTable kind, dbase::Table& table, dbase::Table::Bookmark posted, bool changed) {
  // A line being typed is stored before a rename loads the lines again.
  if (kind != EditedTable::Lines && kind != EditedTable::TeacherSubjects && kind != EditedTable::DepartmentLines) {
    EndLineEdits();
  }
  const dataentry::FlagHeld storing(storingRow_);
  const dbase::RecordView row = table.BookmarkData(posted);
  const int id = RowSlot(row, CapacityOf(kind));
  if (id < 0) return;
  if (changed) {
    UnsavedEdits = true;
    DataChangedFlag = 1;
  }
  switch (kind) {
    case EditedTable::Names: NamePosted(id, row); break;
    case EditedTable::Teachers: EntityPosted(::EntityTable::Teachers, id, row); break;
    case EditedTable::Groups: EntityPosted(::EntityTable::Groups, id, row); break;
    case EditedTable::Rooms: EntityPosted(::EntityTable::Rooms, id, row); break;
    case EditedTable::Lines: LinePosted(table, id, posted); break;
    case EditedTable::TeacherSubjects:
      LinesChangedFlag = 1;
      GuardarFilaAsigProf(id, row);
      break;
    case EditedTable::DepartmentLines:
      LinesChangedFlag = 1;
      GuardarFilaAsigDepart(id, row);
      departmentPosted_ = true;
      break;
  }
}

void DataWindowCycle::NamePosted(int id, const dbase::RecordView& row) {
  TimetableModel& model = Model();
  const SubjectNameRecord& name = model.SubjectNames[static_cast<std::size_t>(id)];
  const std::string before(name.ID == NoEntry ? std::string_view() : FieldText(name.ABREV));
  GuardarFilaNomAsg(id, row);
  model.KeysPending = true;
  const AbbrevCopies copies = RenameSubjectName(id, before);
  if (copies.Lines) CargarAsig();
  if (copies.TeacherSubjects) {
    CargarAsigProf();
    ResolveKeys();
    CargarAsigDepart();
  }
}

void DataWindowCycle::EntityPosted(::EntityTable kind, int id, const dbase::RecordView& row) {
  TDataMod& d = data_;
  const EntityRecord& record = Model().Table(kind)[static_cast<std::size_t>(id)];
  const std::string before(record.ID == NoEntry ? std::string_view() : FieldText(record.ABREV));
  AbbrevCopies copies;
  {
    dataentry::HooksOff quiet(d);
    StoreEntityRow(kind, id, row);
    Model().KeysPending = true;
    copies = RenameEntity(kind, id, before);
    if (copies.Lines) {
      CargarAsig();
      if (!d.TablaAsigEstruct.Active()) d.TablaAsigEstruct.Open();
    }
    if (copies.TeacherSubjects) {
      CargarAsigProf();
      CargarAsigDepart();
    }
    if (copies.Groups) CargarGrup();
    ResolveKeys();
  }
  // The page shows the lines of the abbreviation as it is now.
  if (EntityPageShown(kind)) FilterEntityLines(kind);
}

void DataWindowCycle::LinePosted(dbase::Table& table, int id, dbase::Table::Bookmark posted) {
  LinesChangedFlag = 1;
  if (table.RecNo() == posted) {
    // Stored, and its normalised values written back into its row.
    dbase::Table* const active = std::exchange(ActiveDataSet, &table);
    GuardarFilaAsig(id);
    ActiveDataSet = active;
  } else {
    // Posted out of the view's filter: stored as it is.
    GuardarFilaAsig(id, table.BookmarkData(posted));
  }
  Model().KeysPending = true;
  if (page_ == DataPage::TabConex) ResolveKeysLayingOutShownConnection();
}

void DataWindowCycle::ResolveKeysLayingOutShownConnection() {
  dbase::Table& connections = data_.TablaConex;
  double number = 0;
  if (!connections.Active() || connections.IsEmpty() || !dbase::ParseNumber(connections.GetText("ABREV"), number) ||
      number < 1 || number > 999) {
    return;
  }
  // Only around this resolution.
  class FreshLayout {
   public:
    explicit FreshLayout(int connection) { FreshLayoutConnection = connection; }
    ~FreshLayout() { FreshLayoutConnection = NoEntry; }
    FreshLayout(const FreshLayout&) = delete;
    FreshLayout& operator=(const FreshLayout&) = delete;
  } fresh(static_cast<int>(number));
  ResolveKeys();
}

void DataWindowCycle::EndLineEdits() {
  dataentry::EndPendingEdit(data_.TablaAsig);
  dataentry::EndPendingEdit(data_.TablaAsigEstruct);
}

void DataWindowCycle::CommitPendingEdits() {
  TDataMod& d = data_;
  for (dbase::Table* table : {&d.TablaNomAsg, &d.TablaProf, &d.TablaGrup, &d.TablaAula, &d.TablaAsig,
                              &d.TablaAsigEstruct, &d.TablaAsigProf}) {
    dataentry::EndPendingEdit(*table);
  }
  EndDepartmentEdit();
  TakePgaLines();
  StoreComment();
  TakePreferenceText();
  // The indices and connection layouts follow the names the lines hold
  // now, as leaving the page would make them: whatever is written from
  // here agrees with itself.
  ResolveKeys();
}
