#include "platform/in_place_save.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/file_steps.h"

namespace platform::in_place {
namespace {

using detail::SyncFile;
using detail::SyncFolder;
using detail::SystemCall;

// How long a reader waits for a save under way, and a save for the
// readers and the save before it: a data set of a large school is written
// well within it, even on a slow share.
constexpr std::chrono::milliseconds kWait(3000);
constexpr std::chrono::milliseconds kNoWait(0);

// --- The copy's header ---------------------------------------------------------

constexpr std::string_view kMagic = "zedavozi-copia 1\n";
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kStateAt = 24, kNumbersAt = 32, kNameAt = 74;
constexpr std::size_t kLargestName = kHeaderSize - kNameAt;

enum class CopyState : unsigned char { Preparing = 1, Ready = 2, Void = 3 };

struct Header {
  CopyState State = CopyState::Void;
  std::uint64_t Inode = 0;
  FileIdentity Old;
  FileIdentity New;
  std::string Target;
};

void PutNumber(char* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t TakeNumber(const char* at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(at[i]);
  return value;
}

std::string EncodeHeader(const Header& header) {
  std::string bytes(kHeaderSize, '\0');
  std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
  bytes[kStateAt] = static_cast<char>(header.State);
  const std::uint64_t numbers[] = {header.Inode, header.Old.Size, header.Old.Digest, header.New.Size,
                                   header.New.Digest};
  for (std::size_t i = 0; i < 5; ++i) PutNumber(bytes.data() + kNumbersAt + 8 * i, numbers[i]);
  const std::size_t length = std::min(header.Target.size(), kLargestName - 2);
  bytes[kNameAt - 2] = static_cast<char>(length & 0xFF);
  bytes[kNameAt - 1] = static_cast<char>(length >> 8);
  std::memcpy(bytes.data() + kNameAt, header.Target.data(), length);
  return bytes;
}

// Reads all of `count` bytes at `offset`; fewer only at the end of the file.
ssize_t ReadAt(int fd, char* into, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// The header of the copy open at `fd`; none when it is no copy the
// program made.
std::optional<Header> ReadHeader(int fd) {
  std::string bytes(kHeaderSize, '\0');
  if (ReadAt(fd, bytes.data(), kHeaderSize, 0) != ssize_t(kHeaderSize) || !bytes.starts_with(kMagic)) {
    return std::nullopt;
  }
  Header header;
  const auto state = static_cast<unsigned char>(bytes[kStateAt]);
  if (state < 1 || state > 3) return std::nullopt;
  header.State = static_cast<CopyState>(state);
  const char* numbers = bytes.data() + kNumbersAt;
  header.Inode = TakeNumber(numbers);
  header.Old = {TakeNumber(numbers + 8), TakeNumber(numbers + 16)};
  header.New = {TakeNumber(numbers + 24), TakeNumber(numbers + 32)};
  const std::size_t length = static_cast<unsigned char>(bytes[kNameAt - 2]) |
                             std::size_t(static_cast<unsigned char>(bytes[kNameAt - 1])) << 8;
  if (length > kLargestName - 2) return std::nullopt;
  header.Target = bytes.substr(kNameAt, length);
  return header;
}

bool WriteHeader(int fd, const Header& header) {
  const std::string bytes = EncodeHeader(header);
  for (;;) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == ssize_t(bytes.size())) return true;
    if (n >= 0) errno = ENOSPC;
    return false;
  }
}

// --- Locks ---------------------------------------------------------------------

enum class Lock { Taken, Held, Failed };

// Takes the kernel's lock of `type` (F_RDLCK, F_WRLCK) on the whole file
// open at `fd`, waiting up to `wait` for another holder. A file system that
// keeps no locks (ENOLCK, EINVAL) leaves the file as unguarded as the
// system does. Held, errno SaveUnderWayError, when the wait is over.
Lock TakeLock(int fd, short type, std::chrono::milliseconds wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::Taken;
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return Lock::Taken;
    if (errno != EAGAIN && errno != EACCES) return Lock::Failed;
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = SaveUnderWayError;
      return Lock::Held;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Whether the path still names the file open at `fd` (not removed, or
// replaced, while its lock was waited for).
bool StillNamed(int fd, const std::string& path) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

void CloseKeepingError(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

// --- Bytes ---------------------------------------------------------------------

constexpr std::size_t kPiece = std::size_t(1) << 20;

// Copies `count` bytes of `from` at `fromAt` to `to` at `toAt`, a piece at
// a time; with `identity`, takes them in. False, errno saying why.
bool CopyRange(int from, std::uint64_t fromAt, std::uint64_t count, int to, std::uint64_t toAt,
               FileIdentity* identity = nullptr) {
  std::string piece(kPiece, '\0');
  for (std::uint64_t done = 0; done < count;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, count - done));
    const ssize_t got = ReadAt(from, piece.data(), want, fromAt + done);
    if (got < 0) return false;
    if (got == 0) {
      errno = EIO;  // shorter than it was: the copy is not whole
      return false;
    }
    if (identity) identity->Add(std::string_view(piece.data(), std::size_t(got)));
    for (std::size_t written = 0; written < std::size_t(got);) {
      const ssize_t n = SystemCall(FileStep::Write, std::size_t(got) - written, [&](std::size_t asked) {
        return ::pwrite(to, piece.data() + written, asked, static_cast<off_t>(toAt + done + written));
      });
      if (n < 0) return false;
      if (n == 0) {
        errno = ENOSPC;
        return false;
      }
      written += static_cast<std::size_t>(n);
    }
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool CutAt(int fd, std::uint64_t size) {
  return SystemCall(FileStep::Write, 0, [&](std::size_t) { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0;
}

// Where the file stands against what a save left in its copy.
enum class FileNow {
  New,    // the new bytes, whole: the save was done
  Mixed,  // byte by byte the old bytes or the new: the save was cut short
  Stale,  // anything else: written since, or another file
};

FileNow Judge(int file, std::uint64_t size, int copy, const Header& header) {
  if (size > std::max(header.Old.Size, header.New.Size)) return FileNow::Stale;
  bool isNew = size == header.New.Size;
  std::string now(kPiece, '\0'), old(kPiece, '\0'), fresh(kPiece, '\0');
  for (std::uint64_t at = 0; at < size; at += kPiece) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at));
    const std::size_t oldCount =
        static_cast<std::size_t>(at < header.Old.Size ? std::min<std::uint64_t>(count, header.Old.Size - at) : 0);
    const std::size_t newCount =
        static_cast<std::size_t>(at < header.New.Size ? std::min<std::uint64_t>(count, header.New.Size - at) : 0);
    if (ReadAt(file, now.data(), count, at) != ssize_t(count) ||
        ReadAt(copy, old.data(), oldCount, kHeaderSize + at) != ssize_t(oldCount) ||
        ReadAt(copy, fresh.data(), newCount, kHeaderSize + header.Old.Size + at) != ssize_t(newCount)) {
      return FileNow::Stale;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const bool asOld = i < oldCount && now[i] == old[i];
      const bool asNew = i < newCount && now[i] == fresh[i];
      if (!asOld && !asNew) return FileNow::Stale;
      isNew = isNew && asNew;
    }
  }
  return isNew ? FileNow::New : FileNow::Mixed;
}

// Whether the `identity.Size` bytes of `fd` at `at` are those `identity`
// names.
bool Holds(int fd, std::uint64_t at, const FileIdentity& identity) {
  FileIdentity found;
  std::string piece(kPiece, '\0');
  while (found.Size < identity.Size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, identity.Size - found.Size));
    if (ReadAt(fd, piece.data(), want, at + found.Size) != ssize_t(want)) return false;
    found.Add(std::string_view(piece.data(), want));
  }
  return found == identity;
}

// What a recovery does with the ready copy of the file open at `file`
// (`now` its status).
enum class Verdict {
  PutBack,  // the file is a mix of the old bytes and the new: the old go back
  Clear,    // the file needs nothing of the copy: done, untouched, or stale
  Damaged,  // the copy does not hold the bytes its header names, and the
            // file is not known to need nothing of it: nothing is changed
};

Verdict Decide(int file, const struct stat& now, int copy, const Header& header) {
  if (now.st_ino != header.Inode) return Verdict::Clear;  // another file under the name
  const std::uint64_t size = std::uint64_t(now.st_size);
  // A copy damaged on the disk judges nothing byte by byte: only a file that
  // is, whole, its old bytes or its new ones (or larger than both) is known
  // to need nothing of it.
  if (!Holds(copy, kHeaderSize, header.Old) || !Holds(copy, kHeaderSize + header.Old.Size, header.New)) {
    if (size > std::max(header.Old.Size, header.New.Size) || (size == header.Old.Size && Holds(file, 0, header.Old)) ||
        (size == header.New.Size && Holds(file, 0, header.New))) {
      return Verdict::Clear;
    }
    errno = DamagedCopyError;
    return Verdict::Damaged;
  }
  return Judge(file, size, copy, header) == FileNow::Mixed ? Verdict::PutBack : Verdict::Clear;
}

// Puts the old bytes the copy keeps back into the file, flushed, once they
// are proved to be those its header names (DamagedCopyError where not).
bool PutBack(int copy, const Header& header, int file) {
  if (!Holds(copy, kHeaderSize, header.Old)) {
    errno = DamagedCopyError;
    return false;
  }
  return CopyRange(copy, kHeaderSize, header.Old.Size, file, 0) && CutAt(file, header.Old.Size) &&
         SyncFile(file, FileStep::Sync);
}

// Clears the copy open (and locked) at `fd`: its header voided, then the
// copy removed; where it cannot be removed, its void header flushed. False,
// errno saying why, when it can be neither.
bool Clear(int fd, const std::string& path, Header header) {
  header.State = CopyState::Void;
  header.Inode = 0;
  header.Old = header.New = FileIdentity{};
  const bool voided = WriteHeader(fd, header);
  if (StillNamed(fd, path) && ::unlink(path.c_str()) == 0) {
    (void)SyncFolder(std::filesystem::path(path).parent_path().string());
    return true;
  }
  const int error = errno;
  // Where it stays, it keeps no bytes it has no use for.
  if (voided && ::ftruncate(fd, kHeaderSize) == 0 && SyncFile(fd, FileStep::Sync)) return true;
  errno = error == ENOENT ? EIO : error;
  return false;
}

// Recovers the copy at `copy` of the file open at `file`, whose write lock
// this process holds. True when nothing of a cut-short save is left to
// recover (a copy of another's, which is not the program's, stays).
bool RecoverLocked(int file, const std::string& copy) {
  bool writable = true;
  int fd = ::open(copy.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    writable = false;
    fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return errno == ENOENT || errno == ELOOP;  // gone, or a link: no copy of the program's
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return ::close(fd), true;
  const Lock lock = TakeLock(fd, writable ? F_WRLCK : F_RDLCK, kNoWait);
  if (lock != Lock::Taken || !StillNamed(fd, copy)) {
    const bool gone = lock == Lock::Taken;  // removed meanwhile
    CloseKeepingError(fd);
    return gone;
  }
  std::optional<Header> header = ReadHeader(fd);
  bool done = true;
  if (header && header->State != CopyState::Void) {
    struct stat now;
    bool ok = ::fstat(file, &now) == 0;
    if (ok && header->State == CopyState::Ready) {
      switch (Decide(file, now, fd, *header)) {
        case Verdict::PutBack: ok = PutBack(fd, *header, file); break;
        case Verdict::Clear: break;
        case Verdict::Damaged:
          // Kept as it is, and so is the file: what it was cannot be known.
          CloseKeepingError(fd);
          return false;
      }
    }
    // Put back, done, or stale: the copy has nothing more to give. One
    // that cannot go leaves the file's bytes as they are, and the failure
    // is said.
    done = ok && (writable ? Clear(fd, copy, *header) : ::unlink(copy.c_str()) == 0);
    if (!ok || !done) {
      if (errno == EACCES || errno == EPERM) errno = CutShortSaveError;
    }
  }
  CloseKeepingError(fd);
  return done;
}

// The copy that stands for the file `status` describes: `copy`, its own,
// where there is one; else, for a file with other names, the copy a save
// through another of its names in the same folder left (found by the
// inode its header names). Empty when there is none.
std::string CopyOf(const std::string& copy, const struct stat& status) {
  struct stat present;
  if (::lstat(copy.c_str(), &present) == 0) return copy;
  if (status.st_nlink < 2) return {};
  const std::string ending = std::string(kTemporaryMark) + "0";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(std::filesystem::path(copy).parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with('.') || !name.ends_with(ending)) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    const std::optional<Header> header = ReadHeader(fd);
    ::close(fd);
    if (header && header->State == CopyState::Ready && header->Inode == status.st_ino) return it->path().string();
  }
  return {};
}

// Recovers what a save of `target` cut short left in `copy`, waiting up to
// `wait` for a live save of it.
bool Recover(const std::string& target, const std::string& copy, std::chrono::milliseconds wait) {
  struct stat status;
  if (::lstat(copy.c_str(), &status) != 0) return true;
  const int file = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (file < 0) return false;
  const Lock lock = TakeLock(file, F_WRLCK, wait);
  const bool done = lock == Lock::Taken && RecoverLocked(file, copy);
  CloseKeepingError(file);
  return done;
}

// Makes a new copy, whole before it has the copy's name: a file of a
// private name of the program's own is given the file's access and group,
// locked, its header written and flushed, then renamed to the copy's name
// where nothing has it (or, on a file system that cannot rename so, linked
// there). A kill at any moment leaves under the copy's name nothing, or a
// copy any colleague who may write the file can clear; a private name left
// is the program's by its mark, cleared as the temporary files of saves
// are. -1, errno EEXIST, where the copy's name is taken.
int MakeCopy(const std::string& copy, const struct stat& existing, FileAccess access, const Header& header) {
  const std::filesystem::path path(copy);
  std::string prefix = path.filename().string();
  prefix.pop_back();  // the copy's digit
  // As writable as the file, by whoever may write it: the file's group
  // where the saver may give the copy that group, its access.
  mode_t mode = S_IRUSR | S_IWUSR;
  if (access == FileAccess::AsBefore) mode |= existing.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
  std::string made;
  const int fd = detail::CreateMarkedTemporary(path.parent_path().string(), prefix, header.Target, mode, made);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) errno = FolderNotWritableError;
    return -1;
  }
  const auto abandon = [&] {
    CloseKeepingError(fd);
    detail::RemoveMarkedTemporary(made, true);
    return -1;
  };
  if (access == FileAccess::AsBefore) {
    const bool grouped = SystemCall(FileStep::SetAccess, 0, [&](std::size_t) {
                           return ::fchown(fd, uid_t(-1), existing.st_gid);
                         }) == 0;
    if (!grouped) mode &= ~mode_t(S_IRWXG);
  }
  // A file system that keeps no access of its own (FAT) refuses a change.
  (void)SystemCall(FileStep::SetAccess, 0, [&](std::size_t) { return ::fchmod(fd, mode); });
  if (TakeLock(fd, F_WRLCK, kNoWait) != Lock::Taken || !WriteHeader(fd, header) || !SyncFile(fd, FileStep::Sync)) {
    return abandon();
  }
  int named = SystemCall(FileStep::Rename, 0, [&](std::size_t) {
    return ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE);
  });
  const bool renamed = named == 0;
  if (named != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    named = SystemCall(FileStep::Rename, 0, [&](std::size_t) { return ::link(made.c_str(), copy.c_str()); });
  }
  if (named != 0) return abandon();
  detail::RemoveMarkedTemporary(made, !renamed);
  return fd;
}

// Creates the copy of a save, its header `header`, or takes the void one
// another save left where it could not be removed. -1, errno saying why,
// when the copy cannot be had.
int TakeCopy(int file, const std::string& copy, const struct stat& existing, FileAccess access, const Header& header,
             bool& made) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    made = false;
    struct stat present;
    if (::lstat(copy.c_str(), &present) != 0 && errno == ENOENT) {
      const int fd = MakeCopy(copy, existing, access, header);
      made = fd >= 0;
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    // Left by a save before this one: recovered first, then reused where
    // it could not be removed.
    if (!RecoverLocked(file, copy)) return -1;
    const int fd = ::open(copy.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) errno = CutShortSaveError;
      return -1;
    }
    const std::optional<Header> found = ReadHeader(fd);
    if (!found || found->State != CopyState::Void) {
      ::close(fd);
      errno = EBUSY;  // a file of the user's under the copy's name
      return -1;
    }
    if (TakeLock(fd, F_WRLCK, kNoWait) != Lock::Taken || !StillNamed(fd, copy)) {
      ::close(fd);
      errno = SaveUnderWayError;
      return -1;
    }
    if (!WriteHeader(fd, header)) {
      CloseKeepingError(fd);
      return -1;
    }
    return fd;
  }
  errno = EBUSY;
  return -1;
}

// Writes the blocks of `next` to `fd` at `at` on; their identity in
// `identity`.
bool WriteBlocksAt(int fd, std::uint64_t at, const BlockSource& next, FileIdentity& identity) {
  std::string_view block;
  for (;;) {
    if (!next(block)) return false;
    if (block.empty()) return true;
    identity.Add(block);
    for (std::size_t done = 0; done < block.size();) {
      const ssize_t n = SystemCall(FileStep::Write, block.size() - done, [&](std::size_t asked) {
        return ::pwrite(fd, block.data() + done, asked, static_cast<off_t>(at + done));
      });
      if (n < 0) return false;
      if (n == 0) {
        errno = ENOSPC;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    at += block.size();
  }
}

}  // namespace

bool Save(const std::string& target, const std::string& copy, const struct stat& existing, FileAccess access,
          const BlockSource& next) {
  const int file = SystemCall(FileStep::OpenForWriting, 0,
                              [&](std::size_t) { return ::open(target.c_str(), O_RDWR | O_CLOEXEC); });
  if (file < 0) return false;
  const auto fail = [&](int fd) {
    if (fd >= 0) CloseKeepingError(fd);
    CloseKeepingError(file);
    return false;
  };
  // The file's lock first: no reader reads, and no other save or recovery
  // acts, from the copy's first byte to the commit.
  if (TakeLock(file, F_WRLCK, kWait) != Lock::Taken) return fail(-1);
  struct stat now;
  if (::fstat(file, &now) != 0) return fail(-1);
  // A file that holds passwords is its owner's alone before they go in.
  if (access == FileAccess::OwnerOnly && (now.st_mode & 077) != 0 && ::fchmod(file, now.st_mode & 07700) != 0) {
    return fail(-1);
  }
  Header header;
  header.State = CopyState::Preparing;
  header.Inode = now.st_ino;
  header.Target = std::filesystem::path(target).filename().string();
  bool made = false;
  const int fd = TakeCopy(file, copy, existing, access, header, made);
  if (fd < 0) return fail(-1);
  const std::string folder = std::filesystem::path(copy).parent_path().string();
  // The copy, whole and on the disk, before the file's first byte changes.
  bool kept = CutAt(fd, kHeaderSize) &&
              CopyRange(file, 0, std::uint64_t(now.st_size), fd, kHeaderSize, &header.Old) &&
              header.Old.Size == std::uint64_t(now.st_size) &&
              WriteBlocksAt(fd, kHeaderSize + header.Old.Size, next, header.New) && SyncFile(fd, FileStep::Sync);
  if (kept) {
    header.State = CopyState::Ready;
    kept = WriteHeader(fd, header) && SyncFile(fd, FileStep::Sync) && (!made || SyncFolder(folder));
  }
  if (!kept) {
    const int error = errno;
    (void)Clear(fd, copy, header);
    errno = error;
    return fail(fd);
  }
  // The new bytes into the file, flushed: the commit clears the copy.
  if (!CopyRange(fd, kHeaderSize + header.Old.Size, header.New.Size, file, 0) || !CutAt(file, header.New.Size) ||
      !SyncFile(file, FileStep::Sync)) {
    const int error = errno;
    // Where the old bytes cannot go back either, the copy stays for the
    // next reader or save to recover.
    if (PutBack(fd, header, file)) (void)Clear(fd, copy, header);
    errno = error;
    return fail(fd);
  }
  // The new bytes are in place: a copy that cannot be cleared now is found
  // done by the next recovery.
  (void)Clear(fd, copy, header);
  ::close(fd);
  ::close(file);
  return true;
}

bool RecoverBeforeSave(const std::string& target, const std::string& copy) {
  struct stat status;
  if (::stat(target.c_str(), &status) != 0) return true;
  const std::string found = CopyOf(copy, status);
  return found.empty() || Recover(target, found, kWait);
}

void RecoverLeftover(const std::string& target, const std::string& copy) {
  if (Recover(target, copy, kNoWait) || errno != ENOENT) return;
  // Its file is gone: the copy has nothing to give back.
  const int fd = ::open(copy.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (const std::optional<Header> header = ReadHeader(fd);
      header && TakeLock(fd, F_WRLCK, kNoWait) == Lock::Taken && StillNamed(fd, copy)) {
    (void)Clear(fd, copy, *header);
  }
  ::close(fd);
}

std::optional<std::string> CopyTarget(const std::string& copy) {
  const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status;
  std::optional<Header> header;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) header = ReadHeader(fd);
  ::close(fd);
  if (!header) return std::nullopt;
  return header->Target;
}

bool OpenForReading(const std::string& path, const std::string& target, const std::string& ownCopy,
                    ReadSource& source) {
  bool clearedStale = false;
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Not blocking, so that opening a pipe without a writer returns at
    // once to be turned down; only a regular file has an end.
    const int fd = SystemCall(FileStep::OpenForReading, 0, [&](std::size_t) {
      return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    });
    if (fd < 0) return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      errno = NotRegularFileError;
      return false;
    }
    if (TakeLock(fd, F_RDLCK, kWait) != Lock::Taken) {
      CloseKeepingError(fd);
      return false;
    }
    source = ReadSource{fd, -1, 0, std::uint64_t(status.st_size)};
    const std::string copy = CopyOf(ownCopy, status);
    if (copy.empty()) return true;
    // With the file's read lock held no save of it is under way: a copy of
    // it ready is one whose save died.
    const int copyFd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    std::optional<Header> header;
    if (copyFd >= 0) header = ReadHeader(copyFd);
    const bool cutShort = copyFd < 0 ? errno == EACCES || errno == EPERM
                                     : header && header->State == CopyState::Ready && header->Inode == status.st_ino;
    // A copy of a file no longer under this name (one renamed over it
    // since) is cleared where the reader may, once; the file reads as it is.
    const bool stale = header && header->State == CopyState::Ready && header->Inode != status.st_ino;
    if (copyFd >= 0) ::close(copyFd);
    if (stale && !clearedStale) {
      clearedStale = true;
      ::close(fd);
      source = ReadSource{};
      (void)Recover(target, copy, kNoWait);
      continue;
    }
    if (!cutShort) return true;
    ::close(fd);
    source = ReadSource{};
    if (Recover(target, copy, kWait)) continue;  // recovered: read it again
    if (errno == SaveUnderWayError) return false;

    // This reader may not put it right: the old bytes from the copy where
    // the file is a mix, else the file as it is.
    const int again = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (again < 0) return false;
    const int kept = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    std::optional<Header> now;
    if (::fstat(again, &status) != 0 || !S_ISREG(status.st_mode) || TakeLock(again, F_RDLCK, kWait) != Lock::Taken ||
        kept < 0 || TakeLock(kept, F_RDLCK, kWait) != Lock::Taken || !(now = ReadHeader(kept))) {
      if (kept >= 0) ::close(kept);
      ::close(again);
      errno = CutShortSaveError;
      return false;
    }
    const Verdict verdict = now->State == CopyState::Ready ? Decide(again, status, kept, *now) : Verdict::Clear;
    if (verdict == Verdict::PutBack) {
      source = ReadSource{kept, again, kHeaderSize, now->Old.Size};
      return true;
    }
    ::close(kept);
    if (verdict == Verdict::Damaged) {
      ::close(again);
      errno = DamagedCopyError;
      return false;
    }
    source = ReadSource{again, -1, 0, std::uint64_t(status.st_size)};
    return true;
  }
  errno = CutShortSaveError;
  return false;
}

}  // namespace platform::in_place
