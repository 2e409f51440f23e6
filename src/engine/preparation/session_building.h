// Preparing a data set for generation: the subject lines ordered by
// difficulty and the session table built from them.
//
// A generation places sessions from the last index downwards, so the order
// of the table decides which lines are tried first. OrderLinesByDifficulty
// resolves the keys, allocates the arrays a run reads, runs the data checks
// (data_checks.h) and sorts the lines easiest first; BuildSessions then
// writes one SessionRecord per time unit in that order, links the units of
// a block, and the blocks of a connection column group, into rings, and
// leaves every session unplaced. The hardest lines end at the highest
// indices and are placed first.
//
// A session table is always prepared by ClearSolution, OrderLinesByDifficulty
// and BuildSessions in this order; PrepareSessionTable does it with the flag
// sequence of each of its four callers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/model_records.h"

// One line of the difficulty order.
struct LineOrderEntry {
  int32_t Line;
  int32_t UsableCells;  // usable half-hour cells of the line's merged mask
  float Difficulty;
};
static_assert(sizeof(LineOrderEntry) == 12);

// The lines in difficulty order: made by OrderLinesByDifficulty, consumed and
// emptied by BuildSessions.
extern std::vector<LineOrderEntry> LineOrder;

// Scratch of the placement test, one per room.
struct RoomTestEntry {
  int32_t ClaimedBy;   // teacher teaching in the room in the ring under test; NoEntry = free
  int32_t SpareSeats;  // NoEntry when not known, 30000 when not a candidate
  int32_t UsedCells;   // 30000 when not counted
};
static_assert(sizeof(RoomTestEntry) == 12);

// The arrays a run reads, allocated and zeroed by every
// OrderLinesByDifficulty and kept until the next one (or freed when the data
// checks fail). Class hours are half-hour cells.
extern std::vector<RoomTestEntry> RoomTestScratch;  // RoomCount + 5
extern std::vector<int32_t> TeacherTestScratch;     // TeacherCount
extern std::vector<int32_t> TeacherClassHours;      // TeacherCount
extern std::vector<int32_t> GroupClassHours;        // GroupCount
extern std::vector<int32_t> RoomClassHours;         // RoomCount
extern std::vector<uint8_t> GroupWeightLevels;      // GroupCount

// Per-preparation difficulty terms, filled by the data checks: of a group,
// teacher or room its class hours over its usable cells (only when the
// warning checks run, else 0); of a connection number its member count.
struct DifficultyArrays {
  std::vector<float> Group;       // GroupCount + 5
  std::vector<float> Teacher;     // TeacherCount + 5
  std::vector<float> Room;        // RoomCount + 5
  std::vector<float> Connection;  // 1000
};

// Frees and allocates again, zeroed, the run arrays, LineOrder
// (SubjectLineCount + 5 entries) and the difficulty arrays, and zeroes the
// choice counters of the teachers'-subject rows in use. 0 after the
// low-memory report of the array that failed ("EN NUMERAR 1".."11"), with
// LineOrder and the difficulty arrays freed.
[[nodiscard]] int AllocatePreparationArrays(DifficultyArrays& difficulty);
// Frees LineOrder and the run arrays (after failed data checks).
void FreePreparationArrays();

// Resolves the keys, allocates the arrays, runs the data checks and sorts
// LineOrder by difficulty, easiest first. 1 on success; 0 after a failed
// ResolveKeys, an allocation failure or failed data checks (the error list
// says why; the arrays are then freed).
[[nodiscard]] int OrderLinesByDifficulty();

// The pattern part of a line's difficulty: its number of sessions over the
// days, its longest session, half-hour lengths and "(" groups of its
// connected sessions.
float LineDifficulty(int line);

// ShellSort callbacks over LineOrder: compare answers 1 when entry a's
// difficulty is larger, -1 when b's is, 0 when equal; swap exchanges them.
int CompareLineDifficulty(int a, int b);
void SwapLineOrder(int a, int b);

// Writes the session table in LineOrder's order: per line its connection's
// rings (once per connection) from the layout, then its own sessions, one
// record per time unit, each block a ring. Every session ends unplaced and
// every occupancy cell free; sets SolutionPresent and LastSessionIndex
// (-1 when no session was written). Must follow a successful
// OrderLinesByDifficulty; empties LineOrder. 0 after the "EN APILA" report
// when the records would not fit the table, which is then left as it was;
// 0 without a word when there is no difficulty order to build from.
[[nodiscard]] int BuildSessions();

// Frees every used cell of every live group's, teacher's and room's
// occupancy (all ten layers of a room).
void ClearOccupancy();

// Who prepares a session table; each keeps its own flag sequence:
//   FullRun: KeysPending set, ClearSolution with free texts, ResolveKeys,
//     KeysPending cleared, then the order and the build (the run sets
//     KeysPending again when it ends).
//   NewSolution: ClearSolution with free texts, WarningChecksWanted cleared,
//     the order and the build; after both succeed WarningChecksWanted,
//     SolutionPresent and KeysPending set, SessionsReorganised and
//     DataModified cleared.
//   ImportEnd: WarningChecksWanted cleared, ClearSolution keeping free
//     texts, the order and the build; after both succeed
//     WarningChecksWanted set and SessionsReorganised cleared.
//   Regeneration: WarningChecksWanted cleared, ClearSolution keeping free
//     texts, the order and the build; after both succeed
//     WarningChecksWanted set.
enum class PreparationCaller { FullRun, NewSolution, ImportEnd, Regeneration };

// The step of a preparation that failed.
enum class PreparationStep { None, ResolveKeys, OrderLines, BuildSessions };

// 1 with a new, unplaced session table; 0 when a step failed (its report was
// shown or written to the error list), which `failed` then names.
[[nodiscard]] int PrepareSessionTable(PreparationCaller caller, PreparationStep* failed = nullptr);
