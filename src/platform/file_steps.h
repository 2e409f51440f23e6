// The system calls of the file layer's reads and saves, each run through the
// tests' fault hook (ScopedFileFaults) and again where a signal cuts it
// short. Shared by the writers of file_system.cpp and in_place_save.cpp.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace platform::detail {

// The hook ScopedFileFaults installed; empty when none.
const FileFaultHook& FaultHook();

// Runs the system call of one step, given the byte count it asks for:
// through the fault hook, and again for as long as a signal interrupts it.
template <typename Call>
auto SystemCall(FileStep step, std::size_t count, Call call) {
  for (;;) {
    std::size_t asked = count;
    decltype(call(asked)) result = -1;
    const FileFaultHook& hook = FaultHook();
    if (const int error = hook ? hook(step, asked) : 0) {
      errno = error;
    } else {
      result = call(asked);
    }
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Flushes a file to the disk.
bool SyncFile(int fd, FileStep step);

// Flushes a folder, so that what was made, renamed or removed in it
// survives a power cut. A folder that cannot be opened, or a file system
// that cannot flush a folder, counts as flushed.
bool SyncFolder(const std::string& folder);

}  // namespace platform::detail
