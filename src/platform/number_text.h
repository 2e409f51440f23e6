// Numbers as text in one form whatever the system's language: a point before
// the decimals, no grouping. Files, dBase fields and the texts the windows
// and the paper show all go through here, never through the C library's
// locale-following printf and strtod (the Qt application sets the process's
// LC_NUMERIC from the environment, "4,5" under es_ES). A decimal read or
// typed may have a point or a comma before its decimals.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `value` as printf writes one conversion of a real under the C locale:
// `format` is "%", flags ("-+ 0#"), a width, a precision and one of
// f F e E g G ("%1.1f", "%*.*f" is not taken: "%8.3f"). Any other format
// gives an empty text.
std::string FormatReal(std::string_view format, double value);

// `value` with `decimals` decimals, right-aligned in `width` characters, as
// a dBase number field holds it ("%*.*f"). A negative zero is written "0".
std::string FixedNumber(double value, int width, int decimals);

// The leading number of a text: blanks skipped, an optional sign, digits, an
// optional decimal point or comma and digits; 0 when there is none.
double LeadingNumber(std::string_view text);

// The whole text (blanks around it allowed) as a number, with a point or a
// comma before its decimals; false when it is not one.
[[nodiscard]] bool ParseNumber(std::string_view text, double& value);

// The shortest text of a number: "5", "-3", "1.5", "0.333333333333333".
std::string FormatNumber(double value);

}  // namespace platform
