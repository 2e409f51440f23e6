// What the tests of windows share: finding a window's components by the
// names they carry, as the user's language files and the tests know them,
// and acting on a modal window once it shows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string_view>
#include <gtest/gtest.h>

// The child of `parent` named `name` of type T; fails the test (and answers
// nullptr) when there is none or more than one.
template <class T>
T* FindNamed(const QObject* parent, const QString& name) {
  const QList<T*> found = parent->findChildren<T*>(name);
  EXPECT_EQ(found.size(), 1) << "components named " << name.toStdString();
  return found.size() == 1 ? found.front() : nullptr;
}

// Types into whatever has the focus, as the user does, letting the events
// each key posts run.
inline void TypeKeys(std::string_view text) {
  for (const char ch : text) {
    QTest::keyClick(QApplication::focusWidget(), ch, Qt::NoModifier);
    QApplication::processEvents();
  }
}
// A key pressed in `to`, by default in whatever has the focus.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
  QTest::keyClick(to ? to : QApplication::focusWidget(), key, modifiers);
  QApplication::processEvents();
}

// How a text reaches the field that has the focus, all of it selected
// first: keys typed, or a text pasted with Ctrl+V.
enum class EntryWay { Typed, Pasted };
inline void ReplaceFocusedText(EntryWay way, const char* text) {
  PressKey(Qt::Key_A, Qt::ControlModifier);
  if (way == EntryWay::Typed) {
    TypeKeys(text);
  } else {
    QApplication::clipboard()->setText(QString::fromLatin1(text));
    PressKey(Qt::Key_V, Qt::ControlModifier);
  }
}

// Acts on each window of type F once it shows: a modal dialog's exec()
// holds the test, so whatever the user would do in it runs from inside its
// event loop, polled every few milliseconds for as long as this lives.
template <class F>
class WhenShown {
 public:
  explicit WhenShown(std::function<void(F&)> act) : act_(std::move(act)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  // How many windows it acted on.
  int Count() const { return count_; }

 private:
  void Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      F* form = qobject_cast<F*>(window);
      if (!form || !form->isVisible() || form->property("whenShownActed").toBool()) continue;
      form->setProperty("whenShownActed", true);
      ++count_;
      act_(*form);
      return;
    }
  }

  std::function<void(F&)> act_;
  QTimer timer_;
  int count_ = 0;
};

// Counts the presses of a key that reach the object it watches, past the
// application's filters.
class KeyProbe : public QObject {
 public:
  KeyProbe(QObject* watched, Qt::Key key) : QObject(watched), key_(key) { watched->installEventFilter(this); }
  int Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) ++seen_;
    return false;
  }

 private:
  Qt::Key key_;
  int seen_ = 0;
};

// How the next message box stood once it showed: the window it belongs
// to, its modality and whether it took the focus. It is then answered
// with `answer`.
struct MessageStanding {
  QWidget* Owner = nullptr;
  Qt::WindowModality Modality = Qt::NonModal;
  bool Active = false;
};
inline void NoteNextMessage(MessageStanding& seen, QMessageBox::StandardButton answer) {
  QTimer::singleShot(0, [&seen, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.Owner = box->parentWidget();
    seen.Modality = box->windowModality();
    seen.Active = QTest::qWaitForWindowActive(box);
    box->button(answer)->click();
  });
}
