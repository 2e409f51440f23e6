#include "engine/preparation/connection_layout.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/flexible_arrangement.h"

int32_t FreshLayoutConnection = NoEntry;
int32_t BlockLinkCounter = -1;

namespace {

// Session-length lists hold at most this many entries.
constexpr int kLengthEntries = 14;
// A flexible connection has at most 20 lines on each level.
constexpr int kHighestLevel = HighestConnectionLevel;
constexpr int kLinesPerLevel = 20;
// Member orders a flexible level tries per attempt beyond the first.
constexpr uint64_t kOrdersPerAttempt = 1000;

constexpr uint8_t kGroupOpen = '(';
constexpr uint8_t kGroupClose = ')';
constexpr uint8_t kSpacer = '.';


bool IsMark(uint8_t entry) { return entry == kGroupOpen || entry == kGroupClose || entry == kSpacer; }

// One column per time unit of the week.
int WeekColumns() {
  const GeneralParameters& p = Model().Parameters;
  const int columns = p.DaysPerWeek * p.HoursPerDay * (p.HalfHourMode ? 2 : 1);
  return std::clamp(columns, 0, GridCells);
}

// Whether two lines share a teacher or a room; an undetermined teacher or
// room counts as a value of its own, a missing one never matches.
bool SharesTeacherOrRoom(const SubjectLineRecord& a, const SubjectLineRecord& b) {
  return (a.TeacherIndex != NoEntry && a.TeacherIndex == b.TeacherIndex) ||
         (a.RoomIndex != NoEntry && a.RoomIndex == b.RoomIndex);
}

const SubjectLineRecord* LineOf(int32_t line) {
  TimetableModel& model = Model();
  if (line < 0 || line >= model.SubjectLineCount) return nullptr;
  return model.GetSubjectLine(line);
}

// Whether a member of the connection with the given normal connection shares
// a teacher or room with the line.
bool PartnerShares(std::span<const int32_t> members, int32_t normal, const SubjectLineRecord& line) {
  for (int32_t m : members) {
    const SubjectLineRecord* member = LineOf(m);
    if (member && NormalConnectionOf(*member) == normal && SharesTeacherOrRoom(*member, line)) return true;
  }
  return false;
}

// A matrix of (rows + 1) x columns cells and one spare, every cell empty.
bool AllocateLayout(int connection, int rows, int columns) {
  TimetableModel& model = Model();
  ConnectionRecord& record = *model.GetConnection(connection);
  std::vector<ConnectionCell>& cells = *model.LayoutCells(connection);
  ConnectionCell empty;
  InitConnectionCell(empty);
  try {
    std::vector<ConnectionCell>(std::size_t(rows + 1) * std::size_t(columns) + 1, empty).swap(cells);
  } catch (const std::bad_alloc&) {
    std::vector<ConnectionCell>().swap(cells);
    record.Rows = 0;
    record.Columns = 0;
    return false;
  }
  record.Rows = rows;
  record.Columns = columns;
  return true;
}

ConnectionCell& CellAt(std::vector<ConnectionCell>& cells, int columns, int row, int column) {
  return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
}

// The units a "(" opens: the entries after it up to the next ")" or "." (at
// most to the last entry a list can hold), each in time units.
int GroupUnits(std::span<const uint8_t> entries, std::size_t open, int unit) {
  int units = 0;
  for (std::size_t i = open + 1; i < entries.size() && i < kLengthEntries; ++i) {
    if (entries[i] == kGroupClose || entries[i] == kSpacer) break;
    if (entries[i] != kGroupOpen) units += entries[i] / unit;
  }
  return units;
}

// Reading a line's connected lengths entry by entry: the position within the
// current block, its size and whether a "(" group is open.
struct BlockReader {
  int position = 0;
  int count = 1;
  bool inside = false;

  // A length entry of v cells opens a block of its own when it is longer
  // than a unit outside a group. Inside a group the group's size stands: the
  // units of all its entries form one block.
  void StartLength(int v, int unit) {
    if (v > unit && !inside) {
      count = v / unit;
      if (count > 1) {
        position = 0;
        ++BlockLinkCounter;
      }
    }
  }
  void EndLength(int v, int unit) {
    if (v > unit && !inside) {
      position = 0;
      count = 1;
    }
  }
  void OpenGroup(std::span<const uint8_t> entries, std::size_t at, int unit) {
    count = GroupUnits(entries, at, unit);
    position = 0;
    ++BlockLinkCounter;
    inside = true;
  }
  void Reset() {
    position = 0;
    count = 1;
  }
  void CloseGroup() {
    Reset();
    inside = false;
  }

  // Writes the units of a v-cell entry from column on; returns the column
  // after the last unit written.
  int Fill(std::vector<ConnectionCell>& cells, int columns, int row, int column, int32_t line, int v, int unit,
           int16_t connection) {
    for (int t = 0; t < v && column < columns; t += unit, ++column) {
      ConnectionCell& cell = CellAt(cells, columns, row, column);
      cell.Line = line;
      cell.Length = static_cast<uint8_t>(unit);
      cell.BlockPosition = static_cast<int16_t>(position);
      cell.BlockCount = static_cast<int16_t>(count);
      cell.Connection = connection;
      cell.BlockLink = static_cast<int16_t>(count >= 2 ? BlockLinkCounter : NoEntry);
      if (count > 1) ++position;
    }
    return column;
  }
};

// Row r of a normal layout: the r-th member's connected lengths from column
// 0, "." outside a group an empty unit, inside a group a gap.
void LayOutNormalRow(int connection, std::vector<ConnectionCell>& cells, int columns, int row, int32_t line) {
  const SubjectLineDerivedRecord* derived = Model().GetSubjectLineDerived(line);
  if (!derived) return;
  const std::span<const uint8_t> entries = LengthEntries(derived->ConnectedLengths);
  const int unit = TimeUnitCells();
  BlockReader reader;
  int column = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const uint8_t entry = entries[i];
    if (entry == kGroupOpen) {
      reader.OpenGroup(entries, i, unit);
    } else if (entry == kGroupClose) {
      reader.CloseGroup();
    } else if (entry == kSpacer) {
      if (reader.inside) {
        if (column < columns) CellAt(cells, columns, row, column).Length = 1;
        reader.position = 0;
        reader.count = std::max(1, GroupUnits(entries, i, unit));
      } else {
        reader.Reset();
      }
      ++column;
    } else {
      reader.StartLength(entry, unit);
      column = reader.Fill(cells, columns, row, column, line, entry, unit, static_cast<int16_t>(connection));
      reader.EndLength(entry, unit);
    }
  }
}

LayoutResult LayOutNormal(int connection, std::span<const int32_t> members) {
  const int columns = WeekColumns();
  if (!AllocateLayout(connection, static_cast<int>(members.size()), columns)) return LayoutResult::OutOfMemory;
  std::vector<ConnectionCell>& cells = *Model().LayoutCells(connection);
  for (std::size_t r = 0; r < members.size(); ++r) {
    LayOutNormalRow(connection, cells, columns, static_cast<int>(r), members[r]);
  }
  return LayoutResult::Built;
}

// The start column of a v-cell entry of a flexible member in row `row`, or
// -1 when the member cannot be laid out in this order. A line of a normal
// connection goes beside its partners of earlier rows when it has any; any
// other goes where it clashes with no line of the column. Either way the
// units need consecutive free columns.
int FlexibleStart(int connection, std::vector<ConnectionCell>& cells, int columns, int row, int32_t line,
                  int v, int unit) {
  const SubjectLineRecord* record = LineOf(line);
  if (!record) return -1;
  const int needed = (v + unit - 1) / unit;
  const int32_t normal = NormalConnectionOf(*record);

  const auto firstRun = [&](auto qualifies) {
    int run = 0;
    for (int k = 0; k < columns; ++k) {
      if (!IsRealLine(CellAt(cells, columns, row, k).Line) && qualifies(k)) {
        if (++run == needed) return k - needed + 1;
      } else {
        run = 0;
      }
    }
    return -1;
  };

  if (normal != NoEntry) {
    bool partnerAnywhere = false;
    const auto hasPartner = [&](int k) {
      for (int r = 0; r < row; ++r) {
        const int32_t other = CellAt(cells, columns, r, k).Line;
        const SubjectLineRecord* otherRecord = IsRealLine(other) ? LineOf(other) : nullptr;
        if (otherRecord && NormalConnectionOf(*otherRecord) == normal) return true;
      }
      return false;
    };
    for (int k = 0; k < columns && !partnerAnywhere; ++k) partnerAnywhere = hasPartner(k);
    if (partnerAnywhere) return firstRun(hasPartner);
  }
  return firstRun([&](int k) { return ConnectionColumnConflict(connection, line, k) == 0; });
}

// Lays out the members of one level in the given order into `row`; false
// when a member found no room (the row then holds the members before it).
bool LayOutFlexibleRow(int connection, std::vector<ConnectionCell>& cells, int columns, int row,
                       std::span<const int32_t> order) {
  TimetableModel& model = Model();
  const int unit = TimeUnitCells();
  for (int32_t line : order) {
    const SubjectLineDerivedRecord* derived = model.GetSubjectLineDerived(line);
    const SubjectLineRecord* record = LineOf(line);
    if (!derived || !record) continue;
    const std::span<const uint8_t> entries = LengthEntries(derived->ConnectedLengths);
    const int16_t normal = static_cast<int16_t>(NormalConnectionOf(*record));
    BlockReader reader;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const uint8_t entry = entries[i];
      if (entry == kGroupOpen) {
        reader.OpenGroup(entries, i, unit);
      } else if (entry == kGroupClose) {
        reader.CloseGroup();
      } else if (entry == kSpacer) {
        reader.Reset();
      } else {
        reader.StartLength(entry, unit);
        const int start = FlexibleStart(connection, cells, columns, row, line, entry, unit);
        if (start < 0) return false;
        reader.Fill(cells, columns, row, start, line, entry, unit, normal);
        reader.EndLength(entry, unit);
      }
    }
  }
  return true;
}

LayoutResult LayOutFlexible(int connection, std::span<const int32_t> members) {
  TimetableModel& model = Model();
  const int unit = TimeUnitCells();

  int highest = -1;
  for (int32_t m : members) {
    if (const SubjectLineRecord* line = LineOf(m)) highest = std::max<int>(highest, line->NIVELCON);
  }
  if (highest < 1 || highest > kHighestLevel) return LayoutResult::Empty;

  std::array<std::vector<int32_t>, kHighestLevel + 1> levels;
  for (int32_t m : members) {
    const SubjectLineRecord* line = LineOf(m);
    if (!line || line->NIVELCON < 0 || line->NIVELCON > kHighestLevel) continue;
    std::vector<int32_t>& level = levels[line->NIVELCON];
    if (static_cast<int>(level.size()) < kLinesPerLevel) level.push_back(m);
  }

  // The widest level: its members' units side by side.
  int widest = 0;
  int rows = 0;
  for (const std::vector<int32_t>& level : levels) {
    if (level.empty()) continue;
    ++rows;
    int cells = 0;
    for (int32_t m : level) {
      if (const SubjectLineDerivedRecord* derived = model.GetSubjectLineDerived(m)) {
        for (uint8_t entry : LengthEntries(derived->ConnectedLengths)) {
          if (!IsMark(entry)) cells += entry;
        }
      }
    }
    widest = std::max(widest, cells / unit);
  }

  const int columns = WeekColumns();
  if (!AllocateLayout(connection, rows, columns)) return LayoutResult::OutOfMemory;
  std::vector<ConnectionCell>& cells = *model.LayoutCells(connection);
  ConnectionCell empty;
  InitConnectionCell(empty);

  int row = 0;
  std::array<uint8_t, kLinesPerLevel> permutation{};
  std::vector<int32_t> order;
  for (const std::vector<int32_t>& level : levels) {
    if (level.empty()) continue;
    const int k = static_cast<int>(level.size());
    const uint64_t orders = Factorial(k);
    int attempt = 1;
    uint64_t index = 0;
    order = level;
    for (;;) {
      const bool placedAll = LayOutFlexibleRow(connection, cells, columns, row, order);
      int last = 0;
      for (int c = 0; c < columns; ++c) {
        if (IsRealLine(CellAt(cells, columns, row, c).Line)) last = c;
      }
      if (widest > columns) attempt = 3;
      if (attempt >= 3 || (placedAll && (attempt == 2 || last < widest))) break;

      std::fill_n(cells.begin() + std::ptrdiff_t(row) * columns, columns, empty);
      if (index < kOrdersPerAttempt && index + 1 < orders) {
        ++index;
      } else {
        index = 0;
        ++attempt;
      }
      PermutationByIndex(k, index, permutation);
      for (int i = 0; i < k; ++i) order[i] = level[permutation[i]];
    }
    ++row;
  }
  return LayoutResult::Built;
}

const ConnectionCell* BackupCell(int connection, int row, int column) {
  TimetableModel& model = Model();
  const ConnectionRecord& backup = model.ConnectionBackup[connection];
  const std::vector<ConnectionCell>& cells = model.ConnectionBackupLists[connection].LayoutCells;
  const std::size_t at = std::size_t(row) * std::size_t(backup.Columns) + std::size_t(column);
  return at < cells.size() ? &cells[at] : nullptr;
}

// Whether two lines of different rows of the previous arrangement share a
// teacher or room in some column (lines of one normal connection excepted).
bool BackupHasClash(int connection) {
  const ConnectionRecord& backup = Model().ConnectionBackup[connection];
  std::vector<const SubjectLineRecord*> column;
  for (int k = 0; k < backup.Columns; ++k) {
    column.clear();
    for (int r = 0; r < backup.Rows; ++r) {
      const ConnectionCell* cell = BackupCell(connection, r, k);
      if (!cell || !IsRealLine(cell->Line)) continue;
      if (const SubjectLineRecord* line = LineOf(cell->Line)) column.push_back(line);
    }
    for (std::size_t a = 0; a < column.size(); ++a) {
      for (std::size_t b = a + 1; b < column.size(); ++b) {
        const int32_t na = NormalConnectionOf(*column[a]);
        const int32_t nb = NormalConnectionOf(*column[b]);
        if (nb != NoEntry && nb == na) continue;
        if (SharesTeacherOrRoom(*column[a], *column[b])) return true;
      }
    }
  }
  return false;
}

// What two cells must agree on to be the same cell of a row.
std::array<int32_t, 5> CellContent(const ConnectionCell& cell) {
  if (!IsRealLine(cell.Line)) return {NoEntry, 0, 0, 0, 0};
  return {cell.Line, cell.Length, cell.BlockPosition, cell.BlockCount, cell.BlockLink};
}

// Whether every row of the new layout holds the cells of the same row of the
// previous arrangement, in whatever columns.
bool BackupHasSameContent(int connection) {
  TimetableModel& model = Model();
  const ConnectionRecord& record = model.Connections[connection];
  std::vector<std::array<int32_t, 5>> fresh;
  std::vector<std::array<int32_t, 5>> kept;
  for (int r = 0; r < record.Rows; ++r) {
    fresh.clear();
    kept.clear();
    for (int k = 0; k < record.Columns; ++k) {
      const ConnectionCell* cell = BackupCell(connection, r, k);
      if (!cell) return false;
      fresh.push_back(CellContent(*model.GetConnectionCell(connection, r, k)));
      kept.push_back(CellContent(*cell));
    }
    std::sort(fresh.begin(), fresh.end());
    std::sort(kept.begin(), kept.end());
    if (fresh != kept) return false;
  }
  return true;
}

// Puts back the member rows of the previous arrangement when it still fits
// the connection's content.
void KeepPreviousArrangement(int connection) {
  TimetableModel& model = Model();
  if (connection == FreshLayoutConnection) return;
  const ConnectionRecord& record = model.Connections[connection];
  const ConnectionRecord& backup = model.ConnectionBackup[connection];
  const std::vector<ConnectionCell>& kept = model.ConnectionBackupLists[connection].LayoutCells;
  std::vector<ConnectionCell>& cells = model.ConnectionLists[connection].LayoutCells;
  if (kept.empty() || cells.empty() || backup.Rows != record.Rows || backup.Columns != record.Columns) return;
  if (record.Rows <= 0 || record.Columns <= 0) return;
  if (BackupHasClash(connection) || !BackupHasSameContent(connection)) return;
  const std::size_t memberCells = std::size_t(record.Rows) * std::size_t(record.Columns);
  std::copy_n(kept.begin(), memberCells, cells.begin());
}

}  // namespace

uint8_t BlockNumberByte(int number) { return static_cast<uint8_t>((std::max(number, 1) - 1) % 254 + 1); }

void InitConnectionCell(ConnectionCell& cell) {
  cell.Line = NoEntry;
  cell.Length = NoByte;
  cell.Spare5[0] = 0;
  cell.BlockPosition = -1;
  cell.BlockCount = -1;
  cell.ConnectionOffset = 0;
  cell.Connection = NoEntry;
  cell.BlockLink = NoEntry;
  cell.PlacedCell = -1;
  cell.Session = -1;
}

int32_t NormalConnectionOf(const SubjectLineRecord& line) {
  return line.NCON >= 0 && line.NCON < ConnectionCapacity ? line.NCON : NoEntry;
}

int32_t FlexibleConnectionOf(const SubjectLineRecord& line) {
  return line.NCONFLEX >= 0 && line.NCONFLEX < ConnectionCapacity ? line.NCONFLEX : NoEntry;
}

std::span<const uint8_t> LengthEntries(const uint8_t (&lengths)[15]) {
  std::size_t n = 0;
  while (n < kLengthEntries && lengths[n] != 0) ++n;
  return std::span<const uint8_t>(lengths, n);
}

std::span<const int32_t> ConnectionMembers(int connection) {
  const std::vector<int32_t>* list = Model().MemberLines(connection);
  if (!list) return {};
  const auto end = std::find(list->begin(), list->end(), -1);
  return std::span<const int32_t>(list->data(), static_cast<std::size_t>(end - list->begin()));
}

float ConnectionMemberCount(int connection) {
  return static_cast<float>(std::min<std::size_t>(ConnectionMembers(connection).size(), 100));
}

LayoutResult LayoutConnection(int connection) {
  BlockLinkCounter = -1;
  TimetableModel& model = Model();
  ConnectionRecord* record = model.GetConnection(connection);
  const std::span<const int32_t> members = ConnectionMembers(connection);
  if (!record || members.empty()) return LayoutResult::Empty;

  const LayoutResult result =
      record->ConnectionKind == 0 ? LayOutNormal(connection, members) : LayOutFlexible(connection, members);
  if (result == LayoutResult::OutOfMemory) {
    ShowLowMemory("EN ASIGNACLAV 2");
    return result;
  }
  if (result == LayoutResult::Built) KeepPreviousArrangement(connection);
  return result;
}

void NumberConnectionBlocks(int connection) {
  TimetableModel& model = Model();
  const ConnectionRecord* record = model.GetConnection(connection);
  if (!record || record->Rows < 0 || record->Columns <= 0 ||
      !model.GetConnectionCell(connection, record->Rows, record->Columns - 1)) {
    return;
  }
  const int rows = record->Rows;
  const int columns = record->Columns;
  std::vector<ConnectionCell>& cells = *model.LayoutCells(connection);
  const auto cell = [&](int r, int k) -> ConnectionCell& { return CellAt(cells, columns, r, k); };
  const auto continuesBlock = [&](int k) {
    for (int r = 0; r < rows; ++r) {
      if (IsRealLine(cell(r, k).Line) && cell(r, k).BlockPosition > 0) return true;
    }
    return false;
  };
  const auto joinedToPrevious = [&](int k) {
    for (int r = 0; r < rows; ++r) {
      const ConnectionCell& c = cell(r, k);
      if (IsRealLine(c.Line) ? c.BlockPosition > 0 : c.Line == NoEntry && c.Length == 1) return true;
    }
    return false;
  };

  for (int k = 0; k < columns; ++k) cell(rows, k).Length = NoByte;
  int block = 1;
  for (int column = 0; column < columns;) {
    int start = column;
    while (start < columns && continuesBlock(start)) ++start;
    if (start == columns) break;
    // A group that runs to the last column of the week ends with the week.
    int end = start + 1;
    while (end < columns && joinedToPrevious(end)) ++end;

    for (int k = start; k < end; ++k) {
      bool used = false;
      for (int r = 0; r < rows; ++r) {
        ConnectionCell& c = cell(r, k);
        if (k == 0) {
          c.ConnectionOffset = 0;
        } else if (c.BlockPosition == 0) {
          c.ConnectionOffset = static_cast<int16_t>(k - start);
        } else {
          c.ConnectionOffset = cell(r, k - 1).ConnectionOffset;
        }
        used = used || c.Length != NoByte;
      }
      if (used) cell(rows, k).Length = BlockNumberByte(block);
    }
    ++block;
    column = end;
  }
}

int ConnectionColumnConflict(int connection, int line, int column) {
  TimetableModel& model = Model();
  const ConnectionRecord* record = model.GetConnection(connection);
  const SubjectLineRecord* own = LineOf(line);
  if (!record || !own || column < 0 || column >= record->Columns) return 0;
  const std::span<const int32_t> members = ConnectionMembers(connection);
  const int32_t ownNormal = NormalConnectionOf(*own);
  for (int r = 0; r < record->Rows; ++r) {
    const ConnectionCell* cell = model.GetConnectionCell(connection, r, column);
    if (!cell || !IsRealLine(cell->Line) || cell->Line == line) continue;
    const SubjectLineRecord* other = LineOf(cell->Line);
    if (!other) continue;
    const int32_t otherNormal = NormalConnectionOf(*other);
    if (ownNormal != NoEntry && ownNormal == otherNormal) continue;
    bool clash = false;
    if (ownNormal == NoEntry && otherNormal == NoEntry) {
      clash = SharesTeacherOrRoom(*other, *own);
    } else if (ownNormal == NoEntry) {
      clash = PartnerShares(members, otherNormal, *own);
    } else if (otherNormal == NoEntry) {
      clash = PartnerShares(members, ownNormal, *other);
    } else {
      for (int32_t m : members) {
        const SubjectLineRecord* member = LineOf(m);
        if (member && NormalConnectionOf(*member) == ownNormal && PartnerShares(members, otherNormal, *member)) {
          clash = true;
          break;
        }
      }
    }
    if (clash) return 1;
  }
  return 0;
}
