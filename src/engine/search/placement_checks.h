// Placement checks: what stands in the way of one session (or free text) at
// one position, without changing any occupancy.
//
// - CollectPlacementBlockers lists the rings a session at a cell would have
//   to displace and reports why it would fit badly there; for a session
//   whose room is chosen among alternatives it chooses the room, asking the
//   user through the room-choice dialog (room_chooser.h).
// - ListAlternativeRooms lists the rooms such a session could take there.
// - CheckCellPermission and CheckFreeTextCellPermission tell whether the
//   cells are prohibited, unwanted or miss a preference rule.
// - ClearCombinations empties the table of proposed combinations.
//
// Cells are anchor cells: the cell at which the session's whole ring is
// placed (PlaceRing's start; RingCell of a placed member). A member's run
// starts at anchor + ConnectionOffset time units.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/model_records.h"

// --- The rings a placement would displace ----------------------------------

// Ring heads, -1 = empty. Callers reserve 40 entries and clear them; 20 are
// used, and a ring counts as listed when a member of it is among the first
// 10.
inline constexpr int DisplacementListCapacity = 40;
inline constexpr int DisplacementListUsed = 20;
inline constexpr int DisplacementListWatched = 10;
using DisplacementList = std::array<int32_t, DisplacementListCapacity>;

// Every entry -1.
void ClearDisplacementList(DisplacementList& list);

// The entries before the first -1 among the 20 used.
int DisplacedRingCount(const DisplacementList& list);

// Stores the head of the session's ring (FindRingHead) in the first empty
// entry of the 20 used: 1 when stored; 0 when a member of the ring is
// already among the first 10 entries or the 20 are taken.
int AddDisplacedRing(DisplacementList& list, int session);

// --- Why a session would fit badly ------------------------------------------

// Reason bits of a PlacementReport (report / 256).
inline constexpr int SameSubjectOnDayReason = 1;   // the group already has the subject that day
inline constexpr int DoesNotFitReason = 2;         // past the day, on a later day, or no room obtained
inline constexpr int BlockedReason = 4;            // a fixed or search-marked session is in the way: impossible
inline constexpr int TeacherDayMaximumReason = 8;  // the teacher would exceed MAXHDIA that day
inline constexpr int BreakReason = 16;             // the session would straddle a break
inline constexpr int TeacherBuildingReason = 32;   // the teacher changes building
inline constexpr int GroupBuildingReason = 64;     // the group changes building
inline constexpr int NoTeacherReason = 128;        // no "*" teacher could be chosen: impossible

// The room-choice answer of the placement operation in progress: -1 not
// asked, 0 a room was picked from the list, 1 any available room. The
// placement diagnosis and the swap commands set it to -1 before each
// operation; while it is 1 no dialog is shown and the first candidate room
// is taken.
extern int32_t AnyRoomAnswer;

// The rings that stand in the way of the session at the anchor cell, and the
// reasons it would fit badly: reason bits x 256 + the number of rings in the
// list (a PlacementReport). Adds ring heads to the list; may choose the "*"
// teachers of the ring (ChooseWildcardTeachers) and ChosenRoom of ring
// members, show the room-choice dialog and update AnyRoomAnswer; places and
// removes nothing. An impossible placement (BlockedReason, NoTeacherReason)
// reports a count of 0 even when rings were listed before it was found. A
// fixed or search-marked session is never listed; a grid the checks cannot
// read because an override hides it makes the placement impossible.
[[nodiscard]] int CollectPlacementBlockers(int session, int anchor, DisplacementList& list);

// --- Sessions by subject line ---------------------------------------------------

// The sessions of every subject line in index order, so that the lookups by
// line that the feasibility test makes at every candidate cell need not read
// the whole session table. A search puts it in use when it starts (no
// session changes its line while a search runs) and drops it when it ends;
// the first lookup in use builds it, unless it was built under the memos
// still in force (MemoScope, session_rings.h). Out of use, the lookups read
// the table.
class LineSessionIndex {
 public:
  void Use();
  void Drop() { inUse_ = false; }
  bool InUse() const { return inUse_; }
  // The sessions of the line in index order; empty for a line without any.
  // Builds the index from the session table when it is not built yet.
  std::span<const int32_t> Of(int32_t line);

 private:
  void Build();

  std::vector<int32_t> start_;     // by line, and one more: where its sessions begin in sessions_
  std::vector<int32_t> sessions_;  // grouped by line
  bool inUse_ = false;
  bool built_ = false;
  uint64_t builtFor_ = 0;  // the memos in force when it was built (session_rings.h)
};

// The index of the running search.
LineSessionIndex& SearchLineSessions();

// The room chosen by the first placed session of the line, in index order,
// whose chosen room is in use; NoEntry when there is none.
int32_t FirstPlacedSiblingRoom(int32_t line);

// --- Alternative rooms ------------------------------------------------------

inline constexpr int CandidateRoomCapacity = 400;
using CandidateRoomList = std::array<int32_t, CandidateRoomCapacity>;

// The rooms in which the session, whose room is to be chosen, could be
// taught over the cells start .. start + length - 1: first the room a placed
// sibling of its line has chosen, then every room in use whose abbreviation
// matches one of the line's patterns AULA0..AULA4 (once per matching
// pattern). Then dropped (set to -1): repeats of the first room, rooms
// another member of the ring holds, and rooms full at some cell. Every
// entry is a room index or -1. Returns the number of entries appended before
// the drops; 0, with every entry -1, for a session whose room is not to be
// chosen.
int ListAlternativeRooms(int session, int start, int length, CandidateRoomList& candidates);

// --- Prohibited and unwanted cells ------------------------------------------

// 1 when every cell of the session's run from the anchor is allowed for its
// group, teacher, room and subject line; otherwise the first obstacle, all
// cells tested for prohibitions first, then for missed preference rules,
// then for unwanted cells (group, teacher, room, line within a cell):
//   prohibited: group -1, teacher -2, room -3, subject line -7;
//   preference rules missed: group -10, teacher -11, room -12, line -13;
//   unwanted ("p"): group -4, teacher -5, room -6, subject line -8.
// 1 for a session without a subject line.
int CheckCellPermission(const SessionRecord& session, int anchor);

// The same for the free text being placed (PlacingFreeText) at one cell:
// prohibited for its group -1, teacher -2, room -3; unwanted -4, -5, -6.
int CheckFreeTextCellPermission(int cell);

// --- Combinations -----------------------------------------------------------

// Mode 1 empties the working slot (200) only, any other mode slots 0 to
// 200; both set CombinationCount to 0.
void ClearCombinations(int mode);

// --- Rules shared with the generator's feasibility test ---------------------

// A session that may not be moved to make room: fixed, or placed by the
// running search.
bool IsBlockingSession(int session);

// Whether a run of `length` cells from `position` in its day straddles a
// break. The breaks are the cuts in use (filled from the left; any other
// pattern has no breaks); a run longer than every band of the day may
// straddle them.
bool RunCrossesBreak(int position, int length);

// The band of the day that holds the position: first <= cell < end, between
// the cuts in use.
void BreakBandAround(int position, int& first, int& end);

// The building of the ring that holds the session, for the teacher: that of
// the last real member whose Teacher is the teacher and that has a building;
// '\0' when none.
char RingBuildingOfTeacher(int session, int32_t teacher);

// Which session to displace from a room cell so that a layer below the
// room's capacity becomes free: RoomLayerFree when one is free already;
// RoomLayerBlocked when no layer is free of fixed or search-marked sessions
// (a capacity of 0 included); otherwise the occupant of the layer whose ring
// has the fewest members, placeholders counted (the lowest layer on ties;
// rings of 10 or more members count as 10), never a fixed or search-marked
// one.
inline constexpr int RoomLayerFree = -1;
inline constexpr int RoomLayerBlocked = -2;
int ChooseRoomLayerToFree(const int32_t* roomOccupancy, int capacity, int cell);
