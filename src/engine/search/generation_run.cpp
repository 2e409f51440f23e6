#include "engine/search/generation_run.h"

#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_checks.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/preparation/session_regeneration.h"
#include "engine/search/condition_checks.h"
#include "engine/search/incident_list.h"
#include "engine/search/ring_scheduling.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SNoHaySoluc("SNoHaySoluc", "No hay soluci\xF3n en memoria.");
const MessageKey SHayTextosLibres("SHayTextosLibres",
                                  "Esta soluci\xF3n contiene textos libres. \xBF"
                                  "Conservarlos?");
const MessageKey SSolucActModif("SSolucActModif", "Soluci\xF3n actual han sido modificada. \xBFSalvar?");
const MessageKey SNoSesEdit("SNoSesEdit", "No hay sesi\xF3n editada");
const MessageKey SSesEditColoc("SSesEditColoc", "La sesi\xF3n editada ya est\xE1 colocada");
const MessageKey SSesEditnoColoc("SSesEditnoColoc", "La sesi\xF3n editada no est\xE1 colocada");
const MessageKey SRepasando1("SRepasando1", "*\n * *   R E P A S A N D O   1  * *\n");
const MessageKey SRepasando2("SRepasando2", "*\n * *   R E P A S A N D O   2  * *\n");
const MessageKey SRegenerando("SRegenerando", "*\n * *   R E G E N E R A N D O   * *\n");
const MessageKey Sgenerando("Sgenerando", "*\n * *     G E N E R A N D O     * *\n");
const MessageKey SNoGeneraErrores("SNoGeneraErrores",
                                  "No se ha empezado a generar: los datos tienen errores.\n"
                                  "La lista de errores muestra cu\xE1les son.");
const MessageKey SNoGeneraAdvertencias("SNoGeneraAdvertencias",
                                       "No se ha empezado a generar: las comprobaciones han encontrado "
                                       "advertencias.\nLa lista de errores muestra cu\xE1les son.");

// How the press of "&Generar" under way is ending.

platform::MessageAnswer Tell(const std::string& title, const MessageKey& key, platform::MessageIcon icon,
                             platform::MessageButtons buttons = platform::MessageButtons::Ok) {
  return platform::UI().ShowMessage(title, MessageText(key), icon, buttons);
}

bool IsUnplacedReal(const SessionRecord& s) { return IsRealSession(s) && s.PlacedCell == NotPlaced; }

// The walk stands on an empty record: down to the next record in use.
void StepOverEmptyRecords(int& index) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  while (index >= 0 && (index > LastReadableSession() || sessions[index].Line == NoEntry)) --index;
}

// Whether the ring at the index is like the last one that failed, which is
// still unplaced: it would fail too, so it is not tried again.
bool LikeTheRingThatFailed(int index) {
  const RunWorkingState& run = CurrentRun();
  const SessionRecord* failed = Model().GetSession(run.LastTriedRing);
  return failed && RingsAreAlike(run.LastTriedRing, index) && failed->PlacedCell == NotPlaced;
}

// Whether the ring at the index holds a session that the last manual change
// displaced.
bool IsDisplacedRing(int index) {
  for (int k = 0; k < 200; ++k) {
    if (DisplacedSessions[k] != -1 && IsInRing(DisplacedSessions[k], index)) return true;
  }
  return false;
}

// The regeneration before a run carries each placement to the first alike
// ring it meets, so a ring the last manual change displaced may now hold
// the placement of an alike ring that stayed where it was, and that one is
// the ring left without a place: the list is made to name it instead.
void FollowDisplacedRings() {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  for (int k = 0; k < DisplacedSessionCapacity && DisplacedSessions[k] != -1; ++k) {
    const int listed = DisplacedSessions[k];
    if (listed < 0 || listed > LastReadableSession() || sessions[listed].PlacedCell == NotPlaced) continue;
    for (int i = 0; i <= LastReadableSession(); ++i) {
      if (IsUnplacedReal(sessions[i]) && sessions[i].Line == sessions[listed].Line && !IsDisplacedRing(i) &&
          RingsAreAlike(listed, i) && RingsAreAlike(i, listed)) {
        DisplacedSessions[k] = i;
        break;
      }
    }
  }
}

// The ring placed by hand before a "PonerDesplazadas" run, once the
// regeneration has rebuilt the table: the one of its line standing where it
// stood (-1 when none does).
int FollowHandPlacedRing(int32_t line, int cell) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  for (int i = 0; i <= LastReadableSession(); ++i) {
    if (IsRealSession(sessions[i]) && sessions[i].Line == line && sessions[i].PlacedCell != NotPlaced &&
        RingCell(sessions[i]) == cell) {
      return i;
    }
  }
  return -1;
}

// What a loop does after a ring, by the state the ring left.
enum class AfterRing { Continue, Return };

AfterRing ReactToRunState(bool moving) {
  RunWorkingState& run = CurrentRun();
  if (run.ReviewPass != 0) {
    // A review pass goes on over every failure; only the user ends it.
    if (run.UserStopped) {
      run.UserStopped = 0;
      return AfterRing::Return;
    }
    run.RunWalkIndex = PrevRingIndex(run.RunResumeIndex);
    run.State = RunState::RunGoing;
    return AfterRing::Continue;
  }
  switch (run.State) {
    case RunState::RunStopped:
      // "&Parar" (or "&Alto", or closing the window) stopped the ring: no
      // failure to report, and no resume by itself.
      if (run.UserStopped) {
        ReportUserStop(run.LastTriedRing);
      } else {
        ReportRingFailure(run.LastTriedRing);
      }
      run.RunWalkIndex = PrevRingIndex(run.LastTriedRing);
      // A resumed move run goes on below the ring; a placing run resumes at
      // it and passes over it as like the ring that failed.
      if (moving) run.RunResumeIndex = run.RunWalkIndex;
      return AfterRing::Return;
    case RunState::RunSkipSession:
      if (run.RunWalkIndex > 0) {
        run.RunWalkIndex = PrevRingIndex(run.RunWalkIndex);
        if (moving) run.RunResumeIndex = run.RunWalkIndex;
        run.State = RunState::RunGoing;
        return AfterRing::Continue;
      }
      break;
    case RunState::RunProposalStop:
      run.RunWalkIndex = PrevRingIndex(run.LastTriedRing);
      return AfterRing::Return;
    case RunState::RunGoing: break;
  }
  run.RunWalkIndex = PrevRingIndex(run.RunWalkIndex);
  return AfterRing::Continue;
}

// The walk of the placing loops. False when the loop returned without
// reaching the end of the table.
bool WalkPlacing(bool displaced) {
  // Between its rings a loop changes no session's ring or line (a flexible
  // rearrangement says so when it does), nor any record of the data.
  MemoScope memos;
  RunWorkingState& run = CurrentRun();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  run.RunPlacing = 1;
  run.State = RunState::RunGoing;
  while (run.RunWalkIndex >= 0) {
    StepOverEmptyRecords(run.RunWalkIndex);
    if (run.RunWalkIndex < 0) break;
    run.RunResumeIndex = run.RunWalkIndex;
    if (displaced) {
      if (sessions[run.RunWalkIndex].PlacedCell != NotPlaced) run.RunWalkIndex = std::max(run.RunWalkIndex - 1, 0);
      if (!IsDisplacedRing(run.RunWalkIndex) || LikeTheRingThatFailed(run.RunWalkIndex)) {
        run.RunWalkIndex = PrevRingIndex(run.RunWalkIndex);
        continue;
      }
    } else {
      const SessionRecord& s = sessions[run.RunWalkIndex];
      if ((s.SessionFlags & SessionFixed) || s.PlacedCell != NotPlaced || LikeTheRingThatFailed(run.RunWalkIndex)) {
        run.RunWalkIndex = PrevRingIndex(run.RunWalkIndex);
        continue;
      }
    }
    run.LastTriedRing = run.RunWalkIndex;
    CurrentRunHost().ShowRunProgress(run.RunWalkIndex);
    (void)ScheduleRing(run.RunWalkIndex, -1);  // the run state says how it went
    if (ReactToRunState(false) == AfterRing::Return) return false;
  }
  return true;
}

// Takes the ring out of its place and schedules it elsewhere; a ring that
// finds no other place goes back where it was, with its choices.
void MoveRing(int session) {
  TimetableModel& model = Model();
  RunHost& host = CurrentRunHost();
  const int old = RingCell(model.Sessions[session]);
  WalkRing(session, [&](int index) {
    SessionRecord& m = model.Sessions[index];
    m.SavedRoom = m.ChosenRoom;
    m.SavedTeacher = m.ChosenTeacher;
    return true;
  });
  RemoveRing(session);
  host.TimetableChanged();
  (void)ScheduleRing(session, old);  // the session's place says how it went
  if (model.Sessions[session].PlacedCell == NotPlaced) {
    WalkRing(session, [&](int index) {
      SessionRecord& m = model.Sessions[index];
      m.ChosenRoom = m.SavedRoom;
      m.ChosenTeacher = m.SavedTeacher;
      return true;
    });
    PlaceRing(session, old);
    host.TimetableChanged();
  }
}

// Whether a placed session meets every condition at the run's start levels
// where it stands.
bool MeetsEveryCondition(const SessionRecord& s, int cell) {
  const GenerationParameters& p = CurrentRun().Parameters;
  return CheckWeighting(s, cell, p.WeightingStart) &&
         AlternationLevel(s, cell, p.AlternationFloor) >= p.AlternationFloor &&
         CheckContiguity(s, cell, StrictContiguityLevel) && CheckPreferences(s, cell, p.PreferenceStart) != 0 &&
         CheckTeacherMinimum(-1, &s, cell, p.TeacherMinimumOn);
}

// The walk of the moving loops: `wanted` tells which placed sessions to move.
template <typename Wanted>
void WalkMoving(Wanted&& wanted) {
  MemoScope memos;  // as in WalkPlacing
  RunWorkingState& run = CurrentRun();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  run.RunPlacing = 0;
  run.State = RunState::RunGoing;
  while (run.RunWalkIndex >= 0) {
    StepOverEmptyRecords(run.RunWalkIndex);
    if (run.RunWalkIndex < 0) break;
    run.RunResumeIndex = run.RunWalkIndex;
    const SessionRecord& s = sessions[run.RunWalkIndex];
    if (s.PlacedCell == NotPlaced || (s.SessionFlags & SessionFixed) || !wanted(s)) {
      --run.RunWalkIndex;
      continue;
    }
    run.LastTriedRing = run.RunWalkIndex;
    CurrentRunHost().ShowRunProgress(run.RunWalkIndex);
    MoveRing(run.RunWalkIndex);
    if (ReactToRunState(true) == AfterRing::Return) return;
  }
  if (run.ReviewPass == 0) FinishRun();
}

// The end of a run of the edited session's ring.
void FinishEditedRun(int session) {
  RunWorkingState& run = CurrentRun();
  if (run.State == RunState::RunStopped) {
    run.UserStopped = 1;
    ReportRingFailure(session);
  } else {
    FinishRun();
  }
}

// The edited session, when it is a real session; else the message and the
// run stopped.
bool HasEditedSession(int session) {
  const SessionRecord* s = Model().GetSession(session);
  if (s && session <= LastReadableSession() && IsRealSession(*s)) return true;
  Tell(AttentionTitle, SNoSesEdit, platform::MessageIcon::Exclamation);
  StopRun();
  return false;
}

}  // namespace

// --- Opening, pressing and timing a run --------------------------------------------

void ReportDataCheckStop(bool warningsOnly) {
  Tell(AttentionTitle, warningsOnly ? SNoGeneraAdvertencias : SNoGeneraErrores, platform::MessageIcon::Exclamation);
}

int OpenGenerationRun(std::string_view mode) {
  TimetableModel& model = Model();
  if (model.SubjectLineCount <= 0) {
    Tell(AttentionTitle, SNoHayAsig, platform::MessageIcon::Stop);
    return 0;
  }
  RunWorkingState& run = CurrentRun();
  ResetTeacherMinimumCaches();
  SeedRandom();
  run.RunMode = std::string(mode);
  run.LastTriedRing = -1;
  model.WarningChecksWanted = mode == PonerTodas;
  RunIncidents().Clear();

  run.State = RunState::RunGoing;
  run.SearchMemoryUsed = 0;
  run.ReviewPass = 0;
  run.RunWalkIndex = run.RunResumeIndex = model.LastSessionIndex;
  run.RunEditedSession = EditedSession;
  // The displaced rings go elsewhere; the one the user put by hand stays.
  const SessionRecord* placed = model.GetSession(PlacingSession);
  run.HandPlacedRing = mode == PonerDesplazadas && placed && PlacingSession <= LastReadableSession() &&
                               IsRealSession(*placed) && placed->PlacedCell != NotPlaced
                           ? PlacingSession
                           : -1;
  // A failure moment left by an earlier window would start this run by
  // itself at the first tick of the timer.
  run.StopMoment = 0;
  run.UserStopped = 0;
  CurrentRunHost().ShowRunControls(RunControls::Start);
  return 1;
}

RunOutcome StartGeneration() {
  RunWorkingState& run = CurrentRun();
  TimetableModel& model = Model();
  RunHost& host = CurrentRunHost();
  CurrentRun().PressOutcome = RunOutcome::Stopped;
  run.StopMoment = 0;
  run.UserStopped = 0;
  host.ShowRunControls(RunControls::Running);
  run.RunWalkIndex = run.RunResumeIndex;
  host.TimetableChanged();
  const bool fresh = run.State == RunState::RunGoing;
  if (fresh) run.RunWalkIndex = model.LastSessionIndex;

  const std::string mode = run.RunMode;
  if (mode == PonerTodas) {
    if (fresh) {
      PrepareFullRun();
    } else {
      RunPlaceAll();
    }
    return CurrentRun().PressOutcome;
  }
  if (fresh) {
    const SessionRecord* held = model.GetSession(run.HandPlacedRing);
    const int32_t heldLine = held ? held->Line : NoEntry;
    const int heldCell = held ? RingCell(*held) : NotPlaced;
    if (!ReorganizeSolution()) {
      CloseRunWindow(false);
      return CurrentRun().PressOutcome;
    }
    // The rebuilt table may have another length.
    run.RunWalkIndex = model.LastSessionIndex;
    if (mode == PonerDesplazadas) {
      FollowDisplacedRings();
      if (held) run.HandPlacedRing = FollowHandPlacedRing(heldLine, heldCell);
    }
  }
  if (mode == PonerNoColocadas) {
    RunPlaceUnplaced();
  } else if (mode == PonerEditada) {
    RunPlaceEdited(run.RunEditedSession);
  } else if (mode == PonerDesplazadas) {
    RunPlaceDisplaced();
  } else if (mode == MoverNoCondic) {
    RunMoveUnmet();
  } else if (mode == MoverMarcadas) {
    RunMoveMarked();
  } else if (mode == MoverEditada) {
    RunMoveEdited(run.RunEditedSession);
  } else {
    host.ShowRunControls(RunControls::Start);
  }
  return CurrentRun().PressOutcome;
}

TimerAction GenerationTimerTick(double now) {
  RunWorkingState& run = CurrentRun();
  const GenerationParameters& p = run.Parameters;
  const double stopSeconds = run.RunPlacing == 1 ? p.StopSeconds : 1;
  if (p.MinutesPerSession > 0 && run.RingClockRunning && now - run.RingClockStart > 60.0 * p.MinutesPerSession &&
      run.State == RunState::RunGoing) {
    SkipSession();
  }
  if (!run.UserStopped && run.StopMoment != 0 && now - run.StopMoment > stopSeconds) {
    run.StopMoment = 0;
    run.State = RunState::RunStopped;
    return TimerAction::Resume;
  }
  return TimerAction::None;
}


// --- Preparations -------------------------------------------------------------------

void PrepareFullRun() {
  RunWorkingState& run = CurrentRun();
  TimetableModel& model = Model();
  RunHost& host = CurrentRunHost();
  if (model.DataModified) {
    const platform::MessageAnswer answer =
        Tell(WarningTitle, SSolucActModif, platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel);
    if (answer == platform::MessageAnswer::Yes) host.SaveDataSet();
    if (answer == platform::MessageAnswer::Cancel) {
      host.ShowRunControls(RunControls::Start);
      return;
    }
  }
  run.RunRegenerating = 0;
  run.ReviewPass = 0;
  if (model.Parameters.HalfHourMode) {
    run.Parameters.ContiguityStart = 2;
    run.Parameters.ContiguityFloor = 0;
  }

  // The timetable in memory is the user's work: it stays until the new
  // session table has been built.
  SessionTableSnapshot before;
  if (!before.Take()) {
    ShowLowMemory("EN GENERAR");
    CloseRunWindow(false);
    return;
  }
  model.SolutionPresent = true;
  PreparationStep failed = PreparationStep::None;
  if (!PrepareSessionTable(PreparationCaller::FullRun, &failed)) {
    before.Restore();
    model.KeysPending = true;
    if (failed == PreparationStep::ResolveKeys) {
      host.ShowRunControls(RunControls::Start);
      return;
    }
    // The window closes: the user is told why, and the data window shows
    // what the checks found.
    if (failed == PreparationStep::OrderLines && DataErrorFlag != 0) {
      ReportDataCheckStop(LastDataCheckStop == DataCheckStop::Warnings);
    }
    CloseRunWindow(failed == PreparationStep::OrderLines);
    return;
  }
  model.SessionsReorganised = true;
  run.RunWalkIndex = model.LastSessionIndex;
  RunPlaceAll();
  model.KeysPending = true;
}

int ReorganizeSolution() {
  RunWorkingState& run = CurrentRun();
  TimetableModel& model = Model();
  run.RunRegenerating = 1;
  if (!model.SolutionPresent) {
    Tell(AttentionTitle, SNoHaySoluc, platform::MessageIcon::Exclamation);
    return 0;
  }
  if (model.SubjectLineCount < 1) {
    Tell(AttentionTitle, SNoHayAsig, platform::MessageIcon::Stop);
    return 0;
  }
  if (run.RunMode == PonerNoColocadas || run.RunMode == PonerTodas) {
    const bool anyFreeText = std::any_of(model.FreeTexts.begin(), model.FreeTexts.end(),
                                         [](const FreeTextRecord& text) { return text.Cell != FreeCell; });
    if (anyFreeText) {
      const platform::MessageAnswer answer = Tell(WarningTitle, SHayTextosLibres, platform::MessageIcon::Question,
                                                  platform::MessageButtons::YesNoCancel);
      if (answer == platform::MessageAnswer::Cancel) return 0;
      if (answer == platform::MessageAnswer::No) model.ClearFreeTexts();
    }
  }
  const bool autoReorganise = AutoReorganise;
  AutoReorganise = false;
  const int regenerated = RegenerateSessions();
  AutoReorganise = autoReorganise;
  return regenerated;
}

// --- The loops ---------------------------------------------------------------------

void RunPlaceAll() {
  if (!WalkPlacing(false)) return;
  RunReviewPasses();
  FinishRun();
}

void RunPlaceUnplaced() {
  if (WalkPlacing(false) && CurrentRun().ReviewPass == 0) FinishRun();
}

void RunPlaceDisplaced() {
  if (DisplacedSessions[0] == -1) return;
  if (WalkPlacing(true)) FinishRun();
}

void RunPlaceEdited(int session) {
  RunWorkingState& run = CurrentRun();
  TimetableModel& model = Model();
  run.RunPlacing = 1;
  // A retry after a failure searches again.
  run.State = RunState::RunGoing;
  if (!HasEditedSession(session)) return;
  if (model.Sessions[session].PlacedCell != NotPlaced) {
    const int32_t line = model.Sessions[session].Line;
    for (int i = 0; i <= LastReadableSession(); ++i) {
      if (model.Sessions[i].Line == line && model.Sessions[i].PlacedCell == NotPlaced) {
        session = i;
        break;
      }
    }
  }
  if (model.Sessions[session].PlacedCell != NotPlaced) {
    Tell(AttentionTitle, SSesEditColoc, platform::MessageIcon::Exclamation);
    StopRun();
    return;
  }
  CurrentRunHost().ShowRunProgress(session);
  (void)ScheduleRing(session, -1);  // FinishEditedRun reads where it went
  FinishEditedRun(session);
}

void RunMoveUnmet() {
  const RunWorkingState& run = CurrentRun();
  WalkMoving([&](const SessionRecord& s) {
    const int cell = RingCell(s);
    // A session on a cell that asks for one stays.
    if (CheckPreferences(s, cell, run.Parameters.PreferenceStart) == 2) return false;
    return run.Parameters.AdvancedGeneration != 0 || !MeetsEveryCondition(s, cell);
  });
}

void RunMoveMarked() {
  WalkMoving([](const SessionRecord& s) { return (s.SessionFlags & SessionMarked) != 0; });
}

void RunMoveEdited(int session) {
  RunWorkingState& run = CurrentRun();
  run.RunPlacing = 0;
  run.State = RunState::RunGoing;
  if (!HasEditedSession(session)) return;
  if (Model().Sessions[session].PlacedCell == NotPlaced) {
    Tell(AttentionTitle, SSesEditnoColoc, platform::MessageIcon::Exclamation);
    StopRun();
    return;
  }
  CurrentRunHost().ShowRunProgress(session);
  MoveRing(session);
  FinishEditedRun(session);
}

void RunReviewPasses() {
  RunWorkingState& run = CurrentRun();
  const TimetableModel& model = Model();
  RunHost& host = CurrentRunHost();
  if (CountUnplacedSessions() > model.LastSessionIndex / 10) return;

  host.ShowRunControls(RunControls::Reviewing);
  run.RunWalkIndex = model.LastSessionIndex;
  run.ReviewPass = 1;
  run.Parameters.Power = 1;
  RunPlaceUnplaced();
  run.ReviewPass = 0;

  host.ShowRunControls(RunControls::Reviewing);
  const std::string mode = run.RunMode;
  const int32_t advanced = run.Parameters.AdvancedGeneration;
  const int8_t contiguityStart = run.Parameters.ContiguityStart;
  const int8_t contiguityFloor = run.Parameters.ContiguityFloor;
  run.Parameters.Power = 1;
  run.RunWalkIndex = model.LastSessionIndex;
  run.ReviewPass = 2;
  run.RunMode = std::string(MoverNoCondic);
  RunMoveUnmet();
  run.ReviewPass = 0;
  run.RunMode = mode;
  run.Parameters.ContiguityStart = contiguityStart;
  run.Parameters.ContiguityFloor = contiguityFloor;
  run.Parameters.AdvancedGeneration = advanced;
}

void FinishRun() {
  TimetableModel& model = Model();
  RunWorkingState& run = CurrentRun();
  int unplaced = 0;
  for (int i = 0; i <= LastReadableSession(); ++i) {
    SessionRecord& s = model.Sessions[i];
    if (!IsUnplacedReal(s)) continue;
    ++unplaced;
    if (s.Room == ToBeChosen) s.ChosenRoom = NoEntry;
    if (s.Teacher == ToBeChosen) s.ChosenTeacher = NoEntry;
  }
  run.StopMoment = 0;
  model.SolutionPresent = true;
  model.DataModified = true;
  CurrentRunHost().RunFinished(unplaced);
  CurrentRunHost().ShowRunControls(RunControls::Finished);
  if (CurrentRun().PressOutcome != RunOutcome::Closed) CurrentRun().PressOutcome = RunOutcome::Finished;
}

int CountUnplacedSessions() {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int count = 0;
  for (int i = 0; i <= LastReadableSession(); ++i) count += IsUnplacedReal(sessions[i]) ? 1 : 0;
  return count;
}

RunProgress ComputeRunProgress(int session) {
  const RunWorkingState& run = CurrentRun();
  const int shown = session == SearchAbortIndex ? 0 : session;
  RunProgress progress;
  progress.Total = CountRealSessions();
  progress.Current = shown + 1;
  // The sessions without a place as the timetable stands, which a save
  // writes: in a full run those below the walk, the ring being tried among
  // them, are not placed yet.
  progress.Unplaced = CountUnplacedSessions();
  const MessageKey& banner = run.ReviewPass == 1   ? SRepasando1
                             : run.ReviewPass == 2 ? SRepasando2
                             : run.RunRegenerating ? SRegenerando
                                                   : Sgenerando;
  progress.Banner = MessageText(banner) + "* ";
  if (const SessionRecord* s = Model().GetSession(shown)) progress.Banner += DescribeSession(*s);
  progress.Banner += "  *\n*";
  return progress;
}

// --- Runs without a window ----------------------------------------------------------------

void HeadlessRunHost::Poll() {
  ++FeasibilityTests;
  RunWorkingState& run = CurrentRun();
  PeakSearchMemory = std::max(PeakSearchMemory, run.SearchMemoryUsed);
  if (TestsPerRing > 0 && ++ringTests_ > TestsPerRing && run.State == RunState::RunGoing) {
    ++RingsGivenUp;
    SkipSession();
  }
  // The timer acts only on a ring's time limit or a stop moment; the clock
  // is read only when it may.
  if (run.Parameters.MinutesPerSession > 0 || run.StopMoment != 0) GenerationTimerTick(NowSeconds());
}

void HeadlessRunHost::PollTests(int count) {
  RunWorkingState& run = CurrentRun();
  // The clock may stop the run at any test: counted one by one then.
  if (run.Parameters.MinutesPerSession > 0 || run.StopMoment != 0) {
    RunHost::PollTests(count);
    return;
  }
  if (count <= 0 || run.State != RunState::RunGoing) return;
  PeakSearchMemory = std::max(PeakSearchMemory, run.SearchMemoryUsed);
  // The first test past the ring's budget gives the ring up, and the run
  // no longer goes on.
  int64_t polls = count;
  if (TestsPerRing > 0) {
    polls = std::min<int64_t>(count, std::max<int64_t>(TestsPerRing - ringTests_, 0) + 1);
    ringTests_ += polls;
  }
  FeasibilityTests += polls;
  if (TestsPerRing > 0 && ringTests_ > TestsPerRing) {
    ++RingsGivenUp;
    SkipSession();
  }
}

void HeadlessRunHost::ShowRunProgress(int) { ringTests_ = 0; }

void HeadlessRunHost::RingFailed(int, std::string_view banner) {
  if (!banner.empty()) ++RingFailures;
}

RunOutcome RunHeadlessGeneration(std::string_view mode) {
  if (!OpenGenerationRun(mode)) return RunOutcome::Closed;
  RunWorkingState& run = CurrentRun();
  RunOutcome outcome = StartGeneration();
  // Each resume goes on below the ring that failed, so the table bounds
  // how often a run can stop by itself.
  for (int resumes = 0; outcome == RunOutcome::Stopped && !run.UserStopped && run.StopMoment != 0 &&
                        resumes <= Model().LastSessionIndex + 1;
       ++resumes) {
    run.StopMoment = 0;
    run.State = RunState::RunStopped;
    outcome = StartGeneration();
  }
  return outcome;
}
