#include "dataentry/rules/typed_numbers.h"

#include "platform/code_page.h"

std::optional<NumberBounds> TypedNumberBounds(std::string_view field) {
  struct Field {
    const char* name;
    NumberBounds bounds;
  };
  static constexpr Field kFields[] = {
      {"N", {0, 32767}},        // a display number, as the tables hold it
      {"POND", {1, 5}},         // the weight of a subject
      {"ACTIV", {0, 1}},        // whether the name is an activity
      {"MAXHDIA", {0, 20}},     // hours a day: at most 20
      {"MINHDIA", {0, 20}},
      {"MAXALUM", {0, 32767}},  // pupils
      {"NALUM", {0, 999}},
      {"NCON", {0, 999}},       // a connection number; 0 none
      {"NCONFLEX", {0, 999}},
      {"NIVELCON", {0, 20}},    // a level of a flexible connection; 0 none
  };
  for (const Field& f : kFields) {
    if (platform::EqualsNoCaseCp1252(field, f.name)) return f.bounds;
  }
  // The groups each teacher of a teachers'-subject row takes (NGR1 to
  // NGR10): two digits.
  if (field.size() >= 4 && platform::EqualsNoCaseCp1252(field.substr(0, 3), "NGR") &&
      field.find_first_not_of("0123456789", 3) == std::string_view::npos) {
    return NumberBounds{0, 99};
  }
  return std::nullopt;
}
