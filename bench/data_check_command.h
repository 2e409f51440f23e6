// zedavozi-bench --check FILE.DAT: the data window's whole check of a data
// set, without a screen.
#pragma once

#include <string>
#include <vector>

// Reads the data set and runs the whole check with the services installed
// (they must bind the table checks). Prints each finding as "TABLE<tab>row
// <tab>column<tab>message" (row 1-based as the message gives it, column -1
// when the rule names none), then "findings N". 0 without findings, 1 with
// findings, 2 for wrong arguments, 3 when the file cannot be read (the
// reader's message on the error stream).
int CheckDataSet(const std::vector<std::string>& arguments);
