#include "widgets/page_control.h"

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
    changeByUser_ = std::exchange(userInput_, false);
    if (changeByUser_ && OnChanging && currentWidget()) OnChanging(currentWidget());
  });
  setTabBar(bar);
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    const bool byUser = std::exchange(changeByUser_, false);
    QWidget* page = widget(index);
    if (!page) return;
    if (OnShow) OnShow(page);
    if (byUser && OnChange) OnChange(page);
  });
}

void PageControl::keyPressEvent(QKeyEvent* event) {
  userInput_ = true;
  QTabWidget::keyPressEvent(event);
  userInput_ = false;
}
