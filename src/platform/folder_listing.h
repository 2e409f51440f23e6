// A folder's entries as the file system names them, for the file dialogs:
// every name is kept as its bytes, so one that is not valid UTF-8 is listed
// and opened like any other.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
  std::string Name;        // the name's bytes, as the folder holds them
  bool IsFolder = false;   // a folder, or a link that leads to one
  std::uint64_t Size = 0;  // bytes (0 for a folder)
  std::int64_t Modified = 0;  // when it was last written, seconds since 1970
};

// Reads a folder a few entries at a time, so that a window listing a folder
// of many thousands of files can go on answering the user in between.
class FolderReader {
 public:
  // False, with errno set, when the folder cannot be read.
  bool Open(const std::string& folder);
  bool IsOpen() const { return dir_ != nullptr; }
  // Appends up to `count` more entries, but "." and "..", in no particular
  // order. The folder is closed once it has given every entry, or when it
  // cannot be read on (false, with errno set).
  bool Read(std::vector<FolderEntry>& entries, std::size_t count);
  void Close() { dir_.reset(); }

 private:
  std::unique_ptr<DIR, int (*)(DIR*)> dir_{nullptr, closedir};
};

// Gives the system back the memory freed by a large listing once it is
// dropped: the allocator keeps the many small blocks of a listing for
// itself otherwise, and the program would go on holding its size.
void ReturnFreedMemory();

}  // namespace platform
