// Generation without a screen, as the benchmarks and the headless program
// run it: the conditions a run is given, a host that times the rings that
// fail and the review passes, and the sequence of runs a user makes when
// the first one leaves sessions unplaced.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/generation_run.h"
#include "engine/search/run_state.h"

// The conditions of a headless run. Designed: the run window as it opens on
// a new installation (every level "No", prohibitions respected, building
// changes only at breaks). Usual: what a school usually asks for
// (weighting, alternation, contiguity and preferences at "Si" besides).
enum class RunConditions { Designed, Usual };

std::optional<RunConditions> ConditionsNamed(std::string_view name);
std::string_view ConditionsName(RunConditions conditions);
// One line: each condition with its option, "weighting Si, ...".
std::string DescribeConditions(RunConditions conditions);

// The run window's controls for the conditions at the power.
RunWindowSettings ConditionSettings(RunConditions conditions, int power, bool advanced);

// The headless host, timing what the run spends in rings that end in a
// failure (outside the review passes) and in the review passes, and
// stopping the run, as "&Parar" would, once a deadline has passed.
class TimedRunHost : public HeadlessRunHost {
 public:
  using Clock = std::chrono::steady_clock;

  double FailingRingSeconds = 0;
  double ReviewSeconds = 0;
  bool DeadlineReached = false;

  void SetDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
  // While on, the host notes when the number of unplaced sessions last
  // fell, looking before each ring and when a run finishes.
  void WatchPlacements(bool on);
  // When the fewest unplaced sessions seen while watching were first seen;
  // none before any was seen.
  std::optional<Clock::time_point> LastPlacement() const { return lastPlacement_; }

  void Poll() override;
  void PollTests(int count) override;
  void ShowRunControls(RunControls controls) override;
  void ShowRunProgress(int session) override;
  void RingFailed(int session, std::string_view banner) override;
  void RunFinished(int unplacedSessions) override;

 private:
  std::optional<Clock::time_point> deadline_;
  unsigned polls_ = 0;
  Clock::time_point ringStart_ = Clock::now();
  std::optional<Clock::time_point> reviewStart_;
  bool watching_ = false;
  int fewestUnplaced_ = -1;
  std::optional<Clock::time_point> lastPlacement_;

  void NoteUnplaced();
};

// One run of a sequence: its mode, power, the sessions it left unplaced and
// its time.
struct GenerationStep {
  std::string Mode;
  int Power = 0;
  RunOutcome Outcome = RunOutcome::Stopped;
  int Unplaced = 0;
  long long Milliseconds = 0;
};

// The steps of a run until placed, and how long after its start the last
// session that it placed was placed: the time to its timetable, without
// the moves that only meet conditions.
struct UntilPlacedRun {
  std::vector<GenerationStep> Steps;
  long long PlacedAfterMilliseconds = 0;
};

// "PonerTodas" at the power; then, while sessions stay unplaced and time is
// left, "PonerNoColocadas" at each next power up to 6; then, with time left,
// "MoverNoCondic" with the usual conditions. A run still going when the
// time is up is stopped as "&Parar" stops it. Runs with `host` installed;
// the first step's outcome other than Finished ends the sequence.
UntilPlacedRun GenerateUntilPlaced(TimedRunHost& host, RunConditions conditions, int power, double seconds);
