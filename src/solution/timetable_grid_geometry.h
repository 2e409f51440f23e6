// Where a timetable stands in its draw grid. A one-entity view has a
// column per day and a row per hour shown; an all-entities view a row per
// entity and a column per hour shown of every day; row 0 and column 0 are
// the headers. This class says which day, hour and entity each row and
// column stands for, where the half-hour parts and the lines of a cell lie,
// and which timetable cell a point hits. It needs no widget.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/model/timetable_model.h"
#include "storage/cell_layout.h"
#include "widgets/draw_grid.h"

// A cell of the week: day, hour (0-based) and its half-hour cell of the day
// (slot = 2 x hour), and the entity whose timetable it belongs to.
struct TimetableCell {
  int Day = -1;
  int Hour = -1;
  int Slot = -1;
  int32_t Entity = -1;
};

// What a point hits: the grid cell (header column and row taken as the
// first data column and row), the timetable cell, the half hour (0 upper,
// 1 lower) and the session there (-1 none).
struct TimetableHit {
  int Col = -1;
  int Row = -1;
  TimetableCell Cell;
  int Half = 0;
  int32_t Session = -1;
};

class TimetableGridGeometry {
 public:
  explicit TimetableGridGeometry(DrawGridGeometry& grid) : grid_(grid) {}

  // Lays the grid out for a GridMode (1..6) and its layout: the counts,
  // the header row's height, the cells' width (the layout's cell width and
  // 20 pixels for the connection stripes) and height (lines per cell times
  // line height, twice in half-hour mode), and column 0: on a one-entity
  // view the widest hour label and 10 pixels (0 when the layout hides the
  // hours column), on an all-entities view 15 header heights for teachers
  // and 4 for groups and rooms. The hours shown are the layout's, kept
  // within the week. Call SetEntityRows first on an all-entities view.
  void Configure(int gridMode, const CellLayout& layout, int headerHeight, int widestHourLabel);

  // The rows of an all-entities view (EntityRowList).
  void SetEntityRows(std::vector<int32_t> rows) { rows_ = std::move(rows); }
  const std::vector<int32_t>& EntityRows() const { return rows_; }
  // The entity of a one-entity view; on an all-entities view the row last
  // selected.
  void SetCurrentEntity(int32_t entity) { currentEntity_ = entity; }
  int32_t CurrentEntity() const { return currentEntity_; }

  int GridMode() const { return gridMode_; }
  EntityTable Table() const { return table_; }
  bool AllEntities() const { return allEntities_; }
  int FirstHour() const { return firstHour_; }  // 0-based
  int HoursShown() const { return hoursShown_; }
  int LineHeight() const { return lineHeight_; }
  // Lines of the cell's upper (0) and lower (1) half-hour part; without
  // half-hour mode the whole cell is part 0.
  int PartLines(int half) const;

  // The day, hour and entity of a grid cell (column and row from 1); the
  // entity is -1 for a row outside the entity rows.
  TimetableCell CellOf(int column, int row) const;
  // The grid cell that shows the timetable cell; none when it is not shown.
  GridCell GridCellOf(int day, int slot, int32_t entity) const;
  // CellIndex of a timetable cell.
  static int CellIndex(int day, int slot, int half);

  // The parts and lines of a cell rectangle.
  int SplitY(const QRect& cell) const;
  QRect PartRect(const QRect& cell, int half) const;
  QRect LineRect(const QRect& part, int line) const;

  // The timetable cell a point of the client area hits: none off the
  // cells, on a cell not shown whole (cut off at the right or bottom edge),
  // or for an entity that is not below its kind's count.
  std::optional<TimetableHit> HitTest(QPoint point) const;
  // The timetable cell of a grid cell, when it is one: its entity below
  // its kind's count and not deleted, its hour among those shown, its day
  // in the week.
  std::optional<TimetableCell> CellAt(int column, int row) const;

 private:
  DrawGridGeometry& grid_;
  std::vector<int32_t> rows_;
  int32_t currentEntity_ = 0;
  int gridMode_ = 0;
  EntityTable table_ = EntityTable::Teachers;
  bool allEntities_ = false;
  int firstHour_ = 0;
  int hoursShown_ = 1;
  int linesPerCell_ = 1;
  int lineHeight_ = 1;
  bool halfHourMode_ = false;
};
