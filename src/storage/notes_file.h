// The notes file (".KOM") that older versions kept beside a data set: the
// notes on its groups, teachers and rooms. Read only: every read of a data
// set of version "H" or later takes it before the file's own notes section,
// which replaces what it gave; the program never writes one.
#pragma once

#include <string>
#include <string_view>

// The notes file of a data-set file: the same folder and name with the
// extension ".KOM", in whatever case it exists.
std::string NotesFilePath(const std::string& dataFilePath);

// Reads the notes file at `path` (which exists) into `bytes`, judged by its
// size first: one larger than the largest notes file (its header and a
// record for every note the model holds) is not read, and false. A file
// that cannot be read is no notes file: `bytes` empty, and true.
[[nodiscard]] bool ReadNotesFile(const std::string& path, std::string& bytes);

// Save As: the notes file of the data set saved before under `fromDataPath`
// follows it to `toDataPath` (renamed, replacing one that stands there).
// True when it moved or there was none to move; false when it could not be
// moved, which leaves it where it was.
[[nodiscard]] bool MoveNotesFile(const std::string& fromDataPath, const std::string& toDataPath);

// Enters the notes of a notes file's bytes into the current model's notes
// from slot 0 upward: a 14-byte header, then records of 316 bytes (+0 the
// kind, "P" teacher, "G" group, "A" room or 255 unused; +1 the entity's
// abbreviation; +6 the text), until the file ends (a partial record is no
// record), a record of another kind or the notes table is full. A note's
// entity is looked up by abbreviation (NoEntry when none has it; the text is
// kept); its text is cut to 299 characters.
void DecodeNotesFile(std::string_view bytes);
