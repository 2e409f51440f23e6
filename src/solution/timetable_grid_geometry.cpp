/*
 * Maps a timetable view onto the shared draw-grid geometry. Configure reads the model's week and
 * the layout, clamps them and sets the grid's counts and sizes. CellOf and GridCellOf turn a
 * column and row into day, hour and entity and back. HitTest and CellAt build on CellOf and then
 * check the entity against the model. On an all-entities view the entity rows must be set before
 * Configure, because the row count comes from them.
 */
#include "solution/timetable_grid_geometry.h"

#include <algorithm>

#include "engine/model/session_rings.h"
#include "solution/rules/grid_modes.h"

namespace {

// Room left beside the cell elements for the two connection stripes.
constexpr int kStripeWidth = 20;

}  // namespace

void TimetableGridGeometry::Configure(int gridMode, const CellLayout& layout, int headerHeight,
                                      int widestHourLabel) {
  const GeneralParameters& week = Model().Parameters;
  const int days = std::clamp(week.DaysPerWeek, 1, 7);
  const int hoursPerDay = std::clamp(week.HoursPerDay, 1, 20);
  // A mode with no view falls back to SingleTeacherMode's view, and gridMode_ records the mode
  // actually used.
  const GridModeView view = ViewOfGridMode(gridMode).value_or(*ViewOfGridMode(SingleTeacherMode));
  gridMode_ = ViewOfGridMode(gridMode) ? gridMode : SingleTeacherMode;
  table_ = view.Table;
  allEntities_ = view.AllEntities;
  // A layout kept from a longer week shows only the hours this week has.
  const int last = std::clamp(layout.LastHour, 1, hoursPerDay);
  const int first = std::clamp(layout.FirstHour, 1, last);
  // Example: FirstHour 3 and LastHour 12 in an 8-hour day give last 8 and first 3, so firstHour_
  // is 2 and hoursShown_ is 6.
  firstHour_ = first - 1;
  hoursShown_ = last - first + 1;
  linesPerCell_ = std::clamp(layout.LinesPerCell, 1, 10);
  lineHeight_ = std::max(layout.LineHeight, 1);
  halfHourMode_ = week.HalfHourMode != 0;

  // Example: with 6 hours shown over 5 days, an all-entities view has 31 columns, the header
  // included; a one-entity view has 6.
  const int columns = allEntities_ ? hoursShown_ * days + 1 : days + 1;
  const int rows = allEntities_ ? static_cast<int>(rows_.size()) + 1 : hoursShown_ + 1;
  grid_.SetFixed(1, 1);
  grid_.SetCounts(columns, rows);
  grid_.SetDefaultSizes(std::max(layout.CellWidth, 0) + kStripeWidth,
                        lineHeight_ * linesPerCell_ * (halfHourMode_ ? 2 : 1));
  grid_.SetRowHeight(0, headerHeight);
  int hourColumn = 0;
  if (allEntities_) {
    hourColumn = headerHeight * (table_ == EntityTable::Teachers ? 15 : 4);
  } else if (!layout.HideHourColumn) {
    hourColumn = std::max(widestHourLabel, 0) + 10;
  }
  grid_.SetColumnWidth(0, hourColumn);
}

int TimetableGridGeometry::PartLines(int half) const {
  const int lines = linesPerCell_ * (halfHourMode_ ? 2 : 1);
  if (!halfHourMode_) return half == 0 ? lines : 0;
  // The lines are doubled in half-hour mode, so each half gets linesPerCell_: 3 lines per cell
  // gives 6 lines, 3 above and 3 below.
  return half == 0 ? (lines + 1) / 2 : lines / 2;
}

TimetableCell TimetableGridGeometry::CellOf(int column, int row) const {
  TimetableCell cell;
  if (allEntities_) {
    // Example: with 6 hours shown from firstHour_ 2, column 8 gives day 1 and hour 3, so slot 6.
    cell.Day = (column - 1) / hoursShown_;
    cell.Hour = (column - 1) % hoursShown_ + firstHour_;
    cell.Entity = row >= 1 && row <= static_cast<int>(rows_.size()) ? rows_[row - 1] : -1;
  } else {
    cell.Day = column - 1;
    cell.Hour = row - 1 + firstHour_;
    cell.Entity = currentEntity_;
  }
  // The slot is always the upper half-hour of the hour; callers add the half themselves.
  cell.Slot = 2 * cell.Hour;
  return cell;
}

GridCell TimetableGridGeometry::GridCellOf(int day, int slot, int32_t entity) const {
  // slot / 2 drops the half, so both halves of an hour find the same grid cell.
  const int hour = slot / 2 - firstHour_;
  if (day < 0 || hour < 0 || hour >= hoursShown_) return {};
  if (!allEntities_) {
    if (entity != currentEntity_ || day + 1 >= grid_.ColumnCount()) return {};
    return {day + 1, hour + 1};
  }
  // When an entity appears in two rows, the first of them is returned.
  const auto found = std::find(rows_.begin(), rows_.end(), entity);
  const int column = day * hoursShown_ + hour + 1;
  if (found == rows_.end() || column >= grid_.ColumnCount()) return {};
  return {column, static_cast<int>(found - rows_.begin()) + 1};
}

int TimetableGridGeometry::CellIndex(int day, int slot, int half) {
  // Indexes the model's whole week by its HoursPerDay, not by the hours shown. Example: day 1,
  // slot 6, half 1 in an 8-hour day gives 16 + 6 + 1 = 23.
  return day * Model().Parameters.HoursPerDay * 2 + slot + half;
}

int TimetableGridGeometry::SplitY(const QRect& cell) const { return cell.top() + lineHeight_ * PartLines(0); }

QRect TimetableGridGeometry::PartRect(const QRect& cell, int half) const {
  if (!halfHourMode_) return cell;
  // Capped at the cell's bottom, so a cell shorter than the upper part gets an empty lower part
  // rather than a negative height.
  const int split = std::min(SplitY(cell), cell.bottom() + 1);
  if (half == 0) return QRect(cell.left(), cell.top(), cell.width(), split - cell.top());
  return QRect(cell.left(), split, cell.width(), cell.bottom() + 1 - split);
}

QRect TimetableGridGeometry::LineRect(const QRect& part, int line) const {
  return QRect(part.left(), part.top() + line * lineHeight_, part.width(), lineHeight_);
}

std::optional<TimetableHit> TimetableGridGeometry::HitTest(QPoint point) const {
  const GridCell under = grid_.CellAt(point);
  if (!under.Valid()) return std::nullopt;
  // A cell cut off at the right or bottom edge is not hit: the user cannot
  // see what it holds.
  const QRect rect = grid_.CellRect(under.Col, under.Row);
  if (rect.isEmpty() || rect.right() + 1 >= grid_.ClientWidth() || rect.bottom() + 1 > grid_.ClientHeight()) {
    return std::nullopt;
  }
  TimetableHit hit;
  // A point on the header column or row counts as the first data column or row.
  hit.Col = std::max(under.Col, 1);
  hit.Row = std::max(under.Row, 1);
  if (hit.Col >= grid_.ColumnCount() || hit.Row >= grid_.RowCount()) return std::nullopt;
  hit.Cell = CellOf(hit.Col, hit.Row);
  TimetableModel& model = Model();
  if (hit.Cell.Entity < 0 || hit.Cell.Entity >= model.Count(table_)) return std::nullopt;
  // Any point below the cell's middle is half 1, with or without half-hour mode.
  hit.Half = point.y() > rect.top() + rect.height() / 2 ? 1 : 0;
  hit.Session = Occupant(GridOf(table_, hit.Cell.Entity), CellIndex(hit.Cell.Day, hit.Cell.Slot, hit.Half));
  return hit;
}

std::optional<TimetableCell> TimetableGridGeometry::CellAt(int column, int row) const {
  if (column < 1 || row < 1 || column >= grid_.ColumnCount() || row >= grid_.RowCount()) return std::nullopt;
  const TimetableCell cell = CellOf(column, row);
  TimetableModel& model = Model();
  if (cell.Entity < 0 || cell.Entity >= model.Count(table_)) return std::nullopt;
  const EntityRecord* record = model.GetEntity(table_, cell.Entity);
  // A deleted entity, whose ID is NoEntry, has no timetable cell.
  if (!record || record->ID == NoEntry) return std::nullopt;
  if (cell.Hour < firstHour_ || cell.Hour >= firstHour_ + hoursShown_) return std::nullopt;
  if (cell.Day < 0 || cell.Day >= model.Parameters.DaysPerWeek) return std::nullopt;
  return cell;
}
