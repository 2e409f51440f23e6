#include "engine/search/condition_checks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/memo_slots.h"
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
  run.length = std::max(RunLength(s), 0);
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

// The codes the preference check looks for, one bit per cell of the week
// for each; a run's cells are then a mask over a word or two.
enum CodeKind { CodeO, CodeP, CodeX, CodeZ, CodeKinds };
constexpr int kWeekWords = (GridCells + 63) / 64;
using CellBits = std::array<uint64_t, kWeekWords>;

// The masks the preference check reads, derived from fixed records only:
// a line's grid with its rules merged in, an entity's grid with its rules
// written in, and whether a code holds rules that a grid cannot show.
// Within a memo scope each is worked out once.
struct PreferenceMask {
  std::array<CellBits, CodeKinds> codes{};
  bool rules = false;

  void Read(const std::array<char, GridCells>& cells) {
    for (CellBits& bits : codes) bits.fill(0);
    for (int c = 0; c < GridCells; ++c) {
      const char code = cells[c];
      const int kind = code == 'o' ? CodeO : code == 'p' ? CodeP : code == 'x' ? CodeX : code == 'z' ? CodeZ : -1;
      if (kind >= 0) codes[kind][c / 64] |= uint64_t{1} << (c % 64);
    }
  }
};

class PreferenceMaskMemo {
 public:
  // The mask of the line (index `line`), or of the entity; `scratch` holds
  // it when no memo is in force.
  const PreferenceMask& Line(int32_t line, const SubjectLineRecord& record, PreferenceMask& scratch) {
    return lines_.Get(
        line,
        [&](PreferenceMask& mask) {
          std::array<char, GridCells> cells;
          std::copy(std::begin(record.CUAD), std::end(record.CUAD), cells.begin());
          MergePreferenceCode(cells, record.PREF, 0);
          mask.Read(cells);
          mask.rules = HasShortfallItems(record.PREF);
        },
        scratch);
  }
  const PreferenceMask& Entity(EntityTable table, int32_t index, const EntityRecord& record, PreferenceMask& scratch) {
    return entities_[static_cast<int>(table)].Get(
        index,
        [&](PreferenceMask& mask) {
          std::array<char, GridCells> cells;
          std::copy(std::begin(record.CUAD), std::end(record.CUAD), cells.begin());
          ExpandPreferenceCode(cells, record.PREF, 1);
          mask.Read(cells);
          mask.rules = HasShortfallItems(record.PREF);
        },
        scratch);
  }

 private:
  MemoSlots<PreferenceMask> lines_;
  std::array<MemoSlots<PreferenceMask>, 3> entities_;
};

PreferenceMaskMemo& PreferenceMasks() {
  static PreferenceMaskMemo memo;
  return memo;
}

// The masks of a session: its line's and those of its group, teacher and
// room, gathered into one per kind of code, with what reads the rules of
// each. The same for every session of a line with the same entities, so
// kept for the memos in force.
struct SessionMasks {
  uint64_t generation = 0;
  int32_t lineIndex = -1;
  std::array<int32_t, 3> named{NoEntry, NoEntry, NoEntry};

  const SubjectLineRecord* line = nullptr;
  bool lineRules = false;
  struct Entity {
    const EntityRecord* record = nullptr;
    const int32_t* occupancy = nullptr;
    bool rules = false;
  };
  std::array<Entity, 3> entities;
  std::array<CellBits, CodeKinds> codes{};

  void Read(const SessionRecord& s, const std::array<int32_t, 3>& effective) {
    // Outside a memo scope the masks are made here every time.
    static PreferenceMask lineScratch;
    static std::array<PreferenceMask, 3> entityScratch;
    TimetableModel& model = Model();
    PreferenceMaskMemo& memo = PreferenceMasks();
    lineIndex = s.Line;
    named = effective;
    line = model.GetSubjectLine(s.Line);
    for (CellBits& bits : codes) bits.fill(0);
    const auto gather = [&](const PreferenceMask& mask) {
      for (int kind = 0; kind < CodeKinds; ++kind) {
        for (int word = 0; word < kWeekWords; ++word) codes[kind][word] |= mask.codes[kind][word];
      }
    };
    lineRules = false;
    if (line) {
      const PreferenceMask& mask = memo.Line(s.Line, *line, lineScratch);
      gather(mask);
      lineRules = mask.rules;
    }
    constexpr EntityTable kTables[] = {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms};
    for (int e = 0; e < 3; ++e) {
      Entity& entity = entities[e];
      entity = Entity{};
      entity.record = EntityOf(kTables[e], named[e]);
      if (!entity.record) continue;
      entity.occupancy = GridOf(kTables[e], named[e]);
      const PreferenceMask& mask = memo.Entity(kTables[e], named[e], *entity.record, entityScratch[e]);
      gather(mask);
      entity.rules = mask.rules;
    }
  }

  // The kinds of code (bits of CodeKind) any mask holds at a cell first ..
  // end - 1.
  unsigned KindsIn(int first, int end) const {
    unsigned kinds = 0;
    for (int word = first / 64; word < kWeekWords && word * 64 < end; ++word) {
      const int from = std::max(first - word * 64, 0);
      const int to = std::min(end - word * 64, 64);
      const uint64_t run = (to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1) & ~((uint64_t{1} << from) - 1);
      for (int kind = 0; kind < CodeKinds; ++kind) {
        if (codes[kind][word] & run) kinds |= 1u << kind;
      }
    }
    return kinds;
  }

  // Whether a rule of the group, teacher or room is missed at the cell.
  bool RuleMissed(int cell, char level) const {
    for (const Entity& entity : entities) {
      if (entity.rules && PreferenceShortfallAt(entity.occupancy, entity.record->PREF, cell, level) > 0) return true;
    }
    return false;
  }

  // Whether a rule of the line is missed with the session at the cell.
  bool LineRuleMissed(const SessionRecord& s, int cell, char level) const {
    return line && lineRules && LinePreferenceShortfallAt(s, line->PREF, cell, level) > 0;
  }
};

// The masks of the session, from those kept when the memos are in force.
const SessionMasks& MasksOf(const SessionRecord& s) {
  static std::array<SessionMasks, 256> kept;
  static SessionMasks scratch;
  const std::array<int32_t, 3> effective{EffectiveGroup(s), EffectiveTeacher(s), EffectiveRoom(s)};
  const uint64_t generation = MemoGeneration();
  if (generation == 0) {
    scratch.Read(s, effective);
    return scratch;
  }
  const std::size_t hash = static_cast<std::size_t>(s.Line) * 7919u + static_cast<std::size_t>(effective[0]) * 131u +
                           static_cast<std::size_t>(effective[1]) * 31u + static_cast<std::size_t>(effective[2]);
  SessionMasks& masks = kept[hash % kept.size()];
  if (masks.generation != generation || masks.lineIndex != s.Line || masks.named != effective) {
    masks.Read(s, effective);
    masks.generation = generation;
  }
  return masks;
}

// --- Contiguity ------------------------------------------------------------------

// The number of bits set, without a call into the runtime.
int CountBits(uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555u);
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// Occupied cells and gaps of a band of a day, from the band's cells as
// bits (bit p for position p of the day; a day has at most 40 cells).
struct BandCount {
  int occupied = 0;
  int gaps = 0;

  explicit BandCount(uint64_t cells) {
    if (cells == 0) return;
    occupied = CountBits(cells);
    const int first = std::countr_zero(cells);
    const int last = 63 - std::countl_zero(cells);
    gaps = last - first + 1 - occupied;
  }
};

// Positions from .. to - 1 of a day as bits; none when to <= from.
uint64_t PositionBits(int from, int to) {
  if (to <= from) return 0;
  const uint64_t below = to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
  return below & ~((uint64_t{1} << from) - 1);
}

// The bands of a day between the cuts: band b covers [from(b), from(b + 1)).
struct Bands {
  int count = 1;
  std::array<int, 11> from{};

  Bands() = default;
  explicit Bands(int cellsPerDay) {
    const DayBands& bands = Model().Bands;
    count = std::clamp<int>(bands.Count, 1, 9);
    for (int b = 0; b < count; ++b) from[b] = std::clamp<int>(bands.Boundaries[b], 0, cellsPerDay);
    from[0] = 0;
    from[count] = cellsPerDay;
  }
};

// A teacher's occupied cells and gaps of each day, summed over the bands:
// the same for every candidate of a listing while nothing is placed, so
// kept for the memos and the occupancy in force.
struct TeacherDays {
  int32_t teacher = -1;
  uint64_t generation = 0;
  uint64_t version = 0;
  std::array<int, kMaxDays> cells{};
  std::array<int, kMaxDays> gaps{};
};

const TeacherDays& TeacherDaysOf(int32_t teacher, const OccupiedDays& week, const std::array<uint64_t, 11>& bandBits,
                                 int bandCount, TeacherDays& scratch) {
  static std::array<TeacherDays, 64> entries;
  const uint64_t generation = MemoGeneration();
  const uint64_t version = OccupancyVersion(EntityTable::Teachers, teacher);
  TeacherDays* entry = &scratch;
  if (generation != 0 && teacher >= 0) {
    entry = &entries[static_cast<std::size_t>(teacher) % entries.size()];
    if (entry->teacher == teacher && entry->generation == generation && entry->version == version) return *entry;
  }
  *entry = TeacherDays{teacher, generation, version, {}, {}};
  for (int d = 0; d < kMaxDays; ++d) {
    for (int b = 0; b < bandCount; ++b) {
      const BandCount band(week[d] & bandBits[b]);
      entry->cells[d] += band.occupied;
      entry->gaps[d] += band.gaps;
    }
  }
  return *entry;
}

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

// The weight of a group's day (the subject weights of its sessions, per
// cell) and its cells that are not prohibited: the same for every candidate
// of a listing on that day while nothing is placed, so kept for the memos
// and the occupancy in force.
struct GroupDay {
  int32_t group = -1;
  int day = -1;
  uint64_t generation = 0;
  uint64_t version = 0;
  int weight = 0;
  int free = 0;
};

const GroupDay& GroupDayOf(int32_t group, const EntityRecord& record, const int32_t* grid, int day, int dayStart,
                           int cellsPerDay) {
  static std::array<GroupDay, 64> entries;
  static GroupDay scratch;
  const uint64_t generation = MemoGeneration();
  const uint64_t version = OccupancyVersion(EntityTable::Groups, group);
  GroupDay* entry = &scratch;
  if (generation != 0) {
    entry = &entries[(static_cast<std::size_t>(group) * 7u + static_cast<std::size_t>(day)) % entries.size()];
    if (entry->group == group && entry->day == day && entry->generation == generation && entry->version == version) {
      return *entry;
    }
  }
  *entry = GroupDay{group, day, generation, version, 0, 0};
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  for (int c = dayStart; c < dayStart + cellsPerDay && c < GridCells; ++c) {
    const int held = Occupant(grid, c);
    if (held >= 0) entry->weight += SubjectWeight(sessions[held].SubjectName);
    if (record.CUAD[c] < 'x') ++entry->free;
  }
  return *entry;
}

}  // namespace

int CheckPreferences(const SessionRecord& s, int cell, int level) {
  const MemberRun run = RunOf(s, cell);
  const SessionMasks& masks = MasksOf(s);
  const int first = std::max(run.start, 0);
  const int end = std::min(run.start + run.length, WeekCellCount());
  const GenerationParameters& parameters = CurrentRun().Parameters;

  const unsigned kinds = masks.KindsIn(first, end);
  if (!parameters.ProhibitionsOn || parameters.AdvancedGeneration) {
    if (kinds & (1u << CodeZ)) return 0;
    if (run.start < 0 || run.start >= GridCells) return 1;
    if (masks.RuleMissed(run.start, 'z')) return 0;
    return masks.LineRuleMissed(s, run.start, 'z') ? 0 : 1;
  }

  // Above the level's worst code the cell fails: "p", "x" and "z" at a
  // level other than 0, "x" and "z" at 0.
  const unsigned failing = (level != 0 ? 1u << CodeP : 0u) | 1u << CodeX | 1u << CodeZ;
  if (kinds & failing) return 0;
  const int result = kinds & (1u << CodeO) ? 2 : 1;
  const char ruleLevel = level != 0 ? 'p' : 'x';
  if (first < end && run.start >= 0 && masks.LineRuleMissed(s, run.start, ruleLevel)) return 0;
  for (int c = first; c < end; ++c) {
    if (masks.RuleMissed(c, ruleLevel)) return 0;
  }
  return result;
}

int CheckContiguity(const SessionRecord& s, int cell, int level) {
  if (level == 0) return 1;
  const MemberRun run = RunOf(s, cell);
  if (run.length == 0 || level == 0 || run.cellsPerDay <= 0 || run.start < 0) return 1;
  const int32_t teacher = DayTeacher(s);
  const int32_t* teacherGrid = GridOf(EntityTable::Teachers, teacher);
  const int cellsPerDay = run.cellsPerDay;
  // The bands and their bits, read again only for new memos.
  struct BandMemo {
    uint64_t generation = 0;
    int cellsPerDay = -1;
    Bands bands;
    std::array<uint64_t, 11> bits{};  // as many as Bands::from
  };
  static BandMemo memo;
  static BandMemo fresh;  // outside any memos: made anew every time
  BandMemo* bandMemo = &fresh;
  const uint64_t generation = MemoGeneration();
  if (generation != 0) bandMemo = &memo;
  if (generation == 0 || memo.generation != generation || memo.cellsPerDay != cellsPerDay) {
    bandMemo->generation = generation;
    bandMemo->cellsPerDay = cellsPerDay;
    bandMemo->bands = Bands(cellsPerDay);
    bandMemo->bits.fill(0);
    for (int b = 0; b < bandMemo->bands.count; ++b) {
      bandMemo->bits[b] = PositionBits(bandMemo->bands.from[b], bandMemo->bands.from[b + 1]);
    }
  }
  const Bands& bands = bandMemo->bands;
  const std::array<uint64_t, 11>& bandBits = bandMemo->bits;
  // The teacher's occupied cells of a day, as bits.
  OccupiedDays scratch;
  const OccupiedDays& week = OccupiedDayBits(EntityTable::Teachers, teacher, scratch);
  const int lastSession = LastReadableSession();
  const auto takenOn = [&](int day) {
    if (day < static_cast<int>(week.size())) return week[day];
    uint64_t bits = 0;  // a day past the week's: read from the grid
    for (int p = 0; p < cellsPerDay && teacherGrid; ++p) {
      const int c = day * cellsPerDay + p;
      if (c >= GridCells) break;
      const int32_t held = teacherGrid[c];
      if (held >= 0 && held <= lastSession) bits |= uint64_t{1} << p;
    }
    return bits;
  };

  int result = 1;
  // The teacher's day as it is.
  const uint64_t sessionDay = takenOn(run.day);
  int dayCells = 0;
  int dayGaps = 0;
  for (int b = 0; b < bands.count; ++b) {
    const BandCount band(sessionDay & bandBits[b]);
    dayCells += band.occupied;
    dayGaps += band.gaps;
  }

  if (dayCells > 0) {
    // The week with the session in it.
    int gapsWith = 0;
    int gapsBefore = 0;
    int weekCells = run.length;
    const uint64_t session = PositionBits(run.position, std::min(run.position + run.length, cellsPerDay));
    static TeacherDays scratchDays;
    const TeacherDays& other = TeacherDaysOf(teacher, week, bandBits, bands.count, scratchDays);
    for (int d = 0; d < Days(); ++d) {
      if (d != run.day) {
        gapsWith += other.gaps[d];
        gapsBefore += other.gaps[d];
        weekCells += other.cells[d];
        continue;
      }
      const uint64_t with = sessionDay | session;
      for (int b = 0; b < bands.count; ++b) {
        const bool holdsSession = run.position >= bands.from[b] && run.position < bands.from[b + 1];
        weekCells += CountBits(sessionDay & bandBits[b]);
        const BandCount band(with & bandBits[b]);
        // The session would be the teacher's only one in this band of a day
        // the teacher already teaches on.
        if (holdsSession && band.occupied == run.length) return 0;
        gapsWith += band.gaps;
        if (holdsSession) gapsBefore += dayGaps;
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
  const GroupDay& day = GroupDayOf(s.Group, *group, grid, run.day, dayStart, cellsPerDay);
  if (weightLevel * day.free < v * run.length + day.weight) return 0;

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
