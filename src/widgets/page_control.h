// A page control whose page changes come as the program's windows expect
// them: a change the user makes (a click on a tab, the keyboard) first
// calls OnChanging while the page being left is still the current one,
// then OnShow and OnChange once the new page is shown; a page the program
// shows (setCurrentIndex, setCurrentWidget) calls OnShow alone. A change is
// never refused.
#pragma once

#include <QTabWidget>
#include <functional>

class PageControl : public QTabWidget {
 public:
  explicit PageControl(QWidget* parent = nullptr);

  std::function<void(QWidget* leaving)> OnChanging;
  std::function<void(QWidget* page)> OnShow;
  std::function<void(QWidget* page)> OnChange;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class UserTabBar;

  // Set while the user's own input is being handled; taken by the first
  // page change it causes.
  bool userInput_ = false;
  bool changeByUser_ = false;
};
