// The data set of the benchmarks of the data window and its reports:
// 10,000 subject lines of 400 groups, 600 teachers, 300 rooms and 200
// subject names, six lines in ten connected (one connection in five
// flexible), in a week of 5 days of 7 hours. Fixed seed.
#pragma once

#include <random>
#include <string>

#include "bench/empty_week.h"
#include "bench/model_building.h"

namespace ten_thousand_lines {

constexpr int kLines = 10000;
constexpr int kGroups = 400;
constexpr int kTeachers = 600;
constexpr int kRooms = 300;
constexpr int kSubjects = 200;
constexpr int kConnections = 900;

inline std::string Code(char prefix, int n) { return prefix + std::to_string(n); }

// Into the current model, whose keys are then to be resolved.
inline void BuildDataSet() {
  std::mt19937 random(20240611);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  EmptyWeekOfFiveDaysOfSevenHours();
  TimetableModel& model = Model();
  model.Parameters.UseFlexibleConnections = 1;
  for (int i = 0; i < kGroups; ++i) AddGroup(Code('G', i), std::to_string(1 + i % 4), "A");
  for (int i = 0; i < kTeachers; ++i) AddEntity(EntityTable::Teachers, Code('T', i));
  for (int i = 0; i < kRooms; ++i) AddEntity(EntityTable::Rooms, Code('R', i));
  for (int i = 0; i < kSubjects; ++i) AddSubjectName(Code('S', i), 1 + i % 5);
  for (int i = 0; i < kLines; ++i) {
    const std::string subject = Code('S', below(kSubjects));
    const std::string group = Code('G', below(kGroups));
    const std::string teacher = Code('T', below(kTeachers));
    const std::string room = Code('R', below(kRooms));
    LineSpec line{.subject = subject, .group = group, .teacher = teacher, .room = room, .hours = "2",
                  .sessions = i % 3 == 0 ? "2" : "11"};
    if (i % 10 < 6) {
      const int connection = 1 + below(kConnections - 1);
      line.hours = "1";
      line.sessions = "1";
      line.connected = "1";
      if (connection < kConnections / 5) {
        line.nconflex = connection;
        line.level = 1 + below(3);
      } else {
        line.ncon = connection;
      }
    }
    AddLine(line);
  }
  model.KeysPending = true;
}

}  // namespace ten_thousand_lines
