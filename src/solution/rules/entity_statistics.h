// Figures of one teacher's, group's or room's timetable, in half-hour cells:
// what the summary of the shown timetable and the teachers' report give.
#pragma once

#include "engine/model/timetable_model.h"

// For the entity's timetable (every room layer for a room): placed = the
// occupied cells; presence = per band of each day (the bands lie between
// the cuts) the cells from the first occupied one to the last; gaps = the
// free cells among those; unplaced = the entity's weekly class time
// (CountClassHours) less the placed cells, never below 0. The time across a
// break counts as neither presence nor gap. Leaves the four outputs as they
// were when the entity's record is deleted or outside its table.
void EstadisticasProfesor(EntityTable table, int index, int& presence, int& gaps, int& unplaced, int& placed);

// The session units that belong to the entity and were reassigned away from
// it by hand: a teacher's (its teacher or chosen teacher) with a teacher
// reassignment, a group's with a group reassignment, a room's (its room or
// chosen room) with a room reassignment.
int CountReassignedUnits(EntityTable table, int index);
