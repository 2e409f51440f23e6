// The export of the teachers, their subject lines and the placed sessions
// to the attendance service TemvoControl, in four steps:
//
//   1. POST /clv14/tcactiv.php?idcentrotw=<IdCentro>: the service answers
//      the centre's identifier in the service, which must be digits only.
//   2. The XML file "fiexport<id>.xml" made in memory (one line, declared
//      iso-8859-1): a `profe` for every marked teacher but "*", with his
//      subject lines, and a `sesion` for every placed session that has a
//      teacher, marked or not.
//   3. The file stored by FTP in the service's folder "html" from memory:
//      it holds every teacher's first password, so no copy of it is ever
//      written here, and a program killed meanwhile leaves none behind.
//   4. POST /clv14/tcexporta.php?idcentrotc=<id>&curso=<curso>&borrar=si|no:
//      the service imports the file; its answer is shown with the number of
//      teachers sent.
//
// Both requests send the agent "Agente", the form content type, no body
// and the web account as Basic authentication; every value in a query is
// escaped. Every step that fails says what failed, and the later ones do
// not run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/rules/service_accounts.h"

namespace exchange {

// A teacher of the working table Prof.dbf, as the export's grid shows him.
// The mark belongs to the teacher: rows deleted from the table before him
// do not move it.
struct AttendanceTeacher {
  std::uint32_t Record = 0;  // his record number (deleted rows counted), the grid's "Nº"
  std::string Abbrev;        // Windows-1252, as the table holds them
  std::string Name;
  std::string Department;
  bool Marked = true;
};

// Every live teacher of Prof.dbf in the table's own order, all marked.
// Throws dbase::DbError when the table cannot be read.
std::vector<AttendanceTeacher> ReadAttendanceTeachers();

// A subject line of Asig.dbf: its teacher, group and subject abbreviations.
struct AttendanceLine {
  std::string Teacher;
  std::string Group;
  std::string Subject;
};

// Every live subject line of Asig.dbf in the table's own order. Throws
// dbase::DbError when the table cannot be read.
std::vector<AttendanceLine> ReadAttendanceLines();

struct AttendanceXml {
  std::string Text;  // the file's bytes
  int Teachers = 0;  // the `profe` elements written
};

// The file for the teachers and lines given, the current model's week,
// subject names and sessions, the school year and the teachers' first
// password (both Windows-1252). Values are escaped; the characters that
// Windows-1252 and ISO-8859-1 place differently (0x80 to 0x9F) are written
// as character references, so that the bytes are what the declaration
// says; `hora` and `dura` are written with "." and no needless digits.
AttendanceXml BuildAttendanceXml(const std::vector<AttendanceTeacher>& teachers,
                                 const std::vector<AttendanceLine>& lines, std::string_view course,
                                 std::string_view password);

// The request paths with their queries, each value escaped ("&" in the
// school year cannot add a parameter).
std::string LookupRequest(std::string_view centre);
std::string ExportRequest(std::string_view serviceId, std::string_view course, bool deleteOld);

// The reply without the blanks and control characters around it.
std::string TrimmedReply(std::string_view reply);

// The centre's identifier in the service from the lookup's reply: its
// trimmed text when that is digits only, else none (it becomes a file
// name and a query value).
std::optional<std::string> ServiceCentreId(std::string_view reply);

// The four steps with the settings, the teachers as the grid marks them,
// the school year (Windows-1252) and whether the service deletes what it
// held, each network step shown through `progress`. True after "Se han
// enviado n profesores.\nSe han modificado ..."; false after the message of
// what failed, or once the user cancelled a step.
bool ExportToAttendanceService(const AttendanceSettings& settings, const std::vector<AttendanceTeacher>& teachers,
                               std::string_view course, bool deleteOld, NetworkProgress& progress);

}  // namespace exchange
