// What may be typed into a field, checked key by key in the line edit that
// edits it (a grid's cell editor, a data-aware edit): each typed character
// goes as a Windows-1252 byte through the window's key handler, which may
// change it or drop it; then a number field takes only digits, a sign and
// a decimal point, and a field with a picture only what still fits the
// picture. A character the code page lacks is refused with a message.
//
// Every way text comes into the edit is held to these rules: a key, a
// character composed by the system (a dead key, the compose key, an input
// method), a paste (the keys, the edit's menu, the middle button of X11)
// and a drop. A pasted or dropped text goes in whole or not at all.
#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/edit_picture.h"
#include "platform/user_interface.h"
#include "storage/field_rules.h"

class QLineEdit;

// A whole text (Windows-1252) put into a field as if it were typed into its
// empty edit character by character: each byte through `keyHandler` (which
// may change it; dropping one refuses the whole text), a number field only
// digits, a sign and a decimal point, every character still fitting the
// picture. The text as the field takes it, or nothing when refused.
std::optional<std::string> TypedFieldText(std::string_view text, const std::function<bool(char&)>& keyHandler,
                                          const std::string& picture, bool numeric);

// Counts the messages shown while it lives, showing them as the interface
// in use does: a text whose judging key by key already told why a
// character is refused (the hours' half-hour message) needs no second
// message for the whole text.
class MessageCount : public platform::UserInterface {
 public:
  MessageCount() : outer_(platform::UI()) { platform::SetUserInterface(this); }
  ~MessageCount() override { platform::SetUserInterface(&outer_); }
  MessageCount(const MessageCount&) = delete;
  MessageCount& operator=(const MessageCount&) = delete;

  int Count() const { return count_; }

  platform::MessageAnswer ShowMessage(
      std::string_view title, std::string_view text, platform::MessageIcon icon, platform::MessageButtons buttons,
      std::optional<platform::MessageAnswer> safeAnswer = std::nullopt) override {
    ++count_;
    return outer_.ShowMessage(title, text, icon, buttons, safeAnswer);
  }
  void SetStatusText(std::string_view text) override { outer_.SetStatusText(text); }
  void SetProgress(int percent) override { outer_.SetProgress(percent); }
  void SetBusy(bool busy) override { outer_.SetBusy(busy); }
  void PumpMessages() override { outer_.PumpMessages(); }

 private:
  platform::UserInterface& outer_;
  int count_ = 0;
};

// A field that counts something (a timetable's number in a dialog): it
// takes digits and nothing else, by every way text comes in. `title` names
// it in the message of a refused paste.
void TakeDigitsOnly(QLineEdit* edit, const QString& title);

// Hands the characters of `text` one by one, each as the key press that
// types it, to `view` or to the editor open in it (whichever of them has
// the focus of the window): what the system composed is typed as a key is.
void TypeComposedText(QWidget* view, const QString& text);

// Installed on an item view: a character the system composed, while no
// editor is open, opens the current cell's editor and goes into it as a
// typed key does.
class ComposedTyping : public QObject {
 public:
  explicit ComposedTyping(QWidget* view);
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class FieldKeyFilter : public QObject {
 public:
  // `keyHandler` (may be empty) gets the byte; false drops it.
  FieldKeyFilter(QLineEdit* edit, std::function<bool(char&)> keyHandler, const std::string& picture, bool numeric);

  void SetPicture(const std::string& picture) { picture_ = platform::EditPicture(picture); }
  void SetNumeric(bool numeric) { numeric_ = numeric; }
  // The field's name in the message of a refused paste.
  void SetTitle(std::string title) { title_ = std::move(title); }

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Puts `text` over the selection, or at the cursor, when the field takes
  // it whole; false after a message when it does not, the edit unchanged.
  bool Paste(const QString& text);

 private:
  // The characters of one key, or of one composed text.
  void Type(const QString& text);
  // A combining mark typed just after the letter it composes with (into a
  // character of the code page): typed as that character over the letter.
  // False when it is no such mark, and is to be typed as it is.
  bool JoinMark(const QString& mark);
  // One byte typed: true when it went in.
  bool TypeByte(char byte);
  // Whether the byte passes the key handler and the field's kind.
  bool Takes(char& byte) const;
  // The edit's text with `inserted` over the selection or at the cursor.
  QString TextWith(const QString& inserted) const;
  bool FitsPicture(const QString& text) const;

  QLineEdit* edit_;
  QPointer<QComboBox> combo_;  // the drop-down the edit is part of, if any
  std::function<bool(char&)> keyHandler_;
  platform::EditPicture picture_;
  bool numeric_;
  std::string title_;
};

// Holds a plain edit to the rule of `field` (storage/field_rules.h): what
// its keys, pastes and drops give is what a grid's cell of the field takes;
// the messages name it `title`.
FieldKeyFilter* HoldToFieldRule(QLineEdit* edit, std::string field, const QString& title);
