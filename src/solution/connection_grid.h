// The connection grid "DGConex" of the session panel and the session
// editor: paints the cells of a ConnectionGridPlan (solution/rules/
// connection_grid_plan.h), one painter for both forms. A click says which
// cell; a double click says so too.
#pragma once

#include "solution/rules/connection_grid_plan.h"
#include "widgets/draw_grid.h"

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
