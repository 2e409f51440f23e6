// The checks of the teachers'-subject rows, among which the "*" teacher of
// a line is chosen. The rows are compared with the lines through indexes
// built once per pass.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dataentry/rules/field_texts.h"
#include "dataentry/rules/table_checks.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

namespace dataentry {
namespace {

// The header and findings of this section; the %d values take 1-based rows and columns.
const MessageKey SErrAsigProf("SErrAsigProf", "EN ASIGNATURAS DE PROFESORES");
const MessageKey SErrSinAsig("SErrSinAsig", "Sin asignatura en l\xEDnea n\xBA %d");
const MessageKey SErrSinNivel("SErrSinNivel", "Sin nivel en l\xEDnea n\xBA %d");
const MessageKey SErrSinCurso("SErrSinCurso", "Sin curso en l\xEDnea n\xBA %d");
const MessageKey SErrNoExistAsig("SErrNoExistAsig", "No existe asignatura de l\xEDnea n\xBA %d");
const MessageKey SErrNoExistNivCur("SErrNoExistNivCur", "No existe Nivel/Curso de l\xEDnea n\xBA %d");
const MessageKey SErrSinNGrup("SErrSinNGrup", "No se ha asignado ning\xFAn N\xBA de grupos en l\xEDnea n\xBA %d");
const MessageKey SErrSinProf("SErrSinProf", "No se ha asignado ning\xFAn profesor en l\xEDnea n\xBA %d");
const MessageKey SNoSufProfes("SNoSufProfes", "No hay suficientes profesores para la conexi\xF3n");
const MessageKey SErrSinProfCol("SErrSinProfCol", "Sin profesor en columna %d, l\xEDnea %d.");
const MessageKey SErrProfDescCol("SErrProfDescCol", "Profesor desconocido en columna %d l\xEDnea %d.");
const MessageKey SErrSimGrupIncorr("SErrSimGrupIncorr",
                                   "Suma de grupos en l\xEDnea %d incorrecto (puestos: %d; en asignaturas:%d)");

// The number of teacher and group-count columns scanned in each row.
constexpr int kTeacherColumns = 10;

// Uses SubjectKey with an empty subject, so that groups and rows build their level-course keys the
// same way.
std::string LevelCourseKey(std::string_view level, std::string_view course) { return SubjectKey("", level, course); }

// Each NGR byte is read as signed: {2, 0xFF, 0, ...} gives 2 - 1 = 1.
int GroupsHandedOut(const TeacherSubjectRecord& row) {
  int sum = 0;
  for (const uint8_t groups : row.NGR) sum += static_cast<int8_t>(groups);
  return sum;
}

// The teachers'-subject check of one pass.
class TeacherSubjectCheck {
 public:
  // The group and line indexes are built once here and then serve every row checked in the pass.
  explicit TeacherSubjectCheck(DataEntryServices& errors)
      : errors_(errors),
        model_(Model()),
        rows_(std::clamp<int>(model_.TeacherSubjectCount, 0, TeacherSubjectCapacity)),
        names_(AbbrevIndex::SubjectNameIndex()),
        teachers_(EntityTable::Teachers) {
    IndexGroups();
    IndexLines();
  }

  void CheckTeacherSubjectRow(int i);

 private:
  void IndexGroups();
  void IndexLines();
  void CrossCheck();
  // A finding on row `linea` (0-based) of record `key`; every one but the
  // connection rule keeps the undetermined teacher in use.
  void Report(std::string_view text, int linea, int item, int key, bool keepsOption = true);

  DataEntryServices& errors_;
  TimetableModel& model_;
  const int rows_;
  AbbrevIndex names_;
  AbbrevIndex teachers_;

  // Groups in use by abbreviation, in index order, and the levels and
  // courses they have.
  std::unordered_map<std::string_view, std::vector<int>> groupsByAbbrev_;
  std::unordered_set<std::string> levelsAndCourses_;
  // The "*" lines connected in each connection number, by the subject,
  // level and course of the first group named as their group.
  std::unordered_map<std::string, std::map<int, int>> connectedWildcards_;
};

// Free records are skipped. When groups share an abbreviation, all of their indexes are kept in
// ascending order.
void TeacherSubjectCheck::IndexGroups() {
  const int groups = std::clamp<int>(model_.GroupCount, 0, GroupCapacity);
  for (int g = 0; g < groups; ++g) {
    const EntityRecord& group = model_.Groups[g];
    if (group.ID == NoEntry) continue;
    groupsByAbbrev_[FieldText(group.ABREV)].push_back(g);
    levelsAndCourses_.insert(LevelCourseKey(FieldText(group.NIVEL), FieldText(group.CURSO)));
  }
}

// Only in-use "*" lines with a connection number in range count. The first group with the line's
// abbreviation supplies the level and course.
void TeacherSubjectCheck::IndexLines() {
  const int lines = std::clamp<int>(model_.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model_.SubjectLines[i];
    if (line.ID == NoEntry || line.PROF[0] != '*' || line.NCON < 0 || line.NCON >= ConnectionCapacity) continue;
    const auto at = groupsByAbbrev_.find(FieldText(line.GRUP));
    if (at == groupsByAbbrev_.end()) continue;
    const EntityRecord& group = model_.Groups[at->second.front()];
    ++connectedWildcards_[SubjectKey(FieldText(line.ASIG), FieldText(group.NIVEL), FieldText(group.CURSO))][line.NCON];
  }
}

// Most findings also set UseUndeterminedTeacher to 1. The caller relies on this value to show the
// tab.
void TeacherSubjectCheck::Report(std::string_view text, int linea, int item, int key, bool keepsOption) {
  errors_.AddDataError(text, "ASIGPROF", linea, item, key);
  if (keepsOption) model_.Parameters.UseUndeterminedTeacher = 1;
}

void TeacherSubjectCheck::CheckTeacherSubjectRow(int i) {
  const TeacherSubjectRecord& row = model_.TeacherSubjects[i];
  if (row.ID == NoEntry) return;
  // The row's 1-based position minus one. AssignRowPositions ran just before this check, so in-use
  // rows have positions.
  const int linea = RowPositions.At(RowTable::TeacherSubjects, i) - 1;
  const auto report = [&](const MessageKey& key, int item) { Report(FormatMessage(key, linea + 1), linea, item, i); };

  const std::string_view subject = FieldText(row.ASIG);
  const std::string_view level = FieldText(row.NIVEL);
  const std::string_view course = FieldText(row.CURSO);
  int teachers = 0;
  for (const auto& teacher : row.PR) teachers += FieldText(teacher).empty() ? 0 : 1;

  if (subject.empty()) report(SErrSinAsig, 0);
  if (level.empty()) report(SErrSinNivel, 1);
  if (course.empty()) report(SErrSinCurso, 2);
  // An empty subject was already reported above, so only a non-empty one is looked up.
  if (!subject.empty() && names_.Find(subject) == NoEntry) report(SErrNoExistAsig, 0);
  // An empty level or course is also checked here and fails unless some group has the same empty
  // value.
  if (!levelsAndCourses_.contains(LevelCourseKey(level, course))) report(SErrNoExistNivCur, 1);
  if (GroupsHandedOut(row) <= 0) report(SErrSinNGrup, 0);
  if (teachers == 0) report(SErrSinProf, 0);

  // More "*" lines taught at once in a connection than the row has
  // teachers.
  if (const auto at = connectedWildcards_.find(SubjectKey(subject, level, course)); at != connectedWildcards_.end()) {
    // Example: 3 "*" lines in connection 5 and a row with 2 teachers give one finding for
    // connection 5. It is the only finding that leaves the option flag alone.
    for (const auto& [connection, lines] : at->second) {
      if (lines <= teachers) continue;
      // The connection number is appended to both the translated and the Spanish text before
      // formatting.
      const std::string built = MessageText(SNoSufProfes) + " " + std::to_string(connection) + ".";
      const std::string spanish = std::string(SNoSufProfes.Spanish) + " " + std::to_string(connection) + ".";
      Report(FormatMessage(built, spanish, linea + 1), linea, 0, i, false);
    }
  }

  // The cross-check runs once, when the last row index is reached after that row's own checks.
  if (i >= rows_ - 1) CrossCheck();
}

void TeacherSubjectCheck::CrossCheck() {
  // The first row of each subject, level and course.
  std::unordered_map<std::string, int> firstRow;
  // try_emplace keeps the first row of each subject, level and course; later duplicates are
  // ignored.
  for (int j = 0; j < rows_; ++j) {
    const TeacherSubjectRecord& row = model_.TeacherSubjects[j];
    if (row.ID == NoEntry) continue;
    firstRow.try_emplace(SubjectKey(FieldText(row.ASIG), FieldText(row.NIVEL), FieldText(row.CURSO)), j);
  }
  // Each "*" line counts for the row of the first of its groups that has one.
  std::vector<int> counted(rows_, 0);
  const int lines = std::clamp<int>(model_.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model_.SubjectLines[i];
    if (line.ID == NoEntry || line.PROF[0] != '*') continue;
    const auto groups = groupsByAbbrev_.find(FieldText(line.GRUP));
    if (groups == groupsByAbbrev_.end()) continue;
    // Groups are tried in index order, and the break makes each line count for one row at most.
    for (const int g : groups->second) {
      const EntityRecord& group = model_.Groups[g];
      const auto at = firstRow.find(SubjectKey(FieldText(line.ASIG), FieldText(group.NIVEL), FieldText(group.CURSO)));
      if (at == firstRow.end()) continue;
      ++counted[at->second];
      break;
    }
  }

  LookupCountRef = &model_.TeacherCount;
  // Free rows are walked too. Their teacher abbreviations were trimmed for this loop.
  for (int j = 0; j < rows_; ++j) {
    const TeacherSubjectRecord& row = model_.TeacherSubjects[j];
    const int linea = RowPositions.At(RowTable::TeacherSubjects, j) - 1;
    for (int k = 0; k < kTeacherColumns; ++k) {
      const int groups = static_cast<int8_t>(row.NGR[k]);
      const std::string_view teacher = FieldText(row.PR[k]);
      // Columns with no groups (zero or negative) are skipped whatever teacher they hold.
      if (groups <= 0) continue;
      if (teacher.empty()) {
        Report(FormatMessage(SErrSinProfCol, k + 1, linea + 1), linea, 0, j);
      } else if (teachers_.Find(teacher) == NoEntry) {
        Report(FormatMessage(SErrProfDescCol, k + 1, linea + 1), linea, 1, j);
      }
    }
    const int sum = GroupsHandedOut(row);
    // The message gets the row, the row's own sum and the number of "*" lines counted for it.
    if (counted[j] != sum) Report(FormatMessage(SErrSimGrupIncorr, linea + 1, sum, counted[j]), linea, 0, j);
  }
}

}  // namespace

void CheckTeacherSubjects(DataEntryServices& errors, DataWindowTables& tables) {
  TimetableModel& model = Model();
  // Does nothing unless the undetermined-teacher option is on, window events are enabled and the
  // model is allocated.
  if (!model.Parameters.UseUndeterminedTeacher || !WindowEventsEnabled || !model.Allocated()) return;
  QuietTables quiet(tables);
  std::vector<int32_t> ids;
  tables.RowIds(RowTable::TeacherSubjects, ids);
  // Positions are refreshed before any finding, so every row cited matches the grid.
  AssignRowPositions(RowTable::TeacherSubjects, ids);
  const ErrorSection section(errors, MessageText(SErrAsigProf), "ASIGPROF");

  // Every row is tidied before any is compared with the others; the
  // teachers' abbreviations of free rows too, as the cross-check reads them.
  const int rows = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);
  // Only trimmed subjects and teachers mark keys pending; level and course are trimmed without
  // setting it.
  bool keys = false;
  for (int i = 0; i < rows; ++i) {
    TeacherSubjectRecord& row = model.TeacherSubjects[i];
    if (row.ID != NoEntry) {
      keys |= TrimField(row.ASIG);
      TrimField(row.NIVEL);
      TrimField(row.CURSO);
    }
    for (auto& teacher : row.PR) keys |= TrimField(teacher);
  }
  if (keys) model.KeysPending = true;

  // Built after the trim, so the index and row lookups see trimmed texts.
  TeacherSubjectCheck check(errors);
  for (int i = 0; i < rows; ++i) check.CheckTeacherSubjectRow(i);
  // Report sets the option to 1 on most findings, so any such finding brings up the tab.
  if (model.Parameters.UseUndeterminedTeacher == 1) tables.ShowTeacherSubjectsTab();
}

}  // namespace dataentry
