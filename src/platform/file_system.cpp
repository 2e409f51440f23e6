#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_steps.h"
#include "platform/in_place_save.h"
#include "platform/ini_file.h"
#include "platform/owner_mark.h"
#include "platform/staged_files.h"

namespace fs = std::filesystem;

namespace platform {

namespace detail {

FileFaultHook& Hook() {
  static FileFaultHook hook;
  return hook;
}

const FileFaultHook& FaultHook() { return Hook(); }

bool SyncFile(int fd, FileStep step) {
  return SystemCall(step, 0, [&](std::size_t) { return ::fsync(fd); }) == 0;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  // A file system that cannot flush a folder (EINVAL) leaves it as durable
  // as the system makes it; an error of the flush itself is a failure.
  const bool synced = SyncFile(fd, FileStep::SyncFolder) || errno == EINVAL;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

}  // namespace detail

namespace {

using detail::SyncFile;
using detail::SyncFolder;
using detail::SystemCall;


std::string& StartFolderStorage() {
  static std::string folder;
  return folder;
}

// The file a path stands for: symbolic links followed to their end. False
// for a loop of links.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return true;
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) {
      errno = ec.value();
      return false;
    }
    target = link.is_absolute() ? link.string() : (fs::path(target).parent_path() / link).string();
  }
  errno = ELOOP;
  return false;
}

// The digits that end the name of a save's temporary file, at most.
constexpr std::size_t kTemporaryDigits = 10;

// The mark of what the program's writers leave on disk while they work (a
// save's temporary file, the copy an in-place save keeps of the old bytes,
// a staging folder): a small file beside it, named as it is with this
// ending, that names the file it stands for and the process that writes
// it. A name alone cannot tell what a save cut short left from a user's
// file, or from a live copy's save under way; a file beside it, unlike an
// extended attribute, is kept by every file system (FAT sticks, network
// shares).
constexpr std::string_view kMarkEnding = ".marca";
constexpr std::size_t kLargestMark = 4096;

// The digits of the copy an in-place save keeps of the old bytes: one name
// a file, so that a reader finds it at once. A temporary file's digits
// never read so.
constexpr std::string_view kOldCopyDigits = "0";

// The start of the temporary names of a save of `name` in `folder`: the
// name is cut (at a character boundary) so that the whole temporary name,
// and its mark's, stay within the folder's limit of a name, however long the
// file's own.
std::string TemporaryPrefix(const fs::path& folder, const std::string& name) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t most = limit > 0 ? std::size_t(limit) : std::size_t(NAME_MAX);
  const std::size_t marks = 1 + kTemporaryMark.size() + kTemporaryDigits + kMarkEnding.size();
  std::size_t kept = std::min(name.size(), most > marks ? most - marks : 1);
  while (kept > 1 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  return "." + name.substr(0, kept) + std::string(kTemporaryMark);
}

// Whether `entry` is `prefix` followed by digits only.
bool DigitsAfter(std::string_view entry, std::string_view prefix) {
  return entry.size() > prefix.size() && entry.starts_with(prefix) &&
         entry.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

// "." + NAME + the mark + digits, for any NAME of at least one character:
// the name the program's own writers give.
bool IsTemporaryName(std::string_view entry) {
  const std::size_t mark = entry.rfind(kTemporaryMark);
  return entry.starts_with('.') && mark != std::string_view::npos && mark >= 2 &&
         entry.size() - mark - kTemporaryMark.size() <= kTemporaryDigits &&
         DigitsAfter(entry, entry.substr(0, mark + kTemporaryMark.size()));
}

bool IsOldCopyName(std::string_view entry) {
  return IsTemporaryName(entry) && entry.ends_with(std::string(kTemporaryMark) + std::string(kOldCopyDigits));
}

std::string MarkPath(const fs::path& file) { return file.string() + std::string(kMarkEnding); }

// The file a mark stands for: its path without the mark's ending, when it
// bears a temporary file's name.
std::optional<fs::path> MarkedBy(const fs::path& mark) {
  const std::string name = mark.filename().string();
  if (!name.ends_with(kMarkEnding)) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - kMarkEnding.size());
  if (!IsTemporaryName(stem)) return std::nullopt;
  return mark.parent_path() / stem;
}

// Writes all of `bytes` to `fd`, again where a signal cuts a write short.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Marks `file`, before it is made, as the program's own, to become (or to
// have been) the file `target` of its folder: a kill never leaves it
// unmarked. The mark is readable by whoever may read the file it marks, so
// that another user's copy of the program that finds it abandoned in a
// shared folder can clear it.
bool WriteMark(const fs::path& file, std::string_view target, mode_t mode) {
  const std::string mark = OwnProcessText() + "\n" + std::string(target);
  const std::string path = MarkPath(file);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode & 0666) | S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, mark);
  const int error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    errno = error;
  }
  return written;
}

void RemoveMark(const fs::path& file) { ::unlink(MarkPath(file).c_str()); }

// The text of a regular file of at most `limit` bytes, read without
// following a link; none for anything else.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status;
  std::string text(limit + 1, '\0');
  ssize_t n = -1;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    do {
      n = ::read(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
  }
  ::close(fd);
  if (n < 0 || std::size_t(n) > limit) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// The name of the file that the temporary file at `file` was to become (or,
// for an old copy, was copied from), when the program wrote it and nothing
// writes it any more: its mark names that file, its name is that file's
// temporary name, and the process that wrote it is gone. None for anything
// else. It asks the mark alone: the file itself need not be there.
std::optional<std::string> AbandonedTemporaryOf(const fs::path& file) {
  const std::optional<std::string> mark = ReadSmallFile(MarkPath(file), kLargestMark);
  if (!mark) return std::nullopt;
  const std::size_t end = mark->find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string target = mark->substr(end + 1);
  if (!IsPlainFileName(target) ||
      !DigitsAfter(file.filename().string(), TemporaryPrefix(file.parent_path(), target)) ||
      !ProcessGone(std::string_view(*mark).substr(0, end))) {
    return std::nullopt;
  }
  return target;
}

// Clears a temporary file of the program's, or the mark of one that is not
// there any more, once nothing writes it. The copy of an in-place save cut
// short is recovered as its header says (in_place_save.h).
void ClearIfAbandoned(const fs::path& file) {
  const std::string name = file.filename().string();
  if (IsOldCopyName(name)) {
    const std::optional<std::string> target = in_place::CopyTarget(file.string());
    if (target && IsPlainFileName(*target) && DigitsAfter(name, TemporaryPrefix(file.parent_path(), *target))) {
      in_place::RecoverLeftover((file.parent_path() / *target).string(), file.string());
      return;
    }
  }
  const std::optional<std::string> target = AbandonedTemporaryOf(file);
  if (!target) return;
  struct stat status;
  const bool present = ::lstat(file.c_str(), &status) == 0;
  if (present && !S_ISREG(status.st_mode)) return;
  // A copy without the header of one is nobody's to judge: it stays.
  if (present && IsOldCopyName(name)) return;
  if (present) ::unlink(file.c_str());
  RemoveMark(file);
}

// Clears what the program's own writers left in `folder` and `inScope`
// takes in (a temporary file of one file, of a staging folder's files):
// each temporary file, or mark without its file, that nothing writes any
// more. Other regular files that `plainLeftover` takes go as they are.
template <typename InScope>
void ClearTemporaries(const fs::path& folder, const InScope& inScope,
                      const std::function<bool(const fs::path&)>& plainLeftover = {}) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (fs::is_regular_file(it->symlink_status(ignored))) files.push_back(it->path());
  }
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    if (IsTemporaryName(name)) {
      if (inScope(file)) ClearIfAbandoned(file);
    } else if (const std::optional<fs::path> marked = MarkedBy(file)) {
      std::error_code ignored;
      if (!fs::exists(fs::symlink_status(*marked, ignored)) && inScope(*marked)) ClearIfAbandoned(*marked);
    } else if (plainLeftover && plainLeftover(file)) {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  }
}

// Removes what earlier saves of `name` left in the folder when they were cut
// short (a killed process, a power cut): they are never renamed into place
// any more, and the old bytes a cut in-place save kept go back into the
// file. A live copy's save of the same file is left to finish.
void ClearCutShortSaves(const fs::path& folder, const std::string& prefix) {
  ClearTemporaries(folder, [&](const fs::path& file) { return DigitsAfter(file.filename().string(), prefix); });
}

// The copy an in-place save of `target` (links followed) keeps of its old
// bytes.
std::string OldCopyPath(const std::string& target) {
  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return (folder / (TemporaryPrefix(folder, path.filename().string()) + std::string(kOldCopyDigits))).string();
}

// The record a staging folder keeps of itself, the first file made in it:
// the folder, the process that stages, how far the staging has come, the
// folders finished with it, and the names of the files it holds. A
// clean-up acts on a staging folder only through its record, and on no file
// it does not list.
constexpr const char* kStagingRecord = "zedavozi-contenido";
constexpr std::string_view kStagingHeading = "zedavozi-contenido 1";

}  // namespace

namespace detail {

int CreateMarkedTemporary(const std::string& folder, const std::string& prefix, const std::string& target,
                          mode_t mode, std::string& made) {
  std::random_device seed;
  static_assert(sizeof(std::random_device::result_type) <= 4, "ten digits at most");
  const fs::path temp = fs::path(folder) / (prefix + std::to_string(1 + seed() % 4294967295u));
  if (!WriteMark(temp, target, mode)) return -1;
  const int fd = SystemCall(FileStep::CreateTemporary, 0, [&](std::size_t) {
    return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  });
  if (fd < 0) {
    const int error = errno;
    RemoveMark(temp);
    errno = error;
    return -1;
  }
  made = temp.string();
  return fd;
}

void RemoveMarkedTemporary(const std::string& file, bool withFile) {
  const int error = errno;
  if (withFile) ::unlink(file.c_str());
  RemoveMark(file);
  errno = error;
}

}  // namespace detail

enum class StagingState {
  Preparing,  // its files being written; abandoned, they go
  Ready,      // marked: its files go into place once the first folder of its commit is marked complete
  Complete,   // marked complete: its files go into place, and those of the folders marked Ready with it
};

struct StagingRecord {
  std::string Folder;
  std::string Process;
  StagingState State = StagingState::Preparing;
  // Complete: the other folders of the commit; Ready: its first folder.
  std::vector<std::string> Together;
  std::vector<std::string> Files;
};

namespace {

constexpr const char* kStateWords[] = {"preparando", "listo", "completo"};

// A value on a line of its own: the bytes that would end or break the line,
// and "%", written as %XX.
std::string EscapedValue(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c != '%' && byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    out += '%';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

std::optional<std::string> UnescapedValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string EncodeRecord(const StagingRecord& record) {
  std::string text = std::string(kStagingHeading) + "\n";
  text += "carpeta " + EscapedValue(record.Folder) + "\n";
  text += "proceso " + EscapedValue(record.Process) + "\n";
  text += std::string("estado ") + kStateWords[static_cast<int>(record.State)] + "\n";
  for (const std::string& folder : record.Together) text += "con " + EscapedValue(folder) + "\n";
  for (const std::string& name : record.Files) text += "archivo " + EscapedValue(name) + "\n";
  return text;
}

bool WriteRecord(const StagingRecord& record) {
  return WriteFileAtomically(JoinPath(record.Folder, kStagingRecord), EncodeRecord(record));
}

// The record of the staging folder `staging`; none unless the folder bears
// a staging folder's name and holds a record of the program's that names
// this very folder and lists only plain names.
std::optional<StagingRecord> ReadRecord(const fs::path& staging) {
  std::error_code ec;
  const fs::path path = staging / kStagingRecord;
  std::string text;
  if (!IsTemporaryName(staging.filename().string()) || !fs::is_regular_file(fs::symlink_status(path, ec)) ||
      !ReadFileStart(path.string(), 1 << 20, text) || !text.starts_with(std::string(kStagingHeading) + "\n")) {
    return std::nullopt;
  }
  StagingRecord record;
  bool stated = false;
  std::size_t at = kStagingHeading.size() + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;  // cut short
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    const std::size_t space = line.find(' ');
    const std::optional<std::string> value =
        space == std::string_view::npos ? std::nullopt : UnescapedValue(line.substr(space + 1));
    if (!value) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    if (key == "carpeta") {
      record.Folder = *value;
    } else if (key == "proceso") {
      record.Process = *value;
    } else if (key == "estado") {
      const auto word = std::find(std::begin(kStateWords), std::end(kStateWords), *value);
      if (word == std::end(kStateWords)) return std::nullopt;
      record.State = static_cast<StagingState>(word - std::begin(kStateWords));
      stated = true;
    } else if (key == "con") {
      record.Together.push_back(*value);
    } else if (key == "archivo" && IsPlainFileName(*value) && *value != kStagingRecord) {
      record.Files.push_back(*value);
    } else {
      return std::nullopt;
    }
  }
  if (!stated || record.Process.empty() || !SameFile(record.Folder, staging.string())) return std::nullopt;
  return record;
}

// Moves the listed files still staged over their namesakes in the folder
// above; false, errno saying why, at the first that cannot go.
bool MoveStagedFiles(const fs::path& staging, const std::vector<std::string>& files) {
  const std::string folder = staging.parent_path().string();
  for (const std::string& name : files) {
    const fs::path file = staging / name;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) continue;  // moved already, or never written
    const std::string target = ResolveFileName(folder, name);
    if (SystemCall(FileStep::Rename, 0, [&](std::size_t) { return std::rename(file.c_str(), target.c_str()); }) != 0) {
      return false;
    }
  }
  return SyncFolder(folder);
}

// Removes a staging folder: the files its record lists, what a write of one
// of them (or of the record) cut short left, the record, then the folder,
// which stays while anything else is in it.
void RemoveStaging(const fs::path& staging, const StagingRecord& record) {
  std::error_code ec;
  for (const std::string& name : record.Files) {
    if (fs::is_regular_file(fs::symlink_status(staging / name, ec))) fs::remove(staging / name, ec);
  }
  ClearTemporaries(staging, [&](const fs::path& file) {
    const std::optional<std::string> target = AbandonedTemporaryOf(file);
    return target && (*target == kStagingRecord ||
                      std::find(record.Files.begin(), record.Files.end(), *target) != record.Files.end());
  });
  fs::remove(staging / kStagingRecord, ec);
  if (fs::remove(staging, ec)) RemoveMark(staging);
}

// The staging folders of this process's StagedFiles still at work.
std::mutex& LiveStagingLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::string>& LiveStagings() {
  static std::vector<std::string> folders;
  return folders;
}

void SetStagingLive(const std::string& staging, bool live) {
  const std::lock_guard<std::mutex> hold(LiveStagingLock());
  std::vector<std::string>& folders = LiveStagings();
  if (live) {
    folders.push_back(staging);
  } else {
    folders.erase(std::remove(folders.begin(), folders.end(), staging), folders.end());
  }
}

// Whether nothing stages in the folder any more: its process is gone, or it
// is this one and the staging that made it is over (a commit whose moves
// failed).
bool StagingAbandoned(const fs::path& staging, const StagingRecord& record) {
  if (ProcessGone(record.Process)) return true;
  if (record.Process != OwnProcessText()) return false;
  const std::lock_guard<std::mutex> hold(LiveStagingLock());
  return std::none_of(LiveStagings().begin(), LiveStagings().end(),
                      [&](const std::string& live) { return SameFile(live, staging.string()); });
}

// Whether the folder that holds a staging folder is there: only then does
// a staging folder that is not there tell anything.
bool HolderReachable(const fs::path& staging) { return FolderExists(staging.parent_path().string()); }

// Finishes a staging folder marked complete: its files, then those of each
// folder marked with it, go into place, and the staging folders go. Stops,
// to be finished later, at a move that fails or a folder out of reach.
bool FinishComplete(const fs::path& staging, const StagingRecord& record) {
  if (!MoveStagedFiles(staging, record.Files)) return false;
  for (const std::string& other : record.Together) {
    if (!HolderReachable(other)) {
      errno = ENOENT;
      return false;
    }
    const std::optional<StagingRecord> ready = ReadRecord(other);
    // One that is gone, or no longer holds its record, went in already; one
    // that another process made, or that waits for another folder, is not
    // this commit's.
    if (!ready || ready->State != StagingState::Ready || ready->Process != record.Process ||
        ready->Together.size() != 1 || !SameFile(ready->Together.front(), staging.string())) {
      continue;
    }
    if (!MoveStagedFiles(other, ready->Files)) return false;
    RemoveStaging(other, *ready);
  }
  RemoveStaging(staging, record);
  return true;
}

// Finishes a staging folder its process left (a kill, a power cut): marked
// complete, its files go into place with those of the folders marked with
// it; marked to go in with a first folder, it goes in when that one was
// marked complete, else it goes; never marked, it goes. A live process's
// staging folder, and one without the program's record, stay untouched.
void FinishLeftoverStaging(const fs::path& staging) {
  const std::optional<StagingRecord> record = ReadRecord(staging);
  if (!record) {
    // Made, and marked as a temporary file is, but killed before its
    // record was in place: nothing was staged in it yet.
    if (AbandonedTemporaryOf(staging)) RemoveStaging(staging, StagingRecord{});
    return;
  }
  if (!StagingAbandoned(staging, *record)) return;
  switch (record->State) {
    case StagingState::Preparing:
      RemoveStaging(staging, *record);
      return;
    case StagingState::Complete:
      FinishComplete(staging, *record);
      return;
    case StagingState::Ready: {
      if (record->Together.size() != 1 || !HolderReachable(record->Together.front())) return;
      const fs::path first(record->Together.front());
      const std::optional<StagingRecord> commit = ReadRecord(first);
      if (!commit || commit->Process != record->Process || commit->State != StagingState::Complete) {
        RemoveStaging(staging, *record);  // the commit never came: neither folder took its files
        return;
      }
      for (const std::string& other : commit->Together) {
        if (SameFile(other, staging.string())) FinishComplete(first, *commit);
      }
      return;
    }
  }
}

}  // namespace

StagedFiles::StagedFiles(std::string folder) : folder_(std::move(folder)) {
  FinishStagedFiles(folder_);
  const fs::path base(folder_);
  std::string name = base.filename().empty() ? base.parent_path().filename().string() : base.filename().string();
  if (name.empty()) name = "staging";
  const std::string prefix = TemporaryPrefix(base, name);
  std::random_device seed;
  const std::string staging = (base / (prefix + std::to_string(1 + seed() % 4294967295u))).string();
  // Marked first, for a kill before its record is written.
  if (!WriteMark(staging, name, 0644)) return;
  if (SystemCall(FileStep::CreateTemporary, 0, [&](std::size_t) { return ::mkdir(staging.c_str(), 0755); }) != 0) {
    const int error = errno;
    RemoveMark(staging);
    errno = error;
    return;
  }
  staging_ = staging;
  SetStagingLive(staging_, true);
  if (!WriteRecord(Record(StagingState::Preparing, {}))) {
    const int error = errno;
    std::error_code ignored;
    if (fs::remove(staging, ignored)) RemoveMark(staging);
    SetStagingLive(staging_, false);
    staging_.clear();
    errno = error;
  }
}

StagedFiles::~StagedFiles() {
  const int error = errno;
  if (Ready()) {
    RemoveStaging(staging_, Record(StagingState::Preparing, {}));
    SetStagingLive(staging_, false);
  }
  errno = error;
}

StagingRecord StagedFiles::Record(StagingState state, std::vector<std::string> together) const {
  return StagingRecord{staging_, OwnProcessText(), state, std::move(together), files_};
}

std::string StagedFiles::File(std::string_view name) {
  if (!Ready() || !IsPlainFileName(name) || name == kStagingRecord) {
    errno = EINVAL;
    return {};
  }
  if (std::find(files_.begin(), files_.end(), name) == files_.end()) {
    files_.emplace_back(name);
    if (!WriteRecord(Record(StagingState::Preparing, {}))) {
      const int error = errno;
      files_.pop_back();
      errno = error;
      return {};
    }
  }
  return JoinPath(staging_, name);
}

bool StagedFiles::Durable() const {
  for (const std::string& name : files_) {
    const std::string file = JoinPath(staging_, name);
    struct stat status;
    if (::lstat(file.c_str(), &status) != 0) continue;  // listed, never written
    // A namesake that is a folder, a link or a device is never replaced.
    const std::string target = ResolveFileName(folder_, name);
    struct stat namesake;
    const bool replaces = ::lstat(target.c_str(), &namesake) == 0;
    if (replaces && !S_ISREG(namesake.st_mode)) {
      errno = NotRegularFileError;
      return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // The new file stands for its namesake as its owners had it: their
    // owner where the user may give a file away, else their group where the
    // user belongs to it, and their access.
    if (fd >= 0 && replaces &&
        ::fchown(fd, namesake.st_uid, namesake.st_gid) != 0 && ::fchown(fd, uid_t(-1), namesake.st_gid) != 0) {
      (void)::fchmod(fd, namesake.st_mode & 0777 & ~mode_t(S_IRWXG));
    } else if (fd >= 0 && replaces) {
      (void)::fchmod(fd, namesake.st_mode & 0777);
    }
    const bool synced = fd >= 0 && SyncFile(fd, FileStep::Sync);
    const int error = errno;
    if (fd >= 0) ::close(fd);
    errno = error;
    if (!synced) return false;
  }
  return true;
}

bool StagedFiles::Commit() { return CommitTogether({this}); }

bool CommitTogether(std::initializer_list<StagedFiles*> staged) {
  for (const StagedFiles* each : staged) {
    if (!each->Ready() || !each->Durable()) return false;
  }
  if (staged.size() == 0) return true;
  // The others marked first, each to go in with the first; the first's mark
  // completes them all at once, wherever their folders are.
  StagedFiles& first = **staged.begin();
  std::vector<std::string> others;
  for (auto each = staged.begin() + 1; each != staged.end(); ++each) {
    if (!WriteRecord((*each)->Record(StagingState::Ready, {first.staging_}))) return false;
    others.push_back((*each)->staging_);
  }
  const StagingRecord complete = first.Record(StagingState::Complete, others);
  if (!WriteRecord(complete)) return false;
  // From here on the new files are the folders', even when a kill cuts the
  // moves short or a move fails: the staging folders wait for the next
  // finish.
  for (StagedFiles* each : staged) {
    SetStagingLive(each->staging_, false);
    each->staging_.clear();
  }
  return FinishComplete(complete.Folder, complete);
}

void FinishStagedFiles(const std::string& folder) {
  std::vector<fs::path> staged;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (fs::is_directory(it->symlink_status(ignored)) && IsTemporaryName(it->path().filename().string())) {
      staged.push_back(it->path());
    }
  }
  for (const fs::path& staging : staged) FinishLeftoverStaging(staging);
  // The marks of staging folders a kill left before they were made.
  ClearTemporaries(folder, [](const fs::path&) { return true; });
}

namespace {

// Two names (or a pattern and a name) folded alike, one unit a character:
// Windows-1252 letters lower-cased when both are Windows-1252 text; else
// their bytes, of which only the ASCII letters fold (a name that is not
// UTF-8 still finds its ASCII letters in either case).
void FoldNames(std::string_view a, std::string_view b, std::string& foldedA, std::string& foldedB) {
  if (Utf8ToCp1252(a, foldedA) && Utf8ToCp1252(b, foldedB)) {
    foldedA = ToLowerCp1252(foldedA);
    foldedB = ToLowerCp1252(foldedB);
    return;
  }
  foldedA.assign(a);
  foldedB.assign(b);
  for (std::string* text : {&foldedA, &foldedB}) {
    for (char& c : *text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
}

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
  std::string foldedA, foldedB;
  FoldNames(a, b, foldedA, foldedB);
  return foldedA == foldedB;
}

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  std::string p, n;
  FoldNames(pattern, name, p, n);
  // Greedy with one step back to the last star: enough for "*" and "?".
  std::size_t pi = 0, ni = 0, star = std::string::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

ScopedFileFaults::ScopedFileFaults(FileFaultHook hook) : previous_(std::move(detail::Hook())) {
  detail::Hook() = std::move(hook);
}

ScopedFileFaults::~ScopedFileFaults() { detail::Hook() = std::move(previous_); }

const std::string& StartFolder() { return StartFolderStorage(); }

void SetStartFolder(std::string folder) { StartFolderStorage() = std::move(folder); }

std::string DefaultStartFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return JoinPath(xdg, "zedavozi");
  const char* home = std::getenv("HOME");
  return JoinPath(JoinPath(home && *home ? home : ".", ".local/share"), "zedavozi");
}

std::string MapWindowsPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.remove_prefix(2);
  }
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (out.empty()) return std::string(name);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string ResolveFileName(std::string_view folder, std::string_view name) {
  const std::string exact = JoinPath(folder, name);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(folder.empty() ? "." : std::string(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameNameNoCase(entry, name)) return JoinPath(folder, entry);
  }
  return exact;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::string ResolvePath(std::string_view path) {
  std::string resolved = path.starts_with('/') ? "/" : "";
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(pos, slash - pos);
    if (!part.empty() && part != ".") {
      resolved = part == ".." ? JoinPath(resolved, part) : ResolveFileName(resolved, part);
    }
    pos = slash + 1;
  }
  return resolved;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool NameTaken(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string NotAFileText(const std::string& path) {
  std::error_code ec;
  switch (fs::status(path, ec).type()) {
    case fs::file_type::regular:
    case fs::file_type::none:  // not known (a folder on the way that cannot be read): errno tells
      return {};
    case fs::file_type::directory: return "es una carpeta, no un archivo";
    case fs::file_type::not_found: return NameTaken(path) ? "es un enlace a algo que no existe" : std::string();
    default: return FileErrorText(NotRegularFileError);
  }
}

bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return FolderExists(path);
}

bool KeepToOwner(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return errno == ENOENT;
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
  return ::chmod(path.c_str(), status.st_mode & S_IRWXU) == 0;
}

FileReader::FileReader(const std::string& path) {
  std::string target;
  if (!FollowLinks(path, target)) target = path;
  in_place::ReadSource source;
  if (!in_place::OpenForReading(path, target, OldCopyPath(target), source)) return;
  fd_ = source.Fd;
  lockFd_ = source.LockFd;
  base_ = source.Base;
  size_ = source.Size;
  if (base_ > 0 && ::lseek(fd_, static_cast<off_t>(base_), SEEK_SET) < 0) {
    ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);
    fd_ = lockFd_ = -1;
  }
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool FileReader::Read(std::uint64_t count, std::string& bytes) {
  if (fd_ < 0) return false;
  // Blocks of what the file still holds, and small ones past its size to
  // find its end (or what it grew meanwhile).
  constexpr std::uint64_t kSmallBlock = 4096, kLargeBlock = std::uint64_t(1) << 20;
  try {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    const std::uint64_t at = position >= 0 ? std::uint64_t(position) - base_ : size_;
    std::uint64_t left = at < size_ ? size_ - at : 0;
    // Old bytes read from a copy end where they end: what follows is not
    // the file's.
    if (base_ > 0) count = std::min(count, left);
    if (const std::uint64_t expected = std::min(count, left); expected > 0) {
      if (expected > bytes.max_size() - bytes.size()) return false;
      bytes.reserve(bytes.size() + static_cast<std::size_t>(expected));
    }
    while (count > 0) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min(count, std::clamp(left, kSmallBlock, kLargeBlock)));
      const std::size_t had = bytes.size();
      bytes.resize(had + wanted);
      const ssize_t n = SystemCall(FileStep::Read, wanted, [&](std::size_t asked) {
        return ::read(fd_, bytes.data() + had, asked);
      });
      bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n < 0) return false;
      if (n == 0) break;  // the end of the file
      count -= static_cast<std::uint64_t>(n);
      left -= std::min(left, static_cast<std::uint64_t>(n));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // larger than the memory can hold
  } catch (const std::length_error&) {
    return false;
  }
}

JudgedRead ReadJudgedFile(const std::string& path, std::uint64_t startSize, const FileJudge& judge,
                          std::string& bytes) {
  FileReader file(path);
  std::string data;
  if (!file.Opened() || !file.Read(startSize, data)) return JudgedRead::CannotRead;
  const std::optional<FileLimits> limits = judge(data);
  if (!limits) return JudgedRead::Refused;
  if (file.Size() > limits->Largest || data.size() > limits->Largest) return JudgedRead::TooLarge;
  if (limits->Used < limits->Largest) {
    if (data.size() < limits->Used && !file.Read(limits->Used - data.size(), data)) return JudgedRead::CannotRead;
    if (data.size() > limits->Used) data.resize(static_cast<std::size_t>(limits->Used));
  } else {
    // One byte more than allowed tells a file that grew meanwhile.
    if (!file.Read(limits->Largest + 1 - data.size(), data)) return JudgedRead::CannotRead;
    if (data.size() > limits->Largest) return JudgedRead::TooLarge;
  }
  bytes = std::move(data);
  return JudgedRead::Read;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  return ReadFileStart(path, UINT64_MAX, bytes);
}

namespace {

// Reads the rest of an open file into `identity`, a piece at a time.
bool AddRest(FileReader& file, FileIdentity& identity) {
  constexpr std::uint64_t kPiece = std::uint64_t(1) << 20;
  std::string piece;
  do {
    piece.clear();
    if (!file.Read(kPiece, piece)) return false;
    identity.Add(piece);
  } while (piece.size() == kPiece);
  return true;
}

}  // namespace

bool ReadFileStart(const std::string& path, std::uint64_t limit, std::string& bytes, FileIdentity* identity) {
  FileReader file(path);
  std::string data;
  if (!file.Opened() || !file.Read(limit, data)) return false;
  FileIdentity read = IdentityOf(data);
  if (identity && data.size() == limit && !AddRest(file, read)) return false;
  bytes = std::move(data);
  if (identity) *identity = read;
  return true;
}

void FileIdentity::Add(std::string_view bytes) {
  for (const char byte : bytes) Digest = (Digest ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  Size += bytes.size();
}

FileIdentity IdentityOf(std::string_view bytes) {
  FileIdentity identity;
  identity.Add(bytes);
  return identity;
}

std::optional<FileIdentity> ReadFileIdentity(const std::string& path) {
  FileReader file(path);
  if (!file.Opened()) return std::nullopt;
  FileIdentity identity;
  if (!AddRest(file, identity)) return std::nullopt;
  return identity;
}

bool ReadFileIfPresent(const std::string& path, std::string& bytes) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
    bytes.clear();
    return true;
  }
  return ReadWholeFile(path, bytes);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, FileAccess access,
                         const std::string& newLike) {
  bool given = false;
  return WriteFileAtomically(
      path,
      [&](std::string_view& block) {
        block = given ? std::string_view() : bytes;
        given = true;
        return true;
      },
      access, newLike);
}

namespace {

// A failure to make a file in the folder says so when the folder is what
// refuses: the user is to save elsewhere, not to mend the file.
int CreationError(int error) { return error == EACCES || error == EPERM ? FolderNotWritableError : error; }

// Writes the blocks of `next` to `fd` from where it stands; the count of
// bytes in `written`.
bool WriteBlocks(int fd, const BlockSource& next, off_t& written) {
  written = 0;
  std::string_view block;
  for (;;) {
    if (!next(block)) return false;
    if (block.empty()) return true;
    std::size_t done = 0;
    while (done < block.size()) {
      const ssize_t n = SystemCall(FileStep::Write, block.size() - done, [&](std::size_t asked) {
        return ::write(fd, block.data() + done, asked);
      });
      if (n <= 0) return false;  // 0: nothing more will go, as on a full disk
      done += static_cast<std::size_t>(n);
    }
    written += static_cast<off_t>(block.size());
  }
}

// Closes a file written and flushed: after the flush, close reports only
// what was already seen; an interrupted close has closed the file all the
// same.
bool CloseWritten(int fd) { return ::close(fd) == 0 || errno == EINTR; }

// Ends a failed step: removes what it made, keeps errno.
bool Fail(std::initializer_list<std::string> made) {
  const int error = errno;
  for (const std::string& file : made) ::unlink(file.c_str());
  errno = error;
  return false;
}

enum class Replaced { Done, Failed, InPlace };

// The save by a new file renamed over the old one. InPlace, with nothing
// left behind, when the new file cannot be given the old one's owner and
// group (a user may not give a file away).
Replaced ReplaceByRename(const std::string& target, const fs::path& folder, const std::string& prefix,
                         const struct stat* existing, mode_t mode, const struct stat* like, const BlockSource& next) {
  // Created no more readable than it is to be: a change of its access after
  // the write would leave the bytes open to others meanwhile.
  std::string tempName;
  const int fd = detail::CreateMarkedTemporary(folder.string(), prefix, fs::path(target).filename().string(),
                                               existing || like ? mode & 0777 : mode, tempName);
  if (fd < 0) return errno = CreationError(errno), Replaced::Failed;
  const fs::path temp(tempName);
  const auto abandon = [&] {
    const int error = errno;
    ::close(fd);
    errno = error;
    Fail({temp.string(), MarkPath(temp)});
  };
  struct stat made;
  if (::fstat(fd, &made) != 0) return abandon(), Replaced::Failed;
  if (existing && (made.st_uid != existing->st_uid || made.st_gid != existing->st_gid)) {
    if (::fchown(fd, made.st_uid != existing->st_uid ? existing->st_uid : uid_t(-1),
                 made.st_gid != existing->st_gid ? existing->st_gid : gid_t(-1)) != 0) {
      abandon();
      return Replaced::InPlace;
    }
  }
  // A new file in the likeness of another takes its group and its access
  // when the user may give it that group.
  if (like && made.st_gid != like->st_gid && ::fchown(fd, uid_t(-1), like->st_gid) != 0) like = nullptr;
  if ((existing || like) && ::fchmod(fd, mode) != 0) return abandon(), Replaced::Failed;
  off_t written = 0;
  bool ok = WriteBlocks(fd, next, written) && SyncFile(fd, FileStep::Sync);
  ok = CloseWritten(fd) && ok;
  ok = ok && SystemCall(FileStep::Rename, 0,
                        [&](std::size_t) { return std::rename(temp.c_str(), target.c_str()); }) == 0;
  if (!ok) return Fail({temp.string(), MarkPath(temp)}), Replaced::Failed;
  // In place, the file is no temporary file any more.
  RemoveMark(temp);
  // The rename is durable only once the folder is; a flush that fails
  // after it leaves the new file in place all the same, which is what the
  // save reports.
  (void)SyncFolder(folder);
  return Replaced::Done;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const BlockSource& next, FileAccess access,
                         const std::string& newLike) {
  std::string target;
  if (!FollowLinks(path, target)) return false;
  // A device, a pipe or a folder is never replaced by a file.
  struct stat existing;
  const bool present = ::stat(target.c_str(), &existing) == 0;
  if (present && !S_ISREG(existing.st_mode)) {
    errno = NotRegularFileError;
    return false;
  }
  // A file that may not be written is not written, whoever may replace it.
  if (present) {
    if (const int refusal = WriteOverRefusal(target)) {
      errno = refusal;
      return false;
    }
  }
  const fs::path targetPath(target);
  const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(folder, targetPath.filename().string());
  // What a save of it cut short left is put right first; a save of it
  // under way is waited for.
  const std::string copy = (folder / (prefix + std::string(kOldCopyDigits))).string();
  if (!in_place::RecoverBeforeSave(target, copy)) return false;
  ClearCutShortSaves(folder, prefix);

  // The file keeps its access (its owner's alone for a file that holds
  // passwords); a new one has the usual access, or that of the file it is
  // made in the likeness of.
  struct stat likeStatus;
  const bool like = !present && !newLike.empty() && ::stat(newLike.c_str(), &likeStatus) == 0;
  mode_t mode = present ? existing.st_mode & 07777 : like ? likeStatus.st_mode & 0777 : 0666;
  if (access == FileAccess::OwnerOnly) mode &= present ? 07700 : 0700;
  if (present && existing.st_nlink > 1) return in_place::Save(target, copy, existing, access, next);
  switch (ReplaceByRename(target, folder, prefix, present ? &existing : nullptr, mode, like ? &likeStatus : nullptr,
                          next)) {
    case Replaced::Done: return true;
    case Replaced::Failed: return false;
    case Replaced::InPlace: break;
  }
  return in_place::Save(target, copy, existing, access, next);
}

int WriteOverRefusal(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return 0;
  if (SystemCall(FileStep::CheckWritable, 0, [&](std::size_t) { return ::access(path.c_str(), W_OK); }) != 0) {
    return errno;
  }
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

std::string SavingFolder(const std::string& path) {
  std::string target;
  if (!FollowLinks(path, target)) target = path;
  const fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

// The exchange folder of the program whose start folder is `start`, as its
// INI file says.
std::string ExchangeFolderIn(const std::string& start) {
  const IniFile ini(ResolveFileName(start, "Zedavozi.ini"));
  const std::string folder = ini.ReadString("Intercambio", "Carpeta", "");
  return folder.empty() ? JoinPath(start, "KTEMP") : ResolvePath(MapWindowsPath(Cp1252ToUtf8(folder)));
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& folder) {
  // The folder's own tree: a linked folder may be shared with what the
  // folder's lock does not keep out, and the bounds keep a start quick
  // whatever the user has put there.
  constexpr int kDeepest = 8;
  constexpr int kMostEntries = 100000;
  std::error_code ec;
  int entries = 0;
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
       !ec && it != end && entries < kMostEntries; it.increment(ec), ++entries) {
    std::error_code ignored;
    const fs::file_status status = it->symlink_status(ignored);
    const bool temporary = IsTemporaryName(it->path().filename().string());
    if (fs::is_directory(status)) {
      // A staging folder is finished through its record, where exports go.
      if (temporary || it.depth() + 1 >= kDeepest) it.disable_recursion_pending();
    } else if (fs::is_regular_file(status) && temporary) {
      found.push_back(it->path());
    } else if (const std::optional<fs::path> marked = MarkedBy(it->path());
               marked && fs::is_regular_file(status) && !fs::exists(fs::symlink_status(*marked, ignored))) {
      found.push_back(*marked);
    }
  }
  for (const fs::path& file : found) ClearIfAbandoned(file);
  // The folders the exports write into, the exchange folder wherever the
  // settings put it.
  const std::string exchange = ExchangeFolderIn(folder);
  ClearTemporaries(exchange, [](const fs::path&) { return true; });
  FinishStagedFiles(ResolveFileName(folder, kExportFolderName));
  FinishStagedFiles(exchange);
  // NAME + the ending, a download never put in its place, in the folder
  // where downloads wait.
  const std::string cloud = ResolveFileName(folder, kCloudFolderName);
  if (fs::is_symlink(fs::symlink_status(cloud, ec))) return;
  ClearTemporaries(
      cloud, [](const fs::path&) { return false; },
      [](const fs::path& file) {
        const std::string entry = file.filename().string();
        return entry.size() > kDownloadSuffix.size() && entry.ends_with(kDownloadSuffix);
      });
  // A copy whose name has capitals waits in a folder of its own, named as
  // it is: its data set, settings and archive.
  for (fs::directory_iterator it(cloud, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!fs::is_directory(it->symlink_status(ignored))) continue;
    const std::string stem = it->path().filename().string();
    ClearTemporaries(
        it->path(), [](const fs::path&) { return false; },
        [&stem](const fs::path& file) {
          const std::string entry = file.filename().string();
          for (const std::string_view ending : {"", ".cfg", ".zip"}) {
            if (entry == stem + std::string(ending) + std::string(kDownloadSuffix)) return true;
          }
          return false;
        });
  }
}

std::string FileErrorText(int error) {
  switch (error) {
    case NotRegularFileError:
      return "no es un archivo normal";
    case FolderNotWritableError:
      return "no tiene permiso para escribir en la carpeta";
    case SaveUnderWayError:
      return "otro programa lo está guardando en este momento; inténtelo de nuevo en unos segundos";
    case CutShortSaveError:
      return "un guardado se interrumpió a medias y solo quien puede escribir el archivo puede recuperarlo";
    case DamagedCopyError:
      return "un guardado se interrumpió a medias y la copia que lo desharía está dañada; recupere el archivo de una "
             "copia de seguridad";
    // The usual reasons in Spanish; the system gives them in English.
    case ENOSPC:
      return "no queda espacio en el disco";
    case ENAMETOOLONG:
      return "el nombre del archivo es demasiado largo";
    case EACCES:
    case EPERM:
      return "no tiene permiso para usar el archivo";
    case EROFS:
      return "el disco es de solo lectura";
    case ENOENT:
      return "el archivo o la carpeta no existe";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case EISDIR:
      return "es una carpeta";
    case ELOOP:
      return "la ruta tiene demasiados enlaces simbólicos";
    case EEXIST:
      return "el archivo ya existe";
    case ENOTEMPTY:
      return "la carpeta no está vacía";
    case EBUSY:
    case ETXTBSY:
      return "el archivo o la carpeta está en uso";
    case EFBIG:
      return "el archivo es demasiado grande";
    case EDQUOT:
      return "se ha agotado la cuota de disco";
    case EMFILE:
    case ENFILE:
      return "hay demasiados archivos abiertos";
    case EIO:
      return "error de lectura o escritura en el disco";
    case EXDEV:
      return "no se puede mover el archivo a otro disco";
    default:
      return std::strerror(error);
  }
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::string IniFilePath() { return ResolveFileName(StartFolder(), "Zedavozi.ini"); }

std::string ExchangeFolder() {
  const std::string folder = ExchangeFolderIn(StartFolder());
  return EnsureFolder(folder) ? folder : std::string();
}

}  // namespace platform
