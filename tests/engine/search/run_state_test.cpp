// The run state: the levels each condition option gives, the forced levels
// of review pass 2 and of whole-hour mode, the option shown for given
// levels, and the start values.
#include "engine/search/run_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields a condition sets, as one text, so that a case names them all.
std::string Fields(const GenerationParameters& p, int32_t midHour) {
  // Each condition's pair is written as its start digit then its floor digit, so "C21" means
  // ContiguityStart 2 and ContiguityFloor 1. HeavySubjectPlacement is appended as it stands, and
  // the mid-hour value comes from the separate argument, not from the parameters.
  return "W" + std::to_string(p.WeightingStart) + std::to_string(p.WeightingFloor) + " A" +
         std::to_string(p.AlternationStart) + std::to_string(p.AlternationFloor) + " C" +
         std::to_string(p.ContiguityStart) + std::to_string(p.ContiguityFloor) + " P" +
         std::to_string(p.PreferenceStart) + std::to_string(p.PreferenceFloor) + " pro" +
         std::to_string(p.ProhibitionsOn) + " show" + std::to_string(p.ShowChanges) + " heavy" +
         p.HeavySubjectPlacement + " mid" + std::to_string(midHour) + " bld" +
         std::to_string(p.BuildingChangeAtCutsOnly) + " min" + std::to_string(p.TeacherMinimumOn);
}

// These are the fields of default-constructed parameters with a mid-hour value of 0. The table
// below reuses it for the cases that must change nothing.
constexpr char kStart[] = "W00 A00 C00 P00 pro1 show0 heavy? mid0 bld1 min0";

// Pins the start values other code begins from: the condition fields, power, stop seconds and the
// five weights. It also checks that a fresh run state is going with no ring tried yet. The
// enumerator's number is checked too, so reordering RunState fails here.
TEST(RunState, StartValues) {
  const GenerationParameters p;
  EXPECT_EQ(Fields(p, 0), kStart);
  EXPECT_EQ(p.Power, 2);
  EXPECT_EQ(p.MinutesPerSession, 0);
  EXPECT_EQ(p.StopSeconds, 10);
  EXPECT_EQ(p.AdvancedGeneration, 0);
  const GenerationWeights w;
  // Packing the weights into arrays compares all five in one assertion and prints every value when
  // one differs.
  EXPECT_EQ((std::array{w.HUECOS, w.PROHIB, w.PREFER, w.PONDER, w.ALTER}), (std::array{50, 20, 10, 5, 50}));
  const RunWorkingState run;
  EXPECT_EQ(run.State, RunState::RunGoing);
  EXPECT_EQ(run.LastTriedRing, -1);
  EXPECT_EQ(static_cast<int>(RunState::RunProposalStop), 3);
}

// Each case applies one option to default parameters and compares the whole field text, so each
// case also proves that no other field moved.
TEST(RunState, OptionToLevels) {
  struct Case {
    Condition condition;
    int option;
    bool moving;
    const char* fields;
  };
  // Contiguity option 1 gives C20 when not moving and C21 when moving: the moving flag changes
  // only the floor.
  const Case cases[] = {
      {Condition::Weighting, 0, false, "W00 A00 C00 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Weighting, 1, false, "W10 A00 C00 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Weighting, 2, false, "W11 A00 C00 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Alternation, 1, false, "W00 A20 C00 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Alternation, 2, false, "W00 A22 C00 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Alternation, 3, false, "W00 A33 C00 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Contiguity, 1, false, "W00 A00 C20 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Contiguity, 1, true, "W00 A00 C21 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Contiguity, 2, true, "W00 A00 C22 P00 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Preferences, 1, false, "W00 A00 C00 P10 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Preferences, 2, false, "W00 A00 C00 P11 pro1 show0 heavy? mid0 bld1 min0"},
      {Condition::Prohibitions, 0, false, "W00 A00 C00 P00 pro0 show0 heavy? mid0 bld1 min0"},
      {Condition::ShowChanges, 1, false, "W00 A00 C00 P00 pro1 show1 heavy? mid0 bld1 min0"},
      {Condition::HeavySubjects, 1, false, "W00 A00 C00 P00 pro1 show0 heavyP mid0 bld1 min0"},
      {Condition::HeavySubjects, 2, false, "W00 A00 C00 P00 pro1 show0 heavyF mid0 bld1 min0"},
      {Condition::HeavySubjects, 3, false, "W00 A00 C00 P00 pro1 show0 heavyA mid0 bld1 min0"},
      {Condition::MidHourSessions, 1, false, "W00 A00 C00 P00 pro1 show0 heavy? mid1 bld1 min0"},
      {Condition::BuildingChangeAtCuts, 0, false, "W00 A00 C00 P00 pro1 show0 heavy? mid0 bld0 min0"},
      {Condition::TeacherMinimum, 1, false, "W00 A00 C00 P00 pro1 show0 heavy? mid0 bld1 min1"},
      // No option checked, or one the condition does not offer: unchanged.
      {Condition::Weighting, NoOptionChecked, false, kStart},
      {Condition::Prohibitions, 2, false, kStart},
  };
  for (const Case& c : cases) {
    // The trace names the condition by its key text and the option number, so a failing row can be
    // found in the table.
    SCOPED_TRACE(std::string(ConditionKeys[static_cast<int>(c.condition)]) + " " + std::to_string(c.option));
    GenerationParameters p;
    int32_t midHour = 0;
    // midHour starts at 0 for each case and is set apart from p, so only the MidHourSessions case
    // expects mid1.
    ApplyConditionOption(p, midHour, c.condition, c.option, c.moving);
    EXPECT_EQ(Fields(p, midHour), c.fields);
    // Loading the tree again shows the option that was read, except
    // "Contigüidad" Si of a moving run, whose levels no option shows.
    if (c.option >= 0 && c.option < ConditionOptionCount(c.condition) && !(c.moving && c.option == 1)) {
      // The NoOptionChecked and out-of-range cases are skipped because they leave the start
      // values, which would read back as whatever option those values match, not as the option
      // passed.
      EXPECT_EQ(ConditionOptionFor(p, midHour, c.condition), c.option);
    }
  }
}

// Options left at NoOptionChecked keep their start values, so only the three set here show in the
// first result.
TEST(RunState, TreeReadingInReviewPassAndWholeHourMode) {
  std::array<int, ConditionCount> options;
  options.fill(NoOptionChecked);
  options[static_cast<int>(Condition::Contiguity)] = 0;
  options[static_cast<int>(Condition::MidHourSessions)] = 1;
  options[static_cast<int>(Condition::Preferences)] = 2;

  GenerationParameters p;
  int32_t midHour = 0;
  // With review pass 0 and the last argument true, the checked options are applied as they stand.
  ApplyConditionOptions(p, midHour, options, "PonerTodas", 0, true);
  EXPECT_EQ(Fields(p, midHour), "W00 A00 C00 P11 pro1 show0 heavy? mid1 bld1 min0");

  // Review pass 2: contiguity 2, 1 whatever is checked; whole hours: no
  // session starts at a half hour.
  ApplyConditionOptions(p, midHour, options, "MoverNoCondic", 2, false);
  // The same p is reused, so P11 carries over from the first call. Pass 2 overrides the checked
  // Contiguity option 0 with C21, and the false last argument clears mid to 0.
  EXPECT_EQ(Fields(p, midHour), "W00 A00 C21 P11 pro1 show0 heavy? mid0 bld1 min0");

  // Without a contiguity node review pass 2 leaves the levels alone.
  GenerationParameters q;
  // ConditionNodeMissing differs from a checked option. With option 0, pass 2 forced 2 and 1, but
  // with no node the fresh q keeps contiguity at 0 and 0.
  options[static_cast<int>(Condition::Contiguity)] = ConditionNodeMissing;
  ApplyConditionOptions(q, midHour, options, "MoverNoCondic", 2, false);
  EXPECT_EQ(q.ContiguityStart, 0);
  EXPECT_EQ(q.ContiguityFloor, 0);
}

// C11 matches no option, so NoOptionChecked comes back. A30 is not the A00 that alternation option
// 0 sets, yet it reads back as option 0.
TEST(RunState, OptionShownForLevelsNoOptionMatches) {
  GenerationParameters p;
  p.ContiguityStart = 1;
  p.ContiguityFloor = 1;
  EXPECT_EQ(ConditionOptionFor(p, 0, Condition::Contiguity), NoOptionChecked);
  p.AlternationStart = 3;
  p.AlternationFloor = 0;
  EXPECT_EQ(ConditionOptionFor(p, 0, Condition::Alternation), 0);
}

TEST(RunState, ConditionKeysCompareWithAsciiLettersUpperCased) {
  // Only ASCII letters are upper-cased before comparing. A lower-case accented byte therefore
  // matches the key's upper-case accented byte only as the key holds it, and a spelling without
  // the accent never matches.
  EXPECT_EQ(ConditionForKey("ponderaci\xF3n"), Condition::Weighting);
  EXPECT_EQ(ConditionForKey("M\xEDNIMO DE SESIONES POR PROFESOR"), Condition::TeacherMinimum);
  EXPECT_EQ(ConditionForKey("PONDERACI\xD3N"), std::nullopt);  // accented letters are compared as they are
  EXPECT_EQ(ConditionForKey("Ponderacion"), std::nullopt);
}

}  // namespace
