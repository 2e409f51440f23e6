// The timetable of a data set older than version "H": a legacy solution
// file beside the data file (same name, an extension of three characters
// beginning with "R") with the sessions and the solution comment, and its
// companion (the "R" of the extension a "T") with the free texts. Read
// only; the data set is saved in the current version afterwards.
//
// The open command, after reading a data set of such a version
// (DataSetHasLegacySolution), lets the user choose the solution file in a
// dialog filtered on "NAME.R??", checks the choice with
// CheckSolutionFileName and reads it with ReadSolutionFile; when no solution
// was read it makes a new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/model/model_records.h"

// What a legacy solution read answers.
enum class LegacySolutionResult {
  Loaded,        // the sessions, comment and free texts are the model's timetable
  Incompatible,  // another format, a version below "4", or damaged data
  TooLarge,      // more sessions than the table holds, or memory ran out
  KeysFailed,    // the data set's keys could not be resolved (already shown)
};

// The path of the legacy solution file read last, as given.
extern std::string SolutionFilePath;

// True when the open data set came from a file older than version "H",
// whose timetable is in a legacy solution file.
bool DataSetHasLegacySolution();

// The companion of a solution file: the same path with the first character
// of the extension replaced by "T" (matching the case of the "R"), in
// whatever case it exists.
std::string CompanionPath(const std::string& solutionPath);

// The checks of the file chosen in the dialog: its name (without the
// extension) must be the data file's, without regard to case, else
// "El nombre del fichero 'solución', debe ser el mismo que el del fichero
// 'datos'."; the extension must begin with "R", else "La primera letra de la
// extensión debe ser 'R'". 1 when both hold; 0 after the message.
[[nodiscard]] int CheckSolutionFileName(const std::string& solutionPath, const std::string& dataFilePath);

// Reads one session record of a legacy layout (the version's table) into a
// session: abbreviations looked up in the open data set (the line by its
// subject, group and teacher, from "B" on preferring the session's
// connection), numbers sign-extended, hour cells of versions "4" to "8"
// doubled, connection numbers outside 1 to 999 none, below "B" the line's
// connection, in "D" a flexible mark moving the connection to the flexible
// one. `record` holds exactly the version's record size.
void ReadSolutionSession(SessionRecord& session, char version, std::string_view record);

// Decodes a legacy solution file and its companion (none when absent) into
// the timetable of the open data set. The files are checked whole first
// (tags, versions, the session count against the table, every record and
// the comment present, ring links that close, the companion's count cut to
// 3000); any refusal leaves the timetable, the tag and the flags exactly as
// they were. Then the data set's keys are resolved (KeysFailed, after the
// resolution's own message, with the timetable still untouched), the
// solution is emptied, the sessions converted and entered into the
// occupancy grids (a session that finds no free room layer loses its
// placement with its whole ring; one whose line is gone holds no cell),
// the "*" teachers counted, the comment and free texts read, texts below
// version "B" converted from the OEM code page; SolutionPresent and
// KeysPending are set, DataModified and SessionsReorganised cleared, and the
// tag read last is DataFileTag.
[[nodiscard]] LegacySolutionResult LoadLegacySolution(std::string_view solution,
                                                      std::optional<std::string_view> companion);

// Reads the legacy solution file at `path` with its companion when it
// exists, through LoadLegacySolution, and offers the free texts' lines in
// the cell-text table. 1 on success; 0 after "Imposible abrir archivo."
// (the file, or a companion that exists, cannot be read), "Archivo
// incompatible." or "Este archivo no cabe en la memoria.", with the open
// timetable untouched.
[[nodiscard]] int ReadSolutionFile(const std::string& path);
