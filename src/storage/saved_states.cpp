/*
 * Finds, names, numbers and deletes a data set's saved-state files by scanning the folder beside
 * its file. SplitName and FileNameOf take the stem from the data-file path, and SavedStateNumber
 * decides which extensions count as states. ListSavedStates is the one listing that
 * NextSavedStateNumber and DeleteSavedStates both rely on. SavedStatePath always writes two
 * digits, while the listing accepts one or two, so ".K5" and ".K05" are both state 5.
 */
#include "storage/saved_states.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "storage/open_data_set.h"

namespace fs = std::filesystem;

namespace {

// The name of a file without its folder, split at its last dot (the dot
// stays with the extension).
struct NameParts {
  std::string_view stem;
  std::string_view extension;
};

NameParts SplitName(std::string_view file) {
  const std::size_t dot = file.rfind('.');
  // A name whose only dot comes first, such as ".K05", is all stem, so it never yields a state
  // number.
  if (dot == std::string_view::npos || dot == 0) return {file, {}};
  return {file.substr(0, dot), file.substr(dot)};
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderToList(const std::string& dataFilePath) {
  const std::string folder = FolderOfPath(dataFilePath);
  // A path with no folder part is listed in the current folder.
  return folder.empty() ? "." : folder;
}

std::int64_t ModifiedTime(const std::string& path) {
  struct stat status;
  // A file whose status cannot be read gets time 0.
  return ::stat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_mtime) : 0;
}

}  // namespace

int SavedStateNumber(std::string_view extension) {
  // ".K5" and ".k05" pass with sizes 3 and 4, ".K123" fails on size, and ".KOM" fails later on its
  // 'O'.
  if (extension.size() < 3 || extension.size() > 4 || extension[0] != '.' ||
      (extension[1] != 'K' && extension[1] != 'k')) {
    return 0;
  }
  int number = 0;
  for (const char c : extension.substr(2)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  // ".K00" reads as 0, which is outside 1 to 99, so it names no state.
  return number >= FirstSavedState && number <= LastSavedState ? number : 0;
}

std::optional<std::vector<SavedState>> ListSavedStates(const std::string& dataFilePath) {
  const std::string_view stem = SplitName(FileNameOf(dataFilePath)).stem;
  const std::string folder = FolderToList(dataFilePath);
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<SavedState> states;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    // An error in the middle of the listing discards what was gathered, rather than returning a
    // partial list.
    if (error) return std::nullopt;
    const std::string name = it->path().filename().string();
    const NameParts parts = SplitName(name);
    const int number = SavedStateNumber(parts.extension);
    if (number == 0 || !platform::SameNameNoCase(parts.stem, stem)) continue;
    const std::string path = platform::JoinPath(folder, name);
    states.push_back({number, path, ModifiedTime(path)});
  }
  // As the user counts them, whatever order the folder keeps.
  std::sort(states.begin(), states.end(), [](const SavedState& a, const SavedState& b) {
    // Equal numbers fall back to the path, so ".K05" and ".K5" always come in the same order.
    return a.Number != b.Number ? a.Number < b.Number : a.Path < b.Path;
  });
  return states;
}

std::string SavedStatePath(const std::string& dataFilePath, int number) {
  char extension[8];
  // Number 5 gives ".K05".
  std::snprintf(extension, sizeof extension, ".K%02d", number);
  const std::string name = std::string(SplitName(FileNameOf(dataFilePath)).stem) + extension;
  return platform::ResolveFileName(FolderOfPath(dataFilePath), name);
}

std::optional<int> NextSavedStateNumber(const std::string& dataFilePath) {
  const std::optional<std::vector<SavedState>> states = ListSavedStates(dataFilePath);
  if (!states) return std::nullopt;
  // Indexes run from 0 to 99, so every listed number, which is always 1 to 99, is a valid index.
  std::array<bool, LastSavedState + 1> used{};
  for (const SavedState& state : *states) used[state.Number] = true;
  for (int number = FirstSavedState; number <= LastSavedState; ++number) {
    if (!used[number]) return number;
  }
  return 0;
}

int DeleteSavedStates(const std::string& dataFilePath, int number) {
  // Here -1 means every state; any other value outside 1 to 99 returns 0 before anything is
  // listed.
  if (number != -1 && (number < FirstSavedState || number > LastSavedState)) return 0;
  int deleted = 0;
  // A pass deletes what it lists; the listing is taken again until a pass
  // finds nothing more to delete. A file that refuses to go ends the passes.
  for (bool again = true; again;) {
    again = false;
    const std::optional<std::vector<SavedState>> states = ListSavedStates(dataFilePath);
    if (!states) break;
    for (const SavedState& state : *states) {
      if (number != -1 && state.Number != number) continue;
      std::error_code error;
      // A file that cannot be removed does not set again, so a pass with no removals ends the
      // loop.
      if (fs::remove(state.Path, error)) {
        ++deleted;
        again = true;
      }
    }
  }
  return deleted;
}

std::string SavedStateLine(const SavedState& state) {
  const std::time_t time = static_cast<std::time_t>(state.ModifiedTime);
  std::tm local{};
  char when[32] = "";
  // If the conversion fails, when stays empty and the line holds only the number.
  if (::localtime_r(&time, &local)) std::strftime(when, sizeof when, "%Y-%m-%d  %H:%M:%S", &local);
  char line[48];
  std::snprintf(line, sizeof line, "%02d   %s", state.Number, when);
  return line;
}
