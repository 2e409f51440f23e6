// The timetable grid on screen: pixels of an offscreen render, clicks and
// keys. Probes look at cell backgrounds and element boxes away from any
// text, so that no font's metrics matter.
#include "solution/timetable_grid.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "solution/rules/grid_modes.h"
#include "solution/timetable_school.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kOccupied = qRgb(224, 224, 224);
const QRgb kGridLine = qRgb(192, 192, 192);

class TimetableGridTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    for (const char* name : {"ANA", "LUIS", "EVA"}) teachers_.push_back(AddEntity(EntityTable::Teachers, name));
    for (const char* name : {"1A", "1B", "1C"}) groups_.push_back(AddEntity(EntityTable::Groups, name));
    gym_ = AddEntity(EntityTable::Rooms, "GYM");
    std::fill(std::begin(Model().Rooms[gym_].CUAD), std::end(Model().Rooms[gym_].CUAD), '3');
    const int32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue as Windows colours
    for (int i = 0; i < 3; ++i) {
      const char* names[] = {"MAT", "EF", "LEN"};
      subjects_.push_back(AddSubjectName(names[i]));
      Model().SubjectNames[subjects_[i]].COLORFONDO = colours[i];
    }
    grid_.resize(800, 600);
    grid_.show();
  }

  void Show(int mode, int entity) {
    const GridModeView view = *ViewOfGridMode(mode);
    grid_.SetCurrentEntity(entity);
    grid_.ConfigurarRejilla(mode, CellLayouts[view.Layout]);
    QApplication::processEvents();
  }

  QImage Render() { return grid_.viewport()->grab().toImage(); }
  QRect Cell(int column, int row) const { return grid_.Geometry().CellRect(column, row); }
  // The inside of the first element box (4..44 x 4..20 of a line, 20
  // pixels after the line's start) right of where its short text ends.
  static QPoint InFirstBox(const QRect& cell, int line) { return {cell.left() + 20 + 40, cell.top() + 24 * line + 18}; }

  TimetableGrid grid_;
  std::vector<int> teachers_, groups_, subjects_;
  int gym_ = 0;
};

TEST_F(TimetableGridTest, BackgroundsShowTheSessionsState) {
  const int line = Line(subjects_[0], groups_[0], teachers_[0], NoEntry);
  Model().Sessions[Place(line, CellOf(0, 0))].SessionFlags = SessionFixed;
  Model().Sessions[Place(line, CellOf(1, 0))].SessionFlags = SessionMarked;
  const int plain = Place(line, CellOf(2, 0));
  CellLayouts[SingleTeacherLayout].Layout.CurrentDay = 4;  // the focus out of the way
  Show(SingleTeacherMode, teachers_[0]);
  const QImage image = Render();

  const auto below = [](const QRect& cell) { return cell.bottomLeft() + QPoint(5, -5); };
  EXPECT_EQ(image.pixel(below(Cell(1, 1))), qRgb(146, 139, 167)) << "fixed";
  EXPECT_EQ(image.pixel(below(Cell(2, 1))), qRgb(128, 128, 128)) << "marked";
  EXPECT_EQ(image.pixel(below(Cell(3, 1))), kOccupied) << "placed";
  EXPECT_EQ(image.pixel(below(Cell(4, 1))), kWhite) << "free";
  EXPECT_EQ(image.pixel(InFirstBox(Cell(3, 1), 0)), qRgb(255, 0, 0)) << "the subject's colour in its box";
  EXPECT_EQ(image.pixel(Cell(0, 0).center()), qRgb(255, 239, 205)) << "header";

  // The sessions of the selected one's line stand out in black.
  CellLayouts[SingleTeacherLayout].Layout.CellSession = plain;
  grid_.viewport()->update();
  QApplication::processEvents();
  const QImage selected = Render();
  EXPECT_EQ(selected.pixel(below(Cell(1, 1))), qRgb(0, 0, 0));
  EXPECT_EQ(selected.pixel(below(Cell(4, 1))), kWhite);
}

// A two-hour session reads as one cell: no grid line between its hours,
// its texts in the first hour only, its colour in both.
TEST_F(TimetableGridTest, ASessionOfTwoHoursIsDrawnAsOne) {
  Place(Line(subjects_[0], groups_[0], teachers_[0], NoEntry), CellOf(2, 1), 2);
  CellLayouts[SingleTeacherLayout].Layout.CurrentDay = 4;
  Show(SingleTeacherMode, teachers_[0]);
  const QImage image = Render();
  const QRect first = Cell(3, 2);
  const QRect second = Cell(3, 3);
  EXPECT_EQ(image.pixel(first.center().x(), first.bottom() + 1), kOccupied) << "the line between is hidden";
  EXPECT_EQ(image.pixel(Cell(4, 2).center().x(), Cell(4, 2).bottom() + 1), kGridLine) << "between two free hours";
  EXPECT_EQ(image.pixel(InFirstBox(first, 0)), qRgb(255, 0, 0));
  for (int y = second.top(); y <= second.bottom(); ++y) {
    for (int x = second.left(); x <= second.right(); ++x) {
      ASSERT_EQ(image.pixel(x, y), kOccupied) << "nothing but the colour in the second hour, at " << x << "," << y;
    }
  }
}

// Three sessions at once in a room admitting three: three lines, in layer
// order.
TEST_F(TimetableGridTest, ThreeRoomLayersAreThreeLines) {
  for (int i = 0; i < 3; ++i) Place(Line(subjects_[i], groups_[i], teachers_[i], gym_), CellOf(3, 3));
  CellLayouts[SingleRoomLayout].Layout.LinesPerCell = 3;
  CellLayouts[AllRoomsLayout].Layout.LinesPerCell = 3;
  Show(SingleRoomMode, gym_);
  const QImage image = Render();
  const QRect cell = Cell(4, 4);
  EXPECT_EQ(image.pixel(InFirstBox(cell, 0)), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(InFirstBox(cell, 1)), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(InFirstBox(cell, 2)), qRgb(0, 0, 255));

  // The same on the all-rooms view, where the room is the row.
  grid_.SetEntityRows({gym_});
  Show(AllRoomsMode, gym_);
  grid_.SetTopLeft(3 * 6 + 3 + 1, 1);
  QApplication::processEvents();
  const QImage all = Render();
  const QRect allCell = Cell(3 * 6 + 3 + 1, 1);
  EXPECT_EQ(all.pixel(InFirstBox(allCell, 2)), qRgb(0, 0, 255));
}

// A group's name longer than its box in a teacher's cell ends at a whole
// letter with a mark that it is cut: "1\xBAESO\xD1" never shows as the group
// "1\xBAESO" beside it.
TEST_F(TimetableGridTest, ANameCutToItsBoxNeverShowsAsAnother) {
  SetField(Model().Groups[groups_[0]].ABREV, "1\xBA" "ESO\xD1");
  SetField(Model().Groups[groups_[1]].ABREV, "1\xBA" "ESO");
  Place(Line(subjects_[0], groups_[0], teachers_[0], NoEntry), CellOf(0, 0));
  Place(Line(subjects_[0], groups_[1], teachers_[0], NoEntry), CellOf(1, 0));
  CellLayouts[SingleTeacherLayout].Layout.CurrentDay = 4;
  Show(SingleTeacherMode, teachers_[0]);
  const QImage image = Render();
  // The group's box, the second of the line: 48..88 x 4..20, 20 pixels
  // after the line's start.
  const auto box = [&](const QRect& cell) {
    return image.copy(QRect(cell.left() + 20 + 48, cell.top() + 4, 40, 16));
  };
  EXPECT_NE(box(Cell(1, 1)), box(Cell(2, 1)));
}

TEST_F(TimetableGridTest, TheHourColumnFollowsTheHourLabelsAndTheFocusItsCell) {
  Show(SingleTeacherMode, teachers_[0]);
  const int narrow = grid_.Geometry().ColumnWidth(0);
  SetField(Settings().HourRows[2].RowText, "Segunda hora de la ma\xF1" "ana");
  Show(SingleTeacherMode, teachers_[0]);
  EXPECT_GT(grid_.Geometry().ColumnWidth(0), narrow + 40);
  CellLayouts[SingleTeacherLayout].Layout.HideHourColumn = 1;
  Show(SingleTeacherMode, teachers_[0]);
  EXPECT_EQ(grid_.Geometry().ColumnWidth(0), 0);

  // The view's current cell carries the focus rectangle, inset by 2.
  CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  layout.CurrentDay = 1;
  layout.CurrentRow = 2;
  Show(SingleTeacherMode, teachers_[0]);
  const QImage image = Render();
  const auto darkOnLeftEdge = [&](const QRect& cell) {
    int dark = 0;
    for (int y = cell.top() + 4; y < cell.bottom() - 4; ++y) dark += qGray(image.pixel(cell.left() + 2, y)) < 64;
    return dark;
  };
  EXPECT_GT(darkOnLeftEdge(Cell(2, 2)), 5);
  EXPECT_EQ(darkOnLeftEdge(Cell(2, 3)), 0);
}

// A click on a cell shown whole makes it the view's current cell; one on a
// cell cut off at the edge selects nothing.
TEST_F(TimetableGridTest, AClickWritesTheViewsCurrentCell) {
  const int session = Place(Line(subjects_[0], groups_[1], teachers_[1], NoEntry), CellOf(0, 2));
  grid_.SetEntityRows({0, 1, 2});
  Show(AllTeachersMode, teachers_[0]);
  QSignalSpy pressed(&grid_, &TimetableGrid::CellPressed);
  QSignalSpy entity(&grid_, &TimetableGrid::CurrentEntityChanged);
  const QRect cell = Cell(2 + 1, 2);
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, cell.center() + QPoint(0, cell.height() / 4));
  const CellLayout& layout = CellLayouts[AllTeachersLayout].Layout;
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(layout.CurrentDay, 0);
  EXPECT_EQ(layout.CurrentRow, 4);
  EXPECT_EQ(layout.CurrentHalf, 1);
  EXPECT_EQ(layout.CurrentEntity, teachers_[1]);
  EXPECT_EQ(layout.CellSession, session);
  EXPECT_EQ(grid_.CurrentEntity(), teachers_[1]);
  ASSERT_EQ(entity.count(), 1);
  int day = -1, slot = -1, selected = -1;
  ASSERT_TRUE(grid_.CeldaActual(day, slot, selected));
  EXPECT_EQ(std::tie(day, slot, selected), std::make_tuple(0, 4, teachers_[1]));

  const QRect edge = Cell(grid_.Geometry().LeftCol() + grid_.Geometry().VisibleColCount(), 1);
  ASSERT_FALSE(edge.isNull());
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, edge.topLeft() + QPoint(3, 3));
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(layout.CurrentRow, 4);
}

// In half-hour mode Up and Down step through the halves of a row first;
// on release the view's current cell follows.
TEST_F(TimetableGridTest, HalfHourKeys) {
  Model().Parameters.HalfHourMode = 1;
  const int session = Place(Line(subjects_[0], groups_[0], teachers_[0], NoEntry), CellOf(0, 1));
  Show(SingleTeacherMode, teachers_[0]);
  CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  QSignalSpy changed(&grid_, &TimetableGrid::CurrentCellChanged);
  grid_.SelectCell(1, 2);
  layout.CurrentHalf = 1;

  QTest::keyClick(&grid_, Qt::Key_Up);
  EXPECT_EQ(grid_.Row(), 2) << "from the lower half to the upper half of the same row";
  EXPECT_EQ(layout.CurrentHalf, 0);
  EXPECT_EQ(layout.CurrentRow, 2);
  EXPECT_EQ(layout.CellSession, session);
  EXPECT_EQ(changed.count(), 1);
  QTest::keyClick(&grid_, Qt::Key_Up);
  EXPECT_EQ(grid_.Row(), 1);
  EXPECT_EQ(layout.CurrentHalf, 1);
  EXPECT_EQ(layout.CurrentRow, 0);
  EXPECT_EQ(layout.CellSession, -1);
  QTest::keyClick(&grid_, Qt::Key_Down);
  EXPECT_EQ(grid_.Row(), 2);
  EXPECT_EQ(layout.CurrentHalf, 0);
  int day = -1, slot = -1, entity = -1;
  ASSERT_TRUE(grid_.CeldaActual(day, slot, entity));
  EXPECT_EQ(slot, 2);
  QTest::keyClick(&grid_, Qt::Key_Down);
  ASSERT_TRUE(grid_.CeldaActual(day, slot, entity));
  EXPECT_EQ(slot, 3) << "the lower half hour";
}

}  // namespace
