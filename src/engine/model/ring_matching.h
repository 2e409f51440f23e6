// Session matching and ring comparison.
//
// The matchers find, for one ring of the session table as it was before the
// data changed, the ring of the rebuilt table that takes its place, so that
// the placements, chosen teachers and rooms, flags and reassignments can be
// carried over. The comparisons tell whether two placed rings look the same
// from the point of view of their lines, or of one group, teacher or room.
//
// The key mask of a pair (new session, old session) adds 1 for an equal
// SubjectName, 2 for Group, 4 for Teacher and 8 for Room; 15 is a full match.
// A pair is comparable only when its Connection and FlexibleConnection are
// equal and the new session is not placed. An old session whose
// RegenerationMark is 1 has been carried over already and matches nothing; a
// new session whose mark is 1 (-1 for the legacy matcher) is no longer a
// candidate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

// The outputs of the matchers hold at least this many positions, and one
// more than the ring has members when it is larger.
inline constexpr int MatchPositions = 110;

// Finds the unplaced ring of the current table that takes the place of an
// old ring (consecutive old records from its first member). Type 1 asks a
// full key match of every member, type 2 a partial one. On success the
// outputs hold, per position m of the new ring, the new session (newIndex,
// -1 for none) and the old member it takes over (oldPosition, the member's
// offset in the old ring), memberCount the number of positions the new ring
// has, and the result is the smallest key mask met (15 for type 1, above 0
// for type 2); 0 when no ring matches. The ring of the new session
// `preferred` is tried first: given the old ring's own position, a table
// rebuilt from unchanged data gives each ring its own placement back, even
// among rings whose keys are all alike. An old ring whose first member is a
// split part is matched by position (MatchOldRingLayout); with data older
// than version "E", by the legacy rules (MatchOldRingLegacy).
[[nodiscard]] int MatchOldRing(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                 std::vector<int32_t>& oldPosition, int& memberCount, int type, int preferred = -1);

// The key mask of a comparable pair of the same BlockPosition and Length;
// 15 when both are placeholders; else 0.
int CompareSessionKeys(const SessionRecord& newSession, const SessionRecord& oldSession);

// Older data sets kept one record per block: a new ring of per-unit records
// matches an old one whose members' Length is the new blocks' BlockCount x
// Length. Answers 1 with the outputs filled (every unit of a block takes
// over the old block record) and memberCount set to the new ring's, else 0.
[[nodiscard]] int MatchOldRingLegacy(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                       std::vector<int32_t>& oldPosition, int& memberCount, int type);

// The key mask of a comparable pair whose new block (BlockCount x Length)
// is as long as the old record; 1 when both are placeholders; else 0.
int CompareSessionKeysLegacy(const SessionRecord& newSession, const SessionRecord& oldSession);

// Matches a ring split by hand: the candidate and the sessions that follow
// it in the table stand for the old members, without a ring walk. The result
// is the key mask of the last pair matched.
[[nodiscard]] int MatchOldRingLayout(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                       std::vector<int32_t>& oldPosition, int& memberCount, int type);

// The key mask of a comparable pair whatever its position and length; 1 when
// both are placeholders; else 0.
int CompareSessionKeysLoose(const SessionRecord& newSession, const SessionRecord& oldSession);

// 1 when the real members of ring a placed at cell a and those of ring b
// placed at cell b are as many and teach the same lines; 0 otherwise or when
// an argument is negative.
int RingsHaveSameLines(int a, int b, int cellA, int cellB);

// 1 when the real members of the two rings, at their cells, that involve the
// entity (any of its fields of that table, the chosen one included) pair up
// with equal Line and equal effective group, teacher and room, each member
// finding a partner on the other side; 0 otherwise or when an argument is
// negative. No member on either side is a match.
int RingsMatchForEntity(int a, int b, int cellA, int cellB, EntityTable table, int entity);

// The same, comparing Line, effective group and effective teacher only.
int RingsMatchForEntityNoRoom(int a, int b, int cellA, int cellB, EntityTable table, int entity);
