/*
 * Builds a record filter from criteria typed as text, one per field. Each criterion's text splits
 * on the word "or" into alternatives, and each alternative on "and" into values, each value
 * becoming a test of the field. Values within an alternative are joined with &&, alternatives with
 * ||, and criteria with &&.
 */
#include "platform/filter_criteria.h"

#include <string_view>

#include "platform/code_page.h"

namespace dbase {

namespace {

// Only spaces are trimmed; text of nothing but spaces gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The parts of `text` between the whole words `word` (any case).
std::vector<std::string> SplitOnWord(std::string_view text, std::string_view word) {
  // Positions found in the upper-cased copy cut the original text, so both must be the same
  // length. The word needs a space on each side, so a leading "or" does not split.
  const std::string upper = platform::ToUpperCp1252(text);
  const std::string separator = " " + platform::ToUpperCp1252(word) + " ";
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = upper.find(separator); at != std::string::npos; at = upper.find(separator, from)) {
    parts.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.emplace_back(text.substr(from));
  return parts;
}

// An exhausted pattern matches whatever value remains, which makes this a match at the start. "%"
// tries every remaining tail, the empty one included: "AB%D" matches "ABXXDE".
bool MatchFrom(std::string_view value, std::string_view pattern) {
  if (pattern.empty()) return true;
  if (pattern.front() == '%') {
    for (std::size_t skip = 0; skip <= value.size(); ++skip) {
      if (MatchFrom(value.substr(skip), pattern.substr(1))) return true;
    }
    return false;
  }
  return !value.empty() && value.front() == pattern.front() && MatchFrom(value.substr(1), pattern.substr(1));
}

Filter ValueFilter(const std::string& field, std::string_view value) {
  const std::string pattern(Trimmed(value));
  // A trimmed "NULL", in any case, matches an empty field rather than the literal text.
  if (platform::ToUpperCp1252(pattern) == "NULL") {
    return Filter::Where([field](const RecordView& row) { return row.Text(field).empty(); });
  }
  return Filter::Where([field, pattern](const RecordView& row) { return MatchesAtStart(row.Text(field), pattern); });
}

}  // namespace

bool MatchesAtStart(std::string_view value, std::string_view pattern) {
  return MatchFrom(platform::ToUpperCp1252(value), platform::ToUpperCp1252(pattern));
}

Filter CriteriaFilter(const std::vector<FilterCriterion>& criteria) {
  Filter all;
  for (const FilterCriterion& criterion : criteria) {
    if (Trimmed(criterion.Text).empty()) continue;
    Filter any;
    bool first = true;
    for (const std::string& alternative : SplitOnWord(criterion.Text, "or")) {
      Filter each;
      for (const std::string& value : SplitOnWord(alternative, "and")) {
        each = each && ValueFilter(criterion.Field, value);
      }
      // The first alternative is taken as it is, so `any` never combines with its default value.
      any = first ? each : (any || each);
      first = false;
    }
    all = all && any;
  }
  return all;
}

}  // namespace dbase
