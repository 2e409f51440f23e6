// The timetable grid of a solution window page: one teacher's, group's or
// room's week, or every teacher's, group's or room's, drawn from the model
// with the cell layout of its view (GridMode).
//
// How a window uses it:
// - Configure: on an all-entities page SetEntityRows (BuildEntityRowList of
//   the window's table), then ConfigurarRejilla (GridMode, the view's
//   layout of CellLayouts); on a one-entity page SetCurrentEntity whenever
//   the shown teacher, group or room changes. ConfigurarRejilla again after
//   the layout or the week changed.
// - The current cell of a view lives in its layout (CurrentDay, CurrentRow
//   = slot, CurrentHalf, CurrentEntity, CellSession): a click writes it
//   (CeldaDePunto) and emits CellPressed; a key moves the grid's selection
//   and, when released, the layout follows it and CurrentCellChanged is
//   emitted. CeldaActual gives the selected cell for the cell commands.
// - While the left button is held the selection follows the mouse over
//   the cells shown whole; the release makes the cell under it the current
//   one and emits CellReleased: the window's drag and drop. A drag that
//   nears an edge of the scrolled cells scrolls them, a column or row at a
//   time, as long as it stays there; released on a cell cut off at the
//   edge, it scrolls that cell into view and lands on it.
// - A right click, or the context-menu key, asks for the window's pop-up
//   menu at a point of the screen (PopupWanted).
// - On an all-entities page a click or key that selects a row makes its
//   entity the current one: CurrentEntityChanged.
// - The grid repaints itself when the model-change hub says the timetable
//   changed or the data were committed.
#pragma once

#include <QFont>
#include <array>
#include <cstdint>
#include <vector>

#include "storage/timetable_cell_plan.h"
#include "solution/timetable_grid_geometry.h"
#include "storage/cell_layout.h"
#include "widgets/draw_grid.h"

class QTimer;

class TimetableGrid : public DrawGrid {
  Q_OBJECT

 public:
  explicit TimetableGrid(QWidget* parent = nullptr);

  // Lays the grid out for the view and its layout (kept by reference: the
  // grid writes its current cell there).
  void ConfigurarRejilla(int gridMode, CellLayoutEntry& layout);
  void SetEntityRows(std::vector<int32_t> rows);
  void SetCurrentEntity(int32_t entity);

  int32_t CurrentEntity() const { return geometry_.CurrentEntity(); }
  int GridMode() const { return geometry_.GridMode(); }
  int HoursShown() const { return geometry_.HoursShown(); }
  CellLayoutEntry* CurrentLayout() const { return layout_; }
  int HeaderHeight() const { return headerHeight_; }
  const TimetableGridGeometry& TimetableGeometry() const { return geometry_; }

  // The point (in the grid's viewport) on a cell shown whole: the layout's
  // current day, slot, entity, half and session become that cell's (on an
  // all-entities view its entity also becomes the current one). False, and
  // the layout's half and session left alone, when it is on none.
  bool CeldaDePunto(QPoint point);
  // The grid's selected cell as day, slot (the layout's half added in
  // half-hour mode) and entity; false when it is no timetable cell.
  bool CeldaActual(int& day, int& slot, int& entity) const;

  // Draws one grid cell and one session line of a data cell (1 drawn, -1
  // not the shown entity's, -2 nothing more in this cell); -1 as session
  // draws the availability code.
  void DibujarCelda(QPainter& painter, int column, int row, const QRect& rect);
  int DibujarSesion(QPainter& painter, const QRect& line, int row, int lineNumber, int slot, int day,
                    int32_t session);

 signals:
  // A press on a cell shown whole, which it selected; `left` for the left
  // button.
  void CellPressed(bool left);
  // The left button released; `onCell` when over a cell shown whole, which
  // the release selected.
  void CellReleased(QPoint point, bool onCell);
  void CellDoubleClicked();
  void CurrentCellChanged();
  void CurrentEntityChanged(int entity);
  void PopupWanted(QPoint globalPosition);

 protected:
  void DrawCell(QPainter& painter, int column, int row, const QRect& rect) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The model may have changed since the last paint.
  void PaintStarting() override { ForgetCaches(); }

 private:
  // The drag's move to the point: the cell under it, shown whole, is the
  // one a drop would reach.
  void FollowDrag(QPoint point);
  // The scroll a drag at the point asks for: -1, 0 or 1 column and row.
  QPoint EdgeScroll(QPoint point) const;
  // One step of that scroll, and the drag follows; the timer stops where
  // there is no more to scroll.
  void AutoScrollStep();
  // The release point on a cell cut off at the edge, after scrolling that
  // cell into view (the point as it stands on the cell then); the point
  // itself elsewhere.
  QPoint DropPoint(QPoint point);

  // Half-hour mode: Up and Down step through the halves of a row first.
  // True when the key was taken here.
  bool DrawGridKeyDown(QKeyEvent* event);
  // After any key: the layout's current cell follows the selection.
  void DrawGridKeyUp();
  void DrawHeader(QPainter& painter, int column, int row, const QRect& rect);
  int32_t ShownEntity(int row) const;
  void MakeCurrentEntity(int32_t entity);
  void ForgetCaches();
  const CellSessionLists& ListsOf(int32_t entity, int day);
  const std::array<char, GridCells>& CodesOf(int32_t entity);

  // A drag under way: the left button pressed on a cell and not released.
  bool dragging_ = false;
  QPoint dragPoint_;
  QTimer* autoScroll_;
  TimetableGridGeometry geometry_{Geometry()};
  CellLayoutEntry* layout_ = nullptr;
  int headerHeight_ = 0;
  QFont textFont_;
  std::array<QFont, CellElementSlots> elementFonts_;
  // What the cells of one paint share: the session lists of one entity's
  // day and one entity's cell codes.
  CellSessionLists lists_{};
  int32_t listsEntity_ = -1;
  int listsDay_ = -1;
  std::array<char, GridCells> codes_{};
  int32_t codesEntity_ = -1;
};
