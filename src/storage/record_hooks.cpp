// The record hooks of the data module: they keep the working tables that the
// data window edits and the timetable model in step when a row is added or
// deleted, and keep duplicate keys out of the template tables. A row's ID
// names its model record; a new row takes the first free one, a deleted row
// frees it and takes every reference to it out of the model.
#include <algorithm>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/dbase_filter.h"
#include "platform/dbase_record.h"
#include "platform/user_interface.h"
#include "storage/data_entry_workspace.h"
#include "storage/data_module.h"
#include "storage/field_rules.h"
#include "storage/record_states.h"

const MessageKey SMaxAsig("SMaxAsig", "No caben m\xE1s l\xEDneas de asignaturas: el m\xE1ximo es %d.");
const MessageKey SMaxAsigProf("SMaxAsigProf", "No caben m\xE1s asignaturas de profesores: el m\xE1ximo es %d.");
const MessageKey SMaxAsigDepart("SMaxAsigDepart", "No caben m\xE1s l\xEDneas de departamento: el m\xE1ximo es %d.");

namespace {

const MessageKey SAsigUsada("SAsigUsada",
                            "Hay asignaturas que usan este nombre. Si lo borra, ser\xE1 eliminado de ellas. Puede "
                            "cambiar la abreviatura. \xBF"
                            "Borrar?");
const MessageKey SAsigUsadaColocadas("SAsigUsadaColocadas",
                                     "Hay asignaturas que usan este nombre. Si lo borra, ser\xE1 eliminado de ellas y "
                                     "se quitar\xE1n del horario las sesiones colocadas que lo usan: %d. Puede "
                                     "cambiar la abreviatura. \xBF"
                                     "Borrar?");
const MessageKey SAsigExist("SAsigExist", "Esta asignatura ya existe.");
const MessageKey SCursoExist("SCursoExist", "Este curso ya existe.");
// A model table is full: the new row is refused with one of these.
const MessageKey SMaxNomAsig("SMaxNomAsig", "No caben m\xE1s nombres de asignaturas: el m\xE1ximo es %d.");
const MessageKey SMaxProfes("SMaxProfes", "No caben m\xE1s profesores: el m\xE1ximo es %d.");
const MessageKey SMaxGrupos("SMaxGrupos", "No caben m\xE1s grupos: el m\xE1ximo es %d.");
const MessageKey SMaxAulas("SMaxAulas", "No caben m\xE1s aulas: el m\xE1ximo es %d.");

// The question about a name in use has a title of its own, never translated.
constexpr const char* kUsedNameTitle = "Atenci\xF3n";

// The availability grid of a new teacher, group or room, in each of its two
// halves: every cell free.
const std::string kFreeGridHalf(200, '.');

// InsertingSlot from the moment a new-record hook has its slot to its
// "slot off", and back to -1 on every way out, an abort included.
class InsertingGuard {
 public:
  InsertingGuard(int32_t& member, int slot) : member_(member) { member_ = slot; }
  ~InsertingGuard() { Off(); }
  InsertingGuard(const InsertingGuard&) = delete;
  InsertingGuard& operator=(const InsertingGuard&) = delete;
  void Off() { member_ = -1; }

 private:
  int32_t& member_;
};

// A table's controls disabled until Resume, or until the object goes.
class ControlsHeld {
 public:
  explicit ControlsHeld(dbase::Table& table) : table_(&table) { table.DisableControls(); }
  ~ControlsHeld() {
    try {
      Resume();
    } catch (...) {
      // A listener that fails while an abort unwinds must not end the
      // program; the controls are enabled all the same.
    }
  }
  ControlsHeld(const ControlsHeld&) = delete;
  ControlsHeld& operator=(const ControlsHeld&) = delete;
  void Resume() {
    if (dbase::Table* table = std::exchange(table_, nullptr)) table->EnableControls();
  }

 private:
  dbase::Table* table_;
};

template <typename Record>
int UsableSlots(const std::vector<Record>& records, int capacity) {
  return std::min<int>(capacity, static_cast<int>(records.size()));
}

// The first free record (ID NoEntry) from slot 0 on; -1 when there is none.
template <typename Record>
int FirstFreeSlot(const std::vector<Record>& records, int capacity) {
  const int slots = UsableSlots(records, capacity);
  for (int i = 0; i < slots; ++i) {
    if (records[i].ID == NoEntry) return i;
  }
  return -1;
}

// The free records (ID NoEntry) that no row of `table`'s file names, nor
// the row it is inserting, lowest first, at most `wanted` of them. A row
// that is still a placeholder leaves its record free until it is filled in:
// a new row must not be given the same record, or the two would store over
// each other. The file is read through a cursor of its own, so that rows
// outside the table's filter count as well.
// Opens `all` (closed) on the file of `table`: every row, those outside its
// filter too, through a cursor of its own.
void OpenEveryRow(dbase::Table& all, const dbase::Table& table) {
  all.SetDatabaseName(table.DatabaseName());
  all.SetTableName(table.TableName());
  all.Open();
}

template <typename Record>
std::vector<int> UnclaimedSlots(const std::vector<Record>& records, int capacity, const dbase::Table& table,
                                int wanted) {
  const int slots = UsableSlots(records, capacity);
  std::vector<bool> claimed(static_cast<std::size_t>(std::max(slots, 0)), false);
  const auto claim = [&](const dbase::RecordView& row, int id) {
    if (row.IsBlank(id)) return;
    const long long slot = row.Integer(id);
    if (slot >= 0 && slot < slots) claimed[static_cast<std::size_t>(slot)] = true;
  };
  const int id = table.Active() ? table.FieldIndex("ID") : -1;
  if (id >= 0) {
    dbase::Table all(table.Name() + "Ids");
    OpenEveryRow(all, table);
    for (int r = 0; r < all.RowCount(); ++r) claim(all.RowData(r), id);
    if (table.State() == dbase::TableState::Insert) claim(table.Current(), id);
  }
  std::vector<int> free;
  for (int i = 0; i < slots && static_cast<int>(free.size()) < wanted; ++i) {
    if (records[i].ID == NoEntry && !claimed[static_cast<std::size_t>(i)]) free.push_back(i);
  }
  return free;
}

template <typename Record>
int FirstUnclaimedSlot(const std::vector<Record>& records, int capacity, const dbase::Table& table) {
  const std::vector<int> free = UnclaimedSlots(records, capacity, table, 1);
  return free.empty() ? -1 : free.front();
}

// The highest slot in use + 1, scanning down from `from`; 0 when none is.
template <typename Record>
int32_t CountInUse(const std::vector<Record>& records, int from) {
  for (int i = std::min<int>(from, static_cast<int>(records.size()) - 1); i >= 0; --i) {
    if (records[i].ID != NoEntry) return i + 1;
  }
  return 0;
}

int LinesInUse(const TimetableModel& model) {
  return std::clamp<int>(model.SubjectLineCount, 0, UsableSlots(model.SubjectLines, SubjectLineCapacity));
}

int TeacherSubjectsInUse(const TimetableModel& model) {
  return std::clamp<int>(model.TeacherSubjectCount, 0, UsableSlots(model.TeacherSubjects, TeacherSubjectCapacity));
}

// The model record a row names in its ID; -1 for a row without one (a blank
// ID, or one outside the table such as the "*" rows' ToBeChosen).
int RowSlot(const dbase::Table& row, int capacity) {
  if (row.IsBlank("ID")) return -1;
  const long long id = row.GetInteger("ID");
  return id >= 0 && id < capacity ? static_cast<int>(id) : -1;
}

void SetBothFlags(DataEntryWorkspace* workspace) {
  if (!workspace) return;
  workspace->DataChangedFlag = 1;
  workspace->LinesChangedFlag = 1;
}

// A full model table: the pending row goes, the table shows its first row,
// and the user is told why.
void ShowFullTable(const MessageKey& message, int capacity) {
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(message, capacity), platform::MessageIcon::Exclamation,
                             platform::MessageButtons::Ok);
}

void RefuseFullTable(dbase::Table& sender, const MessageKey& message, int capacity) {
  sender.Cancel();
  sender.First();
  ShowFullTable(message, capacity);
}

// The first free slot of a model table for a new row, one no other row
// holds; -1 once the table, full, has refused the row.
template <typename Record>
int SlotForNewRow(dbase::Table& sender, const std::vector<Record>& records, int capacity, const MessageKey& full) {
  const int slot = FirstUnclaimedSlot(records, capacity, sender);
  if (slot < 0) RefuseFullTable(sender, full, capacity);
  return slot;
}

// The number after every row's of `table`'s file, those outside its filter
// too.
int NumberAfterEveryRow(const dbase::Table& table) {
  dbase::Table all(table.Name() + "Numbers");
  OpenEveryRow(all, table);
  const int n = all.FieldIndex("N");
  long long highest = 0;
  for (int r = 0; r < all.RowCount(); ++r) highest = std::max(highest, all.RowData(r).Integer(n));
  return static_cast<int>(highest) + 1;
}

// The defaults of a new subject name numbered `n`, in the data set's table
// and in the template's alike: weight 1 and the colours of connection n.
void SetNewSubjectName(dbase::Table& row, int n) {
  row.SetNumber("N", n);
  row.SetNumber("POND", 1);
  row.SetText("COLORFONDO", std::to_string(Model().GetConnectionColour(n)));
  row.SetNumber("ESTILOFOND", 4);
  row.SetText("COLORFUENT", "0");
}

// The first fields of a new subject line or teachers'-subject row: its
// record, its number and the subject "." that stands until one is typed.
void StartSubjectRow(dbase::Table& row, int slot, int n) {
  row.SetNumber("ID", slot);
  row.SetNumber("N", n);
  row.SetText("ASIG", ".");
}

// Frees the record of a teachers'-subject or department row and counts its
// table again; the slot freed, -1 for a row without a record.
template <typename Row>
int FreeTeacherListRow(const dbase::Table& sender, std::vector<Row>& rows, int capacity, int32_t& count) {
  const int slot = RowSlot(sender, capacity);
  if (slot < 0) return -1;
  storage::FreeTeacherList(rows[slot]);
  count = CountInUse(rows, capacity - 1);
  return slot;
}

// "Hay asignaturas que usan este nombre ... ¿Borrar?": true for Yes. With
// placed sessions that the deletion takes out of the timetable, the question
// says how many, and Enter keeps them.
bool ConfirmUsedNameDeletion(int placedSessions = 0) {
  if (placedSessions <= 0) {
    return platform::UI().ShowMessage(kUsedNameTitle, MessageText(SAsigUsada), platform::MessageIcon::Question,
                                      platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
  }
  return platform::UI().ShowMessage(kUsedNameTitle, FormatMessage(SAsigUsadaColocadas, placedSessions),
                                    platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                    platform::MessageAnswer::No) == platform::MessageAnswer::Yes;
}

// A reload of the data window after the model has changed. The model is
// right whatever happens to the tables, so a table that cannot be rebuilt is
// reported and the delete goes on; the window rebuilds it next time.
template <typename Reload>
void ReloadTables(Reload&& reload) {
  try {
    reload();
  } catch (const dbase::DbError& error) {
    platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
  }
}

void OrderByN(dbase::Table& table) {
  if (!platform::EqualsNoCaseCp1252(table.IndexName(), "N")) table.SetIndexName("N");
}

// --- Entities.

const MessageKey& FullMessage(EntityTable kind) {
  switch (kind) {
    case EntityTable::Groups: return SMaxGrupos;
    case EntityTable::Teachers: return SMaxProfes;
    case EntityTable::Rooms: break;
  }
  return SMaxAulas;
}

char NoteKind(EntityTable kind) {
  switch (kind) {
    case EntityTable::Groups: return 'G';
    case EntityTable::Teachers: return 'P';
    case EntityTable::Rooms: break;
  }
  return 'A';
}

using SessionField = int32_t SessionRecord::*;

// The session fields that name an entity of the table: its own, the chosen
// one and the one kept beside it, and the hand-made override.
std::span<const SessionField> SessionFields(EntityTable kind) {
  static constexpr SessionField kGroup[] = {&SessionRecord::Group, &SessionRecord::GroupOverride};
  static constexpr SessionField kTeacher[] = {&SessionRecord::Teacher, &SessionRecord::ChosenTeacher,
                                              &SessionRecord::SavedTeacher, &SessionRecord::TeacherOverride};
  static constexpr SessionField kRoom[] = {&SessionRecord::Room, &SessionRecord::ChosenRoom, &SessionRecord::SavedRoom,
                                           &SessionRecord::RoomOverride};
  switch (kind) {
    case EntityTable::Groups: return kGroup;
    case EntityTable::Teachers: return kTeacher;
    case EntityTable::Rooms: break;
  }
  return kRoom;
}

int32_t& LineIndex(SubjectLineRecord& line, EntityTable kind) {
  switch (kind) {
    case EntityTable::Groups: return line.GroupIndex;
    case EntityTable::Teachers: return line.TeacherIndex;
    case EntityTable::Rooms: break;
  }
  return line.RoomIndex;
}

// The room fields of a line that hold the room's abbreviation: its first
// room, and the alternatives, which only name rooms by text.
bool NamesRoom(const SubjectLineRecord& line, std::string_view abbrev) {
  if (abbrev.empty()) return false;
  return std::any_of(std::begin(line.AULA), std::end(line.AULA),
                     [&](const char(&room)[11]) { return FieldText(room) == abbrev; });
}

bool EntityInUse(EntityTable kind, int slot, std::string_view abbrev) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    for (SessionField field : SessionFields(kind)) {
      if (s.*field == slot) return true;
    }
  }
  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    if (line.ID == NoEntry) continue;
    if (LineIndex(line, kind) == slot) return true;
    if (kind == EntityTable::Rooms && NamesRoom(line, abbrev)) return true;
  }
  if (kind == EntityTable::Teachers) {
    const int rows = TeacherSubjectsInUse(model);
    for (int i = 0; i < rows; ++i) {
      const TeacherSubjectRecord& row = model.TeacherSubjects[i];
      if (std::find(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), slot) != std::end(row.TeacherIndexes)) {
        return true;
      }
    }
  }
  return false;
}

// Frees an entity record: zero with ID NoEntry, every availability cell "."
// and every occupancy cell free; its note goes, and the free texts lose it
// (a free text shown in no timetable any more goes as well), so that the
// next entity in the slot inherits nothing.
void FreeEntity(EntityTable kind, int slot) {
  TimetableModel& model = Model();
  EntityRecord& record = model.Table(kind)[slot];
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  record.ID = NoEntry;
  std::memset(record.CUAD, '.', sizeof record.CUAD);
  if (int32_t* occupancy = model.Occupancy(kind, slot)) {
    std::fill_n(occupancy, kind == EntityTable::Rooms ? RoomOccupancyCells : GridCells, FreeCell);
  }

  const char noteKind = NoteKind(kind);
  for (EntityNoteRecord& note : model.EntityNotes) {
    if (note.EntityId != slot || note.NoteKind != noteKind) continue;
    std::memset(static_cast<void*>(&note), 0, sizeof note);
    note.EntityId = NoEntry;
  }
  for (FreeTextRecord& text : model.FreeTexts) {
    if (text.Cell == FreeCell) continue;
    int32_t& owner = kind == EntityTable::Teachers ? text.TeacherId
                     : kind == EntityTable::Groups ? text.GroupId
                                                   : text.RoomId;
    if (owner != slot) continue;
    owner = NoEntry;
    if (text.TeacherId == NoEntry && text.GroupId == NoEntry && text.RoomId == NoEntry) {
      std::memset(static_cast<void*>(&text), 0, sizeof text);
      text.Cell = FreeCell;
      text.TeacherId = text.GroupId = text.RoomId = NoEntry;
    }
  }
}

// Empties the room fields of a line that name the room and closes up the
// rest, then derives the line's room index again from what is left.
bool ClearRoomFromLine(SubjectLineRecord& line, int slot, std::string_view abbrev) {
  bool changed = false;
  if (line.RoomIndex == slot) {
    SetField(line.AULA[0], "");
    changed = true;
  }
  for (char(&room)[11] : line.AULA) {
    if (!abbrev.empty() && FieldText(room) == abbrev) {
      SetField(room, "");
      changed = true;
    }
  }
  if (!changed) return false;
  std::string kept[5];
  int count = 0;
  for (const char(&room)[11] : line.AULA) {
    if (room[0] != 0) kept[count++] = std::string(FieldText(room));
  }
  for (int k = 0; k < 5; ++k) SetField(line.AULA[k], k < count ? kept[k] : std::string());
  if (count == 0) line.RoomIndex = NoEntry;
  else if (count == 1) line.RoomIndex = FindEntityByAbbrev(EntityTable::Rooms, FieldText(line.AULA[0]), -1);
  return true;
}

// The entity's text and index out of every line that names it; true when
// a line changed.
bool ClearEntityFromLines(EntityTable kind, int slot, std::string_view abbrev) {
  TimetableModel& model = Model();
  bool changed = false;
  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    if (line.ID == NoEntry) continue;
    if (kind == EntityTable::Rooms) {
      changed = ClearRoomFromLine(line, slot, abbrev) || changed;
      continue;
    }
    int32_t& index = LineIndex(line, kind);
    if (index != slot) continue;
    SetField(kind == EntityTable::Groups ? line.GRUP : line.PROF, "");
    index = NoEntry;
    changed = true;
  }
  return changed;
}

void ClearTeacherFromTeacherSubjects(int slot) {
  TimetableModel& model = Model();
  const int rows = TeacherSubjectsInUse(model);
  for (int i = 0; i < rows; ++i) {
    TeacherSubjectRecord& row = model.TeacherSubjects[i];
    for (int k = 0; k < 10; ++k) {
      if (row.TeacherIndexes[k] != slot) continue;
      SetField(row.PR[k], "");
      row.TeacherIndexes[k] = NoEntry;
    }
  }
}

// The placed sessions that ClearEntityFromSessions takes out of the
// timetable: every real member of a placed ring in which a session names
// the entity.
int PlacedSessionsOf(EntityTable kind, int slot) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  std::vector<uint8_t> counted(static_cast<std::size_t>(std::max(last + 1, 0)), 0);
  int placed = 0;
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    const std::span<const SessionField> fields = SessionFields(kind);
    if (counted[i] || std::none_of(fields.begin(), fields.end(), [&](SessionField f) { return s.*f == slot; })) {
      continue;
    }
    WalkRing(i, [&](int m) {
      if (m < 0 || m > last || counted[m]) return true;
      counted[m] = 1;
      const SessionRecord& member = model.Sessions[m];
      if (IsRealSession(member) && member.PlacedCell != NotPlaced) ++placed;
      return true;
    });
  }
  return placed;
}

// Every session that names the entity loses it, and its ring leaves the
// timetable.
void ClearEntityFromSessions(EntityTable kind, int slot) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    for (SessionField field : SessionFields(kind)) {
      if (model.Sessions[i].*field != slot) continue;
      RemoveRing(i);
      model.Sessions[i].*field = NoEntry;
    }
  }
}

void EntityNewRecord(TDataMod& dataMod, dbase::Table& sender, EntityTable kind,
                     void (DataEntryWorkspace::*store)(int)) {
  if (dataMod.SuppressHooks != 0) return;
  TimetableModel& model = Model();
  if (model.Parameters.LockEntityNames) throw dbase::Abort();
  const int capacity = TimetableModel::Capacity(kind);
  const std::vector<EntityRecord>& records = model.Table(kind);
  const int slot = sender.RowCount() >= capacity ? -1 : FirstFreeSlot(records, capacity);
  if (slot < 0) {
    RefuseFullTable(sender, FullMessage(kind), capacity);
    return;
  }
  InsertingGuard inserting(dataMod.InsertingSlot, slot);

  // Numbered in tens after the highest number in use.
  bool any = false;
  int highest = 0;
  for (int i = 0; i < UsableSlots(records, capacity); ++i) {
    if (records[i].ID == NoEntry) continue;
    highest = any ? std::max(highest, records[i].N) : records[i].N;
    any = true;
  }
  const int n = any ? highest + 10 : 10;

  sender.SetNumber("ID", slot);
  sender.SetNumber("N", n);
  sender.SetText("ABREV", std::to_string(n));
  if (kind == EntityTable::Teachers) {
    sender.SetNumber("MAXHDIA", model.Parameters.MaxTeacherHoursPerDay);
    sender.SetNumber("MINHDIA", model.Parameters.MinTeacherHoursPerDay);
  } else {
    sender.SetNumber("MAXALUM", 0);
  }
  sender.SetText("CUAD1", kFreeGridHalf);
  sender.SetText("CUAD2", kFreeGridHalf);

  DataEntryWorkspace* workspace = dataMod.Workspace();
  if (workspace) workspace->RefreshPrefPanel();
  if (dataMod.SuppressHooks == 0) sender.Post();
  inserting.Off();
  SetBothFlags(workspace);
  if (workspace) (workspace->*store)(slot);
}

void EntityBeforeDelete(TDataMod& dataMod, dbase::Table& sender, EntityTable kind) {
  TimetableModel& model = Model();
  if (model.Parameters.LockEntityNames) throw dbase::Abort();
  // The undetermined teacher or room stays.
  if (kind != EntityTable::Groups && sender.GetText("ABREV") == "*" && !sender.IsBlank("ID") &&
      sender.GetInteger("ID") == ToBeChosen) {
    throw dbase::Abort();
  }
  DataEntryWorkspace* workspace = dataMod.Workspace();
  const int slot = RowSlot(sender, TimetableModel::Capacity(kind));
  if (slot < 0) {  // a row without a model record
    SetBothFlags(workspace);
    return;
  }
  EntityRecord& record = model.Table(kind)[slot];
  const std::string abbrev = record.ID == NoEntry ? std::string() : std::string(FieldText(record.ABREV));
  const bool inUse = EntityInUse(kind, slot, abbrev);
  if (inUse && !ConfirmUsedNameDeletion(PlacedSessionsOf(kind, slot))) throw dbase::Abort();

  const int32_t oldCount = model.Count(kind);
  FreeEntity(kind, slot);
  model.Count(kind) = CountInUse(model.Table(kind), oldCount - 1);
  SetBothFlags(workspace);
  if (!inUse) return;

  if (ClearEntityFromLines(kind, slot, abbrev)) model.KeysPending = true;
  model.SubjectLineCount = CountInUse(model.SubjectLines, SubjectLineCapacity - 1);
  if (workspace) {
    ReloadTables([&] {
      workspace->CargarAsig();
      if (!dataMod.TablaAsigEstruct.Active()) dataMod.TablaAsigEstruct.Open();
    });
  }
  if (kind == EntityTable::Teachers) {
    ClearTeacherFromTeacherSubjects(slot);
    if (workspace) ReloadTables([&] { workspace->CargarAsigProf(); });
  }
  ClearEntityFromSessions(kind, slot);
}

// --- Subject lines.

void TakeLineFilters(dbase::Table& row, const DataEntryWorkspace& workspace) {
  const DataEntryWorkspace::LineFilters filters = workspace.LineFilterTexts();
  const auto take = [&](const std::string& text, const char* field) {
    if (text.find_first_not_of(' ') != std::string::npos) row.SetText(field, text);
  };
  take(filters.CBAsigFiltro, "ASIG");
  take(filters.CBProfFiltro, "PROF");
  take(filters.CBGrupFiltro, "GRUP");
  take(filters.CBAulaFiltro, "AULA0");
  // A connection number; a text that is not a whole number fills nothing.
  double number = 0;
  if (!dbase::ParseNumber(filters.CBConexFiltro, number) || number != static_cast<int>(number)) return;
  const int n = static_cast<int>(number);
  if (n < 1 || n > 999) return;
  const ConnectionRecord* connection = Model().GetConnection(n);
  row.SetText(connection && connection->ConnectionKind != 0 ? "NCONFLEX" : "NCON", filters.CBConexFiltro);
}

// A new line in the line view of one entity belongs to the entity of the
// workspace's active tab.
void TakeTabEntity(TDataMod& dataMod, dbase::Table& row, const DataEntryWorkspace& workspace) {
  const auto current = [](dbase::Table& table, const char* field) {
    return table.Active() ? table.GetText(field) : std::string();
  };
  switch (workspace.ActiveTab()) {
    case DataEntryWorkspace::Tab::TabProfes:
      row.SetText("PROF", current(dataMod.TablaProf, "ABREV"));
      break;
    case DataEntryWorkspace::Tab::TabGrupos:
      row.SetText("GRUP", current(dataMod.TablaGrup, "ABREV"));
      break;
    case DataEntryWorkspace::Tab::TabAulas: {
      const std::string room = current(dataMod.TablaAula, "ABREV");
      row.SetText("AULA0", room);
      for (const char* field : {"AULA1", "AULA2", "AULA3", "AULA4"}) row.SetText(field, "");
      if (room == "*") row.SetNumber("AULAN", ToBeChosen);
      break;
    }
    case DataEntryWorkspace::Tab::TabConex: {
      const bool flexible = platform::ToLowerCp1252(workspace.LFlexText()) == "flexible";
      row.SetText(flexible ? "NCONFLEX" : "NCON", current(dataMod.TablaConex, "ABREV"));
      break;
    }
    case DataEntryWorkspace::Tab::TabNomAsg:
    case DataEntryWorkspace::Tab::Other:
      break;
  }
}

// Every member of a session the deletion makes a placeholder of.
void MakePlaceholder(SessionRecord& s) {
  s.Line = s.SubjectName = s.Group = s.Teacher = NoEntry;
  s.ChosenTeacher = s.SavedTeacher = s.Room = s.ChosenRoom = s.SavedRoom = NoEntry;
  s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
  s.TeacherSubject = NoEntry;
  s.PlacedCell = NotPlaced;
  s.SessionFlags = 0;
}

// The sessions of a deleted line leave the timetable and become
// placeholders, so that a later line in its slot inherits none of them; the
// other lines of a ring they shared (a connection) go back to the cell they
// had, with their marks.
void DropLineSessions(int line) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    if (model.Sessions[i].Line != line) continue;
    int start = NotPlaced;
    std::vector<std::pair<int, uint8_t>> others;
    WalkRing(i, [&](int m) {
      const SessionRecord& s = model.Sessions[m];
      if (!IsRealSession(s)) return true;
      if (start == NotPlaced && s.PlacedCell != NotPlaced) start = RingCell(s);
      if (s.Line != line) others.emplace_back(m, s.SessionFlags);
      return true;
    });
    RemoveRing(i);
    WalkRing(i, [&](int m) {
      if (model.Sessions[m].Line == line) MakePlaceholder(model.Sessions[m]);
      return true;
    });
    if (start == NotPlaced || others.empty()) continue;
    PlaceRing(others.front().first, start);
    for (const auto& [member, flags] : others) {
      if (model.Sessions[member].PlacedCell != NotPlaced) model.Sessions[member].SessionFlags = flags;
    }
  }
}

// Two lines alike in all but their place: the copies of a duplicated line.
bool LinesAlike(const SubjectLineRecord& a, const SubjectLineRecord& b) {
  const auto rooms = [](const SubjectLineRecord& line) {
    std::vector<std::string_view> names;
    for (const auto& room : line.AULA) names.push_back(FieldText(room));
    return names;
  };
  return FieldText(a.ASIG) == FieldText(b.ASIG) && FieldText(a.GRUP) == FieldText(b.GRUP) &&
         FieldText(a.PROF) == FieldText(b.PROF) && rooms(a) == rooms(b) && FieldText(a.ACTIV) == FieldText(b.ACTIV) &&
         a.SubjectNameIndex == b.SubjectNameIndex && a.GroupIndex == b.GroupIndex &&
         a.TeacherIndex == b.TeacherIndex && a.RoomIndex == b.RoomIndex && a.ActivityIndex == b.ActivityIndex &&
         a.EDIFICIO == b.EDIFICIO && FieldText(a.NHORAS) == FieldText(b.NHORAS) &&
         FieldText(a.SESI) == FieldText(b.SESI) && a.NALUM == b.NALUM && a.TIPO == b.TIPO && a.NCON == b.NCON &&
         a.NCONFLEX == b.NCONFLEX && a.NIVELCON == b.NIVELCON && FieldText(a.SESICON) == FieldText(b.SESICON) &&
         FieldText(a.PREF) == FieldText(b.PREF) && std::memcmp(a.CUAD, b.CUAD, sizeof a.CUAD) == 0;
}

// A line about to be deleted hands its placed sessions to a line alike
// that has none placed (the other copy of a duplicated line, whose sessions
// the table holds unplaced or not yet), and takes that line's in their
// place: whichever copy is deleted, the line keeps its timetable.
void HandSessionsToAlikeLine(int line) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  const auto placed = [&](int of) {
    for (int i = 0; i <= last; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (s.Line == of && IsRealSession(s) && s.PlacedCell != NotPlaced) return true;
    }
    return false;
  };
  if (!placed(line)) return;
  const SubjectLineRecord& deleted = model.SubjectLines[static_cast<std::size_t>(line)];
  const int lines = LinesInUse(model);
  for (int other = 0; other < lines; ++other) {
    const SubjectLineRecord& alike = model.SubjectLines[static_cast<std::size_t>(other)];
    if (other == line || alike.ID == NoEntry || !LinesAlike(deleted, alike) || placed(other)) continue;
    for (int i = 0; i <= last; ++i) {
      int32_t& owner = model.Sessions[i].Line;
      if (owner == line) {
        owner = other;
      } else if (owner == other) {
        owner = line;
      }
    }
    return;
  }
}

void LineBeforeDelete(TDataMod& dataMod, dbase::Table& sender) {
  TimetableModel& model = Model();
  const int slot = RowSlot(sender, SubjectLineCapacity);
  if (slot >= 0) {
    HandSessionsToAlikeLine(slot);
    DropLineSessions(slot);
    storage::FreeSubjectLine(model.SubjectLines[slot]);
    model.SubjectLineCount = CountInUse(model.SubjectLines, SubjectLineCapacity - 1);
    // The connections' member lists and layouts still hold the line until
    // the keys are resolved again.
    model.KeysPending = true;
  }
  SetBothFlags(dataMod.Workspace());
}

bool SubjectNameInUse(int slot) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    if (model.Sessions[i].SubjectName == slot) return true;
  }
  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (line.ID != NoEntry && (line.SubjectNameIndex == slot || line.ActivityIndex == slot)) return true;
  }
  const int rows = TeacherSubjectsInUse(model);
  for (int i = 0; i < rows; ++i) {
    if (model.TeacherSubjects[i].SubjectNameIndex == slot) return true;
  }
  return false;
}

// --- Templates.

// Whether a row of the sender's file other than the one pending holds the
// key in that index, among the rows the filter passes. The look-up has a
// table object of its own, gone on every way out.
bool TemplateKeyTaken(const dbase::Table& sender, const char* index, const std::string& key,
                      const dbase::Filter& filter = {}) {
  dbase::Table lookup(sender.Name() + "Duplicado");
  lookup.SetDatabaseName(sender.DatabaseName());
  lookup.SetTableName(sender.TableName());
  lookup.SetIndexName(index);
  if (!filter.IsEmpty()) {
    lookup.SetFilter(filter);
    lookup.SetFiltered(true);
  }
  lookup.Open();
  return lookup.FindKey(dbase::Key(key));
}

[[noreturn]] void RefuseDuplicate(const MessageKey& message) {
  platform::UI().ShowMessage(AttentionTitle, MessageText(message), platform::MessageIcon::Exclamation,
                             platform::MessageButtons::Ok);
  throw dbase::Abort();
}

bool Inserting(const dbase::Table& table) { return table.State() == dbase::TableState::Insert; }

}  // namespace

// --- Installation.

void TDataMod::SetDataEntryWorkspace(DataEntryWorkspace* workspace) {
  workspace_ = workspace;
  const auto hook = [this, workspace](void (TDataMod::*handler)(dbase::Table&)) -> dbase::Table::Hook {
    if (!workspace) return {};
    return [this, handler](dbase::Table& sender) { (this->*handler)(sender); };
  };
  TablaNomAsg.SetOnNewRecord(hook(&TDataMod::TablaNomAsgNewRecord));
  TablaNomAsg.SetBeforeDelete(hook(&TDataMod::TablaNomAsgBeforeDelete));
  TablaProf.SetOnNewRecord(hook(&TDataMod::TablaProfNewRecord));
  TablaProf.SetBeforeDelete(hook(&TDataMod::TablaProfBeforeDelete));
  TablaGrup.SetOnNewRecord(hook(&TDataMod::TablaGrupNewRecord));
  TablaGrup.SetBeforeDelete(hook(&TDataMod::TablaGrupBeforeDelete));
  TablaGrupList.SetBeforeDelete(hook(&TDataMod::TablaGrupListBeforeDelete));
  TablaAula.SetOnNewRecord(hook(&TDataMod::TablaAulaNewRecord));
  TablaAula.SetBeforeDelete(hook(&TDataMod::TablaAulaBeforeDelete));
  TablaAsig.SetOnNewRecord(hook(&TDataMod::TablaAsigNewRecord));
  TablaAsig.SetBeforeDelete(hook(&TDataMod::TablaAsigBeforeDelete));
  TablaAsigEstruct.SetOnNewRecord(hook(&TDataMod::TablaAsigEstructNewRecord));
  TablaAsigEstruct.SetBeforeDelete(hook(&TDataMod::TablaAsigEstructBeforeDelete));
  TablaAsigProf.SetOnNewRecord(hook(&TDataMod::TablaAsigProfNewRecord));
  TablaAsigProf.SetBeforeDelete(hook(&TDataMod::TablaAsigProfBeforeDelete));
  TablaAsigDepart.SetOnNewRecord(hook(&TDataMod::TablaAsigDepartNewRecord));
  TablaAsigDepart.SetBeforeDelete(hook(&TDataMod::TablaAsigDepartBeforeDelete));
}

void TDataMod::InstallFieldRules() {
  dbase::Table::SetRowCheck([this](dbase::Table& sender) {
    if (!CopyingRecords()) JudgePendingRow(sender);
  });
}

void TDataMod::InstallTemplateHooks() {
  const auto hook = [this](void (TDataMod::*handler)(dbase::Table&)) -> dbase::Table::Hook {
    return [this, handler](dbase::Table& sender) { (this->*handler)(sender); };
  };
  TablaNomAsgPl.SetOnNewRecord(hook(&TDataMod::TablaNomAsgPlNewRecord));
  TablaNomAsgPl.SetBeforePost(hook(&TDataMod::TablaNomAsgPlBeforePost));
  TablaAsigCurPl.SetOnNewRecord(hook(&TDataMod::TablaAsigCurPlNewRecord));
  TablaAsigCurPl.SetBeforePost(hook(&TDataMod::TablaAsigCurPlBeforePost));
  TablaNivCurPl.SetBeforePost(hook(&TDataMod::TablaNivCurPlBeforePost));
  TablaNivCurPl.SetBeforeDelete(hook(&TDataMod::TablaNivCurPlBeforeDelete));
}

// --- New-record hooks of the data set's tables.

void TDataMod::TablaNomAsgNewRecord(dbase::Table& sender) {
  if (SuppressHooks != 0) return;
  TimetableModel& model = Model();
  if (model.Parameters.LockEntityNames) throw dbase::Abort();
  const int slot = SlotForNewRow(sender, model.SubjectNames, SubjectNameCapacity, SMaxNomAsig);
  if (slot < 0) return;
  InsertingGuard inserting(InsertingSlot, slot);
  NewRowN = sender.RowCount() + 1;
  sender.SetNumber("ID", slot);
  SetNewSubjectName(sender, NewRowN);
  // No activity, as its record will hold it: the grid shows 0, not a blank.
  sender.SetNumber("ACTIV", 0);
  inserting.Off();
  if (workspace_) workspace_->LinesChangedFlag = 1;
}

void TDataMod::TablaProfNewRecord(dbase::Table& sender) {
  EntityNewRecord(*this, sender, EntityTable::Teachers, &DataEntryWorkspace::GuardarFilaProf);
}

void TDataMod::TablaGrupNewRecord(dbase::Table& sender) {
  EntityNewRecord(*this, sender, EntityTable::Groups, &DataEntryWorkspace::GuardarFilaGrup);
}

void TDataMod::TablaAulaNewRecord(dbase::Table& sender) {
  EntityNewRecord(*this, sender, EntityTable::Rooms, &DataEntryWorkspace::GuardarFilaAula);
}

void TDataMod::TablaAsigNewRecord(dbase::Table& sender) {
  if (SuppressHooks != 0) return;
  const int slot = SlotForNewRow(sender, Model().SubjectLines, SubjectLineCapacity, SMaxAsig);
  if (slot < 0) return;
  InsertingGuard inserting(InsertingSlot, slot);
  // Under a filter the lines it hides keep their numbers: the new one is
  // numbered after all of them, and so still after the lines shown.
  NewRowN = sender.Filtered() ? NumberAfterEveryRow(sender) : sender.RowCount() + 1;
  StartSubjectRow(sender, slot, NewRowN);
  if (workspace_) TakeLineFilters(sender, *workspace_);
  if (NewRowN > 1) OrderByN(sender);
  inserting.Off();
  SetBothFlags(workspace_);
}

void TDataMod::TablaAsigEstructNewRecord(dbase::Table& sender) {
  if (SuppressHooks != 0) return;
  const int slot = SlotForNewRow(sender, Model().SubjectLines, SubjectLineCapacity, SMaxAsig);
  if (slot < 0) return;
  InsertingGuard inserting(InsertingSlot, slot);
  ControlsHeld held(sender);
  // Numbered as the lines' page numbers a line typed there: after every
  // line, those of other entities too.
  NewRowN = NumberAfterEveryRow(sender);
  StartSubjectRow(sender, slot, NewRowN);
  if (workspace_) TakeTabEntity(*this, sender, *workspace_);
  OrderByN(sender);
  inserting.Off();
  held.Resume();
  SetBothFlags(workspace_);
}

void TDataMod::TablaAsigProfNewRecord(dbase::Table& sender) {
  if (SuppressHooks != 0) return;
  if (TablaNomAsgList.Active()) TablaNomAsgList.First();
  const int slot = FirstUnclaimedSlot(Model().TeacherSubjects, TeacherSubjectCapacity, sender);
  if (slot < 0) {
    RefuseFullTable(sender, SMaxAsigProf, TeacherSubjectCapacity);
    return;
  }
  InsertingGuard inserting(InsertingSlot, slot);
  NewRowN = sender.RowCount() + 1;
  StartSubjectRow(sender, slot, NewRowN);
  inserting.Off();
  SetBothFlags(workspace_);
}

void TDataMod::TablaAsigDepartNewRecord(dbase::Table& sender) {
  if (SuppressHooks != 0) return;
  TimetableModel& model = Model();
  // A row still waiting for its subject holds its ID without a record in
  // the model (the commit frees it): the new row takes an ID no row of any
  // department names.
  dbase::Table rows("AsigDepartRows");
  OpenEveryRow(rows, sender);
  const int slot = FirstUnclaimedSlot(model.DepartmentLines, DepartmentLineCapacity, rows);
  rows.Close();
  if (slot < 0) {
    RefuseFullTable(sender, SMaxAsigDepart, DepartmentLineCapacity);
    return;
  }
  InsertingGuard inserting(InsertingSlot, slot);
  // Numbered after the department's lines shown: the number another grid
  // or the template editor left behind would repeat a line's. A line
  // inserted between two takes its place's number from the insert command.
  NewRowN = sender.RowCount() + 1;
  const std::string department = TablaDepart.Active() ? TablaDepart.GetText("DEP") : std::string();
  sender.SetNumber("ID", slot);
  sender.SetNumber("N", NewRowN);
  sender.SetBool("MARCA", true);
  sender.SetText("DEPART", department);
  sender.SetText("ASIG", ".");
  inserting.Off();
  // The row is posted here, before anyone commits it: its record is taken
  // now, or the next new row would be given the same one.
  DepartmentLineRecord& record = model.DepartmentLines[slot];
  record.ID = slot;
  record.MARCA = 1;
  SetField(record.DEPART, department);
  SetField(record.ASIG, ".");
  model.DepartmentLineCount = std::max(model.DepartmentLineCount, slot + 1);
  sender.Post();
  SetBothFlags(workspace_);
  sender.Edit();
}

// --- Before-delete hooks of the data set's tables.

void TDataMod::TablaNomAsgBeforeDelete(dbase::Table& sender) {
  TimetableModel& model = Model();
  if (model.Parameters.LockEntityNames) throw dbase::Abort();
  const int slot = RowSlot(sender, SubjectNameCapacity);
  if (slot < 0) {
    if (workspace_) workspace_->LinesChangedFlag = 1;
    return;
  }
  // As for teachers, groups and rooms, the name leaves the lines only when
  // the user agrees. Code that deletes with the hooks suppressed (the data
  // window's delete-line command) has asked already.
  if (SuppressHooks == 0 && SubjectNameInUse(slot) && !ConfirmUsedNameDeletion()) throw dbase::Abort();

  SubjectNameRecord& name = model.SubjectNames[slot];
  std::memset(static_cast<void*>(&name), 0, sizeof name);
  name.ID = NoEntry;
  model.SubjectNameCount = CountInUse(model.SubjectNames, SubjectNameCapacity - 1);
  if (workspace_) workspace_->LinesChangedFlag = 1;

  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    if (line.ID == NoEntry) continue;
    if (line.SubjectNameIndex == slot) {
      SetField(line.ASIG, "-");
      line.SubjectNameIndex = NoEntry;
      model.KeysPending = true;
    }
    if (line.ActivityIndex == slot) {
      SetField(line.ACTIV, "-");
      line.ActivityIndex = NoEntry;
      model.KeysPending = true;
    }
  }
  if (workspace_) ReloadTables([&] { workspace_->CargarAsig(); });
  const int rows = TeacherSubjectsInUse(model);
  for (int i = 0; i < rows; ++i) {
    TeacherSubjectRecord& row = model.TeacherSubjects[i];
    if (row.SubjectNameIndex != slot) continue;
    SetField(row.ASIG, "-");
    row.SubjectNameIndex = NoEntry;
  }
  if (workspace_) ReloadTables([&] { workspace_->CargarAsigProf(); });
  // The sessions keep their places.
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    if (model.Sessions[i].SubjectName == slot) model.Sessions[i].SubjectName = NoEntry;
  }
}

void TDataMod::TablaProfBeforeDelete(dbase::Table& sender) { EntityBeforeDelete(*this, sender, EntityTable::Teachers); }

void TDataMod::TablaGrupBeforeDelete(dbase::Table& sender) { EntityBeforeDelete(*this, sender, EntityTable::Groups); }

void TDataMod::TablaAulaBeforeDelete(dbase::Table& sender) { EntityBeforeDelete(*this, sender, EntityTable::Rooms); }

void TDataMod::TablaAsigBeforeDelete(dbase::Table& sender) { LineBeforeDelete(*this, sender); }

void TDataMod::TablaAsigEstructBeforeDelete(dbase::Table& sender) { LineBeforeDelete(*this, sender); }

void TDataMod::TablaAsigProfBeforeDelete(dbase::Table& sender) {
  TimetableModel& model = Model();
  const int slot = FreeTeacherListRow(sender, model.TeacherSubjects, TeacherSubjectCapacity, model.TeacherSubjectCount);
  if (slot >= 0) {
    // A session choosing its teacher from the row must not count its choice
    // against the next row in the slot.
    const int last = LastReadableSession();
    for (int i = 0; i <= last; ++i) {
      if (model.Sessions[i].TeacherSubject == slot) model.Sessions[i].TeacherSubject = NoEntry;
    }
  }
  SetBothFlags(workspace_);
}

void TDataMod::TablaAsigDepartBeforeDelete(dbase::Table& sender) {
  TimetableModel& model = Model();
  (void)FreeTeacherListRow(sender, model.DepartmentLines, DepartmentLineCapacity, model.DepartmentLineCount);
  SetBothFlags(workspace_);
}

void TDataMod::TablaGrupListBeforeDelete(dbase::Table&) {}

// --- Free records for the data window's commands.

std::vector<int> TDataMod::FreeRecords(const dbase::Table& table, int wanted) const {
  TimetableModel& model = Model();
  if (&table == &TablaNomAsg) return UnclaimedSlots(model.SubjectNames, SubjectNameCapacity, table, wanted);
  if (&table == &TablaAsig || &table == &TablaAsigEstruct) {
    return UnclaimedSlots(model.SubjectLines, SubjectLineCapacity, table, wanted);
  }
  if (&table == &TablaAsigProf) return UnclaimedSlots(model.TeacherSubjects, TeacherSubjectCapacity, table, wanted);
  if (&table == &TablaAsigDepart) return UnclaimedSlots(model.DepartmentLines, DepartmentLineCapacity, table, wanted);
  return {};
}

void TDataMod::ReportFullTable(const dbase::Table& table) const {
  if (&table == &TablaNomAsg) ShowFullTable(SMaxNomAsig, SubjectNameCapacity);
  else if (&table == &TablaAsigProf) ShowFullTable(SMaxAsigProf, TeacherSubjectCapacity);
  else if (&table == &TablaAsigDepart) ShowFullTable(SMaxAsigDepart, DepartmentLineCapacity);
  else ShowFullTable(SMaxAsig, SubjectLineCapacity);
}

// --- Template hooks.

namespace {

// The number of a new template row: a row begun after the last one follows
// the highest number shown (the courses' within their level and course);
// one inserted among them takes the number of the row it was inserted at
// (TDataMod::NewRowN), so that it sorts beside it.
int32_t TemplateRowNumber(const dbase::Table& table, int32_t inserted) {
  if (table.PendingRow() < table.RowCount()) return inserted;
  const int n = table.FieldIndex("N");
  long long highest = 0;
  for (int r = 0; r < table.RowCount(); ++r) highest = std::max(highest, table.RowData(r).Integer(n));
  return static_cast<int32_t>(highest + 1);
}

}  // namespace

void TDataMod::TablaNomAsgPlNewRecord(dbase::Table& sender) {
  SetNewSubjectName(sender, TemplateRowNumber(sender, NewRowN));
}

void TDataMod::TablaAsigCurPlNewRecord(dbase::Table& sender) {
  sender.SetNumber("N", TemplateRowNumber(sender, NewRowN));
  if (TablaNivCurPl.Active()) sender.SetText("NIVCUR", TablaNivCurPl.GetText("NIVCUR"));
}

void TDataMod::TablaNivCurPlBeforePost(dbase::Table& sender) {
  if (!Inserting(sender)) return;
  const std::string level = sender.GetText("NIVEL");
  const std::string course = sender.GetText("CURSO");
  if (level.empty() || course.empty()) return;
  const std::string key = level + course;
  if (TemplateKeyTaken(sender, "NIVCUR", key)) RefuseDuplicate(SCursoExist);
  sender.SetText("NIVCUR", key);
}

void TDataMod::TablaNomAsgPlBeforePost(dbase::Table& sender) {
  if (!Inserting(sender)) return;
  const std::string abbrev = sender.GetText("ABREV");
  if (abbrev.empty()) return;
  if (TemplateKeyTaken(sender, "ABREV", abbrev)) RefuseDuplicate(SAsigExist);
}

void TDataMod::TablaAsigCurPlBeforePost(dbase::Table& sender) {
  if (!Inserting(sender)) return;
  const std::string abbrev = sender.GetText("ABREV");
  if (abbrev.empty()) return;
  // Unique within the course shown; the course is matched as a value, so
  // any character in it is just a character.
  const std::string course = TablaNivCurPl.Active() ? TablaNivCurPl.GetText("NIVCUR") : sender.GetText("NIVCUR");
  if (TemplateKeyTaken(sender, "ABREV", abbrev, dbase::Filter::Equal("NIVCUR", course))) RefuseDuplicate(SAsigExist);
}

void TDataMod::TablaNivCurPlBeforeDelete(dbase::Table&) {}

namespace storage {

void DropSessionsOfLine(int line) { DropLineSessions(line); }

}  // namespace storage
