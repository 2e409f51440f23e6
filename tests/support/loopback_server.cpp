/*
 * Starts a Python test server with posix_spawn, giving it a pipe as standard input and reading its
 * port from the first line it prints. The write end of that pipe is held for the object's life;
 * Stop closes it, waits up to ten seconds and then kills the process. LoopbackFtp passes a
 * temporary home, fresh credentials in the environment and behaviour options; LoopbackHttp passes
 * a log file it reads back line by line.
 */
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kInstallHint = "run tools/install-deps.sh (it installs python3 and python3-pyftpdlib)";

std::string SupportFile(const std::string& name) { return std::string(ZEDAVOZI_TEST_DATA_DIR) + "/support/" + name; }

// The first line the child writes, within 20 seconds; empty when it ends or
// says nothing.
std::string FirstLine(int output) {
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    pollfd ready{output, POLLIN, 0};
    // Each poll waits at most 200 ms, so the 20-second deadline is checked again even while the
    // child stays silent.
    if (::poll(&ready, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = ::read(output, &c, 1);
    // A read error also ends the line; the newline itself is not kept.
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

LoopbackServer::LoopbackServer(const std::string& script, const std::vector<std::string>& arguments,
                               const std::vector<std::pair<std::string, std::string>>& environment) {
  // A proxy the machine names would take the program's calls elsewhere.
  for (const char* variable : {"no_proxy", "NO_PROXY"}) ::setenv(variable, "127.0.0.1,localhost", 1);
  if (::access(kPython, X_OK) != 0) {
    ADD_FAILURE() << kPython << " is missing: " << kInstallHint;
    return;
  }
  int input[2], output[2];
  // O_CLOEXEC keeps these pipe ends out of the child except the two the spawn duplicates onto
  // descriptors 0 and 1.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the server";
    return;
  }
  std::vector<std::string> words = {kPython, SupportFile(script)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv and envp point into words and variables, which must stay alive and unchanged through the
  // posix_spawn call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  // Holding only the write end of input and the read end of output means closing input_ gives the
  // child end of file, and the child's exit gives FirstLine end of file.
  input_ = input[1];
  if (spawned != 0) {
    ::close(output[0]);
    ADD_FAILURE() << "cannot start " << script << ": " << kInstallHint;
    return;
  }
  pid_ = pid;
  const std::string line = FirstLine(output[0]);
  ::close(output[0]);
  // atoi gives 0 for an empty or non-numeric line, which Started then reports as false.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) ADD_FAILURE() << script << " did not start (see its message above): " << kInstallHint;
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Stop() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  // A server never spawned has no process to wait for; for the others SIGCONT comes first so a
  // paused server can see its input close.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  // It ends as its input closes; one that does not within 10 seconds is
  // ended.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs; an error return also ends the loop.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

void LoopbackServer::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void LoopbackServer::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string GeneratedSecret(int length) {
  static const char kCharacters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // One generator, seeded once from random_device, serves every call, so successive calls give
  // different strings.
  static std::mt19937 random{std::random_device{}()};
  // sizeof counts the terminating zero, so the last index is sizeof - 2: the 57 characters give
  // indices 0 to 56; the set leaves out l, I, O, 0 and 1.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
  std::string secret;
  for (int i = 0; i < length; ++i) secret += kCharacters[pick(random)];
  return secret;
}

LoopbackFtp::LoopbackFtp(const std::vector<std::string>& folders, const SlowFtpCommands& slow,
                         const std::string& refused, const std::string& late,
                         const std::vector<std::string>& options)
    : user_(GeneratedSecret(11)), password_(GeneratedSecret(16)) {
  // Each folder is created in the home before the server starts, so it is there from the first
  // connection.
  for (const std::string& folder : folders) std::filesystem::create_directories(Home(folder));
  std::vector<std::string> arguments = {home_.Path()};
  if (!slow.Commands.empty()) {
    arguments.insert(arguments.end(), {"--slow", slow.Commands, std::to_string(slow.BytesPerSecond)});
  }
  if (!refused.empty()) arguments.insert(arguments.end(), {"--refuse", refused});
  if (!late.empty()) arguments.insert(arguments.end(), {"--late", late});
  arguments.insert(arguments.end(), options.begin(), options.end());
  server_ = std::make_unique<LoopbackServer>(
      "ftp_server.py", arguments,
      std::vector<std::pair<std::string, std::string>>{{"ZEDAVOZI_FTP_USER", user_},
                                                       {"ZEDAVOZI_FTP_PASSWORD", password_}});
}

std::string LoopbackFtp::Url() const { return "ftp://127.0.0.1:" + std::to_string(server_->Port()); }

std::string LoopbackFtp::Home(const std::string& relative) const {
  return relative.empty() ? home_.Path() : home_.File(relative);
}

// log_ can be built from folder_ because folder_ is declared first and so is already constructed.
LoopbackHttp::LoopbackHttp(const std::vector<std::string>& options) : log_(folder_.File("requests.log")) {
  std::vector<std::string> arguments = {log_};
  arguments.insert(arguments.end(), options.begin(), options.end());
  server_ = std::make_unique<LoopbackServer>("http_stub.py", arguments);
}

std::string LoopbackHttp::Url() const { return "http://127.0.0.1:" + std::to_string(server_->Port()); }

std::vector<std::string> LoopbackHttp::Requests() const {
  std::vector<std::string> requests;
  std::ifstream log(log_);
  // Blank lines are dropped, so each entry is one logged request.
  for (std::string line; std::getline(log, line);) {
    if (!line.empty()) requests.push_back(line);
  }
  return requests;
}
