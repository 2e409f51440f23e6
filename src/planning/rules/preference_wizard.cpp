/*
 * Writes the wizard's items as text after the sample, then passes the whole text through the
 * preference parser and formatter, which gives it back in display form.
 */
#include "planning/rules/preference_wizard.h"

#include "engine/model/cell_codes.h"
#include "planning/rules/preference_editor_state.h"

namespace planning {

std::optional<std::string> AddWizardItems(std::string_view sample, const WizardItems& items) {
  std::string text(sample);
  const auto add = [&](std::string_view day) {
    if (!text.empty() && text.back() == ')') text += ',';
    text += day;
    if (items.Kind != '\0') text += items.Kind;
    // With Kind 'x', day "L", From "8" and To "10" the item reads "Lx(8,10)"; after "M(9,12)" a
    // comma comes first, giving "M(9,12),Lx(8,10)".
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
  // When TakePreferenceItems refuses the text, nothing is parsed and no result is returned.
  if (!TakePreferenceItems(text)) return std::nullopt;
  std::array<char, PreferenceCodeSize> code{};
  ParsePreferenceText(PreferenceCodeRef(code), text, text.size());
  return FormatPreferenceCode(ConstPreferenceCodeRef(code));
}

}  // namespace planning
