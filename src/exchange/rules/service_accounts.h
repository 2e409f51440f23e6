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

// Why a network call failed, as a message's clause in lower case:
// "el servidor no responde".
std::string NetworkFailureText(const platform::NetworkError& error);

// What the network calls do while they wait: the windows are painted.
void PumpWhileWaiting();

}  // namespace exchange
