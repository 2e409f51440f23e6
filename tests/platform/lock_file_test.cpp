/*
 * Checks that LockFile::Take takes over whatever stands at the lock's path unless a running
 * program holds it. The first test builds one leftover per case in a fresh folder, takes the lock,
 * and checks the new file's contents. It then checks that a second LockFile on the same path gets
 * Held, and that the file is gone once the holder leaves scope. The second test forks a child that
 * takes the lock and exits without letting go. Two pipes order the child and the parent so that
 * the parent tries the lock while the child still lives, and again after it has been reaped.
 */
#include "platform/lock_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "support/temp_folder.h"

using platform::LockFile;

namespace {

// symlink_status reports a link as a link rather than as its target. The error_code overload turns
// a missing path into not_found instead of throwing.
std::filesystem::file_type TypeAt(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type();
}

}  // namespace

// Whatever stands under the lock's name and names no running program is
// replaced; what cannot go says why; a lock a running program holds is left
// to it.
TEST(LockFile, WhatNoRunningProgramHoldsIsTakenOver) {
  // make builds the leftover at the lock path before Take runs; outcome is what Take must then
  // return.
  struct Case {
    const char* what;
    std::function<void(TempFolder&, const std::string&)> make;
    LockFile::Outcome outcome;
  } cases[] = {
      {"nothing", [](TempFolder&, const std::string&) {}, LockFile::Outcome::Taken},
      {"an empty file two days old",
       [](TempFolder& f, const std::string& path) {
         f.Write("zedavozi.lock", "");
         // Both the access and the modification times are set 2 × 86400 = 172800 seconds back.
         const timespec old[2] = {{std::time(nullptr) - 2 * 86400, 0}, {std::time(nullptr) - 2 * 86400, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
       },
       LockFile::Outcome::Taken},
      {"random bytes", [](TempFolder& f, const std::string&) { f.Write("zedavozi.lock", "\x8f\x01\xff\n\nzz\x00q"); },
       LockFile::Outcome::Taken},
      {"the lock of a program that ended, read-only",
       [](TempFolder& f, const std::string& path) {
         // Written in the same pid, name, host line layout that a taken lock is checked for below.
         f.Write("zedavozi.lock", "4242\nzedavozi\nhost\n");
         ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
       },
       LockFile::Outcome::Taken},
      {"an empty folder", [](TempFolder&, const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); },
       LockFile::Outcome::Taken},
      {"a link to another file",
       [](TempFolder& f, const std::string& path) {
         f.Write("otro.txt", "kept");
         // The link's relative target resolves inside the temp folder; the check on otro.txt below
         // shows that Take replaced the link and did not write through it.
         ASSERT_EQ(::symlink("otro.txt", path.c_str()), 0);
       },
       LockFile::Outcome::Taken},
      {"a folder holding a file",
       [](TempFolder& f, const std::string& path) {
         ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
         // Expected to be the only unusable case, reporting ENOTEMPTY through Error().
         f.Write("zedavozi.lock/dentro", "kept");
       },
       LockFile::Outcome::Unusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder.File("zedavozi.lock");
    c.make(folder, path);
    {
      LockFile lock(path);
      ASSERT_EQ(lock.Take("zedavozi"), c.outcome);
      if (c.outcome == LockFile::Outcome::Taken) {
        EXPECT_EQ(TypeAt(path), std::filesystem::file_type::regular);
        // find returns 0 only when the pid and program name begin the file.
        EXPECT_EQ(folder.Read("zedavozi.lock").substr(0, 20).find(std::to_string(::getpid()) + "\nzedavozi\n"), 0u);
        // Held now: a second program steps back.
        LockFile second(path);
        // The existing holder wins even against the same process.
        EXPECT_EQ(second.Take("zedavozi"), LockFile::Outcome::Held);
      } else {
        EXPECT_EQ(lock.Error(), ENOTEMPTY);
      }
    }
    if (c.outcome == LockFile::Outcome::Taken) {
      EXPECT_EQ(TypeAt(path), std::filesystem::file_type::not_found) << "let go and removed";
    } else {
      EXPECT_EQ(folder.Read("zedavozi.lock/dentro"), "kept");
    }
    // Only the link case creates otro.txt.
    if (platform::FileExists(folder.File("otro.txt"))) {
      EXPECT_EQ(folder.Read("otro.txt"), "kept");
    }
  }
}

// The system lets a lock go however its program ends: a program killed
// while it holds one leaves a file that the next one takes over.
TEST(LockFile, TheLockOfAKilledProgramIsTakenOver) {
  TempFolder folder;
  const std::string path = folder.File("zedavozi.lock");
  // ready carries the child's 'y' or 'n'; stop keeps the child alive until the parent has made its
  // own attempt.
  int ready[2], stop[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LockFile lock(path);
    const char taken = lock.Take("zedavozi") == LockFile::Outcome::Taken ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
    char any;
    // Blocks until the parent writes to stop; end-of-file would also release it.
    if (::read(stop[0], &any, 1) < 0) ::_exit(1);
    ::_exit(0);  // without letting go, as a crash
  }
  char taken = 0;
  // Waiting here guarantees that the child has finished Take before the parent tries.
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  {
    LockFile lock(path);
    // The child still runs, so its lock must not be taken.
    EXPECT_EQ(lock.Take("zedavozi"), LockFile::Outcome::Held);
  }
  EXPECT_TRUE(platform::FileExists(path)) << "the running program's lock stays";
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  int status = 0;
  // Reaping the child ensures that the system has let its lock go before the retake.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child never removed the file, so the takeover below must deal with a leftover.
  ASSERT_TRUE(platform::FileExists(path));
  LockFile lock(path);
  EXPECT_EQ(lock.Take("zedavozi"), LockFile::Outcome::Taken);
  for (int fd : {ready[0], ready[1], stop[0], stop[1]}) ::close(fd);
}
