// What the program's writers leave when a kill cuts them short, left by a
// child process killed as it works, and a folder tree's files with their
// bytes, to tell what a clean-up kept, changed or removed.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/file_system.h"

// Runs `work` in a child process killed before the file operation for
// which `killHere` first says true; false when the child was not killed.
bool RunKilled(const std::function<void()>& work, const std::function<bool(platform::FileStep)>& killHere);

// What a hook given to RunWithFaults returns to kill the child there.
inline constexpr int kKillHere = -1;

// Runs `work` in a child process with `faults` as its fault hook (which may
// shorten a read or a write, fail a step, or kill the child with kKillHere);
// false when the child was not killed.
bool RunWithFaults(const std::function<void()>& work, const platform::FileFaultHook& faults);

// A save in place of `path` (a file written over, as one with other names
// is) killed in the middle of writing `bytes` into the file: a short write
// of part of them, then the kill. Its copy of the old bytes stays beside it.
void LeaveSaveKilledMidWrite(const std::string& path, const std::string& bytes);

// The temporary file that a save of `path` killed before its rename
// leaves beside it, as the program writes it.
void LeaveKilledSave(const std::string& path);

// Every regular file under `folder` (links not followed), by its path
// within the folder, with its bytes; each folder as its path and "/".
std::map<std::string, std::string> TreeBytes(const std::string& folder);
