// The rules of the generation wizard without a window: what each power
// choice sets in the run window (with the values spelled out as the wizard
// is meant to give them), and what its first page offers for a timetable
// and the edit state.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "storage/weight_profiles.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

// The options of the ten conditions in their order: weighting, alternation,
// contiguity, preferences, prohibitions, "Mostrar Cambios", heavy subjects,
// mid-hour sessions, building changes at cuts, teachers' minimum; -1 kept.
using Options = std::array<int, ConditionCount>;

TEST(GenerationWizardRules, EachPowerChoiceSetsItsConditionsLimitsAndProfile) {
  struct Case {
    WizardPower power;
    bool showChanges;
    Options options;
    int minutes, slider;
    bool advanced;
    GenerationWeights weights;  // HUECOS, PROHIB, PREFER, PONDER, ALTER
    const char* description;
  };
  const Case cases[] = {
      {WizardPower::Prueba, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 2, false, {100, 0, 0, 0, 0},
       "M\xEDnimo de huecos (100,0,0,0,0)"},
      {WizardPower::Media1, true, {-1, -1, -1, -1, -1, 1, 0, 0, 0, 1}, 1, 3, true, {100, 100, 0, 0, 0},
       "M\xEDnimo de huecos y prohibiciones (100,100,0,0,0)"},
      {WizardPower::Media2, false, {-1, -1, -1, -1, -1, 0, 0, 0, 0, 1}, 0, 4, true, {100, 80, 50, 50, 100},
       "M\xEDnimo de huecos intentando respetar las prohibiciones y teniendo en cuenta las preferencias con "
       "alternancia y ponderaci\xF3n (100,80,50,100,50)"},
      {WizardPower::Alta, false, {-1, -1, -1, -1, -1, 0, 0, 0, 0, 1}, 0, 6, true, {100, 100, 25, 25, 100},
       "M\xEDnimo de huecos respetando las prohibiciones y teniendo en cuenta las preferencias con "
       "alternancia y ponderaci\xF3n (100,100,25,100,25)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const WizardRunChoice choice = WizardRunChoiceFor(c.power, c.showChanges);
    EXPECT_EQ(choice.Options, c.options);
    EXPECT_EQ(choice.MinutesPerSession, c.minutes);
    EXPECT_EQ(choice.StopSeconds, 0);
    EXPECT_EQ(choice.Power, c.slider);
    EXPECT_EQ(choice.AdvancedGeneration, c.advanced);
    ASSERT_NE(choice.Profile, nullptr);
    EXPECT_EQ(choice.Profile->Weights, c.weights);
    EXPECT_EQ(choice.Profile->DESCRIP, c.description);
  }
}

class WizardModePageTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    const int group = AddEntity(EntityTable::Groups, "1A");
    const int teacher = AddEntity(EntityTable::Teachers, "ANA");
    const int line = AddSubjectLine("MAT", group, teacher, NoEntry);
    for (int i = 0; i < 3; ++i) sessions_[i] = rings_.Add({TestMember{.line = line, .group = group, .teacher = teacher}});
  }

  static bool Enabled(const WizardModePage& page, WizardMode mode) { return page.Enabled[static_cast<int>(mode)]; }
  static const std::string& Detail(const WizardModePage& page, WizardMode mode) {
    return page.Detail[static_cast<int>(mode)];
  }

  RingBuilder rings_;
  std::array<int, 3> sessions_{};
};

TEST_F(WizardModePageTest, TheFirstPageOffersWhatTheTimetableHolds) {
  // Nothing placed: the page is passed over.
  EXPECT_TRUE(WizardModePageOf(sessions_[0], sessions_[1]).PassedOver);

  // One placed and marked, two to place.
  PlaceRing(sessions_[0], 0);
  Model().Sessions[sessions_[0]].SessionFlags = SessionMarked;
  const std::string placed = DescribeSession(Model().Sessions[sessions_[0]]);
  const std::string unplaced = DescribeSession(Model().Sessions[sessions_[1]]);
  WizardModePage page = WizardModePageOf(sessions_[1], sessions_[0]);  // current unplaced, edited placed
  EXPECT_FALSE(page.PassedOver);
  EXPECT_EQ(Detail(page, WizardMode::PonerNoColocadas), "2");
  EXPECT_EQ(Detail(page, WizardMode::MoverMarcadas), "1");
  EXPECT_TRUE(Enabled(page, WizardMode::PonerActual));
  EXPECT_EQ(Detail(page, WizardMode::PonerActual), unplaced);
  EXPECT_FALSE(Enabled(page, WizardMode::PonerEditada));
  EXPECT_TRUE(Enabled(page, WizardMode::MoverEditada));
  EXPECT_EQ(Detail(page, WizardMode::MoverEditada), placed);
  EXPECT_FALSE(Enabled(page, WizardMode::MoverActual));
  for (WizardMode always : {WizardMode::PonerTodas, WizardMode::MoverNoCondic}) {
    EXPECT_TRUE(Enabled(page, always));
    EXPECT_EQ(Detail(page, always), "");
  }

  // Everything placed, nothing marked, no current or edited session.
  PlaceRing(sessions_[1], 2);
  PlaceRing(sessions_[2], 4);
  Model().Sessions[sessions_[0]].SessionFlags = 0;
  page = WizardModePageOf(-1, -1);
  for (WizardMode off : {WizardMode::PonerNoColocadas, WizardMode::PonerEditada, WizardMode::PonerActual,
                         WizardMode::MoverMarcadas, WizardMode::MoverEditada, WizardMode::MoverActual}) {
    EXPECT_FALSE(Enabled(page, off)) << static_cast<int>(off);
    EXPECT_EQ(Detail(page, off), "");
  }
}

}  // namespace
