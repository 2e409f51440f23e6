/*
 * Turns the print selection dialog's choice into filter decisions and a page set-up.
 * SelectionFromLayout fills the dialog's page fields from a stored cell layout. WrapAbbrevFilter
 * turns the typed abbreviations into a list that SelectionKeeps searches for whole entries such as
 * ",ABR,". SelectionKeepsAny walks the entities in print order to tell whether a print would keep
 * any timetable, and PageOfSelection turns the float millimetre fields into a PageSetup, with
 * defaults for values out of range.
 */
#include "reports/rules/print_selection.h"

#include <algorithm>
#include <cmath>

#include "engine/model/text_utilities.h"
#include "platform/code_page.h"

namespace report {

namespace {

// Only trailing blanks are dropped, so a field padded on the right matches the typed text, while a
// leading blank still counts.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A float from the selection as a sane number of millimetres.
double Millimetres(float value, double fallback, double low) {
  // NaN and infinities fail isfinite, so they also take the fallback; a margin of -3 with low 0
  // gives 10.
  return std::isfinite(value) && value >= low && value <= LargestPaperSide ? value : fallback;
}

}  // namespace

PrintSelection SelectionFromLayout(const CellLayout& layout) {
  PrintSelection selection;
  selection.PrintOrientation = layout.Orientation;
  selection.PrintWidth = layout.PaperWidth;
  selection.PrintHeight = layout.PaperHeight;
  selection.PrintColumns = static_cast<float>(layout.Columns);
  selection.PrintMarginLeft = layout.MarginLeft;
  selection.PrintMarginTop = layout.MarginTop;
  selection.PrintMarginRight = layout.MarginRight;
  selection.PrintMarginBottom = layout.MarginBottom;
  return selection;
}

// "A1,B2  " becomes ",A1,B2,", and blanks alone give an empty filter, which SelectionKeeps treats
// as no abbreviation filter.
std::string WrapAbbrevFilter(std::string_view typed) {
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return {};
  return "," + std::string(typed) + ",";
}

bool SelectionKeeps(const PrintSelection& selection, int counter, std::string_view abbrev,
                    std::string_view department, bool teachers) {
  // The range takes precedence: with 3..5, record 2 is refused even if its abbreviation is listed.
  // From 3 with To 0 falls through to the abbreviation filter.
  if (selection.FromNumber >= 1 && selection.ToNumber >= 1) {
    return counter >= selection.FromNumber && counter <= selection.ToNumber;
  }
  if (!selection.AbbrevFilter.empty()) {
    // "AB" is searched as ",AB,", so the list ",A,B," does not keep it.
    return selection.AbbrevFilter.find("," + std::string(Trimmed(abbrev)) + ",") != std::string::npos;
  }
  if (teachers && !selection.DepartmentFilter.empty()) {
    return platform::EqualsNoCaseCp1252(Trimmed(department), Trimmed(selection.DepartmentFilter));
  }
  return true;
}

bool SelectionKeepsAny(const PrintSelection& selection, EntityTable kind, const std::vector<int32_t>& entities,
                       bool singleTimetables) {
  TimetableModel& model = Model();
  // The counter is the position in `entities` plus one, so an entry that is skipped below still
  // uses up its number.
  for (std::size_t at = 0; at < entities.size(); ++at) {
    const int32_t entity = entities[at];
    const EntityRecord* record =
        entity >= 0 && entity < model.Count(kind) ? model.GetEntity(kind, entity) : nullptr;
    if (!record || record->ID == NoEntry) continue;
    const std::string_view abbrev = Trimmed(FieldText(record->ABREV));
    if (singleTimetables) {
      // A '*' abbreviation is skipped before OnlyCurrent is checked. OnlyCurrent then decides
      // alone and bypasses the range and the filters.
      if (abbrev.starts_with('*')) continue;
      if (selection.OnlyCurrent) {
        if (abbrev == Trimmed(selection.CurrentAbbrev)) return true;
        continue;
      }
    }
    if (SelectionKeeps(selection, static_cast<int>(at) + 1, abbrev, FieldText(record->DEPART),
                       kind == EntityTable::Teachers)) {
      return true;
    }
  }
  return false;
}

PageSetup PageOfSelection(const PrintSelection& selection, int columns) {
  PageSetup page;
  // A requested 0 columns gives 1 column with no gap; the 5 mm gap applies only between two or
  // more columns.
  page.Columns = std::clamp(columns, 1, MostPageColumns);
  page.ColumnSpace = page.Columns > 1 ? 5 : 0;
  page.PaperWidth = Millimetres(selection.PrintWidth, 210, SmallestPaperSide);
  page.PaperHeight = Millimetres(selection.PrintHeight, 297, SmallestPaperSide);
  page.MarginTop = Millimetres(selection.PrintMarginTop, 10, 0);
  page.MarginLeft = Millimetres(selection.PrintMarginLeft, 10, 0);
  page.MarginBottom = Millimetres(selection.PrintMarginBottom, 10, 0);
  page.MarginRight = Millimetres(selection.PrintMarginRight, 10, 0);
  return page;
}

}  // namespace report
