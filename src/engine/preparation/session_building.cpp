/*
 * Turns the subject lines into the session table the generator works on. OrderLinesByDifficulty
 * resolves keys if still pending, allocates the preparation arrays, runs the data checks, scores
 * each line into LineOrder and sorts it. BuildSessions then walks the sorted lines: the first line
 * to bring a connection writes that connection's rings from its layout, and each line then writes
 * the own sessions its connection does not cover. CountSessionRecords walks the lines the same way
 * beforehand, so an overflowing table is refused before anything is written. PrepareSessionTable
 * orders these steps for each caller and sets the model's flags around them.
 */
#include "engine/preparation/session_building.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "engine/model/cell_codes.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_checks.h"
#include "engine/preparation/entity_counts.h"
#include "engine/preparation/key_resolution.h"
#include "platform/user_interface.h"

// Preparation arrays shared across this file, allocated together by AllocatePreparationArrays and
// freed by FreePreparationArrays; LineOrder is also released by BuildSessions once the sessions
// are written, which is how a second BuildSessions call finds nothing to build.
std::vector<LineOrderEntry> LineOrder;
std::vector<RoomTestEntry> RoomTestScratch;
std::vector<int32_t> TeacherTestScratch;
std::vector<int32_t> TeacherClassHours;
std::vector<int32_t> GroupClassHours;
std::vector<int32_t> RoomClassHours;
std::vector<uint8_t> GroupWeightLevels;

namespace {

const MessageKey SOrganizando("SOrganizando", "-Un momento... organizando");

// Overwrites a length entry once matching has consumed it, on both the line's own list and its
// connected list.
constexpr uint8_t kMatched = '*';
constexpr int kLengthEntries = 14;

template <typename Vector>
void Release(Vector& vector) {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  Vector().swap(vector);
}

// A fresh, zeroed array of n entries in place of the old one.
template <typename Vector>
void Renew(Vector& vector, int n) {
  Release(vector);
  // A negative count gives an empty array rather than a throw.
  vector.assign(static_cast<std::size_t>(std::max(n, 0)), typename Vector::value_type{});
}

void ShowOrganising(const char* step) { platform::UI().SetStatusText(MessageText(SOrganizando) + step); }

int LinesInUse() { return std::clamp<int>(Model().SubjectLineCount, 0, SubjectLineCapacity); }

bool IsLive(int32_t id, int capacity) { return id >= 0 && id < capacity; }

bool IsRealLine(int32_t line) { return line >= 0 && line < SubjectLineCapacity; }

bool IsMark(uint8_t entry) { return entry == '(' || entry == ')' || entry == '.'; }

// Records a session of c cells takes: one per time unit begun.
int UnitsOf(int cells, int unit) { return (cells + unit - 1) / unit; }

// The connection whose rings a line brings: its flexible one, else its
// normal one; NoEntry when none.
int32_t ConnectionOfLine(const SubjectLineRecord& line) {
  // A line in both kinds of connection brings only the flexible one here; the normal one is
  // written when some line brings it as its own.
  const int32_t flexible = FlexibleConnectionOf(line);
  return flexible != NoEntry ? flexible : NormalConnectionOf(line);
}

// Marks each own session length that the connection's sessions cover: for
// each length in order, the first connected entry of the same length and
// the length itself become "*". What is left are the line's sessions
// outside the connection.
void MatchConnectedLengths(uint8_t (&own)[15], uint8_t (&connected)[15]) {
  // Example: own {2,2,1} and connected {1,2} become own {*,2,*} and connected {*,*}, leaving one
  // own session of 2. Entries already marked are passed over, so a second call on the same arrays
  // marks nothing more.
  for (int k = 0; k < kLengthEntries && own[k] != 0; ++k) {
    if (own[k] == kMatched) continue;
    for (int j = 0; j < kLengthEntries && connected[j] != 0; ++j) {
      if (connected[j] == own[k]) {
        connected[j] = kMatched;
        own[k] = kMatched;
        break;
      }
    }
  }
}

// Calls visit(length) for every own session left after the matching.
template <typename Visit>
void ForEachOwnSession(const uint8_t (&own)[15], Visit&& visit) {
  for (int k = 0; k < kLengthEntries && own[k] != 0; ++k) {
    // Marks such as "(" are skipped here, so they never become sessions even when they stay
    // unmatched.
    if (own[k] != kMatched && !IsMark(own[k])) visit(static_cast<int>(own[k]));
  }
}

// The column groups of a connection's layout that become rings: from a
// column in which some row holds a line, the columns that share its block
// number in the summary row. Columns without a line before a group are
// passed over. Calls visit(first column, columns).
template <typename Visit>
void ForEachConnectionBlock(int connection, Visit&& visit) {
  TimetableModel& model = Model();
  const ConnectionRecord* record = model.GetConnection(connection);
  // The summary row sits at index Rows, one past the member rows; its last cell must exist or the
  // layout is treated as empty.
  if (!record || record->Rows <= 0 || record->Columns <= 0 ||
      !model.GetConnectionCell(connection, record->Rows, record->Columns - 1)) {
    return;
  }
  const int rows = record->Rows;
  const int columns = record->Columns;
  const auto hasLine = [&](int column) {
    for (int r = 0; r < rows; ++r) {
      if (IsRealLine(model.GetConnectionCell(connection, r, column)->Line)) return true;
    }
    return false;
  };
  // In the summary row the cell's Length field holds the block number, not a length.
  const auto blockNumber = [&](int column) { return model.GetConnectionCell(connection, rows, column)->Length; };
  for (int column = 0; column < columns;) {
    if (!hasLine(column)) {
      ++column;
      continue;
    }
    int end = column + 1;
    // A column without a block number forms a group of its own, one column wide.
    if (blockNumber(column) != NoByte) {
      while (end < columns && blockNumber(end) == blockNumber(column)) ++end;
    }
    visit(column, end - column);
    column = end;
  }
}

// The line's fields of a session of that line; nothing chosen, nothing
// overridden, not placed.
void FillFromLine(SessionRecord& s, int lineIndex) {
  TimetableModel& model = Model();
  const SubjectLineRecord& line = model.SubjectLines[lineIndex];
  const SubjectLineDerivedRecord* derived = model.GetSubjectLineDerived(lineIndex);
  s.Line = lineIndex;
  s.SubjectName = line.SubjectNameIndex;
  s.Group = line.GroupIndex;
  s.Teacher = line.TeacherIndex;
  s.Room = line.RoomIndex;
  // Choices and overrides start as NoEntry so the generator sees every session as unassigned.
  s.ChosenTeacher = s.SavedTeacher = s.ChosenRoom = s.SavedRoom = NoEntry;
  s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
  s.TeacherSubject = derived ? derived->TeacherSubject : NoEntry;
  s.SessionFlags = 0;
  s.PlacedCell = NotPlaced;
  s.NALUM = line.NALUM;
  s.Type = line.TIPO;
  s.SplitPart = 0;
  s.Building = line.EDIFICIO;
  // With no building on the line, a determined room lends the first character of its own building
  // field.
  if ((s.Building == 0 || s.Building == ' ') && line.RoomIndex < ToBeChosen) {
    if (const EntityRecord* room = model.GetEntity(EntityTable::Rooms, line.RoomIndex)) s.Building = room->EDIFICIO[0];
  }
}

// Columns beyond the byte range are stored as NoByte rather than wrapping.
uint8_t ColumnByte(int column) { return column >= 0 && column < NoByte ? static_cast<uint8_t>(column) : NoByte; }

// Writes the rings of a connection from its layout from index `next` on;
// `line` is the line that brings it.
void WriteConnectionSessions(int connection, int line, int& next) {
  TimetableModel& model = Model();
  const int rows = model.Connections[connection].Rows;
  int lastLine = line;
  ForEachConnectionBlock(connection, [&](int start, int width) {
    const int first = next;
    const int members = rows * width;
    // Records go column by column and, within a column, row by row, so a group of width w over r
    // rows fills r*w consecutive indices.
    for (int column = start; column < start + width; ++column) {
      for (int row = 0; row < rows; ++row) {
        const ConnectionCell& cell = *model.GetConnectionCell(connection, row, column);
        SessionRecord& s = model.Sessions[next];
        // Cells whose line lies outside the lines in use are written as placeholders, like empty
        // cells.
        if (IsRealLine(cell.Line) && cell.Line < LinesInUse()) {
          const SubjectLineRecord& member = model.SubjectLines[cell.Line];
          FillFromLine(s, cell.Line);
          s.Length = static_cast<int8_t>(cell.Length);
          s.Connection = member.NCON;
          s.FlexibleConnection = member.NCONFLEX;
          s.ConnectionLevel = member.NIVELCON;
          s.ConnectionOffset = cell.ConnectionOffset;
          s.BlockPosition = cell.BlockPosition;
          s.BlockCount = cell.BlockCount;
          s.BlockLink = cell.BlockLink;
          lastLine = cell.Line;
        } else {
          // An empty cell of the block: a member without a line that keeps
          // the ring's shape.
          s.Line = s.SubjectName = s.Group = s.Teacher = NoEntry;
          s.ChosenTeacher = s.SavedTeacher = s.Room = s.ChosenRoom = s.SavedRoom = NoEntry;
          s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
          s.PlacedCell = NotPlaced;
          // A placeholder takes its connection numbers from the last real member written, which
          // starts as the line that brought the connection.
          s.Connection = model.SubjectLines[lastLine].NCON;
          s.FlexibleConnection = model.SubjectLines[lastLine].NCONFLEX;
        }
        s.LayoutRow = static_cast<uint8_t>(row);
        s.LayoutColumn = ColumnByte(column);
        // Each ring links backwards and wraps: members at 10, 11 and 12 give 10 to 12, 11 to 10
        // and 12 to 11.
        s.NextInRing = next == first ? first + members - 1 : next - 1;
        ++next;
      }
    }
  });
}

// Writes the line's own sessions from index `next` on: one record per time
// unit, the units of a session linked first -> last -> ... -> second.
void WriteOwnSessions(int lineIndex, int& next) {
  TimetableModel& model = Model();
  const SubjectLineDerivedRecord& derived = model.SubjectLineDerived[lineIndex];
  const int unit = TimeUnitCells();
  int column = 0;
  ForEachOwnSession(derived.SessionLengths, [&](int cells) {
    // BlockLinkCounter advances once per session longer than one unit, so all units of that
    // session share a link number and no two sessions do.
    if (cells > unit) ++BlockLinkCounter;
    const int units = UnitsOf(cells, unit);
    const int first = next;
    for (int position = 0; position < units; ++position) {
      SessionRecord& s = model.Sessions[next];
      FillFromLine(s, lineIndex);
      // A single-unit session is a ring of one, pointing at itself.
      s.NextInRing = units < 2 ? next : (position == 0 ? first + units - 1 : next - 1);
      // Every record is one full unit long; with a unit of 2 cells, a 3-cell session becomes two
      // records of 2.
      s.Length = static_cast<int8_t>(unit);
      s.ConnectionOffset = 0;
      s.BlockPosition = static_cast<int16_t>(position);
      s.BlockCount = static_cast<int16_t>(units);
      s.BlockLink = static_cast<int16_t>(cells > unit ? BlockLinkCounter : NoEntry);
      s.Connection = s.FlexibleConnection = s.ConnectionLevel = NoEntry;
      s.LayoutRow = 0;
      // The column count runs on across all of the line's sessions, not per session.
      s.LayoutColumn = ColumnByte(column++);
      ++next;
    }
  });
}

// The lines of LineOrder in sorted order (its spare entries left out).
std::span<const LineOrderEntry> SortedLines() {
  // LineOrder holds SpareRecords extra entries past the lines in use, which the sort never
  // touches.
  return std::span<const LineOrderEntry>(LineOrder).first(std::min<std::size_t>(LineOrder.size(), LinesInUse()));
}

// The records BuildSessions would write: every unit of every own session
// left after the matching, and every member of every column group of each
// connection a line brings.
long long CountSessionRecords() {
  TimetableModel& model = Model();
  const int unit = TimeUnitCells();
  std::vector<bool> counted(ConnectionCapacity, false);
  long long records = 0;
  for (const LineOrderEntry& entry : SortedLines()) {
    // These skips and the connection test must stay in step with BuildSessions, or the count
    // checked against SessionCapacity would differ from what is written.
    if (entry.Line < 0 || entry.Line >= LinesInUse()) continue;
    const SubjectLineRecord& line = model.SubjectLines[entry.Line];
    if (!IsLive(line.ID, SubjectLineCapacity)) continue;
    if (const int32_t connection = ConnectionOfLine(line); connection != NoEntry && !counted[connection]) {
      counted[connection] = true;
      const int rows = model.Connections[connection].Rows;
      ForEachConnectionBlock(connection, [&](int, int width) { records += static_cast<long long>(rows) * width; });
    }
    // A copy, so the matching marks do not reach the model's derived records, which BuildSessions
    // still has to match.
    SubjectLineDerivedRecord derived = model.SubjectLineDerived[entry.Line];
    MatchConnectedLengths(derived.SessionLengths, derived.ConnectedLengths);
    ForEachOwnSession(derived.SessionLengths, [&](int cells) { records += UnitsOf(cells, unit); });
  }
  return records;
}

}  // namespace

int AllocatePreparationArrays(DifficultyArrays& difficulty) {
  TimetableModel& model = Model();
  // Any arrays from an earlier run are dropped first, so every array starts zeroed at the current
  // counts.
  FreePreparationArrays();
  difficulty = DifficultyArrays{};
  // Names the array being allocated, so the low-memory message says which one failed.
  const char* step = nullptr;
  try {
    step = "EN NUMERAR 6";
    Renew(RoomTestScratch, model.RoomCount + SpareRecords);
    step = "EN NUMERAR 7";
    Renew(TeacherTestScratch, model.TeacherCount);
    step = "EN NUMERAR 8";
    Renew(TeacherClassHours, model.TeacherCount);
    step = "EN NUMERAR 9";
    Renew(GroupClassHours, model.GroupCount);
    step = "EN NUMERAR 10";
    Renew(RoomClassHours, model.RoomCount);
    step = "EN NUMERAR 11";
    Renew(GroupWeightLevels, model.GroupCount);
    step = "EN NUMERAR 1";
    Renew(difficulty.Group, model.GroupCount + SpareRecords);
    step = "EN NUMERAR 2";
    Renew(difficulty.Teacher, model.TeacherCount + SpareRecords);
    step = "EN NUMERAR 3";
    Renew(difficulty.Room, model.RoomCount + SpareRecords);
    step = "EN NUMERAR 4";
    Renew(difficulty.Connection, ConnectionCapacity);
    step = "EN NUMERAR 5";
    Renew(LineOrder, LinesInUse() + SpareRecords);
  } catch (const std::bad_alloc&) {
    ShowLowMemory(step);
    // On failure nothing stays half-allocated: the globals are freed and the difficulty arrays are
    // reset.
    FreePreparationArrays();
    difficulty = DifficultyArrays{};
    return 0;
  }
  // The choice counters of every teacher-subject row in use start from zero for the new
  // generation.
  const int rows = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);
  for (int j = 0; j < rows; ++j) {
    std::fill(std::begin(model.TeacherSubjects[j].ChoiceCounters), std::end(model.TeacherSubjects[j].ChoiceCounters), 0);
  }
  return 1;
}

void FreePreparationArrays() {
  Release(LineOrder);
  Release(RoomTestScratch);
  Release(TeacherTestScratch);
  Release(TeacherClassHours);
  Release(GroupClassHours);
  Release(RoomClassHours);
  Release(GroupWeightLevels);
}

float LineDifficulty(int line) {
  const TimetableModel& model = Model();
  // Lines without a derived record score 0.
  if (line < 0 || line >= static_cast<int>(model.SubjectLineDerived.size())) return 0;
  const SubjectLineDerivedRecord& derived = model.SubjectLineDerived[line];
  const float days = static_cast<float>(std::max(model.Parameters.DaysPerWeek, 1));

  // Counts entries up to the first zero, marks included.
  int entries = 0;
  while (entries < 15 && derived.SessionLengths[entries] != 0) ++entries;
  float v = static_cast<float>(entries) / days;

  // Only the first seven entries are compared.
  const uint8_t longest = *std::max_element(derived.SessionLengths, derived.SessionLengths + 7);
  v += static_cast<float>(longest) * days * 2;

  if (std::any_of(derived.SessionLengths, derived.SessionLengths + 14, [](uint8_t length) { return length % 2 != 0; })) {
    v *= 10;
  }

  // The first "(" group of the connected sessions: the "(" counts twice,
  // every entry after it once, up to its ")"; "(11)" gives 5.
  int g = 0;
  // Worked through: 5 days and lengths {2,2} give 2/5 = 0.4, plus 2*5*2 = 20, so 20.4; a connected
  // group "(" 1 1 ")" gives g = 5 and multiplies this by 50, to 1020.
  for (int k = 0; k < 14; ++k) {
    const uint8_t entry = derived.ConnectedLengths[k];
    if (entry == '(') ++g;
    if (g != 0) ++g;
    if (entry == ')') break;
  }
  if (g > 0) v *= static_cast<float>(g * 10);
  return v;
}

int CompareLineDifficulty(int a, int b) {
  // Arguments index LineOrder; lower difficulty sorts first and equal scores compare as 0.
  const float da = LineOrder[a].Difficulty;
  const float db = LineOrder[b].Difficulty;
  if (da == db) return 0;
  return db > da ? -1 : 1;
}

void SwapLineOrder(int a, int b) { std::swap(LineOrder[a], LineOrder[b]); }

int OrderLinesByDifficulty() {
  // With KeysPending clear, ResolveKeys answers 1 at once, so resolution only happens when still
  // pending.
  if (!ResolveKeys()) return 0;
  TimetableModel& model = Model();
  platform::UserInterface& ui = platform::UI();
  ShowOrganising(" 1");
  platform::BusyCursor busy;

  DifficultyArrays difficulty;
  if (!AllocatePreparationArrays(difficulty)) {
    ui.SetStatusText("");
    return 0;
  }
  // Either failure frees the preparation arrays, so later steps see LineOrder empty.
  if (!CheckDataBeforeGeneration(difficulty) || model.SubjectLineDerived.empty()) {
    FreePreparationArrays();
    ui.SetStatusText("");
    return 0;
  }

  ShowOrganising(" 2");
  std::vector<int32_t> loads(GroupWeightLevels.size());
  GroupWeightedLoads(GroupClassHours, loads);
  for (std::size_t g = 0; g < loads.size(); ++g) GroupWeightLevels[g] = static_cast<uint8_t>(loads[g]);

  // A to-be-chosen entity adds 0.5; a missing record, one whose ID is NoEntry, or an index past
  // the difficulty values adds nothing.
  const auto termOf = [&](EntityTable table, int32_t index, const std::vector<float>& values) -> double {
    if (index == ToBeChosen) return 0.5;
    const EntityRecord* entity = index < ToBeChosen ? model.GetEntity(table, index) : nullptr;
    if (!entity || entity->ID == NoEntry || index >= static_cast<int>(values.size())) return 0;
    return values[index];
  };
  const int lines = LinesInUse();
  for (int i = 0; i < lines; ++i) {
    LineOrderEntry& entry = LineOrder[i];
    const SubjectLineRecord& line = model.SubjectLines[i];
    // A line with no usable cells divides by 1 instead of by zero.
    const double usable = entry.UsableCells == 0 ? 1.0 : entry.UsableCells;
    const double r = HoursTextToHalfHours(FieldText(line.NHORAS)) / usable;
    // Steps by how much of the usable time the line's hours take: r = 1.2 gives 24, r = 0.6 gives
    // 6, r = 0.4 gives 0.8.
    double d = r >= 1 ? 20 * r : r >= 0.5 ? 10 * r : 2 * r;
    if (const int32_t c = NormalConnectionOf(line); c != NoEntry) d += difficulty.Connection[c];
    // A flexible connection weighs twice as much as a normal one.
    if (const int32_t c = FlexibleConnectionOf(line); c != NoEntry) d += 2.0 * difficulty.Connection[c];
    d += LineDifficulty(i);

    double group = 0;
    if (line.GRUP[0] != 0 && line.GroupIndex != ToBeChosen) group = termOf(EntityTable::Groups, line.GroupIndex, difficulty.Group);
    double teacher = 0;
    // A "*" teacher adds nothing, while a teacher still to be chosen adds 0.5.
    if (line.TeacherIndex == ToBeChosen) {
      teacher = 0.5;
    } else if (line.PROF[0] != 0 && line.PROF[0] != '*') {
      teacher = termOf(EntityTable::Teachers, line.TeacherIndex, difficulty.Teacher);
    }
    double room = 0;
    const bool roomWildcard = std::any_of(std::begin(line.AULA), std::end(line.AULA), [](const char(&aula)[11]) {
      return FieldText(aula).find('*') != std::string_view::npos;
    });
    // A "*" in any room field adds nothing, and neither does an empty first room field.
    if (line.RoomIndex == ToBeChosen) {
      room = 0.5;
    } else if (line.AULA[0][0] != 0 && !roomWildcard) {
      room = termOf(EntityTable::Rooms, line.RoomIndex, difficulty.Room);
    }
    d += group + teacher + room;
    entry.Difficulty = static_cast<float>(d);
  }

  // Only the first `lines` entries are sorted; the spare entries stay after them.
  ShellSort(lines, CompareLineDifficulty, SwapLineOrder);
  return 1;
}

int BuildSessions() {
  TimetableModel& model = Model();
  platform::UserInterface& ui = platform::UI();
  ShowOrganising(" 3");
  platform::BusyCursor busy;

  // Without a difficulty order there is nothing to build from; the table
  // stays as it is.
  if (LineOrder.empty() || model.SubjectLineDerived.empty()) {
    ui.SetStatusText("");
    return 0;
  }
  // The exact number of records is known before anything is written, so a
  // table that would overflow is refused whole.
  if (CountSessionRecords() > SessionCapacity) {
    ShowLowMemory("EN APILA");
    ui.SetStatusText("");
    return 0;
  }

  // Marks connections already written, so a connection with many member lines gets its rings only
  // once, from the first of them in difficulty order.
  std::vector<bool> done(ConnectionCapacity, false);
  int next = 0;
  for (const LineOrderEntry& entry : SortedLines()) {
    if (entry.Line < 0 || entry.Line >= LinesInUse()) continue;
    const SubjectLineRecord& line = model.SubjectLines[entry.Line];
    if (!IsLive(line.ID, SubjectLineCapacity)) continue;
    if (const int32_t connection = ConnectionOfLine(line); connection != NoEntry && !done[connection]) {
      done[connection] = true;
      WriteConnectionSessions(connection, entry.Line, next);
    }
    SubjectLineDerivedRecord& derived = model.SubjectLineDerived[entry.Line];
    // Matching here changes the model's derived records, so the own sessions written next leave
    // out those the connection's rings already hold.
    MatchConnectedLengths(derived.SessionLengths, derived.ConnectedLengths);
    WriteOwnSessions(entry.Line, next);
  }

  // -1 when no record was written.
  model.LastSessionIndex = next - 1;
  Release(LineOrder);
  // The generator starts from empty grids for every teacher, group and room.
  ClearOccupancy();
  model.SolutionPresent = true;
  ui.SetStatusText("");
  return 1;
}

void ClearOccupancy() {
  TimetableModel& model = Model();
  const GeneralParameters& p = model.Parameters;
  // Two cells per hour: 5 days of 6 hours give 60 cells, capped at GridCells.
  const int cells = std::clamp(p.DaysPerWeek * p.HoursPerDay * 2, 0, GridCells);
  for (EntityTable table : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    const int count = std::clamp<int>(model.Count(table), 0, TimetableModel::Capacity(table));
    // Each room has RoomLayerCount grids, one GridCells apart; only the first `cells` of each are
    // reset, and records whose ID is out of range are skipped.
    const int layers = table == EntityTable::Rooms ? RoomLayerCount : 1;
    for (int i = 0; i < count; ++i) {
      if (!IsLive(model.Table(table)[i].ID, TimetableModel::Capacity(table))) continue;
      int32_t* occupancy = model.Occupancy(table, i);
      if (!occupancy) continue;
      for (int layer = 0; layer < layers; ++layer) std::fill_n(occupancy + layer * GridCells, cells, FreeCell);
    }
  }
}

int PrepareSessionTable(PreparationCaller caller, PreparationStep* failed) {
  TimetableModel& model = Model();
  const auto fail = [&](PreparationStep step) {
    if (failed) *failed = step;
    return 0;
  };
  // Reset first, so a caller that reads it after success finds None.
  if (failed) *failed = PreparationStep::None;
  switch (caller) {
    case PreparationCaller::FullRun:
      // A full run forces resolution even when keys were not pending, then clears the flag so the
      // ResolveKeys call inside OrderLinesByDifficulty answers at once.
      model.KeysPending = true;
      model.ClearSolution(1);
      if (!ResolveKeys()) return fail(PreparationStep::ResolveKeys);
      model.KeysPending = false;
      break;
    case PreparationCaller::NewSolution:
      model.ClearSolution(1);
      model.WarningChecksWanted = false;
      break;
    case PreparationCaller::ImportEnd:
    case PreparationCaller::Regeneration:
      model.WarningChecksWanted = false;
      model.ClearSolution(0);
      break;
  }
  if (!OrderLinesByDifficulty()) return fail(PreparationStep::OrderLines);
  if (!BuildSessions()) return fail(PreparationStep::BuildSessions);

  switch (caller) {
    case PreparationCaller::FullRun: break;
    case PreparationCaller::NewSolution:
      model.WarningChecksWanted = true;
      model.SolutionPresent = true;
      // Left set, so the next preparation resolves the keys again.
      model.KeysPending = true;
      model.SessionsReorganised = false;
      model.DataModified = false;
      break;
    case PreparationCaller::ImportEnd:
      model.WarningChecksWanted = true;
      model.SessionsReorganised = false;
      break;
    case PreparationCaller::Regeneration:
      model.WarningChecksWanted = true;
      break;
  }
  return 1;
}
