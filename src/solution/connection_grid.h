// The connection grid "DGConex" of the session panel and the session
// editor: paints the cells of a ConnectionGridPlan (solution/rules/
// connection_grid_plan.h), one painter for both forms. A click says which
// cell; a double click says so too.
#pragma once

#include "solution/rules/connection_grid_plan.h"
#include "widgets/draw_grid.h"

// Paints one cell of a connection's grid (the rectangle leaves the grid
// lines out): the fill, reaching over the line on its right when joined,
// up to two letters 1 pixel from the left and 3 from the top in the
// painter's font, and the placed mark. The data window's connection
// distribution panel paints its grid with it too.
void PaintConnectionGridCell(QPainter& painter, const QRect& rect, const ConnectionGridCell& cell);

class ConnectionGrid : public DrawGrid {
  Q_OBJECT

 public:
  explicit ConnectionGrid(QWidget* parent = nullptr);

  // The plan drawn, the grid sized for it. An empty plan draws nothing.
  void SetPlan(ConnectionGridPlan plan);
  const ConnectionGridPlan& Plan() const { return plan_; }
  // The height that shows every row, frame included.
  int ContentHeight() const;

 signals:
  void CellClicked(int column, int row);
  void DoubleClicked();

 protected:
  void DrawCell(QPainter& painter, int column, int row, const QRect& rect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  ConnectionGridPlan plan_;
};
