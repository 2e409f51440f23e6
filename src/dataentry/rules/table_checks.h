// The table checks of the data window: they validate the school's data in
// the model, write one row per finding into the error list through
// AddDataError (after a header row of their section), repair what they may
// (trailing blanks, invalid grid characters) and stop nothing: the caller
// decides from DataErrorFlag. Each does nothing while WindowEventsEnabled is
// clear or the model is not allocated.
//
// Rows are cited as the data window shows them (`tables`): LINEA is the
// 0-based row of the record in its table, the texts give it 1-based.
#pragma once

#include <string_view>

#include "dataentry/rules/data_window_tables.h"
#include "engine/preparation/data_entry_services.h"

namespace dataentry {

// Subject names (table word "NOMASG"): a missing or repeated abbreviation,
// a weight outside 1 to 5. Trims ABREV and NOMBRE.
void CheckSubjectNames(DataEntryServices& errors, DataWindowTables& tables);

// Teachers, groups or rooms (kind "Prof", "Grup" or "Aula", without regard
// to case; table words "PROFES", "GRUPOS", "AULAS"): a missing, reserved or
// repeated abbreviation, a group without level, course or group letter, and
// a grid character that is not allowed, which becomes ".". index -1 checks
// every record, else that record alone. Clears DataErrorFlag after its
// header; 1 when this call wrote a finding, 0 otherwise (also for an empty
// table, which gets no header).
int CheckEntities(DataEntryServices& errors, DataWindowTables& tables, std::string_view kind, int index);

// Subject lines (table word "ASIG"): unknown names, undetermined teachers
// and groups, hours and sessions, connections and connected sessions.
// Recounts SubjectLineCount, refreshes every line's DisplayRow, trims the
// lines' texts and may switch HalfHourMode on.
void CheckLines(DataEntryServices& errors, DataWindowTables& tables);

// Teachers' subjects (table word "ASIGPROF"), only while
// UseUndeterminedTeacher is set: missing or unknown subject, level, course,
// teachers and groups, and whether the groups handed out add up to the "*"
// lines of each row. Trims the rows' texts.
void CheckTeacherSubjects(DataEntryServices& errors, DataWindowTables& tables);

}  // namespace dataentry
