// The load of each working table from the model and its commit back: one
// row per record in use, the record at the row's ID. Fields that only the
// model holds (preference codes and availability grids, occupancy) are
// shown in the tables and never read back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/entity_pages.h"
#include "dataentry/rules/row_positions.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "storage/data_module.h"
#include "storage/record_states.h"
#include "storage/work_tables.h"

// Looks up the keys of the subject lines, through indexes built once for a
// whole commit or straight in the tables for one row.
class LineKeyLookups {
 public:
  // With indexed false every optional stays empty, so each lookup below searches the tables
  // directly; with it true, all four indexes are constructed here once and then serve every row of
  // a commit.
  explicit LineKeyLookups(bool indexed) {
    if (!indexed) return;
    names_.emplace(AbbrevIndex::SubjectNameIndex());
    groups_.emplace(EntityTable::Groups);
    teachers_.emplace(EntityTable::Teachers);
    rooms_.emplace(EntityTable::Rooms);
  }

  int32_t SubjectName(std::string_view text) {
    // Uses the subject-name index when the constructor built one, else looks the abbreviation up
    // in the subject-name table.
    return names_ ? names_->Find(text) : FindSubjectNameByAbbrev(text, -1);
  }
  int32_t Entity(EntityTable table, std::string_view text) {
    // Any table other than Groups or Teachers is served by the rooms index, and falls through to a
    // direct search when that index was not built.
    std::optional<AbbrevIndex>& index = table == EntityTable::Groups     ? groups_
                                        : table == EntityTable::Teachers ? teachers_
                                                                         : rooms_;
    return index ? index->Find(text) : FindEntityByAbbrev(table, text, -1);
  }

 private:
  // All four are engaged together or not at all, as decided by the constructor.
  std::optional<AbbrevIndex> names_, groups_, teachers_, rooms_;
};

namespace {

using dataentry::ControlsOff;
using dataentry::HooksOff;
using dataentry::RecordsCopied;

// White: a stored colour at or past it is no colour a name or a connection
// can be drawn in.
constexpr int32_t kWhite = 16777215;

// A smallint field holds what 16 bits hold.
double SmallInt(long long value) {
  // Clamps rather than wraps: 40000 is written as 32767 and -40000 as -32768, then handed to
  // SetNumber as a double.
  return static_cast<double>(std::clamp<long long>(value, std::numeric_limits<int16_t>::min(),
                                                   std::numeric_limits<int16_t>::max()));
}

// Same clamp to the 32-bit range: 3000000000 becomes 2147483647 instead of a negative number.
int32_t Int32Of(long long value) {
  return static_cast<int32_t>(
      std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Clamp to 16 bits, used where a model field is an int16_t (NALUM): 70000 becomes 32767.
int16_t Int16Of(long long value) {
  return static_cast<int16_t>(
      std::clamp<long long>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The model record a row names; -1 for a row without one (a blank ID, the
// "*" rows, a foreign row).
int RowSlot(const dbase::RecordView& row, int id, int capacity) {
  // A blank ID is rejected before it is read, since an empty text reads as 0 and would otherwise
  // name record 0.
  if (row.IsBlank(id)) return -1;
  const long long slot = row.Integer(id);
  // Out-of-range IDs also give -1: with a capacity of 500, an ID of 500 or -2 names no record.
  return slot >= 0 && slot < capacity ? static_cast<int>(slot) : -1;
}

// Ends a pending edit, and writes what was posted to the file.
void Flush(dbase::Table& table) {
  // A closed table has nothing pending and is left alone.
  if (!table.Active()) return;
  dataentry::EndPendingEdit(table);
  table.FlushBuffers();
}

void RefreshIfOpen(dbase::Table& table) {
  if (table.Active()) table.Refresh();
}

// The bookmarks are collected before any pass, so the commit loops walk a fixed list even while
// rows are renamed and posted during them.
std::vector<dbase::Table::Bookmark> RowsInOrder(const dbase::Table& table) {
  std::vector<dbase::Table::Bookmark> rows;
  rows.reserve(static_cast<std::size_t>(table.RowCount()));
  for (int r = 0; r < table.RowCount(); ++r) rows.push_back(table.RowRecNo(r));
  return rows;
}

// The number of half-hour cells of the week in use.
int CellsInUse() {
  // Two cells per hour: 5 days of 8 hours give 80 cells; the clamp keeps grid reads inside the
  // GridCells array whatever the parameters say.
  const GeneralParameters& p = Model().Parameters;
  return std::clamp(p.DaysPerWeek * p.HoursPerDay * 2, 0, GridCells);
}

// An availability grid as its two columns show it: the first 200 cells of
// the week, then the rest.
std::pair<std::string, std::string> GridColumns(const char (&grid)[GridCells]) {
  // strnlen stops at the first zero byte within the cells in use, so a grid of 300 filled cells
  // gives 200 and 100 characters, and one of 150 gives 150 and an empty second column.
  const int cells = CellsInUse();
  const std::string whole(grid, strnlen(grid, static_cast<std::size_t>(cells)));
  return {whole.substr(0, std::min<std::size_t>(whole.size(), 200)), whole.size() > 200 ? whole.substr(200) : ""};
}

// N is the full array size, so the formatter sees the whole stored code rather than a
// zero-terminated prefix.
template <std::size_t N>
std::string PreferenceText(const char (&code)[N]) {
  return FormatPreferenceCode(ConstPreferenceCodeRef(code, N));
}

// Pads to three digits: 7 becomes "007" and 42 becomes "042"; a wider value such as 1234 prints in
// full.
std::string ThreeDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", value);
  return text;
}

// A row's ID given when its own is another stored row's: two rows never
// overwrite one record. The first record that no row names and the pass
// has not stored; -1 when there is none.
class SlotKeeper {
 public:
  // named holds every ID some row of the table carries, so a spare handed to a duplicate can never
  // be an ID that a later row will claim for itself.
  SlotKeeper(int capacity, std::unordered_set<int> named) : capacity_(capacity), named_(std::move(named)) {}

  // True when `slot` is free for this row, and takes it.
  bool Take(int slot) { return stored_.insert(slot).second; }

  // The search resumes from next_ and never goes back, so over one pass each slot is examined at
  // most once; with named {0,1,3}, the first call returns 2 and the next returns 4.
  template <typename Free>
  int Spare(Free&& isFree) {
    for (; next_ < capacity_; ++next_) {
      if (!named_.contains(next_) && !stored_.contains(next_) && isFree(next_)) {
        stored_.insert(next_);
        return next_++;
      }
    }
    // Reached when every remaining slot is named, already stored, or refused by isFree.
    return -1;
  }

 private:
  // Upper bound for the IDs Spare may give out.
  int capacity_;
  std::unordered_set<int> named_;
  // Slots written during this pass, by Take or by Spare.
  std::unordered_set<int> stored_;
  // Where the next Spare search starts.
  int next_ = 0;
};

// Gives the current row of `table` the ID `slot`, hooks quiet.
void RenameRow(TDataMod& data, dbase::Table& table, int slot) {
  // The ID is written through an edit of the current row, so the caller must first move to that
  // row (GotoBookmark) before calling.
  HooksOff quiet(data);
  table.Edit();
  table.SetNumber("ID", slot);
  table.Post();
}

// The N of an entity record in use; NoEntry for none.
int32_t EntityNumber(EntityTable table, int32_t index) {
  TimetableModel& model = Model();
  // The index has to lie within both the table's count and its capacity before the record is read.
  if (index < 0 || index >= model.Count(table) || index >= TimetableModel::Capacity(table)) return NoEntry;
  const EntityRecord& record = model.Table(table)[static_cast<std::size_t>(index)];
  // A record whose ID is NoEntry is a free slot and has no N.
  return record.ID == NoEntry ? NoEntry : record.N;
}

// PROFN, GRUPN and AULAN of a line: the N of its teacher, group and room,
// ToBeChosen for a teacher to be chosen ("*") and for several rooms or a
// room pattern, NoEntry for none.
struct LineNumbers {
  int32_t Teacher;
  int32_t Group;
  int32_t Room;
};

// The number fields are derived from the line's text and indexes, not read from the row, so they
// follow any change to the teacher, group or room tables.
LineNumbers NumbersOf(const SubjectLineRecord& line, LineKeyLookups& keys) {
  LineNumbers numbers{};
  // A PROF beginning with '*' means a teacher to be chosen, whatever TeacherIndex holds.
  numbers.Teacher = line.PROF[0] == '*' ? ToBeChosen : EntityNumber(EntityTable::Teachers, line.TeacherIndex);
  numbers.Group = EntityNumber(EntityTable::Groups, line.GroupIndex);
  int used = 0;
  bool pattern = false;
  for (const char(&room)[11] : line.AULA) {
    if (room[0] == 0) continue;
    ++used;
    pattern = pattern || FieldText(room).find('*') != std::string_view::npos;
  }
  // Two rooms, or any room text containing '*', gives ToBeChosen: {"A1","B2"} and {"A*"} both do;
  // a single plain room is looked up by its text and its N is taken.
  numbers.Room = used >= 2 || pattern ? ToBeChosen
                                      : EntityNumber(EntityTable::Rooms, keys.Entity(EntityTable::Rooms, FieldText(line.AULA[0])));
  return numbers;
}

// The rooms of a line closed up: those in use first, in their order.
void CompactRooms(char (&rooms)[5][11]) {
  // Closes the gaps in order: {"", "A1", "", "B2", ""} becomes {"A1", "B2", "", "", ""}; each
  // moved entry's old place is zeroed so no room is left twice.
  int kept = 0;
  for (int k = 0; k < 5; ++k) {
    if (rooms[k][0] == 0) continue;
    if (k != kept) {
      std::memcpy(rooms[kept], rooms[k], sizeof rooms[k]);
      std::memset(rooms[k], 0, sizeof rooms[k]);
    }
    ++kept;
  }
}

// A line record emptied except for its preference code and grid.
void ClearLine(SubjectLineRecord& line) {
  // PREF and CUAD are saved across the wipe because the table never carries them back; clearing
  // them here would lose them at every commit.
  char pref[sizeof line.PREF];
  char grid[sizeof line.CUAD];
  std::memcpy(pref, line.PREF, sizeof pref);
  std::memcpy(grid, line.CUAD, sizeof grid);
  std::memset(static_cast<void*>(&line), 0, sizeof line);
  std::memcpy(line.PREF, pref, sizeof pref);
  std::memcpy(line.CUAD, grid, sizeof grid);
  line.ID = NoEntry;
  // Zero from the memset would name record 0, so each index is set to NoEntry explicitly.
  line.SubjectNameIndex = line.GroupIndex = line.TeacherIndex = line.RoomIndex = line.ActivityIndex = NoEntry;
  // The connection numbers likewise start as NoEntry rather than zero.
  line.NCON = line.NCONFLEX = line.NIVELCON = NoEntry;
}

// All ten teacher indexes become NoEntry, since a zeroed index would name teacher 0.
void ClearTeacherSubject(TeacherSubjectRecord& row) {
  std::memset(static_cast<void*>(&row), 0, sizeof row);
  row.ID = NoEntry;
  row.SubjectNameIndex = NoEntry;
  std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
}

// A number field of a line: its value when it lies within the bounds, else
// NoEntry (an empty text is 0, outside them).
int16_t BoundedNumber(const dbase::RecordView& row, const char* field, int low, int high) {
  // NCON "12" gives 12, while "0" and "1000" give NoEntry; for NIVELCON with bounds 1..20, "21"
  // gives NoEntry.
  const long long value = row.Integer(field);
  return value >= low && value <= high ? static_cast<int16_t>(value) : static_cast<int16_t>(NoEntry);
}

std::string BoundedText(int16_t value, int low, int high, bool threeDigits) {
  // The reverse of BoundedNumber: a value outside the bounds shows as an empty text.
  if (value < low || value > high) return {};
  // NCON 7 shows as "007", NIVELCON 7 as "7".
  return threeDigits ? ThreeDigits(value) : std::to_string(value);
}

// The lines that name each subject name as their activity.
std::vector<bool> ActivityNames() {
  // Returns one flag per subject name, set when at least one line in use names it as its activity;
  // activity indexes outside the name table are ignored.
  TimetableModel& model = Model();
  std::vector<bool> used(SubjectNameCapacity, false);
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    const int32_t activity = model.SubjectLines[static_cast<std::size_t>(i)].ActivityIndex;
    if (activity >= 0 && activity < SubjectNameCapacity) used[static_cast<std::size_t>(activity)] = true;
  }
  return used;
}

// The record is rebuilt from the row alone: it is zeroed first, so only what the row holds
// survives.
void StoreSubjectName(int index, const dbase::RecordView& row, bool activity) {
  TimetableModel& model = Model();
  SubjectNameRecord& name = model.SubjectNames[static_cast<std::size_t>(index)];
  std::memset(static_cast<void*>(&name), 0, sizeof name);
  name.ID = NoEntry;
  SetField(name.ABREV, row.Text("ABREV"));
  name.ID = index;
  // The row's N becomes the name's display position.
  RowPositions.Set(RowTable::SubjectNames, index, static_cast<int32_t>(row.Integer("N")));
  SetField(name.NOMBRE, row.Text("NOMBRE"));
  SetField(name.ABREV8, row.Text("ABREV8"));
  // A weight the byte cannot hold is kept as near as it can, never wrapped.
  name.POND = static_cast<uint8_t>(std::clamp<long long>(row.Integer("POND"), 0, 255));
  // A name that any line uses as its activity is marked active whatever the row's ACTIV says.
  name.ACTIV = activity ? 1 : Int32Of(row.Integer("ACTIV"));
  // An empty colour text leaves the colour as it is.
  if (!row.IsBlank("COLORFONDO")) name.COLORFONDO = Int32Of(row.Integer("COLORFONDO"));
  name.ESTILOFOND = Int32Of(row.Integer("ESTILOFOND"));
  if (!row.IsBlank("COLORFUENT")) name.COLORFUENT = Int32Of(row.Integer("COLORFUENT"));
  SetField(name.DENIVEL, row.Text("DENIVEL"));
  SetField(name.DECURSO, row.Text("DECURSO"));
  // The count grows to cover the highest slot stored: storing slot 7 with a count of 3 makes it 8,
  // and slots 3 to 6 count as well even if empty.
  if (index >= model.SubjectNameCount) model.SubjectNameCount = index + 1;
}

// Clears the record and rebuilds it from the row; the subject and teachers are resolved through
// keys, indexed during a whole commit or direct for one row.
void StoreTeacherSubject(int index, const dbase::RecordView& row, LineKeyLookups& keys) {
  TimetableModel& model = Model();
  TeacherSubjectRecord& record = model.TeacherSubjects[static_cast<std::size_t>(index)];
  ClearTeacherSubject(record);
  record.ID = index;
  RowPositions.Set(RowTable::TeacherSubjects, index, static_cast<int32_t>(row.Integer("N")));
  const std::string subject = row.Text("ASIG");
  SetField(record.ASIG, subject);
  // SubjectNameIndex comes from the lookup; the text ASIG is kept as typed even when no name
  // matches.
  record.SubjectNameIndex = keys.SubjectName(subject);
  SetField(record.NIVEL, row.Text("NIVEL"));
  SetField(record.CURSO, row.Text("CURSO"));
  for (int k = 0; k < 10; ++k) {
    const std::string n = std::to_string(k + 1);
    std::string teacher = row.Text("PR" + n);
    // A "*" teacher is stored as an empty text.
    if (teacher == "*") teacher.clear();
    SetField(record.PR[k], teacher);
    // Only a teacher named exactly: a pattern chooses none.
    const int32_t found = keys.Entity(EntityTable::Teachers, teacher);
    // When the lookup finds no teacher in range, both the index and the group count keep their
    // cleared values (NoEntry and 0).
    if (found >= 0 && found < TeacherCapacity) {
      record.TeacherIndexes[k] = found;
      // Group counts are clamped to the byte: 300 is stored as 255, a negative count as 0.
      record.NGR[k] = static_cast<uint8_t>(std::clamp<long long>(row.Integer("NGR" + n), 0, 255));
    }
  }
  if (index >= model.TeacherSubjectCount) model.TeacherSubjectCount = index + 1;
}

// An empty subject, "-" or "." marks a row that stores nothing.
bool PlaceholderSubject(const std::string& subject) { return subject.empty() || subject == "-" || subject == "."; }

}  // namespace

// Guard for one table load: it takes the table off unloaded_ when a load starts and puts it back
// when the load ends by an exception.
class DataWindowCycle::TableLoad {
 public:
  TableLoad(DataWindowCycle& window, const dbase::Table& table)
      : window_(window), table_(&table), exceptions_(std::uncaught_exceptions()) {
    std::erase(window_.unloaded_, table_);
  }
  ~TableLoad() {
    // More uncaught exceptions than at construction means this scope is unwinding from a failed
    // load, so the table is listed as unloaded again.
    if (std::uncaught_exceptions() > exceptions_) window_.unloaded_.push_back(table_);
  }
  TableLoad(const TableLoad&) = delete;
  TableLoad& operator=(const TableLoad&) = delete;

 private:
  DataWindowCycle& window_;
  const dbase::Table* table_;
  int exceptions_;
};

// --- Subject names -----------------------------------------------------------

void DataWindowCycle::CargarNomAsg() {
  // Refills the subject-name table from the model: both views are closed, the table emptied and
  // reopened, and one row is appended per name in use.
  TDataMod& d = Data();
  const TableLoad loading(*this, d.TablaNomAsg);
  TimetableModel& model = Model();
  d.TablaNomAsg.Close();
  d.TablaNomAsgList.Close();
  d.VaciarTabla(d.TablaNomAsg);
  dbase::Table& table = d.TablaNomAsg;
  table.Open();
  {
    ControlsOff off(table);
    HooksOff quiet(d);
    const RecordsCopied copied(d);
    int n = 0;
    // The stored count is clamped so a count beyond the array never drives the loop past it.
    const int count = std::clamp<int>(model.SubjectNameCount, 0, SubjectNameCapacity);
    for (int i = 0; i < count; ++i) {
      SubjectNameRecord& name = model.SubjectNames[static_cast<std::size_t>(i)];
      // Records whose ID is outside the table are skipped and get no row.
      if (name.ID < 0 || name.ID >= SubjectNameCapacity) continue;
      // The position kept is the model's i + 1, while N counts rows appended; with records 0 and 2
      // in use and 1 not, N is 1 and 2 but the positions are 1 and 3.
      RowPositions.Set(RowTable::SubjectNames, name.ID, i + 1);
      // Colours past white and brush styles past the last are put right, in
      // the model too.
      if (name.COLORFONDO >= kWhite) name.COLORFONDO = model.GetConnectionColour(i);
      if (name.COLORFUENT >= kWhite) name.COLORFUENT = 0;
      if (name.ESTILOFOND > 7) name.ESTILOFOND = 0;
      table.Append();
      table.SetNumber("N", SmallInt(++n));
      // The row's ID is the model slot i, which the commit uses to put the row back in the same
      // record.
      table.SetNumber("ID", i);
      table.SetText("ABREV", FieldText(name.ABREV));
      table.SetText("ABREV8", FieldText(name.ABREV8));
      table.SetText("NOMBRE", FieldText(name.NOMBRE));
      table.SetNumber("POND", name.POND);
      table.SetNumber("ACTIV", SmallInt(name.ACTIV));
      table.SetText("DENIVEL", FieldText(name.DENIVEL));
      table.SetText("DECURSO", FieldText(name.DECURSO));
      table.SetText("COLORFONDO", std::to_string(name.COLORFONDO));
      table.SetText("COLORFUENT", std::to_string(name.COLORFUENT));
      table.SetNumber("ESTILOFOND", SmallInt(name.ESTILOFOND));
      table.Post();
    }
    table.First();
  }
  // The list view is reopened only once the table is filled.
  d.TablaNomAsgList.Open();
}

void DataWindowCycle::GuardarNomAsg() {
  TDataMod& d = Data();
  dbase::Table& table = d.TablaNomAsg;
  // Without an open, loaded table there is nothing to commit and the model stays as it is.
  if (!table.Active() || !Loaded(table)) return;
  TimetableModel& model = Model();
  // Posting any pending edit first makes the rows read below include it.
  Flush(table);
  RefreshIfOpen(d.TablaNomAsgList);
  const dbase::Table::Bookmark back = table.GetBookmark();
  {
    ControlsOff off(table);
    // IDs named by any row are gathered before the model is cleared, so spares given to duplicates
    // avoid all of them.
    const int id = table.FieldIndex("ID");
    std::unordered_set<int> named;
    for (int r = 0; r < table.RowCount(); ++r) {
      if (const int slot = RowSlot(table.RowData(r), id, SubjectNameCapacity); slot >= 0) named.insert(slot);
    }
    // Every record is wiped, not just the count, so a name whose row was deleted leaves nothing
    // behind.
    for (std::size_t i = 0; i < static_cast<std::size_t>(SubjectNameCapacity); ++i) {
      std::memset(static_cast<void*>(&model.SubjectNames[i]), 0, sizeof model.SubjectNames[i]);
      model.SubjectNames[i].ID = NoEntry;
    }
    model.SubjectNameCount = 0;
    const std::vector<bool> activities = ActivityNames();
    SlotKeeper slots(SubjectNameCapacity, std::move(named));
    // The first row with a given ID keeps it; a later duplicate gets a spare slot, written back
    // into its row: with IDs 0, 1, 1 and 2 unnamed, the third row becomes 2.
    for (const dbase::Table::Bookmark row : RowsInOrder(table)) {
      const dbase::RecordView values = table.BookmarkData(row);
      int slot = RowSlot(values, id, SubjectNameCapacity);
      if (slot < 0) continue;
      if (!slots.Take(slot)) {
        slot = slots.Spare([](int) { return true; });
        // A row that finds no spare, or whose bookmark can no longer be reached, is left out of
        // the model.
        if (slot < 0 || !table.GotoBookmark(row)) continue;
        RenameRow(d, table, slot);
      }
      StoreSubjectName(slot, table.BookmarkData(row), activities[static_cast<std::size_t>(slot)]);
    }
    // A zero bookmark is not restored.
    if (back != 0) static_cast<void>(table.GotoBookmark(back));
  }
  // Marks the keys for resolution before the names are checked and the errors panel laid out
  // again.
  model.KeysPending = true;
  DataEntry().CheckSubjectNames();
  LayoutErrorsPanel();
}

// Stores from the table's current row.
void DataWindowCycle::GuardarFilaNomAsg(int index) { GuardarFilaNomAsg(index, Data().TablaNomAsg.Current()); }

void DataWindowCycle::GuardarFilaNomAsg(int index, const dbase::RecordView& row) {
  // The index is checked before it is used on the activity flags.
  if (index < 0 || index >= SubjectNameCapacity) return;
  const std::vector<bool> activities = ActivityNames();
  StoreSubjectName(index, row, activities[static_cast<std::size_t>(index)]);
}

// --- Teachers, groups and rooms ------------------------------------------------

namespace {

// Appends one row for one record: the common fields, those of the given kind, then the preference
// code and the two grid columns.
void AppendEntityRow(dbase::Table& table, EntityTable kind, int index, const EntityRecord& record) {
  table.Append();
  // N is the record's own number, not a row count as in the subject-name table.
  table.SetNumber("N", SmallInt(record.N));
  table.SetNumber("ID", index);
  table.SetText("ABREV", FieldText(record.ABREV));
  switch (kind) {
    case EntityTable::Teachers:
      table.SetText("NOMBRE", FieldText(record.NOMBRE));
      table.SetNumber("MAXHDIA", SmallInt(record.MAXHDIA));
      table.SetNumber("MINHDIA", SmallInt(record.MINHDIA));
      table.SetText("DEPART", FieldText(record.DEPART));
      break;
    case EntityTable::Groups:
      table.SetText("TURNO", FieldText(record.TURNO));
      table.SetText("NIVEL", FieldText(record.NIVEL));
      table.SetText("CURSO", FieldText(record.CURSO));
      table.SetText("GRUPO", FieldText(record.GRUPO));
      table.SetText("TUTOR", FieldText(record.TUTOR));
      table.SetNumber("MAXALUM", SmallInt(record.MAXALUM));
      table.SetText("DESCRIP", FieldText(record.DESCRIP));
      break;
    case EntityTable::Rooms:
      table.SetText("NOMBRE", FieldText(record.NOMBRE));
      table.SetNumber("MAXALUM", SmallInt(record.MAXALUM));
      table.SetText("EDIFICIO", FieldText(record.EDIFICIO));
      break;
  }
  // Preference code and grid are shown here but never read back by StoreEntity.
  table.SetText("PREF", PreferenceText(record.PREF));
  const auto [first, second] = GridColumns(record.CUAD);
  table.SetText("CUAD1", first);
  table.SetText("CUAD2", second);
  table.Post();
}

// The row that stands for the teacher or room to be chosen.
void AppendWildcardRow(dbase::Table& table, const char* name) {
  // Only N, ID, ABREV "*" and the name are set; the other fields stay as Append leaves them.
  table.Append();
  table.SetNumber("N", 0);
  table.SetNumber("ID", ToBeChosen);
  table.SetText("ABREV", "*");
  table.SetText("NOMBRE", name);
  table.Post();
}

// The record is not cleared first, so fields the row does not carry, such as PREF and CUAD, keep
// their model values.
void StoreEntity(EntityTable kind, int slot, const dbase::RecordView& row) {
  TimetableModel& model = Model();
  EntityRecord& record = model.Table(kind)[static_cast<std::size_t>(slot)];
  SetField(record.ABREV, row.Text("ABREV"));
  record.N = Int32Of(row.Integer("N"));
  // The record takes the slot as its ID, which also marks it as in use for EntityNumber and for
  // the Spare test in CommitEntities.
  record.ID = slot;
  switch (kind) {
    case EntityTable::Teachers:
      SetField(record.NOMBRE, row.Text("NOMBRE"));
      SetField(record.DEPART, row.Text("DEPART"));
      record.MAXHDIA = Int32Of(row.Integer("MAXHDIA"));
      record.MINHDIA = Int32Of(row.Integer("MINHDIA"));
      break;
    case EntityTable::Groups:
      // TURNO, NIVEL, CURSO, GRUPO and TUTOR share the room of NOMBRE.
      std::memset(record.NOMBRE, 0, sizeof record.NOMBRE);
      SetField(record.TURNO, row.Text("TURNO"));
      SetField(record.NIVEL, row.Text("NIVEL"));
      SetField(record.CURSO, row.Text("CURSO"));
      SetField(record.GRUPO, row.Text("GRUPO"));
      SetField(record.TUTOR, row.Text("TUTOR"));
      SetField(record.DESCRIP, row.Text("DESCRIP"));
      record.MAXALUM = Int32Of(row.Integer("MAXALUM"));
      break;
    case EntityTable::Rooms:
      SetField(record.NOMBRE, row.Text("NOMBRE"));
      SetField(record.EDIFICIO, row.Text("EDIFICIO"));
      record.MAXALUM = Int32Of(row.Integer("MAXALUM"));
      break;
  }
  // The count grows to the highest slot stored plus one.
  if (slot >= model.Count(kind)) model.Count(kind) = slot + 1;
}

}  // namespace

// Rebuilds the table for teachers, groups or rooms from the model, with the wildcard row when the
// parameters call for one.
void DataWindowCycle::LoadEntities(::EntityTable kind) {
  TDataMod& d = Data();
  TimetableModel& model = Model();
  dbase::Table& table = EntityTableOf(d, kind);
  const TableLoad loading(*this, table);
  // The table and its list view are closed before the file is emptied.
  table.Close();
  EntityListOf(d, kind).Close();
  // The solution windows read the same file; they take it back afterwards.
  std::vector<dbase::Table*> reopen;
  for (dbase::Table* shown : SolutionTables(kind)) {
    if (!shown->Active()) continue;
    shown->Close();
    reopen.push_back(shown);
  }
  d.VaciarTabla(table);
  table.Open();
  // Record numbers start again: no row of the new table has been shown.
  LastShownRow(kind) = -1;
  {
    ControlsOff off(table);
    HooksOff quiet(d);
    const RecordsCopied copied(d);
    // The count is clamped to the kind's capacity.
    const int count = std::clamp<int>(model.Count(kind), 0, TimetableModel::Capacity(kind));
    const std::vector<EntityRecord>& records = model.Table(kind);
    for (int j = 0; j < count; ++j) {
      const EntityRecord& record = records[static_cast<std::size_t>(j)];
      // Records outside the table's range get no row.
      if (record.ID < 0 || record.ID >= TimetableModel::Capacity(kind)) continue;
      // Each record's display position is its model position plus one.
      RowPositions.Set(RowTableOf(kind), record.ID, j + 1);
      AppendEntityRow(table, kind, j, record);
    }
    const GeneralParameters& p = model.Parameters;
    // The "*" teacher row is added only when undetermined teachers are in use, and the room row
    // when undetermined or alternative rooms are.
    if (kind == ::EntityTable::Teachers && p.UseUndeterminedTeacher) {
      AppendWildcardRow(table, "***Asig. con Prof. indeterminado***");
    } else if (kind == ::EntityTable::Rooms && (p.UseUndeterminedRoom || p.UseAlternativeRooms)) {
      AppendWildcardRow(table, "***Asig. con Aula indeterminada***");
    }
    table.First();
  }
  EntityListOf(d, kind).Open();
  // Solution tables are reopened only once the table is filled.
  for (dbase::Table* shown : reopen) shown->Open();
}

void DataWindowCycle::CommitEntities(::EntityTable kind) {
  TDataMod& d = Data();
  dbase::Table& table = EntityTableOf(d, kind);
  // Without an open, loaded table the model stays as it is.
  if (!table.Active() || !Loaded(table)) return;
  // An empty groups table leaves the groups as they are.
  if (kind == ::EntityTable::Groups && table.IsEmpty()) return;
  TimetableModel& model = Model();
  const int capacity = TimetableModel::Capacity(kind);
  // Pending edits are posted before any row is read.
  Flush(table);
  RefreshIfOpen(EntityListOf(d, kind));
  const dbase::Table::Bookmark back = table.GetBookmark();
  {
    ControlsOff off(table);
    const int id = table.FieldIndex("ID");
    std::unordered_set<int> named;
    for (int r = 0; r < table.RowCount(); ++r) {
      // IDs named by any row are gathered before anything is stored.
      if (const int slot = RowSlot(table.RowData(r), id, capacity); slot >= 0) named.insert(slot);
    }
    // Only the count is reset; the records themselves are overwritten row by row.
    model.Count(kind) = 0;
    SlotKeeper slots(capacity, std::move(named));
    int stored = 0;
    std::vector<EntityRecord>& records = model.Table(kind);
    for (const dbase::Table::Bookmark row : RowsInOrder(table)) {
      int slot = RowSlot(table.BookmarkData(row), id, capacity);
      if (slot < 0) continue;
      if (!slots.Take(slot)) {
        // A spare must also be a record marked free (ID NoEntry), besides being unnamed and not
        // yet stored this pass.
        slot = slots.Spare([&](int free) { return records[static_cast<std::size_t>(free)].ID == NoEntry; });
        if (slot < 0 || !table.GotoBookmark(row)) continue;
        RenameRow(d, table, slot);
      }
      StoreEntity(kind, slot, table.BookmarkData(row));
      // Positions follow the order of rows stored, 1, 2, 3 and on, so skipped rows leave no gap.
      RowPositions.Set(RowTableOf(kind), slot, ++stored);
    }
    if (back != 0) static_cast<void>(table.GotoBookmark(back));
  }
  model.KeysPending = true;
  // The result of the check is not used here; the errors panel is laid out again after it.
  static_cast<void>(DataEntry().CheckEntities(CheckWord(kind), -1));
  LayoutErrorsPanel();
}

void DataWindowCycle::StoreEntityRow(::EntityTable kind, int slot) {
  // Stores from the table's current row.
  StoreEntityRow(kind, slot, EntityTableOf(Data(), kind).Current());
}

void DataWindowCycle::StoreEntityRow(::EntityTable kind, int slot, const dbase::RecordView& row) {
  // Slots outside the kind's capacity are ignored.
  if (slot < 0 || slot >= TimetableModel::Capacity(kind)) return;
  StoreEntity(kind, slot, row);
}

// --- Subject lines -------------------------------------------------------------

void DataWindowCycle::CargarAsig() {
  // Rebuilds the subject-line table from the model; hooks stay off and records count as copied for
  // the whole load, including the file's emptying or creation.
  TDataMod& d = Data();
  TimetableModel& model = Model();
  const TableLoad loading(*this, d.TablaAsig);
  HooksOff quiet(d);
  const RecordsCopied copied(d);
  d.TablaAsig.Close();
  d.TablaAsigEstruct.Close();
  // Another view still open on the file (the session editor's) keeps the
  // file; it is emptied instead of made anew.
  if (dbase::IsTableOpen(d.TablaAsig.Path())) {
    dbase::EmptyTable(d.TablaAsig.Path());
  } else {
    CreateAsigTable();
  }
  dbase::Table& table = d.TablaAsig;
  table.Open();
  {
    ControlsOff off(table);
    // One set of indexes serves all rows of the load.
    LineKeyLookups keys(true);
    // Display rows are recorded only when the derived data has been built.
    const bool derived = !model.SubjectLineDerived.empty();
    int n = 0;
    const int count = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
    for (int i = 0; i < count; ++i) {
      const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
      // Lines whose ID is outside the table get no row.
      if (line.ID < 0 || line.ID >= SubjectLineCapacity) continue;
      if (derived) model.SubjectLineDerived[static_cast<std::size_t>(i)].DisplayRow = i + 1;
      table.Append();
      table.SetNumber("N", SmallInt(++n));
      // The row's ID is the model slot i, which the commit uses to store it back in the same line.
      table.SetNumber("ID", i);
      table.SetText("ASIG", FieldText(line.ASIG));
      table.SetText("GRUP", FieldText(line.GRUP));
      table.SetText("PROF", FieldText(line.PROF));
      for (int k = 0; k < 5; ++k) table.SetText("AULA" + std::to_string(k), FieldText(line.AULA[k]));
      table.SetText("ACTIV", FieldText(line.ACTIV));
      // A zero character shows as an empty text, and so does NALUM 0.
      table.SetText("EDIFICIO", line.EDIFICIO ? std::string(1, line.EDIFICIO) : std::string());
      table.SetText("NALUM", line.NALUM ? std::to_string(line.NALUM) : std::string());
      table.SetText("NHORAS", FieldText(line.NHORAS));
      table.SetText("SESI", FieldText(line.SESI));
      table.SetText("TIPO", line.TIPO ? std::string(1, line.TIPO) : std::string());
      // Connection numbers show with three digits, the level without padding; values outside their
      // bounds show empty.
      table.SetText("NCON", BoundedText(line.NCON, 1, 999, true));
      table.SetText("NCONFLEX", BoundedText(line.NCONFLEX, 1, 999, true));
      table.SetText("NIVELCON", BoundedText(line.NIVELCON, 1, 20, false));
      table.SetText("SESICON", FieldText(line.SESICON));
      table.SetText("PREF", PreferenceText(line.PREF));
      const auto [first, second] = GridColumns(line.CUAD);
      table.SetText("CUAD1", first);
      table.SetText("CUAD2", second);
      // PROFN, GRUPN and AULAN are computed from the line, not stored in it.
      const LineNumbers numbers = NumbersOf(line, keys);
      table.SetNumber("PROFN", numbers.Teacher);
      table.SetNumber("GRUPN", numbers.Group);
      table.SetNumber("AULAN", numbers.Room);
      table.Post();
    }
    table.First();
  }
}

void DataWindowCycle::GuardarAsig() {
  TDataMod& d = Data();
  dbase::Table& table = d.TablaAsig;
  // Without an open, loaded table the model stays as it is.
  if (!table.Active() || !Loaded(table)) return;
  TimetableModel& model = Model();
  Flush(table);
  // Refreshes the structure view after the pending edit is posted.
  RefreshIfOpen(d.TablaAsigEstruct);
  // An empty table leaves the model's lines as they are.
  if (table.IsEmpty()) return;
  // The position is kept only when this table is the active data set; otherwise 0 is taken and
  // nothing is restored.
  const dbase::Table::Bookmark back = ActiveDataSet == &table ? table.GetBookmark() : 0;
  // The capacity is bounded by the vector's size as well.
  const int capacity = static_cast<int>(std::min<std::size_t>(SubjectLineCapacity, model.SubjectLines.size()));
  // Every line is cleared, keeping PREF and CUAD, so lines whose rows are gone end empty.
  for (int i = 0; i < capacity; ++i) ClearLine(model.SubjectLines[static_cast<std::size_t>(i)]);
  {
    ControlsOff off(table);
    // Every row is committed, whatever the quick filter shows.
    const bool filtered = table.Filtered();
    // The filter comes off so that every row is read; it is put back at the end.
    table.SetFiltered(false);
    // The structure view stays closed while rows are stored and renamed, and is reopened once the
    // pass is done.
    d.TablaAsigEstruct.Close();
    table.First();
    model.SubjectLineCount = 0;
    // RefreshLineRow writes into ActiveDataSet, so it must be this table during the pass.
    ActiveDataSet = &table;
    const int id = table.FieldIndex("ID");
    std::unordered_set<int> named;
    for (int r = 0; r < table.RowCount(); ++r) {
      if (const int slot = RowSlot(table.RowData(r), id, SubjectLineCapacity); slot >= 0) named.insert(slot);
    }
    SlotKeeper slots(SubjectLineCapacity, std::move(named));
    LineKeyLookups keys(true);
    for (const dbase::Table::Bookmark row : RowsInOrder(table)) {
      int slot = RowSlot(table.BookmarkData(row), id, SubjectLineCapacity);
      // Each row is made current before anything else, since StoreLine reads the current row and
      // RenameRow edits it.
      if (slot < 0 || !table.GotoBookmark(row)) continue;
      if (!slots.Take(slot)) {
        slot = slots.Spare([](int) { return true; });
        if (slot < 0) continue;
        RenameRow(d, table, slot);
      }
      // Every row is stored, then its normalised values are written back into it.
      StoreLine(slot, table.Current(), keys);
      RefreshLineRow(slot, keys);
    }
    model.KeysPending = true;
    // Keys are resolved once, after all lines are stored.
    ResolveKeys();
    table.SetFiltered(filtered);
    if (back != 0) static_cast<void>(table.GotoBookmark(back));
  }
  // Runs after the filter and position are restored, then the panel and structure view follow.
  CompletarAsigProf();
  LayoutErrorsPanel();
  d.TablaAsigEstruct.Open();
}

void DataWindowCycle::GuardarFilaAsig(int index) {
  dbase::Table* rows = ActiveDataSet;
  // Only a table carrying SESICON (the subject-line table) is taken as the row's source.
  if (!rows || !rows->Active() || rows->FieldIndex("SESICON") < 0) return;
  // Direct lookups suffice for one row.
  LineKeyLookups keys(false);
  StoreLine(index, rows->Current(), keys);
  // Its normalised values back into the row.
  RefreshLineRow(index, keys);
}

void DataWindowCycle::GuardarFilaAsig(int index, const dbase::RecordView& row) {
  // Stores without touching the row: there may be no current row to write to.
  LineKeyLookups keys(false);
  StoreLine(index, row, keys);
}

// The values of `row` (a row of asig.dbf) into line `index`.
void DataWindowCycle::StoreLine(int index, const dbase::RecordView& row, LineKeyLookups& keys) {
  // Indexes outside the line table are ignored.
  if (index < 0 || index >= SubjectLineCapacity) return;
  TimetableModel& model = Model();
  if (!model.SubjectLineDerived.empty()) {
    // The row's N becomes the line's display row.
    model.SubjectLineDerived[static_cast<std::size_t>(index)].DisplayRow = Int32Of(row.Integer("N"));
  }
  SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(index)];
  // The line is cleared first, keeping only PREF and CUAD, then rebuilt from the row.
  ClearLine(line);
  SetField(line.ASIG, row.Text("ASIG"));
  line.ID = index;
  line.SubjectNameIndex = keys.SubjectName(FieldText(line.ASIG));
  SetField(line.GRUP, row.Text("GRUP"));
  const int32_t group = keys.Entity(::EntityTable::Groups, FieldText(line.GRUP));
  // A lookup result at or above ToBeChosen is not taken as a group and becomes NoEntry; other
  // results pass unchanged.
  line.GroupIndex = group < ToBeChosen ? group : NoEntry;
  SetField(line.PROF, row.Text("PROF"));
  const int32_t teacher = keys.Entity(::EntityTable::Teachers, FieldText(line.PROF));
  // A PROF starting with '*' is a teacher to be chosen; otherwise the same rule as for groups.
  line.TeacherIndex = line.PROF[0] == '*' ? ToBeChosen : teacher < ToBeChosen ? teacher : NoEntry;
  for (int k = 0; k < 5; ++k) SetField(line.AULA[k], row.Text("AULA" + std::to_string(k)));
  // Compacting first makes AULA[0] the first room in use: a room typed only in AULA2 moves to
  // AULA0 and is the one looked up.
  CompactRooms(line.AULA);
  int rooms = 0;
  bool pattern = false;
  for (const char(&room)[11] : line.AULA) {
    if (room[0] == 0) continue;
    ++rooms;
    pattern = pattern || FieldText(room).find('*') != std::string_view::npos;
  }
  // No rooms give NoEntry; two or more, or any room with '*', give ToBeChosen; a single plain room
  // gives the index found for its text.
  line.RoomIndex = rooms == 0                 ? NoEntry
                   : rooms >= 2 || pattern    ? ToBeChosen
                                              : keys.Entity(::EntityTable::Rooms, FieldText(line.AULA[0]));
  SetField(line.ACTIV, row.Text("ACTIV"));
  // The activity is looked up among the subject names, like ASIG.
  line.ActivityIndex = keys.SubjectName(FieldText(line.ACTIV));

  const std::string building = row.Text("EDIFICIO");
  // Only the first character is kept: "B12" stores 'B'.
  line.EDIFICIO = building.empty() ? '\0' : building[0];
  line.NALUM = Int16Of(row.Integer("NALUM"));
  SetField(line.NHORAS, row.Text("NHORAS"));
  SetField(line.SESI, row.Text("SESI"));
  const std::string type = row.Text("TIPO");
  line.TIPO = type.empty() ? '\0' : type[0];
  // A number outside its bounds is stored as NoEntry: NCON 1000 or NIVELCON 21.
  line.NCON = BoundedNumber(row, "NCON", 1, 999);
  line.NCONFLEX = BoundedNumber(row, "NCONFLEX", 1, 999);
  line.NIVELCON = BoundedNumber(row, "NIVELCON", 1, 20);
  SetField(line.SESICON, row.Text("SESICON"));
  // The count grows to the highest line stored plus one.
  if (index >= model.SubjectLineCount) model.SubjectLineCount = index + 1;
}

void DataWindowCycle::RefrescarFilaAsig(int index, int storeFirst) {
  // While hooks or refreshing are suppressed nothing is stored or refreshed.
  if (Data().SuppressHooks != 0 || Data().SuppressRefresh != 0) return;
  if (storeFirst != 0) {
    // GuardarFilaAsig stores the row and refreshes it too, so nothing more is needed here.
    GuardarFilaAsig(index);
    return;
  }
  LineKeyLookups keys(false);
  RefreshLineRow(index, keys);
}

void DataWindowCycle::RefreshLineRow(int index, LineKeyLookups& keys) {
  TDataMod& d = Data();
  dbase::Table* rows = ActiveDataSet;
  // Returns first when hooks or refresh are suppressed, as RefrescarFilaAsig does.
  if (d.SuppressHooks != 0 || d.SuppressRefresh != 0) return;
  // Needs an open, non-empty active data set and a line inside the table.
  if (!rows || !rows->Active() || rows->IsEmpty() || index < 0 || index >= SubjectLineCapacity) return;
  const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(index)];
  const LineNumbers numbers = NumbersOf(line, keys);
  std::vector<std::pair<std::string, std::string>> texts;
  // The room texts written back are the compacted ones, so a gap the user left closes up in the
  // row.
  for (int k = 0; k < 5; ++k) texts.emplace_back("AULA" + std::to_string(k), std::string(FieldText(line.AULA[k])));
  // A connection number typed short ("7") shows as it is stored ("007"); a
  // number out of bounds stays as typed.
  const dbase::RecordView row = rows->Current();
  for (const auto& [field, value] : {std::pair{"NCON", line.NCON}, std::pair{"NCONFLEX", line.NCONFLEX}}) {
    // Only values the line holds are rewritten, and only when the text differs.
    if (value != NoEntry && row.Text(field) != ThreeDigits(value)) texts.emplace_back(field, ThreeDigits(value));
  }
  const std::pair<const char*, int32_t> numberFields[] = {
      {"GRUPN", numbers.Group}, {"PROFN", numbers.Teacher}, {"AULAN", numbers.Room}};
  // Nothing to write on a row that shows the record already.
  bool same = rows->State() == dbase::TableState::Browse;
  for (const auto& [field, value] : texts) same = same && row.Text(field) == value;
  // A blank number field counts as different, so it gets filled.
  for (const auto& [field, value] : numberFields) same = same && !row.IsBlank(field) && row.Integer(field) == value;
  // Skips the edit and post when the row already shows every value.
  if (same) return;
  HooksOff quiet(d);
  const RecordsCopied copied(d);
  rows->Edit();
  // Only these fields are written; the others keep what the row holds.
  for (const auto& [field, value] : texts) rows->SetText(field, value);
  for (const auto& [field, value] : numberFields) rows->SetNumber(field, value);
  rows->Post();
}

// --- Teachers' subjects --------------------------------------------------------

void DataWindowCycle::CargarAsigProf() {
  // Rebuilds the teachers' subjects table from the model, one row per record in use.
  TDataMod& d = Data();
  TimetableModel& model = Model();
  dbase::Table& table = d.TablaAsigProf;
  const TableLoad loading(*this, table);
  table.Close();
  d.VaciarTabla(table);
  table.Open();
  {
    ControlsOff off(table);
    HooksOff quiet(d);
    const RecordsCopied copied(d);
    int n = 0;
    const int count = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);
    for (int i = 0; i < count; ++i) {
      const TeacherSubjectRecord& record = model.TeacherSubjects[static_cast<std::size_t>(i)];
      // Records whose ID is outside the table get no row.
      if (record.ID < 0 || record.ID >= TeacherSubjectCapacity) continue;
      // Each record's display position is its model position plus one.
      RowPositions.Set(RowTable::TeacherSubjects, record.ID, i + 1);
      table.Append();
      table.SetNumber("N", SmallInt(++n));
      table.SetNumber("ID", i);
      table.SetText("ASIG", FieldText(record.ASIG));
      table.SetText("NIVEL", FieldText(record.NIVEL));
      table.SetText("CURSO", FieldText(record.CURSO));
      for (int k = 0; k < 10; ++k) {
        const std::string n1 = std::to_string(k + 1);
        table.SetText("PR" + n1, FieldText(record.PR[k]));
        // A group count of 0 shows as an empty text.
        table.SetText("NGR" + n1, record.NGR[k] ? std::to_string(record.NGR[k]) : std::string());
      }
      table.Post();
    }
    table.First();
  }
}

void DataWindowCycle::GuardarAsigProf() {
  TDataMod& d = Data();
  dbase::Table& table = d.TablaAsigProf;
  // Without an open, loaded table the model stays as it is.
  if (!table.Active() || !Loaded(table)) return;
  TimetableModel& model = Model();
  Flush(table);
  const dbase::Table::Bookmark back = table.GetBookmark();
  // Every record is cleared, so records whose rows are gone end empty.
  for (std::size_t i = 0; i < static_cast<std::size_t>(TeacherSubjectCapacity); ++i) {
    ClearTeacherSubject(model.TeacherSubjects[i]);
  }
  {
    ControlsOff off(table);
    table.First();
    // Makes this table the active data set for what follows.
    ActiveDataSet = &table;
    model.TeacherSubjectCount = 0;
    const int id = table.FieldIndex("ID");
    const int subject = table.FieldIndex("ASIG");
    // Placeholder rows store nothing and name no record.
    const auto stores = [&](const dbase::RecordView& row) { return !PlaceholderSubject(row.Text(subject)); };
    std::unordered_set<int> named;
    for (int r = 0; r < table.RowCount(); ++r) {
      const dbase::RecordView row = table.RowData(r);
      // A placeholder row's ID is not counted as named, so a duplicate may be given it as a spare.
      if (const int slot = RowSlot(row, id, TeacherSubjectCapacity); slot >= 0 && stores(row)) named.insert(slot);
    }
    SlotKeeper slots(TeacherSubjectCapacity, std::move(named));
    LineKeyLookups keys(true);
    for (const dbase::Table::Bookmark row : RowsInOrder(table)) {
      const dbase::RecordView values = table.BookmarkData(row);
      int slot = RowSlot(values, id, TeacherSubjectCapacity);
      // Rows with no valid ID or only a placeholder subject are skipped.
      if (slot < 0 || !stores(values)) continue;
      if (!slots.Take(slot)) {
        // Any slot not named and not yet stored this pass can serve as a spare.
        slot = slots.Spare([](int) { return true; });
        if (slot < 0 || !table.GotoBookmark(row)) continue;
        RenameRow(d, table, slot);
      }
      StoreTeacherSubject(slot, table.BookmarkData(row), keys);
    }
    if (back != 0) static_cast<void>(table.GotoBookmark(back));
  }
  // The teachers' subjects are checked once all rows are stored.
  DataEntry().CheckTeacherSubjects();
  LayoutErrorsPanel();
}

// Stores from the table's current row.
void DataWindowCycle::GuardarFilaAsigProf(int index) { GuardarFilaAsigProf(index, Data().TablaAsigProf.Current()); }

void DataWindowCycle::GuardarFilaAsigProf(int index, const dbase::RecordView& row) {
  if (index < 0 || index >= TeacherSubjectCapacity) return;
  // A placeholder subject stores nothing, so the record keeps what it had.
  if (PlaceholderSubject(row.Text("ASIG"))) return;
  // Direct lookups suffice for one row.
  LineKeyLookups keys(false);
  StoreTeacherSubject(index, row, keys);
}

// --- Connections and department lines -----------------------------------------

void DataWindowCycle::CargarConex() {
  // Rebuilds the connection table: one row per connection that has member lines, named by its
  // number.
  TDataMod& d = Data();
  TimetableModel& model = Model();
  dbase::Table& table = d.TablaConex;
  table.Close();
  d.VaciarTabla(table);
  table.Open();
  {
    ControlsOff off(table);
    HooksOff quiet(d);
    const RecordsCopied copied(d);
    // Bounded by both the capacity and the number of connection records.
    const int connections = std::min<int>(ConnectionCapacity, static_cast<int>(model.Connections.size()));
    for (int n = 0; n < connections; ++n) {
      const std::vector<int32_t>* members = model.MemberLines(n);
      // Connections without member lines get no row.
      if (!members || members->empty()) continue;
      ConnectionRecord& connection = model.Connections[static_cast<std::size_t>(n)];
      // Colours past white and brush styles past the last are put right in the model too, as for
      // subject names.
      if (connection.COLORFONDO >= kWhite) connection.COLORFONDO = model.GetConnectionColour(n);
      if (connection.ESTILOFOND > 7) connection.ESTILOFOND = 0;
      if (connection.COLORFUENT >= kWhite) connection.COLORFUENT = 0;
      table.Append();
      // The number shows with three digits: connection 7 is "007".
      table.SetText("ABREV", ThreeDigits(n));
      table.SetText("COLORFONDO", std::to_string(connection.COLORFONDO));
      table.SetNumber("ESTILOFOND", SmallInt(connection.ESTILOFOND));
      table.SetText("COLORFUENT", std::to_string(connection.COLORFUENT));
      table.Post();
    }
    table.First();
  }
  // Reports whether any connection got a row.
  ConnectionsLoaded(!table.IsEmpty());
}

// Rebuilds the department-line table from the model, one row per line in use.
void DataWindowCycle::CargarAsigDepart() {
  TDataMod& d = Data();
  TimetableModel& model = Model();
  dbase::Table& table = d.TablaAsigDepart;
  const TableLoad loading(*this, table);
  table.Close();
  d.VaciarTabla(table);
  table.Open();
  {
    ControlsOff off(table);
    HooksOff quiet(d);
    const RecordsCopied copied(d);
    int n = 0;
    const int count = std::clamp<int>(model.DepartmentLineCount, 0, DepartmentLineCapacity);
    for (int i = 0; i < count; ++i) {
      const DepartmentLineRecord& line = model.DepartmentLines[static_cast<std::size_t>(i)];
      // Lines whose ID is outside the table get no row.
      if (line.ID < 0 || line.ID >= DepartmentLineCapacity) continue;
      table.Append();
      table.SetNumber("N", SmallInt(++n));
      // Unlike the other tables, the position kept here is the row number n, not i + 1.
      RowPositions.Set(RowTable::DepartmentLines, i, n);
      table.SetNumber("ID", i);
      table.SetText("DEPART", FieldText(line.DEPART));
      table.SetBool("MARCA", line.MARCA != 0);
      table.SetText("ASIG", FieldText(line.ASIG));
      table.SetText("NIVEL", FieldText(line.NIVEL));
      table.SetText("CURSO", FieldText(line.CURSO));
      table.SetText("NHORAS", FieldText(line.NHORAS));
      table.SetText("SESI", FieldText(line.SESI));
      table.SetText("TIPO", line.TIPO ? std::string(1, line.TIPO) : std::string());
      table.SetNumber("NGRUPOS", SmallInt(line.NGRUPOS));
      table.SetNumber("THORAS", line.THORAS);
      table.SetText("GRUPOS", FieldText(line.GRUPOS));
      table.SetBool("PROFINDET", line.PROFINDET != 0);
      for (int k = 0; k < 10; ++k) {
        const std::string slot = std::to_string(k + 1);
        table.SetText("PR" + slot, FieldText(line.PR[k]));
        // Group counts are written even when 0.
        table.SetText("NGR" + slot, std::to_string(line.NGR[k]));
        table.SetText("GR" + slot, FieldText(line.GR[k]));
      }
      table.Post();
    }
    table.First();
  }
}

void DataWindowCycle::GuardarAsigDepart() {
  TDataMod& d = Data();
  dbase::Table& table = d.TablaAsigDepart;
  // Without an open, loaded table the model stays as it is.
  if (!table.Active() || !Loaded(table)) return;
  TimetableModel& model = Model();
  Flush(table);
  const dbase::Table::Bookmark back = table.GetBookmark();
  for (std::size_t i = 0; i < static_cast<std::size_t>(DepartmentLineCapacity); ++i) {
    // Every line's teacher list is freed before the rows are read again.
    storage::FreeTeacherList(model.DepartmentLines[i]);
  }
  {
    ControlsOff off(table);
    // Every department's lines, whatever the page shows.
    const bool filtered = table.Filtered();
    // The filter comes off so every department's rows are read; it is put back at the end.
    table.SetFiltered(false);
    table.First();
    // The count is reset and grows again as rows are stored.
    model.DepartmentLineCount = 0;
    const int id = table.FieldIndex("ID");
    for (const dbase::Table::Bookmark row : RowsInOrder(table)) {
      const dbase::RecordView values = table.BookmarkData(row);
      const int slot = RowSlot(values, id, DepartmentLineCapacity);
      // Each row with a valid ID is stored at that ID through the single-row store.
      if (slot >= 0) GuardarFilaAsigDepart(slot, values);
    }
    table.SetFiltered(filtered);
    if (back != 0) static_cast<void>(table.GotoBookmark(back));
  }
  LayoutErrorsPanel();
}

void DataWindowCycle::GuardarFilaAsigDepart(int id, const dbase::RecordView& row) {
  // IDs outside the table are ignored.
  if (id < 0 || id >= DepartmentLineCapacity) return;
  const std::string subject = row.Text("ASIG");
  // A row still waiting for its subject is no line yet.
  if (PlaceholderSubject(subject)) return;
  TimetableModel& model = Model();
  DepartmentLineRecord& line = model.DepartmentLines[static_cast<std::size_t>(id)];
  // The line's teacher list is freed before it is rewritten.
  storage::FreeTeacherList(line);
  line.ID = id;
  RowPositions.Set(RowTable::DepartmentLines, id, static_cast<int32_t>(row.Integer("N")));
  line.MARCA = row.Bool("MARCA") ? 1 : 0;
  SetField(line.DEPART, row.Text("DEPART"));
  SetField(line.ASIG, subject);
  // A direct lookup, since no indexes are built for department lines.
  line.SubjectNameIndex = FindSubjectNameByAbbrev(subject, -1);
  SetField(line.NIVEL, row.Text("NIVEL"));
  SetField(line.CURSO, row.Text("CURSO"));
  SetField(line.NHORAS, row.Text("NHORAS"));
  SetField(line.SESI, row.Text("SESI"));
  const std::string type = row.Text("TIPO");
  line.TIPO = type.empty() ? '\0' : type[0];
  line.NGRUPOS = Int32Of(row.Integer("NGRUPOS"));
  // The table keeps the hours of half-hour lines; the model whole hours.
  const double hours = row.Number("THORAS");
  // Truncated toward zero and clamped to the 32-bit range: 7.5 gives 7 and -1.5 gives -1.
  line.THORAS = Int32Of(static_cast<long long>(std::clamp(std::trunc(hours), -2147483648.0, 2147483647.0)));
  SetField(line.GRUPOS, row.Text("GRUPOS"));
  line.PROFINDET = row.Bool("PROFINDET") ? 1 : 0;
  for (int k = 0; k < 10; ++k) {
    const std::string slot = std::to_string(k + 1);
    const std::string teacher = row.Text("PR" + slot);
    SetField(line.PR[k], teacher);
    // The slot keeps the groups it shows whoever it names; only a teacher
    // named exactly gives it a teacher (a pattern, "*", is none), and a slot
    // without one counts no groups when the lines are created.
    line.NGR[k] = Int32Of(row.Integer("NGR" + slot));
    SetField(line.GR[k], row.Text("GR" + slot));
    // An empty slot is not looked up at all.
    const int32_t found = teacher.empty() ? NoEntry : FindEntityByAbbrev(EntityTable::Teachers, teacher, -1);
    // A slot whose teacher is not found keeps the index its teacher list was freed with.
    if (found >= 0 && found < TeacherCapacity) line.TeacherIndexes[k] = found;
  }
  // The count grows to cover the highest line stored.
  model.DepartmentLineCount = std::max(model.DepartmentLineCount, id + 1);
}
