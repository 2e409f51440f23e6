// Saved states: up to 99 snapshots of the open data set kept beside its
// file, each a complete data-set file named like the data set with the
// extension ".K01" to ".K99". The user writes one at any moment and can go
// back to it later.
//
// A file is a state of a data set when its name (without extension) is the
// data set's without regard to case and its extension is ".K" and one or two
// digits that make 1 to 99 (".K5" is state 5). Nothing else beside the data
// set is a state: not the notes file ".KOM", not ".K00" nor ".K123", so that
// listing, numbering, restoring and deleting all agree on which file is
// which state, and the notes survive "delete all".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int FirstSavedState = 1;
inline constexpr int LastSavedState = 99;

// The state number an extension (with its dot) gives, 0 for one that names
// no state.
int SavedStateNumber(std::string_view extension);

// One state file of a data set.
struct SavedState {
  int Number = 0;
  std::string Path;
  std::int64_t ModifiedTime = 0;  // seconds since the epoch
};

// The states of the data set whose file is `dataFilePath`, by number (two
// files of one number, ".K5" and ".K05", by name); none when the folder
// cannot be listed.
std::optional<std::vector<SavedState>> ListSavedStates(const std::string& dataFilePath);

// The file state `number` would be written to: the data set's folder, its
// name and ".K" with the number in two digits (an existing file whose name
// differs only in case is the one meant).
std::string SavedStatePath(const std::string& dataFilePath, int number);

// The smallest number from 1 to 99 that no state of the data set uses; 0
// when all 99 are in use; none when the folder cannot be listed.
std::optional<int> NextSavedStateNumber(const std::string& dataFilePath);

// Deletes the states of the data set numbered `number`, or every state with
// -1 (any other number deletes nothing). Lists the folder again after a pass
// that deleted something, so that a folder that reorders its listing meanwhile
// loses them all. The number of files deleted.
int DeleteSavedStates(const std::string& dataFilePath, int number);

// The line of the saved-states list: the number in two digits, three blanks
// and the file time in local time, "%Y-%m-%d  %H:%M:%S".
std::string SavedStateLine(const SavedState& state);
