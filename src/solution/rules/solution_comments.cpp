/*
 * Moves the solution comment and the entity notes between the model's fixed zero-filled byte
 * buffers and std::string. Every note passes through the single NoteBuffer. EntityNoteText reads
 * NoteBuffer after calling GetEntityNote. ApplyEntityNote fills NoteBuffer before PutEntityNote or
 * DeleteEntityNote runs for each matching entity.
 */
#include "solution/rules/solution_comments.h"

#include <algorithm>
#include <cstring>

#include "engine/model/text_utilities.h"

namespace {

constexpr std::size_t kPatternKept = 10;

// Stops at the first zero byte, or at size when the buffer holds none.
std::string BufferText(const char* data, std::size_t size) { return std::string(data, strnlen(data, size)); }

}  // namespace

std::string SolutionCommentText() {
  const std::array<char, 1200>& comment = Model().SolutionComment;
  return BufferText(comment.data(), comment.size());
}

void StoreSolutionComment(std::string_view text) {
  std::array<char, 1200>& comment = Model().SolutionComment;
  comment.fill('\0');
  // Zero-filling first and copying at most 1190 of the 1200 bytes leaves the comment
  // zero-terminated.
  std::memcpy(comment.data(), text.data(), std::min(text.size(), SolutionCommentKept));
}

void CollapseEntityNotes() {
  TimetableModel& model = Model();
  for (EntityTable table : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    // GetEntityNote runs once for every entity and its result is dropped. NoteBuffer is then
    // cleared, so no note stays loaded.
    for (int i = 0; i < model.Count(table); ++i) (void)model.GetEntityNote(table, i);
  }
  model.NoteBuffer.fill('\0');
}

std::string EntityNoteText(EntityTable table, int index) {
  TimetableModel& model = Model();
  if (model.GetEntityNote(table, index) == 0) return {};
  return BufferText(model.NoteBuffer.data(), model.NoteBuffer.size());
}

int ApplyEntityNote(EntityTable table, std::string_view note, std::string_view pattern) {
  TimetableModel& model = Model();
  // The buffer always keeps its terminating zero.
  model.NoteBuffer.fill('\0');
  std::memcpy(model.NoteBuffer.data(), note.data(), std::min(note.size(), EntityNoteKept));
  const std::string_view kept = pattern.substr(0, std::min(pattern.size(), kPatternKept));
  int reached = 0;
  for (int i = 0; i < model.Count(table); ++i) {
    const EntityRecord* record = model.GetEntity(table, i);
    // Records with ID NoEntry are not in use and are skipped.
    if (!record || record->ID == NoEntry || !MatchWildcard(kept, FieldText(record->ABREV), 0)) continue;
    // A cleared note is no note at all, not the note it replaced.
    if (model.NoteBuffer[0] == '\0') {
      model.DeleteEntityNote(table, i);
    } else {
      model.PutEntityNote(table, i);
    }
    ++reached;
  }
  return reached;
}
