// Placement diagnosis: before a manual edit places a session (with its
// ring) or a free text at a cell, ExplainPlacement tells what the placement
// would mean: why it is impossible or what its drawbacks are (reason lines
// for the change window), what stands in the way of each member of the ring
// and why, the rings that would have to be moved away, and the moves of the
// change, appended to the working slot of Combinations from which the change
// window draws its mini timetables. It places and removes nothing; through
// CollectPlacementBlockers it may choose the "*" teachers and the rooms of
// the ring being placed, as the placement will use them.
//
// A placement by hand runs it between its preparation and the change
// window (PlaceSessionByHand does the session half of that placement).
// Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"
#include "engine/search/placement_checks.h"

// The reason list holds at most this many lines of at most this many
// characters; longer lines are cut, later lines dropped.
inline constexpr int ReasonLineCapacity = 100;
inline constexpr int ReasonLineLength = 99;

// The session field of a move that stands for a free text the change
// deletes: SessionCapacity, never a session index.
inline constexpr int32_t FreeTextRemovalMove = SessionCapacity;

// The old cell of a displaced ring none of whose members is placed.
inline constexpr int32_t NoPlacedMemberCell = 1000;

// A session that stands in the way of a member of the ring being placed.
struct SessionInTheWay {
  int32_t Session = -1;               // the occupant of the grid cell
  EntityTable Where = EntityTable::Groups;  // whose timetable it holds at the member's cells
  bool Blocking = false;              // fixed (or search-marked): it cannot be moved

  bool operator==(const SessionInTheWay&) const = default;
};

// One member of the ring being placed, as it was examined.
struct MemberDiagnosis {
  int32_t Session = -1;
  // CollectPlacementBlockers' answer: reason bits x 256 + the rings listed
  // so far; 0 for a placeholder.
  int Report = 0;
  // CheckCellPermission's answer (1 allowed, else the negative code); 1
  // when the examination stopped before it.
  int Permission = 1;
  bool AlternationUnmet = false;
  // What is in the way at the member's cells, cell by cell (group, teacher,
  // room within a cell), each ring once.
  std::vector<SessionInTheWay> InTheWay;

  int Reasons() const { return Report / 256; }
};

// A ring that would have to be moved away.
struct DisplacedRing {
  int32_t Head = -1;         // as the displacement list holds it
  int32_t MoveSession = -1;  // the session its move names (FindRingPredecessor of its lowest index)
  int32_t OldCell = NoPlacedMemberCell;  // the lowest PlacedCell of its members
  std::vector<int32_t> Members;  // the members listed in the reasons, in ring order
};

// What ExplainPlacement found. The failure and warning flags are the
// caller's: cleared by it (Clear, or by hand between calls that
// accumulate) and only ever set here. Reason lines, members, displaced rings
// and removed free texts accumulate over the calls of one operation.
struct PlacementDiagnosis {
  int Failure = 0;  // the placement is impossible
  int Warning = 0;  // possible, with reasons to show, rings to displace or free texts to delete
  int PlacementImpossible = 0;  // the failure flag as the last call left it
  std::vector<std::string> ReasonLines;
  std::vector<MemberDiagnosis> Members;
  std::vector<DisplacedRing> Displaced;
  // The free-text case: CheckFreeTextCellPermission's answer and the slots
  // of the free texts the placement deletes.
  int FreeTextPermission = 1;
  std::vector<int32_t> FreeTextsRemoved;

  void Clear() { *this = PlacementDiagnosis{}; }
};

// Appends a reason line, cut to ReasonLineLength characters; a line past
// ReasonLineCapacity is dropped.
void AddReasonLine(PlacementDiagnosis& diagnosis, std::string_view text);

// Explains placing PlacingSession's ring (or, when PlacingSession is -1,
// PlacingFreeText) at the target anchor cell. Fills the displacement list
// (owned by the caller, cleared by it) in the session case and uses it as
// given in the free-text case; appends the moves to the working slot of
// Combinations: the session's, each deleted free text's
// (FreeTextRemovalMove, -1, its cell) and each displaced ring's (its move
// session, -1, its old cell). Sets AnyRoomAnswer to -1 in the session case.
// An impossible placement stops at the first member found impossible, with
// no warnings and no displacement. The caller runs ComputeTimetableCost
// and ClearCombinations(1) before, clears the search marks and takes a
// ring that is moved out of the timetable first.
void ExplainPlacement(PlacementDiagnosis& diagnosis, int target, DisplacementList& list);

// "¡¡¡Imposible colocar la sesión!!!", the line a placement transaction adds
// when the diagnosis finds the placement impossible, and the swap commands'
// "¡¡¡Imposible efectuar cambios!!!.".
std::string ImpossiblePlacementText();
std::string ImpossibleChangesText();

// A cell as the reasons and the change window show it: the day's name and
// the hour, "LUNES(1.0)", "LUNES(1.5)" for the second half of the first
// hour; empty for a cell outside the week.
std::string CellTimeText(int cell);

// The start of a manual change: the cost of the current timetable into
// CostStatistics, which the change window compares with, and the working
// slot of Combinations emptied.
void BeginManualChange();

// The session half of a placement by hand in the solution windows: places
// the ring of the session at the anchor cell after the user has seen what
// it means. Takes the ring's chosen rooms back (the diagnosis chooses them
// again), clears the search marks, explains the placement, and when there
// is anything to show asks through the change window (ShowChangeView in
// mode 1). It runs as one PlacementTransaction: impossible, refused or
// closed, everything the diagnosis chose and DataModified are put back as
// they were, and the answer is 2. Otherwise the listed rings are taken out
// with RemoveRing and the ring placed with PlaceRing, and the answer is 0
// (nothing to confirm), the window's "&Poner" answer (200), or 6 for
// "Poner desplazadas (&Generar)", after which the caller starts a
// "PonerDesplazadas" run. Should the ring not land after all, everything
// is put back, the user is told, and the answer is 2. The caller runs
// BeginManualChange before (and may log moves of its own in the working
// slot after it) and takes a ring that is moved out of the timetable first.
// The diagnosis, when given, receives what was found.
[[nodiscard]] int PlaceSessionByHand(int session, int cell, PlacementDiagnosis* diagnosis = nullptr);

// Clears the transient search mark of every session, logged: the
// diagnosis reads it as "cannot be moved".
void ClearSearchMarks();

// One ring that an edit of several rings moves: the session that stands
// for it (any member), the anchor cell its ring stands at (NotPlaced when
// it is not placed: then it is not taken out) and the anchor it goes to
// (NotPlaced: it stays out, neither explained nor placed).
struct RingMove {
  int32_t Session = -1;
  int32_t From = NotPlaced;
  int32_t To = NotPlaced;
};

// The several-ring counterpart of PlaceSessionByHand, for the swaps and
// the rotation of marked sessions: one PlacementTransaction in which every
// placed ring of both lists is taken out (keeping its fixed or marked
// state; its move out of its cell is logged in the working slot for the
// change window; a state saved from the window is the timetable before the
// change: PendingChangeScope), the search marks are cleared and `prepare`
// runs (a teacher swap gives the rings their new teachers there); then
// each ring is explained at its new anchor in list order and placed there,
// the rings its diagnosis listed taken out, so that each ring after it
// meets it where it goes: a ring of the change in the way of a later one
// (two of its sessions meeting in one hour, or a rotation that would undo
// itself) makes the change impossible, and the reasons name it. The first
// list is examined until a pair makes the change impossible, the second
// until the first pair examined while it is, so that the change window
// lists the reasons of every pair examined, and "¡¡¡Imposible efectuar
// cambios!!!." ends them when it is impossible. The window is asked (mode
// 1) when anything is to be shown. Impossible, refused, or with a ring that
// did not land after all (the user is told), everything is put back byte
// for byte and the answer is 2; otherwise `complete` runs inside the
// transaction, DataModified is set and the answer is 0 (nothing to
// confirm), 200 ("&Poner") or 6 ("Poner desplazadas (&Generar)", after
// which the caller starts a "PonerDesplazadas" run). The caller runs
// BeginManualChange before.
[[nodiscard]] int PlaceRingsByHand(std::span<const RingMove> first, std::span<const RingMove> second,
                                   const std::function<void()>& prepare = {},
                                   const std::function<void()>& complete = {});
