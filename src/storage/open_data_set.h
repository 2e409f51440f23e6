// The open data set as the whole program knows it: its file and the parts
// of that file's path, the flags that say whether the user still has to be
// asked to save, and the list of recently used data sets. Plain globals on
// purpose: one user-interface thread reads and writes them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/engine_state.h"
#include "platform/file_system.h"
#include "storage/settings_file.h"

// The open data set's file; empty while none is open. A data set never saved
// is "anonimo.dat" in the last data folder.
extern std::string DataFilePath;

// The four parts of DataFilePath, refreshed by SplitDataFilePath: the drive
// (always empty here), the folder with its trailing "/", the name without
// extension (empty while no data set is open; the save prompts show it) and
// the extension with its dot.
extern std::string DataFileDrive;
extern std::string DataFileFolder;
extern std::string DataFileName;
extern std::string DataFileExtension;

// Set by every edit the user would want to save (the data window's checks,
// the general parameters, the teacher swap); cleared only by a save of the
// data set to its own file. The commands that replace the data set ask to
// save while it is set.
extern bool UnsavedEdits;

// The files another program (another user's copy on a shared folder) may
// write too, as this program last read or wrote them: the data set's file,
// its settings file, a saved state's file. Each is noted with the identity
// of the very bytes this program read or wrote (never of a read of its own
// afterwards, which could take another's write for its own), or as absent
// where it found none, so that a write does not go unasked over what
// another wrote there meanwhile.
void NoteFile(const std::string& path, std::optional<platform::FileIdentity> identity);
// A file this program can say nothing about (it could not read it).
void ForgetFile(const std::string& path);
bool FileNoted(const std::string& path);

// True when `path` is a noted file and the file there now holds other bytes
// than those noted, or stands where none was. A file that has gone is not:
// a write over it loses nothing; nor is one never noted.
bool FileWrittenByAnother(const std::string& path);

// WindowEventsEnabled, cleared while workspaces close or open their tables,
// is in engine/model/engine_state.h.

// Refreshes the four parts from DataFilePath.
void SplitDataFilePath();

// The drive and folder of a path without the trailing "/" (the root stays
// "/"); empty for an empty path.
std::string FolderOfPath(std::string_view path);

// Records `path` as the newest recent file (slot 4; slots 3 to 0 older, slot
// 5 is not part of the list) when its extension is ".DAT" without regard to
// case, it is not already the newest (without regard to case) and its folder
// does not hold "NUBE" in any case (data sets fetched from the cloud). Every
// other entry of the same path and every empty slot goes; a sixth entry
// drops the oldest. Paths keep their case: a case-sensitive file system must
// find them again. True when the path was recorded.
bool RecordRecentFile(std::array<std::string, RecentFileSlots>& slots, std::string_view path);

// The recent files newest first (slots 4 to 0, empty slots left out).
std::vector<std::string> RecentFileList(const std::array<std::string, RecentFileSlots>& slots);
