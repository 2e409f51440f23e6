#include "engine/preparation/flexible_arrangement.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"

std::array<int32_t, MaxFlexibleRows> FlexibleArrangementCounters{};

namespace {

// A connection's layout with its member rows and summary row all present.
class Layout {
 public:
  explicit Layout(int connection) : connection_(connection) {
    TimetableModel& model = Model();
    record_ = model.GetConnection(connection);
    cells_ = model.LayoutCells(connection);
    if (!record_ || !cells_ || record_->Rows <= 0 || record_->Columns <= 0) return;
    rows_ = record_->Rows;
    columns_ = record_->Columns;
    if (cells_->size() < std::size_t(rows_ + 1) * std::size_t(columns_)) rows_ = columns_ = 0;
  }

  bool Exists() const { return rows_ > 0; }
  int Connection() const { return connection_; }
  int Kind() const { return record_->ConnectionKind; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  ConnectionCell& Cell(int row, int column) { return (*cells_)[std::size_t(row) * columns_ + column]; }

  // 1 + the highest column holding a line in a member row; 0 when none.
  int UsedWidth() {
    int width = 0;
    for (int r = 0; r < rows_; ++r) {
      for (int k = width; k < columns_; ++k) {
        if (IsRealLine(Cell(r, k).Line)) width = k + 1;
      }
    }
    return width;
  }

  // The columns below the width in which no row's unit is placed: only these
  // move.
  std::vector<int> FreeColumns(int width) {
    std::vector<int> free;
    for (int k = 0; k < width; ++k) {
      bool frozen = false;
      for (int r = 0; r < rows_ && !frozen; ++r) frozen = Cell(r, k).PlacedCell >= 0;
      if (!frozen) free.push_back(k);
    }
    return free;
  }

 private:
  int connection_;
  ConnectionRecord* record_ = nullptr;
  std::vector<ConnectionCell>* cells_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
};

int32_t NormalConnectionOfLine(int32_t line) {
  const SubjectLineRecord* record = IsRealLine(line) ? Model().GetSubjectLine(line) : nullptr;
  return record ? NormalConnectionOf(*record) : NoEntry;
}

// Whether the row keeps each of its blocks whole within the used width and
// none of its lines clashes with a line of its column.
bool RowIsValid(Layout& layout, int row, int width) {
  for (int k = 0; k < width; ++k) {
    const ConnectionCell& x = layout.Cell(row, k);
    if (!IsRealLine(x.Line)) continue;
    if (ConnectionColumnConflict(layout.Connection(), x.Line, k)) return false;
    const auto sameBlock = [&](int column, int position) {
      if (column < 0 || column >= width) return false;
      const ConnectionCell& y = layout.Cell(row, column);
      return y.Line == x.Line && y.BlockLink == x.BlockLink && y.BlockPosition == position;
    };
    if (x.BlockCount > 1) {
      if (x.BlockPosition < x.BlockCount - 1 && !sameBlock(k + 1, x.BlockPosition + 1)) return false;
      if (x.BlockPosition > 0 && !sameBlock(k - 1, x.BlockPosition - 1)) return false;
    }
    // A placed block's last unit is not followed by a unit of another block.
    if (k + 1 < width && x.BlockLink != NoEntry && x.PlacedCell >= 0) {
      const ConnectionCell& y = layout.Cell(row, k + 1);
      if (IsRealLine(y.Line) && y.BlockLink != x.BlockLink) return false;
    }
  }
  return true;
}

void RotateLeft(Layout& layout, int row, const std::vector<int>& free) {
  const ConnectionCell first = layout.Cell(row, free.front());
  for (std::size_t i = 0; i + 1 < free.size(); ++i) layout.Cell(row, free[i]) = layout.Cell(row, free[i + 1]);
  layout.Cell(row, free.back()) = first;
}

// The digits of rows 1..levels (row 0 never turns), each running while below the base; the
// inner rows go round completely before the outer row turns once.
struct Odometer {
  int connection;
  int base;
  int levels;
  std::array<int32_t, MaxFlexibleRows> digits;
  int lastRotation = 0;

  // True when a new valid arrangement has been reached.
  bool Run(int level) {
    while (digits[level] < base) {
      if (level < levels && Run(level + 1)) return true;
      const int a = ShiftFlexibleRow(connection, level);
      lastRotation = a;
      digits[level] += a;
      if (level < levels && digits[level + 1] >= base) {
        std::fill(digits.begin() + level + 1, digits.begin() + levels + 1, 0);
      }
      if (a > 0 && a < base) return true;
      digits[level] += 1;
    }
    return false;
  }
};

}  // namespace

int ShiftFlexibleRow(int connection, int row) {
  Layout layout(connection);
  if (!layout.Exists() || row < 0 || row >= layout.Rows()) return 0;
  const int width = layout.UsedWidth();
  const std::vector<int> free = layout.FreeColumns(width);

  // Rows holding lines of the row's normal connections in the same free
  // columns turn with it, so that those lines stay side by side.
  std::vector<int> turning;
  for (int s = 0; s < layout.Rows(); ++s) {
    for (int k : free) {
      const int32_t own = NormalConnectionOfLine(layout.Cell(row, k).Line);
      if (own != NoEntry && own == NormalConnectionOfLine(layout.Cell(s, k).Line)) {
        turning.push_back(s);
        break;
      }
    }
  }
  if (!turning.empty() && turning.front() < row) return width;
  if (turning.empty()) turning.push_back(row);
  if (free.empty()) return width;

  std::vector<ConnectionCell> before;
  for (int s : turning) {
    for (int k : free) before.push_back(layout.Cell(s, k));
  }
  for (int count = 1;; ++count) {
    for (int s : turning) RotateLeft(layout, s, free);
    if (count >= width) break;
    if (std::all_of(turning.begin(), turning.end(), [&](int s) { return RowIsValid(layout, s, width); })) {
      return count;
    }
  }
  // No valid arrangement within the width. The rows started from an invalid
  // arrangement (a valid one would have ended the cycle on coming round
  // again, unless the cycle is exactly the width long and already back where
  // it started), and where the turning stopped is invalid too: putting the
  // rows back keeps the layout the user or the last arrangement left.
  std::size_t at = 0;
  for (int s : turning) {
    for (int k : free) layout.Cell(s, k) = before[at++];
  }
  return width;
}

int NextFlexibleArrangement(int connection) {
  Layout layout(connection);
  if (!layout.Exists() || layout.Kind() == 0) return 0;
  const int width = layout.UsedWidth();

  Odometer odometer{connection, static_cast<int>(layout.FreeColumns(width).size()),
                    std::min(layout.Rows(), MaxFlexibleRows) - 1, FlexibleArrangementCounters};
  if (odometer.levels >= 1) odometer.Run(1);

  // Block numbers: a column continues the previous one's number while some
  // block runs on past it.
  int number = 1;
  for (int k = 0; k < layout.Columns(); ++k) {
    bool continues = false;
    for (int r = 0; r < layout.Rows() && !continues; ++r) {
      const ConnectionCell& cell = layout.Cell(r, k);
      continues = IsRealLine(cell.Line) && cell.BlockPosition < cell.BlockCount - 1;
    }
    layout.Cell(layout.Rows(), k).Length = BlockNumberByte(number);
    if (!continues) ++number;
  }

  for (int level = 1; level <= odometer.levels; ++level) FlexibleArrangementCounters[level] = odometer.digits[level];
  return odometer.lastRotation != 0 ? 1 : 0;
}

void PermutationByIndex(int n, uint64_t k, std::span<uint8_t> out) {
  if (n < 1 || n > MaxPermutationItems || out.size() < static_cast<std::size_t>(n)) return;
  if (n == 1) {
    out[0] = 0;
    return;
  }
  if (n == 2) {
    out[0] = k == 0 ? 0 : 1;
    out[1] = k == 0 ? 1 : 0;
    return;
  }
  k %= Factorial(n);
  std::vector<uint8_t> left(n);
  for (int i = 0; i < n; ++i) left[i] = static_cast<uint8_t>(i);
  for (int p = n - 1; p >= 0; --p) {
    const uint64_t f = Factorial(p);
    const auto at = left.begin() + static_cast<std::ptrdiff_t>(k / f);
    out[p] = *at;
    left.erase(at);
    k %= f;
  }
}

uint64_t Factorial(int n) {
  if (n > MaxPermutationItems) return std::numeric_limits<uint64_t>::max();
  uint64_t product = 1;
  for (int i = 2; i <= n; ++i) product *= static_cast<uint64_t>(i);
  return product;
}
