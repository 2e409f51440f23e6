/*
 * Lays out and paints a scrolling grid of cells drawn by code. DrawGridGeometry keeps each
 * column's width and row's height, and start tables where entry i is the offset of cell i,
 * counting one grid line after each earlier cell. From these it maps cells to viewport rectangles
 * and points back to cells, with the fixed columns and rows always at the left and top and the
 * rest shown from leftCol_ and topRow_. Each setter recounts the tables and clamps those positions
 * between the fixed count and the furthest useful scroll. DrawGrid keeps one geometry and the
 * selected cell; its scroll bars count cells, not pixels, and settingScrollBars_ keeps their
 * updates from feeding back into the geometry.
 */
#include "widgets/draw_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// --- DrawGridGeometry ------------------------------------------------------------

void DrawGridGeometry::SetCounts(int columns, int rows) {
  // resize keeps the existing sizes and gives new columns and rows the default; a negative count
  // becomes zero.
  widths_.resize(std::max(columns, 0), defaultWidth_);
  heights_.resize(std::max(rows, 0), defaultHeight_);
  Recount();
}

// Discards every individual width and height set before.
void DrawGridGeometry::SetDefaultSizes(int columnWidth, int rowHeight) {
  defaultWidth_ = std::max(columnWidth, 0);
  defaultHeight_ = std::max(rowHeight, 0);
  std::fill(widths_.begin(), widths_.end(), defaultWidth_);
  std::fill(heights_.begin(), heights_.end(), defaultHeight_);
  Recount();
}

void DrawGridGeometry::SetColumnWidth(int column, int width) {
  // Out-of-range columns are ignored and negative widths become 0; the same holds for rows below.
  if (column < 0 || column >= ColumnCount()) return;
  widths_[column] = std::max(width, 0);
  Recount();
}

void DrawGridGeometry::SetRowHeight(int row, int height) {
  if (row < 0 || row >= RowCount()) return;
  heights_[row] = std::max(height, 0);
  Recount();
}

int DrawGridGeometry::ColumnWidth(int column) const {
  return column >= 0 && column < ColumnCount() ? widths_[column] : 0;
}

int DrawGridGeometry::RowHeight(int row) const { return row >= 0 && row < RowCount() ? heights_[row] : 0; }

void DrawGridGeometry::SetFixed(int columns, int rows) {
  fixedColumns_ = std::max(columns, 0);
  fixedRows_ = std::max(rows, 0);
  Recount();
}

void DrawGridGeometry::SetGridLineWidth(int width) {
  lineWidth_ = std::max(width, 0);
  Recount();
}

// Changing the client size changes the furthest scroll position, so both positions are clamped
// again.
void DrawGridGeometry::SetClientSize(int width, int height) {
  clientWidth_ = std::max(width, 0);
  clientHeight_ = std::max(height, 0);
  SetLeftCol(leftCol_);
  SetTopRow(topRow_);
}

void DrawGridGeometry::Recount() {
  columnStart_.assign(widths_.size() + 1, 0);
  // Example: widths 20, 50 and 60 with a line of 1 give starts {0, 21, 72, 133}; the last entry is
  // the total, including the last column's line.
  for (std::size_t c = 0; c < widths_.size(); ++c) columnStart_[c + 1] = columnStart_[c] + widths_[c] + lineWidth_;
  rowStart_.assign(heights_.size() + 1, 0);
  for (std::size_t r = 0; r < heights_.size(); ++r) rowStart_[r + 1] = rowStart_[r] + heights_[r] + lineWidth_;
  SetLeftCol(leftCol_);
  SetTopRow(topRow_);
}

// The smallest first index whose cells up to the last still fit after the fixed area: scrolling
// further would only leave empty space. If not even the last cell fits, the last cell itself is
// returned.
int DrawGridGeometry::MaxFirst(const std::vector<int>& start, int fixed, int count, int client) const {
  // With no scrollable cells the clamp range collapses to the fixed count.
  if (count <= fixed) return fixed;
  const int available = client - start[fixed];
  int first = count - 1;
  // The last cell's own line may fall outside; its cell must not.
  while (first > fixed && start[count] - start[first - 1] - lineWidth_ <= available) --first;
  return first;
}

// Counts the cells from `first` that fit whole after the fixed area; a first cell too wide still
// counts as one, and 0 comes only when `first` is past the last cell.
int DrawGridGeometry::VisibleCount(const std::vector<int>& start, int fixed, int first, int count,
                                   int client) const {
  if (first >= count) return 0;
  int shown = 0;
  while (first + shown < count && start[fixed] + start[first + shown + 1] - start[first] - lineWidth_ <= client) {
    ++shown;
  }
  return std::max(shown, 1);
}

int DrawGridGeometry::MaxLeftCol() const { return MaxFirst(columnStart_, FixedColumns(), ColumnCount(), clientWidth_); }

int DrawGridGeometry::MaxTopRow() const { return MaxFirst(rowStart_, FixedRows(), RowCount(), clientHeight_); }

void DrawGridGeometry::SetLeftCol(int column) { leftCol_ = std::clamp(column, FixedColumns(), MaxLeftCol()); }

void DrawGridGeometry::SetTopRow(int row) { topRow_ = std::clamp(row, FixedRows(), MaxTopRow()); }

int DrawGridGeometry::VisibleColCount() const {
  return VisibleCount(columnStart_, FixedColumns(), leftCol_, ColumnCount(), clientWidth_);
}

int DrawGridGeometry::VisibleRowCount() const {
  return VisibleCount(rowStart_, FixedRows(), topRow_, RowCount(), clientHeight_);
}

// A fixed column keeps its own offset, a column scrolled off to the left gives -1, and any other
// comes right after the fixed area, shifted back by the offset of leftCol_.
int DrawGridGeometry::ColumnX(int column) const {
  if (column < FixedColumns()) return columnStart_[column];
  if (column < leftCol_) return -1;
  return FixedWidth() + columnStart_[column] - columnStart_[leftCol_];
}

int DrawGridGeometry::RowY(int row) const {
  if (row < FixedRows()) return rowStart_[row];
  if (row < topRow_) return -1;
  return FixedHeight() + rowStart_[row] - rowStart_[topRow_];
}

// Empty for a cell out of range, scrolled off, or starting at or past the client's edge; a cell
// partly shown gets its full size, reaching past the edge, and its width leaves out the grid line.
QRect DrawGridGeometry::CellRect(int column, int row) const {
  if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) return {};
  const int x = ColumnX(column);
  const int y = RowY(row);
  if (x < 0 || y < 0 || x >= clientWidth_ || y >= clientHeight_) return {};
  return QRect(x, y, widths_[column], heights_[row]);
}

namespace {

// The index i with start[i] <= offset < start[i + 1] among first..count-1;
// -1 when the offset lies beyond the last.
int IndexAt(const std::vector<int>& start, int first, int count, int offset) {
  // upper_bound finds the first start beyond the offset and the cell is the one before it, so a
  // grid line belongs to the cell on its left. Example: starts {0, 21, 72}: offset 20, the first
  // line, gives 0; offset 21 gives 1.
  if (first >= count || offset < start[first] || offset >= start[count]) return -1;
  const auto after = std::upper_bound(start.begin() + first, start.begin() + count + 1, offset);
  return static_cast<int>(after - start.begin()) - 1;
}

}  // namespace

// A point in the scrolled area is turned into a grid offset by adding the start of leftCol_ or
// topRow_ past the fixed area; a point outside the client or past the last cell gives an empty
// GridCell.
GridCell DrawGridGeometry::CellAt(QPoint point) const {
  const int x = point.x();
  const int y = point.y();
  if (x < 0 || y < 0 || x >= clientWidth_ || y >= clientHeight_) return {};
  const int column = x < FixedWidth() ? IndexAt(columnStart_, 0, FixedColumns(), x)
                                      : IndexAt(columnStart_, leftCol_, ColumnCount(),
                                                x - FixedWidth() + columnStart_[leftCol_]);
  const int row = y < FixedHeight() ? IndexAt(rowStart_, 0, FixedRows(), y)
                                    : IndexAt(rowStart_, topRow_, RowCount(), y - FixedHeight() + rowStart_[topRow_]);
  if (column < 0 || row < 0) return {};
  return {column, row};
}

// Unlike CellAt it does not stop at the client's right edge: past the last column it gives
// ColumnCount(), one past the end, and only a negative x gives -1.
int DrawGridGeometry::ColumnAt(int x) const {
  if (x < 0) return -1;
  if (x < FixedWidth()) return IndexAt(columnStart_, 0, FixedColumns(), x);
  const int offset = x - FixedWidth() + columnStart_[leftCol_];
  if (offset >= columnStart_[ColumnCount()]) return ColumnCount();
  return IndexAt(columnStart_, leftCol_, ColumnCount(), offset);
}

// The scrolled columns an area touches, the area first clipped to the scrolled part of the client;
// when its right end lies past the last column the span runs to the last column.
DrawGridGeometry::Span DrawGridGeometry::ScrolledColumnsIn(const QRect& area) const {
  const int low = std::max(area.left(), FixedWidth());
  const int high = std::min(area.right(), clientWidth_ - 1);
  if (low > high || leftCol_ >= ColumnCount()) return {};
  const int offset = columnStart_[leftCol_] - FixedWidth();
  const int first = IndexAt(columnStart_, leftCol_, ColumnCount(), low + offset);
  if (first < 0) return {};
  const int last = IndexAt(columnStart_, leftCol_, ColumnCount(), high + offset);
  return {first, last < 0 ? ColumnCount() - 1 : last};
}

DrawGridGeometry::Span DrawGridGeometry::ScrolledRowsIn(const QRect& area) const {
  const int low = std::max(area.top(), FixedHeight());
  const int high = std::min(area.bottom(), clientHeight_ - 1);
  if (low > high || topRow_ >= RowCount()) return {};
  const int offset = rowStart_[topRow_] - FixedHeight();
  const int first = IndexAt(rowStart_, topRow_, RowCount(), low + offset);
  if (first < 0) return {};
  const int last = IndexAt(rowStart_, topRow_, RowCount(), high + offset);
  return {first, last < 0 ? RowCount() - 1 : last};
}

// A target before the first shown becomes the first; one beyond it advances the first until the
// cells up to the target fit, stopping at the target itself, so a cell wider than the client ends
// up first. Fixed and out-of-range targets leave that direction alone.
void DrawGridGeometry::ScrollInView(int column, int row) {
  if (column >= FixedColumns() && column < ColumnCount()) {
    if (column < leftCol_) {
      SetLeftCol(column);
    } else {
      const int available = clientWidth_ - FixedWidth();
      int first = leftCol_;
      while (first < column && columnStart_[column + 1] - columnStart_[first] - lineWidth_ > available) ++first;
      SetLeftCol(first);
    }
  }
  if (row >= FixedRows() && row < RowCount()) {
    if (row < topRow_) {
      SetTopRow(row);
    } else {
      const int available = clientHeight_ - FixedHeight();
      int first = topRow_;
      while (first < row && rowStart_[row + 1] - rowStart_[first] - lineWidth_ > available) ++first;
      SetTopRow(first);
    }
  }
}

// --- DrawGrid --------------------------------------------------------------------

DrawGrid::DrawGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel of an exposed region is painted: no background first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // One fixed column and one fixed row until the owner sets otherwise.
  geometry_.SetFixed(1, 1);
}

// After a resize or count change the selection is clamped into the scrolled cells, or cleared when
// there are none.
void DrawGrid::GeometryChanged() {
  geometry_.SetClientSize(viewport()->width(), viewport()->height());
  const DrawGridGeometry& g = geometry_;
  if (g.ColumnCount() > g.FixedColumns() && g.RowCount() > g.FixedRows()) {
    selected_.Col = std::clamp(selected_.Col, g.FixedColumns(), g.ColumnCount() - 1);
    selected_.Row = std::clamp(selected_.Row, g.FixedRows(), g.RowCount() - 1);
  } else {
    selected_ = {};
  }
  UpdateScrollBars();
  viewport()->update();
}

void DrawGrid::UpdateScrollBars() {
  // Setting range and value can make the scroll area call scrollContentsBy; the flag makes that
  // call return without touching the geometry.
  settingScrollBars_ = true;
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(geometry_.FixedColumns(), geometry_.MaxLeftCol());
  // Steps count cells: a page is the number of cells fully shown, at least one.
  horizontal->setPageStep(std::max(geometry_.VisibleColCount(), 1));
  horizontal->setSingleStep(1);
  horizontal->setValue(geometry_.LeftCol());
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(geometry_.FixedRows(), geometry_.MaxTopRow());
  vertical->setPageStep(std::max(geometry_.VisibleRowCount(), 1));
  vertical->setSingleStep(1);
  vertical->setValue(geometry_.TopRow());
  settingScrollBars_ = false;
}

// The cell is clamped, scrolled into view and repainted even when it is already selected;
// SelectionChanged is emitted only for a different cell.
void DrawGrid::SelectCell(int column, int row) {
  const DrawGridGeometry& g = geometry_;
  if (g.ColumnCount() <= g.FixedColumns() || g.RowCount() <= g.FixedRows()) return;
  const GridCell cell{std::clamp(column, g.FixedColumns(), g.ColumnCount() - 1),
                      std::clamp(row, g.FixedRows(), g.RowCount() - 1)};
  geometry_.ScrollInView(cell.Col, cell.Row);
  UpdateScrollBars();
  viewport()->update();
  if (cell == selected_) return;
  selected_ = cell;
  emit SelectionChanged(cell.Col, cell.Row);
}

void DrawGrid::SetTopLeft(int column, int row) {
  geometry_.SetLeftCol(column);
  geometry_.SetTopRow(row);
  UpdateScrollBars();
  viewport()->update();
}

// Every cell may be selected here; a subclass may refuse cells, and both the mouse and the keys
// then leave the selection where it is.
bool DrawGrid::CanSelectCell(int, int) { return true; }

void DrawGrid::PaintCells(QPainter& painter, const QRect& area) {
  const DrawGridGeometry& g = geometry_;
  // PaintStarting runs once before any cell of each paint event.
  PaintStarting();
  painter.fillRect(area, Qt::white);
  // Cells whose painting reaches the grid lines around them are painted
  // again when only those lines are exposed.
  const QRect reach = area.adjusted(-2, -2, 2, 2);
  std::vector<int> columns;
  std::vector<int> rows;
  for (int c = 0; c < g.FixedColumns(); ++c) columns.push_back(c);
  for (int r = 0; r < g.FixedRows(); ++r) rows.push_back(r);
  const DrawGridGeometry::Span scrolledColumns = g.ScrolledColumnsIn(reach);
  const DrawGridGeometry::Span scrolledRows = g.ScrolledRowsIn(reach);
  for (int c = scrolledColumns.First; c <= scrolledColumns.Last; ++c) columns.push_back(c);
  for (int r = scrolledRows.First; r <= scrolledRows.Last; ++r) rows.push_back(r);

  // Grid lines: each cell with the line on its right and the line below it.
  const int line = g.GridLineWidth();
  // First pass: each cell's rectangle grown by the line width is filled in the line colour; the
  // second pass fills the interiors, leaving only the lines.
  for (int r : rows) {
    for (int c : columns) {
      const QRect cell = g.CellRect(c, r);
      if (cell.isNull()) continue;
      const QRect withLines(cell.left(), cell.top(), cell.width() + line, cell.height() + line);
      if (withLines.intersects(reach)) painter.fillRect(withLines, lineColour_);
    }
  }
  for (int r : rows) {
    for (int c : columns) {
      const QRect cell = g.CellRect(c, r);
      if (cell.isEmpty() || !cell.intersects(reach)) continue;
      const bool fixed = c < g.FixedColumns() || r < g.FixedRows();
      // Fixed cells get fixedColour_, the others white, before DrawCell draws the content.
      painter.fillRect(cell, fixed ? fixedColour_ : QColor(Qt::white));
      // save and restore keep DrawCell's pen, brush or clip changes from reaching the next cell.
      painter.save();
      DrawCell(painter, c, r, cell);
      painter.restore();
    }
  }
}

void DrawGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  PaintCells(painter, event->rect());
}

void DrawGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  GeometryChanged();
}

// The pixel deltas are ignored: the scroll bar values are cell positions and are read back through
// the geometry's clamping.
void DrawGrid::scrollContentsBy(int, int) {
  if (settingScrollBars_) return;
  geometry_.SetLeftCol(horizontalScrollBar()->value());
  geometry_.SetTopRow(verticalScrollBar()->value());
  viewport()->update();
}

bool DrawGrid::MoveSelectionByKey(int key, Qt::KeyboardModifiers modifiers) {
  const DrawGridGeometry& g = geometry_;
  // Without a selection, keys go to the default handling, and so does any key not listed below.
  if (!selected_.Valid()) return false;
  int column = selected_.Col;
  int row = selected_.Row;
  const bool control = modifiers & Qt::ControlModifier;
  switch (key) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_Home:
      column = g.FixedColumns();
      if (control) row = g.FixedRows();
      break;
    case Qt::Key_End:
      column = g.ColumnCount() - 1;
      if (control) row = g.RowCount() - 1;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The page scrolls with the selection, as far as the grid goes.
      const int page = std::max(g.VisibleRowCount(), 1) * (key == Qt::Key_PageUp ? -1 : 1);
      row += page;
      geometry_.SetTopRow(g.TopRow() + page);
      break;
    }
    default: return false;
  }
  column = std::clamp(column, g.FixedColumns(), g.ColumnCount() - 1);
  row = std::clamp(row, g.FixedRows(), g.RowCount() - 1);
  // A refused cell leaves the selection unchanged, but a page scroll already made still shows.
  if (CanSelectCell(column, row)) SelectCell(column, row);
  UpdateScrollBars();
  viewport()->update();
  return true;
}

void DrawGrid::keyPressEvent(QKeyEvent* event) {
  if (MoveSelectionByKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void DrawGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const GridCell cell = geometry_.CellAt(event->position().toPoint());
  // A press on a fixed cell or outside any cell takes the focus but selects nothing; the event is
  // accepted either way.
  if (cell.Col >= geometry_.FixedColumns() && cell.Row >= geometry_.FixedRows() && CanSelectCell(cell.Col, cell.Row)) {
    SelectCell(cell.Col, cell.Row);
  }
  event->accept();
}
