#include "engine/search/condition_checks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/entity_counts.h"
#include "engine/preparation/session_building.h"
#include "engine/search/run_state.h"

namespace {

constexpr int kMaxDays = 7;

// The run of a member from the ring's cell.
struct MemberRun {
  int unit;
  int cellsPerDay;
  int start;
  int length;
  int day;
  int position;
};

MemberRun RunOf(const SessionRecord& s, int cell) {
  MemberRun run{};
  run.unit = TimeUnitCells();
  run.cellsPerDay = CellsPerDay();
  run.start = cell + s.ConnectionOffset * run.unit;
  run.length = std::max(s.Length > run.unit ? int{s.Length} : (s.BlockCount - s.BlockPosition) * run.unit, 0);
  if (run.cellsPerDay > 0 && run.start >= 0) {
    run.day = run.start / run.cellsPerDay;
    run.position = run.start % run.cellsPerDay;
  }
  return run;
}

int Days() { return std::clamp<int>(Model().Parameters.DaysPerWeek, 0, kMaxDays); }


int SubjectWeight(int32_t subjectName) {
  const SubjectNameRecord* name = Model().GetSubjectName(subjectName);
  return name ? name->POND : 0;
}

// The teacher whose day the contiguity and minimum checks look at: the
// override, else the session's own, else the chosen one of a "*" line.
int32_t DayTeacher(const SessionRecord& s) {
  if (s.TeacherOverride <= LastOverrideValue) return s.TeacherOverride;
  if (s.Teacher < ToBeChosen) return s.Teacher;
  return s.Teacher == ToBeChosen ? s.ChosenTeacher : NoEntry;
}

// --- Preferences ---------------------------------------------------------------

// The masks of a session: its line's grid with the line's rules merged in,
// and the grids of its group, teacher and room with their rules written in.
struct SessionMasks {
  const SubjectLineRecord* line = nullptr;
  std::array<char, GridCells> lineMask;
  struct Entity {
    const EntityRecord* record = nullptr;
    const int32_t* occupancy = nullptr;
    std::array<char, GridCells> mask;
  };
  std::array<Entity, 3> entities;

  explicit SessionMasks(const SessionRecord& s) {
    TimetableModel& model = Model();
    line = model.GetSubjectLine(s.Line);
    if (line) {
      std::copy(std::begin(line->CUAD), std::end(line->CUAD), lineMask.begin());
      MergePreferenceCode(lineMask, line->PREF, 0);
    } else {
      lineMask.fill('.');
    }
    const std::pair<EntityTable, int32_t> named[] = {{EntityTable::Groups, EffectiveGroup(s)},
                                                     {EntityTable::Teachers, EffectiveTeacher(s)},
                                                     {EntityTable::Rooms, EffectiveRoom(s)}};
    for (int e = 0; e < 3; ++e) {
      Entity& entity = entities[e];
      entity.record = EntityOf(named[e].first, named[e].second);
      if (!entity.record) continue;
      entity.occupancy = GridOf(named[e].first, named[e].second);
      std::copy(std::begin(entity.record->CUAD), std::end(entity.record->CUAD), entity.mask.begin());
      ExpandPreferenceCode(entity.mask, entity.record->PREF, 1);
    }
  }

  // Whether any mask holds a code matching at the cell.
  template <typename Match>
  bool AnyAt(int cell, Match match) const {
    if (match(lineMask[cell])) return true;
    for (const Entity& entity : entities) {
      if (entity.record && match(entity.mask[cell])) return true;
    }
    return false;
  }

  // Whether a rule of the group, teacher or room is missed at the cell.
  bool RuleMissed(int cell, char level) const {
    for (const Entity& entity : entities) {
      if (entity.record && PreferenceShortfallAt(entity.occupancy, entity.record->PREF, cell, level) > 0) return true;
    }
    return false;
  }
};

// --- Contiguity ------------------------------------------------------------------

// Occupied cells and gaps of a band of a day.
struct BandCount {
  int occupied = 0;
  int first = -1;
  int last = -1;

  void Add(int cell) {
    ++occupied;
    if (first < 0) first = cell;
    last = cell;
  }
  int Gaps() const { return occupied > 0 ? last - first + 1 - occupied : 0; }
};

// The bands of a day between the cuts: band b covers [from(b), from(b + 1)).
struct Bands {
  int count = 1;
  std::array<int, 11> from{};

  explicit Bands(int cellsPerDay) {
    const DayBands& bands = Model().Bands;
    count = std::clamp<int>(bands.Count, 1, 9);
    for (int b = 0; b < count; ++b) from[b] = std::clamp<int>(bands.Boundaries[b], 0, cellsPerDay);
    from[0] = 0;
    from[count] = cellsPerDay;
  }
};

// --- Teacher minimum ---------------------------------------------------------------

struct TeacherMinimumCaches {
  std::vector<int32_t> classTime;  // -1 = not computed
  std::vector<int32_t> shortDays;  // -1 = not computed

  void Reset() {
    classTime.assign(TeacherCapacity, -1);
    shortDays.assign(TeacherCapacity, -1);
  }
};

TeacherMinimumCaches& Caches() {
  static TeacherMinimumCaches caches = [] {
    TeacherMinimumCaches fresh;
    fresh.Reset();
    return fresh;
  }();
  return caches;
}

// Days on which the teacher is available for fewer cells than its minimum.
int ShortDays(const EntityRecord& teacher, int minimumCells) {
  std::array<char, GridCells> mask;
  mask.fill('.');
  MergeCellCodes(mask, teacher.CUAD, 0);
  MergePreferenceCode(mask, teacher.PREF, 0);
  const int cellsPerDay = CellsPerDay();
  int days = 0;
  for (int d = 0; d < Days(); ++d) {
    int prohibited = 0;
    for (int c = d * cellsPerDay; c < (d + 1) * cellsPerDay; ++c) prohibited += mask[c] > 'w' ? 1 : 0;
    if (cellsPerDay - prohibited < minimumCells) ++days;
  }
  return days;
}

}  // namespace

int CheckPreferences(const SessionRecord& s, int cell, int level) {
  const MemberRun run = RunOf(s, cell);
  const SessionMasks masks(s);
  const int first = std::max(run.start, 0);
  const int end = std::min(run.start + run.length, WeekCellCount());
  const GenerationParameters& parameters = CurrentRun().Parameters;

  if (!parameters.ProhibitionsOn || parameters.AdvancedGeneration) {
    for (int c = first; c < end; ++c) {
      if (masks.AnyAt(c, [](char code) { return code == 'z'; })) return 0;
    }
    if (run.start < 0 || run.start >= GridCells) return 1;
    if (masks.RuleMissed(run.start, 'z')) return 0;
    return !masks.line || LinePreferenceShortfallAt(s, masks.line->PREF, run.start, 'z') < 1 ? 1 : 0;
  }

  int result = 1;
  for (int c = first; c < end && result == 1; ++c) {
    if (masks.AnyAt(c, [](char code) { return code == 'o'; })) result = 2;
  }
  const char worst = level != 0 ? 'o' : 'p';  // codes above it fail
  for (int c = first; c < end; ++c) {
    if (masks.AnyAt(c, [worst](char code) { return code > worst && (code == 'p' || code == 'x' || code == 'z'); })) {
      return 0;
    }
  }
  const char ruleLevel = level != 0 ? 'p' : 'x';
  if (first < end && run.start >= 0 && masks.line &&
      LinePreferenceShortfallAt(s, masks.line->PREF, run.start, ruleLevel) > 0) {
    return 0;
  }
  for (int c = first; c < end; ++c) {
    if (masks.RuleMissed(c, ruleLevel)) return 0;
  }
  return result;
}

int CheckContiguity(const SessionRecord& s, int cell, int level) {
  const MemberRun run = RunOf(s, cell);
  if (run.length == 0 || level == 0 || run.cellsPerDay <= 0 || run.start < 0) return 1;
  const int32_t teacher = DayTeacher(s);
  const int32_t* teacherGrid = GridOf(EntityTable::Teachers, teacher);
  const int cellsPerDay = run.cellsPerDay;
  const Bands bands(cellsPerDay);
  const auto taken = [&](int day, int position) { return Occupant(teacherGrid, day * cellsPerDay + position) >= 0; };

  int result = 1;
  // The teacher's day as it is.
  int dayCells = 0;
  int dayGaps = 0;
  for (int b = 0; b < bands.count; ++b) {
    BandCount band;
    for (int p = bands.from[b]; p < bands.from[b + 1]; ++p) {
      if (taken(run.day, p)) band.Add(p);
    }
    dayCells += band.occupied;
    dayGaps += band.Gaps();
  }

  if (dayCells > 0) {
    // The week with the session in it.
    int gapsWith = 0;
    int gapsBefore = 0;
    int weekCells = run.length;
    const int sessionEnd = run.position + run.length;
    for (int d = 0; d < Days(); ++d) {
      for (int b = 0; b < bands.count; ++b) {
        BandCount band;
        const bool holdsSession = d == run.day && run.position >= bands.from[b] && run.position < bands.from[b + 1];
        for (int p = bands.from[b]; p < bands.from[b + 1]; ++p) {
          const bool inSession = d == run.day && p >= run.position && p < sessionEnd;
          if (taken(d, p)) ++weekCells;
          if (inSession || taken(d, p)) band.Add(p);
        }
        // The session would be the teacher's only one in this band of a day
        // the teacher already teaches on.
        if (holdsSession && band.occupied == run.length) return 0;
        gapsWith += band.Gaps();
        if (holdsSession) {
          gapsBefore += dayGaps;
        } else if (d != run.day) {
          gapsBefore += band.Gaps();
        }
      }
    }
    if (level == StrictContiguityLevel && gapsWith > 0) return 0;

    // The gaps, and 4 cells for each level below the start level, must fit
    // in the class time the teacher still has to be given.
    if (teacher < ToBeChosen && teacher >= 0 && teacher < static_cast<int>(TeacherClassHours.size()) &&
        (CurrentRun().Parameters.ContiguityStart - level) * 4 + gapsWith > TeacherClassHours[teacher] - weekCells) {
      result = 0;
    }
    if ((level == 2 && gapsBefore > gapsWith) || (level == 1 && gapsBefore >= gapsWith)) result = 1;
  }

  // A piece of half an hour must complete an hour next to the group's
  // session.
  if (run.length % 2 != 0 && s.Group < ToBeChosen) {
    const int32_t group = s.GroupOverride <= LastOverrideValue ? s.GroupOverride : s.Group;
    const int32_t* groupGrid = GridOf(EntityTable::Groups, group);
    const int dayStart = run.day * cellsPerDay;
    const auto groupTaken = [&](int p) { return Occupant(groupGrid, dayStart + p) >= 0; };
    const int after = run.position + run.length;
    result = 0;
    if (run.position % 2 != 0 && groupTaken(run.position - 1) && !groupTaken(run.position)) {
      result = 1;
    } else if (after % 2 != 0 && after < cellsPerDay && groupTaken(after) && !groupTaken(after - 1)) {
      result = 1;
    }
  }
  return result;
}

void ResetTeacherMinimumCaches() { Caches().Reset(); }

int CheckTeacherMinimum(int teacherIndex, const SessionRecord* s, int cell, int level) {
  if (level == 0) return 1;
  TimetableModel& model = Model();
  const int unit = TimeUnitCells();
  if (cell != -1 && s) cell += s->ConnectionOffset * unit;
  if (s && s->BlockPosition != 0) return 1;

  const int32_t teacher = teacherIndex >= 0 && teacherIndex != NoEntry ? teacherIndex : s ? DayTeacher(*s) : NoEntry;
  const EntityRecord* record = EntityOf(EntityTable::Teachers, teacher);
  const int32_t* grid = GridOf(EntityTable::Teachers, teacher);
  if (!record || !grid) return 1;
  const int cellsPerDay = CellsPerDay();
  if (cellsPerDay <= 0) return 1;
  // MINHDIA and MAXHDIA are hours: two cells each, whatever the time unit.
  const int minimumCells = record->MINHDIA * 2;
  const int maximumCells = record->MAXHDIA * 2;
  const int days = Days();
  const int day = cell >= 0 ? cell / cellsPerDay : -1;

  std::array<int, kMaxDays> dayCells{};
  std::array<int, kMaxDays> daySessions{};
  int weekCells = 0;
  const std::vector<SessionRecord>& sessions = model.Sessions;
  for (int d = 0; d < days; ++d) {
    for (int p = 0; p < cellsPerDay; p += unit) {
      const int held = Occupant(grid, d * cellsPerDay + p);
      if (held < 0 || sessions[held].Type == 'G') continue;
      dayCells[d] += sessions[held].Length;
      ++daySessions[d];
      weekCells += sessions[held].Length;
    }
  }
  if (s && s->Type != 'G' && day >= 0 && day < days) {
    dayCells[day] += s->Length;
    ++daySessions[day];
    weekCells += s->Length;
  }

  if (cell == -1) {
    for (int d = 0; d < days; ++d) {
      if (daySessions[d] >= 2 && dayCells[d] > maximumCells) return 0;
    }
  } else if (day >= 0 && day < days) {
    if (daySessions[day] >= 2 && dayCells[day] > maximumCells) return 0;
    if (dayCells[day] <= minimumCells || daySessions[day] == 0) return 1;
  }

  TeacherMinimumCaches& caches = Caches();
  int32_t& classTime = caches.classTime[teacher];
  if (classTime < 0) classTime = CountTeacherClassHours(teacher);
  int32_t& shortDays = caches.shortDays[teacher];
  if (shortDays < 0) shortDays = ShortDays(*record, minimumCells);

  // The teacher cannot reach the minimum every day anyway.
  if (classTime < days * minimumCells) return 1;
  int open = days - shortDays;
  for (int d = 0; d < days; ++d) open -= dayCells[d] >= minimumCells ? 1 : 0;
  if (open < 1) return 1;
  // What remains to be placed must still give each open day its minimum.
  return (classTime - weekCells) / open < minimumCells ? 0 : 1;
}

int CheckWeighting(const SessionRecord& s, int cell, int level) {
  if (level == 0 || s.Group >= ToBeChosen) return 1;
  const EntityRecord* group = EntityOf(EntityTable::Groups, s.Group);
  if (!group || group->ID == NoEntry) return 1;
  if (s.Group >= static_cast<int>(GroupWeightLevels.size())) return 1;
  const int weightLevel = GroupWeightLevels[s.Group];
  if (weightLevel == 2) return 1;
  const MemberRun run = RunOf(s, cell);
  if (run.cellsPerDay <= 0 || run.start < 0) return 1;
  const int cellsPerDay = run.cellsPerDay;
  const int32_t* grid = GridOf(EntityTable::Groups, s.Group);
  const int dayStart = run.day * cellsPerDay;
  const std::vector<SessionRecord>& sessions = Model().Sessions;

  const int v = SubjectWeight(s.SubjectName);
  int dayWeight = 0;
  int free = 0;
  for (int c = dayStart; c < dayStart + cellsPerDay && c < GridCells; ++c) {
    const int held = Occupant(grid, c);
    if (held >= 0) dayWeight += SubjectWeight(sessions[held].SubjectName);
    if (group->CUAD[c] < 'x') ++free;
  }
  if (weightLevel * free < v * run.length + dayWeight) return 0;

  int t = weightLevel * cellsPerDay / 5;
  if (t == 0) t = cellsPerDay / 2;
  const bool heavy = v > 3;
  const bool light = v < 3;
  const int p = run.position;
  switch (CurrentRun().Parameters.HeavySubjectPlacement) {
    case 'P':
      if ((heavy && p > t) || (light && p < t)) return 0;
      break;
    case 'F':
      if ((heavy && p < cellsPerDay - t) || (light && p > cellsPerDay - t)) return 0;
      break;
    case 'A': {
      const auto clashes = [&](int position) {
        const int held = Occupant(grid, dayStart + position);
        if (held < 0) return false;
        const int u = SubjectWeight(sessions[held].SubjectName);
        return (u > 3 && heavy) || (u < 3 && light);
      };
      if (p > 0 && clashes(p - 1)) return 0;
      if (p < cellsPerDay - 1 && clashes(p + 1)) return 0;
      break;
    }
    default: break;
  }
  return 1;
}
