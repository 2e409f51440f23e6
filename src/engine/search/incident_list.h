// The incidents of a generation run: subject lines whose "*" teacher could
// not be chosen for a session. The search only notes them here, in memory,
// at most one per line; the run writes them to the incident table when it
// ends (storage/incident_table.h), so no table is touched while a search is
// on the stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/message_lookup.h"
#include "engine/model/model_records.h"

// "No hay suficientes profesores para la conexión": also a reason the
// placement diagnosis gives.
extern const MessageKey SNoSufProfes;

class IncidentList {
 public:
  struct Incident {
    int32_t Line;      // the subject line (NASIG)
    std::string Text;  // Windows-1252 (TEXTO)
  };

  // Adds the incident unless the line already has one; true when added.
  bool Add(int32_t line, std::string text);
  bool Contains(int32_t line) const;
  void Clear();

  // In the order they were noted.
  const std::vector<Incident>& Incidents() const { return incidents_; }
  bool Empty() const { return incidents_.empty(); }

 private:
  std::vector<Incident> incidents_;
  std::vector<bool> noted_;  // by subject line; grown on the first incident
};

// The list of the run in progress (or of the last run).
IncidentList& RunIncidents();

// The incident text of a session whose "*" teacher could not be chosen:
// "Compruebe si el profesor de la asignatura " + its description +
// " es correcto." outside a connection; "No hay suficientes profesores para
// la conexión" (looked up) + " " + the connection number + "." inside one.
std::string WildcardTeacherIncidentText(const SessionRecord& session);

// Notes that incident for the session's line in RunIncidents(), unless the
// line already has one; true when noted.
bool NoteWildcardTeacherIncident(const SessionRecord& session);
