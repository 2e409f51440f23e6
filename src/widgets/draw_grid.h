// The draw grid: a grid of cells that its owner paints itself, with a fixed
// header row and column that stay in place while the other cells scroll by
// whole columns and rows, a selected cell moved by the mouse and the keys,
// and the arithmetic of where each cell stands.
//
// The arithmetic lives in DrawGridGeometry, a plain class that needs no
// widget, so that what a point or a key selects can be checked on its own.
// The widget paints only the cells that an exposed region touches: a grid
// may hold a thousand rows of over a hundred columns.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <vector>

class QPainter;

// A column and row of a grid; -1 for none.
struct GridCell {
  int Col = -1;
  int Row = -1;
  bool Valid() const { return Col >= 0 && Row >= 0; }
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// Column widths, row heights and grid lines of a grid, the fixed columns and
// rows at its top left, the first scrolled column and row shown (LeftCol,
// TopRow) and the size of the client area that shows them. Each column is
// followed by a grid line on its right, each row by one below it; a cell's
// rectangle leaves its lines out.
class DrawGridGeometry {
 public:
  // Column and row counts; new columns and rows take the default sizes.
  void SetCounts(int columns, int rows);
  int ColumnCount() const { return static_cast<int>(widths_.size()); }
  int RowCount() const { return static_cast<int>(heights_.size()); }

  // Every column and row takes the size.
  void SetDefaultSizes(int columnWidth, int rowHeight);
  void SetColumnWidth(int column, int width);
  void SetRowHeight(int row, int height);
  int ColumnWidth(int column) const;
  int RowHeight(int row) const;

  void SetFixed(int columns, int rows);
  // The fixed counts asked for, within the grid's counts.
  int FixedColumns() const { return std::min(fixedColumns_, ColumnCount()); }
  int FixedRows() const { return std::min(fixedRows_, RowCount()); }

  void SetGridLineWidth(int width);
  int GridLineWidth() const { return lineWidth_; }

  void SetClientSize(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  // The first scrolled column and row shown, kept between the fixed count
  // and the last position (MaxLeftCol, MaxTopRow).
  void SetLeftCol(int column);
  void SetTopRow(int row);
  int LeftCol() const { return leftCol_; }
  int TopRow() const { return topRow_; }
  // The first scrolled column (row) from which the last one is shown whole,
  // or as far as the client allows; the fixed count for an empty grid.
  int MaxLeftCol() const;
  int MaxTopRow() const;
  // Scrolled columns (rows) shown whole from LeftCol (TopRow); at least 1
  // while there are scrolled columns (rows).
  int VisibleColCount() const;
  int VisibleRowCount() const;

  // Where the cell is drawn in the client area; an empty rectangle for a
  // cell outside the grid or scrolled out of view.
  QRect CellRect(int column, int row) const;
  // The cell under a point of the client area (a grid line belongs to the
  // cell on its left or above it); none outside the cells.
  GridCell CellAt(QPoint point) const;
  // The column under x whatever the row, x counted from the client's left
  // edge: -1 left of the first column shown, ColumnCount() right of the
  // last column.
  int ColumnAt(int x) const;
  // The columns and rows of the cells that a client rectangle touches,
  // fixed and scrolled; first > last when none.
  struct Span {
    int First = 0;
    int Last = -1;
  };
  Span ScrolledColumnsIn(const QRect& area) const;
  Span ScrolledRowsIn(const QRect& area) const;
  // The width and height of the fixed cells with their lines.
  int FixedWidth() const { return columnStart_[FixedColumns()]; }
  int FixedHeight() const { return rowStart_[FixedRows()]; }

  // Scrolls the least that shows a scrolled cell whole (or from its top
  // left when it is larger than the client).
  void ScrollInView(int column, int row);

 private:
  void Recount();
  int ColumnX(int column) const;
  int RowY(int row) const;
  int MaxFirst(const std::vector<int>& start, int fixed, int count, int client) const;
  int VisibleCount(const std::vector<int>& start, int fixed, int first, int count, int client) const;

  std::vector<int> widths_;
  std::vector<int> heights_;
  // columnStart_[c]: the widths and lines of the columns before c.
  std::vector<int> columnStart_{0};
  std::vector<int> rowStart_{0};
  int defaultWidth_ = 64;
  int defaultHeight_ = 24;
  int fixedColumns_ = 0;
  int fixedRows_ = 0;
  int lineWidth_ = 1;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int leftCol_ = 0;
  int topRow_ = 0;
};

// The grid widget. The owner paints each cell through DrawCell; the grid
// fills every cell first (header cells in the fixed colour, others white),
// draws the grid lines and keeps the fixed row and column in place. Clicks
// and the arrow, page, Home and End keys move the selected cell among the
// scrolled cells and scroll it into view.
class DrawGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit DrawGrid(QWidget* parent = nullptr);

  DrawGridGeometry& Geometry() { return geometry_; }
  const DrawGridGeometry& Geometry() const { return geometry_; }
  // To be called after the counts or sizes changed: puts the selection and
  // the scroll position back within the grid, sets the scroll bars and
  // repaints.
  void GeometryChanged();

  // The selected cell (always a scrolled one while there is one).
  int Col() const { return selected_.Col; }
  int Row() const { return selected_.Row; }
  // Selects a scrolled cell, clamped to the grid, and scrolls it into view.
  void SelectCell(int column, int row);
  // Scrolls so that the column and row are the first scrolled ones shown.
  void SetTopLeft(int column, int row);

  // Paints the cells that the client rectangle touches onto the painter, as
  // the grid's own painting does; what screen and benchmark draw.
  void PaintCells(QPainter& painter, const QRect& area);

  void SetGridLineColour(const QColor& colour) { lineColour_ = colour; }
  void SetFixedColour(const QColor& colour) { fixedColour_ = colour; }

 signals:
  // The selection moved to another cell.
  void SelectionChanged(int column, int row);

 protected:
  // Paints one cell; the rectangle leaves the grid lines out. Painting may
  // reach the grid lines around the cell.
  virtual void DrawCell(QPainter& painter, int column, int row, const QRect& rect) = 0;
  // Called before the cells of one paint, which may share what they read.
  virtual void PaintStarting() {}
  // The selection's move for a key, before the grid makes it; the row and
  // column may be changed. False keeps the selection where it is.
  virtual bool CanSelectCell(int column, int row);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  // Moves the selection as the key asks; true when the key is one of the
  // grid's moves.
  bool MoveSelectionByKey(int key, Qt::KeyboardModifiers modifiers);

 private:
  void UpdateScrollBars();

  DrawGridGeometry geometry_;
  GridCell selected_;
  QColor lineColour_{192, 192, 192};
  QColor fixedColour_{240, 240, 240};
  bool settingScrollBars_ = false;
};
