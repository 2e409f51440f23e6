/*
 * Runs dbf_dump.py under python3 through a shell pipe and returns all it prints; the one-path form
 * wraps its path in a list.
 */
#include "support/independent_reader.h"

#include <cstdio>

std::string DumpWithDbfread(const std::string& path) { return DumpWithDbfread(std::vector<std::string>{path}); }

std::string DumpWithDbfread(const std::vector<std::string>& paths) {
  std::string command = "PYTHONIOENCODING=utf-8 /usr/bin/python3 " ZEDAVOZI_TEST_DATA_DIR "/support/dbf_dump.py";
  for (const std::string& path : paths) command += " '" + path + "'";
  // Folding stderr into the pipe makes the reader's refusal text part of the returned listing.
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}
