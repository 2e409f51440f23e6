// A save that writes a file in place, cut short or under way, as the
// readers and the later saves of the same user and of colleagues sharing
// the folder find it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "support/killed_writes.h"
#include "support/other_users.h"
#include "support/temp_folder.h"

using namespace platform;

namespace {

const std::string kCopyEnding = std::string(kTemporaryMark) + "0";

std::string ReadOrWhy(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return "(not read: " + FileErrorText(errno) + ")";
  return bytes;
}

// A save in place of `path` with `bytes`, in a child process, that stops
// in the middle of writing the file itself (4 bytes of it written) and
// waits there for `pause`, then goes on. Returns the child once it waits.
pid_t StartPausedSave(const std::string& path, const std::string& bytes, std::chrono::milliseconds pause) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child != 0) {
    ::close(ready[1]);
    char byte = 0;
    const bool paused = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return paused ? child : -1;
  }
  bool copied = false;
  int cut = 0;
  ScopedFileFaults slow([&](FileStep step, std::size_t& count) {
    if (step == FileStep::SyncFolder) copied = true;
    if (copied && step == FileStep::Write && cut++ == 0) {
      count = 4;
    } else if (cut == 2) {
      ++cut;
      (void)!::write(ready[1], "p", 1);
      std::this_thread::sleep_for(pause);
    }
    return 0;
  });
  ::_exit(WriteFileAtomically(path, bytes) ? 0 : 1);
}

bool EndedWell(pid_t child) {
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// After a save in place was killed halfway, the copy of the old bytes goes
// back into the file only while the file is what that save left: a save
// made since (through another name of the file in another folder, or by a
// new file under its name) or a copy put back by hand is never written
// over, and the copy goes. Through another name beside it, and at the
// start's clean-up, the file is put right as through its own name.
TEST(InPlaceSave, ACopyThatNoLongerMatchesItsFileIsNeverPutBack) {
  const std::string old = "OLD " + std::string(4000, 'o');
  const std::string fresh = "NEW " + std::string(4000, 'n');
  struct Case {
    const char* since;
    std::function<void(TempFolder&)> act;
    std::string expected;
  } cases[] = {
      {"nothing", [](TempFolder&) {}, old},
      {"the start's clean-up",
       [&](TempFolder& folder) {
         RemoveLeftoverTemporaries(folder.Path());
         EXPECT_EQ(folder.Read("a.DAT"), old);
       },
       old},
      {"a read through another name beside it",
       [&](TempFolder& folder) { EXPECT_EQ(ReadOrWhy(folder.File("c.DAT")), old); }, old},
      {"a save through another name beside it",
       [](TempFolder& folder) { ASSERT_TRUE(WriteFileAtomically(folder.File("c.DAT"), "saved through c")); },
       "saved through c"},
      {"a save through a name in another folder",
       [](TempFolder& folder) { ASSERT_TRUE(WriteFileAtomically(folder.File("otra/b.DAT"), "saved through b")); },
       "saved through b"},
      {"a new file renamed over it",
       [](TempFolder& folder) {
         folder.Write("nuevo", "a new file");
         ASSERT_EQ(std::rename(folder.File("nuevo").c_str(), folder.File("a.DAT").c_str()), 0);
       },
       "a new file"},
      {"a copy put back by hand", [](TempFolder& folder) { folder.Write("a.DAT", "the backup"); }, "the backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since);
    TempFolder folder;
    const std::string path = folder.Write("a.DAT", old);
    ASSERT_TRUE(EnsureFolder(folder.File("otra")));
    ASSERT_EQ(::link(path.c_str(), folder.File("otra/b.DAT").c_str()), 0);
    ASSERT_EQ(::link(path.c_str(), folder.File("c.DAT").c_str()), 0);
    LeaveSaveKilledMidWrite(path, fresh);
    ASSERT_TRUE(std::filesystem::exists(folder.File(".a.DAT" + kCopyEnding)));
    ASSERT_NE(folder.Read("a.DAT"), old) << "the kill left the file half written";
    c.act(folder);
    EXPECT_EQ(ReadOrWhy(path), c.expected);
    EXPECT_FALSE(std::filesystem::exists(folder.File(".a.DAT" + kCopyEnding)));
    EXPECT_EQ(ReadOrWhy(path), c.expected);
  }
}

// A copy whose bytes are not those its header names (damaged on the disk)
// is never put back, nor trusted to judge the file: the half-saved file is
// neither read nor saved over, and the refusal says why. The old file put
// back by hand from a backup reads, and the copy goes.
TEST(InPlaceSave, ACopyDamagedOnTheDiskIsNeverPutBack) {
  const std::string old = "OLD " + std::string(4000, 'o');
  const std::string fresh = "NEW " + std::string(4000, 'n');
  // The kill leaves the first half of the file new, the rest old.
  const struct {
    const char* where;
    std::size_t at;  // in the copy, past its header
  } cases[] = {
      {"old bytes the file has lost", 100},
      {"old bytes the file keeps", 3000},
      {"new bytes the file has", old.size() + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TempFolder folder;
    const std::string path = folder.Write("a.DAT", old);
    ASSERT_EQ(::link(path.c_str(), folder.File("b.DAT").c_str()), 0);
    LeaveSaveKilledMidWrite(path, fresh);
    const std::string mixed = folder.Read("a.DAT");
    ASSERT_TRUE(mixed.starts_with("NEW ") && mixed.ends_with("ooo")) << "the kill left the file half written";
    const std::string copy = folder.File(".a.DAT" + kCopyEnding);
    {
      std::fstream damage(copy, std::ios::in | std::ios::out | std::ios::binary);
      damage.seekp(std::streamoff(512 + c.at));
      damage.put('#');
    }
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes));
    EXPECT_EQ(errno, DamagedCopyError);
    EXPECT_FALSE(WriteFileAtomically(folder.File("b.DAT"), "a save"));
    EXPECT_EQ(errno, DamagedCopyError);
    RemoveLeftoverTemporaries(folder.Path());
    EXPECT_EQ(folder.Read("a.DAT"), mixed);
    EXPECT_TRUE(std::filesystem::exists(copy));

    folder.Write("a.DAT", old);
    EXPECT_EQ(ReadOrWhy(path), old);
    EXPECT_FALSE(std::filesystem::exists(copy));
  }
  EXPECT_EQ(FileErrorText(DamagedCopyError),
            "un guardado se interrumpió a medias y la copia que lo desharía está dañada; recupere el archivo de una "
            "copia de seguridad");
}

// A reader that finds a save of the file in place under way waits for it
// and reads the new file whole; a save that stays in the middle longer than
// the reader waits is said ("being saved"), and so is it to a second save,
// which leaves it alone. Neither ever reads or copies the half-written file.
TEST(InPlaceSave, AReaderWaitsForASaveUnderWayAndNeverReadsItHalfWritten) {
  TempFolder folder;
  const std::string old = "OLD-" + std::string(3000, 'o');
  const std::string fresh = "NEWN" + std::string(3000, 'n');
  const std::string path = folder.Write("a.DAT", old);
  ASSERT_EQ(::link(path.c_str(), folder.File("b.DAT").c_str()), 0);

  pid_t saver = StartPausedSave(path, fresh, std::chrono::milliseconds(400));
  ASSERT_GT(saver, 0);
  EXPECT_EQ(folder.Read("b.DAT").substr(0, 8), "NEWNoooo") << "the save stands in the middle";
  EXPECT_EQ(ReadOrWhy(path), fresh);
  EXPECT_TRUE(EndedWell(saver));

  folder.Write("a.DAT", old);
  saver = StartPausedSave(path, fresh, std::chrono::seconds(60));
  ASSERT_GT(saver, 0);
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(path, bytes));
  EXPECT_EQ(errno, SaveUnderWayError);
  EXPECT_FALSE(WriteFileAtomically(path, "a second save"));
  EXPECT_EQ(errno, SaveUnderWayError);
  EXPECT_EQ(FileErrorText(SaveUnderWayError),
            "otro programa lo está guardando en este momento; inténtelo de nuevo en unos segundos");
  ::kill(saver, SIGKILL);
  ::waitpid(saver, nullptr, 0);
  EXPECT_EQ(ReadOrWhy(path), old);
  ASSERT_TRUE(WriteFileAtomically(path, "the next save"));
  EXPECT_EQ(folder.Read("b.DAT"), "the next save");

  // A save that comes while a reader is in the middle of the file waits
  // for the reader to be done.
  // (The saver is started first, to wait for its cue: a child process
  // would share the reader's open file, and its lock, with it.)
  folder.Write("a.DAT", old);
  int cue[2];
  ASSERT_EQ(::pipe(cue), 0);
  saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    char byte = 0;
    ::_exit(::read(cue[0], &byte, 1) == 1 && WriteFileAtomically(path, fresh) ? 0 : 1);
  }
  bytes.clear();
  {
    FileReader reader(path);
    ASSERT_TRUE(reader.Opened());
    ASSERT_TRUE(reader.Read(4, bytes));
    ASSERT_EQ(::write(cue[1], "s", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(reader.Read(old.size(), bytes));
  }
  ::close(cue[0]);
  ::close(cue[1]);
  EXPECT_EQ(bytes, old);
  EXPECT_TRUE(EndedWell(saver));
  EXPECT_EQ(ReadOrWhy(path), fresh);
}

// The copy has its name only once it has its access and its header on the
// disk; it is whole on the disk, the folder that names it flushed, before
// the file's first byte changes; the file is flushed before the copy goes.
TEST(InPlaceSave, TheCopyIsOnTheDiskBeforeTheFileChanges) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  ASSERT_EQ(::link(path.c_str(), folder.File("b.DAT").c_str()), 0);
  std::vector<FileStep> steps;
  {
    ScopedFileFaults record([&](FileStep step, std::size_t&) { return steps.push_back(step), 0; });
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
  }
  using enum FileStep;
  // The copy made under a name of its own, given the file's group and
  // access, its header flushed, then renamed; cut to its header, the old
  // bytes and the new into it; the new bytes into the file, the file cut to
  // their size.
  EXPECT_EQ(steps, (std::vector<FileStep>{CheckWritable, OpenForWriting, CreateTemporary, SetAccess, SetAccess, Sync,
                                          Rename, Write, Write, Write, Sync, Sync, SyncFolder, Write, Write, Sync,
                                          SyncFolder}));
}

// Where the file system cannot rename without replacing (a network share),
// the copy is linked to its name instead: the save is taken, and a kill
// before the link leaves nothing the start's clean-up does not clear.
TEST(InPlaceSave, WhereACopyCannotBeRenamedWithoutReplacingItIsLinked) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  ASSERT_EQ(::link(path.c_str(), folder.File("b.DAT").c_str()), 0);
  const auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      found.insert(entry.path().filename().string());
    }
    return found;
  };
  int renames = 0;
  const auto noRename = [&](FileStep step, std::size_t&) {
    return step == FileStep::Rename && renames++ == 0 ? EINVAL : 0;
  };
  {
    ScopedFileFaults faults(noRename);
    EXPECT_TRUE(WriteFileAtomically(path, "new")) << FileErrorText(errno);
  }
  EXPECT_EQ(renames, 2);
  EXPECT_EQ(folder.Read("b.DAT"), "new");
  EXPECT_EQ(names(), (std::set<std::string>{"a.DAT", "b.DAT"}));

  renames = 0;
  ASSERT_TRUE(RunWithFaults([&] { (void)WriteFileAtomically(path, "cut short"); },
                            [&](FileStep step, std::size_t& count) {
                              if (step == FileStep::Rename && renames == 1) return kKillHere;
                              return noRename(step, count);
                            }));
  EXPECT_EQ(names().size(), 4u) << "the copy under its private name, its mark, and the file's two names";
  RemoveLeftoverTemporaries(folder.Path());
  EXPECT_EQ(names(), (std::set<std::string>{"a.DAT", "b.DAT"}));
  EXPECT_EQ(ReadOrWhy(path), "new");
}

// Whether a save cut short is still being written is asked of the kernel's
// locks, never of a process number or a machine's name: the copy a save
// killed on a machine of another name left (a second computer on a network
// share, or this one renamed) is put back, and the next save is taken.
TEST(InPlaceSave, ASaveCutShortUnderAnotherMachinesNameIsRecovered) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "OLD " + std::string(2000, 'o'));
  ASSERT_EQ(::link(path.c_str(), folder.File("b.DAT").c_str()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname("pc-jefatura", 11) != 0) ::_exit(77);
    LeaveSaveKilledMidWrite(path, "NEW " + std::string(2000, 'n'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no machine name of its own can be had here";
  ASSERT_TRUE(std::filesystem::exists(folder.File(".a.DAT" + kCopyEnding)));
  EXPECT_EQ(ReadOrWhy(path), "OLD " + std::string(2000, 'o'));
  EXPECT_TRUE(WriteFileAtomically(path, "taken")) << FileErrorText(errno);
  EXPECT_EQ(folder.Read("b.DAT"), "taken");
}

namespace {

// The staff's folder: root's, group "prof", with the given access.
void MakeFolder(const std::string& path, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(::chown(path.c_str(), 0, kProfGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Whether what stands at the copy's name is no copy to put back: none, or
// one cleared where it could not be removed, which keeps no bytes of the
// file but its header.
bool NoCopyLeft(const std::string& copy) {
  std::ifstream in(copy, std::ios::binary);
  if (!in) return true;
  std::string header(32, '\0');
  in.read(header.data(), 32);
  return in.gcount() == 32 && header[24] == 3 && std::filesystem::file_size(copy) == 512;  // void
}

}  // namespace

// Teacher B's save of teacher A's data set (written in place: B may not give
// a new file to A) is killed halfway, in a sticky folder, a plain shared one
// and a setgid one. A colleague who may only read it reads the old data set
// whole; one who may write it puts it right; A's and C's later saves stay,
// whoever reads next, and nothing is said to be in use.
TEST(InPlaceSave, ASaveCutShortOnASharedFolderCostsNoColleagueAnything) {
  TempFolder folder;
  if (const std::string why = ShareWithOtherUsers(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  const std::string old = "OLD " + std::string(5000, 'o');
  const std::string fresh = "B'S NEW " + std::string(6000, 'b');
  for (const mode_t mode : {01777u, 0775u, 02775u}) {
    SCOPED_TRACE(mode);
    const std::string shared = folder.File("S" + std::to_string(mode));
    ASSERT_NO_FATAL_FAILURE(MakeFolder(shared, mode));
    const std::string path = shared + "/horario.DAT";
    std::ofstream(path) << old;
    ASSERT_EQ(::chown(path.c_str(), kTeacherA.Uid, kProfGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    ASSERT_TRUE(RunAs(kTeacherB, [&] {
      LeaveSaveKilledMidWrite(path, fresh);
      std::ifstream in(path);
      const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return left != old && left != fresh;
    })) << "the kill left the file half written";
    const auto reads = [&](const OtherUser& user, const std::string& expected) {
      return RunAs(user, [&] { return ReadOrWhy(path) == expected; });
    };
    EXPECT_TRUE(reads(kVisitor, old));
    EXPECT_TRUE(reads(kTeacherC, old));
    EXPECT_TRUE(NoCopyLeft(shared + "/.horario.DAT" + kCopyEnding));
    EXPECT_TRUE(RunAs(kTeacherA, [&] { return WriteFileAtomically(path, "A's"); }));
    for (const OtherUser* user : {&kTeacherA, &kTeacherB, &kTeacherC, &kVisitor}) EXPECT_TRUE(reads(*user, "A's"));
    EXPECT_TRUE(RunAs(kTeacherC, [&] { return WriteFileAtomically(path, "C's"); }));
    for (const OtherUser* user : {&kTeacherB, &kVisitor, &kTeacherA}) EXPECT_TRUE(reads(*user, "C's"));
    // B's save killed as its copy is given the file's group and access:
    // nothing under the copy's name keeps anyone out, and B's own start
    // clears what the save left.
    const std::string week = shared + "/semana.DAT";
    std::ofstream(week) << "A's week";
    ASSERT_EQ(::chown(week.c_str(), kTeacherA.Uid, kProfGroup), 0);
    ASSERT_EQ(::chmod(week.c_str(), 0664), 0);
    ASSERT_TRUE(RunAs(kTeacherB, [&] {
      return RunKilled([&] { (void)WriteFileAtomically(week, fresh); },
                       [](FileStep step) { return step == FileStep::SetAccess; });
    }));
    EXPECT_TRUE(RunAs(kVisitor, [&] { return ReadOrWhy(week) == "A's week"; }));
    EXPECT_TRUE(RunAs(kTeacherC, [&] { return WriteFileAtomically(week, "C's week"); }));
    EXPECT_TRUE(RunAs(kTeacherA, [&] { return ReadOrWhy(week) == "C's week"; }));
    EXPECT_TRUE(RunAs(kTeacherB, [&] { return RemoveLeftoverTemporaries(shared), true; }));
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "horario.DAT" || name == ".horario.DAT" + kCopyEnding || name == "semana.DAT") << name;
    }
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kTeacherA.Uid);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
  }
}

namespace {

// A child process of `user` (or of this one's user where `user` is null)
// running `work`, not waited for.
pid_t StartAs(const OtherUser* user, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (user && (::setgroups(user->Groups.size(), user->Groups.data()) != 0 || ::setgid(user->Gid) != 0 ||
               ::setuid(user->Uid) != 0)) {
    ::_exit(2);
  }
  work();
  ::_exit(0);
}

}  // namespace

// Thirty kills at random moments of teacher B's saves in place of a data set
// as large as a large school's, with a read by teacher C and a save and
// read by teacher A after each: no read is ever anything but a whole data
// set (the one before B's save or B's), and no save of A's is ever lost.
TEST(InPlaceSave, KillsAtRandomMomentsLeaveNoReadMixedAndLoseNoSave) {
  TempFolder folder;
  if (const std::string why = ShareWithOtherUsers(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  const std::string shared = folder.File("S");
  ASSERT_NO_FATAL_FAILURE(MakeFolder(shared, 0775));
  const std::string path = shared + "/escuela.DAT";
  std::mt19937 random(98);
  const auto school = [&](char tag) {
    std::string bytes(2'000'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7 + tag) % 26);
    bytes.replace(0, 1, 1, tag);
    bytes.replace(bytes.size() / 2, 1, 1, tag);
    return bytes;
  };
  std::string current = school('0');
  std::ofstream(path, std::ios::binary) << current;
  ASSERT_EQ(::chown(path.c_str(), kTeacherA.Uid, kProfGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  const std::string bSave = school('B');
  // B's save, written slowly (a slow share) in pieces of 64 KiB so that a
  // kill lands inside the copy or the file as often as between; given
  // `killAtWrite`, B is killed as that piece is about to go, whatever the
  // machine's speed.
  const auto startSave = [&](int killAtWrite = 0) {
    return StartAs(&kTeacherB, [&, killAtWrite] {
      int writes = 0;
      ScopedFileFaults slow([&](FileStep step, std::size_t& count) {
        if (step == FileStep::Write) {
          if (++writes == killAtWrite) ::raise(SIGKILL);
          count = std::min<std::size_t>(count, 64 * 1024);
          std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return 0;
      });
      (void)WriteFileAtomically(path, bSave);
    });
  };
  // The pieces of one save: the copy's old and new bytes, then the file's.
  const int pieces = static_cast<int>(3 * ((bSave.size() + 64 * 1024 - 1) / (64 * 1024)));
  // One save whole, to time the moments of the kills.
  const auto start = std::chrono::steady_clock::now();
  const pid_t first = startSave();
  ASSERT_TRUE(first > 0 && EndedWell(first));
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(RunAs(kTeacherC, [&] { return ReadOrWhy(path) == bSave; }));
  current = bSave;
  int kills = 0, halfWritten = 0;
  for (int round = 0; kills < 30 && round < 200; ++round) {
    SCOPED_TRACE(round);
    // Every other round B dies at a piece of its writing, the others at a
    // moment of the save's time (a flush, a rename, a lock).
    const int killAtWrite = round % 2 ? 1 + static_cast<int>(random() % pieces) : 0;
    const pid_t saver = startSave(killAtWrite);
    ASSERT_GT(saver, 0);
    if (!killAtWrite) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % whole.count()));
      ::kill(saver, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    kills += WIFSIGNALED(status);
    if (!WIFSIGNALED(status)) current = bSave;
    const std::string before = current;
    {
      std::ifstream in(path, std::ios::binary);
      const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      halfWritten += left != before && left != bSave;
    }
    EXPECT_TRUE(RunAs(kTeacherC, [&] {
      const std::string read = ReadOrWhy(path);
      return read == before || read == bSave;
    })) << "C read a whole data set";
    current = school(static_cast<char>('A' + round % 20));
    EXPECT_TRUE(RunAs(kTeacherA, [&] { return WriteFileAtomically(path, current) && ReadOrWhy(path) == current; }))
        << FileErrorText(errno);
    EXPECT_TRUE(RunAs(kTeacherC, [&] { return ReadOrWhy(path) == current; })) << "A's save stays";
  }
  EXPECT_GE(kills, 30);
  EXPECT_GT(halfWritten, 0) << "some kills landed inside the file's write";
  std::cout << kills << " kills, " << halfWritten << " of them inside the file's write\n";
}
