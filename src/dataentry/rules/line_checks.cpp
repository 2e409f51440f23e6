// The checks of the subject lines.
//
// The rules that compare a line with the other lines (connections, levels,
// connected sessions, the "*" teacher's rows) read indexes built once per
// pass, so that the pass grows with the number of lines, not its square.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dataentry/rules/field_texts.h"
#include "dataentry/rules/session_patterns.h"
#include "dataentry/rules/table_checks.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

namespace dataentry {
namespace {

const MessageKey SErrAsig("SErrAsig", "EN ASIGNATURAS");
const MessageKey SErrAsigDesc("SErrAsigDesc", "Asignatura desconocida en l\xEDnea n\xBA %d");
const MessageKey SErrActivDesc("SErrActivDesc", "Actividad desconocida en l\xEDnea n\xBA %d");
const MessageKey SErrGrupDesc("SErrGrupDesc", "Grupo desconocido en l\xEDnea n\xBA %d");
const MessageKey SErrProfDesc("SErrProfDesc", "Profesor desconocido en l\xEDnea n\xBA %d");
const MessageKey SErrProfIndet("SErrProfIndet", "Profesor indeterminado (prohibido 'P*' p.ej.) en l\xEDnea n\xBA %d");
const MessageKey SErrProfIndet2("SErrProfIndet2", "Profesor indeterminado y sin grupo en l\xEDnea n\xBA %d");
const MessageKey SErrGrupIndet("SErrGrupIndet", "Grupo indeterminado (prohibido 'G*' p.ej.) en l\xEDnea n\xBA %d");
const MessageKey SErrAulaDesc("SErrAulaDesc", "Aula desconocida en l\xEDnea n\xBA %d");
const MessageKey SErrNConIncorr("SErrNConIncorr",
                                "N\xBA de conexi\xF3n incorrecto (n\xBA con<1 o n\xBA con>999) en l\xEDnea n\xBA %d");
const MessageKey SErrNConFlexIncorr(
    "SErrNConFlexIncorr",
    "N\xBA de conexi\xF3n flexible incorrecto (n\xBA con<1 o n\xBA con>999) en l\xEDnea n\xBA %d");
const MessageKey SErrNivConIncorr("SErrNivConIncorr",
                                  "Nivel de conexi\xF3n incorrecto (nivel<1 o nivel>5) en l\xEDnea n\xBA %d");
const MessageKey SErrNivSinNconF("SErrNivSinNconF",
                                 "Hay nivel de conexi\xF3n sin n\xBA de conexi\xF3n flexible en l\xEDnea n\xBA %d");
const MessageKey SErrConFSinNiv("SErrConFSinNiv", "N\xBA de conexi\xF3n flexible sin nivel en l\xEDnea n\xBA %d");
const MessageKey SErrNoPtosFlex("SErrNoPtosFlex",
                                "No se puede poner puntos en conexi\xF3n flexible - l\xEDnea n\xBA %d");
const MessageKey SErrIgualNivCon(
    "SErrIgualNivCon", "Igual nivel en la conexi\xF3n %d dentro de conexi\xF3n flexible %d en l\xEDnea n\xBA %d");
const MessageKey SErrDemasHorasNiv(
    "SErrDemasHorasNiv", "Demasiadas horas en el nivel %d de la conexi\xF3n flexible %d en l\xEDnea n\xBA %d");
const MessageKey SErrProfIndetConF("SErrProfIndetConF",
                                   "Profesor indeterminado usado en conexi\xF3n flexible en l\xEDnea n\xBA %d");
const MessageKey SErrAulaindetConF(
    "SErrAulaindetConF", "Aula indeterminada o alternativa usada en Conexi\xF3n Flexible en l\xEDnea n\xBA %d.");
const MessageKey SErrNUsaConConF(
    "SErrNUsaConConF", "Conexi\xF3n %d usada como conexi\xF3n normal y como conexi\xF3n flexible en l\xEDnea n\xBA %d");
const MessageKey SErr2AsigNivelCon(
    "SErr2AsigNivelCon", "Dos asignaturas del mismo nivel conectadas en conexi\xF3n flexible %d en l\xEDnea n\xBA %d");
const MessageKey SErrAsigIgualNSes(
    "SErrAsigIgualNSes",
    "Dos asig. conectadas en conex. flexible deben tener el mismo n\xBA de sesiones. L\xEDnea n\xBA %d");
const MessageKey SErrNConFlexNoFlex("SErrNConFlexNoFlex",
                                    "Conex. normal %d usada dentro y fuera de conex. flexible %d. L\xEDnea n\xBA %d");
const MessageKey SErrConexSinSes("SErrConexSinSes",
                                 "Hay n\xBA de conexi\xF3n y no hay sesiones conectadas en l\xEDnea n\xBA %d");
const MessageKey SErrSesSinConex("SErrSesSinConex",
                                 "Hay sesiones conectadas y no hay n\xBA de conexi\xF3n en l\xEDnea n\xBA %d");
const MessageKey SErrTotSesDif(
    "SErrTotSesDif", "Total de sesiones conectadas diferente de n\xBA de horas (y profesor *). L\xEDnea n\xBA %d");
const MessageKey SErrSesConexIncorr("SErrSesConexIncorr", "Sesiones de conexi\xF3n incorrectas en l\xEDnea n\xBA %d");
const MessageKey SErrProfNoDef("SErrProfNoDef", "Profesor '*' no definido en asig. de profesores en l\xEDnea n\xBA %d");
const MessageKey SErrFaltParent("SErrFaltParent", "Falta cierre de par\xE9ntesis en l\xEDnea n\xBA %d");
const MessageKey SErrParentVac("SErrParentVac", "Par\xE9ntesis vac\xEDo en l\xEDnea n\xBA %d");

bool IsSet(int16_t number) { return number != NoEntry; }

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Rule 36: the same with the marks "(", ")" and "." counting nothing.
int ConnectedTotal(std::string_view sessions) {
  int total = 0;
  for (const char c : sessions) {
    if (c != '.' && c != '(' && c != ')') total += CharacterCells(c);
  }
  return total;
}

// Totals of a session string for the connection rules: the lengths of its
// sessions, marks left out.
int SessionTotal(std::string_view sessions) {
  int total = 0;
  ForEachSession(sessions, [&](int length, bool mark) {
    if (!mark) total += length;
  });
  return total;
}

// Rule 37: every connected session must be one of the line's sessions, each
// session of the pattern serving once, a half-hour session matched together
// with its digit first.
bool ConnectedSessionsMatch(std::string_view pattern, std::string_view connected) {
  std::string s(pattern);
  std::string c(connected);
  for (std::size_t p = 1; p < c.size(); ++p) {
    if (c[p] != HalfSign) continue;
    for (std::size_t q = 1; q < s.size(); ++q) {
      if (s[q] == HalfSign && s[q - 1] == c[p - 1]) {
        s[q - 1] = s[q] = c[p - 1] = c[p] = '*';
        break;
      }
    }
  }
  for (std::size_t p = 0; p < c.size(); ++p) {
    const char x = c[p];
    if (x == '.' || x == '*' || x == HalfSign || x == '(' || x == ')') continue;
    const std::size_t q = s.find(x);
    if (q != std::string::npos) s[q] = c[p] = '*';
  }
  for (char& x : c) {
    if (x == '.' || x == '(' || x == ')') x = '*';
  }
  return c.find_first_not_of('*') == std::string::npos;
}

uint64_t Key(int a, int b, int c = 0) {
  return uint64_t(uint16_t(a)) << 32 | uint64_t(uint16_t(b)) << 16 | uint64_t(uint16_t(c));
}

// One value seen among several lines, and whether another was seen too.
struct SeenValue {
  bool seen = false;
  int value = 0;
  bool mixed = false;
  void Add(int v) {
    if (!seen) {
      seen = true;
      value = v;
    } else if (v != value) {
      mixed = true;
    }
  }
};

// The subject-line check of one pass.
class LineCheck {
 public:
  // Without `errors` the check only counts what it finds.
  LineCheck(DataEntryServices* errors, const std::vector<int32_t>& rows)
      : errors_(errors),
        model_(Model()),
        rows_(rows),
        lines_(static_cast<int>(rows.size())),
        names_(AbbrevIndex::SubjectNameIndex()),
        groups_(EntityTable::Groups),
        teachers_(EntityTable::Teachers),
        rooms_(EntityTable::Rooms) {
    IndexLines();
    IndexGroupsAndRows();
  }

  void CheckLineRow(int i);
  int Findings() const { return findings_; }

 private:
  void IndexLines();
  void IndexGroupsAndRows();
  void Report(const MessageKey& key, int item, std::initializer_list<FormatArg> args);
  // A finding about the line being checked, at column `item`.
  void Add(std::string_view text, int item);
  // The columns of a flexible connection's layout; the week's when it has
  // none yet.
  int LayoutColumns(int connection) const;

  DataEntryServices* errors_;
  int findings_ = 0;
  TimetableModel& model_;
  const std::vector<int32_t>& rows_;
  const int lines_;
  int linea_ = -1;
  int line_ = -1;  // the line being checked

  AbbrevIndex names_;
  AbbrevIndex groups_;
  AbbrevIndex teachers_;
  AbbrevIndex rooms_;

  // Lines with NCON and NCONFLEX both set: how many per (NCON, NCONFLEX,
  // NIVELCON) and per (NCON, NIVELCON); their NCONFLEX values; their
  // connected totals per NCON.
  std::unordered_map<uint64_t, int> bothByConFlexLevel_;
  std::unordered_map<uint64_t, int> bothByConLevel_;
  std::unordered_set<int> flexOfBoth_;
  std::unordered_map<int, SeenValue> totalsOfBoth_;
  // Lines with NCON set: their NCONFLEX values per NCON (NoEntry included);
  // the NCON values of those without NCONFLEX; every NCON in use.
  std::unordered_map<int, SeenValue> flexByCon_;
  std::unordered_set<int> conWithoutFlex_;
  std::unordered_set<int> conInUse_;
  // The connected cells of each flexible connection and level so far.
  std::unordered_map<uint64_t, int> levelCells_;

  // Groups in use by abbreviation, in index order; the teachers'-subject
  // rows there are, by subject, level and course.
  std::unordered_map<std::string_view, std::vector<int>> groupsByAbbrev_;
  std::unordered_set<std::string> teacherSubjectRows_;
};

void LineCheck::IndexLines() {
  for (int j = 0; j < lines_; ++j) {
    const SubjectLineRecord& line = model_.SubjectLines[j];
    if (line.ID == NoEntry) continue;
    if (IsSet(line.NCON)) {
      conInUse_.insert(line.NCON);
      flexByCon_[line.NCON].Add(line.NCONFLEX);
      if (!IsSet(line.NCONFLEX)) conWithoutFlex_.insert(line.NCON);
    }
    if (IsSet(line.NCON) && IsSet(line.NCONFLEX)) {
      ++bothByConFlexLevel_[Key(line.NCON, line.NCONFLEX, line.NIVELCON)];
      ++bothByConLevel_[Key(line.NCON, line.NIVELCON)];
      flexOfBoth_.insert(line.NCONFLEX);
      totalsOfBoth_[line.NCON].Add(SessionTotal(FieldText(line.SESICON)));
    }
  }
}

void LineCheck::IndexGroupsAndRows() {
  const int groups = std::clamp<int>(model_.GroupCount, 0, GroupCapacity);
  for (int g = 0; g < groups; ++g) {
    const EntityRecord& group = model_.Groups[g];
    if (group.ID != NoEntry) groupsByAbbrev_[FieldText(group.ABREV)].push_back(g);
  }
  const int rows = std::clamp<int>(model_.TeacherSubjectCount, 0, TeacherSubjectCapacity);
  for (int r = 0; r < rows; ++r) {
    const TeacherSubjectRecord& row = model_.TeacherSubjects[r];
    if (row.ID == NoEntry) continue;
    teacherSubjectRows_.insert(SubjectKey(FieldText(row.ASIG), FieldText(row.NIVEL), FieldText(row.CURSO)));
  }
}

void LineCheck::Report(const MessageKey& key, int item, std::initializer_list<FormatArg> args) {
  Add(FormatMessageArgs(MessageText(key), key.Spanish, args), item);
}

void LineCheck::Add(std::string_view text, int item) {
  ++findings_;
  if (errors_) errors_->AddDataError(text, "ASIG", linea_, item, line_);
}

int LineCheck::LayoutColumns(int connection) const {
  const ConnectionRecord* record = model_.GetConnection(connection);
  if (record && record->Columns > 0) return record->Columns;
  // A connection typed since the keys were last resolved has no layout
  // yet: it will span the week.
  const GeneralParameters& p = model_.Parameters;
  return std::clamp(p.DaysPerWeek * p.HoursPerDay * (p.HalfHourMode ? 2 : 1), 0, GridCells);
}

void LineCheck::CheckLineRow(int i) {
  SubjectLineRecord& line = model_.SubjectLines[i];
  if (line.ID == NoEntry) return;
  const int row = rows_[i];
  linea_ = row - 1;
  line_ = i;
  const GeneralParameters& week = model_.Parameters;

  const std::string_view subject = FieldText(line.ASIG);
  const std::string_view group = FieldText(line.GRUP);
  const std::string_view teacher = FieldText(line.PROF);
  const std::string_view activity = FieldText(line.ACTIV);
  const std::string_view pattern = FieldText(line.SESI);
  const std::string_view connected = FieldText(line.SESICON);
  const int hours = HoursTextToHalfHours(FieldText(line.NHORAS));

  // Names.
  if (names_.Find(subject) == NoEntry) Report(SErrAsigDesc, 0, {row});
  if (!activity.empty()) {
    const SubjectNameRecord* name = model_.GetSubjectName(names_.Find(activity));
    if (!name || name->ACTIV == 0) Report(SErrActivDesc, 0, {row});
  }
  LookupCountRef = &model_.GroupCount;
  if (!group.empty() && groups_.Find(group) == NoEntry) Report(SErrGrupDesc, 1, {row});
  LookupCountRef = &model_.TeacherCount;
  if (!teacher.empty() && teachers_.Find(teacher) == NoEntry) Report(SErrProfDesc, 2, {row});
  if (Contains(teacher, '*') && teacher.size() >= 2) Report(SErrProfIndet, 2, {row});
  if (teacher == "*" && group.empty()) Report(SErrProfIndet2, 2, {row});
  if (Contains(group, '*')) Report(SErrGrupIndet, 2, {row});
  LookupCountRef = &model_.RoomCount;
  int roomsNamed = 0;
  bool roomWildcard = false;
  for (const auto& field : line.AULA) {
    const std::string_view room = FieldText(field);
    if (room.empty()) continue;
    ++roomsNamed;
    roomWildcard = roomWildcard || Contains(room, '*');
    if (rooms_.Find(room) == NoEntry) Report(SErrAulaDesc, 3, {row});
  }

  // Hours and sessions.
  if (hours < 1 || hours > 2 * week.DaysPerWeek * week.HoursPerDay) Report(SErrNHIncorr, 4, {row});
  if (HalfMisplaced(pattern)) Add(MessageText(SErrAntesDe), 4);
  if (PatternTotal(pattern) != hours) Report(SErrTotSes, 5, {row});
  if (SessionCount(pattern) > 14) Report(SErrDemaSes, 5, {row});
  if (line.TIPO != '\0' && line.TIPO != ' ' && line.TIPO != 'G' && line.TIPO != 'B') Report(SErrTipoIncorr, 6, {row});

  // Connections.
  const bool normal = IsSet(line.NCON);
  const bool flexible = IsSet(line.NCONFLEX);
  const bool level = IsSet(line.NIVELCON);
  if (normal && (line.NCON < 1 || line.NCON > 999)) Report(SErrNConIncorr, 8, {row});
  if (flexible && (line.NCONFLEX < 1 || line.NCONFLEX > 999)) Report(SErrNConFlexIncorr, 8, {row});
  if (level && (line.NIVELCON < 0 || line.NIVELCON > 20)) Report(SErrNivConIncorr, 8, {row});
  if (level && !flexible) Report(SErrNivSinNconF, 8, {row});
  if (!level && flexible) Report(SErrConFSinNiv, 8, {row});
  if (flexible && level && Contains(connected, '.')) Report(SErrNoPtosFlex, 8, {row});

  if (flexible) {
    int& levelCells = levelCells_[Key(line.NCONFLEX, line.NIVELCON)];
    levelCells += SessionTotal(connected);
    // Another line of the same normal and flexible connection at the same
    // level, the normal one numbered as the flexible one.
    if (normal && line.NCON == line.NCONFLEX &&
        bothByConFlexLevel_[Key(line.NCON, line.NCONFLEX, line.NIVELCON)] >= 2) {
      Report(SErrIgualNivCon, 8, {line.NCON, line.NCONFLEX, row});
    }
    // The connected cells of this flexible connection and level, lines 0
    // to i, must fit the columns of its layout.
    if (line.NCONFLEX >= 0 && line.NCONFLEX < ConnectionCapacity) {
      const double units = static_cast<double>(levelCells) / (week.HalfHourMode ? 1 : 2);
      if (units > LayoutColumns(line.NCONFLEX)) Report(SErrDemasHorasNiv, 8, {line.NIVELCON, line.NCONFLEX, row});
    }
    if (teacher.starts_with('*')) Report(SErrProfIndetConF, 8, {row});
    if (roomsNamed >= 2 || roomWildcard) Report(SErrAulaindetConF, 8, {row});
    if (normal && flexOfBoth_.contains(line.NCON)) Report(SErrNUsaConConF, 8, {line.NCON, row});
    if (normal) {
      if (bothByConLevel_[Key(line.NCON, line.NIVELCON)] >= 2) Report(SErr2AsigNivelCon, 8, {line.NCONFLEX, row});
      if (totalsOfBoth_[line.NCON].mixed) Report(SErrAsigIgualNSes, 8, {row});
      if (flexByCon_[line.NCON].mixed) Report(SErrNConFlexNoFlex, 8, {line.NCON, line.NCONFLEX, row});
      if (conWithoutFlex_.contains(line.NCON)) Report(SErrNConFlexNoFlex, 8, {line.NCON, line.NCONFLEX, row});
    }
    if (conInUse_.contains(line.NCONFLEX)) Report(SErrNUsaConConF, 8, {line.NCONFLEX, row});
  }

  // Connected sessions.
  if (connected.empty() && (normal || flexible)) Report(SErrConexSinSes, 8, {row});
  if (!connected.empty() && !normal && !flexible) Report(SErrSesSinConex, 8, {row});
  if (teacher == "*" && !connected.empty() && ConnectedTotal(connected) != hours) Report(SErrTotSesDif, 5, {row});
  if (!ConnectedSessionsMatch(pattern, connected)) Report(SErrSesConexIncorr, 8, {row});
  if (!connected.empty() && connected.find_first_not_of('.') == std::string_view::npos) {
    Report(SErrSesConexIncorr, 8, {row});
  }

  // The "*" teacher is chosen from the teachers'-subject row of the
  // subject for each group's level and course.
  if (teacher.starts_with('*')) {
    if (const auto at = groupsByAbbrev_.find(group); at != groupsByAbbrev_.end()) {
      for (const int g : at->second) {
        const EntityRecord& record = model_.Groups[g];
        if (!teacherSubjectRows_.contains(SubjectKey(subject, FieldText(record.NIVEL), FieldText(record.CURSO)))) {
          Report(SErrProfNoDef, 8, {row});
        }
      }
    }
  }

  const std::size_t open = connected.rfind('(');
  if (open != std::string_view::npos) {
    const std::size_t close = connected.rfind(')');
    if (close == std::string_view::npos) {
      Report(SErrFaltParent, 2, {row});
    } else if (close == open + 1) {
      Report(SErrParentVac, 2, {row});
    }
  }

  if (Contains(FieldText(line.NHORAS), HalfSign) || Contains(pattern, HalfSign) || Contains(connected, HalfSign)) {
    model_.Parameters.HalfHourMode = 1;
  }
}

// The line's texts without trailing blanks, and the bytes after the session
// strings cleared over the week's days. True when a key text changed.
bool TidyLine(SubjectLineRecord& line, int lastSessionByte) {
  bool keys = false;
  keys |= TrimField(line.ASIG);
  keys |= TrimField(line.GRUP);
  keys |= TrimField(line.PROF);
  for (auto& room : line.AULA) keys |= TrimField(room);
  TrimField(line.SESI);
  TrimField(line.SESICON);
  ClearAfterText(line.SESI, lastSessionByte);
  ClearAfterText(line.SESICON, lastSessionByte);
  return keys;
}

}  // namespace

void CheckLines(DataEntryServices& errors, DataWindowTables& tables) {
  if (!WindowEventsEnabled || !Model().Allocated()) return;
  QuietTables quiet(tables);
  TimetableModel& model = Model();

  int last = SubjectLineCapacity - 1;
  while (last >= 0 && model.SubjectLines[last].ID == NoEntry) --last;
  model.SubjectLineCount = last + 1;

  std::vector<int32_t> rows;
  const auto countRows = [&] {
    std::vector<int32_t> ids;
    tables.LineRowIds(ids);
    AssignLineRows(ids, rows);
  };
  countRows();

  LineErrorsFlag = 0;
  const ErrorSection section(errors, MessageText(SErrAsig), "ASIG");

  // Every line is tidied before any is compared with the others.
  bool keys = false;
  for (int i = 0; i < model.SubjectLineCount; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    if (line.ID != NoEntry) keys |= TidyLine(line, 2 * model.Parameters.DaysPerWeek - 1);
  }
  if (keys) model.KeysPending = true;

  // The rows are counted as the grid will show them once the check has
  // ended: whether it finds errors is learnt, when the window asks, from a
  // pass that only counts.
  const auto findsErrors = [&] {
    LineCheck count(nullptr, rows);
    for (int i = 0; i < model.SubjectLineCount; ++i) count.CheckLineRow(i);
    return count.Findings() != 0;
  };
  if (tables.NumberLinesForCheck(findsErrors)) countRows();

  LineCheck check(&errors, rows);
  for (int i = 0; i < model.SubjectLineCount; ++i) check.CheckLineRow(i);
  tables.LinesChecked(LineErrorsFlag != 0);
}

}  // namespace dataentry
