// What the data window hands the preference editor: the subject line,
// teacher, group and room of the current row, each with its preference text
// and availability grid, and the summary of the tab "Resumen de pref.":
// how many half hours of each day and hour the lines, groups, teachers or
// rooms matching four patterns allow or forbid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/model_records.h"

// One panel of the editor. An empty abbreviation: nothing to show.
struct PreferenceSlot {
  std::string Abbrev;
  // The record shown: the teacher's, group's or room's index, the line's
  // index for the subject; NoEntry when the slot was filled without one.
  int32_t Record = NoEntry;
  // The display text of the record's preference code.
  std::string Text;
  // GridCells cell codes: the week's part of the record's CUAD, "." after it.
  std::string Grid = std::string(GridCells, '.');
};

// The editor's four panels and what it edits.
struct PreferenceSlots {
  // The panel chosen: 's' line, 'p' teacher, 'g' group, 'a' room; 0 none.
  char Mode = 0;
  // The record index of the subject line shown; NoEntry none.
  int32_t Line = NoEntry;
  PreferenceSlot Subject;
  PreferenceSlot Teacher;
  PreferenceSlot Group;
  PreferenceSlot Room;

  PreferenceSlot& Of(EntityTable table);
};

// Fills the slot from the group, teacher or room whose abbreviation is
// `abbrev` exactly; a text that names none, or names several as a pattern,
// leaves it empty. True when a record filled it. `row`: the record of the
// row shown, taken when it goes by `abbrev` (so that a row is never shown
// with the grid of another record of the same abbreviation).
bool FillEntitySlot(EntityTable table, std::string_view abbrev, PreferenceSlot& slot, int32_t row = NoEntry);

// Fills the subject-line slot from the first line in use whose ID is `id`.
// False when there is none.
bool FillLineSlot(int32_t id, PreferenceSlots& slots);

// --- The summary of the tab "Resumen de pref." -----------------------------------

// A pattern as the summary takes it from its box: the first 10 characters,
// without the blanks around them.
std::string SummaryPattern(std::string_view typed);

// The summary as its grid shows it: 2 x DaysPerWeek + 1 columns, the hours
// in column 0 and each day's first and second half hour in columns 2d + 1
// and 2d + 2; three title rows (the day names, "Hora" with the halves'
// titles, ".p/xz"), then one row per hour of "allowed/prohibited" counts.
// Without half hours every second column of a day has no width.
struct PreferenceSummary {
  int Columns = 0;
  int Rows = 0;
  std::vector<std::string> Cells;  // row by row; Windows-1252
  std::vector<bool> Hidden;        // per column: shown with no width
  const std::string& At(int column, int row) const { return Cells[static_cast<std::size_t>(row * Columns + column)]; }
};

// Counts (CountAvailability) over the lines, groups, teachers or rooms that
// match the patterns, laid out for the grid.
PreferenceSummary SummariseAvailability(AvailabilityKind kind, std::string_view subject, std::string_view group,
                                        std::string_view teacher, std::string_view room);
