// Cell codes, preference codes and cell masks.
//
// Every group, teacher, room and subject line says when it may be used in
// two ways: an availability grid (CUAD) of one cell code per half-hour cell,
// and a preference code (PREF) of up to ten rules the user types as text.
// This file reads and writes the text form of a preference code, expands its
// range rules onto a grid, merges grids into the mask of a subject line,
// counts allowed and prohibited cells, measures how far the rules a grid
// cannot hold (number of days, paired ranges, bands) are missed, and gives
// the parallel capacity of a room over a run of cells.
//
// Cell codes, by severity ("." < "p" < "x" < "z"):
//   "." free, "p" avoid if possible, "x" prohibited, "z" absolutely
//   prohibited (a room admits no session there), "o" a session must be put
//   there, "a" put it at the start of the range, "d" at its end, "1".."9"
//   (rooms only) how many sessions the room admits at once.
//
// A preference code is 41 bytes: ten items of four characters (day, kind,
// from, to) and a terminator; unused items are NUL. The day is "1".."9" (a
// number of days), "A".."G" (Monday..Sunday), "@" (every day) or "T" (the
// alternation item "T@@@"). The kind is a cell code, "B" (a band item, the
// number of bands in `from`, "@" in `to`), or "I" followed by an item of
// kind "i" (the two ranges of a paired item). From and to are half hours
// from the start of the day stored as "0" + value; an item covers the cells
// from <= c < to of its day.
//
// Only the first DaysPerWeek x HoursPerDay x 2 cells of a grid are in use;
// nothing here reads or writes past the 280 cells of a grid.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

inline constexpr int PreferenceCodeSize = 41;
inline constexpr int PreferenceItemCount = 10;
// A typed preference text is read up to this many characters.
inline constexpr int PreferenceTextLimit = 80;

// A 280-cell grid of cell codes (CUAD fields and masks bind to these).
using CellGridRef = std::span<char, GridCells>;
using ConstCellGridRef = std::span<const char, GridCells>;
// A 41-byte preference code (PREF fields bind to these).
using PreferenceCodeRef = std::span<char, PreferenceCodeSize>;
using ConstPreferenceCodeRef = std::span<const char, PreferenceCodeSize>;

// Cells of one day (2 x HoursPerDay) and of the week in use
// (DaysPerWeek x HoursPerDay x 2), with the week kept within 7 days of 20
// hours.
// Inline: the generator asks them at every check.
inline int CellsPerDay() { return 2 * std::clamp<int>(Model().Parameters.HoursPerDay, 0, 20); }
inline int WeekCellCount() { return std::clamp<int>(Model().Parameters.DaysPerWeek, 0, 7) * CellsPerDay(); }
// Cells of one time unit: 2, or 1 in HalfHourMode.
inline int TimeUnitCells() { return Model().Parameters.HalfHourMode ? 1 : 2; }

// The run length of a ring member: the cells it covers from its start, its
// Length when that is more than one time unit, else the rest of its block
// from its own unit on ((BlockCount - BlockPosition) time units).
inline int RunLength(const SessionRecord& s) {
  const int unit = TimeUnitCells();
  return s.Length > unit ? int{s.Length} : (s.BlockCount - s.BlockPosition) * unit;
}

// How many sessions a room cell admits at once: "z" 0; ".", "p", "x", "a",
// "d", "o" and "1" 1; "2".."9" that number; any other character 9.
int ParallelCapacity(char code);

// The smallest parallel capacity over the cells start .. start + count - 1
// (cells outside the grid are left out), never above 9; 9 for an empty run.
int RoomCapacityOverRun(ConstCellGridRef grid, int start, int count);

// --- Text form ---------------------------------------------------------------

// The display text of a code: items separated by "," and, before every
// third item and before every band item, by "\r\n"; e.g. "Lx(1,3)" for a
// prohibition on Monday from the second to the third hour, "B(2)" for two
// free bands, "LI(1,2)M(3,4)" for a paired item, "Alt" for alternation.
// Hours are whole hours with an optional "½" (Windows-1252 0xBD).
std::string FormatPreferenceCode(ConstPreferenceCodeRef code);

// Parses the first 80 characters of a typed text (the first `readLimit`)
// into the code (cleared first). A part the parser does not understand ends
// the parse; the items read so far stay. Day and kind letters are accepted
// in either case.
void ParsePreferenceText(PreferenceCodeRef code, std::string_view text,
                         std::size_t readLimit = PreferenceTextLimit);

// The message on the first part of a typed text the parse would read as
// other than it says: a letter or number before a rule that names no day
// (the rule would hold on every day), or an hour past the day's last (it
// would be cut to the last). Empty when there is none. A text `taken` as
// it stands, no longer being typed, is also faulty where a range leaves
// an hour out ("x(2,", "x(2,)"): the parse would read the hour as 0.
std::string PreferenceTextFault(std::string_view text, bool taken = false);

// The message on a text the preference editor refuses, typed (`taken`
// false) or as it stands: PreferenceTextFault, or more items than a code
// holds. Empty when it takes the text.
std::string PreferenceTextRefusal(std::string_view text, bool taken);

// How many items the whole text makes (a paired item counts two): more
// than PreferenceItemCount are more than a code holds.
int PreferenceTextItemCount(std::string_view text);

// Whether the code holds a number-of-days, paired or band item: the items
// the shortfall evaluators look at. Without one they answer 0.
bool HasShortfallItems(ConstPreferenceCodeRef code);

// True when the code holds the alternation item.
bool HasAlternationItem(ConstPreferenceCodeRef code);

// True when item i (0..9) of the code is a number-of-days item: a day
// "1".."9" with a cell-code kind. Band and paired items may carry a digit
// day too; they are not number-of-days items.
bool IsNumberOfDaysItem(ConstPreferenceCodeRef code, int item);

// --- Grids and masks ----------------------------------------------------------

// Writes the range items of the code (day "@" or a day of the week, kind a
// cell code) into the grid; without withSpecial the kinds "a", "d" and "o"
// are not written. Items naming a day outside the week are skipped.
void ExpandPreferenceCode(CellGridRef grid, ConstPreferenceCodeRef code, int withSpecial);

// Merges a grid into a mask over the used cells.
//   mode 0: ".", "p", "x", "z" of the grid count; the more severe code wins.
//   mode 1: only the special codes: "a" replaces "." or "d"; "d" replaces
//           only "a"; "o" replaces ".", "p", "a" or "d".
//   mode 2: both: severity as mode 0; "a" replaces "." or "d"; "d" replaces
//           only "."; "o" replaces ".", "p", "a" or "d".
void MergeCellCodes(CellGridRef mask, ConstCellGridRef grid, int mode);

// Expands the code onto a grid of "." (with the special codes unless mode is
// 0) and merges that into the mask in the same mode.
void MergePreferenceCode(CellGridRef mask, ConstPreferenceCodeRef code, int mode);

// Merges into the mask the line's CUAD and PREF, then those of its teacher,
// group and room, then the line's PREF once more (its own special codes
// have the last word). For a line in a connection, the same for every live
// line of that connection in table order.
void BuildLineCellMask(const SubjectLineRecord& line, CellGridRef mask, int mode);
// What BuildLineCellMask merges for one line (its CUAD and PREF, those of
// its teacher, group and room, its PREF once more); callers that build the
// masks of many connections at once merge their members with it.
void MergeLineIntoMask(const SubjectLineRecord& line, CellGridRef mask, int mode);

// --- Availability counts ----------------------------------------------------------

// One record per day and hour (index day x HoursPerDay + hour).
struct AvailabilityCount {
  int32_t AllowedFirst;      // allowed cells of the first half hour
  int32_t ProhibitedFirst;   // prohibited cells of the first half hour
  int32_t AllowedSecond;
  int32_t ProhibitedSecond;
};

// What CountAvailability counts over.
enum class AvailabilityKind { Lines = 0, Groups = 1, Teachers = 2, Rooms = 3 };

// Adds one grid into the counts (DaysPerWeek x HoursPerDay records):
// ".", "a", "d", "o", "p" are allowed, "x" and "z" prohibited, digits
// neither.
void AddAvailabilityCounts(ConstCellGridRef grid, std::span<AvailabilityCount> counts);

// The counts (resized to DaysPerWeek x HoursPerDay and zeroed first) over
// every line, group, teacher or room in use whose abbreviations match the
// wildcard patterns (case kept). Lines count through the filtered mask of
// their connection, each line once. Shows the "working" status text and the
// busy cursor while it counts.
void CountAvailability(std::string_view subjectPattern, std::string_view groupPattern,
                       std::string_view teacherPattern, std::string_view roomPattern, AvailabilityKind kind,
                       std::vector<AvailabilityCount>& counts);

// The mask of a line (or of its whole connection) for CountAvailability:
// the used cells "." merged (mode 0) with the CUAD of each member's teacher,
// group and room and its PREF, not the lines' own CUAD. Marks the line, or
// each member of its connection whose teacher, group and room match the
// patterns, in `taken` (one flag per subject line).
void BuildFilteredLineMask(int lineIndex, std::string_view groupPattern, std::string_view teacherPattern,
                           std::string_view roomPattern, CellGridRef mask, std::span<uint8_t> taken);

// --- Shortfalls of the rules a grid cannot hold -------------------------------------
//
// A cell of an occupancy (280 session indices) is taken when it is not
// FreeCell. A range stays free when none of its cells is taken and the
// candidate cell is not inside it. Band and paired items with a specific day
// apply to that day: "A".."G" are Monday..Sunday, and a digit stored by an
// older data set stands for the day of that index.

// How far the number-of-days items (of a kind not below minKind), the
// paired items and the band items of the code are missed if a session is
// put at the cell: the first positive shortfall in item order, 0 when all
// are met. A band item asks for at most as many bands as the day has.
int PreferenceShortfallAt(const int32_t* occupancy, ConstPreferenceCodeRef code, int cell, char minKind);

// The same for the code of the session's own line, over the occupancy of
// its first entity (group, teacher, room first layer) in which only the
// cells held by sessions of the same line count as taken; 0 when the
// session has no entity. Paired items are examined on every day they
// concern, not only when the cell is inside one of their ranges.
int LinePreferenceShortfallAt(const SessionRecord& session, ConstPreferenceCodeRef code, int cell, char minKind);

// The total of what the number-of-days, paired and band items miss over a
// whole occupancy. Each item counts at least 0 (a band item per day of the
// week it applies to), so a rule met with room to spare never hides another
// that is missed.
int PreferenceShortfall(const int32_t* occupancy, ConstPreferenceCodeRef code);
