// What a timetable cell holds, once for the screen and the paper: one table
// of cells of the report school (a session over two hours, parallel classes
// of a room beyond the cell's lines, a teacher's ring of two groups, free
// texts, half-hour mode), each planned as the solution grid plans it, then
// read back from what the grid draws, from the single-timetable report and
// from the combined report, which must show the same lines and the same
// mark of what the lines could not take.
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "platform/qt/qt_text.h"
#include "reports/report_school.h"
#include "reports/rules/combined_timetables_report.h"
#include "reports/rules/entity_timetable_report.h"
#include "solution/rules/grid_modes.h"
#include "solution/timetable_grid.h"
#include "storage/timetable_cell_plan.h"

namespace report {
namespace {

using report_school::JobOf;
using report_school::MakeSchool;
using report_school::FixedMeasurer;
using report_school::School;

const std::vector<std::string> kWritten = {"MAT", "LEN", "FIS", "Tutoria", "Guardia", "Patio", "Biblioteca"};

bool Written(const std::string& text) { return std::find(kWritten.begin(), kWritten.end(), text) != kWritten.end(); }

// A mark of the entries left out: "+n", with the blanks of its box.
std::string MarkOf(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text.size() > 1 && text[0] == '+' ? text : std::string();
}

// A cell as a reader sees it: the subjects of its lines and its free-text
// lines in order, the mark on its last line, or that it continues the
// session above.
struct ShownCell {
  bool Continued = false;
  std::vector<std::string> Lines;
  std::string Mark = {};

  bool operator==(const ShownCell&) const = default;
};

void PrintTo(const ShownCell& cell, std::ostream* out) {
  *out << (cell.Continued ? "continued" : "{");
  for (const std::string& line : cell.Lines) *out << " " << line;
  if (!cell.Mark.empty()) *out << " " << cell.Mark;
  if (!cell.Continued) *out << " }";
}

std::string SubjectOf(int32_t session) {
  const SubjectNameRecord* name = Model().GetSubjectName(Model().Sessions[session].SubjectName);
  return name ? std::string(FieldText(name->ABREV)) : std::string();
}

CellPartRequest RequestOf(EntityTable table, int32_t entity, int day, int row, const CellLayout& layout,
                          bool allEntities) {
  CellPartRequest request;
  request.Table = table;
  request.Entity = entity;
  request.AllEntities = allEntities;
  request.Day = day;
  request.Slot = row - row % 2;
  request.Half = row % 2;
  request.Lines = layout.LinesPerCell;
  request.HalfHourMode = Model().Parameters.HalfHourMode != 0;
  request.FirstHourShown = request.Slot == (layout.FirstHour - 1) * 2;
  request.EveryCell = layout.RepeatInEveryCell != 0;
  request.AccumulateGroups = layout.AccumulateGroups != 0;
  request.BlankTextLinesKeepPlace = true;
  return request;
}

// The cell as the planner gives it to every view: a one-entity page, or
// the all-entities page where the entity is a row.
ShownCell Planned(EntityTable table, int32_t entity, int day, int row, const CellLayout& layout, bool allEntities) {
  CellSessionLists lists;
  FillCellSessionLists(table, entity, day, lists);
  const CellPartPlan plan = PlanCellPart(RequestOf(table, entity, day, row, layout, allEntities), lists);
  ShownCell shown;
  shown.Continued = plan.Merged;
  for (int32_t session : plan.Lines) shown.Lines.push_back(SubjectOf(session));
  if (const FreeTextRecord* text = Model().GetFreeText(plan.FreeText)) {
    for (const FreeTextLine& line : plan.TextLines) shown.Lines.emplace_back(FieldText(text->TextLines[line.Text]));
  }
  shown.Mark = OverflowMark(plan);
  return shown;
}

// The cell's texts read from items, top to bottom; the mark apart.
ShownCell Read(std::vector<const ReportItem*> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const ReportItem* a, const ReportItem* b) { return a->Box.Top < b->Box.Top; });
  ShownCell cell;
  for (const ReportItem* item : items) {
    if (Written(item->Text)) cell.Lines.push_back(item->Text);
    if (!MarkOf(item->Text).empty()) cell.Mark = MarkOf(item->Text);
  }
  return cell;
}

// Every cell of the entity's printed timetable by (day, row): the texts
// inside its day frame, or that its frame continues the one above.
std::map<std::pair<int, int>, ShownCell> OnPaper(EntityTimetableJob job, int32_t entity) {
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
    for (int day = 0; day < static_cast<int>(frames.size()); ++day) {
      const ReportItem& frame = *frames[day];
      std::vector<const ReportItem*> inside;
      for (const ReportItem& item : band.Items) {
        if (item.Kind == ItemKind::Text && item.Box.Left >= frame.Box.Left && item.Box.Left < frame.Box.Right()) {
          inside.push_back(&item);
        }
      }
      ShownCell& cell = cells[{day, row}];
      cell = Read(inside);
      cell.Continued = (frame.Frame & FrameTop) == 0;
    }
  }
  return cells;
}

// The cell in the combined report of the entity's row, all hours across
// one wide page: the column's texts in the half of the row, and whether
// the lower half has no frame of its own.
ShownCell InTable(int16_t kind, int32_t entity, int day, int row) {
  CombinedTimetablesJob job;
  job.PrintKind = kind;
  job.Layout = &CellLayouts[CombinedLayoutOfPrintKind(kind)];
  job.Rows = {entity};
  job.Selection = SelectionFromLayout(job.Layout->Layout);
  job.Selection.PrintWidth = 3000;
  FixedMeasurer measurer;
  const ReportDocument document = BuildCombinedTimetables(job, measurer);
  EXPECT_EQ(document.Pages.size(), 1u);
  if (document.Pages.empty()) return {};
  const CellLayout& layout = job.Layout->Layout;
  // The frames of the row in page order: one or two per hour column.
  std::vector<const ReportItem*> frames;
  double rowTop = 1e9;
  for (const ReportItem& item : document.Pages[0].Items) {
    if (item.Kind == ItemKind::Shape && item.Pen != PenStyle::None) frames.push_back(&item);
    if (item.Kind == ItemKind::Shape) rowTop = std::min(rowTop, item.Box.Top);
  }
  std::vector<double> lefts;
  for (const ReportItem* frame : frames) {
    if (std::find(lefts.begin(), lefts.end(), frame->Box.Left) == lefts.end()) lefts.push_back(frame->Box.Left);
  }
  const int hoursShown = layout.LastHour - layout.FirstHour + 1;
  const std::size_t column = static_cast<std::size_t>(day * hoursShown + row / 2 - (layout.FirstHour - 1));
  EXPECT_LT(column, lefts.size());
  if (column >= lefts.size()) return {};
  const double left = lefts[column];
  const double split = rowTop + layout.LineHeight * layout.LinesPerCell;
  const int framesOfColumn = static_cast<int>(
      std::count_if(frames.begin(), frames.end(), [&](const ReportItem* f) { return f->Box.Left == left; }));
  std::vector<const ReportItem*> inside;
  for (const ReportItem& item : document.Pages[0].Items) {
    if (item.Kind != ItemKind::Text || item.Box.Left < left || item.Box.Left >= left + layout.CellWidth + 2) continue;
    if (item.Box.Top < rowTop) continue;  // the header's labels
    const bool lower = Model().Parameters.HalfHourMode && item.Box.Top >= split;
    if (lower == (row % 2 == 1)) inside.push_back(&item);
  }
  ShownCell cell = Read(inside);
  cell.Continued = row % 2 == 1 && framesOfColumn == 1;
  return cell;
}

// A paint device that keeps the texts a painter draws on it, where their
// base line starts.
class TextRecorder : public QPaintDevice {
 public:
  struct Text {
    QPointF At;
    std::string Value;
  };
  std::vector<Text> Texts;

  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight: return 4000;
      case PdmWidthMM:
      case PdmHeightMM: return 1000;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyTransform) transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      std::string text;
      (void)platform::FromQString(item.text(), text);
      owner_.Texts.push_back({transform_.map(at), text});
    }
    Type type() const override { return User; }

   private:
    TextRecorder& owner_;
    QTransform transform_;
  };
  mutable Engine engine_{*this};
};

// The cell as the solution grid draws it on a one-entity page: the texts of
// its part, top to bottom.
ShownCell OnScreen(int mode, int32_t entity, int day, int row) {
  TimetableGrid grid;
  grid.resize(900, 700);
  grid.SetCurrentEntity(entity);
  grid.ConfigurarRejilla(mode, CellLayouts[ViewOfGridMode(mode)->Layout]);
  const GridCell at = grid.TimetableGeometry().GridCellOf(day, row - row % 2, entity);
  EXPECT_TRUE(at.Valid());
  const QRect rect(0, 0, grid.Geometry().ColumnWidth(at.Col), grid.Geometry().RowHeight(at.Row));
  TextRecorder recorder;
  {
    QPainter painter(&recorder);
    grid.DibujarCelda(painter, at.Col, at.Row, rect);
  }
  const QRect part = grid.TimetableGeometry().PartRect(rect, row % 2);
  std::stable_sort(recorder.Texts.begin(), recorder.Texts.end(),
                   [](const auto& a, const auto& b) { return a.At.y() < b.At.y(); });
  ShownCell cell;
  for (const TextRecorder::Text& text : recorder.Texts) {
    if (text.At.y() < part.top() || text.At.y() > part.bottom() + 1) continue;
    if (Written(text.Value)) cell.Lines.push_back(text.Value);
    if (!MarkOf(text.Value).empty()) cell.Mark = MarkOf(text.Value);
  }
  return cell;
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
  int LinesPerCell = 4;
};

void PrintTo(const CellCase& c, std::ostream* out) { *out << c.What; }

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
  // A free text in Luis's Monday, second hour, and one of three lines
  // under Pepe's Thursday session.
  FreeTextRecord& text = model.FreeTexts[0];
  text.Cell = static_cast<int16_t>(report_school::Cell(0, 2));
  text.TeacherId = school.luis;
  SetField(text.TextLines[0], "Tutoria");
  FreeTextRecord& three = model.FreeTexts[1];
  three.Cell = static_cast<int16_t>(report_school::Cell(3, 1));
  three.TeacherId = school.pepe;
  SetField(three.TextLines[0], "Guardia");
  SetField(three.TextLines[1], "Patio");
  SetField(three.TextLines[2], "Biblioteca");
  model.FreeTextCount = 2;

  const int16_t allKind = static_cast<int16_t>(c.Kind + 3);
  for (int index : {SingleLayoutOfPrintKind(c.Kind), CombinedLayoutOfPrintKind(allKind)}) {
    CellLayout& layout = CellLayouts[index].Layout;
    layout.LinesPerCell = c.LinesPerCell;
    layout.RepeatInEveryCell = c.EveryCell;
    layout.AccumulateGroups = c.AccumulateGroups;
  }
  const int32_t entity = school.*c.Entity;
  const EntityTable table = TableOfPrintKind(c.Kind);
  const CellLayout& single = CellLayouts[SingleLayoutOfPrintKind(c.Kind)].Layout;

  const ShownCell planned = Planned(table, entity, c.Day, c.Row, single, false);
  ASSERT_EQ(planned, c.Expected) << "plan";
  const auto paper = OnPaper(JobOf(c.Kind), entity);
  ASSERT_TRUE(paper.count({c.Day, c.Row}));
  EXPECT_EQ(paper.at({c.Day, c.Row}), planned) << "single timetable";
  ShownCell drawn = planned;
  drawn.Continued = false;  // the grid says so by its lines, not its texts
  EXPECT_EQ(OnScreen(c.Kind, entity, c.Day, c.Row), drawn) << "grid";
  // A row of the all-entities view continues nothing from the hour before.
  EXPECT_EQ(InTable(allKind, entity, c.Day, c.Row),
            Planned(table, entity, c.Day, c.Row, CellLayouts[CombinedLayoutOfPrintKind(allKind)].Layout, true))
      << "combined table";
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
        CellCase{"three parallel classes on two lines", PrintRooms, &School::r2, 1, 4,
                 {false, Lines{"MAT", "MAT"}, "+1"}, false, false, false, 2},
        CellCase{"a free text of three lines under a session", PrintTeachers, &School::pepe, 3, 0,
                 {false, Lines{"FIS", "Guardia", "Patio"}, "+1"}, false, false, false, 3},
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
