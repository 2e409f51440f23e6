// The pages of the teachers, groups, rooms, connections and teachers'
// subjects: their line view, their orders and the edits carried into the
// model at once.
#include "dataentry/rules/entity_pages.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/entity_counts.h"
#include "platform/dbase_table.h"
#include "platform/number_text.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"

// --- The components of an entity ------------------------------------------------

dbase::Table& EntityTableOf(TDataMod& d, ::EntityTable kind) {
  // Any kind other than teachers and groups gets the room's component, in this switch and in the
  // four below.
  switch (kind) {
    case ::EntityTable::Teachers: return d.TablaProf;
    case ::EntityTable::Groups: return d.TablaGrup;
    case ::EntityTable::Rooms: break;
  }
  return d.TablaAula;
}

dbase::Table& EntityListOf(TDataMod& d, ::EntityTable kind) {
  switch (kind) {
    case ::EntityTable::Teachers: return d.TablaProfList;
    case ::EntityTable::Groups: return d.TablaGrupList;
    case ::EntityTable::Rooms: break;
  }
  return d.TablaAulaList;
}

dbase::Table& EntityTempOf(TDataMod& d, ::EntityTable kind) {
  switch (kind) {
    case ::EntityTable::Teachers: return d.TablaProfTemp;
    case ::EntityTable::Groups: return d.TablaGrupTemp;
    case ::EntityTable::Rooms: break;
  }
  return d.TablaAulaTemp;
}

RowTable RowTableOf(::EntityTable kind) {
  switch (kind) {
    case ::EntityTable::Teachers: return RowTable::Teachers;
    case ::EntityTable::Groups: return RowTable::Groups;
    case ::EntityTable::Rooms: break;
  }
  return RowTable::Rooms;
}

const char* CheckWord(::EntityTable kind) {
  switch (kind) {
    case ::EntityTable::Teachers: return "Prof";
    case ::EntityTable::Groups: return "Grup";
    case ::EntityTable::Rooms: break;
  }
  return "Aula";
}

// --- Filters, orders and copies ---------------------------------------------------

namespace {

// What no abbreviation is: the filter of an empty entity table.
constexpr const char* kNoEntity = "####";

// The five room fields of a subject line, in the order that AULA[0] to AULA[4] hold them.
const char* const kRoomFields[5] = {"AULA0", "AULA1", "AULA2", "AULA3", "AULA4"};

// The entry of GridSortFields of the entity page's lines.
std::size_t LineSortEntry(::EntityTable kind) {
  // Connections use entry 6 and the teachers' subjects use entry 1, both elsewhere in this file.
  switch (kind) {
    case ::EntityTable::Teachers: return 3;
    case ::EntityTable::Groups: return 4;
    case ::EntityTable::Rooms: break;
  }
  return 5;
}

void OpenIfClosed(dbase::Table& table) {
  if (!table.Active()) table.Open();
}

// The row an entity page shows: its record number, 0 on an empty table.
long long ShownRow(const dbase::Table& entities) {
  // RecNo is only read on an open table with rows; otherwise the row is 0.
  return entities.Active() && !entities.IsEmpty() ? static_cast<long long>(entities.RecNo()) : 0;
}

// The entity tables change order: the windows that follow them do not
// move meanwhile.
class SyncGuard {
 public:
  // The flag is set to 1 and cleared to 0 rather than counted, so a nested guard would clear it
  // when the inner one ends. EntityRowChanged checks it to only refilter while tables are being
  // reordered.
  explicit SyncGuard(TDataMod& data) : data_(data) { data_.SyncInProgress = 1; }
  ~SyncGuard() { data_.SyncInProgress = 0; }
  SyncGuard(const SyncGuard&) = delete;
  SyncGuard& operator=(const SyncGuard&) = delete;

 private:
  TDataMod& data_;
};

// Renames the fields that name one record, from `before` to the record's
// new abbreviation.
class Renaming {
 public:
  // The new abbreviation is read from record `id`, which must already hold it. Text matching is
  // used only when the old text is non-empty and no other used record still has it.
  template <typename Record>
  Renaming(const std::vector<Record>& records, int count, int id, std::string_view before)
      : id_(id), before_(before), after_(FieldText(records[static_cast<std::size_t>(id)].ABREV)) {
    // By text, unless another record still goes by the old abbreviation.
    byText_ = !before_.empty();
    for (int i = 0; i < count && byText_; ++i) {
      const Record& other = records[static_cast<std::size_t>(i)];
      if (i != id && other.ID != NoEntry && FieldText(other.ABREV) == before_) byText_ = false;
    }
  }

  // When the text did not change there is nothing to rename, and callers return an empty result.
  bool Changes() const { return after_ != before_; }

  // `field`, whose key is `index` (NoEntry for a field without one), when
  // it names the record; true when it changed.
  template <std::size_t N>
  bool Rename(char (&field)[N], int32_t index) {
    // With a repeated old abbreviation, only fields whose key is this record's id change. For two
    // teachers both "AB", renaming teacher 3 to "CD" changes only the fields keyed 3. A field that
    // already holds the new text counts as unchanged.
    const bool names = byText_ ? FieldText(field) == before_ : index == id_;
    if (!names || FieldText(field) == after_) return false;
    SetField(field, after_);
    return true;
  }

 private:
  int id_;
  std::string before_;
  std::string after_;
  bool byText_ = false;
};

template <typename Record>
int InUse(const std::vector<Record>& records, int32_t count, int capacity) {
  return std::clamp<int>(count, 0, std::min<int>(capacity, static_cast<int>(records.size())));
}

}  // namespace

dbase::Filter EntityLineFilter(::EntityTable kind, std::string_view abbrev, bool emptyTable) {
  switch (kind) {
    case ::EntityTable::Teachers: return dbase::Filter::Equal("PROF", emptyTable ? kNoEntity : abbrev);
    case ::EntityTable::Groups: return dbase::Filter::Equal("GRUP", emptyTable ? kNoEntity : abbrev);
    case ::EntityTable::Rooms: break;
  }
  // On an empty table the filter asks for an abbreviation that no record has, so no line shows.
  if (emptyTable) return dbase::Filter::Equal("AULA0", kNoEntity);
  // Several rooms, or a pattern: the room is chosen at generation.
  if (abbrev == "*") return dbase::Filter::Equal("AULAN", ToBeChosen);
  // Builds an OR over the five fields of "this field is the room and the other four are empty". A
  // line with AULA2 = "A1" and the rest empty shows for "A1", but a line with AULA0 = "A1" and
  // AULA1 = "B2" does not.
  dbase::Filter any;
  for (int k = 0; k < 5; ++k) {
    dbase::Filter only = dbase::Filter::Equal(kRoomFields[k], abbrev);
    for (int other = 0; other < 5; ++other) {
      if (other != k) only = only && dbase::Filter::Equal(kRoomFields[other], "");
    }
    // The first term seeds `any`, so the default filter never enters the OR.
    any = k == 0 ? only : any || only;
  }
  return any;
}

dbase::Filter ConnectionLineFilter(std::string_view abbrev, bool flexible) {
  // The connection text is compared as it stands, without being parsed.
  return dbase::Filter::Equal(flexible ? "NCONFLEX" : "NCON", abbrev);
}

bool FlexibleConnection(int number) {
  const ConnectionRecord* connection = Model().GetConnection(number);
  // An unknown connection number counts as not flexible.
  return connection && connection->ConnectionKind != 0;
}

// Tags are 1-based into the arrays. Groups have only three buttons, so their Tag 4 gives nullptr,
// like any Tag out of range.
const char* EntitySortIndex(::EntityTable kind, int tag) {
  static const char* const kTeachers[] = {"N", "ABREV", "NOMBRE", "DEPART"};
  static const char* const kGroups[] = {"N", "ABREV", "TNCG"};
  static const char* const kRooms[] = {"N", "NOMBRE", "ABREV", "EDIFICIO"};
  switch (kind) {
    case ::EntityTable::Teachers: return tag >= 1 && tag <= 4 ? kTeachers[tag - 1] : nullptr;
    case ::EntityTable::Groups: return tag >= 1 && tag <= 3 ? kGroups[tag - 1] : nullptr;
    case ::EntityTable::Rooms: break;
  }
  return tag >= 1 && tag <= 4 ? kRooms[tag - 1] : nullptr;
}

// An id outside the capacity changes nothing and returns all false. The result flags which tables
// had a field changed.
AbbrevCopies RenameEntity(::EntityTable kind, int id, std::string_view before) {
  TimetableModel& model = Model();
  AbbrevCopies copies;
  const int capacity = TimetableModel::Capacity(kind);
  if (id < 0 || id >= capacity) return copies;
  Renaming renaming(model.Table(kind), InUse(model.Table(kind), model.Count(kind), capacity), id, before);
  if (!renaming.Changes()) return copies;
  const int lines = InUse(model.SubjectLines, model.SubjectLineCount, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) continue;
    switch (kind) {
      // Rename comes first in each `||` so that it always runs; with copies.Lines first, a true
      // value would skip every later rename.
      case ::EntityTable::Teachers: copies.Lines = renaming.Rename(line.PROF, line.TeacherIndex) || copies.Lines; break;
      case ::EntityTable::Groups: copies.Lines = renaming.Rename(line.GRUP, line.GroupIndex) || copies.Lines; break;
      case ::EntityTable::Rooms:
        // The line's room index names its first room only.
        for (int k = 0; k < 5; ++k) {
          copies.Lines = renaming.Rename(line.AULA[k], k == 0 ? line.RoomIndex : NoEntry) || copies.Lines;
        }
        break;
    }
  }
  // Groups and rooms are named only by subject lines.
  if (kind != ::EntityTable::Teachers) return copies;
  const int rows = InUse(model.TeacherSubjects, model.TeacherSubjectCount, TeacherSubjectCapacity);
  for (int r = 0; r < rows; ++r) {
    TeacherSubjectRecord& row = model.TeacherSubjects[static_cast<std::size_t>(r)];
    if (row.ID == NoEntry) continue;
    for (int k = 0; k < 10; ++k) {
      copies.TeacherSubjects = renaming.Rename(row.PR[k], row.TeacherIndexes[k]) || copies.TeacherSubjects;
    }
  }
  const int departmentLines = InUse(model.DepartmentLines, model.DepartmentLineCount, DepartmentLineCapacity);
  for (int r = 0; r < departmentLines; ++r) {
    DepartmentLineRecord& row = model.DepartmentLines[static_cast<std::size_t>(r)];
    if (row.ID == NoEntry) continue;
    // Department lines are renamed, but their changes are not reported in the result.
    for (int k = 0; k < 10; ++k) static_cast<void>(renaming.Rename(row.PR[k], row.TeacherIndexes[k]));
  }
  const int groups = InUse(model.Groups, model.GroupCount, GroupCapacity);
  for (int g = 0; g < groups; ++g) {
    EntityRecord& group = model.Groups[static_cast<std::size_t>(g)];
    // A group's tutor is matched without a key, and its change is reported under Groups.
    if (group.ID != NoEntry) copies.Groups = renaming.Rename(group.TUTOR, NoEntry) || copies.Groups;
  }
  return copies;
}

// Subject lines carry the subject name in two fields, ASIG and ACTIV, each with its own key. As
// with teachers, department lines change without being reported.
AbbrevCopies RenameSubjectName(int id, std::string_view before) {
  TimetableModel& model = Model();
  AbbrevCopies copies;
  if (id < 0 || id >= SubjectNameCapacity) return copies;
  Renaming renaming(model.SubjectNames, InUse(model.SubjectNames, model.SubjectNameCount, SubjectNameCapacity), id,
                    before);
  if (!renaming.Changes()) return copies;
  const int lines = InUse(model.SubjectLines, model.SubjectLineCount, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) continue;
    copies.Lines = renaming.Rename(line.ASIG, line.SubjectNameIndex) || copies.Lines;
    copies.Lines = renaming.Rename(line.ACTIV, line.ActivityIndex) || copies.Lines;
  }
  const int rows = InUse(model.TeacherSubjects, model.TeacherSubjectCount, TeacherSubjectCapacity);
  for (int r = 0; r < rows; ++r) {
    TeacherSubjectRecord& row = model.TeacherSubjects[static_cast<std::size_t>(r)];
    if (row.ID != NoEntry) copies.TeacherSubjects = renaming.Rename(row.ASIG, row.SubjectNameIndex) || copies.TeacherSubjects;
  }
  const int departmentLines = InUse(model.DepartmentLines, model.DepartmentLineCount, DepartmentLineCapacity);
  for (int r = 0; r < departmentLines; ++r) {
    DepartmentLineRecord& row = model.DepartmentLines[static_cast<std::size_t>(r)];
    if (row.ID != NoEntry) static_cast<void>(renaming.Rename(row.ASIG, row.SubjectNameIndex));
  }
  return copies;
}

std::vector<std::string> TeacherSubjectList(std::string_view teacher) {
  std::vector<std::string> list;
  TimetableModel& model = Model();
  // The row count here is clamped to the capacity only.
  const int rows = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);
  for (int r = 0; r < rows; ++r) {
    const TeacherSubjectRecord& row = model.TeacherSubjects[static_cast<std::size_t>(r)];
    if (row.ID == NoEntry) continue;
    for (int k = 0; k < 10; ++k) {
      if (FieldText(row.PR[k]) != teacher) continue;
      const std::string subject(FieldText(row.ASIG));
      const std::string level(FieldText(row.NIVEL));
      const std::string course(FieldText(row.CURSO));
      // The wildcard line's value is taken as half-hours for one group, then multiplied by the
      // teacher's group count. For example, 6 half-hours for 2 groups give "6.0 h".
      const double hours = WildcardLineHours(subject, level, course) * 0.5 * row.NGR[k];
      list.push_back(std::to_string(row.NGR[k]) + " grups de " + subject + " niv " + level + " cur " + course + " (" +
                     platform::FormatReal("%2.1f", hours) + " h)");
    }
  }
  return list;
}

// --- The pages ------------------------------------------------------------------------

bool DataWindowCycle::EntityPageShown(::EntityTable kind) const {
  // The page counts as shown only when both the model records and the page table are those of this
  // kind.
  return EntityRecords == &Model().Table(kind) && EntityTable == &EntityTableOf(data_, kind);
}

bool DataWindowCycle::RowChangeAllowed() const {
  // A row change is refused while a row is being stored, while hooks or refreshes are suppressed,
  // while a slot is being inserted, or while window events are off.
  return !storingRow_ && data_.SuppressHooks == 0 && data_.SuppressRefresh == 0 && data_.InsertingSlot < 0 &&
         WindowEventsEnabled != 0;
}

// The view, the page table and the model records are set before filtering. The row is then
// remembered, so EntityRowChanged calls EntityRowShown again only when the row differs.
void DataWindowCycle::ShowEntityLines(::EntityTable kind) {
  TDataMod& d = data_;
  OpenIfClosed(d.TablaAsigEstruct);
  ActiveDataSet = &d.TablaAsigEstruct;
  EntityTable = &EntityTableOf(d, kind);
  EntityRecords = &Model().Table(kind);
  FilterEntityLines(kind);
  LastShownRow(kind) = ShownRow(*EntityTable);
  EntityRowShown(kind);
}

// The line view on the lines of the entity's current row, in the page's
// order, numbered.
void DataWindowCycle::FilterEntityLines(::EntityTable kind) {
  TDataMod& d = data_;
  dbase::Table& view = d.TablaAsigEstruct;
  dbase::Table& entities = EntityTableOf(d, kind);
  if (!view.Active()) return;
  const bool empty = !entities.Active() || entities.IsEmpty();
  // The filter is switched off while it is replaced and then switched back on.
  view.SetFiltered(false);
  view.SetFilter(EntityLineFilter(kind, empty ? std::string() : entities.GetText("ABREV"), empty));
  view.SetFiltered(true);
  OrderTableBy(view, GridSortFields[LineSortEntry(kind)]);
  // Renumerar numbers the active data set, so the view is made active for it and the previous set
  // is restored afterwards.
  dbase::Table* const active = std::exchange(ActiveDataSet, &view);
  if (!view.IsEmpty()) Renumerar();
  ActiveDataSet = active;
}

void DataWindowCycle::EntityRowChanged(::EntityTable kind) {
  if (!RowChangeAllowed() || !EntityPageShown(kind)) return;
  TDataMod& d = data_;
  dbase::Table& entities = *EntityTable;
  if (!entities.Active()) return;
  const long long id = entities.IsEmpty() || entities.IsBlank("ID") ? -1 : entities.GetInteger("ID");
  // During an insert, only the row of the slot being inserted refilters the lines.
  if (entities.State() == dbase::TableState::Insert && id != d.InsertingSlot) return;
  // Pending line edits are ended before the view is refiltered under them.
  EndLineEdits();
  {
    // storingRow_ is held for this block, and RowChangeAllowed refuses any row change while it is
    // set.
    const dataentry::FlagHeld storing(storingRow_);
    FilterEntityLines(kind);
    // While OrderEntities reorders the tables, only the lines are refiltered. The solution window,
    // ResolveKeys and the remembered row are left alone.
    if (d.SyncInProgress != 0) return;
    const std::string abbrev = entities.IsEmpty() ? std::string() : entities.GetText("ABREV");
    // The "*" teacher or room has no timetable to show.
    const bool pseudo = kind != ::EntityTable::Groups && abbrev == "*";
    if (!entities.IsEmpty() && !pseudo && !FloatingSolutionWindowOpen()) FollowInSolutionWindow(kind, abbrev);
    ResolveKeys();
  }
  // An edit of the row shown changes nothing that depends on the row.
  const long long row = ShownRow(entities);
  if (LastShownRow(kind) == row) return;
  LastShownRow(kind) = row;
  EntityRowShown(kind);
}

// A Tag with no index reorders nothing, but the errors table is still reset, the entities
// committed and the errors panel laid out.
void DataWindowCycle::OrderEntities(::EntityTable kind, int tag) {
  const char* index = EntitySortIndex(kind, tag);
  TDataMod& d = data_;
  {
    const SyncGuard sync(d);
    if (index) {
      // The table, its list, its scratch copy and the solution window's tables all take the same
      // index, under one guard.
      std::vector<dbase::Table*> tables = {&EntityTableOf(d, kind), &EntityListOf(d, kind), &EntityTempOf(d, kind)};
      for (dbase::Table* shown : SolutionTables(kind)) tables.push_back(shown);
      for (dbase::Table* table : tables) table->SetIndexName(index);
    }
  }
  ResetErrorsTable();
  CommitEntities(kind);
  LayoutErrorsPanel();
}

bool DataWindowCycle::ShowConnectionLines() {
  TDataMod& d = data_;
  // The flexible flag is cleared first, so it stays false when there is no connection to show. The
  // function then returns false.
  shownFlexible_ = false;
  OpenIfClosed(d.TablaAsigEstruct);
  ActiveDataSet = &d.TablaAsigEstruct;
  EntityTable = &d.TablaConex;
  if (!d.TablaConex.Active() || d.TablaConex.IsEmpty()) return false;
  FilterConnectionLines();
  return true;
}

void DataWindowCycle::FilterConnectionLines() {
  TDataMod& d = data_;
  dbase::Table& view = d.TablaAsigEstruct;
  if (!view.Active() || !d.TablaConex.Active() || d.TablaConex.IsEmpty()) return;
  const std::string abbrev = d.TablaConex.GetText("ABREV");
  double number = 0;
  // An abbreviation that does not parse as a number is filtered as a normal connection, by NCON.
  shownFlexible_ = dbase::ParseNumber(abbrev, number) && FlexibleConnection(static_cast<int>(number));
  view.SetFiltered(false);
  view.SetFilter(ConnectionLineFilter(abbrev, shownFlexible_));
  view.SetFiltered(true);
  OrderTableBy(view, GridSortFields[6]);
  // After the order is set, the view moves to its first line before it is renumbered.
  view.First();
  dbase::Table* const active = std::exchange(ActiveDataSet, &view);
  if (!view.IsEmpty()) Renumerar();
  ActiveDataSet = active;
}

void DataWindowCycle::ConnectionRowChanged() {
  // Only the connections page with TablaConex as its table refilters on a row change.
  if (!RowChangeAllowed() || EntityTable != &data_.TablaConex || page_ != DataPage::TabConex) return;
  EndLineEdits();
  const dataentry::FlagHeld storing(storingRow_);
  FilterConnectionLines();
  ResolveKeys();
}

void DataWindowCycle::ShowTeacherSubjects() {
  // The levels with their courses: a row chooses both.
  CrearNivCur(2);
  CargarAsigProf();
  ActiveDataSet = &data_.TablaAsigProf;
  // With no page table, EntityPageShown and ConnectionRowChanged refuse the row changes of the
  // other pages.
  EntityTable = nullptr;
  OrderTableBy(data_.TablaAsigProf, GridSortFields[1]);
}
