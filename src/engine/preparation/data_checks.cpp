/*
 * Decides whether the data set may be turned into sessions, filling the error list as it goes.
 * CheckDataBeforeGeneration empties the list and stops at once when there are no subject names or
 * no lines. Otherwise it numbers the lines as the user sees them, which also resolves the keys,
 * runs the installed services' table checks and counts the class hours of each group, teacher and
 * room. It then fills LineOrder with each line's usable cells and the connection difficulty terms.
 * If asked and the user agrees, it runs the warning checks, which reuse the same LineMasks.
 * Table-check errors always stop generation; warnings stop it only when they name a line or
 * record.
 */
#include "engine/preparation/data_checks.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/entity_counts.h"
#include "engine/preparation/key_resolution.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

// Defined outside the anonymous namespace so the extern declarations in the header refer to these
// objects.
const MessageKey SNoHayAsig("SNoHayAsig", "No hay asignaturas para colocar.");
const MessageKey SADVERTENCIAS("SADVERTENCIAS", "ADVERTENCIAS");

namespace {

const MessageKey SErrores("SErrores", "ERRORES:");
const MessageKey SNoHayNomAsig("SNoHayNomAsig", "No hay nombres de asignaturas.");
const MessageKey SHacerComprob("SHacerComprob", " \xBF HACER COMPROBACIONES ? ");
const MessageKey SHueHorGrup("SHueHorGrup", "N\xBA de huecos menor que n\xBA de horas de clase en grupo: ");
const MessageKey SHueHorProf("SHueHorProf", "N\xBA de huecos menor que n\xBA de horas de clase en prof: ");
const MessageKey SHueHorAula("SHueHorAula", "N\xBA de huecos menor que n\xBA de horas de clase en aula: ");
const MessageKey SNumHueInsuf("SNumHueInsuf", "N\xBA de huecos insuficiente para asig. n\xBA ");
const MessageKey SNumDiasInsuf("SNumDiasInsuf", "N\xBA de dias libres insuf. para las sesiones de asig n\xBA ");
const MessageKey SNoCabeSes("SNoCabeSes", "No cabe la sesi\xF3n de %s horas de la asig. n\xBA %d");
const MessageKey SAsigMismaAulaDistProf(
    "SAsigMismaAulaDistProf",
    "Revise la conexi\xF3n n\xBA %d. Asigs.en conexi\xF3n tienen igual aula y distinto profesor. L\xEDnea n\xBA %d.");
const MessageKey SNAsigPermit("SNAsigPermit",
                              "N\xBA de asig. permitidas ['.' o 'p'] en grupo %s, dia %s a hora: %2.1f es %d");
const MessageKey SNHorClaMayorGrup("SNHorClaMayorGrup", "N\xBA de h. de clase mayor que n\xBA de h. permit. en grupo ");
const MessageKey SNHorClaMayorProf("SNHorClaMayorProf", "N\xBA de h. de clase mayor que n\xBA de h. permit. en prof. ");
const MessageKey SNHorClaMayorAula("SNHorClaMayorAula", "N\xBA de h. de clase mayor que n\xBA de h. permit. en aula ");

using Mask = std::array<char, GridCells>;

// A slot counts as in use only when its ID lies in [0, capacity); any other ID, negative or too
// large, is skipped by every check here.
bool IsLive(int32_t id, int capacity) { return id >= 0 && id < capacity; }

// A mask cell a session may use: anything below "x" ("." "p" "a" "d" "o"
// and the digits).
bool Usable(char code) { return static_cast<unsigned char>(code) < static_cast<unsigned char>('x'); }

// Clamped so that a stored count outside 0..capacity can never index past the line array.
int LinesInUse() { return std::clamp<int>(Model().SubjectLineCount, 0, SubjectLineCapacity); }

int EntitiesInUse(EntityTable table) {
  TimetableModel& model = Model();
  return std::clamp<int>(model.Count(table), 0, TimetableModel::Capacity(table));
}

// The text of a key followed by " " and a value.
std::string WithSuffix(const MessageKey& key, std::string_view value) {
  return MessageText(key) + " " + std::string(value);
}

// The word must match what the error-list sections and ErrorRowKey compare. Rooms, and any value
// outside the enum, give "AULAS".
const char* TableWord(EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return "GRUPOS";
    case EntityTable::Teachers: return "PROFES";
    case EntityTable::Rooms: break;
  }
  return "AULAS";
}

// DisplayPosition is 1-based and LINEA is the row minus 1, so with the default services index 4
// gives position 5 and LINEA 4.
int EntityLinea(EntityTable table, int index) { return DataEntry().DisplayPosition(table, index) - 1; }

// The rows the user sees the lines in become their DisplayRow; the keys are
// resolved in between, as the renumbering of the table leaves them to be.
int NumberLinesAsShown() {
  // The order is taken before ResolveKeys. The storage services renumber the table inside
  // LineDisplayOrder.
  std::vector<int32_t> order;
  DataEntry().LineDisplayOrder(order);
  // A failed resolution returns 0 with every DisplayRow left as it was.
  if (!ResolveKeys()) return 0;
  AssignDisplayRows(order);
  return 1;
}

// The table checks of the data window; true when any of them found errors.
bool RunTableChecks() {
  DataEntryServices& services = DataEntry();
  bool errors = false;
  // The flag is cleared before each check, and `errors` keeps whether any of them raised it.
  DataErrorFlag = 0;
  services.CheckSubjectNames();
  errors = errors || DataErrorFlag;
  DataErrorFlag = 0;
  services.CheckLines();
  errors = errors || DataErrorFlag;
  DataErrorFlag = 0;
  // Runs before CheckTeacherSubjects so that the rows it adds for "*" teacher lines are checked
  // too.
  CompletarAsigProf();
  services.CheckTeacherSubjects();
  errors = errors || DataErrorFlag;
  for (const char* kind : {"Grup", "Prof", "Aula"}) {
    services.CheckEntities(kind, -1);
    errors = errors || DataErrorFlag;
  }
  return errors;
}

// The merged masks of the lines (BuildLineCellMask, mode 0). Every live
// line of one normal connection has its connection's mask, built once from
// the members listed in one pass over the lines.
class LineMasks {
 public:
  // Every line with a connection number and an ID is listed once, in model order, under its NCON.
  LineMasks() {
    TimetableModel& model = Model();
    for (int i = 0; i < LinesInUse(); ++i) {
      const SubjectLineRecord& line = model.SubjectLines[i];
      if (line.NCON != NoEntry && line.ID != NoEntry) members_[line.NCON].push_back(&line);
    }
  }

  // For a line without a connection, the result is the shared single_ buffer. The next such call
  // overwrites it, so the caller must use the mask before calling Of again.
  const Mask& Of(int line) {
    const SubjectLineRecord& record = Model().SubjectLines[line];
    if (record.NCON == NoEntry) {
      single_.fill('.');
      MergeLineIntoMask(record, single_, 0);
      return single_;
    }
    // `fresh` is true only on the first request for a connection. Its mask is built then and never
    // rebuilt, so it reflects the data at that moment.
    auto [at, fresh] = connections_.try_emplace(record.NCON);
    if (fresh) {
      at->second.fill('.');
      for (const SubjectLineRecord* member : members_[record.NCON]) MergeLineIntoMask(*member, at->second, 0);
    }
    return at->second;
  }

 private:
  Mask single_;
  // Member lines per normal connection number, gathered by the constructor.
  std::unordered_map<int16_t, std::vector<const SubjectLineRecord*>> members_;
  // Merged masks already built, by connection number.
  std::unordered_map<int16_t, Mask> connections_;
};

// Class time of every live group, teacher and room, from keys resolved
// afresh.
int CountEveryClassHours() {
  TimetableModel& model = Model();
  // KeysPending is true while the keys are resolved and again on return, and false only while the
  // hours are counted. A failed resolution returns 0 with it left true.
  model.KeysPending = true;
  if (!ResolveKeys()) return 0;
  model.KeysPending = false;
  // Each table's kind number (1 groups, 2 teachers, 3 rooms) is what CountClassHoursOfAll receives
  // with its output span.
  const struct {
    EntityTable table;
    int kind;
    std::vector<int32_t>& hours;
  } kinds[] = {{EntityTable::Groups, 1, GroupClassHours},
               {EntityTable::Teachers, 2, TeacherClassHours},
               {EntityTable::Rooms, 3, RoomClassHours}};
  for (const auto& k : kinds) {
    // Bounded by both the slots in use and the vector's size, so the span never runs past the
    // vector.
    const int count = std::min<int>(EntitiesInUse(k.table), static_cast<int>(k.hours.size()));
    CountClassHoursOfAll(k.kind, std::span<int32_t>(k.hours).first(count));
    for (int i = 0; i < count; ++i) {
      // Slots not in use are set to zero hours, so the later checks never warn about them.
      if (!IsLive(model.Table(k.table)[i].ID, TimetableModel::Capacity(k.table))) k.hours[i] = 0;
    }
  }
  model.KeysPending = true;
  return 1;
}

// Warning: an entity with fewer usable cells than class hours. Its
// difficulty is its class hours over its usable cells.
void CheckEntityCapacity(EntityTable table, const MessageKey& text, const std::vector<int32_t>& hours,
                         std::vector<float>& difficulty) {
  // The difficulty is class hours over usable cells. For example, 20 hours against 40 cells gives
  // 0.5. With no usable cell the entry keeps its previous value, and a warning is written even
  // when the entity has no class hours.
  TimetableModel& model = Model();
  const int count = EntitiesInUse(table);
  for (int i = 0; i < count; ++i) {
    const EntityRecord& entity = model.Table(table)[i];
    if (!IsLive(entity.ID, TimetableModel::Capacity(table))) continue;
    const int classHours = i < static_cast<int>(hours.size()) ? hours[i] : 0;
    const int free = CountUsableCells(ConstCellGridRef(entity.CUAD), ConstPreferenceCodeRef(entity.PREF));
    if (free > 0 && i < static_cast<int>(difficulty.size())) {
      difficulty[i] = static_cast<float>(static_cast<double>(classHours) / free);
    }
    if (free <= 0 || classHours > free) {
      DataEntry().AddDataError(WithSuffix(text, FieldText(entity.ABREV)), TableWord(table), EntityLinea(table, i), -1,
                               i);
    }
  }
}

// Days of the week with at least one usable cell, and the longest run of
// usable cells within one day.
void MeasureMask(const Mask& mask, int& daysWithCells, int& longestRun) {
  // With no cells per day there are no days, and both results stay 0.
  const int perDay = CellsPerDay();
  const int days = perDay > 0 ? WeekCellCount() / perDay : 0;
  daysWithCells = 0;
  longestRun = 0;
  for (int d = 0; d < days; ++d) {
    int run = 0;
    bool any = false;
    for (int c = 0; c < perDay; ++c) {
      // For example, a day whose cells are ". . x . . ." yields runs 1, 2, then a reset at "x",
      // then 1, 2, 3, so longestRun is 3.
      if (Usable(mask[d * perDay + c])) {
        any = true;
        longestRun = std::max(longestRun, ++run);
      } else {
        run = 0;
      }
    }
    daysWithCells += any;
  }
}

// Lines of one normal connection with the same room and different teachers:
// one warning per earlier partner, at the later line.
class ConnectionRoomPairs {
 public:
  // The number of earlier lines of the line's connection and room whose
  // teacher differs; records the line.
  int EarlierPartners(int16_t connection, int32_t room, int32_t teacher) {
    // Partners are the lines seen so far with this connection and room, minus those with the same
    // teacher. For lines A(t1), B(t1), C(t2): A gets 0, B gets 1−1=0 and C gets 2−0=2, so C
    // receives two warnings.
    Seen& seen = seen_[Key(connection, room)];
    const int partners = seen.lines - seen.byTeacher[teacher];
    ++seen.lines;
    ++seen.byTeacher[teacher];
    return partners;
  }

 private:
  struct Seen {
    int lines = 0;
    std::unordered_map<int32_t, int> byTeacher;
  };
  static uint64_t Key(int16_t connection, int32_t room) {
    // The connection goes into the upper 32 bits and the room, as unsigned, into the lower 32, so
    // distinct pairs, negative rooms included, never share a key.
    return uint64_t(uint16_t(connection)) << 32 | uint32_t(room);
  }
  std::unordered_map<uint64_t, Seen> seen_;
};

void CheckLinesAgainstMasks(LineMasks& masks) {
  TimetableModel& model = Model();
  const int lines = LinesInUse();
  const int days = model.Parameters.DaysPerWeek;
  ConnectionRoomPairs pairs;
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (!IsLive(line.ID, SubjectLineCapacity)) continue;
    const SubjectLineDerivedRecord& derived = model.SubjectLineDerived[i];
    // Messages give the row the user sees, and LINEA is that row minus 1.
    const int n = derived.DisplayRow;
    const std::string number = std::to_string(n);
    // Filled from the line's merged mask by CheckDataBeforeGeneration before the warning checks
    // run.
    const int usable = LineOrder[i].UsableCells;
    const int hours = HoursTextToHalfHours(FieldText(line.NHORAS));
    int daysWithCells = 0;
    int longestRun = 0;
    MeasureMask(masks.Of(i), daysWithCells, longestRun);

    // A line with no usable cell is listed even when it asks for no hours.
    if (usable <= 0 || usable < hours) {
      DataEntry().AddDataError(WithSuffix(SNumHueInsuf, number), "ASIG", n - 1, -1, i);
    }
    if (line.TIPO != 'B' && line.TIPO != 'G' && daysWithCells < derived.ConnectedBlockCount) {
      DataEntry().AddDataError(WithSuffix(SNumDiasInsuf, number), "ASIG", n - 1, -1, i);
    }
    int longest = 1;
    // Lengths are in half-hours and the longest is at least 1. Only the first min(days, 14)
    // entries are read.
    for (int k = 0; k < std::min(days, 14); ++k) longest = std::max<int>(longest, derived.SessionLengths[k]);
    // A session of 3 half-hours needs 3 consecutive usable cells in one day. If the longest run is
    // 2, the warning shows "1.5" hours.
    if (longest >= 2 && longestRun < longest) {
      DataEntry().AddDataError(FormatMessage(SNoCabeSes, platform::FormatReal("%1.1f", longest * 0.5), n), "ASIG", n - 1,
                               -1, i);
    }
    // Only lines whose NCON is a normal connection 0..999 and whose room and teacher are both
    // fixed below ToBeChosen are paired.
    if (NormalConnectionOf(line) != NoEntry && line.RoomIndex < ToBeChosen && line.TeacherIndex < ToBeChosen) {
      const int partners = pairs.EarlierPartners(line.NCON, line.RoomIndex, line.TeacherIndex);
      for (int p = 0; p < partners; ++p) {
        DataEntry().AddDataError(FormatMessage(SAsigMismaAulaDistProf, line.NCON, n), "ASIG", n - 1, -1, i);
      }
    }
  }
}

// Half-hours of the week the lines of a teacher or room speak of: 2 per
// hour whose first half some line allows or prohibits.
int PermittedHalfHours(const std::vector<AvailabilityCount>& counts) {
  // Each count covers one hour of the week, and any allowing or prohibiting line on its first half
  // adds 2. For example, 3 such hours give 6.
  int permitted = 0;
  for (const AvailabilityCount& c : counts) {
    if (c.AllowedFirst > 0 || c.ProhibitedFirst > 0) permitted += 2;
  }
  return permitted;
}

// Warnings from the availability of the lines of each group, teacher and
// room. 0 after a low-memory report.
int CheckAvailability() {
  TimetableModel& model = Model();
  std::vector<AvailabilityCount> groupCounts;
  std::vector<AvailabilityCount> teacherCounts;
  std::vector<AvailabilityCount> roomCounts;
  // Days times hours per day, with a negative parameter taken as 0.
  const std::size_t size = std::size_t(std::max(model.Parameters.DaysPerWeek, 0)) *
                           std::size_t(std::max(model.Parameters.HoursPerDay, 0));
  // Labels the reservation that threw, for ShowLowMemory to report.
  const char* failed = nullptr;
  try {
    failed = "EN PRUEBAS 1";
    groupCounts.reserve(size);
    failed = "EN PRUEBAS 2";
    teacherCounts.reserve(size);
    failed = "EN PRUEBAS 3";
    roomCounts.reserve(size);
  } catch (const std::bad_alloc&) {
    ShowLowMemory(failed);
    return 0;
  }

  const int hoursPerDay = model.Parameters.HoursPerDay;
  const int perDay = CellsPerDay();
  for (int g = 0; g < EntitiesInUse(EntityTable::Groups); ++g) {
    const EntityRecord& group = model.Groups[g];
    if (!IsLive(group.ID, GroupCapacity)) continue;
    const std::string_view abbrev = FieldText(group.ABREV);
    CountAvailability("*", abbrev, "*", "*", AvailabilityKind::Lines, groupCounts);
    int permitted = 0;
    for (std::size_t k = 0; k < groupCounts.size(); ++k) {
      // Counts are laid out hour by hour through each day. With 6 hours per day, k = 13 is day 2,
      // hour 1.
      const int day = static_cast<int>(k) / hoursPerDay;
      const int hour = static_cast<int>(k) % hoursPerDay;
      const int allowed = groupCounts[k].AllowedFirst;
      const int prohibited = groupCounts[k].ProhibitedFirst;
      // For groups only the allowing lines add half-hours, unlike PermittedHalfHours, which also
      // counts prohibitions.
      if (allowed > 0) permitted += 2;
      // The group's cell tested is the first half of the hour, at day * perDay + 2 * hour. A
      // warning is written where that cell is usable, fewer than 3 lines allow it and at least one
      // prohibits it.
      if (Usable(group.CUAD[day * perDay + 2 * hour]) && allowed < 3 && prohibited > 0) {
        DataEntry().AddDataError(FormatMessage(SNAsigPermit, abbrev, FieldText(DayNames[day]), double(hour + 1), allowed),
                                 "GRUPOS", EntityLinea(EntityTable::Groups, g), -1, g);
      }
    }
    if (g < static_cast<int>(GroupClassHours.size()) && GroupClassHours[g] > permitted) {
      DataEntry().AddDataError(WithSuffix(SNHorClaMayorGrup, abbrev), "GRUPOS", EntityLinea(EntityTable::Groups, g), -1,
                               g);
    }
  }

  for (int t = 0; t < EntitiesInUse(EntityTable::Teachers); ++t) {
    const EntityRecord& teacher = model.Teachers[t];
    if (!IsLive(teacher.ID, TeacherCapacity)) continue;
    const std::string_view abbrev = FieldText(teacher.ABREV);
    CountAvailability("*", "*", abbrev, "*", AvailabilityKind::Lines, teacherCounts);
    // A teacher whose lines say nothing about any half of any hour is skipped and never compared
    // with its class hours. Rooms have no such skip.
    const bool none = std::all_of(teacherCounts.begin(), teacherCounts.end(), [](const AvailabilityCount& c) {
      return c.AllowedFirst == 0 && c.ProhibitedFirst == 0 && c.AllowedSecond == 0 && c.ProhibitedSecond == 0;
    });
    if (none) continue;
    if (t < static_cast<int>(TeacherClassHours.size()) && TeacherClassHours[t] > PermittedHalfHours(teacherCounts)) {
      DataEntry().AddDataError(WithSuffix(SNHorClaMayorProf, abbrev), "PROFES", EntityLinea(EntityTable::Teachers, t),
                               -1, t);
    }
  }

  for (int r = 0; r < EntitiesInUse(EntityTable::Rooms); ++r) {
    const EntityRecord& room = model.Rooms[r];
    if (!IsLive(room.ID, RoomCapacity)) continue;
    const std::string_view abbrev = FieldText(room.ABREV);
    CountAvailability("*", "*", "*", abbrev, AvailabilityKind::Lines, roomCounts);
    if (r < static_cast<int>(RoomClassHours.size()) && RoomClassHours[r] > PermittedHalfHours(roomCounts)) {
      DataEntry().AddDataError(WithSuffix(SNHorClaMayorAula, abbrev), "AULAS", EntityLinea(EntityTable::Rooms, r), -1, r);
    }
  }
  return 1;
}

// The checks the user may decline. 0 when one of them could not run.
int RunWarningChecks(DifficultyArrays& difficulty, LineMasks& masks) {
  // The busy cursor lasts until this function returns.
  platform::UI().SetStatusText(MessageText(STrabajando));
  platform::BusyCursor busy;
  // The header row has LINEA -1, so it does not set DataErrorFlag.
  DataEntry().AddDataError(MessageText(SADVERTENCIAS), "", -1, -1);
  // Cleared so that from here on the flag reports warnings alone. Table-check errors are already
  // held by the caller's `errors`.
  DataErrorFlag = 0;
  CheckEntityCapacity(EntityTable::Groups, SHueHorGrup, GroupClassHours, difficulty.Group);
  CheckEntityCapacity(EntityTable::Teachers, SHueHorProf, TeacherClassHours, difficulty.Teacher);
  CheckEntityCapacity(EntityTable::Rooms, SHueHorAula, RoomClassHours, difficulty.Room);
  // The keys are resolved afresh here; the data have not changed, so the
  // masks built before still hold.
  if (!NumberLinesAsShown()) return 0;
  CheckLinesAgainstMasks(masks);
  // CheckAvailability returns 0 only after a low-memory report.
  return CheckAvailability();
}

}  // namespace

DataCheckStop LastDataCheckStop = DataCheckStop::None;

int CheckDataBeforeGeneration(DifficultyArrays& difficulty) {
  TimetableModel& model = Model();
  DataEntryServices& services = DataEntry();
  // Anything that ends the checks early is an error of the data.
  LastDataCheckStop = DataCheckStop::Errors;
  services.ResetErrorsTable();
  services.LayoutErrorsPanel();

  // The header is written first, followed by the message for no lines at all or the one for no
  // subject names.
  if (model.SubjectNameCount < 1) {
    // Lines without a single subject name cannot be turned into sessions;
    // the error list says so rather than leaving the user with nothing.
    services.AddDataError(MessageText(SErrores), "", -1, -1);
    services.AddDataError(MessageText(model.SubjectLineCount < 1 ? SNoHayAsig : SNoHayNomAsig), "", -1, -1);
    DataErrorFlag = 1;
    return 0;
  }
  services.AddDataError(MessageText(SErrores), "", -1, -1);
  bool errors = false;
  if (model.SubjectLineCount < 1) {
    services.AddDataError(MessageText(SNoHayAsig), "", -1, -1);
    DataErrorFlag = 1;
    return 0;
  }

  // Every early return from here on leaves LastDataCheckStop at Errors.
  if (!NumberLinesAsShown()) return 0;
  // Remembered rather than acted on, so the warning checks can still run and list their findings.
  errors = RunTableChecks();
  if (!CountEveryClassHours()) return 0;

  const int lines = LinesInUse();
  LineMasks masks;
  // Line i keeps its own index here. Usable cells are counted only for lines in use, from their
  // merged mask.
  for (int i = 0; i < lines && i < static_cast<int>(LineOrder.size()); ++i) {
    LineOrder[i].Line = i;
    if (IsLive(model.SubjectLines[i].ID, SubjectLineCapacity)) LineOrder[i].UsableCells = CountUsableCells(masks.Of(i));
  }
  // Connection 0 is skipped. Each other term is the member count, at most 100.
  for (int c = 1; c < ConnectionCapacity && c < static_cast<int>(difficulty.Connection.size()); ++c) {
    difficulty.Connection[c] = ConnectionMemberCount(c);
  }

  if (model.WarningChecksWanted) {
    const platform::MessageAnswer answer = platform::UI().ShowMessage(
        AttentionTitle, MessageText(SHacerComprob), platform::MessageIcon::Question, platform::MessageButtons::YesNo);
    if (answer == platform::MessageAnswer::Yes) {
      const int done = RunWarningChecks(difficulty, masks);
      platform::UI().SetStatusText("");
      if (!done) return 0;
    } else {
      // When the user declines, flags left by the table checks must not count as warnings.
      // Table-check errors are still caught through `errors`.
      DataErrorFlag = 0;
    }
  }

  if (errors) {
    // The stop stays Errors and the flag is set, whatever the warnings did.
    DataErrorFlag = 1;
    return 0;
  }
  // Only when the warnings named no line or record does the stop become None and the function
  // return 1.
  LastDataCheckStop = DataErrorFlag ? DataCheckStop::Warnings : DataCheckStop::None;
  return DataErrorFlag ? 0 : 1;
}
