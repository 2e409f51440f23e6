#include "solution/connection_grid.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/qt_text.h"
#include "widgets/colour_values.h"

ConnectionGrid::ConnectionGrid(QWidget* parent) : DrawGrid(parent) {
  Geometry().SetFixed(0, 0);
  Geometry().SetGridLineWidth(ConnectionGridPlan::GridLine);
  SetPlan({});
}

void ConnectionGrid::SetPlan(ConnectionGridPlan plan) {
  plan_ = std::move(plan);
  DrawGridGeometry& geometry = Geometry();
  geometry.SetCounts(plan_.Columns(), plan_.Rows());
  geometry.SetDefaultSizes(plan_.CellSize(), plan_.CellSize());
  if (plan_.Rows() > 0) geometry.SetRowHeight(0, plan_.RowHeight(0));
  GeometryChanged();
}

int ConnectionGrid::ContentHeight() const {
  int height = 2 * frameWidth();
  for (int row = 0; row < plan_.Rows(); ++row) height += plan_.RowHeight(row) + ConnectionGridPlan::GridLine;
  return height;
}

void ConnectionGrid::DrawCell(QPainter& painter, int column, int row, const QRect& rect) {
  const ConnectionGridCell cell = plan_.Cell(column, row);
  // A block is one bar: its cells reach over the line to the next.
  const QRect bar = cell.Joined ? rect.adjusted(0, 0, ConnectionGridPlan::JoinWidth, 0) : rect;
  painter.fillRect(bar, ColourOf(cell.Background));
  if (!cell.Letters.empty()) {
    QFont font = painter.font();
    font.setPixelSize(std::max(6, rect.height() - 5));
    painter.setFont(font);
    painter.setPen(ColourOf(cell.LetterColour));
    painter.drawText(rect, Qt::AlignCenter, platform::ToQString(cell.Letters));
  }
  if (cell.Placed) {
    painter.fillRect(QRect(bar.left(), rect.top(), bar.width(), 3), Qt::white);
    painter.fillRect(QRect(bar.left(), rect.top() + 1, bar.width(), 1), ColourOf(PlacedMarkRed));
  }
}

void ConnectionGrid::mousePressEvent(QMouseEvent* event) {
  DrawGrid::mousePressEvent(event);
  const GridCell cell = Geometry().CellAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && cell.Valid()) emit CellClicked(cell.Col, cell.Row);
}

void ConnectionGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  DrawGrid::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}
