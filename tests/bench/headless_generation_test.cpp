// Generation without a screen on a real school: the small school, tight
// enough to need chains of displacements, is placed whole at power 4 with
// the conditions the run window opens with; and a run that goes on until
// placed ends with every session placed, the steps it took and when its
// last session was placed.
#include "bench/headless_generation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"
#include "support/model_fixture.h"

namespace {

class HeadlessGeneration : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ui_.SetDefaultAnswer(platform::MessageAnswer::No);  // no warning checks
    platform::SetUserInterface(&ui_);
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
    Model().DataModified = false;
  }
  void TearDown() override {
    SetRunHost(nullptr);
    InjectRandomSeed(std::nullopt);
    platform::SetUserInterface(nullptr);
  }

  platform::ScriptedUserInterface ui_;
};

TEST_F(HeadlessGeneration, TheSmallSchoolIsPlacedWholeAtPowerFourWithTheDesignedConditions) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TimedRunHost host;
    host.Settings = ConditionSettings(RunConditions::Designed, 4, false);
    SetRunHost(&host);
    InjectRandomSeed(seed);
    ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    SetRunHost(nullptr);
    EXPECT_EQ(CountUnplacedSessions(), 0);
    const TimetableValidation validation = ValidateTimetable();
    EXPECT_TRUE(validation.Valid) << validation.Report();
    Model().DataModified = false;
  }
}

TEST_F(HeadlessGeneration, GoingOnUntilPlacedRaisesThePowerOnlyWhileSessionsStayUnplaced) {
  TimedRunHost host;
  host.TestsPerRing = 0;
  InjectRandomSeed(1);
  const TimedRunHost::Clock::time_point start = TimedRunHost::Clock::now();
  const UntilPlacedRun run = GenerateUntilPlaced(host, RunConditions::Designed, 2, 600);
  const long long elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(TimedRunHost::Clock::now() - start).count();
  const std::vector<GenerationStep>& steps = run.Steps;
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front().Mode, PonerTodas);
  EXPECT_EQ(steps.front().Power, 2);
  EXPECT_GT(steps.front().Unplaced, 0) << "power 2 leaves the small school unplaced";
  for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
    EXPECT_EQ(steps[i].Mode, PonerNoColocadas);
    EXPECT_EQ(steps[i].Power, 2 + static_cast<int>(i));
    EXPECT_GT(steps[i - 1].Unplaced, 0);
  }
  EXPECT_EQ(steps.back().Mode, MoverNoCondic);
  EXPECT_EQ(steps.back().Unplaced, 0);
  EXPECT_TRUE(ValidateTimetable().Valid);
  // The last session was placed by a step after the first, before the
  // moves began (each step's time is rounded down).
  long long placing = 0;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) placing += steps[i].Milliseconds;
  EXPECT_GE(run.PlacedAfterMilliseconds + 1, steps.front().Milliseconds);
  EXPECT_LE(run.PlacedAfterMilliseconds, placing + static_cast<long long>(steps.size()));
  EXPECT_LE(run.PlacedAfterMilliseconds, elapsed);
}

}  // namespace
