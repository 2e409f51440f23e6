// Finding and replacing a text in one field of a table, as the find dialog
// of the data window does it: what matches, where the next match is, and
// what a value becomes when its match is replaced. Texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"

struct SearchOptions {
  // Case does not matter: both texts are upper-cased before they are
  // compared ("Mayúsculas o minúsculas").
  bool IgnoreCase = true;
  // The whole value must be the search text ("Palabra completa"); otherwise
  // the search text anywhere in the value matches.
  bool WholeValue = false;
  bool Forwards = true;
};

// Whether `value` matches `search`. An empty search text matches only an
// empty value, and that only with WholeValue.
bool MatchValue(std::string_view value, std::string_view search, const SearchOptions& options);

// What "Reemplazar todo" leaves in a field: the replacement when the whole
// value is the search text (case as `options` say, whatever their
// WholeValue), else the value as it is. A value that only contains the
// search text ("B305A" for "B305") names something else and is kept.
std::string ReplaceMatch(std::string_view value, std::string_view search, std::string_view replacement,
                         const SearchOptions& options);

// Walks from the row after the current one (before it, backwards) and stops
// on the first row whose `field`, as text, matches: true, and the cursor on
// it. The row that was current is never tested. Without a match the cursor
// ends on the last row (the first, backwards) and false. A pending edit of
// the table is ended first, as moving off its row ends it, so that whoever
// hears the table hears its post; the walk itself runs with the table's
// controls disabled.
bool FindNext(dbase::Table& table, std::string_view field, std::string_view search, const SearchOptions& options);

// The rows after the current one (before it, backwards) whose `field`
// matches, in the order the walk meets them. A replacement that moves a row
// in the table's order cannot bring it back into a walk over this list.
std::vector<dbase::Table::Bookmark> MatchingRows(const dbase::Table& table, std::string_view field,
                                                 std::string_view search, const SearchOptions& options);
