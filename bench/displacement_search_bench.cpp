// The displacement search on a school of realistic size: 30 groups of 28
// hours a week over 5 days of 6 hours with a break after the third hour,
// 60 teachers, 40 rooms (home rooms, laboratories chosen among "LAB*",
// gymnasiums for two classes chosen among "GYM*"), every second pair of
// groups sharing optional subjects in a connection; about 850 sessions
// prepared as a run prepares them (difficulty order, session building).
//
// Prints:
// - a placing walk from the last session down, each ring searched as the
//   relaxation would: strict levels at depths 0 and 1, then level 0 at
//   depths 0, 1 and 2, with a budget of 20,000 feasibility tests per ring
//   after which the ring is skipped: rings placed, skipped and left, and
//   feasibility tests per second over the whole walk;
// - feasibility tests alone on the finished timetable, for random rings and
//   cells: tests per second;
// - the time of the timetable cost.
// Fixed seed: the same school and the same walk on every run.
//
// The school is generated here; it belongs in the shared synthetic-school
// generator once that exists.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/cell_codes.h"
#include "engine/condition_checks.h"
#include "engine/displacement_search.h"
#include "engine/engine_state.h"
#include "engine/feasibility_test.h"
#include "engine/placement_checks.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "engine/session_building.h"
#include "engine/session_rings.h"
#include "engine/text_utilities.h"
#include "engine/timetable_cost.h"
#include "engine/timetable_model.h"
#include "platform/user_interface.h"

namespace {

constexpr int kGroups = 30;
constexpr int kTeachers = 60;
constexpr int kTeacherHours = 14;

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

struct Subject {
  const char* abbrev;
  int weight;
  const char* sessions;  // block lengths in hours
  const char* rooms;     // "" = the group's home room
};

void BuildSchool() {
  TimetableModel& model = Model();
  model.ResetModel();
  model.ClearSolution(1);
  model.Parameters.DaysPerWeek = 5;
  model.Parameters.HoursPerDay = 6;
  model.Parameters.Cuts[0] = 3;
  model.UpdateDayBands();

  const auto addEntity = [&](EntityTable table, const std::string& abbrev, int maxPerDay) {
    const int index = model.Count(table)++;
    EntityRecord& entity = model.Table(table)[index];
    entity.ID = index;
    SetField(entity.ABREV, abbrev);
    std::fill(std::begin(entity.CUAD), std::end(entity.CUAD), '.');
    entity.MAXHDIA = maxPerDay;
    return index;
  };
  for (int g = 0; g < kGroups; ++g) {
    const int group = addEntity(EntityTable::Groups, "G" + std::to_string(g), 30);
    SetField(model.Groups[group].NIVEL, std::to_string(1 + g / 8));
    SetField(model.Groups[group].CURSO, std::string(1, static_cast<char>('A' + g % 8)));
  }
  for (int t = 0; t < kTeachers; ++t) {
    addEntity(EntityTable::Teachers, "P" + std::to_string(t), 5);
    model.Teachers[t].MINHDIA = 1;
  }
  for (int g = 0; g < kGroups; ++g) addEntity(EntityTable::Rooms, "A" + std::to_string(g), 30);
  for (int l = 0; l < 8; ++l) addEntity(EntityTable::Rooms, "LAB" + std::to_string(l), 30);
  for (int y = 0; y < 2; ++y) {
    const int gym = addEntity(EntityTable::Rooms, "GYM" + std::to_string(y), 30);
    std::fill(std::begin(model.Rooms[gym].CUAD), std::end(model.Rooms[gym].CUAD), '2');
  }
  // Some teachers never teach the last hour; some groups prefer not to.
  for (int t = 0; t < kTeachers; t += 4) {
    for (int d = 0; d < 5; ++d) std::fill_n(model.Teachers[t].CUAD + d * 12 + 10, 2, 'x');
  }
  for (int g = 0; g < kGroups; g += 3) {
    for (int d = 0; d < 5; ++d) std::fill_n(model.Groups[g].CUAD + d * 12 + 10, 2, 'p');
  }

  const Subject subjects[] = {
      {"MAT", 5, "1111", ""},  {"LEN", 4, "1111", ""}, {"ING", 3, "111", ""}, {"CIE", 4, "21", "LAB*"},
      {"SOC", 3, "111", ""},   {"EF", 1, "2", "GYM*"}, {"TEC", 2, "2", "LAB*"}, {"MUS", 1, "11", ""},
      {"PLA", 1, "2", ""},     {"TUT", 1, "1", ""},    {"OPT", 2, "11", ""},
  };
  for (const Subject& subject : subjects) {
    const int index = model.SubjectNameCount++;
    model.SubjectNames[index].ID = index;
    SetField(model.SubjectNames[index].ABREV, subject.abbrev);
    model.SubjectNames[index].POND = static_cast<uint8_t>(subject.weight);
  }

  // Teachers take one subject's groups in turn up to their hours.
  int teacher = 0;
  int load = 0;
  int connection = 1;
  for (const Subject& subject : subjects) {
    int hours = 0;
    for (const char* s = subject.sessions; *s; ++s) hours += *s - '0';
    for (int g = 0; g < kGroups; ++g) {
      if (load + hours > kTeacherHours) {
        teacher = (teacher + 1) % kTeachers;
        load = 0;
      }
      load += hours;
      const int index = model.SubjectLineCount++;
      SubjectLineRecord& line = model.SubjectLines[index];
      line.ID = index;
      SetField(line.ASIG, subject.abbrev);
      SetField(line.GRUP, "G" + std::to_string(g));
      SetField(line.PROF, "P" + std::to_string(teacher));
      SetField(line.AULA[0], subject.rooms[0] ? std::string(subject.rooms) : "A" + std::to_string(g));
      SetField(line.NHORAS, std::to_string(hours));
      SetField(line.SESI, subject.sessions);
      line.NCON = line.NCONFLEX = line.NIVELCON = static_cast<int16_t>(NoEntry);
      // Optional subjects: each group of a pair with its own teacher, both
      // pairs' hours at the same time.
      if (std::string(subject.abbrev) == "OPT" && g % 4 < 2) {
        line.NCON = static_cast<int16_t>(connection + g / 4);
        SetField(line.SESICON, subject.sessions);
      }
    }
  }
  model.KeysPending = true;
}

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
  WalkRing(head, [&](int i) {
    model.Sessions[i].ChosenRoom = NoEntry;
    return true;
  });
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

}  // namespace

int main() {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  BenchHost host;
  SetRunHost(&host);
  InjectRandomSeed(20240612);
  SeedRandom();
  TimetableModel& model = Model();
  if (model.AllocateModel() != 1) return 1;
  BuildSchool();
  if (!PrepareSessionTable(PreparationCaller::NewSolution)) {
    std::printf("the school could not be prepared\n");
    for (const auto& message : ui.Messages()) std::printf("  %s\n", message.text.c_str());
    return 1;
  }
  ResetTeacherMinimumCaches();
  RunWorkingState& run = CurrentRun();
  run.Parameters.ContiguityStart = 1;
  run.Parameters.HeavySubjectPlacement = 'A';

  std::vector<int> heads;
  for (int i = model.LastSessionIndex; i >= 0; i = PrevRingIndex(i)) heads.push_back(FindRingHead(i));
  std::printf("%d groups, %d teachers, %d rooms, %d sessions in %zu rings\n", model.GroupCount, model.TeacherCount,
              model.RoomCount, model.LastSessionIndex + 1, heads.size());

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
    std::printf("placing walk %u: %d rings placed, %d skipped at the budget, %zu left; %ld feasibility tests in "
                "%.3f s: %.0f tests/s\n",
                seed, placed, skipped, heads.size() - placed - skipped, host.tests, walk, host.tests / walk);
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

  SetRunHost(nullptr);
  platform::SetUserInterface(nullptr);
  return 0;
}
