/*
 * Turns timetables into tab-separated text for the clipboard. CopiarHorariosPortapapeles writes
 * one grid per entity: a row for each line of a half-hour cell, with a column per day.
 * CopiarTablaHorariosPortapapeles writes one table: rows per entity and half-hour part, with a
 * column per day and hour. ForEachChosen picks entities in the data window's order (from
 * DataWindowOrder) and filters them by the selection. TimetableCells gathers one entity's cell
 * lists and codes, and TextoCeldaPortapapeles writes one cell line as fixed-width elements. Every
 * cell text ends in a TAB, and EndRow turns a row's last TAB into the line feed.
 */
#include "solution/rules/timetable_clipboard.h"

#include <algorithm>
#include <array>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "platform/dbase_error.h"
#include "storage/cell_element_texts.h"
#include "storage/settings_file.h"

namespace {

// The width each element is written at, cut or padded with blanks, by its
// code in CellElementCodes order; a negative width pads to its size and
// never cuts: the minutes of "Dura" ("[60m]") are the element's point.
constexpr int kElementWidths[CellElementCodeCount] = {
    1,   // Pref
    4,   // As4
    8,   // As8
    40,  // As40
    4,   // Pr4
    40,  // Pr40
    40,  // Dep
    4,   // Gr
    1,   // Tur
    5,   // Niv
    3,   // Cur
    2,   // Gru
    4,   // Au4
    40,  // Au40
    2,   // Edif
    3,   // Con
    5,   // Hora
    -5,  // Dura
    3,   // NAI
    1,   // DG
    0,   // HorD
};
// In a teacher's accumulated-groups layout, Gru is written 10 wide instead of 2.
constexpr int kAccumulatedGroupsWidth = 10;

// Tags are 1-based in CellElementCodes order. A tag outside 1..CellElementCodeCount gets width 0,
// which Fitted turns into an empty text.
int ElementWidth(int tag, bool accumulatedGroups) {
  if (tag == CellElementTag("Gru") && accumulatedGroups) return kAccumulatedGroupsWidth;
  return tag >= 1 && tag <= CellElementCodeCount ? kElementWidths[tag - 1] : 0;
}

// Width 4 cuts "ABCDEF" to "ABCD" and pads "AB" to four characters. Width -5 pads "[5m]" to five
// characters but keeps "[120m]" whole.
std::string Fitted(std::string text, int width) {
  if (width < 0) {
    if (static_cast<int>(text.size()) < -width) text.resize(static_cast<std::size_t>(-width), ' ');
    return text;
  }
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// The hours a layout shows, 1-based, within the day.
struct HourSpan {
  int First;
  int Last;
};
// With 8 hours a day, a layout of hours 3..12 gives 3..8. The first hour is clamped to at most the
// last, so 9..5 gives 5..5.
HourSpan HoursOf(const CellLayout& layout) {
  const int hours = std::max(1, static_cast<int>(Model().Parameters.HoursPerDay));
  const int last = std::clamp(static_cast<int>(layout.LastHour), 1, hours);
  return {std::clamp(static_cast<int>(layout.FirstHour), 1, last), last};
}

// The rows of a cell: those of the upper half-hour and of the lower one.
struct CellRows {
  int Upper;
  int Lower;
};
// Lines per cell are clamped to 1..10. In half-hour mode the upper half takes the odd line: 5
// lines give 3 and 2, and 1 line gives 1 and 0, so that lower half writes no row.
CellRows RowsOf(const CellLayout& layout) {
  const int lines = std::clamp(static_cast<int>(layout.LinesPerCell), 1, 10);
  if (Model().Parameters.HalfHourMode) return {(lines + 1) / 2, lines / 2};
  return {lines, 0};
}

// Cell indices double as HourRows indices, so row 2 * (hour - 1) labels each hour. An index
// outside HourRowCount gives an empty label.
std::string RowLabel(int row) {
  if (row < 0 || row >= HourRowCount) return {};
  return std::string(FieldText(Settings().HourRows[row].RowText));
}

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The record of the kind whose ID is `id`, in use; none otherwise.
const EntityRecord* RecordOfId(EntityTable kind, int32_t id) {
  const EntityRecord* record = EntityOf(kind, id);
  return record && record->ID == id ? record : nullptr;
}

// Writes the timetables a selection keeps, each through `write`, in the
// order of the rows, numbered over the rows that are records in use (the
// "*" rows, whose ID is ToBeChosen, are none).
template <typename Write>
void ForEachChosen(const ClipboardSource& source, const ClipboardSelection& selection, Write&& write) {
  // Numbers count every record in use before any filter, so From 2 To 3 means the second and third
  // records in window order. The From..To range applies only when both are positive. After it come
  // the typed list of abbreviations and CurrentOnly, which compares abbreviations rather than ids.
  const EntityRecord* current = EntityOf(source.Kind, source.CurrentEntity);
  const std::string remembered = current ? std::string(FieldText(current->ABREV)) : std::string();
  const std::string typed = TrimmedRight(selection.Abbreviations);
  // The commas make the list match whole abbreviations: ",1A,2B," contains ",1A," but not ",1,".
  const std::string list = typed.empty() ? std::string() : "," + typed + ",";
  int number = 0;
  for (const int32_t id : source.Order) {
    const EntityRecord* record = RecordOfId(source.Kind, id);
    if (!record) continue;
    ++number;
    if (selection.From > 0 && selection.To > 0 && (number < selection.From || number > selection.To)) continue;
    const std::string abbrev(FieldText(record->ABREV));
    if (!list.empty() && list.find("," + abbrev + ",") == std::string::npos) continue;
    if (selection.CurrentOnly && (!current || abbrev != remembered)) continue;
    write(id, *record);
  }
}

// One timetable's cells: the lists of each day and the entity's codes.
class TimetableCells {
 public:
  // layout_ refers to the caller's layout, which must outlive the object. Lists are filled for at
  // most 7 days, the size of lists_.
  TimetableCells(EntityTable kind, int32_t entity, const CellLayout& layout)
      : kind_(kind), entity_(entity), layout_(layout), codes_(EntityCellCodes(kind, entity)) {
    const int days = std::clamp(static_cast<int>(Model().Parameters.DaysPerWeek), 0, 7);
    for (int day = 0; day < days; ++day) FillCellSessionLists(kind, entity, day, lists_[day]);
  }

  // The text of line `line` of the half-hour cell of the day, its TAB
  // included.
  void Append(std::string& out, int day, int cell, int line) const {
    const CellSessionLists& lists = lists_[day];
    if (cell < 0 || cell >= CellsPerDayLimit) {
      out += '\t';
      return;
    }
    // A negative first entry marks a cell without sessions. Such a cell may hold a free text, of
    // which only line indices below 5 are written.
    if (lists[0][cell] < 0) {
      TimetableModel& model = Model();
      if (const FreeTextRecord* text = model.GetFreeText(model.BuscarTextoLibre(day, cell, kind_, entity_))) {
        if (line < 5) out += FieldText(text->TextLines[line]);
      }
      out += '\t';
      return;
    }
    std::string text;
    const int codeCell = day * CellsPerDay() + cell;
    // codeCell counts cells from the start of the week; an index outside GridCells gives '.'.
    const char code = codeCell >= 0 && codeCell < GridCells ? codes_[codeCell] : '.';
    // A return of 1 means the text already ends in its own TAB. Any other result leaves the cell
    // as a bare TAB.
    if (TextoCeldaPortapapeles(text, kind_, layout_, lists, entity_, day, cell, line, code) == 1) {
      out += text;
    } else {
      out += '\t';
    }
  }

 private:
  EntityTable kind_;
  int32_t entity_;
  const CellLayout& layout_;
  std::array<char, GridCells> codes_;
  std::array<CellSessionLists, 7> lists_{};
};

// Ends a row: its last TAB becomes the line feed.
void EndRow(std::string& out) {
  if (!out.empty() && out.back() == '\t') out.back() = '\n';
  else out += '\n';
}

}  // namespace

// Reads the ID of each row in the window's index order through a second table opened on the same
// database, table and index. An inactive table, a table without an ID field, or any database error
// gives an empty list.
std::vector<int32_t> DataWindowOrder(const dbase::Table& table) {
  std::vector<int32_t> ids;
  if (!table.Active()) return ids;
  try {
    dbase::Table rows("ClipboardOrder");
    rows.SetDatabaseName(table.DatabaseName());
    rows.SetTableName(table.TableName());
    rows.Open();
    if (!table.IndexName().empty()) rows.SetIndexName(table.IndexName());
    const int idField = rows.FieldIndex("ID");
    if (idField < 0) return ids;
    ids.reserve(static_cast<std::size_t>(rows.RowCount()));
    for (int row = 0; row < rows.RowCount(); ++row) {
      ids.push_back(static_cast<int32_t>(rows.RowData(row).Integer(idField)));
    }
  } catch (const dbase::DbError&) {
    ids.clear();
  }
  return ids;
}

// Returns NoTextForLine for an empty cell, or for any line after the first in a teacher's
// accumulated-groups layout. Returns NoMemberForLine when the cell has fewer than line + 1
// sessions. Returns 1 with the text otherwise.
int TextoCeldaPortapapeles(std::string& out, EntityTable kind, const CellLayout& layout, const CellSessionLists& lists,
                           int32_t entity, int day, int cell, int line, char prefCode) {
  out.clear();
  const bool accumulated = kind == EntityTable::Teachers && layout.AccumulateGroups != 0;
  if (accumulated && line > 0) return NoTextForLine;
  if (cell < 0 || cell >= CellsPerDayLimit || lists[0][cell] < 0) return NoTextForLine;

  // The planner's sessions of the cell, one per line, as the grid and the
  // prints take them.
  const CellPartRequest request{.Table = kind,
                                .Entity = entity,
                                .Day = day,
                                .Slot = cell - cell % 2,
                                .Half = cell % 2,
                                .Lines = line + 1,
                                .HalfHourMode = Model().Parameters.HalfHourMode != 0,
                                .AccumulateGroups = accumulated};
  // Slot is the even cell of the hour and Half its half, so cell 5 gives slot 4, half 1. Lines
  // asks for just enough lines to reach this one.
  const std::vector<int32_t> members = CellLineSessions(request, lists);
  if (static_cast<int>(members.size()) <= line) return NoMemberForLine;
  const int32_t session = members[static_cast<std::size_t>(line)];

  const CellLineContext where{
      .Table = kind, .Entity = entity, .Day = day, .Row = cell, .AccumulateGroups = accumulated, .PrefCode = prefCode};
  for (const auto& code : layout.CellCodes) {
    if (!IsSlotInUse(code)) continue;
    const std::string_view name = FieldText(code);
    const int tag = CellElementTag(name);
    if (tag == 0 || tag == CellElementTag("HorD")) continue;
    if (line > 0 && FirstLineOnly(tag)) continue;
    if (!CellElementRecordPresent(name, session)) continue;
    out += Fitted(CellElementText(name, session, where), ElementWidth(tag, accumulated));
    out += ' ';
  }
  // A blank follows each element, and the last blank becomes the cell's TAB; a cell with no
  // elements becomes a single TAB.
  if (out.empty()) out.push_back(' ');
  out.back() = '\t';
  return 1;
}

std::optional<std::string> CopiarHorariosPortapapeles(const ClipboardSource& source,
                                                      const ClipboardSelection& selection) {
  // Without a current entity or a layout there is no text at all.
  if (source.CurrentEntity < 0 || !source.Layout) return std::nullopt;
  const CellLayout& layout = *source.Layout;
  const int days = std::clamp(static_cast<int>(Model().Parameters.DaysPerWeek), 1, 7);
  const HourSpan hours = HoursOf(layout);
  const CellRows rows = RowsOf(layout);
  // days - 1 TABs and a line feed: with 5 days, four TABs, so a marker or identifier fills one row
  // of the grid.
  const std::string emptyRow = std::string(static_cast<std::size_t>(days - 1), '\t') + "\n";
  std::string out;
  ForEachChosen(source, selection, [&](int32_t entity, const EntityRecord& record) {
    if (selection.Markers) out += "KINICIO" + emptyRow;
    if (selection.Identifier) out += std::string(FieldText(record.ABREV)) + emptyRow;
    if (selection.DayHeader) {
      // Over the day columns: after the hour column when there is one.
      if (selection.HourHeader) out += '\t';
      for (int day = 0; day < days; ++day) {
        out += FieldText(DayNames[day]);
        out += '\t';
      }
      EndRow(out);
    }
    const TimetableCells cells(source.Kind, entity, layout);
    for (int hour = hours.First; hour <= hours.Last; ++hour) {
      for (int half = 0; half < 2; ++half) {
        // Hour h covers cells 2(h-1) and 2(h-1)+1, so hour 3 is cells 4 and 5. In whole-hour mode
        // Lower is 0, so only the first cell of each hour gets rows.
        const int cell = 2 * (hour - 1) + half;
        const int count = half == 0 ? rows.Upper : rows.Lower;
        for (int line = 0; line < count; ++line) {
          if (selection.HourHeader) {
            // The label goes only on a cell's first line; later lines start with a bare TAB.
            if (line == 0) out += RowLabel(cell);
            out += '\t';
          }
          for (int day = 0; day < days; ++day) cells.Append(out, day, cell, line);
          EndRow(out);
        }
      }
    }
    if (selection.Markers) out += "KFIN" + emptyRow;
  });
  // A final filler row ends the text, even when no entity was chosen.
  out += emptyRow;
  return out;
}

// Each entity fills Upper + Lower rows. Each row holds the cells of one half and one line, across
// all days and hours.
std::string CopiarTablaHorariosPortapapeles(const ClipboardSource& source, const ClipboardSelection& selection) {
  std::string out;
  if (!source.Layout) return out;
  const CellLayout& layout = *source.Layout;
  const int days = std::clamp(static_cast<int>(Model().Parameters.DaysPerWeek), 1, 7);
  const HourSpan hours = HoursOf(layout);
  const CellRows rows = RowsOf(layout);
  if (selection.DayHeader) {
    out += '\t';
    for (int day = 0; day < days; ++day) {
      out += FieldText(DayNames[day]);
      // With hours 1..6, each day name is followed by six TABs, so the next name lands over that
      // day's first hour.
      out.append(static_cast<std::size_t>(hours.Last - hours.First + 1), '\t');
    }
    EndRow(out);
  }
  if (selection.HourHeader) {
    out += '\t';
    for (int day = 0; day < days; ++day) {
      for (int hour = hours.First; hour <= hours.Last; ++hour) {
        // Only the labels of whole hours, the even rows, are used.
        out += RowLabel(2 * (hour - 1));
        out += '\t';
      }
    }
    EndRow(out);
  }
  ClipboardSelection table = selection;
  // Markers and identifier are switched off on a copy; the caller's selection is unchanged.
  table.Markers = table.Identifier = false;
  ForEachChosen(source, table, [&](int32_t entity, const EntityRecord& record) {
    const TimetableCells cells(source.Kind, entity, layout);
    bool first = true;
    for (int half = 0; half < 2; ++half) {
      const int count = half == 0 ? rows.Upper : rows.Lower;
      for (int line = 0; line < count; ++line) {
        if (first) {
          // Teachers are named by NOMBRE and other kinds by ABREV, on the entity's first row only;
          // its later rows start with just the TAB.
          out += source.Kind == EntityTable::Teachers ? FieldText(record.NOMBRE) : FieldText(record.ABREV);
        }
        first = false;
        out += '\t';
        for (int day = 0; day < days; ++day) {
          for (int hour = hours.First; hour <= hours.Last; ++hour) cells.Append(out, day, 2 * (hour - 1) + half, line);
        }
        // Rows end with a line feed after the last cell's TAB, not through EndRow.
        out += '\n';
      }
    }
  });
  return out;
}
