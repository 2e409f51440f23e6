// Keeps every window of the program on its screen.
//
// A window is laid out for its contents, and on a small or scaled screen
// (a 4K screen at 200 % is a 1920x1080 one for the program) it can come out
// taller or wider than the screen, with its buttons past the edge and no way
// to make it smaller. When a dialog is shown, ScreenFit bounds it to the
// available area of its screen; one whose contents cannot shrink that far
// gets them in a scroll area, its row of closing buttons (the last row of
// its layout) staying outside it, in view.
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

class ScreenFit : public QObject {
 public:
  // Watches every dialog of the program as it is shown; once per
  // application.
  static void Install();

  // Fits `window` (a top-level form, shown or about to be) into `area`, the
  // available geometry of a screen, its frame included; only a dialog's
  // contents are put in a scroll area.
  static void FitToArea(QWidget& window, const QRect& area);

  // Puts `contents` (a strip of fields that cannot be narrowed, at the top
  // of a page) in a strip of `parent` that keeps their height and scrolls
  // them sideways where the page is narrower than they are, so that they do
  // not widen the window that holds the page (and up and down on a page too
  // low for them). Returns the strip, to be laid out where the contents
  // were.
  static QWidget* ScrollSideways(QWidget* contents, QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
