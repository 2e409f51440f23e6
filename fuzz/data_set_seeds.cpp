// Writes the seed files of the data-set fuzzer into a folder: the real
// schools, the storage tests' complete data set and one file of each older
// version the reader takes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "storage/old_data_set_files.h"
#include "storage/sample_data_set.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: data_set_seeds FOLDER\n");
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
  return written ? 0 : 1;
}
