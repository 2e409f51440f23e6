// The connection distribution panel (TFormDistriConex): beside the
// connections page, how the sessions of the current connection lie over the
// time units of the week, one grid row per layout row, and what rearranges
// them: the layout built afresh ("Actualizar/Primera/Quitar"), and for a
// flexible connection the engine's next arrangement, the next swap within
// one level row, a block dragged with the mouse and the arrangement fixed;
// and the connection's colours. The data window docks it into the main
// window's side panel and shows the current row of conex.dbf in it. What
// is done to the layout is ConnectionDistribution's (rules/); the panel
// shows it and asks.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "dataentry/colour_samples.h"
#include "dataentry/rules/connection_distribution.h"
#include "widgets/draw_grid.h"
#include "widgets/form_base.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TMarcoDatos;

// DGConex: the level labels in column 0, the column numbers in row 0 and
// the block stripe in row 1 above the layout's cells.
class ConnectionDistributionGrid : public DrawGrid {
 public:
  ConnectionDistributionGrid(QWidget* parent, const ConnectionDistribution& distribution);

  // The layout column under x: -1 left of the layout's first column, a
  // column past the grid's last for a point right of it.
  int LayoutColumnAt(int x) const;

  std::function<void(QPoint)> OnMouseDown;
  std::function<void(QPoint)> OnMouseUp;
  std::function<void()> OnKeyDown;
  std::function<void()> OnKeyUp;

 protected:
  void DrawCell(QPainter& painter, int column, int row, const QRect& rect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  const ConnectionDistribution& distribution_;
};

class TFormDistriConex : public Form<QWidget> {
 public:
  explicit TFormDistriConex(QWidget* owner);

  // The data window whose connections page the panel serves.
  void SetDataWindow(TMarcoDatos* window) { dataWindow_ = window; }
  // The current row of conex.dbf: the buttons of its kind, its colours and
  // its connection.
  void ShowRow();
  // Loads connection n into the grid.
  void ShowConnection(int connection);

  // The commands.
  void BActDistribSesClick();
  void BOtraClick();
  void BOtra2Click();
  void CBFijarConexClick();
  void BColorConexClick();
  // The grid's mouse and keys.
  void DGConexMouseDown(QPoint point);
  void DGConexMouseUp(QPoint point);
  void DGConexKeyDown();
  void DGConexKeyUp();
  // LDiaHora: the day and hour of the grid's current cell.
  void ShowCellDayHour();

  const ConnectionDistribution& Distribution() const { return distribution_; }
  ConnectionDistributionGrid* DGConex() const { return grid_; }
  QFrame* Draw3D8() const { return bar_; }
  QLabel* LDiaHora() const { return dayHour_; }
  QPushButton* BActDistribSes() const { return redistribute_; }
  QPushButton* BOtra() const { return other_; }
  QPushButton* BOtra2() const { return otherLevel_; }
  QCheckBox* CBFijarConex() const { return fixed_; }
  QPushButton* BColorConex() const { return colour_; }
  const ColourSamples& Samples() const { return *samples_; }

 private:
  // The grid sized to the connection (its columns and rows), shown unless
  // the layout is empty, and painted again.
  void SizeGrid();
  // The layout was changed here: it is the data set's, to be saved.
  void LayoutEdited();
  dbase::Table& Connections() const;

  ConnectionDistribution distribution_;
  TMarcoDatos* dataWindow_ = nullptr;
  QFrame* bar_;
  QLabel* dayHour_;
  QPushButton* redistribute_;
  QPushButton* other_;
  QPushButton* otherLevel_;
  QCheckBox* fixed_;
  QPushButton* colour_;
  std::unique_ptr<ColourSamples> samples_;
  ConnectionDistributionGrid* grid_;
};
