// The comments of the solution window's "Comentarios" page: the private
// comment of the whole solution (SolutionComment) and the comment of a
// teacher's, group's or room's timetable (its entity note, which the
// printed timetables can show). Both live in the model and are saved with
// the data set. Texts are Windows-1252, lines ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "engine/model/timetable_model.h"

// What the comments keep: the solution comment 1190 characters, a note 299
// (NoteBuffer holds 300 with its terminating zero).
inline constexpr std::size_t SolutionCommentKept = 1190;
inline constexpr std::size_t EntityNoteKept = 299;

std::string SolutionCommentText();
// Stores the text, cut to SolutionCommentKept; the rest of the comment zero.
void StoreSolutionComment(std::string_view text);

// Leaves every teacher, group and room in use with at most one note.
void CollapseEntityNotes();
// The entity's note; empty when it has none.
std::string EntityNoteText(EntityTable table, int index);

// Gives the note (cut to EntityNoteKept) to every entity of the table in
// use whose abbreviation matches the pattern (MatchWildcard, case kept;
// the pattern cut to 10 characters): "*" all, "1*" those beginning "1",
// "*A" those containing "A", otherwise the one equal to it. An empty note
// deletes their notes. Gives how many entities it reached.
int ApplyEntityNote(EntityTable table, std::string_view note, std::string_view pattern);
