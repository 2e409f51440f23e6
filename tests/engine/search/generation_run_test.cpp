// Generation runs end to end on small schools: every ring placed where the
// school allows it and the result valid, failures reported once and the run
// going on by itself, the review passes, stops, skips and resumes, the "*"
// teacher chain within what each teacher may take, advanced generation's
// choice, the moving modes, and the timetable kept when a run cannot be
// prepared.
#include "engine/search/generation_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/synthetic_school.h"
#include "bench/timetable_validator.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/flexible_arrangement.h"
#include "engine/preparation/session_building.h"
#include "engine/search/condition_checks.h"
#include "engine/search/displacement_search.h"
#include "engine/search/incident_list.h"
#include "engine/search/ring_scheduling.h"
#include "platform/user_interface.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"
#include "support/run_fixture.h"

namespace {

// A headless host that records what the run showed and can press "&Parar"
// or "S&altar Sesión" at a given poll and choose a proposal.
class ScriptedRunHost : public HeadlessRunHost {
 public:
  void Poll() override {
    if (clock) *clock += 1;
    HeadlessRunHost::Poll();
    if (FeasibilityTests == stopAtPoll) {
      StopRun();
      if (clock) stoppedAt = *clock;
    }
    if (FeasibilityTests == skipAtPoll) SkipSession();
  }
  // The script acts at a given poll: tests counted at once are polled one
  // by one.
  void PollTests(int count) override { RunHost::PollTests(count); }
  void OutOfMemory(std::string_view tag) override { memoryTags.emplace_back(tag); }
  void ShowRunProgress(int session) override {
    HeadlessRunHost::ShowRunProgress(session);
    shown.push_back({session, CurrentRun().ReviewPass, CurrentRun().Parameters.Power});
  }
  void RingFailed(int session, std::string_view banner) override {
    HeadlessRunHost::RingFailed(session, banner);
    if (!banner.empty()) reported.push_back(session);
  }
  void RunStoppedByUser(std::string_view banner) override { stops.emplace_back(banner); }
  void RunFinished(int unplacedSessions) override { finishedWith.push_back(unplacedSessions); }
  int ChooseProposal() override {
    const TimetableModel& model = Model();
    proposals.assign(model.Combinations.begin(), model.Combinations.begin() + model.CombinationCount);
    return proposalChoice;
  }
  void CloseRunWindow(bool showDataWindow) override { closes.push_back(showDataWindow); }
  // A clock of the test's own, when set: every poll takes a second.
  double NowSeconds() override { return clock ? *clock : HeadlessRunHost::NowSeconds(); }

  struct Shown {
    int session, reviewPass, power;
  };
  int64_t stopAtPoll = -1;
  int64_t skipAtPoll = -1;
  int proposalChoice = 0;
  std::vector<std::string> memoryTags;
  std::vector<Shown> shown;
  std::vector<int> reported;
  std::vector<std::string> stops;  // the banners of the user's stops
  std::vector<int> finishedWith;
  std::vector<CombinationRecord> proposals;
  std::vector<bool> closes;
  std::optional<double> clock;
  double stoppedAt = 0;
};

class GenerationRunTest : public PreparedRunFixture {
 protected:
  void SetUp() override {
    PreparedRunFixture::SetUp();
    EditedSession = -1;
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetRunHost(&run_);
    InjectRandomSeed(11);
  }

  void SetOption(Condition condition, int option) { run_.Settings.Options[static_cast<int>(condition)] = option; }

  // A week-long prohibition ("z") of a teacher.
  static void ProhibitTeacher(int teacher) {
    EntityRecord& record = Model().Teachers[teacher];
    std::fill(std::begin(record.CUAD), std::end(record.CUAD), 'z');
  }

  // The current session table prepared as a new solution, nothing placed.
  static void Prepare() { ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1); }

  // The highest index of the ring of each line's sessions, by line.
  static std::vector<int> RingsOfLine(int line) {
    std::vector<int> rings;
    const TimetableModel& model = Model();
    for (int i = model.LastSessionIndex; i >= 0; i = PrevRingIndex(i)) {
      if (model.Sessions[i].Line == line) rings.push_back(i);
    }
    return rings;
  }

  static void ExpectValid() {
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
  }

  ScriptedRunHost run_;
};

// --- Full runs --------------------------------------------------------------------

TEST_F(GenerationRunTest, AnEasySchoolIsPlacedWholeAndValid) {
  struct Case {
    const char* name;
    void (*build)();
  };
  const Case cases[] = {
      {"fixture school", [] { BuildFixtureSchool(); }},
      {"synthetic small school", [] { ASSERT_EQ(GenerateSyntheticSchool(*SyntheticPreset("small")).Error, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    c.build();
    run_ = ScriptedRunHost{};
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetOption(Condition::Contiguity, 1);
    SetOption(Condition::Preferences, 1);

    EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    EXPECT_EQ(CountUnplacedSessions(), 0);
    EXPECT_EQ(run_.finishedWith, std::vector<int>{0});
    EXPECT_TRUE(run_.reported.empty());
    EXPECT_GT(run_.FeasibilityTests, 0);
    ExpectValid();
    const TimetableModel& model = Model();
    EXPECT_TRUE(model.SolutionPresent);
    EXPECT_TRUE(model.DataModified);  // the automatic copy leaves the user's save to the user
    EXPECT_TRUE(model.KeysPending);
    EXPECT_TRUE(model.SessionsReorganised);
  }
}

// The hardest rings are tried first: the session building writes the
// hardest lines last, and the walk starts at the last session and goes
// down the table ring by ring.
TEST_F(GenerationRunTest, TheHardestRingIsTriedFirst) {
  ASSERT_EQ(GenerateSyntheticSchool(*SyntheticPreset("small")).Error, "");
  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  const TimetableModel& model = Model();
  std::vector<int> walk;
  for (const ScriptedRunHost::Shown& shown : run_.shown) {
    if (shown.reviewPass == 0) walk.push_back(shown.session);
  }
  ASSERT_FALSE(walk.empty());
  EXPECT_EQ(walk.front(), model.LastSessionIndex);
  EXPECT_TRUE(std::is_sorted(walk.rbegin(), walk.rend())) << "the walk goes down the table";
}

TEST_F(GenerationRunTest, ARingWithoutAPlaceIsReportedOnceAndTheRunFinishesWithoutIt) {
  // Lines that fit, and a line whose teacher may never teach: its alike
  // rings fail, the first reported, the others passed over; with few
  // sessions unplaced both review passes run at power 1, with many none
  // runs.
  struct Case {
    const char* name;
    int blockedHours;
    bool reviews;
  };
  for (const Case& c : {Case{"few unplaced", 2, true}, Case{"many unplaced", 6, false}}) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    run_ = ScriptedRunHost{};
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    run_.Settings.Power = 3;
    AddGroup("1A", "1", "A");
    AddGroup("1B", "1", "B");
    AddEntity(EntityTable::Teachers, "ANA");
    AddEntity(EntityTable::Teachers, "LUIS");
    const int nobody = AddEntity(EntityTable::Teachers, "NADIE");
    AddEntity(EntityTable::Rooms, "R1");
    AddEntity(EntityTable::Rooms, "R2");
    for (const char* subject : {"MAT", "LEN", "FIS", "HIS"}) AddSubjectName(subject);
    AddLine({.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "R1", .hours = "10", .sessions = "22222"});
    AddLine({.subject = "LEN", .group = "1B", .teacher = "LUIS", .room = "R2", .hours = "5", .sessions = "11111"});
    AddLine({.subject = "FIS", .group = "1B", .teacher = "ANA", .room = "R2", .hours = "10", .sessions = "22222"});
    const std::string sessions(c.blockedHours, '1');
    const int blocked = AddLine({.subject = "HIS", .group = "1B", .teacher = "NADIE", .room = "R2",
                                 .hours = std::to_string(c.blockedHours), .sessions = sessions});
    ProhibitTeacher(nobody);
    Model().KeysPending = true;

    EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    const std::vector<int> blockedRings = RingsOfLine(blocked);
    ASSERT_EQ(static_cast<int>(blockedRings.size()), c.blockedHours);
    EXPECT_EQ(run_.reported, std::vector<int>{blockedRings.front()});
    EXPECT_EQ(run_.RingFailures, 1);
    EXPECT_EQ(CountUnplacedSessions(), c.blockedHours);
    ExpectValid();
    const bool reviewed = std::any_of(run_.shown.begin(), run_.shown.end(),
                                      [](const ScriptedRunHost::Shown& s) { return s.reviewPass == 1; });
    EXPECT_EQ(reviewed, c.reviews);
    for (const ScriptedRunHost::Shown& s : run_.shown) {
      if (s.reviewPass != 0) {
        EXPECT_EQ(s.power, 1);
      }
    }
    // Outside the review passes the second alike ring was never tried.
    for (int ring : std::vector<int>(blockedRings.begin() + 1, blockedRings.end())) {
      for (const ScriptedRunHost::Shown& s : run_.shown) {
        if (s.reviewPass == 0) {
          EXPECT_NE(s.session, ring);
        }
      }
    }
  }
}

TEST_F(GenerationRunTest, TheSameSeedAndBudgetGiveTheSameTimetable) {
  SyntheticSchoolSpec spec = *SyntheticPreset("small");
  spec.HoursPerGroup = 28;
  const auto run = [&](uint32_t seed) {
    ResetCurrentModel();
    EXPECT_EQ(GenerateSyntheticSchool(spec).Error, "");
    run_ = ScriptedRunHost{};
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetOption(Condition::Contiguity, 1);
    run_.TestsPerRing = 300;
    InjectRandomSeed(seed);
    EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    return std::make_pair(TimetableSnapshot::Take(), run_.FeasibilityTests);
  };
  const auto [first, firstTests] = run(3);
  const auto [second, secondTests] = run(3);
  EXPECT_EQ(first.DifferenceFrom(second), "");
  EXPECT_EQ(firstTests, secondTests);
}

// Tests counted at once are counted as polling for each would count them:
// up to the one past the ring's budget, which gives the ring up.
TEST(HeadlessRunHostTest, TestsCountedAtOnceCountAsPollsOneByOne) {
  struct Case {
    int64_t budget;
    int64_t testsBefore;
    int count;
  };
  const Case cases[] = {
      {0, 0, 500},   // no budget
      {300, 0, 0},   // nothing to count
      {300, 10, 200},  // within the budget
      {300, 100, 200},  // the last test the budget allows
      {300, 100, 201},  // one past it
      {300, 250, 200},  // the budget runs out midway
      {300, 400, 5},   // already past it
  };
  RunWorkingState& run = CurrentRun();
  const RunWorkingState saved = run;
  for (const Case& c : cases) {
    std::array<HeadlessRunHost, 2> hosts;
    std::array<RunState, 2> states{};
    for (int k = 0; k < 2; ++k) {
      HeadlessRunHost& host = hosts[k];
      SetRunHost(&host);
      run.Parameters.MinutesPerSession = 0;
      run.StopMoment = 0;
      run.State = RunState::RunGoing;
      host.TestsPerRing = c.budget;
      for (int64_t t = 0; t < c.testsBefore; ++t) host.Poll();
      run.State = RunState::RunGoing;
      if (k == 0) {
        host.PollTests(c.count);
      } else {
        host.RunHost::PollTests(c.count);
      }
      states[k] = run.State;
    }
    SetRunHost(nullptr);
    SCOPED_TRACE(testing::Message() << "budget " << c.budget << ", before " << c.testsBefore << ", count " << c.count);
    EXPECT_EQ(hosts[0].FeasibilityTests, hosts[1].FeasibilityTests);
    EXPECT_EQ(hosts[0].RingsGivenUp, hosts[1].RingsGivenUp);
    EXPECT_EQ(states[0], states[1]);
  }
  run = saved;
}

TEST_F(GenerationRunTest, AFailedPreparationKeepsTheTimetableAndItsFreeTexts) {
  BuildFixtureSchool();
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  TimetableModel& model = Model();
  model.FreeTexts[0].Cell = 3;
  model.FreeTexts[0].TeacherId = 0;
  const TimetableSnapshot before = TimetableSnapshot::Take();

  // Lines without subject names: the checks refuse the data.
  model.SubjectNameCount = 0;
  model.KeysPending = true;
  run_.closes.clear();
  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Closed);
  EXPECT_EQ(run_.closes, std::vector<bool>{true});  // the data window shows the error list
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(model.FreeTexts[0].Cell, 3);
  EXPECT_TRUE(model.SolutionPresent);
}

TEST_F(GenerationRunTest, ASaveCancelledBeforeAFullRunRunsNothing) {
  BuildFixtureSchool();
  Model().DataModified = true;
  ui_.QueueAnswer(platform::MessageAnswer::Cancel);
  ASSERT_EQ(OpenGenerationRun(PonerTodas), 1);
  EXPECT_EQ(StartGeneration(), RunOutcome::Stopped);
  EXPECT_EQ(run_.FeasibilityTests, 0);
  EXPECT_FALSE(Model().SolutionPresent);
}

TEST_F(GenerationRunTest, NothingToPlaceOpensNoRun) {
  EXPECT_EQ(OpenGenerationRun(PonerTodas), 0);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "No hay asignaturas para colocar.");
}

// --- Stops, skips and resumes -------------------------------------------------------

TEST_F(GenerationRunTest, AStopWaitsForTheUserAndTheResumedRunGoesOnBelowTheStoppedRing) {
  ASSERT_EQ(GenerateSyntheticSchool(*SyntheticPreset("small")).Error, "");
  run_.stopAtPoll = 400;
  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Stopped);
  const RunWorkingState& run = CurrentRun();
  EXPECT_EQ(run.UserStopped, 1);
  // No failure: the stop is said as the user's, naming the ring it left.
  EXPECT_TRUE(run_.reported.empty());
  ASSERT_EQ(run_.stops.size(), 1u);
  EXPECT_NE(run_.stops[0].find("PARADO POR EL USUARIO"), std::string::npos) << run_.stops[0];
  EXPECT_EQ(run.StopMoment, 0);
  const int stopped = run.LastTriedRing;
  ASSERT_GE(stopped, 0);
  EXPECT_NE(run_.stops[0].find(DescribeSession(Model().Sessions[stopped])), std::string::npos);
  EXPECT_EQ(run.RunResumeIndex, stopped);
  const TimetableValidation partial = ValidateTimetable();
  EXPECT_TRUE(partial.Valid) << partial.Report();

  // "&Generar" again: the walk starts below the ring it stopped at.
  run_.shown.clear();
  EXPECT_EQ(StartGeneration(), RunOutcome::Finished);
  ASSERT_FALSE(run_.shown.empty());
  EXPECT_LT(run_.shown.front().session, stopped);
  for (const ScriptedRunHost::Shown& s : run_.shown) {
    if (s.reviewPass == 0) {
      EXPECT_NE(s.session, stopped);
    }
  }
  ExpectValid();
}

TEST_F(GenerationRunTest, ASkippedRingIsReportedAndTheRunGoesOnByItself) {
  ASSERT_EQ(GenerateSyntheticSchool(*SyntheticPreset("small")).Error, "");
  run_.skipAtPoll = 400;
  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  ASSERT_EQ(run_.reported.size(), 1u);
  EXPECT_EQ(CurrentRun().UserStopped, 0);
  ExpectValid();
}

TEST_F(GenerationRunTest, ARingThatRunsOutOfMemoryDeepInTheSearchIsGivenUpAndTheWalkGoesOn) {
  SyntheticSchoolSpec spec = *SyntheticPreset("small");
  spec.HoursPerGroup = 30;  // every hour of the week: rings have to make room
  ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  run_.Settings.Power = 3;
  LimitSearchNodes(1);  // the root of a search, never a node below it
  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  ASSERT_FALSE(run_.memoryTags.empty());
  EXPECT_EQ(run_.memoryTags[0], "EN RECURRE 2");
  // Rings below the first one given up were still tried by the walk.
  int lowestTried = Model().LastSessionIndex;
  for (const ScriptedRunHost::Shown& s : run_.shown) {
    if (s.reviewPass == 0) lowestTried = std::min(lowestTried, s.session);
  }
  EXPECT_LT(lowestTried, 10);
  ExpectValid();
}

TEST_F(GenerationRunTest, TheTimerResumesAFailedRunAfterItsStopTimeAndGivesUpSlowRings) {
  struct Case {
    const char* name;
    int placing;
    int stopSeconds;
    int userStopped;
    double now;
    TimerAction action;
  };
  const Case cases[] = {
      {"placing, before the stop time", 1, 10, 0, 109.5, TimerAction::None},
      {"placing, after the stop time", 1, 10, 0, 110.5, TimerAction::Resume},
      {"stop time 0: the next tick", 1, 0, 0, 100.5, TimerAction::Resume},
      {"moving: one second", 0, 10, 0, 101.5, TimerAction::Resume},
      {"stopped by the user", 1, 0, 1, 500, TimerAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunWorkingState& run = CurrentRun();
    run = RunWorkingState{};
    run.RunPlacing = c.placing;
    run.Parameters.StopSeconds = c.stopSeconds;
    run.UserStopped = c.userStopped;
    run.StopMoment = 100;
    run.State = RunState::RunGoing;
    EXPECT_EQ(GenerationTimerTick(c.now), c.action);
    if (c.action == TimerAction::Resume) {
      EXPECT_EQ(run.State, RunState::RunStopped);
      EXPECT_EQ(run.StopMoment, 0);
    }
  }

  RunWorkingState& run = CurrentRun();
  run = RunWorkingState{};
  run.Parameters.MinutesPerSession = 1;
  run.RingClockStart = 100;
  run.RingClockRunning = true;
  EXPECT_EQ(GenerationTimerTick(159), TimerAction::None);
  EXPECT_EQ(run.State, RunState::RunGoing);
  EXPECT_EQ(GenerationTimerTick(161), TimerAction::None);
  EXPECT_EQ(run.State, RunState::RunSkipSession);
}

// "Tiempo sesión actual" reads the ring clock: the time of the ring being
// scheduled, then that ring's whole time until the next one starts; "&Parar"
// keeps the time it had when pressed.
TEST_F(GenerationRunTest, TheRingClockKeepsTheTimeOfTheLastRing) {
  BuildFixtureSchool();
  Prepare();
  const TimetableModel& model = Model();
  run_.clock = 100;
  EXPECT_EQ(ScheduleRing(model.LastSessionIndex, -1), 1);
  const double ring = *run_.clock - 100;
  ASSERT_GT(ring, 0);
  *run_.clock += 50;
  EXPECT_EQ(RingClockTime(*run_.clock), ring);

  run_.stopAtPoll = run_.FeasibilityTests + 1;
  (void)ScheduleRing(PrevRingIndex(model.LastSessionIndex), -1);
  ASSERT_GT(run_.stoppedAt, 0) << "stopped during the ring";
  const double stopped = run_.stoppedAt - CurrentRun().RingClockStart;
  EXPECT_EQ(RingClockTime(*run_.clock + 50), stopped) << "the time when \"&Parar\" was pressed";
}

TEST_F(GenerationRunTest, TheWindowSettingsAreReadAsEveryRingReadsThem) {
  RunWindowSettings settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
  settings.MinutesPerSession = 75;
  settings.StopSeconds = -4;
  settings.Power = 4;
  settings.Options[static_cast<int>(Condition::ShowChanges)] = 1;
  settings.Options[static_cast<int>(Condition::MidHourSessions)] = 1;
  settings.Options[static_cast<int>(Condition::Contiguity)] = 0;
  ReadGenerationParameters(settings);
  const GenerationParameters& p = CurrentRun().Parameters;
  EXPECT_EQ(p.MinutesPerSession, 59);
  EXPECT_EQ(settings.MinutesPerSession, 59);
  EXPECT_EQ(p.StopSeconds, 0);
  EXPECT_EQ(p.Power, 4);
  EXPECT_EQ(p.AdvancedGeneration, 1);
  EXPECT_TRUE(settings.AdvancedGeneration);
  EXPECT_EQ(Model().Parameters.AllowMidHourSessions, 0);  // whole hours only
  EXPECT_EQ(settings.Options[static_cast<int>(Condition::MidHourSessions)], 0);

  CurrentRun().ReviewPass = 2;
  ReadGenerationParameters(settings);
  EXPECT_EQ(p.Power, 1);
  EXPECT_EQ(p.ContiguityStart, 2);
  EXPECT_EQ(p.ContiguityFloor, 1);
}

// --- The "*" teacher chain ------------------------------------------------------------

TEST_F(GenerationRunTest, TheWildcardChainKeepsEachTeacherWithinTheGroupsItMayTake) {
  // Four groups take EF with a "*" teacher; ANA may take one group, LUIS
  // two: one line is left without a teacher, noted as an incident.
  for (const char* group : {"1A", "1B", "1C", "1D"}) AddGroup(group, "1", "A");
  const int ana = AddEntity(EntityTable::Teachers, "ANA");
  const int luis = AddEntity(EntityTable::Teachers, "LUIS");
  for (const char* room : {"R1", "R2", "R3", "R4"}) AddEntity(EntityTable::Rooms, room);
  const int ef = AddSubjectName("EF");
  const char* rooms[] = {"R1", "R2", "R3", "R4"};
  const char* groups[] = {"1A", "1B", "1C", "1D"};
  std::vector<int> lines;
  for (int g = 0; g < 4; ++g) {
    lines.push_back(AddLine({.subject = "EF", .group = groups[g], .teacher = "*", .room = rooms[g], .hours = "3",
                             .sessions = "111"}));
  }
  AddTeacherSubject(ef, "1", "A", {{.teacher = ana, .groups = 1}, {.teacher = luis, .groups = 2}});
  Model().KeysPending = true;

  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  const TimetableModel& model = Model();
  std::vector<int> linesOf(2, 0);
  int linesWithout = 0;
  for (int line : lines) {
    std::set<int32_t> teachers;
    int placed = 0;
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (s.Line != line || s.PlacedCell == NotPlaced) continue;
      ++placed;
      teachers.insert(s.ChosenTeacher);
    }
    if (placed == 0) {
      ++linesWithout;
      continue;
    }
    EXPECT_EQ(placed, 3);
    ASSERT_EQ(teachers.size(), 1u) << "line " << line;  // a line keeps one teacher
    const int32_t teacher = *teachers.begin();
    ASSERT_TRUE(teacher == ana || teacher == luis);
    ++linesOf[teacher == ana ? 0 : 1];
  }
  EXPECT_EQ(linesOf[0], 1);
  EXPECT_EQ(linesOf[1], 2);
  EXPECT_EQ(linesWithout, 1);
  EXPECT_EQ(RunIncidents().Incidents().size(), 1u);
  ExpectValid();
}

// --- Advanced generation --------------------------------------------------------------

TEST_F(GenerationRunTest, AdvancedGenerationAppliesTheCheapestProposalOrTheOneChosen) {
  struct Case {
    const char* name;
    int choice;
    int slot;  // applied; -1 none
  };
  const Case cases[] = {
      {"the cheapest", 0, 0},
      {"the second", -1, 1},
      {"not placed", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    CurrentRun() = RunWorkingState{};
    run_ = ScriptedRunHost{};
    BuildFixtureSchool();
    Prepare();
    TimetableModel& model = Model();
    // A few rings placed by hand, so that the cells differ in cost.
    PlaceRing(0, 0);
    PlaceRing(model.LastSessionIndex - 1, 14);
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetOption(Condition::ShowChanges, 1);
    run_.Settings.Power = 1;
    run_.proposalChoice = c.choice;
    CurrentRun().RunMode = std::string(PonerNoColocadas);
    CurrentRun().RunPlacing = 1;
    const int ring = RingsOfLine(fixture_school::LEN_1B).front();
    ASSERT_EQ(model.Sessions[ring].PlacedCell, NotPlaced);

    const int placed = ScheduleRing(ring, -1);
    ASSERT_GE(run_.proposals.size(), 2u);
    for (std::size_t k = 1; k < run_.proposals.size(); ++k) {
      EXPECT_LE(run_.proposals[k - 1].TotalValue, run_.proposals[k].TotalValue);
    }
    if (c.slot < 0) {
      EXPECT_EQ(placed, 0);
      EXPECT_EQ(model.Sessions[ring].PlacedCell, NotPlaced);
      continue;
    }
    EXPECT_EQ(placed, 1);
    const CombinationRecord& applied = run_.proposals[c.slot];
    ASSERT_EQ(applied.MoveCount, 1);  // depth 0: the ring alone, on a free cell
    EXPECT_EQ(RingCell(model.Sessions[FindRingHead(ring)]), applied.Moves[0].NewCell);
    ExpectValid();
  }
}

TEST_F(GenerationRunTest, AnAdvancedRunChoosesTheRoomsOfTheProposalsItApplies) {
  // A combination keeps cells only: the rooms of lines with alternative
  // rooms are chosen again where it puts their rings.
  const char* groups[] = {"1A", "1B", "1C"};
  const char* teachers[] = {"ANA", "LUIS", "EVA"};
  for (int k = 0; k < 3; ++k) {
    AddGroup(groups[k], "1", "A");
    AddEntity(EntityTable::Teachers, teachers[k]);
  }
  AddEntity(EntityTable::Rooms, "R1");
  AddEntity(EntityTable::Rooms, "R2");
  AddSubjectName("MAT");
  for (int k = 0; k < 3; ++k) {
    AddLine({.subject = "MAT", .group = groups[k], .teacher = teachers[k], .room = "R1", .hours = "4",
             .sessions = "1111", .otherRooms = {"R2"}});
  }
  Model().KeysPending = true;
  run_.Settings.AdvancedGeneration = true;
  EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_EQ(check.PlacedSessions, 12);
  EXPECT_EQ(check.PlacedWithoutRoom, 0);
}

TEST_F(GenerationRunTest, StoppingAtTheProposalsStopsTheRun) {
  BuildFixtureSchool();
  Prepare();
  SetOption(Condition::ShowChanges, 1);
  run_.Settings.Power = 1;
  run_.proposalChoice = 3;  // "&Alto"
  CurrentRun().RunMode = std::string(PonerNoColocadas);
  CurrentRun().RunPlacing = 1;
  const int ring = RingsOfLine(fixture_school::LEN_1B).front();
  EXPECT_EQ(ScheduleRing(ring, -1), 0);
  EXPECT_FALSE(run_.proposals.empty());
  EXPECT_EQ(CurrentRun().State, RunState::RunStopped);
  EXPECT_EQ(CurrentRun().UserStopped, 1);
  EXPECT_EQ(Model().Sessions[ring].PlacedCell, NotPlaced);
}

// --- The other modes ---------------------------------------------------------------------

// A school of one group whose two teachers teach without gaps, placed by
// hand: ANA Monday 1st to 3rd hour, LUIS Tuesday 1st and 2nd.
class PlacedSchoolTest : public GenerationRunTest {
 protected:
  void SetUp() override {
    GenerationRunTest::SetUp();
    AddGroup("1A", "1", "A");
    AddEntity(EntityTable::Teachers, "ANA");
    AddEntity(EntityTable::Teachers, "LUIS");
    AddEntity(EntityTable::Rooms, "R1");
    AddSubjectName("MAT");
    AddSubjectName("LEN");
    mat_ = AddLine({.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "R1", .hours = "3", .sessions = "111"});
    len_ = AddLine({.subject = "LEN", .group = "1A", .teacher = "LUIS", .room = "R1", .hours = "2", .sessions = "11"});
    Model().KeysPending = true;
    Prepare();
    const int day = CellsPerDay();
    int mat = 0;
    int len = 0;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      const SessionRecord& s = Model().Sessions[i];
      if (s.Line == mat_) PlaceRing(i, 2 * mat++);
      if (s.Line == len_) PlaceRing(i, day + 2 * len++);
    }
    ASSERT_EQ(CountUnplacedSessions(), 0);
  }
  int mat_ = 0;
  int len_ = 0;
};

TEST_F(PlacedSchoolTest, MovingUnmetConditionsMovesNothingOnATimetableThatMeetsThemAll) {
  const TimetableSnapshot before = TimetableSnapshot::Take();
  EXPECT_EQ(RunHeadlessGeneration(MoverNoCondic), RunOutcome::Finished);
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(run_.FeasibilityTests, 0);
  EXPECT_EQ(run_.finishedWith, std::vector<int>{0});
}

TEST_F(PlacedSchoolTest, MovingUnmetConditionsMovesTheSessionThatLeavesAGap) {
  // ANA's third hour goes to the 5th hour: a gap of an hour on Monday.
  const int third = RingsOfLine(mat_).front();
  PlaceRing(third, 8);
  EXPECT_EQ(RunHeadlessGeneration(MoverNoCondic), RunOutcome::Finished);
  EXPECT_GT(run_.FeasibilityTests, 0);
  EXPECT_EQ(CountUnplacedSessions(), 0);
  ExpectValid();
}

TEST_F(PlacedSchoolTest, MovingMarkedRingsMovesTheMarkedOnesAndNeverAFixedOne) {
  TimetableModel& model = Model();
  const std::vector<int> mat = RingsOfLine(mat_);
  model.Sessions[mat[0]].SessionFlags = SessionMarked;
  model.Sessions[mat[1]].SessionFlags = SessionMarked | SessionFixed;
  const int fixedCell = model.Sessions[mat[1]].PlacedCell;
  const int markedCell = model.Sessions[mat[0]].PlacedCell;
  EXPECT_EQ(RunHeadlessGeneration(MoverMarcadas), RunOutcome::Finished);
  EXPECT_EQ(model.Sessions[mat[1]].PlacedCell, fixedCell);
  EXPECT_EQ(model.Sessions[mat[1]].SessionFlags, SessionMarked | SessionFixed);
  EXPECT_NE(model.Sessions[mat[0]].PlacedCell, markedCell);
  EXPECT_NE(model.Sessions[mat[0]].PlacedCell, NotPlaced);
  EXPECT_EQ(model.Sessions[mat[0]].SessionFlags & SessionMarked, 0);
  ExpectValid();
}

TEST_F(PlacedSchoolTest, MovingAnEditedSessionThatIsNotPlacedStops) {
  const int ring = RingsOfLine(len_).front();
  RemoveRing(ring);
  EditedSession = ring;
  EXPECT_EQ(RunHeadlessGeneration(MoverEditada), RunOutcome::Stopped);
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_EQ(ui_.Messages().back().text, "La sesi\xF3n editada no est\xE1 colocada");
  EXPECT_EQ(CurrentRun().UserStopped, 1);
  EXPECT_EQ(run_.FeasibilityTests, 0);
}

TEST_F(PlacedSchoolTest, AnEditedSessionThatCannotMoveStaysAndARetrySearchesAgain) {
  // ANA may teach only where she teaches now, and the search may not make
  // room: her ring has nowhere else to go.
  EntityRecord& ana = Model().Teachers[0];
  std::fill(std::begin(ana.CUAD), std::end(ana.CUAD), 'x');
  std::fill(ana.CUAD, ana.CUAD + 6, '.');
  run_.Settings.Power = 1;
  const int ring = RingsOfLine(mat_).front();
  const int cell = Model().Sessions[ring].PlacedCell;
  EditedSession = ring;
  EXPECT_EQ(RunHeadlessGeneration(MoverEditada), RunOutcome::Stopped);
  EXPECT_EQ(run_.reported, std::vector<int>{ring});
  EXPECT_EQ(CurrentRun().UserStopped, 1);
  EXPECT_EQ(Model().Sessions[ring].PlacedCell, cell);
  const int64_t tests = run_.FeasibilityTests;
  EXPECT_GT(tests, 0);

  EXPECT_EQ(StartGeneration(), RunOutcome::Stopped);
  EXPECT_GT(run_.FeasibilityTests, tests);
  EXPECT_EQ(Model().Sessions[ring].PlacedCell, cell);
  ExpectValid();
}

TEST_F(PlacedSchoolTest, DisplacedRingsArePlacedAgainWhereverTheListBegins) {
  TimetableModel& model = Model();
  const std::vector<int> mat = RingsOfLine(mat_);
  // The ring at the top of the table, the first a fresh walk stands on.
  const int top = model.LastSessionIndex;
  RemoveRing(top);
  RemoveRing(mat[1]);
  DisplacedSessions[0] = top;
  DisplacedSessions[1] = mat[1];
  EXPECT_EQ(RunHeadlessGeneration(PonerDesplazadas), RunOutcome::Finished);
  EXPECT_EQ(CountUnplacedSessions(), 0);
  ExpectValid();
}

TEST_F(GenerationRunTest, ADisplacedBlockOfTwoUnitsIsPlacedAgain) {
  BuildFixtureSchool();
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  TimetableModel& model = Model();
  // FIS 2A is taught in two blocks of two units: the change lists a block
  // by its head, the lowest of its units. (The upper block: regeneration
  // gives the first alike ring it meets the placement it carries over.)
  int block = -1;
  for (int i = model.LastSessionIndex; i >= 0 && block < 0; --i) {
    if (model.Sessions[i].Line == fixture_school::FIS_2A) block = FindRingHead(i);
  }
  ASSERT_GE(block, 0);
  ASSERT_EQ(model.Sessions[block].BlockCount, 2);
  RemoveRing(block);
  DisplacedSessions[0] = block;
  run_ = ScriptedRunHost{};
  run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
  EXPECT_EQ(RunHeadlessGeneration(PonerDesplazadas), RunOutcome::Finished);
  EXPECT_NE(model.Sessions[block].PlacedCell, NotPlaced);
  EXPECT_EQ(CountUnplacedSessions(), 0);
  ExpectValid();
}

TEST_F(GenerationRunTest, ModesOtherThanAFullRunNeedASolution) {
  BuildFixtureSchool();
  EXPECT_EQ(RunHeadlessGeneration(PonerNoColocadas), RunOutcome::Closed);
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_EQ(ui_.Messages().back().text, "No hay soluci\xF3n en memoria.");
}

TEST_F(GenerationRunTest, PlacingTheUnplacedAsksBeforeDroppingFreeTexts) {
  BuildFixtureSchool();
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  TimetableModel& model = Model();
  struct Case {
    platform::MessageAnswer answer;
    RunOutcome outcome;
    bool kept;
  };
  for (const Case& c : {Case{platform::MessageAnswer::Cancel, RunOutcome::Closed, true},
                        Case{platform::MessageAnswer::Yes, RunOutcome::Finished, true},
                        Case{platform::MessageAnswer::No, RunOutcome::Finished, false}}) {
    model.FreeTexts[0].Cell = 4;
    ui_.QueueAnswer(c.answer);
    EXPECT_EQ(RunHeadlessGeneration(PonerNoColocadas), c.outcome);
    EXPECT_EQ(model.FreeTexts[0].Cell != FreeCell, c.kept);
  }
}

// --- Flexible connections ----------------------------------------------------------------

TEST_F(GenerationRunTest, AnotherFlexibleArrangementRewritesTheConnectionAndKeepsPlacedRings) {
  using namespace fixture_school;
  BuildFixtureSchool();
  Prepare();
  TimetableModel& model = Model();
  std::vector<int> members;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (model.Sessions[i].FlexibleConnection == FlexibleConnection) members.push_back(i);
  }
  ASSERT_EQ(members.size(), 4u);  // two columns of two levels, one cell empty
  const int rows = model.Connections[FlexibleConnection].Rows;
  ASSERT_EQ(rows, 2);
  const auto lines = [&] {
    std::multiset<int32_t> found;
    for (int i : members) found.insert(model.Sessions[i].Line);
    return found;
  };
  const std::multiset<int32_t> before = lines();
  const int failed = members.back();
  CurrentRun().RunMode = std::string(PonerNoColocadas);
  EXPECT_EQ(RetryFlexibleArrangement(failed), 0);  // full runs only

  // The upper column's ring failed: the level-2 line moves into it.
  CurrentRun().RunMode = std::string(PonerTodas);
  FlexibleArrangementCounters.fill(0);
  const SessionRecord old = model.Sessions[failed];
  EXPECT_EQ(RetryFlexibleArrangement(failed), 1);
  EXPECT_NE(model.Sessions[failed].Line, old.Line);
  EXPECT_EQ(lines(), before);
  for (int i : members) {
    const SessionRecord& s = model.Sessions[i];
    EXPECT_EQ(s.NextInRing, s.LayoutRow == 0 ? i + rows - 1 : i - 1);
    const ConnectionCell* cell = model.GetConnectionCell(FlexibleConnection, s.LayoutRow, s.LayoutColumn);
    ASSERT_NE(cell, nullptr);
    if (IsRealSession(s)) {
      EXPECT_EQ(cell->Line, s.Line);
    }
  }

  // With the lower column's ring placed there is no other arrangement, and
  // the placed records stay as they are.
  PlaceRing(members.front(), 0);
  const SessionRecord placed = model.Sessions[members.front()];
  FlexibleArrangementCounters.fill(0);
  EXPECT_EQ(RetryFlexibleArrangement(failed), 0);
  EXPECT_EQ(std::memcmp(&model.Sessions[members.front()], &placed, sizeof placed), 0);
  EXPECT_EQ(lines(), before);
  ExpectValid();
}

// "Sin colocar" is the count a save writes, in a full run too: the sessions
// below the walk and the one being tried are not placed, a record that is
// no session is no session.
TEST_F(GenerationRunTest, TheProgressCountsTheSessionsWithoutAPlace) {
  BuildFixtureSchool();
  Prepare();
  TimetableModel& model = Model();
  PlaceRing(model.LastSessionIndex, 0);
  const int at = 5;
  int unplaced = 0;
  int sessions = 0;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    sessions += IsRealSession(model.Sessions[i]) ? 1 : 0;
    unplaced += IsRealSession(model.Sessions[i]) && model.Sessions[i].PlacedCell == NotPlaced ? 1 : 0;
  }
  ASSERT_LT(sessions, model.LastSessionIndex + 1) << "the table holds a record that is no session";
  ASSERT_TRUE(IsRealSession(model.Sessions[at]));
  CurrentRun().RunMode = std::string(PonerTodas);
  const RunProgress progress = ComputeRunProgress(at);
  EXPECT_EQ(progress.Total, sessions);
  EXPECT_EQ(progress.Current, at + 1);
  EXPECT_EQ(progress.Unplaced, unplaced);
  EXPECT_NE(progress.Banner.find("G E N E R A N D O"), std::string::npos);
  CurrentRun().RunMode = std::string(PonerNoColocadas);
  EXPECT_EQ(ComputeRunProgress(at).Unplaced, CountUnplacedSessions());
}

}  // namespace
