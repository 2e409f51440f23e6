// What the importers and the export share to reach their tables: a table of
// a folder opened for one block when it is there, the working tables of
// StartFolder, and the values of foreign rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dbase_table.h"

namespace exchange {

// The most bytes a row of a table from another program may take: room for
// 32 text fields of the longest, far beyond what the converters write.
inline constexpr std::uint32_t MostForeignRecordLength = 8192;

// The most rows of the day and hour labels (DIASHORAST): one for each pair
// of a day (or none) and a half-hour row (or none) of the longest week.
inline constexpr int MostLabelRows = (7 + 1) * (40 + 1);

// The table `name` (".dbf" added, matched without regard to case) of
// `folder`, open as a table from outside the program that holds at most
// `mostRows` rows (dbase::TableLimits); nullptr when nothing of that name is
// in the folder. Throws dbase::DbError when the name stands for something
// else than a regular file (a folder, a pipe, a broken link), or the table
// cannot be read, is damaged, or is larger (dbase::TooManyRows when it
// counts more rows).
std::unique_ptr<dbase::Table> OpenIfPresent(const std::string& folder, std::string_view name, int mostRows);

// The working table `name` of StartFolder ("NomAsg", "Asig", ...), open.
std::unique_ptr<dbase::Table> OpenWorkTable(std::string_view name);

// The same, emptied first: an import block replaces what it held.
std::unique_ptr<dbase::Table> OpenEmptiedWorkTable(std::string_view name);

// The table's file name, as the file system has it.
std::string TableFileName(const dbase::Table& table);

// A field the row's table may lack: its position, -1 when it has none.
inline int OptionalField(const dbase::Table& table, std::string_view name) { return table.FieldIndex(name); }

// A number of hours as a foreign table holds it: a numeric field's value,
// or a text's leading number and a "½" after it.
double HoursValue(const dbase::RecordView& row, std::string_view field);

// A text field's whole number ("3", " 12 "); false for anything else (empty,
// "x", "2.5").
[[nodiscard]] bool WholeNumber(std::string_view text, long long& value);

// The text cut to its first `length` characters.
inline std::string_view Cut(std::string_view text, std::size_t length) { return text.substr(0, length); }

}  // namespace exchange
