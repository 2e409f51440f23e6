// The state of a generation run, in one place: what the run driver, the ring
// scheduling, the displacement search and the run window all read and
// write. The run window turns its controls into GenerationParameters and
// GenerationWeights (re-read at every ring); the buttons and the timer change
// RunState, which every level of the search reads before each candidate.
// Plain globals on purpose: the run is single-threaded, and the window's
// handlers only run from inside the search's message pump.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The run modes.
inline constexpr std::string_view PonerTodas = "PonerTodas";              // build anew, place every ring
inline constexpr std::string_view PonerNoColocadas = "PonerNoColocadas";  // place the unplaced rings
inline constexpr std::string_view PonerEditada = "PonerEditada";          // place the edited session's ring
inline constexpr std::string_view PonerDesplazadas = "PonerDesplazadas";  // place the displaced rings
inline constexpr std::string_view MoverNoCondic = "MoverNoCondic";        // move rings that miss a condition
inline constexpr std::string_view MoverMarcadas = "MoverMarcadas";        // move the marked rings
inline constexpr std::string_view MoverEditada = "MoverEditada";          // move the edited session's ring

// How a press of "&Generar" ended.
enum class RunOutcome {
  Stopped,   // the loop returned without finishing: a failed ring, a stop, a cancelled save
  Finished,  // the run finished ("&Salir" only)
  Closed,    // the window is to close: a failed preparation, or the run asked for it
};

// What the loops do next.
enum class RunState : int32_t {
  RunGoing = 0,         // go on
  RunStopped = 1,       // report the failed ring and return (a review pass goes on)
  RunSkipSession = 2,   // go on with the next ring
  RunProposalStop = 3,  // return without a failure report
};

// RunWalkIndex of a search stopped from inside.
inline constexpr int32_t SearchAbortIndex = -111;

// The weights of a timetable's faults in its cost, in their stored order.
// The defaults are those of a new settings file.
struct GenerationWeights {
  int32_t HUECOS = 50;  // teachers' gaps
  int32_t PROHIB = 20;  // prohibited cells used
  int32_t PREFER = 10;  // unwanted cells used
  int32_t PONDER = 5;   // weighting failures of heavy subjects
  int32_t ALTER = 50;   // alternation failures

  bool operator==(const GenerationWeights&) const = default;
};

// One row of the weight-profile table: a description and its five weights.
struct WeightProfile {
  std::string DESCRIP;
  GenerationWeights Weights;
};

// The settings of a run, taken from the run window; the values are those
// at program start. Each start/floor pair is the range of levels a
// relaxation tries, from the start down to the floor (0 = condition off).
// Whether sessions may start at a half hour is AllowMidHourSessions of the
// model's GeneralParameters, which the same conditions set.
struct GenerationParameters {
  int8_t Power = 2;  // 1..6: search depths 0 .. Power - 1
  int8_t WeightingStart = 0;
  int8_t WeightingFloor = 0;
  int8_t AlternationStart = 0;
  int8_t AlternationFloor = 0;
  int8_t ContiguityStart = 0;
  int8_t ContiguityFloor = 0;
  int8_t PreferenceStart = 0;
  int8_t PreferenceFloor = 0;
  uint8_t ProhibitionsOn = 1;
  uint8_t ShowChanges = 0;              // advanced generation shows its proposals
  char HeavySubjectPlacement = '?';     // '?' free, 'P' start of the day, 'F' end, 'A' alternate days
  uint8_t BuildingChangeAtCutsOnly = 1;
  uint8_t TeacherMinimumOn = 0;
  int32_t MinutesPerSession = 0;  // 0..59 per ring; 0 = no limit
  int32_t StopSeconds = 10;       // before a run stopped by a failure goes on by itself
  int32_t AdvancedGeneration = 0;

  bool operator==(const GenerationParameters&) const = default;
};

// The run's working state. One instance, CurrentRun(); RunState and the indices
// belong to the run in progress, the settings persist from run to run.
struct RunWorkingState {
  RunState State = RunState::RunGoing;
  std::string RunMode;            // "PonerTodas", "MoverNoCondic", ...; kept after the run
  int32_t RunWalkIndex = 0;       // session index the loop stands at; SearchAbortIndex
  int32_t RunResumeIndex = 0;     // RunWalkIndex taken at every ring: where a resumed run restarts
  int32_t LastTriedRing = -1;     // session index of the ring last handed to the scheduling
  int32_t RunPlacing = 1;         // 1 while a placing mode runs, 0 while a moving mode runs
  int32_t ReviewPass = 0;         // 0 outside the review passes, else 1 or 2
  int32_t UserStopped = 0;        // 1 after "&Parar" or a failed edited-session run
  double StopMoment = 0;          // run clock (RunHost::NowSeconds) when the last ring failed; 0 = none
  int32_t RunRegenerating = 0;    // 1 after the solution was reorganised for the run
  int64_t SearchMemoryUsed = 0;   // bytes held by the search's nodes and candidate lists
  int8_t TeacherMinimumLevel = 0; // teacher-minimum level of the current search try
  int32_t RunEditedSession = -1;  // EditedSession when the window opened
  // In "PonerDesplazadas": a session of the ring the user has just placed by
  // hand, which the search holds where it stands, as it holds a ring it has
  // marked; -1 in every other mode.
  int32_t HandPlacedRing = -1;
  // The clock of the ring being scheduled: started with every ring, stopped
  // when its scheduling returns and by "&Parar" (StopRingClock), when it
  // keeps the ring's time.
  double RingClockStart = 0;
  bool RingClockRunning = false;
  double RingClockSeconds = 0;
  RunOutcome PressOutcome = RunOutcome::Stopped;  // how the current press of "&Generar" ends
  GenerationParameters Parameters;
  GenerationWeights Weights;
};

extern RunWorkingState CurrentRunState;
inline RunWorkingState& CurrentRun() { return CurrentRunState; }

// The ring clock at `now` (RunHost::NowSeconds): the time of the ring
// being scheduled, else that of the last ring when its clock stopped.
double RingClockTime(double now);
// Stops the ring clock at `now`, keeping the ring's time.
void StopRingClock(double now);

// The requests of the run window's buttons, which the loops read before
// every candidate. Any level of the run may make them too.

// "&Parar": the run stops and waits for the user.
void StopRun();

// "S&altar Sesión": the ring being scheduled is given up.
void SkipSession();

// The window is to close once the current step returns (the "&Salir"
// action of the run); after a failed ordering of the lines the data window
// is to be shown too.
void CloseRunWindow(bool showDataWindow);

// The sessions the last manual change displaced and did not place again,
// which a "PonerDesplazadas" run places; -1 ends the list.
inline constexpr int DisplacedSessionCapacity = 205;
extern std::array<int32_t, DisplacedSessionCapacity> DisplacedSessions;

// --- The conditions of the run window ----------------------------------------
//
// Each condition offers options (0 = the first); the option chosen sets one
// or two fields. Nodes are found by their key text, compared with the ASCII
// letters of both sides upper-cased.

enum class Condition {
  Weighting,             // "Ponderación": No, Si, Obligatoria
  Alternation,           // "Alternancia": No, Si, Obligatoria, Absoluta
  Contiguity,            // "Contigüidad": No, Si, Obligatoria
  Preferences,           // "Preferencias": No, Si, Obligatoria
  Prohibitions,          // "Prohibiciones": No, Si
  ShowChanges,           // "Mostrar Cambios": No, Si
  HeavySubjects,         // "Asig. con ponderación alta": ??, Principio, Final, Alternas
  MidHourSessions,       // "Sesiones en mitad de una hora": No, Si
  BuildingChangeAtCuts,  // "Cambio de edificio solo en cortes": No, Si
  TeacherMinimum,        // "Mínimo de sesiones por profesor": No, Si
};
inline constexpr int ConditionCount = 10;

// The key texts (Windows-1252), in the order of Condition.
extern const std::array<const char*, ConditionCount> ConditionKeys;

// The condition whose key the text is; none when no key matches.
std::optional<Condition> ConditionForKey(std::string_view key);

// How many options the condition offers.
int ConditionOptionCount(Condition condition);

// A condition's state in the tree: its checked option, or one of these.
inline constexpr int NoOptionChecked = -1;      // the node is there, no option is checked
inline constexpr int ConditionNodeMissing = -2; // the tree has no such node

// Sets the fields of one condition from its checked option. A moving run
// (its mode word contains "Mover") gives "Contigüidad" = Si the floor 1.
// With no option checked, or an option the condition does not offer, the
// fields keep their values.
void ApplyConditionOption(GenerationParameters& parameters, int32_t& allowMidHourSessions, Condition condition,
                          int option, bool movingRun);

// Sets the fields of every condition from the tree's checked options
// (indexed by Condition; NoOptionChecked or ConditionNodeMissing where that
// applies). In review pass 2 a contiguity node that is there gives start 2
// and floor 1 whatever is checked; outside half-hour mode sessions never
// start at a half hour.
void ApplyConditionOptions(GenerationParameters& parameters, int32_t& allowMidHourSessions,
                           const std::array<int, ConditionCount>& options, std::string_view runMode, int reviewPass,
                           bool halfHourMode);

// The option that shows the current fields of a condition when the tree is
// loaded; NoOptionChecked when the fields match no option (the options then
// stay as the tree has them).
int ConditionOptionFor(const GenerationParameters& parameters, int32_t allowMidHourSessions, Condition condition);

// --- What the run window's controls hold ----------------------------------------

// The checked option of every condition of the tree (indexed by Condition;
// NoOptionChecked or ConditionNodeMissing where that applies), the power
// slider, the two time limits, the advanced box and the weights of the
// current weight profile.
struct RunWindowSettings {
  std::array<int, ConditionCount> Options{};
  int Power = 2;
  int MinutesPerSession = 0;
  int StopSeconds = 10;
  bool AdvancedGeneration = false;
  GenerationWeights Weights;
};

// The window's controls showing the given parameters and weights, as the
// window opens on them.
RunWindowSettings SettingsShowing(const GenerationParameters& parameters, int32_t allowMidHourSessions,
                                  const GenerationWeights& weights);

// Reads the window's settings into CurrentRun().Parameters and Weights and
// the model's AllowMidHourSessions, as every ring does: power 1 during the
// review passes, the conditions as ApplyConditionOptions gives them for the
// run's mode and review pass, the minutes per ring kept within 0..59 and
// the stop time not below 0 (written back into the settings, which the
// window then shows), and "Mostrar Cambios" checking the advanced box.
void ReadGenerationParameters(RunWindowSettings& settings);
