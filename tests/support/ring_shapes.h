// The session table as its rings hold it, for comparing a table with the one
// the session building makes from the same data.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"

// Each ring its members' line, subject, group, teacher, room, connections,
// length and place within the ring, in an order of its own.
inline std::multiset<std::vector<std::array<int32_t, 9>>> RingShapes() {
  const TimetableModel& m = Model();
  std::multiset<std::vector<std::array<int32_t, 9>>> rings;
  std::vector<uint8_t> seen(std::size_t(m.LastSessionIndex + 1), 0);
  for (int i = 0; i <= m.LastSessionIndex; ++i) {
    if (seen[i]) continue;
    std::vector<std::array<int32_t, 9>> ring;
    WalkRing(i, [&](int member) {
      seen[member] = 1;
      const SessionRecord& s = m.Sessions[member];
      ring.push_back({s.Line, s.SubjectName, s.Group, s.Teacher, s.Room, s.Connection, s.FlexibleConnection, s.Length,
                      s.ConnectionOffset + s.BlockPosition});
      return true;
    });
    std::sort(ring.begin(), ring.end());
    rings.insert(ring);
  }
  return rings;
}
