// What the preference wizard's "Añadir" does to its sample: items of one
// kind over one range of hours, for every day, for a number of days or for
// each day chosen, appended to the text, and the whole text read and
// written again in display form, so that only what the parser takes stays.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace planning {

// The kinds offered, in the order of the wizard's choices.
inline constexpr std::string_view WizardKinds = "zxpado";
// The day letters of the day items, Monday first.
inline constexpr std::string_view WizardDayLetters = "LMXJVSD";

struct WizardItems {
  char Kind = 'x';
  // Every day (one item without a day), else a number of days (one item
  // whose day is DayCount), else one item per day chosen.
  bool AllDays = true;
  bool ByCount = false;
  std::string DayCount;
  std::array<bool, 7> Days{};
  // The range as typed, in hours from the start of the day.
  std::string From;
  std::string To;
};

// The sample after "Añadir" (Windows-1252): a "," goes before an item only
// after a ")"; with no day chosen nothing is added, the sample is only
// normalised. Nothing when the items would be more than a code holds, after
// the message that says so.
std::optional<std::string> AddWizardItems(std::string_view sample, const WizardItems& items);

}  // namespace planning
