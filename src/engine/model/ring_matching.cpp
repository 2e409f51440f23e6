#include "engine/model/ring_matching.h"

#include <algorithm>
#include <numeric>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"

namespace {

// A candidate ring is walked for at most this many members.
constexpr int kMaxRingWalk = 1000;

bool BothPlaceholders(const SessionRecord& newSession, const SessionRecord& oldSession) {
  return newSession.Line == NoEntry && oldSession.Line == NoEntry;
}

bool Comparable(const SessionRecord& newSession, const SessionRecord& oldSession) {
  return newSession.Connection == oldSession.Connection &&
         newSession.FlexibleConnection == oldSession.FlexibleConnection && newSession.PlacedCell < 0;
}

// Keys that neither session has (no group, teacher or room) are equal, so
// that a full match needs no more than the keys the line has; but they are
// no key in common on their own: two sessions of unrelated lines, both
// without a room, do not match.
int KeyMask(const SessionRecord& newSession, const SessionRecord& oldSession) {
  int mask = 0;
  bool shared = false;
  const auto compare = [&](int32_t a, int32_t b, int bit) {
    if (a != b) return;
    mask += bit;
    shared = shared || a != NoEntry;
  };
  compare(newSession.SubjectName, oldSession.SubjectName, 1);
  compare(newSession.Group, oldSession.Group, 2);
  compare(newSession.Teacher, oldSession.Teacher, 4);
  compare(newSession.Room, oldSession.Room, 8);
  return shared ? mask : 0;
}

// Type 1 takes full matches only, type 2 any key in common.
bool Qualifies(int mask, int type) { return type == 1 ? mask == 15 : mask != 0; }

// The outputs for a ring of `positions` members: no new session anywhere,
// every old position its own.
void ResetOutputs(std::vector<int32_t>& newIndex, std::vector<int32_t>& oldPosition, int positions) {
  const std::size_t size = std::max(MatchPositions, positions + 1);
  newIndex.assign(size, -1);
  oldPosition.resize(size);
  std::iota(oldPosition.begin(), oldPosition.end(), 0);
}

struct RingExtent {
  int count;
  int lowest;
};

RingExtent MeasureRing(int session) {
  RingExtent extent{0, session};
  WalkRing(session, [&](int index) {
    ++extent.count;
    extent.lowest = std::min(extent.lowest, index);
    return extent.count < kMaxRingWalk;
  });
  return extent;
}

// The first new session from `from` on that is still a candidate (its mark
// is not `spentMark`) and whose keys against the old first member qualify;
// -1 when none.
template <typename Compare>
int NextCandidate(int from, int spentMark, const SessionRecord& oldFirst, Compare compare, int type) {
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  for (int i = std::max(from, 0); i <= last; ++i) {
    if (sessions[i].RegenerationMark != spentMark && Qualifies(compare(sessions[i], oldFirst), type)) return i;
  }
  return -1;
}

// Pairs every old member with the first unassigned new position b + m whose
// keys qualify. False when some old member finds none; `mask` receives the
// smallest mask met, or the last one with `lastMask`.
template <typename Compare>
bool PairMembers(std::span<const SessionRecord> oldRing, int b, int count, Compare compare, int type, bool lastMask,
                 std::vector<int32_t>& newIndex, std::vector<int32_t>& oldPosition, int& mask) {
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  mask = lastMask ? 0 : 15;
  for (int l = 0; l < static_cast<int>(oldRing.size()); ++l) {
    bool paired = false;
    for (int m = 0; m < count && b + m <= last && !paired; ++m) {
      if (newIndex[m] != -1) continue;
      const int pairMask = compare(sessions[b + m], oldRing[l]);
      if (!Qualifies(pairMask, type)) continue;
      newIndex[m] = b + m;
      oldPosition[m] = l;
      mask = lastMask ? pairMask : std::min(mask, pairMask);
      paired = true;
    }
    if (!paired) return false;
  }
  return true;
}

// Whether a member's field of the table names the entity.
bool Involves(const SessionRecord& s, EntityTable table, int entity) {
  const auto names = [entity](int32_t index) { return index <= LastOverrideValue && index == entity; };
  switch (table) {
    case EntityTable::Groups: return names(s.GroupOverride) || names(s.Group);
    case EntityTable::Teachers: return names(s.TeacherOverride) || names(s.Teacher) || names(s.ChosenTeacher);
    case EntityTable::Rooms: return names(s.RoomOverride) || names(s.Room) || names(s.ChosenRoom);
  }
  return false;
}

// Whether the selected members of ring a are as many as those of ring b and
// each finds a partner with `same` on the other side.
template <typename SelectA, typename SelectB, typename Same>
bool RingsCorrespond(int a, int b, SelectA selectA, SelectB selectB, Same same) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto countOf = [&](int ring, auto select) {
    int count = 0;
    WalkRing(ring, [&](int index) {
      count += select(sessions[index]) ? 1 : 0;
      return true;
    });
    return count;
  };
  if (countOf(a, selectA) != countOf(b, selectB)) return false;
  // Every selected member of `from` has a partner among those of `to`.
  const auto partnered = [&](int from, auto selectFrom, int to, auto selectTo) {
    bool all = true;
    WalkRing(from, [&](int x) {
      if (!selectFrom(sessions[x])) return true;
      bool found = false;
      WalkRing(to, [&](int y) {
        found = selectTo(sessions[y]) && same(sessions[x], sessions[y]);
        return !found;
      });
      all = found;
      return all;
    });
    return all;
  };
  return partnered(a, selectA, b, selectB) && partnered(b, selectB, a, selectA);
}

int MatchForEntity(int a, int b, int cellA, int cellB, EntityTable table, int entity, bool withRoom) {
  if (a < 0 || b < 0 || cellA < 0 || cellB < 0 || entity < 0) return 0;
  const auto selectAt = [table, entity](int cell) {
    return [table, entity, cell](const SessionRecord& s) {
      return IsRealSession(s) && s.PlacedCell == cell && Involves(s, table, entity);
    };
  };
  const auto same = [withRoom](const SessionRecord& x, const SessionRecord& y) {
    return x.Line == y.Line && EffectiveGroup(x) == EffectiveGroup(y) && EffectiveTeacher(x) == EffectiveTeacher(y) &&
           (!withRoom || EffectiveRoom(x) == EffectiveRoom(y));
  };
  return RingsCorrespond(a, b, selectAt(cellA), selectAt(cellB), same) ? 1 : 0;
}

// A connection's ring whose rows changed (a line deleted from the
// connection left an empty row in the old ring, or the layout was made
// again without it; a line joined the connection, or came back to it): the
// real members alone are paired, each old one with a new one of the same
// keys. A real member of the new ring left without a partner must be of a
// line the old ring did not hold, which the ring then takes along where it
// stands. The empty cells on either side carry nothing.
int MatchConnectionRingByLines(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                               std::vector<int32_t>& oldPosition, int& memberCount, int type) {
  const auto connected = [](const SessionRecord& s) { return s.Connection >= 0 && s.Connection < ConnectionCapacity; };
  const auto firstReal = std::find_if(oldRing.begin(), oldRing.end(), IsRealSession);
  if (firstReal == oldRing.end() || !connected(*firstReal)) return 0;
  std::vector<int32_t> oldLines;
  for (const SessionRecord& s : oldRing) {
    if (IsRealSession(s)) oldLines.push_back(s.Line);
  }
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto take = [&](int candidate) {
    const RingExtent ring = MeasureRing(candidate);
    const int b = ring.lowest;
    const int count = std::min(ring.count, last - b + 1);
    ResetOutputs(newIndex, oldPosition, count);
    int mask = 15;
    for (int l = 0; l < static_cast<int>(oldRing.size()); ++l) {
      if (!IsRealSession(oldRing[l])) continue;
      bool paired = false;
      for (int m = 0; m < count && !paired; ++m) {
        if (newIndex[m] != -1 || !IsRealSession(sessions[b + m])) continue;
        const int pairMask = CompareSessionKeys(sessions[b + m], oldRing[l]);
        if (!Qualifies(pairMask, type)) continue;
        newIndex[m] = b + m;
        oldPosition[m] = l;
        mask = std::min(mask, pairMask);
        paired = true;
      }
      if (!paired) return 0;
    }
    for (int m = 0; m < count; ++m) {
      const SessionRecord& fresh = sessions[b + m];
      if (newIndex[m] == -1 && IsRealSession(fresh) &&
          std::find(oldLines.begin(), oldLines.end(), fresh.Line) != oldLines.end()) {
        return 0;
      }
    }
    memberCount = count;
    return mask;
  };
  for (int from = 0;;) {
    const int candidate = NextCandidate(from, 1, *firstReal, CompareSessionKeys, type);
    if (candidate < 0) return 0;
    from = candidate + 1;
    if (const int mask = take(candidate)) return mask;
  }
}

}  // namespace

int CompareSessionKeys(const SessionRecord& newSession, const SessionRecord& oldSession) {
  if (oldSession.RegenerationMark == 1) return 0;
  if (BothPlaceholders(newSession, oldSession)) return 15;
  if (!Comparable(newSession, oldSession) || newSession.BlockPosition != oldSession.BlockPosition ||
      newSession.Length != oldSession.Length) {
    return 0;
  }
  return KeyMask(newSession, oldSession);
}

int CompareSessionKeysLegacy(const SessionRecord& newSession, const SessionRecord& oldSession) {
  if (oldSession.RegenerationMark == 1) return 0;
  if (BothPlaceholders(newSession, oldSession)) return 1;
  if (!Comparable(newSession, oldSession) || newSession.BlockCount * newSession.Length != oldSession.Length) return 0;
  return KeyMask(newSession, oldSession);
}

int CompareSessionKeysLoose(const SessionRecord& newSession, const SessionRecord& oldSession) {
  if (oldSession.RegenerationMark == 1) return 0;
  if (BothPlaceholders(newSession, oldSession)) return 1;
  if (!Comparable(newSession, oldSession)) return 0;
  return KeyMask(newSession, oldSession);
}

int MatchOldRing(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                 std::vector<int32_t>& oldPosition, int& memberCount, int type, int preferred) {
  if (oldRing.empty()) return 0;
  if (oldRing[0].SplitPart) return MatchOldRingLayout(oldRing, newIndex, oldPosition, memberCount, type);
  if (DataFileVersion() < 'E') return MatchOldRingLegacy(oldRing, newIndex, oldPosition, memberCount, type);
  const int count = static_cast<int>(oldRing.size());
  // The mask when the candidate's ring takes the old ring's place, else 0.
  const auto take = [&](int candidate) {
    const RingExtent ring = MeasureRing(candidate);
    if (ring.count != count) return 0;
    ResetOutputs(newIndex, oldPosition, count);
    int mask = 0;
    if (!PairMembers(oldRing, ring.lowest, count, CompareSessionKeys, type, false, newIndex, oldPosition, mask)) {
      return 0;
    }
    memberCount = count;
    return mask;
  };
  // Among rings of equal keys, first those of the old ring's own line: two
  // equal lines (one duplicated) keep their sessions apart. Within each, the
  // preferred ring comes first.
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto sameLine = [&](int candidate) {
    return sessions[static_cast<std::size_t>(candidate)].Line == oldRing[0].Line;
  };
  const bool preferredFits = preferred >= 0 && preferred <= LastReadableSession() &&
                             NextCandidate(preferred, 1, oldRing[0], CompareSessionKeys, type) == preferred;
  for (const bool ownLine : {true, false}) {
    if (preferredFits && (!ownLine || sameLine(preferred))) {
      if (const int mask = take(preferred)) return mask;
    }
    for (int from = 0;;) {
      const int candidate = NextCandidate(from, 1, oldRing[0], CompareSessionKeys, type);
      if (candidate < 0) break;
      // Another attempt on the same candidate would fail the same way.
      from = candidate + 1;
      if (ownLine && !sameLine(candidate)) continue;
      if (const int mask = take(candidate)) return mask;
    }
  }
  return MatchConnectionRingByLines(oldRing, newIndex, oldPosition, memberCount, type);
}

int MatchOldRingLayout(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                       std::vector<int32_t>& oldPosition, int& memberCount, int type) {
  if (oldRing.empty()) return 0;
  const int count = static_cast<int>(oldRing.size());
  for (int from = 0;;) {
    const int candidate = NextCandidate(from, 1, oldRing[0], CompareSessionKeysLoose, type);
    if (candidate < 0) return 0;
    from = candidate + 1;
    ResetOutputs(newIndex, oldPosition, count);
    int mask = 0;
    if (PairMembers(oldRing, candidate, count, CompareSessionKeysLoose, type, true, newIndex, oldPosition, mask)) {
      memberCount = count;
      return mask;
    }
  }
}

int MatchOldRingLegacy(std::span<const SessionRecord> oldRing, std::vector<int32_t>& newIndex,
                       std::vector<int32_t>& oldPosition, int& memberCount, int type) {
  if (oldRing.empty()) return 0;
  const int unit = TimeUnitCells();
  const int last = LastReadableSession();
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto qualifiesAgainstSome = [&](const SessionRecord& newSession) {
    return std::any_of(oldRing.begin(), oldRing.end(), [&](const SessionRecord& old) {
      return Qualifies(CompareSessionKeysLegacy(newSession, old), type);
    });
  };
  std::vector<uint8_t> assigned;
  for (int from = 0;;) {
    const int candidate = NextCandidate(from, -1, oldRing[0], CompareSessionKeysLegacy, type);
    if (candidate < 0) return 0;
    const RingExtent ring = MeasureRing(candidate);
    const int b = ring.lowest;
    const int k = std::min(ring.count, last - b + 1);
    from = std::max(b + ring.count, candidate + 1);
    ResetOutputs(newIndex, oldPosition, k);

    if (oldRing[0].Connection != NoEntry) {
      // Connected members were single units already.
      if (std::any_of(oldRing.begin(), oldRing.end(), [&](const SessionRecord& old) { return old.Length > unit; })) {
        return 0;
      }
      if (sessions[b].PlacedCell >= 0) continue;
      int real = 0;
      bool everyMemberKnown = true;
      for (int q = 0; q < k; ++q) {
        const SessionRecord& s = sessions[b + q];
        newIndex[q] = b + q;
        oldPosition[q] = IsRealSession(s) ? real++ : -1;
        if (IsRealSession(s) && !qualifiesAgainstSome(s)) everyMemberKnown = false;
      }
      if (!everyMemberKnown) continue;
      memberCount = k;
      return 1;
    }

    // One old record per block: each takes over every unit of the new block
    // it matches.
    assigned.assign(k, 0);
    int w = 0;
    bool everyOldPaired = true;
    for (int l = 0; l < static_cast<int>(oldRing.size()) && everyOldPaired; ++l) {
      everyOldPaired = false;
      for (int q = 0; q < k; ++q) {
        if (assigned[q] || !Qualifies(CompareSessionKeysLegacy(sessions[b + q], oldRing[l]), type)) continue;
        assigned[q] = 1;
        for (int unitIndex = 0; unitIndex < std::max<int>(sessions[b + q].BlockCount, 1) && w < k; ++unitIndex) {
          newIndex[w] = b + w;
          oldPosition[w] = l;
          ++w;
        }
        everyOldPaired = true;
        break;
      }
    }
    if (!everyOldPaired) continue;
    memberCount = k;
    return 1;
  }
}

int RingsHaveSameLines(int a, int b, int cellA, int cellB) {
  if (a < 0 || b < 0 || cellA < 0 || cellB < 0) return 0;
  const auto selectAt = [](int cell) {
    return [cell](const SessionRecord& s) { return IsRealSession(s) && s.PlacedCell == cell; };
  };
  const auto sameLine = [](const SessionRecord& x, const SessionRecord& y) { return x.Line == y.Line; };
  return RingsCorrespond(a, b, selectAt(cellA), selectAt(cellB), sameLine) ? 1 : 0;
}

int RingsMatchForEntity(int a, int b, int cellA, int cellB, EntityTable table, int entity) {
  return MatchForEntity(a, b, cellA, cellB, table, entity, true);
}

int RingsMatchForEntityNoRoom(int a, int b, int cellA, int cellB, EntityTable table, int entity) {
  return MatchForEntity(a, b, cellA, cellB, table, entity, false);
}
