// Subject lines made from the active department lines of one department.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

#include "dataentry/rules/department_lines.h"
#include "dataentry/rules/row_positions.h"
#include "dataentry/rules/session_patterns.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "storage/data_module.h"
#include "storage/record_states.h"

namespace {

using dataentry::SErrAntesDe;
using dataentry::SErrDemaSes;
using dataentry::SErrNHIncorr;
using dataentry::SErrTipoIncorr;
using dataentry::SErrTotSes;

// Heading of the error section that Run opens; every message below except SHayErrorDepart takes
// the one-based line number as its last %d.
const MessageKey SErrDepart("SErrDepart", "EN DEPARTAMENTOS");
const MessageKey SErrNivelDepart("SErrNivelDepart", "Nivel desconocido en l\xEDnea n\xBA %d");
const MessageKey SErrCursoDepart("SErrCursoDepart", "Curso desconocido en l\xEDnea n\xBA %d");
const MessageKey SErrNumGruposDepart("SErrNumGruposDepart", "N\xBA de grupos err\xF3neo en l\xEDnea n\xBA %d");
const MessageKey SErrNumGruposProfDepart("SErrNumGruposProfDepart",
                                         "N\xBA de grupos err\xF3neo en un profesor en l\xEDnea n\xBA %d");
const MessageKey SErrGrupoNoExisteProfDepart("SErrGrupoNoExisteProfDepart",
                                             "Grupo no existe en un profesor en l\xEDnea n\xBA %d");
const MessageKey SErrSumaGruposProfDepart(
    "SErrSumaGruposProfDepart", "Suma de grupos de profesores distinta de n\xBA de grupos en l\xEDnea n\xBA %d");
const MessageKey SHayErrorDepart("SHayErrorDepart", "Hay errores. No se han creado las asignaturas.");
// Group lists the rebuild never writes, and the limits of one run.
const MessageKey SErrLetraGrupoDepart("SErrLetraGrupoDepart",
                                      "Grupo de m\xE1s de una letra en l\xEDnea n\xBA %d");
const MessageKey SErrGrupoRepetidoDepart("SErrGrupoRepetidoDepart", "Grupo repetido en l\xEDnea n\xBA %d");
const MessageKey SErrGrupoDosProfDepart("SErrGrupoDosProfDepart",
                                        "Un grupo est\xE1 en dos profesores en l\xEDnea n\xBA %d");
// Takes the group limit first and the line number second, matching the arguments CheckAndBuild
// passes.
const MessageKey SErrDemasGruposDepart("SErrDemasGruposDepart", "M\xE1s de %d grupos en l\xEDnea n\xBA %d");
// Raised at most once per run, at the line where the batch first reaches DepartmentCreationLimit.
const MessageKey SErrDemasAsigDepart("SErrDemasAsigDepart",
                                     "M\xE1s de %d asignaturas creadas (hasta la l\xEDnea n\xBA %d)");

// The grid columns the rows of a line point at (ITEM).
constexpr int kItemLevel = 1;
constexpr int kItemCourse = 2;
constexpr int kItemHours = 5;
constexpr int kItemSessions = 6;
constexpr int kItemGroupCount = 7;
constexpr int kItemGroups = 8;
constexpr int kItemTeacherGroups = 9;
constexpr int kItemTeacherCount = 10;

// A teacher index that names a teacher (not "*", not none).
bool RealTeacher(int32_t index) { return index >= 0 && index < ToBeChosen; }

// One subject line to be made: which department line and slot, which group.
struct NewLine {
  // Index into DepartmentLines of the line the subject line comes from.
  int Line;
  // Teacher slot 0 to 9 of that line; Commit takes the teacher index and PR text from it.
  int Slot;
  // Group ID; RoomForBatch and Commit also use it as the index into Groups.
  int32_t Group;
};

// Holds one run's state: the planned batch, the position of the line being checked, and whether
// the creation limit was hit.
class Creation {
 public:
  explicit Creation(std::string_view department) : department_(department), model_(Model()) {}

  DepartmentCreation Run();

 private:
  void CheckAndBuild(int index);
  // The rows that follow are of department line `index`, at its row.
  void AtLine(int index) {
    line_ = index;
    const int row = RowPositions.At(RowTable::DepartmentLines, index);
    // When the row table gives no position (zero or less), the line index itself is the row: index
    // 4 with row 7 gives linea_ 6, with row 0 gives 4.
    linea_ = (row > 0 ? row : index + 1) - 1;
  }
  void Fault(const MessageKey& key, int item) {
    // The message shows linea_ + 1, so users see one-based numbers while the error row stays
    // zero-based.
    DataEntry().AddDataError(FormatMessage(key, linea_ + 1), "DEPART", linea_, item, line_);
  }
  // A fault of a group list; false for a sound list.
  bool ListFault(const DepartmentGroups& list, int item);
  // Whether the subject lines and the teachers' subjects have a free
  // record for everything the batch adds; a fault row at the line that
  // finds none.
  bool RoomForBatch();
  void Commit();
  void CommitTeacherSubjects();

  std::string department_;
  TimetableModel& model_;
  std::vector<NewLine> batch_;
  int linea_ = -1;
  int line_ = -1;
  bool overflow_ = false;
};

bool Creation::ListFault(const DepartmentGroups& list, int item) {
  // Each fault the switch names is reported at column `item`; only None returns false.
  switch (list.Problem) {
    case DepartmentGroups::Fault::None: return false;
    case DepartmentGroups::Fault::LongItem: Fault(SErrLetraGrupoDepart, item); break;
    case DepartmentGroups::Fault::Repeated: Fault(SErrGrupoRepetidoDepart, item); break;
  }
  return true;
}

void Creation::CheckAndBuild(int index) {
  const DepartmentLineRecord& line = model_.DepartmentLines[static_cast<std::size_t>(index)];
  AtLine(index);
  const std::string_view level = FieldText(line.NIVEL);
  const std::string_view course = FieldText(line.CURSO);

  // The groups of the level, and of its course in Groups order.
  bool levelHasGroups = false;
  std::vector<int32_t> courseGroups;
  // The count is clamped so a negative or oversized GroupCount never indexes past Groups.
  const int groups = std::clamp<int>(model_.GroupCount, 0, GroupCapacity);
  for (int g = 0; g < groups; ++g) {
    const EntityRecord& group = model_.Groups[static_cast<std::size_t>(g)];
    if (group.ID == NoEntry || FieldText(group.NIVEL) != level) continue;
    levelHasGroups = true;
    if (FieldText(group.CURSO) == course) courseGroups.push_back(group.ID);
  }
  // A level with groups but none of this course falls through to the course fault instead.
  if (!levelHasGroups) return Fault(SErrNivelDepart, kItemLevel);
  if (courseGroups.empty()) return Fault(SErrCursoDepart, kItemCourse);
  if (static_cast<int>(courseGroups.size()) > DepartmentGroupLimit) {
    DataEntry().AddDataError(FormatMessage(SErrDemasGruposDepart, DepartmentGroupLimit, linea_ + 1), "DEPART",
                             linea_, kItemCourse, line_);
    return;
  }

  const DepartmentGroups named = ReadDepartmentGroups(level, course, FieldText(line.GRUPOS));
  if (ListFault(named, kItemGroups)) return;
  const int k = static_cast<int>(named.Groups.size());
  // With no groups named, NGRUPOS must equal the course's whole group count; with k named, it must
  // be k. Example: course groups A, B, C and an empty list need NGRUPOS 3.
  if (k == 0 && line.NGRUPOS != static_cast<int32_t>(courseGroups.size())) Fault(SErrNumGruposDepart, kItemGroupCount);
  if (k > 0 && line.NGRUPOS != k) return Fault(SErrNumGruposDepart, kItemGroupCount);

  // The teachers' groups.
  std::vector<DepartmentGroups> slots(10);
  // Every group any slot names goes here, so a group named by two slots sets `twice`.
  std::unordered_set<int32_t> taken;
  bool twice = false;
  int sum = 0;
  for (int n = 0; n < 10; ++n) {
    // Empty and "*" slots are skipped entirely; their NGR adds nothing to the sum.
    if (!RealTeacher(line.TeacherIndexes[n])) continue;
    // Summed before the list is read, so a slot whose list is faulty still adds its NGR.
    sum += line.NGR[n];
    DepartmentGroups& list = slots[static_cast<std::size_t>(n)];
    list = ReadDepartmentGroups(level, course, FieldText(line.GR[n]));
    if (ListFault(list, kItemTeacherGroups)) {
      // A faulty list is emptied so the build passes below treat this slot as naming no groups.
      list.Groups.clear();
      continue;
    }
    const int m = static_cast<int>(list.Groups.size());
    // An empty list leaves NGR unchecked here: its groups are handed out in the second build pass.
    if (m > 0 && line.NGR[n] != m) Fault(SErrNumGruposProfDepart, kItemTeacherCount);
    for (const int32_t group : list.Groups) {
      if (k > 0 && std::find(named.Groups.begin(), named.Groups.end(), group) == named.Groups.end()) {
        Fault(SErrGrupoNoExisteProfDepart, kItemTeacherGroups);
      }
      if (!taken.insert(group).second) twice = true;
    }
  }
  // Two slots naming one group would leave a group without a teacher.
  if (twice) Fault(SErrGrupoDosProfDepart, kItemTeacherGroups);
  // Example: named groups A and B (k 2) with teachers of NGR 1 and 1 pass; NGR 2 and 1 give a sum
  // of 3 and the fault.
  if ((k == 0 && static_cast<int>(courseGroups.size()) != sum) || (k > 0 && k != sum)) {
    Fault(SErrSumaGruposProfDepart, kItemTeacherCount);
  }

  // Hours, sessions and type.
  const int hours = HoursTextToHalfHours(FieldText(line.NHORAS));
  const GeneralParameters& week = model_.Parameters;
  // Hours are counted in half-hours: a week of 5 days of 6 hours allows 1 to 60.
  if (hours < 1 || hours > week.DaysPerWeek * week.HoursPerDay * 2) Fault(SErrNHIncorr, kItemHours);
  const std::string_view sessions = FieldText(line.SESI);
  if (dataentry::HalfMisplaced(sessions)) {
    // This message takes no line number, so it is added directly instead of through Fault.
    DataEntry().AddDataError(MessageText(SErrAntesDe), "DEPART", linea_, kItemSessions, line_);
  }
  // The session pattern must add up to the same half-hours as NHORAS.
  if (dataentry::PatternTotal(sessions) != hours) Fault(SErrTotSes, kItemSessions);
  if (dataentry::SessionCount(sessions) > 14) Fault(SErrDemaSes, kItemSessions);
  // An empty or blank type is accepted alongside G and B.
  if (line.TIPO != '\0' && line.TIPO != ' ' && line.TIPO != 'G' && line.TIPO != 'B') Fault(SErrTipoIncorr, kItemGroupCount);

  // A fault anywhere so far in the run, on this line or an earlier one, stops building; Run then
  // commits nothing.
  if (DataErrorFlag != 0) return;
  // The groups not yet given to any teacher: the named ones, or else all of the course's.
  std::vector<int32_t> available = k > 0 ? named.Groups : courseGroups;
  const auto add = [&](int slot, int32_t group) {
    // The limit counts the whole batch across lines; overflow_ keeps the message to one per run,
    // and later adds are dropped.
    if (static_cast<int>(batch_.size()) == DepartmentCreationLimit) {
      if (!overflow_) {
        DataEntry().AddDataError(FormatMessage(SErrDemasAsigDepart, DepartmentCreationLimit, linea_ + 1), "DEPART",
                                 linea_, kItemGroupCount, line_);
      }
      overflow_ = true;
      return;
    }
    batch_.push_back({index, slot, group});
    const auto at = std::find(available.begin(), available.end(), group);
    // Removing the given group keeps the second pass from handing it out again.
    if (at != available.end()) available.erase(at);
  };
  // First pass: each slot gets the groups its own list names, in slot order.
  for (int n = 0; n < 10; ++n) {
    for (const int32_t group : slots[static_cast<std::size_t>(n)].Groups) add(n, group);
  }
  // Second pass: each teacher's remaining count is filled from the front of available. Example:
  // available A, B, C, slot 0 names B with NGR 2, slot 1 has NGR 1; pass one gives B to slot 0,
  // pass two gives A to slot 0 and C to slot 1.
  for (int n = 0; n < 10; ++n) {
    if (!RealTeacher(line.TeacherIndexes[n])) continue;
    const int more = line.NGR[n] - static_cast<int>(slots[static_cast<std::size_t>(n)].Groups.size());
    // A zero or negative remainder adds nothing, and filling stops once available is empty.
    for (int i = 0; i < more && !available.empty(); ++i) add(n, available.front());
  }
}

// Writes no records: it counts what Commit and CommitTeacherSubjects will reuse or take, so a
// false return leaves the model as it was.
bool Creation::RoomForBatch() {
  // Places the error row at the line that ran out, with column -1, and reports the capacity.
  const auto full = [this](int index, const MessageKey& key, int capacity) {
    AtLine(index);
    DataEntry().AddDataError(FormatMessage(key, capacity), "DEPART", linea_, -1, line_);
    return false;
  };

  // A new subject line for each subject and group no line in use has (the
  // batch's earlier lines count as in use).
  std::set<std::pair<int32_t, int32_t>> pairs;
  int free = 0;
  // Free records are counted over the whole capacity, while pairs in use come only from records
  // below SubjectLineCount, the range Commit searches.
  for (int i = 0; i < SubjectLineCapacity; ++i) {
    const SubjectLineRecord& line = model_.SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) {
      ++free;
    } else if (i < model_.SubjectLineCount) {
      pairs.emplace(line.SubjectNameIndex, line.GroupIndex);
    }
  }
  for (const NewLine& planned : batch_) {
    const DepartmentLineRecord& source = model_.DepartmentLines[static_cast<std::size_t>(planned.Line)];
    // A pair already in use, or planned earlier in the batch, takes no record because Commit
    // reuses that line. Example: with 2 free records, a third new pair drives free to -1 and
    // fails.
    if (pairs.emplace(source.SubjectNameIndex, model_.Groups[static_cast<std::size_t>(planned.Group)].ID).second &&
        --free < 0) {
      return full(planned.Line, SMaxAsig, SubjectLineCapacity);
    }
  }

  // A teachers'-subject row for each subject, level and course of an
  // undetermined teacher without one.
  std::set<std::tuple<int32_t, std::string, std::string>> rows;
  free = 0;
  for (int r = 0; r < TeacherSubjectCapacity; ++r) {
    const TeacherSubjectRecord& row = model_.TeacherSubjects[static_cast<std::size_t>(r)];
    if (row.ID == NoEntry) {
      ++free;
    } else if (r < model_.TeacherSubjectCount) {
      rows.emplace(row.SubjectNameIndex, FieldText(row.NIVEL), FieldText(row.CURSO));
    }
  }
  for (int index = 0; index < DepartmentLineCapacity; ++index) {
    const DepartmentLineRecord& line = model_.DepartmentLines[static_cast<std::size_t>(index)];
    // The same filter CommitTeacherSubjects applies: active lines of this department with an
    // undetermined teacher.
    if (line.ID == NoEntry || line.MARCA == 0 || FieldText(line.DEPART) != department_ || line.PROFINDET == 0) {
      continue;
    }
    if (rows.emplace(line.SubjectNameIndex, FieldText(line.NIVEL), FieldText(line.CURSO)).second && --free < 0) {
      return full(index, SMaxAsigProf, TeacherSubjectCapacity);
    }
  }
  return true;
}

void Creation::Commit() {
  const int capacity = SubjectLineCapacity;
  for (const NewLine& planned : batch_) {
    const DepartmentLineRecord& source = model_.DepartmentLines[static_cast<std::size_t>(planned.Line)];
    const EntityRecord& group = model_.Groups[static_cast<std::size_t>(planned.Group)];
    // With an undetermined teacher every line made gets ToBeChosen and "*", whatever the slot.
    const bool undetermined = source.PROFINDET != 0;
    const int32_t teacher = undetermined ? ToBeChosen : source.TeacherIndexes[planned.Slot];
    const std::string_view teacherText = undetermined ? std::string_view("*") : FieldText(source.PR[planned.Slot]);

    // Lines made earlier in this loop fall under the raised count, so a repeated subject and group
    // updates that line instead of making a second one.
    const int lines = std::clamp<int>(model_.SubjectLineCount, 0, capacity);
    SubjectLineRecord* existing = nullptr;
    for (int i = 0; i < lines && !existing; ++i) {
      SubjectLineRecord& line = model_.SubjectLines[static_cast<std::size_t>(i)];
      if (line.ID != NoEntry && line.SubjectNameIndex == source.SubjectNameIndex && line.GroupIndex == group.ID) {
        existing = &line;
      }
    }
    if (existing) {
      // An existing line keeps its hours, sessions and cells; only its teacher changes and its
      // options are enabled again.
      existing->TeacherIndex = teacher;
      SetField(existing->PROF, teacherText);
      storage::EnableOptionsOfLine(*existing, model_.Parameters);
      continue;
    }
    for (int i = 0; i < capacity; ++i) {
      SubjectLineRecord& line = model_.SubjectLines[static_cast<std::size_t>(i)];
      if (line.ID != NoEntry) continue;
      storage::FreeSubjectLine(line);
      // Every cell free, as a new line of the data window.
      std::memset(line.CUAD, '.', sizeof line.CUAD);
      line.ID = i;
      SetField(line.ASIG, FieldText(source.ASIG));
      line.SubjectNameIndex = source.SubjectNameIndex;
      SetField(line.NHORAS, FieldText(source.NHORAS));
      SetField(line.SESI, FieldText(source.SESI));
      line.TIPO = source.TIPO;
      line.GroupIndex = group.ID;
      SetField(line.GRUP, FieldText(group.ABREV));
      line.TeacherIndex = teacher;
      SetField(line.PROF, teacherText);
      storage::EnableOptionsOfLine(line, model_.Parameters);
      // The count grows to cover the record used: a count of 5 with the free record at index 8
      // becomes 9.
      model_.SubjectLineCount = std::max(model_.SubjectLineCount, i + 1);
      break;
    }
  }
}

// Each undetermined line gets a teachers'-subject row keyed by subject, level and course, reusing
// a matching row below the count or taking the first free record.
void Creation::CommitTeacherSubjects() {
  for (int index = 0; index < DepartmentLineCapacity; ++index) {
    const DepartmentLineRecord& line = model_.DepartmentLines[static_cast<std::size_t>(index)];
    if (line.ID == NoEntry || line.MARCA == 0 || FieldText(line.DEPART) != department_ || line.PROFINDET == 0) {
      continue;
    }
    TeacherSubjectRecord* row = nullptr;
    const int rows = std::clamp<int>(model_.TeacherSubjectCount, 0, TeacherSubjectCapacity);
    for (int r = 0; r < rows && !row; ++r) {
      TeacherSubjectRecord& candidate = model_.TeacherSubjects[static_cast<std::size_t>(r)];
      if (candidate.ID != NoEntry && candidate.SubjectNameIndex == line.SubjectNameIndex &&
          FieldText(candidate.NIVEL) == FieldText(line.NIVEL) && FieldText(candidate.CURSO) == FieldText(line.CURSO)) {
        row = &candidate;
      }
    }
    if (!row) {
      for (int r = 0; r < TeacherSubjectCapacity && !row; ++r) {
        TeacherSubjectRecord& candidate = model_.TeacherSubjects[static_cast<std::size_t>(r)];
        if (candidate.ID != NoEntry) continue;
        storage::FreeTeacherList(candidate);
        candidate.ID = r;
        SetField(candidate.ASIG, FieldText(line.ASIG));
        candidate.SubjectNameIndex = line.SubjectNameIndex;
        SetField(candidate.NIVEL, FieldText(line.NIVEL));
        SetField(candidate.CURSO, FieldText(line.CURSO));
        model_.TeacherSubjectCount = std::max(model_.TeacherSubjectCount, r + 1);
        row = &candidate;
      }
      // With no free record the line is skipped; RoomForBatch has already checked that enough
      // exist.
      if (!row) continue;
    }
    for (int n = 0; n < 10; ++n) {
      row->TeacherIndexes[n] = line.TeacherIndexes[n];
      SetField(row->PR[n], FieldText(line.PR[n]));
      // NGR is stored in a byte, so 300 becomes 255 and a negative count 0.
      row->NGR[n] = static_cast<uint8_t>(std::clamp<int32_t>(line.NGR[n], 0, 255));
    }
  }
}

DepartmentCreation Creation::Run() {
  const ErrorSection section(DataEntry(), MessageText(SErrDepart), "DEPART");
  // Reset so only faults raised in this run decide the outcome here and in CheckAndBuild.
  DataErrorFlag = 0;
  for (int index = 0; index < DepartmentLineCapacity; ++index) {
    const DepartmentLineRecord& line = model_.DepartmentLines[static_cast<std::size_t>(index)];
    // Unmarked lines and lines of other departments are neither checked nor built.
    if (line.ID == NoEntry || line.MARCA == 0 || FieldText(line.DEPART) != department_) continue;
    CheckAndBuild(index);
  }
  if (DataErrorFlag != 0) {
    DataEntry().AddDataError(MessageText(SHayErrorDepart), "DEPART", -1, -1);
    return DepartmentCreation::Faults;
  }
  // No faults, but nothing planned, for example when the department has no active line.
  if (batch_.empty()) return DepartmentCreation::NothingBuilt;
  // All or nothing: a model too full for the batch makes nothing either.
  if (!RoomForBatch()) {
    DataEntry().AddDataError(MessageText(SHayErrorDepart), "DEPART", -1, -1);
    return DepartmentCreation::Faults;
  }
  // Subject lines are written before the teachers'-subject rows; both rely on the room counted
  // just above.
  Commit();
  CommitTeacherSubjects();
  return DepartmentCreation::Created;
}

}  // namespace

DepartmentCreation CreateSubjectLinesFromDepartment(std::string_view department) {
  // A fresh Creation per call starts with an empty batch and no overflow.
  return Creation(department).Run();
}
