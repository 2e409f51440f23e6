// The sessions marked for a permutation and the permutation itself: up to
// nine sessions, marked cell by cell, rotated through the cells they were
// marked at, each to the cell of the next mark and the last to the first
// one's. The marks are pairs (session, CellIndex) in entries 1 to 9, kept
// packed; entry 0 stays empty; -1 is empty. The timetable grids draw each
// mark's number on its cells. The marks are shared by every solution
// window and outlive the command, until they are cleared, a rotation is
// made or a solution window is created.
#pragma once

#include <array>
#include <cstdint>

#include "engine/model/timetable_model.h"
#include "solution/rules/timetable_swaps.h"

struct PermutationMark {
  int32_t Session = -1;
  int32_t Cell = -1;
};

inline constexpr int PermutationMarkCount = 10;

extern std::array<PermutationMark, PermutationMarkCount> PermutationMarks;

// Every entry empty.
void ClearPermutationMarks();

// The number (1 to 9) of the first mark whose session is this one or in its
// ring; 0 when none is.
int PermutationMarkOf(int session);

// What a mark would hold for a cell of an entity's timetable: the session
// there, with the anchor its ring stands at (wherever in the ring the cell
// was clicked, the ring keeps its shape). On an empty cell, when the
// search texts (SessionTexts) name a subject, group, teacher or room, the
// session BuscarSesion(0) finds, with the cell its unit would land on
// (as a put places it); BuscarSesion says so when there is none. Session
// -1 when there is nothing to mark.
PermutationMark PermutationCandidate(EntityTable table, int32_t entity, int day, int slot);

// "&Marcar": a mark on the candidate's ring is removed, the marks after it
// closing up; otherwise the candidate takes the first empty entry of 1 to
// 9, and with all nine taken nothing happens. Nothing for a candidate
// without a session.
void MarcarPermutacion(const PermutationMark& candidate);

// "&Permutar": sets DataModified; with fewer than two marks nothing else.
// Otherwise every marked ring moves into the cells of the next mark (the
// last into the first's), by whichever of its hours it was marked: from
// the next one's anchor, or, when it is shorter, wherever inside those cells
// keeps it clear of the other rings moved. It is one placement by hand of
// several rings, each
// placed as soon as its diagnosis allows, the sessions in its way taken
// out. A completed rotation empties the marks; an impossible or refused one
// leaves the timetable as it was and keeps them, for another try.
SwapOutcome Permutar();
