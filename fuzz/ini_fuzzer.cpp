// libFuzzer target of the INI reader and writer, through which the program
// reads Zedavozi.ini and the language files. The input is the file. Every
// section and key is read, the file held in memory as the language file
// reads the same, every text of the language section is looked up and
// filled in as a message; then a value taken from the input is written
// over the first key and as a new key and a new section: an accepted write
// must read back as given and leave every other value as it was.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/message_lookup.h"
#include "fuzz/scratch_folder.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Every value the file gives, by section and key (without regard to case).
Values ReadAll(const platform::IniFile& ini) {
  Values values;
  for (const std::string& section : ini.Sections()) {
    for (const std::string& key : ini.Keys(section)) {
      const std::optional<std::string> value = ini.Find(section, key);
      if (!value) __builtin_trap();  // a key the file lists is there
      values[{platform::ToUpperCp1252(section), platform::ToUpperCp1252(key)}] = *value;
      (void)ini.ReadInteger(section, key, 0);
    }
  }
  return values;
}

// A language text is data: filled in against defaults of every kind.
void ShowMessages(const platform::IniFile& ini) {
  char buffer[500];
  for (const std::string& key : ini.Keys(MessageSection)) {
    const std::string text = LookupMessage(key, "defecto", buffer);
    for (std::string_view spanish : {"%d de %s", "%5.2f%%", "%c %-10s %x", "%s"}) {
      (void)FormatMessage(text, spanish, 12, "texto", 'c', 2.5);
    }
  }
}

// Writes and checks that the write reads back and changes nothing else;
// `values` are the file's before and after.
void WriteAndCheck(platform::IniFile& ini, const std::string& section, const std::string& key,
                   const std::string& value, Values& values) {
  if (!ini.WriteString(section, key, value)) return;
  values[{platform::ToUpperCp1252(section), platform::ToUpperCp1252(key)}] = value;
  if (ini.Find(section, key) != value || ReadAll(ini) != values) __builtin_trap();
}

// The file held in memory, as the language file is, reads as the file does.
void CheckHeld(const platform::IniFile& ini, const Values& values) {
  const platform::LoadedIniFile& held = *LanguageFile();
  for (const std::string& section : ini.Sections()) {
    if (held.ReadSection(section) != ini.ReadSection(section)) __builtin_trap();
  }
  for (const auto& [where, value] : values) {
    if (held.Find(where.first, where.second) != std::optional<std::string_view>(value)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::IniFile ini(ScratchFile("fuzz.ini", input));
  SetLanguageFile(ini.Path());
  Values values = ReadAll(ini);
  CheckHeld(ini, values);
  ShowMessages(ini);

  // The value: the input's last line, at most 40 bytes of it.
  const std::size_t lineEnd = input.find_last_of("\r\n");
  const std::string_view last = input.substr(lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
  const std::string value(last.substr(0, 40));
  const std::vector<std::string> sections = ini.Sections();
  const std::string section = sections.empty() ? "Otros" : sections.front();
  const std::vector<std::string> keys = ini.Keys(section);
  if (!keys.empty()) WriteAndCheck(ini, section, keys.front(), value, values);
  WriteAndCheck(ini, section, "ClaveNueva", value, values);
  WriteAndCheck(ini, "Seccion nueva", "Clave", value, values);
  return 0;
}
