// The save of a file written over in place, and the recovery of one cut
// short, as one protocol. A save replaces a file by renaming a new one over
// it wherever it can; it writes the file itself only where a new file would
// take it from its owners or split its other names (file_system.h). Then
// the file is for a while neither its old bytes nor its new ones, and this
// protocol sees that no reader ever reads that mix and that a save cut
// short (a kill, a power cut, a full disk) costs nobody anything.
//
// Its pieces, for a file F named NAME in folder D:
//  - the copy C, D/.NAME.zedavozi-tmp0: a header, then F's old bytes O,
//    then the new bytes N. The header names its file (NAME and F's inode)
//    and the identity (size, digest) of O and of N, and says C's state.
//    C never has its name without its header and its access: it is made
//    under a marked temporary name of its own (as a save's new file is),
//    given them, flushed, then renamed to C's name only where nothing has
//    it (linked there where the file system cannot rename so); that
//    exclusive naming is what makes it the save's.
//  - the kernel's open-file-description locks (fcntl F_OFD_SETLK), which go
//    with their process however it ends and which network file systems
//    carry between computers: no process number, host name or boot is
//    ever read to tell a live save from a dead one.
//      * whoever writes F (a save, a recovery) holds the write lock on F,
//        then on C, until it is done;
//      * a reader holds the read lock on F while it reads it.
//
// The states of C, and who moves it between them:
//  none       no copy: F is whole. A save moves it to preparing.
//  preparing  C is being filled (O, then N), F untouched. The save moves it
//             to ready once C is whole and on the disk; anyone who finds it
//             unlocked (its save died) clears it.
//  ready      C holds O and N whole; F may be anything from O to N. Locked:
//             a save under way; a reader waits a little for it, then
//             refuses "being saved". The save copies N into F, flushes it,
//             and clears C (the commit); a failure puts O back first.
//             Unlocked, its save died: whoever may write F recovers it
//             before reading or saving F (a read, a save, the start's
//             clean-up), holding both locks:
//               F is N                      the save was done: C cleared;
//               F is, byte by byte, O or N  O goes back into F, C cleared;
//               anything else (another file under the name, a save made
//               since, a copy put back by hand)
//                                           C is stale: cleared, F as it is.
//             C judges F only once its O and N are proved to be those its
//             header names; a damaged C is never put back: unless F is,
//             whole, O or N (or larger than both, or another file), nothing
//             is changed and the read or save refuses (DamagedCopyError).
//             A reader who may only read F reads O from C where F is a mix,
//             else F; where C cannot be read, it refuses, saying why.
//  void       cleared where C could not be removed (a sticky folder keeps
//             another user's file): as none. The next save fills it again.
// Clearing voids C's header first (one that waited for C's lock then finds
// nothing to do), then removes C; where C cannot be removed the void header
// is flushed; where it can be neither, the recovery fails and says so.
// C is made as writable as F (the group of F where the saver may give it
// that group), so that whoever may write F may clear it. A save killed
// before C has its name leaves only its marked temporary file, which keeps
// nobody out and goes as a save's does.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace platform::in_place {

// The save of `target` in place, with its copy at `copy`; `existing` is
// the file as the save found it. The result and errno as
// WriteFileAtomically's.
[[nodiscard]] bool Save(const std::string& target, const std::string& copy, const struct stat& existing,
                        FileAccess access, const BlockSource& next);

// Before any save of `target`: a copy a save cut short left is recovered
// (or found stale and cleared). False, errno saying why, when a live save
// holds the file past the wait (SaveUnderWayError) or the copy cannot be
// dealt with.
[[nodiscard]] bool RecoverBeforeSave(const std::string& target, const std::string& copy);

// The start's clean-up of the copy at `copy`, which names `target`: a save
// of it that died is recovered; a live one is left alone.
void RecoverLeftover(const std::string& target, const std::string& copy);

// The name of the file the copy at `copy` was made of, as its header says;
// none for anything that is not such a copy.
std::optional<std::string> CopyTarget(const std::string& copy);

// What a reader of a file reads: `Fd` from `Base` on, `Size` bytes (the
// file itself, or the old bytes in its copy), with `LockFd` held (read
// locked) for as long as it reads; -1 for a descriptor it needs not.
struct ReadSource {
  int Fd = -1;
  int LockFd = -1;
  std::uint64_t Base = 0;
  std::uint64_t Size = 0;
};

// Opens the regular file `path` (which leads to `target`, its copy at
// `copy`) for reading, whole: a save under way is waited for, one cut
// short is recovered, or where the reader may not write the file its old
// bytes are read from the copy. False, errno saying why (SaveUnderWayError,
// CutShortSaveError, DamagedCopyError, or the system's), when it cannot be
// read whole;
// NotRegularFileError for anything but a regular file.
[[nodiscard]] bool OpenForReading(const std::string& path, const std::string& target, const std::string& copy,
                                  ReadSource& source);

}  // namespace platform::in_place
