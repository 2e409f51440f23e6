#include "widgets/field_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/qt/qt_text.h"
#include "widgets/table_work.h"

namespace {

// What a number field takes from the keyboard.
bool NumberKey(char byte) { return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+' || byte == '.'; }

}  // namespace

std::optional<std::string> TypedFieldText(std::string_view text, const std::function<bool(char&)>& keyHandler,
                                          const std::string& picture, bool numeric) {
  std::string taken;
  for (char byte : text) {
    if (keyHandler && !keyHandler(byte)) return std::nullopt;
    if (byte == 0 || (numeric && !NumberKey(byte))) return std::nullopt;
    taken += byte;
  }
  if (!platform::EditPicture(picture).AcceptsPrefix(taken)) return std::nullopt;
  return taken;
}

FieldKeyFilter::FieldKeyFilter(QLineEdit* edit, std::function<bool(char&)> keyHandler, const std::string& picture,
                               bool numeric)
    : QObject(edit), edit_(edit), keyHandler_(std::move(keyHandler)), picture_(picture), numeric_(numeric) {
  edit->installEventFilter(this);
}

bool FieldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const QString typed = key->text();
  if (typed.size() != 1 || typed[0].unicode() < 0x20 || typed[0].unicode() == 0x7F) return false;
  if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;

  char byte = 0;
  if (!ByteOfChar(typed[0], byte)) {
    std::string unused;
    (void)TakeFieldText(typed, unused);
    return true;
  }
  if (keyHandler_ && !keyHandler_(byte)) return true;
  if (byte == 0) return true;
  if (numeric_ && !NumberKey(byte)) {
    QApplication::beep();
    return true;
  }
  // The text as it would be with the character typed over the selection.
  QString after = edit_->text();
  const int at = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
  const int removed = edit_->hasSelectedText() ? static_cast<int>(edit_->selectedText().size()) : 0;
  after.replace(at, removed, CharOfByte(byte));
  std::string bytes;
  if (!picture_.Empty() && (!platform::FromQString(after, bytes) || !picture_.AcceptsPrefix(bytes))) {
    QApplication::beep();
    return true;
  }
  edit_->insert(QString(CharOfByte(byte)));
  return true;
}
