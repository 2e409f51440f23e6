// The two ways a dBase table operation ends early: a DbError (something
// failed; its text says which table and what) and an Abort (a record hook
// cancelled the operation on purpose; nothing is shown for it).
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbase {

// A failed table operation. The text is Windows-1252, ready for a message
// box: "Tabla "asig.dbf": <what failed>".
class DbError : public std::runtime_error {
 public:
  // `table` is a file name or path (as the file system spells it; only its
  // last component is shown), empty when no table is concerned. Both texts
  // are UTF-8 (a field name goes in through platform::Cp1252ToUtf8); the
  // message is kept in Windows-1252.
  DbError(std::string_view table, std::string_view message);

  // The table as given to the constructor.
  const std::string& Table() const { return table_; }

 private:
  std::string table_;
};

// A table refused by its header because it counts more rows than its reader
// takes (TableLimits).
class TooManyRows : public DbError {
 public:
  TooManyRows(std::string_view table, std::uint32_t rows, std::uint32_t mostRows);

  std::uint32_t MostRows() const { return mostRows_; }

 private:
  std::uint32_t mostRows_;
};

// Thrown by a record hook (new record, before post, before delete) to cancel
// the operation silently. The table puts itself back as it was before the
// operation began (see Table) and lets the Abort travel on to the caller,
// whose command ends without a message: catch it where a command starts.
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Abort"; }
};

}  // namespace dbase
