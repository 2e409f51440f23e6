// The generator's feasibility test: whether a ring may go to a start cell at
// the search's current condition levels, and which rings would have to make
// room for it.
//
// TestRingAtCell applies, member by member from the ring's head, the
// alternation test, the hard rules of FindCellConflicts and the four
// condition checks. FindCellConflicts finds what stands in one member's
// way: an alike ring already in the cell, the end of the day, a break inside
// the session, the teacher's building, the same subject twice on a day for
// the group, occupied group, teacher and room cells, the teacher's daily
// maximum; it chooses the room of a member whose room is chosen among
// alternatives, and notes an incident when a "*" teacher could not be
// chosen. The rings in the way are listed in the DisplacementList, which the
// displacement search then empties by moving them.
//
// Cells are ring cells: the start cell PlaceRing takes (RingCell of a placed
// member). A member's run starts at cell + (ConnectionOffset +
// BlockPosition) time units and has its Length when that exceeds a time
// unit, else the time units left in its block.
//
// The test changes the timetable only through choices: ChosenRoom of ring
// members (all set back to NoEntry when the test fails, except in advanced
// generation), written through SetLogged so that a search can take them
// back. It lets the run host poll at every call and allocates nothing once
// the run arrays have their size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/search/placement_checks.h"

// Answers of FindCellConflicts beyond a count of rings to displace.
inline constexpr int AlikeRingInCell = 31;            // placing here would change nothing
inline constexpr int DoesNotFitInDay = 32;            // past the day, on a later day, or across a break
inline constexpr int BlockedByFixedRing = 33;         // a fixed or search-placed ring is in the way
inline constexpr int TeacherDayMaximumExceeded = 34;  // even after displacing
inline constexpr int NoRoomAvailable = 35;            // no room among the alternatives
inline constexpr int NoWildcardTeacher = 36;          // the "*" teacher was not chosen (an incident was noted)

// TestRingAtCell's answer when the ring cannot go to the cell.
inline constexpr int RingRefused = 11;

// RingRefused, or the number of rings listed that would have to move (0..9).
// The teacher-minimum level is CurrentRun().TeacherMinimumLevel.
[[nodiscard]] int TestRingAtCell(int ring, int cell, int weightingLevel, int alternationLevel, int contiguityLevel,
                   int preferenceLevel, DisplacementList& list);

// Whether TestRingAtCell would answer 0: the ring fits at the cell with
// nothing to displace. Asked where nothing else of the answer is read (the
// last level of the displacement search), it may stop at the first ring in
// the way, and so answers much faster; its effects on the timetable and the
// run host are those of TestRingAtCell.
[[nodiscard]] bool RingFitsWithoutDisplacing(int ring, int cell, int weightingLevel, int alternationLevel,
                                             int contiguityLevel, int preferenceLevel, DisplacementList& list);

// RingFitsWithoutDisplacing for one ring at cell after cell, as the last
// level of the search asks it: what does not depend on the cell (the
// members, their entities and occupied cells, the answers kept) is worked
// out once. Valid while the timetable stays as it was when it was made (a
// cell that fits ends the level, or is taken back before the next one).
class LastLevelTest {
 public:
  LastLevelTest(int ring, int weightingLevel, int alternationLevel, int contiguityLevel, int preferenceLevel);
  ~LastLevelTest();
  LastLevelTest(const LastLevelTest&) = delete;
  LastLevelTest& operator=(const LastLevelTest&) = delete;

  [[nodiscard]] bool Fits(int cell, DisplacementList& list);

  // Whether the hard rules refuse the ring at every cell of `cells` (bit p
  // of day d for cell d x CellsPerDay() + p), as Fits would find cell by
  // cell: read from the occupied cells, most of them at once. False when
  // some cell is not refused or lies outside the week, or when the ring has
  // choices to make or no memos are in force. Fits would have polled the
  // run host for each of those cells, and changed nothing else: the caller
  // polls for them.
  [[nodiscard]] bool RefusesEvery(const std::array<uint64_t, 7>& cells);

  struct Member;

 private:
  bool MemberFree(Member& member, int cell) const;
  // The verdict of the hard rules at the cell, kept for the ring.
  bool CellFree(int cell, DisplacementList& list);

  int ring_;
  int weighting_, alternation_, contiguity_, preference_;
  const std::vector<int32_t>* indices_;
  // Nothing to choose, note or keep: the plain test applies.
  bool plain_ = false;
  // The members' occupied cells are kept up to date (within memos).
  bool tracked_ = false;
  int cellsPerDay_ = 0;
  int weekCells_ = 0;
  // The answers kept for the ring, looked up at the first cell asked.
  bool verdictsAsked_ = false;
  uint8_t* verdicts_ = nullptr;
  std::vector<Member> members_;
};

// For one member of a ring placed at the cell: the number of rings now in
// the list when the member fits, else one of the answers above.
[[nodiscard]] int FindCellConflicts(int member, int cell, DisplacementList& list, int preferenceLevel);
