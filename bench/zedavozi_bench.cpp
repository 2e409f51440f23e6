// The headless program for benchmarks and checks: loads a data set and
// prepares it, or generates its timetable, without a screen, printing one
// figure per line.
//
//   zedavozi-bench --load FILE.DAT
//   zedavozi-bench --generate FILE.DAT [--seed N] [--power N] [--advanced]
//                  [--budget-tests N] [--conditions designed|usual]
//                  [--until-placed SECONDS] [--out FILE.DAT]
//   zedavozi-bench --check FILE.DAT
//   zedavozi-bench --pdf FILE.DAT OUT.pdf [--view teachers|groups|rooms]
//
// The first option names the command, one entry of the command table below;
// the arguments after it are the command's.
//
// --generate runs "PonerTodas" with its review passes as the run window
// would, by default with the conditions a school usually asks for
// (--conditions usual: weighting, alternation, contiguity and preferences
// at "Si", prohibitions respected, building changes only at breaks, no
// teacher minimum); --conditions designed runs with the window's own
// (every level "No"). --seed fixes the random source (default 1), --power
// the search depth (1..6, default 2), --advanced turns advanced generation
// on, --budget-tests gives up a ring after that many feasibility tests (0,
// the default, never), and --out writes the result. The same file, seed and
// budget give the same timetable. --until-placed SECONDS goes on as a user
// does while sessions stay unplaced and time is left: "PonerNoColocadas" at
// each next power up to 6, then "MoverNoCondic" with the usual conditions
// (headless_generation.h), printing each step and "placed after ms", the
// time from the start to the last session placed, without the moves.
// "valid" is the verdict of a check of its own that trusts only the placed
// sessions (timetable_validator.h).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/command_messages.h"
#include "bench/data_check_command.h"
#include "bench/headless_generation.h"
#include "bench/pdf_command.h"
#include "bench/timetable_validator.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/entity_counts.h"
#include "engine/preparation/session_building.h"
#include "engine/search/generation_run.h"
#include "engine/search/incident_list.h"
#include "engine/search/timetable_cost.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"

namespace {

class Stopwatch {
 public:
  long long Milliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};


// Connection numbers that the subject lines in use name.
int ConnectionsInUse(const TimetableModel& m) {
  std::set<int> numbers;
  for (int i = 0; i < m.SubjectLineCount; ++i) {
    const SubjectLineRecord& line = m.SubjectLines[i];
    if (line.ID == NoEntry) continue;
    for (int number : {int(line.NCON), int(line.NCONFLEX)}) {
      if (number >= 0 && number < ConnectionCapacity) numbers.insert(number);
    }
  }
  return static_cast<int>(numbers.size());
}

// The preparation of a session table, as a new solution prepares it
// (ClearSolution, OrderLinesByDifficulty, BuildSessions). -1 when it failed.
long long Prepare() {
  Stopwatch watch;
  if (!PrepareSessionTable(PreparationCaller::NewSolution)) return -1;
  return watch.Milliseconds();
}

int Load(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    std::fprintf(stderr, "--load takes one data-set file\n");
    return 2;
  }
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  TimetableModel& m = Model();
  if (!AllocateModelOrReport()) return 1;
  Stopwatch loading;
  if (!ReadDataSetFile(arguments[0])) {
    ReportMessages(ui);
    return 1;
  }
  const long long loadMs = loading.Milliseconds();

  // The data set as read; the preparation then builds a new session table.
  int placed = 0;
  for (int i = 0; i <= m.LastSessionIndex; ++i) {
    placed += IsRealSession(m.Sessions[i]) && m.Sessions[i].PlacedCell >= 0;
  }
  std::printf("subject names %d\n", m.SubjectNameCount);
  std::printf("groups %d\n", m.GroupCount);
  std::printf("teachers %d\n", m.TeacherCount);
  std::printf("rooms %d\n", m.RoomCount);
  std::printf("subject lines %d\n", m.SubjectLineCount);
  std::printf("connections %d\n", ConnectionsInUse(m));
  std::printf("sessions %d\n", CountRealSessions());
  std::printf("placed sessions %d\n", placed);
  std::printf("load ms %lld\n", loadMs);
  std::fflush(stdout);

  const long long prepareMs = Prepare();
  if (prepareMs < 0) {
    ReportMessages(ui);
    return 1;
  }
  std::printf("prepare ms %lld\n", prepareMs);
  return 0;
}

std::optional<long long> Number(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The options of --generate.
struct GenerateOptions {
  std::string file;
  uint32_t seed = 1;
  int power = 2;
  bool advanced = false;
  long long budgetTests = 0;
  RunConditions conditions = RunConditions::Usual;
  std::optional<double> untilPlacedSeconds;
  std::string out;
};

std::optional<GenerateOptions> ParseGenerateOptions(const std::vector<std::string>& arguments) {
  GenerateOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> std::optional<long long> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return Number(arguments[++i]);
    };
    if (argument == "--advanced") {
      options.advanced = true;
    } else if (argument == "--seed" || argument == "--power" || argument == "--budget-tests") {
      const std::optional<long long> number = value();
      if (!number || *number < 0) return std::nullopt;
      if (argument == "--seed") options.seed = static_cast<uint32_t>(*number);
      if (argument == "--power") options.power = static_cast<int>(*number);
      if (argument == "--budget-tests") options.budgetTests = *number;
    } else if (argument == "--conditions" && i + 1 < arguments.size()) {
      const std::optional<RunConditions> conditions = ConditionsNamed(arguments[++i]);
      if (!conditions) return std::nullopt;
      options.conditions = *conditions;
    } else if (argument == "--until-placed") {
      const std::optional<long long> seconds = value();
      if (!seconds || *seconds <= 0) return std::nullopt;
      options.untilPlacedSeconds = static_cast<double>(*seconds);
    } else if (argument == "--out" && i + 1 < arguments.size()) {
      options.out = arguments[++i];
    } else if (argument.rfind("--", 0) != 0 && options.file.empty()) {
      options.file = argument;
    } else {
      return std::nullopt;
    }
  }
  if (options.file.empty() || options.power < 1 || options.power > 6) return std::nullopt;
  return options;
}

// The teachers' gaps, in hours.
int TeacherGaps(const TimetableModel& m) {
  int hours = 0;
  for (int t = 0; t < m.TeacherCount; ++t) {
    if (m.Teachers[t].ID == NoEntry) continue;
    int gaps = 0;
    int prohibited = 0;
    int unwanted = 0;
    CountEntityGaps(EntityTable::Teachers, t, gaps, prohibited, unwanted);
    hours += gaps / 2;
  }
  return hours;
}

int Generate(const std::vector<std::string>& arguments) {
  const std::optional<GenerateOptions> options = ParseGenerateOptions(arguments);
  if (!options) {
    std::fprintf(stderr, "--generate takes FILE.DAT [--seed N] [--power 1..6] [--advanced] [--budget-tests N] "
                         "[--conditions designed|usual] [--until-placed SECONDS] [--out FILE.DAT]\n");
    return 2;
  }
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  // No to " ¿ HACER COMPROBACIONES ? ": the warnings stop a run only when a
  // user asks for them; errors always do.
  ui.SetDefaultAnswer(platform::MessageAnswer::No);
  TimetableModel& m = Model();
  if (!AllocateModelOrReport()) return 1;
  if (!ReadDataSetFile(options->file)) {
    ReportMessages(ui);
    return 1;
  }
  m.DataModified = false;

  std::printf("conditions %.*s (%s)\n", int(ConditionsName(options->conditions).size()),
              ConditionsName(options->conditions).data(), DescribeConditions(options->conditions).c_str());
  TimedRunHost host;
  host.Settings = ConditionSettings(options->conditions, options->power, options->advanced);
  host.TestsPerRing = options->budgetTests;
  InjectRandomSeed(options->seed);
  Stopwatch generating;
  RunOutcome outcome = RunOutcome::Stopped;
  if (options->untilPlacedSeconds) {
    const UntilPlacedRun run =
        GenerateUntilPlaced(host, options->conditions, options->power, *options->untilPlacedSeconds);
    for (const GenerationStep& step : run.Steps) {
      std::printf("step %s power %d unplaced %d ms %lld\n", step.Mode.c_str(), step.Power, step.Unplaced,
                  step.Milliseconds);
    }
    std::printf("placed after ms %lld\n", run.PlacedAfterMilliseconds);
    if (!run.Steps.empty()) outcome = run.Steps.front().Outcome;
  } else {
    SetRunHost(&host);
    outcome = RunHeadlessGeneration(PonerTodas);
    SetRunHost(nullptr);
  }
  const long long generateMs = generating.Milliseconds();
  if (outcome != RunOutcome::Finished) {
    ReportMessages(ui);
    if (const auto* headless = dynamic_cast<const HeadlessDataEntry*>(&DataEntry())) {
      for (const DataErrorRow& row : headless->Rows()) std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(row.Text).c_str());
    }
    std::fprintf(stderr, "the run did not finish\n");
    return 1;
  }

  const int sessions = CountRealSessions();
  int placed = 0;
  int unplacedCells = 0;
  for (int i = 0; i <= m.LastSessionIndex; ++i) {
    const SessionRecord& s = m.Sessions[i];
    if (!IsRealSession(s)) continue;
    if (s.PlacedCell != NotPlaced) {
      ++placed;
    } else {
      unplacedCells += s.Length;
    }
  }
  ComputeTimetableCost();
  const TimetableValidation validation = ValidateTimetable();
  std::printf("sessions %d\n", sessions);
  std::printf("placed sessions %d\n", placed);
  std::printf("unplaced sessions %d\n", sessions - placed);
  std::printf("unplaced hours %g\n", unplacedCells / 2.0);
  std::printf("failures %d\n", host.RingFailures);
  std::printf("incidents %zu\n", RunIncidents().Incidents().size());
  std::printf("cost %.0f\n", double(m.Combinations[CostStatisticsSlot].TotalValue));
  std::printf("gaps %d\n", TeacherGaps(m));
  std::printf("feasibility tests %lld\n", static_cast<long long>(host.FeasibilityTests));
  std::printf("generate ms %lld\n", generateMs);
  std::printf("failing rings ms %.0f\n", host.FailingRingSeconds * 1000);
  std::printf("review passes ms %.0f\n", host.ReviewSeconds * 1000);
  std::printf("valid %s\n", validation.Valid ? "yes" : "no");
  if (!validation.Valid) std::fprintf(stderr, "%s", validation.Report().c_str());
  if (!options->out.empty() && !WriteDataSetFile(options->out)) {
    ReportMessages(ui);
    return 1;
  }
  return validation.Valid ? 0 : 1;
}

struct Command {
  std::string_view option;
  std::string_view arguments;
  int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"--load", "FILE.DAT", Load},
    {"--generate",
     "FILE.DAT [--seed N] [--power N] [--advanced] [--budget-tests N] [--conditions designed|usual] "
     "[--until-placed SECONDS] [--out FILE.DAT]",
     Generate},
    {"--check", "FILE.DAT", CheckDataSet},
    {"--pdf", "FILE.DAT OUT.pdf [--view teachers|groups|rooms]", WriteTimetablesPdf},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& command : kCommands) {
    std::fprintf(stderr, "  zedavozi-bench %.*s %.*s\n", int(command.option.size()), command.option.data(),
                 int(command.arguments.size()), command.arguments.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  if (argc < 2) return Usage();
  // The data window's table checks run wherever the data are checked, and
  // name each line by the number the data window shows it with.
  static OpenedWindowDataChecks services;
  SetDataEntryServices(&services);
  for (const Command& command : kCommands) {
    if (argv[1] == command.option) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  return Usage();
}
