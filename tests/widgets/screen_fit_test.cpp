// A strip of fields that keep their sizes, laid in a page too low for it:
// it scrolls its rows instead of laying them over each other.
#include "widgets/screen_fit.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ScreenFitTest, AStripSqueezedBelowItsRowsScrollsThemWhole) {
  // A page held lower than its contents want, as a low data window holds it.
  QWidget window;
  auto* page = new QWidget(&window);
  auto* column = new QVBoxLayout(page);
  // Rows of fields over a list, which alone could give up height.
  auto* contents = new QWidget;
  auto* rows = new QVBoxLayout(contents);
  for (int n = 0; n < 3; ++n) rows->addWidget(new QLineEdit);
  rows->addWidget(new QListWidget);
  QWidget* strip = ScreenFit::ScrollSideways(contents, page);
  column->addWidget(strip);
  column->addWidget(new QListWidget, 1);
  window.resize(300, 60);
  page->setGeometry(0, 0, 300, 60);
  window.show();
  QApplication::processEvents();

  auto* scroll = qobject_cast<QScrollArea*>(strip);
  ASSERT_NE(scroll, nullptr);
  ASSERT_LT(scroll->viewport()->height(), contents->sizeHint().height()) << "the page squeezes the strip";
  EXPECT_GE(contents->height(), contents->sizeHint().height());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}
