// The paper dialog of the list reports, driven as the user does: it opens
// on A4 and portrait whatever was chosen before, and what it leaves sets
// the page the report is laid out and printed on.
#include "reports/paper_dialog.h"

#include <QGroupBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "reports/report_renderer.h"
#include "support/ui/ui_harness.h"

namespace report {
namespace {

QRadioButton* Item(TFormConfImp& dialog, const char* group, int index) {
  const QList<QRadioButton*> items = FindNamed<QGroupBox>(&dialog, group)->findChildren<QRadioButton*>();
  return index < items.size() ? items[index] : nullptr;
}

TEST(PaperDialog, WhatTheUserChoosesIsThePageOfTheReport) {
  struct Case {
    int paper, orientation;
    const char* button;
    int tag;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation layout;
  };
  const Case cases[] = {
      {1, 1, "BOK", 1, QPageSize::A3, QPageLayout::Landscape},
      {0, 0, "BOK", 1, QPageSize::A4, QPageLayout::Portrait},
      {0, 1, "BOK", 1, QPageSize::A4, QPageLayout::Landscape},
      // Cancel: the report is not shown, its page is set all the same.
      {1, 0, "BitBtn1", 0, QPageSize::A3, QPageLayout::Portrait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paper) + std::to_string(c.orientation) + c.button);
    bool openedOnA4Portrait = false;
    WhenShown<TFormConfImp> user([&](TFormConfImp& dialog) {
      QRadioButton* a4 = Item(dialog, "RGPapel", 0);
      QRadioButton* portrait = Item(dialog, "RGOrienta", 0);
      openedOnA4Portrait = a4 && a4->isChecked() && portrait && portrait->isChecked();
      EXPECT_EQ(a4 ? a4->text() : QString(), "A4");
      QTest::mouseClick(Item(dialog, "RGPapel", c.paper), Qt::LeftButton);
      QTest::mouseClick(Item(dialog, "RGOrienta", c.orientation), Qt::LeftButton);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, c.button), Qt::LeftButton);
    });
    const ListReportPaper paper = TFormConfImp::Run(nullptr);
    EXPECT_EQ(user.Count(), 1);
    EXPECT_TRUE(openedOnA4Portrait);
    EXPECT_EQ(paper.Tag, c.tag);
    const QPageLayout page = PageLayoutOf(ListReportPageSetup(paper));
    EXPECT_EQ(page.pageSize().id(), c.size);
    EXPECT_EQ(page.orientation(), c.layout);
  }
}

}  // namespace
}  // namespace report
