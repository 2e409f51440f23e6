// What the preference wizard's "Añadir" makes of its sample.
#include "planning/rules/preference_wizard.h"

#include <gtest/gtest.h>

#include "support/model_fixture.h"

namespace planning {
namespace {

class PreferenceWizardTest : public ScriptedModelFixture {};

TEST_F(PreferenceWizardTest, ItemsAreAppendedAndTheSampleNormalised) {
  // Builds items from chosen day indices: it clears AllDays and sets each listed index in Days, so
  // an empty list leaves no day chosen.
  const auto days = [](std::initializer_list<int> chosen) {
    WizardItems items;
    items.AllDays = false;
    for (int d : chosen) items.Days[static_cast<std::size_t>(d)] = true;
    return items;
  };
  struct Case {
    const char* name;
    WizardItems items;
    const char* prior;
    const char* sample;
  };
  WizardItems defaults;
  defaults.From = "0";
  defaults.To = "6";
  // Days 3 and 0 are given in that order, yet the expected sample lists the day-0 item first, "Lp"
  // before "Jp".
  WizardItems twoDays = days({3, 0});
  twoDays.Kind = 'p';
  twoDays.From = "1";
  twoDays.To = "2\xBD";
  // Keeps the default hours 0 to 6, so the counted case expects "3o(0,6)": DayCount, then Kind,
  // then the hours.
  WizardItems counted = defaults;
  counted.AllDays = false;
  counted.ByCount = true;
  counted.DayCount = "3";
  counted.Kind = 'o';
  WizardItems none = days({});
  WizardItems monday = days({0});
  monday.From = "0";
  monday.To = "1";
  // Same as monday except To is "99", which the cases expect to be refused with one message.
  WizardItems pastTheDay = monday;
  pastTheDay.To = "99";
  const Case cases[] = {
      {"defaults on an empty sample", defaults, "", "x(0,6)"},
      {"two days, Monday first", twoDays, "", "Lp(1,2\xBD),Jp(1,2\xBD)"},
      {"a number of days after an item", counted, "z(0,1)", "z(0,1),3o(0,6)"},
      {"after Alt no comma", monday, "Lx(0,1),Alt", "Lx(0,1),Alt,Lx(0,1)"},
      {"no day only normalises", none, "lx(2,1)", "Lx(1,2)"},
      {"an hour past the day's last is refused, not cut", pastTheDay, "", nullptr},
      {"a sample with a letter that names no day is refused", monday, "Mx(1,2)Qz(5,6)", nullptr},
      {"an eleventh item is refused", monday,
       "Mx(0,1),Mx(1,2),Mx(2,3),Mx(3,4),Mx(4,5),Mx(5,6),Xx(0,1),Xx(1,2),Xx(2,3),Xx(3,4)", nullptr},
      {"ten items longer than a typed text stay whole", monday,
       "Mx(0,1),Mx(1,2),Mx(2,3)\r\nMx(3,4),Mx(4,5),Mx(5,6)\r\nXx(0,1),Xx(1,2),Xx(2,3)",
       "Mx(0,1),Mx(1,2),Mx(2,3)\r\nMx(3,4),Mx(4,5),Mx(5,6)\r\nXx(0,1),Xx(1,2),Xx(2,3)\r\nLx(0,1)"},
  };
  // Each case clears ui_ first so that its message count is its own: a returned sample must come
  // with no message, and a refusal with exactly one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.Clear();
    const std::optional<std::string> sample = AddWizardItems(c.prior, c.items);
    if (c.sample) {
      EXPECT_EQ(sample, c.sample);
      EXPECT_TRUE(ui_.Messages().empty());
    } else {
      EXPECT_FALSE(sample.has_value());
      EXPECT_EQ(ui_.Messages().size(), 1u);
    }
  }
}

}  // namespace
}  // namespace planning
