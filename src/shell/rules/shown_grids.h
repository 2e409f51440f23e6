// The two pages of the data window that show no table of their own, as
// plain data for whoever prints them: the preference summary of "Resumen de
// pref." (a grid of texts) and the cross table of "Pr/Gr/As" (teachers,
// groups or subject names on its rows and columns, a subject line in each
// cell).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A grid of texts as it is shown: its columns' widths in pixels (0 for a
// hidden column) and its cells row by row, row 0 being the titles.
// Windows-1252.
struct StringGridView {
  std::vector<int> ColumnWidths;
  std::vector<std::vector<std::string>> Rows;
};

// The cross table: the kind of each axis ('P' teachers, 'G' groups, 'A'
// subject names, never the same twice), the record indices along each axis
// in the order shown, and the subject line of a cell (row and column from
// 1), NoEntry for an empty one.
struct CrossTableView {
  char RowKind = 'P';
  char ColumnKind = 'G';
  std::vector<int32_t> RowEntities;
  std::vector<int32_t> ColumnEntities;
  std::function<int32_t(int row, int column)> CellLine;
};
