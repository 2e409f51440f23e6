/*
 * Shows one connection's layout and runs its commands. The layout is a grid of ConnectionCell
 * values: level rows by columns, held in the model and edited in place through Cell.
 * ShowConnection loads the shared state: connection_, levelRows_, used_, one LevelState per row
 * for flexible connections, and a history of arrangements. valid_ marks that state as current.
 * Layout-changing commands clear valid_, so NextLevelPair reloads the state before stepping. For
 * flexible connections the user can step through swaps of two column blocks in the current level
 * row, drag and drop blocks, or ask for the next whole arrangement. CellLook and CellDayHour
 * answer the grid's drawing questions.
 */
#include "dataentry/rules/connection_distribution.h"

#include <algorithm>
#include <cstdio>

#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/flexible_arrangement.h"
#include "platform/number_text.h"

namespace {

const MessageKey SDia("SDia", "D\xED" "a");
const MessageKey SHora("SHora", "Hora");

// Returns null for ids that are not real lines, so callers treat NoEntry like an empty cell.
const SubjectLineRecord* LineOf(int32_t line) { return IsRealLine(line) ? Model().GetSubjectLine(line) : nullptr; }

bool HoldsLine(const ConnectionCell* cell) { return cell && IsRealLine(cell->Line); }

// The cell's line also belongs to a normal connection (NCON).
bool Linked(const ConnectionCell& cell) { return cell.Connection >= 0 && cell.Connection < ConnectionCapacity; }

// A null cell counts as not placed.
bool Placed(const ConnectionCell* cell) { return cell && cell->PlacedCell != NotPlaced; }

// Whether every block of the row stands whole and in order.
bool BlocksWhole(const std::vector<ConnectionCell>& row) {
  const int count = static_cast<int>(row.size());
  for (int k = 0; k < count; ++k) {
    const ConnectionCell& cell = row[k];
    if (!IsRealLine(cell.Line) || cell.BlockCount <= 1) continue;
    const auto follows = [&](int at, int position) {
      return at >= 0 && at < count && row[at].Line == cell.Line && row[at].BlockPosition == position;
    };
    if (cell.BlockPosition > 0 && !follows(k - 1, cell.BlockPosition - 1)) return false;
    if (cell.BlockPosition < cell.BlockCount - 1 && !follows(k + 1, cell.BlockPosition + 1)) return false;
  }
  return true;
}

}  // namespace

// --- The connection shown -------------------------------------------------------------

ConnectionRecord* ConnectionDistribution::Record() const { return Shown() ? Model().GetConnection(connection_) : nullptr; }

// Returns null when nothing is shown or the row lies outside the level rows. Column bounds are
// left to GetConnectionCell.
ConnectionCell* ConnectionDistribution::Cell(int row, int column) const {
  if (!Shown() || row < 0 || row >= levelRows_) return nullptr;
  return Model().GetConnectionCell(connection_, row, column);
}

int ConnectionDistribution::LayoutColumns() const {
  const ConnectionRecord* record = Record();
  // A record with no rows counts as having no columns.
  return record && record->Rows > 0 ? record->Columns : 0;
}

int ConnectionDistribution::Kind() const {
  const ConnectionRecord* record = Record();
  return record ? record->ConnectionKind : 0;
}

// Kind 0 is a normal connection. SetFixed switches a flexible one between 1 and 2.
bool ConnectionDistribution::Flexible() const { return Kind() != 0; }

bool ConnectionDistribution::LayoutEmpty() const { return levelRows_ <= 0 || LayoutColumns() <= 0; }

// Sets used_ to one past the rightmost column holding a real line in any level row. Each row's
// scan starts at the current used_. Example: row 0 has lines at columns 0 and 2, row 1 at column
// 5; used_ becomes 6.
void ConnectionDistribution::CountUsedColumns() {
  used_ = 0;
  const int columns = LayoutColumns();
  for (int r = 0; r < levelRows_; ++r) {
    for (int k = used_; k < columns; ++k) {
      if (HoldsLine(Cell(r, k))) used_ = k + 1;
    }
  }
}

void ConnectionDistribution::ShowConnection(int connection) {
  connection_ = connection;
  valid_ = false;
  dragColumn_ = -1;
  dragLength_ = 0;
  const ConnectionRecord* record = Record();
  // A record without columns gives no level rows, so Cell returns null everywhere.
  levelRows_ = record && record->Columns > 0 ? std::max(0, record->Rows) : 0;
  CountUsedColumns();
  levels_.clear();
  history_.clear();
  if (!Shown()) return;
  if (Flexible()) {
    LevelState fresh;
    // The number of column pairs among the used columns. For example, used_ = 4 gives 6, the six
    // pairs AdvancePair lists.
    fresh.OuterLimit = used_ * (used_ - 1) / 2;
    levels_.assign(static_cast<std::size_t>(levelRows_), fresh);
  }
  // If the current row lies beyond the rows, valid_ stays false and no history is started.
  if (currentLevelRow_ >= levelRows_) return;
  StartHistory();
  MarkPlacedSessions();
  valid_ = true;
}

// Copies the placement and index of each real session of this connection into the cell at its
// layout position. Sessions can belong through the flexible or the normal link. Positions outside
// the layout are skipped.
void ConnectionDistribution::MarkPlacedSessions() {
  TimetableModel& model = Model();
  const int columns = LayoutColumns();
  for (int i = 0; i <= LastReadableSession(); ++i) {
    const SessionRecord& session = model.Sessions[static_cast<std::size_t>(i)];
    if (!IsRealSession(session)) continue;
    if (session.FlexibleConnection != connection_ && session.Connection != connection_) continue;
    if (session.LayoutRow >= levelRows_ || session.LayoutColumn >= columns) continue;
    ConnectionCell* cell = Cell(session.LayoutRow, session.LayoutColumn);
    if (!cell) continue;
    cell->PlacedCell = session.PlacedCell;
    cell->Session = i;
  }
}

void ConnectionDistribution::SetCurrentLevelRow(int gridRow) {
  // Header rows select level row 0, and grid rows below the last level row select the last one.
  currentLevelRow_ = std::clamp(gridRow - HeaderRows, 0, std::max(0, levelRows_ - 1));
}

// Line ids of the used columns, with NoEntry where a cell is missing. This vector is what the
// history stores and compares.
std::vector<int32_t> ConnectionDistribution::RowArrangement(int row) const {
  std::vector<int32_t> lines(static_cast<std::size_t>(used_), NoEntry);
  for (int k = 0; k < used_; ++k) {
    if (const ConnectionCell* cell = Cell(row, k)) lines[static_cast<std::size_t>(k)] = cell->Line;
  }
  return lines;
}

void ConnectionDistribution::StartHistory() {
  history_.clear();
  // The unchanged arrangement is entered first, so stepping never comes back to it as new.
  history_.push_back(RowArrangement(currentLevelRow_));
  historyWrite_ = 1;
}

// --- The swap of two column blocks ----------------------------------------------------------

std::array<int, 2> ConnectionDistribution::Positions() const {
  // Rows without a LevelState, as in a normal connection, use the pair (0, 1).
  if (currentLevelRow_ >= static_cast<int>(levels_.size())) return {0, 1};
  return levels_[static_cast<std::size_t>(currentLevelRow_)].Positions;
}

// Two empty lines count as the same lesson, and an empty and a real line differ. Two real lines
// are the same lesson when subject name, group, teacher and room all match, so swapping them would
// change nothing visible.
bool ConnectionDistribution::SameLesson(int32_t a, int32_t b) {
  const SubjectLineRecord* x = LineOf(a);
  const SubjectLineRecord* y = LineOf(b);
  if (!x || !y) return !x && !y;
  return x->SubjectNameIndex == y->SubjectNameIndex && x->GroupIndex == y->GroupIndex &&
         x->TeacherIndex == y->TeacherIndex && x->RoomIndex == y->RoomIndex;
}

bool ConnectionDistribution::RowAllowsCombination() const {
  const std::array<int, 2> p = Positions();
  const ConnectionCell* cells[2] = {Cell(currentLevelRow_, p[0]), Cell(currentLevelRow_, p[1])};
  for (const ConnectionCell* cell : cells) {
    if (!HoldsLine(cell)) continue;
    // Placed cells, non-first block columns and lines of a normal connection may not move by
    // swapping.
    if (Placed(cell) || cell->BlockPosition > 0 || Linked(*cell)) return false;
  }
  const int32_t a = HoldsLine(cells[0]) ? cells[0]->Line : NoEntry;
  const int32_t b = HoldsLine(cells[1]) ? cells[1]->Line : NoEntry;
  return !SameLesson(a, b);
}

// A column accepts the line only when no level row has a placed cell there, and no other row's
// line shares its teacher or its room. NoEntry teachers and rooms are not compared. A line that
// cannot be read passes once the placement check is met.
bool ConnectionDistribution::ColumnIsFree(int32_t line, int column) const {
  if (column < 0 || column >= LayoutColumns()) return false;
  for (int r = 0; r < levelRows_; ++r) {
    if (Placed(Cell(r, column))) return false;
  }
  const SubjectLineRecord* own = LineOf(line);
  if (!own) return true;
  for (int r = 0; r < levelRows_; ++r) {
    const ConnectionCell* cell = Cell(r, column);
    if (r == currentLevelRow_ || !HoldsLine(cell)) continue;
    const SubjectLineRecord* other = LineOf(cell->Line);
    if (!other) continue;
    if (own->TeacherIndex != NoEntry && other->TeacherIndex == own->TeacherIndex) return false;
    if (own->RoomIndex != NoEntry && other->RoomIndex == own->RoomIndex) return false;
  }
  return true;
}

bool ConnectionDistribution::CombinationSeen() const {
  const std::vector<int32_t> now = RowArrangement(currentLevelRow_);
  return std::find(history_.begin(), history_.end(), now) != history_.end();
}

// Steps Positions to the next pair, ordered by the second position, counting each step in Outer.
// It reads the current row's cells through RowAllowsCombination, so the state passed in must
// belong to currentLevelRow_.
bool ConnectionDistribution::AdvancePair(LevelState& state) {
  for (;;) {
    // (0,1), (0,2), (1,2), (0,3), (1,3), (2,3) ...
    std::array<int, 2>& p = state.Positions;
    if (p[0] + 1 < p[1]) {
      ++p[0];
    } else {
      p[0] = 0;
      ++p[1];
    }
    // Example: with OuterLimit 6, a search starting from (0, 1) can step at most five more times
    // before returning false.
    if (++state.Outer >= state.OuterLimit) return false;
    if (RowAllowsCombination()) return true;
  }
}

// Advances to the next pair, if both orders of the present one are used, then searches for the
// next combination. It refuses normal connections and empty layouts.
bool ConnectionDistribution::NextLevelPair(int gridRow) {
  if (!Shown() || !Flexible() || LayoutEmpty()) return false;
  // The row first: a state loaded on a row the connection does not have
  // would mark no placed cell.
  SetCurrentLevelRow(gridRow);
  if (!valid_) ShowConnection(connection_);
  if (!valid_) return false;
  LevelState& state = levels_[static_cast<std::size_t>(currentLevelRow_)];
  // Once the row has tried every pair, it starts over and keeps its limit. The history restarts
  // from the present arrangement.
  if (state.Outer >= state.OuterLimit) {
    // Every pair used: from the first pair again, with a history of the
    // arrangement as it is now.
    const int limit = state.OuterLimit;
    state = LevelState{};
    state.OuterLimit = limit;
    StartHistory();
  }
  // Inner indexes the two orders of a pair: 0 keeps it, 1 swaps it. Reaching 2 means both are
  // used.
  if (++state.Inner >= 2) {
    state.Inner = 1;
    if (!AdvancePair(state)) return false;
    state.Permutation = {0, 1};
  }
  return NextLevelCombination();
}

// Tries orders and pairs until a swap fits and yields an arrangement not yet seen. It writes the
// cells, offsets and history, then renumbers. It returns false when the pairs run out; a swap
// written but already seen still stays in the model.
bool ConnectionDistribution::NextLevelCombination() {
  const int row = currentLevelRow_;
  LevelState& state = levels_[static_cast<std::size_t>(row)];
  bool changed = false;
  for (;;) {
    if (state.Inner >= 2) {
      state.Inner = 1;
      if (!AdvancePair(state)) return changed;
      state.Permutation = {0, 1};
    }
    // Inner is raised right after use, so each order index is taken once per pair.
    PermutationByIndex(2, static_cast<uint64_t>(state.Inner), state.Permutation);
    ++state.Inner;
    if (!RowAllowsCombination()) continue;

    const std::array<int, 2> p = state.Positions;
    // k is the widest block among the two cells, at least 1. Example: a BlockCount 3 line at p[0]
    // = 1 and a single line at p[1] = 5 give k = 3, and 1 + 3 <= 5 holds.
    int k = 1;
    for (int position : p) {
      if (const ConnectionCell* cell = Cell(row, position); HoldsLine(cell)) k = std::max<int>(k, cell->BlockCount);
    }
    // Each block of k columns must reach its place whole, and the two
    // blocks must not overlap.
    bool fits = p[0] + k <= p[1];
    for (int i = 0; i < 2 && fits; ++i) {
      const int source = p[static_cast<std::size_t>(i)];
      const int target = p[state.Permutation[static_cast<std::size_t>(i)]];
      if (!HoldsLine(Cell(row, source))) continue;
      // The moved block must end within the used columns.
      if (used_ < k + target) fits = false;
      for (int j = 0; j < k && fits; ++j) {
        const ConnectionCell* cell = Cell(row, source + j);
        if (HoldsLine(cell) && !ColumnIsFree(cell->Line, target + j)) fits = false;
      }
    }
    std::vector<ConnectionCell> cells;
    if (fits) {
      for (int c = 0; c < used_; ++c) cells.push_back(*Cell(row, c));
      // The moves read from the unchanged copy, so a column written earlier in the swap is not
      // read again.
      const std::vector<ConnectionCell> before = cells;
      for (int i = 0; i < 2; ++i) {
        const int to = p[static_cast<std::size_t>(i)];
        const int from = p[state.Permutation[static_cast<std::size_t>(i)]];
        // Example: p = (1, 5), permutation (1, 0), k = 3. Columns 1 to 3 take 5 to 7 and columns 5
        // to 7 take 1 to 3, both bounded by used_.
        for (int j = 0; j < k && to + j < used_ && from + j < used_; ++j) cells[to + j] = before[from + j];
      }
      // Columns beyond a short block move with it: they must not split a
      // block that runs on past the k columns.
      fits = BlocksWhole(cells);
    }
    if (!fits) {
      // Added to the raise at 851, this takes Inner to 2 or more, so the next pass moves on to the
      // next pair.
      ++state.Inner;
      continue;
    }
    for (int c = 0; c < used_; ++c) *Cell(row, c) = cells[static_cast<std::size_t>(c)];
    // For each of the two columns, the highest block position among the lines of the other rows
    // becomes that column's ConnectionOffset in every row.
    for (int position : p) {
      int h = 0;
      for (int r = 0; r < levelRows_; ++r) {
        if (const ConnectionCell* cell = Cell(r, position); r != row && HoldsLine(cell)) {
          h = std::max<int>(h, cell->BlockPosition);
        }
      }
      for (int r = 0; r < levelRows_; ++r) Cell(r, position)->ConnectionOffset = static_cast<int16_t>(h);
    }
    changed = true;
    // The seen arrangement stays written, and the search goes on from the next order or pair.
    if (CombinationSeen()) {
      ++state.Inner;
      continue;
    }
    const std::vector<int32_t> now = RowArrangement(row);
    // A ring of HistoryEntries entries: once full, the oldest arrangement is overwritten.
    if (historyWrite_ < static_cast<int>(history_.size())) {
      history_[static_cast<std::size_t>(historyWrite_)] = now;
    } else {
      history_.push_back(now);
    }
    historyWrite_ = (historyWrite_ + 1) % HistoryEntries;
    NumberConnectionBlocks(connection_);
    return true;
  }
}

// --- The drag of a block ----------------------------------------------------------------

bool ConnectionDistribution::StartDrag(int column) {
  // An earlier drag is cleared first, so a refused start leaves nothing for Drop.
  dragColumn_ = -1;
  dragLength_ = 0;
  if (!Shown() || !Flexible()) return false;
  CountUsedColumns();
  if (column < 0 || column > used_ - 1) return false;
  const ConnectionCell* dragged = Cell(currentLevelRow_, column);
  if (!HoldsLine(dragged) || Placed(dragged)) return false;
  int start = column;
  int length = 1;
  if (!Linked(*dragged)) {
    if (dragged->BlockCount > 1) {
      // Example: a cell at column 6 with BlockPosition 2 and BlockCount 3 drags columns 4 to 6.
      start = std::max(0, column - dragged->BlockPosition);
      length = dragged->BlockCount;
    }
  } else {
    // The whole span of the normal connection, in every level row.
    const int16_t g = dragged->Connection;
    const auto anyRow = [&](int at, auto test) {
      for (int r = 0; r < levelRows_; ++r) {
        const ConnectionCell* cell = Cell(r, at);
        if (HoldsLine(cell) && cell->Connection == g && test(*cell)) return true;
      }
      return false;
    };
    while (start > 0 && anyRow(start, [](const ConnectionCell& c) { return c.BlockPosition > 0; })) --start;
    int end = start;
    while (end + 1 < LayoutColumns() &&
           anyRow(end, [](const ConnectionCell& c) { return c.BlockPosition < c.BlockCount - 1; })) {
      ++end;
    }
    end = std::max(end, column);
    length = end - start + 1;
    for (int k = start; k <= end; ++k) {
      // One placed cell of that connection anywhere in the span refuses the drag.
      if (anyRow(k, [](const ConnectionCell& c) { return c.PlacedCell != NotPlaced; })) return false;
    }
  }
  dragColumn_ = start;
  dragLength_ = length;
  return true;
}

// The drag is consumed first, so each StartDrag allows one Drop whether or not it succeeds.
bool ConnectionDistribution::Drop(int target) {
  const int column = dragColumn_;
  const int length = dragLength_;
  dragColumn_ = -1;
  dragLength_ = 0;
  if (column < 0 || !Shown() || !Flexible()) return false;
  const ConnectionCell* dragged = Cell(currentLevelRow_, column);
  if (!HoldsLine(dragged) || target < 0 || target == column) return false;
  CountUsedColumns();
  const bool linked = Linked(*dragged);
  const int16_t g = dragged->Connection;
  const auto moves = [&](const ConnectionCell* cell) {
    return HoldsLine(cell) && (!linked || cell->Connection == g);
  };

  // The rows that take part: the current one, and every row holding a line
  // of the normal connection in the span.
  std::vector<int> rows = {currentLevelRow_};
  if (linked) {
    for (int r = 0; r < levelRows_; ++r) {
      for (int j = 0; j < length && r != currentLevelRow_; ++j) {
        const ConnectionCell* cell = Cell(r, column + j);
        if (HoldsLine(cell) && cell->Connection == g) {
          rows.push_back(r);
          break;
        }
      }
    }
  }
  if (target >= used_) {
    // A drop beyond the used columns appends the block at used_ without the per-cell checks.
    target = used_;
  } else {
    for (int r : rows) {
      for (int j = 0; j < length; ++j) {
        const ConnectionCell* source = Cell(r, column + j);
        if (moves(source) && Placed(source)) return false;
        // Every target cell must exist and be empty in each row that takes part.
        if (HoldsLine(Cell(r, target + j)) || !Cell(r, target + j)) return false;
        if (moves(source) && !ColumnIsFree(source->Line, target + j)) return false;
      }
    }
  }
  // A block never runs past the layout.
  if (target + length > LayoutColumns()) return false;

  struct Moved {
    int Row;
    int Offset;
    ConnectionCell Cell;
  };
  std::vector<Moved> moved;
  // Unlinked drags move the span's cells of the current row only. Linked drags move, in every row,
  // only the cells of the same normal connection.
  for (int r = 0; r < levelRows_; ++r) {
    const bool whole = !linked && r == currentLevelRow_;
    if (!whole && !linked) continue;
    for (int j = 0; j < length; ++j) {
      ConnectionCell* source = Cell(r, column + j);
      if (!source || (linked && !moves(source))) continue;
      moved.push_back({r, j, *source});
      InitConnectionCell(*source);
    }
  }
  // Targets are written after all sources are cleared, so an overlapping span keeps the moved
  // values.
  for (const Moved& m : moved) *Cell(m.Row, target + m.Offset) = m.Cell;
  LayoutChanged();
  return true;
}

void ConnectionDistribution::LayoutChanged() {
  CountUsedColumns();
  if (Shown()) NumberConnectionBlocks(connection_);
  // valid_ is cleared so the next NextLevelPair reloads the level states and history for the new
  // layout.
  valid_ = false;
}

// --- The other commands ----------------------------------------------------------------

bool ConnectionDistribution::NextArrangement() {
  if (!Shown()) return false;
  valid_ = false;
  // A nonzero result means a new arrangement was written into the model.
  if (NextFlexibleArrangement(connection_) != 0) {
    CountUsedColumns();
    return true;
  }
  // None left: the next press starts from the first arrangement again.
  FlexibleArrangementCounters.fill(0);
  return false;
}

void ConnectionDistribution::SetFixed(bool fixed) {
  ConnectionRecord* record = Record();
  // Normal connections stay 0, and only flexible ones switch between fixed (2) and not fixed (1).
  if (!record || record->ConnectionKind == 0) return;
  record->ConnectionKind = fixed ? 2 : 1;
}

std::vector<int32_t> ConnectionDistribution::PlacedSessions() const {
  std::vector<int32_t> sessions;
  if (!Shown()) return sessions;
  TimetableModel& model = Model();
  // Sessions count whether they belong through the flexible or the normal link.
  for (int i = 0; i <= LastReadableSession(); ++i) {
    const SessionRecord& session = model.Sessions[static_cast<std::size_t>(i)];
    if (!IsRealSession(session) || session.PlacedCell == NotPlaced) continue;
    if (session.FlexibleConnection == connection_ || session.Connection == connection_) sessions.push_back(i);
  }
  return sessions;
}

// --- What the grid shows ----------------------------------------------------------------

bool ConnectionDistribution::ShownForFlexible(const ConnectionCell& cell) const {
  // Applies only to a normal connection: a cell whose session belongs to it and also to a flexible
  // connection. Such cells are drawn neither as placed nor with a day and hour.
  if (Flexible()) return false;
  const SessionRecord* session = cell.Session >= 0 && cell.Session <= LastReadableSession()
                                     ? Model().GetSession(cell.Session)
                                     : nullptr;
  return session && session->Connection == connection_ && session->FlexibleConnection != NoEntry;
}

ConnectionGridCell ConnectionDistribution::CellLook(int column, int row, bool selected) const {
  ConnectionGridCell look;
  if (!Shown() || column < 0 || row < 0) return look;
  if (row == 0) {
    if (column == 0) return look;
    // Example: column 7 shows " 7" on grey with white letters, and column 12 shows "12" on white.
    const std::string number = (column < 10 ? " " : "") + std::to_string(column);
    look.Letters = number.substr(0, 2);
    const bool even = column % 2 == 0;
    look.Background = even ? GridWhite : SummaryGrey;
    look.LetterColour = even ? SummaryGrey : GridWhite;
    return look;
  }
  const ConnectionRecord* record = Record();
  if (row == 1) {
    look.Background = SummaryGrey;
    if (column == 0 || !record) return look;
    // The summary row follows the level rows. An odd Length is drawn white and an even one black,
    // joined while the next column's Length is the same.
    const ConnectionCell* summary = Model().GetConnectionCell(connection_, record->Rows, column - 1);
    if (!summary || summary->Length == NoByte) return look;
    look.Background = summary->Length % 2 != 0 ? GridWhite : GridBlack;
    const ConnectionCell* next = Model().GetConnectionCell(connection_, record->Rows, column);
    look.Joined = next && next->Length == summary->Length;
    return look;
  }
  const int layoutRow = row - HeaderRows;
  if (column == 0) {
    const bool even = row % 2 == 0;
    look.Background = even ? GridWhite : SummaryGrey;
    look.LetterColour = even ? SummaryGrey : GridWhite;
    if (Flexible() && layoutRow == currentLevelRow_) look.LetterColour = CurrentLevelRed;
    for (int k = 0; k < LayoutColumns(); ++k) {
      const ConnectionCell* cell = Cell(layoutRow, k);
      if (!HoldsLine(cell)) continue;
      const SubjectLineRecord* line = LineOf(cell->Line);
      // The first real line of the row names the level: its NIVELCON, or the grid row minus one
      // when it has none.
      const int level = line && line->NIVELCON != NoEntry ? line->NIVELCON : row - 1;
      look.Letters = std::to_string(level).substr(0, 2);
      break;
    }
    return look;
  }
  const ConnectionCell* cell = Cell(layoutRow, column - 1);
  if (!cell) return look;
  if (const SubjectLineRecord* line = HoldsLine(cell) ? LineOf(cell->Line) : nullptr) {
    if (const SubjectNameRecord* subject = Model().GetSubjectName(line->SubjectNameIndex)) {
      look.Background = subject->COLORFONDO;
      look.LetterColour = subject->COLORFUENT;
      // The cell takes the subject's colours and the first two letters of its abbreviation. It is
      // joined to the right until the block's last column.
      look.Letters = std::string(FieldText(subject->ABREV).substr(0, 2));
    }
    look.Joined = cell->BlockPosition < cell->BlockCount - 1;
  }
  // A selected cell of a flexible connection is drawn with its colours swapped.
  if (Flexible() && selected) std::swap(look.Background, look.LetterColour);
  look.Placed = Placed(cell) && !ShownForFlexible(*cell);
  return look;
}

std::string ConnectionDistribution::CellDayHour(int column, int row) const {
  const ConnectionCell* cell = Cell(row - HeaderRows, column - 1);
  if (!cell || ShownForFlexible(*cell) || !Placed(cell)) return {};
  // PlacedCell counts half-hour cells from the start of the week. Example: HoursPerDay 8 gives 16
  // per day, so cell 35 is day 35 / 16 + 1 = 3 and hour (35 % 16 + 2) * 0.5 = 2.5.
  const int perDay = Model().Parameters.HoursPerDay * 2;
  if (perDay <= 0) return {};
  const int day = cell->PlacedCell / perDay + 1;
  const double hour = (cell->PlacedCell % perDay + 2) * 0.5;
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, ": %d, ", day);
  std::string text = MessageText(SDia) + numbers;
  return text + MessageText(SHora) + ": " + platform::FormatReal("%1.1f", hour);
}
