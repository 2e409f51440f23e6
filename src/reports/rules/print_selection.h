// What a timetable print takes from the print selection dialog after OK:
// which timetables (a number range, a list of abbreviations, a department,
// or only the one on screen) and the page (paper, columns and margins in
// millimetres). Each print driver keeps its own copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/timetable_model.h"
#include "reports/rules/report_document.h"
#include "storage/cell_layout.h"

namespace report {

struct PrintSelection {
  int32_t FromNumber = 0;  // both at least 1: only timetables FromNumber..ToNumber
  int32_t ToNumber = 0;
  std::string AbbrevFilter;      // ",ABR1,ABR2," (WrapAbbrevFilter) or empty
  std::string DepartmentFilter;  // teacher views only
  bool OnlyCurrent = false;      // single-timetable print only
  std::string CurrentAbbrev;     // the ABREV of the timetable on screen
  int32_t PrintOrientation = 0;
  float PrintWidth = 210;  // millimetres, landscape already swapped in
  float PrintHeight = 297;
  float PrintColumns = 1;
  float PrintMarginLeft = 10;
  float PrintMarginTop = 10;
  float PrintMarginRight = 10;
  float PrintMarginBottom = 10;
};

// A selection of every timetable with the page values of the layout, as
// the dialog shows them when it opens.
PrintSelection SelectionFromLayout(const CellLayout& layout);

// Whether the selection's filters keep the record numbered `counter`
// (from 1): the number range when both bounds are at least 1, else the
// abbreviation list (each abbreviation between commas, so "A,B" never
// keeps "AB"), else in a teachers' print the department without regard to
// case. Blanks at the ends of the fields are not compared.
bool SelectionKeeps(const PrintSelection& selection, int counter, std::string_view abbrev,
                    std::string_view department, bool teachers);

// Whether the selection keeps at least one of `entities` (records of
// `kind`, numbered from 1 in that order) as a print of them counts them; a
// single-timetable print never prints the undetermined "*" and prints the
// timetable on screen alone when the selection says so.
bool SelectionKeepsAny(const PrintSelection& selection, EntityTable kind, const std::vector<int32_t>& entities,
                       bool singleTimetables);

// What a print says of the choice made in its selection dialog before the
// dialog closes on it: nothing (it prints), a selection that keeps no
// timetable, or a paper the timetables do not fit. The check says its
// message itself; the dialog then stays, on the choice to make again.
enum class ChoiceRefusal { None, Selection, Paper };
using ChoiceCheck = std::function<ChoiceRefusal(const PrintSelection& selection)>;

// The paper of the selection with `columns` page columns (5 mm apart); a
// size or margin that is not a sane number of millimetres takes the A4
// portrait default.
PageSetup PageOfSelection(const PrintSelection& selection, int columns);

// The abbreviation list as typed ("A1,B2"): trailing blanks removed, and
// wrapped in commas (",A1,B2,") so that each abbreviation stands between
// two; empty stays empty.
std::string WrapAbbrevFilter(std::string_view typed);

}  // namespace report
