// What the engine and the storage ask of a person or a screen: message boxes,
// the status-bar text and progress meter, the busy cursor and the message
// pump. The application installs its Qt implementation at start-up; tests and
// benchmarks install a scripted one. Texts are Windows-1252.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Exclamation, Question, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A modal message box; returns the button the user chose. Closing the box
  // without a choice answers Cancel, or No where there is no Cancel.
  // `safeAnswer`, when given, is the button Enter presses: a question that
  // can lose something answers what loses nothing.
  virtual MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                    MessageButtons buttons,
                                    std::optional<MessageAnswer> safeAnswer = std::nullopt) = 0;

  // The first panel of the main window's status bar; an empty text clears it.
  virtual void SetStatusText(std::string_view text) = 0;

  // The progress meter of the status bar, 0 to 100.
  virtual void SetProgress(int percent) = 0;

  // The hourglass cursor; calls nest, so every true needs its false.
  virtual void SetBusy(bool busy) = 0;

  // Lets pending window messages run from inside a long loop.
  virtual void PumpMessages() = 0;
};

// The interface in use. Until one is installed a scripted one answers with
// its default answers and records what was shown.
UserInterface& UI();

// Installs `ui` (not owned); nullptr goes back to the built-in scripted one.
void SetUserInterface(UserInterface* ui);

// Shows the busy cursor for the life of the object.
class BusyCursor {
 public:
  BusyCursor() { UI().SetBusy(true); }
  ~BusyCursor() { UI().SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// A user interface without a screen, for tests, benchmarks and headless runs:
// it records every message, status text and progress value, and answers
// message boxes from a queue, falling back to a default answer.
class ScriptedUserInterface : public UserInterface {
 public:
  struct Message {
    std::string title;
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
    std::optional<MessageAnswer> safeAnswer;
  };

  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon, MessageButtons buttons,
                            std::optional<MessageAnswer> safeAnswer = std::nullopt) override;
  void SetStatusText(std::string_view text) override;
  void SetProgress(int percent) override;
  void SetBusy(bool busy) override;
  void PumpMessages() override;

  // Answers for the next message boxes, in order. An answer that the box does
  // not offer is replaced by the default answer of that box.
  void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }

  // Without a queued answer: the safe answer of a box that has one (what
  // Enter answers), else Ok for Ok and OkCancel boxes, Yes for YesNo and
  // YesNoCancel boxes, unless `SetDefaultAnswer` chose another.
  void SetDefaultAnswer(MessageAnswer answer) {
    defaultAnswer_ = answer;
    hasDefault_ = true;
  }

  const std::vector<Message>& Messages() const { return messages_; }
  const std::vector<std::string>& StatusTexts() const { return statusTexts_; }
  const std::vector<int>& ProgressValues() const { return progress_; }
  int BusyDepth() const { return busyDepth_; }
  int PumpCount() const { return pumps_; }
  void Clear();

 private:
  std::deque<MessageAnswer> answers_;
  MessageAnswer defaultAnswer_ = MessageAnswer::Yes;
  bool hasDefault_ = false;
  std::vector<Message> messages_;
  std::vector<std::string> statusTexts_;
  std::vector<int> progress_;
  int busyDepth_ = 0;
  int pumps_ = 0;
};

}  // namespace platform
