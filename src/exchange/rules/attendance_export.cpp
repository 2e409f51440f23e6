/*
 * Sends the marked teachers, their group and subject lines, and the placed sessions to an
 * attendance service as ISO-8859-1 XML. ExportToAttendanceService runs the steps in a fixed order:
 * an HTTP POST looks up the centre's numeric id, the XML is built from the work tables and the
 * model, an FTP session stores it in the html folder as fiexport plus the id plus .xml, and a
 * second POST asks the service to import it. Each network step is shown through the
 * NetworkProgress it is given. Every failure shows one stop message and returns false; only full
 * success shows the count of teachers sent and the service's reply.
 */
#include "exchange/rules/attendance_export.h"

#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "exchange/rules/exports.h"
#include "exchange/rules/import_tables.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/user_interface.h"
#include "storage/file_messages.h"

namespace exchange {
namespace {

// Each key pairs a message name with its default text; the %s and %d slots are filled through
// FormatMessage.
const MessageKey SExpTCNoConsulta("SExpTCNoConsulta", "No se ha podido consultar el centro en TemvoControl: %s.");
const MessageKey SExpTCIdNoValido(
    "SExpTCIdNoValido", "TemvoControl no ha dado un identificador v\xE1lido para el centro %s; no se ha enviado nada.");
const MessageKey SExpTCNoEnvia("SExpTCNoEnvia", "No se ha podido enviar el archivo a TemvoControl: %s.");
// The literal is split right after the \xF1 escape so that the next letter, itself a hex digit, is
// not read as part of the escape; later messages split their literals the same way.
const MessageKey SExpTCQuedaClave("SExpTCQuedaClave",
                                  "Contiene la contrase\xF1" "a inicial de los profesores: b\xF3rrelo cuanto antes.");
const MessageKey SExpTCCanceladoEnviado("SExpTCCanceladoEnviado",
                                        "Se ha cancelado el env\xEDo cuando el servidor ya hab\xED" "a guardado el "
                                        "archivo %s en su carpeta html; TemvoControl no lo importar\xE1.");
const MessageKey SExpTCCanceladoNoEnviado("SExpTCCanceladoNoEnviado",
                                          "Se ha cancelado el env\xEDo: el archivo %s no ha quedado en el servidor.");
const MessageKey SExpTCSinSaber("SExpTCSinSaber",
                                "No se ha podido saber si en la carpeta html del servidor ha quedado el archivo %s, "
                                "o si quedar\xE1 todav\xED" "a: el servidor no ha respondido a su cambio de nombre.");
const MessageKey SExpTCNoImporta("SExpTCNoImporta",
                                 "El archivo se ha enviado, pero TemvoControl no lo ha importado: %s.");
const MessageKey SEnviadosProfesores("SEnviadosProfesores", "Se han enviado %d profesores.");
const MessageKey SModificados("SModificados", "Se han modificado %s");
const MessageKey SExpTCConsultando("SExpTCConsultando", "Consultando el centro en TemvoControl...");
const MessageKey SExpTCEnviando("SExpTCEnviando", "Enviando los profesores a TemvoControl...");
const MessageKey SExpTCImportando("SExpTCImportando", "Esperando a que TemvoControl importe los profesores...");

// Both are sent with every POST: the first as the agent, the second as the form content type.
constexpr std::string_view kAgent = "Agente";
constexpr std::string_view kFormContent = "application/x-www-form-urlencoded";
// A reply of the service is a number or a short text.
constexpr std::uint64_t kReplyLimit = 1 << 20;
// At most 200 characters of the import reply are put into the final message.
constexpr std::size_t kShownReply = 200;

// A value as XML text: the markup characters as entities, the bytes that
// ISO-8859-1 reads otherwise than Windows-1252 as character references, and
// no control characters (XML has none of them but the tab).
void AppendText(std::string& xml, std::string_view value) {
  // Worked example: A&B becomes A&amp;B; a byte from 0x80 to 0x9F becomes &# followed by its
  // Unicode code point from Cp1252ToUnicode and a semicolon; a byte such as 0x0A is dropped,
  // because below 0x20 only the tab passes.
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Markup characters skip to the next byte, so they are not appended a second time below.
    switch (c) {
      case '&': xml += "&amp;"; continue;
      case '<': xml += "&lt;"; continue;
      case '>': xml += "&gt;"; continue;
      default: break;
    }
    // Bytes from 0xA0 to 0xFF fall through to the plain append, since they mean the same in both
    // encodings.
    if (byte >= 0x80 && byte <= 0x9F) {
      xml += "&#" + std::to_string(static_cast<std::uint32_t>(platform::Cp1252ToUnicode(byte))) + ";";
    } else if (byte >= 0x20 || c == '\t') {
      xml += c;
    }
  }
}

// Only the value goes through AppendText; the tag is written as given, with no attributes.
void AppendElement(std::string& xml, std::string_view tag, std::string_view value) {
  xml += "<";
  xml += tag;
  xml += ">";
  AppendText(xml, value);
  xml += "</";
  xml += tag;
  xml += ">";
}

// A number of hours in its shortest form with "." as the decimal sign:
// "2", "1.5".
std::string HoursText(double hours) {
  char text[32];
  // to_chars with no format writes the shortest text that reads back to the same value, and it
  // ignores the locale: 2.0 gives 2 and 1.5 gives 1.5.
  const auto result = std::to_chars(text, text + sizeof text, hours);
  return std::string(text, result.ptr);
}

// Converts UTF-8 to Windows-1252 for a message; if the conversion fails, the UTF-8 text is shown
// unchanged.
std::string Shown(std::string_view utf8) {
  std::string shown;
  return platform::Utf8ToCp1252(utf8, shown) ? shown : std::string(utf8);
}

// Every byte up to and including the space counts as trimmed, so CR, LF and the other control
// characters go, and so does DEL.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '\x7F'; }

void AppendSessions(std::string& xml) {
  TimetableModel& model = Model();
  const int hoursPerDay = model.Parameters.HoursPerDay;
  // The clamp to SessionCapacity - 1 keeps GetSession within capacity even when LastSessionIndex
  // is larger.
  const int last = std::min<int>(model.LastSessionIndex, SessionCapacity - 1);
  for (int i = 0; i <= last; ++i) {
    const SessionRecord* unit = model.GetSession(i);
    // Empty slots, sessions whose Line is NoEntry, and sessions with no placed cell are skipped.
    if (!unit || unit->Line == NoEntry || unit->PlacedCell < 0) continue;
    const std::string_view teacher = EntityAbbrev(EntityTable::Teachers, EffectiveTeacher(*unit));
    // A session without a teacher abbreviation is left out; an empty group, subject or room is
    // still written, as an empty element.
    if (teacher.empty()) continue;
    const SolucTime time = SolucTimeOf(*unit, hoursPerDay, false);
    xml += "<sesion>";
    AppendElement(xml, "idprof", teacher);
    AppendElement(xml, "idgrup", EntityAbbrev(EntityTable::Groups, EffectiveGroup(*unit)));
    AppendElement(xml, "idasig", SubjectAbbrev(unit->SubjectName));
    AppendElement(xml, "idaula", EntityAbbrev(EntityTable::Rooms, EffectiveRoom(*unit)));
    AppendElement(xml, "dia", std::to_string(time.Day));
    AppendElement(xml, "hora", HoursText(time.Hour));
    AppendElement(xml, "dura", HoursText(time.Sessions));
    xml += "</sesion>";
  }
}

// The query value's bytes: unreserved characters as they are, every other
// byte as "%XX".
std::string Escaped(std::string_view value) {
  // Each byte is escaped on its own, so a multibyte character becomes several %XX groups. For
  // example, Centro 1/A becomes Centro%201%2FA.
  std::string escaped;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      escaped += c;
    } else {
      char hex[4];
      // %%%02X writes a literal % and two upper-case hex digits; 4 bytes hold those three
      // characters and the terminator.
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      escaped += hex;
    }
  }
  return escaped;
}

void ShowStop(const std::string& text) { storage::ShowStop(text); }

// The failure of a step, in the message of `key`; nothing when the user
// cancelled it.
// Why the file `name` did not reach its place, and what may stay of it on
// the server: that holds the passwords too, so the user is told even after a
// cancel. A cancel once the server had been asked to rename says whether
// the file is there.
void ShowUploadFailure(const platform::FtpSession& session, const std::string& name) {
  using Check = platform::FtpSession::RenameCheck;
  const bool cancelled = CancelledByUser(session.Error());
  const std::string stranded = StrandedFileText(session, "html");
  // The outcome counts as unknown when the rename check is Unknown, or when no rename was made and
  // StrandedFileText still reports a leftover file.
  const bool unknown =
      session.Renamed() == Check::Unknown || (session.Renamed() == Check::NotMade && !stranded.empty());
  // After a cancel there is no failure text, so only the notes added below are shown; otherwise
  // they follow the failure.
  std::string text = cancelled ? std::string() : FormatMessage(SExpTCNoEnvia, NetworkFailureText(session.Error()));
  // add joins the parts with a single space, with none before the first part.
  const auto add = [&text](const std::string& more) { text += (text.empty() ? "" : " ") + more; };
  // The earlier file, moved aside or maybe, holds passwords too.
  const bool moved = session.Replaced() == platform::FtpSession::Replacement::LeftAside ||
                     session.Replaced() == platform::FtpSession::Replacement::Unknown;
  // At most one of the two notes, "cannot tell" or "cancelled, not left", is added.
  if (unknown) {
    add(FormatMessage(SExpTCSinSaber, name));
  } else if (cancelled && stranded.empty() && (session.Renamed() == Check::NotMade || moved)) {
    add(FormatMessage(SExpTCCanceladoNoEnviado, name));
  }
  if (const std::string replaced = ReplacedFileText(session, "html", name); !replaced.empty()) add(replaced);
  if (!stranded.empty()) add(stranded);
  // The password warning is added whenever a copy may remain on the server: an unknown outcome, a
  // stranded file, or an earlier file left aside or of unknown fate.
  if (unknown || !stranded.empty() || moved) add(MessageText(SExpTCQuedaClave));
  // A cancel that matches none of the cases above shows nothing at all.
  if (!text.empty()) ShowStop(text);
}

void ShowStepFailure(const MessageKey& key, const platform::NetworkError& error) {
  // A user cancel is silent; any other failure shows the key's message filled with the network
  // failure text.
  if (!CancelledByUser(error)) ShowStop(FormatMessage(key, NetworkFailureText(error)));
}

bool Post(const AttendanceSettings& settings, const std::string& request, std::string& reply,
          platform::NetworkError& error, NetworkProgress& progress, const MessageKey& step) {
  // shown lives across the whole HttpPost call, so the step it names covers the entire request.
  const NetworkStep shown(progress, MessageText(step));
  return platform::HttpPost(settings.Web, request, kAgent, kFormContent, kReplyLimit, reply, error,
                            progress.Waiter());
}

}  // namespace

std::vector<AttendanceTeacher> ReadAttendanceTeachers() {
  // Every row of the Prof work table becomes a teacher with its record number, marked by default,
  // in table order.
  const auto table = OpenWorkTable("Prof");
  std::vector<AttendanceTeacher> teachers;
  for (int r = 0; r < table->RowCount(); ++r) {
    const dbase::RecordView row = table->RowData(r);
    teachers.push_back({table->RowRecNo(r), row.Text("ABREV"), row.Text("NOMBRE"), row.Text("DEPART"), true});
  }
  return teachers;
}

std::vector<AttendanceLine> ReadAttendanceLines() {
  // Rows with an empty group are kept here; BuildAttendanceXml drops them.
  const auto table = OpenWorkTable("Asig");
  std::vector<AttendanceLine> lines;
  for (int r = 0; r < table->RowCount(); ++r) {
    const dbase::RecordView row = table->RowData(r);
    lines.push_back({row.Text("PROF"), row.Text("GRUP"), row.Text("ASIG")});
  }
  return lines;
}

AttendanceXml BuildAttendanceXml(const std::vector<AttendanceTeacher>& teachers,
                                 const std::vector<AttendanceLine>& lines, std::string_view course,
                                 std::string_view password) {
  // Each teacher's lines with a group, in the table's order.
  std::unordered_map<std::string_view, std::vector<const AttendanceLine*>> linesOf;
  for (const AttendanceLine& line : lines) {
    if (!line.Group.empty()) linesOf[line.Teacher].push_back(&line);
  }
  const GeneralParameters& week = Model().Parameters;
  AttendanceXml xml;
  xml.Text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><tcexport>";
  for (const AttendanceTeacher& teacher : teachers) {
    // Unmarked teachers and the teacher whose abbreviation is * are neither written nor counted.
    if (!teacher.Marked || teacher.Abbrev == "*") continue;
    ++xml.Teachers;
    std::string& text = xml.Text;
    text += "<profe>";
    AppendElement(text, "idprof", teacher.Abbrev);
    AppendElement(text, "nombre", teacher.Name);
    // The same password goes into every teacher's clave element, so the file holds it once per
    // teacher.
    AppendElement(text, "clave", password);
    AppendElement(text, "ndias", std::to_string(week.DaysPerWeek));
    AppendElement(text, "nhoras", std::to_string(week.HoursPerDay));
    AppendElement(text, "curso", course);
    // A teacher with no lines still gets a profe element, just without asigprof children.
    if (const auto found = linesOf.find(teacher.Abbrev); found != linesOf.end()) {
      for (const AttendanceLine* line : found->second) {
        const SubjectNameRecord* subject = Model().GetSubjectName(FindSubjectNameByAbbrev(line->Subject, -1));
        text += "<asigprof>";
        AppendElement(text, "idgrup", line->Group);
        AppendElement(text, "idasig", line->Subject);
        // When no subject record is found, texto falls back to the line's subject abbreviation.
        AppendElement(text, "texto", subject ? FieldText(subject->NOMBRE) : std::string_view(line->Subject));
        text += "</asigprof>";
      }
    }
    text += "</profe>";
  }
  // Sessions come after all the teachers and cover every placed session, whether or not its
  // teacher is marked.
  AppendSessions(xml.Text);
  xml.Text += "</tcexport>";
  return xml;
}

// Escaping keeps the centre from breaking the query; for example, & becomes %26.
std::string LookupRequest(std::string_view centre) { return "/clv14/tcactiv.php?idcentrotw=" + Escaped(centre); }

std::string ExportRequest(std::string_view serviceId, std::string_view course, bool deleteOld) {
  return "/clv14/tcexporta.php?idcentrotc=" + Escaped(serviceId) + "&curso=" + Escaped(course) +
         "&borrar=" + (deleteOld ? "si" : "no");
}

std::string TrimmedReply(std::string_view reply) {
  while (!reply.empty() && IsTrimmed(reply.front())) reply.remove_prefix(1);
  while (!reply.empty() && IsTrimmed(reply.back())) reply.remove_suffix(1);
  return std::string(reply);
}

// For example, " 12345\r\n" trims to 12345 and is accepted, while 12a, an empty reply or a
// 19-digit reply gives nullopt.
std::optional<std::string> ServiceCentreId(std::string_view reply) {
  std::string id = TrimmedReply(reply);
  // A file name and a query value: digits, and not so many that they
  // could not be a number.
  if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return id;
}

bool ExportToAttendanceService(const AttendanceSettings& settings, const std::vector<AttendanceTeacher>& teachers,
                               std::string_view course, bool deleteOld, NetworkProgress& progress) {
  std::string reply;
  platform::NetworkError error;
  if (!Post(settings, LookupRequest(settings.Centre), reply, error, progress, SExpTCConsultando)) {
    ShowStepFailure(SExpTCNoConsulta, error);
    return false;
  }
  const std::optional<std::string> id = ServiceCentreId(reply);
  // A reply that is not an id stops the export before anything is built or sent.
  if (!id) {
    // The centre goes through Shown, so it still appears even when it does not convert to
    // Windows-1252.
    ShowStop(FormatMessage(SExpTCIdNoValido, Shown(settings.Centre)));
    return false;
  }

  // The busy cursor stays up for the rest of the export; NetworkWait::Waiting swaps an overriding
  // wait cursor for a busy one during the network waits.
  const platform::BusyCursor busy;
  AttendanceXml xml;
  try {
    // Reading the Asig table can throw DbError; its text is shown and nothing is sent.
    xml = BuildAttendanceXml(teachers, ReadAttendanceLines(), course, settings.TeacherPassword);
  } catch (const dbase::DbError& failure) {
    ShowStop(failure.what());
    return false;
  }
  // The id is digits only, so the name is a plain file name such as fiexport123.xml.
  const std::string name = "fiexport" + *id + ".xml";
  platform::FtpSession session(settings.Ftp, progress.Waiter());
  ShowCleanUps(session, progress);
  bool sent = false;
  {
    // The block limits this step to the upload itself, ending it before the result is checked.
    const NetworkStep step(progress, MessageText(SExpTCEnviando));
    sent = session.Store("html", name, xml.Text);
  }
  if (!sent) {
    // A failed store explains what may remain on the server, even after a cancel.
    ShowUploadFailure(session, name);
    return false;
  }
  // Cancelled too late to stop the upload: the user wants no import now,
  // and is told that the file, passwords and all, is there.
  if (CancelledByUser(session.Error())) {
    ShowStop(FormatMessage(SExpTCCanceladoEnviado, name) + " " + MessageText(SExpTCQuedaClave));
    return false;
  }

  reply.clear();
  if (!Post(settings, ExportRequest(*id, course, deleteOld), reply, error, progress, SExpTCImportando)) {
    ShowStepFailure(SExpTCNoImporta, error);
    return false;
  }
  // substr keeps at most the first 200 characters of the trimmed reply; a shorter reply stays
  // whole.
  const std::string answer = TrimmedReply(reply).substr(0, kShownReply);
  const std::string text =
      FormatMessage(SEnviadosProfesores, xml.Teachers) + "\n" + FormatMessage(SModificados, answer);
  platform::UI().ShowMessage(InformationTitle, text, platform::MessageIcon::Information, platform::MessageButtons::Ok);
  // True once the import request succeeds; its reply is shown to the user but not checked.
  return true;
}

}  // namespace exchange
