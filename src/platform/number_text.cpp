/*
 * Reals are written and read as text without the C locale, with std::to_chars and std::from_chars
 * doing every conversion. FormatReal parses one printf conversion, gets the digits of the
 * magnitude from Chars or General, then adds the sign, the flags, upper case and padding around
 * them. FixedNumber and FormatNumber build on FormatReal. LeadingNumber and ParseNumber hand
 * from_chars a copy in which a decimal comma has become a point. Nothing is shared between calls.
 */
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// NUL counts as padding alongside the blank, so text padded with NUL bytes trims and parses like
// text padded with blanks.
bool IsPad(char c) { return c == ' ' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsPad(s.back())) s.remove_suffix(1);
  while (!s.empty() && IsPad(s.front())) s.remove_prefix(1);
  return s;
}

// Far above any width or precision the program asks for; larger ones are
// refused rather than filled.
constexpr int kMostDigits = 400;

// A non-negative finite value in one of std::chars_format's forms.
std::string Chars(double value, std::chars_format form, int precision) {
  // 330 characters beyond the precision leave room for the largest finite double in fixed form,
  // about 309 integer digits plus the point.
  std::vector<char> buffer(static_cast<std::size_t>(precision) + 330);
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, form, precision);
  return result.ec == std::errc() ? std::string(buffer.data(), result.ptr) : std::string();
}

// Without the zeros that end the decimals, nor a point left bare ("2.500"
// to "2.5", "3.000e+00" to "3e+00").
std::string WithoutTrailingZeros(std::string text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  const std::size_t exponent = std::min(text.find('e'), text.size());
  std::size_t end = exponent;
  while (end > point + 1 && text[end - 1] == '0') --end;
  // Once every decimal was a zero, the point goes too: in "3.000e+00" end steps back from 5 to 2
  // and then to 1, and erase(1, 4) leaves "3e+00".
  if (end == point + 1) --end;
  return text.erase(end, exponent - end);
}

// "%g": fixed when the exponent lies from -4 to below the precision,
// otherwise scientific.
std::string General(double value, int precision, bool keepZeros) {
  // printf treats a %g precision of 0 as 1.
  const int digits = precision == 0 ? 1 : precision;
  const std::string scientific = Chars(value, std::chars_format::scientific, digits - 1);
  const std::size_t e = scientific.find('e');
  // The exponent is read from the scientific form, because rounding can move it (9.99 at two
  // digits is "1.0e+01").
  const int exponent = e == std::string::npos ? 0 : std::atoi(scientific.c_str() + e + 1);
  // For 1234.5 at precision 6 the exponent is 3, so fixed with 6-1-3 = 2 decimals gives "1234.50",
  // then "1234.5". For 0.00001 the exponent is -5, so the result stays scientific, "1e-05".
  std::string text = digits > exponent && exponent >= -4 ? Chars(value, std::chars_format::fixed, digits - 1 - exponent)
                                                          : scientific;
  return keepZeros ? text : WithoutTrailingZeros(std::move(text));
}

}  // namespace

std::string FormatReal(std::string_view format, double value) {
  if (format.size() < 2 || format.front() != '%') return {};
  std::size_t i = 1;
  bool left = false, plus = false, space = false, zeros = false, alternate = false;
  for (; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '-') left = true;
    else if (c == '+') plus = true;
    else if (c == ' ') space = true;
    else if (c == '0') zeros = true;
    else if (c == '#') alternate = true;
    else break;
  }
  const auto number = [&](int& n) {
    for (n = 0; i < format.size() && IsDigit(format[i]); ++i) {
      n = n * 10 + (format[i] - '0');
      // Stopping as soon as the count passes kMostDigits also keeps the int from overflowing on a
      // long run of digits.
      if (n > kMostDigits) return false;
    }
    return true;
  };
  int width = 0, precision = 6;
  if (!number(width)) return {};
  if (i < format.size() && format[i] == '.') {
    ++i;
    if (!number(precision)) return {};
  }
  // The conversion letter must be the last character: "%8.3fx" and "%" followed only by flags both
  // give an empty text.
  if (i + 1 != format.size()) return {};
  const char conversion = format[i];
  // Setting bit 0x20 turns F, E and G into f, e and g, and the upper-case request is kept by
  // comparing with the original letter.
  const char lower = static_cast<char>(conversion | 0x20);
  if (lower != 'f' && lower != 'e' && lower != 'g') return {};

  std::string body;
  const double magnitude = std::fabs(value);
  if (std::isnan(value)) {
    body = "nan";
  } else if (std::isinf(value)) {
    body = "inf";
  } else if (lower == 'g') {
    body = General(magnitude, precision, alternate);
  } else {
    body = Chars(magnitude, lower == 'f' ? std::chars_format::fixed : std::chars_format::scientific, precision);
  }
  // With '#', a point goes in even when there are no decimals, before any exponent: "%#.0e" of 3
  // gives "3.e+00".
  if (alternate && std::isfinite(value) && body.find('.') == std::string::npos) {
    body.insert(std::min(body.find('e'), body.size()), 1, '.');
  }
  if (conversion != lower) std::transform(body.begin(), body.end(), body.begin(), [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    });
  // signbit gives a negative zero its "-": "%.1f" of -0.0 is "-0.0".
  const std::string sign = std::signbit(value) ? "-" : plus ? "+" : space ? " " : "";
  const std::size_t length = sign.size() + body.size();
  const std::size_t wide = static_cast<std::size_t>(width);
  const std::size_t fill = wide > length ? wide - length : 0;
  if (left) return sign + body + std::string(fill, ' ');
  // Zeros go between the sign and the digits, so "%08.2f" of -3.14159 gives "-0003.14". A '-' flag
  // outranks '0', and infinity and NaN are padded with blanks.
  if (zeros && std::isfinite(value)) return sign + std::string(fill, '0') + body;
  return std::string(fill, ' ') + sign + body;
}

std::string FixedNumber(double value, int width, int decimals) {
  std::string text = FormatReal("%." + std::to_string(decimals) + "f", value);
  // A value that rounds to zero loses its minus: -0.001 at two decimals becomes "-0.00", then
  // "0.00".
  if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

double LeadingNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsPad(text[pos])) ++pos;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  std::string digits;
  while (pos < text.size() && IsDigit(text[pos])) digits += text[pos++];
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    digits += '.';
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) digits += text[pos++];
  }
  double value = 0;
  // An empty or bare "." run of digits, or one beyond the range of a double, gives 0. " -12,5abc"
  // gives -12.5.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc()) return 0;
  return negative ? -value : value;
}

bool ParseNumber(std::string_view text, double& value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !(IsDigit(text[0]) || text[0] == '.' || text[0] == ',')) return false;
  // A comma before the decimals, as a decimal-comma system writes it.
  std::string number(text);
  // Only when there is no point does the first comma become one: "1,5" reads as 1.5, while
  // "1,234.5" and "1,2,3" are refused because from_chars stops before the end.
  if (number.find('.') == std::string::npos) {
    if (const std::size_t comma = number.find(','); comma != std::string::npos) number[comma] = '.';
  }
  double parsed = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(parsed)) return false;
  value = negative ? -parsed : parsed;
  return true;
}

std::string FormatNumber(double value) {
  if (value == 0) return "0";
  // Whole values below 1e15 go through long long to get plain digits. Larger ones and fractions
  // use 15 significant digits, so 1e20 gives "1e+20".
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
  return FormatReal("%.15g", value);
}

}  // namespace platform
