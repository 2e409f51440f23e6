/*
 * Finds a search text in a table field, as a whole value or as part of one, with case ignored
 * through Windows-1252 upper-casing when the options ask. MatchValue decides each match, and the
 * other functions build on it. FindNext moves the table's cursor to the next matching row, while
 * MatchingRows reads rows by index and collects the bookmarks of every match without moving the
 * cursor.
 */
#include "shell/rules/find_replace.h"

#include "platform/code_page.h"

namespace {

// The text compared: upper-cased when case does not matter. The code page
// has one byte per character, so positions in it are positions in the
// value.
std::string Compared(std::string_view text, const SearchOptions& options) {
  return options.IgnoreCase ? platform::ToUpperCp1252(text) : std::string(text);
}

}  // namespace

bool MatchValue(std::string_view value, std::string_view search, const SearchOptions& options) {
  const std::string text = Compared(value, options);
  const std::string wanted = Compared(search, options);
  if (options.WholeValue) return text == wanted;
  // An empty search never matches part of a value, though as a whole value it matches an empty
  // one.
  return !wanted.empty() && text.find(wanted) != std::string::npos;
}

std::string ReplaceMatch(std::string_view value, std::string_view search, std::string_view replacement,
                         const SearchOptions& options) {
  // A replacement takes only a value matched whole, even when the options search parts.
  SearchOptions whole = options;
  whole.WholeValue = true;
  return MatchValue(value, search, whole) ? std::string(replacement) : std::string(value);
}

bool FindNext(dbase::Table& table, std::string_view field, std::string_view search, const SearchOptions& options) {
  if (!table.Active() || table.FieldIndex(field) < 0) return false;
  table.CheckBrowseMode();
  if (table.IsEmpty()) return false;
  const dbase::ControlsOff off(table);
  for (;;) {
    // The current row is never tested. With no match, the cursor stays at the end it reached.
    if (options.Forwards) {
      table.Next();
      if (table.Eof()) return false;
    } else {
      table.Prior();
      if (table.Bof()) return false;
    }
    if (MatchValue(table.GetText(field), search, options)) return true;
  }
}

std::vector<dbase::Table::Bookmark> MatchingRows(const dbase::Table& table, std::string_view field,
                                                 std::string_view search, const SearchOptions& options) {
  std::vector<dbase::Table::Bookmark> rows;
  const int index = table.Active() ? table.FieldIndex(field) : -1;
  if (index < 0 || table.IsEmpty()) return rows;
  const int step = options.Forwards ? 1 : -1;
  // Starts one row past the current one: from row 2 of 5 going backwards, rows 1 and 0 are tested.
  for (int r = table.Row() + step; r >= 0 && r < table.RowCount(); r += step) {
    if (MatchValue(table.RowData(r).Text(index), search, options)) rows.push_back(table.RowRecNo(r));
  }
  return rows;
}
