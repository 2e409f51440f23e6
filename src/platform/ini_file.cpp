#include "platform/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// A file written by hand may be in UTF-8 (the editors' default here) or
// in Windows-1252 (the program's own, and Windows editors'), and a file
// the program has written into since may hold both. Each line is read as
// UTF-8 when it is UTF-8 with a character beyond ASCII that Windows-1252
// holds, else as Windows-1252: a Windows-1252 text is hardly ever valid
// UTF-8 beyond ASCII ("\xF1" alone never is). A mark of UTF-8 at the
// file's start is no part of its first line.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool ReadsAsUtf8(std::string_view line) {
  std::string unused;
  return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
         IsUtf8(line) && Utf8ToCp1252(line, unused);
}

struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string_view raw;    // the line with its terminator
  std::string_view text;   // the line without a mark of UTF-8 before it
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes kept
  bool utf8 = false;       // read as UTF-8
};

// A part of the line's text (its name, its value) in Windows-1252.
std::string Readable(const Line& line, std::string_view part) {
  std::string text;
  if (line.utf8 && Utf8ToCp1252(part, text)) return text;
  return std::string(part);
}

// `decode`: each line is told apart as UTF-8 or Windows-1252; without, the
// text is Windows-1252 (it has been read so already).
std::vector<Line> SplitLines(std::string_view text, bool decode = true) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    Line line;
    line.raw = text.substr(pos, end - pos);
    line.text = pos == 0 && decode && line.raw.starts_with(kUtf8Mark) ? line.raw.substr(kUtf8Mark.size()) : line.raw;
    line.utf8 = decode && ReadsAsUtf8(line.text);
    const std::string_view body = Trim(line.text);
    if (body.starts_with('[')) {
      const std::size_t close = body.find(']');
      line.kind = Line::Section;
      line.name = Trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (!body.empty() && body.front() != ';') {
      const std::size_t eq = body.find('=');
      if (eq != std::string_view::npos) {
        line.kind = Line::Key;
        line.name = Trim(body.substr(0, eq));
        line.value = Trim(body.substr(eq + 1));
      }
    }
    lines.push_back(line);
    pos = end;
  }
  return lines;
}

// Index range [first, last) of the lines of the first section named so;
// first is the header's index, or -1 when the section is missing.
struct SectionSpan {
  int header = -1;
  int end = -1;
};

SectionSpan FindSection(const std::vector<Line>& lines, std::string_view section) {
  SectionSpan span;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].kind != Line::Section) continue;
    if (span.header >= 0) {
      span.end = i;
      return span;
    }
    if (EqualsNoCaseCp1252(Readable(lines[i], lines[i].name), section)) span.header = i;
  }
  if (span.header >= 0) span.end = static_cast<int>(lines.size());
  return span;
}

int FindKey(const std::vector<Line>& lines, SectionSpan span, std::string_view key) {
  for (int i = span.header + 1; i < span.end; ++i) {
    if (lines[i].kind == Line::Key && EqualsNoCaseCp1252(Readable(lines[i], lines[i].name), key)) return i;
  }
  return -1;
}

std::string Join(const std::vector<Line>& lines, int from, int to) {
  std::string out;
  for (int i = from; i < to; ++i) out += lines[i].raw;
  return out;
}

// Whether a section, key and value can be written as one line that reads
// back as written: no line breaks, no names that the reader would trim, no
// "]" in a section name, no "=" in a key and no key that would read as a
// section header or a comment.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  const auto breaks = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
  if (breaks(section) || breaks(key) || breaks(value)) return false;
  if (Trim(section) != section || Trim(key) != key) return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
  return !key.starts_with('[') && !key.starts_with(';');
}

void EndLine(std::string& text) {
  if (!text.empty() && text.back() != '\n') text += "\r\n";
}

// The text of an INI file, judged by its size before it is read.
JudgedRead ReadIniText(const std::string& path, std::string& text) {
  return ReadJudgedFile(path, 0, [](std::string_view) { return FileLimits{MostIniFileBytes, MostIniFileBytes}; },
                        text);
}

bool ReadIni(const std::string& path, std::string& text) { return ReadIniText(path, text) == JudgedRead::Read; }

// ReadIni of a file that need not exist: nothing at the path reads as an
// empty file, anything there that cannot be read fails.
bool ReadIniIfPresent(const std::string& path, std::string& text) {
  std::error_code error;
  if (!std::filesystem::exists(path, error) && !error) {
    text.clear();
    return true;
  }
  return ReadIni(path, text);
}

}  // namespace

std::string StoredIniValue(std::string_view value) {
  if (Trim(value) == value && StripQuotes(value) == value) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  std::string text;
  if (!ReadIni(ResolvePath(path_), text)) return std::nullopt;
  const std::vector<Line> lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  if (span.header < 0) return std::nullopt;
  const int at = FindKey(lines, span, key);
  if (at < 0) return std::nullopt;
  return Readable(lines[at], StripQuotes(lines[at].value));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  std::optional<std::string> value = Find(section, key);
  return value ? *value : std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::optional<std::string> value = Find(section, key);
  if (!value) return defaultValue;
  std::string_view text = Trim(*value);
  bool negative = false;
  if (text.starts_with('-') || text.starts_with('+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  }
  long long number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return defaultValue;
  number = negative ? -number : number;
  if (number < INT32_MIN || number > INT32_MAX) return defaultValue;
  return static_cast<int>(number);
}

bool IniFile::SectionExists(std::string_view section) const {
  std::string text;
  if (!ReadIni(ResolvePath(path_), text)) return false;
  return FindSection(SplitLines(text), section).header >= 0;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Find(section, key).has_value();
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  std::string text;
  if (!ReadIni(ResolvePath(path_), text)) return names;
  for (const Line& line : SplitLines(text)) {
    if (line.kind != Line::Section) continue;
    const std::string section = Readable(line, line.name);
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsNoCaseCp1252(name, section);
    if (!seen) names.push_back(section);
  }
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> names;
  std::string text;
  if (!ReadIni(ResolvePath(path_), text)) return names;
  const std::vector<Line> lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
    if (lines[i].kind != Line::Key) continue;
    const std::string key = Readable(lines[i], lines[i].name);
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsNoCaseCp1252(name, key);
    if (!seen) names.push_back(key);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string text;
  if (!ReadIni(ResolvePath(path_), text)) return entries;
  const std::vector<Line> lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
    if (lines[i].kind != Line::Key) continue;
    std::string key = Readable(lines[i], lines[i].name);
    bool seen = false;
    for (const auto& entry : entries) seen = seen || EqualsNoCaseCp1252(entry.first, key);
    if (!seen) entries.emplace_back(std::move(key), Readable(lines[i], StripQuotes(lines[i].value)));
  }
  return entries;
}

namespace {

// A line of Windows-1252 text as the file holds it: as it is, but for one
// whose bytes would read as UTF-8, which is written so.
std::string StoredLine(std::string_view line) {
  return ReadsAsUtf8(line) ? Cp1252ToUtf8(line) : std::string(line);
}

// The text of an INI file with one entry set: its line replaced in place,
// or the key added at the end of its section, or the section at the end.
std::string WithEntry(const std::string& text, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<Line> lines = SplitLines(text);
  const int count = static_cast<int>(lines.size());
  const std::string stored = StoredIniValue(value);
  const std::string entry = StoredLine(std::string(key) + "=" + stored) + "\r\n";
  const SectionSpan span = FindSection(lines, section);
  std::string out;
  if (span.header < 0) {
    out = text;
    EndLine(out);
    if (!out.empty()) out += "\r\n";
    out += StoredLine("[" + std::string(section) + "]") + "\r\n" + entry;
  } else if (const int at = FindKey(lines, span, key); at >= 0) {
    const std::string_view raw = lines[at].raw;
    const std::string_view line = lines[at].text;
    std::string replaced(raw.substr(0, raw.size() - line.size()));
    replaced += StoredLine(Readable(lines[at], line.substr(0, line.find('=') + 1)) + stored);
    replaced += raw.ends_with("\r\n") ? "\r\n" : raw.ends_with('\n') ? "\n" : "";
    out = Join(lines, 0, at) + replaced + Join(lines, at + 1, count);
  } else {
    // After the section's last non-blank line, so blank separators stay.
    int last = span.header;
    for (int i = span.header + 1; i < span.end; ++i) {
      if (!Trim(lines[i].raw).empty()) last = i;
    }
    out = Join(lines, 0, last + 1);
    EndLine(out);
    out += entry + Join(lines, last + 1, count);
  }
  return out;
}

// The program's own INI file holds the passwords of the network accounts:
// what is written into it is its owner's alone. Other INI files (the
// language files) keep who may read them.
bool SaveIniText(const std::string& path, std::string_view text) {
  const bool secret = path == ResolvePath(IniFilePath());
  return WriteFileAtomically(path, text, secret ? FileAccess::OwnerOnly : FileAccess::AsBefore);
}

}  // namespace

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return WriteStrings(section, {{std::string(key), std::string(value)}});
}

bool IniFile::WriteStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, value] : entries) {
    if (!Writable(section, key, value)) {
      errno = EINVAL;
      return false;
    }
  }
  const std::string path = ResolvePath(path_);
  std::string text;
  if (!ReadIniIfPresent(path, text)) return false;  // never rewrite what could not be read
  for (const auto& [key, value] : entries) text = WithEntry(text, section, key, value);
  return SaveIniText(path, text);
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  const std::string path = ResolvePath(path_);
  std::string text;
  if (!ReadIniIfPresent(path, text)) return false;
  const std::vector<Line> lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  const int at = span.header < 0 ? -1 : FindKey(lines, span, key);
  if (at < 0) return true;
  return SaveIniText(path, Join(lines, 0, at) + Join(lines, at + 1, static_cast<int>(lines.size())));
}

bool IniFile::EraseSection(std::string_view section) {
  const std::string path = ResolvePath(path_);
  std::string text;
  if (!ReadIniIfPresent(path, text)) return false;
  const std::vector<Line> lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  if (span.header < 0) return true;
  return SaveIniText(path, Join(lines, 0, span.header) + Join(lines, span.end, static_cast<int>(lines.size())));
}

LoadedIniFile::LoadedIniFile(std::string path) : path_(std::move(path)) { Read(); }

void LoadedIniFile::Read() {
  std::string raw;
  const JudgedRead read = ReadIniText(ResolvePath(path_), raw);
  tooLarge_ = read == JudgedRead::TooLarge;
  if (read != JudgedRead::Read) raw.clear();
  // Held in Windows-1252, each line as it is read.
  text_.clear();
  for (const Line& line : SplitLines(raw)) text_ += Readable(line, line.text);
  // The first section of a name holds its keys, and the first line of a key
  // its value: later ones are never found, as in the file itself.
  Section* current = nullptr;
  for (const Line& line : SplitLines(text_, false)) {
    if (line.kind == Line::Section) {
      const auto [at, added] = sections_.try_emplace(ToUpperCp1252(line.name));
      current = added ? &at->second : nullptr;
    } else if (line.kind == Line::Key && current) {
      if (current->keys.try_emplace(ToUpperCp1252(line.name), current->entries.size()).second) {
        current->entries.emplace_back(line.name, StripQuotes(line.value));
      }
    }
  }
}

std::optional<std::string_view> LoadedIniFile::Find(std::string_view section, std::string_view key) const {
  const auto found = sections_.find(ToUpperCp1252(section));
  if (found == sections_.end()) return std::nullopt;
  const auto at = found->second.keys.find(ToUpperCp1252(key));
  if (at == found->second.keys.end()) return std::nullopt;
  return found->second.entries[at->second].second;
}

std::vector<std::pair<std::string, std::string>> LoadedIniFile::ReadSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  if (const auto found = sections_.find(ToUpperCp1252(section)); found != sections_.end()) {
    for (const auto& [key, value] : found->second.entries) entries.emplace_back(key, value);
  }
  return entries;
}

}  // namespace platform
