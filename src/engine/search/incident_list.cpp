/*
 * Notes the run's incidents in memory, at most one per subject line: Add refuses negative lines
 * and lines already marked in a bit vector grown to cover the line, and Clear empties the list but
 * keeps the vector's size. NoteWildcardTeacherIncident builds a session's text and adds it to the
 * single list RunIncidents keeps.
 */
#include "engine/search/incident_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/model/text_utilities.h"

const MessageKey SNoSufProfes("SNoSufProfes", "No hay suficientes profesores para la conexi\xF3n");

bool IncidentList::Add(int32_t line, std::string text) {
  if (line < 0) return false;
  if (static_cast<std::size_t>(line) >= noted_.size()) {
    // The first growth goes to at least SubjectLineCapacity entries; a line beyond it, such as
    // SubjectLineCapacity + 5, grows the vector to that line + 1.
    noted_.resize(std::max<std::size_t>(static_cast<std::size_t>(line) + 1, SubjectLineCapacity), false);
  }
  if (noted_[line]) return false;
  noted_[line] = true;
  incidents_.push_back(Incident{line, std::move(text)});
  return true;
}

bool IncidentList::Contains(int32_t line) const {
  return line >= 0 && static_cast<std::size_t>(line) < noted_.size() && noted_[line];
}

void IncidentList::Clear() {
  incidents_.clear();
  noted_.assign(noted_.size(), false);
}

IncidentList& RunIncidents() {
  static IncidentList list;
  return list;
}

std::string WildcardTeacherIncidentText(const SessionRecord& session) {
  if (session.Connection == NoEntry) {
    return "Compruebe si el profesor de la asignatura " + DescribeSession(session) + " es correcto.";
  }
  return MessageText(SNoSufProfes) + " " + std::to_string(session.Connection) + ".";
}

bool NoteWildcardTeacherIncident(const SessionRecord& session) {
  IncidentList& list = RunIncidents();
  // Checking first avoids building the text for a line already noted.
  if (list.Contains(session.Line)) return false;
  return list.Add(session.Line, WildcardTeacherIncidentText(session));
}
