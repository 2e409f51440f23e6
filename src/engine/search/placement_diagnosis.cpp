/*
 * Diagnoses and performs manual placements of a session ring, a free text or a set of ring moves.
 * ExplainPlacement walks the ring of PlacingSession and calls CollectPlacementBlockers for each
 * member. It turns report bits, permission codes and listed rings into reason lines, Failure and
 * Warning flags, and moves in the working combination slot. PlaceSessionByHand and
 * PlaceRingsByHand run that diagnosis inside a PlacementTransaction, show the change view when
 * something failed or warns, then remove the displaced rings and place, committing or rolling
 * back. PlacingSession must be set and the displacement list cleared before each ExplainPlacement.
 */
#include "engine/search/placement_diagnosis.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/change_view.h"
#include "engine/search/pending_change.h"
#include "engine/search/placement_transaction.h"
#include "engine/search/timetable_cost.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

namespace {

// FormatMessage fills the %s, %d and %1.1f fields with its arguments in order; SElimTexto, for
// example, takes teacher, group, room, day and hour.
const MessageKey SImposibleColocar("SImposibleColocar", "\xA1\xA1\xA1Imposible colocar la sesi\xF3n!!!");
const MessageKey SImposibleCambios("SImposibleCambios", "\xA1\xA1\xA1Imposible efectuar cambios!!!.");
const MessageKey SSesDesc("SSesDesc", "Sesi\xF3n desconocida.");
const MessageKey SSesColoc("SSesColoc", "Sesi\xF3n ya colocada.");
const MessageKey SParaPoner("SParaPoner", "Para poner");
const MessageKey SExcesoSesDespl("SExcesoSesDespl", "Exceso de sesiones para desplazar.");
const MessageKey SParteNoCabe("SParteNoCabe", "Parte de la sesi\xF3n no cabe.");
const MessageKey SDesplazarSesFija("SDesplazarSesFija", "Es necesario desplazar una sesi\xF3n fija: (%s)");
const MessageKey SDesplazarSesMovida("SDesplazarSesMovida",
                                     "Es necesario desplazar una sesi\xF3n que este cambio ya mueve: (%s)");
const MessageKey SNoSufProfes("SNoSufProfes", "No hay suficientes profesores para la conexi\xF3n");
const MessageKey SYaExiste("SYaExiste", ", ya existe en ese d\xED" "a.");
const MessageKey SMasHosrasProf("SMasHosrasProf", "M\xE1s horas de las permitidas por profesor y d\xED" "a para ");
const MessageKey SSobreCorte("SSobreCorte", ", se colocar\xE1 sobre un corte.");
const MessageKey SCambioEdifProf("SCambioEdifProf", ", cambiar\xE1 de edificio el profesor.");
const MessageKey SCambioEdifGrup("SCambioEdifGrup", ", cambiar\xE1 de edificio el grupo.");
const MessageKey SAterNoCumple("SAterNoCumple", "La alternancia no se cumple para");
const MessageKey SCeldaProhibGrupo("SCeldaProhibGrupo", "Celda prohibida para el grupo");
const MessageKey SCeldaProhibProfe("SCeldaProhibProfe", "Celda prohibida para el profesor");
const MessageKey SCeldaProhibAula("SCeldaProhibAula", "Celda prohibida para el aula");
const MessageKey SCeldaNoDeseGrupo("SCeldaNoDeseGrupo", "Celda no deseada por el grupo");
const MessageKey SCeldaNoDeseProfe("SCeldaNoDeseProfe", "Celda no deseada por el profesor");
const MessageKey SCeldaNoDeseAula("SCeldaNoDeseAula", "Celda no deseada para el aula");
const MessageKey SCeldaProhibAsig("SCeldaProhibAsig", "Celda prohibida para la asignatura");
const MessageKey SCeldaNoDeseAsig("SCeldaNoDeseAsig", "Celda no deseada para la asignatura");
const MessageKey SNoPrefGrup("SNoPrefGrup", "No se cumplen pref (%s) del grupo %s");
const MessageKey SNoPrefProf("SNoPrefProf", "No se cumplen pref (%s) del profesor %s");
const MessageKey SNoPrefAula("SNoPrefAula", "No se cumplen pref (%s) del aula %s");
const MessageKey SNoPrefAsig("SNoPrefAsig", "No se cumplen pref (%s) de la asignatura %s");
const MessageKey SElimTexto("SElimTexto",
                            "Se eliminar\xE1 un texto del prof: %s grupo: %s y aula: %s. dia: %d hora: %1.1f");
const MessageKey SNecDespl("SNecDespl", "Es necesario desplazar:");

// More rings to displace than a manual placement may move.
constexpr int kDisplacementLimit = 10;

// Returns the key's text, one space, then the tail.
std::string Joined(const MessageKey& key, std::string_view tail) {
  std::string line = MessageText(key);
  line.append(" ").append(tail);
  return line;
}

// substr clamps, so a shorter text comes back whole.
std::string Head(const std::string& text, std::size_t characters) { return text.substr(0, characters); }

// The hour of a position in the day, as the reasons show it: position 0 is
// 1.0, position 1 is 1.5.
double HourOfPosition(int position) { return (position + 2) * 0.5; }

// A preference code as one line: its line breaks become "-".
std::string CodeOnOneLine(const char* code) {
  // The code is read as a fixed PreferenceCodeSize field, not up to a terminator.
  std::string text = FormatPreferenceCode(ConstPreferenceCodeRef(code, PreferenceCodeSize));
  for (char& c : text) {
    // Every control character below 32 becomes '-', not only line breaks. The unsigned cast keeps
    // bytes of 128 and above, such as accented letters, from reading as negative and being
    // replaced.
    if (static_cast<unsigned char>(c) < 32) c = '-';
  }
  return text;
}

// Moves go to the WorkingCombination slot. A move is dropped without notice when MoveCount is
// negative or the slot already holds MovesPerCombination.
void AppendMove(int32_t session, int32_t newCell, int32_t oldCell) {
  CombinationRecord& slot = Model().Combinations[WorkingCombination];
  if (slot.MoveCount < 0 || slot.MoveCount >= MovesPerCombination) return;
  slot.Moves[slot.MoveCount++] = MoveEntry{session, newCell, oldCell};
}

// The cells a member of a ring anchored at a cell is examined on: from the
// anchor plus its connection offset, its own length or the rest of its
// block, on the anchor's day and in the week only.
std::vector<int> ExaminedCells(const SessionRecord& s, int anchor) {
  // Example with 12 cells a day, unit 2 and anchor 14 (day 1): offset 1 and length 3 give cells
  // 16, 17 and 18. A start of 22 with length 4 keeps 22 and 23 and drops 24 and 25, because they
  // fall on day 2.
  std::vector<int> cells;
  const int unit = TimeUnitCells();
  const int perDay = CellsPerDay();
  // An unknown day length or an anchor outside the week yields no cells. Then SessionsInTheWay
  // finds nothing and the room capacity is 0.
  if (perDay <= 0 || anchor < 0 || anchor >= WeekCellCount()) return cells;
  const int start = anchor + s.ConnectionOffset * unit;
  const int length = RunLength(s);
  for (int c = start; c < start + length; ++c) {
    if (c >= 0 && c / perDay <= anchor / perDay && c < WeekCellCount()) cells.push_back(c);
  }
  return cells;
}

// What stands in the way of the member at its cells, now that the
// blockers have chosen its teacher and room: the occupants of its group's
// and teacher's cells, and in its room the occupant to displace when every
// layer is taken, or every blocking occupant when no layer can be freed.
// Each ring once, in the order met.
std::vector<SessionInTheWay> SessionsInTheWay(int member, int anchor) {
  std::vector<SessionInTheWay> found;
  const SessionRecord& s = Model().Sessions[member];
  // Skips empty cells (negative occupant) and any session already found or sharing a ring with one
  // found. Each entry records whether its session is blocking, which ExplainMember uses to name
  // the fixed sessions in the way.
  const auto note = [&](int held, EntityTable where) {
    if (held < 0) return;
    for (const SessionInTheWay& known : found) {
      if (known.Session == held || IsInRing(known.Session, held)) return;
    }
    found.push_back(SessionInTheWay{held, where, IsBlockingSession(held)});
  };
  const int32_t* groupGrid = GridOf(EntityTable::Groups, EffectiveGroup(s));
  const int32_t* teacherGrid = GridOf(EntityTable::Teachers, EffectiveTeacher(s));
  const int32_t room = EffectiveRoom(s);
  const int32_t* roomGrid = GridOf(EntityTable::Rooms, room);
  const EntityRecord* roomRecord = EntityOf(EntityTable::Rooms, room);
  const std::vector<int> cells = ExaminedCells(s, anchor);
  // The room's capacity over the whole run, capped at RoomLayerCount; 0 without a room record or
  // cells. With 0, ChooseRoomLayerToFree answers RoomLayerBlocked and the layer loop below notes
  // nothing.
  const int capacity = roomRecord && !cells.empty()
                           ? std::min(RoomCapacityOverRun(roomRecord->CUAD, cells.front(), int(cells.size())),
                                      RoomLayerCount)
                           : 0;
  for (int c : cells) {
    note(Occupant(groupGrid, c), EntityTable::Groups);
    note(Occupant(teacherGrid, c), EntityTable::Teachers);
    if (!roomGrid || !roomRecord) continue;
    // A free layer (RoomLayerFree) notes nothing. A chosen occupant is the only one noted. A
    // blocked cell notes the occupant of every layer within capacity, blocking ones included.
    // Layers lie GridCells apart in the room grid.
    const int displaced = ChooseRoomLayerToFree(roomGrid, capacity, c);
    if (displaced >= 0) {
      note(displaced, EntityTable::Rooms);
    } else if (displaced == RoomLayerBlocked) {
      for (int layer = 0; layer < capacity; ++layer) {
        note(Occupant(roomGrid + layer * GridCells, c), EntityTable::Rooms);
      }
    }
  }
  return found;
}

// Scans the whole session table up to LastReadableSession on each call.
bool AnySessionOfLinePlaced(int32_t line) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  for (int i = 0; i <= LastReadableSession(); ++i) {
    if (sessions[i].Line == line && sessions[i].PlacedCell != NotPlaced) return true;
  }
  return false;
}

// The reason line of a negative CheckCellPermission answer; empty for a
// code without one.
std::string PermissionLine(const SessionRecord& m, int code) {
  // Uses the effective group, teacher and room, so the text names what the blockers chose. Codes
  // outside the table, such as -9, give an empty string. A missing record shows an empty
  // preference code.
  const int32_t group = EffectiveGroup(m);
  const int32_t teacher = EffectiveTeacher(m);
  const int32_t room = EffectiveRoom(m);
  const auto preferences = [&](const MessageKey& key, EntityTable table, int32_t index) {
    const EntityRecord* record = EntityOf(table, index);
    return FormatMessage(key, record ? CodeOnOneLine(record->PREF) : std::string(), EntityAbbrev(table, index));
  };
  switch (code) {
    case -1: return Joined(SCeldaProhibGrupo, EntityAbbrev(EntityTable::Groups, group));
    case -2: return Joined(SCeldaProhibProfe, EntityAbbrev(EntityTable::Teachers, teacher));
    case -3: return Joined(SCeldaProhibAula, EntityAbbrev(EntityTable::Rooms, room));
    case -4: return Joined(SCeldaNoDeseGrupo, EntityAbbrev(EntityTable::Groups, group));
    case -5: return Joined(SCeldaNoDeseProfe, EntityAbbrev(EntityTable::Teachers, teacher));
    case -6: return Joined(SCeldaNoDeseAula, EntityAbbrev(EntityTable::Rooms, room));
    case -7: return Joined(SCeldaProhibAsig, SubjectAbbrev(m.SubjectName));
    case -8: return Joined(SCeldaNoDeseAsig, SubjectAbbrev(m.SubjectName));
    case -10: return preferences(SNoPrefGrup, EntityTable::Groups, group);
    case -11: return preferences(SNoPrefProf, EntityTable::Teachers, teacher);
    case -12: return preferences(SNoPrefAula, EntityTable::Rooms, room);
    case -13: {
      const SubjectLineRecord* line = Model().GetSubjectLine(m.Line);
      return FormatMessage(SNoPrefAsig, line ? CodeOnOneLine(line->PREF) : std::string(),
                           SubjectAbbrev(m.SubjectName));
    }
    default: return {};
  }
}

// The rings of the displacement list: each one's move, and its members
// among the reasons.
void ExplainDisplacement(PlacementDiagnosis& d, const DisplacementList& list, bool freeText) {
  // The heading line is added once, and only when some used entry holds a ring.
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const bool any = std::any_of(list.begin(), list.begin() + DisplacementListUsed, [](int32_t e) { return e >= 0; });
  if (any) AddReasonLine(d, MessageText(SNecDespl) + " ");
  for (int k = 0; k < DisplacementListUsed; ++k) {
    const int32_t head = list[k];
    // Heads outside the readable session range are skipped, with no move and no reason.
    if (head < 0 || head > LastReadableSession()) continue;
    DisplacedRing ring;
    ring.Head = head;
    int lowest = head;
    // The first walk takes the earliest placed cell of the ring's real members as OldCell. It also
    // takes the smallest of the head and each real member's NextInRing. The ring predecessor of
    // that index becomes the session whose removal (new cell -1) is appended.
    WalkRing(head, [&](int index) {
      const SessionRecord& m = sessions[index];
      if (IsRealSession(m)) {
        lowest = std::min(lowest, int{m.NextInRing});
        if (m.PlacedCell != NotPlaced && (ring.OldCell == NoPlacedMemberCell || m.PlacedCell < ring.OldCell)) {
          ring.OldCell = m.PlacedCell;
        }
      }
      return true;
    });
    ring.MoveSession = FindRingPredecessor(lowest);
    AppendMove(ring.MoveSession, -1, ring.OldCell);
    WalkRing(head, [&](int index) {
      const SessionRecord& m = sessions[index];
      // Only members below the first block position are listed, and for sessions only those with a
      // subject line. Each listed member sets Warning, so any displacement makes the change view
      // appear.
      if ((freeText || m.Line != NoEntry) && m.BlockPosition <= 0) {
        ring.Members.push_back(index);
        AddReasonLine(d, " - " + DescribeSession(m));
        d.Warning = 1;
      }
      return true;
    });
    d.Displaced.push_back(std::move(ring));
  }
}

void ExplainFreeText(PlacementDiagnosis& d, int target, DisplacementList& list) {
  TimetableModel& model = Model();
  const FreeTextRecord& placing = PlacingFreeText;
  // Only the free text's one cell is checked, not a run.
  d.FreeTextPermission = CheckFreeTextCellPermission(target);
  const auto permissionLine = [&](int code) -> std::string {
    switch (code) {
      case -1: return Joined(SCeldaProhibGrupo, EntityAbbrev(EntityTable::Groups, placing.GroupId));
      case -2: return Joined(SCeldaProhibProfe, EntityAbbrev(EntityTable::Teachers, placing.TeacherId));
      case -3: return Joined(SCeldaProhibAula, EntityAbbrev(EntityTable::Rooms, placing.RoomId));
      case -4: return Joined(SCeldaNoDeseGrupo, EntityAbbrev(EntityTable::Groups, placing.GroupId));
      case -5: return Joined(SCeldaNoDeseProfe, EntityAbbrev(EntityTable::Teachers, placing.TeacherId));
      case -6: return Joined(SCeldaNoDeseAula, EntityAbbrev(EntityTable::Rooms, placing.RoomId));
      default: return {};
    }
  };
  if (d.FreeTextPermission < 0) {
    AddReasonLine(d, permissionLine(d.FreeTextPermission));
    d.Warning = 1;
  }

  // Ids at or above ToBeChosen never match. Two texts that both lack a concrete teacher therefore
  // do not clash on the teacher.
  const auto same = [](int32_t a, int32_t b) { return a < ToBeChosen && b < ToBeChosen && a == b; };
  const int perDay = CellsPerDay();
  const int slots = std::min<int>(FreeTextCapacity, static_cast<int>(model.FreeTexts.size()));
  for (int k = 0; k < slots; ++k) {
    const FreeTextRecord& text = model.FreeTexts[k];
    // Only texts at the target cell are compared; texts not placed (negative cell) never are.
    if (text.Cell != target || text.Cell < 0) continue;
    if (!same(text.TeacherId, placing.TeacherId) && !same(text.GroupId, placing.GroupId) &&
        !same(text.RoomId, placing.RoomId)) {
      continue;
    }
    // Example with 12 cells a day: cell 27 is day 2, shown as 3, and position 3, shown as hour
    // 2.5.
    const int day = perDay > 0 ? text.Cell / perDay : 0;
    const int position = perDay > 0 ? text.Cell % perDay : 0;
    AddReasonLine(d, FormatMessage(SElimTexto, EntityAbbrev(EntityTable::Teachers, text.TeacherId),
                                   EntityAbbrev(EntityTable::Groups, text.GroupId),
                                   EntityAbbrev(EntityTable::Rooms, text.RoomId), day + 1,
                                   HourOfPosition(position)));
    // Each replaced text adds a removal move and its slot index, and it turns the diagnosis into a
    // warning.
    AppendMove(FreeTextRemovalMove, -1, text.Cell);
    d.FreeTextsRemoved.push_back(k);
    d.Warning = 1;
  }
  // The list is explained as given; ExplainFreeText adds no rings to it.
  ExplainDisplacement(d, list, true);
}

// Examines one member of the ring being placed; false when the placement
// proves impossible, which ends the examination.
bool ExplainMember(PlacementDiagnosis& d, int member, int target, DisplacementList& list) {
  TimetableModel& model = Model();
  MemberDiagnosis verdict;
  verdict.Session = member;
  // Placeholder members get report 0, no heading line and no in-the-way list. They can still fail
  // through the alternation and permission checks below only if they are real, so in practice only
  // a failure already in d stops them.
  const bool real = IsRealSession(model.Sessions[member]);
  const std::string description = DescribeSession(model.Sessions[member]);
  if (real) {
    std::string line = MessageText(SParaPoner) + " " + description;
    if (target != -1) line += " -> " + CellTimeText(target);
    AddReasonLine(d, line);
  }

  verdict.Report = real ? CollectPlacementBlockers(member, target, list) : 0;
  // The blockers may have chosen its teacher and room.
  const SessionRecord& m = model.Sessions[member];
  if (real) verdict.InTheWay = SessionsInTheWay(member, target);
  // Example: report 770 = 3 x 256 + 2 is two rings, SameSubjectOnDay and DoesNotFit.
  const int count = verdict.Report % 256;
  const int reasons = verdict.Report / 256;
  if (count >= kDisplacementLimit) {
    d.Failure = 1;
    AddReasonLine(d, MessageText(SExcesoSesDespl));
  }
  if (reasons & DoesNotFitReason) {
    d.Failure = 1;
    AddReasonLine(d, MessageText(SParteNoCabe));
  }
  // Only the blocking sessions found by SessionsInTheWay are named, each through the fixed-session
  // message.
  if (reasons & BlockedReason) {
    d.Failure = 1;
    for (const SessionInTheWay& blocker : verdict.InTheWay) {
      if (blocker.Blocking) {
        AddReasonLine(d, FormatMessage(SDesplazarSesFija, DescribeSession(model.Sessions[blocker.Session])));
      }
    }
  }
  if (reasons & NoTeacherReason) {
    d.Failure = 1;
    AddReasonLine(d, Joined(SNoSufProfes, std::to_string(m.Connection)) + ".");
  }
  // d.Failure is tested, not this member's reasons. A failure already recorded in d, by an earlier
  // member or ring, ends the examination here too. The verdict is still pushed, and returning
  // false stops the ring walk.
  d.PlacementImpossible = d.Failure;
  if (d.Failure) {
    d.Members.push_back(std::move(verdict));
    return false;
  }

  // Warnings are prefixed with the first 10 characters of the member's description; the
  // alternation line uses 9.
  if (reasons & SameSubjectOnDayReason) AddReasonLine(d, Head(description, 10) + MessageText(SYaExiste));
  if (reasons & TeacherDayMaximumReason) {
    AddReasonLine(d, Joined(SMasHosrasProf, EntityAbbrev(EntityTable::Teachers, m.Teacher)));
  }
  if (reasons & BreakReason) AddReasonLine(d, Head(description, 10) + MessageText(SSobreCorte));
  if (reasons & TeacherBuildingReason) AddReasonLine(d, Head(description, 10) + MessageText(SCambioEdifProf));
  if (reasons & GroupBuildingReason) AddReasonLine(d, Head(description, 10) + MessageText(SCambioEdifGrup));
  constexpr int kWarningReasons =
      SameSubjectOnDayReason | TeacherDayMaximumReason | BreakReason | TeacherBuildingReason | GroupBuildingReason;
  if (reasons & kWarningReasons) d.Warning = 1;

  // Alternation is tested only for real members when some session of their line is already placed.
  // A level below 2 at the target counts as unmet.
  if (real && AnySessionOfLinePlaced(m.Line) && AlternationLevel(m, target, 2) < 2) {
    verdict.AlternationUnmet = true;
    d.Warning = 1;
    AddReasonLine(d, Joined(SAterNoCumple, Head(description, 9)));
  }

  // Only the first obstacle code is reported, even when several cells or entities fail.
  verdict.Permission = CheckCellPermission(m, target);
  if (verdict.Permission < 0) {
    AddReasonLine(d, PermissionLine(m, verdict.Permission));
    d.Warning = 1;
  }
  d.Members.push_back(std::move(verdict));
  return true;
}

}  // namespace

void AddReasonLine(PlacementDiagnosis& diagnosis, std::string_view text) {
  // Lines past ReasonLineCapacity are dropped, and each line is cut to ReasonLineLength
  // characters.
  if (static_cast<int>(diagnosis.ReasonLines.size()) >= ReasonLineCapacity) return;
  diagnosis.ReasonLines.emplace_back(text.substr(0, ReasonLineLength));
}

std::string ImpossiblePlacementText() { return MessageText(SImposibleColocar); }
std::string ImpossibleChangesText() { return MessageText(SImposibleCambios); }

std::string CellTimeText(int cell) {
  const int perDay = CellsPerDay();
  // Example with 12 cells a day: cell 15 gives DayNames[1] followed by "(2.5)". Cells outside the
  // week give an empty text.
  if (cell < 0 || perDay <= 0 || cell >= WeekCellCount()) return {};
  const int day = cell / perDay;
  return std::string(FieldText(DayNames[day])) + "(" + platform::FormatReal("%1.1f", HourOfPosition(cell % perDay)) +
         ")";
}

// d.Failure is never reset here. When PlaceRingsByHand explains several rings into one d, an
// earlier failure carries over.
void ExplainPlacement(PlacementDiagnosis& d, int target, DisplacementList& list) {
  TimetableModel& model = Model();
  d.PlacementImpossible = 0;
  const bool session = PlacingSession >= 0 && PlacingSession <= LastReadableSession();
  // A negative PlacingSession means the free text is being placed, provided that text has a cell.
  // Otherwise the session is unknown.
  if (PlacingSession < 0 && PlacingFreeText.Cell >= 0) {
    ExplainFreeText(d, target, list);
    d.PlacementImpossible = d.Failure;
    return;
  }
  if (!session) {
    d.Failure = 1;
    AddReasonLine(d, MessageText(SSesDesc));
    d.PlacementImpossible = d.Failure;
    return;
  }
  if (model.Sessions[PlacingSession].PlacedCell != NotPlaced) {
    d.Failure = 1;
    AddReasonLine(d, MessageText(SSesColoc));
    d.PlacementImpossible = d.Failure;
    return;
  }

  // The ring's arrival at the target is the first move of the combination, with old cell -1.
  AppendMove(FindRingPredecessor(PlacingSession), target, -1);
  // Reset so that CollectPlacementBlockers may ask for a room once per placement, and then reuse
  // the answer for later members.
  AnyRoomAnswer = -1;
  bool possible = true;
  WalkRing(PlacingSession, [&](int member) {
    // Members past the first block position are not examined.
    if (model.Sessions[member].BlockPosition > 0) return true;
    possible = ExplainMember(d, member, target, list);
    return possible;
  });
  d.PlacementImpossible = d.Failure;
  // Displaced rings are listed only when no member failed.
  if (possible && !d.Failure) ExplainDisplacement(d, list, false);
}

void ClearSearchMarks() {
  TimetableModel& model = Model();
  // Clears SessionSearchMark on every readable session, so a mark left by an earlier search does
  // not make its session blocking in the manual diagnosis.
  for (int i = 0; i <= LastReadableSession(); ++i) {
    uint8_t& flags = model.Sessions[i].SessionFlags;
    SetLogged(flags, static_cast<uint8_t>(flags & ~SessionSearchMark));
  }
}

void BeginManualChange() {
  // Mode 1 empties only the working combination slot, so the moves of the next change start at 0.
  ComputeTimetableCost();
  ClearCombinations(1);
}

namespace {

// Clears the status text the transaction showed, however it ends.
struct WorkingStatus {
  // The callers close this object's scope before the change view opens, so the busy state ends
  // before the user is asked. The destructor also runs on an exception.
  WorkingStatus() {
    platform::UI().SetStatusText(MessageText(STrabajando));
    platform::UI().SetBusy(true);
  }
  ~WorkingStatus() {
    platform::UI().SetBusy(false);
    platform::UI().SetStatusText("");
  }
  WorkingStatus(const WorkingStatus&) = delete;
  WorkingStatus& operator=(const WorkingStatus&) = delete;
};

}  // namespace

int PlaceSessionByHand(int session, int cell, PlacementDiagnosis* diagnosisOut) {
  TimetableModel& model = Model();
  PlacementDiagnosis local;
  // Without a caller's diagnosis a local one is used. Answer 0 means no view was shown;
  // ChangeViewDoNotPlace means refused or failed.
  PlacementDiagnosis& d = diagnosisOut ? *diagnosisOut : local;
  d.Clear();
  // The diagnosis chooses teachers and rooms and the placement moves rings:
  // a refusal takes all of it back, and so does memory running out while
  // a change is logged.
  PlacementTransaction placement;
  int answer = 0;
  bool placed = false;
  try {
    DisplacementList list;
    {
      WorkingStatus status;
      // A session out of range skips the room reset, then fails as unknown in ExplainPlacement
      // before Sessions[session] is read below.
      if (session >= 0 && session <= LastReadableSession()) {
        // The rooms are chosen again for the new cells.
        WalkRing(session, [&](int index) {
          SetLogged(model.Sessions[index].ChosenRoom, NoEntry);
          return true;
        });
      }
      PlacingSession = session;
      ClearDisplacementList(list);
      ClearSearchMarks();
      ExplainPlacement(d, cell, list);
      if (d.Failure) AddReasonLine(d, ImpossiblePlacementText());
    }
    if (d.Failure || d.Warning) answer = ShowChangeView(ChangeViewMode::Reasons, &d);
    if (d.Failure || answer == ChangeViewDoNotPlace) return ChangeViewDoNotPlace;

    // All 20 used entries are removed before PlaceRing, so the cells they held are free for the
    // ring.
    for (int k = 0; k < DisplacementListUsed; ++k) {
      if (list[k] >= 0) RemoveRing(list[k]);
    }
    PlaceRing(session, cell);
    // Success is judged only by the session passed in having a placed cell afterwards.
    placed = model.Sessions[session].PlacedCell != NotPlaced;
  } catch (const std::bad_alloc&) {
    placed = false;
  }
  if (!placed) {
    // Nothing half done: the rings moved away come back.
    placement.RollBack();
    platform::UI().ShowMessage(AttentionTitle, ImpossiblePlacementText(), platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
    return ChangeViewDoNotPlace;
  }
  // Set only after a placement that landed, just before Commit.
  model.DataModified = true;
  placement.Commit();
  return answer;
}

namespace {

// Places the ring at the anchor with the fixed and marked state it had.
void PlaceKeepingState(int session, int anchor, uint8_t state) {
  // The Fixed and Marked bits saved before the ring left its cell are ORed into every member after
  // PlaceRing; no bit is cleared here.
  PlaceRing(session, anchor);
  WalkRing(session, [&](int member) {
    uint8_t& flags = Model().Sessions[member].SessionFlags;
    SetLogged(flags, static_cast<uint8_t>(flags | state));
    return true;
  });
}

}  // namespace

// Both lists are filtered to readable sessions. firstCount counts the valid moves of the first
// list, so moves[0 .. firstCount) is that list and the rest is the second.
int PlaceRingsByHand(std::span<const RingMove> first, std::span<const RingMove> second,
                     const std::function<void()>& prepare, const std::function<void()>& complete) {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  std::vector<RingMove> moves;
  for (std::span<const RingMove> list : {first, second}) {
    for (const RingMove& move : list) {
      if (move.Session >= 0 && move.Session <= last) moves.push_back(move);
    }
  }
  const std::size_t firstCount =
      static_cast<std::size_t>(std::count_if(first.begin(), first.end(), [&](const RingMove& move) {
        return move.Session >= 0 && move.Session <= last;
      }));

  // Until the user has answered, the timetable is the one before the
  // change: the rings are out of their cells while the window asks.
  const PendingChangeScope pending;
  PlacementTransaction change;
  PlacementDiagnosis d;
  int answer = 0;
  bool landed = false;
  try {
    // One saved state per move, indexed like moves.
    std::vector<uint8_t> states(moves.size(), 0);
    // Explains one ring at its new anchor and places it there, so that the
    // rings explained after it meet it where it goes; true when the change
    // has become impossible.
    const auto explain = [&](std::size_t k) {
      const RingMove& move = moves[k];
      // A move with no destination only removes its ring.
      if (move.To == NotPlaced) return false;
      PlacingSession = move.Session;
      DisplacementList list;
      ClearDisplacementList(list);
      ExplainPlacement(d, move.To, list);
      if (d.Failure) return true;
      // A ring this change has just moved cannot be displaced by the next
      // one (two sessions of the change meeting in one hour, or a change
      // that would undo itself): the window says so and offers nothing to
      // put.
      for (int n = 0; n < DisplacementListUsed; ++n) {
        // The break leaves only the inner loop, so every listed ring that holds an earlier move
        // adds its own reason line.
        if (list[n] < 0) continue;
        for (std::size_t j = 0; j < k; ++j) {
          if (moves[j].To == NotPlaced || !IsInRing(list[n], moves[j].Session)) continue;
          d.Failure = d.PlacementImpossible = 1;
          AddReasonLine(d, FormatMessage(SDesplazarSesMovida, DescribeSession(model.Sessions[moves[j].Session])));
          break;
        }
      }
      if (d.Failure) return true;
      for (int n = 0; n < DisplacementListUsed; ++n) {
        if (list[n] >= 0) RemoveRing(list[n]);
      }
      PlaceKeepingState(move.Session, move.To, states[k]);
      return false;
    };
    {
      WorkingStatus status;
      // Every ring with a source cell is removed before any ring is explained, so each explanation
      // sees all moving rings gone from their old cells.
      for (std::size_t k = 0; k < moves.size(); ++k) {
        states[k] = model.Sessions[moves[k].Session].SessionFlags & (SessionFixed | SessionMarked);
        if (moves[k].From == NotPlaced) continue;
        // The change window shows the ring leaving its cell.
        AppendMove(FindRingPredecessor(moves[k].Session), -1, moves[k].From);
        RemoveRing(moves[k].Session);
      }
      ClearSearchMarks();
      // prepare runs after the removals and the mark clearing, before the first explanation.
      if (prepare) prepare();
      // The second list is examined even after a first list that ended
      // impossible, until its first pair: its reasons are shown too.
      for (std::size_t k = 0; k < firstCount; ++k) {
        if (explain(k)) break;
      }
      for (std::size_t k = firstCount; k < moves.size(); ++k) {
        if (explain(k)) break;
      }
      if (d.Failure) AddReasonLine(d, ImpossibleChangesText());
    }
    if (d.Failure || d.Warning) answer = ShowChangeView(ChangeViewMode::Reasons, &d);
    if (d.Failure || answer == ChangeViewDoNotPlace) return ChangeViewDoNotPlace;

    // The change counts as landed only when every move with a destination has its session placed.
    // complete runs only then.
    landed = std::all_of(moves.begin(), moves.end(), [&](const RingMove& move) {
      return move.To == NotPlaced || model.Sessions[move.Session].PlacedCell != NotPlaced;
    });
    if (landed && complete) complete();
  } catch (const std::bad_alloc&) {
    // A memory failure anywhere, complete included, rolls every ring back.
    landed = false;
  }
  if (!landed) {
    // Nothing half done: every ring comes back.
    change.RollBack();
    platform::UI().ShowMessage(AttentionTitle, ImpossibleChangesText(), platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
    return ChangeViewDoNotPlace;
  }
  model.DataModified = true;
  change.Commit();
  return answer;
}
