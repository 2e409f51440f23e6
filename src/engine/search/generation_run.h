// The generation run: the loops that walk the session table ring by ring
// in each run mode, the preparation of a full run, the review passes that
// follow it and the finish. They run inside the run window, which is only
// a host (run_host.h): the window's buttons and its one-second timer act
// through StartGeneration, StopRun, SkipSession and GenerationTimerTick,
// and while a loop runs they can only be pressed from inside the host's
// Poll. Tests, benchmarks and headless runs drive the same loops with a
// HeadlessRunHost.
//
// A run goes: OpenGenerationRun (the window opens, nothing runs) ->
// StartGeneration ("&Generar": preparation, then the mode's loop) -> either
// finished or stopped. From stopped, StartGeneration again (the user, or the
// timer's automatic resume after a failure the user did not cause) goes on
// with the loop where it stopped, without a new preparation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/search/run_host.h"
#include "engine/search/run_state.h"

// A run that did not start because the data checks stopped it says so in
// one message: errors in the data, or the warnings the user asked for; the
// error list shows what they found.
void ReportDataCheckStop(bool warningsOnly);

// The engine's part of starting a run in a mode: with no subject lines,
// "No hay asignaturas para colocar." and 0. Otherwise seeds the random
// source, sets the mode, forgets the last tried ring and the teachers'
// minimum caches, asks for the warning checks in full runs only, empties
// the incident list and opens the run as its window does (RunGoing, the
// walk at the last session, the edited session taken); 1. The caller then
// shows the window, in which nothing runs until StartGeneration.
[[nodiscard]] int OpenGenerationRun(std::string_view mode);

// "&Generar", and the automatic resume: a fresh run (RunGoing) prepares the
// timetable ("PonerTodas": PrepareFullRun; any other mode:
// ReorganizeSolution) and runs the mode's loop; a stopped run goes straight
// back to its loop.
[[nodiscard]] RunOutcome StartGeneration();

// What the window's one-second timer does at `now` (on the host's clock):
// gives up a ring that has run past the minutes allowed per ring, and
// answers Resume when a run stopped by a failed ring that the user did not
// cause has waited its stop time (StopSeconds in placing runs, one second
// in moving ones); the caller then calls StartGeneration.
enum class TimerAction { None, Resume };
TimerAction GenerationTimerTick(double now);

// --- The steps of a run ----------------------------------------------------------

// The preparation of "PonerTodas": the save prompt for modified data, the
// session table built anew, then RunPlaceAll. The timetable in memory is
// kept until the new table is built: a preparation that fails leaves it as
// it was.
void PrepareFullRun();

// The preparation of every other mode (and the main window's "&Reorganizar
// sistema"): the session table rebuilt from the data with the placements
// carried over. 1 on success, 0 after a message or a refusal.
[[nodiscard]] int ReorganizeSolution();

void RunPlaceAll();
void RunPlaceUnplaced();
void RunPlaceDisplaced();
void RunPlaceEdited(int session);
void RunMoveUnmet();
void RunMoveMarked();
void RunMoveEdited(int session);
void RunReviewPasses();
void FinishRun();

// Real sessions 0..LastSessionIndex without a place.
int CountUnplacedSessions();

// What the run window shows of the ring at a session: the counters (the
// sessions of the timetable, CountRealSessions; the current index + 1; the
// unplaced sessions) and the banner of the pass with the session's
// description.
struct RunProgress {
  int Total = 0;
  int Current = 0;
  int Unplaced = 0;
  std::string Banner;  // Windows-1252, line feeds
};
RunProgress ComputeRunProgress(int session);

// --- Runs without a window ----------------------------------------------------------

// A host for tests, benchmarks and headless runs: fixed window settings,
// the cheapest proposal in advanced generation, no waiting, and a budget of
// feasibility tests per ring past which the ring is given up, as the
// minutes per ring give it up in the window. Counts what the run did.
class HeadlessRunHost : public RunHost {
 public:
  RunWindowSettings Settings;
  int64_t TestsPerRing = 0;  // 0 = no budget

  int64_t FeasibilityTests = 0;  // polls: one per feasibility test
  int RingFailures = 0;
  int RingsGivenUp = 0;  // rings that ran out of their budget
  int64_t PeakSearchMemory = 0;

  void Poll() override;
  void PollTests(int count) override;
  void ReadGenerationParameters() override { ::ReadGenerationParameters(Settings); }
  void ShowRunProgress(int session) override;
  void RingFailed(int session, std::string_view banner) override;

 private:
  int64_t ringTests_ = 0;
};

// Opens a run in the mode and presses "&Generar" until the run finishes or
// waits for the user: a run stopped by a failed ring goes on at once, as
// the timer would after the stop time. Runs with the installed host; 0 when
// the run could not be opened.
[[nodiscard]] RunOutcome RunHeadlessGeneration(std::string_view mode);
