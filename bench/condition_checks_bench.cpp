// The checks the generator's feasibility test makes at every candidate cell:
// the "secondary" synthetic school (30 groups, 60 teachers, 40 rooms, about
// 900 sessions, teachers with prohibited and unwanted hours) with breaks
// after the third and the fifth hour, prepared as for a run, half of its
// rings placed at random, and a fixed sequence of random (session, cell)
// pairs. Prints the time per call of each condition check and of the
// placement blockers.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/synthetic_school.h"
#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "engine/search/condition_checks.h"
#include "engine/search/placement_checks.h"
#include "engine/search/run_state.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"

namespace {

template <typename Check>
void Time(const char* name, const std::vector<std::pair<int, int>>& calls, Check check) {
  long accepted = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (const auto& [session, cell] : calls) accepted += check(session, cell) > 0 ? 1 : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%-26s %8.0f ns per call (%ld of %zu accepted)\n", name, seconds * 1e9 / calls.size(), accepted,
              calls.size());
}

}  // namespace

int main() {
  platform::IgnoreFileSizeSignal();
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  SyntheticSchoolSpec spec = *SyntheticPreset("secondary");
  spec.Cuts = {3, 5};
  const SyntheticSchoolSummary school = GenerateSyntheticSchool(spec);
  if (!school.Error.empty() || PrepareSessionTable(PreparationCaller::NewSolution) != 1) {
    std::printf("condition checks: the school could not be prepared %s\n", school.Error.c_str());
    return 1;
  }
  TimetableModel& model = Model();

  std::mt19937 random(11);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const int startCells = WeekCellCount() / TimeUnitCells();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;
    ChooseWildcardTeachers(i, 0);
    if (below(2) == 0) PlaceRing(i, below(startCells) * TimeUnitCells());
  }

  GenerationParameters& parameters = CurrentRun().Parameters;
  parameters.ContiguityStart = 2;
  parameters.HeavySubjectPlacement = 'A';
  ResetTeacherMinimumCaches();

  constexpr int kCalls = 200000;
  std::vector<std::pair<int, int>> calls;
  for (int i = 0; i < kCalls; ++i) {
    calls.emplace_back(below(model.LastSessionIndex + 1), below(startCells) * TimeUnitCells());
  }
  const std::vector<SessionRecord>& sessions = model.Sessions;

  Time("CheckPreferences", calls, [&](int s, int c) { return CheckPreferences(sessions[s], c, 1); });
  Time("CheckContiguity", calls, [&](int s, int c) { return CheckContiguity(sessions[s], c, 1); });
  Time("CheckTeacherMinimum", calls, [&](int s, int c) { return CheckTeacherMinimum(-1, &sessions[s], c, 1); });
  Time("CheckWeighting", calls, [&](int s, int c) { return CheckWeighting(sessions[s], c, 1); });
  DisplacementList list;
  Time("CollectPlacementBlockers", calls, [&](int s, int c) {
    ClearDisplacementList(list);
    return CollectPlacementBlockers(s, c, list) < 256 ? 1 : 0;
  });
  platform::SetUserInterface(nullptr);
  return 0;
}
