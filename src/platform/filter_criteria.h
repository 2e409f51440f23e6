// The criteria of a filter dialog: a text per field, each read as the
// dialog's users write them. A text holds one or more values joined by the
// words "or" and "and" ("and" binding first); a value matches a field whose
// text begins with it, without regard to case, "%" standing for any run of
// characters; the value "null" matches an empty field. The criteria of
// several fields must all hold. Texts are Windows-1252 and are only ever
// values of the conditions, never parts of an expression.
#pragma once

#include <string>
#include <vector>

#include "platform/dbase_filter.h"

namespace dbase {

struct FilterCriterion {
  std::string Field;
  std::string Text;
};

// No condition for no criteria (or only blank ones).
Filter CriteriaFilter(const std::vector<FilterCriterion>& criteria);

// Whether `value` (a field's text) begins with `pattern` as a criterion
// reads it: any case, "%" any run of characters.
bool MatchesAtStart(std::string_view value, std::string_view pattern);

}  // namespace dbase
