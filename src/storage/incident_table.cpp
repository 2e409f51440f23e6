/*
 * Keeps the incident table on disk in step with the run's in-memory list. EmptyIncidentTable
 * clears both before a run, and WriteIncidentTable appends the list through its own table object
 * opened on the NASIG index. Either one reports a failure as a single stop message carrying the
 * exception's text and returns false.
 */
#include "storage/incident_table.h"

#include <exception>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"

namespace {

const MessageKey SIncidenciasTabla("SIncidenciasTabla",
                                   "No se ha podido escribir la lista de incidencias:\\n%s");

constexpr const char* kIncidentTable = "Inciden.dbf";

std::string IncidentFolder() {
  std::string folder = dbase::AliasFolder(DatabaseRozedu);
  // An alias with no folder falls back to StartFolder.
  return folder.empty() ? platform::StartFolder() : folder;
}

// A table object of its own on the file, as the run and the search use it.
void OpenIncidents(dbase::Table& table) {
  table.SetDatabaseName(DatabaseRozedu);
  table.SetTableName(kIncidentTable);
  table.SetIndexName("NASIG");
  table.Open();
}

void ShowFailure(const std::exception& error) {
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SIncidenciasTabla, error.what()),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

}  // namespace

bool EmptyIncidentTable() {
  // The list is cleared first, so it ends up empty even when the table cannot be emptied.
  RunIncidents().Clear();
  try {
    const WorkTableDef& definition = *FindWorkTable("inciden");
    const std::string path = WorkTablePath(definition, IncidentFolder());
    // An existing file is emptied in place; a missing one is created from the definition.
    if (platform::FileExists(path)) {
      dbase::EmptyTable(path);
    } else {
      CreateWorkTable(definition, IncidentFolder());
    }
    return true;
  } catch (const std::exception& error) {
    ShowFailure(error);
    return false;
  }
}

bool WriteIncidentTable(const IncidentList& incidents) {
  // An empty list opens nothing and counts as written.
  if (incidents.Empty()) return true;
  dbase::Table table("Inciden");
  try {
    OpenIncidents(table);
    for (const IncidentList::Incident& incident : incidents.Incidents()) {
      // A line found on the NASIG index is skipped. This also applies to a line posted earlier in
      // this loop, so only the first incident of each line is written.
      if (table.FindKey(incident.Line)) continue;
      table.Append();
      table.SetNumber("NASIG", incident.Line);
      table.SetText("TEXTO", incident.Text);
      table.Post();
    }
    table.Close();
    return true;
  } catch (const std::exception& error) {
    ShowFailure(error);
    return false;
  }
}
