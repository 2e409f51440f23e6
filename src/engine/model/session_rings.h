// Session rings and the occupancy of groups, teachers and rooms.
//
// The time units of a block, and the blocks of the lines a connection ties
// together, are SessionRecords linked by NextInRing into a ring that is
// placed and removed as a whole. The members of a ring stand at consecutive
// indices: each links to the one below it and the lowest to the highest (a
// ring of one links to itself). A member whose Line is not below
// SubjectLineCapacity is a placeholder: every walk passes over it, and it is
// never placed.
//
// PlaceRing and RemoveRing are the only writers of the occupancy grids.
// After any sequence of them the grids hold exactly what the placed sessions
// imply: a group's or teacher's cell holds a member of a ring placed over it
// (FreeCell when none), and a room cell holds one member of each ring placed
// over it in layers packed from layer 0, never more than the cell's
// parallel capacity. Every walk over a ring is bounded, so a corrupt
// NextInRing cannot hang it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

// --- Undo log -------------------------------------------------------------------
//
// The displacement search tries placements and takes them back. While an
// undo log is active, PlaceRing and RemoveRing, and every writer that goes
// through SetLogged, log the former value of each occupancy cell and session
// field before they change it, so that RollBack puts the timetable back
// exactly, room layers in their order included. Logging an entry may throw
// std::bad_alloc; the field is then left as it was, so a rollback to an
// earlier mark is still exact.
class UndoLog {
 public:
  std::size_t Mark() const { return size_; }
  // Puts back every field changed since the mark, the latest change first,
  // and forgets those entries.
  void RollBack(std::size_t mark);
  // Forgets every entry; the changes stay.
  void Clear() { size_ = 0; }

  // A search logs millions of writes: the entries stay allocated from one
  // search to the next, and an entry is written in place.
  void Log(int32_t& field) { Append(Entry{&field, field, false}); }
  void Log(uint8_t& field) { Append(Entry{&field, field, true}); }

 private:
  struct Entry {
    void* field;
    int32_t value;
    bool narrow;
  };
  void Append(const Entry& entry) {
    if (size_ == capacity_) [[unlikely]] Grow();
    if (size_ == 0) [[unlikely]] era_ = SessionsCheckedEra;
    entries_[size_++] = entry;
  }
  void Grow();

  std::unique_ptr<Entry[]> entries_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // When the oldest entry was logged: a rollback past a check of where the
  // sessions stand (session_rings.cpp) brings back what it never checked.
  uint64_t era_ = 0;

 public:
  // Counts those checks.
  static uint64_t SessionsCheckedEra;
};

// The active log; none (nullptr) outside a search.
extern UndoLog* ActiveUndoLogPointer;
inline UndoLog* ActiveUndoLog() { return ActiveUndoLogPointer; }
inline void SetActiveUndoLog(UndoLog* log) { ActiveUndoLogPointer = log; }

// Writes the value, logging the former one first when a log is active and
// the value changes.
template <typename Field>
inline void SetLogged(Field& field, std::type_identity_t<Field> value) {
  if (field == value) return;
  if (UndoLog* log = ActiveUndoLog()) log->Log(field);
  field = value;
}

// --- Edits by hand ---------------------------------------------------------------
//
// A search keeps some of what it writes when it takes its placements back:
// the "*" teachers it chose, the rooms it gave them and the choice counters
// they count in. An edit by hand takes back everything it did. While an
// edit is open (PlacementTransaction) its log is the edit log, and those
// writers, and the writers of free texts, go through SetRecorded and
// RecordBytes, which log into the edit log only: what a search does with
// them is left as it is.
extern UndoLog* EditLogPointer;
inline UndoLog* EditLog() { return EditLogPointer; }

template <typename Field>
void SetRecorded(Field& field, std::type_identity_t<Field> value) {
  if (field == value) return;
  if (UndoLog* log = EditLog()) log->Log(field);
  field = value;
}

// Logs every byte of a record into the edit log, when one is open, before
// the caller rewrites it.
template <typename Record>
void RecordBytes(Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  UndoLog* log = EditLog();
  if (!log) return;
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (std::size_t k = 0; k < sizeof(Record); ++k) log->Log(bytes[k]);
}

// --- Memos of a scheduling -------------------------------------------------------
//
// Scheduling one ring asks the same questions of the same rings thousands
// of times: which member anchors a ring, whether two sessions share one,
// whether two rings are alike, whether a ring teaches a subject to a group.
// Their answers depend only on what placing and removing never change (the
// ring links and the lines, subjects, groups, types, lengths and offsets of
// the sessions; the records of lines and entities; the week). While a
// MemoScope is open they are worked out once and then given again, and so
// are the masks the checks derive from those records. Scopes nest; the
// memos of an outermost scope are forgotten when it closes. Whoever
// rewrites session records while a scope is open calls MemosOutdated; one
// that also moves a placed session, or its entities, outside the ring
// operations calls OccupancyChanged as well.
class MemoScope {
 public:
  MemoScope();
  ~MemoScope();
  MemoScope(const MemoScope&) = delete;
  MemoScope& operator=(const MemoScope&) = delete;
};

// 0 outside any scope; otherwise the number of the memos in force, new for
// every outermost scope and after every MemosOutdated.
extern uint64_t CurrentMemoGeneration;
inline uint64_t MemoGeneration() { return CurrentMemoGeneration; }
void MemosOutdated();

// The cells of an entity's timetable that hold a readable session, as bits:
// bit p of day d stands for cell d x CellsPerDay() + p (cells past the
// grid are clear); for a room, those of its first layer. Within a memo
// scope a grid is read once, and its bits are then kept up to date by the
// writes of placing, removing and rolling back: every other writer of the
// grids while a scope is open says so (OccupancyChanged, which has every
// grid read again).
using OccupiedDays = std::array<uint64_t, 7>;
const OccupiedDays& OccupiedDayBits(EntityTable table, int32_t entity, OccupiedDays& scratch);
// The same for one layer of a room (layer 0 only for a group or teacher;
// no bits for any other).
const OccupiedDays& OccupiedLayerBits(EntityTable table, int32_t entity, int layer, OccupiedDays& scratch);
// The kept bits of one layer themselves, which stay up to date as long as
// the memos are in force and no other writer says it wrote the grids; none
// outside memos, or for an entity or layer outside the tables.
const OccupiedDays* TrackedLayerBits(EntityTable table, int32_t entity, int layer);
void OccupancyChanged();
// The search marks have changed (or room cells below FreeCell were made
// free): which cells hold a session has not, but what was worked out
// from the grids together with the marks no longer holds.
void SearchMarksChanged();
// Within memos, a removal clears only the cells each member of the ring was
// written to, once the grids have been checked against where each session
// was written (once per epoch, and again after a rollback past the check):
// this checks them, unless an undo log is running.
void CheckWhereSessionsStand();
// A number that changes whenever the entity's grid may have changed.
extern uint64_t CurrentOccupancyVersion;
inline uint64_t OccupancyVersion(EntityTable, int32_t) { return CurrentOccupancyVersion; }
// The grids put back exactly as they stood when OccupancyVersion answered
// `version` (a rollback of every change made since): what was worked out
// from them then holds again. A version is never given to other grids.
void OccupancyRestored(uint64_t version);

// A session with a subject line; placeholders are not real.
inline bool IsRealSession(const SessionRecord& session) {
  return session.Line >= 0 && session.Line < SubjectLineCapacity;
}

// The highest session index that can be read: LastSessionIndex kept within
// the table.
inline int LastReadableSession() {
  const TimetableModel& model = Model();
  const int last = static_cast<int>(model.Sessions.size()) - 1;
  return model.LastSessionIndex < last ? model.LastSessionIndex : last;
}

// The sessions of the timetable: the real ones of 0..LastSessionIndex. The
// one count every window, report and the benchmark give.
inline int CountRealSessions() {
  const TimetableModel& model = Model();
  int count = 0;
  for (int i = 0; i <= LastReadableSession(); ++i) count += IsRealSession(model.Sessions[i]) ? 1 : 0;
  return count;
}

// The record of an entity an index names; none for NoEntry, ToBeChosen or
// an index outside the table.
inline const EntityRecord* EntityOf(EntityTable table, int32_t index) {
  return index >= 0 && index < ToBeChosen ? Model().GetEntity(table, index) : nullptr;
}

// The occupancy of an entity an index names; none as for EntityOf.
inline const int32_t* GridOf(EntityTable table, int32_t index) {
  return index >= 0 && index < ToBeChosen ? Model().Occupancy(table, index) : nullptr;
}

// The session held by a cell of an occupancy grid; -1 when the cell is free
// or holds no readable session.
inline int Occupant(const int32_t* grid, int cell) {
  if (!grid || cell < 0 || cell >= GridCells) return -1;
  const int32_t held = grid[cell];
  return held >= 0 && held <= LastReadableSession() ? held : -1;
}

// Calls visit(index) for the session and then for each member that follows
// it in its ring, until the walk comes back to the session. A link outside
// 0..LastSessionIndex ends the walk, and it never takes more steps than the
// table has sessions. visit returns false to stop early. Placeholders are
// visited too; nothing happens for an index outside the table.
template <typename Visit>
void WalkRing(int session, Visit&& visit) {
  const int last = LastReadableSession();
  if (session < 0 || session > last) return;
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int index = session;
  for (int steps = 0; steps <= last; ++steps) {
    if (!visit(index)) return;
    const int next = sessions[index].NextInRing;
    if (next == session || next < 0 || next > last) return;
    index = next;
  }
}

// The group, teacher or room a placement of the session writes: the
// override, else the line's own, else (teacher and room) the chosen one,
// each only when it names a record in use; NoEntry when none does.
inline int32_t PlacementEntity(const SessionRecord& s, EntityTable table) {
  // An entity named by a session field, when there is one in use: 29997
  // or less, inside its table and not deleted. The checks ask this at every
  // test: the table is looked up once.
  const std::vector<EntityRecord>& records = Model().Table(table);
  const int32_t limit =
      std::min<int32_t>({static_cast<int32_t>(records.size()), TimetableModel::Capacity(table), LastOverrideValue + 1});
  const auto live = [&](int32_t index) { return index >= 0 && index < limit && records[index].ID != NoEntry; };
  switch (table) {
    case EntityTable::Groups:
      for (int32_t index : {s.GroupOverride, s.Group}) {
        if (live(index)) return index;
      }
      break;
    case EntityTable::Teachers:
      for (int32_t index : {s.TeacherOverride, s.Teacher, s.ChosenTeacher}) {
        if (live(index)) return index;
      }
      break;
    case EntityTable::Rooms:
      for (int32_t index : {s.RoomOverride, s.Room, s.ChosenRoom}) {
        if (live(index)) return index;
      }
      break;
  }
  return NoEntry;
}

// Where one member of a ring placed from a start cell stands: its PlacedCell
// and the cells first .. end - 1 it writes (those of its run on the start's
// day; none for a start outside the week).
struct MemberCells {
  int placed;
  int first;
  int end;
};

// Inline: every removal and test asks it.
inline MemberCells CellsOf(const SessionRecord& s, int start) {
  const int cellsPerDay = CellsPerDay();
  const int placed = start + (s.ConnectionOffset + s.BlockPosition) * TimeUnitCells();
  // A start outside the week has no day to write on; the day of a start
  // near the end of a short week would otherwise run past the grids.
  if (start < 0 || start >= WeekCellCount()) return MemberCells{placed, placed, placed};
  const int dayStart = start - start % cellsPerDay;
  const int first = std::max(placed, dayStart);
  const int end = std::max(first, std::min(placed + int{s.Length}, dayStart + cellsPerDay));
  return MemberCells{placed, first, end};
}

// True when the member, its ring placed from the start cell, would cover a
// cell its own line, or the group, teacher or room its placement writes
// (PlacementEntity), marks "z" in its grid or by a range of its preference
// code. PlaceRing does not ask this; a placement no user or search chose
// (one handed on by the regeneration) must.
bool StandsOnAbsoluteProhibition(const SessionRecord& s, int start);

// Places the session's whole ring from its anchor (FindRingHead) at the start
// cell: each real member at start + (ConnectionOffset + BlockPosition) time
// units, covering Length cells on the start's day (cells that fall on a later
// day are not written). A ring that was placed elsewhere is first taken out
// of the grids. The ring is refused, and left unplaced with no trace in any
// grid, when any real member clashes (a group or teacher cell held by another
// ring, a room cell without a free layer within its capacity), when a member
// would stand outside the week, or when the ring's links are broken. Callers
// read the outcome back from PlacedCell. Sets DataModified.
void PlaceRing(int session, int start);

// The cell from which the ring of a placed member was placed (the start
// PlaceRing took): its PlacedCell less (ConnectionOffset + BlockPosition)
// time units. NotPlaced for a session that is not placed. Checks that take
// a ring's cell are given this, never a member's own PlacedCell.
inline int RingCell(const SessionRecord& session) {
  if (session.PlacedCell == NotPlaced) return NotPlaced;
  return session.PlacedCell - (session.ConnectionOffset + session.BlockPosition) * TimeUnitCells();
}

// Takes every real member of the session's ring out of the grids, closing up
// the room layers above it, and sets its PlacedCell to NotPlaced and its
// SessionFlags to 0. Returns the former PlacedCell of the first real member
// met from the session that was placed, NotPlaced when none was. Sets
// DataModified.
int RemoveRing(int session);

// The anchor of the session's ring: the real member with the smallest
// ConnectionOffset + BlockPosition (the first met from the session on ties);
// the session itself when no member qualifies.
int FindRingHead(int session);

// The real member that precedes the session in its ring; the session itself
// when no other member is real.
int FindRingPredecessor(int session);

// 1 when a and b are the same session or members of one ring; 0 when either
// is negative, outside the table or a ring of one.
int IsInRing(int a, int b);

// Removes the rings of the moves of a combination slot that were placed
// (last move first), then places those that have a new cell (last first),
// calling `beforePlacing` (ring, cell), when given, just before each
// placement.
void ApplyCombination(int slot, const std::function<void(int, int)>& beforePlacing = {});

// Whether placing the session at the cell keeps its subject alternating
// days. With the alternation item in its line's preference code: -1 when a
// neighbouring day already holds the subject, else 2 (with as many spare days
// as two in an odd week: 0 on even days, -1 on odd ones). Without it, at level
// 2 or more: 0 when a neighbouring day holds the subject, else 3; at level 1:
// 0 when two neighbouring days around or on one side hold it, else 1. 3 when
// the rule does not apply (type "G", one weekly session, too few days, level
// 0 or less without the item, or no group, teacher or room to look at).
// Callers accept the cell when the verdict is not below the level they ask.
int AlternationLevel(const SessionRecord& session, int cell, int level);

// Whether some member of the session's ring, placeholders included, has
// the subject name and the group.
bool RingHoldsSubjectOfGroup(int session, int32_t subjectName, int32_t group);

// 1 when every member of a's ring (placeholders included) has a member of
// b's ring with the same Line and Length. One-sided on purpose: b's ring may
// have more members, and one of them may answer for several of a's.
int RingsAreAlike(int a, int b);

// The highest index of the ring below the one that holds session n (-1 when
// that ring starts at 0); n itself when negative.
int PrevRingIndex(int n);

// From n, steps up while a session links to the one below it, and answers
// the index reached plus one; n itself when negative. Given the highest
// index of a ring, it lands inside or just above the ring that follows, so
// that PrevRingIndex brings a walk back to the ring at n.
int IndexAfterRing(int n);

// With variant 0, chooses the teachers of the "*" sessions of the session's
// line (or of its connection) from their teachers'-subject rows and answers
// 1; any other variant changes nothing and answers 0. Unplaced sessions in
// scope lose their chosen teacher and room first (in a flexible connection
// only those whose ring is alike). A line that has placed sessions keeps
// their teacher; otherwise the first listed teacher that still takes groups
// (fewer lines hold it than its NGR) and teaches no other member of the ring
// is given to every unplaced session of the line. The choice counters are
// counted again from the sessions that hold a choice before each choice, so
// they never drift. A placed session's teacher never changes.
int ChooseWildcardTeachers(int session, int variant);

// Counts again the choice counters of a teachers'-subject row: for each of
// its teachers, the lines whose "*" sessions hold that teacher as their
// chosen one (placed, or kept for their next placement), each line once.
// Nothing for an index outside the table.
void CountWildcardChoices(int32_t teacherSubject);
