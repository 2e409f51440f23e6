/*
 * Checks the placed timetable in the current model against its own rules and returns a list of
 * findings, each with a kind and a text. The validator reads the week from the parameters and
 * first finds the rings by following NextInRing. It then checks each session, each ring,
 * optionally the layout rows of connections, and the clashes, capacities, "z" cells and occupancy
 * grids of groups, teachers and rooms. Last come line grids, "*" teacher and room choices, and
 * fixed sessions against a snapshot. FindRings must run first, and CheckSessions and CheckRings
 * fill coverDay_, which every later cell check reads. The set reported_ keeps repeated findings
 * from being listed twice.
 */
#include "bench/timetable_validator.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "engine/model/cell_codes.h"
#include "engine/model/model_records.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

namespace {

// The three tables CheckTable runs over, in this order; findings appear grouped by table in the
// same order.
constexpr std::array<EntityTable, 3> kTables = {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms};

// The week as the parameters give it, kept within the grid.
struct Week {
  // Two cells per hour of the day: each cell is half an hour.
  int cellsPerDay = 0;
  int cells = 0;
  // Cells per time unit: 2 when units are whole hours, 1 in half-hour mode; ring offsets are
  // counted in units and converted with it.
  int unit = 2;  // cells of a time unit

  // Only meaningful for cells from 0 up; callers check the cell's range before relying on the day.
  int Day(int cell) const { return cell / cellsPerDay; }
};

Week ReadWeek() {
  const GeneralParameters& p = Model().Parameters;
  Week week;
  // Days clamp to 1..7 and hours to 1..20, so 5 days of 7 hours give cellsPerDay 14 and cells 70.
  const int days = std::clamp<int>(p.DaysPerWeek, 1, 7);
  const int hours = std::clamp<int>(p.HoursPerDay, 1, 20);
  week.cellsPerDay = 2 * hours;
  week.cells = days * week.cellsPerDay;
  week.unit = p.HalfHourMode ? 1 : 2;
  return week;
}

// Records whose Line is outside 0..SubjectLineCapacity-1 are not sessions of any line; every check
// skips them.
bool IsReal(const SessionRecord& s) { return s.Line >= 0 && s.Line < SubjectLineCapacity; }

// A record in use of the table, named by a session field.
const EntityRecord* LiveEntity(EntityTable table, int32_t index) {
  // Indexes above LastOverrideValue are markers, not record numbers, so they are refused before
  // any lookup; a record whose ID is NoEntry is not in use.
  if (index < 0 || index > LastOverrideValue) return nullptr;
  const EntityRecord* entity = Model().GetEntity(table, index);
  return entity && entity->ID != NoEntry ? entity : nullptr;
}

// The group, teacher or room a placed session stands for: the hand-made
// override, else the line's own, else (teacher, room) the one chosen at
// generation; each only when it names a record in use.
int32_t StandsFor(const SessionRecord& s, EntityTable table) {
  // Groups have no chosen slot, so their third candidate is NoEntry.
  std::array<int32_t, 3> candidates{NoEntry, NoEntry, NoEntry};
  switch (table) {
    case EntityTable::Groups: candidates = {s.GroupOverride, s.Group, NoEntry}; break;
    case EntityTable::Teachers: candidates = {s.TeacherOverride, s.Teacher, s.ChosenTeacher}; break;
    case EntityTable::Rooms: candidates = {s.RoomOverride, s.Room, s.ChosenRoom}; break;
  }
  // The first candidate that names a live record wins, so an override pointing at a deleted record
  // falls back to the line's own entity, then to the chosen one.
  for (int32_t index : candidates) {
    if (LiveEntity(table, index)) return index;
  }
  return NoEntry;
}

const char* TableWord(EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return "group";
    case EntityTable::Teachers: return "teacher";
    case EntityTable::Rooms: break;
  }
  return "room";
}

// Uses the abbreviation when it has one, else the index, giving e.g. "teacher #12".
std::string EntityText(EntityTable table, int32_t index) {
  const EntityRecord* entity = Model().GetEntity(table, index);
  std::string text = TableWord(table);
  text += ' ';
  if (entity && entity->ABREV[0] != '\0') return text + std::string(FieldText(entity->ABREV));
  return text + "#" + std::to_string(index);
}

// With 14 cells a day, cell 17 reads "day 2, hour 2 (second half)": 17/14 = 1, 17%14 = 3, 3/2 = 1,
// and 17 is odd. Negative cells are shown as their raw number.
std::string CellText(const Week& week, int cell) {
  if (cell < 0) return "cell " + std::to_string(cell);
  std::string text = "day " + std::to_string(week.Day(cell) + 1) + ", hour " +
                     std::to_string(cell % week.cellsPerDay / 2 + 1);
  if (cell % 2 == 1) text += " (second half)";
  return text;
}

// Appends the subject and group abbreviations when their indexes are valid, e.g. "session 5 (MAT
// 1A)"; records that are not real show only their index.
std::string SessionText(int index) {
  const TimetableModel& model = Model();
  const SessionRecord& s = model.Sessions[index];
  std::string text = "session " + std::to_string(index);
  if (!IsReal(s)) return text;
  std::string names;
  if (s.SubjectName >= 0 && s.SubjectName < static_cast<int>(model.SubjectNames.size())) {
    names = std::string(FieldText(model.SubjectNames[s.SubjectName].ABREV));
  }
  const int32_t group = StandsFor(s, EntityTable::Groups);
  if (group != NoEntry) names += (names.empty() ? "" : " ") + std::string(FieldText(model.Groups[group].ABREV));
  return names.empty() ? text : text + " (" + names + ")";
}

// A grid's "z" cells: its CUAD and the "z" ranges of its preference code.
std::array<char, GridCells> AbsoluteProhibitions(const char (&grid)[GridCells],
                                                 const char (&code)[PreferenceCodeSize]) {
  // Both the range grid and the result start as '.', so only cells marked 'z' in the CUAD or in
  // the expanded preference code come out as 'z'.
  std::array<char, GridCells> ranges;
  ranges.fill('.');
  ExpandPreferenceCode(ranges, code, 0);
  std::array<char, GridCells> prohibited;
  for (int c = 0; c < GridCells; ++c) prohibited[c] = grid[c] == 'z' || ranges[c] == 'z' ? 'z' : '.';
  return prohibited;
}

// One cell of one entity covered by a placed session.
struct Cover {
  // The entity of the table being checked that the session stands for.
  int32_t entity;
  int32_t cell;
  // RingKey of the session: equal for all members of a ring, distinct for sessions without one.
  int32_t ring;
  int32_t session;
  // Sorting by entity, then cell, then ring puts all covers of one cell of one entity next to each
  // other, with equal rings adjacent; CheckTable and CheckGrids depend on this order.
  bool operator<(const Cover& o) const {
    return std::tie(entity, cell, ring, session) < std::tie(o.entity, o.cell, o.ring, o.session);
  }
};

class Validator {
 public:
  // connectionRows decides whether CheckConnectionRings runs; only ValidateSavedTimetable sets it.
  Validator(const FixedSessionSnapshot* fixed, bool connectionRows)
      : fixed_(fixed), connectionRows_(connectionRows), week_(ReadWeek()) {}

  TimetableValidation Run() {
    const TimetableModel& model = Model();
    // Bounded by the vector's size so that a LastSessionIndex beyond it cannot index past the end;
    // -1 when there are no sessions.
    last_ = std::min<int>(model.LastSessionIndex, static_cast<int>(model.Sessions.size()) - 1);
    // The order matters: ring keys need FindRings, and the cell checks need the coverDay_ that
    // CheckSessions and then CheckRings fill.
    if (model.Allocated() && last_ >= 0) {
      FindRings();
      CheckSessions();
      CheckRings();
      if (connectionRows_) CheckConnectionRings();
      for (EntityTable table : kTables) CheckTable(table);
      CheckLineGrids();
      CheckChoices();
    }
    // Runs even on an unallocated or empty model; there, every snapshot entry is reported as gone.
    CheckFixed();
    result_.Valid = result_.Findings.empty();
    // result_ is moved out, so each Validator runs once.
    return std::move(result_);
  }

 private:
  void Add(FindingKind kind, std::string text) { result_.Findings.push_back({kind, std::move(text)}); }
  // Whether the key has been reported before (and marks it).
  bool Seen(FindingKind kind, std::vector<int32_t> key) {
    key.insert(key.begin(), static_cast<int32_t>(kind));
    return !reported_.insert(std::move(key)).second;
  }

  // The cycles of NextInRing over sessions 0..last are the rings; a session
  // whose links lead out of the table or into another ring without coming
  // back belongs to none.
  void FindRings() {
    const std::vector<SessionRecord>& sessions = Model().Sessions;
    ringOf_.assign(last_ + 1, -1);
    // A walk marks sessions 1 while it is in progress and 2 once it is done, so each session is
    // walked only once over all starts.
    std::vector<uint8_t> state(last_ + 1, 0);  // 0 unseen, 1 on the walk, 2 done
    std::vector<int> path;
    for (int start = 0; start <= last_; ++start) {
      if (state[start] != 0) continue;
      path.clear();
      int j = start;
      // The walk stops on leaving 0..last_, on reaching a finished session, or on meeting a
      // session of the current walk.
      while (j >= 0 && j <= last_ && state[j] == 0) {
        state[j] = 1;
        path.push_back(j);
        j = sessions[j].NextInRing;
      }
      // When the walk ends out of range or at a finished session, cycleStart stays at the path's
      // end, so the whole path is tail.
      std::size_t cycleStart = path.size();
      // Meeting the current walk closes a cycle from that session on. For 0→1→2→1 the path is
      // [0,1,2], the ring is {1,2}, and 0 is a tail. A session that links to itself forms a ring
      // of one.
      if (j >= 0 && j <= last_ && state[j] == 1) {
        cycleStart = static_cast<std::size_t>(std::find(path.begin(), path.end(), j) - path.begin());
        const int ring = static_cast<int>(rings_.size());
        rings_.emplace_back(path.begin() + static_cast<std::ptrdiff_t>(cycleStart), path.end());
        for (std::size_t k = cycleStart; k < path.size(); ++k) ringOf_[path[k]] = ring;
      }
      for (std::size_t k = 0; k < path.size(); ++k) {
        state[path[k]] = 2;
        // Only real sessions on a tail are reported; links of empty records are ignored.
        if (k < cycleStart && IsReal(sessions[path[k]])) {
          Add(FindingKind::RingBroken, SessionText(path[k]) + ": its ring links lead to session " +
                                           std::to_string(sessions[path[k]].NextInRing) + " and never come back");
        }
      }
    }
  }

  // A key for the ring of a session: its ring, or the session alone when
  // it has none.
  int32_t RingKey(int session) const {
    // Sessions without a ring get keys past every ring index, offset by their own index: with 3
    // rings, ringless session 7 gets key 10.
    return ringOf_[session] >= 0 ? ringOf_[session] : static_cast<int32_t>(rings_.size()) + session;
  }

  bool Placed(const SessionRecord& s) const { return IsReal(s) && s.PlacedCell != NotPlaced; }

  // Each placed session starts inside the week and ends on its own day.
  void CheckSessions() {
    const std::vector<SessionRecord>& sessions = Model().Sessions;
    // -1 stays for sessions that are not placed or that start before cell 0; CoveredCells then
    // yields an empty range for them.
    coverDay_.assign(last_ + 1, -1);
    for (int i = 0; i <= last_; ++i) {
      const SessionRecord& s = sessions[i];
      if (!IsReal(s)) continue;
      ++result_.Sessions;
      if (!Placed(s)) continue;
      ++result_.PlacedSessions;
      // Set even for a start past the week; CoveredCells clamps to the week's cells, so such a
      // session covers nothing.
      if (s.PlacedCell >= 0) coverDay_[i] = week_.Day(s.PlacedCell);
      const int first = s.PlacedCell;
      if (first < 0 || first >= week_.cells || s.Length < 1) {
        Add(FindingKind::OutsideWeek, SessionText(i) + " at cell " + std::to_string(first) + " of length " +
                                          std::to_string(s.Length) + " does not start inside the week's " +
                                          std::to_string(week_.cells) + " cells");
        continue;
      }
      // The end of the week is the end of its last day.
      if (week_.Day(first) != week_.Day(first + s.Length - 1)) {
        Add(FindingKind::AcrossDays,
            SessionText(i) + " at " + CellText(week_, first) + " runs past the end of its day");
      }
    }
  }

  // Each ring placed whole or not at all, each member at the ring's cell
  // plus its offset, all on the ring's day.
  void CheckRings() {
    const std::vector<SessionRecord>& sessions = Model().Sessions;
    for (const std::vector<int>& members : rings_) {
      // The anchor is the real member with the smallest offset plus block position; on a tie the
      // first one found is kept, because the comparison is strict.
      int real = 0;
      int placed = 0;
      int anchor = -1;
      for (int m : members) {
        const SessionRecord& s = sessions[m];
        if (!IsReal(s)) continue;
        ++real;
        if (Placed(s)) ++placed;
        const int position = s.ConnectionOffset + s.BlockPosition;
        if (anchor < 0 || position < sessions[anchor].ConnectionOffset + sessions[anchor].BlockPosition) anchor = m;
      }
      // Rings without real members are neither counted nor checked.
      if (real == 0) continue;
      ++result_.Rings;
      if (placed == 0) continue;
      if (placed < real) {
        Add(FindingKind::RingPartlyPlaced, "the ring of " + SessionText(members.front()) + " has " +
                                               std::to_string(placed) + " of its " + std::to_string(real) +
                                               " sessions placed");
        continue;
      }
      ++result_.PlacedRings;
      const SessionRecord& head = sessions[anchor];
      // The ring's start cell is worked out from the anchor: with unit 2, an anchor at cell 20
      // with position 1 gives cell 18.
      const int ringCell = head.PlacedCell - (head.ConnectionOffset + head.BlockPosition) * week_.unit;
      if (ringCell < 0 || ringCell >= week_.cells) {
        Add(FindingKind::OutsideWeek, "the ring of " + SessionText(anchor) + " starts at cell " +
                                          std::to_string(ringCell) + ", outside the week");
        continue;
      }
      bool misaligned = false;
      bool offDay = false;
      for (int m : members) {
        const SessionRecord& s = sessions[m];
        if (!IsReal(s)) continue;
        // Every real member is tied to the ring's day here, overwriting its own day from
        // CheckSessions, so the cell checks count only its cells on that day.
        coverDay_[m] = week_.Day(ringCell);
        const int expected = ringCell + (s.ConnectionOffset + s.BlockPosition) * week_.unit;
        // Only the first misaligned member and the first member on another day are reported per
        // ring, so one wrong placement does not flood the findings.
        if (s.PlacedCell != expected && !misaligned) {
          misaligned = true;
          Add(FindingKind::RingMisaligned, SessionText(m) + " stands at " + CellText(week_, s.PlacedCell) +
                                               ", its ring puts it at " + CellText(week_, expected));
        }
        if (s.PlacedCell >= 0 && week_.Day(s.PlacedCell) != week_.Day(ringCell) && !offDay) {
          offDay = true;
          Add(FindingKind::AcrossDays, SessionText(m) + " falls on day " + std::to_string(week_.Day(s.PlacedCell) + 1) +
                                           " while its ring starts on " + CellText(week_, ringCell));
        }
      }
    }
  }

  // A placed ring of a (normal) connection holds one layout row for each
  // line the connection has now, each column a unit of every row, and only
  // sessions of those lines: a line that left the connection (deleted, or
  // given another number) takes its row with it.
  void CheckConnectionRings() {
    TimetableModel& model = Model();
    const std::vector<SessionRecord>& sessions = model.Sessions;
    // Connection numbers count only within 0..ConnectionCapacity-1; anything else means no
    // connection.
    const auto inRange = [](int32_t n) { return n >= 0 && n < ConnectionCapacity; };
    std::map<int32_t, int> lines;
    std::set<int32_t> mixed;  // numbers some line holds as both kinds
    // Clamped so that a count larger than the vector cannot index past it.
    const int lineCount = std::clamp<int>(model.SubjectLineCount, 0, static_cast<int>(model.SubjectLines.size()));
    for (int l = 0; l < lineCount; ++l) {
      const SubjectLineRecord& line = model.SubjectLines[l];
      if (line.ID == NoEntry || !inRange(line.NCON)) continue;
      // A line holding both a normal and a flexible number puts its normal number into mixed
      // instead of counting it; rings of such connections are skipped below.
      if (inRange(line.NCONFLEX)) mixed.insert(line.NCON);
      else ++lines[line.NCON];
    }
    for (const std::vector<int>& members : rings_) {
      int32_t connection = NoEntry;
      bool placed = false;
      bool flexible = false;
      std::set<int> rows;
      std::set<int> columns;
      // Rows, columns and the connection number come from every member, real or not; the
      // connection is the last in-range number found.
      for (int m : members) {
        const SessionRecord& s = sessions[m];
        if (inRange(s.FlexibleConnection)) flexible = true;
        if (inRange(s.Connection)) connection = s.Connection;
        if (Placed(s)) placed = true;
        rows.insert(s.LayoutRow);
        columns.insert(s.LayoutColumn);
      }
      // Only rings that are placed, normal, connected and not mixed are compared with the lines.
      if (!placed || flexible || connection == NoEntry || mixed.count(connection)) continue;
      const auto found = lines.find(connection);
      const int expected = found == lines.end() ? 0 : found->second;
      std::string problem;
      // Three tests in turn: one row per line of the connection, rows times columns equal to the
      // member count (a full rectangle, e.g. 3 lines with 2 columns giving 6 sessions), then every
      // real member's line still carrying this number.
      if (static_cast<int>(rows.size()) != expected) {
        problem = std::to_string(rows.size()) + " layout rows, the connection has " + std::to_string(expected) +
                  " lines";
      } else if (members.size() != rows.size() * columns.size()) {
        problem = std::to_string(members.size()) + " sessions in " + std::to_string(rows.size()) + " rows and " +
                  std::to_string(columns.size()) + " columns";
      } else {
        for (int m : members) {
          const SessionRecord& s = sessions[m];
          const SubjectLineRecord* line = IsReal(s) ? model.GetSubjectLine(s.Line) : nullptr;
          if (IsReal(s) && (!line || line->ID == NoEntry || line->NCON != connection)) {
            problem = SessionText(m) + " belongs to a line that is not in it";
            break;
          }
        }
      }
      if (problem.empty()) continue;
      // The finding names the connection and the lowest and highest session indexes of the ring.
      const auto [low, high] = std::minmax_element(members.begin(), members.end());
      Add(FindingKind::ConnectionMismatch, "connection " + std::to_string(connection) + ", sessions " +
                                               std::to_string(*low) + ".." + std::to_string(*high) + ": " + problem);
    }
  }

  // The cells a placed session covers: those of its run on its ring's day
  // (its own day when its ring is not placed whole) within the week. A
  // member pushed onto the next day covers nothing; AcrossDays reports it.
  std::pair<int, int> CoveredCells(int session) const {
    const SessionRecord& s = Model().Sessions[session];
    const int day = coverDay_[session];
    // With 14 cells a day, day 1, a session at cell 26 of length 4 gives first 26 and end min(30,
    // 28) = 28, so it covers cells 26 and 27 only.
    const int first = std::max({s.PlacedCell, 0, day * week_.cellsPerDay});
    const int end = std::min({s.PlacedCell + std::max<int>(s.Length, 0), week_.cells, (day + 1) * week_.cellsPerDay});
    // When end falls below first, the range is returned empty rather than reversed.
    return {first, std::max(first, end)};
  }

  // Clashes, capacities, "z" cells and the grid of every record of one
  // table, from the sessions that cover its cells.
  void CheckTable(EntityTable table) {
    TimetableModel& model = Model();
    const std::vector<SessionRecord>& sessions = model.Sessions;
    std::vector<Cover> covers;
    for (int i = 0; i <= last_; ++i) {
      const SessionRecord& s = sessions[i];
      if (!Placed(s)) continue;
      const int32_t entity = StandsFor(s, table);
      if (entity == NoEntry) continue;
      const auto [first, end] = CoveredCells(i);
      // One Cover for each cell the session covers, for the entity it stands for in this table; a
      // session standing for none is left out.
      for (int c = first; c < end; ++c) covers.push_back({entity, c, RingKey(i), i});
    }
    std::sort(covers.begin(), covers.end());

    // Per cell: the distinct rings against what the record admits.
    std::map<int32_t, std::array<char, GridCells>> prohibited;
    // Each pass takes the run [a, b) of covers of one entity and cell, and collects its distinct
    // ring keys, which sorting has made adjacent.
    for (std::size_t a = 0; a < covers.size();) {
      std::size_t b = a;
      std::vector<int32_t> rings;
      while (b < covers.size() && covers[b].entity == covers[a].entity && covers[b].cell == covers[a].cell) {
        if (rings.empty() || rings.back() != covers[b].ring) rings.push_back(covers[b].ring);
        ++b;
      }
      const int32_t entity = covers[a].entity;
      const int cell = covers[a].cell;
      // The entity is live, since StandsFor returns only records in use.
      const EntityRecord& record = model.Table(table)[entity];
      if (table == EntityTable::Rooms) {
        // The room's admitted number of parallel sessions comes from its CUAD character at this
        // cell; members of one ring count once, not per session.
        const int capacity = ParallelCapacity(record.CUAD[cell]);
        if (static_cast<int>(rings.size()) > capacity) {
          // The key is the room and its set of rings, so a clash that lasts several cells is
          // reported once.
          std::vector<int32_t> key{entity};
          key.insert(key.end(), rings.begin(), rings.end());
          if (!Seen(FindingKind::RoomOverCapacity, key)) {
            Add(FindingKind::RoomOverCapacity, EntityText(table, entity) + " holds " + std::to_string(rings.size()) +
                                                   " sessions at once at " + CellText(week_, cell) + " (" +
                                                   SessionList(covers, a, b) + ") but admits " +
                                                   std::to_string(capacity));
          }
        }
      } else if (rings.size() > 1 && !Seen(table == EntityTable::Groups ? FindingKind::GroupDoubleBooked
                                                                          : FindingKind::TeacherDoubleBooked,
                                           {entity, rings[0], rings[1]})) {
        Add(table == EntityTable::Groups ? FindingKind::GroupDoubleBooked : FindingKind::TeacherDoubleBooked,
            EntityText(table, entity) + " has " + SessionList(covers, a, b) + ", of different rings, at " +
                CellText(week_, cell));
      }
      // The prohibitions of an entity are computed on first use and kept for its other cells.
      auto found = prohibited.find(entity);
      if (found == prohibited.end()) {
        found = prohibited.emplace(entity, AbsoluteProhibitions(record.CUAD, record.PREF)).first;
      }
      if (found->second[cell] == 'z') {
        for (std::size_t k = a; k < b; ++k) {
          // Keyed by table and session, so a session is reported once per table however many "z"
          // cells it covers.
          if (Seen(FindingKind::ProhibitedCell, {static_cast<int32_t>(table), covers[k].session})) continue;
          Add(FindingKind::ProhibitedCell, SessionText(covers[k].session) + " stands on a \"z\" cell of " +
                                               EntityText(table, entity) + " at " + CellText(week_, cell));
        }
      }
      a = b;
    }
    CheckGrids(table, covers);
  }

  static std::string SessionList(const std::vector<Cover>& covers, std::size_t a, std::size_t b) {
    std::string text = "sessions";
    for (std::size_t k = a; k < b; ++k) text += (k == a ? " " : ", ") + std::to_string(covers[k].session);
    return text;
  }

  // The occupancy of every record in use against the covering sessions: a
  // group's or teacher's cell names one of them (free when none); a room
  // cell holds one of them per covering ring in layers packed from 0.
  void CheckGrids(EntityTable table, const std::vector<Cover>& covers) {
    TimetableModel& model = Model();
    // Clamped to the table's capacity so that the occupancy and record lookups stay inside the
    // table.
    const int count = std::clamp<int>(model.Count(table), 0, TimetableModel::Capacity(table));
    // Covers are sorted by entity and cell, so one iterator walks them in step with the loops
    // below, in a single pass.
    auto next = covers.begin();
    for (int entity = 0; entity < count; ++entity) {
      const int32_t* occupancy = model.Occupancy(table, entity);
      // Skipped records still have their covers; the next line steps past covers of all entities
      // below the current one.
      if (!occupancy || model.Table(table)[entity].ID == NoEntry) continue;
      int wrongCells = 0;
      int firstWrong = -1;
      std::string why;
      while (next != covers.end() && next->entity < entity) ++next;
      for (int c = 0; c < week_.cells; ++c) {
        std::vector<const Cover*> here;
        while (next != covers.end() && next->entity == entity && next->cell == c) here.push_back(&*next++);
        const std::string problem = table == EntityTable::Rooms ? RoomCellProblem(occupancy, c, here)
                                                                : CellProblem(occupancy[c], here);
        if (problem.empty()) continue;
        // Every wrong cell is counted, but only the first one's cell and reason go into the single
        // finding per record.
        if (wrongCells++ == 0) {
          firstWrong = c;
          why = problem;
        }
      }
      if (wrongCells > 0) {
        Add(FindingKind::GridDisagrees, "the occupancy of " + EntityText(table, entity) + " disagrees with the "
                                        "placed sessions in " + std::to_string(wrongCells) + " cells; first at " +
                                        CellText(week_, firstWrong) + ": " + why);
      }
    }
  }

  bool Covers(const std::vector<const Cover*>& here, int32_t held) const {
    return std::any_of(here.begin(), here.end(), [&](const Cover* cover) { return cover->session == held; });
  }

  // A free cell with no cover is fine. Otherwise the cell must hold one of its covering sessions:
  // any member of a ring sharing the cell will do.
  std::string CellProblem(int32_t held, const std::vector<const Cover*>& here) const {
    if (here.empty()) {
      if (held == FreeCell) return {};
      return "it records session " + std::to_string(held) + ", which does not cover it";
    }
    if (held == FreeCell) return "it is free while " + std::to_string(here.front()->session) + " covers it";
    if (!Covers(here, held)) {
      return "it records session " + std::to_string(held) + " while session " + std::to_string(here.front()->session) +
             " covers it";
    }
    return {};
  }

  // Room layers sit at layer * GridCells + cell. They must be filled from layer 0 upward, each
  // holding a covering session, no two of the same ring, with one layer per covering ring: two
  // rings in a cell give layers 0 and 1 used and the rest free.
  std::string RoomCellProblem(const int32_t* occupancy, int cell, const std::vector<const Cover*>& here) const {
    std::vector<int32_t> layerRings;
    bool freeSeen = false;
    for (int layer = 0; layer < RoomLayerCount; ++layer) {
      const int32_t held = occupancy[layer * GridCells + cell];
      if (held == FreeCell) {
        freeSeen = true;
        continue;
      }
      if (freeSeen) return "layer " + std::to_string(layer) + " is used above a free layer";
      if (!Covers(here, held)) {
        return "layer " + std::to_string(layer) + " records session " + std::to_string(held) +
               ", which does not cover it";
      }
      // Sessions outside 0..last_ get ring -1 instead of a ring key.
      const int32_t ring = held >= 0 && held <= last_ ? RingKey(held) : -1;
      if (std::find(layerRings.begin(), layerRings.end(), ring) != layerRings.end()) {
        return "two layers record the ring of session " + std::to_string(held);
      }
      layerRings.push_back(ring);
    }
    std::vector<int32_t> coverRings;
    for (const Cover* cover : here) {
      if (std::find(coverRings.begin(), coverRings.end(), cover->ring) == coverRings.end()) {
        coverRings.push_back(cover->ring);
      }
    }
    // Distinct rings among the covers are counted here in the same way as the layers.
    if (coverRings.size() != layerRings.size()) {
      return std::to_string(coverRings.size()) + " rings cover it but " + std::to_string(layerRings.size()) +
             " layers record them";
    }
    return {};
  }

  // No placed session on a "z" cell of its own line.
  void CheckLineGrids() {
    TimetableModel& model = Model();
    for (int i = 0; i <= last_; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (!Placed(s)) continue;
      const SubjectLineRecord* line = model.GetSubjectLine(s.Line);
      if (!line || line->ID == NoEntry) continue;
      // The line's "z" cells come from its own CUAD and preference code, as for entities.
      const std::array<char, GridCells> prohibited = AbsoluteProhibitions(line->CUAD, line->PREF);
      const auto [first, end] = CoveredCells(i);
      for (int c = first; c < end; ++c) {
        if (prohibited[c] != 'z') continue;
        Add(FindingKind::ProhibitedCell, SessionText(i) + " stands on a \"z\" cell of its subject line at " +
                                             CellText(week_, c));
        // Only the first "z" cell of each session is reported.
        break;
      }
    }
  }

  // A placed "*" session has a chosen teacher from its teachers'-subject
  // row, no listed teacher has more lines than its NGR, and a chosen room is
  // one of the rooms its line names.
  void CheckChoices() {
    TimetableModel& model = Model();
    std::map<std::pair<int32_t, int>, std::set<int32_t>> linesPerSlot;
    for (int i = 0; i <= last_; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (!Placed(s)) continue;
      // An override above LastOverrideValue names no record; together with a ToBeChosen teacher
      // this marks a "*" session.
      if (s.TeacherOverride > LastOverrideValue && s.Teacher == ToBeChosen) {
        if (!LiveEntity(EntityTable::Teachers, s.ChosenTeacher)) {
          Add(FindingKind::TeacherNotChosen, SessionText(i) + " is placed without a chosen teacher");
        } else if (s.TeacherSubject >= 0 && s.TeacherSubject < model.TeacherSubjectCount &&
                   s.TeacherSubject < static_cast<int>(model.TeacherSubjects.size())) {
          const TeacherSubjectRecord& row = model.TeacherSubjects[s.TeacherSubject];
          // The chosen teacher's position in the row picks the NGR that limits it.
          const auto slot = std::find(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), s.ChosenTeacher);
          if (slot == std::end(row.TeacherIndexes)) {
            // The leading 0 keys teacher findings apart from room findings (1) under the same
            // kind; one report per line.
            if (!Seen(FindingKind::ChoiceNotAllowed, {0, s.Line})) {
              Add(FindingKind::ChoiceNotAllowed, SessionText(i) + " has " +
                                                     EntityText(EntityTable::Teachers, s.ChosenTeacher) +
                                                     ", whom its teachers'-subject row does not list");
            }
          } else {
            // Counted as distinct lines, so the several sessions of one line count once against
            // the NGR.
            linesPerSlot[{s.TeacherSubject, static_cast<int>(slot - std::begin(row.TeacherIndexes))}].insert(s.Line);
          }
        }
      }
      if (s.RoomOverride > LastOverrideValue && s.Room == ToBeChosen) {
        const EntityRecord* room = LiveEntity(EntityTable::Rooms, s.ChosenRoom);
        const SubjectLineRecord* line = model.GetSubjectLine(s.Line);
        if (!room) {
          // A placed session with no live chosen room is only counted in PlacedWithoutRoom, not
          // reported as a finding.
          ++result_.PlacedWithoutRoom;
        } else if (line && line->ID != NoEntry) {
          // The room is allowed when any non-empty room pattern of the line matches its
          // abbreviation, a MatchWildcard result of 1.
          const bool offered = std::any_of(std::begin(line->AULA), std::end(line->AULA), [&](const auto& field) {
            const std::string_view pattern = FieldText(field);
            return !pattern.empty() && MatchWildcard(pattern, FieldText(room->ABREV), 0) == 1;
          });
          // Keyed per session, unlike teacher choices, which are keyed per line.
          if (!offered && !Seen(FindingKind::ChoiceNotAllowed, {1, i})) {
            Add(FindingKind::ChoiceNotAllowed, SessionText(i) + " is in " +
                                                   EntityText(EntityTable::Rooms, s.ChosenRoom) +
                                                   ", which its line does not name");
          }
        }
      }
    }
    for (const auto& [slot, lines] : linesPerSlot) {
      const TeacherSubjectRecord& row = model.TeacherSubjects[slot.first];
      // A teacher may take as many distinct lines of the row as its NGR at that position; one more
      // gives a finding, e.g. 3 lines against NGR 2.
      if (static_cast<int>(lines.size()) <= row.NGR[slot.second]) continue;
      Add(FindingKind::ChoiceNotAllowed, EntityText(EntityTable::Teachers, row.TeacherIndexes[slot.second]) +
                                             " teaches " + std::to_string(lines.size()) + " lines of the \"*\" row " +
                                             std::to_string(slot.first) + " (" + std::string(FieldText(row.ASIG)) +
                                             "), which gives it " + std::to_string(row.NGR[slot.second]));
    }
  }

  // Uses its own session bound because it runs even when Run skipped the other checks. Per entry
  // it tests the line, then the cell, then the fixed flag, and reports only the first difference.
  void CheckFixed() {
    if (!fixed_) return;
    const TimetableModel& model = Model();
    const int last = std::min<int>(model.LastSessionIndex, static_cast<int>(model.Sessions.size()) - 1);
    for (const FixedSessionSnapshot::Entry& entry : fixed_->Entries) {
      if (entry.Session < 0 || entry.Session > last) {
        Add(FindingKind::FixedSessionMoved, "fixed session " + std::to_string(entry.Session) + " is gone");
        continue;
      }
      const SessionRecord& s = model.Sessions[entry.Session];
      if (s.Line != entry.Line) {
        Add(FindingKind::FixedSessionMoved,
            "fixed session " + std::to_string(entry.Session) + " now holds another line");
      } else if (s.PlacedCell != entry.PlacedCell) {
        Add(FindingKind::FixedSessionMoved,
            "fixed " + SessionText(entry.Session) + " was at " + CellText(week_, entry.PlacedCell) + " and is now " +
                (s.PlacedCell == NotPlaced ? std::string("unplaced") : "at " + CellText(week_, s.PlacedCell)));
      } else if (!(s.SessionFlags & SessionFixed)) {
        Add(FindingKind::FixedSessionMoved, SessionText(entry.Session) + " is no longer fixed");
      }
    }
  }

  const FixedSessionSnapshot* fixed_;
  bool connectionRows_;
  Week week_;
  int last_ = -1;
  std::vector<int> ringOf_;
  // Filled by CheckSessions, then overwritten by CheckRings for members of rings placed whole.
  std::vector<int> coverDay_;  // per session: the day whose cells it covers; -1 none
  // The members of each ring in walk order; ringOf_ maps a session to its index here, -1 for none.
  std::vector<std::vector<int>> rings_;
  // Keys already reported, each led by its FindingKind; Seen both tests and inserts.
  std::set<std::vector<int32_t>> reported_;
  TimetableValidation result_;
};

}  // namespace

// The names that Report puts in front of each finding.
const char* FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::GroupDoubleBooked: return "group double-booked";
    case FindingKind::TeacherDoubleBooked: return "teacher double-booked";
    case FindingKind::RoomOverCapacity: return "room over capacity";
    case FindingKind::ProhibitedCell: return "prohibited cell";
    case FindingKind::OutsideWeek: return "outside the week";
    case FindingKind::AcrossDays: return "across days";
    case FindingKind::GridDisagrees: return "grid disagrees";
    case FindingKind::RingBroken: return "ring broken";
    case FindingKind::RingPartlyPlaced: return "ring partly placed";
    case FindingKind::RingMisaligned: return "ring misaligned";
    case FindingKind::FixedSessionMoved: return "fixed session moved";
    case FindingKind::TeacherNotChosen: return "teacher not chosen";
    case FindingKind::ChoiceNotAllowed: return "choice not allowed";
    case FindingKind::ConnectionMismatch: return "connection mismatch";
  }
  return "?";
}

bool TimetableValidation::Has(FindingKind kind) const { return Count(kind) > 0; }

// Counts by a linear scan of all findings.
int TimetableValidation::Count(FindingKind kind) const {
  return static_cast<int>(std::count_if(Findings.begin(), Findings.end(),
                                        [&](const TimetableFinding& finding) { return finding.Kind == kind; }));
}

// One line per finding, "kind: text", in the order the checks found them; empty when valid.
std::string TimetableValidation::Report() const {
  std::string text;
  for (const TimetableFinding& finding : Findings) {
    text += FindingKindName(finding.Kind);
    text += ": ";
    text += finding.Text;
    text += '\n';
  }
  return text;
}

// Records each real session flagged SessionFixed with its index, line and cell, to be taken before
// a run and passed to a validation after it.
FixedSessionSnapshot SnapshotFixedSessions() {
  FixedSessionSnapshot snapshot;
  const TimetableModel& model = Model();
  const int last = std::min<int>(model.LastSessionIndex, static_cast<int>(model.Sessions.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (IsReal(s) && (s.SessionFlags & SessionFixed)) snapshot.Entries.push_back({i, s.Line, s.PlacedCell});
  }
  return snapshot;
}

// Checks without the connection layout rows.
TimetableValidation ValidateTimetable(const FixedSessionSnapshot* fixedBefore) {
  return Validator(fixedBefore, false).Run();
}

// The same checks plus the layout rows of placed normal connections.
TimetableValidation ValidateSavedTimetable(const FixedSessionSnapshot* fixedBefore) {
  return Validator(fixedBefore, true).Run();
}
