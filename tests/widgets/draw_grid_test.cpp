// The draw grid: where its cells stand as it scrolls under its fixed row
// and column, and that painting touches only the exposed cells.
#include "widgets/draw_grid.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Columns 0 (30 px) and rows 0 (20 px) fixed; other columns 100 px, rows
// 40 px; 1-pixel lines: column k >= 1 starts at 31 + 101 (k - 1) when
// scrolled to the start, row r >= 1 at 21 + 41 (r - 1).
DrawGridGeometry SmallGrid(int columns, int rows, int width, int height) {
  DrawGridGeometry g;
  g.SetFixed(1, 1);
  g.SetCounts(columns, rows);
  g.SetDefaultSizes(100, 40);
  g.SetColumnWidth(0, 30);
  g.SetRowHeight(0, 20);
  g.SetClientSize(width, height);
  return g;
}

TEST(DrawGridGeometry, CellsStandUnderTheFixedRowAndColumnAsTheGridScrolls) {
  DrawGridGeometry g = SmallGrid(10, 20, 335, 150);
  EXPECT_EQ(g.CellRect(0, 0), QRect(0, 0, 30, 20));
  EXPECT_EQ(g.CellRect(2, 3), QRect(132, 103, 100, 40));
  EXPECT_EQ(g.CellAt({131, 103}), (GridCell{1, 3})) << "a line belongs to the cell on its left";
  EXPECT_EQ(g.CellAt({132, 5}), (GridCell{2, 0}));
  EXPECT_EQ(g.CellAt({5, 130}), (GridCell{0, 3}));
  EXPECT_EQ(g.VisibleColCount(), 3);  // the third ends at 333 < 335
  EXPECT_EQ(g.VisibleRowCount(), 3);  // 21..143, the fourth cut off at 150

  g.SetLeftCol(4);
  g.SetTopRow(10);
  EXPECT_EQ(g.CellRect(4, 10), QRect(31, 21, 100, 40));
  EXPECT_EQ(g.CellRect(4, 0), QRect(31, 0, 100, 20)) << "the header row scrolls sideways only";
  EXPECT_EQ(g.CellRect(0, 10), QRect(0, 21, 30, 40)) << "the header column scrolls up and down only";
  EXPECT_TRUE(g.CellRect(3, 10).isNull()) << "scrolled out of view";
  EXPECT_EQ(g.CellAt({40, 30}), (GridCell{4, 10}));

  // The grid scrolls no further than shows its last cells whole.
  g.SetLeftCol(100);
  g.SetTopRow(100);
  EXPECT_EQ(g.LeftCol(), 7);
  EXPECT_EQ(g.TopRow(), 17);
  EXPECT_EQ(g.CellAt({332, 140}), (GridCell{9, 19}));
  EXPECT_FALSE(g.CellAt({334, 140}).Valid()) << "beyond the last column";
  g.ScrollInView(2, 5);
  EXPECT_EQ(std::make_pair(g.LeftCol(), g.TopRow()), std::make_pair(2, 5));
  g.ScrollInView(6, 9);
  EXPECT_EQ(std::make_pair(g.LeftCol(), g.TopRow()), std::make_pair(4, 7)) << "the least scroll that shows it";
  EXPECT_FALSE(g.CellAt({400, 10}).Valid());
}

// A grid of 141 columns and 1000 rows (every teacher's week in half hours)
// paints only the cells an exposed region touches.
class CountingGrid : public DrawGrid {
 public:
  std::set<std::pair<int, int>> drawn;

 protected:
  void DrawCell(QPainter&, int column, int row, const QRect&) override { drawn.insert({column, row}); }
};

TEST(DrawGrid, PaintsOnlyTheCellsAnExposedRegionTouches) {
  CountingGrid grid;
  grid.resize(1280, 800);
  grid.show();
  DrawGridGeometry& g = grid.Geometry();
  g.SetCounts(141, 1000);
  g.SetDefaultSizes(112, 48);
  g.SetColumnWidth(0, 255);
  g.SetRowHeight(0, 17);
  grid.GeometryChanged();
  grid.SetTopLeft(70, 500);

  QImage image(grid.viewport()->size(), QImage::Format_RGB32);
  QPainter painter(&image);
  const QRect first = g.CellRect(70, 500);
  grid.PaintCells(painter, QRect(first.left() + 10, first.top() + 10, 20, 20));
  EXPECT_TRUE(grid.drawn.count({70, 500}));
  EXPECT_LE(grid.drawn.size(), 9u) << "the cell, its header cells and its corner, nothing far away";

  grid.drawn.clear();
  grid.PaintCells(painter, image.rect());
  EXPECT_LT(grid.drawn.size(), 200u);
  EXPECT_TRUE(grid.drawn.count({0, 0}));
  EXPECT_TRUE(grid.drawn.count({70, 0}));
  EXPECT_TRUE(grid.drawn.count({0, 500}));
  EXPECT_FALSE(grid.drawn.count({69, 500}));
}

TEST(DrawGrid, KeysMoveTheSelectionAndScrollItIntoView) {
  CountingGrid grid;
  grid.resize(400, 300);
  grid.show();
  DrawGridGeometry& g = grid.Geometry();
  g.SetCounts(20, 50);
  g.SetDefaultSizes(100, 40);
  grid.GeometryChanged();
  grid.SelectCell(1, 1);
  ASSERT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 1));
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(19, 49));
  EXPECT_FALSE(g.CellRect(19, 49).isNull());
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 1));
  QTest::keyClick(&grid, Qt::Key_Up);
  EXPECT_EQ(grid.Row(), 1) << "the header row is never selected";
  const int page = g.VisibleRowCount();
  QTest::keyClick(&grid, Qt::Key_PageDown);
  EXPECT_EQ(grid.Row(), 1 + page);
  EXPECT_EQ(g.TopRow(), 1 + page);
}

}  // namespace
