#include "engine/search/ring_scheduling.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/flexible_arrangement.h"
#include "engine/search/feasibility_test.h"
#include "engine/search/placement_checks.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"
#include "engine/search/timetable_cost.h"

namespace {

const MessageKey SNoPuedoColoc("SNoPuedoColoc", "*\n* NO PUEDO COLOCAR *\n* ");
const MessageKey SNoPuedoMover("SNoPuedoMover", "*\n* NO PUEDO MOVER *\n* ");
const MessageKey SParadoUsuario("SParadoUsuario", "*\n* PARADO POR EL USUARIO *\n* ");

// The banner of the key's text, the session's description and its close.
std::string RingBanner(const MessageKey& key, int session) {
  LookupMessage(key, MessageBuffer);
  std::string banner = MessageBuffer;
  if (const SessionRecord* s = Model().GetSession(session)) banner += " " + DescribeSession(*s);
  banner += " *\n*";
  return banner;
}

bool IsEditedMode() {
  const std::string& mode = CurrentRun().RunMode;
  return mode == PonerEditada || mode == MoverEditada;
}

// Steps through every real member of the session's ring.
template <typename Visit>
void ForEachRealMember(int session, Visit&& visit) {
  WalkRing(session, [&](int index) {
    SessionRecord& m = Model().Sessions[index];
    if (IsRealSession(m)) visit(m);
    return true;
  });
}

// The ring the user placed by hand stands as a ring the search has placed:
// no try displaces it (RunWorkingState::HandPlacedRing).
void HoldHandPlacedRing() {
  const int held = CurrentRun().HandPlacedRing;
  const SessionRecord* s = Model().GetSession(held);
  if (!s || held > LastReadableSession() || s->PlacedCell == NotPlaced) return;
  ForEachRealMember(held, [](SessionRecord& m) { m.SessionFlags |= SessionSearchMark; });
}

// The start of one search try: no session carries the search mark but the
// ring held where the user placed it, room cells that a removal left below FreeCell read free, and a root node holds
// the ring. None after the low-memory report, with the run stopped. A try
// that does not place its ring takes back every change it made, marks
// included, so only the first try of a ring has anything to clear: the
// later ones (`cleared`) find the table as the first one left it.
SearchNode* StartSearchTry(int session, int avoid, bool cleared) {
  TimetableModel& model = Model();
  if (!cleared) {
    // Neither the marks nor the room cells below FreeCell change which
    // cells hold a session.
    SearchMarksChanged();
    const int last = LastReadableSession();
    for (int i = 0; i <= last; ++i) model.Sessions[i].SessionFlags &= ~SessionSearchMark;
    HoldHandPlacedRing();
    const int cells = std::min(model.Parameters.DaysPerWeek * CellsPerDay(), GridCells);
    // Below FreeCell reads free: with FreeCell the highest value below 0,
    // that is the larger of the two, which a run of cells takes at once.
    static_assert(FreeCell == -1);
    const auto readFree = [](int32_t& held) { held = std::max(held, FreeCell); };
    for (int r = 0; r < model.RoomCount; ++r) {
      if (model.GetEntity(EntityTable::Rooms, r)->ID == NoEntry) continue;
      int32_t* layer = model.Occupancy(EntityTable::Rooms, r);
      int c = 0;
      for (; c + 8 <= cells; c += 8) {
        for (int k = 0; k < 8; ++k) readFree(layer[c + k]);
      }
      for (; c < cells; ++c) readFree(layer[c]);
    }
  }
  SearchNode* node = NewSearchNode();
  if (!node) {
    CurrentRunHost().OutOfMemory("EN COLOCA 2");
    RunWorkingState& run = CurrentRun();
    run.State = RunState::RunStopped;
    run.RunWalkIndex = SearchAbortIndex;
    return nullptr;
  }
  node->Entries[0].Ring = FindRingHead(session);
  node->Entries[0].OldCell = avoid;
  return node;
}

// One search from a fresh root at the levels and depth; `cleared` when an
// earlier try of the same ring, which placed nothing, has cleared the marks.
SearchResult SearchFromRoot(int session, int avoid, int depth, int weighting, int alternation, int contiguity,
                            int preference, bool cleared) {
  SearchNode* node = StartSearchTry(session, avoid, cleared);
  if (!node) return SearchResult::Aborted;
  const SearchResult result = SearchDisplacements(node, depth, weighting, alternation, contiguity, preference);
  FreeSearchNode(node);
  return result;
}

// A search that gave up because the run was stopped, or memory ran out,
// from inside (the later tries would fail at once); a skip asked for by the
// user or the time limit leaves RunWalkIndex as it was.
bool StoppedFromInside(SearchResult result) {
  return result == SearchResult::Aborted && CurrentRun().RunWalkIndex == SearchAbortIndex;
}

bool HasFlexibleConnection(int session) {
  const SessionRecord* head = Model().GetSession(FindRingHead(session));
  return head && head->FlexibleConnection != NoEntry;
}

// Whether a real member of the ring still has its "*" teacher to choose.
bool HasWildcardToChoose(int session) {
  bool toChoose = false;
  ForEachRealMember(session, [&](const SessionRecord& m) {
    toChoose |= m.TeacherOverride > LastOverrideValue && m.Teacher == ToBeChosen && m.ChosenTeacher == NoEntry;
  });
  return toChoose;
}

// Gives back the choices of the "*" members of the ring: each member lowers
// the counter of the first slot of its teachers'-subject row that holds its
// chosen teacher and has counted a choice.
void GiveBackWildcardChoices(int session) {
  TimetableModel& model = Model();
  ForEachRealMember(session, [&](const SessionRecord& m) {
    if (m.Teacher != ToBeChosen || m.TeacherSubject < 0 || m.TeacherSubject >= TeacherSubjectCapacity) return;
    TeacherSubjectRecord& row = model.TeacherSubjects[m.TeacherSubject];
    for (int k = 0; k < 10; ++k) {
      if (row.TeacherIndexes[k] != NoEntry && row.TeacherIndexes[k] == m.ChosenTeacher && row.ChoiceCounters[k] > 0) {
        --row.ChoiceCounters[k];
        break;
      }
    }
  });
}

// The placed ring with the lowest index that is alike to the session's;
// -1 when none.
int FindPlacedAlikeRing(int session) {
  const TimetableModel& model = Model();
  for (int j = 0; j <= LastReadableSession(); ++j) {
    if (model.Sessions[j].PlacedCell != NotPlaced && RingsAreAlike(session, j)) return j;
  }
  return -1;
}

// The unplaced sessions of every "*" line of the ring take the teacher that
// the alike ring placed at `placed` was given.
void TakeTeachersOfPlacedRing(int placed) {
  TimetableModel& model = Model();
  ForEachRealMember(placed, [&](const SessionRecord& m) {
    if (m.Teacher != ToBeChosen || m.ChosenTeacher >= ToBeChosen) return;
    for (int i = 0; i <= LastReadableSession(); ++i) {
      SessionRecord& other = model.Sessions[i];
      if (other.Line == m.Line && other.PlacedCell == NotPlaced) other.ChosenTeacher = m.ChosenTeacher;
    }
  });
}

// How a scheduling attempt ended.
enum class Attempt { Done, RetryArrangement };

// Searches the ring; on failure tries other arrangements of its flexible
// connection, else stops the run.
Attempt SearchOrRetry(int session, int avoid, SearchResult& result) {
  result = SearchRingPlacement(session, avoid);
  if (result != SearchResult::NotPlaced) return Attempt::Done;
  if (RetryFlexibleArrangement(session)) return Attempt::RetryArrangement;
  CurrentRun().State = RunState::RunStopped;
  return Attempt::Done;
}

// The first ring of a "*" line to be placed chooses the line's teacher and
// places the following rings of the line at once with it; when the first
// attempt fails the choices are given back and chosen again once. The
// session becomes the ring to retry when a flexible rearrangement asks for
// it.
Attempt RunWildcardChain(int& session, int avoid, SearchResult& result) {
  RunWorkingState& run = CurrentRun();
  const TimetableModel& model = Model();
  const int origin = session;
  const int32_t line = model.Sessions[origin].Line;
  std::vector<int> chain;  // the rings placed so far, highest first
  for (bool second = false;; second = true) {
    chain.clear();
    ChooseWildcardTeachers(session, 0);
    int s = session;
    for (;;) {
      CurrentRunHost().ShowRunProgress(s);
      result = SearchRingPlacement(s, avoid);
      if (result == SearchResult::Aborted) {
        // A stop or a lack of memory: the rings placed so far stay, and the
        // loop deals with the stop.
        return Attempt::Done;
      }
      if (result == SearchResult::NotPlaced) {
        if (!second) {
          GiveBackWildcardChoices(s);
          for (int placed : chain) RemoveRing(placed);
          CurrentRunHost().TimetableChanged();
          break;
        }
        if (RetryFlexibleArrangement(s)) {
          session = s;
          return Attempt::RetryArrangement;
        }
        run.State = RunState::RunStopped;
        run.RunWalkIndex = s;
        return Attempt::Done;
      }
      chain.push_back(s);
      s = PrevRingIndex(s);
      if (s < 0) break;
      const SessionRecord& next = model.Sessions[s];
      bool goesOn = false;
      if (next.FlexibleConnection == NoEntry) {
        ForEachRealMember(s, [&](const SessionRecord& m) { goesOn |= m.Line == line; });
        goesOn = goesOn && s > 0;
      } else {
        goesOn = RingsAreAlike(s, origin) != 0;
      }
      if (!goesOn) break;
    }
    if (result == SearchResult::Placed) {
      // The loop steps on with PrevRingIndex from here, which brings it to
      // the first ring the chain did not place (s), passing over at most the
      // last ring placed.
      run.RunWalkIndex = IndexAfterRing(s);
      return Attempt::Done;
    }
    session = origin;
  }
}

// Other arrangements of a flexible connection a ring tries before it fails:
// an odometer over many levels and columns has far more of them than a run
// can afford to search.
constexpr int MaxArrangementRetries = 6;

// The ring's wildcard teacher chooser, a flexible retry or a plain search,
// until the ring is placed or has failed.
SearchResult PlaceRingOfPlacingRun(int session, int avoid) {
  FlexibleArrangementCounters.fill(0);
  SearchResult result = SearchResult::NotPlaced;
  for (int retries = 0;; ++retries) {
    CurrentRunHost().ShowRunControls(RunControls::Running);
    Attempt attempt;
    if (!HasWildcardToChoose(session)) {
      attempt = SearchOrRetry(session, avoid, result);
    } else if (const int placed = FindPlacedAlikeRing(session); placed >= 0) {
      TakeTeachersOfPlacedRing(placed);
      attempt = SearchOrRetry(session, avoid, result);
    } else {
      attempt = RunWildcardChain(session, avoid, result);
    }
    if (attempt == Attempt::Done) return result;
    if (retries == MaxArrangementRetries) {
      CurrentRun().State = RunState::RunStopped;
      return SearchResult::NotPlaced;
    }
  }
}

// Applies a combination the search recorded and took back. A combination
// keeps cells only: the rooms chosen among alternatives are chosen again
// for each ring at its new cell, as the search chose them. False, with the
// timetable as before, when a ring of the combination no longer goes where
// the combination puts it.
bool ApplyCombinationAgain(int slot) {
  TimetableModel& model = Model();
  UndoLog log;
  UndoLog* outerLog = ActiveUndoLog();
  SetActiveUndoLog(&log);
  bool whole = true;
  try {
    ApplyCombination(slot, [&](int ring, int cell) {
      WalkRing(ring, [&](int index) {
        SessionRecord& m = model.Sessions[index];
        if (IsRealSession(m) && m.Room == ToBeChosen) SetLogged(m.ChosenRoom, NoEntry);
        return true;
      });
      DisplacementList list;
      ClearDisplacementList(list);
      whole = whole && TestRingAtCell(ring, cell, 0, 0, 0, 0, list) == 0;
    });
  } catch (const std::bad_alloc&) {
    whole = false;
  }
  const CombinationRecord& combination = model.Combinations[slot];
  for (int n = 0; n < std::clamp<int>(combination.MoveCount, 0, MovesPerCombination) && whole; ++n) {
    const MoveEntry& move = combination.Moves[n];
    if (move.Session >= 0 && move.NewCell >= 0) whole = RingCell(model.Sessions[move.Session]) == move.NewCell;
  }
  if (!whole) log.RollBack(0);
  SetActiveUndoLog(outerLog);
  return whole;
}

// Keeps the ring's clock running for the life of the object.
class RingClock {
 public:
  RingClock() {
    RunWorkingState& run = CurrentRun();
    run.RingClockStart = CurrentRunHost().NowSeconds();
    run.RingClockRunning = true;
  }
  ~RingClock() { StopRingClock(CurrentRunHost().NowSeconds()); }
  RingClock(const RingClock&) = delete;
  RingClock& operator=(const RingClock&) = delete;
};

}  // namespace

int ScheduleRing(int session, int avoid) {
  RingClock clock;
  // No session changes its ring or its line while a ring is scheduled,
  // except by a rearrangement, which says so.
  MemoScope memos;
  CurrentRunHost().ReadGenerationParameters();
  RunWorkingState& run = CurrentRun();
  if (!Model().GetSession(session) || session > LastReadableSession()) return 0;
  ForEachRealMember(session, [&](SessionRecord& m) {
    m.ChosenRoom = NoEntry;
    if (run.RunPlacing == 1) m.ChosenTeacher = NoEntry;
  });

  if (run.RunPlacing != 1) {
    const SearchResult result = SearchRingPlacement(session, avoid);
    if (result == SearchResult::NotPlaced) run.State = RunState::RunStopped;
    return result == SearchResult::Placed ? 1 : 0;
  }
  return PlaceRingOfPlacingRun(session, avoid) == SearchResult::Placed ? 1 : 0;
}

SearchResult SearchRingPlacement(int session, int avoid) {
  RunWorkingState& run = CurrentRun();
  const SearchResult result =
      run.Parameters.AdvancedGeneration ? SearchRingAdvanced(session, avoid) : SearchRingNormal(session, avoid);
  // Memory ran out deep in the search: this ring is given up, and the walk
  // goes on with the rings below it rather than ending here.
  if (run.State == RunState::RunSkipSession && run.RunWalkIndex == SearchAbortIndex) run.RunWalkIndex = session;
  return result;
}

SearchResult SearchRingNormal(int session, int avoid) {
  RunWorkingState& run = CurrentRun();
  RunHost& host = CurrentRunHost();
  const GenerationParameters p = run.Parameters;
  bool cleared = false;
  for (int w = p.WeightingStart; w >= p.WeightingFloor; --w) {
    for (int a = p.AlternationStart; a >= p.AlternationFloor; --a) {
      for (int c = p.ContiguityStart; c >= p.ContiguityFloor; --c) {
        for (int pr = p.PreferenceStart; pr >= p.PreferenceFloor; --pr) {
          for (int minimum = p.TeacherMinimumOn; minimum >= 0; --minimum) {
            run.TeacherMinimumLevel = static_cast<int8_t>(minimum);
            for (int depth = 0; depth < p.Power; ++depth) {
              host.ShowSearchTry(SearchTry{depth, false, w != 0, a != 0, c != 0, pr != 0, p.ProhibitionsOn != 0});
              const SearchResult result = SearchFromRoot(session, avoid, depth, w, a, c, pr, cleared);
              if (result == SearchResult::Placed || StoppedFromInside(result)) return result;
              cleared = true;
            }
          }
        }
      }
    }
  }
  return SearchResult::NotPlaced;
}

SearchResult SearchRingAdvanced(int session, int avoid) {
  RunWorkingState& run = CurrentRun();
  RunHost& host = CurrentRunHost();
  TimetableModel& model = Model();
  ComputeTimetableCost();
  ClearCombinations(0);
  run.Parameters.AlternationStart = run.Parameters.AlternationFloor = 0;
  run.TeacherMinimumLevel = 0;
  bool stopped = false;
  for (int depth = 0; depth < run.Parameters.Power; ++depth) {
    host.ShowSearchTry(SearchTry{depth, true});
    // Advanced tries record their combinations and take every change back.
    const SearchResult result = SearchFromRoot(session, avoid, depth, 0, 0, 0, 0, depth > 0);
    stopped |= StoppedFromInside(result);
  }

  const bool flexible = HasFlexibleConnection(session);
  const int count = model.CombinationCount;
  if (count == 0) {
    if (!flexible) host.ShowRunControls(RunControls::Start);
    return stopped ? SearchResult::Aborted : SearchResult::NotPlaced;
  }
  ShellSort(count, CompareCombinationValues, SwapCombinations);

  int slot = 0;
  if (run.Parameters.ShowChanges) {
    const int choice = host.ChooseProposal();
    if (choice == 3) {  // "&Alto"
      StopRun();
      return SearchResult::Aborted;
    }
    if (choice == 2 || -choice >= count || choice > 0) {  // "&No poner"
      if (IsEditedMode()) CloseRunWindow(false);
      return SearchResult::NotPlaced;
    }
    slot = -choice;
  }
  if (!ApplyCombinationAgain(slot)) {
    if (IsEditedMode()) CloseRunWindow(false);
    return SearchResult::NotPlaced;
  }
  host.TimetableChanged();
  if (run.Parameters.ShowChanges) {
    // The edited session's run ends with the proposal the user chose.
    if (IsEditedMode()) {
      CloseRunWindow(false);
      return SearchResult::Placed;
    }
    if (run.State == RunState::RunStopped) run.State = RunState::RunProposalStop;
  }
  if (!flexible) host.ShowRunControls(RunControls::Running);
  return SearchResult::Placed;
}

void ReportRingFailure(int session) {
  if (session < 0) return;
  RunWorkingState& run = CurrentRun();
  RunHost& host = CurrentRunHost();
  if (run.ReviewPass != 0) {
    host.RingFailed(session, "");
    return;
  }
  run.StopMoment = host.NowSeconds();
  host.RingFailed(session, RingBanner(run.RunPlacing == 1 ? SNoPuedoColoc : SNoPuedoMover, session));
  host.ShowRunControls(RunControls::Start);
}

void ReportUserStop(int session) {
  RunHost& host = CurrentRunHost();
  host.RunStoppedByUser(RingBanner(SParadoUsuario, session));
  host.ShowRunControls(RunControls::Start);
}

int RetryFlexibleArrangement(int session) {
  TimetableModel& model = Model();
  if (CurrentRun().RunMode != PonerTodas) return 0;
  const SessionRecord* failed = model.GetSession(session);
  if (!failed) return 0;
  const int connection = failed->FlexibleConnection;
  const ConnectionRecord* record = model.GetConnection(connection);
  std::vector<ConnectionCell>* layout = model.LayoutCells(connection);
  if (!record || !layout || record->ConnectionKind == 2 || record->Rows <= 0) return 0;
  const int rows = record->Rows;

  // The layout learns where every session of the connection stands.
  int first = -1;
  int count = 0;
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.FlexibleConnection != connection) continue;
    ConnectionCell* cell = model.GetConnectionCell(connection, s.LayoutRow, s.LayoutColumn);
    if (!cell || s.BlockLink != NoEntry) return 0;
    if (first < 0) first = i;
    ++count;
    cell->Line = s.Line;
    cell->Length = static_cast<uint8_t>(s.Length);
    cell->BlockPosition = s.BlockPosition;
    cell->BlockCount = s.BlockCount;
    cell->ConnectionOffset = s.ConnectionOffset;
    cell->BlockLink = s.BlockLink;
    cell->PlacedCell = s.PlacedCell;
    cell->Session = i;
  }
  if (count == 0 || first + count - 1 > last) return 0;

  for (int attempt = 0; attempt < 6; ++attempt) {
    const std::vector<ConnectionCell> before = *layout;
    if (!NextFlexibleArrangement(connection)) {
      *layout = before;
      return 0;
    }
    const std::vector<SessionRecord> old(model.Sessions.begin() + first, model.Sessions.begin() + first + count);

    int width = 0;
    for (int column = 0; column < record->Columns; ++column) {
      for (int row = 0; row < rows; ++row) {
        if (IsRealLine(model.GetConnectionCell(connection, row, column)->Line)) width = column + 1;
      }
    }
    // The new arrangement is written over the connection's own records only,
    // one column per ring; placed sessions must keep their records, which
    // the occupancy grids name. An arrangement that does not fit so is
    // taken back.
    std::vector<int> sources;
    bool fits = width * rows == count;
    for (int column = 0; column < width && fits; ++column) {
      for (int row = 0; row < rows && fits; ++row) {
        const int source = model.GetConnectionCell(connection, row, column)->Session;
        const int x = first + static_cast<int>(sources.size());
        fits = source >= first && source < first + count &&
               std::find(sources.begin(), sources.end(), source) == sources.end() &&
               (old[source - first].PlacedCell == NotPlaced || source == x);
        sources.push_back(source);
      }
    }
    if (!fits) {
      *layout = before;
      return 0;
    }
    for (int k = 0; k < count; ++k) {
      const int x = first + k;
      const int row = k % rows;
      SessionRecord& s = model.Sessions[x];
      s = old[sources[k] - first];
      s.LayoutRow = static_cast<uint8_t>(row);
      s.LayoutColumn = static_cast<uint8_t>(std::min(k / rows, int{NoByte}));
      s.NextInRing = row == 0 ? x + rows - 1 : x - 1;
      model.GetConnectionCell(connection, row, k / rows)->Session = x;
    }
    MemosOutdated();
    for (int x = session; x > session - rows && x >= first; --x) {
      if (x >= first + count) continue;
      const SessionRecord& now = model.Sessions[x];
      const SessionRecord& was = old[x - first];
      if (now.Line != was.Line || now.BlockPosition != was.BlockPosition) return 1;
    }
  }
  return 0;
}
