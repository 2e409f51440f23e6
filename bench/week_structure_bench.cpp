// Changing the week under a placed timetable: for the synthetic "secondary"
// (30 groups) and "large" (60 groups) schools, each ring placed at the first
// start where it fits within its day, prints the milliseconds of inserting
// and of deleting the fourth hour and the third day (the re-laying of every
// cell datum and the regeneration of the session table that ends each), the
// placed sessions before and after, how many a deletion had to take out (the
// members of the placed rings with a unit in the deleted hour or day,
// counted here on their own), how many more the regeneration could not carry
// over, and the faults the independent timetable check finds in the result
// (prohibited cells left aside: the first-fit timetable ignores them). Fixed
// seeds: the same schools on every run.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/synthetic_school.h"
#include "bench/timetable_validator.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/session_building.h"
#include "engine/preparation/week_structure.h"
#include "platform/user_interface.h"

namespace {

bool PlacedReal(const SessionRecord& s) { return IsRealSession(s) && s.PlacedCell >= 0; }

int PlacedSessions() {
  int placed = 0;
  for (int i = 0; i <= Model().LastSessionIndex; ++i) placed += PlacedReal(Model().Sessions[i]);
  return placed;
}

// Every ring, its "*" teachers chosen, at the first start where all its units
// stand on the start's day.
void PlaceWithinDays() {
  TimetableModel& model = Model();
  const int perDay = CellsPerDay();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;
    (void)ChooseWildcardTeachers(i, 0);
    for (int start = 0; start < WeekCellCount(); start += TimeUnitCells()) {
      PlaceRing(i, start);
      bool inDay = model.Sessions[FindRingHead(i)].PlacedCell != NotPlaced;
      WalkRing(i, [&](int index) {
        const SessionRecord& s = model.Sessions[index];
        if (PlacedReal(s) && (s.PlacedCell / perDay != start / perDay || s.PlacedCell % perDay + s.Length > perDay)) {
          inDay = false;
        }
        return true;
      });
      if (inDay) break;
      RemoveRing(i);
    }
  }
}

// The placed members of the rings with a unit on a deleted cell.
int MembersTouching(const std::function<bool(int cell)>& deleted) {
  TimetableModel& model = Model();
  std::vector<uint8_t> seen(model.LastSessionIndex + 1, 0);
  int members = 0;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (seen[i]) continue;
    int placed = 0;
    bool touching = false;
    WalkRing(i, [&](int index) {
      seen[index] = 1;
      const SessionRecord& s = model.Sessions[index];
      if (!PlacedReal(s)) return true;
      ++placed;
      for (int c = s.PlacedCell; c < s.PlacedCell + s.Length; ++c) touching = touching || deleted(c);
      return true;
    });
    if (touching) members += placed;
  }
  return members;
}

int Faults(const TimetableValidation& check) {
  int faults = 0;
  for (const TimetableFinding& finding : check.Findings) {
    // The first-fit timetable ignores prohibitions; what a week change must
    // never cause is counted.
    faults += finding.Kind != FindingKind::ProhibitedCell;
  }
  return faults;
}

}  // namespace

int main() {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  DataFileVersion() = 'Q';
  struct Change {
    const char* name;
    std::function<int()> apply;
    std::function<bool(int cell)> deleted;  // none for an insertion
  };
  const std::vector<Change> changes = {
      {"insert hour 4", [] { return InsertarHora(3); }, nullptr},
      {"delete hour 4", [] { return EliminarHora(3); }, [](int c) { return c % CellsPerDay() / 2 == 3; }},
      {"insert day 3", [] { return InsertarDia(2); }, nullptr},
      {"delete day 3", [] { return EliminarDia(2); }, [](int c) { return c / CellsPerDay() == 2; }},
  };
  std::printf("%-10s %-14s %8s %7s %7s %9s %11s %6s %7s\n", "school", "change", "sessions", "before", "after",
              "taken out", "regen lost", "faults", "ms");
  for (const char* preset : {"secondary", "large"}) {
    for (const Change& change : changes) {
      const SyntheticSchoolSummary school = GenerateSyntheticSchool(*SyntheticPreset(preset));
      if (!school.Error.empty() || PrepareSessionTable(PreparationCaller::NewSolution) != 1) {
        std::printf("%s: the school could not be prepared\n", preset);
        return 1;
      }
      PlaceWithinDays();
      const int before = PlacedSessions();
      const int takenOut = change.deleted ? MembersTouching(change.deleted) : 0;
      const auto start = std::chrono::steady_clock::now();
      if (change.apply() != 1) return 1;
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const int after = PlacedSessions();
      const int faults = Faults(ValidateTimetable());
      ui.Clear();
      std::printf("%-10s %-14s %8d %7d %7d %9d %11d %6d %7.1f\n", preset, change.name, Model().LastSessionIndex + 1,
                  before, after, takenOut, before - takenOut - after, faults, ms);
    }
  }
  return 0;
}
