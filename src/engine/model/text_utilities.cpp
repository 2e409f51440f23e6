/*
 * Implements the engine's small text helpers over the current model: blank trimming, fixed-column
 * copying, the wildcard match, the combination step, look-ups by abbreviation, parsing of hours
 * texts and session strings, and the fixed-column session description. The look-ups read the
 * model's tables only up to their counts in use, clamped by InUse to both the capacity and the
 * vector size. FindEntityByAbbrev calls MatchWildcard for its second pass. AbbrevIndex caches both
 * the exact hits and the wildcard answers of that search. DescribeSession fills its columns
 * through EntityAbbrev, SubjectAbbrev and CopyTextAt.
 */
#include "engine/model/text_utilities.h"

#include <algorithm>

#include "engine/model/cell_codes.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace {

// MatchWildcard cuts both pattern and text to this many characters before comparing, so characters
// past it never affect the result.
constexpr std::size_t kPatternLength = 127;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Records 0 .. count - 1 of a table, the count kept within the table.
template <typename Record>
int InUse(const std::vector<Record>& table, int32_t count, int capacity) {
  // Example: count 40, capacity 30 and vector size 35 give 30; a negative count gives 0, so a loop
  // up to the result never indexes past the vector.
  return std::clamp<int>(count, 0, std::min<int>(capacity, static_cast<int>(table.size())));
}

// Whether a line's index field fits the abbreviation given for it.
template <typename Record>
bool IndexMatches(int32_t index, std::string_view text, const std::vector<Record>& table, int capacity) {
  // A NoEntry index is an unset field, and it fits only when the caller also gave no text.
  if (index == NoEntry) return text.empty();
  // A real index compares the referenced record's ABREV; an index within capacity but beyond the
  // vector's size fits nothing.
  if (index >= 0 && index < capacity) {
    return index < static_cast<int>(table.size()) && FieldText(table[index].ABREV) == text;
  }
  return true;  // ToBeChosen: any text
}

// Two passes. With a connection, the first pass looks for a matching line whose NCON equals it;
// the second takes the first matching line whatever its NCON. A connection is therefore a
// preference, not a filter.
int32_t FindLine(std::string_view subject, std::string_view group, std::string_view teacher, const int16_t* connection) {
  TimetableModel& model = Model();
  const int lines = InUse(model.SubjectLines, model.SubjectLineCount, SubjectLineCapacity);
  const auto matches = [&](const SubjectLineRecord& line) {
    return IndexMatches(line.SubjectNameIndex, subject, model.SubjectNames, SubjectNameCapacity) &&
           IndexMatches(line.GroupIndex, group, model.Groups, GroupCapacity) &&
           IndexMatches(line.TeacherIndex, teacher, model.Teachers, TeacherCapacity);
  };
  if (connection) {
    for (int i = 0; i < lines; ++i) {
      const SubjectLineRecord& line = model.SubjectLines[i];
      if (line.NCON == *connection && matches(line)) return line.ID;
    }
  }
  for (int i = 0; i < lines; ++i) {
    if (matches(model.SubjectLines[i])) return model.SubjectLines[i].ID;
  }
  return NoEntry;
}

}  // namespace

// Needs a writable NUL-terminated text. Blanks are overwritten with NULs from the end, so an
// all-blank text becomes empty; only ' ' counts, tabs stay.
char* TrimRight(char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
  return text;
}

// Shifts the rest of the text down over the leading blanks, terminator included (the + 1); memmove
// is needed because source and destination overlap.
char* TrimLeft(char* text) {
  std::size_t blanks = 0;
  while (text[blanks] == ' ') ++blanks;
  if (blanks > 0) std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
  return text;
}

void CopyTextAt(std::span<char> buffer, std::string_view text, int offset) {
  // An offset outside the buffer copies nothing. Otherwise the copy is cut at the buffer's end:
  // buffer 10, offset 8 and text "ABCD" write only "AB".
  if (offset < 0 || static_cast<std::size_t>(offset) >= buffer.size()) return;
  const std::size_t length = std::min(text.size(), buffer.size() - offset);
  // An empty view may have no data at all, which memcpy must not be given.
  if (length != 0) std::memcpy(buffer.data() + offset, text.data(), length);
}

int MatchWildcard(std::string_view patternText, std::string_view textText, int ignoreCase) {
  std::string pattern(patternText.substr(0, std::min(patternText.size(), kPatternLength)));
  std::string text(textText.substr(0, std::min(textText.size(), kPatternLength)));
  // Both sides are upper-cased by the same routine after truncation, so case alone never decides
  // the result.
  if (ignoreCase) {
    pattern = platform::ToUpperCp1252(pattern);
    text = platform::ToUpperCp1252(text);
  }
  // Equality is tested before the star rules, so a pattern is always matched by its own text,
  // stars included.
  if (pattern == text) return 1;
  if (pattern == "*") return 1;
  // Only the last star selects the rule; any stars before it are compared as ordinary characters.
  const std::size_t lastStar = pattern.rfind('*');
  if (lastStar == 0) {
    // A star followed by text: the text contains the rest anywhere, also at
    // its very end ("*B" matches "AB" and "B").
    return text.find(std::string_view(pattern).substr(1)) != std::string::npos ? 1 : 0;
  }
  // Example: "AB*" against "ABC" has its last star at size - 1, and the prefix "AB" is found,
  // giving 1. "A*B" has its last star in the middle and falls through to 0.
  if (lastStar != std::string::npos && lastStar == pattern.size() - 1) {
    return text.starts_with(std::string_view(pattern).substr(0, lastStar)) ? 1 : 0;
  }
  return 0;
}

// Trace with n 4, k 2 from {0,1}: {0,2} returns 2, {1,2} returns 3, {0,3} returns 1, {1,3} returns
// 3, {2,3} returns 2. Then {2,3} becomes {0,4} and returns 0, after all six pairs.
int AdvanceCombination(std::span<uint8_t> positions, int n, int k) {
  // k is cut to the span's size so the loop never reads past it; a k of 0 or less reports
  // exhaustion at once.
  k = std::min<int>(k, static_cast<int>(positions.size()));
  if (k <= 0) return 0;
  int i = 0;
  // Resets the leading run of consecutive positions to 0, 1, ..., so the position just after the
  // run is the one that advances.
  while (i < k - 1 && positions[i + 1] == positions[i] + 1) {
    positions[i] = static_cast<uint8_t>(i);
    ++i;
  }
  ++positions[i];
  // A result of 0 or less means the advanced position reached n, so the caller must stop before
  // using the positions.
  return n - positions[i];
}

// Exact pass first, then a case-sensitive wildcard pass that ignores excludedIndex and answers
// ToBeChosen rather than an ID. So text "A" with only the excluded record holding "A" still gives
// ToBeChosen, because equal texts match in MatchWildcard.
int32_t FindEntityByAbbrev(EntityTable table, std::string_view text, int excludedIndex) {
  if (text.empty()) return NoEntry;
  TimetableModel& model = Model();
  const std::vector<EntityRecord>& records = model.Table(table);
  const int count = InUse(records, model.Count(table), TimetableModel::Capacity(table));
  for (int i = 0; i < count; ++i) {
    if (i != excludedIndex && FieldText(records[i].ABREV) == text) return records[i].ID;
  }
  for (int i = 0; i < count; ++i) {
    if (MatchWildcard(text, FieldText(records[i].ABREV), 0)) return ToBeChosen;
  }
  return NoEntry;
}

// No wildcard pass here: a text with a star finds only an ABREV literally equal to it.
int32_t FindSubjectNameByAbbrev(std::string_view text, int excludedIndex) {
  if (text.empty()) return NoEntry;
  TimetableModel& model = Model();
  const int count = InUse(model.SubjectNames, model.SubjectNameCount, SubjectNameCapacity);
  for (int i = 0; i < count; ++i) {
    if (i != excludedIndex && FieldText(model.SubjectNames[i].ABREV) == text) return model.SubjectNames[i].ID;
  }
  return NoEntry;
}

// entities_ true lets Find fall back to the wildcard search over this table.
AbbrevIndex::AbbrevIndex(EntityTable table) : entities_(true), table_(table) {
  TimetableModel& model = Model();
  const std::vector<EntityRecord>& records = model.Table(table);
  const int count = InUse(records, model.Count(table), TimetableModel::Capacity(table));
  exact_.reserve(count);
  // emplace keeps the first record of a repeated abbreviation, the same first-wins order as
  // FindEntityByAbbrev's exact pass. The keys are views into the records' ABREV fields.
  for (int i = 0; i < count; ++i) exact_.emplace(FieldText(records[i].ABREV), records[i].ID);
}

// entities_ stays false, so Find gives only exact hits, as FindSubjectNameByAbbrev does.
AbbrevIndex AbbrevIndex::SubjectNameIndex() {
  TimetableModel& model = Model();
  const int count = InUse(model.SubjectNames, model.SubjectNameCount, SubjectNameCapacity);
  AbbrevIndex index;
  index.exact_.reserve(count);
  for (int i = 0; i < count; ++i) index.exact_.emplace(FieldText(model.SubjectNames[i].ABREV), model.SubjectNames[i].ID);
  return index;
}

int32_t AbbrevIndex::Find(std::string_view text) {
  if (text.empty()) return NoEntry;
  if (const auto found = exact_.find(text); found != exact_.end()) return found->second;
  // Without a star a pattern matches only its own text, which is not there.
  if (!entities_ || text.find('*') == std::string_view::npos) return NoEntry;
  // try_emplace stores a placeholder first. Only a newly added pattern runs the full table search;
  // later calls with the same text reuse the stored answer, NoEntry included.
  const auto [memo, added] = patterns_.try_emplace(std::string(text), NoEntry);
  if (added) memo->second = FindEntityByAbbrev(table_, text, -1);
  return memo->second;
}

int32_t FindSubjectLine(std::string_view subject, std::string_view group, std::string_view teacher,
                        int16_t connection) {
  // The connection is passed by address so that FindLine can tell "no preference" (null) from any
  // connection value, NoEntry included.
  return FindLine(subject, group, teacher, &connection);
}

int32_t FindSubjectLineByNames(std::string_view subject, std::string_view group, std::string_view teacher) {
  return FindLine(subject, group, teacher, nullptr);
}

// Only the first three characters are read, then blanks are trimmed on both sides: " 2½" becomes
// "2½", which gives 5. An empty or non-digit text gives 0.
int HoursTextToHalfHours(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 3));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      value = value * 10 + (text[i] - '0');
      continue;
    }
    // Any other character ends the text; a "½" counts only as the last
    // character of what remains ("1½)" is 3, "2½3" is 4).
    if (text[i] == HalfSign) {
      // Two half signs in a row are not "last": "½½" gives 0.
      const bool last = i + 1 == text.size() || (!IsDigit(text[i + 1]) && text[i + 1] != HalfSign);
      return 2 * value + (last ? 1 : 0);
    }
    break;
  }
  return 2 * value;
}

// Walks the entries: a digit followed by ½ is one two-character entry, and any other character is
// an entry of its own.
int8_t SessionLengthAt(std::string_view sessions, int n) {
  std::size_t i = 0;
  for (int entry = 0; i < sessions.size(); ++entry) {
    const char c = sessions[i];
    const bool withHalf = IsDigit(c) && i + 1 < sessions.size() && sessions[i + 1] == HalfSign;
    if (entry == n) {
      // Structure marks come back as their own character value rather than as a length.
      if (c == '(' || c == ')' || c == '.') return c;
      if (IsDigit(c)) return static_cast<int8_t>(2 * (c - '0') + (withHalf ? 1 : 0));
      // 2 * c - 96 equals 2 * (c - '0'), so characters after '9' continue the digit scale: ':'
      // gives 20.
      return static_cast<int8_t>(2 * static_cast<unsigned char>(c) - 96);
    }
    i += withHalf ? 2 : 1;
  }
  return 0;
}

std::string_view EntityAbbrev(EntityTable table, int32_t index) {
  const EntityRecord* entity = Model().GetEntity(table, index);
  // The view points into the model's record, so it stays valid only while that record is
  // unchanged.
  return entity ? FieldText(entity->ABREV) : std::string_view();
}

std::string_view SubjectAbbrev(int32_t subjectName) {
  const SubjectNameRecord* name = Model().GetSubjectName(subjectName);
  return name ? FieldText(name->ABREV) : std::string_view();
}

// Columns: subject 0–10, group 11–21, teacher 22–32, room 33–43, length 44–49, type 50, connection
// 53–55; 51 and 52 stay blank.
std::string DescribeSession(const SessionRecord& session) {
  if (session.Line == NoEntry) return {};
  constexpr int kColumns = 56;
  char buffer[kColumns];
  std::memset(buffer, ' ', sizeof buffer);
  // Each field within its own columns.
  const auto put = [&](std::string_view text, int first, int width) {
    // The span ends at first + width, so CopyTextAt's clipping also keeps each field inside its
    // own columns.
    CopyTextAt(std::span<char>(buffer, first + width), text.substr(0, std::min<std::size_t>(text.size(), width)),
               first);
  };
  put(SubjectAbbrev(session.SubjectName), 0, 11);
  put(EntityAbbrev(EntityTable::Groups, EffectiveGroup(session)), 11, 11);
  put(EntityAbbrev(EntityTable::Teachers, EffectiveTeacher(session)), 22, 11);
  put(EntityAbbrev(EntityTable::Rooms, EffectiveRoom(session)), 33, 11);

  const int unit = TimeUnitCells();
  const int length = RunLength(session);
  if (length > 0 && unit > 0) {
    // Cells are shown in time units with one decimal: 3 cells with a unit of 2 print "1.5".
    put(platform::FormatReal("%1.1f", static_cast<double>(length) / unit), 44, 6);
  }
  if (session.Type != '\0') buffer[50] = session.Type;
  // A flexible connection takes precedence over the plain one.
  const int connection = session.FlexibleConnection != NoEntry ? session.FlexibleConnection : session.Connection;
  // The span ends at column 56, so a number of four or more digits keeps only its first three.
  if (connection != NoEntry) put(std::to_string(connection), 53, 3);
  // Exactly 56 characters, with no terminator inside.
  return std::string(buffer, kColumns);
}
