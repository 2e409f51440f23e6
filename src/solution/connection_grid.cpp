/*
 * Paints connection-grid cells and wraps them in a DrawGrid. SetPlan stores the plan and resizes
 * the grid geometry from it. DrawGrid then calls DrawCell for each cell, which hands the plan's
 * cell to PaintConnectionGridCell. The mouse handlers let DrawGrid act first, then emit the grid's
 * own signals.
 */
#include "solution/connection_grid.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/qt_text.h"
#include "widgets/colour_values.h"

void PaintConnectionGridCell(QPainter& painter, const QRect& rect, const ConnectionGridCell& cell) {
  // A block is one bar: its cells reach over the line to the next.
  const QRect bar = cell.Joined ? rect.adjusted(0, 0, ConnectionGridPlan::JoinWidth, 0) : rect;
  painter.fillRect(bar, ColourOf(cell.Background));
  if (!cell.Letters.empty()) {
    painter.setPen(ColourOf(cell.LetterColour));
    painter.drawText(bar.adjusted(1, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, platform::ToQString(cell.Letters));
  }
  if (cell.Placed) {
    // A 3-pixel white strip is drawn at the top, then a 1-pixel red line in its middle. The result
    // is a red line edged in white.
    painter.fillRect(QRect(bar.left(), rect.top(), bar.width(), 3), Qt::white);
    painter.fillRect(QRect(bar.left(), rect.top() + 1, bar.width(), 1), ColourOf(PlacedMarkRed));
  }
}

ConnectionGrid::ConnectionGrid(QWidget* parent) : DrawGrid(parent) {
  // The letters of the panel's 14-pixel cells.
  QFont small = font();
  small.setPixelSize(9);
  setFont(small);
  // No fixed rows or columns; every cell belongs to the plan.
  Geometry().SetFixed(0, 0);
  Geometry().SetGridLineWidth(ConnectionGridPlan::GridLine);
  // Starts from an empty plan, so the geometry is valid before any plan is given.
  SetPlan({});
}

void ConnectionGrid::SetPlan(ConnectionGridPlan plan) {
  plan_ = std::move(plan);
  DrawGridGeometry& geometry = Geometry();
  geometry.SetCounts(plan_.Columns(), plan_.Rows());
  geometry.SetDefaultSizes(plan_.CellSize(), plan_.CellSize());
  // Only row 0 gets its own height. Every other row keeps the default CellSize.
  if (plan_.Rows() > 0) geometry.SetRowHeight(0, plan_.RowHeight(0));
  GeometryChanged();
}

int ConnectionGrid::ContentHeight() const {
  int height = 2 * frameWidth();
  // Each row adds its height plus one grid line, and the frame is counted on both sides. With a
  // frame of 1, two 14-pixel rows and a line of 1, this gives 2 + 15 + 15 = 32.
  for (int row = 0; row < plan_.Rows(); ++row) height += plan_.RowHeight(row) + ConnectionGridPlan::GridLine;
  return height;
}

void ConnectionGrid::DrawCell(QPainter& painter, int column, int row, const QRect& rect) {
  PaintConnectionGridCell(painter, rect, plan_.Cell(column, row));
}

void ConnectionGrid::mousePressEvent(QMouseEvent* event) {
  // The base class handles the press first. A signal follows only for the left button on a valid
  // cell.
  DrawGrid::mousePressEvent(event);
  const GridCell cell = Geometry().CellAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && cell.Valid()) emit CellClicked(cell.Col, cell.Row);
}

void ConnectionGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  DrawGrid::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}
