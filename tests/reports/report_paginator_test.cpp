// The paginator: bands flow down page columns and over pages under a page
// header repeated on every page; forced breaks, suppressed bands, the page
// and detail numbers.
#include "reports/rules/report_paginator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace report {
namespace {

// A report of `details` records of `detailHeight`, each followed by
// `subDetails` bands of `subHeight`, under a page header of `headerHeight`
// holding "P.: n". Each detail holds "Nº n" and its name.
class TestReport : public BandSource {
 public:
  int details = 3;
  double detailHeight = 100;
  int subDetails = 0;
  double subHeight = 20;
  double headerHeight = 50;
  std::function<bool(int record)> print = [](int) { return true; };
  std::function<BreakBefore(int record)> breakBefore = [](int) { return BreakBefore::None; };
  bool keepTogether = false;  // sub-details stay with their detail

  // Returning false means the page has no header; tests set headerHeight to 0 for this. The "P.: "
  // text is completed with the page number, so Find looks for "P.: 1", "P.: 2" and so on.
  bool PageHeader(int, Band& band) override {
    if (headerHeight <= 0) return false;
    band.Height = headerHeight;
    ReportItem page;
    page.Box = {300, 0, 100, 15};
    page.Text = "P.: ";
    page.Data = SystemData::PageNumber;
    band.Items.push_back(page);
    return true;
  }
  // record_ also advances when print rejects a record, so a suppressed record still uses up its
  // number and still counts toward details.
  bool DetailNeedData() override { return record_ < details; }
  bool DetailBeforePrint(Band& band) override {
    ++record_;
    // Reset here so that each record's sub-details are numbered again from S<record>.1.
    sub_ = 0;
    if (!print(record_)) return false;
    band.Height = detailHeight;
    band.Break = breakBefore(record_);
    ReportItem number;
    number.Box = {0, 0, 50, 15};
    number.Text = "N\xBA ";
    number.Data = SystemData::DetailNumber;
    band.Items.push_back(number);
    ReportItem name;
    name.Box = {60, 0, 100, 15};
    name.Text = "D" + std::to_string(record_);
    band.Items.push_back(name);
    return true;
  }
  bool SubDetailNeedData() override { return sub_ < subDetails; }
  bool SubDetailBeforePrint(Band& band) override {
    ++sub_;
    band.Height = subHeight;
    // With keepTogether the rows ask to stay with their detail, which the last test relies on to
    // move or shrink a whole record.
    band.KeepWithPrevious = keepTogether;
    ReportItem row;
    row.Box = {10, 2, 50, 15};
    row.Text = "S" + std::to_string(record_) + "." + std::to_string(sub_);
    band.Items.push_back(row);
    return true;
  }

 private:
  // record_ is 0 before the first detail and 1-based after DetailBeforePrint, matching the "D1"
  // and "N\xBA 1" the tests look for.
  int record_ = 0;
  int sub_ = 0;
};

// A page of 100 mm with 10 mm margins: 80 mm, 302.36 report pixels tall.
PageSetup SmallPage(int columns = 1) {
  // The margins are left as PageSetup sets them, and kTop takes the top margin as 10 mm.
  PageSetup setup;
  setup.PaperWidth = 210;
  setup.PaperHeight = 100;
  setup.Columns = columns;
  // The 5 mm gap between columns is added into the second column's left edge in the column test.
  setup.ColumnSpace = columns > 1 ? 5 : 0;
  return setup;
}

// Returns the first item whose text matches exactly, or nullptr when the page has none, so a test
// can assert that a band is absent.
const ReportItem* Find(const ReportPage& page, const std::string& text) {
  for (const ReportItem& item : page.Items) {
    if (item.Text == text) return &item;
  }
  return nullptr;
}

const double kTop = MillimetresToPixels(10);

TEST(Paginator, TheHeaderStandsOnEveryPageWithItsNumber) {
  TestReport report;
  report.details = 5;  // 2 a page under the header: 50 + 2 x 100 <= 302
  const ReportDocument document = Paginate(report, SmallPage());
  ASSERT_EQ(document.Pages.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    // Pages are numbered from 1, so the third page carries "P.: 3" at the top margin.
    const ReportItem* header = Find(document.Pages[p], "P.: " + std::to_string(p + 1));
    ASSERT_NE(header, nullptr) << "page " << p + 1;
    EXPECT_DOUBLE_EQ(header->Box.Top, kTop);
  }
  // Bands follow each other below the header.
  EXPECT_DOUBLE_EQ(Find(document.Pages[0], "D1")->Box.Top, kTop + 50);
  EXPECT_DOUBLE_EQ(Find(document.Pages[0], "D2")->Box.Top, kTop + 150);
  EXPECT_DOUBLE_EQ(Find(document.Pages[1], "D3")->Box.Top, kTop + 50);
  // An item's left is the left margin plus its own 60 offset inside the band.
  EXPECT_EQ(Find(document.Pages[2], "D5")->Box.Left, MillimetresToPixels(10) + 60);
}

TEST(Paginator, ABandThatDoesNotFitStartsTheNextColumnThenTheNextPage) {
  TestReport report;
  report.headerHeight = 0;
  report.details = 2;
  report.detailHeight = 40;
  report.subDetails = 12;  // 40 + 12 x 20 = 280 a record; 302 a column
  const PageSetup setup = SmallPage(2);
  const ReportDocument document = Paginate(report, setup);
  ASSERT_EQ(document.Pages.size(), 1u);
  const ReportPage& page = document.Pages[0];
  // The left margin plus one usable width plus the 5 mm gap.
  const double secondColumn = MillimetresToPixels(10) + setup.UsableWidth() + MillimetresToPixels(5);
  // The 12th row: 40 of detail, 11 earlier rows of 20, and its own 2 offset, giving 262 below
  // kTop, which is under the 302 of a column.
  EXPECT_DOUBLE_EQ(Find(page, "S1.12")->Box.Top, kTop + 40 + 11 * 20 + 2);
  // The second record's head does not fit under the first: next column.
  EXPECT_DOUBLE_EQ(Find(page, "D2")->Box.Left, secondColumn + 60);
  EXPECT_DOUBLE_EQ(Find(page, "D2")->Box.Top, kTop);

  report = TestReport();
  report.headerHeight = 0;
  report.details = 3;
  report.detailHeight = 40;
  report.subDetails = 12;
  // Two records of 280 fill both columns, so the third record begins page 2 at its top.
  const ReportDocument three = Paginate(report, setup);
  ASSERT_EQ(three.Pages.size(), 2u);
  EXPECT_NE(Find(three.Pages[1], "D3"), nullptr);
  EXPECT_DOUBLE_EQ(Find(three.Pages[1], "D3")->Box.Top, kTop);
}

TEST(Paginator, SuppressedRecordsTakeNoSpaceButCount) {
  TestReport report;
  report.details = 4;
  report.print = [](int record) { return record != 2; };
  const ReportDocument document = Paginate(report, SmallPage());
  ASSERT_EQ(document.Pages.size(), 2u);
  EXPECT_EQ(Find(document.Pages[0], "D2"), nullptr);
  // Header 50 plus D1's 100: D2 takes no space, so D3 sits where D2 would have been.
  EXPECT_DOUBLE_EQ(Find(document.Pages[0], "D3")->Box.Top, kTop + 150);
  EXPECT_NE(Find(document.Pages[0], "N\xBA 3"), nullptr) << "the detail number counts every record";
  EXPECT_NE(Find(document.Pages[1], "N\xBA 4"), nullptr);

  report = TestReport();
  report.print = [](int) { return false; };
  EXPECT_TRUE(Paginate(report, SmallPage()).Pages.empty()) << "nothing printed, no page";
}

TEST(Paginator, ForcedBreaksNeverLeaveAnEmptyColumnOrPage) {
  const auto run = [](std::function<BreakBefore(int)> breakBefore, int columns) {
    TestReport report;
    report.details = 3;
    report.detailHeight = 30;
    report.breakBefore = std::move(breakBefore);
    return Paginate(report, SmallPage(columns));
  };
  const auto newColumn = [](int) { return BreakBefore::NewColumn; };
  EXPECT_EQ(run(newColumn, 1).Pages.size(), 3u) << "one column: a new column is a new page";
  const ReportDocument columns = run(newColumn, 2);
  ASSERT_EQ(columns.Pages.size(), 2u);
  ASSERT_NE(Find(columns.Pages[0], "D2"), nullptr);
  // Record 1's break on an empty first column is ignored. D2 then starts the second column under
  // the header, and D3's break opens a second page.
  EXPECT_DOUBLE_EQ(Find(columns.Pages[0], "D2")->Box.Top, kTop + 50);

  const ReportDocument page =
      run([](int record) { return record == 3 ? BreakBefore::NewPage : BreakBefore::None; }, 2);
  ASSERT_EQ(page.Pages.size(), 2u);
  EXPECT_NE(Find(page.Pages[1], "D3"), nullptr);
}

TEST(Paginator, ABandTallerThanAColumnIsPlacedAloneAndTheRunCanStop) {
  TestReport report;
  report.headerHeight = 0;
  report.details = 3;
  // Each band of 500 exceeds the 302 of a column, so each is placed alone on its own page, giving
  // 3 pages.
  report.detailHeight = 500;
  EXPECT_EQ(Paginate(report, SmallPage()).Pages.size(), 3u);

  report = TestReport();
  report.details = 50;
  bool stopped = false;
  PaginationProgress progress;
  // Refusing page 5 stops the run: four pages are kept and stopped reports it.
  progress.PageStarted = [](int page) { return page <= 4; };
  const ReportDocument document = Paginate(report, SmallPage(), progress, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(document.Pages.size(), 4u);
}

TEST(Paginator, ADetailKeptWithItsRowsMovesWholeOrIsShrunkToAColumn) {
  TestReport report;
  report.headerHeight = 0;
  report.details = 2;
  report.detailHeight = 100;
  report.subDetails = 5;  // 100 + 5 x 20 = 200 a record; 302 a column
  report.keepTogether = true;
  // The second record's head and a few rows would fit under the first: it
  // moves whole to the next page.
  ReportDocument document = Paginate(report, SmallPage());
  ASSERT_EQ(document.Pages.size(), 2u);
  EXPECT_NE(Find(document.Pages[1], "D2"), nullptr);
  EXPECT_NE(Find(document.Pages[1], "S2.1"), nullptr);
  EXPECT_DOUBLE_EQ(Find(document.Pages[1], "D2")->Box.Top, kTop);
  EXPECT_NE(Find(document.Pages[1], "N\xBA 2"), nullptr) << "the number of its own record";

  // Taller than a whole column: drawn smaller, in one piece.
  report = TestReport();
  report.headerHeight = 0;
  report.details = 1;
  report.subDetails = 30;  // 100 + 600
  report.keepTogether = true;
  document = Paginate(report, SmallPage());
  ASSERT_EQ(document.Pages.size(), 1u);
  // An 80 mm column; the 700 of the record, 100 plus 30 rows of 20, is scaled by column / 700 so
  // that it fits.
  const double column = MillimetresToPixels(100 - 20);
  const double scale = column / 700;
  const ReportItem* last = Find(document.Pages[0], "S1.30");
  ASSERT_NE(last, nullptr);
  // The last row's offset, 100 + 29 × 20 + 2 = 682, shrinks by the same scale from the column top.
  EXPECT_NEAR(last->Box.Top, kTop + (100 + 29 * 20 + 2) * scale, 1e-6);
  EXPECT_NEAR(last->Scale, scale, 1e-9);
  // Widths shrink along with heights, and the item records the scale it was drawn at.
  EXPECT_NEAR(last->Box.Width, 50 * scale, 1e-9);
}

}  // namespace
}  // namespace report
