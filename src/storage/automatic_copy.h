// The automatic copy: every so many minutes of work, the open data set is
// written to a copy of its own in StartFolder, so that a crash or a power
// cut costs at most that much work. The copy is a safety net, not a save:
// the user is still asked to save the data set to its own file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The file of the automatic copy: BackupFileName + ".DAT" in StartFolder. A
// BackupFileName that is not a plain file name (empty, "." or "..", or with
// a folder separator) gives "RESPALDO": a setting never names a file
// elsewhere.
std::string AutomaticCopyPath();

// The file the next automatic copy goes to. The copy never writes over a
// file it did not write itself: it remembers (in the INI file) the bytes it
// wrote last under each of its names (a touch or a copy back leaves the file
// its own), and takes AutomaticCopyPath when
// nothing stands there, or the file there is its own and not the open data
// set's. Otherwise (the user saved or opened a data set under that name, or
// something else stands there) it takes the first of NAME_1.DAT to
// NAME_9.DAT that is free or its own in that way; empty when none is.
std::string AutomaticCopyTarget();

// A data set the user opens is the user's: when `path` is the automatic copy
// written last, no later copy writes over it.
void ReleaseAutomaticCopy(const std::string& path);

// Writes the open data set to AutomaticCopyTarget and remembers it as the
// copy's own. Unlike a save it leaves DataModified, UnsavedEdits,
// DataFilePath, the recent files and the settings files as they are. 1 on
// success; 0 after "Imposible guardar archivo. (path)" and its reason, the previous
// copy left whole, or after a message naming the copy when every name it
// may take holds a file it did not write.
[[nodiscard]] int WriteAutomaticCopy();

// The clock of the automatic copy, ticked about once a second while the
// program runs. Times are seconds from an injectable source; the program's
// own is a clock that never goes back, so that setting the system's clock
// back does not stop the copies.
class AutosaveClock {
 public:
  using SecondsSource = std::function<std::int64_t()>;

  // Both times start at the current second.
  explicit AutosaveClock(SecondsSource now = SteadySeconds);

  enum class TickResult {
    SameSecond,  // already looked at in this second
    NoDataSet,   // nothing loaded: nothing to copy
    NotDue,      // not yet more than AutosaveMinutes x 60 seconds
    Postponed,   // due while a generation window exists: no copy, the interval starts again
    Copied,
    Failed,  // the copy could not be written (after its message); the interval starts again
  };

  // Copies the data set when one is loaded and strictly more than
  // AutosaveMinutes x 60 seconds have passed since the last copy (or since
  // the clock was made), unless a generation window exists.
  TickResult Tick(bool generationWindowOpen);

  // Both times moved back by `seconds`, as if that long had passed since
  // they were taken: the clock's own readings are only ever compared with
  // each other, never with a value of their own.
  void Elapse(std::int64_t seconds);

  // Runs just before a copy is written: the rows being typed in the
  // windows go into the model first.
  std::function<void()> BeforeCopy;

  std::int64_t LastTickSecond;
  std::int64_t LastCopyTime;

  // Seconds of the system's monotonic clock.
  static std::int64_t SteadySeconds();

 private:
  SecondsSource now_;
};
