/*
 * Builds the teachers' statistics rows and the teachers' and rooms' free-hour rows from the
 * model's occupancy grids, and appends them to dbase tables. TeacherStatisticsRowOf combines
 * EstadisticasProfesor's cell counts with TeacherDailyLoads' verdict. The two Append functions
 * walk every entity index, skip those not in use, and write and post one row each. Days and hours
 * are clamped to 0..7 and 0..20 wherever they bound a loop or an index.
 */
#include "solution/rules/entity_reports.h"

#include <algorithm>

#include "engine/model/cell_codes.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "solution/rules/entity_statistics.h"
#include "storage/work_tables.h"

namespace {

// Message keys, with their fallback texts, for the yes and no verdicts written to MAXMIN.
const MessageKey SSi("SSi", "Si");
const MessageKey SNo("SNo", "No");

// Deleted or out-of-range indices count as not in use and get no report row.
bool InUse(EntityTable table, int index) {
  const EntityRecord* record = Model().GetEntity(table, index);
  return record && record->ID != NoEntry;
}

int Days() { return std::clamp(Model().Parameters.DaysPerWeek, 0, 7); }
int Hours() { return std::clamp(Model().Parameters.HoursPerDay, 0, 20); }

}  // namespace

DailyLoadVerdict TeacherDailyLoads(int teacher) {
  DailyLoadVerdict verdict;
  const EntityRecord* record = EntityOf(EntityTable::Teachers, teacher);
  const int32_t* grid = GridOf(EntityTable::Teachers, teacher);
  // A missing teacher or grid returns both verdicts as met.
  if (!record || record->ID == NoEntry || !grid) return verdict;
  const int perDay = CellsPerDay();
  // For example, MAXHDIA 4 and MINHDIA 2 give limits of 8 and 4 cells. A 9-cell day breaks the
  // maximum, a 3-cell day breaks the minimum, and a 0-cell day breaks neither.
  const int most = record->MAXHDIA * 2;
  const int fewest = record->MINHDIA * 2;
  for (int day = 0; day < Days(); ++day) {
    int load = 0;
    for (int c = 0; c < perDay; ++c) {
      const int held = Occupant(grid, day * perDay + c);
      if (held >= 0 && Model().Sessions[held].Type != 'G') ++load;
    }
    if (load > most) verdict.MaximumMet = false;
    if (load > 0 && load < fewest) verdict.MinimumMet = false;
  }
  return verdict;
}

TeacherStatisticsRow TeacherStatisticsRowOf(int teacher) {
  TeacherStatisticsRow row;
  const EntityRecord* record = Model().GetEntity(EntityTable::Teachers, teacher);
  if (!record || record->ID == NoEntry) return row;
  int presence = 0, gaps = 0, unplaced = 0, placed = 0;
  EstadisticasProfesor(EntityTable::Teachers, teacher, presence, gaps, unplaced, placed);
  row.Num = teacher + 1;
  row.Prof = FieldText(record->ABREV);
  row.NomProf = FieldText(record->NOMBRE);
  // The statistics come in half-hour cells, so each count is halved into hours: 7 placed cells
  // report 3.5.
  row.Puestas = placed * 0.5;
  row.SinPoner = unplaced * 0.5;
  row.Huecos = gaps * 0.5;
  row.Permanen = presence * 0.5;
  // Integer division rounds the presence down to whole hours first. For example, 5 days of 6 hours
  // with 13 presence cells gives 30 - 6 = 24.
  row.HDispExt = Days() * Hours() - presence / 2;
  const DailyLoadVerdict verdict = TeacherDailyLoads(teacher);
  row.MaxMin = MessageText(verdict.MaximumMet ? SSi : SNo) + " / " + MessageText(verdict.MinimumMet ? SSi : SNo);
  return row;
}

int AppendTeacherStatistics(dbase::Table& table) {
  int rows = 0;
  for (int i = 0; i < Model().TeacherCount; ++i) {
    if (!InUse(EntityTable::Teachers, i)) continue;
    const TeacherStatisticsRow row = TeacherStatisticsRowOf(i);
    // Each row is appended, filled and posted in turn. A dbase::DbError from any of these calls
    // propagates out of the loop.
    table.Append();
    table.SetNumber("NUM", row.Num);
    table.SetText("PROF", row.Prof);
    table.SetText("NOMPROF", row.NomProf);
    table.SetNumber("PUESTAS", row.Puestas);
    table.SetNumber("SINPONER", row.SinPoner);
    table.SetNumber("HUECOS", row.Huecos);
    table.SetNumber("PERMANEN", row.Permanen);
    table.SetNumber("HDISPEXT", row.HDispExt);
    table.SetText("MAXMIN", row.MaxMin);
    table.Post();
    ++rows;
  }
  return rows;
}

bool HourFree(EntityTable table, int entity, int day, int hour) {
  const int32_t* grid = GridOf(table, entity);
  // Positions outside the week, and entities without a grid, count as busy rather than free.
  if (!grid || day < 0 || day >= Days() || hour < 0 || hour >= Hours()) return false;
  // Each hour spans two consecutive half-hour cells. For example, day 1, hour 3 with 6 hours a day
  // is cell (6 + 3) * 2 = 18, checked together with cell 19.
  const int cell = (day * Hours() + hour) * 2;
  return grid[cell] < 0 && grid[cell + 1] < 0;
}

int AppendAvailability(EntityTable table, dbase::Table& report) {
  // The two reports differ only in their abbreviation and name column names.
  const bool rooms = table == EntityTable::Rooms;
  int rows = 0;
  for (int i = 0; i < Model().Count(table); ++i) {
    if (!InUse(table, i)) continue;
    const EntityRecord& record = *Model().GetEntity(table, i);
    report.Append();
    report.SetNumber("NUM", i + 1);
    report.SetText(rooms ? "AULA" : "PROF", FieldText(record.ABREV));
    report.SetText(rooms ? "NOMAULA" : "NOMPROF", FieldText(record.NOMBRE));
    for (int day = 0; day < Days(); ++day) {
      for (int hour = 0; hour < Hours(); ++hour) {
        // Busy hours are not set, so their columns stay empty.
        if (HourFree(table, i, day, hour)) report.SetText(AvailabilityColumn(day, hour), "D");
      }
    }
    report.Post();
    ++rows;
  }
  return rows;
}
