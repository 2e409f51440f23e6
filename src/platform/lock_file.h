// A lock file that one running program holds for as long as it runs, so
// that a second one started on the same folder can tell and step back. The
// program holds the system's exclusive lock on the open file, which the
// system lets go however the program ends (a crash, a kill, a power cut), so
// a lock is held exactly while its program runs: whatever else stands under
// its name (an empty or damaged file, a folder, a link, a file of another
// owner) names no running program and is replaced.
#pragma once

#include <string>

namespace platform {

class LockFile {
 public:
  explicit LockFile(std::string path);
  // Lets the lock go and removes the file.
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  enum class Outcome {
    Taken,      // this program holds the lock now
    Held,       // a running program holds it
    Unusable,   // it can be neither taken nor replaced: Error() says why
  };

  // Takes the lock: creates the file, or replaces what stands there when no
  // running program holds it. The file then names this program (its process
  // number, its name and the host, a line each).
  Outcome Take(const std::string& programName);

  // The errno of the step that made the lock unusable.
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace platform
