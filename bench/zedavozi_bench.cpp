// The headless program for benchmarks and checks: loads a data set and
// prepares it without a screen, printing one figure per line.
//
//   zedavozi-bench --load FILE.DAT
//
// Each option is one entry of the command table below; an option takes the
// arguments that follow it up to the next option.
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session_building.h"
#include "engine/timetable_model.h"
#include "platform/code_page.h"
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

// The messages a run showed, on the error stream.
void ReportMessages(const platform::ScriptedUserInterface& ui) {
  for (const platform::ScriptedUserInterface::Message& message : ui.Messages()) {
    std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(message.text).c_str());
  }
}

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
  if (!m.Allocated() && !m.AllocateModel()) {
    std::fprintf(stderr, "out of memory\n");
    return 1;
  }
  Stopwatch loading;
  if (!ReadDataSetFile(arguments[0])) {
    ReportMessages(ui);
    return 1;
  }
  const long long loadMs = loading.Milliseconds();

  // The data set as read; the preparation then builds a new session table.
  int placed = 0;
  for (int i = 0; i <= m.LastSessionIndex; ++i) {
    placed += m.Sessions[i].Line < SubjectLineCapacity && m.Sessions[i].PlacedCell >= 0;
  }
  std::printf("subject names %d\n", m.SubjectNameCount);
  std::printf("groups %d\n", m.GroupCount);
  std::printf("teachers %d\n", m.TeacherCount);
  std::printf("rooms %d\n", m.RoomCount);
  std::printf("subject lines %d\n", m.SubjectLineCount);
  std::printf("connections %d\n", ConnectionsInUse(m));
  std::printf("sessions %d\n", m.LastSessionIndex + 1);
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

struct Command {
  std::string_view option;
  std::string_view arguments;
  int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"--load", "FILE.DAT", Load},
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
  if (argc < 2) return Usage();
  for (int at = 1; at < argc;) {
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
      if (argv[at] == candidate.option) command = &candidate;
    }
    if (!command) return Usage();
    std::vector<std::string> arguments;
    for (++at; at < argc && std::string_view(argv[at]).rfind("--", 0) != 0; ++at) arguments.emplace_back(argv[at]);
    if (const int status = command->run(arguments)) return status;
  }
  return 0;
}
