// Which timetable cell a point of a grid hits, without a widget.
#include "solution/timetable_grid_geometry.h"

#include <gtest/gtest.h>

#include "solution/rules/grid_modes.h"
#include "solution/timetable_school.h"

namespace {

class TimetableGridGeometryTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    for (const char* name : {"ANA", "LUIS", "EVA"}) AddEntity(EntityTable::Teachers, name);
    AddEntity(EntityTable::Groups, "1A");
    maths_ = Line(AddSubjectName("MAT"), 0, 0, NoEntry);
  }

  // The default single-teacher layout: cells 112 x 48 after a header row
  // of 17 and an hour column of 18 pixels, 1-pixel lines: column k >= 1
  // starts at x = 19 + 113 (k - 1), row r >= 1 at y = 18 + 49 (r - 1).
  void ConfigureSingle(int width, int height) {
    timetable_.SetCurrentEntity(0);
    timetable_.Configure(SingleTeacherMode, CellLayouts[SingleTeacherLayout].Layout, 17, 8);
    grid_.SetClientSize(width, height);
  }

  DrawGridGeometry grid_;
  TimetableGridGeometry timetable_{grid_};
  int maths_ = 0;
};

// A partly hidden cell misses; the lower half of an hour is its second
// half hour; a header stands for the first cell of its row or column.
TEST_F(TimetableGridGeometryTest, HitTestTable) {
  const int session = Place(maths_, CellOf(2, 2));
  ConfigureSingle(400, 200);
  struct Case {
    QPoint point;
    bool hits;
    int day, slot, half;
  };
  const Case cases[] = {
      {{30, 30}, true, 0, 0, 0},
      {{30, 42}, true, 0, 0, 0},    // the middle itself is the upper half
      {{30, 50}, true, 0, 0, 1},    // below the middle of the hour
      {{250, 130}, true, 2, 4, 0},  // Wednesday, third hour
      {{5, 30}, true, 0, 0, 0},     // the hour column: the first day
      {{250, 5}, true, 2, 0, 0},    // the day row: the first hour
      {{360, 30}, false, 0, 0, 0},  // Thursday's column is cut at x = 400
      {{30, 170}, false, 0, 0, 0},  // the fourth hour is cut at y = 200
      {{450, 30}, false, 0, 0, 0},  // off the grid
  };
  for (const Case& c : cases) {
    const std::optional<TimetableHit> hit = timetable_.HitTest(c.point);
    ASSERT_EQ(hit.has_value(), c.hits) << c.point.x() << "," << c.point.y();
    if (!hit) continue;
    EXPECT_EQ(hit->Cell.Day, c.day) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(hit->Cell.Slot, c.slot) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(hit->Half, c.half) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(hit->Cell.Entity, 0);
  }
  EXPECT_EQ(timetable_.HitTest({250, 130})->Session, session);
  EXPECT_EQ(timetable_.HitTest({30, 30})->Session, -1);

  // A cell whose right edge reaches the client's is not shown whole.
  grid_.SetClientSize(357, 200);
  EXPECT_FALSE(timetable_.HitTest({250, 30}));
  grid_.SetClientSize(358, 200);
  EXPECT_TRUE(timetable_.HitTest({250, 30}));

  // Scrolled by one day, the first column shows Tuesday.
  grid_.SetClientSize(400, 200);
  grid_.SetLeftCol(2);
  EXPECT_EQ(timetable_.HitTest({30, 30})->Cell.Day, 1);
}

// In half-hour mode a session of the second half hour is in the lower
// half of its hour's row only.
TEST_F(TimetableGridGeometryTest, HalfHourSessionsInTheLowerHalf) {
  Model().Parameters.HalfHourMode = 1;
  const int half = rings_.AddBlock(1, TestMember{.line = maths_, .group = 0, .teacher = 0, .length = 1});
  PlaceRing(half, CellOf(0, 0) + 1);
  ASSERT_EQ(Model().Sessions[half].PlacedCell, 1);
  ConfigureSingle(400, 300);
  ASSERT_EQ(grid_.RowHeight(1), 96) << "two half hours of two lines each";
  EXPECT_EQ(timetable_.HitTest({30, 60})->Session, -1);
  const std::optional<TimetableHit> lower = timetable_.HitTest({30, 70});
  EXPECT_EQ(lower->Half, 1);
  EXPECT_EQ(lower->Session, half);
  EXPECT_EQ(TimetableGridGeometry::CellIndex(lower->Cell.Day, lower->Cell.Slot, lower->Half), 1);
  const QRect cell = grid_.CellRect(1, 1);
  EXPECT_EQ(timetable_.PartRect(cell, 0), QRect(19, 18, 112, 48));
  EXPECT_EQ(timetable_.PartRect(cell, 1), QRect(19, 66, 112, 48));
  EXPECT_EQ(timetable_.LineRect(timetable_.PartRect(cell, 1), 1), QRect(19, 90, 112, 24));
}

// An all-teachers view: a row per teacher of the row list, a column per
// hour shown of every day; the hours column is 15 header heights wide.
TEST_F(TimetableGridGeometryTest, AllEntitiesRowsAndColumns) {
  timetable_.SetEntityRows({2, 0, 9});
  CellLayout layout = CellLayouts[AllTeachersLayout].Layout;
  layout.FirstHour = 2;
  layout.LastHour = 9;  // kept within the week's 6 hours
  timetable_.Configure(AllTeachersMode, layout, 17, 0);
  grid_.SetClientSize(2000, 300);
  EXPECT_EQ(timetable_.HoursShown(), 5);
  EXPECT_EQ(grid_.ColumnCount(), 26);
  EXPECT_EQ(grid_.RowCount(), 4);
  EXPECT_EQ(grid_.ColumnWidth(0), 255);

  // Column 8 is Tuesday's third hour shown, the fourth of the day.
  const std::optional<TimetableHit> hit = timetable_.HitTest({256 + 113 * 7 + 10, 18 + 49 + 10});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Cell.Day, 1);
  EXPECT_EQ(hit->Cell.Hour, 3);
  EXPECT_EQ(hit->Cell.Entity, 0);
  EXPECT_EQ(timetable_.GridCellOf(1, 6, 0), (GridCell{8, 2}));

  // The selected cell is a timetable cell only for a teacher in use.
  EXPECT_TRUE(timetable_.CellAt(8, 1));
  EXPECT_FALSE(timetable_.CellAt(8, 3)) << "no teacher 9";
  Model().Teachers[2].ID = NoEntry;
  EXPECT_FALSE(timetable_.CellAt(8, 1)) << "a deleted teacher";
  EXPECT_FALSE(timetable_.HitTest({256 + 10, 18 + 49 * 2 + 10})) << "the row of no teacher";
}

}  // namespace
