// Damages of a dBase table's header and rows that leave the file
// whole and readable as a table, every field shifted or misread unless the
// reader checks the header against itself: the tests of the readers of
// tables from outside and the seeds of their fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace outside_tables {

struct TableDamage {
  const char* Name;
  // The damaged bytes of a sound table; a damage of rows leaves a table
  // without rows as it is.
  std::string (*Apply)(std::string table);
};

namespace damage_detail {

inline std::uint32_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

inline void Put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline std::string AddToHeaderLength(std::string table, int delta) {
  Put16(table, 8, Get16(table, 8) + static_cast<std::uint32_t>(delta));
  return table;
}

// The first field made a memo of width 8, the rows cut to match, so that
// the header agrees with itself in every length. The table is of a level
// without memo files (version 0x03 or level 7's 0x04), as the program's own
// writer makes a table without memos.
inline std::string MemoOfWidth8(std::string table) {
  const bool level7 = (table[0] & 0x07) == 4;
  const std::size_t field = level7 ? 68 : 32;
  const std::size_t type = field + (level7 ? 32 : 11);
  const std::size_t widthAt = field + (level7 ? 33 : 16);
  const std::uint32_t header = Get16(table, 8);
  const std::uint32_t record = Get16(table, 10);
  const std::uint32_t width = static_cast<unsigned char>(table[widthAt]);
  const std::uint32_t newRecord = record - width + 8;
  std::string out = table.substr(0, header);
  out[type] = 'M';
  out[widthAt] = 8;
  Put16(out, 10, newRecord);
  for (std::size_t at = header; at + record <= table.size(); at += record) {
    std::string field = table.substr(at + 1, width);
    field.resize(8, ' ');
    out += table[at] + field + table.substr(at + 1 + width, record - 1 - width);
  }
  return out + '\x1A';
}

}  // namespace damage_detail

inline const std::vector<TableDamage>& TableDamages() {
  using namespace damage_detail;
  static const std::vector<TableDamage> damages = {
      {"header one byte longer", [](std::string t) { return AddToHeaderLength(std::move(t), 1); }},
      {"header one byte shorter", [](std::string t) { return AddToHeaderLength(std::move(t), -1); }},
      {"record one byte longer", [](std::string t) {
         Put16(t, 10, Get16(t, 10) + 1);
         return t;
       }},
      {"memo of width 8", MemoOfWidth8},
      {"first row flagged neither live nor deleted", [](std::string t) {
         if (Get16(t, 4) != 0 || Get16(t, 6) != 0) t[Get16(t, 8)] = '#';
         return t;
       }},
  };
  return damages;
}

}  // namespace outside_tables
