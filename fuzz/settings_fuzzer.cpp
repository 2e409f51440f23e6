// libFuzzer target of the settings-file reader: the input is a settings
// file, read as the program-wide file and as a data set's. A file the reader
// takes is written again; reading that image and writing it once more must
// give the same bytes (every value read was brought within its range the
// first time), and nothing may crash or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (SettingsMode mode : {SettingsMode::ProgramWide, SettingsMode::DataSet}) {
    SetDefaultSettings();
    if (!DecodeSettings(mode, input)) continue;
    const std::string first = EncodeSettings(mode);
    SetDefaultSettings();
    if (!DecodeSettings(mode, first) || EncodeSettings(mode) != first) __builtin_trap();
  }
  return 0;
}
