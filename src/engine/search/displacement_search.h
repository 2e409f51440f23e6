// The displacement search: the generator's placement algorithm.
//
// Given a ring, the search walks candidate start cells in a fixed order of
// preference (ListCandidateCells), tests each with the feasibility test and
// either places the ring at once (nothing in the way) or places it by
// displacing the rings in the way (at most 9, none fixed or placed by this
// search), which must then find new places themselves, other than the ones
// they left, one depth lower. The recursion is held as a tree of
// SearchNodes. Every change the search makes to the timetable goes through
// an undo log (session_rings.h), so a failed branch is taken back exactly:
// after a search that did not place its ring, every session record and
// every occupancy cell is as it was before, room layers in their order
// included.
//
// In advanced generation the search does not stop at the first success at
// the top depth: it records every complete alternative as a combination
// (timetable_cost.h), takes it back and goes on, until 200 are recorded.
//
// Each call works at fixed condition levels and a fixed depth; the ring
// scheduling calls it again with relaxed levels and growing depths. Before
// each candidate every level reads CurrentRun().State, which the run host
// may change when the feasibility test polls it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/model/model_records.h"

inline constexpr int SearchNodeEntries = 10;
// What a node counts in CurrentRun().SearchMemoryUsed.
inline constexpr int SearchNodeBytes = 200;

struct SearchNode;

struct SearchEntry {
  int32_t Ring = -1;  // head of a ring (FindRingHead); -1 = empty entry
  // The cell the ring stood at before the search took it out (-1 when it
  // was not placed); in the root entry, the cell the ring must not take.
  int32_t OldCell = -1;
  int32_t NewCell = -1;           // where the search placed the ring; -1 = not placed by it
  SearchNode* Child = nullptr;    // the rings this entry's placement displaced
  SearchNode* Parent = nullptr;   // the node whose entry displaced this node's rings
};

// The root holds the ring to place in entry 0; a child holds the displaced
// rings in its first entries. Unused entries are empty.
struct SearchNode {
  std::array<SearchEntry, SearchNodeEntries> Entries;
};

// A node with every entry empty; none (nullptr) when memory runs out. Counts
// SearchNodeBytes in SearchMemoryUsed.
SearchNode* NewSearchNode();

// Frees the node and every node below it.
void FreeSearchNode(SearchNode* node);

// Bounds the nodes held at once; past the bound NewSearchNode fails as when
// memory runs out. A negative count lifts the bound (the default).
void LimitSearchNodes(int count);

enum class SearchResult {
  Placed,     // every ring of the node found a place; the tree stays with its placements
  NotPlaced,  // the candidates ran out; the timetable is as before
  Aborted,    // a stop or skip request, or memory ran out; the timetable is as before
};

// Places the rings of the node at the levels, displacing down to `depth`
// levels below. The outermost call (the one made on the root) owns the undo
// log: when it does not answer Placed it has put the timetable back as it
// found it. In advanced generation the outermost call never answers Placed;
// CombinationCount tells what it found.
//
// A stop requested before or during the search marks RunWalkIndex with
// SearchAbortIndex. When a child node cannot be had, "EN RECURRE 2" goes to
// the run host, RunState becomes RunSkipSession and RunWalkIndex
// SearchAbortIndex. The caller owns the root and frees it after the call;
// placed rings keep the search mark until the caller clears it.
[[nodiscard]] SearchResult SearchDisplacements(SearchNode* node, int depth, int weightingLevel, int alternationLevel,
                                 int contiguityLevel, int preferenceLevel);

// Whether the session belongs to the ring of an entry of the node or of any
// node below it.
bool FindRingOnSearchPath(const SearchNode* node, int session);

// The start cells to try for the ring of a session, in order: one list
// entry per cell of the week at most, -1 after the last. Answers the
// number of candidates (0 for a session that is not real).
using CandidateCellList = std::array<int32_t, GridCells + 1>;
int ListCandidateCells(int session, CandidateCellList& list);
// The cells ListCandidateCells would list, less `excluded`, as bits: bit p
// of day d for cell d x CellsPerDay() + p; their number; and how many
// random numbers the listing draws (SkipRandom then stands in for it, for a
// caller that needs the cells only as a set). Draws none itself. The cells
// depend on nothing placing changes: within memos (session_rings.h) they
// are worked out once per session.
using CandidateDayBits = std::array<uint64_t, 7>;
struct CandidateOffer {
  CandidateDayBits days{};
  int count = 0;
  int draws = 0;
};
CandidateOffer OfferCandidateCells(int session, int excluded);

// The day on which the session's teacher (override, own, chosen) teaches
// least, scanning from a random day; day 0 without a teacher.
int FindLeastLoadedDay(const SessionRecord& session);
