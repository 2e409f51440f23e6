// The time from starting the program to its first shown main window, on the
// offscreen platform: each run is a new process going through the whole
// start-up (data folder created, seeded and locked, settings and language
// file read, working tables created, model allocated, window shown). Five
// runs on a fresh data folder, then five on the folder the first left
// behind; prints each time and the medians.
//   startup-bench [RUNS]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/application.h"
#include "shell/main_form.h"

extern char** environ;

namespace {

// The program as a child: says "shown" on stdout once the window shows, then
// closes it.
int RunChild(int argc, char** argv) {
  PrepareEnvironment();
  QApplication app(argc, argv);
  return RunApplication(app, [](TMainForm& window) {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    window.close();
  });
}

// Milliseconds from spawning a child until it says "shown"; negative on failure.
double TimeOneStart(const char* self, const std::string& home) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  double elapsed = -1;
  if (spawned == 0) {
    char line[16] = {};
    std::FILE* from = ::fdopen(out[0], "r");
    if (from && std::fgets(line, sizeof line, from) && std::string(line) == "shown\n") {
      elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (from) std::fclose(from);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) elapsed = -1;
  } else {
    ::close(out[0]);
  }
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A new empty folder under /tmp; empty on failure.
std::string NewFolder() {
  char pattern[] = "/tmp/zedavozi-startup.XXXXXX";
  return ::mkdtemp(pattern) ? pattern : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--child") return RunChild(argc, argv);
  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<std::string> homes;
  int result = 0;
  for (const bool fresh : {true, false}) {
    std::vector<double> times;
    for (int run = 0; run < runs && result == 0; ++run) {
      // The used runs start where the last fresh one left its folder.
      if (fresh) homes.push_back(NewFolder());
      if (homes.back().empty()) return 1;
      const double ms = TimeOneStart("/proc/self/exe", homes.back());
      if (ms < 0) {
        std::fprintf(stderr, "startup-bench: a start failed\n");
        result = 1;
        break;
      }
      times.push_back(ms);
      std::printf("%s data folder, run %d: %.1f ms\n", fresh ? "fresh" : "used", run + 1, ms);
    }
    if (result != 0) break;
    std::printf("median to the first shown window, %s data folder: %.1f ms\n", fresh ? "fresh" : "used",
                Median(times));
  }
  for (const std::string& home : homes) std::filesystem::remove_all(home);
  return result;
}
