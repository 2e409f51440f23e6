#include "engine/search/feasibility_test.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/memo_slots.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "engine/search/condition_checks.h"
#include "engine/search/incident_list.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"

namespace {

// RoomTestEntry values: not a candidate, not counted.
constexpr int32_t NotCounted = 30000;

// The run of a member of a ring placed at a cell.
struct MemberRun {
  int cellsPerDay;
  int start;   // M
  int length;  // L
  int ringDay;
  int memberDay;
  int position;  // P: of the start in its day
};

MemberRun RunOf(const SessionRecord& m, int cell) {
  MemberRun run{};
  const int unit = TimeUnitCells();
  run.cellsPerDay = CellsPerDay();
  run.start = cell + (m.ConnectionOffset + m.BlockPosition) * unit;
  run.length = std::max(RunLength(m), 0);
  if (run.cellsPerDay > 0 && cell >= 0 && run.start >= 0) {
    run.ringDay = cell / run.cellsPerDay;
    run.memberDay = run.start / run.cellsPerDay;
    run.position = run.start % run.cellsPerDay;
  }
  return run;
}

bool IsBuilding(char building) { return building != '\0' && building != ' '; }

// The blocker of the cell before, met again: listing it once more would
// change nothing while the watched entries of the list have room, for
// AddDisplacedRing then found or stored its ring among them (a ring stored
// past them would be stored again). A blocker that may not move ended the
// check at its first cell.
struct RepeatedBlocker {
  int previous = -1;
  bool Again(int blocker, const DisplacementList& list) {
    const bool again = blocker == previous && list[DisplacementListWatched - 1] == -1;
    previous = blocker;
    return again;
  }
};

// Refuses or lists a blocker: false when it may not move, else its ring is
// listed.
bool ListBlocker(DisplacementList& list, int blocker) {
  if (IsBlockingSession(blocker)) return false;
  AddDisplacedRing(list, blocker);
  return true;
}

// The teacher a member claims rooms and counts pupils for: its Teacher, else
// its ChosenTeacher, each only below ToBeChosen; NoEntry when none.
int32_t KnownTeacher(const SessionRecord& m) {
  if (m.Teacher < ToBeChosen) return m.Teacher;
  return m.ChosenTeacher < ToBeChosen ? m.ChosenTeacher : NoEntry;
}

// The real members of a ring in walk order from the session, walked once
// for the memos in force (a ring's members never change within them), and
// kept from test to test so that a test allocates nothing.
const std::vector<int32_t>& RingMembers(int session) {
  static MemoSlots<std::vector<int32_t>> memo;
  static std::vector<int32_t> scratch;
  return memo.Get(
      session,
      [&](std::vector<int32_t>& members) {
        members.clear();
        WalkRing(session, [&](int index) {
          if (IsRealSession(Model().Sessions[index])) members.push_back(index);
          return true;
        });
      },
      scratch);
}

// The session of the group's day whose ring first teaches the subject to
// the group (walking the day's cells, and each ring from the cell's
// session): every candidate of a listing on that day asks it again while
// nothing is placed. Kept for the memos and the occupancy in force.
struct SameSubjectDay {
  const int32_t* grid = nullptr;
  int32_t subjectName = 0;
  int32_t group = 0;
  bool bothMayBeG = false;
  int day = -1;
  uint64_t generation = 0;
  uint64_t version = 0;
  bool known = false;
  int blocker = -1;
};

// The entry for the member's subject, group and type on the day, emptied
// when it held another key; none outside a memo scope.
SameSubjectDay* SameSubjectDayOf(const int32_t* grid, int32_t group, const SessionRecord& m, int day) {
  static std::array<SameSubjectDay, 64> entries;
  const uint64_t generation = MemoGeneration();
  if (generation == 0 || !grid) return nullptr;
  const bool g = m.Type == 'G';
  const std::size_t hash = (reinterpret_cast<std::uintptr_t>(grid) / sizeof(int32_t)) * 31u +
                           static_cast<std::size_t>(m.SubjectName) * 7u + static_cast<std::size_t>(day) * 3u +
                           (g ? 1u : 0u);
  SameSubjectDay& entry = entries[hash % entries.size()];
  const uint64_t version = OccupancyVersion(EntityTable::Groups, group);
  if (entry.grid != grid || entry.subjectName != m.SubjectName || entry.group != m.Group || entry.bothMayBeG != g ||
      entry.day != day || entry.generation != generation || entry.version != version) {
    entry = SameSubjectDay{grid, m.SubjectName, m.Group, g, day, generation, version, false, -1};
  }
  return &entry;
}

// The cells of the teacher's day held by sessions that are not of type "G":
// the same for every candidate of a listing on that day while nothing is
// placed, so kept for the memos and the occupancy in force.
int TeacherDayLoad(int32_t teacher, const int32_t* grid, int day, int dayStart, int cellsPerDay) {
  struct Load {
    int32_t teacher = -1;
    int day = -1;
    uint64_t generation = 0;
    uint64_t version = 0;
    int cells = 0;
  };
  static std::array<Load, 64> entries;
  const uint64_t generation = MemoGeneration();
  const uint64_t version = OccupancyVersion(EntityTable::Teachers, teacher);
  Load* entry = nullptr;
  if (generation != 0 && teacher >= 0) {
    entry = &entries[(static_cast<std::size_t>(teacher) * 7u + static_cast<std::size_t>(day)) % entries.size()];
    if (entry->teacher == teacher && entry->day == day && entry->generation == generation &&
        entry->version == version) {
      return entry->cells;
    }
  }
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int cells = 0;
  for (int c = dayStart; c < dayStart + cellsPerDay; ++c) {
    const int held = Occupant(grid, c);
    cells += held >= 0 && sessions[held].Type != 'G' ? 1 : 0;
  }
  if (entry) *entry = Load{teacher, day, generation, version, cells};
  return cells;
}

// The first member, walking the day's cells of the group and each ring
// from the cell's session, that teaches the member's subject to its group
// (two "G" sessions may share the day); -1 when none does.
int FirstSameSubjectOfDay(const int32_t* groupGrid, const SessionRecord& m, int dayStart, int cellsPerDay) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int previous = -1;
  int blocker = -1;
  for (int c = dayStart; c < dayStart + cellsPerDay && blocker < 0; ++c) {
    const int held = Occupant(groupGrid, c);
    if (held < 0 || held == previous) continue;
    previous = held;
    if (!RingHoldsSubjectOfGroup(held, m.SubjectName, m.Group)) continue;
    WalkRing(held, [&](int index) {
      const SessionRecord& other = sessions[index];
      if (IsRealSession(other) && other.SubjectName == m.SubjectName && other.Group == m.Group &&
          !(m.Type == 'G' && other.Type == 'G')) {
        blocker = index;
      }
      return blocker < 0;
    });
  }
  return blocker;
}

// Answers worked out for the members of a ring, kept while the memos in
// force, the grids (and the search marks) of that version, a setting and
// what the members have chosen stay as they were: a search level asks them
// of one ring at cell after cell, and its tries are taken back in between.
// None outside memos: what writes the grids outside a run does not say so.
template <typename Answers>
class RingAnswers {
 public:
  // The ring's answers, made anew by `fresh` when they no longer hold.
  template <typename Fresh>
  Answers* For(int ring, const std::vector<int32_t>& members, int setting, Fresh&& fresh) {
    const uint64_t generation = MemoGeneration();
    if (generation == 0) return nullptr;
    Slot& slot = slots_[static_cast<std::size_t>(ring) % slots_.size()];
    const TimetableModel& model = Model();
    const uint64_t version = OccupancyVersion(EntityTable::Groups, 0);
    bool same = slot.ring == ring && slot.generation == generation && slot.version == version &&
                slot.setting == setting && slot.lastSession == model.LastSessionIndex &&
                slot.chosen.size() == members.size();
    for (std::size_t k = 0; same && k < members.size(); ++k) {
      const SessionRecord& m = model.Sessions[members[k]];
      same = slot.chosen[k] == std::pair{m.ChosenTeacher, m.ChosenRoom};
    }
    if (!same) {
      slot.ring = ring;
      slot.generation = generation;
      slot.version = version;
      slot.setting = setting;
      slot.lastSession = model.LastSessionIndex;
      slot.chosen.clear();
      for (int32_t member : members) {
        const SessionRecord& m = model.Sessions[member];
        slot.chosen.emplace_back(m.ChosenTeacher, m.ChosenRoom);
      }
      fresh(slot.answers);
    }
    return &slot.answers;
  }

 private:
  struct Slot {
    int ring = -1;
    uint64_t generation = 0;
    uint64_t version = 0;
    int setting = 0;
    int32_t lastSession = -1;
    std::vector<std::pair<int32_t, int32_t>> chosen;  // ChosenTeacher, ChosenRoom
    Answers answers{};
  };
  std::array<Slot, 64> slots_;
};

// AlternationLevel reads the cell's day only: its answers per day for each
// member of a ring.
constexpr int8_t UnknownAlternation = -128;
using AlternationDays = std::array<int8_t, 7>;
constexpr AlternationDays UnknownAlternationDays{UnknownAlternation, UnknownAlternation, UnknownAlternation,
                                                 UnknownAlternation, UnknownAlternation, UnknownAlternation,
                                                 UnknownAlternation};

// AlternationLevel, through the answers kept for the member's days (none:
// asked anew).
int KeptAlternationLevel(const SessionRecord& m, int cell, int level, AlternationDays* answers) {
  const int cellsPerDay = answers ? CellsPerDay() : 0;
  const int day = cellsPerDay > 0 && cell >= 0 ? cell / cellsPerDay : -1;
  if (day < 0 || day >= 7) return AlternationLevel(m, cell, level);
  int8_t& answer = (*answers)[day];
  if (answer == UnknownAlternation) answer = static_cast<int8_t>(AlternationLevel(m, cell, level));
  return answer;
}

bool NeedsRoomChoice(const SessionRecord& m) { return m.Room == ToBeChosen && m.RoomOverride > LastOverrideValue; }

// The run arrays are allocated by the preparation; a test run without one
// gets them here, once.
void EnsureTestScratch() {
  const TimetableModel& model = Model();
  if (RoomTestScratch.size() < static_cast<std::size_t>(model.RoomCount)) {
    RoomTestScratch.resize(model.RoomCount, RoomTestEntry{NoEntry, NotCounted, NotCounted});
  }
  if (TeacherTestScratch.size() < static_cast<std::size_t>(model.TeacherCount)) {
    TeacherTestScratch.resize(model.TeacherCount, 0);
  }
}

RoomTestEntry* RoomScratch(int32_t room) {
  return room >= 0 && static_cast<std::size_t>(room) < RoomTestScratch.size() ? &RoomTestScratch[room] : nullptr;
}

int32_t* TeacherScratch(int32_t teacher) {
  return teacher >= 0 && static_cast<std::size_t>(teacher) < TeacherTestScratch.size() ? &TeacherTestScratch[teacher]
                                                                                       : nullptr;
}

// Occupied cells of the room's first layer over the week.
int FirstLayerUsedCells(int32_t room) {
  const int32_t* grid = Model().Occupancy(EntityTable::Rooms, room);
  if (!grid) return 0;
  const int cells = WeekCellCount();
  int used = 0;
  for (int c = 0; c < cells; ++c) used += grid[c] >= 0 ? 1 : 0;
  return used;
}

// Whether the room's grid has, over the run, a code the preference level
// does not allow: "p" and above at a level other than 0, above "p" at 0.
bool RoomCodeRefuses(const EntityRecord& room, const MemberRun& run, int preferenceLevel) {
  const int end = std::min(run.start + run.length, GridCells);
  for (int c = std::max(run.start, 0); c < end; ++c) {
    const char code = room.CUAD[c];
    if (preferenceLevel != 0 ? code >= 'p' : code > 'p') return true;
  }
  return false;
}

// Chooses, on the last cell of its run, the room of a member whose room is
// chosen among alternatives, and gives it to the members of its ring that
// share its teacher and layout column. False when no room can be had.
bool ChooseMemberRoom(int member, const MemberRun& run, int preferenceLevel) {
  TimetableModel& model = Model();
  SessionRecord& m = model.Sessions[member];
  const SubjectLineRecord* line = model.GetSubjectLine(m.Line);
  if (!line) return false;
  EnsureTestScratch();

  // The room a placed sibling of the line has chosen counts as unused; with
  // no such sibling every room counts its used cells.
  const int32_t siblingRoom = FirstPlacedSiblingRoom(m.Line);
  CandidateRoomList candidates;
  const int listed = ListAlternativeRooms(member, run.start, run.length, candidates);

  std::array<int32_t, CandidateRoomCapacity> kept;
  int keptCount = 0;
  const int32_t* pupils = TeacherScratch(m.Teacher);
  for (int i = 0; i < listed; ++i) {
    const int32_t room = candidates[i];
    RoomTestEntry* scratch = RoomScratch(room);
    if (room < 0 || !scratch || RoomCodeRefuses(model.Rooms[room], run, preferenceLevel)) continue;
    kept[keptCount++] = room;
    scratch->UsedCells = siblingRoom != NoEntry ? (room == siblingRoom ? 0 : NotCounted) : FirstLayerUsedCells(room);
    scratch->SpareSeats = NotCounted;
    if (scratch->ClaimedBy == NoEntry) {
      const int32_t seats = model.Rooms[room].MAXALUM;
      scratch->SpareSeats = seats == 0 || m.Teacher >= ToBeChosen || !pupils ? NoEntry : seats - *pupils;
    }
  }

  // The best room: in index order, each that fits its pupils with no more
  // spare seats and no more used cells than the best so far.
  std::array<int32_t, CandidateRoomCapacity> inOrder;
  std::copy_n(kept.begin(), keptCount, inOrder.begin());
  std::sort(inOrder.begin(), inOrder.begin() + keptCount);
  const int distinct = static_cast<int>(std::unique(inOrder.begin(), inOrder.begin() + keptCount) - inOrder.begin());
  int32_t best = NoEntry;
  int32_t bestSpare = NoEntry;
  int32_t bestUsed = NotCounted;
  for (int i = 0; i < distinct; ++i) {
    const RoomTestEntry& scratch = RoomTestScratch[inOrder[i]];
    if (scratch.SpareSeats >= 0 && scratch.SpareSeats <= bestSpare && scratch.UsedCells <= bestUsed) {
      best = inOrder[i];
      bestSpare = scratch.SpareSeats;
      bestUsed = scratch.UsedCells;
    }
  }

  // With several rooms named, the first kept room in list order; with one
  // pattern, the first that is no more used than the best.
  int patterns = 0;
  for (const auto& field : line->AULA) patterns += field[0] != '\0' ? 1 : 0;
  int32_t chosen = NoEntry;
  for (int i = 0; i < keptCount && chosen == NoEntry; ++i) {
    if (patterns >= 2 || RoomTestScratch[kept[i]].UsedCells <= bestUsed) chosen = kept[i];
  }
  if (chosen == NoEntry) chosen = best;
  if (chosen == NoEntry) return false;

  const int32_t teacher = m.Teacher == ToBeChosen ? m.ChosenTeacher : m.Teacher;
  RoomTestScratch[chosen].ClaimedBy = teacher;
  SetLogged(m.ChosenRoom, chosen);
  if (teacher >= ToBeChosen) return true;
  const uint8_t column = m.LayoutColumn;
  WalkRing(member, [&](int index) {
    SessionRecord& other = model.Sessions[index];
    if (IsRealSession(other) && other.LayoutColumn == column &&
        (other.Teacher == teacher || other.ChosenTeacher == teacher)) {
      SetLogged(other.ChosenRoom, chosen);
    }
    return true;
  });
  return true;
}

// Room claims and pupils of the ring under test, in a placing run: a
// member in a fixed room claims it for its teacher and gives it to the
// members of the ring that choose their room, have its teacher and stand in
// its time units (one teacher teaching two units at once teaches them in one
// room); each teacher counts the pupils the ring brings.
void ClaimRingRooms(const std::vector<int32_t>& members) {
  TimetableModel& model = Model();
  for (int32_t index : members) {
    const SessionRecord& m = model.Sessions[index];
    const int32_t teacher = KnownTeacher(m);
    if (m.Room >= ToBeChosen || teacher == NoEntry) continue;
    if (RoomTestEntry* scratch = RoomScratch(m.Room)) scratch->ClaimedBy = teacher;
    for (int32_t otherIndex : members) {
      SessionRecord& other = model.Sessions[otherIndex];
      if (other.Room != ToBeChosen || other.ConnectionOffset != m.ConnectionOffset) continue;
      const bool sameTeacher = (other.Teacher < ToBeChosen && other.Teacher == m.Teacher) ||
                               (other.ChosenTeacher < ToBeChosen && other.ChosenTeacher == m.ChosenTeacher);
      if (sameTeacher) SetLogged(other.ChosenRoom, m.Room);
    }
  }
  for (int32_t index : members) {
    if (int32_t* pupils = TeacherScratch(KnownTeacher(model.Sessions[index]))) *pupils = 0;
  }
  for (int32_t index : members) {
    const SessionRecord& m = model.Sessions[index];
    if (int32_t* pupils = TeacherScratch(KnownTeacher(m))) *pupils += m.NALUM;
  }
}

// A teacher changes building only at a break: visits each ring of the
// teacher's grid in the break band around the position, from the day's
// first cell, that stands in a building other than `building` (a ring over
// consecutive cells once). Stops at the first visit that answers false,
// and answers false then.
template <typename Visit>
bool VisitOtherBuildingsInBand(const int32_t* grid, int32_t teacher, char building, int dayStart, int position,
                               Visit&& visit) {
  int first = 0;
  int end = 0;
  BreakBandAround(position, first, end);
  int previous = -1;
  for (int c = dayStart + first; c < dayStart + end; ++c) {
    const int held = Occupant(grid, c);
    if (held < 0 || held == previous) continue;
    previous = held;
    const char other = RingBuildingOfTeacher(held, teacher);
    if (IsBuilding(other) && other != building && !visit(held)) return false;
  }
  return true;
}

// What stands in one member's way (FindCellConflicts). With `firstOnly`
// it answers NotFreeCell at the first thing that stands there, listing
// nothing: enough for a caller that asks only whether the member fits
// without displacing, and much cheaper where something does.
constexpr int NotFreeCell = 1;

int MemberConflicts(int member, int cell, DisplacementList& list, int preferenceLevel, bool firstOnly) {
  TimetableModel& model = Model();
  if (member < 0 || member > LastReadableSession()) return DoesNotFitInDay;
  SessionRecord& m = model.Sessions[member];
  const std::vector<SessionRecord>& sessions = model.Sessions;
  const MemberRun run = RunOf(m, cell);
  const int cellsPerDay = run.cellsPerDay;
  if (cellsPerDay <= 0 || cell < 0 || cell >= WeekCellCount() || run.start < 0) return DoesNotFitInDay;

  const int32_t group = PlacementEntity(m, EntityTable::Groups);
  const int32_t* groupGrid = group == NoEntry ? nullptr : model.Occupancy(EntityTable::Groups, group);
  // Nothing below changes the member's teacher.
  const int32_t teacher = PlacementEntity(m, EntityTable::Teachers);
  const int32_t* teacherGrid = teacher == NoEntry ? nullptr : model.Occupancy(EntityTable::Teachers, teacher);
  if (firstOnly) {
    // Where something stands, it is most often the group's or the
    // teacher's other class: looked at before anything else.
    for (int c = run.start; c < run.start + run.length; ++c) {
      if (Occupant(groupGrid, c) >= 0 || Occupant(teacherGrid, c) >= 0) return NotFreeCell;
    }
  }
  const int32_t room = PlacementEntity(m, EntityTable::Rooms);
  const int32_t* roomGrid = room == NoEntry ? nullptr : model.Occupancy(EntityTable::Rooms, room);

  // An alike ring at the same block position already holds the cell.
  if (m.Type != 'G') {
    for (const int32_t* grid : {groupGrid, teacherGrid, roomGrid}) {
      const int held = Occupant(grid, run.start);
      if (held >= 0 && sessions[held].BlockPosition == m.BlockPosition &&
          RingsAreAlike(m.NextInRing, sessions[held].NextInRing)) {
        return AlikeRingInCell;
      }
    }
  }

  // The day and its breaks.
  if (run.position + run.length > cellsPerDay || run.memberDay > run.ringDay) return DoesNotFitInDay;
  if (RunCrossesBreak(run.position, run.length)) return DoesNotFitInDay;

  // A teacher changes building only at a break: the other rings of the
  // teacher in this band of the day must be in the line's building.
  const SubjectLineRecord* line = model.GetSubjectLine(m.Line);
  if (CurrentRun().Parameters.BuildingChangeAtCutsOnly && line && IsBuilding(line->EDIFICIO) &&
      m.Teacher < ToBeChosen && m.TeacherOverride > LastOverrideValue) {
    const int32_t* grid = model.Occupancy(EntityTable::Teachers, m.Teacher);
    int refusal = 0;
    const auto blocks = [&](int held) {
      refusal = firstOnly ? NotFreeCell : !ListBlocker(list, held) ? BlockedByFixedRing : 0;
      return refusal == 0;
    };
    if (!VisitOtherBuildingsInBand(grid, m.Teacher, line->EDIFICIO, run.memberDay * cellsPerDay, run.position, blocks)) {
      return refusal;
    }
  }

  // The group has the subject once a day (a "B" session may join it; two
  // "G" sessions may share the day).
  if (m.Type != 'B') {
    const int dayStart = run.ringDay * cellsPerDay;
    SameSubjectDay* memo = SameSubjectDayOf(groupGrid, group, m, run.ringDay);
    int blocker = -1;
    if (memo && memo->known) {
      blocker = memo->blocker;
    } else {
      blocker = FirstSameSubjectOfDay(groupGrid, m, dayStart, cellsPerDay);
      if (memo) {
        memo->known = true;
        memo->blocker = blocker;
      }
    }
    if (blocker >= 0 && firstOnly) return NotFreeCell;
    if (blocker >= 0 && !ListBlocker(list, blocker)) return BlockedByFixedRing;
  }

  // Cell by cell: the group, the teacher and the room.
  const int roomCapacity = roomGrid ? RoomCapacityOverRun(model.Rooms[room].CUAD, run.start, run.length) : 0;
  const int last = run.start + run.length - 1;
  RepeatedBlocker groupRepeat;
  RepeatedBlocker teacherRepeat;
  RepeatedBlocker roomRepeat;
  for (int c = run.start; c <= last; ++c) {
    const int groupHeld = Occupant(groupGrid, c);
    if (groupHeld >= 0 && firstOnly) return NotFreeCell;
    if (groupHeld >= 0 && !groupRepeat.Again(groupHeld, list) && !ListBlocker(list, groupHeld)) {
      return BlockedByFixedRing;
    }

    if (teacherGrid) {
      const int teacherHeld = Occupant(teacherGrid, c);
      if (teacherHeld >= 0 && firstOnly) return NotFreeCell;
      if (teacherHeld >= 0 && !teacherRepeat.Again(teacherHeld, list) && !ListBlocker(list, teacherHeld)) {
        return BlockedByFixedRing;
      }
    } else if (m.Teacher == ToBeChosen && m.ChosenTeacher == NoEntry && c == last) {
      NoteWildcardTeacherIncident(m);
      return NoWildcardTeacher;
    }

    if (roomGrid && firstOnly) {
      // A free layer within the capacity, or the member cannot go there
      // without displacing (or at all).
      bool free = false;
      for (int layer = 0; layer < std::min(roomCapacity, RoomLayerCount) && !free; ++layer) {
        free = Occupant(roomGrid + layer * GridCells, c) < 0;
      }
      if (!free) return NotFreeCell;
    } else if (roomGrid) {
      const int layer = ChooseRoomLayerToFree(roomGrid, roomCapacity, c);
      if (layer == RoomLayerBlocked) return BlockedByFixedRing;
      if (layer >= 0 && !roomRepeat.Again(layer, list)) AddDisplacedRing(list, layer);
    } else if (NeedsRoomChoice(m) && m.ChosenRoom > ToBeChosen && c == last &&
               !ChooseMemberRoom(member, run, preferenceLevel)) {
      return NoRoomAvailable;
    }
  }

  // The teacher's most hours on the day: the teacher's other sessions of the
  // day would have to make room.
  if (teacherGrid && m.Type != 'G') {
    const int maximum = model.Teachers[teacher].MAXHDIA * 2;
    const int dayStart = run.ringDay * cellsPerDay;
    const int count = TeacherDayLoad(teacher, teacherGrid, run.ringDay, dayStart, cellsPerDay);
    // Over the maximum, the teacher's other sessions of the day would have
    // to move, or the member cannot go there at all.
    if (count + run.length > maximum && firstOnly) return NotFreeCell;
    if (count + run.length > maximum) {
      // Each cell whose session can move is freed once, however many of its
      // cells the run itself covers.
      int freed = 0;
      RepeatedBlocker repeat;
      for (int c = dayStart; c < dayStart + cellsPerDay; ++c) {
        const int held = Occupant(teacherGrid, c);
        if (held < 0 || sessions[held].Type == 'G' || IsBlockingSession(held)) continue;
        if (!repeat.Again(held, list)) AddDisplacedRing(list, held);
        ++freed;
      }
      if (count + run.length - freed > maximum) return TeacherDayMaximumExceeded;
    }
  }

  return DisplacedRingCount(list);
}

}  // namespace

int FindCellConflicts(int member, int cell, DisplacementList& list, int preferenceLevel) {
  return MemberConflicts(member, cell, list, preferenceLevel, false);
}

int TestRingAtCell(int ring, int cell, int weightingLevel, int alternationLevel, int contiguityLevel,
                   int preferenceLevel, DisplacementList& list) {
  if (cell == -1) return RingRefused;
  ClearDisplacementList(list);
  CurrentRunHost().Poll();
  TimetableModel& model = Model();
  const RunWorkingState& run = CurrentRun();
  const std::vector<int32_t>& members = RingMembers(ring);
  if (members.empty()) return RingRefused;

  // The room claims and pupils are read only by the room choice.
  const bool roomChoice =
      std::any_of(members.begin(), members.end(), [&](int32_t i) { return NeedsRoomChoice(model.Sessions[i]); });
  if (roomChoice) {
    EnsureTestScratch();
    for (RoomTestEntry& entry : RoomTestScratch) entry.ClaimedBy = NoEntry;
    if (run.RunPlacing == 1) ClaimRingRooms(members);
  }

  // The condition checks read neither the list nor the choices the hard
  // rules make, except that the alternation and preference checks read a
  // chosen room: a refusal comes out the same whichever check finds it
  // first, and the refusal puts every choice back. So the checks that
  // cannot depend on what FindCellConflicts does run first, over the whole
  // ring, and spare its work on most refused cells. Not where a refused
  // test leaves something behind: the choices kept by advanced generation,
  // the incident of a "*" teacher that could not be chosen.
  const bool conditionsFirst =
      !run.Parameters.AdvancedGeneration && std::none_of(members.begin(), members.end(), [&](int32_t i) {
        const SessionRecord& m = model.Sessions[i];
        return m.Teacher == ToBeChosen && m.ChosenTeacher == NoEntry;
      });
  const bool roomFree = conditionsFirst && !roomChoice;
  const auto conditionsMet = [&](const SessionRecord& m) {
    return CheckWeighting(m, cell, weightingLevel) && CheckContiguity(m, cell, contiguityLevel) &&
           CheckTeacherMinimum(-1, &m, cell, run.TeacherMinimumLevel);
  };
  // Before anything is chosen, the members' answers per day hold.
  static RingAnswers<std::vector<AlternationDays>> alternationAnswers;
  std::vector<AlternationDays>* kept =
      roomFree ? alternationAnswers.For(ring, members, alternationLevel,
                                        [&](std::vector<AlternationDays>& days) {
                                          days.assign(members.size(), UnknownAlternationDays);
                                        })
               : nullptr;
  AlternationDays* alternation = kept ? kept->data() : nullptr;
  bool fits = true;
  if (conditionsFirst) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      const SessionRecord& m = model.Sessions[members[k]];
      const auto roomConditionsMet = [&] {
        return KeptAlternationLevel(m, cell, alternationLevel, alternation ? &alternation[k] : nullptr) >=
                   alternationLevel &&
               CheckPreferences(m, cell, preferenceLevel);
      };
      if ((roomFree && !roomConditionsMet()) || !conditionsMet(m)) {
        fits = false;
        break;
      }
    }
  }
  for (int32_t index : members) {
    if (!fits) break;
    const SessionRecord& m = model.Sessions[index];
    if (!roomFree && AlternationLevel(m, cell, alternationLevel) < alternationLevel) {
      fits = false;
      break;
    }
    const int conflicts = FindCellConflicts(index, cell, list, preferenceLevel);
    if (conflicts == AlikeRingInCell || conflicts >= 10) {
      fits = false;
      break;
    }
    if (!conditionsFirst && !conditionsMet(m)) {
      fits = false;
      break;
    }
    if (!roomFree && !CheckPreferences(m, cell, preferenceLevel)) {
      fits = false;
      break;
    }
  }
  if (fits) return DisplacedRingCount(list);

  if (!run.Parameters.AdvancedGeneration) {
    for (int32_t index : members) SetLogged(model.Sessions[index].ChosenRoom, NoEntry);
  }
  return RingRefused;
}

namespace {

// Whether each cell lets a ring in without displacing anything, as far as
// the hard rules go (the conditions are asked at each level anew): kept for
// the ring, for the relaxation ladder asks it of the same cells at every
// level, and the rollbacks between its tries bring the grids back. The
// rule on building changes is part of the key.
enum Verdict : uint8_t { Unknown, Free, NotFree };

using CellVerdicts = std::array<uint8_t, GridCells>;

// The verdicts of the ring's cells; none outside memos.
uint8_t* VerdictsFor(int ring, const std::vector<int32_t>& members) {
  static RingAnswers<CellVerdicts> verdicts;
  const int buildings = CurrentRun().Parameters.BuildingChangeAtCutsOnly != 0 ? 1 : 0;
  CellVerdicts* kept = verdicts.For(ring, members, buildings, [](CellVerdicts& cells) { cells.fill(Unknown); });
  return kept ? kept->data() : nullptr;
}

const OccupiedDays kNoDays{};

// The day and the position in its day of every cell, for the length of the
// day in force.
struct CellPlaces {
  int cellsPerDay = -1;
  std::array<uint8_t, GridCells> day{};
  std::array<uint8_t, GridCells> position{};
};

const CellPlaces& PlacesOfCells(int cellsPerDay) {
  static CellPlaces places;
  if (places.cellsPerDay != cellsPerDay) {
    places.cellsPerDay = cellsPerDay;
    for (int c = 0; c < GridCells; ++c) {
      places.day[c] = static_cast<uint8_t>(cellsPerDay > 0 ? c / cellsPerDay : 0);
      places.position[c] = static_cast<uint8_t>(cellsPerDay > 0 ? c % cellsPerDay : 0);
    }
  }
  return places;
}

// Positions from .. to - 1 of a day as bits; none when to <= from.
uint64_t PositionBits(int from, int to) {
  if (to <= from) return 0;
  const uint64_t below = to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
  return from <= 0 ? below : below & ~((uint64_t{1} << from) - 1);
}

}  // namespace

// One real member, with what its free test reads whatever the cell.
struct LastLevelTest::Member {
  int index = -1;
  const SessionRecord* record = nullptr;
  int offset = 0;  // cells from the ring's cell to the start of its run
  int length = 0;
  int32_t group = NoEntry;
  int32_t teacher = NoEntry;
  const int32_t* groupGrid = nullptr;
  const int32_t* teacherGrid = nullptr;
  const int32_t* roomGrid = nullptr;
  const EntityRecord* roomRecord = nullptr;
  const OccupiedDays* groupDays = &kNoDays;
  const OccupiedDays* teacherDays = &kNoDays;
  int32_t room = NoEntry;
  // Layers of the room read so far (a room of one place reads one).
  mutable std::array<const OccupiedDays*, RoomLayerCount> roomLayers{};
  int maximum = 0;  // the teacher's most cells a day
  char building = 0;  // the line's building, when a teacher changes building only at breaks
  // Per ring day: whether the group has the subject, the teacher's load; -1
  // not known yet.
  mutable std::array<int8_t, 7> sameSubject{};
  mutable std::array<int16_t, 7> dayLoad{};
  // AlternationLevel's answer per ring day.
  AlternationDays alternation = UnknownAlternationDays;
};

namespace {

// The members' storage of the last-level tests, kept from one test to the
// next: a test takes a list and gives it back still allocated.
std::vector<std::vector<LastLevelTest::Member>>& SpareMemberLists() {
  static std::vector<std::vector<LastLevelTest::Member>> lists;
  return lists;
}

}  // namespace

LastLevelTest::LastLevelTest(int ring, int weightingLevel, int alternationLevel, int contiguityLevel,
                             int preferenceLevel)
    : ring_(ring),
      weighting_(weightingLevel),
      alternation_(alternationLevel),
      contiguity_(contiguityLevel),
      preference_(preferenceLevel),
      indices_(&RingMembers(ring)) {
  TimetableModel& model = Model();
  const std::vector<int32_t>& members = *indices_;
  // The test changes nothing and notes nothing here, whichever way it goes
  // and however early it stops: no room to choose (nor one chosen before,
  // which a refusal would clear), no "*" teacher left unchosen, no choices
  // kept by advanced generation.
  plain_ = std::all_of(members.begin(), members.end(), [&](int32_t i) {
    const SessionRecord& m = model.Sessions[i];
    return !NeedsRoomChoice(m) && !(m.Teacher == ToBeChosen && m.ChosenTeacher == NoEntry) &&
           m.ChosenRoom == NoEntry;
  });
  if (!plain_ || members.empty()) return;
  cellsPerDay_ = CellsPerDay();
  weekCells_ = WeekCellCount();

  // Each member's entities and occupied cells; without memos the grids are
  // read cell by cell.
  tracked_ = cellsPerDay_ > 0;
  const int unit = TimeUnitCells();
  const RunWorkingState& run = CurrentRun();
  std::vector<std::vector<Member>>& spare = SpareMemberLists();
  if (spare.capacity() == 0) spare.reserve(8);
  if (!spare.empty()) {
    members_ = std::move(spare.back());
    spare.pop_back();
    members_.clear();
  }
  members_.reserve(members.size());
  for (int32_t index : members) {
    const SessionRecord& m = model.Sessions[index];
    Member& member = members_.emplace_back();
    member.index = index;
    member.record = &m;
    member.offset = (m.ConnectionOffset + m.BlockPosition) * unit;
    member.length = std::max(RunLength(m), 0);
    tracked_ = tracked_ && member.length > 0;
    const int32_t group = PlacementEntity(m, EntityTable::Groups);
    member.group = group;
    member.teacher = PlacementEntity(m, EntityTable::Teachers);
    member.room = PlacementEntity(m, EntityTable::Rooms);
    if (group != NoEntry) {
      member.groupGrid = model.Occupancy(EntityTable::Groups, group);
      member.groupDays = TrackedLayerBits(EntityTable::Groups, group, 0);
    }
    if (member.teacher != NoEntry) {
      member.teacherGrid = model.Occupancy(EntityTable::Teachers, member.teacher);
      member.teacherDays = TrackedLayerBits(EntityTable::Teachers, member.teacher, 0);
      member.maximum = model.Teachers[member.teacher].MAXHDIA * 2;
    }
    if (member.room != NoEntry) {
      member.roomGrid = model.Occupancy(EntityTable::Rooms, member.room);
      member.roomRecord = &model.Rooms[member.room];
    }
    tracked_ = tracked_ && member.groupDays && member.teacherDays;
    const SubjectLineRecord* line = model.GetSubjectLine(m.Line);
    if (run.Parameters.BuildingChangeAtCutsOnly && line && IsBuilding(line->EDIFICIO) && m.Teacher < ToBeChosen &&
        m.TeacherOverride > LastOverrideValue) {
      member.building = line->EDIFICIO;
    }
    member.sameSubject.fill(-1);
    member.dayLoad.fill(-1);
  }
}

LastLevelTest::~LastLevelTest() {
  // Given back only where that allocates nothing.
  std::vector<std::vector<Member>>& spare = SpareMemberLists();
  if (members_.capacity() > 0 && spare.size() < spare.capacity()) spare.push_back(std::move(members_));
}

// Whether the member, its ring at the cell, stands where nothing is in its
// way: MemberConflicts' first-only answer, read from the occupied cells.
bool LastLevelTest::MemberFree(Member& member, int cell) const {
  const SessionRecord& m = *member.record;
  const int start = cell + member.offset;
  // A run that starts past the week starts on a later day.
  if (start < 0 || start >= weekCells_) return false;
  const CellPlaces& places = PlacesOfCells(cellsPerDay_);
  const int ringDay = places.day[cell];
  const int memberDay = places.day[start];
  const int position = places.position[start];
  if (position + member.length > cellsPerDay_ || memberDay > ringDay) return false;
  const uint64_t run = ((uint64_t{1} << member.length) - 1) << position;
  if (((*member.groupDays)[memberDay] | (*member.teacherDays)[memberDay]) & run) return false;
  if (RunCrossesBreak(position, member.length)) return false;

  const std::vector<SessionRecord>& sessions = Model().Sessions;
  if (member.roomGrid) {
    // A layer within the capacity free at every cell of the run.
    const int layers =
        std::min(RoomCapacityOverRun(member.roomRecord->CUAD, start, member.length), RoomLayerCount);
    uint64_t full = ~uint64_t{0};
    for (int layer = 0; layer < layers; ++layer) {
      const OccupiedDays*& days = member.roomLayers[layer];
      if (!days) days = TrackedLayerBits(EntityTable::Rooms, member.room, layer);
      full &= (*days)[memberDay];
    }
    if (full & run) return false;
    // The group's and the teacher's first cells are free: an alike ring can
    // stand only in the room.
    if (m.Type != 'G') {
      const int held = Occupant(member.roomGrid, start);
      if (held >= 0 && sessions[held].BlockPosition == m.BlockPosition &&
          RingsAreAlike(m.NextInRing, sessions[held].NextInRing)) {
        return false;
      }
    }
  }

  if (member.building) {
    const int32_t* grid = Model().Occupancy(EntityTable::Teachers, m.Teacher);
    if (!VisitOtherBuildingsInBand(grid, m.Teacher, member.building, memberDay * cellsPerDay_, position,
                                   [](int) { return false; })) {
      return false;
    }
  }

  const int dayStart = ringDay * cellsPerDay_;
  if (m.Type != 'B') {
    int8_t& same = member.sameSubject[ringDay];
    if (same < 0) same = FirstSameSubjectOfDay(member.groupGrid, m, dayStart, cellsPerDay_) >= 0 ? 1 : 0;
    if (same) return false;
  }
  if (member.teacherGrid && m.Type != 'G') {
    int16_t& load = member.dayLoad[ringDay];
    if (load < 0) {
      load = static_cast<int16_t>(TeacherDayLoad(member.teacher, member.teacherGrid, ringDay, dayStart, cellsPerDay_));
    }
    if (load + member.length > member.maximum) return false;
  }
  return true;
}

bool LastLevelTest::CellFree(int cell, DisplacementList& list) {
  if (!verdictsAsked_) {
    verdictsAsked_ = true;
    verdicts_ = VerdictsFor(ring_, *indices_);
  }
  uint8_t unkept = Unknown;
  uint8_t& verdict = verdicts_ ? verdicts_[cell] : unkept;
  if (verdict == Unknown) {
    verdict = Free;
    const bool inWeek = cell < weekCells_;
    for (Member& member : members_) {
      const bool free = tracked_ ? inWeek && MemberFree(member, cell)
                                 : MemberConflicts(member.index, cell, list, preference_, true) == 0;
      if (!free) {
        verdict = NotFree;
        break;
      }
    }
  }
  return verdict == Free;
}

bool LastLevelTest::Fits(int cell, DisplacementList& list) {
  const RunWorkingState& run = CurrentRun();
  if (cell < 0 || cell >= GridCells || indices_->empty() || run.Parameters.AdvancedGeneration || !plain_) {
    return TestRingAtCell(ring_, cell, weighting_, alternation_, contiguity_, preference_, list) == 0;
  }
  ClearDisplacementList(list);
  CurrentRunHost().Poll();
  if (!CellFree(cell, list)) return false;
  for (Member& member : members_) {
    const SessionRecord& m = *member.record;
    if (KeptAlternationLevel(m, cell, alternation_, tracked_ ? &member.alternation : nullptr) < alternation_ ||
        !CheckWeighting(m, cell, weighting_) ||
        !CheckContiguity(m, cell, contiguity_) || !CheckPreferences(m, cell, preference_) ||
        !CheckTeacherMinimum(-1, &m, cell, run.TeacherMinimumLevel)) {
      return false;
    }
  }
  return true;
}

bool LastLevelTest::RefusesEvery(const std::array<uint64_t, 7>& cells) {
  if (!plain_ || !tracked_ || members_.empty() || CurrentRun().Parameters.AdvancedGeneration) return false;
  // Per day, the positions of the ring's cell at which every member's run
  // stays in the day and finds its group's and teacher's cells free.
  std::array<uint64_t, 7> open;
  open.fill(PositionBits(0, cellsPerDay_));
  for (const Member& member : members_) {
    if (member.offset < 0) return false;
    const int last = cellsPerDay_ - member.offset - member.length;  // the last position that fits
    const uint64_t fits = PositionBits(0, last + 1);
    for (int d = 0; d < 7; ++d) {
      const uint64_t taken = (*member.groupDays)[d] | (*member.teacherDays)[d];
      uint64_t covered = taken;  // runs that start at a position and meet a taken cell
      for (int k = 1; k < member.length; ++k) covered |= taken >> k;
      open[d] &= fits & (~covered >> member.offset);
    }
  }
  DisplacementList unused;
  for (int d = 0; d < 7; ++d) {
    if (cells[d] == 0) continue;
    if (d * cellsPerDay_ >= weekCells_ || (cellsPerDay_ < 64 && (cells[d] >> cellsPerDay_) != 0)) return false;
    for (uint64_t bits = cells[d] & open[d]; bits != 0; bits &= bits - 1) {
      if (CellFree(d * cellsPerDay_ + std::countr_zero(bits), unused)) return false;
    }
  }
  return true;
}

bool RingFitsWithoutDisplacing(int ring, int cell, int weightingLevel, int alternationLevel, int contiguityLevel,
                               int preferenceLevel, DisplacementList& list) {
  LastLevelTest test(ring, weightingLevel, alternationLevel, contiguityLevel, preferenceLevel);
  return test.Fits(cell, list);
}
