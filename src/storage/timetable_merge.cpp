#include "storage/timetable_merge.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/key_resolution.h"
#include "engine/preparation/session_building.h"
#include "engine/preparation/session_regeneration.h"
#include "engine/search/generation_run.h"
#include "engine/search/placement_checks.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"
#include "storage/file_messages.h"

namespace {

using storage::SArchivNoCabe;
using storage::SArchivNoComp;
using storage::ShowCannotOpen;
using storage::ShowStop;
using storage::WorkingStatus;

// The oldest version the wizard offers, and the oldest it merges.
constexpr char kOldestProbedVersion = 'I';
constexpr char kOldestMergedVersion = 'M';
constexpr int kMaxHoursPerDay = 20;
constexpr int kMaxDaysPerWeek = 7;

void ShowRefusal(DataSetReadResult result) {
  ShowStop(MessageText(result == DataSetReadResult::TooLarge ? SArchivNoCabe : SArchivNoComp));
}

// Maps every index of one file's table to the index its record has in the
// merged table; NoEntry where the record was not taken.
using IndexMap = std::vector<int32_t>;

// An index of a file through its map: the sentinels stay; an index the map
// does not hold names nothing in the merged data set.
int32_t Mapped(const IndexMap& map, int32_t index) {
  if (index >= ToBeChosen) return index;
  if (index < 0 || index >= static_cast<int32_t>(map.size())) return NoEntry;
  return map[std::size_t(index)];
}

template <typename Record>
std::string_view Abbrev(const Record& record) {
  return FieldText(record.ABREV);
}

bool HasRealSession(const TimetableModel& model) {
  for (int i = 0; i <= model.LastSessionIndex && i < static_cast<int>(model.Sessions.size()); ++i) {
    if (IsRealSession(model.Sessions[i])) return true;
  }
  return false;
}

// The connection numbers the lines of a data set use.
std::vector<uint8_t> UsedConnections(const TimetableModel& model) {
  std::vector<uint8_t> used(ConnectionCapacity, 0);
  for (int i = 0; i < model.SubjectLineCount; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (line.ASIG[0] == 0) continue;
    for (int16_t number : {line.NCON, line.NCONFLEX}) {
      if (number >= 1 && number < ConnectionCapacity) used[number] = 1;
    }
  }
  return used;
}

class TimetableMerger {
 public:
  TimetableMerger(const TimetableModel& first, const TimetableModel& second, const std::array<int, 2>& starts)
      : files_{&first, &second} {
    for (int n = 0; n < 2; ++n) starts_[n] = std::max(starts[n], 1);
  }

  // Everything that can refuse the merge, before the merged data set is
  // begun: the capacities and the connection numbers. False when the two
  // do not fit together.
  [[nodiscard]] bool Plan() {
    const TimetableModel& a = *files_[0];
    const TimetableModel& b = *files_[1];
    const auto fits = [](int32_t countA, int32_t countB, int capacity) {
      return int64_t(countA) + int64_t(countB) <= capacity;
    };
    if (!fits(a.SubjectNameCount, b.SubjectNameCount, SubjectNameCapacity) ||
        !fits(a.GroupCount, b.GroupCount, GroupCapacity) || !fits(a.TeacherCount, b.TeacherCount, TeacherCapacity) ||
        !fits(a.RoomCount, b.RoomCount, RoomCapacity) ||
        !fits(a.SubjectLineCount, b.SubjectLineCount, SubjectLineCapacity) ||
        !fits(a.LastSessionIndex + 1, b.LastSessionIndex + 1, SessionCapacity) ||
        !fits(a.FreeTextCount, b.FreeTextCount, FreeTextCapacity) ||
        !fits(a.TeacherSubjectCount, b.TeacherSubjectCount, TeacherSubjectCapacity) ||
        !fits(a.DepartmentLineCount, b.DepartmentLineCount, DepartmentLineCapacity)) {
      return false;
    }

    // The second timetable's numbers that the first one uses take the
    // lowest numbers that neither uses.
    used_[0] = UsedConnections(a);
    used_[1] = UsedConnections(b);
    std::vector<uint8_t> taken(ConnectionCapacity, 0);
    for (int c = 1; c < ConnectionCapacity; ++c) taken[c] = used_[0][c] | used_[1][c];
    numbers_[0].assign(ConnectionCapacity, NoEntry);
    numbers_[1].assign(ConnectionCapacity, NoEntry);
    int free = 1;
    for (int c = 1; c < ConnectionCapacity; ++c) {
      if (used_[0][c]) numbers_[0][c] = c;
      if (!used_[1][c]) continue;
      if (!used_[0][c]) {
        numbers_[1][c] = c;
        continue;
      }
      while (free < ConnectionCapacity && taken[free]) ++free;
      if (free == ConnectionCapacity) return false;
      taken[free] = 1;
      numbers_[1][c] = free;
    }

    // The two timetables share hours of the combined day.
    const int end1 = starts_[0] + a.Parameters.HoursPerDay;
    const int end2 = starts_[1] + b.Parameters.HoursPerDay;
    sharedHours_ = starts_[0] < end2 && starts_[1] < end1;
    return true;
  }

  enum class RunResult { Merged, OutOfMemory, NoSessionTable };

  // Builds the merged data set in the current model, which the caller has
  // emptied; `outcome` says what it could not place.
  [[nodiscard]] RunResult Run(MergeOutcome& outcome) {
    TimetableModel& m = Model();
    SetWeek();
    for (int n = 0; n < 2; ++n) MergeFile(n);
    m.LastSessionIndex = sessionCount_ - 1;

    // The member lists, layouts and derived records follow the merged lines;
    // a refusal has been shown, and the keys are resolved again before the
    // next preparation.
    m.KeysPending = true;
    static_cast<void>(ResolveKeys());
    PlaceRings();
    if (sharedHours_) {
      if (const RunResult rebuilt = RebuildSessionTable(); rebuilt != RunResult::Merged) return rebuilt;
    }
    for (TeacherSubjectRecord& row : m.TeacherSubjects) {
      std::fill(std::begin(row.ChoiceCounters), std::end(row.ChoiceCounters), 0);
    }
    RecountWildcardTeachers();

    DataFileTag.fill(0);
    std::copy(std::begin(CurrentDataFileTag), std::end(CurrentDataFileTag) - 1, DataFileTag.begin());
    m.DataLoaded = true;
    m.SolutionPresent = true;
    m.DataModified = true;
    m.SessionsReorganised = false;
    m.KeysPending = true;
    platform::UI().SetProgress(0);

    outcome = MergeOutcome{};
    outcome.HoursPerDay = m.Parameters.HoursPerDay;
    CountLostSessions(outcome);
    return RunResult::Merged;
  }

 private:
  // --- The week ----------------------------------------------------------------

  // The first timetable's week, widened by the second one's; the hours of
  // the combined day, at most 20; the cuts of both moved by their start.
  void SetWeek() {
    TimetableModel& m = Model();
    const GeneralParameters& a = files_[0]->Parameters;
    const GeneralParameters& b = files_[1]->Parameters;
    GeneralParameters& p = m.Parameters;
    p = a;
    const MergeDay day = CombineMergeDay(starts_[0], a.HoursPerDay, starts_[1], b.HoursPerDay);
    p.HoursPerDay = std::clamp(day.Last, 1, kMaxHoursPerDay);
    p.DaysPerWeek = std::min(std::max(a.DaysPerWeek, b.DaysPerWeek), kMaxDaysPerWeek);
    p.MaxTeacherHoursPerDay = std::max(a.MaxTeacherHoursPerDay, b.MaxTeacherHoursPerDay);
    p.MinTeacherHoursPerDay = std::min(a.MinTeacherHoursPerDay, b.MinTeacherHoursPerDay);
    for (int32_t GeneralParameters::*flag :
         {&GeneralParameters::HalfHourMode, &GeneralParameters::AllowMidHourSessions,
          &GeneralParameters::UseTeacherGroupRoomView, &GeneralParameters::UseUndeterminedTeacher,
          &GeneralParameters::UseUndeterminedRoom, &GeneralParameters::UseFlexibleConnections,
          &GeneralParameters::UsePreferenceMacros, &GeneralParameters::UseAlternativeRooms,
          &GeneralParameters::LockEntityNames}) {
      p.*flag = a.*flag > 0 || b.*flag > 0 ? 1 : 0;
    }
    // The bands need the cuts in order, each once, within the day.
    std::set<int32_t> cuts;
    for (int n = 0; n < 2; ++n) {
      for (int32_t cut : files_[n]->Parameters.Cuts) {
        const int32_t moved = cut + starts_[n] - 1;
        if (cut > 0 && moved <= p.HoursPerDay) cuts.insert(moved);
      }
    }
    std::fill(std::begin(p.Cuts), std::end(p.Cuts), 0);
    int k = 0;
    for (int32_t cut : cuts) {
      if (k < 6) p.Cuts[k++] = cut;
    }
    m.UpdateDayBands();
  }

  // Half-hour cells the times of file n move by.
  int Shift(int n) const { return 2 * (starts_[n] - 1); }

  // A cell of file n's week in the merged week; -1 when it falls outside.
  int32_t MoveCell(int n, int32_t cell) const {
    if (cell < 0) return cell;
    const GeneralParameters& file = files_[n]->Parameters;
    const GeneralParameters& p = Model().Parameters;
    const int fileDay = 2 * file.HoursPerDay;
    const int day = cell / fileDay;
    const int half = cell % fileDay + Shift(n);
    if (day >= p.DaysPerWeek || half >= 2 * p.HoursPerDay) return -1;
    return day * 2 * p.HoursPerDay + half;
  }

  // An availability grid of file n moved into the merged week; cells that
  // fall outside are dropped, the merged cells they do not reach are free.
  void MoveGrid(int n, const char (&from)[GridCells], char (&to)[GridCells]) const {
    const GeneralParameters& file = files_[n]->Parameters;
    std::memset(to, '.', GridCells);
    for (int d = 0; d < file.DaysPerWeek; ++d) {
      for (int k = 0; k < 2 * file.HoursPerDay; ++k) {
        const int32_t cell = MoveCell(n, d * 2 * file.HoursPerDay + k);
        if (cell >= 0) to[cell] = from[d * 2 * file.HoursPerDay + k];
      }
    }
  }

  // Whether a cell of the merged week lies in the first timetable's hours.
  bool CoveredByFirst(int32_t cell) const {
    const GeneralParameters& first = files_[0]->Parameters;
    const int dayCells = 2 * Model().Parameters.HoursPerDay;
    const int half = cell % dayCells;
    return cell / dayCells < first.DaysPerWeek && half >= Shift(0) && half < Shift(0) + 2 * first.HoursPerDay;
  }

  // The cells of file n's grid that fall where the first timetable has no
  // hours, into a record of the first timetable.
  void FillUncoveredCells(int n, const char (&from)[GridCells], char (&to)[GridCells]) const {
    if (n == 0) return;
    const GeneralParameters& file = files_[n]->Parameters;
    for (int d = 0; d < file.DaysPerWeek; ++d) {
      for (int k = 0; k < 2 * file.HoursPerDay; ++k) {
        const int32_t cell = MoveCell(n, d * 2 * file.HoursPerDay + k);
        if (cell >= 0 && !CoveredByFirst(cell)) to[cell] = from[d * 2 * file.HoursPerDay + k];
      }
    }
  }

  // The hour ranges of a preference code moved with the times: the from
  // and to half-hours of its range items ("0" + value), within the day.
  // Alternation and band items name no hours.
  void MovePreferences(int n, char (&code)[41]) const {
    if (Shift(n) == 0) return;
    const int dayCells = 2 * Model().Parameters.HoursPerDay;
    for (int item = 0; item < 10; ++item) {
      char* entry = code + 4 * item;
      if (entry[0] == 0 || entry[1] == 0 || entry[0] == 'T' || entry[1] == 'B') continue;
      for (int j = 2; j < 4; ++j) {
        if (entry[j] < '0') continue;
        entry[j] = static_cast<char>('0' + std::min(entry[j] - '0' + Shift(n), dayCells));
      }
    }
  }

  // --- One file ------------------------------------------------------------------

  void MergeFile(int n) {
    MergeSubjectNames(n);
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) MergeEntities(n, table);
    MergeLines(n);
    MergeTeacherSubjects(n);
    MergeDepartmentLines(n);
    MergeConnections(n);
    AppendComment(Model().DataComment, files_[n]->DataComment, n);
    MergeSessions(n);
    AppendComment(Model().SolutionComment, files_[n]->SolutionComment, n);
    MergeFreeTexts(n);
  }

  // The records of a table before this file, by abbreviation (the first of
  // each).
  template <typename Record>
  static std::unordered_map<std::string, int32_t> ByAbbrev(const std::vector<Record>& table, int count) {
    std::unordered_map<std::string, int32_t> index;
    for (int i = 0; i < count; ++i) {
      if (table[i].ID != NoEntry && table[i].ABREV[0] != 0) index.emplace(std::string(Abbrev(table[i])), i);
    }
    return index;
  }

  void MergeSubjectNames(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    const auto before = ByAbbrev(m.SubjectNames, m.SubjectNameCount);
    IndexMap& map = names_[n];
    map.assign(SubjectNameCapacity, NoEntry);
    for (int i = 0; i < file.SubjectNameCount; ++i) {
      const SubjectNameRecord& name = file.SubjectNames[i];
      if (name.ID == NoEntry || name.ABREV[0] == 0) continue;
      if (const auto found = before.find(std::string(Abbrev(name))); found != before.end()) {
        map[i] = found->second;
        continue;
      }
      const int t = m.SubjectNameCount++;
      m.SubjectNames[t] = name;
      m.SubjectNames[t].ID = t;
      map[i] = t;
    }
  }

  void MergeEntities(int n, EntityTable table) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    std::vector<EntityRecord>& records = m.Table(table);
    const std::vector<EntityRecord>& fileRecords = file.Table(table);
    const auto before = ByAbbrev(records, m.Count(table));
    IndexMap& map = entities_[n][static_cast<int>(table)];
    map.assign(std::size_t(TimetableModel::Capacity(table)), NoEntry);
    const int count = table == EntityTable::Groups     ? file.GroupCount
                      : table == EntityTable::Teachers ? file.TeacherCount
                                                       : file.RoomCount;
    for (int i = 0; i < count; ++i) {
      const EntityRecord& entity = fileRecords[i];
      if (entity.ID == NoEntry || entity.ABREV[0] == 0) continue;
      if (const auto found = before.find(std::string(Abbrev(entity))); found != before.end()) {
        // One record for both: the first timetable's, which takes the
        // second one's codes in the hours only the second one covers.
        FillUncoveredCells(n, entity.CUAD, records[found->second].CUAD);
        map[i] = found->second;
        continue;
      }
      const int t = m.Count(table)++;
      EntityRecord& merged = records[t];
      // The slot keeps its own occupancy, which no record carries.
      merged = entity;
      std::memset(merged.OccupancyRef, 0, sizeof merged.OccupancyRef);
      merged.ID = t;
      MoveGrid(n, entity.CUAD, merged.CUAD);
      MovePreferences(n, merged.PREF);
      map[i] = t;
    }
  }

  const IndexMap& EntityMap(int n, EntityTable table) const { return entities_[n][static_cast<int>(table)]; }

  void MergeLines(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    AbbrevIndex subjects = AbbrevIndex::SubjectNameIndex();
    AbbrevIndex groups(EntityTable::Groups);
    AbbrevIndex teachers(EntityTable::Teachers);
    AbbrevIndex rooms(EntityTable::Rooms);
    IndexMap& map = lines_[n];
    map.assign(SubjectLineCapacity, NoEntry);
    for (int i = 0; i < file.SubjectLineCount; ++i) {
      const SubjectLineRecord& line = file.SubjectLines[i];
      if (line.ASIG[0] == 0) continue;
      SubjectLineRecord merged = line;
      merged.SubjectNameIndex = subjects.Find(FieldText(line.ASIG));
      merged.GroupIndex = groups.Find(FieldText(line.GRUP));
      merged.TeacherIndex = teachers.Find(FieldText(line.PROF));
      int roomCount = 0;
      for (const char(&room)[11] : line.AULA) roomCount += room[0] != 0 ? 1 : 0;
      merged.RoomIndex = roomCount >= 2 ? ToBeChosen : rooms.Find(FieldText(line.AULA[0]));
      merged.ActivityIndex = line.ACTIV[0] != 0 ? subjects.Find(FieldText(line.ACTIV)) : NoEntry;
      // Where the two timetables share hours, a line of the second that the
      // first one has already (the same subject, group, teacher and room)
      // is that line.
      const auto key = std::make_tuple(merged.SubjectNameIndex, merged.GroupIndex, merged.TeacherIndex,
                                       merged.RoomIndex);
      if (n == 1 && sharedHours_) {
        if (const auto found = firstLines_.find(key); found != firstLines_.end()) {
          map[i] = found->second;
          continue;
        }
      }
      const int t = m.SubjectLineCount++;
      merged.ID = t;
      merged.NCON = static_cast<int16_t>(Number(n, line.NCON));
      merged.NCONFLEX = static_cast<int16_t>(Number(n, line.NCONFLEX));
      MovePreferences(n, merged.PREF);
      MoveGrid(n, line.CUAD, merged.CUAD);
      m.SubjectLines[t] = merged;
      if (n == 0) firstLines_.emplace(key, t);
      map[i] = t;
    }
  }

  // A connection number of file n in the merged data set; numbers outside
  // 1 to 999 stay.
  int32_t Number(int n, int32_t number) const {
    if (number < 1 || number >= ConnectionCapacity) return number;
    return numbers_[n][number];
  }

  // The teachers'-subject rows and the department lines: keyed by subject,
  // level and course, their subject and teachers looked up again.
  template <typename Row>
  void MergeRows(int n, const std::vector<Row>& fileRows, int fileCount, std::vector<Row>& rows, int32_t& count,
                 IndexMap& map, std::map<std::tuple<int32_t, std::string, std::string>, int32_t>& firstRows) {
    AbbrevIndex subjects = AbbrevIndex::SubjectNameIndex();
    AbbrevIndex teachers(EntityTable::Teachers);
    map.assign(fileRows.size(), NoEntry);
    for (int i = 0; i < fileCount; ++i) {
      const Row& row = fileRows[i];
      if (row.ID == NoEntry || row.ASIG[0] == 0) continue;
      Row merged = row;
      merged.SubjectNameIndex = subjects.Find(FieldText(row.ASIG));
      for (int k = 0; k < 10; ++k) {
        merged.TeacherIndexes[k] = row.PR[k][0] != 0 ? teachers.Find(FieldText(row.PR[k])) : NoEntry;
      }
      const auto key = std::make_tuple(merged.SubjectNameIndex, std::string(FieldText(row.NIVEL)),
                                       std::string(FieldText(row.CURSO)));
      if (n == 1 && sharedHours_) {
        if (const auto found = firstRows.find(key); found != firstRows.end()) {
          map[i] = found->second;
          continue;
        }
      }
      const int t = count++;
      merged.ID = t;
      rows[t] = merged;
      if (n == 0) firstRows.emplace(key, t);
      map[i] = t;
    }
  }

  // The teachers'-subject rows. A "*" line takes its teachers from the
  // first row of its subject, level and course, so a row of the second
  // timetable that the first one has too gives that row the teachers it
  // lacks (as many as the row holds) instead of standing behind it unused.
  void MergeTeacherSubjects(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    if (n == 0) {
      MergeRows(n, file.TeacherSubjects, file.TeacherSubjectCount, m.TeacherSubjects, m.TeacherSubjectCount,
                teacherSubjects_[n], firstTeacherSubjects_);
      return;
    }
    std::vector<TeacherSubjectRecord> rows(file.TeacherSubjects.begin(),
                                           file.TeacherSubjects.begin() + file.TeacherSubjectCount);
    AbbrevIndex subjects = AbbrevIndex::SubjectNameIndex();
    AbbrevIndex teachers(EntityTable::Teachers);
    std::vector<int32_t> joined(rows.size(), NoEntry);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TeacherSubjectRecord& row = rows[i];
      if (row.ID == NoEntry || row.ASIG[0] == 0) continue;
      const auto key = std::make_tuple(subjects.Find(FieldText(row.ASIG)), std::string(FieldText(row.NIVEL)),
                                       std::string(FieldText(row.CURSO)));
      const auto found = firstTeacherSubjects_.find(key);
      if (found == firstTeacherSubjects_.end()) continue;
      joined[i] = found->second;
      TeacherSubjectRecord& merged = m.TeacherSubjects[found->second];
      for (int k = 0; k < 10; ++k) {
        if (row.PR[k][0] == 0) continue;
        const int32_t teacher = teachers.Find(FieldText(row.PR[k]));
        if (std::find(std::begin(merged.TeacherIndexes), std::end(merged.TeacherIndexes), teacher) !=
            std::end(merged.TeacherIndexes)) {
          continue;
        }
        for (int free = 0; free < 10; ++free) {
          if (merged.PR[free][0] != 0) continue;
          std::memcpy(merged.PR[free], row.PR[k], sizeof merged.PR[free]);
          merged.TeacherIndexes[free] = teacher;
          merged.NGR[free] = row.NGR[k];
          break;
        }
      }
      rows[i].ID = NoEntry;  // taken
    }
    MergeRows(n, rows, static_cast<int>(rows.size()), m.TeacherSubjects, m.TeacherSubjectCount, teacherSubjects_[n],
              firstTeacherSubjects_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (joined[i] != NoEntry) teacherSubjects_[n][i] = joined[i];
    }
  }

  void MergeDepartmentLines(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    IndexMap unused;
    MergeRows(n, file.DepartmentLines, file.DepartmentLineCount, m.DepartmentLines, m.DepartmentLineCount, unused,
              firstDepartmentLines_);
  }

  // Each connection number the file's lines use takes, under its merged
  // number, the file's kind and layout (its lines, sessions and cells
  // renumbered); the colours stay the merged data set's own.
  void MergeConnections(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    const GeneralParameters& p = m.Parameters;
    const int stride = p.DaysPerWeek * p.HoursPerDay * (p.HalfHourMode + 1);
    for (int c = 1; c < ConnectionCapacity; ++c) {
      if (!used_[n][c]) continue;
      const int target = numbers_[n][c];
      const ConnectionRecord& from = file.Connections[c];
      ConnectionRecord& to = m.Connections[target];
      to.ConnectionKind = from.ConnectionKind;
      to.Rows = to.Columns = 0;
      std::vector<ConnectionCell>& cells = m.ConnectionLists[target].LayoutCells;
      cells.clear();
      const std::vector<ConnectionCell>& fileCells = file.ConnectionLists[c].LayoutCells;
      if (from.Rows <= 0 || from.Columns <= 0 ||
          fileCells.size() < std::size_t(from.Rows + 1) * std::size_t(from.Columns) + 1) {
        continue;
      }
      ConnectionCell empty;
      InitConnectionCell(empty);
      cells.assign(std::size_t(from.Rows + 1) * std::size_t(stride) + 1, empty);
      const int columns = std::min(from.Columns, stride);
      for (int row = 0; row <= from.Rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          ConnectionCell cell = fileCells[std::size_t(row) * std::size_t(from.Columns) + std::size_t(column)];
          if (IsRealLine(cell.Line)) cell.Line = Mapped(lines_[n], cell.Line);
          cell.Connection = static_cast<int16_t>(Number(n, cell.Connection));
          if (cell.Session >= 0) cell.Session += sessionCount_;
          if (cell.Session >= SessionCapacity) cell.Session = -1;
          cell.PlacedCell = MoveCell(n, cell.PlacedCell);
          cells[std::size_t(row) * std::size_t(stride) + std::size_t(column)] = cell;
        }
      }
      to.Rows = from.Rows;
      to.Columns = stride;
    }
  }

  // The second file's comment follows the first one's, within the buffer.
  static void AppendComment(std::array<char, 1200>& merged, const std::array<char, 1200>& file, int n) {
    std::string text = n == 0 ? std::string() : std::string(merged.data(), strnlen(merged.data(), merged.size()));
    text.append(file.data(), strnlen(file.data(), file.size()));
    text.resize(std::min(text.size(), merged.size() - 1));
    merged.fill(0);
    std::memcpy(merged.data(), text.data(), text.size());
  }

  void MergeSessions(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    const IndexMap& groups = EntityMap(n, EntityTable::Groups);
    const IndexMap& teachers = EntityMap(n, EntityTable::Teachers);
    const IndexMap& rooms = EntityMap(n, EntityTable::Rooms);
    const int base = sessionCount_;
    const int count = file.LastSessionIndex + 1;
    for (int i = 0; i < count; ++i) {
      SessionRecord s = file.Sessions[i];
      s.PlacedCell = MoveCell(n, s.PlacedCell);
      if (n == 1) {
        s.Connection = static_cast<int16_t>(Number(n, s.Connection));
        s.FlexibleConnection = static_cast<int16_t>(Number(n, s.FlexibleConnection));
      }
      s.NextInRing += base;
      s.Line = Mapped(lines_[n], s.Line);
      s.SubjectName = Mapped(names_[n], s.SubjectName);
      s.Group = Mapped(groups, s.Group);
      s.GroupOverride = Mapped(groups, s.GroupOverride);
      s.Teacher = Mapped(teachers, s.Teacher);
      s.TeacherOverride = Mapped(teachers, s.TeacherOverride);
      s.ChosenTeacher = Mapped(teachers, s.ChosenTeacher);
      s.SavedTeacher = Mapped(teachers, s.SavedTeacher);
      s.Room = Mapped(rooms, s.Room);
      s.RoomOverride = Mapped(rooms, s.RoomOverride);
      s.ChosenRoom = Mapped(rooms, s.ChosenRoom);
      s.SavedRoom = Mapped(rooms, s.SavedRoom);
      s.TeacherSubject = Mapped(teacherSubjects_[n], s.TeacherSubject);
      m.Sessions[base + i] = s;
    }
    sessionCount_ += count;
  }

  void MergeFreeTexts(int n) {
    TimetableModel& m = Model();
    const TimetableModel& file = *files_[n];
    for (int i = 0; i < file.FreeTextCount; ++i) {
      FreeTextRecord text = file.FreeTexts[i];
      if (text.Cell == FreeCell) continue;
      const int32_t cell = MoveCell(n, text.Cell);
      text.Cell = static_cast<int16_t>(cell < 0 ? FreeCell : cell);
      text.TeacherId = Mapped(EntityMap(n, EntityTable::Teachers), text.TeacherId);
      text.GroupId = Mapped(EntityMap(n, EntityTable::Groups), text.GroupId);
      text.RoomId = Mapped(EntityMap(n, EntityTable::Rooms), text.RoomId);
      m.FreeTexts[m.FreeTextCount++] = text;
    }
  }

  // --- The timetable ------------------------------------------------------------

  // Whether every real member of the ring of `session` placed from `start`
  // stands whole within the start's day of the merged week, on cells its group,
  // teacher, room and line do not prohibit: a day cut by the combined day's
  // end, or a week another timetable's entities share, may not take it.
  static bool RingStandsWhole(int session, int start) {
    const int cellsPerDay = CellsPerDay();
    bool fits = true;
    WalkRing(session, [&](int member) {
      const SessionRecord& s = Model().Sessions[member];
      if (!IsRealSession(s)) return true;
      const int unit = TimeUnitCells();
      const int placed = start + (s.ConnectionOffset + s.BlockPosition) * unit;
      const int last = placed + std::max<int>(s.Length, 1) - 1;
      switch (start < 0 || placed < start - start % cellsPerDay || last >= WeekCellCount() ||
                      last / cellsPerDay != start / cellsPerDay
                  ? -1
                  : CheckCellPermission(s, start + s.BlockPosition * unit)) {
        case -1: case -2: case -3: case -7:  // outside its day, or prohibited
          fits = false;
          break;
        default:
          break;
      }
      return fits;
    });
    return fits;
  }

  // Puts every placed ring back into the grids through PlaceRing, which
  // checks every member first: a ring that clashes with one placed before
  // (where the start hours overlap) stays unplaced, as does one that does
  // not stand whole within its day or stands where it may not. The first
  // timetable's rings go first, so that its placements are the ones kept.
  void PlaceRings() {
    TimetableModel& m = Model();
    const int weekCells = m.Parameters.DaysPerWeek * m.Parameters.HoursPerDay * 2;
    const int count = m.LastSessionIndex + 1;
    std::vector<uint8_t> visited(std::size_t(std::max(count, 0)), 0);
    int shown = -1;
    for (int s = 0; s < count; ++s) {
      const int percent = int(int64_t(s) * 100 / count);
      if (percent % 2 == 0 && percent != shown) {
        platform::UI().SetProgress(percent);
        shown = percent;
      }
      if (visited[s]) continue;
      WalkRing(s, [&](int member) {
        visited[member] = 1;
        return true;
      });
      int placed = -1;
      WalkRing(s, [&](int member) {
        const SessionRecord& other = m.Sessions[member];
        if (IsRealSession(other) && other.PlacedCell >= 0 && other.PlacedCell < weekCells) placed = member;
        return placed < 0;
      });
      if (placed < 0) continue;
      const int start = RingCell(m.Sessions[placed]);
      if (RingStandsWhole(s, start)) {
        PlaceRing(FindRingHead(s), start);
      } else {
        WalkRing(s, [&](int member) {
          m.Sessions[member].PlacedCell = NotPlaced;
          return true;
        });
      }
    }
  }

  // Where the hours overlap, a line of the second timetable may have become
  // one of the first and its connection another: the session table is then
  // built from the merged lines, as every preparation builds it, and the
  // placements the rings now hold are carried over to it.
  static RunResult RebuildSessionTable() {
    SessionTableSnapshot merged;
    if (!merged.Take()) return RunResult::OutOfMemory;
    if (!PrepareSessionTable(PreparationCaller::Regeneration)) return RunResult::NoSessionTable;
    CarryPlacementsOver(merged.Sessions());
    return RunResult::Merged;
  }

  // The real sessions, and the rings with one, placed in `model`.
  struct PlacedCount {
    int Rings = 0;
    int Sessions = 0;
  };
  static PlacedCount CountPlaced(const TimetableModel& model) {
    PlacedCount placed;
    const int count = std::min<int>(model.LastSessionIndex + 1, static_cast<int>(model.Sessions.size()));
    std::vector<uint8_t> seen(std::size_t(std::max(count, 0)), 0);
    for (int i = 0; i < count; ++i) {
      bool ringPlaced = false;
      for (int s = i; s >= 0 && s < count && !seen[s]; s = model.Sessions[s].NextInRing) {
        seen[s] = 1;
        if (IsRealSession(model.Sessions[s]) && model.Sessions[s].PlacedCell >= 0) {
          ++placed.Sessions;
          ringPlaced = true;
        }
      }
      if (ringPlaced) ++placed.Rings;
    }
    return placed;
  }

  // What was placed in the two timetables and is not in the merged one.
  void CountLostSessions(MergeOutcome& outcome) const {
    const PlacedCount first = CountPlaced(*files_[0]);
    const PlacedCount second = CountPlaced(*files_[1]);
    const PlacedCount merged = CountPlaced(Model());
    outcome.RingsLeftUnplaced = std::max(first.Rings + second.Rings - merged.Rings, 0);
    outcome.SessionsLeftUnplaced = std::max(first.Sessions + second.Sessions - merged.Sessions, 0);
    outcome.UnplacedSessions = CountUnplacedSessions();
  }

  std::array<const TimetableModel*, 2> files_;
  std::array<int, 2> starts_{};
  bool sharedHours_ = false;
  std::array<std::vector<uint8_t>, 2> used_;
  std::array<IndexMap, 2> numbers_;
  std::array<IndexMap, 2> names_;
  std::array<std::array<IndexMap, 3>, 2> entities_;
  std::array<IndexMap, 2> lines_;
  std::array<IndexMap, 2> teacherSubjects_;
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, int32_t> firstLines_;
  std::map<std::tuple<int32_t, std::string, std::string>, int32_t> firstTeacherSubjects_;
  std::map<std::tuple<int32_t, std::string, std::string>, int32_t> firstDepartmentLines_;
  int sessionCount_ = 0;
};

// What belongs to the open data set beside its model.
struct OpenDataSetState {
  std::array<char, DataFileTagSize> Tag = DataFileTag;
  int32_t Edited = EditedSession, EditedText = EditedFreeText, Current = CurrentSession,
          CurrentText = CurrentFreeText;

  void Restore() const {
    DataFileTag = Tag;
    EditedSession = Edited;
    EditedFreeText = EditedText;
    CurrentSession = Current;
    CurrentFreeText = CurrentText;
  }
};

}  // namespace

MergeDay CombineMergeDay(int start1, int hours1, int start2, int hours2) {
  MergeDay day;
  for (const auto& [start, hours] : {std::pair(start1, hours1), std::pair(start2, hours2)}) {
    if (start <= 0) continue;
    day.First = day.First == 0 ? start : std::min(day.First, start);
    day.Last = std::max(day.Last, start + hours - 1);
  }
  return day;
}

int ProbeTimetableFile(const std::string& path, int& hoursPerDay) {
  // The file is judged by its header before its body is read.
  std::string bytes;
  const DataSetReadResult read = ReadDataSetBytes(path, bytes);
  if (read == DataSetReadResult::CannotOpen) {
    ShowCannotOpen(path);
    return 0;
  }
  DataSetHeaderSummary header;
  const DataSetReadResult result = bytes.empty() ? read : ReadDataSetHeader(bytes, header);
  if (result == DataSetReadResult::OlderFormat || header.Version < kOldestProbedVersion ||
      (result != DataSetReadResult::Loaded && result != DataSetReadResult::TooLarge)) {
    ShowStop(MessageText(SArchivNoComp));
    return 0;
  }
  hoursPerDay = header.HoursPerDay;
  return 1;
}

int MergeTimetableFiles(const std::array<std::string, 2>& paths, const std::array<int, 2>& starts,
                        MergeOutcome* outcome) {
  std::array<std::string, 2> bytes;
  for (int n = 0; n < 2; ++n) {
    const DataSetReadResult read = ReadDataSetBytes(paths[n], bytes[n]);
    if (read == DataSetReadResult::CannotOpen) {
      ShowCannotOpen(paths[n]);
      return 0;
    }
    if (read != DataSetReadResult::Loaded && read != DataSetReadResult::OlderFormat) {
      ShowRefusal(read);
      return 0;
    }
  }
  for (const std::string& file : bytes) {
    DataSetHeaderSummary header;
    const DataSetReadResult result = ReadDataSetHeader(file, header);
    if (result == DataSetReadResult::OlderFormat || header.Version < kOldestMergedVersion) {
      ShowRefusal(DataSetReadResult::Incompatible);
      return 0;
    }
    if (result != DataSetReadResult::Loaded) {
      ShowRefusal(result);
      return 0;
    }
  }

  // Each file is read whole by the data-set reader into a model of its own;
  // the open data set waits aside and comes back on any refusal.
  const OpenDataSetState state;
  TimetableModel open;
  Model().Swap(open);
  const auto refuse = [&](DataSetReadResult result) {
    Model().Swap(open);
    state.Restore();
    ShowRefusal(result);
    return 0;
  };
  std::array<TimetableModel, 2> files;
  for (int n = 0; n < 2; ++n) {
    DataSetReadResult result;
    {
      WorkingStatus status(paths[n]);
      result = LoadDataSet(bytes[n]);
    }
    if (result != DataSetReadResult::Loaded) return refuse(result);
    Model().Swap(files[n]);
  }
  platform::UI().SetProgress(0);
  // A first timetable must have one.
  if (!HasRealSession(files[0])) return refuse(DataSetReadResult::Incompatible);

  TimetableMerger merger(files[0], files[1], starts);
  if (!merger.Plan()) return refuse(DataSetReadResult::TooLarge);
  TimetableModel merged;
  if (!merged.AllocateModel()) return refuse(DataSetReadResult::TooLarge);
  merged.ClearSolution(1);
  Model().Swap(merged);
  MergeOutcome result;
  TimetableMerger::RunResult run;
  {
    WorkingStatus status(paths[1]);
    run = merger.Run(result);
  }
  if (run == TimetableMerger::RunResult::OutOfMemory) return refuse(DataSetReadResult::TooLarge);
  if (run == TimetableMerger::RunResult::NoSessionTable) {
    // The data checks of the merged lines refused them (the error list says
    // why): the open data set stays.
    Model().Swap(open);
    state.Restore();
    ShowStop(SSolucionConservada);
    return 0;
  }
  if (outcome) *outcome = result;
  FillDataSetWorkTables();
  return 1;
}
