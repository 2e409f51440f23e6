// Placing and removing rings, the generator's innermost operations: the
// "secondary" synthetic school (30 groups, 60 teachers, 40 rooms, about 900
// sessions in blocks and connections) prepared as for a run, and a fixed
// sequence of random placements and removals. Prints the time per operation.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/synthetic_school.h"
#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"

int main() {
  platform::IgnoreFileSizeSignal();
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  const SyntheticSchoolSummary school = GenerateSyntheticSchool(*SyntheticPreset("secondary"));
  if (!school.Error.empty() || PrepareSessionTable(PreparationCaller::NewSolution) != 1) {
    std::printf("ring placement: the school could not be prepared %s\n", school.Error.c_str());
    return 1;
  }
  TimetableModel& model = Model();
  // Every ring once, by its anchor; "*" teachers chosen as a run chooses
  // them before the first placement.
  std::vector<int> heads;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;
    heads.push_back(FindRingHead(i));
    ChooseWildcardTeachers(i, 0);
  }

  std::mt19937 random(7);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const int startCells = WeekCellCount() / TimeUnitCells();
  constexpr int kOperations = 1000000;
  int placed = 0;
  long places = 0;
  long removals = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int op = 0; op < kOperations; ++op) {
    const int head = heads[below(static_cast<int>(heads.size()))];
    if (model.Sessions[head].PlacedCell == NotPlaced) {
      PlaceRing(head, below(startCells) * TimeUnitCells());
      ++places;
      if (model.Sessions[head].PlacedCell != NotPlaced) ++placed;
    } else {
      RemoveRing(head);
      ++removals;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("ring placement: %zu rings, %d sessions; %d operations (%ld placements, %d accepted; %ld removals) "
              "in %.3f s\n",
              heads.size(), model.LastSessionIndex + 1, kOperations, places, placed, removals, seconds);
  std::printf("ring placement: %.0f ns per operation\n", seconds * 1e9 / kOperations);
  platform::SetUserInterface(nullptr);
  return 0;
}
