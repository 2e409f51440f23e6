// The cost of a timetable, and the combinations of moves that advanced
// generation records.
//
// One measure serves every comparison: the statistics of the current
// timetable (CostStatistics, which the change window shows beside each
// combination), the value of every combination the search records, and the
// ranking of the combinations. Criteria, in hours (half-hour cells halved,
// per entity or per session):
//   0 gaps of the teachers', groups' and rooms' days;
//   1 hours on unwanted cells ("p", "x" or "z") and
//   2 hours on prohibited cells ("x" or "z"), of the teachers, groups and
//     rooms, and of each placed session on its own line's grid;
//   3 unmet preference items of the teachers;
//   4 teachers failing the daily minimum (only with TeacherMinimumOn);
//   5 sessions failing the weighting test (only with PONDER);
//   6 the alternation shortfall (only with ALTER).
// TeacherGaps keeps the teachers' part of criterion 0 apart.
// The value weighs them with the run's GenerationWeights, and 100 for an
// unmet preference item and 1000 for a teacher below the minimum.
#pragma once

#include "engine/model/model_records.h"
#include "engine/search/displacement_search.h"

// Measures the current timetable into the record's Criteria and TotalValue.
void ComputeTimetableCost(CombinationRecord& record);

// Measures the current timetable into CostStatistics (slot 201), with no
// moves.
void ComputeTimetableCost();

// Records the timetable as the search has just left it, with the moves of
// the search tree, in the next free slot of Combinations and tells the run
// host the new count. Nothing is recorded when 200 are recorded already,
// when an equal combination (the same moves in the same order) is recorded,
// or when the tree holds more moves than a combination does.
void RecordCombination(const SearchNode* node);

// Appends the moves of the node and of the nodes below it, depth first, to
// the working slot (200): the ring placed, then the rings it displaced, each
// with its new and old cell. 0 when the slot is full before the last move
// (it then holds the first MovesPerCombination moves), else 1.
[[nodiscard]] int LogNodeMoves(const SearchNode* node);

// The ShellSort callbacks over Combinations: -1 when slot j is worth more
// than slot i, 1 when less, 0 when equal; the swap exchanges two slots whole.
int CompareCombinationValues(int i, int j);
void SwapCombinations(int i, int j);
