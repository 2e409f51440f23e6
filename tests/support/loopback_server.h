// The servers the network tests talk to, started by the test on 127.0.0.1
// with a port the system chooses: an FTP server (Debian's python3-pyftpdlib,
// tests/support/ftp_server.py) and a stub of the attendance service's web
// server (Python's standard library, tests/support/http_stub.py). Each runs
// under Debian's own /usr/bin/python3, prints its port and ends when its
// standard input closes, so a test that dies leaves no server behind. A
// missing package fails the test with the hint to install it; no test is
// skipped for it. No traffic leaves the machine.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

class LoopbackServer {
 public:
  // Starts `script` (a file of tests/support) with the arguments and the
  // extra environment, and reads its port; the test fails when it does not
  // start.
  LoopbackServer(const std::string& script, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }

  // Ends the server: its port refuses connections from then on.
  void Stop();
  // Holds the server still: its port still accepts connections (the system
  // does that), but nothing answers on them until it is resumed.
  void Pause();
  void Resume();

 private:
  int pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

// The FTP commands whose data a server sends or receives slowly, and how
// slowly: {"LIST,RETR", 4} for about 4 bytes a second.
struct SlowFtpCommands {
  std::string Commands;
  int BytesPerSecond = 0;
};

// An FTP account in a temporary home holding the folders given, with a
// user and password made for the test; with `slow`, a slow server; the
// commands `refused` names (a comma-separated list such as "RNTO") are
// answered "550 Quota exceeded." and not carried out, those `late` names a
// minute after they come; `options` are further options of ftp_server.py
// ({"--keep", "3000"}, {"--size", "100"}).
class LoopbackFtp {
 public:
  explicit LoopbackFtp(const std::vector<std::string>& folders, const SlowFtpCommands& slow = {},
                       const std::string& refused = {}, const std::string& late = {},
                       const std::vector<std::string>& options = {});

  // "ftp://127.0.0.1:<port>"
  std::string Url() const;
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  // A path in the account's home.
  std::string Home(const std::string& relative = {}) const;
  LoopbackServer& Server() { return *server_; }

 private:
  TempFolder home_;
  std::string user_;
  std::string password_;
  std::unique_ptr<LoopbackServer> server_;
};

// The stub of the attendance service's web server; it logs every request it
// gets into a file of its own.
class LoopbackHttp {
 public:
  explicit LoopbackHttp(const std::vector<std::string>& options = {});

  // "http://127.0.0.1:<port>"
  std::string Url() const;
  // The requests logged so far, one JSON object each.
  std::vector<std::string> Requests() const;
  LoopbackServer& Server() { return *server_; }

 private:
  TempFolder folder_;
  std::string log_;
  std::unique_ptr<LoopbackServer> server_;
};

// A user name or password of `length` letters and digits, fresh for each
// call.
std::string GeneratedSecret(int length);
