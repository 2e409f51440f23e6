// Numbers about one group, teacher or room that the data checks, the
// difficulty order, the cost of a timetable and the summaries need: the gaps
// of its timetable and the cells it uses against its prohibitions, the cells
// it can be used in at all, its weekly class time from the subject lines and
// connections, a group's weighted load and the weekly hours of a "*" line.
// Values are in half-hour cells unless said otherwise; missing records
// count 0.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/model/cell_codes.h"
#include "engine/model/timetable_model.h"

// Over the entity's occupancy (the first layer for a room) and its grid
// (CUAD with its PREF expanded, special codes included): gaps = the free
// cells between the first and the last occupied cell of each band of each
// day (bands are split by the cuts); prohibitedUsed = the occupied cells
// coded "x" or "z"; unwantedUsed = those coded "p", "x" or "z".
void CountEntityGaps(EntityTable table, int index, int& gaps, int& prohibitedUsed, int& unwantedUsed);

// The cells of the week in which the entity can be used: ".", "p", "o", "a"
// and "d" count 1, a digit (a room's capacity) its value. With a preference
// code, its range items are merged in first and each number-of-days item
// takes its range off that many days (cells already prohibited in the range
// are not taken off twice).
int CountUsableCells(ConstCellGridRef grid);
int CountUsableCells(ConstCellGridRef grid, ConstPreferenceCodeRef code);

// Weekly class time of an entity: kind 1 group, 2 teacher, 3 room; 0 for
// any other kind.
int CountClassHours(int kind, int index);

// Weekly class time from the lines of the entity: a line outside a
// connection counts its NHORAS; a connected line the sessions it teaches
// outside the connection, and each of its connections once, by the columns
// of the layout in which one of the entity's lines is taught.
int CountGroupClassHours(int group);
int CountRoomClassHours(int room);
// The same, plus what the teachers'-subject rows assign to the teacher: the
// hours of the subject's "*" line times the groups of each of the teacher's
// slots.
int CountTeacherClassHours(int teacher);

// CountClassHours (kind, i) for every record i below hours.size() at once,
// in one pass over the lines, the layouts and the teachers'-subject rows
// (what a preparation needs for thousands of records).
void CountClassHoursOfAll(int kind, std::span<int32_t> hours);

// (Sum of the subject weight POND x NHORAS over the group's lines with a
// subject, each normal connection by its first line) div divisor + 1; 1
// when the divisor is 0 or less.
int GroupWeightedLoad(int group, int divisor);
// GroupWeightedLoad (g, divisors[g]) for every group g below both sizes, in
// one pass over the lines.
void GroupWeightedLoads(std::span<const int32_t> divisors, std::span<int32_t> loads);

// The NHORAS in cells of the first "*" line of the subject for a group of
// that level and course (groups in index order); 0 when there is none.
int WildcardLineHours(std::string_view subject, std::string_view level, std::string_view course);
