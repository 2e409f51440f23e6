/*
 * Carries out a solution window's manual edits on the model: fixing and marking sessions, taking
 * out and putting sessions and free texts, dragging between cells, and putting a reassigned
 * session back. Each edit that changes the model runs inside a PlacementTransaction, logs its
 * field changes with SetLogged or RecordBytes, sets DataModified and commits. A refused put rolls
 * back or returns before writing. State shared between calls lives in globals: PlacingSession and
 * PlacingFreeText hold what the next PonerSesion puts, PreparePut fills them from EditedSession
 * and EditedFreeText, and the file-local held keeps the last copied or cut free text.
 */
#include "solution/rules/manual_editing.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/change_view.h"
#include "engine/search/pending_change.h"
#include "engine/search/placement_checks.h"
#include "engine/search/placement_diagnosis.h"
#include "engine/search/placement_transaction.h"
#include "platform/user_interface.h"
#include "solution/rules/session_reassignment.h"
#include "solution/rules/session_texts.h"

namespace {

// Shown when no unplaced session is left to stand in for a copied session that is already placed.
const MessageKey STodasColoc("STodasColoc",
                             "Todas las sesiones id\xE9nticas a la editada\n o de la misma conexi\xF3n est\xE1n colocadas");
// Takes the free-text capacity as its %d.
const MessageKey SLimTextLib("SLimTextLib", "Se ha alcanzado el l\xEDmite de textos libres disponible (%d)");

// The free text last copied or cut, as it was then.
struct HeldText {
  int32_t Index = -1;
  bool Cut = false;
  FreeTextRecord Copy{};
};
// A single hold for the whole program. HoldFreeText replaces it and PreparePut reads it.
HeldText held;

// Session numbers are valid from 0 through LastReadableSession inclusive.
bool ValidSession(int32_t session) { return session >= 0 && session <= LastReadableSession(); }

// Sets every member's flags: `keep` bits of its own, `set` bits given.
void SetRingFlags(int32_t session, uint8_t keep, uint8_t set) {
  std::vector<SessionRecord>& sessions = Model().Sessions;
  WalkRing(session, [&](int member) {
    uint8_t& flags = sessions[member].SessionFlags;
    // For example, keep = ~(fixed | marked) with set = fixed clears marked and sets fixed, and
    // leaves every other bit as it was.
    SetLogged(flags, static_cast<uint8_t>((flags & keep) | set));
    return true;
  });
}

// Toggles `bit` on the ring of the session at the cell; `other` (the
// excluded state) goes when `bit` comes.
void ToggleRingState(EntityTable table, int32_t entity, int day, int slot, uint8_t bit, uint8_t other) {
  const int32_t session = SessionAtCell(table, entity, day, slot);
  if (session < 0) return;
  PlacementTransaction edit;
  // The cell's session decides for the whole ring. If its bit is clear, every member gets the bit
  // and loses the other state. If the bit is set, only that bit is cleared on every member.
  const bool setting = (Model().Sessions[session].SessionFlags & bit) == 0;
  if (setting) {
    SetRingFlags(session, static_cast<uint8_t>(~(bit | other)), bit);
  } else {
    SetRingFlags(session, static_cast<uint8_t>(~bit), 0);
  }
  Model().DataModified = true;
  edit.Commit();
}

// Every session of the entity's timetable: flags := (flags AND 4) OR
// (the cell's session's flags AND bit).
void SetTimetableState(EntityTable table, int32_t entity, int day, int slot, uint8_t bit) {
  const int32_t session = SessionAtCell(table, entity, day, slot);
  if (session < 0) return;
  PlacementTransaction edit;
  const uint8_t state = Model().Sessions[session].SessionFlags & bit;
  const int32_t* grid = GridOf(table, entity);
  // Cells are bounded by both the week's size and the grid's size. A ring covering several cells
  // is set once per cell, each time to the same value.
  const int cells = std::min(WeekCellCount(), GridCells);
  for (int c = 0; c < cells; ++c) {
    const int occupant = Occupant(grid, c);
    if (occupant >= 0) SetRingFlags(occupant, SessionSearchMark, state);
  }
  Model().DataModified = true;
  edit.Commit();
}

// The choice counters of the rows of the ring's "*" members, counted again.
void CountRingChoices(int32_t session) {
  WalkRing(session, [](int member) {
    // Each member is recounted. ContarProfesorElegido acts only on members whose teacher is at or
    // above ToBeChosen.
    ContarProfesorElegido(member);
    return true;
  });
}

// The lowest unplaced session alike to a copied one that is still placed:
// of its connection, or of its line without one; -1 when none.
int32_t Substitute(int32_t copied) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const SessionRecord& held = sessions[copied];
  for (int i = 0; i <= LastReadableSession(); ++i) {
    const SessionRecord& s = sessions[i];
    // Placed sessions and sessions without a line are skipped. The connection decides likeness
    // when the copied session has one, and the line decides otherwise.
    if (s.PlacedCell != NotPlaced || s.Line == NoEntry) continue;
    if (held.Connection != NoEntry ? s.Connection == held.Connection : s.Line == held.Line) return i;
  }
  return -1;
}

// Returns a reference to the ID field that matches the table, so callers can write through it.
int32_t& EntityIdOf(FreeTextRecord& text, EntityTable table) {
  switch (table) {
    case EntityTable::Teachers: return text.TeacherId;
    case EntityTable::Groups: return text.GroupId;
    case EntityTable::Rooms: break;
  }
  return text.RoomId;
}

int PutSession(int cell) {
  TimetableModel& model = Model();
  int32_t session = PlacingSession;
  // A copied session already in the timetable is swapped for an unplaced one like it, which also
  // becomes PlacingSession for later puts. If none is left, the user is told and 0 is returned
  // without placing anything.
  if (ValidSession(session) && model.Sessions[session].PlacedCell != NotPlaced) {
    session = Substitute(session);
    if (session < 0) {
      platform::UI().ShowMessage(AttentionTitle, MessageText(STodasColoc), platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::Ok);
      return 0;
    }
    PlacingSession = session;
  }
  PlacementTransaction put;
  const int answer = PlaceSessionByHand(session, cell);
  // A refused put returns before the recount, the DataModified flag and the commit.
  if (answer == PutRefused) return answer;
  CountRingChoices(session);
  model.DataModified = true;
  put.Commit();
  return answer;
}

int PutFreeText(EntityTable table, int32_t entity, int cell) {
  TimetableModel& model = Model();
  const EntityRecord* shown = EntityOf(table, entity);
  // A deleted or missing entity refuses the put before anything is touched.
  if (!shown || shown->ID == NoEntry) return PutRefused;
  // The text belongs to the timetable it is put in, and only to it: the
  // diagnosis looks at that entity's prohibitions and texts.
  FreeTextRecord& placing = PlacingFreeText;
  placing.TeacherId = placing.GroupId = placing.RoomId = NoEntry;
  EntityIdOf(placing, table) = shown->ID;

  PlacementTransaction put;
  PlacementDiagnosis diagnosis;
  DisplacementList list;
  // The diagnosis starts from an empty displacement list. It runs under a busy cursor and status
  // text, and a failure gets the impossible-placement reason added for the change window to show.
  ClearDisplacementList(list);
  {
    platform::UI().SetStatusText(MessageText(STrabajando));
    const platform::BusyCursor busy;
    ExplainPlacement(diagnosis, cell, list);
    if (diagnosis.Failure) AddReasonLine(diagnosis, ImpossiblePlacementText());
    platform::UI().SetStatusText("");
  }
  int answer = 0;
  // The change window appears only for a failure or a warning. A clean diagnosis leaves answer at
  // 0.
  if (diagnosis.Failure || diagnosis.Warning) answer = ShowChangeView(ChangeViewMode::Reasons, &diagnosis);
  if (diagnosis.Failure || answer == ChangeViewDoNotPlace) return PutRefused;  // nothing was written

  // The texts the window said would go, go.
  for (int32_t k : diagnosis.FreeTextsRemoved) {
    if (FreeTextRecord* text = model.GetFreeText(k)) {
      RecordBytes(*text);
      EmptyFreeText(*text);
    }
    model.DataModified = true;
  }
  // A text with no lines writes nothing beyond those removals.
  if (FreeTextLinesEmpty(placing)) {
    put.Commit();
    return answer;
  }
  const int slot = NuevoTextoLibre();
  // With no free slot the removals are still committed, and only then is the limit message shown.
  if (slot < 0) {
    put.Commit();
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SLimTextLib, FreeTextCapacity),
                               platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return answer;
  }
  FreeTextRecord& stored = model.FreeTexts[slot];
  RecordBytes(stored);
  // The whole held record is copied, entity IDs included, and then given the target cell.
  stored = placing;
  stored.Cell = static_cast<int16_t>(cell);
  model.DataModified = true;
  put.Commit();
  return answer;
}

}  // namespace

int32_t SessionAtCell(EntityTable table, int32_t entity, int day, int slot) {
  const int perDay = CellsPerDay();
  // -1 for a negative day or for a slot outside 0..CellsPerDay - 1. Otherwise the result is what
  // Occupant reports for that cell of the entity's grid.
  if (day < 0 || slot < 0 || slot >= perDay) return -1;
  return Occupant(GridOf(table, entity), day * perDay + slot);
}

// Toggles fixed on the cell's ring, and clears marked when fixing.
void FijarSesion(EntityTable table, int32_t entity, int day, int slot) {
  ToggleRingState(table, entity, day, slot, SessionFixed, SessionMarked);
}

// Toggles marked on the cell's ring, and clears fixed when marking.
void MarcarSesion(EntityTable table, int32_t entity, int day, int slot) {
  ToggleRingState(table, entity, day, slot, SessionMarked, SessionFixed);
}

// Gives every session of the entity's timetable the fixed state of the clicked cell's session.
void FijarTodoElemento(EntityTable table, int32_t entity, int day, int slot) {
  SetTimetableState(table, entity, day, slot, SessionFixed);
}

void MarcarTodoElemento(EntityTable table, int32_t entity, int day, int slot) {
  SetTimetableState(table, entity, day, slot, SessionMarked);
}

// Applies the same rule across the whole model: every placed session takes the clicked session's
// fixed bit and keeps its SessionSearchMark, and unplaced sessions are skipped.
void FijarTodasSesiones(EntityTable table, int32_t entity, int day, int slot) {
  TimetableModel& model = Model();
  const int32_t session = SessionAtCell(table, entity, day, slot);
  if (session < 0) return;
  PlacementTransaction edit;
  const uint8_t state = model.Sessions[session].SessionFlags & SessionFixed;
  for (int i = 0; i <= LastReadableSession(); ++i) {
    uint8_t& flags = model.Sessions[i].SessionFlags;
    if (model.Sessions[i].PlacedCell == NotPlaced) continue;
    SetLogged(flags, static_cast<uint8_t>((flags & SessionSearchMark) | state));
  }
  model.DataModified = true;
  edit.Commit();
}

int QuitarSesion(EntityTable table, int32_t entity, int day, int slot) {
  TimetableModel& model = Model();
  const int32_t session = SessionAtCell(table, entity, day, slot);
  if (session < 0) {
    // On a cell with no session, the free text found there is emptied instead. The result is -1
    // when there is no text either.
    FreeTextRecord* text = model.GetFreeText(model.BuscarTextoLibre(day, slot, table, entity));
    if (!text) return -1;
    PlacementTransaction cut;
    RecordBytes(*text);
    EmptyFreeText(*text);
    model.DataModified = true;
    cut.Commit();
    return 0;
  }
  return TakeOutSession(session);
}

int TakeOutSession(int32_t session) {
  TimetableModel& model = Model();
  if (!ValidSession(session)) return -1;
  PlacementTransaction cut;
  model.DataModified = true;
  // The given session's flags are read before the ring is removed and then written to every
  // member, so all members end with the same flags.
  const uint8_t flags = model.Sessions[session].SessionFlags;
  (void)RemoveRing(session);
  WalkRing(session, [&](int member) {
    SessionRecord& m = model.Sessions[member];
    // Each member loses its chosen room and has its choice count redone.
    SetLogged(m.ChosenRoom, NoEntry);
    // A cut session keeps its fixed or marked state.
    SetLogged(m.SessionFlags, flags);
    ContarProfesorElegido(member);
    return true;
  });
  cut.Commit();
  return 0;
}

void ContarProfesorElegido(int32_t session) {
  if (!ValidSession(session)) return;
  const SessionRecord& s = Model().Sessions[session];
  // Only a session whose teacher is at or above ToBeChosen has choices to count, and they are
  // counted by its TeacherSubject.
  if (s.Teacher < ToBeChosen) return;
  CountWildcardChoices(s.TeacherSubject);
}

void HoldFreeText(int32_t freeText, bool cut) {
  const FreeTextRecord* text = Model().GetFreeText(freeText);
  // A missing text, or one at FreeCell, clears the hold. The hold's Index then is -1, which
  // PreparePut never matches.
  if (!text || text->Cell == FreeCell) {
    held = HeldText{};
    return;
  }
  held.Index = freeText;
  held.Cut = cut;
  held.Copy = *text;
}

int BlockStartOffset(int32_t session) {
  if (!ValidSession(session)) return 0;
  const SessionRecord& s = Model().Sessions[session];
  // The number of cells from the block's start to this session. For example, connection offset 1
  // and block position 2 at 2 cells per unit give 6.
  return (s.ConnectionOffset + s.BlockPosition) * TimeUnitCells();
}

int BlockStartSlot(int32_t session, int slot) {
  const int offset = BlockStartOffset(session);
  // Moves the slot back to the block's start. A zero offset, or one that would reach before slot
  // 0, leaves the slot unchanged. For example, slot 7 with offset 6 gives 1, and slot 4 with
  // offset 6 stays 4.
  return offset > 0 && slot - offset >= 0 ? slot - offset : slot;
}

void PreparePut() {
  BeginManualChange();
  PlacingSession = EditedSession;
  EmptyFreeText(PlacingFreeText);
  const FreeTextRecord* record = Model().GetFreeText(EditedFreeText);
  // The held copy is used when the edited text is the held one and it was cut, or has since lost
  // its record or its cell. Otherwise the record's current contents are used. With no record,
  // PlacingFreeText stays empty.
  if (EditedFreeText >= 0 && EditedFreeText == held.Index &&
      (held.Cut || !record || record->Cell == FreeCell)) {
    // Cut (or gone since it was copied): the text as it was held.
    PlacingFreeText = held.Copy;
  } else if (record) {
    PlacingFreeText = *record;
  }
}

int PonerSesion(EntityTable table, int32_t entity, int day, int slot) {
  const int perDay = CellsPerDay();
  if (PlacingSession < 0 && PlacingFreeText.Cell == FreeCell) return PutNothingHeld;
  // Only a cell of the week can take anything.
  if (day < 0 || slot < 0 || slot >= perDay || day * perDay + slot >= WeekCellCount()) return PutRefused;
  const int cell = day * perDay + slot;
  // A held session takes priority over a held free text.
  if (PlacingSession >= 0) return PutSession(cell);
  return PutFreeText(table, entity, cell);
}

int DropDrag(const DragSource& source, EntityTable table, int32_t entity, int day, int slot) {
  TimetableModel& model = Model();
  const bool withSession = ValidSession(source.Session);
  const FreeTextRecord* sourceText = model.GetFreeText(source.FreeText);
  // Dropping with nothing dragged, or back on the source cell, changes nothing.
  if (!withSession && !sourceText) return PutNothingHeld;
  if (day == source.Day && slot == source.Slot) return PutNothingHeld;

  // Until the user has answered, the timetable is the one before the drag.
  const PendingChangeScope pending;
  BeginManualChange();
  int sourceDay = source.Day;
  int sourceSlot = source.Slot;
  if (withSession) {
    const SessionRecord& s = model.Sessions[source.Session];
    const int perDay = CellsPerDay();
    // For a placed session the source cell comes from its PlacedCell rather than the drag's day
    // and slot. For example, cell 27 at 12 cells a day is day 2, slot 3.
    if (s.PlacedCell >= 0 && perDay > 0) {
      sourceDay = s.PlacedCell / perDay;
      sourceSlot = s.PlacedCell % perDay;
    }
    // The change window shows the session leaving its cell.
    CombinationRecord& log = model.Combinations[WorkingCombination];
    // The move is logged only while the working combination still has room for moves.
    if (log.MoveCount >= 0 && log.MoveCount < MovesPerCombination) {
      log.Moves[log.MoveCount++] = MoveEntry{FindRingPredecessor(source.Session), -1, RingCell(s)};
    }
  }
  // Points the edited, current and placing globals at the dragged items, so that the take-out and
  // the put below act on them.
  EditedFreeText = CurrentFreeText = source.FreeText;
  EditedSession = CurrentSession = PlacingSession = source.Session;
  if (sourceText) {
    PlacingFreeText = *sourceText;
  } else {
    EmptyFreeText(PlacingFreeText);
  }

  // The take-out and the put are one edit: a refused put leaves the
  // timetable as it was, room layers included.
  PlacementTransaction move;
  const int taken = QuitarSesion(table, source.Entity, sourceDay, sourceSlot);
  // A negative result means nothing was taken out, so nothing is put either.
  if (taken < 0) return PutNothingHeld;

  // A session's target slot is shifted back to the start of its block by BlockStartSlot.
  const int answer = PonerSesion(table, entity, day, withSession ? BlockStartSlot(source.Session, slot) : slot);
  if (answer != PutRefused) {
    move.Commit();
    return answer;
  }
  // On a refusal the take-out is undone as well, and the dragged session is no longer held for
  // placing.
  move.RollBack();
  if (withSession) PlacingSession = EditedSession = -1;
  return answer;
}

int PutReassignedSession(int32_t session, const ReassignmentTexts& boxes, const ReassignmentTexts& labels,
                         EntityTable table, int32_t entity) {
  TimetableModel& model = Model();
  if (!ValidSession(session)) return PutNothingHeld;
  int cell = NotPlaced;
  // Takes the ring's cell from its first real placed member. The walk stops once a cell is found.
  WalkRing(session, [&](int member) {
    const SessionRecord& m = model.Sessions[member];
    if (IsRealSession(m) && m.PlacedCell != NotPlaced) cell = RingCell(m);
    return cell == NotPlaced;
  });
  PlacementTransaction edit;
  if (cell == NotPlaced) {
    // Nowhere to put it back: the session takes its new overrides and stays
    // where it is, out of the timetable.
    const ReassignmentOutcome outcome = ReassignSession(session, boxes, labels, ReassignmentForm::Panel);
    edit.Commit();
    return outcome == ReassignmentOutcome::Written ? 0 : PutRefused;
  }
  // What the ring is taught by now: a "No" after a first kind was written
  // still puts the ring back with that kind.
  std::vector<std::array<int32_t, 3>> overrides;
  const auto ringOverrides = [&] {
    overrides.clear();
    WalkRing(session, [&](int member) {
      const SessionRecord& m = model.Sessions[member];
      overrides.push_back({m.TeacherOverride, m.GroupOverride, m.RoomOverride});
      return true;
    });
    return overrides;
  };
  // The ring's overrides are compared before and after the reassignment. If nothing changed, the
  // take-out is rolled back and the put refused.
  const std::vector<std::array<int32_t, 3>> before = ringOverrides();
  (void)TakeOutSession(session);
  (void)ReassignSession(session, boxes, labels, ReassignmentForm::Panel);
  if (ringOverrides() == before) {
    edit.RollBack();
    return PutRefused;
  }
  // PreparePut loads the session as PlacingSession, and it is then put back at the ring's old
  // cell.
  EditedSession = session;
  PreparePut();
  const int perDay = CellsPerDay();
  const int answer = PonerSesion(table, entity, cell / perDay, cell % perDay);
  if (answer == PutRefused) {
    edit.RollBack();
    return answer;
  }
  edit.Commit();
  return answer;
}
