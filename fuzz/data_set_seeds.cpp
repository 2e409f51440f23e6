// Writes the seed files of the data-set fuzzer into a folder: the real
// schools, the storage tests' complete data set and one file of each older
// version the reader takes, the legacy ones included. With a second folder,
// also the seeds of the legacy solution fuzzer: a solution file of each
// layout with its companion and a notes file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "storage/legacy_files.h"
#include "storage/old_data_set_files.h"
#include "storage/sample_data_set.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: data_set_seeds FOLDER [LEGACY_SOLUTION_FOLDER]\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!platform::EnsureFolder(folder)) return 1;
  bool written = true;
  for (const char* school : {"primaria.DAT", "Brazil.DAT", "small-school.DAT"}) {
    std::string bytes;
    written = platform::ReadWholeFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school, bytes) &&
              platform::WriteFileAtomically(platform::JoinPath(folder, school), bytes) && written;
  }
  if (!Model().AllocateModel()) return 1;
  Model().ClearSolution(1);
  sample::Build();
  written = platform::WriteFileAtomically(platform::JoinPath(folder, "sample.DAT"), EncodeDataSet(Model())) && written;
  for (char version : std::string("HIJKLMNOPQ")) {
    written = platform::WriteFileAtomically(platform::JoinPath(folder, std::string("version-") + version + ".DAT"),
                                            old_files::OldFile(version)) &&
              written;
  }
  for (char version : std::string("2456789ABCDEFG")) {
    written = platform::WriteFileAtomically(platform::JoinPath(folder, std::string("legacy-") + version + ".DAT"),
                                            legacy_files::DataSet(version)) &&
              written;
  }
  written = platform::WriteFileAtomically(platform::JoinPath(folder, "legacy-5-short-names.DAT"),
                                          legacy_files::DataSet('5', true)) &&
            written;
  if (argc == 3) {
    // The fuzzer's input: the data-set choice (1: the OEM one), the solution,
    // "#TEXTOS#" and the companion, "#NOTAS#" and the notes file.
    const std::string legacy = argv[2];
    if (!platform::EnsureFolder(legacy)) return 1;
    using legacy_files::FreeText;
    const std::string notes = legacy_files::NotesFile({{'G', "1A", "Nota"}, {'P', "ANA", "Otra"}, {'X', "", ""}});
    for (char version : std::string("69ABDOF")) {
      const std::string input =
          std::string(1, version < 'B' ? '\1' : '\0') +
          legacy_files::Solution(version, legacy_files::SampleSessions(version), "Horario") + "#TEXTOS#" +
          legacy_files::Companion(version, {FreeText{.cell = 5, .teacher = "ANA", .group = "1A", .lines = {"Guardia"}},
                                            FreeText{.cell = -1}}) +
          "#NOTAS#" + notes;
      written = platform::WriteFileAtomically(platform::JoinPath(legacy, std::string("solution-") + version), input) &&
                written;
    }
  }
  return written ? 0 : 1;
}
