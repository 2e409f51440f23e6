// The text helpers of the data checks: fixed text fields of the model read
// and tidied without ever running past the field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/model/text_utilities.h"

namespace dataentry {

// The text without its trailing blanks.
inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// True when the text holds nothing but blanks.
inline bool IsBlank(std::string_view text) { return WithoutTrailingBlanks(text).empty(); }

// True when a typed text shows nothing: it holds only blanks, non-breaking
// spaces, soft hyphens and control characters (a tab, a line break), as a
// text pasted from a memo may. Such an abbreviation names nothing the user
// can see, in any window or printed list.
inline bool ShowsNothing(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code <= 0x20 || code == 0x7F || code == 0xA0 || code == 0xAD;
  });
}

// Removes the trailing blanks of a fixed field in the model: each becomes
// NUL, the bytes after them stay as they are. True when it changed the field.
template <std::size_t N>
bool TrimField(char (&field)[N]) {
  const std::size_t length = FieldText(field).size();
  std::size_t kept = length;
  while (kept > 0 && field[kept - 1] == ' ') field[--kept] = '\0';
  return kept != length;
}

// Sets the bytes of a fixed field after its text to NUL up to position
// `last` (within the field).
template <std::size_t N>
void ClearAfterText(char (&field)[N], int last) {
  for (std::size_t p = FieldText(field).size(); p < N && static_cast<int>(p) <= last; ++p) field[p] = '\0';
}

// A subject, level and course as one key, blanks at their ends left out:
// how the teachers'-subject rows are found from a line and its group.
inline std::string SubjectKey(std::string_view subject, std::string_view level, std::string_view course) {
  std::string key(WithoutTrailingBlanks(subject));
  key.push_back('\0');
  key.append(WithoutTrailingBlanks(level));
  key.push_back('\0');
  key.append(WithoutTrailingBlanks(course));
  return key;
}

}  // namespace dataentry
