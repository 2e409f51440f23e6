// What a timetable print takes from the print selection dialog after OK:
// which timetables (a number range, a list of abbreviations, a department,
// or only the one on screen) and the page (paper, columns and margins in
// millimetres). Each print driver keeps its own copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The paper of the selection with `columns` page columns (5 mm apart); a
// size or margin that is not a sane number of millimetres takes the A4
// portrait default.
PageSetup PageOfSelection(const PrintSelection& selection, int columns);

// The abbreviation list as typed ("A1,B2"): trailing blanks removed, and
// wrapped in commas (",A1,B2,") so that each abbreviation stands between
// two; empty stays empty.
std::string WrapAbbrevFilter(std::string_view typed);

}  // namespace report
