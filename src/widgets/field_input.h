// What may be typed into a field, checked key by key in the line edit that
// edits it (a grid's cell editor, a data-aware edit): each typed character
// goes as a Windows-1252 byte through the window's key handler, which may
// change it or drop it; then a number field takes only digits, a sign and
// a decimal point, and a field with a picture only what still fits the
// picture. A character the code page lacks is refused with a message.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/edit_picture.h"

class QLineEdit;

// A whole text (Windows-1252) put into a field as if it were typed into its
// empty edit character by character: each byte through `keyHandler` (which
// may change it; dropping one refuses the whole text), a number field only
// digits, a sign and a decimal point, every character still fitting the
// picture. The text as the field takes it, or nothing when refused.
std::optional<std::string> TypedFieldText(std::string_view text, const std::function<bool(char&)>& keyHandler,
                                          const std::string& picture, bool numeric);

class FieldKeyFilter : public QObject {
 public:
  // `keyHandler` (may be empty) gets the byte; false drops it.
  FieldKeyFilter(QLineEdit* edit, std::function<bool(char&)> keyHandler, const std::string& picture, bool numeric);

  void SetPicture(const std::string& picture) { picture_ = platform::EditPicture(picture); }
  void SetNumeric(bool numeric) { numeric_ = numeric; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit_;
  std::function<bool(char&)> keyHandler_;
  platform::EditPicture picture_;
  bool numeric_;
};
