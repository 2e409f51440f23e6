// The system calls of the file layer's reads and saves, each run through the
// tests' fault hook (ScopedFileFaults) and again where a signal cuts it
// short. Shared by the writers of file_system.cpp and in_place_save.cpp.
#pragma once

#include <sys/types.h>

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

// A temporary file of a save of `target` (a name in `folder`), made new as
// `prefix` + digits with `mode` and marked as the program's before it is
// made, so that the clean-up of a save cut short can tell it is the
// program's. Its descriptor (read and write), its path in `made`; -1, errno
// saying why, when it cannot be made (nothing then remains).
int CreateMarkedTemporary(const std::string& folder, const std::string& prefix, const std::string& target,
                          mode_t mode, std::string& made);

// Removes the mark of the temporary file `file`, and with `withFile` the
// file itself; errno as it was.
void RemoveMarkedTemporary(const std::string& file, bool withFile);

}  // namespace platform::detail
