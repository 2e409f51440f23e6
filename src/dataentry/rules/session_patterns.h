// How the checks read an hours text's session pattern (SESI): its total in
// half-hour cells, its sessions, and the faults of a line's hours and
// sessions that the subject lines and the department lines share. Texts are
// Windows-1252.
#pragma once

#include <string_view>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"

namespace dataentry {

extern const MessageKey SErrNHIncorr;
extern const MessageKey SErrAntesDe;
extern const MessageKey SErrTotSes;
extern const MessageKey SErrDemaSes;
extern const MessageKey SErrTipoIncorr;

// A character's worth in a session total: a digit d counts 2 x d, "½" one
// half hour, anything else what its code makes of it ("." -4).
int CharacterCells(char c);

// Every character of the pattern counted.
int PatternTotal(std::string_view sessions);

// True when a "½" stands first or right after another "½": it then follows
// no number.
bool HalfMisplaced(std::string_view sessions);

// Calls visit(length, mark) for every session of the string as
// SessionLengthAt reads it, up to the first of length 0; the marks "(", ")"
// and "." come with `mark` set.
template <typename Visit>
void ForEachSession(std::string_view sessions, Visit visit) {
  std::size_t at = 0;
  for (int n = 0; at < sessions.size(); ++n) {
    const int length = SessionLengthAt(sessions, n);
    if (length == 0) return;
    const char c = sessions[at];
    visit(length, c == '(' || c == ')' || c == '.');
    const bool withHalf = c >= '0' && c <= '9' && at + 1 < sessions.size() && sessions[at + 1] == HalfSign;
    at += withHalf ? 2 : 1;
  }
}

// The sessions of a string, counted until the first of length 0.
int SessionCount(std::string_view sessions);

}  // namespace dataentry
