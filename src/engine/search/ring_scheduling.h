// Placing one ring for the generation loops: the displacement search run
// under a relaxation schedule. The search is first tried at the strictest
// condition levels the run asks for and the smallest depth, and each failure
// relaxes one step (depth first, then the teacher minimum, preferences,
// contiguity, alternation and weighting), until a place is found or every
// combination has failed.
//
// Around that core:
// - a ring whose "*" teacher is still to be chosen takes the teacher of an
//   alike ring of its line that is placed, or else chooses one and places
//   the following rings of its line at once with it (the wildcard chain),
//   with a second attempt from the choices given back;
// - a ring of a flexible connection that finds no place makes the
//   connection try other arrangements (in full runs only);
// - in advanced generation the search collects complete alternatives,
//   ranks them by the timetable cost and applies the cheapest, or the one
//   the user chooses.
#pragma once

#include "engine/search/displacement_search.h"

// Places the ring of the session (or moves it, in a moving run, to a start
// cell other than `avoid`; placing runs pass -1). 1 when the ring was
// placed, 0 otherwise. A ring that found no place leaves RunState at
// RunStopped; a search stopped from inside (a stop request, or memory ran
// out) leaves the state as the stop set it. The run's parameters are read
// from the host first.
[[nodiscard]] int ScheduleRing(int session, int avoid);

// The search of one ring by advanced or normal generation, as the run's
// parameters say.
[[nodiscard]] SearchResult SearchRingPlacement(int session, int avoid);

// The relaxation schedule. Aborted when the search was stopped from inside
// (RunWalkIndex then holds SearchAbortIndex); the timetable is then as
// before.
[[nodiscard]] SearchResult SearchRingNormal(int session, int avoid);

// Advanced generation: every condition at level 0, up to 200 complete
// alternatives over the depths, ranked cheapest first, one applied. Placed
// when one was applied; NotPlaced when none was found or the user chose
// not to place; Aborted when the user stopped the run ("&Alto", or a stop
// during a search that found nothing).
[[nodiscard]] SearchResult SearchRingAdvanced(int session, int avoid);

// The failure sound and, outside a review pass, the failure moment and the
// banner naming the session. Nothing for a negative index.
void ReportRingFailure(int session);

// The user stopped the run while the ring at the session was being tried
// (the ring stays as it was, unplaced or where it stood): the banner says
// so, naming the session. No failure: no sound and no failure moment, so
// the run waits for the user and its total clock goes on.
void ReportUserStop(int session);

// Tries up to six further arrangements of the session's flexible connection
// (full runs only, never one whose arrangement the user fixed): 1 when one
// changed the ring that holds the session, which can then be scheduled
// again. The connection's sessions are rewritten from the new layout; placed
// sessions keep their records and places.
[[nodiscard]] int RetryFlexibleArrangement(int session);
