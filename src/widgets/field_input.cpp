#include "widgets/field_input.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <memory>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "widgets/table_work.h"

namespace {

const MessageKey STextoNoAdmitido("STextoNoAdmitido", "La columna %s no admite el texto \"%s\".");

// What a number field takes from the keyboard.
bool NumberKey(char byte) { return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+' || byte == '.'; }

// Whether a key handler's byte goes into a field of the kind given.
bool FieldTakes(char& byte, const std::function<bool(char&)>& keyHandler, bool numeric) {
  if (keyHandler && !keyHandler(byte)) return false;
  return byte != 0 && !(numeric && !NumberKey(byte));
}

// Counts the messages shown while it lives, showing them as the interface
// in use does: a key handler that refused a character with a message of
// its own needs no second one.
class MessageCount : public platform::UserInterface {
 public:
  MessageCount() : outer_(platform::UI()) { platform::SetUserInterface(this); }
  ~MessageCount() override { platform::SetUserInterface(&outer_); }
  MessageCount(const MessageCount&) = delete;
  MessageCount& operator=(const MessageCount&) = delete;

  int Count() const { return count_; }

  platform::MessageAnswer ShowMessage(std::string_view title, std::string_view text, platform::MessageIcon icon,
                                      platform::MessageButtons buttons) override {
    ++count_;
    return outer_.ShowMessage(title, text, icon, buttons);
  }
  void SetStatusText(std::string_view text) override { outer_.SetStatusText(text); }
  void SetProgress(int percent) override { outer_.SetProgress(percent); }
  void SetBusy(bool busy) override { outer_.SetBusy(busy); }
  void PumpMessages() override { outer_.PumpMessages(); }

 private:
  platform::UserInterface& outer_;
  int count_ = 0;
};

// A typed text: printable characters, no command key held.
bool TypedText(const QKeyEvent& key) {
  const QString text = key.text();
  if (text.isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  for (const QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> TypedFieldText(std::string_view text, const std::function<bool(char&)>& keyHandler,
                                          const std::string& picture, bool numeric) {
  std::string taken;
  for (char byte : text) {
    if (!FieldTakes(byte, keyHandler, numeric)) return std::nullopt;
    taken += byte;
  }
  if (!platform::EditPicture(picture).AcceptsPrefix(taken)) return std::nullopt;
  return taken;
}

void RefuseFieldText(std::string_view title, std::string_view text) {
  // A long text is quoted by its beginning, so that the message keeps to
  // the screen.
  constexpr std::size_t kQuotedLength = 40;
  std::string quoted(text.substr(0, kQuotedLength));
  if (text.size() > kQuotedLength) quoted += "\x85";
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(STextoNoAdmitido, std::string(title), quoted),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

void TypeComposedText(QWidget* view, const QString& text) {
  for (const char32_t code : text.toUcs4()) {
    // An editor the first character opened takes the next ones.
    QWidget* focus = view->window()->focusWidget();
    QWidget* to = focus && view->isAncestorOf(focus) ? focus : view;
    const QString typed = QString::fromUcs4(&code, 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(to, &release);
  }
}

ComposedTyping::ComposedTyping(QWidget* view) : QObject(view) { view->installEventFilter(this); }

bool ComposedTyping::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::InputMethod) return false;
  auto* view = qobject_cast<QAbstractItemView*>(watched);
  if (!view) return false;
  auto* composed = static_cast<QInputMethodEvent*>(event);
  // An editor with the focus takes the event itself.
  if (composed->commitString().isEmpty()) return true;
  TypeComposedText(view, composed->commitString());
  return true;
}

FieldKeyFilter::FieldKeyFilter(QLineEdit* edit, std::function<bool(char&)> keyHandler, const std::string& picture,
                               bool numeric)
    : QObject(edit), edit_(edit), keyHandler_(std::move(keyHandler)), picture_(picture), numeric_(numeric) {
  edit->installEventFilter(this);
}

bool FieldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // Only the events it acts on: an edit being destroyed still sends others
  // (its focus going) when it is no longer a line edit.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
    case QEvent::ContextMenu: break;
    default: return false;
  }
  if (watched != edit_ || edit_->isReadOnly()) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Paste)) {
        (void)Paste(QApplication::clipboard()->text());
        return true;
      }
      if (!TypedText(*key)) return false;
      Type(key->text());
      return true;
    }
    case QEvent::InputMethod: {
      auto* composed = static_cast<QInputMethodEvent*>(event);
      if (composed->commitString().isEmpty()) return false;
      Type(composed->commitString());
      // What is still being composed shows as before.
      if (!composed->preeditString().isEmpty()) {
        QInputMethodEvent preedit(composed->preeditString(), composed->attributes());
        QApplication::sendEvent(edit_, &preedit);
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::MiddleButton || !QApplication::clipboard()->supportsSelection()) return false;
      edit_->deselect();
      edit_->setCursorPosition(edit_->cursorPositionAt(mouse->position().toPoint()));
      (void)Paste(QApplication::clipboard()->text(QClipboard::Selection));
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // A move within the edit is the edit's own.
      if (drop->source() == edit_ || !drop->mimeData()->hasText()) return false;
      edit_->deselect();
      edit_->setCursorPosition(edit_->cursorPositionAt(drop->position().toPoint()));
      if (Paste(drop->mimeData()->text())) drop->acceptProposedAction();
      else drop->ignore();
      return true;
    }
    case QEvent::ContextMenu: {
      // The menu's paste goes in as the keys' does.
      auto* request = static_cast<QContextMenuEvent*>(event);
      const std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
      if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { (void)Paste(QApplication::clipboard()->text()); });
      }
      menu->exec(request->globalPos());
      return true;
    }
    default:
      return false;
  }
}

bool FieldKeyFilter::Takes(char& byte) const { return FieldTakes(byte, keyHandler_, numeric_); }

QString FieldKeyFilter::TextWith(const QString& inserted) const {
  QString after = edit_->text();
  const int at = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
  const int removed = edit_->hasSelectedText() ? static_cast<int>(edit_->selectedText().size()) : 0;
  return after.replace(at, removed, inserted);
}

bool FieldKeyFilter::FitsPicture(const QString& text) const {
  std::string bytes;
  return picture_.Empty() || (platform::FromQString(text, bytes) && picture_.AcceptsPrefix(bytes));
}

void FieldKeyFilter::Type(const QString& text) {
  for (const char32_t code : text.toUcs4()) {
    const QString typed = QString::fromUcs4(&code, 1);
    char byte = 0;
    if (typed.size() != 1 || !ByteOfChar(typed[0], byte)) {
      std::string unused;
      (void)TakeFieldText(typed, unused);
      return;
    }
    if (!TypeByte(byte)) return;
  }
}

bool FieldKeyFilter::TypeByte(char byte) {
  if (keyHandler_ && !keyHandler_(byte)) return false;
  if (byte == 0) return false;
  if (numeric_ && !NumberKey(byte)) {
    QApplication::beep();
    return false;
  }
  if (!FitsPicture(TextWith(CharOfByte(byte)))) {
    QApplication::beep();
    return false;
  }
  edit_->insert(QString(CharOfByte(byte)));
  return true;
}

bool FieldKeyFilter::Paste(const QString& text) {
  std::string bytes;
  if (!TakeFieldText(text, bytes)) return false;
  std::string taken;
  const MessageCount messages;
  bool refused = false;
  for (char byte : bytes) {
    if (!Takes(byte)) {
      refused = true;
      break;
    }
    taken += byte;
  }
  const QString inserted = platform::ToQString(taken);
  if (refused || !FitsPicture(TextWith(inserted))) {
    if (messages.Count() == 0) RefuseFieldText(title_, bytes);
    return false;
  }
  edit_->insert(inserted);
  return true;
}
