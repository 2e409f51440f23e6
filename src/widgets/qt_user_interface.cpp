#include "widgets/qt_user_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>
#include <utility>

#include "platform/qt/qt_text.h"

using namespace platform;

void QtUserInterface::SetWindow(QWidget* window) { window_ = window; }

void QtUserInterface::SetStatusWidgets(QLabel* statusPanel, QProgressBar* meter) {
  statusPanel_ = statusPanel;
  meter_ = meter;
}

MessageAnswer QtUserInterface::ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                           MessageButtons buttons, std::optional<MessageAnswer> safeAnswer) {
  return ShowMessageBox(window_.data(), ToQString(title), ToQString(text), icon, buttons, safeAnswer);
}

MessageAnswer ShowMessageBox(QWidget* window, const QString& title, const QString& text, MessageIcon icon,
                             MessageButtons buttons, std::optional<MessageAnswer> safeAnswer) {
  // The window the user is in owns the message, so that the message opens
  // in front of it and takes the keyboard whatever window asks: a modal
  // window (a wizard kept on top), else the active window of the program (a
  // floating solution window, a tool window); a window busy at work cannot
  // take a message, the main window does.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  if (!owner || !owner->isEnabled() || owner->windowType() == Qt::Popup) owner = window;
  // The window the user was in has the keyboard again once the message
  // goes, whichever window the platform makes active when it closes.
  const QPointer<QWidget> userWindow = QApplication::activeWindow();
  // Freed here unless its owner goes while it is open.
  QPointer<QMessageBox> shown = new QMessageBox(owner);
  QMessageBox& box = *shown;
  box.setWindowTitle(title);
  // Messages carry names and answers from files and servers: never markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
  }
  switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // The buttons speak the program's language, as the system's boxes did.
  const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
      {QMessageBox::Ok, "Aceptar"}, {QMessageBox::Cancel, "Cancelar"}, {QMessageBox::Yes, "&S\u00ed"},
      {QMessageBox::No, "&No"}};
  for (const auto& [button, caption] : captions) {
    if (QAbstractButton* shown = box.button(button)) shown->setText(QString::fromUtf8(caption));
  }
  if (safeAnswer) {
    switch (*safeAnswer) {
      case MessageAnswer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
      case MessageAnswer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
      case MessageAnswer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
      case MessageAnswer::No: box.setDefaultButton(QMessageBox::No); break;
    }
  }
  // The busy cursor must not hide the arrow while the user answers.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int chosen = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  delete shown.data();
  if (userWindow && userWindow->isVisible() && QApplication::activeWindow() != userWindow) {
    userWindow->activateWindow();
  }
  switch (chosen) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default:
      return buttons == MessageButtons::YesNo ? MessageAnswer::No
             : buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                              : MessageAnswer::Cancel;
  }
}

void QtUserInterface::SetStatusText(std::string_view text) {
  if (!statusPanel_) return;
  statusPanel_->setText(ToQString(text));
  statusPanel_->repaint();
}

void QtUserInterface::SetProgress(int percent) {
  if (meter_) meter_->setValue(std::clamp(percent, 0, 100));
}

void QtUserInterface::SetBusy(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void QtUserInterface::PumpMessages() { QCoreApplication::processEvents(); }
