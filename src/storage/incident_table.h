// The incident table Inciden.dbf in StartFolder (alias Rozedu): one row per
// subject line whose "*" teacher a run could not choose (NASIG, TEXTO; index
// NASIG). A run empties it before it starts and writes its in-memory
// incident list into it when its window closes; the incidents window then
// lists the rows.
#pragma once

#include "engine/search/incident_list.h"

// Empties Inciden.dbf, re-creating it empty from its working-table
// definition when it is missing, and clears RunIncidents(). False after a
// message when the table cannot be emptied or created.
[[nodiscard]] bool EmptyIncidentTable();

// Appends a row (NASIG, TEXTO) for every incident of the list whose line has
// no row yet, so writing the same list twice adds nothing. False after a
// message when the table cannot be written; the rows written before the
// failure stay.
[[nodiscard]] bool WriteIncidentTable(const IncidentList& incidents = RunIncidents());
