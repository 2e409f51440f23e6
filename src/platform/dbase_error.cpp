#include "platform/dbase_error.h"

#include "platform/code_page.h"

namespace dbase {
namespace {

// Windows-1252 for display: a character it cannot hold (only ever in a file
// name) is shown as '?'; the message itself is never stored anywhere.
std::string ForDisplay(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    std::size_t bad = 0;
    std::string part;
    if (platform::Utf8ToCp1252(utf8, part, &bad)) return out + part;
    (void)platform::Utf8ToCp1252(utf8.substr(0, bad), part);  // the prefix before `bad` converts
    out += part;
    out += '?';
    std::size_t skip = bad + 1;
    while (skip < utf8.size() && (static_cast<unsigned char>(utf8[skip]) & 0xC0) == 0x80) ++skip;
    utf8.remove_prefix(skip);
  }
  return out;
}

std::string Compose(std::string_view table, std::string_view message) {
  if (table.empty()) return ForDisplay(message);
  const std::size_t slash = table.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? table : table.substr(slash + 1);
  return ForDisplay("Tabla \"" + std::string(name) + "\": " + std::string(message));
}

}  // namespace

DbError::DbError(std::string_view table, std::string_view message)
    : std::runtime_error(Compose(table, message)), table_(table) {}

TooManyRows::TooManyRows(std::string_view table, std::uint32_t rows, std::uint32_t mostRows)
    : DbError(table, "tiene " + std::to_string(rows) + " filas y caben " + std::to_string(mostRows) + " como máximo"),
      mostRows_(mostRows) {}

}  // namespace dbase
