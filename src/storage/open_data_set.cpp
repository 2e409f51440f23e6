/*
 * Keeps the open data set's file path and its split parts, the recent-files list, and the
 * identities of files noted for detecting another program's writes. SplitPath is the one splitter
 * behind SplitDataFilePath, FolderOfPath and RecordRecentFile, and comparisons fold only ASCII
 * letters. RecordRecentFile and RecentFileList share the slot layout, with slot 4 the newest.
 * NoteFile and ForgetFile fill a map that FileWrittenByAnother checks against the file on disk.
 */
#include "storage/open_data_set.h"

#include <map>
#include <optional>

#include "platform/file_system.h"

std::string DataFilePath;
std::string DataFileDrive;
std::string DataFileFolder;
std::string DataFileName;
std::string DataFileExtension;
bool UnsavedEdits = false;

namespace {

// By path; none: there was no file.
std::map<std::string, std::optional<platform::FileIdentity>>& Noted() {
  // The map is built on first use and lives for the rest of the program.
  static std::map<std::string, std::optional<platform::FileIdentity>> noted;
  return noted;
}

// The newest slot of the list; slot 5 only pads the settings file.
constexpr int kNewestSlot = 4;

struct PathParts {
  std::string folder;  // with its trailing "/"
  std::string name;
  std::string extension;  // with its dot
};

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  parts.folder = std::string(path.substr(0, nameStart));
  const std::string_view file = path.substr(nameStart);
  const std::size_t dot = file.rfind('.');
  // A name whose only dot is its first character, such as ".cfg", has no extension and is all
  // name.
  if (dot == std::string_view::npos || dot == 0) {
    parts.name = std::string(file);
  } else {
    parts.name = std::string(file.substr(0, dot));
    parts.extension = std::string(file.substr(dot));
  }
  return parts;
}

// Paths compare without regard to case, so that data sets moved from
// case-insensitive file systems open. They are UTF-8 here, so only ASCII
// letters fold: folding bytes by the code page would mistake parts of other
// characters for letters.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SamePath(std::string_view a, std::string_view b) {
  // Folding keeps byte length, so paths of different lengths never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The folder is taken by value so that upper-casing it leaves the caller's string unchanged.
bool HoldsCloudFolder(std::string folder) {
  for (char& c : folder) c = AsciiUpper(c);
  return folder.find("NUBE") != std::string::npos;
}

}  // namespace

void SplitDataFilePath() {
  const PathParts parts = SplitPath(DataFilePath);
  DataFileDrive.clear();
  DataFileFolder = parts.folder;
  DataFileName = parts.name;
  DataFileExtension = parts.extension;
}

std::string FolderOfPath(std::string_view path) {
  std::string folder = SplitPath(path).folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool RecordRecentFile(std::array<std::string, RecentFileSlots>& slots, std::string_view path) {
  const PathParts parts = SplitPath(path);
  if (path.empty() || !SamePath(parts.extension, ".DAT") || SamePath(path, slots[kNewestSlot]) ||
      HoldsCloudFolder(parts.folder)) {
    return false;
  }
  std::vector<std::string> kept;  // oldest first
  for (int slot = 0; slot <= kNewestSlot; ++slot) {
    if (!slots[slot].empty() && !SamePath(slots[slot], path)) kept.push_back(slots[slot]);
  }
  kept.emplace_back(path);
  // Beyond five kept paths the oldest are skipped: with A to E filling the slots and F added, six
  // are kept, copying starts at index 1, and A drops out.
  const std::size_t first = kept.size() > kNewestSlot + 1 ? kept.size() - (kNewestSlot + 1) : 0;
  int slot = kNewestSlot;
  // Copies newest first from slot 4 downward, so the list stays packed toward the newest slot.
  for (std::size_t i = kept.size(); i-- > first; --slot) slots[slot] = kept[i];
  // Slots left over below the copied paths are cleared, which removes gaps left by empties and
  // duplicates.
  for (; slot >= 0; --slot) slots[slot].clear();
  return true;
}

std::vector<std::string> RecentFileList(const std::array<std::string, RecentFileSlots>& slots) {
  std::vector<std::string> list;
  for (int slot = kNewestSlot; slot >= 0; --slot) {
    if (!slots[slot].empty()) list.push_back(slots[slot]);
  }
  return list;
}

void NoteFile(const std::string& path, std::optional<platform::FileIdentity> identity) {
  Noted()[path] = identity;
}

void ForgetFile(const std::string& path) { Noted().erase(path); }

bool FileNoted(const std::string& path) { return Noted().contains(path); }

bool FileWrittenByAnother(const std::string& path) {
  const auto noted = Noted().find(path);
  if (noted == Noted().end()) return false;
  const std::optional<platform::FileIdentity> now = platform::ReadFileIdentity(path);
  // A file that has gone yields no identity and is not counted; a file now standing where none was
  // noted differs from the empty noted identity, so it counts as written by another.
  return now && now != noted->second;
}
