// Key resolution of a large data set: 10,000 subject lines over 400 groups,
// 600 teachers and 300 rooms, 1,000 connections (800 normal, 200 flexible
// with up to three levels). Prints the milliseconds of a first resolution
// (every layout built) and of a repeated one (every arrangement checked and
// kept). Fixed seed: the same data set on every run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine/connection_layout.h"
#include "engine/key_resolution.h"
#include "engine/text_utilities.h"
#include "engine/timetable_model.h"

namespace {

constexpr int kLines = 10000;
constexpr int kConnections = 1000;
constexpr int kFlexibleConnections = 200;
constexpr int kGroups = 400;
constexpr int kTeachers = 600;
constexpr int kRooms = 300;
constexpr int kSubjects = 200;

void Name(char (&field)[11], char prefix, int n) { SetField(field, prefix + std::to_string(n)); }

void BuildDataSet() {
  std::mt19937 random(20240611);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  TimetableModel& model = Model();
  model.Parameters.DaysPerWeek = 5;
  model.Parameters.HoursPerDay = 7;

  const auto addEntities = [&](EntityTable table, int count, char prefix) {
    for (int i = 0; i < count; ++i) {
      EntityRecord& entity = model.Table(table)[i];
      entity.ID = i;
      Name(entity.ABREV, prefix, i);
    }
    model.Count(table) = count;
  };
  addEntities(EntityTable::Groups, kGroups, 'G');
  addEntities(EntityTable::Teachers, kTeachers, 'T');
  addEntities(EntityTable::Rooms, kRooms, 'R');
  for (int i = 0; i < kSubjects; ++i) {
    model.SubjectNames[i].ID = i;
    Name(model.SubjectNames[i].ABREV, 'S', i);
  }
  model.SubjectNameCount = kSubjects;

  const char* normalSessions[] = {"11", "(11)", "2", "1.1", "111", "21"};
  const char* flexibleSessions[] = {"1", "1", "2", "11"};
  for (int i = 0; i < kLines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    line.ID = i;
    Name(line.ASIG, 'S', below(kSubjects));
    Name(line.GRUP, 'G', below(kGroups));
    if (below(20) == 0) {
      SetField(line.PROF, "*");
    } else {
      Name(line.PROF, 'T', below(kTeachers));
    }
    Name(line.AULA[0], 'R', below(kRooms));
    if (below(10) == 0) Name(line.AULA[1], 'R', below(kRooms));
    SetField(line.NHORAS, "3");
    SetField(line.SESI, "111");
    // Six lines in ten belong to a connection: ten members on average.
    if (i % 10 < 6) {
      const int connection = below(kConnections);
      if (connection < kFlexibleConnections) {
        line.NCONFLEX = static_cast<int16_t>(connection);
        line.NIVELCON = static_cast<int16_t>(1 + below(3));
        SetField(line.SESICON, flexibleSessions[below(4)]);
      } else {
        line.NCON = static_cast<int16_t>(connection);
        SetField(line.SESICON, normalSessions[below(6)]);
      }
    }
  }
  model.SubjectLineCount = kLines;
}

double ResolveMilliseconds() {
  Model().KeysPending = true;
  const auto start = std::chrono::steady_clock::now();
  const int result = ResolveKeys();
  const auto end = std::chrono::steady_clock::now();
  if (result != 1) std::printf("resolution failed\n");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
  if (Model().AllocateModel() != 1) return 1;
  BuildDataSet();
  const double first = ResolveMilliseconds();
  double repeated = 1e9;
  for (int i = 0; i < 5; ++i) repeated = std::min(repeated, ResolveMilliseconds());

  int rows = 0;
  for (int c = 0; c < kConnections; ++c) rows += Model().Connections[c].Rows;
  std::printf("key resolution: %d lines, %d connections (%d layout rows)\n", kLines, kConnections, rows);
  std::printf("first resolution: %.1f ms\n", first);
  std::printf("repeated resolution (best of 5): %.1f ms\n", repeated);
  return 0;
}
