// The application: its start-up order, the folder it keeps its files in,
// and its shut-down.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QApplication;
class QtUserInterface;
class TMainForm;

namespace platform {
class LockFile;
}

// Settles what Qt needs from the environment before the application object
// exists: a private runtime folder when the session has none, and a message
// handler that drops the offscreen platform's note on size hints.
void PrepareEnvironment();

// Names the application, settles StartFolder (creating it on the
// first start) and installs the Qt user interface. False, after a message,
// when StartFolder cannot be created.
[[nodiscard]] bool InitialiseApplication(QApplication& app);

// The Qt user interface installed by InitialiseApplication.
QtUserInterface& ApplicationUI();

// Keeps a second program from working on the same StartFolder: the two
// would write over each other's working tables and settings.
class StartFolderLock {
 public:
  StartFolderLock();
  ~StartFolderLock();
  StartFolderLock(const StartFolderLock&) = delete;
  StartFolderLock& operator=(const StartFolderLock&) = delete;

  // Takes the lock of StartFolder (its file zedavozi.lock); false, after a
  // message, when another running program holds it, or when what stands
  // under the lock's name can be neither taken nor replaced (the message
  // names it and says what to do). Whatever names no running program (a
  // lock left by a program that ended without releasing it, an empty or
  // damaged file, a link, an empty folder) is taken over. Once taken, the
  // temporary files that saves cut short left in StartFolder and its
  // folders are removed.
  [[nodiscard]] bool Acquire();

 private:
  std::unique_ptr<platform::LockFile> lock_;
};

// Copies into StartFolder each of the program's own default files (the
// Spanish language file Castellano.IDI among them) that it does not hold
// yet; a file already there, whatever the case of its name, is kept as the
// user left it. The number of files copied.
int SeedStartFolder();

// The whole run of the program, in the start-up order: the application
// named, StartFolder settled, locked and seeded, the data module, the main
// window (its creation handler, then its constructor body), the window
// shown, the message loop until it closes; then the shut-down in reverse.
// `shown` is called once the main window shows. The exit code.
int RunApplication(QApplication& app, const std::function<void(TMainForm&)>& shown = {});
