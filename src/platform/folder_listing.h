// A folder's entries as the file system names them, for the file dialogs:
// every name is kept as its bytes, so one that is not valid UTF-8 is listed
// and opened like any other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
  std::string Name;        // the name's bytes, as the folder holds them
  bool IsFolder = false;   // a folder, or a link that leads to one
  std::uint64_t Size = 0;  // bytes (0 for a folder)
  std::int64_t Modified = 0;  // when it was last written, seconds since 1970
};

// Every entry of the folder but "." and "..", in no particular order. False,
// with errno set, when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

}  // namespace platform
