// The comments of a solution: the solution's own and the notes given to
// timetables through an abbreviation pattern.
#include "solution/rules/solution_comments.h"

#include <gtest/gtest.h>

#include <string>

#include "bench/model_building.h"
#include "support/model_fixture.h"

namespace {

class SolutionCommentsTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    for (const char* abbrev : {"ANA", "ANTONIO", "LUIS"}) AddEntity(EntityTable::Teachers, abbrev);
    AddEntity(EntityTable::Groups, "ANA");
  }

  static std::string Notes() {
    std::string notes;
    for (int i = 0; i < Model().TeacherCount; ++i) notes += "[" + EntityNoteText(EntityTable::Teachers, i) + "]";
    return notes;
  }
};

}  // namespace

TEST_F(SolutionCommentsTest, APatternGivesTheNoteToTheTimetablesItMatches) {
  const struct {
    const char* pattern;
    int reached;
    const char* notes;
  } cases[] = {
      {"ANA", 1, "[n][][]"},       {"AN*", 2, "[n][n][]"}, {"*IS", 1, "[][][n]"},
      {"*", 3, "[n][n][n]"},       {"ana", 0, "[][][]"},  {"X*", 0, "[][][]"},
      {"ANTONIOXXXXX", 0, "[][][]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ResetCurrentModel();
    SetUp();
    EXPECT_EQ(ApplyEntityNote(EntityTable::Teachers, "n", c.pattern), c.reached);
    EXPECT_EQ(Notes(), c.notes);
    EXPECT_EQ(EntityNoteText(EntityTable::Groups, 0), "") << "only the kind shown";
  }

  // A pattern that matches nothing leaves the old note; a cleared note is
  // deleted, not kept.
  ASSERT_EQ(ApplyEntityNote(EntityTable::Teachers, "vieja", "LUIS"), 1);
  EXPECT_EQ(ApplyEntityNote(EntityTable::Teachers, "nueva", "PEPE"), 0);
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 2), "vieja");
  EXPECT_EQ(ApplyEntityNote(EntityTable::Teachers, "", "LUIS"), 1);
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 2), "");
}

// What the buffers hold: a note of 299 characters and its terminating
// zero, a solution comment of 1190.
TEST_F(SolutionCommentsTest, TextsAreKeptToTheirLengths) {
  ASSERT_EQ(ApplyEntityNote(EntityTable::Teachers, std::string(400, 'a'), "ANA"), 1);
  EXPECT_EQ(EntityNoteText(EntityTable::Teachers, 0), std::string(299, 'a'));
  EXPECT_EQ(Model().NoteBuffer.back(), '\0');

  StoreSolutionComment(std::string(1190, 'x'));
  EXPECT_EQ(SolutionCommentText(), std::string(1190, 'x'));
  StoreSolutionComment(std::string(1199, 'y'));
  EXPECT_EQ(SolutionCommentText(), std::string(1190, 'y'));
  StoreSolutionComment("corto");
  EXPECT_EQ(SolutionCommentText(), "corto") << "nothing of the longer text left";

  // Two notes of one teacher (an old data set's) become one.
  ASSERT_EQ(Model().EntityNotes[0].EntityId, 0);
  Model().EntityNotes[3] = Model().EntityNotes[0];
  CollapseEntityNotes();
  int notes = 0;
  for (const EntityNoteRecord& note : Model().EntityNotes) notes += note.EntityId == 0 && note.NoteKind == 'P';
  EXPECT_EQ(notes, 1);
}
