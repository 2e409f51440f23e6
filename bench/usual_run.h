// The timetable the benchmarks that work on a placed school start from.
#pragma once

// Places the current model's sessions by one "PonerTodas" run with the usual
// conditions at the default power, seed 1 and 20,000 tests a ring. False,
// with a line printed, when the run did not finish.
bool PlaceByUsualRun();
