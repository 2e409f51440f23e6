// Tables as an independent dBase reader (Python's dbfread) sees them, to
// show that the files we write are genuine dBase files.
#pragma once

#include <string>
#include <vector>

// The reader's listing of one table (see dbf_dump.py): its "F" field lines,
// its "R" record lines and the "D" count of deleted records; the reader's
// error text when it refuses the file.
std::string DumpWithDbfread(const std::string& path);

// The same for several tables in one run, each listing headed by a line
// "T " and the file name.
std::string DumpWithDbfread(const std::vector<std::string>& paths);
