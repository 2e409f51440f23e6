#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace platform {
namespace {

// The system's lock of an open file, without waiting: false only when
// another open of the file holds it. A file system without such locks
// holds nothing.
bool Lock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

// True when `path` still names the file open as `fd`.
bool StillThere(int fd, const std::string& path) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::string Contents(const std::string& programName) {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::to_string(::getpid()) + "\n" + programName + "\n" + host + "\n";
}

}  // namespace

LockFile::LockFile(std::string path) : path_(std::move(path)) {}

LockFile::~LockFile() {
  if (fd_ < 0) return;
  if (StillThere(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
}

LockFile::Outcome LockFile::Take(const std::string& programName) {
  // Another program may be taking or replacing the lock at the same moment:
  // each step that finds the file changed starts again.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (!Lock(fd) || !StillThere(fd, path_)) {
        ::close(fd);  // taken by another program meanwhile
        continue;
      }
      const std::string contents = Contents(programName);
      // What the file says is for the user to read; one that could not say
      // it is as much a lock, the system's lock being the lock.
      [[maybe_unused]] const ssize_t written = ::write(fd, contents.data(), contents.size());
      fd_ = fd;
      return Outcome::Taken;
    }
    if (errno != EEXIST) {
      error_ = errno;
      return Outcome::Unusable;
    }

    struct stat found;
    if (::lstat(path_.c_str(), &found) != 0) continue;  // gone meanwhile
    int removed = 0;
    if (S_ISREG(found.st_mode)) {
      const int old = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (old >= 0) {
        if (!Lock(old)) {
          ::close(old);
          return Outcome::Held;
        }
        // Held while it is removed, so that no other program takes it for
        // a live one's; and only the file that was judged.
        if (!StillThere(old, path_)) {
          ::close(old);
          continue;
        }
      }
      if (::unlink(path_.c_str()) != 0) removed = errno;
      if (old >= 0) ::close(old);
    } else if ((S_ISDIR(found.st_mode) ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str())) != 0) {
      removed = errno;  // a folder (only an empty one goes), a link, a pipe: never a lock
    }
    if (removed != 0 && removed != ENOENT) {
      error_ = removed;
      return Outcome::Unusable;
    }
  }
  error_ = EAGAIN;
  return Outcome::Unusable;
}

}  // namespace platform
