// INI files read and written as Windows profile files are: sections and keys
// without regard to case, the first match wins, blanks around keys and values
// trimmed, one pair of enclosing quotes stripped. Every call of an IniFile
// reads the file as it is now (a LoadedIniFile reads it once); every write
// rewrites it atomically, changing only the lines it concerns; the program's
// own INI file (IniFilePath), which holds passwords, is written readable by
// its owner alone. Texts are Windows-1252 bytes; new lines end in CRLF.
// A file edited by hand may be in UTF-8 as well: each line that is UTF-8
// with a character beyond ASCII (that Windows-1252 holds) is read as UTF-8,
// every other line as Windows-1252, and a mark of UTF-8 at the start is
// skipped. Lines are written in Windows-1252, but for the rare one whose
// bytes would read as UTF-8, which is written in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// The most bytes an INI file holds: far above any real one (the whole
// language file is a small part of it), so that something else at its name
// is neither read nor held. A larger file reads as an empty one and is never
// rewritten.
inline constexpr std::uint64_t MostIniFileBytes = std::uint64_t(4) << 20;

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
  // WriteString of several keys of one section in one save: the file holds
  // either none of them or all. False, with the file as it was, when any
  // one cannot be written.
  [[nodiscard]] bool WriteStrings(std::string_view section,
                                  const std::vector<std::pair<std::string, std::string>>& entries);
  [[nodiscard]] bool WriteInteger(std::string_view section, std::string_view key, int value);

  // True when the key or section is gone afterwards (a missing file has
  // none); false, with the file left as it was, when the file exists but
  // cannot be read or cannot be written.
  [[nodiscard]] bool DeleteKey(std::string_view section, std::string_view key);
  [[nodiscard]] bool EraseSection(std::string_view section);

 private:
  std::string path_;
};

// An INI file read once and held in memory, for a file read far more often
// than written (a language file): its look-ups answer as IniFile's would
// from the file as it was when this object was made. A file that is missing,
// cannot be read or is larger than MostIniFileBytes holds nothing.
class LoadedIniFile {
 public:
  explicit LoadedIniFile(std::string path);
  // Its look-ups point into the text it holds.
  LoadedIniFile(const LoadedIniFile&) = delete;
  LoadedIniFile& operator=(const LoadedIniFile&) = delete;

  const std::string& Path() const { return path_; }
  // Whether the file was left unread for its size.
  bool TooLarge() const { return tooLarge_; }

  // The value of a key, or nothing; as IniFile::Find.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  // As IniFile::ReadSection.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

 private:
  void Read();

  struct Section {
    std::vector<std::pair<std::string_view, std::string_view>> entries;  // into text_, in file order
    std::unordered_map<std::string, std::size_t> keys;                    // upper-cased key: its entry
  };
  std::string path_;
  std::string text_;
  bool tooLarge_ = false;
  std::unordered_map<std::string, Section> sections_;  // by upper-cased name
};

}  // namespace platform
