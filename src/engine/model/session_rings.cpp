#include "engine/model/session_rings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/memo_slots.h"

UndoLog* ActiveUndoLogPointer = nullptr;
uint64_t UndoLog::SessionsCheckedEra = 0;
UndoLog* EditLogPointer = nullptr;

// --- Memos --------------------------------------------------------------------------

namespace {

int memoDepth = 0;
uint64_t memoCounter = 0;

}  // namespace

uint64_t CurrentMemoGeneration = 0;

namespace {

// Bumped whenever the grids may have been written where the ring operations
// and the rollbacks do not see it: at a new outermost memo scope and when a
// writer of its own says so (OccupancyChanged). What is kept up to date
// from the grids holds only under the epoch it was read in. Records
// rewritten within a scope (MemosOutdated) leave it: a rewrite keeps every
// placed session where the grids have it.
uint64_t gridEpoch = 1;

}  // namespace

MemoScope::MemoScope() {
  if (memoDepth++ == 0) {
    CurrentMemoGeneration = ++memoCounter;
    ++gridEpoch;
  }
}

MemoScope::~MemoScope() {
  if (--memoDepth == 0) CurrentMemoGeneration = 0;
}

// The version of the grids: a new one with every change of any of them, or
// an earlier one when a rollback brings the grids back to it. (A version per
// grid would spare some readings, but keeping it costs about as much as they
// do.)
uint64_t CurrentOccupancyVersion = 1;

namespace {

uint64_t versionCounter = 1;

void GridChanged() { CurrentOccupancyVersion = ++versionCounter; }

// --- The occupied cells, kept up to date ------------------------------------------
//
// The bits of OccupiedDayBits, per grid (a room has one per layer): read
// from the grid once per epoch, then set and cleared by every write of the
// ring operations and of the rollbacks, so that a test never reads a
// grid's cells to know which are taken.

// The shape the bits were read for, and where each cell's bit is.
struct TrackedWeek {
  uint64_t epoch = 0;
  int last = -1;
  int cellsPerDay = 0;
  std::array<uint8_t, GridCells> dayOf{};  // kNoDay past the seventh day
  std::array<uint8_t, GridCells> positionOf{};
};
constexpr uint8_t kNoDay = 0xFF;

TrackedWeek trackedWeek;

struct TrackedPlane {
  uint64_t epoch = 0;
  OccupiedDays days{};
};

// Groups and teachers: one plane per entity; rooms: RoomLayerCount.
std::array<std::vector<TrackedPlane>, 3> trackedPlanes;

int PlanesPerEntity(EntityTable table) { return table == EntityTable::Rooms ? RoomLayerCount : 1; }

// Starts a new epoch for a changed week or sessions' bound.
[[gnu::noinline]] uint64_t RenewTrackedWeek(int last, int cellsPerDay) {
  if (trackedWeek.epoch == gridEpoch) ++gridEpoch;
  trackedWeek.epoch = gridEpoch;
  trackedWeek.last = last;
  trackedWeek.cellsPerDay = cellsPerDay;
  for (int c = 0; c < GridCells; ++c) {
    const int day = cellsPerDay > 0 ? c / cellsPerDay : 7;
    trackedWeek.dayOf[c] = day < 7 ? static_cast<uint8_t>(day) : kNoDay;
    trackedWeek.positionOf[c] = static_cast<uint8_t>(cellsPerDay > 0 ? c % cellsPerDay : 0);
  }
  return gridEpoch;
}

// The epoch the bits are kept in; 0 outside the memos (nothing is kept
// there). A change of the week or of the sessions' bound starts a new one.
// Asked at every removal and test: the usual answer is inline.
inline uint64_t TrackingEpoch() {
  if (CurrentMemoGeneration == 0) return 0;
  const int last = LastReadableSession();
  const int cellsPerDay = CellsPerDay();
  if (trackedWeek.epoch == gridEpoch && trackedWeek.last == last && trackedWeek.cellsPerDay == cellsPerDay) {
    return gridEpoch;
  }
  return RenewTrackedWeek(last, cellsPerDay);
}

void ReadDayBits(const int32_t* grid, OccupiedDays& days) {
  days.fill(0);
  if (!grid) return;
  const int cellsPerDay = CellsPerDay();
  const int last = LastReadableSession();
  for (int d = 0; d < static_cast<int>(days.size()); ++d) {
    for (int p = 0; p < cellsPerDay; ++p) {
      const int c = d * cellsPerDay + p;
      if (c >= GridCells) return;
      const int32_t held = grid[c];
      if (held >= 0 && held <= last) days[d] |= uint64_t{1} << p;
    }
  }
}

}  // namespace

// The plane of a grid under the epoch in force, read now when it was read
// under another.
const OccupiedDays* TrackedLayerBits(EntityTable table, int32_t entity, int layer) {
  const uint64_t epoch = TrackingEpoch();
  if (epoch == 0 || entity < 0 || entity >= TimetableModel::Capacity(table) || layer < 0 ||
      layer >= PlanesPerEntity(table)) {
    return nullptr;
  }
  const int t = static_cast<int>(table);
  std::vector<TrackedPlane>& planes = trackedPlanes[t];
  if (planes.empty()) {
    planes.resize(static_cast<std::size_t>(TimetableModel::Capacity(table)) * PlanesPerEntity(table));
  }
  TrackedPlane& plane = planes[static_cast<std::size_t>(entity) * PlanesPerEntity(table) + layer];
  if (plane.epoch != epoch) {
    const int32_t* grid = Model().Occupancy(table, entity);
    ReadDayBits(grid ? grid + layer * GridCells : nullptr, plane.days);
    plane.epoch = epoch;
  }
  return &plane.days;
}

namespace {

// Keeps the bit of a written cell (a layer's cell for a room).
inline void TrackWrite(EntityTable table, int32_t entity, int layer, int cell, int32_t value) {
  if (trackedWeek.epoch != gridEpoch) return;
  std::vector<TrackedPlane>& planes = trackedPlanes[static_cast<int>(table)];
  const std::size_t at = static_cast<std::size_t>(entity) * PlanesPerEntity(table) + layer;
  if (at >= planes.size() || planes[at].epoch != gridEpoch) return;
  const uint8_t day = trackedWeek.dayOf[cell];
  if (day == kNoDay) return;
  const uint64_t bit = uint64_t{1} << trackedWeek.positionOf[cell];
  if (static_cast<uint32_t>(value) <= static_cast<uint32_t>(trackedWeek.last)) {
    planes[at].days[day] |= bit;
  } else {
    planes[at].days[day] &= ~bit;
  }
}

// Where the grids lie, to know the cells among the fields a rollback puts
// back.
class GridRanges {
 public:
  GridRanges() {
    const TimetableModel& model = Model();
    groups_ = Range(model.GroupOccupancy);
    teachers_ = Range(model.TeacherOccupancy);
    rooms_ = Range(model.RoomOccupancy);
  }

  // Keeps the bit of a field put back, when it is a grid cell.
  void Restored(const int32_t* field) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(field);
    if (at - groups_.first < groups_.second) {
      const std::size_t offset = (at - groups_.first) / sizeof(int32_t);
      TrackWrite(EntityTable::Groups, static_cast<int32_t>(offset / GridCells), 0, offset % GridCells, *field);
    } else if (at - teachers_.first < teachers_.second) {
      const std::size_t offset = (at - teachers_.first) / sizeof(int32_t);
      TrackWrite(EntityTable::Teachers, static_cast<int32_t>(offset / GridCells), 0, offset % GridCells, *field);
    } else if (at - rooms_.first < rooms_.second) {
      const std::size_t offset = (at - rooms_.first) / sizeof(int32_t);
      const std::size_t inRoom = offset % RoomOccupancyCells;
      TrackWrite(EntityTable::Rooms, static_cast<int32_t>(offset / RoomOccupancyCells),
                 static_cast<int>(inRoom / GridCells), inRoom % GridCells, *field);
    }
  }

 private:
  // Start and length in bytes.
  static std::pair<uintptr_t, uintptr_t> Range(const std::vector<int32_t>& grids) {
    return {reinterpret_cast<uintptr_t>(grids.data()), grids.size() * sizeof(int32_t)};
  }
  std::pair<uintptr_t, uintptr_t> groups_, teachers_, rooms_;
};

// Writes a grid cell (a layer's cell of a room) through the undo log and
// keeps its bit.
inline void WriteCell(EntityTable table, int32_t entity, int32_t* occupancy, int layer, int cell, int32_t value) {
  int32_t& field = occupancy[layer * GridCells + cell];
  if (field == value) return;
  SetLogged(field, value);
  TrackWrite(table, entity, layer, cell, value);
}

// Writes the value into the cells first .. end - 1 (of one day) of a group's
// or teacher's grid that `wanted` (the cell's value) asks for, through the
// undo log, and keeps their bits at once.
template <typename Wanted>
void WriteRun(EntityTable table, int32_t entity, int32_t* occupancy, int first, int end, int32_t value,
              Wanted&& wanted) {
  if (first >= end) return;
  // The run lies on one day: its positions follow the first one's.
  uint64_t written = 0;
  uint64_t bit = uint64_t{1} << trackedWeek.positionOf[first];
  for (int c = first; c < end; ++c, bit <<= 1) {
    int32_t& field = occupancy[c];
    if (field == value || !wanted(field)) continue;
    SetLogged(field, value);
    written |= bit;
  }
  if (written == 0 || trackedWeek.epoch != gridEpoch) return;
  std::vector<TrackedPlane>& planes = trackedPlanes[static_cast<int>(table)];
  const std::size_t at = static_cast<std::size_t>(entity);
  if (at >= planes.size() || planes[at].epoch != gridEpoch) return;
  const uint8_t day = trackedWeek.dayOf[first];
  if (day == kNoDay) return;
  if (static_cast<uint32_t>(value) <= static_cast<uint32_t>(trackedWeek.last)) {
    planes[at].days[day] |= written;
  } else {
    planes[at].days[day] &= ~written;
  }
}

}  // namespace

void OccupancyChanged() {
  GridChanged();
  ++gridEpoch;
}

void SearchMarksChanged() { GridChanged(); }

void OccupancyRestored(uint64_t version) { CurrentOccupancyVersion = version; }

const OccupiedDays& OccupiedDayBits(EntityTable table, int32_t entity, OccupiedDays& scratch) {
  return OccupiedLayerBits(table, entity, 0, scratch);
}

const OccupiedDays& OccupiedLayerBits(EntityTable table, int32_t entity, int layer, OccupiedDays& scratch) {
  if (layer < 0 || layer >= PlanesPerEntity(table)) {
    scratch.fill(0);
    return scratch;
  }
  if (const OccupiedDays* days = TrackedLayerBits(table, entity, layer)) return *days;
  const int32_t* grid = GridOf(table, entity);
  ReadDayBits(grid ? grid + layer * GridCells : nullptr, scratch);
  return scratch;
}

void MemosOutdated() {
  if (memoDepth > 0) CurrentMemoGeneration = ++memoCounter;
}

// --- Undo log ------------------------------------------------------------------------

namespace {

// Has where the sessions stand checked again (below).
void ForgetWrittenCells();

}  // namespace

void UndoLog::RollBack(std::size_t mark) {
  if (size_ <= mark) return;
  // Most of what a search takes back lies in the grids; the cells it puts
  // back keep their bits.
  GridChanged();
  if (era_ != SessionsCheckedEra) ForgetWrittenCells();
  const bool tracking = TrackingEpoch() != 0;
  const GridRanges grids;
  const Entry* entries = entries_.get();
  for (std::size_t size = size_; size > mark;) {
    const Entry& entry = entries[--size];
    if (entry.narrow) {
      *static_cast<uint8_t*>(entry.field) = static_cast<uint8_t>(entry.value);
    } else {
      int32_t* field = static_cast<int32_t*>(entry.field);
      *field = entry.value;
      if (tracking) grids.Restored(field);
    }
  }
  size_ = mark;
}

void UndoLog::Grow() {
  const std::size_t capacity = std::max<std::size_t>(1024, capacity_ * 2);
  auto entries = std::make_unique<Entry[]>(capacity);
  std::copy(entries_.get(), entries_.get() + size_, entries.get());
  entries_ = std::move(entries);
  capacity_ = capacity;
}

namespace {

// What the walks of one ring give, kept while the memos are in force. A
// ring is memoised only when its links form a cycle back to the member the
// walk started from: then a walk from any member visits the same members,
// and two sessions share a ring exactly when they lie on one cycle. Any
// other session keeps being walked as the walks themselves do it.
struct RingMemo {
  struct Cycle {
    std::vector<int32_t> members;
    // Sorted and built on first use.
    std::vector<std::pair<int32_t, int32_t>> subjectsAndGroups;
    std::vector<std::pair<int32_t, int8_t>> linesAndLengths;
  };

  uint64_t generation = 0;
  std::vector<uint64_t> cycleStamp;
  std::vector<int32_t> cycleOf;  // -1: not on a cycle
  std::vector<uint64_t> headStamp;
  std::vector<int32_t> headOf;
  std::vector<Cycle> cycles;

  // False outside a scope.
  bool Sync() {
    const uint64_t current = CurrentMemoGeneration;
    if (current == generation) return current != 0;
    if (current == 0) return false;
    {
      const std::size_t size = Model().Sessions.size();
      if (cycleStamp.size() != size) {
        cycleStamp.assign(size, 0);
        cycleOf.assign(size, -1);
        headStamp.assign(size, 0);
        headOf.assign(size, -1);
      }
      cycles.clear();
      generation = current;
    }
    return true;
  }

  // The cycle of the session (an index into cycles), -1 when it lies on
  // none. The session is readable.
  int CycleOf(int session) {
    if (cycleStamp[session] == generation) return cycleOf[session];
    const int last = LastReadableSession();
    const std::vector<SessionRecord>& sessions = Model().Sessions;
    std::vector<int32_t> members;
    int index = session;
    bool cycle = false;
    for (int steps = 0; steps <= last; ++steps) {
      members.push_back(index);
      const int next = sessions[index].NextInRing;
      if (next == session) {
        cycle = true;
        break;
      }
      if (next < 0 || next > last) break;
      index = next;
    }
    cycleStamp[session] = generation;
    cycleOf[session] = -1;
    if (!cycle) return -1;
    const int number = static_cast<int>(cycles.size());
    for (int32_t member : members) {
      cycleStamp[member] = generation;
      cycleOf[member] = number;
    }
    cycles.push_back(Cycle{std::move(members), {}, {}});
    return number;
  }

  const std::vector<std::pair<int32_t, int32_t>>& SubjectsAndGroups(int cycle) {
    Cycle& c = cycles[cycle];
    if (c.subjectsAndGroups.empty()) {
      for (int32_t member : c.members) {
        const SessionRecord& m = Model().Sessions[member];
        c.subjectsAndGroups.emplace_back(m.SubjectName, m.Group);
      }
      std::sort(c.subjectsAndGroups.begin(), c.subjectsAndGroups.end());
    }
    return c.subjectsAndGroups;
  }

  const std::vector<std::pair<int32_t, int8_t>>& LinesAndLengths(int cycle) {
    Cycle& c = cycles[cycle];
    if (c.linesAndLengths.empty()) {
      for (int32_t member : c.members) {
        const SessionRecord& m = Model().Sessions[member];
        c.linesAndLengths.emplace_back(m.Line, m.Length);
      }
      std::sort(c.linesAndLengths.begin(), c.linesAndLengths.end());
      c.linesAndLengths.erase(std::unique(c.linesAndLengths.begin(), c.linesAndLengths.end()),
                              c.linesAndLengths.end());
    }
    return c.linesAndLengths;
  }
};

RingMemo ringMemo;

RingMemo& Memo() { return ringMemo; }

constexpr int kEntityTables = 3;

// Working memory of the ring operations, kept from call to call so that
// placing and removing allocate nothing once the tables have their size.
// Membership of the ring at hand is a stamp per session; the entities its
// members touch are listed once each through a stamp per entity.
struct RingScratch {
  std::vector<uint32_t> sessionStamp;
  std::vector<int32_t> members;
  std::array<std::vector<uint32_t>, kEntityTables> entityStamp;
  std::vector<std::pair<EntityTable, int32_t>> entities;
  uint32_t stamp = 0;
  int32_t low = 0;  // the lowest and highest member stamped
  int32_t high = -1;

  void NewStamp() {
    TimetableModel& model = Model();
    if (sessionStamp.size() != model.Sessions.size()) {
      sessionStamp.assign(model.Sessions.size(), 0);
      members.reserve(model.Sessions.size());
    }
    if (entityStamp[0].empty()) {
      for (int t = 0; t < kEntityTables; ++t) {
        entityStamp[t].assign(TimetableModel::Capacity(static_cast<EntityTable>(t)), 0);
      }
      entities.reserve(std::size_t{kEntityTables} * 1000);
    }
    if (++stamp == 0) {
      std::fill(sessionStamp.begin(), sessionStamp.end(), 0);
      for (std::vector<uint32_t>& marks : entityStamp) std::fill(marks.begin(), marks.end(), 0);
      stamp = 1;
    }
    members.clear();
    entities.clear();
    low = 0;
    high = -1;
  }

  // Most cells a removal reads hold other sessions: the bounds of the
  // members answer for them without reading the stamps. The bounds are
  // stamped members, so within them a stamp can be read.
  bool InRing(int32_t index) const { return index >= low && index <= high && sessionStamp[index] == stamp; }

  // Whether the entity was added since the last stamp.
  bool Holds(EntityTable table, int32_t index) const {
    return index >= 0 && index < TimetableModel::Capacity(table) &&
           entityStamp[static_cast<int>(table)][index] == stamp;
  }

  void AddEntity(EntityTable table, int32_t index) {
    if (index < 0 || index >= TimetableModel::Capacity(table)) return;
    uint32_t& mark = entityStamp[static_cast<int>(table)][index];
    if (mark == stamp) return;
    mark = stamp;
    entities.emplace_back(table, index);
  }
};

RingScratch& Scratch() {
  static RingScratch scratch;
  return scratch;
}

// Collects the ring of the session into the scratch members (walk order,
// placeholders included) and stamps them. False when the ring is broken: a
// link leaves the table, or the walk meets a member again before it comes
// back to the session.
bool CollectRing(RingScratch& scratch, int session) {
  scratch.NewStamp();
  const int last = LastReadableSession();
  if (session < 0 || session > last) return false;
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int index = session;
  while (true) {
    if (scratch.sessionStamp[index] == scratch.stamp) return false;
    scratch.sessionStamp[index] = scratch.stamp;
    scratch.members.push_back(index);
    if (scratch.members.size() == 1 || index < scratch.low) scratch.low = index;
    if (scratch.members.size() == 1 || index > scratch.high) scratch.high = index;
    const int next = sessions[index].NextInRing;
    if (next == session) return true;
    if (next < 0 || next > last) return false;
    index = next;
  }
}

// Closes up the layers of a room cell over the members of the collected
// ring it holds. The layers of a cell are packed from layer 0 (every writer
// keeps them so): only those up to the first free one are read.
void CloseUpRoomCell(const RingScratch& scratch, int32_t room, int32_t* occupancy, int c) {
  // Most cells hold one session at most.
  if (occupancy[GridCells + c] == FreeCell) {
    if (scratch.InRing(occupancy[c])) WriteCell(EntityTable::Rooms, room, occupancy, 0, c, FreeCell);
    return;
  }
  int held = 0;
  while (held < RoomLayerCount && occupancy[held * GridCells + c] != FreeCell) ++held;
  int kept = 0;
  for (int layer = 0; layer < held; ++layer) {
    const int32_t value = occupancy[layer * GridCells + c];
    if (scratch.InRing(value)) continue;
    WriteCell(EntityTable::Rooms, room, occupancy, kept++, c, value);
  }
  for (int layer = kept; layer < held; ++layer) WriteCell(EntityTable::Rooms, room, occupancy, layer, c, FreeCell);
}

// --- Where each session was written ------------------------------------------------
//
// A removal need not read every cell of the grids its ring may have
// written: a placed member stands only in the group, teacher and room its
// placement wrote, kept here through the undo log like the grids
// themselves, on the cells its PlacedCell gives. That holds for the
// sessions the grids were checked against once in the epoch (when no undo
// log is running, so that no rollback can bring back what was not checked),
// as long as only the ring operations write: a session found anywhere else,
// or left behind in a grid its removal no longer reads, is removed by
// reading the grids for the rest of the epoch.
struct WrittenTo {
  int32_t group = NoEntry;
  int32_t teacher = NoEntry;
  int32_t room = NoEntry;
};

struct WrittenCells {
  // By session; never resized while a log may point into it.
  std::vector<WrittenTo> entities;
  // By session: the epoch in which its cells were found where written.
  std::vector<uint64_t> checkedIn;
  uint64_t establishedIn = 0;
};

WrittenCells written;

int32_t WrittenEntity(const WrittenTo& to, EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return to.group;
    case EntityTable::Teachers: return to.teacher;
    case EntityTable::Rooms: break;
  }
  return to.room;
}

// Whether a session found in a cell (at a layer of a room, below the cell's
// first free one) stands where it was written.
bool StandsWhereWritten(int session, EntityTable table, int32_t entity, int cell) {
  const SessionRecord& s = Model().Sessions[session];
  if (!IsRealSession(s) || s.PlacedCell == NotPlaced || WrittenEntity(written.entities[session], table) != entity) {
    return false;
  }
  const MemberCells cells = CellsOf(s, RingCell(s));
  return cell >= cells.first && cell < cells.end;
}

// Checks every session of the grids in use against where it was written,
// once per epoch.
void EstablishWrittenCells(uint64_t epoch) {
  if (written.establishedIn == epoch || ActiveUndoLog()) return;
  TimetableModel& model = Model();
  if (written.entities.size() < model.Sessions.size()) {
    written.entities.resize(model.Sessions.size());
    written.checkedIn.resize(model.Sessions.size(), 0);
  }
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    written.checkedIn[i] = epoch;
    if (!IsRealSession(s) || s.PlacedCell == NotPlaced) continue;
    written.entities[i] = WrittenTo{PlacementEntity(s, EntityTable::Groups), PlacementEntity(s, EntityTable::Teachers),
                                    PlacementEntity(s, EntityTable::Rooms)};
  }
  // Most cells hold no session, most layers of a room none at all: a row is
  // read eight cells at a time, and a cell looked at only where a block
  // holds a session. The grids have room past the week for a last block.
  const int cells = WeekCellCount();
  const uint32_t bound = static_cast<uint32_t>(last);
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
    const int count = std::min(model.Count(table), TimetableModel::Capacity(table));
    for (int32_t entity = 0; entity < count; ++entity) {
      const int32_t* grid = model.Occupancy(table, entity);
      if (!grid) continue;
      for (int layer = 0; layer < PlanesPerEntity(table); ++layer) {
        const int32_t* row = grid + layer * GridCells;
        for (int base = 0; base < cells; base += 8) {
          uint32_t holds = 0;
          for (int k = 0; k < 8; ++k) holds |= static_cast<uint32_t>(row[base + k]) <= bound ? 1u : 0u;
          if (holds == 0) continue;
          for (int c = base; c < std::min(base + 8, cells); ++c) {
            const int32_t held = row[c];
            if (held < 0 || held > last) continue;
            // In a room, a session above the cell's first free layer is
            // never read by a removal: it stays where it is, unchecked.
            bool packed = true;
            for (int below = 0; below < layer && packed; ++below) packed = grid[below * GridCells + c] != FreeCell;
            if (!packed || !StandsWhereWritten(held, table, entity, c)) written.checkedIn[held] = 0;
          }
        }
      }
    }
  }
  written.establishedIn = epoch;
  ++UndoLog::SessionsCheckedEra;
}

// Frees the cells the ring's members were written to, when every member is
// known to stand only there and in grids its removal reads; false, with
// nothing done, otherwise.
bool FreeWrittenCells(const RingScratch& scratch) {
  const uint64_t epoch = TrackingEpoch();
  if (epoch == 0) return false;
  EstablishWrittenCells(epoch);
  if (written.establishedIn != epoch) return false;
  TimetableModel& model = Model();
  const auto checked = [&](EntityTable table, int32_t index) {
    return index < 0 || index >= TimetableModel::Capacity(table) || index < model.Count(table);
  };
  for (int32_t index : scratch.members) {
    if (written.checkedIn[index] != epoch) return false;
    const SessionRecord& s = model.Sessions[index];
    if (!IsRealSession(s)) continue;
    // The grids a removal reads are those of every candidate field.
    if (!checked(EntityTable::Groups, s.GroupOverride) || !checked(EntityTable::Groups, s.Group) ||
        !checked(EntityTable::Teachers, s.TeacherOverride) || !checked(EntityTable::Teachers, s.Teacher) ||
        !checked(EntityTable::Teachers, s.ChosenTeacher) || !checked(EntityTable::Rooms, s.RoomOverride) ||
        !checked(EntityTable::Rooms, s.Room) || !checked(EntityTable::Rooms, s.ChosenRoom)) {
      return false;
    }
    if (s.PlacedCell == NotPlaced) continue;
    const WrittenTo& to = written.entities[index];
    if ((to.group != NoEntry && to.group != s.GroupOverride && to.group != s.Group) ||
        (to.teacher != NoEntry && to.teacher != s.TeacherOverride && to.teacher != s.Teacher &&
         to.teacher != s.ChosenTeacher) ||
        (to.room != NoEntry && to.room != s.RoomOverride && to.room != s.Room && to.room != s.ChosenRoom)) {
      return false;
    }
  }
  GridChanged();
  for (int32_t index : scratch.members) {
    const SessionRecord& s = model.Sessions[index];
    if (!IsRealSession(s) || s.PlacedCell == NotPlaced) continue;
    const WrittenTo& to = written.entities[index];
    const MemberCells cells = CellsOf(s, RingCell(s));
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers}) {
      const int32_t entity = WrittenEntity(to, table);
      int32_t* occupancy = model.Occupancy(table, entity);
      if (!occupancy) continue;
      WriteRun(table, entity, occupancy, cells.first, cells.end, FreeCell,
               [&](int32_t held) { return scratch.InRing(held); });
    }
    if (int32_t* occupancy = model.Occupancy(EntityTable::Rooms, to.room)) {
      for (int c = cells.first; c < cells.end; ++c) CloseUpRoomCell(scratch, to.room, occupancy, c);
    }
  }
  return true;
}

void ForgetWrittenCells() { written.establishedIn = 0; }

}  // namespace

void CheckWhereSessionsStand() {
  if (const uint64_t epoch = TrackingEpoch()) EstablishWrittenCells(epoch);
}

namespace {

// Notes where each real member of the collected ring is being written.
void NoteWritten(int32_t index, int32_t group, int32_t teacher, int32_t room) {
  if (static_cast<std::size_t>(index) >= written.entities.size()) return;
  WrittenTo& to = written.entities[index];
  SetLogged(to.group, group);
  SetLogged(to.teacher, teacher);
  SetLogged(to.room, room);
}

// Frees, in every entity any real member of the collected ring may have
// written (every candidate field of 29997 or less), each used cell that holds
// a member of the ring; room layers above a freed one close up.
void FreeRingCells(RingScratch& scratch) {
  if (FreeWrittenCells(scratch)) return;
  TimetableModel& model = Model();
  for (int32_t index : scratch.members) {
    const SessionRecord& s = model.Sessions[index];
    if (!IsRealSession(s)) continue;
    scratch.AddEntity(EntityTable::Groups, s.GroupOverride);
    scratch.AddEntity(EntityTable::Groups, s.Group);
    scratch.AddEntity(EntityTable::Teachers, s.TeacherOverride);
    scratch.AddEntity(EntityTable::Teachers, s.Teacher);
    scratch.AddEntity(EntityTable::Teachers, s.ChosenTeacher);
    scratch.AddEntity(EntityTable::Rooms, s.RoomOverride);
    scratch.AddEntity(EntityTable::Rooms, s.Room);
    scratch.AddEntity(EntityTable::Rooms, s.ChosenRoom);
  }
  // A member written to a grid this removal does not read stays there.
  for (int32_t index : scratch.members) {
    if (static_cast<std::size_t>(index) >= written.checkedIn.size()) continue;
    const SessionRecord& s = model.Sessions[index];
    if (!IsRealSession(s) || s.PlacedCell == NotPlaced) continue;
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      const int32_t entity = WrittenEntity(written.entities[index], table);
      if (entity != NoEntry && !scratch.Holds(table, entity)) written.checkedIn[index] = 0;
    }
  }
  // A grid is read eight cells at a time, and a block is looked at cell by
  // cell only when some cell of it holds an index within the members'
  // bounds: most blocks hold none, and the compiler reads a block in one
  // or two vector steps. The grids have room past the week for a last
  // block.
  static_assert(GridCells % 8 == 0);
  const int cells = WeekCellCount();
  const int32_t low = scratch.low;
  const uint32_t span = static_cast<uint32_t>(scratch.high - scratch.low);
  const auto blockMayHold = [&](const int32_t* block) {
    uint32_t within = 0;
    for (int k = 0; k < 8; ++k) within |= static_cast<uint32_t>(block[k] - low) <= span ? 1u : 0u;
    return within != 0;
  };
  for (const auto& [table, index] : scratch.entities) {
    int32_t* occupancy = model.Occupancy(table, index);
    if (!occupancy) continue;
    GridChanged();
    if (table != EntityTable::Rooms) {
      for (int base = 0; base < cells; base += 8) {
        if (!blockMayHold(occupancy + base)) continue;
        for (int c = base; c < std::min(base + 8, cells); ++c) {
          if (scratch.InRing(occupancy[c])) WriteCell(table, index, occupancy, 0, c, FreeCell);
        }
      }
      continue;
    }
    // Only the cells that hold a member change, read up to the first layer
    // that holds nothing, most often layer 1.
    constexpr int kWords = (GridCells + 63) / 64;
    std::array<uint64_t, kWords> holding{};
    for (int layer = 0; layer < RoomLayerCount; ++layer) {
      const int32_t* row = occupancy + layer * GridCells;
      uint32_t held = 0;
      for (int base = 0; base < cells; base += 8) {
        for (int k = 0; k < 8; ++k) held |= row[base + k] != FreeCell ? 1u : 0u;
        if (!blockMayHold(row + base)) continue;
        for (int c = base; c < std::min(base + 8, cells); ++c) {
          if (scratch.InRing(row[c])) holding[c / 64] |= uint64_t{1} << (c % 64);
        }
      }
      if (held == 0) break;
    }
    for (int w = 0; w < kWords; ++w) {
      for (uint64_t bits = holding[w]; bits != 0; bits &= bits - 1) {
        CloseUpRoomCell(scratch, index, occupancy, w * 64 + std::countr_zero(bits));
      }
    }
  }
}

// The first room layer, below the capacity, whose cell is free or held by the
// ring; -1 when none.
int RoomLayerFor(const RingScratch& scratch, const int32_t* occupancy, int capacity, int cell) {
  for (int layer = 0; layer < capacity; ++layer) {
    const int32_t held = occupancy[layer * GridCells + cell];
    if (held == FreeCell || scratch.InRing(held)) return layer;
  }
  return -1;
}

// Whether every real member of the collected ring fits from the start cell.
bool RingFits(const RingScratch& scratch, int start) {
  TimetableModel& model = Model();
  const int weekCells = WeekCellCount();
  for (int32_t index : scratch.members) {
    const SessionRecord& s = model.Sessions[index];
    if (!IsRealSession(s)) continue;
    const MemberCells cells = CellsOf(s, start);
    if (cells.placed < 0 || cells.placed >= weekCells) return false;
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers}) {
      const int32_t* occupancy = model.Occupancy(table, PlacementEntity(s, table));
      if (!occupancy) continue;
      for (int c = cells.first; c < cells.end; ++c) {
        if (occupancy[c] != FreeCell && !scratch.InRing(occupancy[c])) return false;
      }
    }
    const int32_t room = PlacementEntity(s, EntityTable::Rooms);
    if (const int32_t* occupancy = model.Occupancy(EntityTable::Rooms, room)) {
      const int capacity = RoomCapacityOverRun(model.Rooms[room].CUAD, cells.first, cells.end - cells.first);
      for (int c = cells.first; c < cells.end; ++c) {
        if (RoomLayerFor(scratch, occupancy, capacity, c) < 0) return false;
      }
    }
  }
  return true;
}

// Writes every real member of the collected ring from the start cell; the
// ring has been found to fit.
void WriteRing(const RingScratch& scratch, int start) {
  TimetableModel& model = Model();
  for (int32_t index : scratch.members) {
    SessionRecord& s = model.Sessions[index];
    if (!IsRealSession(s)) continue;
    const MemberCells cells = CellsOf(s, start);
    SetLogged(s.PlacedCell, cells.placed);
    const int32_t group = PlacementEntity(s, EntityTable::Groups);
    const int32_t teacher = PlacementEntity(s, EntityTable::Teachers);
    const int32_t room = PlacementEntity(s, EntityTable::Rooms);
    NoteWritten(index, group, teacher, room);
    for (const auto& [table, entity] :
         {std::pair{EntityTable::Groups, group}, std::pair{EntityTable::Teachers, teacher}}) {
      if (int32_t* occupancy = model.Occupancy(table, entity)) {
        GridChanged();
        WriteRun(table, entity, occupancy, cells.first, cells.end, index, [](int32_t) { return true; });
      }
    }
    if (int32_t* occupancy = model.Occupancy(EntityTable::Rooms, room)) {
      GridChanged();
      const int capacity = RoomCapacityOverRun(model.Rooms[room].CUAD, cells.first, cells.end - cells.first);
      for (int c = cells.first; c < cells.end; ++c) {
        WriteCell(EntityTable::Rooms, room, occupancy, RoomLayerFor(scratch, occupancy, capacity, c), c, index);
      }
    }
  }
}

// Unplaces every real member of the collected ring and clears its flags.
// Returns the former PlacedCell of the first real member that was placed,
// NotPlaced when none was.
int ClearPlacement(const RingScratch& scratch) {
  int cell = NotPlaced;
  for (int32_t index : scratch.members) {
    SessionRecord& s = Model().Sessions[index];
    if (!IsRealSession(s)) continue;
    if (cell == NotPlaced) cell = s.PlacedCell;
    SetLogged(s.PlacedCell, NotPlaced);
    SetLogged(s.SessionFlags, uint8_t{0});
  }
  return cell;
}

// Whether a member of the session's ring has the subject and the group.
// The session is readable.
bool SameSubjectInRing(int session, int32_t subjectName, int32_t group) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto matches = [&](int index) {
    return sessions[index].SubjectName == subjectName && sessions[index].Group == group;
  };
  // Short rings are walked; a long one's subjects are looked up.
  constexpr int kWalked = 4;
  const int last = LastReadableSession();
  int index = session;
  for (int steps = 0; steps < kWalked; ++steps) {
    if (matches(index)) return true;
    const int next = sessions[index].NextInRing;
    if (next == session || next < 0 || next > last) return false;
    index = next;
  }
  RingMemo& memo = Memo();
  if (memo.Sync()) {
    if (const int cycle = memo.CycleOf(session); cycle >= 0) {
      const auto& keys = memo.SubjectsAndGroups(cycle);
      return std::binary_search(keys.begin(), keys.end(), std::pair<int32_t, int32_t>(subjectName, group));
    }
  }
  bool found = false;
  WalkRing(session, [&](int member) {
    found = matches(member);
    return !found;
  });
  return found;
}

bool ValidTeacherSubject(int32_t index) {
  return index >= 0 && index < TeacherSubjectCapacity && index < static_cast<int>(Model().TeacherSubjects.size());
}

// The stamps of CountChoices: which slots each subject line has been counted
// for in the current count.
struct ChoiceScratch {
  std::vector<uint32_t> lineStamp;
  std::vector<uint16_t> lineSlots;
  uint32_t stamp = 0;
};

// Counts again, for every slot of a teachers'-subject row, the lines whose
// sessions hold its teacher as their chosen "*" teacher (placed, or kept for
// their next placement), each line once, and stores the counts.
void CountChoices(int32_t teacherSubject) {
  static ChoiceScratch scratch;
  if (scratch.lineStamp.empty()) {
    scratch.lineStamp.assign(SubjectLineCapacity, 0);
    scratch.lineSlots.assign(SubjectLineCapacity, 0);
  }
  if (++scratch.stamp == 0) {
    std::fill(scratch.lineStamp.begin(), scratch.lineStamp.end(), 0);
    scratch.stamp = 1;
  }
  TimetableModel& model = Model();
  TeacherSubjectRecord& row = model.TeacherSubjects[teacherSubject];
  std::array<int, 10> counts{};
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s) || s.TeacherSubject != teacherSubject || s.Teacher < ToBeChosen ||
        s.TeacherOverride <= LastOverrideValue || s.ChosenTeacher >= ToBeChosen) {
      continue;
    }
    const auto slot = std::find(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), s.ChosenTeacher);
    if (slot == std::end(row.TeacherIndexes)) continue;
    const int k = static_cast<int>(slot - std::begin(row.TeacherIndexes));
    if (scratch.lineStamp[s.Line] != scratch.stamp) {
      scratch.lineStamp[s.Line] = scratch.stamp;
      scratch.lineSlots[s.Line] = 0;
    }
    if (scratch.lineSlots[s.Line] & (1u << k)) continue;
    scratch.lineSlots[s.Line] |= static_cast<uint16_t>(1u << k);
    ++counts[k];
  }
  for (int k = 0; k < 10; ++k) SetRecorded(row.ChoiceCounters[k], static_cast<uint8_t>(std::min(counts[k], 255)));
}

// Whether teacher t already teaches another member of the session's ring.
// The walk stops at the first member in the session's own room (a unit of
// the same class) or with teacher t.
bool TeacherClashesInRing(int session, int32_t t) {
  const TimetableModel& model = Model();
  const SessionRecord& s = model.Sessions[session];
  bool clash = false;
  WalkRing(s.NextInRing, [&](int index) {
    if (index == session) return false;
    const SessionRecord& m = model.Sessions[index];
    if (!IsRealSession(m)) return true;
    if (m.Room < ToBeChosen && m.Room == s.Room) return false;
    for (int32_t teacher : {m.Teacher, m.TeacherOverride, m.ChosenTeacher}) {
      if (teacher < ToBeChosen && teacher == t) clash = true;
    }
    return !clash;
  });
  return clash;
}

}  // namespace

void PlaceRing(int session, int start) {
  RingScratch& scratch = Scratch();
  TimetableModel& model = Model();
  const bool whole = CollectRing(scratch, session);
  if (scratch.members.empty()) return;
  // A ring moved from elsewhere: its old cells go first.
  const bool placed = std::any_of(scratch.members.begin(), scratch.members.end(), [&](int32_t index) {
    const SessionRecord& s = model.Sessions[index];
    return IsRealSession(s) && s.PlacedCell != NotPlaced;
  });
  if (placed) FreeRingCells(scratch);
  if (whole && start >= 0 && start < WeekCellCount() && RingFits(scratch, start)) {
    WriteRing(scratch, start);
  } else {
    ClearPlacement(scratch);
  }
  model.DataModified = true;
}

int RemoveRing(int session) {
  RingScratch& scratch = Scratch();
  CollectRing(scratch, session);
  if (scratch.members.empty()) return NotPlaced;
  FreeRingCells(scratch);
  Model().DataModified = true;
  return ClearPlacement(scratch);
}

int FindRingHead(int session) {
  RingMemo& memo = Memo();
  const bool readable = session >= 0 && session <= LastReadableSession();
  // A ring of one is its own head.
  if (readable && Model().Sessions[session].NextInRing == session) return session;
  const bool memoised = readable && memo.Sync();
  if (memoised && memo.headStamp[session] == memo.generation) return memo.headOf[session];
  int head = session;
  int best = 1000;
  WalkRing(session, [&](int index) {
    const SessionRecord& s = Model().Sessions[index];
    const int position = s.ConnectionOffset + s.BlockPosition;
    if (IsRealSession(s) && position < best) {
      best = position;
      head = index;
    }
    return true;
  });
  // Keyed by the session the walk starts from: members that tie give the
  // first one met from it.
  if (memoised) {
    memo.headStamp[session] = memo.generation;
    memo.headOf[session] = head;
  }
  return head;
}

int FindRingPredecessor(int session) {
  int predecessor = session;
  WalkRing(session, [&](int index) {
    if (IsRealSession(Model().Sessions[index])) predecessor = index;
    return true;
  });
  return predecessor;
}

int IsInRing(int a, int b) {
  if (a < 0 || b < 0) return 0;
  if (a == b) return 1;
  const int last = LastReadableSession();
  if (a > last || b > last) return 0;
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  if (sessions[a].NextInRing == a || sessions[b].NextInRing == b) return 0;
  RingMemo& memo = Memo();
  if (memo.Sync()) {
    // A walk from a member of a cycle meets exactly the members of it.
    if (const int cycle = memo.CycleOf(a); cycle >= 0) return memo.CycleOf(b) == cycle ? 1 : 0;
  }
  bool found = false;
  WalkRing(a, [&](int index) {
    found = index == b;
    return !found;
  });
  return found ? 1 : 0;
}

void ApplyCombination(int slot, const std::function<void(int, int)>& beforePlacing) {
  TimetableModel& model = Model();
  if (slot < 0 || slot >= static_cast<int>(model.Combinations.size())) return;
  const CombinationRecord& combination = model.Combinations[slot];
  const int count = std::clamp<int>(combination.MoveCount, 0, MovesPerCombination);
  for (int n = count - 1; n >= 0; --n) {
    const MoveEntry& move = combination.Moves[n];
    if (move.Session >= 0 && move.OldCell >= 0) RemoveRing(move.Session);
  }
  for (int n = count - 1; n >= 0; --n) {
    const MoveEntry& move = combination.Moves[n];
    if (move.Session < 0 || move.NewCell < 0) continue;
    if (beforePlacing) beforePlacing(move.Session, move.NewCell);
    PlaceRing(move.Session, move.NewCell);
  }
}

namespace {

// Which days of an occupancy hold a ring that teaches a subject to a group:
// the candidates of one listing ask it of the same days again and again
// while nothing is placed. Kept for the memos and the occupancy in force.
struct SubjectDays {
  const int32_t* grid = nullptr;
  int32_t subjectName = 0;
  int32_t group = 0;
  uint64_t generation = 0;
  uint64_t version = 0;
  uint8_t known = 0;  // one bit per day
  uint8_t holds = 0;
};

std::array<SubjectDays, 64> subjectDays;

// The entry for the key, emptied when it held another key or an older
// occupancy; none outside a memo scope.
SubjectDays* SubjectDaysOf(const int32_t* grid, uint64_t version, int32_t subjectName, int32_t group) {
  if (CurrentMemoGeneration == 0) return nullptr;
  const std::size_t hash = (reinterpret_cast<std::uintptr_t>(grid) / sizeof(int32_t)) * 31u +
                           static_cast<std::size_t>(subjectName) * 7u + static_cast<std::size_t>(group);
  SubjectDays& entry = subjectDays[hash % subjectDays.size()];
  if (entry.grid != grid || entry.subjectName != subjectName || entry.group != group ||
      entry.generation != CurrentMemoGeneration || entry.version != version) {
    entry = SubjectDays{grid, subjectName, group, CurrentMemoGeneration, version, 0, 0};
  }
  return &entry;
}

}  // namespace

int AlternationLevel(const SessionRecord& session, int cell, int level) {
  TimetableModel& model = Model();
  const SubjectLineRecord* line = model.GetSubjectLine(session.Line);
  if (!line) return 3;
  static MemoSlots<bool> alternationItems;
  bool scratch = false;
  const bool alternation =
      alternationItems.Get(session.Line, [&](bool& has) { has = HasAlternationItem(line->PREF); }, scratch);
  if (!alternation && level <= 0) return 3;  // whatever the timetable holds

  // Subjects of one session a week, or too many for the week, alternate
  // whatever the timetable holds: answered before any grid is looked up.
  const SubjectLineDerivedRecord* derived = model.GetSubjectLineDerived(session.Line);
  const int weekly = derived ? derived->WeeklySessions : 0;
  const int days = std::clamp<int>(model.Parameters.DaysPerWeek, 0, 7);
  if (session.Type == 'G' || weekly <= 1 || days <= 2 || (days == 3 && weekly != 2) ||
      (days > 3 && days - weekly < 2)) {
    return 3;
  }

  const std::pair<EntityTable, int32_t> order[] = {
      {EntityTable::Groups, session.GroupOverride},
      {EntityTable::Groups, session.Group},
      {EntityTable::Teachers, session.TeacherOverride},
      {EntityTable::Teachers, session.Teacher},
      {EntityTable::Teachers, session.ChosenTeacher},
      {EntityTable::Rooms, session.RoomOverride},
      {EntityTable::Rooms, session.Room},
      {EntityTable::Rooms, session.ChosenRoom},
  };
  const int32_t* occupancy = nullptr;
  EntityTable occupancyTable = EntityTable::Groups;
  int32_t occupancyEntity = NoEntry;
  for (const auto& [table, index] : order) {
    if (index <= LastOverrideValue) {
      occupancy = model.Occupancy(table, index);
      occupancyTable = table;
      occupancyEntity = index;
      break;
    }
  }
  if (!occupancy) return 3;

  const int cellsPerDay = CellsPerDay();
  if (cellsPerDay <= 0) return 3;
  const int d = cell / cellsPerDay;
  const int last = LastReadableSession();
  SubjectDays* memo = SubjectDaysOf(occupancy, OccupancyVersion(occupancyTable, occupancyEntity), session.SubjectName,
                                    session.Group);
  const auto holds = [&](int day) {
    if (day < 0 || day >= days) return false;
    const uint8_t bit = static_cast<uint8_t>(1u << day);
    if (memo && (memo->known & bit)) return (memo->holds & bit) != 0;
    const auto remember = [&](bool answer) {
      if (memo) {
        memo->known |= bit;
        if (answer) memo->holds |= bit;
      }
      return answer;
    };
    int previous = -1;
    for (int c = day * cellsPerDay; c < (day + 1) * cellsPerDay; ++c) {
      const int32_t held = occupancy[c];
      // The cells of one session answer alike.
      if (held < 0 || held > last || held == previous) continue;
      previous = held;
      if (SameSubjectInRing(held, session.SubjectName, session.Group)) return remember(true);
    }
    return remember(false);
  };

  if (alternation) {
    if (days - weekly == 2 && days % 2 != 0) return d % 2 == 0 ? 0 : -1;
    return holds(d - 1) || holds(d + 1) ? -1 : 2;
  }
  if (level >= 2) return holds(d - 1) || holds(d + 1) ? 0 : 3;
  const bool before = holds(d - 1);
  const bool after = holds(d + 1);
  if ((before && holds(d - 2)) || (after && holds(d + 2)) || (before && after)) return 0;
  return 1;
}

int RingsAreAlike(int a, int b) {
  if (a < 0 || b < 0) return 0;
  if (a == b) return 1;
  const int last = LastReadableSession();
  if (a > last || b > last) return 0;
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  RingMemo& memo = Memo();
  if (sessions[a].NextInRing == a && sessions[b].NextInRing == b) {
    return sessions[a].Line == sessions[b].Line && sessions[a].Length == sessions[b].Length ? 1 : 0;
  }
  if (memo.Sync()) {
    const int ringA = memo.CycleOf(a);
    const int ringB = ringA >= 0 ? memo.CycleOf(b) : -1;
    if (ringB >= 0) {
      // Every (line, length) of a's ring is one of b's.
      struct Pair {
        uint64_t generation = 0;
        int a = -1;
        int b = -1;
        bool alike = false;
      };
      static std::array<Pair, 256> pairs;
      Pair& pair = pairs[(static_cast<std::size_t>(ringA) * 131u + static_cast<std::size_t>(ringB)) % pairs.size()];
      if (pair.generation != memo.generation || pair.a != ringA || pair.b != ringB) {
        const auto& of = memo.LinesAndLengths(ringA);
        const auto& in = memo.LinesAndLengths(ringB);
        pair = Pair{memo.generation, ringA, ringB, std::includes(in.begin(), in.end(), of.begin(), of.end())};
      }
      return pair.alike ? 1 : 0;
    }
  }
  bool alike = true;
  WalkRing(a, [&](int x) {
    bool answered = false;
    WalkRing(b, [&](int y) {
      answered = sessions[y].Line == sessions[x].Line && sessions[y].Length == sessions[x].Length;
      return !answered;
    });
    alike = answered;
    return alike;
  });
  return alike ? 1 : 0;
}

bool RingHoldsSubjectOfGroup(int session, int32_t subjectName, int32_t group) {
  if (session < 0 || session > LastReadableSession()) return false;
  return SameSubjectInRing(session, subjectName, group);
}

int PrevRingIndex(int n) {
  if (n < 0) return n;
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  while (n > 0 && n <= last && sessions[n].NextInRing < n && sessions[n].NextInRing >= 0) --n;
  return n - 1;
}

int IndexAfterRing(int n) {
  if (n < 0) return n;
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  while (n <= last && sessions[n].NextInRing == n - 1) ++n;
  return n + 1;
}

void CountWildcardChoices(int32_t teacherSubject) {
  if (ValidTeacherSubject(teacherSubject)) CountChoices(teacherSubject);
}

int ChooseWildcardTeachers(int session, int variant) {
  if (variant != 0) return 0;
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  if (session < 0 || session > last) return 1;
  const SessionRecord& chooser = model.Sessions[session];
  const SubjectLineRecord* line = model.GetSubjectLine(chooser.Line);
  if (!line) return 1;
  const int32_t ownLine = chooser.Line;
  const int16_t connection = line->NCON;
  const auto inScope = [&](const SessionRecord& s) {
    if (!IsRealSession(s)) return false;
    return connection == NoEntry ? s.Line == ownLine : s.Connection == connection;
  };

  for (int i = 0; i <= last; ++i) {
    SessionRecord& s = model.Sessions[i];
    if (!inScope(s) || s.PlacedCell != NotPlaced) continue;
    if (s.FlexibleConnection != NoEntry && !RingsAreAlike(i, session)) continue;
    if (s.Room == ToBeChosen) SetRecorded(s.ChosenRoom, NoEntry);
    if (s.Teacher == ToBeChosen) SetRecorded(s.ChosenTeacher, NoEntry);
  }

  // Gives the teacher to every unplaced session of the line.
  const auto giveToLine = [&](int32_t lineIndex, int32_t teacher) {
    for (int j = 0; j <= last; ++j) {
      SessionRecord& s = model.Sessions[j];
      if (s.Line == lineIndex && s.PlacedCell == NotPlaced) SetRecorded(s.ChosenTeacher, teacher);
    }
  };

  for (int i = 0; i <= last; ++i) {
    SessionRecord& s = model.Sessions[i];
    if (!inScope(s) || s.Teacher < ToBeChosen || (s.Teacher == ToBeChosen && s.ChosenTeacher < ToBeChosen)) {
      continue;
    }
    if (!ValidTeacherSubject(s.TeacherSubject) || s.PlacedCell != NotPlaced) continue;

    // A line already placed keeps its teacher.
    int32_t kept = NoEntry;
    for (int j = 0; j <= last && kept == NoEntry; ++j) {
      const SessionRecord& other = model.Sessions[j];
      if (other.Line == s.Line && other.PlacedCell != NotPlaced && other.Teacher >= ToBeChosen &&
          other.TeacherOverride > LastOverrideValue && other.ChosenTeacher < ToBeChosen) {
        kept = other.ChosenTeacher;
      }
    }
    if (kept != NoEntry) {
      giveToLine(s.Line, kept);
      continue;
    }

    CountChoices(s.TeacherSubject);
    TeacherSubjectRecord& row = model.TeacherSubjects[s.TeacherSubject];
    for (int k = 0; k < 10; ++k) {
      const int32_t t = row.TeacherIndexes[k];
      if (t < 0 || t >= TeacherCapacity || row.ChoiceCounters[k] >= row.NGR[k]) continue;
      if (TeacherClashesInRing(i, t)) continue;
      giveToLine(s.Line, t);
      SetRecorded(row.ChoiceCounters[k], static_cast<uint8_t>(row.ChoiceCounters[k] + 1));
      break;
    }
  }
  return 1;
}

bool StandsOnAbsoluteProhibition(const SessionRecord& s, int start) {
  const MemberCells cells = CellsOf(s, start);
  if (cells.first >= cells.end) return false;
  const auto prohibits = [&](const char (&grid)[GridCells], const char (&code)[PreferenceCodeSize]) {
    std::array<char, GridCells> ranges;
    ranges.fill('.');
    ExpandPreferenceCode(ranges, code, 0);
    for (int c = std::max(cells.first, 0); c < cells.end && c < GridCells; ++c) {
      if (grid[c] == 'z' || ranges[c] == 'z') return true;
    }
    return false;
  };
  TimetableModel& model = Model();
  const SubjectLineRecord* line = model.GetSubjectLine(s.Line);
  if (line && line->ID != NoEntry && prohibits(line->CUAD, line->PREF)) return true;
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
    const int32_t entity = PlacementEntity(s, table);
    if (entity == NoEntry) continue;
    const EntityRecord& record = model.Table(table)[entity];
    if (prohibits(record.CUAD, record.PREF)) return true;
  }
  return false;
}
