// Timetables as tab-separated text for the clipboard, to be pasted into a
// word processor or a spreadsheet, where they become tables. Nothing in the
// program reads the text back.
//
// Two forms, of the teachers', groups' or rooms' timetables a solution
// window shows, each cell as the window's cell layout writes it (one row of
// text per line of the cell, the upper half-hour's rows before the lower
// one's in half-hour mode):
// - CopiarHorariosPortapapeles, one timetable after another: a row per line
//   of each hour, a column per day, optionally framed by marker rows
//   ("KINICIO", "KFIN") for a word-processor macro, an identifier row, a
//   row of day names and a column of hour labels; one more row of TABs at
//   the end.
// - CopiarTablaHorariosPortapapeles, one table: the whole week of each
//   timetable on its rows, a column per day and hour, the teacher's name
//   (the group's or room's abbreviation) before its first row; optionally
//   a row of day names and one of hour labels above.
// Cells end with a TAB; a row ends with a line feed alone, which in the
// first form takes the place of the row's last TAB. The text is built
// whole, of any length, before anything is handed to the clipboard.
// Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "storage/cell_layout.h"
#include "storage/timetable_cell_plan.h"

// What the selection dialog asks for.
struct ClipboardSelection {
  bool CurrentOnly = false;  // only the timetable of the window's current entity
  // Timetable numbers from .. to (counted over the timetables in order);
  // the range counts only when both are above 0.
  int From = 0;
  int To = 0;
  // "1A,2B": only these abbreviations (blanks are part of them); empty for
  // every timetable. Trailing blanks do not count.
  std::string Abbreviations;
  bool Markers = true;      // "KINICIO" and "KFIN" rows (single timetables only)
  bool Identifier = false;  // the abbreviation before each timetable (single timetables only)
  bool DayHeader = false;   // a row of day names
  bool HourHeader = false;  // hour labels: a column, or in the table a row
};

// The timetables to write and how.
struct ClipboardSource {
  EntityTable Kind = EntityTable::Teachers;
  // The window's current entity: the one "only the current timetable"
  // keeps; none (negative) leaves a single-timetable copy without text.
  int32_t CurrentEntity = -1;
  const CellLayout* Layout = nullptr;  // the window's view of the kind
  // The IDs of the rows of the kind's working table in the data window's
  // order; a row whose ID is no record in use is left out.
  std::vector<int32_t> Order;
};

// The IDs of the rows of a working table (the data window's teachers',
// groups' or rooms' table) in the order of its current index, read through
// a cursor of its own; empty when the table is closed or cannot be read.
std::vector<int32_t> DataWindowOrder(const dbase::Table& table);

// The single-timetable form; none when the current entity is negative.
std::optional<std::string> CopiarHorariosPortapapeles(const ClipboardSource& source,
                                                      const ClipboardSelection& selection);
// The table form; markers and identifiers are not part of it.
std::string CopiarTablaHorariosPortapapeles(const ClipboardSource& source, const ClipboardSelection& selection);

// What TextoCeldaPortapapeles answers besides 1 (a text).
inline constexpr int NoMemberForLine = -1;
inline constexpr int NoTextForLine = -2;  // no session, or a line above 0 of a teacher's accumulated groups

// The text of line `line` of a half-hour cell of the entity's timetable
// (day, `cell` of the day, `lists` filled for that day): the session the
// cell planner gives that line, its elements in the layout's order, each
// at its fixed width (cut or padded; "Dura" is never cut, so the minutes
// stay) followed by a blank, the last blank made a TAB. "Pref", "Hora" and
// "Dura" are written on line 0 only; an element whose record is missing,
// "HorD" and unknown codes write nothing; a line with no element is a TAB.
// `prefCode` is the entity's code at the cell. 1 with the text in `out`,
// else NoMemberForLine or NoTextForLine with `out` empty.
int TextoCeldaPortapapeles(std::string& out, EntityTable kind, const CellLayout& layout, const CellSessionLists& lists,
                           int32_t entity, int day, int cell, int line, char prefCode);
