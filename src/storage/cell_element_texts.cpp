/*
 * Turns a cell element code and a session index into the text drawn on one line of a timetable
 * cell. CellElementText maps the code to a tag with CellElementTag. It answers the tags that
 * depend only on the cell position (Pref, Hora, HorD) from the context and the settings. For the
 * other tags it looks up the session's subject name, teacher, group, room and subject line through
 * bounds-checked helpers and reads one field. CellElementRecordPresent tells beforehand whether
 * the record a tag reads exists. For a teacher layout that accumulates groups, Gru and NAI gather
 * over the ring members sharing the cell and teacher, and Dura sums hour-row durations along the
 * ring.
 */
#include "storage/cell_element_texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "storage/cell_layout.h"
#include "storage/settings_file.h"

namespace {

// Values follow the order of CellElementCodes, so the index-plus-one that CellElementTag returns
// can be switched on directly; 0 is left for an unknown code, and reordering either list breaks
// the mapping.
enum Tag {
  Pref = 1, As4, As8, As40, Pr4, Pr40, Dep, Gr, Tur, Niv, Cur, Gru, Au4, Au40, Edif, Con, Hora, Dura, NAI, DG, HorD,
};

// The record an index names when it lies within the table's count; none
// otherwise (a missing index leaves the element empty).
const EntityRecord* Counted(EntityTable table, int32_t index) {
  TimetableModel& model = Model();
  return index >= 0 && index < model.Count(table) ? model.GetEntity(table, index) : nullptr;
}

// Same bounds rule as Counted, for the subject name table; CountedLine below does the same for
// subject lines.
const SubjectNameRecord* CountedSubjectName(int32_t index) {
  return index >= 0 && index < Model().SubjectNameCount ? Model().GetSubjectName(index) : nullptr;
}

const SubjectLineRecord* CountedLine(int32_t index) {
  return index >= 0 && index < Model().SubjectLineCount ? Model().GetSubjectLine(index) : nullptr;
}

std::string Number(int value) { return std::to_string(value); }

// The members of the session's ring that stand in the same cell and are
// taught by the same teacher: the groups one teacher takes at once. Only
// the members of this cell count, so that the other units of a block (which
// share the ring) are not named again.
template <typename Visit>
void SameTeacherMembers(int session, Visit&& visit) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const SessionRecord& s = sessions[session];
  const int32_t teacher = EffectiveTeacher(s);
  WalkRing(session, [&](int index) {
    const SessionRecord& member = sessions[index];
    if (IsRealSession(member) && member.PlacedCell == s.PlacedCell && EffectiveTeacher(member) == teacher) {
      visit(member);
    }
    return true;
  });
}

// Joins the GRUPO fields of the matching members in ring-walk order. A member whose group index is
// out of range adds nothing. Groups "A" and "B" build "A,B,", and the trailing comma is dropped to
// give "A,B"; no match gives an empty string.
std::string AccumulatedGroups(int session) {
  std::string text;
  SameTeacherMembers(session, [&](const SessionRecord& member) {
    if (const EntityRecord* group = Counted(EntityTable::Groups, EffectiveGroup(member))) {
      text += FieldText(group->GRUPO);
      text += ',';
    }
  });
  if (!text.empty()) text.pop_back();
  return text;
}

// Sums NALUM over the matching members' subject lines; a member whose line index is out of range
// adds 0.
int AccumulatedStudents(int session) {
  int students = 0;
  SameTeacherMembers(session, [&](const SessionRecord& member) {
    if (const SubjectLineRecord* line = CountedLine(member.Line)) students += line->NALUM;
  });
  return students;
}

// Whether the entity's timetable holds a member of the session's ring at
// the cell (any room layer).
bool RingHoldsCell(int session, EntityTable table, int32_t entity, int cell) {
  const int32_t* grid = GridOf(table, entity);
  // An entity without a grid has no timetable, so no cell can hold the ring.
  if (!grid) return false;
  // Room grids stack RoomLayerCount layers of GridCells each, so layer L starts at grid + L *
  // GridCells; other tables have one layer.
  const int layers = table == EntityTable::Rooms ? RoomLayerCount : 1;
  for (int layer = 0; layer < layers; ++layer) {
    const int held = Occupant(grid + layer * GridCells, cell);
    // A negative occupant marks an empty cell.
    if (held >= 0 && IsInRing(session, held)) return true;
  }
  return false;
}

}  // namespace

// Pref, Hora and HorD come from the cell's code, row or day. Dura sums from the cell's row
// downwards.
bool FirstLineOnly(int tag) {
  return tag == Pref || tag == Hora || tag == Dura || tag == HorD;
}

std::array<char, GridCells> EntityCellCodes(EntityTable table, int32_t entity) {
  std::array<char, GridCells> codes;
  // Cells left "." by the preference code take the entity's availability code from CUAD, so a
  // preference code wins over availability.
  codes.fill('.');
  const EntityRecord* record = EntityOf(table, entity);
  if (!record) return codes;
  ExpandPreferenceCode(CellGridRef(codes), ConstPreferenceCodeRef(record->PREF), 1);
  for (int c = 0; c < GridCells; ++c) {
    if (codes[c] == '.') codes[c] = record->CUAD[c];
  }
  return codes;
}

int SessionMinutes(int session, const CellLineContext& where) {
  const int step = TimeUnitCells();
  const int dayStart = where.Day * CellsPerDay();
  int minutes = 0;
  // The first row always counts. Each later row, TimeUnitCells apart, counts only while the ring
  // still holds that cell. The loop also stops at the day's end and at HourRowCount, which bounds
  // HourRows. With step 2 from row 4, rows 4 and 6 with durations "50" and "50" give 100.
  for (int row = where.Row; row < CellsPerDay() && row < HourRowCount; row += step) {
    if (row != where.Row && !RingHoldsCell(session, where.Table, where.Entity, dayStart + row)) break;
    // atoi reads a duration text that is not a number as 0.
    minutes += std::atoi(std::string(FieldText(Settings().HourRows[row].Duration)).c_str());
  }
  return minutes;
}

bool CellElementRecordPresent(std::string_view code, int session) {
  // Sessions past LastReadableSession are treated like a missing session.
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? Model().GetSession(session) : nullptr;
  if (!s) return false;
  switch (CellElementTag(code)) {
    case As4:
    case As8:
    case As40: return CountedSubjectName(s->SubjectName) != nullptr;
    case Pr4:
    case Pr40:
    case Dep: return Counted(EntityTable::Teachers, EffectiveTeacher(*s)) != nullptr;
    case Gr:
    case Tur:
    case Niv:
    case Cur:
    case Gru:
    case DG: return Counted(EntityTable::Groups, EffectiveGroup(*s)) != nullptr;
    case Au4:
    case Au40: return Counted(EntityTable::Rooms, EffectiveRoom(*s)) != nullptr;
    // Mirrors CellElementText's Edif: a building letter on the subject line (not 0 or a space) is
    // enough, else the room must be present.
    case Edif: {
      const SubjectLineRecord* line = CountedLine(s->Line);
      const bool building = line && line->EDIFICIO != 0 && line->EDIFICIO != ' ';
      return building || Counted(EntityTable::Rooms, EffectiveRoom(*s)) != nullptr;
    }
    // Tags that read no record, and the unknown tag 0, count as present.
    default: return true;
  }
}

std::string CellElementText(std::string_view code, int session, const CellLineContext& where) {
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? Model().GetSession(session) : nullptr;
  const int tag = CellElementTag(code);
  const ProgramSettings& settings = Settings();
  // Guards the indexing of HourRows and DayHourTexts by the row.
  const bool rowInTexts = where.Row >= 0 && where.Row < HourRowCount;
  switch (tag) {
    case Pref: return std::string(1, where.PrefCode);
    case Hora:
      if (!rowInTexts) return {};
      return std::string(FieldText(settings.HourRows[where.Row].StartTime));
    case HorD:
      // DayHourTexts has seven day rows, so the day must lie in 0 to 6.
      if (!rowInTexts || where.Day < 0 || where.Day >= 7) return {};
      return std::string(FieldText(settings.DayHourTexts[where.Day][where.Row]));
    default: break;
  }
  // Every tag past this point reads the session, so a missing session or an unknown code gives an
  // empty text.
  if (!s || tag == 0) return {};
  const SubjectNameRecord* subject = CountedSubjectName(s->SubjectName);
  const EntityRecord* teacher = Counted(EntityTable::Teachers, EffectiveTeacher(*s));
  const EntityRecord* group = Counted(EntityTable::Groups, EffectiveGroup(*s));
  const EntityRecord* room = Counted(EntityTable::Rooms, EffectiveRoom(*s));
  const SubjectLineRecord* line = CountedLine(s->Line);
  // Accumulation applies only when the timetable shown is a teacher's.
  const bool accumulate = where.AccumulateGroups && where.Table == EntityTable::Teachers;
  const auto text = [](const auto* record, const auto& field) {
    return record ? std::string(FieldText(field)) : std::string();
  };
  switch (tag) {
    case As4: return subject ? text(subject, subject->ABREV) : "";
    case As8: return subject ? text(subject, subject->ABREV8) : "";
    case As40: return subject ? text(subject, subject->NOMBRE) : "";
    case Pr4: return teacher ? text(teacher, teacher->ABREV) : "";
    case Pr40: return teacher ? text(teacher, teacher->NOMBRE) : "";
    case Dep: return teacher ? text(teacher, teacher->DEPART) : "";
    case Gr: return group ? text(group, group->ABREV) : "";
    case Tur: return group ? text(group, group->TURNO) : "";
    case Niv: return group ? text(group, group->NIVEL) : "";
    case Cur: return group ? text(group, group->CURSO) : "";
    case Gru:
      if (accumulate) return AccumulatedGroups(session);
      return group ? text(group, group->GRUPO) : "";
    case DG: return group ? text(group, group->DESCRIP) : "";
    case Au4: return room ? text(room, room->ABREV) : "";
    case Au40: return room ? text(room, room->NOMBRE) : "";
    case Edif:
      // The subject line's building letter comes first; otherwise the first character of the
      // room's EDIFICIO.
      if (line && line->EDIFICIO != 0 && line->EDIFICIO != ' ') return std::string(1, line->EDIFICIO);
      if (room && room->EDIFICIO[0] != 0) return std::string(1, room->EDIFICIO[0]);
      return {};
    case Con:
      // Only a connection number from 1 to ConnectionCapacity - 1 is written.
      if (line && line->NCON > 0 && line->NCON < ConnectionCapacity) return Number(line->NCON);
      return {};
    case Dura: {
      // Twenty-four bytes hold "[", any int, "m]" and the terminator.
      char buffer[24];
      std::snprintf(buffer, sizeof buffer, "[%dm]", SessionMinutes(session, where));
      return buffer;
    }
    case NAI: {
      const int students = accumulate ? AccumulatedStudents(session) : (line ? line->NALUM : 0);
      // A count of zero writes nothing.
      return students != 0 ? Number(students) : "";
    }
    default: return {};
  }
}
