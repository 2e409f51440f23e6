/*
 * Computes per-entity numbers from the timetable model: an entity's gaps and its use of prohibited
 * and unwanted cells, the usable cells of a grid with an optional preference code, the weekly
 * class time of groups, teachers and rooms, group weighted loads and the hours of "*" lines. Each
 * single-entity function has an all-entities counterpart that walks the subject lines once and
 * then each used connection layout once. Both build on OwnClassTime for time outside a connection
 * and ForEachColumnEntity for the longest unit per column, and they count each connection once per
 * entity. Teacher totals also add the teachers'-subject rows, whose "*" line hours are looked up
 * only when a slot matches.
 */
#include "engine/preparation/entity_counts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/model/text_utilities.h"
#include "engine/preparation/connection_layout.h"

namespace {

// Clamps the stored count to [0, min(capacity, vector size)], so a negative or oversized
// SubjectLineCount never lets a loop index past the stored lines.
int LinesInUse(const TimetableModel& model) {
  return std::clamp<int>(model.SubjectLineCount, 0,
                         std::min<int>(SubjectLineCapacity, static_cast<int>(model.SubjectLines.size())));
}

int DaysInUse() {
  const int perDay = CellsPerDay();
  // With 50 week cells at 10 per day this gives 5; a zero cells-per-day gives 0 days instead of
  // dividing by zero.
  return perDay > 0 ? WeekCellCount() / perDay : 0;
}

// The cells of a session string's lengths, the marks "(", ")" and "."
// left out.
int SessionTotal(std::string_view sessions) {
  int total = 0;
  for (int n = 0;; ++n) {
    const int entry = SessionLengthAt(sessions, n);
    // SessionLengthAt answering 0 ends the string; entries equal to the mark characters are
    // skipped, so lengths 2, "(", 3, ")" total 5.
    if (entry == 0) break;
    if (entry != '(' && entry != ')' && entry != '.') total += entry;
  }
  return total;
}

// The connection whose columns a line's class time counts: its flexible
// one, else its normal one; NoEntry when none.
int32_t CountedConnection(const SubjectLineRecord& line) {
  const int32_t flexible = FlexibleConnectionOf(line);
  return flexible != NoEntry ? flexible : NormalConnectionOf(line);
}

// Class time of a line outside its connection: all of it without one, else
// its sessions that the connection does not hold.
int OwnClassTime(const SubjectLineRecord& line) {
  if (CountedConnection(line) == NoEntry) return HoursTextToHalfHours(FieldText(line.NHORAS));
  // Clamped at 0 so a connection holding more than the line's sessions never subtracts; sessions
  // 2,2,2 with connection sessions 2 give 4.
  return std::max(0, SessionTotal(FieldText(line.SESI)) - SessionTotal(FieldText(line.SESICON)));
}

// Calls visit(entity, longest) for every column of the connection's layout
// and every entity (the line field) taught in it, with the longest unit of
// the entity's lines in that column.
template <typename Visit>
void ForEachColumnEntity(int connection, int32_t SubjectLineRecord::*field, Visit&& visit) {
  TimetableModel& model = Model();
  const ConnectionRecord& record = model.Connections[connection];
  // Pairs of (entity, longest unit) for the current column, cleared per column so each column
  // reports its own entities; found by linear search.
  std::vector<std::pair<int32_t, int>> longest;
  for (int k = 0; k < record.Columns; ++k) {
    longest.clear();
    for (int r = 0; r < record.Rows; ++r) {
      const ConnectionCell* cell = model.GetConnectionCell(connection, r, k);
      // Only member rows 0..Rows-1 are read; empty cells and cells without a real line are
      // skipped.
      if (!cell || !IsRealLine(cell->Line)) continue;
      const SubjectLineRecord* member = model.GetSubjectLine(cell->Line);
      if (!member) continue;
      const int32_t entity = member->*field;
      const auto at = std::find_if(longest.begin(), longest.end(), [&](const auto& e) { return e.first == entity; });
      if (at == longest.end()) {
        longest.emplace_back(entity, cell->Length);
      } else {
        // An entity with units of 2 and 3 in one column counts 3, not 5, since the column lasts as
        // long as its longest unit.
        at->second = std::max<int>(at->second, cell->Length);
      }
    }
    for (const auto& [entity, length] : longest) visit(entity, length);
  }
}

// Class time of the lines whose index field names the entity.
int ClassHoursOfLines(int32_t SubjectLineRecord::*field, int entity) {
  TimetableModel& model = Model();
  const int lines = LinesInUse(model);
  // Indexed by connection so that several of the entity's lines sharing one connection add its
  // columns only once.
  std::vector<bool> counted(ConnectionCapacity, false);
  int total = 0;
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (line.*field != entity) continue;
    total += OwnClassTime(line);
    const int32_t connection = CountedConnection(line);
    if (connection == NoEntry || counted[connection]) continue;
    counted[connection] = true;
    ForEachColumnEntity(connection, field, [&](int32_t taught, int length) {
      if (taught == entity) total += length;
    });
  }
  return total;
}

// The same for every entity below hours.size() in one pass over the lines
// and the layouts.
void ClassHoursOfAllLines(int32_t SubjectLineRecord::*field, std::span<int32_t> hours) {
  TimetableModel& model = Model();
  std::fill(hours.begin(), hours.end(), 0);
  const int entities = static_cast<int>(hours.size());
  // Packs entity into the high 32 bits and connection into the low ones, e.g. (3, 7) gives 3<<32 |
  // 7; the uint32_t casts keep a negative value from spilling into the other half.
  const auto key = [](int32_t entity, int32_t connection) { return uint64_t(uint32_t(entity)) << 32 | uint32_t(connection); };
  std::unordered_set<uint64_t> counted;
  std::vector<bool> used(ConnectionCapacity, false);
  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    const int32_t entity = line.*field;
    // Entities outside the span, including negative indices, contribute nothing.
    if (entity < 0 || entity >= entities) continue;
    hours[entity] += OwnClassTime(line);
    if (const int32_t connection = CountedConnection(line); connection != NoEntry) {
      counted.insert(key(entity, connection));
      used[connection] = true;
    }
  }
  // Each used layout is walked once for all entities, and a column's longest unit is credited only
  // to entities that have a line counting that connection.
  for (int c = 0; c < ConnectionCapacity; ++c) {
    if (!used[c]) continue;
    ForEachColumnEntity(c, field, [&](int32_t entity, int length) {
      if (entity >= 0 && entity < entities && counted.contains(key(entity, c))) hours[entity] += length;
    });
  }
}

// What the teachers'-subject rows assign to each teacher: the hours of the
// row's "*" line times the groups of each slot that names the teacher.
template <typename Add>
void ForEachAssignedTeacherSlot(Add&& add) {
  TimetableModel& model = Model();
  const int rows = std::clamp<int>(model.TeacherSubjectCount, 0,
                                   std::min<int>(TeacherSubjectCapacity, static_cast<int>(model.TeacherSubjects.size())));
  for (int j = 0; j < rows; ++j) {
    const TeacherSubjectRecord& row = model.TeacherSubjects[j];
    // -1 marks the row's "*" hours as not yet looked up; the lambda fetches them at most once per
    // row and only when a caller invokes it.
    int hours = -1;
    for (int slot = 0; slot < 10; ++slot) {
      // A slot whose teacher field starts with a zero byte is empty; each row has 10 slots.
      if (row.PR[slot][0] == 0) continue;
      const auto lineHours = [&] {
        if (hours < 0) hours = WildcardLineHours(FieldText(row.ASIG), FieldText(row.NIVEL), FieldText(row.CURSO));
        return hours;
      };
      add(FieldText(row.PR[slot]), lineHours, row.NGR[slot]);
    }
  }
}

// The subject weight of a line for the weighted load; none without a subject.
const SubjectNameRecord* WeightedSubject(const SubjectLineRecord& line) {
  TimetableModel& model = Model();
  // A subject index at or past SubjectNameCount gives nullptr, which leaves the line out of the
  // weighted load.
  return line.SubjectNameIndex < model.SubjectNameCount ? model.GetSubjectName(line.SubjectNameIndex) : nullptr;
}

}  // namespace

void CountEntityGaps(EntityTable table, int index, int& gaps, int& prohibitedUsed, int& unwantedUsed) {
  // Outputs are zeroed first, so a missing entity or occupancy answers all zeros.
  gaps = prohibitedUsed = unwantedUsed = 0;
  TimetableModel& model = Model();
  const EntityRecord* entity = model.GetEntity(table, index);
  const int32_t* occupancy = model.Occupancy(table, index);
  if (!entity || !occupancy) return;

  std::array<char, GridCells> grid;
  // Cells past the week stay ".", so the preference expansion never reads stale bytes there.
  grid.fill('.');
  const int weekCells = WeekCellCount();
  std::copy_n(entity->CUAD, weekCells, grid.begin());
  ExpandPreferenceCode(grid, ConstPreferenceCodeRef(entity->PREF), 1);

  const int perDay = CellsPerDay();
  const auto isCut = [&](int boundary) {
    for (int32_t cut : model.Parameters.Cuts) {
      // A cut is compared doubled against a cell boundary: cut 3 splits the day before cell 6;
      // non-positive cuts are ignored.
      if (cut > 0 && 2 * cut == boundary) return true;
    }
    return false;
  };
  for (int day = 0; day < DaysInUse(); ++day) {
    int first = perDay + 1;
    int last = -1;
    int used = 0;
    for (int c = 0; c < perDay; ++c) {
      // Restarting the span at day start and at each cut keeps gaps within one band.
      if (c == 0 || isCut(c)) {
        first = perDay + 1;
        last = -1;
        used = 0;
      }
      const int cell = day * perDay + c;
      if (occupancy[cell] != FreeCell) {
        ++used;
        first = std::min(first, c);
        last = std::max(last, c);
        const unsigned char code = static_cast<unsigned char>(grid[cell]);
        // Codes are compared by byte value: above "w" counts as prohibited, above "o" as unwanted,
        // so a prohibited cell counts in both totals.
        if (code > 'w') ++prohibitedUsed;
        if (code > 'o') ++unwantedUsed;
      }
      // At a band's last cell: occupied cells 1 and 4 with 2 used give 4 - 1 + 1 - 2 = 2 gaps; an
      // empty band (last < 0) adds nothing.
      if ((isCut(c + 1) || c == perDay - 1) && last >= 0) gaps += last - first + 1 - used;
    }
  }
}

int CountUsableCells(ConstCellGridRef grid) {
  int count = 0;
  const int weekCells = WeekCellCount();
  for (int c = 0; c < weekCells; ++c) {
    const char code = grid[c];
    if (code == '.' || code == 'p' || code == 'o' || code == 'a' || code == 'd') {
      ++count;
    } else if (code >= '1' && code <= '9') {
      // A digit adds its value, so "3" counts 3 usable cells.
      count += code - '0';
    }
  }
  return count;
}

int CountUsableCells(ConstCellGridRef grid, ConstPreferenceCodeRef code) {
  std::array<char, GridCells> merged;
  // Cells past the week stay "." before the preference items are merged in.
  merged.fill('.');
  const int weekCells = WeekCellCount();
  std::copy_n(grid.begin(), weekCells, merged.begin());
  MergePreferenceCode(merged, code, 0);
  int count = CountUsableCells(merged);

  // A number-of-days item keeps its range free on that many days.
  const int perDay = CellsPerDay();
  const int days = DaysInUse();
  for (int item = 0; item < PreferenceItemCount; ++item) {
    if (!IsNumberOfDaysItem(code, item)) continue;
    const char day = code[4 * item];
    // The item's range ends are digit bytes; clamping keeps them inside the day and makes "to" at
    // least "from", so a reversed range takes nothing.
    const int from = std::clamp(code[4 * item + 2] - '0', 0, perDay);
    const int to = std::clamp(code[4 * item + 3] - '0', from, perDay);
    // A range 2..5 held free on 2 days takes 3 x 2 = 6 cells; the day count is capped at the days
    // in use.
    int taken = (to - from) * std::min(day - '0', days);
    count -= taken;
    // The prohibited cells of the range were never counted.
    for (int d = 0; d < days && taken > 0; ++d) {
      for (int c = from; c < to && taken > 0; ++c) {
        const char cellCode = merged[d * perDay + c];
        if (cellCode == 'x' || cellCode == 'z') {
          ++count;
          --taken;
        }
      }
    }
  }
  return count;
}

int CountClassHours(int kind, int index) {
  switch (kind) {
    case 1: return CountGroupClassHours(index);
    case 2: return CountTeacherClassHours(index);
    case 3: return CountRoomClassHours(index);
    default: return 0;
  }
}

int CountGroupClassHours(int group) { return ClassHoursOfLines(&SubjectLineRecord::GroupIndex, group); }

int CountRoomClassHours(int room) { return ClassHoursOfLines(&SubjectLineRecord::RoomIndex, room); }

int CountTeacherClassHours(int teacher) {
  int total = ClassHoursOfLines(&SubjectLineRecord::TeacherIndex, teacher);
  const EntityRecord* record = Model().GetEntity(EntityTable::Teachers, teacher);
  // A teacher without an abbreviation gets only its line time, since no slot can name it.
  if (!record || record->ABREV[0] == 0) return total;
  const std::string_view abbrev = FieldText(record->ABREV);
  ForEachAssignedTeacherSlot([&](std::string_view named, auto lineHours, int groups) {
    // A "*" line of 4 cells and a slot of 2 groups adds 8.
    if (named == abbrev) total += lineHours() * groups;
  });
  return total;
}

void CountClassHoursOfAll(int kind, std::span<int32_t> hours) {
  switch (kind) {
    case 1: ClassHoursOfAllLines(&SubjectLineRecord::GroupIndex, hours); return;
    case 3: ClassHoursOfAllLines(&SubjectLineRecord::RoomIndex, hours); return;
    // Teachers leave the switch to add the slot hours after their line time; unknown kinds answer
    // all zeros.
    case 2: break;
    default: std::fill(hours.begin(), hours.end(), 0); return;
  }
  ClassHoursOfAllLines(&SubjectLineRecord::TeacherIndex, hours);
  TimetableModel& model = Model();
  // Maps each abbreviation to every teacher index holding it, so teachers sharing an abbreviation
  // each receive the slot hours.
  std::unordered_map<std::string_view, std::vector<int>> teachersByAbbrev;
  for (int t = 0; t < static_cast<int>(hours.size()); ++t) {
    const EntityRecord* record = model.GetEntity(EntityTable::Teachers, t);
    if (record && record->ABREV[0] != 0) teachersByAbbrev[FieldText(record->ABREV)].push_back(t);
  }
  ForEachAssignedTeacherSlot([&](std::string_view named, auto lineHours, int groups) {
    const auto teachers = teachersByAbbrev.find(named);
    if (teachers == teachersByAbbrev.end()) return;
    for (int t : teachers->second) hours[t] += lineHours() * groups;
  });
}

int GroupWeightedLoad(int group, int divisor) {
  // Checked before any division; a non-positive divisor gives load 1.
  if (divisor <= 0) return 1;
  TimetableModel& model = Model();
  const int lines = LinesInUse(model);
  std::vector<bool> counted(ConnectionCapacity, false);
  long long sum = 0;
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (line.GroupIndex != group) continue;
    const SubjectNameRecord* name = WeightedSubject(line);
    if (!name) continue;
    // Only the normal connection dedupes here, unlike class time, which prefers the flexible one;
    // the first of the group's lines in a connection counts and later ones are skipped.
    const int32_t connection = NormalConnectionOf(line);
    if (connection != NoEntry) {
      if (counted[connection]) continue;
      counted[connection] = true;
    }
    sum += static_cast<long long>(name->POND) * HoursTextToHalfHours(FieldText(line.NHORAS));
  }
  // The +1 follows integer division: sum 25 with divisor 10 gives 3, and an empty sum gives 1.
  return static_cast<int>(sum / divisor) + 1;
}

void GroupWeightedLoads(std::span<const int32_t> divisors, std::span<int32_t> loads) {
  TimetableModel& model = Model();
  const int groups = static_cast<int>(std::min(divisors.size(), loads.size()));
  std::vector<long long> sums(groups, 0);
  std::unordered_set<uint64_t> counted;
  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    const int32_t group = line.GroupIndex;
    if (group < 0 || group >= groups) continue;
    const SubjectNameRecord* name = WeightedSubject(line);
    if (!name) continue;
    const int32_t connection = NormalConnectionOf(line);
    // insert answering false means this group already counted the connection, so the line is
    // skipped.
    if (connection != NoEntry && !counted.insert(uint64_t(uint32_t(group)) << 32 | uint32_t(connection)).second) continue;
    sums[group] += static_cast<long long>(name->POND) * HoursTextToHalfHours(FieldText(line.NHORAS));
  }
  // Each group's own divisor applies; a non-positive one gives 1.
  for (int g = 0; g < groups; ++g) loads[g] = divisors[g] <= 0 ? 1 : static_cast<int>(sums[g] / divisors[g]) + 1;
}

int WildcardLineHours(std::string_view subject, std::string_view level, std::string_view course) {
  TimetableModel& model = Model();
  // The "*" lines of the subject, in line order.
  std::vector<const SubjectLineRecord*> wildcards;
  const int lines = LinesInUse(model);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (FieldText(line.PROF) == "*" && FieldText(line.ASIG) == subject) wildcards.push_back(&line);
  }
  // Without "*" lines for the subject the group scan is skipped.
  if (wildcards.empty()) return 0;
  const int groups = std::clamp<int>(model.GroupCount, 0, std::min<int>(GroupCapacity, static_cast<int>(model.Groups.size())));
  for (int g = 0; g < groups; ++g) {
    const EntityRecord& group = model.Groups[g];
    if (FieldText(group.NIVEL) != level || FieldText(group.CURSO) != course) continue;
    for (const SubjectLineRecord* line : wildcards) {
      // Lines are matched by group abbreviation; the first group in index order with the level and
      // course that has a matching line decides, then line order within it.
      if (FieldText(line->GRUP) == FieldText(group.ABREV)) return HoursTextToHalfHours(FieldText(line->NHORAS));
    }
  }
  return 0;
}
