// Preparation of a session table for a large data set: up to 10,000 subject
// lines over 400 groups, 600 teachers and 300 rooms, six lines in ten in
// one of lines/10 connections (one in five flexible). Prints, for a quarter,
// a half and the whole data set, the milliseconds of the difficulty order
// (key resolution and data checks included), of the session building, of
// the warning checks the user may ask for, and of a regeneration of the
// table with every ring placed where it first fits, which shows how each
// grows with the lines. Fixed seed: the same data set on every run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_timing.h"
#include "bench/empty_week.h"
#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"

namespace {

constexpr int kGroups = 400;
constexpr int kTeachers = 600;
constexpr int kRooms = 300;
constexpr int kSubjects = 200;

void Name(char (&field)[11], char prefix, int n) { SetField(field, prefix + std::to_string(n)); }

void BuildDataSet(int lines, int connections) {
  std::mt19937 random(20240611);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  EmptyWeekOfFiveDaysOfSevenHours();
  TimetableModel& model = Model();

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
    model.SubjectNames[i].POND = static_cast<uint8_t>(1 + i % 5);
  }
  model.SubjectNameCount = kSubjects;

  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    line.ID = i;
    Name(line.ASIG, 'S', below(kSubjects));
    Name(line.GRUP, 'G', below(kGroups));
    Name(line.PROF, 'T', below(kTeachers));
    Name(line.AULA[0], 'R', below(kRooms));
    SetField(line.NHORAS, "2");
    SetField(line.SESI, i % 3 == 0 ? "2" : "1");
    if (i % 10 < 6) {
      const int connection = 1 + below(connections - 1);
      SetField(line.SESI, "1");
      SetField(line.NHORAS, "1");
      SetField(line.SESICON, "1");
      if (connection < connections / 5) {
        line.NCONFLEX = static_cast<int16_t>(connection);
        line.NIVELCON = static_cast<int16_t>(1 + below(3));
      } else {
        line.NCON = static_cast<int16_t>(connection);
      }
    }
  }
  model.SubjectLineCount = lines;
  model.KeysPending = true;
}

// Every ring at the first start cell where it fits.
int PlaceEverything() {
  TimetableModel& model = Model();
  const int week = WeekCellCount();
  const int unit = TimeUnitCells();
  int placed = 0;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;
    for (int start = 0; start < week; start += unit) {
      PlaceRing(i, start);
      if (model.Sessions[FindRingHead(i)].PlacedCell != NotPlaced) {
        ++placed;
        break;
      }
    }
  }
  return placed;
}

}  // namespace

int main() {
  platform::IgnoreFileSizeSignal();
  platform::ScriptedUserInterface ui;
  ui.SetDefaultAnswer(platform::MessageAnswer::Yes);
  platform::SetUserInterface(&ui);
  if (Model().AllocateModel() != 1) return 1;
  TimetableModel& model = Model();

  for (const int lines : {2500, 5000, 10000}) {
    BuildDataSet(lines, lines / 10);
    model.ClearSolution(1);
    model.WarningChecksWanted = false;
    int ordered = 0;
    int built = 0;
    const double order = Milliseconds([&] { ordered = OrderLinesByDifficulty(); });
    const double build = Milliseconds([&] { built = BuildSessions(); });
    if (!ordered || !built) {
      std::printf("%5d lines: preparation failed\n", lines);
      continue;
    }
    const int sessions = model.LastSessionIndex + 1;

    model.WarningChecksWanted = true;
    model.KeysPending = true;
    int warned = 0;
    double warnings = Milliseconds([&] { warned = OrderLinesByDifficulty(); });
    warnings -= order;
    FreePreparationArrays();

    model.WarningChecksWanted = false;
    model.KeysPending = true;
    if (!warned || !PrepareSessionTable(PreparationCaller::NewSolution)) {
      std::printf("%5d lines: preparation failed\n", lines);
      continue;
    }
    const int rings = PlaceEverything();
    model.KeysPending = true;
    int regenerated = 0;
    const double regeneration = Milliseconds([&] { regenerated = RegenerateSessions(); });
    std::printf(
        "%5d lines, %5d sessions: order %.1f ms, build %.1f ms, warning checks %.1f ms more, "
        "regeneration of %d placed rings %.1f ms%s\n",
        lines, sessions, order, build, warnings, rings, regeneration, regenerated ? "" : " (failed)");
  }
  platform::SetUserInterface(nullptr);
  return 0;
}
