#include "widgets/page_control.h"

#include <QApplication>
#include <QPointingDevice>
#include <QKeyEvent>
#include <QStyle>
#include <QTabBar>
#include <QWheelEvent>
#include <cstdlib>
#include <utility>

namespace {

// The tab `step` tabs on from `from` (each step +1 or -1) that the user can
// see and choose, going round at the ends when `wrap`; -1 when there is
// none. The tab bar's own steps count its hidden tabs as choosable.
int NextShownTab(const QTabBar& bar, int from, int step, bool wrap) {
  const int count = bar.count();
  for (int n = 1; n < count || (n == count && wrap); ++n) {
    int index = from + step * n;
    if (wrap) {
      index = (index % count + count) % count;
    } else if (index < 0 || index >= count) {
      return -1;
    }
    if (bar.isTabVisible(index) && bar.isTabEnabled(index)) return index;
  }
  return -1;
}

}  // namespace

// The tab bar marks the changes that come from the user's input.
class PageControl::UserTabBar : public QTabBar {
 public:
  UserTabBar(PageControl* owner) : QTabBar(owner), owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override { ByUser([&] { QTabBar::mousePressEvent(event); }); }
  // Left and Right step to the next tab shown, never to a hidden page.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
      ByUser([&] { QTabBar::keyPressEvent(event); });
      return;
    }
    const bool back = (event->key() == Qt::Key_Left) != isRightToLeft();
    StepTo(NextShownTab(*this, currentIndex(), back ? -1 : 1, false));
    event->accept();
  }
  // A notch of the wheel, likewise; a touchpad's pixel scrolling is the
  // bar's own.
  void wheelEvent(QWheelEvent* event) override {
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.y()) > std::abs(angle.x()) ? angle.y() : angle.x();
    const QPointingDevice* device = event->pointingDevice();
    if ((device && device->capabilities().testFlag(QInputDevice::Capability::PixelScroll)) ||
        !style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this) || delta == 0) {
      ByUser([&] { QTabBar::wheelEvent(event); });
      return;
    }
    StepTo(NextShownTab(*this, currentIndex(), delta > 0 ? -1 : 1, false));
    event->accept();
  }

 private:
  void StepTo(int index) {
    if (index >= 0) ByUser([&] { setCurrentIndex(index); });
  }

  template <typename Handle>
  void ByUser(Handle&& handle) {
    owner_->userInput_ = true;
    handle();
    owner_->userInput_ = false;
  }

  PageControl* owner_;
};

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
  auto* bar = new UserTabBar(this);
  // Connected before the page control's own handler, which shows the new
  // page: the page left is still the current widget here.
  connect(bar, &QTabBar::currentChanged, this, [this](int) {
    switching_ = true;
    changeByUser_ = std::exchange(userInput_, false);
    // Hidden with the page, a focused control would hand the focus on to
    // the next control of the window, whichever workspace it is in.
    if (QWidget* leaving = currentWidget(); leaving && leaving->isAncestorOf(QApplication::focusWidget())) {
      tabBar()->setFocus(Qt::OtherFocusReason);
    }
    if (changeByUser_ && OnChanging && currentWidget()) OnChanging(currentWidget());
  });
  setTabBar(bar);
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    const bool byUser = std::exchange(changeByUser_, false);
    if (QWidget* page = widget(index)) {
      if (OnShow) OnShow(page);
      if (byUser && OnChange) OnChange(page);
    }
    Switched();
  });
}

void PageControl::ShowPage(QWidget* page) {
  if (switching_) {
    pending_ = page;
  } else if (currentWidget() != page) {
    setCurrentWidget(page);
  }
}

void PageControl::ChangePage(QWidget* page) {
  if (switching_) return ShowPage(page);
  // Showing the tab of a page may itself make it the current one.
  userInput_ = true;
  setTabVisible(indexOf(page), true);
  setCurrentWidget(page);
  userInput_ = false;
}

void PageControl::Switched() {
  switching_ = false;
  QPointer<QWidget> next = std::exchange(pending_, nullptr);
  if (next && next != currentWidget()) setCurrentWidget(next);
}

void PageControl::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Tab and Ctrl+Shift+Tab go round the tabs shown.
  const int key = event->key();
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier) && count() > 1) {
    const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    const int index = NextShownTab(*tabBar(), currentIndex(), back ? -1 : 1, true);
    if (index >= 0) {
      userInput_ = true;
      setCurrentIndex(index);
      userInput_ = false;
    }
    if (!QApplication::focusWidget()) tabBar()->setFocus();
    event->accept();
    return;
  }
  userInput_ = true;
  QTabWidget::keyPressEvent(event);
  userInput_ = false;
}
