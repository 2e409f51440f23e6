#include "engine/model/session_rings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/memo_slots.h"

UndoLog* ActiveUndoLogPointer = nullptr;
UndoLog* EditLogPointer = nullptr;

void UndoLog::RollBack(std::size_t mark) {
  // Most of what a search takes back lies in the grids.
  if (entries_.size() > mark) OccupancyChanged();
  while (entries_.size() > mark) {
    const Entry& entry = entries_.back();
    if (entry.wide) {
      *entry.wide = entry.value;
    } else {
      *entry.narrow = static_cast<uint8_t>(entry.value);
    }
    entries_.pop_back();
  }
}

// --- Memos --------------------------------------------------------------------------

namespace {

int memoDepth = 0;
uint64_t memoCounter = 0;

}  // namespace

uint64_t CurrentMemoGeneration = 0;

MemoScope::MemoScope() {
  if (memoDepth++ == 0) CurrentMemoGeneration = ++memoCounter;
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

// The day bits of every entity, with the memos and the occupancy they were
// read from.
struct DayBitsMemo {
  struct Entry {
    uint64_t generation = 0;
    uint64_t version = 0;
    OccupiedDays days{};
  };
  std::array<std::vector<Entry>, 3> entries;
};

DayBitsMemo dayBitsMemo;

void ReadDayBits(EntityTable table, int32_t entity, OccupiedDays& days) {
  days.fill(0);
  const int32_t* grid = GridOf(table, entity);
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

void OccupancyChanged() { GridChanged(); }

void OccupancyRestored(uint64_t version) { CurrentOccupancyVersion = version; }

const OccupiedDays& OccupiedDayBits(EntityTable table, int32_t entity, OccupiedDays& scratch) {
  const int t = static_cast<int>(table);
  if (CurrentMemoGeneration == 0 || entity < 0 || entity >= TimetableModel::Capacity(table) || t < 0 || t >= 3) {
    ReadDayBits(table, entity, scratch);
    return scratch;
  }
  std::vector<DayBitsMemo::Entry>& entries = dayBitsMemo.entries[t];
  if (entries.empty()) entries.resize(static_cast<std::size_t>(TimetableModel::Capacity(table)));
  DayBitsMemo::Entry& entry = entries[static_cast<std::size_t>(entity)];
  const uint64_t version = OccupancyVersion(table, entity);
  if (entry.generation != CurrentMemoGeneration || entry.version != version) {
    ReadDayBits(table, entity, entry.days);
    entry.generation = CurrentMemoGeneration;
    entry.version = version;
  }
  return entry.days;
}

void MemosOutdated() {
  if (memoDepth > 0) CurrentMemoGeneration = ++memoCounter;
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
  // members answer for them without reading the stamps.
  bool InRing(int32_t index) const {
    return index >= low && index <= high && static_cast<std::size_t>(index) < sessionStamp.size() &&
           sessionStamp[index] == stamp;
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

// Frees, in every entity any real member of the collected ring may have
// written (every candidate field of 29997 or less), each used cell that holds
// a member of the ring; room layers above a freed one close up.
void FreeRingCells(RingScratch& scratch) {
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
          if (scratch.InRing(occupancy[c])) SetLogged(occupancy[c], FreeCell);
        }
      }
      continue;
    }
    // Only the cells that hold a member change. The layers of a cell are
    // packed from layer 0 (every writer keeps them so): the layers are read
    // up to the first that holds nothing, most often layer 1.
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
        const int c = w * 64 + std::countr_zero(bits);
        int held = 0;
        while (held < RoomLayerCount && occupancy[held * GridCells + c] != FreeCell) ++held;
        int kept = 0;
        for (int layer = 0; layer < held; ++layer) {
          const int32_t value = occupancy[layer * GridCells + c];
          if (scratch.InRing(value)) continue;
          SetLogged(occupancy[kept++ * GridCells + c], value);
        }
        for (int layer = kept; layer < held; ++layer) SetLogged(occupancy[layer * GridCells + c], FreeCell);
      }
    }
  }
}

}  // namespace

MemberCells CellsOf(const SessionRecord& s, int start) {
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

namespace {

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
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers}) {
      const int32_t entity = PlacementEntity(s, table);
      if (int32_t* occupancy = model.Occupancy(table, entity)) {
        GridChanged();
        for (int c = cells.first; c < cells.end; ++c) SetLogged(occupancy[c], index);
      }
    }
    const int32_t room = PlacementEntity(s, EntityTable::Rooms);
    if (int32_t* occupancy = model.Occupancy(EntityTable::Rooms, room)) {
      GridChanged();
      const int capacity = RoomCapacityOverRun(model.Rooms[room].CUAD, cells.first, cells.end - cells.first);
      for (int c = cells.first; c < cells.end; ++c) {
        SetLogged(occupancy[RoomLayerFor(scratch, occupancy, capacity, c) * GridCells + c], index);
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

int RingCell(const SessionRecord& session) {
  if (session.PlacedCell == NotPlaced) return NotPlaced;
  return session.PlacedCell - (session.ConnectionOffset + session.BlockPosition) * TimeUnitCells();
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

  const SubjectLineDerivedRecord* derived = model.GetSubjectLineDerived(session.Line);
  const int weekly = derived ? derived->WeeklySessions : 0;
  const int days = std::clamp<int>(model.Parameters.DaysPerWeek, 0, 7);
  if (session.Type == 'G' || (!alternation && level <= 0) || weekly <= 1 || days <= 2 ||
      (days == 3 && weekly != 2) || (days > 3 && days - weekly < 2)) {
    return 3;
  }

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
