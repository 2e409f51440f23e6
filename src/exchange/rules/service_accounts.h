// The accounts of the two network services, as the installation configures
// them in Zedavozi.ini, and the words in which a failed network call is
// told to the user.
//
//   [Centro]
//   IdCentro=<the centre's folder in the cloud and its identifier in the
//             attendance service's lookup>
//   [Nube]
//   URL=ftps://nube.example.org        the cloud's FTP server (ftp:// or ftps://)
//   Usuario=...
//   Clave=...
//   [Asistencia]
//   URLWeb=https://temvo.example.org   the attendance service's web server
//   UsuarioWeb=...
//   ClaveWeb=...
//   URLFTP=ftps://temvo.example.org    its FTP server
//   UsuarioFTP=...
//   ClaveFTP=...
//   ClaveProfesores=...                the password every exported teacher starts with
//
// The file holds passwords: every read of these sections first takes the
// group's and others' access to it away. Nothing here writes a password
// anywhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/network.h"

namespace exchange {

struct CloudSettings {
  platform::NetworkAccount Ftp;
  std::string Centre;  // IdCentro, the centre's folder
};

struct AttendanceSettings {
  platform::NetworkAccount Web;
  platform::NetworkAccount Ftp;
  std::string Centre;           // IdCentro, sent in the lookup
  std::string TeacherPassword;  // Windows-1252
};

// The settings; none after the message of what the installation lacks (no
// server address, or no IdCentro: nothing may then reach the account's
// folder that holds every centre's).
std::optional<CloudSettings> ReadCloudSettings();
std::optional<AttendanceSettings> ReadAttendanceSettings();

// A name of a file or folder on a server (its bytes, UTF-8 or not) as every
// message names it, as the cloud's list shows it: a byte that is not UTF-8
// as "<0xF1>", a character that would hide as "<U+202E>"; a character the
// messages' code page lacks as "?".
std::string ServerNameText(std::string_view name);

// Why a network call failed, as a message's clause in lower case:
// "el servidor no responde". A call the user cancelled is not told: he
// knows why it stopped.
std::string NetworkFailureText(const platform::NetworkError& error);
bool CancelledByUser(const platform::NetworkError& error);

// The sentence that names the file an upload left in `folder` of the
// server, which it could not delete and a listing showed: "En la carpeta
// html del servidor ha quedado el archivo ..., que no se ha podido
// borrar.", or may have left (its folder could not be listed): "No se ha
// podido saber si en la carpeta html del servidor ha quedado el archivo
// ...."; empty when none.
std::string StrandedFileText(const platform::FtpSession& session, std::string_view folder);

// The sentence that says where the file an upload was to replace is after a
// failure, when it was moved aside: put back, left under its temporary name,
// or under one of the two names, not known which; empty when it never moved.
std::string ReplacedFileText(const platform::FtpSession& session, std::string_view folder, std::string_view name);

// What the user sees of the network steps of an action and how he stops
// them: each step is named as it starts, and while it waits the windows run
// and the user may cancel it; nothing else of the program takes his input
// meanwhile. The windows' side implements it.
class NetworkProgress {
 public:
  virtual ~NetworkProgress() = default;
  // A step starts, named in Windows-1252: "Listando los horarios de la nube".
  virtual void Begin(std::string_view step) = 0;
  virtual void End() = 0;
  // Called while a call waits: false once the user has cancelled.
  virtual bool Waiting() = 0;
  // A clean-up after a failed or cancelled step starts, named; the user may
  // stop it on its own, whether or not he stopped the step.
  virtual void BeginCleanUp(std::string_view step) { Begin(step); }
  // Called while a clean-up waits: false once the user has stopped it.
  virtual bool CleanUpWaiting() {
    (void)Waiting();
    return true;
  }

  // The waiting function of the network calls.
  platform::NetworkWaiting Waiter() {
    return [this] { return Waiting(); };
  }
};

// The clean-ups of the session's uploads, each named through `progress` as
// it starts and stopped by its cancel.
void ShowCleanUps(platform::FtpSession& session, NetworkProgress& progress);

// A step named for as long as it lasts.
class NetworkStep {
 public:
  NetworkStep(NetworkProgress& progress, std::string_view step) : progress_(progress) { progress_.Begin(step); }
  ~NetworkStep() { progress_.End(); }
  NetworkStep(const NetworkStep&) = delete;
  NetworkStep& operator=(const NetworkStep&) = delete;

 private:
  NetworkProgress& progress_;
};

}  // namespace exchange
