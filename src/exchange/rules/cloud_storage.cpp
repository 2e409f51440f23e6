#include "exchange/rules/cloud_storage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "platform/zip_archive.h"
#include "shell/rules/data_set_commands.h"
#include "storage/file_messages.h"
#include "storage/settings_file.h"

namespace exchange {
namespace {

using platform::MessageButtons;
using platform::MessageIcon;

const MessageKey SNoConectaNube("SNoConectaNube", "No se puede conectar con la nube");
const MessageKey SNubeNoGuarda("SNubeNoGuarda", "No se ha podido guardar el horario en la nube: %s.");
const MessageKey SNubeNoTrae("SNubeNoTrae", "No se ha podido traer el horario de la nube: %s.");
const MessageKey SNubeNoBorra("SNubeNoBorra", "No se ha podido borrar el horario de la nube: %s.");
const MessageKey SNubeNoEsta("SNubeNoEsta", "El horario %s no est\xE1 en la nube.");
const MessageKey SNubeNoHorario("SNubeNoHorario", "El archivo %s.zip de la nube no contiene un horario.");
const MessageKey SNubeNoEscribe("SNubeNoEscribe", "No se ha podido escribir el archivo %s.");
const MessageKey SNubeListando("SNubeListando", "Listando los horarios de la nube...");
const MessageKey SNubeEnviando("SNubeEnviando", "Enviando el horario %s a la nube...");
const MessageKey SNubeTrayendo("SNubeTrayendo", "Trayendo el horario %s de la nube...");
const MessageKey SNubeBorrando("SNubeBorrando", "Borrando el horario %s de la nube...");

// Archives and data sets are small; a larger answer is not one of them.
constexpr std::uint64_t kArchiveLimit = std::uint64_t(256) << 20;

constexpr std::string_view kZip = ".zip";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text of the server or the user as the messages show it.
std::string Shown(std::string_view utf8) {
  std::string shown;
  return platform::Utf8ToCp1252(utf8, shown) ? shown : std::string(utf8);
}

void ShowStop(const std::string& text) { storage::ShowStop(text); }

// StartFolder/nube, made when missing; empty after the message when it
// cannot be.
std::string LocalFolder() {
  const std::string folder = platform::ResolveFileName(platform::StartFolder(), "nube");
  if (platform::EnsureFolder(folder)) return folder;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(folder)));
  return {};
}

bool WriteLocal(const std::string& path, std::string_view bytes) {
  if (platform::WriteFileAtomically(path, bytes)) return true;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(path)));
  return false;
}

// Files fetched from the cloud, each written where it waits beside the file
// it is to replace; what has not been put in its place goes with the object.
class FetchedFiles {
 public:
  FetchedFiles() = default;
  FetchedFiles(const FetchedFiles&) = delete;
  FetchedFiles& operator=(const FetchedFiles&) = delete;
  ~FetchedFiles() {
    for (const File& file : files_) {
      std::error_code ignored;
      std::filesystem::remove(file.Waiting, ignored);
    }
  }

  void Add(std::string waiting, std::string final, std::string_view bytes) {
    files_.push_back({std::move(waiting), std::move(final), bytes});
  }
  const std::string& First() const { return files_.front().Waiting; }

  // False after the message of the file that could not be written.
  bool Write() const {
    return std::all_of(files_.begin(), files_.end(),
                       [](const File& file) { return WriteLocal(file.Waiting, file.Bytes); });
  }

  // Each file renamed over the one it replaces: a file is either the old
  // one or the new one, whole. False after the message of the one that
  // could not be.
  bool Place() const {
    for (const File& file : files_) {
      if (std::rename(file.Waiting.c_str(), file.Final.c_str()) != 0) {
        ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(file.Final)));
        return false;
      }
    }
    return true;
  }

 private:
  struct File {
    std::string Waiting;
    std::string Final;
    std::string_view Bytes;
  };
  std::vector<File> files_;
};

bool ReadLocal(const std::string& path, std::string& bytes) {
  if (platform::ReadWholeFile(path, bytes)) return true;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(path)));
  return false;
}

// The failure of a transfer, in the message of `key`; nothing when the user
// cancelled it.
void ShowTransferFailure(const MessageKey& key, const platform::NetworkError& error) {
  if (!CancelledByUser(error)) ShowStop(FormatMessage(key, NetworkFailureText(error)));
}

// The listing of the centre's folder, as a step of its own.
bool ListFolder(platform::FtpSession& session, const std::string& centre, NetworkProgress& progress,
                std::string& listing) {
  const NetworkStep step(progress, MessageText(SNubeListando));
  return session.List(centre, listing);
}

}  // namespace

const MessageKey SMaxArchivosNube("SMaxArchivosNube", "El n\xFAmero m\xE1ximo de archivos es 20.");
const MessageKey SEstaSeguro("SEstaSeguro", "\xBF" "Esta usted seguro?.");

std::optional<ListingEntry> ParseListingLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::vector<std::string_view> columns;
  std::size_t at = 0;
  // Eight columns, then the name: the rest of the line after the blanks
  // that end the eighth.
  while (columns.size() < 8) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (start == at) return std::nullopt;
    columns.push_back(line.substr(start, at - start));
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at == line.size()) return std::nullopt;
  ListingEntry entry;
  entry.Folder = line.front() == 'd';
  entry.Name = std::string(line.substr(at));
  entry.Date = std::string(columns[5]) + " " + std::string(columns[6]) + " " + std::string(columns[7]);
  return entry;
}

std::vector<CloudArchive> CloudArchives(std::string_view listing) {
  std::vector<CloudArchive> archives;
  int position = 0;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    const std::string_view line = listing.substr(0, end);
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    ++position;
    const std::optional<ListingEntry> entry = ParseListingLine(line);
    if (!entry || entry->Folder || !entry->Name.ends_with(kZip)) continue;
    std::string name = entry->Name.substr(0, entry->Name.size() - kZip.size());
    // A name that would not stay in the nube folder is not one of ours.
    if (!platform::IsPlainFileName(name) ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
      continue;
    }
    archives.push_back({position, std::move(name), entry->Date});
  }
  return archives;
}

bool CloudSaveAllowed(const std::vector<CloudArchive>& archives, std::string_view name) {
  return archives.size() <= static_cast<std::size_t>(kCloudArchiveLimit) ||
         FindCloudArchive(archives, name, false) != nullptr;
}

std::string CloudName(std::string_view typed) {
  std::string name = platform::ToLowerCp1252(StripAccents(typed));
  std::replace(name.begin(), name.end(), ' ', '_');
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return {};
  }
  return name;
}

const CloudArchive* FindCloudArchive(const std::vector<CloudArchive>& archives, std::string_view name,
                                     bool ignoreCase) {
  const auto find = [&](std::string_view wanted) -> const CloudArchive* {
    for (const CloudArchive& archive : archives) {
      if (ignoreCase ? platform::SameNameNoCase(archive.Name, wanted) : archive.Name == wanted) return &archive;
    }
    return nullptr;
  };
  if (const CloudArchive* archive = find(name)) return archive;
  if (name.size() > kZip.size() && platform::SameNameNoCase(name.substr(name.size() - kZip.size()), kZip)) {
    return find(name.substr(0, name.size() - kZip.size()));
  }
  return nullptr;
}

std::optional<CloudEntry> CloudEntryKind(std::string_view entry, std::string_view name) {
  const std::size_t slash = entry.find_last_of("/\\");
  const std::string_view file = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
  const std::string base(name);
  if (platform::SameNameNoCase(file, base + ".dat")) return CloudEntry::DataSet;
  if (platform::SameNameNoCase(file, base + ".cfg")) return CloudEntry::Settings;
  return std::nullopt;
}

// --- The store ------------------------------------------------------------------

CloudStore::CloudStore(CloudSettings settings) : settings_(std::move(settings)) {}

void CloudStore::ShowNoConnection(const platform::NetworkError& error) const {
  if (CancelledByUser(error)) return;
  ShowStop(MessageText(SNoConectaNube) + ": " + NetworkFailureText(error) + ".");
}

bool CloudStore::List(NetworkProgress& progress) {
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  std::string listing;
  if (!ListFolder(session, settings_.Centre, progress, listing)) {
    archives_.clear();
    ShowNoConnection(session.Error());
    return false;
  }
  archives_ = CloudArchives(listing);
  return true;
}

CloudSaveResult CloudStore::Save(std::string_view name, DataSetCommands& commands, NetworkProgress& progress) {
  const std::string file = platform::Cp1252ToUtf8(name);
  if (file.empty()) return CloudSaveResult::Failed;
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  // The limit counts what the folder holds now, not what it held when the
  // dialog opened.
  std::string listing;
  if (!ListFolder(session, settings_.Centre, progress, listing)) {
    ShowNoConnection(session.Error());
    return CloudSaveResult::Failed;
  }
  archives_ = CloudArchives(listing);
  if (!CloudSaveAllowed(archives_, file)) {
    platform::UI().ShowMessage(AttentionTitle, MessageText(SMaxArchivosNube), MessageIcon::Stop, MessageButtons::Ok);
    return CloudSaveResult::TooMany;
  }

  const std::string folder = LocalFolder();
  if (folder.empty()) return CloudSaveResult::Failed;
  const std::string dataPath = platform::ResolveFileName(folder, file + ".dat");
  // A copy, not a save: unless nube/N.dat is the data set's own file, its
  // flags and path stay as they are. The writer says why it failed.
  if (commands.WriteDataFile(dataPath) != 1) return CloudSaveResult::Failed;
  const std::string settingsPath = SettingsFilePath(SettingsMode::DataSet, dataPath);
  if (!SaveSettings(SettingsMode::DataSet, dataPath)) {
    ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(settingsPath)));
    return CloudSaveResult::Failed;
  }
  std::vector<platform::ZipEntry> entries(2);
  entries[0].Name = file + ".dat";
  entries[1].Name = file + ".cfg";
  if (!ReadLocal(dataPath, entries[0].Bytes) || !ReadLocal(settingsPath, entries[1].Bytes)) {
    return CloudSaveResult::Failed;
  }
  const std::string zipPath = platform::ResolveFileName(folder, file + std::string(kZip));
  std::string archive;
  if (!platform::BuildZipArchive(entries, archive)) {
    ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(zipPath)));
    return CloudSaveResult::Failed;
  }
  if (!WriteLocal(zipPath, archive)) return CloudSaveResult::Failed;
  bool stored = false;
  {
    const NetworkStep step(progress, FormatMessage(SNubeEnviando, name));
    stored = session.Store(settings_.Centre, file + std::string(kZip), archive);
  }
  if (!stored) {
    ShowTransferFailure(SNubeNoGuarda, session.Error());
    return CloudSaveResult::Failed;
  }
  return CloudSaveResult::Saved;
}

bool CloudStore::Open(std::string_view name, DataSetCommands& commands, NetworkProgress& progress) {
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  std::string listing;
  if (!ListFolder(session, settings_.Centre, progress, listing)) {
    ShowNoConnection(session.Error());
    return false;
  }
  archives_ = CloudArchives(listing);
  const CloudArchive* found = FindCloudArchive(archives_, name, true);
  if (!found) {
    ShowStop(FormatMessage(SNubeNoEsta, Shown(name)));
    return false;
  }
  // The file the server lists under that name, whatever case was typed.
  const std::string file = found->Name;
  std::string archive;
  bool retrieved = false;
  {
    const NetworkStep step(progress, FormatMessage(SNubeTrayendo, Shown(file)));
    retrieved = session.Retrieve(settings_.Centre, file + std::string(kZip), kArchiveLimit, archive);
  }
  if (!retrieved) {
    ShowTransferFailure(SNubeNoTrae, session.Error());
    return false;
  }
  std::vector<platform::ZipEntry> entries;
  const bool read = platform::ReadZipArchive(
      archive, [&](std::string_view entry) { return CloudEntryKind(entry, file).has_value(); }, kArchiveLimit,
      entries);
  const auto first = [&](CloudEntry kind) -> const platform::ZipEntry* {
    for (const platform::ZipEntry& entry : entries) {
      if (CloudEntryKind(entry.Name, file) == kind) return &entry;
    }
    return nullptr;
  };
  const platform::ZipEntry* dataSet = read ? first(CloudEntry::DataSet) : nullptr;
  if (!dataSet) {
    ShowStop(FormatMessage(SNubeNoHorario, Shown(file)));
    return false;
  }
  const std::string folder = LocalFolder();
  if (folder.empty()) return false;
  const std::string dataPath = platform::ResolveFileName(folder, file + ".dat");
  const std::string settingsPath = SettingsFilePath(SettingsMode::DataSet, dataPath);
  const platform::ZipEntry* settings = first(CloudEntry::Settings);
  // The fetched files wait beside the local copy until the data set has
  // been read from them: a download that is not a data set the program
  // opens costs no local file. The data set waits under its own stem, so
  // that the notes file beside the local copy is read with it.
  FetchedFiles fetched;
  const auto waiting = [&](std::string_view ending) {
    return platform::ResolveFileName(folder, file + std::string(ending) + std::string(platform::kDownloadSuffix));
  };
  fetched.Add(waiting(""), dataPath, dataSet->Bytes);
  if (settings) fetched.Add(waiting(".cfg"), settingsPath, settings->Bytes);
  fetched.Add(waiting(kZip),
              platform::ResolveFileName(folder, file + std::string(kZip)), archive);
  if (!fetched.Write()) return false;
  const auto place = [&] {
    if (!fetched.Place()) return false;
    // Settings left from an earlier copy are not this data set's.
    if (!settings) {
      std::error_code ignored;
      std::filesystem::remove(settingsPath, ignored);
    }
    return true;
  };
  return commands.OpenFetchedDataFile(fetched.First(), dataPath, place) == 1;
}

bool CloudStore::Delete(std::string_view name, NetworkProgress& progress) {
  const CloudArchive* found = FindCloudArchive(archives_, name, false);
  if (!found) {
    ShowStop(FormatMessage(SNubeNoEsta, Shown(name)));
    return false;
  }
  const std::string file = found->Name + std::string(kZip);
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  bool deleted = false;
  {
    const NetworkStep step(progress, FormatMessage(SNubeBorrando, Shown(found->Name)));
    deleted = session.Delete(settings_.Centre, file);
  }
  if (!deleted) {
    ShowTransferFailure(SNubeNoBorra, session.Error());
    // The user who stopped it wants no more of the server now.
    if (CancelledByUser(session.Error())) return false;
  }
  // The grid shows what the folder holds now, whether or not it went.
  std::string listing;
  if (ListFolder(session, settings_.Centre, progress, listing)) {
    archives_ = CloudArchives(listing);
  } else if (deleted && CancelledByUser(session.Error())) {
    archives_.erase(archives_.begin() + (found - archives_.data()));
  } else if (deleted) {
    archives_.clear();
    ShowNoConnection(session.Error());
  }
  return deleted;
}

}  // namespace exchange
