// A page control whose page changes come as the program's windows expect
// them: a change the user makes (a click on a tab, the keyboard) first
// calls OnChanging while the page being left is still the current one,
// then OnShow and OnChange once the new page is shown; a page the program
// shows (ShowPage) calls OnShow alone. A change is never refused.
//
// A change is one step: while one is under way (its handlers running, the
// focus leaving the page), a page the program asks for is shown once it has
// ended, never in the middle of it. The focus inside the page left goes to
// the tabs, not to whatever control happens to follow the page.
//
// The keys and the wheel step among the tabs shown: a hidden page is
// reached only by the program.
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <functional>

class PageControl : public QTabWidget {
 public:
  explicit PageControl(QWidget* parent = nullptr);

  std::function<void(QWidget* leaving)> OnChanging;
  std::function<void(QWidget* page)> OnShow;
  std::function<void(QWidget* page)> OnChange;

  // The program shows `page`: at once, or when the change under way ends.
  void ShowPage(QWidget* page);
  // A change the user asks for from outside the tabs (a guide's button):
  // the page's tab shown, then OnChanging, OnShow and OnChange, as a click
  // on the tab gives them.
  void ChangePage(QWidget* page);
  // A change is under way.
  bool Switching() const { return switching_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class UserTabBar;
  void Switched();

  // Set while the user's own input is being handled; taken by the first
  // page change it causes.
  bool userInput_ = false;
  bool changeByUser_ = false;
  bool switching_ = false;
  QPointer<QWidget> pending_;
};
