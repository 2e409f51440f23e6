// What a timetable cell holds, once for the screen and the paper: one table
// of cells of the report school (a session over two hours, parallel classes
// of a room, a teacher's ring of two groups, a free text, half-hour mode),
// each planned as the solution grid plans it and printed by the
// single-timetable report, which must show the same sessions line by line
// and continue the same sessions from the row above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "reports/report_school.h"
#include "reports/rules/entity_timetable_report.h"
#include "storage/timetable_cell_plan.h"

namespace report {
namespace {

using report_school::JobOf;
using report_school::MakeSchool;
using report_school::FixedMeasurer;
using report_school::School;

// A cell as a reader sees it: the subjects of its lines (and the first line
// of its free text), or that it continues the session above.
struct ShownCell {
  bool Continued = false;
  std::vector<std::string> Lines;

  bool operator==(const ShownCell&) const = default;
};

void PrintTo(const ShownCell& cell, std::ostream* out) {
  *out << (cell.Continued ? "continued" : "{");
  for (const std::string& line : cell.Lines) *out << " " << line;
  if (!cell.Continued) *out << " }";
}

std::string SubjectOf(int32_t session) {
  const SubjectNameRecord* name = Model().GetSubjectName(Model().Sessions[session].SubjectName);
  return name ? std::string(FieldText(name->ABREV)) : std::string();
}

// The cell as the single-entity page of the solution grid plans it.
ShownCell OnScreen(EntityTable table, int32_t entity, int day, int row, const CellLayout& layout) {
  CellSessionLists lists;
  FillCellSessionLists(table, entity, day, lists);
  CellPartRequest request;
  request.Table = table;
  request.Entity = entity;
  request.Day = day;
  request.Slot = row - row % 2;
  request.Half = row % 2;
  request.Lines = layout.LinesPerCell;
  request.HalfHourMode = Model().Parameters.HalfHourMode != 0;
  request.FirstHourShown = request.Slot == (layout.FirstHour - 1) * 2;
  request.EveryCell = layout.RepeatInEveryCell != 0;
  request.AccumulateGroups = layout.AccumulateGroups != 0;
  const CellPartPlan plan = PlanCellPart(request, lists);
  ShownCell shown;
  shown.Continued = plan.Merged;
  for (int32_t session : plan.Lines) shown.Lines.push_back(SubjectOf(session));
  if (const FreeTextRecord* text = plan.Merged ? nullptr : Model().GetFreeText(plan.FreeText)) {
    shown.Lines.emplace_back(FieldText(text->TextLines[0]));
  }
  return shown;
}

// Every cell of the entity's printed timetable by (day, row): the texts of
// the subjects and free texts inside its day frame, top to bottom, or that
// its frame continues the one above.
std::map<std::pair<int, int>, ShownCell> OnPaper(EntityTimetableJob job, int32_t entity,
                                                 const std::vector<std::string>& texts) {
  job.Entities = {entity};
  FixedMeasurer measurer;
  TFormHorario form(job, measurer);
  form.PrepareReport();
  const CellLayout& layout = job.Layout->Layout;
  const int step = TimeUnitCells();
  std::map<std::pair<int, int>, ShownCell> cells;
  Band head;
  EXPECT_TRUE(form.DetailNeedData());
  EXPECT_TRUE(form.DetailBeforePrint(head));
  for (int row = (layout.FirstHour - 1) * 2; row < layout.LastHour * 2; row += step) {
    EXPECT_TRUE(form.SubDetailNeedData());
    Band band;
    form.SubDetailBeforePrint(band);
    std::vector<const ReportItem*> frames;
    for (const ReportItem& item : band.Items) {
      if (item.Frame != 0) frames.push_back(&item);
    }
    std::vector<const ReportItem*> written;
    for (const ReportItem& item : band.Items) {
      if (item.Kind == ItemKind::Text && std::find(texts.begin(), texts.end(), item.Text) != texts.end()) {
        written.push_back(&item);
      }
    }
    std::stable_sort(written.begin(), written.end(),
                     [](const ReportItem* a, const ReportItem* b) { return a->Box.Top < b->Box.Top; });
    for (int day = 0; day < static_cast<int>(frames.size()); ++day) {
      const ReportItem& frame = *frames[day];
      ShownCell& cell = cells[{day, row}];
      cell.Continued = (frame.Frame & FrameTop) == 0;
      for (const ReportItem* text : written) {
        if (text->Box.Left >= frame.Box.Left && text->Box.Left < frame.Box.Right()) cell.Lines.push_back(text->Text);
      }
    }
  }
  return cells;
}

struct CellCase {
  const char* What;
  int16_t Kind;
  int School::*Entity;
  int Day;
  int Row;  // half-hour row of the day
  ShownCell Expected;
  bool EveryCell = false;
  bool AccumulateGroups = false;
  bool HalfHourMode = false;
};

class TimetableCellsTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(TimetableCellsTest, ScreenAndPaperShowTheSameCell) {
  const CellCase& c = GetParam();
  School school = MakeSchool();
  TimetableModel& model = Model();
  const int luis = FindRingHead(Occupant(GridOf(EntityTable::Teachers, school.luis), report_school::Cell(2, 2)));
  if (c.HalfHourMode) {
    // LEN, one hour from Wednesday's second hour, over two half-hour rows.
    RemoveRing(luis);
    model.Parameters.HalfHourMode = 1;
    PlaceRing(luis, report_school::Cell(2, 2));
    ASSERT_EQ(model.Sessions[luis].PlacedCell, report_school::Cell(2, 2));
  }
  // A free text in Luis's Monday, second hour.
  FreeTextRecord& text = model.FreeTexts[0];
  text.Cell = static_cast<int16_t>(report_school::Cell(0, 2));
  text.TeacherId = school.luis;
  SetField(text.TextLines[0], "Tutoria");
  model.FreeTextCount = 1;

  EntityTimetableJob job = JobOf(c.Kind);
  CellLayout& layout = job.Layout->Layout;
  layout.LinesPerCell = 4;
  layout.RepeatInEveryCell = c.EveryCell;
  layout.AccumulateGroups = c.AccumulateGroups;
  const int32_t entity = school.*c.Entity;
  const EntityTable table = TableOfPrintKind(c.Kind);

  EXPECT_EQ(OnScreen(table, entity, c.Day, c.Row, layout), c.Expected) << "screen";
  const auto paper = OnPaper(job, entity, {"MAT", "LEN", "FIS", "Tutoria"});
  ASSERT_TRUE(paper.count({c.Day, c.Row}));
  EXPECT_EQ(paper.at({c.Day, c.Row}), c.Expected) << "paper";
}

using Lines = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cells, TimetableCellsTest,
    ::testing::Values(
        CellCase{"a two-hour block, its first hour", PrintTeachers, &School::ana, 0, 0, {false, Lines{"MAT"}}},
        CellCase{"a two-hour block, its second hour", PrintTeachers, &School::ana, 0, 2, {true, {}}},
        CellCase{"the second hour, texts in every cell", PrintTeachers, &School::ana, 0, 2, {false, Lines{"MAT"}},
                 true},
        CellCase{"a ring of two groups", PrintTeachers, &School::ana, 1, 4, {false, Lines{"MAT", "MAT"}}},
        CellCase{"a ring of two groups on one line", PrintTeachers, &School::ana, 1, 4, {false, Lines{"MAT"}},
                 false, true},
        CellCase{"a group's own member of the ring", PrintGroups, &School::g1C, 1, 4, {false, Lines{"MAT"}}},
        CellCase{"parallel classes of a room", PrintRooms, &School::r2, 1, 4, {false, Lines{"MAT", "MAT", "FIS"}}},
        CellCase{"a free text", PrintTeachers, &School::luis, 0, 2, {false, Lines{"Tutoria"}}},
        CellCase{"an empty cell", PrintTeachers, &School::luis, 4, 0, {false, {}}},
        CellCase{"an hour in half-hour mode, upper half", PrintTeachers, &School::luis, 2, 2,
                 {false, Lines{"LEN"}}, false, false, true},
        CellCase{"an hour in half-hour mode, lower half", PrintTeachers, &School::luis, 2, 3, {true, {}}, false,
                 false, true},
        CellCase{"the lower half, texts in every cell", PrintTeachers, &School::luis, 2, 3, {false, Lines{"LEN"}},
                 true, false, true}),
    [](const ::testing::TestParamInfo<CellCase>& info) {
      std::string name = info.param.What;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace report
