// The merge of two timetables made separately into one new data set: each
// stored data set with its timetable is placed at a start hour of a
// combined day (by default the second follows the first). Subject names,
// groups, teachers and rooms with the same abbreviation become one record
// (the first timetable's), everything else is appended and renumbered,
// times move by the start hour, the second timetable's connection numbers
// that the first one uses are renumbered, and the placed sessions are put
// back into the occupancy grids. Where the two share hours, a line of the
// second that the first one has is that line: the session table is then
// built from the merged lines, as every preparation builds it, and the
// placements carried over to it.
//
// This is the work of the merge wizard without its window: the wizard
// probes the two files for their hours (ProbeTimetableFile), shows the
// combined day (CombineMergeDay) while the user sets the start hours, and
// merges with MergeTimetableFiles; the shell then opens the result as a new
// data set named "anonimo.dat", never saved.
#pragma once

#include <array>
#include <string>

// The first and last hour (from 1) of the combined day of two timetables of
// `hours` hours placed at their start hours; a start of 0 or less places no
// timetable. Both 0 when neither is placed.
struct MergeDay {
  int First = 0;
  int Last = 0;
};
MergeDay CombineMergeDay(int start1, int hours1, int start2, int hours2);

// 1 when the file is a data-set file the wizard can offer (version "I" or
// later), with its hours per day; 0 after "Imposible abrir archivo. (path)"
// or "Archivo incompatible.". Reads only the header; the model is not
// touched.
[[nodiscard]] int ProbeTimetableFile(const std::string& path, int& hoursPerDay);

// What a merge did beyond its result.
struct MergeOutcome {
  int HoursPerDay = 0;
  // Rings that had a place in their timetable and have none in the merged
  // one: their hours fell outside the combined day, they clash with the
  // other timetable where the start hours overlap, or their line became the
  // first timetable's, whose sessions stay.
  int RingsLeftUnplaced = 0;
  // The sessions of those rings.
  int SessionsLeftUnplaced = 0;
  // The real sessions of the merged data set without a place, whatever
  // their timetable did with them.
  int UnplacedSessions = 0;
};

// Merges the data sets at `paths` (version "M" or later, each read and
// checked whole by the data-set reader) into a new model that becomes the
// current one, with timetable n starting at hour starts[n] (from 1) of the
// combined day. 1 on success: the merged data set is loaded, with its
// timetable (SolutionPresent and DataModified set), the current tag, and
// its departments and free-text lines offered in the working tables. 0
// after a message, with the open data set exactly as it was:
//   "Imposible abrir archivo. (path)"  a file cannot be read;
//   "Archivo incompatible."            a file of another format or a version
//                                      below "M", damaged, or a first
//                                      timetable without a session;
//   "Este archivo no cabe en la memoria."  the two together exceed a table
//                                      (subject names, groups, teachers,
//                                      rooms, lines, sessions, free texts,
//                                      teachers' subjects, department lines,
//                                      connection numbers), or memory ran out;
//   "No se han podido reorganizar las sesiones con los datos actuales; la
//   solución anterior se conserva."    the merged lines of timetables that
//                                      share hours make no session table
//                                      (the data checks' error list says
//                                      why).
// Every capacity is checked before the merged data set is begun.
[[nodiscard]] int MergeTimetableFiles(const std::array<std::string, 2>& paths, const std::array<int, 2>& starts,
                                      MergeOutcome* outcome = nullptr);
