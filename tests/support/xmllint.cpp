/*
 * Runs xmllint through a shell pipe, capturing its output and errors together, to check a file's
 * well-formedness or evaluate an XPath expression on it. Every argument is single-quoted for the
 * shell; a missing binary fails the test before anything runs.
 */
#include "support/xmllint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

constexpr const char* kXmllint = "/usr/bin/xmllint";

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A quote inside the text closes the quoting, adds an escaped quote and reopens it: a'b becomes
  // 'a'\''b'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command's output (its errors too) and whether it ended with 0.
bool Run(const std::string& arguments, std::string& output) {
  output.clear();
  if (::access(kXmllint, X_OK) != 0) {
    ADD_FAILURE() << kXmllint << " is missing: run tools/install-deps.sh (it installs libxml2-utils)";
    return false;
  }
  const std::string command = std::string(kXmllint) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // Only a zero exit status from pclose counts as success.
  return ::pclose(pipe) == 0;
}

}  // namespace

bool XmlWellFormed(const std::string& path, std::string& complaints) {
  return Run("--noout " + Quoted(path), complaints);
}

std::string XmlQuery(const std::string& path, const std::string& xpath) {
  std::string output;
  if (!Run("--xpath " + Quoted(xpath) + " " + Quoted(path), output)) ADD_FAILURE() << "xmllint: " << output;
  // Some versions end the result with a line break.
  if (output.ends_with('\n')) output.pop_back();
  return output;
}
