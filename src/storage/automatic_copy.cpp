#include "storage/automatic_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "storage/data_set_file.h"
#include "storage/file_messages.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"

namespace {

const MessageKey SRespaldoAjeno(
    "SRespaldoAjeno",
    "La copia autom\xE1tica no se ha escrito: %s y los nombres que le siguen son de archivos que no ha escrito "
    "el programa.\\nCambie el nombre de la copia de seguridad.");

// Names tried after the copy's own, as NAME_1.DAT to NAME_9.DAT.
constexpr int kOtherNames = 9;

// The INI file remembers under each name the copy written there last: keys
// "Copia" (the copy's own name) and "Copia1" to "Copia9".
constexpr const char* kIniSection = "Respaldo";

std::string IniKey(int n) { return n == 0 ? "Copia" : "Copia" + std::to_string(n); }

// The copy's name without its extension.
std::string CopyStem() {
  std::string name = platform::Cp1252ToUtf8(Settings().BackupFileName);
  return platform::IsPlainFileName(name) ? name : "RESPALDO";
}

// The n-th name the copy may take: its own, then NAME_n.DAT.
std::string CopyPathNumber(int n) {
  const std::string stem = n == 0 ? CopyStem() : CopyStem() + "_" + std::to_string(n);
  return platform::ResolveFileName(platform::StartFolder(), stem + ".DAT");
}

// What the INI file keeps of the copy written under a name: the count and
// the digest of its bytes, as the data set's guard knows a file. A touch, or
// a tool that copies the file back, changes nothing in it; a save of other
// bytes does.
std::string IdentityText(const platform::FileIdentity& identity) {
  return std::to_string(identity.Size) + " " + std::to_string(identity.Digest);
}

// What earlier versions kept: the file's place on the disk, its size and
// its time ("DEV INODE SIZE SECONDS.NANOSECONDS").
std::string PlaceAndTime(const struct stat& status) {
  return std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " + std::to_string(status.st_size) +
         " " + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

// The file under the n-th name is the copy written there last: a regular
// file (never one a link leads to) of the bytes remembered.
bool OwnCopy(int n, const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const std::string kept = platform::IniFile(platform::IniFilePath()).ReadString(kIniSection, IniKey(n), "");
  if (kept.empty()) return false;
  if (std::count(kept.begin(), kept.end(), ' ') == 3) return kept == PlaceAndTime(status);
  const std::optional<platform::FileIdentity> identity = platform::ReadFileIdentity(path);
  return identity && kept == IdentityText(*identity);
}

// The number of the name the next copy takes; -1 when none is free or its own.
int TargetNumber() {
  for (int n = 0; n <= kOtherNames; ++n) {
    const std::string path = CopyPathNumber(n);
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return n;
    if (OwnCopy(n, path) && !platform::SameFile(path, DataFilePath)) return n;
  }
  return -1;
}

}  // namespace

std::string AutomaticCopyPath() { return CopyPathNumber(0); }

std::string AutomaticCopyTarget() {
  const int n = TargetNumber();
  return n < 0 ? std::string() : CopyPathNumber(n);
}

void ReleaseAutomaticCopy(const std::string& path) {
  for (int n = 0; n <= kOtherNames; ++n) {
    if (!platform::SameFile(path, CopyPathNumber(n)) || !OwnCopy(n, path)) continue;
    platform::IniFile ini(platform::IniFilePath());
    static_cast<void>(ini.DeleteKey(kIniSection, IniKey(n)));
  }
}

int WriteAutomaticCopy() {
  const int n = TargetNumber();
  if (n < 0) {
    storage::ShowStop(FormatMessage(SRespaldoAjeno, storage::ShownPath(AutomaticCopyPath())));
    return 0;
  }
  const std::string path = CopyPathNumber(n);
  platform::FileIdentity written;
  if (WriteDataSetFile(path, &written) != 1) return 0;
  // Remembered, so that the next copy knows the file for its own. One that
  // cannot be remembered is left alone by the next copies, which take the
  // next name.
  platform::IniFile ini(platform::IniFilePath());
  static_cast<void>(ini.WriteString(kIniSection, IniKey(n), IdentityText(written)));
  return 1;
}

AutosaveClock::AutosaveClock(SecondsSource now) : now_(std::move(now)) {
  LastTickSecond = LastCopyTime = now_();
}

void AutosaveClock::Elapse(std::int64_t seconds) {
  LastTickSecond -= seconds;
  LastCopyTime -= seconds;
}

std::int64_t AutosaveClock::SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

AutosaveClock::TickResult AutosaveClock::Tick(bool generationWindowOpen) {
  const std::int64_t now = now_();
  if (now == LastTickSecond) return TickResult::SameSecond;
  LastTickSecond = now;
  if (!Model().DataLoaded) return TickResult::NoDataSet;
  if (!(static_cast<double>(now - LastCopyTime) > Settings().AutosaveMinutes * 60)) return TickResult::NotDue;
  // Also when no copy follows, so the next attempt comes a whole interval later.
  LastCopyTime = now;
  if (generationWindowOpen) return TickResult::Postponed;
  if (BeforeCopy) BeforeCopy();
  return WriteAutomaticCopy() == 1 ? TickResult::Copied : TickResult::Failed;
}
