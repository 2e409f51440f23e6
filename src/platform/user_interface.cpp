/*
 * Keeps the installed interface behind one function-local pointer and falls back to a single
 * scripted interface, so UI() always has an interface to return. The scripted one records every
 * call. It answers a message box from its queue first, then from its set default, then from the
 * box's safe answer, and last from the box's first button. An answer the box does not offer
 * becomes the first button.
 */
#include "platform/user_interface.h"

namespace platform {
namespace {

// Returns a reference to the pointer, so that SetUserInterface writes the same static that UI
// reads.
UserInterface*& Installed() {
  static UserInterface* ui = nullptr;
  return ui;
}

bool Offers(MessageButtons buttons, MessageAnswer answer) {
  switch (buttons) {
    case MessageButtons::Ok: return answer == MessageAnswer::Ok;
    case MessageButtons::OkCancel: return answer == MessageAnswer::Ok || answer == MessageAnswer::Cancel;
    case MessageButtons::YesNo: return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
    // YesNoCancel offers every answer but Ok.
    case MessageButtons::YesNoCancel: return answer != MessageAnswer::Ok;
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

MessageAnswer FirstButton(MessageButtons buttons) {
  return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                               : MessageAnswer::Yes;
}

}  // namespace

UserInterface& UI() {
  static ScriptedUserInterface headless;
  return Installed() ? *Installed() : headless;
}

void SetUserInterface(UserInterface* ui) { Installed() = ui; }

MessageAnswer ScriptedUserInterface::ShowMessage(std::string_view title, std::string_view text,
                                                 MessageIcon icon, MessageButtons buttons,
                                                 std::optional<MessageAnswer> safeAnswer) {
  messages_.push_back({std::string(title), std::string(text), icon, buttons, safeAnswer});
  // Example: a YesNo box with safe answer No, no set default and an empty queue answers No. A
  // queued Ok on that box is not offered, so it answers Yes.
  MessageAnswer answer = hasDefault_ ? defaultAnswer_ : safeAnswer.value_or(FirstButton(buttons));
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  return Offers(buttons, answer) ? answer : FirstButton(buttons);
}

void ScriptedUserInterface::SetStatusText(std::string_view text) { statusTexts_.emplace_back(text); }

void ScriptedUserInterface::SetProgress(int percent) { progress_.push_back(percent); }

// Only a depth is counted, so an unmatched false takes it below zero.
void ScriptedUserInterface::SetBusy(bool busy) { busyDepth_ += busy ? 1 : -1; }

void ScriptedUserInterface::PumpMessages() { ++pumps_; }

// The set default answer survives Clear.
void ScriptedUserInterface::Clear() {
  answers_.clear();
  messages_.clear();
  statusTexts_.clear();
  progress_.clear();
  busyDepth_ = 0;
  pumps_ = 0;
}

}  // namespace platform
