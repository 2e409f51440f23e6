#include "engine/search/placement_checks.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/memo_slots.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/search/room_chooser.h"

int32_t AnyRoomAnswer = -1;

namespace {

const MessageKey SAulaXOcup("SAulaXOcup", "El aula %s est\xE1 ocupada.");
const MessageKey SAsigXSinAula("SAsigXSinAula", "La asignatura %s %s %s no tiene aula:\\n");
const MessageKey SPuedeIntentar("SPuedeIntentar", "Puede intentar poner %s en una de las siguientes:\\n");
const MessageKey SAEsaHora("SAEsaHora", "A esa hora, no hay aula disponible para la asignatura %s");

constexpr int kCutCount = 6;

// Where a member of a ring placed at an anchor cell is examined: its run
// starts `start` (the anchor plus its ConnectionOffset time units) and has
// `length` cells (its Length when longer than a time unit, else the time
// units left in its block).
struct MemberRun {
  int unit;
  int cellsPerDay;
  int start;
  int length;
  int anchorDay;
  int startDay;
  int position;  // of the start in its day
};

MemberRun RunOf(const SessionRecord& s, int anchor) {
  MemberRun run{};
  run.unit = TimeUnitCells();
  run.cellsPerDay = CellsPerDay();
  run.start = anchor + s.ConnectionOffset * run.unit;
  run.length = std::max(RunLength(s), 0);
  if (run.cellsPerDay > 0) {
    run.anchorDay = anchor / run.cellsPerDay;
    run.startDay = run.start / run.cellsPerDay;
    run.position = run.start % run.cellsPerDay;
  }
  return run;
}

bool IsBuilding(char building) { return building != '\0' && building != ' '; }


// The cells of the week the checks may read.
bool InWeek(int cell) { return cell >= 0 && cell < WeekCellCount(); }

// The cuts in use, in cells; false when the cuts are not filled from the
// left (a cut not in use before one in use).
bool CutsInUse(std::array<int, kCutCount>& cuts, int& count) {
  const int32_t* values = Model().Parameters.Cuts;
  count = 0;
  bool gap = false;
  for (int i = 0; i < kCutCount; ++i) {
    if (values[i] <= 0) {
      gap = true;
      continue;
    }
    if (gap) return false;
    cuts[count++] = values[i] * 2;
  }
  return true;
}

// Every member of the ring, placeholders included: a ring that holds places
// for the units of a flexible connection weighs as much as it stands for.
int RingMemberCount(int session) {
  int members = 0;
  WalkRing(session, [&](int) {
    ++members;
    return true;
  });
  return members;
}

// The teacher by which ListAlternativeRooms compares two ring members: its
// Teacher, else its ChosenTeacher, each only when it names a teacher in use;
// NoEntry when none.
int32_t MemberTeacher(const SessionRecord& s) {
  TimetableModel& model = Model();
  for (int32_t teacher : {s.Teacher, s.ChosenTeacher}) {
    if (teacher >= ToBeChosen) continue;
    const EntityRecord* record = model.GetEntity(EntityTable::Teachers, teacher);
    if (record && record->ID != NoEntry) return teacher;
  }
  return NoEntry;
}

const EntityRecord* LiveRoom(int32_t room) {
  const EntityRecord* record = room >= 0 && room < ToBeChosen ? Model().GetEntity(EntityTable::Rooms, room) : nullptr;
  return record && record->ID != NoEntry ? record : nullptr;
}

// Whether layer 0 of the room is taken at any cell start .. start + length - 1.
bool RoomTaken(int32_t room, int start, int length) {
  const int32_t* grid = GridOf(EntityTable::Rooms, room);
  for (int c = start; c < start + length; ++c) {
    if (Occupant(grid, c) >= 0) return true;
  }
  return false;
}

// Gives the room to the members of the session's ring that share its layout
// column and its teacher (one teacher teaches those units in one room).
void GiveRoomToRing(int session, int32_t room) {
  TimetableModel& model = Model();
  SessionRecord& s = model.Sessions[session];
  SetRecorded(s.ChosenRoom, room);
  int32_t teacher = s.Teacher;
  if (teacher == ToBeChosen) teacher = s.ChosenTeacher;
  if (teacher >= ToBeChosen) return;
  WalkRing(session, [&](int index) {
    SessionRecord& m = model.Sessions[index];
    if (IsRealSession(m) && m.LayoutColumn == s.LayoutColumn && (m.Teacher == teacher || m.ChosenTeacher == teacher)) {
      SetRecorded(m.ChosenRoom, room);
    }
    return true;
  });
}

// The room choice of a session whose room is to be chosen, on the last cell
// of its run; sets DoesNotFitReason when no room is obtained.
void ChooseRoom(int session, const MemberRun& run, int& reasons) {
  TimetableModel& model = Model();
  SessionRecord& s = model.Sessions[session];
  const SubjectLineRecord* line = model.GetSubjectLine(s.Line);
  if (!line) {
    reasons |= DoesNotFitReason;
    return;
  }
  const EntityRecord* chosen = LiveRoom(s.ChosenRoom);
  if (chosen && !RoomTaken(s.ChosenRoom, run.start, run.length)) return;

  const std::string subject(FieldText(line->ASIG));
  RoomChoicePrompt prompt;
  prompt.CurrentRoomText = chosen ? FormatMessage(SAulaXOcup, FieldText(chosen->ABREV))
                                  : FormatMessage(SAsigXSinAula, subject, FieldText(line->GRUP), FieldText(line->PROF));
  prompt.AvailableRoomsText = FormatMessage(SPuedeIntentar, subject);
  const bool dialog = AnyRoomAnswer != 1;

  CandidateRoomList candidates;
  ListAlternativeRooms(session, run.start, run.length, candidates);
  int32_t first = -1;
  for (int32_t room : candidates) {
    if (room < 0) continue;
    if (first < 0) first = room;
    const std::string_view abbrev = FieldText(model.Rooms[room].ABREV);
    prompt.AvailableRoomsText.append(abbrev).append(", ");
    if (dialog) prompt.Rooms.emplace_back(abbrev);
  }

  std::string picked;
  if (dialog) {
    if (first < 0) prompt.AvailableRoomsText = FormatMessage(SAEsaHora, subject);
    prompt.AnyAvailableChecked = AnyRoomAnswer != 0;
    RoomChoiceAnswer answer = RoomChoice().ChooseRoom(prompt);
    if (!answer.Ok) {
      reasons |= DoesNotFitReason;
      return;
    }
    picked = answer.PickedRoom;
    picked.erase(picked.find_last_not_of(' ') + 1);
    AnyRoomAnswer = answer.AnyAvailable ? 1 : 0;
  }

  if (AnyRoomAnswer == 0) {
    if (picked.empty()) return;
    LookupCountRef = &model.RoomCount;
    const int32_t room = FindEntityByAbbrev(EntityTable::Rooms, picked, -1);
    if (!LiveRoom(room)) return;
    GiveRoomToRing(session, room);
    if (RoomTaken(room, run.start, run.length)) reasons |= DoesNotFitReason;
  } else if (first >= 0) {
    GiveRoomToRing(session, first);
  } else {
    reasons |= DoesNotFitReason;
  }
}

// The grid in which the same subject is looked for on the anchor's day: the
// effective group's, else that of the session's own Teacher, else of its
// own Room. `hidden` when the grid to read is an entity's that an override
// replaces.
const int32_t* SameSubjectGrid(const SessionRecord& s, bool& hidden) {
  hidden = false;
  const int32_t group = EffectiveGroup(s);
  if (group != NoEntry) return GridOf(EntityTable::Groups, group);
  if (s.Teacher < ToBeChosen) {
    hidden = s.TeacherOverride <= LastOverrideValue;
    return hidden ? nullptr : GridOf(EntityTable::Teachers, s.Teacher);
  }
  if (s.Room < ToBeChosen) {
    hidden = s.RoomOverride <= LastOverrideValue;
    return hidden ? nullptr : GridOf(EntityTable::Rooms, s.Room);
  }
  return nullptr;
}

bool SameSubjectOnDay(const SessionRecord& s, const int32_t* grid, int day, int cellsPerDay) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const int end = std::min((day + 1) * cellsPerDay, GridCells);
  for (int c = day * cellsPerDay; c < end; ++c) {
    const int held = Occupant(grid, c);
    if (held < 0) continue;
    bool found = false;
    WalkRing(held, [&](int index) {
      const SessionRecord& m = sessions[index];
      found = IsRealSession(m) && m.SubjectName == s.SubjectName && m.Group == s.Group &&
              !(s.Type == 'B' && m.Type == 'B');
      return !found;
    });
    if (found) return true;
  }
  return false;
}

// Every room in use matched against the line's patterns AULA0..AULA4, in
// room order and, for each room, once per matching pattern; the same while
// the memos are in force.
const std::vector<int32_t>& RoomsMatchingLine(int32_t lineIndex, const SubjectLineRecord& line) {
  static MemoSlots<std::vector<int32_t>> memo;
  static std::vector<int32_t> scratch;
  return memo.Get(
      lineIndex,
      [&](std::vector<int32_t>& rooms) {
        rooms.clear();
        TimetableModel& model = Model();
        const int count = std::clamp<int>(model.RoomCount, 0, RoomCapacity);
        for (int r = 0; r < count && rooms.size() < std::size_t{CandidateRoomCapacity}; ++r) {
          const EntityRecord& room = model.Rooms[r];
          if (room.ID == NoEntry) continue;
          for (const auto& field : line.AULA) {
            const std::string_view pattern = FieldText(field);
            // An empty pattern names no room.
            if (pattern.empty() || !MatchWildcard(pattern, FieldText(room.ABREV), 0)) continue;
            rooms.push_back(r);
          }
        }
      },
      scratch);
}

}  // namespace

// --- The displacement list ------------------------------------------------------

void ClearDisplacementList(DisplacementList& list) { list.fill(-1); }

int DisplacedRingCount(const DisplacementList& list) {
  int count = 0;
  while (count < DisplacementListUsed && list[count] != -1) ++count;
  return count;
}

int AddDisplacedRing(DisplacementList& list, int session) {
  const int head = FindRingHead(session);
  const SessionRecord* headRecord = head <= LastReadableSession() ? Model().GetSession(head) : nullptr;
  // The entries are stored from the first on and never taken out: the
  // first -1 ends those in use.
  int i = 0;
  if (headRecord && headRecord->NextInRing == head) {
    // A ring of one shares a ring with itself only.
    for (; i < DisplacementListWatched && list[i] != -1; ++i) {
      if (list[i] == head) return 0;
    }
  } else {
    for (; i < DisplacementListWatched && list[i] != -1; ++i) {
      if (list[i] >= 0 && IsInRing(list[i], head)) return 0;
    }
  }
  for (; i < DisplacementListUsed; ++i) {
    if (list[i] == -1) {
      list[i] = head;
      return 1;
    }
  }
  return 0;
}

// --- Shared rules ------------------------------------------------------------------

bool IsBlockingSession(int session) {
  const SessionRecord* s = Model().GetSession(session);
  return s && (s->SessionFlags & (SessionFixed | SessionSearchMark)) != 0;
}

bool RunCrossesBreak(int position, int length) {
  // The cuts and the longest band, read again only for new memos.
  struct Breaks {
    uint64_t generation = 0;
    bool inUse = false;
    std::array<int, kCutCount> cuts{};
    int count = 0;
    int longestBand = 0;
  };
  static Breaks memo;
  static Breaks fresh;  // outside any memos: made anew every time
  Breaks* breaks = &fresh;
  const uint64_t generation = MemoGeneration();
  if (generation != 0 && memo.generation == generation) {
    breaks = &memo;
  } else {
    if (generation != 0) breaks = &memo;
    *breaks = Breaks{generation};
    breaks->inUse = CutsInUse(breaks->cuts, breaks->count);
    const int cellsPerDay = CellsPerDay();
    int from = 0;
    for (int i = 0; i <= breaks->count; ++i) {
      const int to = i < breaks->count ? breaks->cuts[i] : cellsPerDay;
      breaks->longestBand = std::max(breaks->longestBand, to - from);
      from = to;
    }
  }
  if (!breaks->inUse) return false;
  const std::array<int, kCutCount>& cuts = breaks->cuts;
  const int count = breaks->count;
  // Some band is long enough for the run.
  if (breaks->longestBand < length) return false;
  for (int i = 0; i < count; ++i) {
    if (position < cuts[i] && cuts[i] < position + length) return true;
  }
  return false;
}

void BreakBandAround(int position, int& first, int& end) {
  first = 0;
  end = CellsPerDay();
  for (int32_t cut : Model().Parameters.Cuts) {
    if (cut <= 0) continue;
    const int cell = cut * 2;
    if (cell <= position) {
      first = std::max(first, cell);
    } else {
      end = std::min(end, cell);
    }
  }
}

char RingBuildingOfTeacher(int session, int32_t teacher) {
  char building = '\0';
  WalkRing(session, [&](int index) {
    const SessionRecord& m = Model().Sessions[index];
    if (IsRealSession(m) && m.Teacher == teacher && IsBuilding(m.Building)) building = m.Building;
    return true;
  });
  return building;
}

int ChooseRoomLayerToFree(const int32_t* roomOccupancy, int capacity, int cell) {
  if (!roomOccupancy) return RoomLayerFree;
  capacity = std::min(capacity, RoomLayerCount);
  bool movable = false;
  bool full = true;
  int chosen = RoomLayerBlocked;
  int lightest = 100;
  for (int layer = 0; layer < capacity; ++layer) {
    const int held = Occupant(roomOccupancy + layer * GridCells, cell);
    if (held < 0) {
      full = false;
      movable = true;
      continue;
    }
    if (IsBlockingSession(held)) continue;
    movable = true;
    const int weight = std::min(10 * RingMemberCount(held), 100);
    if (chosen == RoomLayerBlocked || weight < lightest) {
      chosen = held;
      lightest = weight;
    }
  }
  if (!movable) return RoomLayerBlocked;
  return full ? chosen : RoomLayerFree;
}

// --- CollectPlacementBlockers ---------------------------------------------------------

int CollectPlacementBlockers(int session, int anchor, DisplacementList& list) {
  TimetableModel& model = Model();
  if (session < 0 || session > LastReadableSession()) return 0;
  SessionRecord& s = model.Sessions[session];
  const MemberRun run = RunOf(s, anchor);
  if (run.cellsPerDay <= 0 || !InWeek(anchor)) return DoesNotFitReason * 256;
  const std::vector<SessionRecord>& sessions = model.Sessions;
  int reasons = 0;

  // The same subject twice on the anchor's day.
  if (s.Type != 'G') {
    bool hidden = false;
    const int32_t* grid = SameSubjectGrid(s, hidden);
    // An override hides the grid to read: the placement cannot be checked,
    // so it cannot be allowed.
    if (hidden) return BlockedReason * 256;
    if (grid && SameSubjectOnDay(s, grid, run.anchorDay, run.cellsPerDay)) reasons |= SameSubjectOnDayReason;
  }

  // Past the end of the day, or starting on a later day than the ring.
  if (run.position + run.length > run.cellsPerDay || run.startDay > run.anchorDay) reasons |= DoesNotFitReason;

  if (RunCrossesBreak(run.position, run.length)) reasons |= BreakReason;

  // The teacher's building in this band of the day.
  const SubjectLineRecord* line = model.GetSubjectLine(s.Line);
  if (line && IsBuilding(line->EDIFICIO) && s.Teacher < ToBeChosen && s.TeacherOverride > LastOverrideValue) {
    const int32_t* grid = GridOf(EntityTable::Teachers, s.Teacher);
    int first = 0;
    int end = 0;
    BreakBandAround(run.position, first, end);
    for (int c = run.startDay * run.cellsPerDay + first; c < run.startDay * run.cellsPerDay + end; ++c) {
      const int held = Occupant(grid, c);
      if (held < 0) continue;
      const char building = RingBuildingOfTeacher(held, s.Teacher);
      if (IsBuilding(building) && building != line->EDIFICIO) {
        reasons |= TeacherBuildingReason;
        break;
      }
    }
  }

  // The buildings of the sessions just before and just after, on the same
  // day.
  if (!(reasons & (TeacherBuildingReason | GroupBuildingReason)) && IsBuilding(s.Building)) {
    const int before = run.position > 0 ? run.start - 1 : -1;
    const int afterPosition = run.position + s.BlockCount * run.unit;
    const int after = afterPosition < run.cellsPerDay ? run.start + s.BlockCount * run.unit : -1;
    const auto otherBuilding = [&](const int32_t* grid, int cell) {
      const int held = cell >= 0 ? Occupant(grid, cell) : -1;
      return held >= 0 && IsBuilding(sessions[held].Building) && sessions[held].Building != s.Building;
    };
    int32_t teacher = NoEntry;
    for (int32_t candidate : {s.TeacherOverride, s.ChosenTeacher, s.Teacher}) {
      if (candidate < ToBeChosen) {
        teacher = candidate;
        break;
      }
    }
    const int32_t* teacherGrid = GridOf(EntityTable::Teachers, teacher);
    if (otherBuilding(teacherGrid, before) || otherBuilding(teacherGrid, after)) reasons |= TeacherBuildingReason;
    const int32_t* groupGrid = GridOf(EntityTable::Groups, EffectiveGroup(s));
    if (otherBuilding(groupGrid, before) || otherBuilding(groupGrid, after)) reasons |= GroupBuildingReason;
  }

  // Cell by cell: the sessions in the way, the "*" teacher, the room.
  const int32_t* groupGrid = GridOf(EntityTable::Groups, EffectiveGroup(s));
  const int32_t* teacherGrid = GridOf(EntityTable::Teachers, EffectiveTeacher(s));
  int freedTeacherCells = 0;
  const int last = run.start + run.length - 1;
  for (int c = run.start; c <= last; ++c) {
    if (c / run.cellsPerDay > run.anchorDay || !InWeek(c)) continue;

    const int groupHeld = Occupant(groupGrid, c);
    if (groupHeld >= 0) {
      if (IsBlockingSession(groupHeld)) return (reasons | BlockedReason) * 256;
      AddDisplacedRing(list, groupHeld);
    }

    bool chooseTeachers = true;
    const int teacherHeld = Occupant(teacherGrid, c);
    if (teacherHeld >= 0) {
      if (IsBlockingSession(teacherHeld)) return (reasons | BlockedReason) * 256;
      if (AddDisplacedRing(list, teacherHeld)) {
        if (sessions[teacherHeld].Type != 'G') freedTeacherCells += sessions[teacherHeld].Length;
      } else {
        chooseTeachers = false;
      }
    } else if (s.Teacher == ToBeChosen && s.ChosenTeacher == NoEntry && c == last) {
      return (reasons | NoTeacherReason) * 256;
    }

    if (chooseTeachers) {
      WalkRing(session, [&](int index) {
        const SessionRecord& m = sessions[index];
        if (IsRealSession(m) && m.Teacher == ToBeChosen && m.ChosenTeacher >= ToBeChosen &&
            m.TeacherOverride >= ToBeChosen) {
          ChooseWildcardTeachers(index, 0);
          const int32_t chosen = sessions[index].ChosenTeacher;
          if (chosen < ToBeChosen) teacherGrid = GridOf(EntityTable::Teachers, chosen);
        }
        return true;
      });
    }

    // The "*" teacher choice may have taken the chosen room back.
    const int32_t room = EffectiveRoom(s);
    const int32_t* roomGrid = GridOf(EntityTable::Rooms, room);
    if (const EntityRecord* roomRecord = EntityOf(EntityTable::Rooms, room); roomGrid && roomRecord) {
      const int capacity = RoomCapacityOverRun(roomRecord->CUAD, run.start, run.length);
      const int displaced = ChooseRoomLayerToFree(roomGrid, capacity, c);
      if (displaced == RoomLayerBlocked) return (reasons | BlockedReason) * 256;
      if (displaced >= 0) AddDisplacedRing(list, displaced);
    }

    if (c == last && s.Room == ToBeChosen && s.RoomOverride > LastOverrideValue) ChooseRoom(session, run, reasons);
  }

  // The teacher's most hours that day.
  if (s.Teacher < ToBeChosen && s.Type != 'G') {
    const int32_t teacher = s.TeacherOverride <= LastOverrideValue ? s.TeacherOverride : s.Teacher;
    const int32_t* grid = GridOf(EntityTable::Teachers, teacher);
    const EntityRecord* record = model.GetEntity(EntityTable::Teachers, teacher);
    if (grid && record) {
      int count = 0;
      const int end = std::min((run.anchorDay + 1) * run.cellsPerDay, GridCells);
      for (int c = run.anchorDay * run.cellsPerDay; c < end; ++c) {
        const int held = Occupant(grid, c);
        if (held >= 0 && sessions[held].Type != 'G') ++count;
      }
      if (count + run.length - freedTeacherCells > record->MAXHDIA * 2) reasons |= TeacherDayMaximumReason;
    }
  }

  return reasons * 256 + DisplacedRingCount(list);
}

// --- Sessions by subject line ------------------------------------------------------------

void LineSessionIndex::Use() {
  inUse_ = true;
  // Within the memos of a scheduling no session changes its line: the
  // index built for an earlier search still holds.
  if (builtFor_ == 0 || builtFor_ != MemoGeneration()) built_ = false;
}

void LineSessionIndex::Build() {
  builtFor_ = MemoGeneration();
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int lines = 0;
  for (int i = 0; i <= last; ++i) {
    if (IsRealLine(sessions[i].Line)) lines = std::max(lines, sessions[i].Line + 1);
  }
  start_.assign(std::size_t(lines) + 1, 0);
  for (int i = 0; i <= last; ++i) {
    if (IsRealLine(sessions[i].Line)) ++start_[sessions[i].Line + 1];
  }
  for (int line = 0; line < lines; ++line) start_[line + 1] += start_[line];
  sessions_.resize(start_[lines]);
  // Each line's start moves on as its sessions are written, ending at the
  // next line's start; then every start moves back one line.
  for (int i = 0; i <= last; ++i) {
    if (IsRealLine(sessions[i].Line)) sessions_[start_[sessions[i].Line]++] = i;
  }
  for (int line = lines; line > 0; --line) start_[line] = start_[line - 1];
  start_[0] = 0;
  built_ = true;
}

std::span<const int32_t> LineSessionIndex::Of(int32_t line) {
  if (!built_) Build();
  if (line < 0 || std::size_t(line) + 1 >= start_.size()) return {};
  return std::span<const int32_t>(sessions_).subspan(start_[line], start_[line + 1] - start_[line]);
}

LineSessionIndex& SearchLineSessions() {
  static LineSessionIndex index;
  return index;
}

int32_t FirstPlacedSiblingRoom(int32_t line) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto placedIn = [&](int index) {
    const SessionRecord& sibling = sessions[index];
    return sibling.Line == line && sibling.PlacedCell != NotPlaced && LiveRoom(sibling.ChosenRoom);
  };
  LineSessionIndex& index = SearchLineSessions();
  if (index.InUse()) {
    for (int32_t i : index.Of(line)) {
      if (placedIn(i)) return sessions[i].ChosenRoom;
    }
    return NoEntry;
  }
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    if (placedIn(i)) return sessions[i].ChosenRoom;
  }
  return NoEntry;
}

// --- ListAlternativeRooms ---------------------------------------------------------------

int ListAlternativeRooms(int session, int start, int length, CandidateRoomList& candidates) {
  candidates.fill(-1);
  TimetableModel& model = Model();
  const int lastSession = LastReadableSession();
  if (session < 0 || session > lastSession) return 0;
  const SessionRecord& s = model.Sessions[session];
  if (s.Room != ToBeChosen) return 0;

  int count = 0;
  if (const int32_t sibling = FirstPlacedSiblingRoom(s.Line); sibling != NoEntry) candidates[count++] = sibling;
  if (const SubjectLineRecord* line = model.GetSubjectLine(s.Line)) {
    for (int32_t room : RoomsMatchingLine(s.Line, *line)) {
      if (count >= CandidateRoomCapacity) break;
      candidates[count++] = room;
    }
  }

  const int32_t ownTeacher = MemberTeacher(s);
  const auto heldInRing = [&](int32_t room) {
    bool held = false;
    WalkRing(session, [&](int index) {
      const SessionRecord& m = model.Sessions[index];
      if (index == session || !IsRealSession(m)) return true;
      if (m.LayoutColumn == s.LayoutColumn && (m.ChosenRoom == room || m.RoomOverride == room) &&
          (ownTeacher == NoEntry || MemberTeacher(m) != ownTeacher)) {
        held = true;
      }
      if (m.Room == room) held = true;
      return !held;
    });
    return held;
  };
  const auto fullAtSomeCell = [&](int32_t room) {
    const int32_t* grid = GridOf(EntityTable::Rooms, room);
    const int capacity = std::min(RoomCapacityOverRun(model.Rooms[room].CUAD, start, s.Length), RoomLayerCount);
    if (capacity == 0) return true;
    for (int c = start; c < start + length; ++c) {
      if (c < 0 || c >= GridCells) continue;
      bool free = false;
      for (int layer = 0; layer < capacity && !free; ++layer) free = Occupant(grid + layer * GridCells, c) < 0;
      if (!free) return true;
    }
    return false;
  };

  const int32_t first = candidates[0];
  for (int i = 0; i < count; ++i) {
    const int32_t room = candidates[i];
    if (room < 0) continue;
    if (i > 0 && room == first) {
      candidates[i] = -1;
      continue;
    }
    if (heldInRing(room) || !GridOf(EntityTable::Rooms, room) || fullAtSomeCell(room)) candidates[i] = -1;
  }
  return count;
}

// --- Prohibited and unwanted cells ------------------------------------------------------------

namespace {

// The grid of an entity with its preference code written in (special codes
// included).
void EntityMask(const EntityRecord& entity, std::array<char, GridCells>& mask) {
  std::copy(std::begin(entity.CUAD), std::end(entity.CUAD), mask.begin());
  ExpandPreferenceCode(mask, entity.PREF, 1);
}

}  // namespace

int CheckCellPermission(const SessionRecord& s, int anchor) {
  TimetableModel& model = Model();
  const SubjectLineRecord* line = IsRealSession(s) ? model.GetSubjectLine(s.Line) : nullptr;
  if (!line) return 1;
  const MemberRun run = RunOf(s, anchor);

  struct Examined {
    const EntityRecord* entity;
    const int32_t* occupancy;
    std::array<char, GridCells> mask;
    int prohibited, missed, unwanted;
  };
  const std::pair<EntityTable, int32_t> entities[] = {{EntityTable::Groups, EffectiveGroup(s)},
                                                      {EntityTable::Teachers, EffectiveTeacher(s)},
                                                      {EntityTable::Rooms, EffectiveRoom(s)}};
  std::array<Examined, 3> examined{};
  const int codes[3][3] = {{-1, -10, -4}, {-2, -11, -5}, {-3, -12, -6}};
  for (int e = 0; e < 3; ++e) {
    examined[e].entity = EntityOf(entities[e].first, entities[e].second);
    if (!examined[e].entity) continue;
    examined[e].occupancy = model.Occupancy(entities[e].first, entities[e].second);
    EntityMask(*examined[e].entity, examined[e].mask);
    examined[e].prohibited = codes[e][0];
    examined[e].missed = codes[e][1];
    examined[e].unwanted = codes[e][2];
  }
  std::array<char, GridCells> lineMask;
  std::copy(std::begin(line->CUAD), std::end(line->CUAD), lineMask.begin());
  MergePreferenceCode(lineMask, line->PREF, 0);

  const int first = std::max(run.start, 0);
  const int end = std::min(run.start + run.length, WeekCellCount());
  for (int c = first; c < end; ++c) {
    for (const Examined& e : examined) {
      if (e.entity && e.mask[c] >= 'x') return e.prohibited;
    }
    if (lineMask[c] >= 'x') return -7;
  }
  for (int c = first; c < end; ++c) {
    for (const Examined& e : examined) {
      if (e.entity && PreferenceShortfallAt(e.occupancy, e.entity->PREF, c, 'p') > 0) return e.missed;
    }
    if (LinePreferenceShortfallAt(s, line->PREF, run.start, 'p') > 0) return -13;
  }
  for (int c = first; c < end; ++c) {
    for (const Examined& e : examined) {
      if (e.entity && e.mask[c] == 'p') return e.unwanted;
    }
    if (lineMask[c] == 'p') return -8;
  }
  return 1;
}

int CheckFreeTextCellPermission(int cell) {
  if (cell < 0 || cell >= GridCells) return 1;
  const std::pair<EntityTable, int32_t> entities[] = {{EntityTable::Groups, PlacingFreeText.GroupId},
                                                      {EntityTable::Teachers, PlacingFreeText.TeacherId},
                                                      {EntityTable::Rooms, PlacingFreeText.RoomId}};
  std::array<char, 3> codes{};
  for (int e = 0; e < 3; ++e) {
    const EntityRecord* entity = EntityOf(entities[e].first, entities[e].second);
    if (!entity) continue;
    std::array<char, GridCells> mask;
    EntityMask(*entity, mask);
    codes[e] = mask[cell];
  }
  for (int e = 0; e < 3; ++e) {
    if (codes[e] >= 'x') return -1 - e;
  }
  for (int e = 0; e < 3; ++e) {
    if (codes[e] == 'p') return -4 - e;
  }
  return 1;
}

void ClearCombinations(int mode) {
  TimetableModel& model = Model();
  const int first = mode == 1 ? WorkingCombination : 0;
  const int end = std::min(WorkingCombination + 1, static_cast<int>(model.Combinations.size()));
  for (int slot = first; slot < end; ++slot) {
    CombinationRecord& combination = model.Combinations[slot];
    for (MoveEntry& move : combination.Moves) move = MoveEntry{-1, -1, -1};
    combination.MoveCount = 0;
    std::fill(std::begin(combination.Criteria), std::end(combination.Criteria), 0.0f);
    combination.TotalValue = 0;
  }
  model.CombinationCount = 0;
}
