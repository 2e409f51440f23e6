// The displacement search on a school of realistic size: the "secondary"
// synthetic school (30 groups, 60 teachers, 40 rooms, about 900 sessions,
// normal and flexible connections, "*" teachers, alternative rooms,
// teachers with prohibited and unwanted hours) prepared as a run prepares
// it (difficulty order, session building); then the "tight" one (every hour
// of the week taught, teachers near their limit), where the search has to
// displace.
//
// Prints, for each:
// - a placing walk from the last session down, each ring searched as the
//   relaxation would: strict levels at depths 0 and 1, then level 0 at
//   depths 0, 1 and 2, with a budget of 20,000 feasibility tests per ring
//   after which the ring is skipped: rings placed, skipped and left,
//   feasibility tests per second over the whole walk, and whether the
//   independent checker finds the timetable sound;
// - feasibility tests alone on the finished timetable, for random rings and
//   cells: tests per second;
// - the time of the timetable cost.
// Fixed seeds: the same school and the same walks on every run.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/synthetic_school.h"
#include "bench/timetable_validator.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "engine/search/condition_checks.h"
#include "engine/search/displacement_search.h"
#include "engine/search/feasibility_test.h"
#include "engine/search/placement_checks.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"
#include "engine/search/timetable_cost.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"

namespace {

// Counts feasibility tests; skips a ring that has used its budget.
class BenchHost : public RunHost {
 public:
  void Poll() override {
    ++tests;
    if (++ringTests == budget) CurrentRun().State = RunState::RunSkipSession;
  }
  long tests = 0;
  long ringTests = 0;
  long budget = 20000;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void ClearSearchMarks() {
  TimetableModel& model = Model();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    model.Sessions[i].SessionFlags &= static_cast<uint8_t>(~SessionSearchMark);
  }
}

// One ring through the relaxation; true when it was placed.
bool ScheduleRing(int head, BenchHost& host) {
  TimetableModel& model = Model();
  RunWorkingState& run = CurrentRun();
  run.State = RunState::RunGoing;
  host.ringTests = 0;
  bool teacherToChoose = false;
  WalkRing(head, [&](int i) {
    SessionRecord& s = model.Sessions[i];
    s.ChosenRoom = NoEntry;
    teacherToChoose = teacherToChoose || (IsRealSession(s) && s.Teacher == ToBeChosen && s.ChosenTeacher == NoEntry);
    return true;
  });
  // A "*" teacher is chosen before the ring is searched, as the ring
  // scheduling does.
  if (teacherToChoose) ChooseWildcardTeachers(head, 0);
  struct Try {
    int level;
    int depth;
  };
  for (const Try& t : {Try{1, 0}, Try{1, 1}, Try{0, 0}, Try{0, 1}, Try{0, 2}}) {
    ClearSearchMarks();
    SearchNode* root = NewSearchNode();
    if (!root) return false;
    root->Entries[0].Ring = head;
    const SearchResult result = SearchDisplacements(root, t.depth, t.level, t.level, t.level, t.level);
    FreeSearchNode(root);
    if (result == SearchResult::Placed) return true;
    if (result == SearchResult::Aborted) return false;
  }
  return false;
}

// The walks, the tests alone and the cost on one synthetic school; false
// when it could not be prepared.
bool RunSchool(const char* preset, platform::ScriptedUserInterface& ui, BenchHost& host) {
  InjectRandomSeed(20240612);
  SeedRandom();
  TimetableModel& model = Model();
  const SyntheticSchoolSummary school = GenerateSyntheticSchool(*SyntheticPreset(preset));
  if (!school.Error.empty() || !PrepareSessionTable(PreparationCaller::NewSolution)) {
    std::printf("the school could not be prepared %s\n", school.Error.c_str());
    for (const auto& message : ui.Messages()) std::printf("  %s\n", message.text.c_str());
    return false;
  }
  ResetTeacherMinimumCaches();
  RunWorkingState& run = CurrentRun();
  run = RunWorkingState{};
  run.Parameters.ContiguityStart = 1;
  run.Parameters.HeavySubjectPlacement = 'A';

  std::vector<int> heads;
  for (int i = model.LastSessionIndex; i >= 0; i = PrevRingIndex(i)) heads.push_back(FindRingHead(i));
  std::printf("\"%s\": %d groups, %d teachers, %d rooms, %d lines (%d in normal and %d in flexible connections, "
              "%d with a \"*\" teacher), %d sessions in %zu rings\n",
              preset, model.GroupCount, model.TeacherCount, model.RoomCount, school.Lines, school.ConnectedLines,
              school.FlexibleLines, school.WildcardLines, model.LastSessionIndex + 1, heads.size());

  // Three walks from an empty timetable, each with its own random draws.
  long totalTests = 0;
  double totalSeconds = 0;
  for (uint32_t seed : {1u, 2u, 3u}) {
    for (int head : heads) RemoveRing(head);
    InjectRandomSeed(seed);
    SeedRandom();
    host.tests = 0;
    int placed = 0;
    int skipped = 0;
    const auto walkStart = std::chrono::steady_clock::now();
    for (int head : heads) {
      if (ScheduleRing(head, host)) {
        ++placed;
      } else if (run.State == RunState::RunSkipSession) {
        ++skipped;
      }
    }
    const double walk = Seconds(walkStart);
    ClearSearchMarks();
    totalTests += host.tests;
    totalSeconds += walk;
    const TimetableValidation check = ValidateTimetable();
    std::printf("placing walk %u: %d rings placed, %d skipped at the budget, %zu left; %ld feasibility tests in "
                "%.3f s: %.0f tests/s; %s\n",
                seed, placed, skipped, heads.size() - placed - skipped, host.tests, walk, host.tests / walk,
                check.Valid ? "the checker finds it sound" : "the checker finds faults:");
    if (!check.Valid) std::printf("%s", check.Report().c_str());
  }
  std::printf("placing walks: %.0f feasibility tests/s\n", totalTests / totalSeconds);

  // Feasibility tests alone on the finished timetable.
  std::mt19937 random(7);
  constexpr int kTests = 200000;
  run.State = RunState::RunGoing;
  DisplacementList list;
  long fitting = 0;
  const int weekCells = WeekCellCount();
  // As inside a search, which indexes the sessions of each line.
  SearchLineSessions().Use();
  const auto testStart = std::chrono::steady_clock::now();
  for (int n = 0; n < kTests; ++n) {
    const int head = heads[random() % heads.size()];
    const int cell = static_cast<int>(random() % (weekCells / 2)) * 2;
    fitting += TestRingAtCell(head, cell, 1, 1, 1, 1, list) != RingRefused ? 1 : 0;
  }
  const double tests = Seconds(testStart);
  SearchLineSessions().Drop();
  std::printf("feasibility tests alone: %.0f tests/s (%.2f us each, %ld of %d fit)\n", kTests / tests,
              tests * 1e6 / kTests, fitting, kTests);

  const auto costStart = std::chrono::steady_clock::now();
  constexpr int kCosts = 200;
  for (int n = 0; n < kCosts; ++n) ComputeTimetableCost();
  std::printf("timetable cost: %.3f ms (value %.0f)\n", Seconds(costStart) * 1e3 / kCosts,
              model.Combinations[CostStatisticsSlot].TotalValue);
  return true;
}

}  // namespace

int main() {
  platform::IgnoreFileSizeSignal();
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  BenchHost host;
  SetRunHost(&host);
  // The school of the figure asked for, then one with every hour of the
  // week taught, where the search has to displace.
  bool prepared = true;
  for (const char* preset : {"secondary", "tight"}) prepared = RunSchool(preset, ui, host) && prepared;
  SetRunHost(nullptr);
  platform::SetUserInterface(nullptr);
  return prepared ? 0 : 1;
}
