#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/code_page.h"

namespace platform {
namespace {

// A pattern and a name as the units a "?" stands for, folded alike:
// Windows-1252 characters lower-cased when both are Windows-1252 text, else
// their bytes with the ASCII letters lower-cased.
void Fold(std::string_view pattern, std::string_view name, std::string& p, std::string& n) {
  if (Utf8ToCp1252(pattern, p) && Utf8ToCp1252(name, n)) {
    p = ToLowerCp1252(p);
    n = ToLowerCp1252(n);
    return;
  }
  p.assign(pattern);
  n.assign(name);
  for (std::string* text : {&p, &n}) {
    for (char& c : *text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
}

}  // namespace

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

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  std::string p, n;
  Fold(pattern, name, p, n);
  // Greedy with one step back to the last star: enough for "*" and "?".
  std::size_t pi = 0, ni = 0, star = std::string::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace platform
