#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace platform {

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return false;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry listed;
    listed.Name.assign(name);
    struct stat info {};
    // A link is listed as what it leads to; one that leads nowhere as itself.
    if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) == 0 ||
        fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      listed.IsFolder = S_ISDIR(info.st_mode);
      listed.Size = listed.IsFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
      listed.Modified = info.st_mtime;
    }
    entries.push_back(std::move(listed));
    errno = 0;
  }
  return errno == 0;
}

}  // namespace platform
