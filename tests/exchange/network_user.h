// A user who acts while a window waits on the network: the waits let window
// messages run through the user interface's pump, so what he does is done
// there, each time it runs.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "exchange/network_wait.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace exchange_test {

class PumpingUserInterface : public platform::ScriptedUserInterface {
 public:
  void PumpMessages() override {
    ScriptedUserInterface::PumpMessages();
    if (OnPump) OnPump();
  }
  std::function<void()> OnPump;

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const Message& message : Messages()) texts.push_back(message.text);
    return texts;
  }
};

// Whether a process this one started (the FTP server) holds `path` open,
// as it does while it sends or receives the file.
inline bool ServerReads(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path wanted = fs::canonical(path, ec);
  if (ec) return false;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (std::string pid; children >> pid;) {
      for (const auto& fd : fs::directory_iterator("/proc/" + pid + "/fd", ec)) {
        if (fs::read_symlink(fd.path(), ec) == wanted) return true;
      }
    }
  }
  return false;
}

// An FTP server on this machine (LoopbackFtp's arguments) that logs the
// commands it gets.
class LoggingFtp {
 public:
  LoggingFtp(const std::vector<std::string>& folders, const std::string& refused, const std::string& late,
             std::vector<std::string> options)
      : log_(logs_.File("commands.log")), server_(folders, {}, refused, late, WithLog(std::move(options))) {}

  LoopbackFtp& Ftp() { return server_; }
  // Whether the server has got the command ("RNTO").
  bool Got(const std::string& command) const { return Count(command) > 0; }
  // How many times it has got it.
  int Count(const std::string& command) const {
    std::string commands;
    if (!platform::ReadWholeFile(log_, commands)) return 0;
    int count = 0;
    for (std::size_t at = 0; (at = commands.find(command + "\n", at)) != std::string::npos; at += command.size()) {
      if (at == 0 || commands[at - 1] == '\n') ++count;
    }
    return count;
  }

 private:
  std::vector<std::string> WithLog(std::vector<std::string> options) const {
    options.insert(options.end(), {"--log", log_});
    return options;
  }

  TempFolder logs_;
  std::string log_;
  LoopbackFtp server_;
};

// The progress window of a network step, while one shows.
inline NetworkProgressDialog* ProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* progress = qobject_cast<NetworkProgressDialog*>(window);
    if (progress && progress->isVisible()) return progress;
  }
  return nullptr;
}

// The user watches the progress window: the steps it names, in order, and
// a click on its "Cancelar" as soon as it names `cancelAt`.
inline void WatchSteps(PumpingUserInterface& user, std::vector<std::string>& steps, const std::string& cancelAt) {
  user.OnPump = [&steps, cancelAt] {
    NetworkProgressDialog* progress = ProgressWindow();
    if (!progress) return;
    const std::string step = progress->LPaso()->text().toStdString();
    if (steps.empty() || steps.back() != step) steps.push_back(step);
    if (step == cancelAt && progress->BCancelar()->isEnabled()) {
      QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
    }
  };
}

}  // namespace exchange_test
