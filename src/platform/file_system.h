// Files and folders as the rest of the system sees them: Windows-style names
// matched without regard to case, whole-file reads, and writes that never
// leave half a file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// Case-insensitive comparison of two file names (UTF-8): ASCII letters and
// the Latin letters of Windows-1252 fold; anything else must match exactly.
// In a name that is not Windows-1252 text only the ASCII letters fold.
bool SameNameNoCase(std::string_view a, std::string_view b);

// True when the name matches the pattern ("*" any run of characters, "?"
// one character) without regard to case, as SameNameNoCase compares names:
// "*.dat" matches "ESCUELA.DAT" and "ESCUELA.R??" matches "escuela.r01".
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// True for a name that stays in its folder: not empty, not "." or "..",
// without a folder separator ("/" or a backslash). Names taken from settings or
// typed by the user are checked with it before they become paths.
bool IsPlainFileName(std::string_view name);

// ResolveFileName applied to every component of a path.
std::string ResolvePath(std::string_view path);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// True when something stands at the path, whatever it is: a file, a folder,
// a pipe, a link (one that leads nowhere too). A reader that finds the name
// taken by anything but a regular file refuses it, naming it, rather than
// taking it for a missing table.
bool NameTaken(const std::string& path);
// Why what stands at the path is no file to read, as a message shows it
// after its own words (UTF-8): a folder, a link that leads nowhere, or
// another kind of thing (a pipe, a device). Empty for a regular file or a
// name not taken.
std::string NotAFileText(const std::string& path);

// Creates the folder and its parents when missing; true when it exists after.
[[nodiscard]] bool EnsureFolder(const std::string& path);

// Takes every access of the group and of others away from a file that holds
// passwords. True when only its owner can reach it afterwards (a missing
// file included).
bool KeepToOwner(const std::string& path);

// A regular file opened for reading in parts, so that a reader can judge a
// file by its size and its first bytes before it reads (and holds) the rest.
// Anything but a regular file (a folder, a pipe, a device) is not opened.
// A file saved in place is read whole, never half saved: a save under way
// is waited for a few seconds (then it is not opened, errno
// SaveUnderWayError); one cut short is recovered first, or, by a reader who
// may not write the file, read as it was before that save from the copy
// the save kept (CutShortSaveError where the copy cannot be read,
// DamagedCopyError where it is damaged and the file may be half saved).
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Opened() const { return fd_ >= 0; }
  // The size the file had when it was opened.
  std::uint64_t Size() const { return size_; }

  // Appends up to `count` further bytes to `bytes` (fewer at the end of the
  // file). False on a read error, or when they do not fit in memory.
  [[nodiscard]] bool Read(std::uint64_t count, std::string& bytes);

 private:
  int fd_ = -1;
  int lockFd_ = -1;  // the file, kept locked while its old bytes are read from its copy
  std::uint64_t base_ = 0;  // where the bytes read start in fd_
  std::uint64_t size_ = 0;
};

// What a reader that judges a file by its start allows: the most bytes the
// whole file may hold, and of them the bytes it reads (the file's start; the
// rest, when Used is below Largest, is never read).
struct FileLimits {
  std::uint64_t Largest = 0;
  std::uint64_t Used = 0;
};
using FileJudge = std::function<std::optional<FileLimits>(std::string_view start)>;

enum class JudgedRead {
  Read,        // `bytes` hold the file, or the part of it the judge uses
  CannotRead,  // not a regular file, or it cannot be read
  Refused,     // the judge refused the file's start
  TooLarge,    // larger than the judge allows (or it grew so meanwhile)
};

// Reads the first `startSize` bytes of the file (fewer when it is shorter)
// and asks the judge how large the file may be: a refused start or a file
// larger than allowed ends the read before the rest of it is read, so that
// a huge or foreign file is neither read nor held. `bytes` change only on
// Read.
[[nodiscard]] JudgedRead ReadJudgedFile(const std::string& path, std::uint64_t startSize, const FileJudge& judge,
                                        std::string& bytes);

// Reads a whole regular file; false when it cannot be opened or read, or
// does not fit in memory.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes);

struct FileIdentity;

// ReadWholeFile of at most the first `limit` bytes of the file. With
// `identity`, the rest of the same open file is read on into it (not held),
// so that it is the identity of the very bytes read.
[[nodiscard]] bool ReadFileStart(const std::string& path, std::uint64_t limit, std::string& bytes,
                                 FileIdentity* identity = nullptr);

// ReadWholeFile for a file that need not exist: nothing at the path reads as
// an empty file. False only when something is there that cannot be read, so
// that a writer never mistakes an unreadable file for an empty one.
[[nodiscard]] bool ReadFileIfPresent(const std::string& path, std::string& bytes);

// What tells one content of a file from another, so that a program that
// read or wrote a file can tell whether another has written other bytes
// there since: their count and a digest of them (FNV-1a, 64 bits). The
// file's time is no part of it: a tool that only touches or copies the file
// back changes nothing in it.
struct FileIdentity {
  std::uint64_t Size = 0;
  std::uint64_t Digest = 14695981039346656037ull;
  // Takes further bytes of the file in.
  void Add(std::string_view bytes);
  bool operator==(const FileIdentity&) const = default;
};

// The identity of these bytes as a whole file.
FileIdentity IdentityOf(std::string_view bytes);

// The identity of the regular file at `path`, read whole; none when there
// is none or it cannot be read.
std::optional<FileIdentity> ReadFileIdentity(const std::string& path);

// Writes `bytes` to a temporary file in the same folder, flushes it and
// renames it over `path`, then flushes the folder. A symbolic link at `path`
// stays: the file it points to is the one replaced. Only a regular file is
// replaced: anything else there (a device, a pipe, a folder) refuses the
// save before anything is written (NotRegularFileError), and so does a file
// that may not be written (WriteOverRefusal). The file keeps its owner, its
// group, its access and its other names: where the new file cannot be given
// its owner or group (a user may not give a file away), or the file has
// other names (hard links), the file itself is written over instead, after a
// whole copy of its old bytes and of the new ones has been made beside it
// (in_place_save.h says how, and how a save cut short is recovered). A folder
// in which nothing may be made refuses the save (FolderNotWritableError).
//
// The temporary file is named as kTemporaryMark says (NAME cut to keep the
// whole within the system's limit of a name), with a mark beside it that
// names the file it is for and the process that writes it
// (OwnProcessText). What an earlier save of the same file cut short left is
// cleared first (the marked ones whose process is gone, never a live copy's
// nor a user's file of such a name), and a copy of an in-place save cut
// short is recovered; a save of the file in place under way is waited for
// a few seconds, then the save fails (SaveUnderWayError). A write
// interrupted by a signal is resumed. On any failure the old file is left
// as it was, nothing made remains, the result is false and errno says why;
// a save whose file is in place reports success even where the folder
// cannot be flushed after it.
//
// From its first byte the new file is readable by no one the old one was
// not readable by; with OwnerOnly (a file that holds passwords) by its owner
// alone, and so it stays. A new file has the usual access of the user's
// files, or, with `newLike` (a data set's settings file beside its data
// set), the group and access of that file where the user may give it that
// group.
enum class FileAccess { AsBefore, OwnerOnly };
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       FileAccess access = FileAccess::AsBefore, const std::string& newLike = {});

// WriteFileAtomically of the bytes `next` gives block after block, so that
// a file of any size is written without being held whole: each call points
// `block` at the next bytes, valid until the next call (an empty block ends
// the file). A false from `next` fails the save as a failed write does,
// with its errno.
using BlockSource = std::function<bool(std::string_view& block)>;
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const BlockSource& next,
                                       FileAccess access = FileAccess::AsBefore, const std::string& newLike = {});

// The temporary file of a save is "." + NAME + kTemporaryMark + up to ten
// digits, beside NAME; a staging folder is named so too, and the copy an
// in-place save keeps of the old bytes, with the digit 0. The name alone
// proves nothing: a user may give it to anything; its mark beside it,
// named so + ".marca", says what it is (the copy's own header, for the
// copy).
inline constexpr std::string_view kTemporaryMark = ".zedavozi-tmp";

// The folder of StartFolder into which "Exportar" copies the working tables.
inline constexpr std::string_view kExportFolderName = "Export";

// The folder of StartFolder in which the cloud's copies live, and in which
// what is fetched from the cloud or bound for it waits to be put in place.
inline constexpr std::string_view kCloudFolderName = "nube";

// The ending of a file fetched from the network, or bound for it, while it
// waits in the cloud's folder to be put in place of the file it replaces:
// the program's own, as kTemporaryMark.
inline constexpr std::string_view kDownloadSuffix = ".zedavozi-download";

// Removes what the program's own writers left when they were cut short (a
// killed process, a power cut), and nothing else whatever its name: the
// temporary files of saves whose mark says the program wrote them and its
// process is gone (with the marks of them; an in-place save's copy of the
// old bytes goes back into its file), in `folder` and the folders within it (at most eight
// levels deep, without following links) and in the exchange folder its INI
// file names; the staging folders of the exports in the Export folder and
// the exchange folder, finished as FinishStagedFiles does; and the files
// named as a waiting download (NAME + kDownloadSuffix) in the cloud's folder
// of `folder`, where they wait, and in a folder of its own there of a copy
// named as it is (NAME, NAME.cfg and NAME.zip waiting). The downloads only for a
// folder that no other program saves into meanwhile, as the program's own
// start folder, which its lock keeps to one program.
void RemoveLeftoverTemporaries(const std::string& folder);

// Why the existing file `path` may not be written over (its errno): the
// disk's own refusal first (EROFS on a read-only disk), then a file marked
// read-only (EACCES) even for a user whose rights would pass it. 0 when it
// may, or when there is no such file.
int WriteOverRefusal(const std::string& path);

// The errno of a save refused because its target is not a regular file
// (beyond the system's own numbers).
inline constexpr int NotRegularFileError = 100000;
// The errno of a save refused because nothing may be made in the folder of
// its file (SavingFolder), however writable the file itself.
inline constexpr int FolderNotWritableError = 100001;
// The errno of a read or save that found the file being saved in place by
// another program for longer than it waits.
inline constexpr int SaveUnderWayError = 100002;
// The errno of a read or save that found a save of the file in place cut
// short, which this user may not put right (only those who may write the
// file can) and whose old bytes it cannot read either.
inline constexpr int CutShortSaveError = 100003;
// The errno of a read or save that found a save of the file in place cut
// short whose copy does not hold the bytes its header names (damaged on the
// disk): the copy is not put back, and the file may be half saved.
inline constexpr int DamagedCopyError = 100004;

// The folder in which a save of `path` writes: that of the file a symbolic
// link at `path` leads to.
std::string SavingFolder(const std::string& path);

// Why a file operation failed, from its errno, as a message shows it after
// its own words: the system's reason in the user's language (UTF-8).
std::string FileErrorText(int error);

// True when both paths, after their symbolic links, name one existing file.
bool SameFile(const std::string& a, const std::string& b);

// Makes a write beyond the file-size limit fail (EFBIG) like any other
// failed write instead of ending the process. Every program calls it first.
void IgnoreFileSizeSignal();

// The folder in which the converter programs and the scratch copies exchange
// their tables: key "Carpeta" of section "Intercambio" in Zedavozi.ini,
// default StartFolder/KTEMP. Created when missing; empty when it cannot be.
std::string ExchangeFolder();

// The INI file of the program, Zedavozi.ini in StartFolder.
std::string IniFilePath();

// --- Fault injection, for the tests -------------------------------------------

// The system calls of the reads and saves above.
enum class FileStep {
  OpenForReading,
  Read,
  CreateTemporary,
  OpenForWriting,  // the file itself, saved in place
  Write,
  Sync,
  Rename,
  SyncFolder,
  CheckWritable,  // the test of WriteOverRefusal
  SetAccess,      // the group and access of a copy a save in place keeps
};

// Called before each step: 0 lets it run; an errno value makes it fail with
// that error as the system would have. For Read and Write, `count` is what the
// call asks for, and a hook that lowers it makes the call a short one.
using FileFaultHook = std::function<int(FileStep step, std::size_t& count)>;

// Installs a hook for the life of the object, then puts the previous one back.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(FileFaultHook hook);
  ~ScopedFileFaults();
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;

 private:
  FileFaultHook previous_;
};

}  // namespace platform
