// Key resolution of a large data set: 10,000 subject lines over 400 groups,
// 600 teachers and 300 rooms, 1,000 connections (four in five normal, one in
// five flexible with up to three levels). Prints the milliseconds of a first
// resolution (every layout built) and of a repeated one (every arrangement
// checked and kept), and the repeated one for a quarter and a half of the
// data set, which shows how the time grows with the lines. Fixed seed: the
// same data set on every run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/key_resolution.h"
#include "platform/file_system.h"

namespace {

constexpr int kGroups = 400;
constexpr int kTeachers = 600;
constexpr int kRooms = 300;
constexpr int kSubjects = 200;

void Name(char (&field)[11], char prefix, int n) { SetField(field, prefix + std::to_string(n)); }

void BuildDataSet(int lines, int connections) {
  std::mt19937 random(20240611);
  Model().ResetModel();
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
  for (int i = 0; i < lines; ++i) {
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
      const int connection = below(connections);
      if (connection < connections / 5) {
        line.NCONFLEX = static_cast<int16_t>(connection);
        line.NIVELCON = static_cast<int16_t>(1 + below(3));
        SetField(line.SESICON, flexibleSessions[below(4)]);
      } else {
        line.NCON = static_cast<int16_t>(connection);
        SetField(line.SESICON, normalSessions[below(6)]);
      }
    }
  }
  model.SubjectLineCount = lines;
}

double ResolveMilliseconds() {
  Model().KeysPending = true;
  const auto start = std::chrono::steady_clock::now();
  const int result = ResolveKeys();
  const auto end = std::chrono::steady_clock::now();
  if (result != 1) std::printf("resolution failed\n");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The best of five repeated resolutions.
double RepeatedMilliseconds() {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) best = std::min(best, ResolveMilliseconds());
  return best;
}

}  // namespace

int main() {
  platform::IgnoreFileSizeSignal();
  if (Model().AllocateModel() != 1) return 1;
  for (const int lines : {2500, 5000}) {
    BuildDataSet(lines, lines / 10);
    ResolveMilliseconds();
    std::printf("%5d lines, %4d connections: repeated resolution %.1f ms\n", lines, lines / 10,
                RepeatedMilliseconds());
  }
  BuildDataSet(10000, 1000);
  const double first = ResolveMilliseconds();
  const double repeated = RepeatedMilliseconds();
  int rows = 0;
  for (int c = 0; c < ConnectionCapacity; ++c) rows += Model().Connections[c].Rows;
  std::printf("10000 lines, 1000 connections (%d layout rows): first resolution %.1f ms, repeated %.1f ms\n", rows,
              first, repeated);
  return 0;
}
