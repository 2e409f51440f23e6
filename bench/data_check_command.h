// zedavozi-bench --check FILE.DAT: the data window's whole check of a data
// set and the warnings of a run's check, without a screen.
#pragma once

#include <string>
#include <vector>

// Reads the data set and runs the whole check with the services installed
// (they must bind the table checks), then the warning checks a run makes
// when the user asks for them. Prints each finding, the errors first, as
// "TABLE<tab>row<tab>column<tab>message" (row 1-based as the message gives
// it, column -1 when the rule names none), then "errors N" and "warnings
// N". 0 without findings, 1 with errors, 4 with warnings alone, 2 for wrong
// arguments, 3 when the file cannot be read (the reader's message on the
// error stream).
int CheckDataSet(const std::vector<std::string>& arguments);
