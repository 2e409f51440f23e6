// The numbers typed into the data window's tables: the range each number
// field takes, so that the model keeps exactly what was typed and a value
// the record cannot hold, or that means nothing, is refused as it is typed.
#pragma once

#include <optional>
#include <string_view>

struct NumberBounds {
  int Low;
  int High;
};

// The bounds of a number field of the names, teachers, groups, rooms,
// subject lines or teachers' subjects, by its name (without regard to
// case); none for a field that is no typed number.
std::optional<NumberBounds> TypedNumberBounds(std::string_view field);
