// The rows of the reports on teachers and rooms (report_tables.h): "Info.
// prof", each teacher's placed and unplaced hours, gaps, presence, hours
// free outside it and whether the daily limits are met; "Prof. disp" and
// "Aulas disp.", each teacher's and room's free hours of the week. One row
// per teacher or room in use, in index order (deleted ones have none).
#pragma once

#include <string>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"

// Whether a teacher's days keep to the teacher's most and fewest hours a
// day (MAXHDIA, MINHDIA).
//
// The load of a day is the time the teacher teaches on it: the half-hour
// cells of the day that hold one of the teacher's sessions, so that a
// session of several hours counts its time once, whatever its units;
// sessions of type "G" are left out. The limits are hours, two cells each
// whatever the time unit, as the generator reads them. The maximum is met
// when no day's load exceeds it. The minimum is met when every day with a
// load reaches it: a day without classes is a free day, not a short one,
// so a teacher with free days (or with no classes at all) is not found
// short for them.
struct DailyLoadVerdict {
  bool MaximumMet = true;
  bool MinimumMet = true;
};
DailyLoadVerdict TeacherDailyLoads(int teacher);

// One row of "Info. prof"; hours from the statistics' cells (x 0.5).
struct TeacherStatisticsRow {
  int Num = 0;  // the teacher's index + 1
  std::string Prof;
  std::string NomProf;
  double Puestas = 0;   // placed
  double SinPoner = 0;  // still to place
  double Huecos = 0;    // gaps
  double Permanen = 0;  // presence
  // The week's hours less the presence hours (whole hours, rounded down).
  double HDispExt = 0;
  // The two verdicts, "Si / No": maximum, then minimum (looked up, keys
  // SSi and SNo).
  std::string MaxMin;
};
TeacherStatisticsRow TeacherStatisticsRowOf(int teacher);

// Appends a row per teacher in use to infoprof; gives their number.
// Throws dbase::DbError.
int AppendTeacherStatistics(dbase::Table& table);

// Whether the hour (day and hour 0-based) of the teacher's or room's week
// is free: both its half-hour cells free in the occupancy (a room's first
// layer only). The entity's own availability grid is not consulted.
bool HourFree(EntityTable table, int entity, int day, int hour);

// Appends a row per teacher (profdisp) or room (aulasdisp) in use: its
// number, abbreviation, name and "D" in each free hour of the week, the
// other hour columns empty. Gives the number of rows. Throws dbase::DbError.
int AppendAvailability(EntityTable table, dbase::Table& report);
