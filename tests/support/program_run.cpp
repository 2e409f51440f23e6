/*
 * Runs a shell command through popen, keeping all it prints and sending its error stream to
 * stderr.txt in the folder, which is read back once it ends.
 */
#include "support/program_run.h"

#include <sys/wait.h>

#include <cstdio>

#include "platform/file_system.h"

ProgramRun RunProgram(const std::string& command, const std::string& folder) {
  const std::string errors = folder + "/stderr.txt";
  ProgramRun run;
  FILE* pipe = popen((command + " 2>'" + errors + "'").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // A program ended by a signal gets -1.
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  static_cast<void>(platform::ReadWholeFile(errors, run.err));
  return run;
}
