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
  // A damage of the table's memo file: what the refusal says after naming
  // the memo file, and the memo file laid beside the table (nullptr: none).
  const char* MemoSays = nullptr;
  std::string (*Memo)() = nullptr;
};

namespace damage_detail {

inline std::uint32_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

inline void Put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

inline bool IsLevel7(const std::string& table) { return (table[0] & 0x07) == 4; }
// Where the field descriptors start, and how long each is.
inline std::size_t FirstDescriptor(const std::string& table) { return IsLevel7(table) ? 68 : 32; }
inline std::size_t DescriptorSize(const std::string& table) { return IsLevel7(table) ? 48 : 32; }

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

// The first field made a memo (of the usual width 10) whose every row points
// at `pointer`, the version one with a memo file, so that the header agrees
// with itself; a table without rows as it is.
inline std::string PointingAtMemos(std::string table, const char* pointer) {
  const std::uint32_t header = Get16(table, 8);
  const std::uint32_t record = Get16(table, 10);
  if (Get32(table, 4) == 0 || table.size() < header + record) return table;
  const bool level7 = IsLevel7(table);
  const std::size_t field = FirstDescriptor(table);
  const std::size_t type = field + (level7 ? 32 : 11);
  const std::size_t widthAt = field + (level7 ? 33 : 16);
  // A text field keeps the high byte of its width where others keep decimals.
  const std::uint32_t width = static_cast<unsigned char>(table[widthAt]) +
                              (table[type] == 'C' ? 256 * static_cast<unsigned char>(table[widthAt + 1]) : 0);
  std::string out = table.substr(0, header);
  out[0] = static_cast<char>(level7 ? 0x8C : 0x83);
  out[type] = 'M';
  out[widthAt] = 10;
  out[widthAt + 1] = 0;
  Put16(out, 10, record - width + 10);
  for (std::size_t at = header; at + record <= table.size(); at += record) {
    out += table[at] + std::string(pointer, 10) + table.substr(at + 1 + width, record - 1 - width);
  }
  return out + '\x1A';
}

// A sound memo file of 512-byte blocks, whose block 1 holds a memo.
inline std::string SoundMemo() {
  std::string memo(1024, '\0');
  Put32(memo, 0, 2);
  Put16(memo, 20, 512);
  memo.replace(512, 6, "Texto\x1A");
  return memo;
}

// The first field's name given all the bytes of its descriptor's name, or a
// byte after the zero that ends a name shorter than that.
inline std::string NameWithoutItsZero(std::string table) {
  const std::size_t room = IsLevel7(table) ? 32 : 11;
  const std::size_t name = FirstDescriptor(table);
  for (std::size_t at = name; at < name + room; ++at) {
    if (table[at] == '\0') table[at] = 'X';
  }
  return table;
}

inline std::string ByteAfterANamesZero(std::string table) {
  const std::size_t room = IsLevel7(table) ? 32 : 11;
  for (std::size_t at = FirstDescriptor(table); at + DescriptorSize(table) < Get16(table, 8); at += DescriptorSize(table)) {
    const std::size_t end = table.find('\0', at);
    if (end + 1 < at + room) {
      table[end + 1] = 'X';
      break;
    }
  }
  return table;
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
         if (Get32(t, 4) != 0) t[Get16(t, 8)] = '#';
         return t;
       }},
      {"a whole row past its count", [](std::string t) {
         if (Get32(t, 4) != 0) Put32(t, 4, Get32(t, 4) - 1);
         return t;
       }},
      {"a row cut short past its count", [](std::string t) {
         const std::uint32_t rows = Get32(t, 4);
         if (rows == 0) return t;
         Put32(t, 4, rows - 1);
         return t.substr(0, Get16(t, 8) + std::size_t(rows - 1) * Get16(t, 10) + Get16(t, 10) / 2);
       }},
      {"a field name without its zero", NameWithoutItsZero},
      {"a byte after a field name's zero", ByteAfterANamesZero},
      {"a memo file missing", [](std::string t) { return PointingAtMemos(std::move(t), "         1"); }, "no existe"},
      {"a memo pointer past its memo file's end", [](std::string t) { return PointingAtMemos(std::move(t), "         2"); },
       "est\xE1 da\xF1" "ado", SoundMemo},
      {"a memo pointer that is no number", [](std::string t) { return PointingAtMemos(std::move(t), "        1x"); },
       "no se puede leer", SoundMemo},
      {"a memo file cut in its last memo", [](std::string t) { return PointingAtMemos(std::move(t), "         1"); },
       "est\xE1 da\xF1" "ado", [] { return SoundMemo().substr(0, 512 + 5); }},
      {"a memo file cut in its header", [](std::string t) { return PointingAtMemos(std::move(t), "         1"); },
       "est\xE1 da\xF1" "ado", [] { return SoundMemo().substr(0, 100); }},
  };
  return damages;
}

}  // namespace outside_tables
