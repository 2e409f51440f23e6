// libFuzzer target of the legacy solution reader and the notes file (build
// and run: see the README). Each input is a legacy solution file, then
// optionally "#TEXTOS#" and its free-text companion, then optionally
// "#NOTAS#" and a notes file; its first byte chooses the open data set (a
// version "F" one, or with an odd byte a version "A" one with OEM texts).
// A solution the reader accepts must give a data set that is written, read
// and written again to the same bytes; nothing may crash, hang or touch
// memory it does not own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/model_target.h"
#include "storage/data_set_file.h"
#include "storage/legacy_files.h"
#include "storage/legacy_solution_file.h"
#include "storage/notes_file.h"

namespace {

const std::string& OpenDataSet(bool oem) {
  static const std::string plain = legacy_files::DataSet('F');
  static const std::string withOem = legacy_files::DataSet('A');
  return oem ? withOem : plain;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return InitializeModelTarget(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::optional<std::string_view> companion;
  std::string_view notes;
  if (const std::size_t at = input.find("#NOTAS#"); at != std::string_view::npos) {
    notes = input.substr(at + 7);
    input = input.substr(0, at);
  }
  if (const std::size_t at = input.find("#TEXTOS#"); at != std::string_view::npos) {
    companion = input.substr(at + 8);
    input = input.substr(0, at);
  }

  EmptyModel();
  if (DecodeDataSet(OpenDataSet(data[0] & 1)) != DataSetReadResult::Loaded) __builtin_trap();
  DecodeNotesFile(notes);
  if (LoadLegacySolution(input, companion) != LegacySolutionResult::Loaded) return 0;
  CheckDataSetRoundTrip();
  return 0;
}
