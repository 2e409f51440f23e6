#include "planning/rules/preference_wizard.h"

#include "engine/model/cell_codes.h"

namespace planning {

std::string AddWizardItems(std::string_view sample, const WizardItems& items) {
  std::string text(sample);
  const auto add = [&](std::string_view day) {
    if (!text.empty() && text.back() == ')') text += ',';
    text += day;
    if (items.Kind != '\0') text += items.Kind;
    text += "(" + items.From + "," + items.To + ")";
  };
  if (items.AllDays) {
    add("");
  } else if (items.ByCount) {
    add(items.DayCount);
  } else {
    for (std::size_t d = 0; d < items.Days.size(); ++d) {
      if (items.Days[d]) add(WizardDayLetters.substr(d, 1));
    }
  }
  std::array<char, PreferenceCodeSize> code{};
  ParsePreferenceText(PreferenceCodeRef(code), text);
  return FormatPreferenceCode(ConstPreferenceCodeRef(code));
}

}  // namespace planning
