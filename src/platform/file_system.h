// Files and folders as the rest of the system sees them: Windows-style names
// matched without regard to case, whole-file reads, and writes that never
// leave half a file behind.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The per-user data folder in which the working tables, the settings files,
// the INI file and the automatic copy live. Set once at start-up (tests set
// their own temporary folder); empty until then.
const std::string& StartFolder();
void SetStartFolder(std::string folder);

// The usual place of StartFolder for the current user:
// $XDG_DATA_HOME/zedavozi, else ~/.local/share/zedavozi.
std::string DefaultStartFolder();

// Turns a Windows path into ours: backslashes become slashes and a drive
// letter ("C:") is dropped.
std::string MapWindowsPath(std::string_view path);

// Joins a folder and a name with exactly one slash.
std::string JoinPath(std::string_view folder, std::string_view name);

// The path of `name` in `folder`: the existing entry whose name differs only
// in case when there is one (so "asig.dbf" finds "ASIG.DBF" and a new file
// reuses the existing variant), else folder/name as given.
std::string ResolveFileName(std::string_view folder, std::string_view name);

// True for a name that stays in its folder: not empty, not "." or "..",
// without a folder separator ("/" or a backslash). Names taken from settings or
// typed by the user are checked with it before they become paths.
bool IsPlainFileName(std::string_view name);

// ResolveFileName applied to every component of a path.
std::string ResolvePath(std::string_view path);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// Creates the folder and its parents when missing; true when it exists after.
[[nodiscard]] bool EnsureFolder(const std::string& path);

// Reads a whole regular file; false when it cannot be opened or read, or
// does not fit in memory.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes `bytes` to a temporary file in the same folder, flushes it and
// renames it over `path`. On any failure the old file is left as it was and
// the result is false.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The folder in which the converter programs and the scratch copies exchange
// their tables: key "Carpeta" of section "Intercambio" in Zedavozi.ini,
// default StartFolder/KTEMP. Created when missing; empty when it cannot be.
std::string ExchangeFolder();

// The INI file of the program, Zedavozi.ini in StartFolder.
std::string IniFilePath();

}  // namespace platform
