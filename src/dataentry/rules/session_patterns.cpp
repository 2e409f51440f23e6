/*
 * Reads an hours text's session pattern through a few pure helpers. CharacterCells values one
 * character, PatternTotal adds those values over the text, HalfMisplaced finds a half sign with no
 * number before it, and SessionCount counts the sessions that ForEachSession visits.
 */
#include "dataentry/rules/session_patterns.h"

namespace dataentry {

// The findings shared by the subject-line and department-line checks; each %d takes a 1-based line
// number.
const MessageKey SErrNHIncorr("SErrNHIncorr", "N\xBA de horas incorrecto en l\xEDnea n\xBA %d");
const MessageKey SErrAntesDe("SErrAntesDe", "En sesiones. Antes del '\xBD' debe haber un n\xFAmero (0,1,2..)");
const MessageKey SErrTotSes("SErrTotSes", "Total de sesiones diferente de n\xBA de horas. L\xEDnea n\xBA %d");
const MessageKey SErrDemaSes("SErrDemaSes", "Demasiadas sesiones (m\xE1s de 14) en l\xEDnea n\xBA %d");
const MessageKey SErrTipoIncorr("SErrTipoIncorr", "Tipo incorrecto (' ' o 'G' o 'B') en l\xEDnea n\xBA %d");

int CharacterCells(char c) {
  if (c == HalfSign) return 1;
  // Works on the byte's unsigned value: "3" gives 6. A non-digit gives a value of its own, such as
  // -4 for ".".
  return 2 * (static_cast<unsigned char>(c) - '0');
}

int PatternTotal(std::string_view sessions) {
  int total = 0;
  // Example: "21" plus a half sign gives 4 + 2 + 1 = 7 cells.
  for (const char c : sessions) total += CharacterCells(c);
  return total;
}

bool HalfMisplaced(std::string_view sessions) {
  return sessions.starts_with(HalfSign) || sessions.find("\xBD\xBD") != std::string_view::npos;
}

int SessionCount(std::string_view sessions) {
  int count = 0;
  // The length and mark are ignored: only the number of visits counts.
  ForEachSession(sessions, [&](int, bool) { ++count; });
  return count;
}

}  // namespace dataentry
