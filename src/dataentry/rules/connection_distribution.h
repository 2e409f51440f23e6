// What the connection distribution panel does to a connection's layout,
// without its widgets: the layout loaded with the places of its sessions,
// the swap of two column blocks within one level row ("Otra combinación por
// nivel") with the arrangements already shown, the drag of a block to other
// columns, and what each cell of the panel's grid shows.
//
// The panel's grid has one column more than the layout on the left (the
// level labels) and two rows more on top (the column numbers and the block
// stripe): grid cell (c, r) shows layout cell (r - 2, c - 1). The layout is
// the engine's (Model().Connections, GetConnectionCell); this class changes
// it in place and keeps nothing of it but the counters of the swap search,
// sized from the connection shown: every level row and every used column
// the layout has.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/model_records.h"
#include "solution/rules/connection_grid_plan.h"

// The current level row's label (a colour value, 0x00BBGGRR); the other
// colours are the connection grid's.
inline constexpr int32_t CurrentLevelRed = 0x0000FF;

class ConnectionDistribution {
 public:
  // The swap search's history holds this many arrangements, the oldest
  // overwritten first.
  static constexpr int HistoryEntries = 1000;
  // The rows of the grid above the layout: column numbers, block stripe.
  static constexpr int HeaderRows = 2;

  // --- The connection shown (ShowConnection).
  // Loads connection n: its used columns and level rows, the search
  // counters of a flexible connection, and, while CurrentLevelRow lies
  // within its rows, the history started with the row's arrangement and the
  // places of its sessions marked in its cells; the level state is then
  // valid. A number outside 0..999 shows nothing.
  void ShowConnection(int connection);
  int Connection() const { return connection_; }
  bool Shown() const { return connection_ >= 0 && connection_ < ConnectionCapacity; }
  // Kind 1, or 2 with its arrangement fixed.
  bool Flexible() const;
  int Kind() const;
  // U: the highest layout column holding a line, plus one.
  int UsedColumns() const { return used_; }
  int LevelRows() const { return levelRows_; }
  // The layout has no rows and no columns: the panel hides its grid.
  bool LayoutEmpty() const;
  // U + 1 columns for a normal connection; one more for a flexible one, to
  // drop a block after the last used column.
  int GridColumns() const { return used_ + (Flexible() ? 2 : 1); }
  int GridRows() const { return levelRows_ + HeaderRows; }

  // --- The level row the search works on.
  int CurrentLevelRow() const { return currentLevelRow_; }
  // From the grid's current row: row - 2, kept within the level rows.
  void SetCurrentLevelRow(int gridRow);
  bool LevelStateValid() const { return valid_; }
  void InvalidateLevelState() { valid_ = false; }

  // --- "Otra combinación por nivel": the next pair of column blocks of the
  // level row of `gridRow` swapped. True when the layout changed; the pairs
  // are taken (0,1), (0,2), (1,2), (0,3) ...; once every pair is used a press
  // changes nothing and the next starts again from (0,1).
  bool NextLevelPair(int gridRow);
  // Whether the pair at the row's positions may be swapped: neither cell
  // placed, the first of its block or a line of no normal connection, and
  // the two differing.
  bool RowAllowsCombination() const;
  // Whether `line` may stand in layout column `column` of the current level
  // row: no row's cell there is placed, and no other row's line there has
  // its teacher or room.
  bool ColumnIsFree(int32_t line, int column) const;
  // Whether the current level row's arrangement is in the history.
  bool CombinationSeen() const;
  // The positions of the current level row's pair (for the tests).
  std::array<int, 2> Positions() const;

  // --- Moving a block with the mouse (flexible connections only).
  // A press on layout column `column` of the current level row: the block
  // there (or, for a line of a normal connection, the span of that
  // connection in every row) becomes the dragged one. False when nothing
  // may be dragged from there.
  bool StartDrag(int column);
  // The release on layout column `target`: the dragged block moves there
  // when the target columns are empty and its lines fit them; a target at
  // or past U puts it at column U. A negative target, the dragged column
  // itself or a block that would run past the layout moves nothing. True
  // when the layout changed. The drag ends either way.
  bool Drop(int target);
  bool Dragging() const { return dragColumn_ >= 0; }
  int DragColumn() const { return dragColumn_; }
  int DragLength() const { return dragLength_; }

  // --- The other commands.
  // "Otra combinación": the engine's next arrangement; when none is left its
  // odometer starts again. True when the layout changed.
  bool NextArrangement();
  // "Fijar": a flexible connection's kind 2 (fixed) or 1.
  void SetFixed(bool fixed);
  // The placed sessions of the connection, as the session table holds them
  // (whatever the cells were last marked with).
  std::vector<int32_t> PlacedSessions() const;
  // Used columns and the block numbers again after the layout changed.
  void LayoutChanged();

  // --- What the grid shows.
  // The look of grid cell (column, row); `selected` tells whether it is the
  // grid's current cell.
  ConnectionGridCell CellLook(int column, int row, bool selected) const;
  // "Día: d, Hora: h" of the grid cell's placed session; empty when it is
  // not placed, or when it is shown as the normal connection of a session of
  // a flexible one.
  std::string CellDayHour(int column, int row) const;

 private:
  // The swap search's counters of one level row.
  struct LevelState {
    std::array<int, 2> Positions{0, 1};
    std::array<uint8_t, 2> Permutation{0, 1};
    int Inner = 0;
    int Outer = 0;
    int OuterLimit = 0;
  };

  ConnectionCell* Cell(int row, int column) const;
  ConnectionRecord* Record() const;
  int LayoutColumns() const;
  void CountUsedColumns();
  std::vector<int32_t> RowArrangement(int row) const;
  void StartHistory();
  void MarkPlacedSessions();
  // Steps the row's pair on until the row allows it; false when every pair
  // has been used.
  bool AdvancePair(LevelState& state);
  bool NextLevelCombination();
  // Whether cell `a` of the layout holds a line like `b`'s (same subject,
  // group, teacher and room).
  static bool SameLesson(int32_t a, int32_t b);
  // Whether the session of the layout cell is shown here only as the normal
  // connection of a session that belongs to a flexible one.
  bool ShownForFlexible(const ConnectionCell& cell) const;

  int connection_ = NoEntry;
  int used_ = 0;
  int levelRows_ = 0;
  int currentLevelRow_ = 0;
  bool valid_ = false;
  std::vector<LevelState> levels_;
  std::vector<std::vector<int32_t>> history_;
  int historyWrite_ = 0;
  int dragColumn_ = -1;
  int dragLength_ = 0;
};
