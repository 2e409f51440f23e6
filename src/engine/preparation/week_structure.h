// Changing the size of the week under a data set and its timetable.
//
// Everything that names a half-hour cell is re-laid to the new week: the
// availability grids (CUAD) of groups, teachers, rooms and subject lines,
// the day and hour items of their preference codes, the cuts and the day
// bands, the placed sessions, the placed cells of the connection layouts and
// every free text. A cell index is day x 2 x HoursPerDay + half-hour; each
// change takes an old index apart with the old week and composes the new one
// with the new week. A placed session whose cells no longer exist, or no
// longer follow each other, takes its whole ring out of the timetable; the
// occupancy grids are then rebuilt from the sessions, so they never disagree
// with them. The week-structure editor inserts or deletes one hour or one
// day; the general parameters resize the week at its end.
#pragma once

#include <vector>

inline constexpr int MaxDaysPerWeek = 7;
inline constexpr int MaxHoursPerDay = 20;

// Inserts a free hour before hour `position` (0-based, 0 .. HoursPerDay),
// while the day has fewer than 20 hours. A placed ring with units before and
// after the new hour is first split into single units (DisaggregateSession);
// one that cannot be split is taken out. Range items of the preference codes
// that start at or after the new hour move with it; those that run across it
// grow by it. A set cut at or after the position moves one hour later. Ends
// with RegenerateSessions while a solution is present. 1 when the week
// changed; 0, with nothing changed, at the limit or for a position outside
// the range.
[[nodiscard]] int InsertarHora(int position);

// Deletes hour `hour` (0-based) of every day, while the day keeps at least
// one hour. Sessions, free texts and layout cells in that hour are taken out;
// a preference range loses the hour, and an item whose range lay wholly in it
// is removed (a paired item with its partner). A cut after a later hour moves
// one hour earlier; a cut left at 0 or equal to another is dropped and the
// cuts are filled from the left again. Ends with RegenerateSessions while a
// solution is present. 1 when the week changed; 0, with nothing changed, for
// the only hour of the day or an hour outside the day.
[[nodiscard]] int EliminarHora(int hour);

// Inserts a free day before day `position` (0 .. DaysPerWeek), while the
// week has fewer than 7 days. Preference items that name a later day move to
// the next one. Ends with RegenerateSessions while a solution is present.
// 1 when the week changed; 0, with nothing changed, otherwise.
[[nodiscard]] int InsertarDia(int position);

// Deletes day `day` (0-based), while the week keeps at least one day.
// Sessions, free texts and layout cells of that day are taken out, later
// days move one day earlier, and preference items that name the day are
// removed (a paired item with its partner). Ends with RegenerateSessions
// while a solution is present. 1 when the week changed; 0, with nothing
// changed, for the only day of the week or a day outside the week.
[[nodiscard]] int EliminarDia(int day);

// The placed real sessions that would stand, wholly or in part, outside a
// week of that many days and hours, in index order (cells taken with the
// current week).
std::vector<int> SessionsOutsideWeek(int days, int hours);

// Re-lays the week to `days` x `hours` keeping every cell that still exists
// where it is in its day (`Redimensiona`): new cells are free, cells past the
// new week are dropped, rings that no longer fit are taken out, and
// DaysPerWeek, HoursPerDay and the day bands take the new size. Preference
// codes and cuts are left as they are. 1 when done; 0, with nothing changed,
// unless 1 <= days <= 7 and 1 <= hours <= 20.
[[nodiscard]] int Redimensiona(int days, int hours);
