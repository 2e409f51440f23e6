// The export of the open data set for the school-management systems, run by
// "&Exportar" before its wizard starts a converter:
//
//   Exportar   StartFolder/Export: copies of the working tables nomasg,
//              prof, grup, aula and asig (the teacher and the room "*" left
//              out), and Soluc.dbf, the timetable one row per unit.
//   Exportar2  the exchange folder: the subject names, groups, teachers and
//              rooms a converter left there completed with those the data
//              set gained since (by exact abbreviation: a repeated export
//              adds nothing), SOLUC.DBF made anew with the timetable, and
//              the day and hour labels written into DiasHorast.
//
// Both only read the model and the working tables; the exchange folder is
// created when missing. Each writes its tables whole in a staging folder,
// and both folders' tables move into place as one commit
// (platform::CommitTogether), so that a converter finds the previous
// export's tables in both folders or the new ones in both, never a mix nor
// a table cut short. Failures throw dbase::DbError, saying why; the folders
// keep the previous export.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/model/model_records.h"

namespace exchange {

// DIA, HORA and SESIONES of a timetable row.
struct SolucTime {
  int Day;          // 1.., 0 when the unit is not placed
  double Hour;      // the hour it starts in from 1.0, 1.5 for a start at the half hour; 0 when not placed
  double Sessions;  // its length
};

// Where a session unit lies in a week of `hoursPerDay` hours. Its length in
// hours; with `splitAtHours` (the exchange folder's SOLUC of a data set in
// half hours, whose units are half hours) its block cut at the clock hours,
// in half hours: 2 for a unit that starts an hour inside its block, 1 for a
// half-hour piece at either end, 0 for the second half of an hour.
SolucTime SolucTimeOf(const SessionRecord& unit, int hoursPerDay, bool splitAtHours);

// A time of day typed as "8", "8:00" or "08:00" (hours 0 to 23, minutes 0 to
// 59) in minutes; none for anything else.
std::optional<int> ClockMinutes(std::string_view text);
// Minutes of the day as "HH:MM", or "H:MM" without the leading zero; a
// time past midnight goes round.
std::string ClockText(int minutes, bool leadingZero = true);

// Exportar, then Exportar2, their folders' new tables put in place as one.
void ExportBoth();

// ExportBoth under the busy cursor; false after the message of what failed.
[[nodiscard]] bool RunExports();

}  // namespace exchange
