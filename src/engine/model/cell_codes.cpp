/*
 * Handles preference codes: fixed runs of four-character items (day, kind, from, to) that are
 * parsed from typed text, formatted back, expanded into a grid of cell codes and merged into masks
 * under three modes. Mask building merges a line, the teacher, group and room it names, and every
 * live line sharing its NCON. Availability counting adds allowed and prohibited half hours per day
 * and hour from such masks or from entity grids. The shortfall functions evaluate the
 * number-of-days, paired and band items a grid cannot hold, either at one candidate cell (first
 * failing item) or summed over the week. Day and hour counts come from the model's parameters,
 * clamped to fixed maxima.
 */
#include "engine/model/cell_codes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/user_interface.h"

namespace {

// Seven matches the seven day letters L, M, X, J, V, S, D, which are stored as 'A' to 'G'.
constexpr int kMaxDays = 7;
constexpr int kMaxHours = 20;
// FreeBands reads boundaries[b + 1], so nine bands read indices 0 to 9.
constexpr int kMaxBands = 9;  // DayBands keeps ten boundaries

// Clamping keeps the loops and the '0' + days digit within range even when a parameter is out of
// range; a negative parameter gives 0 days.
int DaysInWeek() { return std::clamp<int>(Model().Parameters.DaysPerWeek, 0, kMaxDays); }
int HoursInDay() { return std::clamp<int>(Model().Parameters.HoursPerDay, 0, kMaxHours); }

// day is '@' for every day, 'A'..'G' for a weekday, a digit for a number of days, or 'T' for the
// "Alt" item; kind is a cell code, 'B' for bands, or 'I' and 'i' for the two halves of a pair;
// from and to are '0' plus a half-hour cell.
struct Item {
  char day;
  char kind;
  char from;
  char to;
};

// Item i occupies code[4i] to code[4i + 3]; every caller keeps i below PreferenceItemCount.
Item ItemAt(ConstPreferenceCodeRef code, int i) {
  return Item{code[4 * i], code[4 * i + 1], code[4 * i + 2], code[4 * i + 3]};
}

// ParallelCapacity reads the digit codes as counts; NUL, 'B', 'I', 'i' and '@' are not cell codes.
bool IsCellCode(char c) {
  return c == '.' || c == 'p' || c == 'x' || c == 'z' || c == 'o' || c == 'a' || c == 'd' || (c >= '1' && c <= '9');
}

// '0' is excluded, so a digit day always asks for at least one day.
bool IsDayDigit(char day) { return day >= '1' && day <= '9'; }

// A number-of-days item: a digit day with a cell-code kind. Band and paired
// items stored with a digit day are band and paired items all the same.
bool IsNumberOfDaysItem(const Item& item) {
  return IsDayDigit(item.day) && item.kind != 'B' && item.kind != 'I' && item.kind != 'i';
}

// The day index a band or paired item names; -1 when none or outside the
// week.
int ItemDay(char day) {
  int d = -1;
  if (day >= 'A' && day <= 'G') d = day - 'A';
  if (IsDayDigit(day)) d = day - '0';
  // A day the week lacks gives -1, and RangeFree treats any day below 0 as free, so such items
  // never fall short.
  return d < DaysInWeek() ? d : -1;
}

// The cells from <= c < to of a day that an item covers, kept within the day.
struct Range {
  int from;
  int to;
};

Range ItemRange(const Item& item) {
  // Example: from '2' and to '9' with 6 cells per day give the cells 2 to 5, since to is cut to 6.
  return Range{std::max(item.from - '0', 0), std::min(item.to - '0', CellsPerDay())};
}

// Half-open: the to cell itself is outside the range.
bool Inside(int u, const Range& range) { return u >= range.from && u < range.to; }

// Only ASCII letters change; any other byte passes through unchanged.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "L", "M", "X", "J", "V", "S", "D" (either case) as "A".."G"; else 0.
char DayLetterCode(char c) {
  static constexpr char kLetters[] = "LMXJVSD";
  // NUL is tested first because strchr would find the string's terminator and answer 'A' + 7.
  const char* found = c != '\0' ? std::strchr(kLetters, UpperAscii(c)) : nullptr;
  return found ? static_cast<char>('A' + (found - kLetters)) : '\0';
}

// A half-hour count as hours: "½", "3½", "3".
std::string HoursText(int v) {
  // v counts half hours: 1 gives the half sign alone, 7 gives "3" and the half sign, 6 gives "3".
  if (v == 1) return "\xBD";
  if (v % 2 != 0) return std::to_string(v / 2) + "\xBD";
  return std::to_string(v / 2);
}

// --- Evaluation of the rules a grid cannot hold --------------------------------

// The week as the evaluators see it.
struct Week {
  int days;
  int cellsPerDay;
  int bandCount;
  // Band b spans the cells boundaries[b] to boundaries[b + 1], so bandCount + 1 entries are read.
  const int32_t* boundaries;
};

// Built on every call, so each evaluation sees the parameters and bands as they currently stand.
Week CurrentWeek() {
  const TimetableModel& model = Model();
  return Week{DaysInWeek(), CellsPerDay(), std::clamp<int>(model.Bands.Count, 0, kMaxBands),
              model.Bands.Boundaries};
}

// The candidate cell, when there is one.
struct CandidateCell {
  // Both fields at -1 mean no candidate: day -1 never equals a real day, so RangeFree only looks
  // at taken cells.
  int day = -1;
  int position = -1;
};

// A range is free when it does not hold the candidate cell, treated as about to be taken, and none
// of its cells is taken; taken receives week-wide indices, day * cellsPerDay + cell.
template <typename Taken>
bool RangeFree(const Week& week, Taken& taken, int day, const Range& range, const CandidateCell& candidate) {
  if (day < 0 || day >= week.days) return true;
  if (day == candidate.day && Inside(candidate.position, range)) return false;
  const int first = day * week.cellsPerDay;
  for (int c = range.from; c < range.to; ++c) {
    if (taken(first + c)) return false;
  }
  return true;
}

// A band required by an item: from - "0"; more than the day has becomes all
// but one, since the candidate's own band is never free.
int RequiredBands(const Week& week, const Item& item) {
  const int required = item.from - '0';
  // Example: with three bands, a stored '5' requires 2 and a stored '2' stays 2.
  return required > week.bandCount ? week.bandCount - 1 : required;
}

// Counts the day's bands that RangeFree finds free, so a band holding the candidate cell is never
// counted; boundaries are clamped into the day to keep the cell indices valid.
template <typename Taken>
int FreeBands(const Week& week, Taken& taken, int day, const CandidateCell& candidate) {
  int free = 0;
  for (int b = 0; b < week.bandCount; ++b) {
    const Range band{std::clamp<int>(week.boundaries[b], 0, week.cellsPerDay),
                     std::clamp<int>(week.boundaries[b + 1], 0, week.cellsPerDay)};
    if (RangeFree(week, taken, day, band, candidate)) ++free;
  }
  return free;
}

// The shortfall at a candidate cell. With lineRules a paired item is looked
// at on every day it concerns, not only when the cell is inside a range.
template <typename Taken>
int ShortfallAt(Taken taken, ConstPreferenceCodeRef code, int cell, char minKind, bool lineRules) {
  // Items are tested in order and the first shortfall found is returned, not a sum; 0 means no
  // item falls short with the candidate cell taken.
  const Week week = CurrentWeek();
  // The cellsPerDay test also guards the division and modulo below; cells outside the grid report
  // no shortfall.
  if (week.cellsPerDay <= 0 || cell < 0 || cell >= GridCells) return 0;
  // Example: with 12 cells per day, cell 30 is day 2, position 6.
  const CandidateCell candidate{cell / week.cellsPerDay, cell % week.cellsPerDay};
  const int u = candidate.position;
  const int t = candidate.day;

  for (int i = 0; i < PreferenceItemCount; ++i) {
    const Item item = ItemAt(code, i);
    if (IsNumberOfDaysItem(item)) {
      // minKind filters by character order, so '.' < 'p' < 'x' < 'z'; with minKind 'x' a 'p' item
      // is skipped.
      if (item.kind < minKind) continue;
      // Example: "3x(0,2)" needs the first four cells free on three days; if only two days stay
      // free with the candidate placed, the answer is 1.
      const int wanted = item.day - '0';
      const Range range = ItemRange(item);
      int freeDays = 0;
      for (int d = 0; d < week.days; ++d) freeDays += RangeFree(week, taken, d, range, candidate) ? 1 : 0;
      if (freeDays < wanted) return wanted - freeDays;
    } else if (item.kind == 'I' && i + 1 < PreferenceItemCount && code[4 * (i + 1) + 1] == 'i') {
      const Item second = ItemAt(code, i + 1);
      const Range first = ItemRange(item);
      const Range other = ItemRange(second);
      // -1 means the pair does not concern the cell; the pair falls short, always by 2, only when
      // both its ranges are taken.
      int freeRanges = -1;
      // A pair on '@' is judged on the candidate's day; without lineRules only when the cell lies
      // in one of its two ranges.
      if (item.day == '@') {
        if (lineRules || Inside(u, first) || Inside(u, other)) {
          freeRanges = RangeFree(week, taken, t, first, candidate) + RangeFree(week, taken, t, other, candidate);
        }
      } else {
        const int d1 = ItemDay(item.day);
        const int d2 = second.day == '@' ? d1 : ItemDay(second.day);
        const bool concerned = lineRules ? (t == d1 || t == d2)
                                         : ((t == d1 && Inside(u, first)) || (t == d2 && Inside(u, other)));
        // d1 below 0 drops the pair; a d2 of -1 makes the second range count as free through
        // RangeFree.
        if (concerned && d1 >= 0) {
          freeRanges = RangeFree(week, taken, d1, first, candidate) + RangeFree(week, taken, d2, other, candidate);
        }
      }
      if (freeRanges == 0) return 2;
    } else if (item.kind == 'B') {
      // A band item on '@' applies to every day, one on a named day only when the candidate is on
      // that day.
      if (item.day != '@' && ItemDay(item.day) != t) continue;
      const int required = RequiredBands(week, item);
      const int free = FreeBands(week, taken, t, candidate);
      if (free < required) return required - free;
    }
  }
  return 0;
}

}  // namespace

// 'z' gives 0, the other letter codes 1, a digit its value, and anything else, NUL included, 9.
int ParallelCapacity(char code) {
  switch (code) {
    case 'z': return 0;
    case '.':
    case 'p':
    case 'x':
    case 'a':
    case 'd':
    case 'o': return 1;
    default: break;
  }
  if (code >= '1' && code <= '9') return code - '0';
  return 9;
}

// Takes the smallest capacity over count cells from start, clipped to the grid; an empty or
// negative count leaves 9. Example: codes '2', '.', '3' give 1.
int RoomCapacityOverRun(ConstCellGridRef grid, int start, int count) {
  int capacity = 9;
  const int first = std::max(start, 0);
  const int end = std::min(start + std::max(count, 0), GridCells);
  for (int c = first; c < end; ++c) capacity = std::min(capacity, ParallelCapacity(grid[c]));
  return capacity;
}

// Writes each item as day, kind and "(from,to)" in hours, a band as its count in parentheses and
// the alternation as "Alt". Every third item and every band start a new line, others follow a
// comma, and a pair's second half follows with no separator.
std::string FormatPreferenceCode(ConstPreferenceCodeRef code) {
  static constexpr char kDayNames[] = "LMXJVSD";
  std::string text;
  for (int i = 0; i < PreferenceItemCount; ++i) {
    const Item item = ItemAt(code, i);
    const auto separator = [&]() -> std::string_view {
      if (i == 0) return {};
      if (item.kind == 'B') return "\r\n";
      if (item.kind == 'i') return {};
      return i % 3 == 0 ? "\r\n" : ",";
    };
    std::string prefix;
    // The alternation item carries no kind or range.
    if (item.day == 'T') {
      text += separator();
      text += "Alt";
      continue;
    }
    // Example: day '3', kind 'x', from '2', to '6' prints "3x(1,3)".
    if (IsDayDigit(item.day)) {
      prefix += item.day;
      if (item.kind != '\0') prefix += item.kind;
    } else if (item.day >= 'A' && item.day <= 'G') {
      prefix += kDayNames[item.day - 'A'];
      // A pair's second half prints only its day letter, its kind being given by the 'I' before
      // it.
      if (item.kind != 'i' && item.kind != '\0') prefix += item.kind;
    } else if (item.day == '@') {
      if (item.kind != 'i' && item.kind != '\0') prefix += item.kind;
    } else {
      continue;  // an empty item
    }
    text += separator();
    text += prefix;
    if (item.kind == 'B') {
      // Example: day '@', kind 'B', from '3' prints "B(3)".
      text += "(" + std::to_string(item.from - '0') + ")";
    } else {
      text += "(" + HoursText(item.from - '0') + "," + HoursText(item.to - '0') + ")";
    }
  }
  return text;
}

namespace {

// Reads the items of a text into `code` (4 x `capacity` characters, NUL
// filled) until `capacity` are stored; answers how many were.
int ParseItems(char* code, int capacity, std::string_view text) {
  // Each pass finds the next "(" or "Alt" from p, stores one item, or two for a pair, and moves
  // past it; an unreadable kind stops the whole parse, so the text after it is dropped.
  constexpr auto npos = std::string_view::npos;
  const int halfHoursPerDay = CellsPerDay();
  // The highest digit that can name a number of days: with 5 days, "6x(" is not read as a day.
  const char lastDayDigit = static_cast<char>('0' + DaysInWeek());

  // An hours text as the stored character "0" + half hours within the day.
  const auto hoursAt = [&](std::size_t position) {
    const std::string_view rest = position < text.size() ? text.substr(position) : std::string_view();
    // The half-hour count is clamped to 0..CellsPerDay, so an hour past the day is stored as the
    // day's end.
    return static_cast<char>('0' + std::clamp(HoursTextToHalfHours(rest), 0, halfHoursPerDay));
  };
  // From and to of the range whose "(" stands at the position.
  const auto readRange = [&](std::size_t paren, char& from, char& to) {
    from = hoursAt(paren + 1);
    const std::size_t comma = text.find(',', paren + 1);
    const std::size_t nextParen = text.find('(', paren + 1);
    to = (comma == npos || (nextParen != npos && nextParen < comma)) ? hoursAt(paren + 3) : hoursAt(comma + 1);
    // Reversed hours are swapped, so "(5,2)" reads as "(2,5)".
    if (to < from) std::swap(from, to);
  };

  // The caller checks stored < capacity before each store.
  int stored = 0;
  const auto store = [&](const Item& item) {
    code[4 * stored] = item.day;
    code[4 * stored + 1] = item.kind;
    code[4 * stored + 2] = item.from;
    code[4 * stored + 3] = item.to;
    ++stored;
  };

  std::size_t p = 0;
  while (stored < capacity && p < text.size()) {
    // '@' stands in every field an item does not set: no day means every day, and a band keeps '@'
    // as its to.
    Item item{'@', '@', '@', '@'};
    // Only the spellings "Alt", "alt" and "ALT" are recognised.
    std::size_t alt = text.find("Alt", p);
    if (alt == npos) alt = text.find("alt", p);
    if (alt == npos) alt = text.find("ALT", p);
    const std::size_t paren = text.find('(', p);
    if (alt == npos && paren == npos) break;

    // An "Alt" before the next "(" stores the alternation item; scanning resumes at that "(", so
    // its rule is read on the next pass.
    if (alt != npos && (paren == npos || alt < paren)) {
      item.day = 'T';
      store(item);
      if (paren == npos) break;
      p = paren;
      continue;
    }

    // Day and kind stand right before the "(".
    char day = '@';
    // The day stands two characters before the "(": "Lx(" gives 'A', "3x(" gives '3', anything
    // else leaves '@'.
    if (paren >= 2) {
      const char c = text[paren - 2];
      if (c >= '1' && c <= lastDayDigit) {
        day = c;
      } else if (const char letter = DayLetterCode(c)) {
        day = letter;
      }
    }
    // A "(" at the start has no kind before it, so parsing stops.
    if (paren == 0) break;
    // Kinds are read in either case: cell codes in lower case, bands and pairs as 'B' and 'I'.
    char kind = LowerAscii(text[paren - 1]);
    if (kind == 'b') kind = 'B';
    if (kind == 'i') kind = 'I';
    // An unknown kind ends parsing here, dropping the rest of the text.
    if (!IsCellCode(kind) && kind != 'B' && kind != 'I') break;
    item.day = day;
    item.kind = kind;

    if (kind == 'B') {
      const char bands = paren + 1 < text.size() ? text[paren + 1] : '\0';
      // The band count is one character clamped to '1'..'7'; a missing character gives '1', since
      // NUL is below it.
      item.from = std::clamp(bands, '1', '7');
      store(item);
      p = paren + 1;
      continue;
    }

    readRange(paren, item.from, item.to);
    if (kind != 'I') {
      store(item);
      p = paren + 1;
      continue;
    }

    // A paired item: the second range follows in the next parentheses.
    const std::size_t secondParen = text.find('(', paren + 1);
    // An 'I' with no later "(" ends parsing without storing the first half.
    if (secondParen == npos) break;
    Item second{'@', 'i', '@', '@'};
    // The second half's day is the letter right before its "("; anything else there leaves '@'.
    if (const char letter = DayLetterCode(text[secondParen - 1])) second.day = letter;
    readRange(secondParen, second.from, second.to);
    // If either half names no day, both become '@', so the pair then applies on each day.
    if (item.day == '@' || second.day == '@') item.day = second.day = '@';
    store(item);
    // With one slot left only the first half is stored; the shortfall functions then ignore it, as
    // they need an 'i' right after.
    if (stored < capacity) store(second);
    p = secondParen + 1;
  }
  return stored;
}

}  // namespace

void ParsePreferenceText(PreferenceCodeRef code, std::string_view typed, std::size_t readLimit) {
  // Unused items stay NUL, which FormatPreferenceCode skips and ExpandPreferenceCode ignores.
  std::fill(code.begin(), code.end(), '\0');
  // Only the first readLimit characters are read, and items past PreferenceItemCount are dropped
  // here; PreferenceTextRefusal detects that case.
  ParseItems(code.data(), PreferenceItemCount, typed.substr(0, std::min(typed.size(), readLimit)));
}

namespace {

// FormatMessage fills %s and %d with the arguments passed below: the faulty day and the week's day
// count.
const MessageKey SPrefDiaIncorr("SPrefDiaIncorr",
                                "\"%s\" no es un d\xED" "a: una regla empieza por la letra de un d\xED" "a (L, M, X, J, V, S, D), "
                                "el n\xFAmero de d\xED" "as (1 a %d) o nada para todos los d\xED" "as.");
const MessageKey SPrefHoraIncorr("SPrefHoraIncorr", "La hora %s no es del d\xED" "a: el d\xED" "a tiene %d horas.");
const MessageKey SPrefHoraFalta("SPrefHoraFalta",
                                "A \"%s\" le falta una hora: una regla lleva entre par\xE9ntesis la hora desde y la hora "
                                "hasta, como \"x(1,3)\".");

const MessageKey SMaxReglasPref("SMaxReglasPref",
                                "Un profesor, un grupo, un aula o una l\xEDnea admite como m\xE1ximo %d reglas de "
                                "preferencia: el texto no se admite.");

bool AsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Checks each "(" in turn and returns the first problem as a message, or an empty string: a day
// that names no day, an hour past the day, and, only when taken is true, an hour left out. Band
// and "Alt" parentheses have no hours to check.
std::string PreferenceTextFault(std::string_view text, bool taken) {
  const char lastDayDigit = static_cast<char>('0' + DaysInWeek());
  const int halfHoursPerDay = CellsPerDay();
  // The hours text that starts at `position` (its digits and half), when it
  // is past the day's last hour.
  const auto hourPastTheDay = [&](std::size_t position) {
    if (position >= text.size()) return std::string();
    const std::string_view rest = text.substr(position);
    if (HoursTextToHalfHours(rest) <= halfHoursPerDay) return std::string();
    const std::size_t end = rest.find_first_not_of("0123456789\xBD");
    return FormatMessage(SPrefHoraIncorr, std::string(rest.substr(0, end)), HoursInDay());
  };
  for (std::size_t paren = text.find('('); paren != std::string_view::npos; paren = text.find('(', paren + 1)) {
    // A "(" at the start has neither kind nor day before it.
    if (paren == 0) continue;
    const char before = text[paren - 1];
    const char kind = LowerAscii(before);
    const bool ruled = IsCellCode(kind) || kind == 'b' || kind == 'i';
    // The day stands before the kind; the second range of a paired item
    // has its day right before the "(".
    const char day = ruled ? (paren >= 2 ? text[paren - 2] : '\0') : before;
    // Example: with 5 days, "Qx(" fails as Q is no day letter, and "6x(" or "0x(" fail as digits
    // outside 1 to 5.
    const bool namesNoDay = (AsciiLetter(day) && DayLetterCode(day) == '\0') ||
                            (day >= '0' && day <= '9' && (day == '0' || day > lastDayDigit));
    // "Alt" is the alternation, no day.
    const bool alternation = paren >= 3 && LowerAscii(text[paren - 3]) == 'a' && LowerAscii(text[paren - 2]) == 'l' &&
                             LowerAscii(text[paren - 1]) == 't';
    if (namesNoDay && !alternation) {
      return FormatMessage(SPrefDiaIncorr, std::string(1, day), static_cast<int>(lastDayDigit - '0'));
    }
    if (kind == 'b' || alternation) continue;
    if (std::string fault = hourPastTheDay(paren + 1); !fault.empty()) return fault;
    const std::size_t comma = text.find(',', paren + 1);
    const std::size_t close = text.find(')', paren + 1);
    // A comma counts only before this parenthesis's ")", so "x(3)" has no second hour.
    const bool secondHour = comma != std::string_view::npos && (close == std::string_view::npos || comma < close);
    if (secondHour) {
      if (std::string fault = hourPastTheDay(comma + 1); !fault.empty()) return fault;
    }
    // An hour left out is read as 0: "x(2," would forbid the first two hours.
    const auto hourAt = [&](std::size_t position) {
      while (position < text.size() && text[position] == ' ') ++position;
      return position < text.size() && ((text[position] >= '0' && text[position] <= '9') || text[position] == '\xBD');
    };
    // taken gates only the missing-hour check; the day and hour checks always run.
    if (taken && (!hourAt(paren + 1) || (secondHour && !hourAt(comma + 1)))) {
      const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
      // The quoted part starts at the day when there is one, e.g. "Lx(,3)".
      const std::size_t start = paren >= 2 ? paren - 2 : paren - 1;
      return FormatMessage(SPrefHoraFalta, std::string(text.substr(start, end - start)));
    }
  }
  return {};
}

// A fault is reported before an item count above PreferenceItemCount.
std::string PreferenceTextRefusal(std::string_view text, bool taken) {
  // A misspelt day would widen its rule to every day, an hour past the
  // day's last be cut to it, an hour left out be read as 0.
  if (std::string fault = PreferenceTextFault(text, taken); !fault.empty()) return fault;
  // A code holds ten items: what a longer text says past them would be
  // dropped without a word.
  if (PreferenceTextItemCount(text) <= PreferenceItemCount) return {};
  return FormatMessage(SMaxReglasPref, PreferenceItemCount);
}

int PreferenceTextItemCount(std::string_view text) {
  // Every item takes a "(" or an "Alt" of the text: no more than its length.
  const int capacity = static_cast<int>(text.size()) + 1;
  // A scratch buffer sized from the text lets every item be counted, where ParsePreferenceText
  // stops at PreferenceItemCount.
  std::vector<char> items(4 * static_cast<std::size_t>(capacity), '\0');
  return ParseItems(items.data(), capacity, text);
}

// An index outside the code is never a number-of-days item.
bool IsNumberOfDaysItem(ConstPreferenceCodeRef code, int item) {
  return item >= 0 && item < PreferenceItemCount && IsNumberOfDaysItem(ItemAt(code, item));
}

// True when any item needs the shortfall evaluators rather than a grid: a number-of-days item, a
// band, or an 'I' directly followed by an 'i'.
bool HasShortfallItems(ConstPreferenceCodeRef code) {
  for (int i = 0; i < PreferenceItemCount; ++i) {
    const Item item = ItemAt(code, i);
    if (IsNumberOfDaysItem(item) || item.kind == 'B') return true;
    if (item.kind == 'I' && i + 1 < PreferenceItemCount && code[4 * (i + 1) + 1] == 'i') return true;
  }
  return false;
}

// Only the day field is tested: the alternation item stores 'T' there.
bool HasAlternationItem(ConstPreferenceCodeRef code) {
  for (int i = 0; i < PreferenceItemCount; ++i) {
    if (code[4 * i] == 'T') return true;
  }
  return false;
}

// Writes each cell-code item's kind over its range on its day or on every day, later items
// overwriting earlier ones; cells no item covers keep what the grid held. withSpecial 0 skips 'a',
// 'd' and 'o'.
void ExpandPreferenceCode(CellGridRef grid, ConstPreferenceCodeRef code, int withSpecial) {
  const int days = DaysInWeek();
  const int cellsPerDay = CellsPerDay();
  for (int i = 0; i < PreferenceItemCount; ++i) {
    const Item item = ItemAt(code, i);
    if (!IsCellCode(item.kind)) continue;  // bands, pairs, alternation, empty items
    if (!withSpecial && (item.kind == 'a' || item.kind == 'd' || item.kind == 'o')) continue;
    int firstDay = 0;
    int lastDay = days - 1;
    // Number-of-days items have digit days, which lie below 'A' and are skipped below; only '@'
    // and weekday letters expand.
    if (item.day != '@') {
      // Only days of the week: a code read from a file may name any letter.
      if (item.day < 'A' || item.day - 'A' >= days) continue;
      firstDay = lastDay = item.day - 'A';
    }
    const Range range = ItemRange(item);
    for (int d = firstDay; d <= lastDay; ++d) {
      for (int c = range.from; c < range.to; ++c) grid[d * cellsPerDay + c] = item.kind;
    }
  }
}

// Mode 0 keeps the higher of '.', 'p', 'x', 'z' by character order, e.g. mask 'p' and grid 'x'
// give 'x'; mode 1 merges only 'a', 'd' and 'o'; mode 2 does both; any other mode returns before
// the first cell, changing nothing.
void MergeCellCodes(CellGridRef mask, ConstCellGridRef grid, int mode) {
  // Only the week's cells are merged; the rest of the mask is left as it was.
  const int cells = WeekCellCount();
  const auto isSeverity = [](char c) { return c == '.' || c == 'p' || c == 'x' || c == 'z'; };
  for (int c = 0; c < cells; ++c) {
    const char source = grid[c];
    char& target = mask[c];
    switch (mode) {
      case 0:
        // Character order gives the severity: '.' < 'p' < 'x' < 'z'.
        if (isSeverity(source) && source > target) target = source;
        break;
      case 1:
        // 'a' replaces '.' or 'd', 'd' replaces 'a', and 'o' replaces '.', 'p', 'a' or 'd'; 'x'
        // and 'z' are never replaced.
        if (source == 'a' && (target == '.' || target == 'd')) target = 'a';
        if (source == 'd' && target == 'a') target = 'd';
        if (source == 'o' && (target == '.' || target == 'p' || target == 'a' || target == 'd')) target = 'o';
        break;
      case 2:
        if (isSeverity(source) && source > target) target = source;
        if (source == 'a' && (target == '.' || target == 'd')) target = 'a';
        // Unlike mode 1, 'd' here only fills a '.' cell and leaves an 'a'.
        if (source == 'd' && target == '.') target = 'd';
        if (source == 'o' && (target == '.' || target == 'p' || target == 'a' || target == 'd')) target = 'o';
        break;
      default: return;
    }
  }
}

void MergePreferenceCode(CellGridRef mask, ConstPreferenceCodeRef code, int mode) {
  // A fresh '.' grid holds only the code's own items, so uncovered cells merge as '.', the lowest
  // severity; mode 0 expands without 'a', 'd' and 'o', which mode 0 ignores anyway.
  std::array<char, GridCells> scratch;
  scratch.fill('.');
  ExpandPreferenceCode(scratch, code, mode != 0);
  MergeCellCodes(mask, scratch, mode);
}

// Merging the line's code again after the entities matters in mode 1: an entity's 'a' can replace
// the line's 'd', and the second pass turns it back to 'd'.
void MergeLineIntoMask(const SubjectLineRecord& line, CellGridRef mask, int mode) {
  TimetableModel& model = Model();
  MergeCellCodes(mask, line.CUAD, mode);
  MergePreferenceCode(mask, line.PREF, mode);
  const std::pair<EntityTable, int32_t> entities[] = {{EntityTable::Teachers, line.TeacherIndex},
                                                      {EntityTable::Groups, line.GroupIndex},
                                                      {EntityTable::Rooms, line.RoomIndex}};
  for (const auto& [table, index] : entities) {
    if (index >= ToBeChosen) continue;
    if (const EntityRecord* entity = model.GetEntity(table, index)) {
      MergeCellCodes(mask, entity->CUAD, mode);
      MergePreferenceCode(mask, entity->PREF, mode);
    }
  }
  MergePreferenceCode(mask, line.PREF, mode);
}

// A line with NCON set to NoEntry is merged alone; otherwise every live line sharing its NCON, and
// the line itself even when deleted, merges into the same mask.
void BuildLineCellMask(const SubjectLineRecord& line, CellGridRef mask, int mode) {
  TimetableModel& model = Model();
  if (line.NCON == NoEntry) {
    MergeLineIntoMask(line, mask, mode);
    return;
  }
  // Clamped so a bad count cannot read past SubjectLines.
  const int count = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < count; ++i) {
    const SubjectLineRecord& member = model.SubjectLines[i];
    // A deleted line keeps its old fields; its rules no longer apply.
    if (member.NCON == line.NCON && (member.ID != NoEntry || &member == &line)) MergeLineIntoMask(member, mask, mode);
  }
}

// Each hour h of day d is entry d * hours + h and covers cells twice that index and the next; each
// half adds to its allowed or prohibited tally, and digit codes count in neither. Example: day 1,
// hour 3 of an 8-hour day is entry 11, cells 22 and 23.
void AddAvailabilityCounts(ConstCellGridRef grid, std::span<AvailabilityCount> counts) {
  const int days = DaysInWeek();
  const int hours = HoursInDay();
  const auto allowed = [](char c) { return c == '.' || c == 'a' || c == 'd' || c == 'o' || c == 'p'; };
  const auto prohibited = [](char c) { return c == 'x' || c == 'z'; };
  for (int d = 0; d < days; ++d) {
    for (int h = 0; h < hours; ++h) {
      const std::size_t index = std::size_t(d) * hours + h;
      // A counts span shorter than the week stops the counting rather than writing past it.
      if (index >= counts.size()) return;
      const int cell = 2 * static_cast<int>(index);
      AvailabilityCount& count = counts[index];
      count.AllowedFirst += allowed(grid[cell]);
      count.ProhibitedFirst += prohibited(grid[cell]);
      count.AllowedSecond += allowed(grid[cell + 1]);
      count.ProhibitedSecond += prohibited(grid[cell + 1]);
    }
  }
}

// Resets the week's cells to '.', merges in mode 0 the entity grids and preference codes of the
// line or of each live member of its NCON set, and marks in taken the members whose teacher, group
// and room match the patterns, so CountAvailability adds each set once.
void BuildFilteredLineMask(int lineIndex, std::string_view groupPattern, std::string_view teacherPattern,
                           std::string_view roomPattern, CellGridRef mask, std::span<uint8_t> taken) {
  TimetableModel& model = Model();
  const SubjectLineRecord* line = model.GetSubjectLine(lineIndex);
  if (!line) return;
  std::fill(mask.begin(), mask.begin() + WeekCellCount(), '.');
  const auto markTaken = [&](int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < taken.size()) taken[index] = 1;
  };
  const auto mergeEntities = [&](const SubjectLineRecord& member) {
    const std::pair<EntityTable, int32_t> entities[] = {{EntityTable::Teachers, member.TeacherIndex},
                                                        {EntityTable::Groups, member.GroupIndex},
                                                        {EntityTable::Rooms, member.RoomIndex}};
    for (const auto& [table, index] : entities) {
      if (const EntityRecord* entity = model.GetEntity(table, index)) MergeCellCodes(mask, entity->CUAD, 0);
    }
    MergePreferenceCode(mask, member.PREF, 0);
  };
  // An entity outside its table does not filter.
  const auto matches = [&](EntityTable table, int32_t index, std::string_view pattern) {
    const EntityRecord* entity = model.GetEntity(table, index);
    return !entity || MatchWildcard(pattern, FieldText(entity->ABREV), 0) != 0;
  };

  if (line->NCON == NoEntry) {
    mergeEntities(*line);
    // A line outside any set is marked without the pattern test.
    markTaken(lineIndex);
    return;
  }
  const int count = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < count; ++i) {
    const SubjectLineRecord& member = model.SubjectLines[i];
    // The line at lineIndex is kept even when deleted, as in BuildLineCellMask.
    if (member.NCON != line->NCON || (member.ID == NoEntry && i != lineIndex)) continue;
    mergeEntities(member);
    if (matches(EntityTable::Teachers, member.TeacherIndex, teacherPattern) &&
        matches(EntityTable::Groups, member.GroupIndex, groupPattern) &&
        matches(EntityTable::Rooms, member.RoomIndex, roomPattern)) {
      markTaken(i);
    }
  }
}

// counts gets one zeroed entry per day and hour, then receives either the masks of lines matching
// the patterns, one per NCON set, or the grids of live entities of one table matching that table's
// pattern.
void CountAvailability(std::string_view subjectPattern, std::string_view groupPattern,
                       std::string_view teacherPattern, std::string_view roomPattern, AvailabilityKind kind,
                       std::vector<AvailabilityCount>& counts) {
  platform::UserInterface& ui = platform::UI();
  ui.SetStatusText(MessageText(STrabajando));
  platform::BusyCursor busy;
  TimetableModel& model = Model();
  counts.assign(std::size_t(DaysInWeek()) * HoursInDay(), AvailabilityCount{});

  if (kind == AvailabilityKind::Lines) {
    const int lineCount = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
    std::vector<uint8_t> taken(lineCount, 0);
    std::array<char, GridCells> mask;
    mask.fill('.');
    for (int i = 0; i < lineCount; ++i) {
      const SubjectLineRecord& line = model.SubjectLines[i];
      // Lines already marked by an earlier member of their set are skipped, so a set adds its mask
      // once.
      if (taken[i] || line.ID == NoEntry) continue;
      if (!MatchWildcard(subjectPattern, FieldText(line.ASIG), 0) ||
          !MatchWildcard(teacherPattern, FieldText(line.PROF), 0) ||
          !MatchWildcard(groupPattern, FieldText(line.GRUP), 0)) {
        continue;
      }
      // A line passes when any of its rooms matches the room pattern.
      const bool roomMatches = std::any_of(std::begin(line.AULA), std::end(line.AULA), [&](const char(&room)[11]) {
        return MatchWildcard(roomPattern, FieldText(room), 0) != 0;
      });
      if (!roomMatches) continue;
      // The mask is refilled with '.' on each call, so no earlier set's codes carry over.
      BuildFilteredLineMask(i, groupPattern, teacherPattern, roomPattern, mask, taken);
      AddAvailabilityCounts(mask, counts);
    }
  } else {
    const EntityTable table = kind == AvailabilityKind::Groups     ? EntityTable::Groups
                              : kind == AvailabilityKind::Teachers ? EntityTable::Teachers
                                                                   : EntityTable::Rooms;
    const std::string_view pattern = kind == AvailabilityKind::Groups     ? groupPattern
                                     : kind == AvailabilityKind::Teachers ? teacherPattern
                                                                          : roomPattern;
    const std::vector<EntityRecord>& records = model.Table(table);
    // Clamped to the records held, so a larger count cannot read past the table.
    const int count = std::clamp<int>(model.Count(table), 0, static_cast<int>(records.size()));
    for (int i = 0; i < count; ++i) {
      const EntityRecord& entity = records[i];
      if (entity.ID != NoEntry && MatchWildcard(pattern, FieldText(entity.ABREV), 0)) {
        AddAvailabilityCounts(entity.CUAD, counts);
      }
    }
  }
  ui.SetStatusText(" ");
}

// Every cell not holding FreeCell counts as taken; pairs are judged only when the cell lies in one
// of their ranges, and a null occupancy gives 0.
int PreferenceShortfallAt(const int32_t* occupancy, ConstPreferenceCodeRef code, int cell, char minKind) {
  if (!occupancy) return 0;
  return ShortfallAt([occupancy](int c) { return occupancy[c] != FreeCell; }, code, cell, minKind, false);
}

// Only cells held by sessions of the same line count as taken, and pairs are judged on every day
// they name.
int LinePreferenceShortfallAt(const SessionRecord& session, ConstPreferenceCodeRef code, int cell, char minKind) {
  TimetableModel& model = Model();
  // The first entity the session names decides.
  const std::pair<EntityTable, int32_t> order[] = {
      {EntityTable::Groups, session.GroupOverride},
      {EntityTable::Groups, session.Group},
      {EntityTable::Teachers, session.TeacherOverride},
      {EntityTable::Teachers, session.Teacher},
      {EntityTable::Teachers, session.Teacher == ToBeChosen ? session.ChosenTeacher : NoEntry},
      {EntityTable::Rooms, session.RoomOverride},
      {EntityTable::Rooms, session.Room},
      {EntityTable::Rooms, session.Room == ToBeChosen ? session.ChosenRoom : NoEntry},
  };
  const int32_t* occupancy = nullptr;
  for (const auto& [table, index] : order) {
    // The first index not above LastOverrideValue decides, even if Occupancy answers null for it,
    // which then gives 0.
    if (index <= LastOverrideValue) {
      occupancy = model.Occupancy(table, index);
      break;
    }
  }
  if (!occupancy) return 0;
  const int32_t line = session.Line;
  const int sessionCount = static_cast<int>(model.Sessions.size());
  const auto sameLine = [&](int c) {
    const int32_t held = occupancy[c];
    // Negative or out-of-range entries count as free.
    return held >= 0 && held < sessionCount && model.Sessions[held].Line == line;
  };
  return ShortfallAt(sameLine, code, cell, minKind, true);
}

// Sums every shortfall with no candidate cell: missing days for number-of-days items, one per
// taken range of a pair, and missing bands per day for band items.
int PreferenceShortfall(const int32_t* occupancy, ConstPreferenceCodeRef code) {
  if (!occupancy) return 0;
  const Week week = CurrentWeek();
  if (week.cellsPerDay <= 0) return 0;
  const auto taken = [occupancy](int c) { return occupancy[c] != FreeCell; };
  // The default candidate lies on day -1, so RangeFree only looks at the occupancy.
  const CandidateCell none;
  const auto rangeTaken = [&](int day, const Range& range) {
    // Days outside the week count as not taken and add nothing.
    return day >= 0 && day < week.days && !RangeFree(week, taken, day, range, none);
  };

  int total = 0;
  for (int i = 0; i < PreferenceItemCount; ++i) {
    const Item item = ItemAt(code, i);
    if (IsNumberOfDaysItem(item)) {
      const Range range = ItemRange(item);
      int freeDays = 0;
      for (int d = 0; d < week.days; ++d) freeDays += RangeFree(week, taken, d, range, none) ? 1 : 0;
      // Example: "3x(0,2)" with one day free adds 2; more free days than asked add 0, never a
      // negative.
      total += std::max(item.day - '0' - freeDays, 0);
    } else if (item.kind == 'I' && i + 1 < PreferenceItemCount && code[4 * (i + 1) + 1] == 'i') {
      const Item second = ItemAt(code, i + 1);
      const Range first = ItemRange(item);
      const Range other = ItemRange(second);
      if (item.day == '@') {
        // A pair on '@' is checked on every day of the week.
        for (int d = 0; d < week.days; ++d) total += rangeTaken(d, first) + rangeTaken(d, other);
      } else {
        const int d1 = ItemDay(item.day);
        const int d2 = second.day == '@' ? d1 : ItemDay(second.day);
        total += rangeTaken(d1, first) + rangeTaken(d2, other);
      }
    } else if (item.kind == 'B') {
      const int required = RequiredBands(week, item);
      for (int d = 0; d < week.days; ++d) {
        if (item.day != '@' && ItemDay(item.day) != d) continue;
        total += std::max(required - FreeBands(week, taken, d, none), 0);
      }
    }
  }
  return total;
}
