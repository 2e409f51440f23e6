// The user interface of the engine and storage on Qt widgets: message boxes, the
// main window's status bar and meter, the busy cursor and the event pump.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <optional>

#include "platform/user_interface.h"

// A message box of the program, its texts already on the Qt side (a path
// with characters Windows-1252 lacks): owned by the window the user is in,
// else by `window`; its buttons in Spanish. `safeAnswer`, when given, is the
// button Enter presses (a question that replaces something answers "No").
platform::MessageAnswer ShowMessageBox(QWidget* window, const QString& title, const QString& text,
                                       platform::MessageIcon icon, platform::MessageButtons buttons,
                                       std::optional<platform::MessageAnswer> safeAnswer = std::nullopt);

class QtUserInterface : public platform::UserInterface {
 public:
  // The parent of the message boxes, and the status panel and meter that
  // the main window gives it once they exist.
  void SetWindow(QWidget* window);
  void SetStatusWidgets(QLabel* statusPanel, QProgressBar* meter);

  platform::MessageAnswer ShowMessage(std::string_view title, std::string_view text, platform::MessageIcon icon,
                                      platform::MessageButtons buttons,
                                      std::optional<platform::MessageAnswer> safeAnswer = std::nullopt) override;
  void SetStatusText(std::string_view text) override;
  void SetProgress(int percent) override;
  void SetBusy(bool busy) override;
  void PumpMessages() override;

 private:
  QPointer<QWidget> window_;
  QPointer<QLabel> statusPanel_;
  QPointer<QProgressBar> meter_;
};
