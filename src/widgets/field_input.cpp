/*
 * Holds every way text enters a line edit to a field's rules, and turns text that an input method
 * composes in an item view into key presses. FieldKeyFilter watches its edit, and a drop-down that
 * owns the edit, for key, input-method, middle-release, drop and context-menu events. Typed text
 * goes character by character through JoinMark and TypeByte. Pasted or dropped text goes through
 * Paste, which checks the whole result first. Each check uses the filter's key handler, number
 * flag and picture against the edit's text as it would be after the insert.
 */
#include "widgets/field_input.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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

// What a number field takes from the keyboard.
bool NumberKey(char byte) { return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+' || byte == '.'; }

// Whether a key handler's byte goes into a field of the kind given.
bool FieldTakes(char& byte, const std::function<bool(char&)>& keyHandler, bool numeric) {
  // The handler runs first and may rewrite the byte in place, so the number test judges the
  // rewritten byte; a handler that returns true but sets the byte to 0 still drops it.
  if (keyHandler && !keyHandler(byte)) return false;
  return byte != 0 && !(numeric && !NumberKey(byte));
}

// A typed text: printable characters, no command key held.
bool TypedText(const QKeyEvent& key) {
  const QString text = key.text();
  // Ctrl or Meta means a command, not text; Shift and Alt are not checked here.
  if (text.isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  for (const QChar ch : text) {
    // Control characters such as Backspace, Tab or Enter are left to the edit, although they carry
    // text.
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> TypedFieldText(std::string_view text, const std::function<bool(char&)>& keyHandler,
                                          const std::string& picture, bool numeric) {
  std::string taken;
  for (char byte : text) {
    // Each byte is a copy, so what gets appended is the handler's rewritten byte; one refused byte
    // refuses the whole text.
    if (!FieldTakes(byte, keyHandler, numeric)) return std::nullopt;
    taken += byte;
  }
  if (!platform::EditPicture(picture).AcceptsPrefix(taken)) return std::nullopt;
  return taken;
}

void TakeDigitsOnly(QLineEdit* edit, const QString& title) {
  // The filter is the edit's child, so it is deleted together with the edit.
  auto* filter = new FieldKeyFilter(edit, {}, "*#", false);
  std::string name;
  // When the title does not convert, no title is set.
  if (platform::FromQString(title, name)) filter->SetTitle(std::move(name));
}

void TypeComposedText(QWidget* view, const QString& text) {
  for (const char32_t code : platform::ComposedText(text).toUcs4()) {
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
  // Returning true keeps the view from also handling the commit, so the text is not entered twice.
  TypeComposedText(view, composed->commitString());
  return true;
}

FieldKeyFilter::FieldKeyFilter(QLineEdit* edit, std::function<bool(char&)> keyHandler, const std::string& picture,
                               bool numeric)
    : QObject(edit), edit_(edit), keyHandler_(std::move(keyHandler)), picture_(picture), numeric_(numeric) {
  edit->installEventFilter(this);
  // The keys of a drop-down's edit reach the drop-down, which hands them to
  // its edit unfiltered.
  auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
  if (combo && combo->lineEdit() == edit) {
    combo_ = combo;
    combo->installEventFilter(this);
  }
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
  const bool keys = event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod;
  // The drop-down counts only for key and input-method events; a read-only edit keeps its default
  // behaviour.
  if ((watched != edit_ && !(keys && combo_ && watched == combo_)) || edit_->isReadOnly()) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // This is tested before TypedText, because Ctrl+V carries Ctrl. It returns true even when
      // the paste is refused, so the edit never pastes unfiltered.
      if (key->matches(QKeySequence::Paste)) {
        (void)Paste(QApplication::clipboard()->text());
        return true;
      }
      // Arrows, Backspace and shortcuts pass to the edit untouched.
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
        // The resent event has no commit string, so it passes this filter on to the edit and only
        // shows the composition.
        QInputMethodEvent preedit(composed->preeditString(), composed->attributes());
        QApplication::sendEvent(edit_, &preedit);
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::MiddleButton || !QApplication::clipboard()->supportsSelection()) return false;
      edit_->deselect();
      // The cursor moves to the click first, so that TextWith judges the insert at that spot.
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
      // True is returned either way, so the edit never inserts the drop itself.
      if (Paste(drop->mimeData()->text())) drop->acceptProposedAction();
      else drop->ignore();
      return true;
    }
    case QEvent::ContextMenu: {
      // The menu's paste goes in as the keys' does.
      auto* request = static_cast<QContextMenuEvent*>(event);
      const std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
      if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Every connection of the action is cut, so the edit's own unfiltered paste cannot run. If
        // no action has that name, the menu's paste stays the edit's own.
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
  // Example: with text "12345" and "23" selected, the start is 1 and 2 characters are removed, so
  // inserting "9" gives "1945". With no selection and the cursor at 2, the result is "12945".
  const int at = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
  const int removed = edit_->hasSelectedText() ? static_cast<int>(edit_->selectedText().size()) : 0;
  return after.replace(at, removed, inserted);
}

bool FieldKeyFilter::FitsPicture(const QString& text) const {
  std::string bytes;
  // An empty picture takes anything; text that fails to convert to bytes is refused.
  return picture_.Empty() || (platform::FromQString(text, bytes) && picture_.AcceptsPrefix(bytes));
}

void FieldKeyFilter::Type(const QString& text) {
  for (const char32_t code : platform::ComposedText(text).toUcs4()) {
    const QString typed = QString::fromUcs4(&code, 1);
    if (JoinMark(typed)) continue;
    char byte = 0;
    // A character with no single byte goes to TakeFieldText, whose result is discarded, and the
    // rest of the text is not typed.
    if (typed.size() != 1 || !ByteOfChar(typed[0], byte)) {
      std::string unused;
      (void)TakeFieldText(typed, unused, title_);
      return;
    }
    // The first refused byte stops the rest, so later characters do not land after a gap.
    if (!TypeByte(byte)) return;
  }
}

bool FieldKeyFilter::JoinMark(const QString& mark) {
  // Some keyboards send an accent after its letter, as a character of its
  // own: the two become the letter they show, typed in its place.
  const int at = edit_->cursorPosition() - 1;
  // This applies only to a mark just after a character, with no selection; at is that character's
  // index.
  if (!mark[0].isMark() || edit_->hasSelectedText() || at < 0) return false;
  const QString joined = platform::ComposedText(edit_->text().mid(at, 1) + mark);
  char byte = 0;
  if (joined.size() != 1 || !ByteOfChar(joined[0], byte)) return false;
  // Selecting the letter makes TextWith and the insert replace it, so the picture judges the
  // joined character.
  edit_->setSelection(at, 1);
  if (TypeByte(byte)) return true;
  // If the joined byte is refused, the selection is dropped by putting the cursor back after the
  // letter. The mark is consumed either way.
  edit_->setCursorPosition(at + 1);
  return true;
}

bool FieldKeyFilter::TypeByte(char byte) {
  if (keyHandler_ && !keyHandler_(byte)) return false;
  if (byte == 0) return false;
  // Unlike a handler's drop, which is silent, this refusal beeps.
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
  if (!TakeFieldText(text, bytes, title_)) return false;
  std::string taken;
  // This counts messages shown while bytes are judged; the refusal message is shown only if none
  // appeared.
  const MessageCount messages;
  bool refused = false;
  const PastedKeys pasted;
  for (char byte : bytes) {
    if (!Takes(byte)) {
      refused = true;
      break;
    }
    taken += byte;
  }
  const QString inserted = platform::ToQString(taken);
  // What the edit cannot hold whole is not cut.
  const QString after = TextWith(inserted);
  // Length and picture are checked on the resulting text, so the edit neither truncates the insert
  // nor accepts a partial one.
  if (refused || after.size() > edit_->maxLength() || !FitsPicture(after)) {
    if (messages.Count() == 0) RefuseFieldText(title_, bytes);
    return false;
  }
  edit_->insert(inserted);
  return true;
}

FieldKeyFilter* HoldToFieldRule(QLineEdit* edit, std::string field, const QString& title) {
  auto* keys = new FieldKeyFilter(
      edit,
      [field = std::move(field)](char& key) {
        // RuledKey may rewrite the key; 0 drops it.
        key = RuledKey(field, key);
        return key != 0;
      },
      {}, false);
  std::string shown;
  // The title is set whatever the conversion returns.
  static_cast<void>(platform::FromQString(title, shown));
  keys->SetTitle(shown);
  return keys;
}
