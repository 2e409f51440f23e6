/*
 * Builds the settings a headless generation runs under and times runs through a host that extends
 * the headless one. ParametersOf turns each condition into starting levels, and ConditionSettings
 * and DescribeConditions are both derived from those levels. TimedRunHost adds work to the
 * headless callbacks: Poll enforces a deadline, ShowRunProgress and RunFinished track when the
 * unplaced count falls, and RingFailed and RunFinished add to the time counters.
 * GenerateUntilPlaced installs the host with a deadline, chains generation steps, then clears the
 * deadline and uninstalls the host, so SetDeadline and SetRunHost bracket every run it makes.
 */
#include "bench/headless_generation.h"

#include "engine/search/run_host.h"

namespace {

// Converts the steady-clock difference to fractional seconds, so short rings still add to the
// totals; the result is negative if `to` precedes `from`.
double SecondsBetween(TimedRunHost::Clock::time_point from, TimedRunHost::Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

GenerationParameters ParametersOf(RunConditions conditions) {
  GenerationParameters parameters;  // as designed: every level 0
  // Only Usual raises the four starting levels. Prohibitions, building changes and teacher minimum
  // keep their default values under both conditions.
  if (conditions == RunConditions::Usual) {
    parameters.WeightingStart = 1;
    parameters.AlternationStart = 2;
    parameters.ContiguityStart = 2;
    parameters.PreferenceStart = 1;
  }
  return parameters;
}

const char* YesNo(bool on) { return on ? "Si" : "No"; }

}  // namespace

std::optional<RunConditions> ConditionsNamed(std::string_view name) {
  // Exact, case-sensitive match. Any other text, including an empty one, gives no value, so a
  // caller can reject an unknown name.
  if (name == "designed") return RunConditions::Designed;
  if (name == "usual") return RunConditions::Usual;
  return std::nullopt;
}

std::string_view ConditionsName(RunConditions conditions) {
  // Any value other than Designed reads as "usual". Both names round-trip through ConditionsNamed.
  return conditions == RunConditions::Designed ? "designed" : "usual";
}

std::string DescribeConditions(RunConditions conditions) {
  const GenerationParameters p = ParametersOf(conditions);
  std::string text = "weighting ";
  // A level counts as "Si" when it is nonzero, so Usual reads weighting, alternation, contiguity
  // and preferences as "Si", and the last three options read as the defaults leave them.
  text += YesNo(p.WeightingStart != 0);
  text += ", alternation ";
  text += YesNo(p.AlternationStart != 0);
  text += ", contiguity ";
  text += YesNo(p.ContiguityStart != 0);
  text += ", preferences ";
  text += YesNo(p.PreferenceStart != 0);
  text += ", prohibitions ";
  text += YesNo(p.ProhibitionsOn != 0);
  text += ", building changes only at breaks ";
  text += YesNo(p.BuildingChangeAtCutsOnly != 0);
  text += ", teacher minimum ";
  text += YesNo(p.TeacherMinimumOn != 0);
  return text;
}

RunWindowSettings ConditionSettings(RunConditions conditions, int power, bool advanced) {
  // The settings start from the parameters with a zero second argument and default weights. The
  // power and the advanced flag are then overwritten, replacing whatever SettingsShowing put in
  // those two fields.
  RunWindowSettings settings = SettingsShowing(ParametersOf(conditions), 0, GenerationWeights{});
  settings.Power = power;
  settings.AdvancedGeneration = advanced;
  return settings;
}

// --- The timed host ---------------------------------------------------------------

void TimedRunHost::Poll() {
  // The headless poll runs first, so the deadline check adds to its work rather than replacing it.
  HeadlessRunHost::Poll();
  // The clock is read now and then only: a run makes millions of tests.
  if (!deadline_ || (++polls_ & 1023) != 0 || DeadlineReached) return;
  // Reached only on polls whose count is a multiple of 1024, with a deadline set and not yet
  // reached. The flag set below stops StopRun being called again on later polls.
  if (Clock::now() >= *deadline_) {
    DeadlineReached = true;
    StopRun();
  }
}

void TimedRunHost::PollTests(int count) {
  // A deadline is looked for among the polls.
  if (deadline_) {
    RunHost::PollTests(count);
  } else {
    HeadlessRunHost::PollTests(count);
  }
}

void TimedRunHost::ShowRunControls(RunControls controls) {
  HeadlessRunHost::ShowRunControls(controls);
  // Only the first switch into Reviewing since the last finish starts the review clock, because
  // RunFinished resets it.
  if (controls == RunControls::Reviewing && !reviewStart_) reviewStart_ = Clock::now();
}

void TimedRunHost::ShowRunProgress(int session) {
  HeadlessRunHost::ShowRunProgress(session);
  // Each new ring is a point at which to look at the unplaced count. The ring's start is reset so
  // that RingFailed measures this ring alone.
  NoteUnplaced();
  ringStart_ = Clock::now();
}

void TimedRunHost::RingFailed(int session, std::string_view banner) {
  HeadlessRunHost::RingFailed(session, banner);
  // Only failures that carry a banner count, timed from the start set in ShowRunProgress; an empty
  // banner adds nothing.
  if (!banner.empty()) FailingRingSeconds += SecondsBetween(ringStart_, Clock::now());
}

void TimedRunHost::RunFinished(int unplacedSessions) {
  HeadlessRunHost::RunFinished(unplacedSessions);
  NoteUnplaced();
  // Review time is added only if a Reviewing switch was seen; the reset lets the next run start
  // its own review clock.
  if (reviewStart_) ReviewSeconds += SecondsBetween(*reviewStart_, Clock::now());
  reviewStart_.reset();
}

void TimedRunHost::WatchPlacements(bool on) { watching_ = on; }

void TimedRunHost::NoteUnplaced() {
  // fewestUnplaced_ starts at -1, so the first count seen is always taken. For example, counts 5,
  // 3, 3, 0 update the time at 5, at the first 3 and at 0, so LastPlacement gives when 0 was first
  // reached.
  if (!watching_) return;
  const int unplaced = CountUnplacedSessions();
  if (fewestUnplaced_ < 0 || unplaced < fewestUnplaced_) {
    fewestUnplaced_ = unplaced;
    lastPlacement_ = Clock::now();
  }
}

// --- Until placed -----------------------------------------------------------------

UntilPlacedRun GenerateUntilPlaced(TimedRunHost& host, RunConditions conditions, int power, double seconds) {
  using Clock = TimedRunHost::Clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  host.SetDeadline(deadline);
  SetRunHost(&host);
  UntilPlacedRun done;
  std::vector<GenerationStep>& steps = done.Steps;
  // Each step sets the host's settings without advanced generation and runs one headless
  // generation in the given mode. It then appends the outcome, the unplaced count just afterwards
  // and the step's wall time.
  const auto step = [&](std::string_view mode, int stepPower, RunConditions stepConditions) {
    host.Settings = ConditionSettings(stepConditions, stepPower, false);
    const Clock::time_point stepStart = Clock::now();
    GenerationStep done;
    done.Mode = std::string(mode);
    done.Power = stepPower;
    done.Outcome = RunHeadlessGeneration(mode);
    done.Unplaced = CountUnplacedSessions();
    done.Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stepStart).count();
    steps.push_back(done);
    return done;
  };
  // Time is left only while the host has not stopped a run and the clock is before the deadline.
  // The two tests can differ because Poll reads the clock only every 1024 polls.
  const auto timeLeft = [&] { return !host.DeadlineReached && Clock::now() < deadline; };

  host.WatchPlacements(true);
  const GenerationStep first = step(PonerTodas, power, conditions);
  if (first.Outcome == RunOutcome::Finished) {
    // With a starting power of 3, this tries 4, 5 and 6 in turn, stopping once a step leaves
    // nothing unplaced or time runs out. A starting power of 6 or more takes no extra step.
    for (int next = power + 1; next <= 6 && steps.back().Unplaced > 0 && timeLeft(); ++next) {
      step(PonerNoColocadas, next, conditions);
    }
    // Watching stops before the move step, so moves that only meet conditions do not change the
    // recorded placement time.
    host.WatchPlacements(false);
    // The move step reuses the power of the last step run but always uses the usual conditions.
    if (timeLeft()) step(MoverNoCondic, steps.back().Power, RunConditions::Usual);
  }
  // Also reached when the first step did not finish, so the host is left without a deadline and
  // uninstalled either way.
  host.WatchPlacements(false);
  host.SetDeadline(std::nullopt);
  SetRunHost(nullptr);
  if (const std::optional<Clock::time_point> placed = host.LastPlacement()) {
    // Without any watched count, PlacedAfterMilliseconds stays at its default of zero.
    done.PlacedAfterMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(*placed - start).count();
  }
  return done;
}
