// The checks of subject names, teachers, groups and rooms.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataentry/rules/field_texts.h"
#include "dataentry/rules/table_checks.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"

namespace dataentry {
namespace {

// Each key is paired with a default text; the texts with %d are formatted with the 1-based row
// number.
const MessageKey SErrNomAsig("SErrNomAsig", "EN NOMBRES DE ASIGNATURAS");
const MessageKey SErrSinNomAsig("SErrSinNomAsig", "Sin abreviatura en l\xEDnea n\xBA %d");
const MessageKey SErrAbrevRep("SErrAbrevRep", "Abreviatura repetida en n\xBA %d");
const MessageKey SErrPond("SErrPond", "Ponderaci\xF3n err\xF3nea en l\xEDnea n\xBA %d (entre 1 y 5)");
const MessageKey SErrGrup("SErrGrup", "EN GRUPOS:");
const MessageKey SErrProf("SErrProf", "EN PROFESORES:");
const MessageKey SErrAula("SErrAula", "EN AULAS:");
const MessageKey SErrSinAbrev("SErrSinAbrev", "N\xBA %d sin abreviatura");
const MessageKey SErrGrupSinNivel("SErrGrupSinNivel", "Grupo n\xBA %d sin nivel");
const MessageKey SErrGrupSinCurso("SErrGrupSinCurso", "Grupo n\xBA %d sin curso");
const MessageKey SErrGrupSinGrupo("SErrGrupSinGrupo", "Grupo n\xBA %d sin grupo");
const MessageKey SErrCaracIncorr("SErrCaracIncorr", "Caracter incorrecto en el cuadro horario N\xBA %d");

// The records of a table by abbreviation, each with the first two records
// (in index order) that carry it: what a look-up that excludes one record
// finds, without walking the table for every record.
class RepeatIndex {
 public:
  // Only non-empty abbreviations are indexed, and records are indexed whatever their ID, so
  // callers check the ID of the record found. For "A" at records 0, 2 and 5 the pair is {0, 2}.
  // The keys are views into the records' fields, so the index is only valid while those fields
  // stay unchanged, which is why it is built after trimming.
  template <typename Record>
  RepeatIndex(const std::vector<Record>& records, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string_view abbrev = FieldText(records[i].ABREV);
      if (abbrev.empty()) continue;
      auto [at, added] = first_.try_emplace(abbrev, Pair{i, -1});
      if (!added && at->second.second < 0) at->second.second = i;
    }
  }

  // The first record other than `excluded` whose abbreviation is the text;
  // -1 when none.
  int OtherThan(std::string_view abbrev, int excluded) const {
    const auto at = first_.find(abbrev);
    if (at == first_.end()) return -1;
    // Excluding the first record gives the second, which may be -1. Excluding any other record
    // gives the first. Using the example above, OtherThan("A", 0) is 2 and OtherThan("A", 5) is 0.
    return at->second.first != excluded ? at->second.first : at->second.second;
  }

 private:
  using Pair = std::pair<int, int>;
  std::unordered_map<std::string_view, Pair> first_;
};

template <typename Record>
int InUse(const std::vector<Record>& records, int32_t count, int capacity) {
  // The count is limited by both the capacity and the vector's size; a negative count gives 0.
  return std::clamp<int>(count, 0, std::min<int>(capacity, static_cast<int>(records.size())));
}

// The rules of one subject name.
void CheckSubjectNameRow(DataEntryServices& errors, int i, const RepeatIndex& repeats) {
  TimetableModel& model = Model();
  SubjectNameRecord& name = model.SubjectNames[i];
  if (name.ID == NoEntry) return;
  // RowPositions gives the 1-based row shown in the window. The error gets it 0-based, while the
  // message text shows it 1-based.
  const int linea = RowPositions.At(RowTable::SubjectNames, i) - 1;
  const auto report = [&](const MessageKey& key, int item) {
    errors.AddDataError(FormatMessage(key, linea + 1), "NOMASG", linea, item, i);
  };
  const std::string_view abbrev = FieldText(name.ABREV);
  if (abbrev.empty()) report(SErrSinNomAsig, 0);
  // An empty abbreviation is never indexed, so it reports only the missing abbreviation and never
  // a repeat.
  const int other = repeats.OtherThan(abbrev, i);
  if (other >= 0 && model.SubjectNames[other].ID != NoEntry) report(SErrAbrevRep, 0);
  // POND is read as a signed byte, so a value above 127 reads as negative and fails the 1 to 5
  // range.
  const int weight = static_cast<int8_t>(name.POND);
  if (weight < 1 || weight > 5) report(SErrPond, 2);
}

struct EntityKind {
  EntityTable table;
  RowTable rows;
  const MessageKey* header;
  const char* word;
};

bool KindOf(std::string_view kind, EntityKind& chosen) {
  // The kind is matched without regard to case, so "grup" chooses the groups. An unknown kind
  // returns false and leaves `chosen` as it was.
  const std::string upper = platform::ToUpperCp1252(kind);
  if (upper == "GRUP") {
    chosen = {EntityTable::Groups, RowTable::Groups, &SErrGrup, "GRUPOS"};
  } else if (upper == "PROF") {
    chosen = {EntityTable::Teachers, RowTable::Teachers, &SErrProf, "PROFES"};
  } else if (upper == "AULA") {
    chosen = {EntityTable::Rooms, RowTable::Rooms, &SErrAula, "AULAS"};
  } else {
    return false;
  }
  return true;
}

// The characters a cell of the availability grid may hold: the codes of
// teachers and groups, and for rooms also a digit, the number of sessions
// the room takes at once.
bool AllowedCell(char code, EntityTable table) {
  switch (code) {
    case '.':
    case 'p':
    case 'x':
    case 'z':
    case 'o':
    case 'a':
    case 'd': return true;
    default: return table == EntityTable::Rooms && code >= '0' && code <= '9';
  }
}

// The rules of one group, teacher or room.
void CheckEntityRow(DataEntryServices& errors, const EntityKind& kind, int p, int linea, const RepeatIndex& repeats) {
  TimetableModel& model = Model();
  std::vector<EntityRecord>& records = model.Table(kind.table);
  EntityRecord& entity = records[p];
  const auto report = [&](const MessageKey& key) {
    errors.AddDataError(FormatMessage(key, linea + 1), kind.word, linea, -1, p);
  };
  const std::string_view abbrev = FieldText(entity.ABREV);
  if (abbrev.empty()) report(SErrSinAbrev);
  if (kind.table == EntityTable::Groups) {
    // Only the first 5, 3 and 1 characters of level, course and group are checked for blanks.
    if (IsBlank(FieldText(entity.NIVEL).substr(0, 5))) report(SErrGrupSinNivel);
    if (IsBlank(FieldText(entity.CURSO).substr(0, 3))) report(SErrGrupSinCurso);
    if (IsBlank(FieldText(entity.GRUPO).substr(0, 1))) report(SErrGrupSinGrupo);
  }
  // The abbreviation "*" is reserved, so a record carrying it is reported as a repeat.
  if (abbrev == "*") report(SErrAbrevRep);
  const int other = repeats.OtherThan(abbrev, p);
  // A repeat does not count when it is found on an unused record or on the "*" record
  // (ToBeChosen).
  if (other >= 0 && records[other].ID != NoEntry && records[other].ID != ToBeChosen) report(SErrAbrevRep);

  const GeneralParameters& week = model.Parameters;
  // The grid has two cells per day and hour, limited to GridCells. For example, 5 days of 6 hours
  // give 60 cells.
  const int cells = std::clamp(2 * week.DaysPerWeek * week.HoursPerDay, 0, GridCells);
  for (int c = 0; c < cells; ++c) {
    if (AllowedCell(entity.CUAD[c], kind.table)) continue;
    // A wrong character is replaced by '.' in the model and reported once per cell, so one record
    // can report several times.
    entity.CUAD[c] = '.';
    report(SErrCaracIncorr);
  }
}

}  // namespace

void CheckSubjectNames(DataEntryServices& errors, DataWindowTables& tables) {
  if (!WindowEventsEnabled || !Model().Allocated()) return;
  QuietTables quiet(tables);
  TimetableModel& model = Model();
  std::vector<int32_t> ids;
  tables.RowIds(RowTable::SubjectNames, ids);
  AssignRowPositions(RowTable::SubjectNames, ids);
  // The section header heads the errors that this check reports under "NOMASG".
  const ErrorSection section(errors, MessageText(SErrNomAsig), "NOMASG");

  // Every name is tidied first, so that a repeat is found whichever of the
  // two records comes first.
  const int count = InUse(model.SubjectNames, model.SubjectNameCount, SubjectNameCapacity);
  bool trimmed = false;
  for (int i = 0; i < count; ++i) {
    SubjectNameRecord& name = model.SubjectNames[i];
    if (name.ID == NoEntry) continue;
    trimmed |= TrimField(name.ABREV);
    TrimField(name.NOMBRE);
  }
  // KeysPending is set when any abbreviation lost spaces.
  if (trimmed) model.KeysPending = true;

  // The index is built only after trimming, so it sees the final text and its views point at it.
  const RepeatIndex repeats(model.SubjectNames, count);
  for (int i = 0; i < count; ++i) CheckSubjectNameRow(errors, i, repeats);
}

// Returns 1 when the check raised DataErrorFlag and 0 otherwise. It also returns 0 when window
// events are off, the model is not allocated, the kind is unknown or the table has no rows.
int CheckEntities(DataEntryServices& errors, DataWindowTables& tables, std::string_view kindName, int index) {
  if (!WindowEventsEnabled || !Model().Allocated()) return 0;
  EntityKind kind;
  if (!KindOf(kindName, kind)) return 0;
  QuietTables quiet(tables);
  TimetableModel& model = Model();
  LookupCountRef = &model.Count(kind.table);

  std::vector<int32_t> ids;
  tables.RowIds(kind.rows, ids);
  if (ids.empty()) return 0;
  // The row positions taken from the window's table ids give each record the line its errors point
  // at.
  AssignRowPositions(kind.rows, ids);
  // The "*" row on top of the table takes a row of its own.
  const int shift = ids.front() == ToBeChosen ? 1 : 0;
  const ErrorSection section(errors, MessageText(*kind.header) + " ", kind.word);

  std::vector<EntityRecord>& records = model.Table(kind.table);
  const int count = InUse(records, model.Count(kind.table), TimetableModel::Capacity(kind.table));
  int first = 0;
  int last = count - 1;
  // An index of -1 checks every record; otherwise only that record is checked. The bounds are then
  // clamped, so an index outside the table leaves first > last and checks nothing. With count 10
  // and index 12, first is 12 and last is 9.
  if (index != -1) first = last = index;
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  // The return value reads this flag, so it is cleared before any row is checked.
  DataErrorFlag = 0;

  bool trimmed = false;
  for (int p = first; p <= last; ++p) {
    // Only the checked range is trimmed, but the repeat index below covers every record in use.
    if (records[p].ID != NoEntry) trimmed |= TrimField(records[p].ABREV);
  }
  if (trimmed) model.KeysPending = true;

  const RepeatIndex repeats(records, count);
  for (int p = first; p <= last; ++p) {
    if (records[p].ID == NoEntry) continue;
    CheckEntityRow(errors, kind, p, RowPositions.At(kind.rows, p) - 1 + shift, repeats);
  }
  return DataErrorFlag ? 1 : 0;
}

}  // namespace dataentry
