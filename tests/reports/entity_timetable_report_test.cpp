// The single-timetable report on a small placed timetable, read from its
// page model with a measurer of fixed glyphs (7 x 13 pixels): which
// timetables the selection prints, the head, where a session's texts stand,
// sessions over several rows, the rooms' parallel classes, fitted rows,
// accumulated groups, the comment and the subject list.
#include "reports/rules/entity_timetable_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "reports/layout_fixture.h"
#include "reports/report_school.h"
#include "support/temp_folder.h"

namespace report {
namespace {

using report_school::JobOf;
using report_school::MakeSchool;
using report_school::School;

using layout_fixture::FixedMeasurer;

// Each call makes its own FixedMeasurer, so every build measures with the same fixed 7 x 13 glyphs
// and no state carries between builds.
ReportDocument Build(const EntityTimetableJob& job) {
  FixedMeasurer measurer;
  return BuildEntityTimetables(job, measurer);
}

// Gives pointers to every text item whose text equals the string exactly, page by page in item
// order; shapes and images never match. An empty vector means no such text. The pointers live only
// as long as the document, so callers keep it in a named variable or use the result within one
// expression.
std::vector<const ReportItem*> All(const ReportDocument& document, const std::string& text) {
  std::vector<const ReportItem*> found;
  for (const ReportPage& page : document.Pages) {
    for (const ReportItem& item : page.Items) {
      if (item.Kind == ItemKind::Text && item.Text == text) found.push_back(&item);
    }
  }
  return found;
}

// The timetable numbers ("Nº n") the document prints, in order.
std::vector<std::string> Numbers(const ReportDocument& document) {
  std::vector<std::string> numbers;
  for (const ReportPage& page : document.Pages) {
    for (const std::string& text : PageTexts(page)) {
      // rfind at position 0 tests only the prefix; substr(3) drops its three bytes (N, the º byte
      // and the space), so "Nº 4" gives "4".
      if (text.rfind("N\xBA ", 0) == 0) numbers.push_back(text.substr(3));
    }
  }
  return numbers;
}

// SetUp rebuilds the school before each test, so the entity indices school_ holds (ana, luis,
// pepe, g1A) match the model each test builds from.
class EntityTimetableReportTest : public ::testing::Test {
 protected:
  void SetUp() override { school_ = MakeSchool(); }
  School school_{};
};

TEST_F(EntityTimetableReportTest, TheSelectionChoosesTheTimetablesAndStarsAreSkippedButCounted) {
  // The defaults stand for no filter: a zero range, empty lists, no current-only restriction.
  struct Case {
    const char* name;
    int16_t kind = PrintTeachers;
    int from = 0, to = 0;
    const char* abbrevs = "";
    const char* department = "";
    bool onlyCurrent = false;
    const char* current = "";
    std::vector<std::string> printed;  // their numbers
  };
  // The star is teacher 2: it is never printed but keeps its number, so the range 2..3 prints only
  // 3. ToNumber 0 turns the range off. "LUI" does not match LUIS, because abbreviations match
  // whole. The department ignores case and the current abbreviation does not.
  const Case cases[] = {
      {"everything but the star", PrintTeachers, 0, 0, "", "", false, "", {"1", "3", "4"}},
      {"a range over the star", PrintTeachers, 2, 3, "", "", false, "", {"3"}},
      {"a range needs both ends", PrintTeachers, 3, 0, "", "", false, "", {"1", "3", "4"}},
      {"the range wins over the list", PrintTeachers, 1, 1, "PEPE", "", false, "", {"1"}},
      {"a list of abbreviations", PrintTeachers, 0, 0, "PEPE,LUI", "", false, "", {"4"}},
      {"the department, case ignored", PrintTeachers, 0, 0, "", "CIENCIAS", false, "", {"1", "4"}},
      {"only the current, case counts", PrintTeachers, 0, 0, "", "", true, "LUIS", {"3"}},
      {"only the current, another case", PrintTeachers, 0, 0, "", "", true, "luis", {}},
      {"the department is for teachers only", PrintGroups, 0, 0, "", "Letras", false, "", {"1", "2", "3"}},
      // Every kind in the order of its list, each numbered by its place
      // there (the number "Desde horario" takes), whatever the typed order.
      {"teachers typed out of order", PrintTeachers, 0, 0, "PEPE,ANA", "", false, "", {"1", "4"}},
      {"groups typed out of order", PrintGroups, 0, 0, "1C,1A", "", false, "", {"1", "3"}},
      {"rooms typed out of order", PrintRooms, 0, 0, "R2,R1", "", false, "", {"1", "2"}},
  };
  // Each case starts from a new JobOf(kind), so no case's selection leaks into the next; the case
  // name goes into the failure message.
  for (const Case& c : cases) {
    EntityTimetableJob job = JobOf(c.kind);
    job.Selection.FromNumber = c.from;
    job.Selection.ToNumber = c.to;
    // The wrapped list has a comma at each end, so ",LUI," is not found inside ",LUIS,".
    job.Selection.AbbrevFilter = WrapAbbrevFilter(c.abbrevs);
    job.Selection.DepartmentFilter = c.department;
    job.Selection.OnlyCurrent = c.onlyCurrent;
    job.Selection.CurrentAbbrev = c.current;
    EXPECT_EQ(Numbers(Build(job)), c.printed) << c.name;
  }
  // Trailing blanks are dropped, and an all-blank list becomes empty, which means no filter.
  EXPECT_EQ(WrapAbbrevFilter("A1,B2  "), ",A1,B2,");
  EXPECT_EQ(WrapAbbrevFilter("   "), "");
}

TEST_F(EntityTimetableReportTest, TheHeadShowsThePageElementsOfTheKind) {
  const ReportDocument teachers = Build(JobOf(PrintTeachers));
  ASSERT_FALSE(teachers.Pages.empty());
  const std::vector<std::string> first = PageTexts(teachers.Pages[0]);
  // Day and hour labels carry a leading space, so the search uses " LUNES" and " 1" exactly.
  for (const char* text : {"ZedavOzi V14", "IES Prueba", "HORARIO - PROFESOR", "P.: 1", "N\xBA 1", "ANA", "Ana Ruiz",
                           "Departamento: Ciencias", " LUNES", " VIERNES", " 1", " 6"}) {
    EXPECT_NE(std::find(first.begin(), first.end(), text), first.end()) << text;
  }
  // Page elements stand 80 pixels right of their place in the page editor.
  const double left = MillimetresToPixels(10);
  // The page number's editor place is 200 pixels right of the 10 mm left margin, plus the 80-pixel
  // offset.
  EXPECT_DOUBLE_EQ(All(teachers, "P.: 1")[0]->Box.Left, left + 200 + 80);
  EXPECT_DOUBLE_EQ(All(teachers, "Departamento: Ciencias")[0]->Box.Top, MillimetresToPixels(10) + 60);
  EXPECT_TRUE(All(teachers, " SABADO").empty()) << "a week of five days";
  // Day columns that do not fit the paper's width share it.
  EntityTimetableJob narrow = JobOf(PrintTeachers);
  // A 120 mm paper less two 10 mm margins leaves 100 mm, too narrow for the day columns at their
  // own width.
  narrow.Selection.PrintWidth = 120;
  const ReportDocument shared = Build(narrow);
  // Three copies, one for each printed teacher (Ana, Luis, Pepe); the star is skipped.
  EXPECT_EQ(All(shared, " VIERNES").size(), 3u) << "every day of every timetable";
  const ReportItem* tuesday = All(shared, " MARTES")[0];
  const ReportItem* friday = All(shared, " VIERNES")[0];
  EXPECT_LT(tuesday->Box.Width, 92 + 4 - 3);
  EXPECT_LE(friday->Box.Right(), left + MillimetresToPixels(100) + 1) << "within the paper's margins";
  // No MAT of any timetable runs past the first timetable's Tuesday column, so cell texts shrink
  // with the shared columns.
  for (const ReportItem* mat : All(shared, "MAT")) EXPECT_LE(mat->Box.Right(), tuesday->Box.Right());

  const ReportDocument groups = Build(JobOf(PrintGroups));
  const std::vector<std::string> group = PageTexts(groups.Pages[0]);
  for (const char* text : {"HORARIO - GRUPO", "M - ESO - 1 - A", "Tutor: Ana Ruiz", "1A"}) {
    EXPECT_NE(std::find(group.begin(), group.end(), text), group.end()) << text;
  }
  // rfind at 0 is 0 only for a text that starts with "Departamento".
  for (const std::string& text : group) EXPECT_NE(text.rfind("Departamento", 0), 0u) << "no department for groups";

  // Without logo files there is no picture; with one, it stands at the
  // head's left edge.
  for (const ReportPage& page : groups.Pages) {
    for (const ReportItem& item : page.Items) EXPECT_NE(item.Kind, ItemKind::Image);
  }
  // The start folder points at an empty temp folder, so FindReportLogo first finds nothing and
  // then only the file written here; the previous folder is set back after the checks.
  TempFolder start;
  const std::string before = platform::StartFolder();
  platform::SetStartFolder(start.Path());
  EXPECT_EQ(FindReportLogo(), "");
  start.Write("LogoTW.BMP", "BM");
  // The logo is found by its file name and returned as the full path inside the start folder.
  EXPECT_EQ(FindReportLogo(), start.File("LogoTW.BMP"));
  EntityTimetableJob withLogo = JobOf(PrintGroups);
  withLogo.LogoPath = FindReportLogo();
  const ReportDocument logo = Build(withLogo);
  const auto image = std::find_if(logo.Pages[0].Items.begin(), logo.Pages[0].Items.end(),
                                  [](const ReportItem& item) { return item.Kind == ItemKind::Image; });
  ASSERT_NE(image, logo.Pages[0].Items.end());
  EXPECT_DOUBLE_EQ(image->Box.Left, left);
  platform::SetStartFolder(before);
}

TEST_F(EntityTimetableReportTest, ASessionStandsInItsDayAndHourOnceOverItsRows) {
  const ReportDocument document = Build(JobOf(PrintTeachers));
  // Ana's timetable comes first: her Monday block of two hours.
  const ReportItem* monday = All(document, " LUNES")[0];
  const ReportItem* hour1 = All(document, " 1")[0];
  const ReportItem* hour2 = All(document, " 2")[0];
  const std::vector<const ReportItem*> mat = All(document, "MAT");
  ASSERT_EQ(mat.size(), 3u) << "the block once, the two groups of Tuesday's ring";
  EXPECT_GE(mat[0]->Box.Left, monday->Box.Left);
  EXPECT_LT(mat[0]->Box.Right(), monday->Box.Left + 96);
  EXPECT_GE(mat[0]->Box.Top, hour1->Box.Top);
  // Although the block covers hours 1 and 2, its text stands once, inside the row of hour 1.
  EXPECT_LT(mat[0]->Box.Bottom(), hour2->Box.Top);
  EXPECT_EQ(mat[0]->Font.Colour, 0x0000FF) << "the subject's text colour";

  // The block's frame has no line between its two rows.
  std::vector<const ReportItem*> frames;
  for (const ReportItem& item : document.Pages[0].Items) {
    // Items framed at Monday's left edge are the Monday cells; the first two are the block's upper
    // and lower rows.
    if (item.Frame != 0 && item.Box.Left == monday->Box.Left) frames.push_back(&item);
  }
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0]->Frame, FrameLeft | FrameTop | FrameRight);
  EXPECT_EQ(frames[1]->Frame, FrameLeft | FrameRight | FrameBottom);

  // A block cut by the last printed hour keeps its frame closed.
  EntityTimetableJob firstHour = JobOf(PrintTeachers);
  firstHour.Entities = {school_.ana};
  // Only Ana prints, and the grid stops at hour 1, in the middle of her two-hour block.
  firstHour.Layout->Layout.LastHour = 1;
  const ReportDocument cut = Build(firstHour);
  const auto closed = std::find_if(cut.Pages[0].Items.begin(), cut.Pages[0].Items.end(),
                                   [&](const ReportItem& item) { return item.Frame != 0 && item.Box.Left == monday->Box.Left; });
  ASSERT_NE(closed, cut.Pages[0].Items.end());
  EXPECT_EQ(closed->Frame, FrameAll);
  // The layout is reached through a pointer, so LastHour is set back before the later jobs of this
  // test read it.
  firstHour.Layout->Layout.LastHour = 6;

  // The subject's background stands behind its line.
  const auto shape = std::find_if(document.Pages[0].Items.begin(), document.Pages[0].Items.end(),
                                  [](const ReportItem& item) { return item.Kind == ItemKind::Shape && item.BrushColour == 0x00FFFF; });
  ASSERT_NE(shape, document.Pages[0].Items.end());
  // The background's top lies at or above the text's top, so the colour is behind the line and not
  // below it.
  EXPECT_LT(shape->Box.Top, mat[0]->Box.Top + 1);

  // Drafts print black on white.
  EntityTimetableJob draft = JobOf(PrintTeachers);
  draft.Layout->Layout.Draft = 1;
  const ReportDocument black = Build(draft);
  EXPECT_EQ(All(black, "MAT")[0]->Font.Colour, 0);
  EXPECT_EQ(All(black, " LUNES")[0]->BackColour, White);
  for (const ReportItem& item : black.Pages[0].Items) {
    if (item.Kind == ItemKind::Shape) {
      EXPECT_EQ(item.BrushColour, White);
    }
  }
}

TEST_F(EntityTimetableReportTest, RoomsWriteEveryRowAndTheirParallelClasses) {
  EntityTimetableJob job = JobOf(PrintRooms);
  // Four lines per cell leave room for every parallel class of a room's cell.
  job.Layout->Layout.LinesPerCell = 4;
  const ReportDocument document = Build(job);
  // R1: Ana's block in both its rows, then Pepe's FIS of 1B. R2 on Tuesday
  // holds two rings in two layers: Ana's two groups and Pepe's FIS of 1A.
  EXPECT_EQ(All(document, "MAT").size(), 4u);
  EXPECT_EQ(All(document, "FIS").size(), 2u);
  EXPECT_EQ(All(document, "1C").size(), 1u);
  job.Layout->Layout.LinesPerCell = 2;
  // With two lines the second FIS no longer has a line, so it is not written.
  EXPECT_EQ(All(Build(job), "FIS").size(), 1u) << "a cell takes no more lines than it has";
}

TEST_F(EntityTimetableReportTest, FittedRowsAndAccumulatedGroupsTakeTheLinesTheyNeed) {
  EntityTimetableJob job = JobOf(PrintTeachers);
  CellLayout& layout = job.Layout->Layout;
  job.Entities = {school_.ana};
  layout.LinesPerCell = 4;
  // The lambda builds anew on each call, so it sees every layout change made before it. A row's
  // height is the distance between the tops of two consecutive hour labels.
  const auto rowHeight = [&](const char* hour, const char* next) {
    const ReportDocument document = Build(job);
    return All(document, next)[0]->Box.Top - All(document, hour)[0]->Box.Top;
  };
  // Four lines of 24 pixels plus 4 make 100.
  EXPECT_DOUBLE_EQ(rowHeight(" 1", " 2"), 24 * 4 + 4);
  layout.FitCellHeight = 1;
  // Fitted rows take only the lines of their fullest cell: one entry gives 28 and two give 52.
  EXPECT_DOUBLE_EQ(rowHeight(" 1", " 2"), 24 + 4) << "a row whose fullest cell has one entry";
  EXPECT_DOUBLE_EQ(rowHeight(" 3", " 4"), 24 * 2 + 4) << "Tuesday's two groups";

  // Naming every group of the ring on one line.
  SetField(layout.CellCodes[2], "Gru");
  // Showing the group in the third cell element, the ring's groups stand on separate lines, so "B"
  // appears alone.
  EXPECT_EQ(All(Build(job), "B").size(), 1u);
  layout.AccumulateGroups = 1;
  const ReportDocument accumulated = Build(job);
  EXPECT_EQ(All(accumulated, "B,C").size(), 1u);
  EXPECT_EQ(All(accumulated, "MAT").size(), 2u);
  // Accumulated groups share one line, so hour 3 shrinks back to a single line of 28.
  EXPECT_DOUBLE_EQ(All(accumulated, " 4")[0]->Box.Top - All(accumulated, " 3")[0]->Box.Top, 24 + 4);
}

TEST_F(EntityTimetableReportTest, TheCommentAndTheSubjectListFollowTheGrid) {
  EntityTimetableJob job = JobOf(PrintTeachers);
  CellLayout& layout = job.Layout->Layout;
  job.Entities = {school_.luis};
  const std::string note = "Tutor de 1A.";
  // The buffer is zeroed before the copy, so the note is followed by zero bytes; PutEntityNote
  // stores it as Luis's comment in the shared model.
  Model().NoteBuffer.fill(0);
  std::copy(note.begin(), note.end(), Model().NoteBuffer.begin());
  Model().PutEntityNote(EntityTable::Teachers, school_.luis);
  layout.AddList = 1;
  ReportDocument document = Build(job);
  ASSERT_EQ(All(document, "Lengua").size(), 1u);
  // Without the comment a four-pixel row separates grid and list.
  EXPECT_DOUBLE_EQ(All(document, "Lengua")[0]->Box.Top - All(document, " 6")[0]->Box.Top, 52 + 4);
  EXPECT_TRUE(All(document, "Tutor de 1A.").empty());

  layout.AddComments = 1;
  document = Build(job);
  ASSERT_EQ(All(document, "Tutor de 1A.").size(), 1u);
  EXPECT_TRUE(All(document, "Tutor de 1A.")[0]->WordWrap);
  // Compared with the gap without the comment, the comment adds six lines of 15 pixels, 90 in all.
  EXPECT_DOUBLE_EQ(All(document, "Lengua")[0]->Box.Top - All(document, " 6")[0]->Box.Top, 52 + 6 * 15 + 4);

  // Ana's list: one entry per group, her block listed once, no teacher name.
  EntityTimetableJob ana = JobOf(PrintTeachers);
  FixedMeasurer measurer;
  // The form is built directly so that BuildSubjectList can be called without building the pages.
  TFormHorario form(ana, measurer);
  const std::vector<TFormHorario::SubjectListEntry> list = form.BuildSubjectList(school_.ana);
  // Ana's two-hour block in 1A counts once, and Tuesday's ring gives one entry per group.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].SubjectAbbrev, "MAT");
  EXPECT_EQ(list[0].GroupAbbrev, "1A");
  EXPECT_EQ(list[2].GroupAbbrev, "1C");
  EXPECT_EQ(list[0].TeacherName, "");
  EntityTimetableJob groups = JobOf(PrintGroups);
  TFormHorario groupForm(groups, measurer);
  const std::vector<TFormHorario::SubjectListEntry> group = groupForm.BuildSubjectList(school_.g1A);
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[1].SubjectName, "Lengua");
  EXPECT_EQ(group[1].TeacherName, "Luis Gil");
  // In a group's list the teacher is named and the group column stays empty.
  EXPECT_EQ(group[1].GroupAbbrev, "");
}

TEST_F(EntityTimetableReportTest, EmptyCellsShowTheirPreferenceCode) {
  EntityTimetableJob job = JobOf(PrintTeachers);
  job.Entities = {school_.pepe};
  SetField(job.Layout->Layout.CellCodes[3], "Pref");
  // The fourth cell element gets a box so that the preference code has a place to print.
  job.Layout->Layout.CellBoxes[3] = {70, 4, 84, 20};
  Model().Teachers[school_.pepe].CUAD[report_school::Cell(4, 6)] = 'x';
  const ReportDocument document = Build(job);
  EXPECT_EQ(All(document, "x").size(), 1u);
  // Five days by six hours make 30 cells: one shows 'x' and the other 29 show '.'.
  EXPECT_EQ(All(document, ".").size(), 5u * 6u - 1u) << "every cell, the one of Pepe's class included";
}

TEST_F(EntityTimetableReportTest, OnePerSheetAndPageColumns) {
  EntityTimetableJob job = JobOf(PrintTeachers);
  // Three timetables take two pages, two of them on the first.
  EXPECT_EQ(Build(job).Pages.size(), 2u) << "two timetables fit an A4 page";
  job.Layout->Layout.OnePerSheet = 1;
  const ReportDocument sheets = Build(job);
  ASSERT_EQ(sheets.Pages.size(), 3u) << "one page per printed timetable";
  // With one timetable per sheet the third page is numbered 3.
  EXPECT_EQ(All(sheets, "P.: 3").size(), 1u);

  // Landscape A3 in two columns: the timetables stand side by side.
  job.Selection.PrintWidth = 420;
  job.Selection.PrintHeight = 297;
  job.Selection.PrintColumns = 2;
  const ReportDocument columns = Build(job);
  ASSERT_EQ(columns.Pages.size(), 2u);
  // With two columns Luis stands beside Ana on the same page, so three timetables take two pages.
  EXPECT_GT(All(columns, "LUIS")[0]->Box.Left, All(columns, "ANA")[0]->Box.Left + 200);
}

TEST_F(EntityTimetableReportTest, APaperTooNarrowForTheWeekSaysWhichDaysAndWhatWouldFit) {
  struct Case {
    const char* what;
    float width, height, columns;
    std::vector<std::string> inMessage;  // empty: every day fits
  };
  const Case cases[] = {
      {"A4 portrait", 210, 297, 1, {}},
      {"shared columns", 60, 297, 1, {}},
      {"a strip", 45, 297, 1, {"JUEVES, VIERNES no caben", "orientaci\xF3n horizontal"}},
      {"six page columns", 210, 297, 6, {"El d\xED" "a VIERNES no cabe", "horizontal", "Con 5 columnas"}},
      {"nothing helps", 40, 30, 1, {"VIERNES", "papel m\xE1s ancho"}},
  };
  for (const Case& c : cases) {
    EntityTimetableJob job = JobOf(PrintTeachers);
    job.Selection.PrintWidth = c.width;
    job.Selection.PrintHeight = c.height;
    job.Selection.PrintColumns = c.columns;
    FixedMeasurer measurer;
    const std::string message = NarrowPaperMessage(job, measurer);
    // An empty list requires an empty message; otherwise each listed part only has to appear
    // somewhere in it.
    if (c.inMessage.empty()) {
      EXPECT_EQ(message, "") << c.what;
    }
    for (const std::string& part : c.inMessage) EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
  }
}

TEST_F(EntityTimetableReportTest, NoPageColumnsAndHoursOutOfOrderStillPrint) {
  EntityTimetableJob job = JobOf(PrintTeachers);
  job.Entities = {school_.ana};
  // Zero page columns still print: one timetable makes one page.
  job.Selection.PrintColumns = 0;
  job.Layout->Layout.FirstHour = 5;
  job.Layout->Layout.LastHour = 3;
  const ReportDocument document = Build(job);
  ASSERT_EQ(document.Pages.size(), 1u);
  // The build writes the corrected hours back into the job's layout, so the test reads them from
  // there.
  EXPECT_EQ(job.Layout->Layout.FirstHour, 3) << "brought back to the last hour";
  EXPECT_EQ(All(document, " 3").size(), 1u);
  EXPECT_TRUE(All(document, " 4").empty());
  EXPECT_EQ(All(document, "MAT").size(), 2u) << "Tuesday's two groups at hour 3";

  // Hours past the week are cut to it.
  job.Layout->Layout.FirstHour = 1;
  // A last hour past the six of the week is cut to 6, and that value is written back as well.
  job.Layout->Layout.LastHour = 15;
  EXPECT_EQ(All(Build(job), " 6").size(), 1u);
  EXPECT_EQ(job.Layout->Layout.LastHour, 6);
}

}  // namespace
}  // namespace report
