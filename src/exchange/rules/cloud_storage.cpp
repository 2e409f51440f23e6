#include "exchange/rules/cloud_storage.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/lock_file.h"
#include "platform/user_interface.h"
#include "platform/zip_archive.h"
#include "shell/rules/data_set_commands.h"
#include "storage/data_set_file.h"
#include "storage/file_messages.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"

namespace exchange {
namespace {

using platform::MessageButtons;
using platform::MessageIcon;

const MessageKey SNoConectaNube("SNoConectaNube", "No se puede conectar con la nube");
const MessageKey SNubeNoGuarda("SNubeNoGuarda", "No se ha podido guardar el horario en la nube: %s.");
const MessageKey SNubeNoTrae("SNubeNoTrae", "No se ha podido traer el horario de la nube: %s.");
const MessageKey SNubeCanceladaGuardada("SNubeCanceladaGuardada",
                                        "Se ha cancelado el env\xEDo cuando el servidor ya hab\xED" "a guardado el "
                                        "horario %s: el horario est\xE1 guardado en la nube.");
const MessageKey SNubeCanceladaNoGuardada("SNubeCanceladaNoGuardada",
                                          "Se ha cancelado el env\xEDo: el horario %s no se ha guardado en la nube, "
                                          "y todo queda como estaba.");
const MessageKey SNubeSinSaber("SNubeSinSaber",
                               "No se ha podido saber si la nube ha guardado el horario %s; la copia local no ha "
                               "cambiado.");
const MessageKey SNubeReemplaza("SNubeReemplaza",
                                "En la nube ya hay un archivo %s, y el horario \xAB%s\xBB se guardar\xED" "a en su "
                                "lugar. \xBF" "Desea reemplazarlo?");
const MessageKey SNubeCanceladaSinSaber(
    "SNubeCanceladaSinSaber",
    "Se ha cancelado el env\xEDo mientras el servidor cambiaba el nombre del archivo enviado, que sigue all\xED: "
    "no se sabe si el servidor guardar\xE1 todav\xED" "a el horario %s; la copia local no ha cambiado.");
const MessageKey SNubeComprobar("SNubeComprobar",
                                "Vuelva a abrir esta ventana dentro de un rato: si la fecha del horario %s es la de "
                                "este env\xEDo, est\xE1 guardado en la nube; si no, gu\xE1rdelo otra vez.");
const MessageKey SNubeCanceladaApartado("SNubeCanceladaApartado",
                                        "Se ha cancelado el env\xEDo: el horario %s no se ha guardado en la nube, y "
                                        "la copia local no ha cambiado.");
const MessageKey SNubeComprobarApartado("SNubeComprobarApartado",
                                        "Vuelva a abrir esta ventana dentro de un rato: si el servidor ha apartado el "
                                        "horario %s, se volver\xE1 a poner en su sitio.");
const MessageKey SNubeRepuesto("SNubeRepuesto",
                               "El horario %s, que el servidor ten\xED" "a apartado con el nombre %s, vuelve a estar "
                               "en su sitio.");
const MessageKey SNubeSigueApartado("SNubeSigueApartado",
                                    "El horario %s est\xE1 apartado en la carpeta %s del servidor con el nombre %s, "
                                    "y no se ha podido volver a poner en su sitio.");
const MessageKey SNubeReponiendo("SNubeReponiendo", "Volviendo a poner en su sitio el horario %s...");
const MessageKey SNubeGuardadaQueda("SNubeGuardadaQueda", "El horario %s est\xE1 guardado en la nube.");
const MessageKey SNubeEsCarpeta("SNubeEsCarpeta",
                                "en la carpeta %s del servidor hay una carpeta %s, que no es un horario");
const MessageKey SNubeApartando("SNubeApartando",
                                "No se puede guardar todav\xED" "a el horario %s: el servidor puede estar apartando "
                                "a\xFAn, con el nombre %s, el archivo que ten\xED" "a con ese nombre. Vuelva a abrir "
                                "esta ventana dentro de un rato.");
const MessageKey SNubeApartadoCambiado("SNubeApartadoCambiado",
                                       "El archivo %s de la carpeta %s del servidor puede ser el horario %s que este "
                                       "programa apart\xF3, pero no se vuelve a poner en su sitio: el servidor ha "
                                       "cambiado desde entonces.");
const MessageKey SNubeCopiaAnterior("SNubeCopiaAnterior",
                                    "En la carpeta %s del servidor queda el archivo %s, una copia anterior del "
                                    "horario %s.");
const MessageKey SNubeHayOtraMasReciente("SNubeHayOtraMasReciente",
                                         "El horario %s, que este programa apart\xF3 con el nombre %s, no vuelve a "
                                         "su sitio: el archivo %s de la carpeta %s del servidor es una copia m\xE1s "
                                         "reciente.");
const MessageKey SNubeNoSeSabeCual("SNubeNoSeSabeCual",
                                   "En la carpeta %s del servidor hay varias copias apartadas del horario %s (%s), y "
                                   "sus nombres no dicen cu\xE1l es la m\xE1s reciente: ninguna vuelve a su sitio.");
const MessageKey SNubeNoAnota("SNubeNoAnota",
                              "el servidor no cambia el nombre de un archivo por el de otro que ya existe, y el que "
                              "hay en la nube no se ha apartado porque no se ha podido escribir el archivo %s, donde "
                              "el programa anota lo que aparta");
const MessageKey SNubeAnotacionesDanadas(
    "SNubeAnotacionesDanadas",
    "el servidor no cambia el nombre de un archivo por el de otro que ya existe, y el que hay en la nube no se ha "
    "apartado porque el archivo %s, donde el programa anota lo que aparta, est\xE1 da\xF1" "ado o no lo ha escrito "
    "este programa; mientras siga ah\xED no se puede reemplazar ning\xFAn horario de la nube. Si lo mueve a otra "
    "carpeta o lo borra, el programa empezar\xE1 uno nuevo, y lo que hubiera apartado antes quedar\xE1 en el "
    "servidor sin volver a su sitio");
const MessageKey SNubeEnvioQueda("SNubeEnvioQueda",
                                 "En la carpeta %s del servidor queda el archivo %s, de un env\xEDo del horario %s "
                                 "que no termin\xF3, y no se ha podido borrar.");
const MessageKey SNubeBorrandoEnvio("SNubeBorrandoEnvio",
                                    "Borrando lo que dej\xF3 un env\xEDo del horario %s que no termin\xF3...");
const MessageKey SNubeNoAnotaBorrado("SNubeNoAnotaBorrado",
                                     "no se ha podido escribir el archivo %s, donde el programa anota lo que deja en "
                                     "el servidor");
const MessageKey SNubeCopiaQueda("SNubeCopiaQueda",
                                 "En la carpeta %s del servidor ha quedado el archivo %s, una copia anterior del "
                                 "horario %s, que no se ha podido borrar.");
const MessageKey SNubeNoBorra("SNubeNoBorra", "No se ha podido borrar el horario de la nube: %s.");
const MessageKey SNubeNoEsta("SNubeNoEsta", "El horario %s no est\xE1 en la nube.");
const MessageKey SNubeNoHorario("SNubeNoHorario", "El archivo %s.zip de la nube no contiene un horario.");
const MessageKey SNubeDanado("SNubeDanado", "El archivo %s.zip de la nube est\xE1 incompleto o da\xF1" "ado.");
const MessageKey SNubeGrande("SNubeGrande",
                             "El archivo %s de %s.zip, tra\xED" "do de la nube, es mayor que cualquier horario de "
                             "este programa.");
const MessageKey SNubeConfigGrande("SNubeConfigGrande",
                                   "El archivo %s de %s.zip, tra\xED" "do de la nube, es mayor que cualquier archivo "
                                   "de configuraci\xF3n de este programa.");
const MessageKey SNubeSinMemoria("SNubeSinMemoria", "No hay memoria suficiente para abrir el horario %s de la nube.");
const MessageKey SNubeLenta("SNubeLenta", "No se ha podido abrir el horario %s de la nube en %d segundos.");
const MessageKey SNubeNoAbierto("SNubeNoAbierto", "El archivo %s de %s.zip, tra\xED" "do de la nube, no se ha abierto.");
const MessageKey SNubeCopiaLocal("SNubeCopiaLocal", "Se conserva la copia local %s.");
const MessageKey SNubeNoEscribe("SNubeNoEscribe", "No se ha podido escribir el archivo %s.");
const MessageKey SNubeListando("SNubeListando", "Listando los horarios de la nube...");
const MessageKey SNubeEnviando("SNubeEnviando", "Enviando el horario %s a la nube...");
const MessageKey SNubeTrayendo("SNubeTrayendo", "Trayendo el horario %s de la nube...");
const MessageKey SNubeBorrando("SNubeBorrando", "Borrando el horario %s de la nube...");

// The local headers and central directory of an archive of two files.
constexpr std::uint64_t kArchiveRecords = std::uint64_t(1) << 20;

constexpr std::string_view kZip = ".zip";

void ShowStop(const std::string& text) { storage::ShowStop(text); }

// StartFolder/nube, made when missing; empty after the message when it
// cannot be.
std::string LocalFolder() {
  const std::string folder = platform::ResolveFileName(platform::StartFolder(), platform::kCloudFolderName);
  if (platform::EnsureFolder(folder)) return folder;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(folder)));
  return {};
}

// The folder of the local copy `dataPath` (CloudLocalCopy), made when
// missing; empty after the message when it cannot be.
std::string LocalCopyFolder(const std::string& dataPath) {
  if (LocalFolder().empty()) return {};
  const std::string folder = std::filesystem::path(dataPath).parent_path().string();
  if (platform::EnsureFolder(folder)) return folder;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(folder)));
  return {};
}

bool WriteLocal(const std::string& path, std::string_view bytes) {
  if (platform::WriteFileAtomically(path, bytes)) return true;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(path)));
  return false;
}

// Where the file `file` + `ending` of `folder` waits for its place.
std::string WaitingName(const std::string& folder, const std::string& file, std::string_view ending) {
  return platform::JoinPath(folder, file + std::string(ending) + std::string(platform::kDownloadSuffix));
}

// Files fetched from the cloud or bound for it, each written where it waits
// beside the file it is to replace (its name and the program's own ending
// of a waiting download, which the next start removes should the program
// end meanwhile); what has not been put in its place goes with the object.
class WaitingFiles {
 public:
  WaitingFiles() = default;
  WaitingFiles(const WaitingFiles&) = delete;
  WaitingFiles& operator=(const WaitingFiles&) = delete;
  ~WaitingFiles() {
    for (const File& file : files_) {
      std::error_code ignored;
      std::filesystem::remove(file.Waiting, ignored);
    }
  }

  // A file Write() writes with `bytes`; without, one another writer writes.
  void Add(std::string waiting, std::string final, std::optional<std::string_view> bytes = std::nullopt) {
    files_.push_back({std::move(waiting), std::move(final), bytes});
  }
  const std::string& First() const { return files_.front().Waiting; }

  // False after the message of the file that could not be written.
  bool Write() const {
    return std::all_of(files_.begin(), files_.end(),
                       [](const File& file) { return !file.Bytes || WriteLocal(file.Waiting, *file.Bytes); });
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
    std::optional<std::string_view> Bytes;
  };
  std::vector<File> files_;
};

bool ReadLocal(const std::string& path, std::string& bytes) {
  if (platform::ReadWholeFile(path, bytes)) return true;
  ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(path)));
  return false;
}

// The failure of a transfer, in the message of `key` and then `note`;
// nothing when the user cancelled it.
void ShowTransferFailure(const MessageKey& key, const platform::NetworkError& error, const std::string& note = {}) {
  if (!CancelledByUser(error)) ShowStop(FormatMessage(key, NetworkFailureText(error)) + note);
}

// What an open that did not happen adds to its message: " Se conserva la
// copia local ..." when the local copy `path` is there, else nothing.
std::string KeptNote(const std::string& path) {
  if (!platform::FileExists(path)) return {};
  return " " + FormatMessage(SNubeCopiaLocal, storage::ShownPath(path));
}

// Why an upload of the archive `name` did not happen, and what it left on
// the server. A cancel that came once the server had been asked to rename
// is answered with what it holds; an earlier one is not told. A rename
// whose upload stays on the server may still be made after the cancel: the
// outcome is then not known, and the user is told what to check.
void ShowSaveFailure(const platform::FtpSession& session, std::string_view name, const std::string& folder,
                     std::string_view archive) {
  using Check = platform::FtpSession::RenameCheck;
  using Replacement = platform::FtpSession::Replacement;
  const bool stays = !session.Stranded().empty() || !session.MaybeStranded().empty();
  const bool unknown = session.Renamed() == Check::Unknown || (session.Renamed() == Check::NotMade && stays);
  // The old archive moved aside, or maybe moved: not everything is as it was.
  const bool moved = session.Replaced() == Replacement::LeftAside || session.Replaced() == Replacement::Unknown;
  std::string text;
  if (!CancelledByUser(session.Error())) {
    text = FormatMessage(SNubeNoGuarda, NetworkFailureText(session.Error()));
    if (unknown) text += " " + FormatMessage(SNubeSinSaber, name);
  } else if (unknown) {
    text = FormatMessage(session.Renamed() == Check::Unknown ? SNubeSinSaber : SNubeCanceladaSinSaber, name);
  } else if (moved) {
    text = FormatMessage(SNubeCanceladaApartado, name);
  } else if (session.Renamed() == Check::NotMade) {
    text = FormatMessage(SNubeCanceladaNoGuardada, name);
  }
  if (unknown) text += " " + FormatMessage(SNubeComprobar, name);
  const auto add = [&text](const std::string& more) {
    if (!more.empty()) text += (text.empty() ? "" : " ") + more;
  };
  add(ReplacedFileText(session, folder, archive));
  if (session.Replaced() == Replacement::Unknown) add(FormatMessage(SNubeComprobarApartado, name));
  add(StrandedFileText(session, folder));
  if (text.empty()) return;
  const bool told = CancelledByUser(session.Error()) && session.Renamed() == Check::NotMade && !stays &&
                    session.Replaced() == platform::FtpSession::Replacement::NotNeeded;
  platform::UI().ShowMessage(told ? InformationTitle : AttentionTitle, text,
                             told ? MessageIcon::Information : MessageIcon::Stop, MessageButtons::Ok);
}

// Whether a save of the text `typed` (Windows-1252) of the data set that
// came from the archive `origin` (none: empty) may replace the archive
// listed as `file`, or as `file` in another case, which a server that
// tells no case apart replaces too: at once when none is listed, or when
// it is the data set's own archive, or, for a data set from no archive,
// when the text names it exactly as listed; else once the user has said so.
bool MayReplace(const std::vector<CloudArchive>& archives, const std::string& file, std::string_view typed,
                const std::string& origin) {
  const CloudArchive* replaced = ListedCloudArchive(archives, file);
  if (!replaced) {
    const auto other = std::find_if(archives.begin(), archives.end(), [&](const CloudArchive& archive) {
      return platform::SameNameNoCase(archive.Name, file);
    });
    if (other != archives.end()) replaced = &*other;
  }
  if (!replaced) return true;
  if (origin.empty() ? FindCloudArchive(archives, platform::Cp1252ToUtf8(typed), false) == replaced
                     : replaced->Name == origin) {
    return true;
  }
  const std::string shown = ServerNameText(replaced->Name + std::string(kZip));
  // Enter and Esc keep the archive.
  return platform::UI().ShowMessage(WarningTitle, FormatMessage(SNubeReemplaza, shown, typed), MessageIcon::Question,
                                    MessageButtons::YesNo, platform::MessageAnswer::No) == platform::MessageAnswer::Yes;
}

// The entries of a listing, one for each line: none for a line that
// names nothing ("total 12").
std::vector<std::optional<ListingEntry>> ListingLines(std::string_view listing) {
  std::vector<std::optional<ListingEntry>> lines;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    lines.push_back(ParseListingLine(listing.substr(0, end)));
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
  }
  return lines;
}

// Whether a listed file is an archive of the cloud's: "N.zip", N a name
// that would stay in the nube folder.
bool ArchiveFileName(std::string_view file) {
  if (!file.ends_with(kZip)) return false;
  const std::string_view name = file.substr(0, file.size() - kZip.size());
  return platform::IsPlainFileName(std::string(name)) &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The listing of the centre's folder, as a step of its own.
bool ListFolder(platform::FtpSession& session, const std::string& centre, NetworkProgress& progress,
                std::string& listing) {
  const NetworkStep step(progress, MessageText(SNubeListando));
  return session.List(centre, listing);
}

// The file the listing names `file`; none when it names no such file.
std::optional<ListingEntry> ListedFile(std::string_view listing, std::string_view file) {
  for (std::optional<ListingEntry>& entry : ListingLines(listing)) {
    if (entry && !entry->Folder && entry->Name == file) return std::move(entry);
  }
  return std::nullopt;
}

// Whether the listing names `file`: a file, or else a folder (`folder`),
// in any case when `anyCase`.
bool Listed(std::string_view listing, std::string_view file, bool folder = false, bool anyCase = false) {
  for (const std::optional<ListingEntry>& entry : ListingLines(listing)) {
    if (entry && entry->Folder == folder &&
        (anyCase ? platform::SameNameNoCase(entry->Name, file) : entry->Name == file)) {
      return true;
    }
  }
  return false;
}

// What saves of this program left on a server under names of their own:
// the archives moved aside on a server that will not rename onto a file,
// which a listing is to put back, and the older copies that could not be
// deleted, which stay. A file named like these that is not noted here is
// not the program's to move. The record is kept in the cloud's folder, so
// that the program started again, or after a kill in the middle of a save,
// still knows what it left: each entry is written before the step that may
// leave its file is sent, and changed or cleared once the step's outcome
// is known.
struct LeftAside {
  std::string Where;    // the server, the account and the folder
  std::string File;     // "N.zip.<token>.old"
  std::string Archive;  // "N.zip"
  bool PutBack = false;
  // An older copy, or an upload that would not go, the user has been told
  // of (a listing names each one once).
  bool Told = false;
  // The move aside was sent, and no listing has shown its outcome since:
  // the server may still make it, until then (seconds since 1970).
  std::optional<std::int64_t> PendingUntil;
  // The archive's size as listed before it moved: a file of another size
  // under its temporary name is no longer what the program moved.
  std::optional<std::uint64_t> Size;
  // The upload that was to take the archive's name when the program last
  // knew of it: while it is listed under its own name, it did not.
  std::string Upload;
  // File is a save's upload under its own name ("N.zip.<token>.part"),
  // noted before it is sent: once no running save holds its lock
  // (UploadLockPath), a kill ended that save, and the file is the program's
  // to clear.
  bool Partial = false;
};

// The archive whose upload under its own name `file` is
// ("N.zip.<token>.part"); none for every other name.
std::optional<std::string> NameBeforeUpload(std::string_view file) {
  constexpr std::string_view kPart = ".part";
  constexpr std::size_t kTokenLength = 16;
  if (!file.ends_with(kPart)) return std::nullopt;
  file.remove_suffix(kPart.size());
  if (file.size() < kTokenLength + 2 || file[file.size() - kTokenLength - 1] != '.') return std::nullopt;
  if (file.substr(file.size() - kTokenLength).find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(file.substr(0, file.size() - kTokenLength - 1));
}

// The lock a save holds while its upload `file` may still be on its way:
// StartFolder/nube/envio-<token>.lock, held by the running program alone.
std::string UploadLockPath(std::string_view file) {
  const std::string_view token = file.substr(file.size() - std::string_view(".part").size() - 16, 16);
  return platform::JoinPath(platform::ResolveFileName(platform::StartFolder(), platform::kCloudFolderName),
                            "envio-" + std::string(token) + ".lock");
}
constexpr const char* kLockingProgram = "Zedavozi";

constexpr std::string_view kLeftAsideFileName = "apartados.lst";
constexpr std::string_view kLeftAsideHeading = "Zedavozi nube 1\n";
// Far more than a school's saves ever leave: a larger file is not the record.
constexpr std::uint64_t kLeftAsideFileLimit = std::uint64_t(1) << 20;

std::string LeftAsidePath() {
  return platform::JoinPath(platform::ResolveFileName(platform::StartFolder(), platform::kCloudFolderName),
                            std::string(kLeftAsideFileName));
}

// The record's fields are separated by tabs and its entries by line
// breaks: those, "%" and the other control characters are written as
// "%XX".
std::string RecordField(std::string_view text) {
  std::string field;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '%' || byte == 0x7F) {
      char coded[4];
      std::snprintf(coded, sizeof coded, "%%%02X", byte);
      field += coded;
    } else {
      field += c;
    }
  }
  return field;
}
std::optional<std::string> FieldText(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    unsigned value = 0;
    for (const char digit : field.substr(i + 1, 2)) {
      const std::size_t at = std::string_view("0123456789ABCDEF").find(digit);
      if (at == std::string_view::npos) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(at);
    }
    text += static_cast<char>(value);
    i += 2;
  }
  return text;
}
template <typename Number>
std::optional<Number> FieldNumber(std::string_view field) {
  Number value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// The record as the file holds it (none there holds no entry), an entry
// that cannot be read left out; none when something is there that cannot
// be read or is not the record, which is then never written over.
std::optional<std::vector<LeftAside>> ReadLeftAside() {
  std::string bytes;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(LeftAsidePath(), error);
  if (status.type() == std::filesystem::file_type::not_found) return std::vector<LeftAside>{};
  if (!platform::ReadFileStart(LeftAsidePath(), kLeftAsideFileLimit + 1, bytes) || bytes.size() > kLeftAsideFileLimit ||
      (!bytes.empty() && !bytes.starts_with(kLeftAsideHeading))) {
    return std::nullopt;
  }
  std::vector<LeftAside> files;
  if (bytes.empty()) return files;
  std::string_view rest = std::string_view(bytes).substr(kLeftAsideHeading.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1)) {
      fields.push_back(line.substr(0, tab));
    }
    fields.push_back(line);
    const std::string_view kind = fields[0];
    if (fields.size() != 7 || (kind != "back" && kind != "older" && kind != "named" && kind != "upload" &&
                               kind != "upload-named")) {
      continue;
    }
    LeftAside file;
    file.PutBack = kind == "back";
    file.Told = kind == "named" || kind == "upload-named";
    file.Partial = kind.starts_with("upload");
    const std::optional<std::string> where = FieldText(fields[1]);
    const std::optional<std::string> name = FieldText(fields[2]);
    const std::optional<std::string> archive = FieldText(fields[3]);
    const std::optional<std::string> upload = FieldText(fields[6]);
    if (!where || !name || !archive || !upload ||
        (file.Partial ? NameBeforeUpload(*name) : platform::NameBeforeAside(*name)) != *archive) {
      continue;
    }
    file.Where = *where;
    file.File = *name;
    file.Archive = *archive;
    file.Upload = *upload;
    file.PendingUntil = FieldNumber<std::int64_t>(fields[4]);
    file.Size = FieldNumber<std::uint64_t>(fields[5]);
    files.push_back(std::move(file));
  }
  return files;
}

// Whether a file stands under the record's name that is not the record
// (another file, or one damaged): it can be read, but not as the record.
bool LeftAsideDamaged() {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(LeftAsidePath(), error))) return false;
  std::string bytes;
  return platform::ReadFileStart(LeftAsidePath(), kLeftAsideFileLimit + 1, bytes) && !ReadLeftAside();
}

// Writes the record whole, or removes it when it holds nothing; false when
// it could not be (the message is the caller's to give).
bool WriteLeftAside(const std::vector<LeftAside>& files) {
  const std::string path = LeftAsidePath();
  if (files.empty()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return true;
    std::filesystem::remove(path, error);
    return !error;
  }
  if (!platform::EnsureFolder(std::filesystem::path(path).parent_path().string())) return false;
  std::string bytes(kLeftAsideHeading);
  for (const LeftAside& file : files) {
    const char* kind = file.Partial ? (file.Told ? "upload-named" : "upload")
                       : file.PutBack ? "back"
                       : file.Told    ? "named"
                                      : "older";
    bytes += std::string(kind) + "\t" + RecordField(file.Where) + "\t" +
             RecordField(file.File) + "\t" + RecordField(file.Archive) + "\t" +
             (file.PendingUntil ? std::to_string(*file.PendingUntil) : std::string()) + "\t" +
             (file.Size ? std::to_string(*file.Size) : std::string()) + "\t" + RecordField(file.Upload) + "\n";
  }
  return platform::WriteFileAtomically(path, bytes);
}

// How long a server may still carry out a move aside whose answer never
// came: far past any command's time-out.
constexpr std::chrono::minutes kPendingMoveLimit{5};

std::int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A time set further off than the limit (the clock put back since) ends
// the wait at once.
bool Pending(const LeftAside& file) {
  const std::int64_t now = SecondsNow();
  return file.PendingUntil && now < *file.PendingUntil &&
         *file.PendingUntil - now <= std::chrono::seconds(kPendingMoveLimit).count();
}

// What a listing of the folder `where` tells of the files noted there: one
// listed is no longer pending, one to go back whose name another archive
// holds now is an older copy, and one gone (put back, deleted) is
// forgotten once no move of it may be pending. The entries of that folder
// as they now stand.
std::vector<LeftAside> Review(const std::string& where, std::string_view listing) {
  const std::optional<std::vector<LeftAside>> read = ReadLeftAside();
  if (!read) return {};
  std::vector<LeftAside> files = *read;
  for (LeftAside& file : files) {
    if (file.Where != where || !Listed(listing, file.File)) continue;
    file.PendingUntil.reset();
    if (Listed(listing, file.Archive)) file.PutBack = false;
  }
  // An upload not listed is forgotten once no running save holds it (its
  // lock then goes with the lock object).
  std::erase_if(files, [&](const LeftAside& file) {
    if (file.Where != where || Pending(file) || Listed(listing, file.File)) return false;
    return !file.Partial ||
           platform::LockFile(UploadLockPath(file.File)).Take(kLockingProgram) == platform::LockFile::Outcome::Taken;
  });
  const auto same = [](const LeftAside& a, const LeftAside& b) {
    return a.Where == b.Where && a.File == b.File && a.PutBack == b.PutBack && a.Told == b.Told &&
           a.PendingUntil == b.PendingUntil;
  };
  // A record that cannot be written now is reviewed again by the next
  // listing, which finds the same.
  if (!std::equal(files.begin(), files.end(), read->begin(), read->end(), same)) (void)WriteLeftAside(files);
  std::erase_if(files, [&](const LeftAside& file) { return file.Where != where; });
  return files;
}

}  // namespace

const MessageKey SMaxArchivosNube("SMaxArchivosNube", "El n\xFAmero m\xE1ximo de archivos es 20.");
const MessageKey SEstaSeguro("SEstaSeguro", "\xBF" "Esta usted seguro?.");
const MessageKey SNubeNombreLargo("SNubeNombreLargo",
                                  "El nombre tiene %d caracteres; como m\xE1ximo puede tener %d.");

std::vector<CloudArchive> CloudArchives(std::string_view listing) {
  std::vector<CloudArchive> archives;
  int position = 0;
  for (const std::optional<ListingEntry>& entry : ListingLines(listing)) {
    ++position;
    if (!entry || entry->Folder || !ArchiveFileName(entry->Name)) continue;
    archives.push_back({position, entry->Name.substr(0, entry->Name.size() - kZip.size()), entry->Date});
  }
  return archives;
}

std::vector<AsideArchive> AsideArchives(std::string_view listing) {
  std::vector<std::string> files;
  for (const std::optional<ListingEntry>& entry : ListingLines(listing)) {
    if (entry && !entry->Folder) files.push_back(entry->Name);
  }
  std::vector<AsideArchive> aside;
  for (const std::string& file : files) {
    const std::optional<std::string> archive = platform::NameBeforeAside(file);
    if (!archive || !ArchiveFileName(*archive) || std::find(files.begin(), files.end(), *archive) != files.end()) {
      continue;
    }
    const auto same = std::find_if(aside.begin(), aside.end(),
                                   [&](const AsideArchive& earlier) { return earlier.Archive == *archive; });
    if (same == aside.end()) {
      aside.push_back({*archive, {}, {file}});
    } else {
      same->Others.push_back(file);
    }
  }
  for (AsideArchive& archive : aside) {
    std::vector<std::string>& moved = archive.Others;
    const auto newest = std::max_element(moved.begin(), moved.end(), [](const std::string& a, const std::string& b) {
      return platform::AsideOrder(a).value_or(0) < platform::AsideOrder(b).value_or(0);
    });
    const std::optional<std::uint32_t> order = platform::AsideOrder(*newest);
    const bool told = moved.size() == 1 ||
                      (order && std::all_of(moved.begin(), moved.end(), [&](const std::string& file) {
                         const std::optional<std::uint32_t> other = platform::AsideOrder(file);
                         return other && (file == *newest || *other < *order);
                       }));
    if (!told) continue;
    archive.File = *newest;
    moved.erase(newest);
  }
  return aside;
}

std::uint32_t NextAsideOrder(std::string_view listing, std::string_view archive) {
  std::uint32_t last = 0;
  for (const std::optional<ListingEntry>& entry : ListingLines(listing)) {
    if (!entry || entry->Folder || platform::NameBeforeAside(entry->Name) != archive) continue;
    last = std::max(last, platform::AsideOrder(entry->Name).value_or(0));
  }
  return last + 1;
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
    const auto same = [&](const std::string& listed) {
      return ignoreCase ? platform::SameNameNoCase(listed, wanted) : listed == wanted;
    };
    // The name as the grid shows it, which no other name shows as.
    for (const CloudArchive& archive : archives) {
      if (same(platform::VisibleText(archive.Name))) return &archive;
    }
    for (const CloudArchive& archive : archives) {
      if (same(archive.Name)) return &archive;
    }
    return nullptr;
  };
  if (const CloudArchive* archive = find(name)) return archive;
  if (name.size() > kZip.size() && platform::SameNameNoCase(name.substr(name.size() - kZip.size()), kZip)) {
    return find(name.substr(0, name.size() - kZip.size()));
  }
  return nullptr;
}

const CloudArchive* ListedCloudArchive(const std::vector<CloudArchive>& archives, std::string_view name) {
  const auto listed = std::find_if(archives.begin(), archives.end(),
                                   [&](const CloudArchive& archive) { return archive.Name == name; });
  return listed == archives.end() ? nullptr : &*listed;
}

std::optional<CloudEntry> CloudEntryKind(std::string_view entry, std::string_view name) {
  if (entry.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  const std::string base(name);
  if (platform::SameNameNoCase(entry, base + ".dat")) return CloudEntry::DataSet;
  if (platform::SameNameNoCase(entry, base + ".cfg")) return CloudEntry::Settings;
  return std::nullopt;
}

platform::ZipRead ReadCloudArchive(std::string_view archive, std::string_view name, CloudFiles& files,
                                   const std::function<bool()>& goOn) {
  files = {};
  // A name that is not UTF-8 is read as Windows-1252, the program's own
  // code page (an archive it made on another system names its data set so).
  const std::string stem = platform::IsUtf8(name) ? std::string(name) : platform::Cp1252ToUtf8(name);
  bool dataSet = false;
  bool settings = false;
  // The entry judged last is the one a refusal for its size names.
  const auto wanted = [&](std::string_view entry) -> std::optional<std::uint64_t> {
    const std::optional<CloudEntry> kind = CloudEntryKind(entry, stem);
    const bool first = kind && !std::exchange(*kind == CloudEntry::DataSet ? dataSet : settings, true);
    if (!first) return std::nullopt;
    files.Judged = std::string(entry);
    files.JudgedKind = *kind;
    return *kind == CloudEntry::DataSet ? LargestWrittenDataSetSize() : ProgramSettingsSize;
  };
  std::vector<platform::ZipEntry> entries;
  const platform::ZipRead read =
      platform::ReadLimitedZipArchive(archive, wanted, LargestWrittenDataSetSize() + ProgramSettingsSize, entries, goOn);
  for (platform::ZipEntry& entry : entries) {
    const std::optional<CloudEntry> kind = CloudEntryKind(entry.Name, stem);
    (kind == CloudEntry::DataSet ? files.DataSet : files.Settings) = std::move(entry);
  }
  return read;
}

std::uint64_t CloudArchiveLimit() { return LargestWrittenDataSetSize() + ProgramSettingsSize + kArchiveRecords; }

std::string CloudLocalCopy(std::string_view file) {
  // Capitals as the names fold (the marks of what VisibleText shows hold
  // capitals of their own, and never fold onto another name's).
  std::string coded;
  const bool lower = platform::Utf8ToCp1252(file, coded)
                         ? platform::ToLowerCp1252(coded) == coded
                         : std::none_of(file.begin(), file.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const std::string local = platform::VisibleText(file);
  const std::string nube = platform::ResolveFileName(platform::StartFolder(), platform::kCloudFolderName);
  return platform::JoinPath(lower ? nube : platform::JoinPath(nube, local), local + ".dat");
}

std::string CloudOrigin(std::string_view dataFilePath) {
  const std::filesystem::path path{std::string(dataFilePath)};
  if (path.extension() != ".dat") return {};
  const std::string local = path.stem().string();
  const std::string file = platform::TextFromVisible(local);
  if (local.empty() || platform::VisibleText(file) != local || CloudLocalCopy(file) != dataFilePath) return {};
  return file;
}

// --- The store ------------------------------------------------------------------

CloudStore::CloudStore(CloudSettings settings) : settings_(std::move(settings)) {}

void CloudStore::ShowNoConnection(const platform::NetworkError& error) const {
  if (CancelledByUser(error)) return;
  ShowStop(MessageText(SNoConectaNube) + ": " + NetworkFailureText(error) + ".");
}

std::string CloudStore::Where() const {
  return settings_.Ftp.Url + "\n" + settings_.Ftp.User + "\n" + settings_.Centre;
}

bool CloudStore::NoteLeftover(platform::FtpSession::Leftover step, const LeftoverNote& note) const {
  using Leftover = platform::FtpSession::Leftover;
  std::optional<std::vector<LeftAside>> read = ReadLeftAside();
  if (!read) return false;
  std::vector<LeftAside>& files = *read;
  std::erase_if(files, [&](const LeftAside& file) { return file.Where == Where() && file.File == note.Aside; });
  LeftAside left{Where(), note.Aside, note.Archive, step != Leftover::Deleting, false, std::nullopt, note.Size, {}};
  // The move may be made however the program ends; once it is answered
  // nothing is pending, and the upload may take the name.
  if (step == Leftover::MovingAside) left.PendingUntil = SecondsNow() + std::chrono::seconds(kPendingMoveLimit).count();
  if (step == Leftover::TakingName) left.Upload = note.Upload;
  files.push_back(std::move(left));
  return WriteLeftAside(files);
}

void CloudStore::NoteLeftAside(const platform::FtpSession& session, const LeftoverNote& note) const {
  using Replacement = platform::FtpSession::Replacement;
  std::optional<std::vector<LeftAside>> read = ReadLeftAside();
  if (note.Aside.empty() || !read) return;
  std::vector<LeftAside>& files = *read;
  std::erase_if(files, [&](const LeftAside& file) { return file.Where == Where() && file.File == note.Aside; });
  if (session.Aside() == note.Aside &&
      (session.Replaced() == Replacement::LeftAside || session.Replaced() == Replacement::Unknown)) {
    LeftAside left{Where(), note.Aside, note.Archive, true, false, std::nullopt, note.Size, {}};
    if (session.Replaced() == Replacement::Unknown) {
      left.PendingUntil = SecondsNow() + std::chrono::seconds(kPendingMoveLimit).count();
    }
    // Whether the upload took the name is not known while it stays under
    // its own.
    if (session.Renamed() == platform::FtpSession::RenameCheck::Unknown &&
        (session.Stranded() == note.Upload || session.MaybeStranded() == note.Upload)) {
      left.Upload = note.Upload;
    }
    files.push_back(std::move(left));
  } else if (session.Stranded() == note.Aside || session.MaybeStranded() == note.Aside) {
    // The older copy the upload replaced, which would not go: the save's
    // message names it.
    files.push_back({Where(), note.Aside, note.Archive, false, true, std::nullopt, note.Size, {}});
  }
  // Unwritten, the entry noted before the step stands: it is put back only
  // while no archive holds its name.
  (void)WriteLeftAside(files);
}

bool CloudStore::ListArchives(platform::FtpSession& session, NetworkProgress& progress) {
  std::string listing;
  if (!ListFolder(session, settings_.Centre, progress, listing)) return false;
  const std::vector<LeftAside> noted = Review(Where(), listing);
  // What a kill left of this program's uploads, which no running save
  // holds, is cleared; one that will not go is named, once.
  std::vector<std::string> cleared;
  std::vector<LeftAside> stuck;
  for (const LeftAside& left : noted) {
    if (!left.Partial || !Listed(listing, left.File)) continue;
    platform::LockFile lock(UploadLockPath(left.File));
    if (lock.Take(kLockingProgram) != platform::LockFile::Outcome::Taken) continue;
    const std::string name = left.Archive.substr(0, left.Archive.size() - kZip.size());
    const NetworkStep step(progress, FormatMessage(SNubeBorrandoEnvio, ServerNameText(name)));
    if (session.Delete(settings_.Centre, left.File)) {
      cleared.push_back(left.File);
    } else if (!left.Told) {
      stuck.push_back(left);
    }
  }
  const auto ours = [&](const std::string& file) {
    return std::find_if(noted.begin(), noted.end(),
                        [&](const LeftAside& left) { return left.File == file && left.PutBack; });
  };
  // What the program moved aside itself goes back while it is the newest
  // copy of its name on the server (another machine's save may have moved
  // a later one aside since) and its file is as it left it; where the
  // server has changed since (another file under that name, an upload that
  // may have taken the archive's name and gone since), it is named and no
  // longer the program's to move. One a newer copy followed is an older
  // copy from then on; where the names do not tell which is the newest,
  // none goes back.
  std::vector<AsideArchive> back;
  std::vector<AsideArchive> changed;
  std::vector<std::pair<std::string, AsideArchive>> followed;
  std::vector<AsideArchive> untold;
  for (const AsideArchive& archive : AsideArchives(listing)) {
    const auto isOurs = [&](const std::string& file) { return ours(file) != noted.end(); };
    if (archive.File.empty()) {
      if (std::any_of(archive.Others.begin(), archive.Others.end(), isOurs)) untold.push_back(archive);
      continue;
    }
    const auto file = ours(archive.File);
    if (file == noted.end()) {
      for (const std::string& other : archive.Others) {
        if (isOurs(other)) followed.emplace_back(other, archive);
      }
      continue;
    }
    const std::optional<ListingEntry> entry = ListedFile(listing, archive.File);
    const bool same = (!file->Size || !entry || !entry->Size || *file->Size == *entry->Size) &&
                      (file->Upload.empty() || Listed(listing, file->Upload));
    (same ? back : changed).push_back(archive);
  }
  const auto shown = [](const AsideArchive& archive) {
    return ServerNameText(archive.Archive.substr(0, archive.Archive.size() - kZip.size()));
  };
  const std::string folder = ServerNameText(settings_.Centre);
  std::string text;
  bool stays = false;
  // The older copies named here, which are not named again.
  std::vector<std::string> told;
  const auto say = [&](const std::string& said) {
    if (!said.empty()) text += (text.empty() ? "" : " ") + said;
  };
  const auto sayOlder = [&](const std::string& file, const AsideArchive& archive) {
    if (std::find(told.begin(), told.end(), file) != told.end()) return;
    told.push_back(file);
    say(FormatMessage(SNubeCopiaAnterior, folder, ServerNameText(file), shown(archive)));
  };
  if (!back.empty()) {
    for (const AsideArchive& archive : back) {
      const NetworkStep step(progress, FormatMessage(SNubeReponiendo, shown(archive)));
      (void)session.Rename(settings_.Centre, archive.File, archive.Archive);
    }
    // The folder as it is now tells what went back.
    if (!ListFolder(session, settings_.Centre, progress, listing)) return false;
    (void)Review(Where(), listing);
    const std::vector<CloudArchive> archives = CloudArchives(listing);
    for (const AsideArchive& archive : back) {
      if (Listed(listing, archive.File)) {
        stays = true;
        say(FormatMessage(SNubeSigueApartado, shown(archive), folder, ServerNameText(archive.File)));
      } else if (ListedCloudArchive(archives, archive.Archive.substr(0, archive.Archive.size() - kZip.size()))) {
        say(FormatMessage(SNubeRepuesto, shown(archive), ServerNameText(archive.File)));
        for (const std::string& other : archive.Others) {
          if (Listed(listing, other)) sayOlder(other, archive);
        }
      }
    }
  }
  for (const AsideArchive& archive : changed) {
    stays = true;
    say(FormatMessage(SNubeApartadoCambiado, ServerNameText(archive.File), folder, shown(archive)));
  }
  for (const auto& [file, archive] : followed) {
    stays = true;
    told.push_back(file);
    say(FormatMessage(SNubeHayOtraMasReciente, shown(archive), ServerNameText(file), ServerNameText(archive.File), folder));
    for (const std::string& other : archive.Others) {
      if (other != file && std::none_of(followed.begin(), followed.end(), [&](const auto& ours) {
            return ours.first == other;
          })) {
        sayOlder(other, archive);
      }
    }
  }
  for (const LeftAside& left : stuck) {
    told.push_back(left.File);
    const std::string name = left.Archive.substr(0, left.Archive.size() - kZip.size());
    say(FormatMessage(SNubeEnvioQueda, folder, ServerNameText(left.File), ServerNameText(name)));
  }
  for (const AsideArchive& archive : untold) {
    stays = true;
    std::string files;
    for (const std::string& file : archive.Others) files += (files.empty() ? "" : ", ") + ServerNameText(file);
    say(FormatMessage(SNubeNoSeSabeCual, folder, shown(archive), files));
  }
  // What the record holds of the others: the changed ones are forgotten,
  // those a newer copy followed are older copies, and each older copy is
  // named once.
  std::optional<std::vector<LeftAside>> files = ReadLeftAside();
  if (files) {
    const std::size_t before = files->size();
    std::erase_if(*files, [&](const LeftAside& file) {
      return file.Where == Where() &&
             (std::any_of(changed.begin(), changed.end(),
                          [&](const AsideArchive& archive) { return archive.File == file.File; }) ||
              std::find(cleared.begin(), cleared.end(), file.File) != cleared.end());
    });
    bool rewritten = files->size() != before;
    for (LeftAside& file : *files) {
      if (file.Where != Where()) continue;
      if (std::any_of(followed.begin(), followed.end(), [&](const auto& ours) { return ours.first == file.File; })) {
        file.PutBack = false;
      }
      if (file.PutBack || file.Told || !Listed(listing, file.File)) continue;
      if (file.Partial && std::find(told.begin(), told.end(), file.File) == told.end()) continue;
      if (std::find(told.begin(), told.end(), file.File) == told.end()) {
        told.push_back(file.File);
        const std::string name = file.Archive.substr(0, file.Archive.size() - kZip.size());
        say(FormatMessage(SNubeCopiaAnterior, folder, ServerNameText(file.File), ServerNameText(name)));
      }
      file.Told = true;
      rewritten = true;
    }
    if (rewritten) (void)WriteLeftAside(*files);
  }
  if (!text.empty()) {
    platform::UI().ShowMessage(stays ? AttentionTitle : InformationTitle, text,
                               stays ? MessageIcon::Stop : MessageIcon::Information, MessageButtons::Ok);
  }
  archives_ = CloudArchives(listing);
  listing_ = std::move(listing);
  return true;
}

bool CloudStore::List(NetworkProgress& progress) {
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  if (!ListArchives(session, progress)) {
    archives_.clear();
    ShowNoConnection(session.Error());
    return false;
  }
  return true;
}

CloudSaveResult CloudStore::Save(std::string_view fileName, std::string_view typed, DataSetCommands& commands,
                                 NetworkProgress& progress) {
  const std::string file(fileName);
  if (file.empty()) return CloudSaveResult::Failed;
  const std::string name = ServerNameText(file);
  const std::string archiveFile = file + std::string(kZip);
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  // The limit counts what the folder holds now, not what it held when the
  // dialog opened.
  if (!ListArchives(session, progress)) {
    ShowNoConnection(session.Error());
    return CloudSaveResult::Failed;
  }
  if (!CloudSaveAllowed(archives_, file)) {
    platform::UI().ShowMessage(AttentionTitle, MessageText(SMaxArchivosNube), MessageIcon::Stop, MessageButtons::Ok);
    return CloudSaveResult::TooMany;
  }
  // A folder is no archive of the program's: it is never moved aside.
  if (Listed(listing_, archiveFile, true, true)) {
    ShowStop(FormatMessage(SNubeNoGuarda, FormatMessage(SNubeEsCarpeta, ServerNameText(settings_.Centre),
                                                        ServerNameText(archiveFile))));
    return CloudSaveResult::Failed;
  }
  // Not while the server may still move the archive of that name aside: it
  // would move this upload.
  {
    const std::vector<LeftAside> noted = ReadLeftAside().value_or(std::vector<LeftAside>{});
    const auto pending = std::find_if(noted.begin(), noted.end(), [&](const LeftAside& left) {
      return left.Where == Where() && Pending(left) && platform::SameNameNoCase(left.Archive, archiveFile);
    });
    if (pending != noted.end()) {
      ShowStop(FormatMessage(SNubeApartando, name, ServerNameText(pending->File)));
      return CloudSaveResult::Failed;
    }
  }
  if (!MayReplace(archives_, file, typed, CloudOrigin(DataFilePath))) return CloudSaveResult::Failed;

  const std::string dataPath = CloudLocalCopy(file);
  const std::string folder = LocalCopyFolder(dataPath);
  if (folder.empty()) return CloudSaveResult::Failed;
  const std::string local = platform::VisibleText(file);
  const std::string settingsPath = SettingsFilePath(SettingsMode::DataSet, dataPath);
  const std::string zipPath = platform::JoinPath(folder, local + std::string(kZip));
  // The files wait beside the local ones until the server has the archive:
  // a save that does not reach it leaves every local file as it was.
  WaitingFiles waiting;
  const std::string waitingData = WaitingName(folder, local, "");
  waiting.Add(waitingData, dataPath);
  std::vector<platform::ZipEntry> entries(2);
  std::string archive;
  bool cancelledLate = false;
  // The entries are named as an open of the archive finds them.
  const std::string stem = platform::IsUtf8(file) ? file : platform::Cp1252ToUtf8(file);
  const auto upload = [&] {
    entries[0].Name = stem + ".dat";
    entries[1].Name = stem + ".cfg";
    entries[1].Bytes = EncodeSettings(SettingsMode::DataSet);
    if (!ReadLocal(waitingData, entries[0].Bytes)) return false;
    if (!platform::BuildZipArchive(entries, archive)) {
      ShowStop(FormatMessage(SNubeNoEscribe, storage::ShownPath(zipPath)));
      return false;
    }
    waiting.Add(WaitingName(folder, local, ".cfg"), settingsPath, entries[1].Bytes);
    waiting.Add(WaitingName(folder, local, kZip), zipPath, archive);
    if (!waiting.Write()) return false;
    bool stored = false;
    ShowCleanUps(session, progress);
    // What the upload may leave on the server is noted before each step
    // that may leave it: the old archive is not moved aside unnoted.
    LeftoverNote note{archiveFile, {}, {}, std::nullopt};
    if (const std::optional<ListingEntry> old = ListedFile(listing_, archiveFile)) note.Size = old->Size;
    bool unnoted = false;
    // The upload is noted under a lock the save holds while it runs: what
    // a kill leaves of it is cleared by a later listing.
    std::optional<platform::LockFile> uploadLock;
    std::string sent;
    session.SetLeftoverNotice([&](platform::FtpSession::Leftover step, const std::string& aside,
                                  const std::string& upload) {
      if (step == platform::FtpSession::Leftover::Uploading) {
        uploadLock.emplace(UploadLockPath(upload));
        std::optional<std::vector<LeftAside>> files = ReadLeftAside();
        if (uploadLock->Take(kLockingProgram) != platform::LockFile::Outcome::Taken || !files) return true;
        LeftAside left;
        left.Where = Where();
        left.File = upload;
        left.Archive = archiveFile;
        left.Partial = true;
        files->push_back(std::move(left));
        if (WriteLeftAside(*files)) sent = upload;
        return true;
      }
      note.Aside = aside;
      note.Upload = upload;
      const bool written = NoteLeftover(step, note);
      if (step == platform::FtpSession::Leftover::MovingAside) unnoted = !written;
      return written;
    });
    // The old archive, moved aside, states that it held the name after
    // every copy the server holds aside under it.
    session.SetAsideOrder(NextAsideOrder(listing_, archiveFile));
    {
      const NetworkStep step(progress, FormatMessage(SNubeEnviando, name));
      stored = session.Store(settings_.Centre, archiveFile, archive);
    }
    session.SetLeftoverNotice({});
    if (unnoted) note.Aside.clear();
    NoteLeftAside(session, note);
    // The upload has taken the name or gone, or stays, and the messages
    // below name it: the record is as it was before the save.
    if (std::optional<std::vector<LeftAside>> files = ReadLeftAside(); files && !sent.empty()) {
      std::erase_if(*files, [&](const LeftAside& file) {
        return file.Where == Where() && file.Partial && file.File == sent;
      });
      (void)WriteLeftAside(*files);
    }
    const bool cancelled = CancelledByUser(session.Error());
    cancelledLate = cancelled && session.Renamed() != platform::FtpSession::RenameCheck::NotNeeded;
    if (unnoted) {
      const std::string text = StrandedFileText(session, settings_.Centre);
      const MessageKey& why = LeftAsideDamaged() ? SNubeAnotacionesDanadas : SNubeNoAnota;
      ShowStop(FormatMessage(SNubeNoGuarda, FormatMessage(why, storage::ShownPath(LeftAsidePath()))) +
               (text.empty() ? "" : " " + text));
      return false;
    }
    if (!stored) {
      ShowSaveFailure(session, name, settings_.Centre, archiveFile);
      return false;
    }
    if (!waiting.Place()) return false;
    // The cancel came too late: the save is done, as any save. The old
    // archive a server would not rename onto may stay under another name.
    const std::string stranded = StrandedFileText(session, settings_.Centre);
    if (cancelled || !stranded.empty()) {
      const std::string text = FormatMessage(cancelled ? SNubeCanceladaGuardada : SNubeGuardadaQueda, name);
      platform::UI().ShowMessage(InformationTitle, stranded.empty() ? text : text + " " + stranded,
                                 MessageIcon::Information, MessageButtons::Ok);
    }
    return true;
  };
  // A copy, not a save: unless nube/N.dat is the data set's own file, its
  // flags and path stay as they are. The writer says why it failed.
  const bool saved = commands.WriteStagedDataFile(waitingData, dataPath, upload) == 1;
  if (cancelledLate) return CloudSaveResult::CancelledLate;
  return saved ? CloudSaveResult::Saved : CloudSaveResult::Failed;
}

bool CloudStore::Open(std::string_view name, DataSetCommands& commands, NetworkProgress& progress) {
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  if (!ListArchives(session, progress)) {
    ShowNoConnection(session.Error());
    return false;
  }
  const CloudArchive* found = ListedCloudArchive(archives_, name);
  if (!found) {
    ShowStop(FormatMessage(SNubeNoEsta, ServerNameText(name)));
    return false;
  }
  // Here the file is named as the grid shows it.
  const std::string file = found->Name;
  const std::string local = platform::VisibleText(file);
  const std::string dataPath = CloudLocalCopy(file);
  const std::string kept = KeptNote(dataPath);
  // The download, the inflating and the reading are one step: its window
  // stays, its overall limit counts from the download's start, and a
  // cancel stops whichever part is under way.
  std::optional<NetworkStep> step(std::in_place, progress, FormatMessage(SNubeTrayendo, ServerNameText(file)));
  const std::chrono::milliseconds limit = platform::CurrentNetworkTimeouts().Overall;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool overTime = false;
  // The clock is read after the wait: the windows may have run long in it.
  const auto goOn = [&] {
    const bool waiting = progress.Waiting();
    overTime = waiting && std::chrono::steady_clock::now() >= deadline;
    return waiting && !overTime;
  };
  // A failure before the read ends the step, then says why and what stays.
  const auto stop = [&](const std::string& text) {
    step.reset();
    if (!text.empty()) ShowStop(text + kept);
    return false;
  };
  const auto stopped = [&] {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    return stop(overTime ? FormatMessage(SNubeLenta, ServerNameText(file), static_cast<long long>(seconds))
                         : std::string());
  };
  std::string archive;
  if (!session.Retrieve(settings_.Centre, file + std::string(kZip), CloudArchiveLimit(), archive)) {
    step.reset();
    ShowTransferFailure(SNubeNoTrae, session.Error(), kept);
    return false;
  }
  CloudFiles files;
  switch (ReadCloudArchive(archive, file, files, goOn)) {
    case platform::ZipRead::Read: break;
    case platform::ZipRead::NotArchive: return stop(FormatMessage(SNubeDanado, ServerNameText(file)));
    case platform::ZipRead::TooLarge:
      return stop(FormatMessage(files.JudgedKind == CloudEntry::Settings ? SNubeConfigGrande : SNubeGrande,
                                ServerNameText(files.Judged), ServerNameText(file)));
    case platform::ZipRead::OutOfMemory: return stop(FormatMessage(SNubeSinMemoria, ServerNameText(file)));
    case platform::ZipRead::Stopped: return stopped();
  }
  if (!files.DataSet) return stop(FormatMessage(SNubeNoHorario, ServerNameText(file)));
  const std::string folder = LocalCopyFolder(dataPath);
  if (folder.empty()) return stop({});
  const std::string settingsPath = SettingsFilePath(SettingsMode::DataSet, dataPath);
  // The fetched files wait beside the local copy until the data set has
  // been read from them: a download that is not a data set the program
  // opens costs no local file. The data set waits under its own stem, so
  // that the notes file beside the local copy is read with it.
  WaitingFiles fetched;
  fetched.Add(WaitingName(folder, local, ""), dataPath, files.DataSet->Bytes);
  if (files.Settings) fetched.Add(WaitingName(folder, local, ".cfg"), settingsPath, files.Settings->Bytes);
  fetched.Add(WaitingName(folder, local, kZip), platform::JoinPath(folder, local + std::string(kZip)), archive);
  if (!fetched.Write()) return stop({});
  const auto place = [&] {
    // A cancel or the limit during the read still keeps everything as it was.
    if (!goOn()) return stopped();
    step.reset();
    if (!fetched.Place()) return false;
    // Settings left from an earlier copy are not this data set's.
    if (!files.Settings) {
      std::error_code ignored;
      std::filesystem::remove(settingsPath, ignored);
    }
    return true;
  };
  // A refused data set names what was fetched and what was kept.
  const std::string refusalNote =
      FormatMessage(SNubeNoAbierto, ServerNameText(files.DataSet->Name), ServerNameText(file)) + kept;
  return commands.OpenFetchedDataFile(fetched.First(), dataPath, place, refusalNote) == 1;
}

bool CloudStore::Delete(std::string_view name, NetworkProgress& progress) {
  const CloudArchive* found = ListedCloudArchive(archives_, name);
  if (!found) {
    ShowStop(FormatMessage(SNubeNoEsta, ServerNameText(name)));
    return false;
  }
  const std::string shown = ServerNameText(found->Name);
  const std::string file = found->Name + std::string(kZip);
  // The older copies of it this program left: they go with it, and none
  // is ever put back in its place, which the record says before the
  // archive goes.
  std::vector<std::string> older;
  const std::vector<LeftAside> before = ReadLeftAside().value_or(std::vector<LeftAside>{});
  std::vector<LeftAside> noted = before;
  for (LeftAside& left : noted) {
    if (left.Where != Where() || left.Archive != file || left.Partial) continue;
    older.push_back(left.File);
    left.PutBack = false;
  }
  if (!older.empty() && !WriteLeftAside(noted)) {
    ShowStop(FormatMessage(SNubeNoBorra, FormatMessage(SNubeNoAnotaBorrado, storage::ShownPath(LeftAsidePath()))));
    return false;
  }
  platform::FtpSession session(settings_.Ftp, progress.Waiter());
  bool deleted = false;
  {
    const NetworkStep step(progress, FormatMessage(SNubeBorrando, shown));
    deleted = session.Delete(settings_.Centre, file);
    if (deleted) {
      for (const std::string& copy : older) (void)session.Delete(settings_.Centre, copy);
    }
  }
  // Once the archive has gone, nothing of it is awaited.
  if (deleted && !older.empty()) {
    for (LeftAside& left : noted) {
      if (left.Where == Where() && left.Archive == file && !left.Partial) left.PendingUntil.reset();
    }
    (void)WriteLeftAside(noted);
  }
  if (!deleted) {
    // The archive stays: what may still be moved aside goes back as before.
    if (!older.empty()) (void)WriteLeftAside(before);
    ShowTransferFailure(SNubeNoBorra, session.Error());
    // The user who stopped it wants no more of the server now.
    if (CancelledByUser(session.Error())) return false;
  }
  // The grid shows what the folder holds now, whether or not it went.
  if (ListArchives(session, progress)) {
    std::string text;
    for (const std::string& copy : older) {
      if (!Listed(listing_, copy)) continue;
      text += (text.empty() ? "" : " ") + FormatMessage(SNubeCopiaQueda, ServerNameText(settings_.Centre),
                                                        ServerNameText(copy), shown);
    }
    if (!text.empty()) ShowStop(text);
    return deleted;
  }
  if (!deleted) return deleted;
  if (CancelledByUser(session.Error())) {
    archives_.erase(archives_.begin() + (found - archives_.data()));
  } else {
    archives_.clear();
    ShowNoConnection(session.Error());
  }
  return deleted;
}

}  // namespace exchange
