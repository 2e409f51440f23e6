/*
 * Forks a child that runs a writer under a file-fault hook, which can kill it with SIGKILL at a
 * chosen file step, and tells whether the parent saw it die by a signal. The two Leave helpers use
 * this to leave the remains of an interrupted atomic save, and TreeBytes takes a snapshot of a
 * folder to compare before and after a clean-up.
 */
#include "support/killed_writes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

bool RunKilled(const std::function<void()>& work, const std::function<bool(platform::FileStep)>& killHere) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    platform::ScopedFileFaults kill([&](platform::FileStep step, std::size_t&) {
      if (killHere(step)) ::raise(SIGKILL);
      return 0;
    });
    // A work that finishes unkilled leaves by _exit(0), skipping the test process's exit handlers,
    // so the parent sees no signal and returns false.
    work();
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

bool RunWithFaults(const std::function<void()>& work, const platform::FileFaultHook& faults) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    platform::ScopedFileFaults kill([&](platform::FileStep step, std::size_t& count) {
      const int fault = faults(step, count);
      if (fault == kKillHere) ::raise(SIGKILL);
      return fault;
    });
    work();
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

void LeaveSaveKilledMidWrite(const std::string& path, const std::string& bytes) {
  // The file's own bytes are written once its copy is on the disk (the
  // folder flushed): the first write after that is cut short, then the
  // kill.
  bool copied = false, cut = false;
  RunWithFaults([&] { (void)platform::WriteFileAtomically(path, bytes); },
                [&](platform::FileStep step, std::size_t& count) {
                  // Once the short write has happened, the next file step of any kind kills the
                  // child.
                  if (cut) return kKillHere;
                  if (step == platform::FileStep::SyncFolder) copied = true;
                  // The count > 1 test keeps the halved write nonzero, so it is really cut short:
                  // 9 bytes become 4, while a 1-byte write is left alone.
                  if (copied && step == platform::FileStep::Write && count > 1) {
                    count /= 2;
                    cut = true;
                  }
                  return 0;
                });
}

void LeaveKilledSave(const std::string& path) {
  RunKilled([&] { (void)platform::WriteFileAtomically(path, "cut short"); },
            [](platform::FileStep step) { return step == platform::FileStep::Rename; });
}

std::map<std::string, std::string> TreeBytes(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      files[name] = "->";
    } else if (it->is_directory()) {
      files[name + "/"] = "";
    } else if (!platform::ReadWholeFile(it->path().string(), files[name])) {
      files[name] = "(unreadable)";
    }
  }
  return files;
}
