// INI files read and written as Windows profile files are: sections and keys
// without regard to case, the first match wins, blanks around keys and values
// trimmed, one pair of enclosing quotes stripped. Every call reads the file
// as it is now (no caching); every write rewrites it atomically, changing only
// the line it concerns. Texts are Windows-1252 bytes; new lines end in CRLF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A value as an INI line holds it so that it reads back as it is: the reader
// trims blanks around values and strips one pair of enclosing quotes, so a
// value with a blank at an end, or enclosed in quotes itself, is quoted.
std::string StoredIniValue(std::string_view value);

class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& Path() const { return path_; }

  // The value of a key, or nothing when the section or key is missing; a key
  // present with an empty value gives an empty text.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

  // Decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Sections, and the keys of a section, in file order (first spelling).
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The keys of a section with their values, in file order, from one read of
  // the file (the first entry of a key wins, as Find has it); empty when the
  // section is missing.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

  // Replaces the key's line in place, or adds the key at the end of its
  // section, or adds the section at the end of the file. A value with blanks
  // at either end, or enclosed in a pair of quotes, is written inside double
  // quotes, so that it reads back as it was given. False, with the file left
  // as it was, when the file exists but cannot be read or cannot be written,
  // or when the entry could not be read back as written: a line break
  // anywhere, a section or key with blanks at either end, "]" in the
  // section, "=" in the key, a key that begins with "[" or ";".
  [[nodiscard]] bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  [[nodiscard]] bool WriteInteger(std::string_view section, std::string_view key, int value);

  // True when the key or section is gone afterwards (a missing file has
  // none); false, with the file left as it was, when the file exists but
  // cannot be read or cannot be written.
  [[nodiscard]] bool DeleteKey(std::string_view section, std::string_view key);
  [[nodiscard]] bool EraseSection(std::string_view section);

 private:
  std::string path_;
};

}  // namespace platform
