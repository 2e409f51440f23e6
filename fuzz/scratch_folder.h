// A folder of the fuzz targets' own for the files they hand to the readers
// that take a path: in memory (/dev/shm) where there is one, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_system.h"

inline const std::string& ScratchFolder() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string& folder = *new std::string([] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zedavozi-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return pattern;
  }());
  return folder;
}

// Writes `bytes` as the file `name` of the scratch folder; its path.
inline std::string ScratchFile(std::string_view name, std::string_view bytes) {
  const std::string path = platform::JoinPath(ScratchFolder(), name);
  if (!platform::WriteFileAtomically(path, bytes)) std::abort();
  return path;
}
