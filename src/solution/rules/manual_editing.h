// Editing a timetable by hand, one cell at a time: fix and mark a session
// (its whole ring), fix or mark a whole timetable or every placed session,
// take a session or a free text out of a cell, and put the held session or
// free text into a cell. Putting may disturb other sessions: it runs as a
// placement transaction that shows the user, through the change window,
// what the placement costs and places only what the user accepts; a
// refusal changes nothing. The drag-and-drop move of the timetable grids
// takes out and puts in one go, and puts back what it took when the put is
// refused.
//
// A cell is (entity table shown, entity index, day, slot), the slot being
// the half-hour cell of the day; its session is the entity's occupancy
// there (the first layer for a room). Every change goes through PlaceRing
// and RemoveRing and sets DataModified; the callers tell the windows. Each
// command is one PlacementTransaction, so that a caller that opens one
// around it (a move made of several) may still take it back whole.
#pragma once

#include <cstdint>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

struct ReassignmentTexts;

// What PonerSesion answers besides 0 (placed, nothing to confirm) and the
// change window's "&Poner" (200).
inline constexpr int PutNothingHeld = 1;
inline constexpr int PutRefused = 2;               // nothing changed
inline constexpr int PutAndGenerateDisplaced = 6;  // placed; the caller runs "PonerDesplazadas"

// The session at a cell of an entity's timetable; -1 when none.
int32_t SessionAtCell(EntityTable table, int32_t entity, int day, int slot);

// Toggle the fixed (marked) state of the ring of the session at the cell;
// a marked (fixed) ring loses its mark (fix) first.
void FijarSesion(EntityTable table, int32_t entity, int day, int slot);
void MarcarSesion(EntityTable table, int32_t entity, int day, int slot);
// Every session of the entity's timetable takes the fixed (marked) state of
// the session at the cell, and loses its mark (fix); nothing on an empty
// cell.
void FijarTodoElemento(EntityTable table, int32_t entity, int day, int slot);
void MarcarTodoElemento(EntityTable table, int32_t entity, int day, int slot);
// Every placed session of the solution takes the fixed state of the
// session at the cell.
void FijarTodasSesiones(EntityTable table, int32_t entity, int day, int slot);

// Takes the session at the cell (its whole ring) out of the timetable: its
// chosen rooms go, its fixed or marked state stays. A cell without a
// session loses its free text instead. -1 when the cell holds neither.
int QuitarSesion(EntityTable table, int32_t entity, int day, int slot);
// The same for a session given by its index, placed or not: its ring out of
// the timetable, its chosen rooms gone, its fixed or marked state kept, the
// choice counters of its "*" teachers counted again. -1 for an index that
// names no session.
int TakeOutSession(int32_t session);

// The choice counters of the session's teachers'-subject row, when its
// teacher is the "*" one, counted again from the sessions that hold a
// choice (each line once), after the session was taken out (the choice
// given back) or placed (the choice taken): one recount serves both, so
// the counters never drift and never wrap.
void ContarProfesorElegido(int32_t session);

// A free text copied (cut) from a cell: its content is kept, so that a put
// places it even though the cut emptied its record.
void HoldFreeText(int32_t freeText, bool cut);

// The half-hour cells between the start of the held session's block (its
// connection's) and the held unit: (ConnectionOffset + BlockPosition) time
// units; 0 without a session. The slot at which the block starts so that
// the unit lands on `slot`: that much earlier, unless it would leave the
// day.
int BlockStartOffset(int32_t session);
int BlockStartSlot(int32_t session, int slot);

// The preparation of a put: the current timetable's cost for the change
// window, the working move log emptied, the held session (EditedSession)
// and free text (EditedFreeText) made the ones being placed.
void PreparePut();

// Puts the held session (PlacingSession) or, without one, the held free
// text (PlacingFreeText) at the cell of the timetable shown. A copied
// session that is still placed is replaced by the lowest unplaced session
// of its connection (of its line without one). A free text belongs to the
// shown entity only, and is dropped when its lines are empty. Answers
// PutNothingHeld; PutRefused when nothing changed (impossible, or refused
// in the change window); PutAndGenerateDisplaced; otherwise 0 or 200, also
// 0 after the message that every such session is placed already.
int PonerSesion(EntityTable table, int32_t entity, int day, int slot);

// Where a drag started: the cell and what it held (-1 none).
struct DragSource {
  int Day = -1;
  int Slot = -1;
  int32_t Entity = -1;
  int32_t Session = -1;
  int32_t FreeText = -1;
};

// The drop of a drag on a cell of the timetable shown: the dragged session
// (or, without one, free text) taken out of its cell and put at the drop
// cell, the unit dragged landing where it is dropped. PutNothingHeld when
// the drag held nothing or ends on its own cell. When the put is refused
// (PutRefused) the timetable is put back exactly as it was: cells, room
// layers, chosen rooms, flags, free text, counters and DataModified. While
// the change window asks, the drag is a pending change: a state saved then
// holds the timetable before it (engine/search/pending_change.h).
int DropDrag(const DragSource& source, EntityTable table, int32_t entity, int day, int slot);

// The session panel's put of a session whose reassignment boxes changed:
// its ring taken out, reassigned from the boxes (ReassignSession, panel
// form) and put back where it was, through the change window, all of it
// one transaction. A refusal in the change window, or a reassignment that
// changes no override (a "No" to its first question included), leaves the
// timetable and the overrides byte for byte as they were (PutRefused). A
// session that is not placed only takes its new overrides and stays out of
// the timetable (0 when they changed, else PutRefused). Otherwise what
// PonerSesion answers; PutAndGenerateDisplaced asks the caller to start
// "PonerDesplazadas". `table` and `entity` are those of the timetable shown.
int PutReassignedSession(int32_t session, const ReassignmentTexts& boxes, const ReassignmentTexts& labels,
                         EntityTable table, int32_t entity);
