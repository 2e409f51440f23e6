/*
 * Reads the two network services' accounts from the INI file and turns the platform's network
 * failures into lower-case Spanish clauses for messages. Each read goes through PrivateIni, which
 * asks the platform to keep the file to its owner before opening it. Account then converts the
 * URL, user and password from Windows-1252 to UTF-8, and Centre checks that IdCentro is one plain
 * folder name. A bad centre or URL shows the matching stop message and gives no settings.
 * NetworkFailureText maps each failure kind to a message key; server replies go through Detail, so
 * the file names a call sent read as ServerNameText shows them. The FTP session helpers word files
 * that were stranded or moved aside, and ShowCleanUps ties the session's clean-up steps to the
 * progress window.
 */
#include "exchange/rules/service_accounts.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user_interface.h"
#include "storage/file_messages.h"

namespace exchange {
namespace {

// Shown by ReadCloudSettings when the centre or the FTP URL fails its check; the text lists every
// key the two sections must hold, though only the centre and the URL are checked.
const MessageKey SNubeSinConfigurar(
    "SNubeSinConfigurar",
    "La nube no est\xE1 configurada. En el archivo Zedavozi.ini, la secci\xF3n [Nube] debe indicar la direcci\xF3n "
    "del servidor (URL=ftps://... o ftp://...), el usuario (Usuario) y la contrase\xF1" "a (Clave), y la secci\xF3n "
    "[Centro] el identificador del centro (IdCentro).");
// Shown by ReadAttendanceSettings when the centre, the web URL or the FTP URL fails; the users,
// passwords and ClaveProfesores are listed in the text but are not checked here.
const MessageKey SAsistenciaSinConfigurar(
    "SAsistenciaSinConfigurar",
    "La exportaci\xF3n a TemvoControl no est\xE1 configurada. En el archivo Zedavozi.ini, la secci\xF3n "
    "[Asistencia] debe indicar las direcciones del servidor web (URLWeb=https://...) y del servidor FTP "
    "(URLFTP=ftps://...) con sus usuarios y contrase\xF1" "as (UsuarioWeb, ClaveWeb, UsuarioFTP, ClaveFTP) y la "
    "contrase\xF1" "a inicial de los profesores (ClaveProfesores), y la secci\xF3n [Centro] el identificador del "
    "centro (IdCentro).");

// Clauses in lower case that NetworkFailureText and its helpers fill and return. A %s takes text
// already passed through Detail, SecureText or std::to_string, and a %d takes a count given as
// long long.
const MessageKey SRedSinServidor("SRedSinServidor", "no se encuentra el servidor");
const MessageKey SRedSinConexion("SRedSinConexion", "el servidor no responde");
const MessageKey SRedTiempo("SRedTiempo", "el servidor no ha respondido a tiempo");
const MessageKey SRedUsuario("SRedUsuario", "el servidor no acepta el usuario o la contrase\xF1" "a");
// Its %s takes the clause SecureText picks, so a certificate or TLS problem reads as one sentence
// after the connection failure.
const MessageKey SRedSegura("SRedSegura", "no se ha podido establecer una conexi\xF3n segura porque %s");
const MessageKey SRedSinTls("SRedSinTls", "el servidor no ofrece conexiones cifradas (TLS)");
const MessageKey SRedDatosSinTls("SRedDatosSinTls",
                                 "el servidor no permite cifrar (TLS) la conexi\xF3n de datos, por la que pasan los "
                                 "archivos y las listas");
const MessageKey SRedTlsFallida("SRedTlsFallida",
                                "el servidor no ha completado la negociaci\xF3n de la conexi\xF3n cifrada (TLS)");
const MessageKey SRedAutofirmado("SRedAutofirmado",
                                 "el certificado del servidor est\xE1 firmado por el propio servidor y no por una "
                                 "autoridad de confianza");
const MessageKey SRedCaducado("SRedCaducado",
                              "el certificado del servidor ha caducado o a\xFAn no es v\xE1lido");
const MessageKey SRedSinAutoridad("SRedSinAutoridad",
                                  "el certificado del servidor no est\xE1 firmado por una autoridad de confianza");
const MessageKey SRedNoConfiable("SRedNoConfiable",
                                 "el certificado del servidor no es de confianza o es de otro servidor");
const MessageKey SRedCertificados("SRedCertificados",
                                  "no se han podido leer los certificados de confianza de este equipo");
const MessageKey SRedNoEsta("SRedNoEsta", "la carpeta o el archivo no est\xE1 en el servidor");
// Refused, UploadRefused, DownloadRefused and NotRenamed put the server's reply into these, after
// Detail has reworded the file names in it.
const MessageKey SRedRechazo("SRedRechazo", "el servidor ha rechazado la operaci\xF3n (%s)");
const MessageKey SRedNoEnvio("SRedNoEnvio",
                             "el servidor ha rechazado el env\xEDo del archivo (su respuesta: \xAB%s\xBB)");
const MessageKey SRedNoDescarga("SRedNoDescarga",
                                "el servidor ha rechazado la descarga del archivo (su respuesta: \xAB%s\xBB)");
const MessageKey SRedNoRenombra("SRedNoRenombra",
                                "el servidor no ha aceptado el cambio de nombre del archivo enviado (su respuesta: "
                                "\xAB%s\xBB)");
// KeptText chooses among these three by whether the session knows the held size and whether that
// size is above the bytes sent.
const MessageKey SRedIncompleto("SRedIncompleto",
                                "el servidor no ha guardado el archivo entero: guarda %d de los %d bytes enviados");
const MessageKey SRedDiceMas("SRedDiceMas",
                             "el servidor dice que guarda %s bytes del archivo enviado, que solo tiene %d");
const MessageKey SRedSinTamano("SRedSinTamano", "el servidor no dice cu\xE1nto guarda del archivo enviado");
// Whole sentences, capitalised and ending in a period, unlike the clauses above; StrandedFileText
// and ReplacedFileText fill each %s with a name already passed through ServerNameText.
const MessageKey SRedQueda("SRedQueda",
                           "En la carpeta %s del servidor ha quedado el archivo %s, que no se ha podido borrar.");
const MessageKey SRedQuizaQueda("SRedQuizaQueda",
                                "No se ha podido saber si en la carpeta %s del servidor ha quedado el archivo %s.");
const MessageKey SRedRepuesto("SRedRepuesto", "El archivo %s que hab\xED" "a en el servidor sigue en su sitio.");
const MessageKey SRedApartado("SRedApartado",
                              "El archivo %s que hab\xED" "a en el servidor no se ha podido volver a poner en su "
                              "sitio: est\xE1 en la carpeta %s con el nombre %s.");
const MessageKey SRedQuizaApartado("SRedQuizaApartado",
                                   "No se sabe si el archivo %s que hab\xED" "a en el servidor sigue con ese nombre o "
                                   "si el servidor lo ha apartado, o lo apartar\xE1 todav\xED" "a, con el nombre %s en "
                                   "la carpeta %s.");
// The titles the waiter set by ShowCleanUps passes to BeginCleanUp, one for each CleanUp step.
const MessageKey SRedComprobando("SRedComprobando", "Comprobando lo que guarda el servidor...");
const MessageKey SRedBorrandoResto("SRedBorrandoResto", "Borrando del servidor el archivo que sobra...");
const MessageKey SRedReponiendo("SRedReponiendo",
                                "Volviendo a poner en su sitio el archivo que hab\xED" "a en el servidor...");
const MessageKey SRedCortada("SRedCortada", "la conexi\xF3n con el servidor se ha cortado");
const MessageKey SRedGrande("SRedGrande", "la respuesta del servidor es demasiado grande");
const MessageKey SRedMemoria("SRedMemoria", "no hay memoria suficiente para la respuesta del servidor");
// Filled by NetworkFailureText with the overall network timeout rounded up to whole seconds.
const MessageKey SRedLento("SRedLento", "el servidor no ha terminado la operaci\xF3n en %d segundos");
// The fallback for Cancelled, None and Other, and for any failure value the switch does not name,
// with the server's detail in it.
const MessageKey SRedOtro("SRedOtro", "error de red (%s)");

// A value of the section; the INI file holds Windows-1252.
std::string Value(const platform::IniFile& ini, std::string_view section, std::string_view key) {
  // A missing key reads as an empty string, not as a failure.
  std::string value = ini.ReadString(section, key, "");
  // Carriage returns and line feeds are removed from anywhere in the value, not only from its
  // ends, so none of them reaches a URL, a login or a folder name.
  value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }), value.end());
  return value;
}

// The user and the password travel in UTF-8, as the URL does.
platform::NetworkAccount Account(const platform::IniFile& ini, std::string_view section, std::string_view url,
                                 std::string_view user, std::string_view password) {
  // Each of the three keys is read, stripped and converted separately; the section and key names
  // come from the caller, so both services share this.
  return {platform::Cp1252ToUtf8(Value(ini, section, url)), platform::Cp1252ToUtf8(Value(ini, section, user)),
          platform::Cp1252ToUtf8(Value(ini, section, password))};
}

// IdCentro as a folder name: it must name one folder below the account's.
std::optional<std::string> Centre(const platform::IniFile& ini) {
  // IdCentro is converted to UTF-8 before the check, the same encoding the URL and the login use.
  const std::string centre = platform::Cp1252ToUtf8(Value(ini, "Centro", "IdCentro"));
  // Besides the platform's plain-name test, any byte below 0x20 and any space reject the name. The
  // cast to unsigned char keeps bytes of 0x80 and above from comparing as negative, so UTF-8
  // letters pass.
  const bool plain = platform::IsPlainFileName(centre) &&
                     std::none_of(centre.begin(), centre.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == ' '; });
  // A rejected name gives no centre, and both readers treat that like a bad URL.
  if (!plain) return std::nullopt;
  return centre;
}

// A stop icon and a single OK button; both callers return no settings right after it.
void ShowMissing(const MessageKey& key) {
  platform::UI().ShowMessage(AttentionTitle, MessageText(key), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
}

// The INI file as these sections read it: its passwords for its owner only.
platform::IniFile PrivateIni() {
  // The owner-only restriction is asked for before the file is opened. Its result is ignored, so
  // the settings are still read where the file system cannot restrict access.
  const std::string path = platform::IniFilePath();
  (void)platform::KeepToOwner(path);
  return platform::IniFile(path);
}

// Words of the library or of the server in the code page of the messages.
// Those that are not UTF-8 are in the server's own code page, read as
// Windows-1252.
std::string Words(std::string_view words) {
  // Text that is not valid UTF-8 is returned byte for byte, taken as already in the messages' code
  // page.
  if (!platform::IsUtf8(words)) return std::string(words);
  std::string text;
  // UTF-8 that converts fully to Windows-1252 is used as converted; otherwise ServerNameText marks
  // the characters the code page lacks.
  return platform::Utf8ToCp1252(words, text) ? text : ServerNameText(words);
}

// The library's words, or the server's reply. The names of the files the
// call sent are shown in it as every message shows them: a reply that
// quotes "se\xF1or.zip" reads "se<0xF1>or.zip", as the list does.
std::string Detail(const platform::NetworkError& error) {
  // Splits the detail at each occurrence of a file name the call sent. The text before each name
  // goes through Words, the name itself through ServerNameText, and whatever follows the last name
  // through Words.
  std::string_view rest = error.Detail;
  std::string text;
  while (!rest.empty()) {
    std::size_t at = std::string_view::npos;
    std::size_t length = 0;
    // Picks the earliest occurrence of any name, and the longer name at equal positions. With
    // a.zip and a.zip.tmp both found at 4, the span covers a.zip.tmp, whatever the order of the
    // list.
    for (const std::string& name : error.Names) {
      // Empty names are skipped because find would match them at 0 with length 0, so the loop
      // would never advance.
      const std::size_t found = name.empty() ? std::string_view::npos : rest.find(name);
      if (found < at || (found == at && found != std::string_view::npos && name.size() > length)) {
        at = found;
        length = name.size();
      }
    }
    // No name left in the rest ends the loop, and the tail is added after it.
    if (at == std::string_view::npos) break;
    text += Words(rest.substr(0, at)) + ServerNameText(rest.substr(at, length));
    // Each pass removes at least the found name, which is never empty, so the loop always ends.
    rest.remove_prefix(at + length);
  }
  return text + Words(rest);
}

// Why a secure connection could not be made.
std::string SecureText(platform::SecureProblem problem) {
  using platform::SecureProblem;
  // NotCompleted, and any value the switch does not name, fall through to the generic
  // TLS-negotiation clause.
  switch (problem) {
    case SecureProblem::NotOffered: return MessageText(SRedSinTls);
    case SecureProblem::DataNotOffered: return MessageText(SRedDatosSinTls);
    case SecureProblem::NotCompleted: break;
    case SecureProblem::SelfSigned: return MessageText(SRedAutofirmado);
    case SecureProblem::OutOfDate: return MessageText(SRedCaducado);
    case SecureProblem::UnknownIssuer: return MessageText(SRedSinAutoridad);
    case SecureProblem::Untrusted: return MessageText(SRedNoConfiable);
    case SecureProblem::LocalCertificates: return MessageText(SRedCertificados);
  }
  return MessageText(SRedTlsFallida);
}

// What the server holds of an upload that it does not hold whole. A size
// above the bytes sent is a size it states wrongly, shown as it stated it.
std::string KeptText(const platform::NetworkError& error) {
  // No held size means the server did not say how much it kept.
  if (!error.Held) return MessageText(SRedSinTamano);
  // A held size above the bytes sent goes out as decimal text through %s. For example, held 2048
  // with 1000 sent fills SRedDiceMas with "2048" and 1000, while held 600 fills SRedIncompleto
  // with 600 and 1000.
  if (*error.Held > error.Sent) {
    return FormatMessage(SRedDiceMas, std::to_string(*error.Held), static_cast<long long>(error.Sent));
  }
  return FormatMessage(SRedIncompleto, static_cast<long long>(*error.Held), static_cast<long long>(error.Sent));
}

}  // namespace

// Server names use the same path display as local files, so the lists and the messages show a name
// the same way.
std::string ServerNameText(std::string_view name) { return storage::ShownPath(name); }

// The account is built first so that its URL can be validated for FTP; Centre is set only after
// both checks pass.
std::optional<CloudSettings> ReadCloudSettings() {
  const platform::IniFile ini = PrivateIni();
  CloudSettings settings{Account(ini, "Nube", "URL", "Usuario", "Clave"), {}};
  const std::optional<std::string> centre = Centre(ini);
  if (!centre || !platform::ValidNetworkUrl(settings.Ftp.Url, platform::NetworkProtocol::Ftp)) {
    ShowMissing(SNubeSinConfigurar);
    return std::nullopt;
  }
  settings.Centre = *centre;
  return settings;
}

// The teacher password stays in Windows-1252, unlike the account fields. The web URL must pass as
// HTTP and the FTP URL as FTP, and either failure or a bad centre shows the single attendance
// message.
std::optional<AttendanceSettings> ReadAttendanceSettings() {
  const platform::IniFile ini = PrivateIni();
  AttendanceSettings settings{Account(ini, "Asistencia", "URLWeb", "UsuarioWeb", "ClaveWeb"),
                              Account(ini, "Asistencia", "URLFTP", "UsuarioFTP", "ClaveFTP"),
                              {},
                              Value(ini, "Asistencia", "ClaveProfesores")};
  const std::optional<std::string> centre = Centre(ini);
  if (!centre || !platform::ValidNetworkUrl(settings.Web.Url, platform::NetworkProtocol::Http) ||
      !platform::ValidNetworkUrl(settings.Ftp.Url, platform::NetworkProtocol::Ftp)) {
    ShowMissing(SAsistenciaSinConfigurar);
    return std::nullopt;
  }
  settings.Centre = *centre;
  return settings;
}

std::string NetworkFailureText(const platform::NetworkError& error) {
  using platform::NetworkFailure;
  // Failures with a fixed cause return a fixed clause, those that carry a server reply wrap
  // Detail, and Secure and NotKept hand off to their helpers.
  switch (error.Failure) {
    case NetworkFailure::UnknownHost: return MessageText(SRedSinServidor);
    case NetworkFailure::NoConnection: return MessageText(SRedSinConexion);
    case NetworkFailure::TimedOut: return MessageText(SRedTiempo);
    case NetworkFailure::Login: return MessageText(SRedUsuario);
    case NetworkFailure::Secure: return FormatMessage(SRedSegura, SecureText(error.Tls));
    case NetworkFailure::NotFound: return MessageText(SRedNoEsta);
    case NetworkFailure::Refused: return FormatMessage(SRedRechazo, Detail(error));
    case NetworkFailure::UploadRefused: return FormatMessage(SRedNoEnvio, Detail(error));
    case NetworkFailure::DownloadRefused: return FormatMessage(SRedNoDescarga, Detail(error));
    case NetworkFailure::NotRenamed: return FormatMessage(SRedNoRenombra, Detail(error));
    case NetworkFailure::NotKept: return KeptText(error);
    case NetworkFailure::ConnectionLost: return MessageText(SRedCortada);
    case NetworkFailure::TooLarge: return MessageText(SRedGrande);
    case NetworkFailure::OutOfMemory: return MessageText(SRedMemoria);
    case NetworkFailure::TooSlow: {
      // The timeout is rounded up, so an overall limit of 90.5 seconds is reported as 91.
      const auto limit = std::chrono::ceil<std::chrono::seconds>(platform::CurrentNetworkTimeouts().Overall);
      return FormatMessage(SRedLento, static_cast<long long>(limit.count()));
    }
    case NetworkFailure::Cancelled:
    case NetworkFailure::None:
    case NetworkFailure::Other: break;
  }
  return FormatMessage(SRedOtro, Detail(error));
}

// Lets a caller leave out the message for a cancellation, which NetworkFailureText itself still
// words through the generic clause.
bool CancelledByUser(const platform::NetworkError& error) {
  return error.Failure == platform::NetworkFailure::Cancelled;
}

// MaybeStranded is checked first: when it is set, the uncertain sentence is given even if a
// stranded name is also set.
std::string StrandedFileText(const platform::FtpSession& session, std::string_view folder) {
  if (!session.MaybeStranded().empty()) {
    return FormatMessage(SRedQuizaQueda, ServerNameText(folder), ServerNameText(session.MaybeStranded()));
  }
  // With neither name set the result is empty.
  if (session.Stranded().empty()) return {};
  return FormatMessage(SRedQueda, ServerNameText(folder), ServerNameText(session.Stranded()));
}

std::string ReplacedFileText(const platform::FtpSession& session, std::string_view folder, std::string_view name) {
  using Replacement = platform::FtpSession::Replacement;
  // NotNeeded, and any value not named, give an empty string. The argument orders differ on
  // purpose: LeftAside names the folder before the aside name and Unknown the aside name before
  // the folder, matching each message's placeholders.
  switch (session.Replaced()) {
    case Replacement::PutBack: return FormatMessage(SRedRepuesto, ServerNameText(name));
    case Replacement::LeftAside:
      return FormatMessage(SRedApartado, ServerNameText(name), ServerNameText(folder), ServerNameText(session.Aside()));
    case Replacement::Unknown:
      return FormatMessage(SRedQuizaApartado, ServerNameText(name), ServerNameText(session.Aside()), ServerNameText(folder));
    case Replacement::NotNeeded: break;
  }
  return {};
}

// The waiter is stored in the session and holds progress by reference, so progress must outlive
// the session's clean-ups. Its own copies of shown and stopped carry state from one call to the
// next.
void ShowCleanUps(platform::FtpSession& session, NetworkProgress& progress) {
  using CleanUp = platform::FtpSession::CleanUp;
  // Once the user has stopped the clean-up, its later steps neither show
  // nor wait.
  session.SetCleanUpWaiting([&progress, shown = std::optional<CleanUp>(), stopped = false](CleanUp step) mutable {
    if (stopped) return false;
    // A step is announced only when it differs from the last one shown, so repeated waits on the
    // same step do not restart the display.
    if (shown != step) {
      shown = step;
      progress.BeginCleanUp(MessageText(step == CleanUp::Checking   ? SRedComprobando
                                        : step == CleanUp::Deleting ? SRedBorrandoResto
                                                                    : SRedReponiendo));
    }
    // The return value tells the session to keep waiting. Once it is false, every later call
    // returns false at once without touching progress.
    stopped = !progress.CleanUpWaiting();
    return !stopped;
  });
}

}  // namespace exchange
