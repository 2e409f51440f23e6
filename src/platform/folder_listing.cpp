/*
 * Lists a folder in batches through opendir and readdir, looking up each entry relative to the
 * open folder. The handle is dropped at the end of the entries or on an error, so IsOpen then
 * turns false.
 */
#include "platform/folder_listing.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

namespace platform {

bool FolderReader::Open(const std::string& folder) {
  dir_.reset(opendir(folder.c_str()));
  return dir_ != nullptr;
}

bool FolderReader::Read(std::vector<FolderEntry>& entries, std::size_t count) {
  if (!dir_) return true;
  for (std::size_t read = 0; read < count;) {
    // Cleared so that a null readdir can tell the end (errno still 0) from a failure.
    errno = 0;
    const dirent* entry = readdir(dir_.get());
    if (!entry) {
      const int error = errno;
      // Closing may change errno, so the read's error is kept across it.
      dir_.reset();
      errno = error;
      return error == 0;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry listed;
    listed.Name.assign(name);
    struct stat info {};
    // A link is listed as what it leads to; one that leads nowhere as itself.
    if (fstatat(dirfd(dir_.get()), entry->d_name, &info, 0) == 0 ||
        fstatat(dirfd(dir_.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      listed.IsFolder = S_ISDIR(info.st_mode);
      listed.Size = listed.IsFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
      listed.Modified = info.st_mtime;
    }
    entries.push_back(std::move(listed));
    ++read;
  }
  return true;
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace platform
