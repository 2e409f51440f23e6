#include "engine/search/displacement_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/memo_slots.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/search/feasibility_test.h"
#include "engine/search/placement_checks.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"
#include "engine/search/timetable_cost.h"

namespace {

// --- Nodes ---------------------------------------------------------------------

// Nodes come from chunks kept for the life of the program, so that the
// search allocates only when it holds more nodes than ever before.
struct NodePool {
  static constexpr int ChunkNodes = 64;
  std::vector<std::unique_ptr<SearchNode[]>> chunks;
  std::vector<SearchNode*> free;
  int inUse = 0;
  int limit = -1;

  bool Grow() {
    try {
      auto chunk = std::make_unique<SearchNode[]>(ChunkNodes);
      free.reserve(chunks.size() * ChunkNodes + ChunkNodes);
      chunks.reserve(chunks.size() + 1);
      for (int i = 0; i < ChunkNodes; ++i) free.push_back(&chunk[i]);
      chunks.push_back(std::move(chunk));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

NodePool& Pool() {
  static NodePool pool;
  return pool;
}

// --- The running search ---------------------------------------------------------

struct SearchScope {
  bool running = false;
  const SearchNode* root = nullptr;
  // The sessions of the root's rings, sorted: the root's rings stay the
  // same for the whole search, and every candidate's list is looked up in
  // them.
  std::vector<int32_t> rootSessions;
  int topDepth = 0;
  int level = 0;  // levels of the recursion under way: 1 while only the root's runs
  UndoLog log;
  // One candidate list per recursion level; a deque keeps each list in
  // place while deeper levels are added.
  std::deque<CandidateCellList> lists;
};

SearchScope& Scope() {
  static SearchScope scope;
  return scope;
}

int CandidateListBytes() {
  const GeneralParameters& week = Model().Parameters;
  return 4 * week.DaysPerWeek * week.HoursPerDay;
}

// Holds one recursion level: its candidate list and what the list counts in
// SearchMemoryUsed, given back however the level ends.
class LevelHold {
 public:
  LevelHold() : scope_(Scope()), bytes_(CandidateListBytes()) {
    if (static_cast<int>(scope_.lists.size()) <= scope_.level) scope_.lists.emplace_back();
    ++scope_.level;
    CurrentRun().SearchMemoryUsed += bytes_;
  }
  ~LevelHold() {
    CurrentRun().SearchMemoryUsed -= bytes_;
    --scope_.level;
  }
  LevelHold(const LevelHold&) = delete;
  LevelHold& operator=(const LevelHold&) = delete;

  CandidateCellList& List() { return scope_.lists[scope_.level - 1]; }

 private:
  SearchScope& scope_;
  int bytes_;
};

void SetSearchMark(int ring) {
  WalkRing(ring, [](int index) {
    SessionRecord& s = Model().Sessions[index];
    if (IsRealSession(s)) SetLogged(s.SessionFlags, static_cast<uint8_t>(s.SessionFlags | SessionSearchMark));
    return true;
  });
  // The marks decide which rings may move: what was worked out from the
  // grids without them no longer holds.
  SearchMarksChanged();
}

// Takes back every change made since the mark. The search logs every
// change it makes, so the grids are then as they stood at the mark, and so
// is their version: what was worked out from them then holds again.
void RollBackTo(SearchScope& scope, std::size_t mark, uint64_t version) {
  scope.log.RollBack(mark);
  OccupancyRestored(version);
}

bool IsPlaced(int ring) {
  const SessionRecord* s = Model().GetSession(ring);
  return s && s->PlacedCell != NotPlaced;
}

void TimetableChanged() { CurrentRunHost().TimetableChanged(); }

struct Levels {
  int weighting, alternation, contiguity, preference;
};

SearchResult SearchLevel(SearchNode* node, int depth, const Levels& levels);

// Whether a ring listed to move already stands in the search tree. A ring
// of the tree is out of the timetable, placed by the search and marked, or
// the root's own ring, which its caller may have left placed; any other
// placed ring without the mark need not be looked for.
bool ListsRingOnSearchPath(const DisplacementList& list) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const SearchScope& scope = Scope();
  const auto inRoot = [&scope](int session) {
    return std::binary_search(scope.rootSessions.begin(), scope.rootSessions.end(), session);
  };
  for (int k = 0; k < DisplacementListWatched && list[k] != -1; ++k) {
    const SessionRecord& s = sessions[list[k]];
    if (s.PlacedCell != NotPlaced && !(s.SessionFlags & SessionSearchMark) && !inRoot(list[k])) continue;
    if (FindRingOnSearchPath(scope.root, list[k])) return true;
  }
  return false;
}

// The sessions IsInRing finds in the ring of an entry of the root: the
// ring itself and the members a walk from it meets.
void CollectRootSessions(SearchScope& scope) {
  std::vector<int32_t>& found = scope.rootSessions;
  found.clear();
  for (const SearchEntry& entry : scope.root->Entries) {
    if (entry.Ring < 0) continue;
    found.push_back(entry.Ring);
    WalkRing(entry.Ring, [&](int index) {
      if (IsInRing(entry.Ring, index)) found.push_back(index);
      return true;
    });
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

// Tries the candidates of one entry until its ring has a place. False when
// they ran out, the run state changed, or memory ran out.
bool PlaceEntry(SearchNode* node, SearchEntry& entry, int depth, const Levels& levels, CandidateCellList& list) {
  SearchScope& scope = Scope();
  RunWorkingState& run = CurrentRun();
  TimetableModel& model = Model();
  const bool advanced = run.Parameters.AdvancedGeneration != 0;
  const bool recording = advanced && depth == scope.topDepth;

  // The last level places only a ring that displaces nothing, and until it
  // does the timetable stays as it is.
  std::optional<LastLevelTest> lastLevel;
  if (depth <= 0) {
    lastLevel.emplace(entry.Ring, levels.weighting, levels.alternation, levels.contiguity, levels.preference);
    // Where the hard rules refuse the ring at every cell the listing would
    // offer, their order does not matter: the level draws the listing's
    // random numbers and counts its tests without listing.
    const CandidateOffer offer = OfferCandidateCells(entry.Ring, entry.OldCell);
    if (lastLevel->RefusesEvery(offer.days)) {
      SkipRandom(offer.draws);
      CurrentRunHost().PollTests(offer.count);
      return false;
    }
  }

  const int count = ListCandidateCells(entry.Ring, list);
  // A listing offers each cell once at most: the ring's old cell, when
  // offered, is the one candidate passed over.
  if (entry.OldCell != -1) {
    if (int32_t* old = std::find(list.begin(), list.begin() + count, entry.OldCell); old != list.begin() + count) {
      *old = -1;
    }
  }
  for (int k = 0; k < count; ++k) {
    if (run.State != RunState::RunGoing) return false;
    if (advanced && model.CombinationCount >= CombinationCapacity) return false;
    const int cell = list[k];
    if (cell == -1) continue;

    DisplacementList blockers;
    int r = RingRefused;
    if (lastLevel) {
      if (lastLevel->Fits(cell, blockers)) r = 0;
    } else {
      r = TestRingAtCell(entry.Ring, cell, levels.weighting, levels.alternation, levels.contiguity, levels.preference,
                         blockers);
      if (r >= 1 && r <= 10 && ListsRingOnSearchPath(blockers)) r = RingRefused;
    }
    if (r == RingRefused || (r > 0 && depth <= 0)) continue;

    const std::size_t mark = scope.log.Mark();
    const uint64_t version = OccupancyVersion(EntityTable::Groups, 0);
    if (r == 0) {
      PlaceRing(entry.Ring, cell);
      if (!IsPlaced(entry.Ring)) {
        RollBackTo(scope, mark, version);
        continue;
      }
      TimetableChanged();
      entry.NewCell = cell;
      if (!recording) {
        SetSearchMark(entry.Ring);
        return true;
      }
      RecordCombination(node);
      RollBackTo(scope, mark, version);
      entry.NewCell = -1;
      TimetableChanged();
      continue;
    }

    // Displace the rings in the way and look for new places for them.
    SearchNode* child = NewSearchNode();
    if (!child) {
      CurrentRunHost().OutOfMemory("EN RECURRE 2");
      run.State = RunState::RunSkipSession;
      run.RunWalkIndex = SearchAbortIndex;
      return false;
    }
    entry.Child = child;
    for (int i = 0; i < SearchNodeEntries; ++i) {
      SearchEntry& displaced = child->Entries[i];
      displaced.Ring = blockers[i];
      displaced.Parent = node;
      if (displaced.Ring < 0) continue;
      displaced.OldCell = RingCell(model.Sessions[displaced.Ring]);
      RemoveRing(displaced.Ring);
    }
    TimetableChanged();
    PlaceRing(entry.Ring, cell);
    SearchResult result = SearchResult::NotPlaced;
    if (IsPlaced(entry.Ring)) {
      SetSearchMark(entry.Ring);
      entry.NewCell = cell;
      TimetableChanged();
      result = SearchLevel(child, depth - 1, levels);
      if (result == SearchResult::Placed && recording) {
        RecordCombination(node);
        result = SearchResult::NotPlaced;
      }
    }
    if (result == SearchResult::Placed) return true;

    // The displaced rings found no places: everything this candidate did
    // is taken back and the entry goes on with its next candidate. A later
    // candidate that succeeds makes the entry, and so the node, succeed;
    // the failed try leaves nothing behind that could count against it.
    RollBackTo(scope, mark, version);
    TimetableChanged();
    FreeSearchNode(child);
    entry.Child = nullptr;
    entry.NewCell = -1;
  }
  return false;
}

SearchResult SearchLevel(SearchNode* node, int depth, const Levels& levels) {
  RunWorkingState& run = CurrentRun();
  if (run.State == RunState::RunStopped && run.RunWalkIndex != SearchAbortIndex) run.RunWalkIndex = SearchAbortIndex;
  LevelHold hold;

  // Once one ring of a node fails, the later rings are not tried.
  bool placed = true;
  for (SearchEntry& entry : node->Entries) {
    if (entry.Ring < 0) continue;
    if (!PlaceEntry(node, entry, depth, levels, hold.List())) {
      placed = false;
      break;
    }
  }
  if (placed) return SearchResult::Placed;
  return run.State != RunState::RunGoing ? SearchResult::Aborted : SearchResult::NotPlaced;
}

// Whether every real member of the ring fits in a day from a position:
// the most cells any member needs from the ring's start.
int CellsNeededInDay(int session) {
  const int unit = TimeUnitCells();
  int needed = 0;
  WalkRing(session, [&](int index) {
    const SessionRecord& m = Model().Sessions[index];
    if (!IsRealSession(m)) return true;
    needed = std::max(needed, m.BlockLink == NoEntry ? int{m.Length} : (m.BlockCount + m.ConnectionOffset) * unit);
    return true;
  });
  return needed;
}

// The codes a candidate listing offers, in the order of its passes.
constexpr std::array<char, 6> kOfferedCodes = {'o', '.', 'a', 'd', 'p', 'x'};

constexpr int OfferedCodeIndex(char code) {
  for (std::size_t k = 0; k < kOfferedCodes.size(); ++k) {
    if (kOfferedCodes[k] == code) return static_cast<int>(k);
  }
  return -1;
}

// Where in each day a line's sessions may start, in both merges of its
// mask, by the code the listing offers them under: bit p of a day's entry
// for position p. The same for every listing of the line while the memos
// are in force.
struct CandidateMask {
  std::array<std::array<uint64_t, kOfferedCodes.size()>, 7> positions;
};

const CandidateMask& LineCandidateMask(int32_t lineIndex, const SubjectLineRecord& line) {
  static MemoSlots<CandidateMask> memo;
  static CandidateMask scratch;
  return memo.Get(
      lineIndex,
      [&](CandidateMask& mask) {
        std::array<char, GridCells> cells;
        cells.fill('.');
        BuildLineCellMask(line, cells, 0);
        BuildLineCellMask(line, cells, 1);
        for (auto& day : mask.positions) day.fill(0);
        const int cellsPerDay = CellsPerDay();
        const int days = std::clamp<int>(Model().Parameters.DaysPerWeek, 0, 7);
        for (int d = 0; d < days; ++d) {
          for (int p = 0; p < cellsPerDay; ++p) {
            const int code = OfferedCodeIndex(cells[d * cellsPerDay + p]);
            if (code >= 0) mask.positions[d][code] |= uint64_t{1} << p;
          }
        }
      },
      scratch);
}

// Positions from .. to - 1 of a day as bits; none when to <= from.
uint64_t PositionBits(int from, int to) {
  if (to <= from) return 0;
  const uint64_t below = to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
  return from <= 0 ? below : below & ~((uint64_t{1} << from) - 1);
}

}  // namespace

// --- Nodes -------------------------------------------------------------------------

SearchNode* NewSearchNode() {
  NodePool& pool = Pool();
  if (pool.limit >= 0 && pool.inUse >= pool.limit) return nullptr;
  if (pool.free.empty() && !pool.Grow()) return nullptr;
  SearchNode* node = pool.free.back();
  pool.free.pop_back();
  *node = SearchNode{};
  ++pool.inUse;
  CurrentRun().SearchMemoryUsed += SearchNodeBytes;
  return node;
}

void FreeSearchNode(SearchNode* node) {
  if (!node) return;
  for (SearchEntry& entry : node->Entries) {
    if (!entry.Child) continue;
    FreeSearchNode(entry.Child);
    entry.Child = nullptr;
  }
  NodePool& pool = Pool();
  pool.free.push_back(node);
  --pool.inUse;
  CurrentRun().SearchMemoryUsed -= SearchNodeBytes;
}

void LimitSearchNodes(int count) { Pool().limit = count; }

// --- The search ----------------------------------------------------------------------

SearchResult SearchDisplacements(SearchNode* node, int depth, int weightingLevel, int alternationLevel,
                                 int contiguityLevel, int preferenceLevel) {
  if (!node) return SearchResult::NotPlaced;
  const Levels levels{weightingLevel, alternationLevel, contiguityLevel, preferenceLevel};
  SearchScope& scope = Scope();
  if (scope.running) return SearchLevel(node, depth, levels);

  // The outermost call: the changes of the whole search go to its log.
  MemoScope memos;
  scope.running = true;
  scope.root = node;
  scope.topDepth = depth;
  scope.log.Clear();
  const uint64_t version = OccupancyVersion(EntityTable::Groups, 0);
  CheckWhereSessionsStand();
  UndoLog* outerLog = ActiveUndoLog();
  SetActiveUndoLog(&scope.log);
  SearchResult result = SearchResult::Aborted;
  try {
    SearchLineSessions().Use();
    CollectRootSessions(scope);
    result = SearchLevel(node, depth, levels);
  } catch (const std::bad_alloc&) {
    // Memory ran out while a change was logged: the log still holds every
    // change made, so the search is taken back whole below.
    for (SearchEntry& entry : node->Entries) {
      FreeSearchNode(entry.Child);
      entry.Child = nullptr;
      entry.NewCell = -1;
    }
    CurrentRunHost().OutOfMemory("EN RECURRE 2");
    RunWorkingState& run = CurrentRun();
    run.State = RunState::RunSkipSession;
    run.RunWalkIndex = SearchAbortIndex;
  }
  if (result != SearchResult::Placed) {
    RollBackTo(scope, 0, version);
    TimetableChanged();
  }
  RunWorkingState& run = CurrentRun();
  if (run.State == RunState::RunStopped) run.RunWalkIndex = SearchAbortIndex;
  scope.log.Clear();
  SetActiveUndoLog(outerLog);
  SearchLineSessions().Drop();
  scope.root = nullptr;
  scope.running = false;
  return result;
}

bool FindRingOnSearchPath(const SearchNode* node, int session) {
  if (!node || session == -1) return false;
  for (const SearchEntry& entry : node->Entries) {
    if (entry.Ring >= 0 && IsInRing(entry.Ring, session)) return true;
    if (FindRingOnSearchPath(entry.Child, session)) return true;
  }
  return false;
}

// --- Candidate cells --------------------------------------------------------------------

namespace {

// The cells from first to end - 1 that hold something (not below 0): a
// plain count, which the compiler does several cells at a time, for every
// listing counts a whole week.
int TakenCells(const int32_t* grid, int first, int end) {
  int taken = 0;
  for (int c = first; c < end; ++c) taken += grid[c] >= 0 ? 1 : 0;
  return taken;
}

}  // namespace

namespace {

// The grid of the teacher whose days FindLeastLoadedDay weighs; none
// without a teacher.
const int32_t* LoadedTeacherGrid(const SessionRecord& session) {
  int32_t teacher = NoEntry;
  for (int32_t candidate : {session.TeacherOverride, session.Teacher, session.ChosenTeacher}) {
    if (candidate < ToBeChosen) {
      teacher = candidate;
      break;
    }
  }
  return teacher == NoEntry ? nullptr : Model().Occupancy(EntityTable::Teachers, teacher);
}

}  // namespace

int FindLeastLoadedDay(const SessionRecord& session) {
  const int32_t* grid = LoadedTeacherGrid(session);
  if (!grid) return 0;
  const int days = std::clamp<int>(Model().Parameters.DaysPerWeek, 0, 7);
  const int cellsPerDay = CellsPerDay();
  std::array<int, 7> load{};
  for (int d = 0; d < days; ++d) {
    const int first = d * cellsPerDay;
    const int end = std::min(first + cellsPerDay, GridCells);
    load[d] = TakenCells(grid, first, end);
  }
  const int first = RandomBelow(days);
  // A completely full day is never chosen over the first one.
  int best = first;
  int least = cellsPerDay;
  for (int i = 0; i < days; ++i) {
    const int day = (first + i) % days;
    if (load[day] < least) {
      least = load[day];
      best = day;
    }
  }
  return best;
}

namespace {

// What a listing of a session offers whatever the random draws: the line's
// start positions, the week, and the positions on the step from which the
// ring ends in the day.
struct ListingShape {
  const SessionRecord* session = nullptr;
  const CandidateMask* candidates = nullptr;
  int days = 0;
  int cellsPerDay = 0;
  int unit = 0;
  uint64_t onStep = 0;
  uint64_t ending = 0;
};

// False for a session that lists nothing, and draws nothing.
bool ShapeOfListing(int session, ListingShape& shape) {
  TimetableModel& model = Model();
  const SessionRecord* s = model.GetSession(session);
  const SubjectLineRecord* line = s && IsRealSession(*s) ? model.GetSubjectLine(s->Line) : nullptr;
  if (!line) return false;
  shape.session = s;
  shape.candidates = &LineCandidateMask(s->Line, *line);
  const GeneralParameters& week = model.Parameters;
  shape.days = std::clamp<int>(week.DaysPerWeek, 0, 7);
  shape.cellsPerDay = CellsPerDay();
  if (shape.days == 0 || shape.cellsPerDay == 0) return false;
  shape.unit = TimeUnitCells();
  const int length = RunLength(*s);
  const int step = !week.HalfHourMode ? 2 : week.AllowMidHourSessions ? 1 : length % 2 == 0 ? 2 : 1;
  shape.onStep = step == 1 ? ~uint64_t{0} : 0x5555555555555555u;
  shape.ending = PositionBits(0, shape.cellsPerDay - CellsNeededInDay(session) + 1);
  return true;
}

constexpr int kRequired = OfferedCodeIndex('o');
constexpr int kFree = OfferedCodeIndex('.');
constexpr int kEarly = OfferedCodeIndex('a');
constexpr int kLate = OfferedCodeIndex('d');
constexpr int kAvoided = OfferedCodeIndex('p');
constexpr int kProhibited = OfferedCodeIndex('x');

// The positions a day's passes list; the late ones only from where a time
// unit still fits.
uint64_t OfferedPositions(const ListingShape& shape, int day) {
  const std::array<uint64_t, kOfferedCodes.size()>& codes = shape.candidates->positions[day];
  const uint64_t anyCode = codes[kRequired] | codes[kFree] | codes[kEarly] | codes[kAvoided] | codes[kProhibited];
  const uint64_t late = codes[kLate] & PositionBits(0, shape.cellsPerDay - shape.unit + 1);
  return (anyCode | late) & shape.onStep & shape.ending;
}

// The cells a listing of a session offers, by day, and their number: the
// same for every listing of it while the memos are in force.
struct OfferedCells {
  bool listed = false;
  int days = 0;
  int cellsPerDay = 0;
  CandidateDayBits bits{};
  int count = 0;
};

const OfferedCells& OfferedCellsOf(int session) {
  static MemoSlots<OfferedCells> memo;
  static OfferedCells scratch;
  return memo.Get(
      session,
      [&](OfferedCells& offered) {
        offered = OfferedCells{};
        ListingShape shape;
        if (!ShapeOfListing(session, shape)) return;
        offered.listed = true;
        offered.days = shape.days;
        offered.cellsPerDay = shape.cellsPerDay;
        for (int d = 0; d < shape.days; ++d) {
          offered.bits[d] = OfferedPositions(shape, d);
          offered.count += std::popcount(offered.bits[d]);
        }
      },
      scratch);
}

}  // namespace

CandidateOffer OfferCandidateCells(int session, int excluded) {
  CandidateOffer offer;
  const OfferedCells& offered = OfferedCellsOf(session);
  if (!offered.listed) return offer;
  offer.days = offered.bits;
  offer.count = offered.count;
  if (excluded >= 0 && excluded < offered.days * offered.cellsPerDay) {
    const uint64_t bit = uint64_t{1} << (excluded % offered.cellsPerDay);
    uint64_t& day = offer.days[excluded / offered.cellsPerDay];
    if (day & bit) {
      day &= ~bit;
      --offer.count;
    }
  }
  // Every day is visited once, and a day's random start drawn at each
  // visit: a week of an even number of days is gone through twice.
  offer.draws = (LoadedTeacherGrid(Model().Sessions[session]) ? 1 : 0) + (offered.days % 2 == 0 ? 2 : 1) * offered.days;
  return offer;
}

int ListCandidateCells(int session, CandidateCellList& list) {
  // Only the entries up to the -1 after the last are read.
  list[0] = -1;
  ListingShape shape;
  if (!ShapeOfListing(session, shape)) return 0;
  TimetableModel& model = Model();
  const SessionRecord* s = shape.session;
  const CandidateMask& candidates = *shape.candidates;
  const int days = shape.days;
  const int cellsPerDay = shape.cellsPerDay;
  // Subjects that fill every second day start on the first day.
  int startDay = FindLeastLoadedDay(*s);
  const SubjectLineDerivedRecord* derived = model.GetSubjectLineDerived(s->Line);
  const int weekly = derived ? derived->WeeklySessions : 0;
  if ((days == 3 && weekly == 2) || (days == 5 && weekly == 3) || (days == 7 && weekly == 4)) startDay = 0;

  const int unit = shape.unit;
  const uint64_t onStep = shape.onStep;
  const uint64_t ending = shape.ending;

  // A day's passes offer the positions on the step from its start, those of
  // a code in its pass, and list those from which the ring ends in the day.
  int count = 0;
  const auto upwards = [&](int dayStart, uint64_t positions) {
    for (uint64_t bits = positions & ending; bits != 0; bits &= bits - 1) {
      list[count++] = dayStart + std::countr_zero(bits);
    }
  };
  // A day visited again (in a week of an even number of days) has offered
  // every cell on the step already, and only draws its random start again.
  std::array<bool, 7> visited{};
  const auto visit = [&](int day) {
    if (visited[day]) {
      (void)RandomBelow(cellsPerDay);
      return;
    }
    visited[day] = true;
    const std::array<uint64_t, kOfferedCodes.size()>& codes = candidates.positions[day];
    const int dayStart = day * cellsPerDay;
    upwards(dayStart, codes[kRequired] & onStep);
    // The free cells from a random even position on, round the day.
    int from = RandomBelow(cellsPerDay);
    from -= from % 2;
    const uint64_t free = codes[kFree] & onStep;
    upwards(dayStart, free & ~PositionBits(0, from));
    upwards(dayStart, free & PositionBits(0, from));
    upwards(dayStart, codes[kEarly] & onStep);
    // Downwards from the last start a time unit allows.
    for (uint64_t bits = codes[kLate] & onStep & PositionBits(0, cellsPerDay - unit + 1) & ending; bits != 0;
         bits &= ~(uint64_t{1} << (63 - std::countl_zero(bits)))) {
      list[count++] = dayStart + 63 - std::countl_zero(bits);
    }
    upwards(dayStart, codes[kAvoided] & onStep);
    upwards(dayStart, codes[kProhibited] & onStep);
  };
  // Every second day from the start day; with an even number of days a
  // second pass takes the days the first one missed.
  for (int k = startDay; k < 2 * days + startDay; k += 2) visit(k % days);
  if (days % 2 == 0) {
    for (int k = startDay + 1; k < 2 * days + startDay + 1; k += 2) visit(k % days);
  }
  list[count] = -1;
  return count;
}
