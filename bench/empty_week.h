// The start of the benchmarks that write their data set straight into the
// model: the current model emptied to a week of 5 days of 7 hours.
#pragma once

#include "engine/model/timetable_model.h"

inline void EmptyWeekOfFiveDaysOfSevenHours() {
  TimetableModel& model = Model();
  model.ResetModel();
  model.ClearSolution(1);
  model.Parameters.DaysPerWeek = 5;
  model.Parameters.HoursPerDay = 7;
  model.UpdateDayBands();
}
