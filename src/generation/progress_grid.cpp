/*
 * Paints the run's progress picture: a widget centred in a fixed area and sized from its row and
 * column counts. Each cell in the dirty rectangle is coloured from the timetable model's grid for
 * that row's group. Changing the rows or the columns places the widget again and repaints it, and
 * every paint reads the model afresh.
 */
#include "generation/progress_grid.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"

namespace {

// A Windows colour value (0x00BBGGRR) as a colour; a system colour, which a
// subject never stores, shows as the free colour.
QColor FromColourValue(int32_t value) {
  // For example, 0x000000FF gives red (255, 0, 0); any bit in the top byte gives the free colour.
  const auto bits = static_cast<uint32_t>(value);
  if ((bits & 0xFF000000u) != 0) return ProgressGrid::FreeColour();
  return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

}  // namespace

ProgressGrid::ProgressGrid(QWidget* area) : QWidget(area) {
  // The parent area takes the fixed size, and the grid is placed inside it.
  area->setFixedSize(AreaWidth, AreaHeight);
  // Each paint fills its whole dirty rectangle, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Place();
}

QColor ProgressGrid::FreeColour() { return FromColourValue(14008331); }

void ProgressGrid::SetRows(std::vector<int32_t> groups) {
  groups_ = std::move(groups);
  Place();
}

void ProgressGrid::SetColumns(int columns, int cellsPerColumn) {
  columns_ = std::max(columns, 0);
  // At least one cell per column, so the slot index below stays defined.
  cellsPerColumn_ = std::max(cellsPerColumn, 1);
  Place();
}

void ProgressGrid::Place() {
  // For example, 40 columns and 30 rows give 120 x 90, placed at (45, 25); sizes larger than the
  // area are cut to it.
  const int width = std::min(columns_ * CellSize, AreaWidth);
  const int height = std::min(Rows() * CellSize, AreaHeight);
  setGeometry((AreaWidth - width) / 2, (AreaHeight - height) / 2, width, height);
  update();
}

QColor ProgressGrid::CellColour(int row, int column, QColor previous) const {
  TimetableModel& model = Model();
  const int32_t group = row >= 0 && row < Rows() ? groups_[row] : -1;
  const int32_t* grid = group >= 0 ? GridOf(EntityTable::Groups, group) : nullptr;
  // Only the first slot of each column is read: with 2 cells per column, column 5 shows slot 10.
  const int session = Occupant(grid, column * cellsPerColumn_);
  if (session < 0) return FreeColour();
  const SubjectNameRecord* subject = nullptr;
  const int32_t name = model.Sessions[session].SubjectName;
  if (name != NoEntry) subject = model.GetSubjectName(name);
  return subject ? FromColourValue(subject->COLORFONDO) : previous;
}

void ProgressGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  const int firstRow = dirty.top() / CellSize;
  // For example, a dirty rectangle from y 0 to 8 covers rows 0 to 2; the last row and the last
  // column are cut to the grid.
  const int lastRow = std::min(Rows() - 1, dirty.bottom() / CellSize);
  const int firstColumn = dirty.left() / CellSize;
  const int lastColumn = std::min(columns_ - 1, dirty.right() / CellSize);
  // The free colour goes down first, so even an unallocated model paints the whole rectangle.
  painter.fillRect(dirty, FreeColour());
  if (!Model().Allocated()) return;
  // The brush carries from cell to cell and across rows, so a session without a subject name
  // repeats the colour of the cell before it.
  QColor brush = FreeColour();
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      brush = CellColour(r, c, brush);
      painter.fillRect(c * CellSize, r * CellSize, CellSize, CellSize, brush);
    }
  }
}
