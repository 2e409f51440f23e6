// A program run as a user runs it from a shell, its output kept: the
// command-line tools (zedavozi-bench) seen from outside.
#pragma once

#include <string>

struct ProgramRun {
  int exit = -1;    // the exit code; -1 when the program did not end by itself
  std::string out;  // what it printed
  std::string err;  // what it said on its error stream
};

// Runs `command` through the shell; its error stream goes to a file in
// `folder`.
ProgramRun RunProgram(const std::string& command, const std::string& folder);
