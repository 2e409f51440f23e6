// The small picture of a run's progress in the generation window
// (DGCuadritos): one row of 3-pixel cells per group, one column per hour of
// the week (per half hour in half-hour mode), each cell in the colour of
// the subject placed there or in the free colour. It sits centred in a
// fixed area of 210 x 141 pixels and is cut to it.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <vector>

class ProgressGrid : public QWidget {
 public:
  static constexpr int CellSize = 3;
  static constexpr int AreaWidth = 210;
  static constexpr int AreaHeight = 141;

  explicit ProgressGrid(QWidget* area);

  // The groups shown, one per row (-1 for a row without one), and the
  // columns of the week; places the grid in its area.
  void SetRows(std::vector<int32_t> groups);
  void SetColumns(int columns, int cellsPerColumn);

  int Columns() const { return columns_; }
  int Rows() const { return static_cast<int>(groups_.size()); }

  // The free colour, 14008331 as a Windows colour value.
  static QColor FreeColour();
  // The colour of a cell: free, or the subject's background colour; a
  // session without a subject name gives `previous`.
  QColor CellColour(int row, int column, QColor previous) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place();

  std::vector<int32_t> groups_;
  int columns_ = 0;
  int cellsPerColumn_ = 2;
};
