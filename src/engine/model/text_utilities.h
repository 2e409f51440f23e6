// Small shared routines of the engine: blanks, fixed text fields, the
// wildcard match, the Shell sort, the combination step, the look-ups by
// abbreviation, hours texts and session strings, and the fixed-column
// description of a session. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

// The text of a fixed NUL-terminated field (up to its first NUL, at most
// the whole field).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Stores a text in a fixed field: cut to N - 1 characters, the rest of the
// field zero.
template <std::size_t N>
void SetField(char (&field)[N], std::string_view text) {
  const std::size_t length = text.size() < N ? text.size() : N - 1;
  // An empty view may have no data at all, which memcpy must not be given.
  if (length != 0) std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, N - length);
}

// Remove trailing (TrimRight) or leading (TrimLeft) blanks in place;
// return the text.
char* TrimRight(char* text);
char* TrimLeft(char* text);

// Copies the text's characters into the buffer from the offset on, without a
// terminator; whatever would fall outside the buffer is dropped.
void CopyTextAt(std::span<char> buffer, std::string_view text, int offset);

// 1 when the text matches the pattern, else 0. Pattern and text count up to
// 127 characters; with ignoreCase both are compared upper-cased. Rules: equal
// texts match; "*" matches everything; "*rest" matches a text containing
// rest; "start*" matches a text beginning with start (earlier stars compared
// literally); nothing else matches.
int MatchWildcard(std::string_view pattern, std::string_view text, int ignoreCase);

// Sorts items 0..n-1 through callbacks: compare(i, j) > 0 means item i must
// come after item j. The gap sequence n/2, n/4, ..., 1 decides where equal
// items end up; callers rely on that order.
template <typename Compare, typename Swap>
void ShellSort(int n, Compare compare, Swap swap) {
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = 1; i <= n - gap; ++i) {
      for (int j = i; j >= 1 && compare(j - 1, j - 1 + gap) > 0; j -= gap) swap(j - 1, j - 1 + gap);
    }
  }
}

// Steps k increasing positions in 0..n-1 to the next combination; returns n
// minus the new value of the position it advanced (0 or less once every
// combination has been visited). Starting from 0, 1, .., k-1 it visits each
// k-subset once, the last position changing slowest.
int AdvanceCombination(std::span<uint8_t> positions, int n, int k);

// The ID of the first record of the table (among its records in use, other
// than excludedIndex) whose ABREV equals the text; else ToBeChosen when the
// text, read as a pattern, matches some record's ABREV (the excluded one
// included); else NoEntry. NoEntry for an empty text. The search is bounded
// by the count of the table it is given.
int32_t FindEntityByAbbrev(EntityTable table, std::string_view text, int excludedIndex);

// The ID of the first subject name in use, other than excludedIndex, whose
// ABREV equals the text; NoEntry when none or the text is empty.
int32_t FindSubjectNameByAbbrev(std::string_view text, int excludedIndex);

// Many look-ups against one table that does not change meanwhile: the
// abbreviations are indexed once, so a look-up is a hash probe instead of a
// walk over the table. Find answers exactly what FindEntityByAbbrev (table,
// text, -1) answers, wildcard results included; over the subject names
// (SubjectNameIndex()) what FindSubjectNameByAbbrev (text, -1) answers. The
// index reads the records' own fields: it must not outlive a change of the
// table.
class AbbrevIndex {
 public:
  explicit AbbrevIndex(EntityTable table);
  static AbbrevIndex SubjectNameIndex();
  int32_t Find(std::string_view text);

 private:
  AbbrevIndex() = default;

  bool entities_ = false;
  EntityTable table_ = EntityTable::Groups;
  std::unordered_map<std::string_view, int32_t> exact_;     // first record of each abbreviation
  std::unordered_map<std::string, int32_t> patterns_;       // answers for texts holding "*"
};

// The first subject line whose subject, group and teacher match the
// abbreviations (a NoEntry index matches only an empty text, ToBeChosen any
// text), preferring one whose NCON equals the connection; NoEntry when none.
int32_t FindSubjectLine(std::string_view subject, std::string_view group, std::string_view teacher,
                        int16_t connection);
// The first matching subject line, whatever its connection.
int32_t FindSubjectLineByNames(std::string_view subject, std::string_view group, std::string_view teacher);

// An hours text ("2", "2½", "½") as half-hour cells (4, 5, 1).
int HoursTextToHalfHours(std::string_view text);

// Entry n (from 0) of a session string as half-hour cells ("2" is 4, "1½"
// is 3), the structure marks "(", ")" and "." as themselves, 0 past the end.
int8_t SessionLengthAt(std::string_view sessions, int n);

// The abbreviation (ABREV) of the entity an index names, of the subject
// name; empty for an index outside its table.
std::string_view EntityAbbrev(EntityTable table, int32_t index);
std::string_view SubjectAbbrev(int32_t subjectName);

// The session in 56 fixed columns (subject, group, teacher, room, length in
// time units, type, connection) as the generator and the placement diagnosis
// print it; empty for an empty session.
std::string DescribeSession(const SessionRecord& session);
