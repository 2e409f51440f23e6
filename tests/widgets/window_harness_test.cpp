// The shared window harness itself: it acts on a window as the user meets
// it, and a window it cannot answer fails the test instead of hanging it.
#include <QDialog>
#include <QInputDialog>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/ui/ui_harness.h"

namespace {

// A dialog of a kind the platform does not bring to the front when it
// shows: it becomes the active window only when something activates it,
// as a busy event loop may do after the harness's first look.
class LateDialog : public QInputDialog {
 public:
  LateDialog() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::ToolTip);
  }
};

TEST(WindowHarness, ActsOnAWindowOnlyOnceItIsTheActiveOne) {
  LateDialog dialog;
  bool activeWhenActed = false;
  WhenShown<QInputDialog> answer([&](QInputDialog& shown) {
    activeWhenActed = shown.isActiveWindow();
    shown.accept();
  });
  QTimer::singleShot(50, &dialog, [&] { dialog.activateWindow(); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_TRUE(activeWhenActed);
}

// A window that never comes to the front, and one the act leaves waiting:
// each fails the test by name, and its modal loop ends.
void ShowNeverActivated() {
  LateDialog dialog;
  dialog.setWindowTitle("Nunca delante");
  WhenShown<QInputDialog> answer([](QInputDialog& shown) { shown.accept(); }, 100);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(answer.Count(), 0);
}
void ShowLeftWaiting() {
  QDialog dialog;
  dialog.setWindowTitle("Sin respuesta");
  WhenShown<QDialog> answer([](QDialog&) {}, 100);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(answer.Count(), 1);
}

TEST(WindowHarness, AWindowItCannotAnswerFailsTheTestInsteadOfHanging) {
  EXPECT_NONFATAL_FAILURE(ShowNeverActivated(), "QInputDialog \"Nunca delante\" shown never became the active window");
  EXPECT_NONFATAL_FAILURE(ShowLeftWaiting(), "\"Sin respuesta\" still waits for an answer");
}

}  // namespace
