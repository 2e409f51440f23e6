#include "widgets/field_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// The controls whose text the user types and edits.
bool IsTextField(const QWidget* widget) {
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// The whole-line deletion of the platform, and the program's find key,
// which is the same key under X11.
bool DeletesTheLine(const QKeyEvent& key) {
  return key.matches(QKeySequence::DeleteCompleteLine) ||
         key.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_U);
}

// A key sent to `widget` goes to a text field: the field itself, or the
// list a field's completer pops up, which hands the field its keys.
bool TypedInto(QWidget* widget) {
  if (IsTextField(widget)) return true;
  return widget->window()->windowType() == Qt::Popup && IsTextField(QApplication::focusWidget());
}

class FieldKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    if (!watched->isWidgetType() || !TypedInto(static_cast<QWidget*>(watched))) return false;
    if (!DeletesTheLine(*static_cast<QKeyEvent*>(event))) return false;
    // The field does not claim the key, so that a shortcut of the window
    // (find) still runs; a key press that reaches the field anyway goes no
    // further.
    if (event->type() == QEvent::KeyPress) event->accept();
    return true;
  }
};

}  // namespace

void InstallFieldKeys() {
  static QPointer<FieldKeys> installed;
  if (installed || !qApp) return;
  installed = new FieldKeys(qApp);
  qApp->installEventFilter(installed);
}
