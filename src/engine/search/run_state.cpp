/*
 * Holds the run's working state and its list of displaced sessions. It translates between the run
 * window's condition options and the start and floor levels of GenerationParameters, in both
 * directions. ReadGenerationParameters clamps the window's numbers and copies them into the
 * current run, and SettingsShowing goes the other way. It also keeps the ring clock and carries
 * out the stop, skip and close requests, which change only the run's state and the buttons the
 * host shows.
 */
#include "engine/search/run_state.h"

#include <algorithm>

#include "engine/model/timetable_model.h"
#include "engine/search/run_host.h"

RunWorkingState CurrentRunState;

// Every slot starts at -1 at static initialisation, before any run code reads the list.
std::array<int32_t, DisplacedSessionCapacity> DisplacedSessions = [] {
  std::array<int32_t, DisplacedSessionCapacity> list;
  list.fill(-1);
  return list;
}();

// Indexed by the Condition value, so the order must follow the enum. Only ASCII letters are
// case-folded when matching, so the escaped bytes must match exactly.
const std::array<const char*, ConditionCount> ConditionKeys = {
    "Ponderaci\xF3n",
    "Alternancia",
    "Contig\xFCidad",
    "Preferencias",
    "Prohibiciones",
    "Mostrar Cambios",
    "Asig. con ponderaci\xF3n alta",
    "Sesiones en mitad de una hora",
    "Cambio de edificio solo en cortes",
    "M\xEDnimo de sesiones por profesor",
};

namespace {

// Bytes outside a-z, including those at 128 and above, pass through unchanged.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// For example, "alternancia" matches "Alternancia", but keys of different lengths never match.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Start and floor of a level condition for each option.
struct LevelPair {
  int8_t start;
  int8_t floor;
};

// Each table is indexed by option number. For example, alternation option 3 sets start 3 and floor
// 3.
constexpr LevelPair kWeightingLevels[] = {{0, 0}, {1, 0}, {1, 1}};
constexpr LevelPair kAlternationLevels[] = {{0, 0}, {2, 0}, {2, 2}, {3, 3}};
constexpr LevelPair kContiguityLevels[] = {{0, 0}, {2, 0}, {2, 2}};
constexpr LevelPair kPreferenceLevels[] = {{0, 0}, {1, 0}, {1, 1}};
// The placement letter stored for each heavy-subject option, indexed by option number.
constexpr char kHeavySubjectPlacements[] = {'?', 'P', 'F', 'A'};

// Returns the first row matching both levels, or NoOptionChecked when no row does.
template <std::size_t N>
int OptionOfPair(const LevelPair (&levels)[N], int8_t start, int8_t floor) {
  for (std::size_t i = 0; i < N; ++i) {
    if (levels[i].start == start && levels[i].floor == floor) return static_cast<int>(i);
  }
  return NoOptionChecked;
}

}  // namespace

// Linear scan over all keys; returns nullopt for an unknown key.
std::optional<Condition> ConditionForKey(std::string_view key) {
  for (int i = 0; i < ConditionCount; ++i) {
    if (SameKey(key, ConditionKeys[i])) return static_cast<Condition>(i);
  }
  return std::nullopt;
}

// Must match the table sizes, because ApplyConditionOption indexes the tables only after checking
// the option against this count. On/off conditions have 2 options.
int ConditionOptionCount(Condition condition) {
  switch (condition) {
    case Condition::Weighting:
    case Condition::Contiguity:
    case Condition::Preferences: return 3;
    case Condition::Alternation:
    case Condition::HeavySubjects: return 4;
    case Condition::Prohibitions:
    case Condition::ShowChanges:
    case Condition::MidHourSessions:
    case Condition::BuildingChangeAtCuts:
    case Condition::TeacherMinimum: break;
  }
  return 2;
}

void ApplyConditionOption(GenerationParameters& p, int32_t& allowMidHourSessions, Condition condition, int option,
                          bool movingRun) {
  // Negative options and those past the count leave the parameters untouched, whatever sentinel
  // they carry.
  if (option < 0 || option >= ConditionOptionCount(condition)) return;
  const auto setPair = [](int8_t& start, int8_t& floor, LevelPair levels) {
    start = levels.start;
    floor = levels.floor;
  };
  // For the on/off conditions, option 0 or 1 is stored directly as the flag.
  const auto flag = static_cast<uint8_t>(option);
  switch (condition) {
    case Condition::Weighting: setPair(p.WeightingStart, p.WeightingFloor, kWeightingLevels[option]); break;
    case Condition::Alternation: setPair(p.AlternationStart, p.AlternationFloor, kAlternationLevels[option]); break;
    case Condition::Contiguity: {
      LevelPair levels = kContiguityLevels[option];
      // A moving run keeps what it already has: a session is moved only to
      // a cell no worse for its teacher's gaps.
      if (option == 1 && movingRun) levels.floor = 1;
      setPair(p.ContiguityStart, p.ContiguityFloor, levels);
      break;
    }
    case Condition::Preferences: setPair(p.PreferenceStart, p.PreferenceFloor, kPreferenceLevels[option]); break;
    case Condition::Prohibitions: p.ProhibitionsOn = flag; break;
    case Condition::ShowChanges: p.ShowChanges = flag; break;
    case Condition::HeavySubjects: p.HeavySubjectPlacement = kHeavySubjectPlacements[option]; break;
    // This option is written to the separate integer rather than to the parameters.
    case Condition::MidHourSessions: allowMidHourSessions = option; break;
    case Condition::BuildingChangeAtCuts: p.BuildingChangeAtCutsOnly = flag; break;
    case Condition::TeacherMinimum: p.TeacherMinimumOn = flag; break;
  }
}

void ApplyConditionOptions(GenerationParameters& parameters, int32_t& allowMidHourSessions,
                           const std::array<int, ConditionCount>& options, std::string_view runMode, int reviewPass,
                           bool halfHourMode) {
  // A moving run is recognised by "Mover" anywhere in the run mode.
  const bool moving = runMode.find("Mover") != std::string_view::npos;
  for (int i = 0; i < ConditionCount; ++i) {
    ApplyConditionOption(parameters, allowMidHourSessions, static_cast<Condition>(i), options[i], moving);
  }
  // Applied after the options so that it wins: review pass 2 always searches contiguity from level
  // 2 down to floor 1.
  if (reviewPass == 2 && options[static_cast<int>(Condition::Contiguity)] != ConditionNodeMissing) {
    parameters.ContiguityStart = 2;
    parameters.ContiguityFloor = 1;
  }
  // Without half-hour mode, mid-hour sessions are always off, whatever the option says.
  if (!halfHourMode) allowMidHourSessions = 0;
}

int ConditionOptionFor(const GenerationParameters& p, int32_t allowMidHourSessions, Condition condition) {
  const auto onOff = [](int value) { return value != 0 ? 1 : 0; };
  // Weighting and preferences show the option numbered start + floor.
  const auto sum = [](int start, int floor) {
    return start + floor >= 0 && start + floor < 3 ? start + floor : NoOptionChecked;
  };
  switch (condition) {
    case Condition::Weighting: return sum(p.WeightingStart, p.WeightingFloor);
    case Condition::Alternation: {
      const int option = OptionOfPair(kAlternationLevels, p.AlternationStart, p.AlternationFloor);
      // Alternation levels that match no row show as option 0 rather than unchecked.
      return option == NoOptionChecked ? 0 : option;
    }
    // A moving run's {2,1}, or the review-pass override, matches no row, so no contiguity option
    // shows checked.
    case Condition::Contiguity: return OptionOfPair(kContiguityLevels, p.ContiguityStart, p.ContiguityFloor);
    case Condition::Preferences: return sum(p.PreferenceStart, p.PreferenceFloor);
    case Condition::Prohibitions: return onOff(p.ProhibitionsOn);
    case Condition::ShowChanges: return onOff(p.ShowChanges);
    case Condition::HeavySubjects:
      for (int i = 0; i < 4; ++i) {
        if (kHeavySubjectPlacements[i] == p.HeavySubjectPlacement) return i;
      }
      return NoOptionChecked;
    case Condition::MidHourSessions: return onOff(allowMidHourSessions);
    case Condition::BuildingChangeAtCuts: return onOff(p.BuildingChangeAtCutsOnly);
    case Condition::TeacherMinimum: return onOff(p.TeacherMinimumOn);
  }
  return NoOptionChecked;
}

// The reverse of ReadGenerationParameters, used to fill the window from the stored parameters and
// weights.
RunWindowSettings SettingsShowing(const GenerationParameters& parameters, int32_t allowMidHourSessions,
                                  const GenerationWeights& weights) {
  RunWindowSettings settings;
  for (int i = 0; i < ConditionCount; ++i) {
    settings.Options[i] = ConditionOptionFor(parameters, allowMidHourSessions, static_cast<Condition>(i));
  }
  settings.Power = parameters.Power;
  settings.MinutesPerSession = parameters.MinutesPerSession;
  settings.StopSeconds = parameters.StopSeconds;
  settings.AdvancedGeneration = parameters.AdvancedGeneration != 0;
  settings.Weights = weights;
  return settings;
}

void ReadGenerationParameters(RunWindowSettings& settings) {
  RunWorkingState& run = CurrentRun();
  GeneralParameters& week = Model().Parameters;
  GenerationParameters& p = run.Parameters;
  // A review pass always runs at power 1; otherwise the power is clamped, so 9 becomes 6 and 0
  // becomes 1.
  p.Power = static_cast<int8_t>(run.ReviewPass != 0 ? 1 : std::clamp(settings.Power, 1, 6));
  ApplyConditionOptions(p, week.AllowMidHourSessions, settings.Options, run.RunMode, run.ReviewPass,
                        week.HalfHourMode != 0);
  int& midHour = settings.Options[static_cast<int>(Condition::MidHourSessions)];
  // The setting is written back as 0 so the window shows the option off, unless the window has no
  // such option.
  if (!week.HalfHourMode && midHour != ConditionNodeMissing) midHour = 0;
  settings.MinutesPerSession = std::clamp(settings.MinutesPerSession, 0, 59);
  settings.StopSeconds = std::max(settings.StopSeconds, 0);
  p.MinutesPerSession = settings.MinutesPerSession;
  p.StopSeconds = settings.StopSeconds;
  // Showing changes needs the proposals of advanced generation, so it switches that on in both the
  // settings and the parameters.
  if (p.ShowChanges) settings.AdvancedGeneration = true;
  p.AdvancedGeneration = settings.AdvancedGeneration ? 1 : 0;
  run.Weights = settings.Weights;
}

// While the clock runs it returns the time since its start; once stopped, it returns the frozen
// reading.
double RingClockTime(double now) {
  const RunWorkingState& run = CurrentRun();
  return run.RingClockRunning ? now - run.RingClockStart : run.RingClockSeconds;
}

void StopRingClock(double now) {
  RunWorkingState& run = CurrentRun();
  // A second stop keeps the first reading.
  if (!run.RingClockRunning) return;
  run.RingClockSeconds = now - run.RingClockStart;
  run.RingClockRunning = false;
}

void StopRun() {
  RunWorkingState& run = CurrentRun();
  // A zero moment stands for "no failure moment", so a user stop is not counted as a failure.
  run.StopMoment = 0;
  run.UserStopped = 1;
  CurrentRunHost().ShowRunControls(RunControls::Start);
  run.State = RunState::RunStopped;
  StopRingClock(CurrentRunHost().NowSeconds());
}

// Only the state changes: the ring clock and the user-stop flag are left alone, and the search
// sees the skip at its next candidate cell.
void SkipSession() {
  CurrentRunHost().ShowRunControls(RunControls::Start);
  CurrentRun().State = RunState::RunSkipSession;
}

void CloseRunWindow(bool showDataWindow) {
  // The outcome is recorded before the host is told to close the window.
  CurrentRun().PressOutcome = RunOutcome::Closed;
  CurrentRunHost().CloseRunWindow(showDataWindow);
}
