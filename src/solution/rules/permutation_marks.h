// The sessions marked for a permutation: pairs (session, CellIndex) in
// entries 1 to 9, kept packed; entry 0 stays empty; -1 is empty. The
// timetable grids draw each mark's number on its cells.
#pragma once

#include <array>
#include <cstdint>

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
