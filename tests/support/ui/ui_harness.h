// What the tests of windows share: finding a window's components by the
// names they carry, as the user's language files and the tests know them,
// and acting on a modal window once it shows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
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

// How long a window shown may take to come to the front, and how long one
// acted on may then stay waiting in its modal loop, before the test fails
// with its name instead of hanging: bounds against a lost event, far above
// what any machine, however busy, takes.
inline constexpr int kWindowPatienceMs = 300'000;

// Closes a window left waiting, so that the modal loop that shows it ends.
inline void CloseWaitingWindow(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->reject();
  } else {
    window.close();
  }
}

// Acts on each window of type F once it shows: a modal dialog's exec()
// holds the test, so whatever the user would do in it runs from inside its
// event loop, polled every few milliseconds for as long as this lives.
// A window is acted on once it is the active one, as the user meets it:
// it is shown at once, but its activation comes through the event loop, and
// on a busy machine the poll may run first, when keys and focus still
// belong to the window below. A window that never comes to the front, or
// stays waiting in its modal loop after the act left it open, fails the
// test and is closed after `patienceMs`.
template <class F>
class WhenShown {
 public:
  explicit WhenShown(std::function<void(F&)> act, int patienceMs = kWindowPatienceMs)
      : act_(std::move(act)), patienceMs_(patienceMs) {
    clock_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  // How many windows it acted on.
  int Count() const { return count_; }

 private:
  static std::string Describe(const QWidget& window) {
    return std::string(window.metaObject()->className()) + " \"" + window.windowTitle().toStdString() + "\"";
  }

  void Look() {
    const qint64 now = clock_.elapsed();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      F* form = qobject_cast<F*>(window);
      if (!form || !form->isVisible()) continue;
      if (form->property("whenShownActed").toBool()) {
        const QVariant actedAt = form->property("whenShownActedAt");
        if (actedAt.isValid() && QApplication::activeModalWidget() == form && now - actedAt.toLongLong() > patienceMs_) {
          ADD_FAILURE() << Describe(*form) << " still waits for an answer " << patienceMs_ / 1000
                        << " s after it was acted on; closed";
          form->setProperty("whenShownActedAt", QVariant());
          CloseWaitingWindow(*form);
          return;
        }
        continue;
      }
      if (!form->isActiveWindow()) {
        if (!form->property("whenShownSeenAt").isValid()) form->setProperty("whenShownSeenAt", now);
        if (now - form->property("whenShownSeenAt").toLongLong() <= patienceMs_) continue;
        ADD_FAILURE() << Describe(*form) << " shown never became the active window; closed unanswered";
        form->setProperty("whenShownActed", true);
        CloseWaitingWindow(*form);
        return;
      }
      form->setProperty("whenShownActed", true);
      ++count_;
      const QPointer<F> acted(form);
      act_(*form);
      if (acted) acted->setProperty("whenShownActedAt", clock_.elapsed());
      return;
    }
  }

  std::function<void(F&)> act_;
  int patienceMs_;
  QElapsedTimer clock_;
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
