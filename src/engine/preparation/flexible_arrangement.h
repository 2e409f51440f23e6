// Other arrangements of a flexible connection's layout: each level row is
// rotated over the columns that hold no placed unit, and only arrangements
// that keep every block whole and use no teacher or room twice in a column
// count. NextFlexibleArrangement steps through them like an odometer whose
// digits are the rows 1 and on; the generator tries further arrangements when a
// ring of a flexible connection cannot be placed, the connection panel on
// request. Also the k-th permutation of n items and n factorial, with which
// the layouts enumerate member orders.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/preparation/connection_layout.h"

// The odometer's digits between calls: entry r for row r, every row a
// flexible layout can have; entry 0 is not used. A caller starts an
// enumeration by setting all to 0; it ends when NextFlexibleArrangement
// answers 0. One enumeration at a time.
extern std::array<int32_t, MaxFlexibleRows> FlexibleArrangementCounters;

// Rotates rows of the flexible connection until a new valid arrangement is
// reached, which becomes its layout, and renumbers the blocks of the summary
// row. 0 at once for a normal connection or one without a layout; else 1
// when the last rotation count was not 0 (the call after the one in which
// the first row has gone round answers 0).
int NextFlexibleArrangement(int connection);

// Rotates the row, together with the rows that hold lines of its normal
// connections in the same free columns, one free column at a time to the
// left until the arrangement is valid. Answers the number of rotations; the
// used width when no rotation within it was valid (the rows are then as
// they were) or when a row before it is linked to it; 0 when the row does
// not exist.
int ShiftFlexibleRow(int connection, int row);

// The most items PermutationByIndex orders: a flexible level holds 20 lines.
inline constexpr int MaxPermutationItems = 20;

// Writes the k-th permutation of 0..n-1 into out[0..n-1] (n from 1 to
// MaxPermutationItems; k is taken modulo n!): positions are filled from the
// last, each with the (k div p!)-th smallest value left. k = 0 gives
// n-1, .., 1, 0 and k = n! - 1 gives 0, 1, .., n-1; for n = 2, k = 0 gives
// 0, 1. Nothing is written for an n outside the range or a short out.
void PermutationByIndex(int n, uint64_t k, std::span<uint8_t> out);

// n! for n up to 20 (exact in 64 bits); 1 for n of 1 or less; the largest
// 64-bit value for n above 20.
uint64_t Factorial(int n);
