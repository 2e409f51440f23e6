#include "engine/preparation/week_structure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "engine/model/cell_codes.h"
#include "engine/model/model_records.h"
#include "engine/model/session_rings.h"
#include "engine/model/session_splitting.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/session_regeneration.h"

namespace {

// The week as the parameters give it, kept within 1..7 days and 1..20 hours
// so that a cell index can always be taken apart.
struct WeekSize {
  int days;
  int hours;
  int CellsPerDay() const { return 2 * hours; }
  int Cells() const { return days * CellsPerDay(); }
};

WeekSize CurrentWeek() {
  const GeneralParameters& p = Model().Parameters;
  return WeekSize{std::clamp<int>(p.DaysPerWeek, 1, MaxDaysPerWeek), std::clamp<int>(p.HoursPerDay, 1, MaxHoursPerDay)};
}

// Where an old day or half-hour of the day goes; -1 when it is deleted.
using PositionMap = std::function<int(int)>;

int Same(int position) { return position; }

// --- Preference codes ------------------------------------------------------------

struct PreferenceItem {
  char day;
  char kind;
  char from;
  char to;
  bool removed;
};

bool IsCellCodeKind(char c) {
  return c == '.' || c == 'p' || c == 'x' || c == 'z' || c == 'o' || c == 'a' || c == 'd' || (c >= '1' && c <= '9');
}

bool IsPairKind(char c) { return c == 'I' || c == 'i'; }

// Range items and both halves of a paired item hold half-hours of the day in
// `from` and `to`; band items hold a number of bands and alternation nothing.
bool HasHourRange(const PreferenceItem& item) {
  const int from = item.from - '0';
  const int to = item.to - '0';
  return item.day != 'T' && (IsCellCodeKind(item.kind) || IsPairKind(item.kind)) && from >= 0 &&
         from <= 2 * MaxHoursPerDay && to >= 0 && to <= 2 * MaxHoursPerDay;
}

// The day an item names, -1 for every day, a number of days or alternation.
// Band and paired items of older data sets name a day by its index digit.
int NamedDay(const PreferenceItem& item) {
  if (item.day >= 'A' && item.day <= 'G') return item.day - 'A';
  if (item.day >= '1' && item.day <= '9' && (item.kind == 'B' || IsPairKind(item.kind))) return item.day - '0';
  return -1;
}

// Applies `change` to every item of the code; an item it answers false for
// is removed, and a paired item goes with its partner. The items left keep
// their places unless one was removed; then they close up.
void RelayPreferenceCode(char (&code)[PreferenceCodeSize], const std::function<bool(PreferenceItem&)>& change) {
  std::array<PreferenceItem, PreferenceItemCount> items;
  bool anyRemoved = false;
  for (int k = 0; k < PreferenceItemCount; ++k) {
    PreferenceItem& item = items[k];
    item = PreferenceItem{code[4 * k], code[4 * k + 1], code[4 * k + 2], code[4 * k + 3], false};
    if (item.day == '\0') continue;
    item.removed = !change(item);
    anyRemoved = anyRemoved || item.removed;
  }
  for (int k = 0; k + 1 < PreferenceItemCount; ++k) {
    if (items[k].kind == 'I' && items[k + 1].kind == 'i' && (items[k].removed || items[k + 1].removed)) {
      items[k].removed = items[k + 1].removed = true;
    }
  }
  int at = 0;
  for (int k = 0; k < PreferenceItemCount; ++k) {
    const PreferenceItem& item = items[k];
    if (anyRemoved && (item.removed || item.day == '\0')) continue;
    const int slot = anyRemoved ? at++ : k;
    code[4 * slot] = item.day;
    code[4 * slot + 1] = item.kind;
    code[4 * slot + 2] = item.from;
    code[4 * slot + 3] = item.to;
  }
  if (anyRemoved) std::fill(code + 4 * at, code + PreferenceCodeSize, '\0');
}

// Every preference code of groups, teachers, rooms and subject lines.
void RelayPreferenceCodes(const std::function<bool(PreferenceItem&)>& change) {
  TimetableModel& model = Model();
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
    std::vector<EntityRecord>& records = model.Table(table);
    const int count = std::clamp<int>(model.Count(table), 0, static_cast<int>(records.size()));
    for (int i = 0; i < count; ++i) RelayPreferenceCode(records[i].PREF, change);
  }
  const int lines =
      std::clamp<int>(model.SubjectLineCount, 0, std::min<int>(SubjectLineCapacity, model.SubjectLines.size()));
  for (int i = 0; i < lines; ++i) RelayPreferenceCode(model.SubjectLines[i].PREF, change);
}

char HalfHourChar(int value) { return static_cast<char>('0' + value); }

// A new hour at half-hour c: ranges from it on move; one that runs across it
// takes it in.
bool InsertHourInItem(PreferenceItem& item, int c) {
  if (!HasHourRange(item)) return true;
  int from = item.from - '0';
  int to = item.to - '0';
  if (from >= c) {
    from += 2;
    to += 2;
  } else if (to > c) {
    to += 2;
  }
  item.from = HalfHourChar(from);
  item.to = HalfHourChar(to);
  return true;
}

// The hour of half-hours c and c + 1 goes: a range bound inside it falls on
// c, bounds after it move back; a range left empty goes.
bool DeleteHourFromItem(PreferenceItem& item, int c) {
  if (!HasHourRange(item)) return true;
  const auto bound = [c](int b) { return b <= c ? b : b <= c + 2 ? c : b - 2; };
  const int from = item.from - '0';
  const int to = item.to - '0';
  const int newFrom = bound(from);
  const int newTo = bound(to);
  item.from = HalfHourChar(newFrom);
  item.to = HalfHourChar(newTo);
  return !(from < to && newFrom >= newTo);
}

bool MoveItemDay(PreferenceItem& item, int oldDays, const PositionMap& dayMap) {
  const int day = NamedDay(item);
  if (day < 0 || day >= oldDays) return true;
  const int moved = dayMap(day);
  if (moved < 0) return false;
  if (moved != day) item.day = static_cast<char>('A' + moved);
  return true;
}

// --- Cuts ------------------------------------------------------------------------

void InsertHourInCuts(int hour) {
  for (int32_t& cut : Model().Parameters.Cuts) {
    if (cut > 0 && cut >= hour) cut = std::min(cut + 1, MaxHoursPerDay);
  }
}

// A break after a later hour moves with it; one right before the deleted
// hour stays. A break that ends up at the start of the day, or beside
// another, is dropped, and the cuts are filled from the left again.
void DeleteHourFromCuts(int hour) {
  int32_t (&cuts)[6] = Model().Parameters.Cuts;
  std::array<int32_t, 6> kept{};
  int count = 0;
  for (int32_t cut : cuts) {
    if (cut > hour) --cut;
    if (cut <= 0 || std::find(kept.begin(), kept.begin() + count, cut) != kept.begin() + count) continue;
    kept[count++] = cut;
  }
  std::copy(kept.begin(), kept.end(), cuts);
}

// --- Re-laying the cells ------------------------------------------------------------

class WeekRelayer {
 public:
  WeekRelayer(WeekSize to, PositionMap dayMap, PositionMap halfHourMap)
      : from_(CurrentWeek()), to_(to), dayMap_(std::move(dayMap)), halfHourMap_(std::move(halfHourMap)) {}

  // The new index of an old cell; -1 when the cell is gone.
  int Cell(int old) const {
    if (old < 0 || old >= from_.Cells()) return -1;
    const int day = dayMap_(old / from_.CellsPerDay());
    const int halfHour = halfHourMap_(old % from_.CellsPerDay());
    if (day < 0 || halfHour < 0 || day >= to_.days || halfHour >= to_.CellsPerDay()) return -1;
    return day * to_.CellsPerDay() + halfHour;
  }

  // The new first cell of the cells a session of `length` writes from `old`
  // on its day; -1 when one of them is gone or they no longer follow each
  // other.
  int Run(int old, int length) const {
    const int first = Cell(old);
    if (first < 0) return -1;
    const int inDay = old % from_.CellsPerDay();
    for (int k = 1; k < length && inDay + k < from_.CellsPerDay(); ++k) {
      if (Cell(old + k) != first + k) return -1;
    }
    return first;
  }

  void Apply() {
    TimetableModel& model = Model();
    RelayGrids();
    RelaySessions();
    RelayLayoutCells();
    RelayFreeTexts();
    model.Parameters.DaysPerWeek = to_.days;
    model.Parameters.HoursPerDay = to_.hours;
    model.UpdateDayBands();
    ResizeLayouts();
    RebuildOccupancy();
    // The layouts and the data checks must see the new week.
    model.KeysPending = true;
  }

 private:
  void RelayGrid(char (&grid)[GridCells]) const {
    std::array<char, GridCells> old;
    std::copy(std::begin(grid), std::end(grid), old.begin());
    std::fill(std::begin(grid), std::end(grid), '.');
    for (int c = 0; c < from_.Cells(); ++c) {
      if (const int moved = Cell(c); moved >= 0) grid[moved] = old[c];
    }
  }

  void RelayGrids() const {
    TimetableModel& model = Model();
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      std::vector<EntityRecord>& records = model.Table(table);
      const int count = std::clamp<int>(model.Count(table), 0, static_cast<int>(records.size()));
      for (int i = 0; i < count; ++i) RelayGrid(records[i].CUAD);
    }
    // The lines' own grids name cells too; they move with the entities'.
    const int lines =
        std::clamp<int>(model.SubjectLineCount, 0, std::min<int>(SubjectLineCapacity, model.SubjectLines.size()));
    for (int i = 0; i < lines; ++i) RelayGrid(model.SubjectLines[i].CUAD);
  }

  // Every placed ring moves as a whole: it keeps its place only when each of
  // its placed units finds its cells and they still stand where the ring's
  // start puts them. The occupancy is rebuilt afterwards from the sessions.
  void RelaySessions() const {
    TimetableModel& model = Model();
    const int last = LastReadableSession();
    const int unit = TimeUnitCells();
    std::vector<int32_t> moved(std::max(last + 1, 0), NotPlaced);
    std::vector<uint8_t> seen(std::max(last + 1, 0), 0);
    std::vector<int> lostRings;
    std::vector<int> members;
    for (int i = 0; i <= last; ++i) {
      if (seen[i]) continue;
      members.clear();
      WalkRing(i, [&](int index) {
        seen[index] = 1;
        members.push_back(index);
        return true;
      });
      bool placed = false;
      bool lost = false;
      int start = 0;
      for (int m : members) {
        const SessionRecord& s = model.Sessions[m];
        if (!IsRealSession(s) || s.PlacedCell < 0) continue;
        const int cell = Run(s.PlacedCell, std::max<int>(s.Length, 1));
        const int ringStart = cell - (s.ConnectionOffset + s.BlockPosition) * unit;
        if (cell < 0 || (placed && ringStart != start)) lost = true;
        placed = true;
        start = ringStart;
        moved[m] = cell;
      }
      if (placed && lost) lostRings.push_back(i);
    }

    std::fill(model.GroupOccupancy.begin(), model.GroupOccupancy.end(), FreeCell);
    std::fill(model.TeacherOccupancy.begin(), model.TeacherOccupancy.end(), FreeCell);
    std::fill(model.RoomOccupancy.begin(), model.RoomOccupancy.end(), FreeCell);
    for (int ring : lostRings) RemoveRing(ring);
    for (int i = 0; i <= last; ++i) {
      SessionRecord& s = model.Sessions[i];
      if (!IsRealSession(s) || s.PlacedCell < 0) continue;
      if (s.PlacedCell != moved[i]) model.DataModified = true;
      s.PlacedCell = moved[i];
    }
  }

  // The placed cells the connection panels keep in the layouts.
  void RelayLayoutCells() const {
    for (ConnectionArrays& arrays : Model().ConnectionLists) {
      for (ConnectionCell& cell : arrays.LayoutCells) {
        if (IsRealLine(cell.Line) && cell.PlacedCell >= 0) cell.PlacedCell = Cell(cell.PlacedCell);
      }
    }
  }

  // Every slot, not only as many as are in use: texts stand in any slot.
  void RelayFreeTexts() const {
    for (FreeTextRecord& text : Model().FreeTexts) {
      if (text.Cell < 0) continue;
      const int moved = Cell(text.Cell);
      text.Cell = static_cast<int16_t>(moved >= 0 ? moved : FreeCell);
    }
  }

  // A layout has one column per time unit of the week. It takes the new
  // number when its units still fit, so that the next key resolution finds
  // it the size it builds and keeps its arrangement; one that no longer fits
  // is left to be built afresh.
  void ResizeLayouts() const {
    TimetableModel& model = Model();
    const GeneralParameters& p = model.Parameters;
    const int columns = std::clamp(p.DaysPerWeek * p.HoursPerDay * (p.HalfHourMode ? 2 : 1), 1, GridCells);
    for (std::size_t n = 0; n < model.Connections.size() && n < model.ConnectionLists.size(); ++n) {
      ConnectionRecord& record = model.Connections[n];
      std::vector<ConnectionCell>& cells = model.ConnectionLists[n].LayoutCells;
      if (record.Rows <= 0 || record.Columns <= 0 || record.Columns == columns) continue;
      const std::size_t rows = std::size_t(record.Rows) + 1;
      if (cells.size() < rows * std::size_t(record.Columns)) continue;
      int used = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        for (int k = 0; k < record.Columns; ++k) {
          const ConnectionCell& cell = cells[r * std::size_t(record.Columns) + std::size_t(k)];
          if (IsRealLine(cell.Line) || cell.Length != NoByte) used = std::max(used, k + 1);
        }
      }
      if (used > columns) continue;
      ConnectionCell empty;
      InitConnectionCell(empty);
      std::vector<ConnectionCell> resized(rows * std::size_t(columns) + 1, empty);
      const int kept = std::min(record.Columns, columns);
      for (std::size_t r = 0; r < rows; ++r) {
        std::copy_n(cells.begin() + std::ptrdiff_t(r * std::size_t(record.Columns)), kept,
                    resized.begin() + std::ptrdiff_t(r * std::size_t(columns)));
      }
      cells = std::move(resized);
      record.Columns = columns;
    }
  }

  WeekSize from_;
  WeekSize to_;
  PositionMap dayMap_;
  PositionMap halfHourMap_;
};

// A placed ring with units on both sides of half-hour c of its day is cut by
// an hour inserted there: it is split into single units, each of which then
// moves on its own side. A ring that cannot be split stays whole and is taken
// out when the cells are re-laid. A unit's side is taken from the day of its
// ring's start, so a ring that runs past the end of its day is not cut.
void SplitRingsCutAt(int c) {
  TimetableModel& model = Model();
  const int perDay = CurrentWeek().CellsPerDay();
  const int last = LastReadableSession();
  std::vector<uint8_t> seen(std::max(last + 1, 0), 0);
  for (int i = 0; i <= last; ++i) {
    if (seen[i]) continue;
    bool before = false;
    bool after = false;
    int anchor = -1;
    int dayStart = 0;
    WalkRing(i, [&](int index) {
      seen[index] = 1;
      const SessionRecord& s = model.Sessions[index];
      if (!IsRealSession(s) || s.PlacedCell < 0) return true;
      if (anchor < 0) {
        anchor = index;
        dayStart = std::max(RingCell(s), 0) / perDay * perDay;
      }
      (s.PlacedCell - dayStart < c ? before : after) = true;
      return true;
    });
    if (before && after) (void)DisaggregateSession(anchor);
  }
}

// The end of every week change: the session table is built again from the
// data, carrying the re-laid placements over. When it cannot be built the
// user is told and the re-laid timetable stays as it is.
void RegenerateAfterChange() {
  if (Model().SolutionPresent) (void)RegenerateSessions();
}

}  // namespace

int InsertarHora(int position) {
  const WeekSize week = CurrentWeek();
  if (Model().Parameters.HoursPerDay >= MaxHoursPerDay || position < 0 || position > week.hours) return 0;
  const int c = 2 * position;
  SplitRingsCutAt(c);
  RelayPreferenceCodes([c](PreferenceItem& item) { return InsertHourInItem(item, c); });
  InsertHourInCuts(position);
  WeekRelayer(WeekSize{week.days, week.hours + 1}, Same, [c](int s) { return s < c ? s : s + 2; }).Apply();
  RegenerateAfterChange();
  return 1;
}

int EliminarHora(int hour) {
  const WeekSize week = CurrentWeek();
  if (week.hours <= 1 || hour < 0 || hour >= week.hours) return 0;
  const int c = 2 * hour;
  RelayPreferenceCodes([c](PreferenceItem& item) { return DeleteHourFromItem(item, c); });
  DeleteHourFromCuts(hour);
  WeekRelayer(WeekSize{week.days, week.hours - 1}, Same, [c](int s) { return s < c ? s : s < c + 2 ? -1 : s - 2; })
      .Apply();
  RegenerateAfterChange();
  return 1;
}

int InsertarDia(int position) {
  const WeekSize week = CurrentWeek();
  if (Model().Parameters.DaysPerWeek >= MaxDaysPerWeek || position < 0 || position > week.days) return 0;
  const PositionMap dayMap = [position](int d) { return d < position ? d : d + 1; };
  RelayPreferenceCodes([&](PreferenceItem& item) { return MoveItemDay(item, week.days, dayMap); });
  WeekRelayer(WeekSize{week.days + 1, week.hours}, dayMap, Same).Apply();
  RegenerateAfterChange();
  return 1;
}

int EliminarDia(int day) {
  const WeekSize week = CurrentWeek();
  if (week.days <= 1 || day < 0 || day >= week.days) return 0;
  const PositionMap dayMap = [day](int d) { return d < day ? d : d == day ? -1 : d - 1; };
  RelayPreferenceCodes([&](PreferenceItem& item) { return MoveItemDay(item, week.days, dayMap); });
  WeekRelayer(WeekSize{week.days - 1, week.hours}, dayMap, Same).Apply();
  RegenerateAfterChange();
  return 1;
}

std::vector<int> SessionsOutsideWeek(int days, int hours) {
  const TimetableModel& model = Model();
  const int perDay = CurrentWeek().CellsPerDay();
  std::vector<int> outside;
  for (int i = 0; i <= LastReadableSession(); ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s) || s.PlacedCell < 0) continue;
    const int day = s.PlacedCell / perDay;
    const int halfHour = s.PlacedCell % perDay;
    if (day >= days || halfHour + std::max<int>(s.Length, 1) > 2 * hours) outside.push_back(i);
  }
  return outside;
}

int Redimensiona(int days, int hours) {
  if (days < 1 || days > MaxDaysPerWeek || hours < 1 || hours > MaxHoursPerDay) return 0;
  WeekRelayer(WeekSize{days, hours}, Same, Same).Apply();
  return 1;
}
