// The combined timetables report on the small placed timetable, read from
// its page model with a measurer of fixed glyphs: the week's columns cut
// into page groups, the header of each group, the selection counted again
// in every group, the half hours' frames, the pens and the paper that
// takes no column.
#include "reports/rules/combined_timetables_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "reports/report_school.h"

namespace report {
namespace {

using report_school::MakeSchool;
using report_school::School;
using layout_fixture::FixedMeasurer;

TEST(ColumnGroupsTest, TheWeeksColumnsFillPageGroupsAndTheLastEndsBlank) {
  struct Case {
    const char* what;
    int days, hours;
    double band;  // first column 100, columns 50
    int perPage, across;
    std::vector<std::pair<int, int>> groups;  // first and last column of the week each group shows
  };
  const Case cases[] = {
      {"five days of six hours, eight columns", 5, 6, 100 + 8 * 50 + 49, 8, 4, {{0, 7}, {8, 15}, {16, 23}, {24, 29}}},
      {"one column", 2, 2, 100 + 50, 1, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"none fits", 5, 6, 100 + 49, 0, 0, {}},
      {"two hundred columns", 7, 20, 100 + 200 * 50, 200, 1, {{0, 139}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ColumnGroups groups = SplitColumns(c.band, 100, 50, c.days, c.hours);
    EXPECT_EQ(groups.ColumnsPerPage, c.perPage);
    ASSERT_EQ(groups.PagesAcross, c.across);
    for (int p = 0; p < groups.PagesAcross; ++p) {
      std::vector<int> shown;
      for (int column = 0; column < groups.ColumnsPerPage; ++column) shown.push_back(groups.ColumnOf(p, column));
      const auto [first, last] = c.groups[static_cast<std::size_t>(p)];
      EXPECT_EQ(shown.front(), first) << "group " << p;
      const auto blank = std::find(shown.begin(), shown.end(), -1);
      EXPECT_EQ(*(blank - 1), last) << "group " << p;
      EXPECT_TRUE(std::all_of(blank, shown.end(), [](int g) { return g == -1; })) << "only blanks after the week";
    }
  }
}

// The texts of a page's items at the top left of a given kind.
struct PageRead {
  std::vector<std::string> Days;   // the day labels, left to right
  int Hours = 0;                   // hour labels
  std::vector<std::string> Names;  // the rows' names, top to bottom
  double RightmostCell = 0;        // the right edge of the detail's shapes
};

class CombinedTimetablesReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    school_ = MakeSchool();
    job_.PrintKind = PrintAllTeachers;
    job_.Layout = &CellLayouts[AllTeachersLayout];
    job_.Rows = {school_.ana, school_.luis, school_.pepe};
    job_.Selection = SelectionFromLayout(job_.Layout->Layout);
    job_.CentreName = "IES Prueba";
  }

  ReportDocument Build() {
    FixedMeasurer measurer;
    return BuildCombinedTimetables(job_, measurer);
  }

  // A paper width (millimetres) whose band takes `columns` hour columns.
  float WidthFor(int columns) {
    FixedMeasurer measurer;
    for (float width = 50;; width += 1) {
      job_.Selection.PrintWidth = width;
      TFormHorarios form(job_, measurer);
      form.PrepareReport();
      if (form.Groups().ColumnsPerPage >= columns) return width;
    }
  }

  static PageRead Read(const ReportPage& page) {
    PageRead read;
    std::vector<const ReportItem*> days, names;
    for (const ReportItem& item : page.Items) {
      if (item.Kind == ItemKind::Shape) read.RightmostCell = std::max(read.RightmostCell, item.Box.Right());
      if (item.Kind != ItemKind::Text || !item.Opaque) continue;
      const std::string text = item.Text.substr(1);
      if (text == "LUNES" || text == "MARTES" || text == "MIERCOLES" || text == "JUEVES" || text == "VIERNES") {
        days.push_back(&item);
      } else if (text.size() == 1 && std::isdigit(static_cast<unsigned char>(text[0]))) {
        ++read.Hours;
      } else {
        names.push_back(&item);
      }
    }
    std::stable_sort(days.begin(), days.end(), [](auto* a, auto* b) { return a->Box.Left < b->Box.Left; });
    for (const ReportItem* day : days) read.Days.push_back(day->Text.substr(1));
    for (const ReportItem* name : names) read.Names.push_back(name->Text.substr(1));
    return read;
  }

  School school_{};
  CombinedTimetablesJob job_;
};

// Four groups of eight columns over a week of five days of six hours:
// every group repeats all rows on pages of its own, names the day it
// starts in, and the last one's two blank columns carry nothing.
TEST_F(CombinedTimetablesReportTest, EachPageGroupRepeatsTheRowsUnderItsOwnDaysAndHours) {
  job_.Selection.PrintWidth = WidthFor(8);
  FixedMeasurer measurer;
  TFormHorarios form(job_, measurer);
  form.PrepareReport();
  ASSERT_EQ(form.Groups().ColumnsPerPage, 8);
  const ReportDocument document = Build();
  ASSERT_EQ(document.Pages.size(), 4u);
  const std::vector<std::vector<std::string>> days = {
      {"LUNES", "MARTES"}, {"MARTES", "MIERCOLES"}, {"MIERCOLES", "JUEVES"}, {"VIERNES"}};
  for (std::size_t p = 0; p < 4; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const PageRead page = Read(document.Pages[p]);
    EXPECT_EQ(page.Days, days[p]);
    EXPECT_EQ(page.Hours, p < 3 ? 8 : 6);
    EXPECT_EQ(page.Names, (std::vector<std::string>{"Ana Ruiz", "Luis Gil", "Pepe Sanz"}));
  }
  EXPECT_LT(Read(document.Pages[3]).RightmostCell, Read(document.Pages[0]).RightmostCell - 100)
      << "the blank columns are empty";

  // A group over two pages, its last row alone on the second: that page is
  // begun when the next group's first row is already read, and still
  // carries its own group's header.
  const std::vector<int32_t> three = job_.Rows;
  job_.Rows.clear();
  for (int i = 0; i < 20; ++i) job_.Rows.insert(job_.Rows.end(), three.begin(), three.end());
  const std::size_t perPage = Read(Build().Pages[0]).Names.size();
  ASSERT_LT(perPage, job_.Rows.size());
  job_.Rows.resize(perPage + 1);
  const ReportDocument twoPages = Build();
  ASSERT_EQ(twoPages.Pages.size(), 8u) << "pages of a group x groups";
  for (std::size_t p = 0; p < twoPages.Pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(Read(twoPages.Pages[p]).Days, days[p / 2]);
    EXPECT_EQ(Read(twoPages.Pages[p]).Names.size(), p % 2 == 0 ? perPage : 1u);
  }
}

TEST_F(CombinedTimetablesReportTest, TheSelectionIsCountedAgainInEveryGroup) {
  job_.Selection.PrintWidth = WidthFor(8);
  const std::vector<int32_t> teachers = job_.Rows;  // Ana, Luis, Pepe
  job_.Rows.clear();
  for (int i = 0; i < 4; ++i) job_.Rows.insert(job_.Rows.end(), teachers.begin(), teachers.end());
  const auto names = [&] {
    std::vector<std::vector<std::string>> pages;
    for (const ReportPage& page : Build().Pages) pages.push_back(Read(page).Names);
    return pages;
  };
  // Rows 5 to 8: Luis, Pepe, Ana, Luis on each of the four groups' pages.
  job_.Selection.FromNumber = 5;
  job_.Selection.ToNumber = 8;
  const std::vector<std::string> fiveToEight = {"Luis Gil", "Pepe Sanz", "Ana Ruiz", "Luis Gil"};
  EXPECT_EQ(names(), std::vector<std::vector<std::string>>(4, fiveToEight));
  // One bound 0 leaves the range out: the list of abbreviations applies,
  // and a department only without a list, whatever its case.
  job_.Selection.ToNumber = 0;
  job_.Selection.AbbrevFilter = WrapAbbrevFilter("PEPE,LUIS");
  job_.Rows = teachers;
  EXPECT_EQ(names().front(), (std::vector<std::string>{"Luis Gil", "Pepe Sanz"}));
  job_.Selection.AbbrevFilter.clear();
  job_.Selection.DepartmentFilter = "CIENCIAS ";
  EXPECT_EQ(names().front(), (std::vector<std::string>{"Ana Ruiz", "Pepe Sanz"}));
  // No row passes: no page at all, not the groups' bare headers.
  job_.Selection.DepartmentFilter = "Musica";
  EXPECT_TRUE(names().empty());

  // "A,B" prints A and B and never AB; "AB" prints AB alone.
  const int a = AddGroup("A", "ESO", "2"), b = AddGroup("B", "ESO", "2"), ab = AddGroup("AB", "ESO", "2");
  job_.PrintKind = PrintAllGroups;
  job_.Layout = &CellLayouts[AllGroupsLayout];
  job_.Rows = {a, ab, b};
  job_.Selection = SelectionFromLayout(job_.Layout->Layout);
  job_.Selection.PrintWidth = 2000;
  job_.Selection.DepartmentFilter = "Musica";  // not a teachers' print: no department
  job_.Selection.AbbrevFilter = WrapAbbrevFilter("A,B");
  EXPECT_EQ(names(), (std::vector<std::vector<std::string>>{{"A", "B"}}));
  job_.Selection.AbbrevFilter = WrapAbbrevFilter("AB");
  EXPECT_EQ(names(), (std::vector<std::vector<std::string>>{{"AB"}}));
}

// The frames and texts of one hour column of a one-row page (its frames
// are the shapes as wide as the column, the lines' shapes are narrower).
struct ColumnRead {
  std::vector<Rect> Frames;
  std::vector<std::pair<double, std::string>> Texts;  // top, text; top to bottom
};

ColumnRead ReadColumn(const ReportPage& page, double frameWidth, int column) {
  std::vector<double> lefts;
  for (const ReportItem& item : page.Items) {
    const bool frame = item.Kind == ItemKind::Shape && item.Box.Width == frameWidth;
    if (frame && std::find(lefts.begin(), lefts.end(), item.Box.Left) == lefts.end()) lefts.push_back(item.Box.Left);
  }
  ColumnRead read;
  if (column >= static_cast<int>(lefts.size())) return read;
  const double left = lefts[static_cast<std::size_t>(column)];
  for (const ReportItem& item : page.Items) {
    if (item.Kind == ItemKind::Shape && item.Box.Width == frameWidth && item.Box.Left == left) {
      read.Frames.push_back(item.Box);
    }
    if (item.Kind == ItemKind::Text && !item.Opaque && item.Box.Left >= left && item.Box.Left < left + frameWidth) {
      read.Texts.push_back({item.Box.Top, item.Text});
    }
  }
  std::stable_sort(read.Texts.begin(), read.Texts.end());
  return read;
}

// In half-hour mode an hour held by one session is one frame; two
// sessions in its halves are two frames, the lower one's lines below. An
// empty half shows its own cell code; "Hora" on a lower half's first line
// reads that half's own row.
TEST_F(CombinedTimetablesReportTest, HalfHoursShareAFrameOnlyWhenTheyHoldTheSameSession) {
  TimetableModel& model = Model();
  model.Parameters.HalfHourMode = 1;
  // Luis's Lengua over both halves of Wednesday's second hour; Pepe's two
  // Physics classes as half hours in Friday's first hour.
  const int len = FindRingHead(Occupant(GridOf(EntityTable::Teachers, school_.luis), report_school::Cell(2, 2)));
  RemoveRing(len);
  PlaceRing(len, report_school::Cell(2, 2));
  const int fis1B = FindRingHead(Occupant(GridOf(EntityTable::Teachers, school_.pepe), report_school::Cell(3, 1)));
  const int fis1A = FindRingHead(Occupant(GridOf(EntityTable::Teachers, school_.pepe), report_school::Cell(1, 3)));
  for (int ring : {fis1B, fis1A}) {
    RemoveRing(ring);
    model.Sessions[ring].Length = 1;
  }
  PlaceRing(fis1B, report_school::Cell(4, 1));
  PlaceRing(fis1A, report_school::Cell(4, 1) + 1);
  ASSERT_EQ(model.Sessions[fis1A].PlacedCell, report_school::Cell(4, 1) + 1);

  CellLayout& layout = job_.Layout->Layout;
  SetField(layout.CellCodes[8], "Pref");
  layout.CellBoxes[8] = {60, 0, 70, 12};
  SetField(layout.CellCodes[9], "Hora");
  layout.CellBoxes[9] = {70, 0, 84, 12};
  SetField(Settings().HourRows[0].StartTime, "08:00");
  SetField(Settings().HourRows[1].StartTime, "08:30");
  job_.Selection.PrintWidth = 2000;
  const double frameWidth = layout.CellWidth + 2;
  const double cellHeight = layout.LineHeight * layout.LinesPerCell * 2 + 4;
  const auto column = [&](int32_t teacher, int day, int hour) {
    job_.Rows = {teacher};
    const ReportDocument document = Build();
    EXPECT_EQ(document.Pages.size(), 1u);
    return document.Pages.empty() ? ColumnRead{} : ReadColumn(document.Pages[0], frameWidth, day * 6 + hour - 1);
  };

  const ColumnRead luis = column(school_.luis, 2, 2);
  ASSERT_EQ(luis.Frames.size(), 1u) << "one session over the hour: one frame";
  EXPECT_DOUBLE_EQ(luis.Frames[0].Height, cellHeight - 2);

  const ColumnRead pepe = column(school_.pepe, 4, 1);
  ASSERT_EQ(pepe.Frames.size(), 2u) << "two sessions: two frames";
  const double split = pepe.Frames[1].Top;
  EXPECT_DOUBLE_EQ(split, pepe.Frames[0].Bottom());
  std::vector<std::string> upper, lower;
  for (const auto& [top, text] : pepe.Texts) (top < split ? upper : lower).push_back(text);
  EXPECT_NE(std::find(upper.begin(), upper.end(), "1B"), upper.end());
  EXPECT_NE(std::find(upper.begin(), upper.end(), "08:00"), upper.end());
  EXPECT_NE(std::find(lower.begin(), lower.end(), "1A"), lower.end());
  EXPECT_NE(std::find(lower.begin(), lower.end(), "08:30"), lower.end()) << "the lower half's own start time";

  // An empty hour: the cell code in each half, and nothing else.
  const ColumnRead empty = column(school_.pepe, 0, 1);
  ASSERT_EQ(empty.Frames.size(), 2u);
  ASSERT_EQ(empty.Texts.size(), 2u);
  EXPECT_LT(empty.Texts[0].first, empty.Frames[1].Top);
  EXPECT_GE(empty.Texts[1].first, empty.Frames[1].Top);
  EXPECT_EQ(empty.Texts[0].second.size(), 1u);
}

TEST_F(CombinedTimetablesReportTest, DraftAndLinesChooseThePens) {
  job_.Selection.PrintWidth = 2000;
  CellLayout& layout = job_.Layout->Layout;
  struct Case {
    bool draft, lines;
    PenStyle pen;
    int32_t names;
  };
  for (const Case& c : {Case{false, true, PenStyle::Solid, Silver}, Case{true, true, PenStyle::Dotted, White},
                        Case{false, false, PenStyle::None, Silver}}) {
    layout.Draft = c.draft;
    layout.DrawLines = c.lines;
    const ReportDocument document = Build();
    ASSERT_EQ(document.Pages.size(), 1u);
    int frames = 0, pens = 0, names = 0, coloured = 0;
    for (const ReportItem& item : document.Pages[0].Items) {
      if (item.Kind == ItemKind::Shape && item.Box.Width == layout.CellWidth + 2) {
        ++frames;
        pens += item.Pen == c.pen;
      }
      if (item.Kind == ItemKind::Shape && item.Pen == PenStyle::None) coloured += item.BrushColour != White;
      if (item.Kind == ItemKind::Text && item.Opaque && item.Text == " Ana Ruiz") names += item.BackColour == c.names;
    }
    EXPECT_GT(frames, 0);
    EXPECT_EQ(pens, frames) << "draft " << c.draft << ", lines " << c.lines;
    EXPECT_EQ(names, 1);
    EXPECT_EQ(coloured > 0, !c.draft) << "the subjects' colours only outside a draft";
  }
}

// No hour column beside the names: a message and no report. A first hour
// after the last is read as the last.
TEST_F(CombinedTimetablesReportTest, APaperWithoutRoomForAnHourSaysSoAndHoursAreReadAsTheGridReadsThem) {
  job_.Selection.PrintWidth = 40;
  FixedMeasurer measurer;
  EXPECT_NE(NoColumnMessage(job_, measurer).find("m\xE1s ancho"), std::string::npos);
  EXPECT_TRUE(Build().Pages.empty());

  job_.Selection.PrintWidth = 2000;
  CellLayout& layout = job_.Layout->Layout;
  layout.FirstHour = 5;
  layout.LastHour = 3;
  EXPECT_TRUE(NoColumnMessage(job_, measurer).empty());
  const ReportDocument document = Build();
  ASSERT_EQ(document.Pages.size(), 1u);
  EXPECT_EQ(Read(document.Pages[0]).Hours, 5) << "hour 3 of each day";
  EXPECT_EQ(layout.FirstHour, 3);
  EXPECT_EQ(layout.LastHour, 3);
}

}  // namespace
}  // namespace report
