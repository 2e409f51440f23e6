// zedavozi-bench --pdf FILE.DAT OUT.pdf [--view teachers|groups|rooms]:
// the single-timetable report of every teacher (group, room) of a data
// set's current timetable, with the default layout, written to a PDF
// without a screen.
#pragma once

#include <string>
#include <vector>

int WriteTimetablesPdf(const std::vector<std::string>& arguments);
