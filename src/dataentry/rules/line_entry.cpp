/*
 * Turns the typed quick-filter boxes into one filter, and derives a default session pattern from
 * typed weekly hours. Each filled box adds an equality term joined with && onto a
 * default-constructed filter, so blank boxes add nothing. The connection box counts only when it
 * holds one to three digits naming 1 to 999, which are then rewritten in three digits.
 */
#include "dataentry/rules/line_entry.h"

#include <cstdio>

#include "engine/model/text_utilities.h"
#include "platform/code_page.h"

namespace {

bool Digit(char key) { return key >= '0' && key <= '9'; }

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

dbase::Filter QuickLineFilter(const DataEntryWorkspace::LineFilters& texts, const FlexibleConnectionTest& flexible) {
  dbase::Filter filter;
  const auto term = [&](const char* field, const std::string& text) {
    if (Trimmed(text).empty()) return;
    filter = filter && dbase::Filter::Equal(field, text);
  };
  term("ASIG", texts.CBAsigFiltro);
  term("PROF", texts.CBProfFiltro);
  term("GRUP", texts.CBGrupFiltro);
  term("AULA0", texts.CBAulaFiltro);

  const std::string_view connection = Trimmed(texts.CBConexFiltro);
  // Four or more characters, or any non-digit below, end the filter with no connection term, so
  // "0007" or "7a" add nothing.
  if (connection.empty() || connection.size() > 3) return filter;
  int number = 0;
  for (const char c : connection) {
    if (!Digit(c)) return filter;
    number = number * 10 + (c - '0');
  }
  // "000" parses to 0 and is dropped here.
  if (number < 1 || number > 999) return filter;
  // The connection fields hold their numbers in three digits ("007").
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  // An empty test counts as not flexible: "7" with no test becomes NCON equal to "007".
  filter = filter && dbase::Filter::Equal(flexible && flexible(number) ? "NCONFLEX" : "NCON", digits);
  return filter;
}

std::string SesionesPorDefecto(std::string_view hours) {
  const int halves = HoursTextToHalfHours(hours);
  if (halves <= 0 || halves > 56) return {};
  constexpr char kHalf = '\xBD';
  // Example: 5 half hours gives two '1' sessions and a half, "11½".
  if (halves <= 28) {
    std::string sessions(static_cast<std::size_t>(halves / 2), '1');
    if (halves % 2 != 0) sessions.push_back(kHalf);
    return sessions;
  }
  // Example: 35 half hours (17½ hours) gives 35 / 4 = 8 sessions of '2', and since 35 % 4 = 3, a
  // trailing "1½".
  std::string sessions(static_cast<std::size_t>(halves / 4), '2');
  switch (halves % 4) {
    case 1: sessions.push_back(kHalf); break;
    case 2: sessions.push_back('1'); break;
    case 3: sessions += "1\xBD"; break;
    default: break;
  }
  return sessions;
}
