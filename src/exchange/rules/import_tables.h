// What the importers and the export share to reach their tables: a table of
// a folder opened for one block when it is there, the working tables of
// StartFolder, and the values of foreign rows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dbase_table.h"

namespace exchange {

// The table `name` (".dbf" added, matched without regard to case) of
// `folder`, open; nullptr when the folder holds no such table. Throws
// dbase::DbError when it is there but cannot be read.
std::unique_ptr<dbase::Table> OpenIfPresent(const std::string& folder, std::string_view name);

// The working table `name` of StartFolder ("NomAsg", "Asig", ...), open.
std::unique_ptr<dbase::Table> OpenWorkTable(std::string_view name);

// The same, emptied first: an import block replaces what it held.
std::unique_ptr<dbase::Table> OpenEmptiedWorkTable(std::string_view name);

// The table's file name, as the file system has it.
std::string TableFileName(const dbase::Table& table);

// Throws ImportTooLarge when `table` has more rows than `capacity`.
void RefuseBeyond(const dbase::Table& table, int capacity);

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
