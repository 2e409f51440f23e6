#include "widgets/page_control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QWheelEvent>
#include <utility>

// The tab bar marks the changes that come from the user's input.
class PageControl::UserTabBar : public QTabBar {
 public:
  UserTabBar(PageControl* owner) : QTabBar(owner), owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override { ByUser([&] { QTabBar::mousePressEvent(event); }); }
  void keyPressEvent(QKeyEvent* event) override { ByUser([&] { QTabBar::keyPressEvent(event); }); }
  void wheelEvent(QWheelEvent* event) override { ByUser([&] { QTabBar::wheelEvent(event); }); }

 private:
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
  userInput_ = true;
  QTabWidget::keyPressEvent(event);
  userInput_ = false;
}
