// Condition checks: whether one session unit placed at one cell meets a
// soft condition of the timetable at a level. Level 0 switches a check off;
// higher levels are stricter. The generator's feasibility test calls them
// for every member of a ring at every candidate cell, at the levels of its
// current relaxation step; the move loop of unmet conditions calls them on
// placed sessions (at their ring's cell, RingCell) at the start levels; the
// cost of a timetable calls the weighting and teacher-minimum checks. They
// allocate nothing per call.
//
// The cell is the ring's cell; a member's run starts at cell +
// ConnectionOffset time units (BlockPosition is not added) and has Length
// cells when Length exceeds a time unit, else the time units left in its
// block. The session's group, teacher and room are its effective ones
// (override, own, chosen).
//
// The alternation condition is AlternationLevel (session_rings.h).
#pragma once

#include "engine/model/model_records.h"

// The strict contiguity level of the move loop ("d"): no gap at all.
inline constexpr int StrictContiguityLevel = 100;

// Prohibited cells, unwanted cells and preference rules: 0 fails, 1 passes,
// 2 passes on a run that covers a cell requiring a session ("o").
// With prohibitions off or in advanced generation only absolute
// prohibitions ("z") and the rules at that strength count. Otherwise, at
// level 0 prohibited cells ("x", "z") and the rules that forbid fail; at a
// higher level unwanted cells ("p") and the rules that ask to avoid fail
// too.
int CheckPreferences(const SessionRecord& session, int cell, int level);

// The gaps of the teacher's day: 0 fails, 1 passes. At levels 1 and 2 the
// session must not add gaps to its teacher's timetable beyond what the
// class time still to be given can fill (level 2: fewer gaps than before
// are also accepted; level 1: as many), nor be the teacher's only session
// in a band of a day the teacher already teaches on. At
// StrictContiguityLevel any gap fails. A session of odd length in half
// hours must complete an hour next to another session of its group.
int CheckContiguity(const SessionRecord& session, int cell, int level);

// The teacher's minimum hours a day: 0 fails, 1 passes. The teacher is
// `teacher` when it is 0 or more and not NoEntry, else the session's. With
// a session and a cell: whether the session there still lets every working
// day of the teacher reach MINHDIA without passing MAXHDIA. Without a
// session and with cell -1: whether the teacher's whole timetable does.
// Only the first unit of a block is tested; any other passes. Class time
// and short days of each teacher are computed once per run.
int CheckTeacherMinimum(int teacher, const SessionRecord* session, int cell, int level);

// Forgets the class time and short days of every teacher; every run starts
// with this, and so must anyone who changes the data between two checks.
void ResetTeacherMinimumCaches();

// The weighting of heavy subjects in the group's day: 0 fails, 1 passes.
// The day's weight (POND of its sessions per cell) must stay within what the
// group's weight level allows over its free cells, and the session must
// follow the placement rule of heavy subjects ('P' start of the day, 'F'
// end, 'A' alternating heavy and light subjects, '?' free). Groups of
// weight level 2 pass.
int CheckWeighting(const SessionRecord& session, int cell, int level);
