// Reassigning a session by hand: the units of its block follow it, a
// member of its ring that the new teacher, group or room already meets is
// asked about, a "No" keeps what it has not written yet as it was, and the
// panel's put of a reassigned session puts the ring back where it was, or
// nowhere for a session that was not placed.
#include "solution/rules/session_reassignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/search/change_view.h"
#include "engine/search/room_chooser.h"
#include "platform/user_interface.h"
#include "solution/rules/manual_editing.h"
#include "solution/rules/session_texts.h"
#include "solution/timetable_school.h"
#include "support/run_fixture.h"

namespace {

using Answer = platform::MessageAnswer;

class SessionReassignmentTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    platform::SetUserInterface(&ui_);
    SetChangeView(&view_);
    SetRoomChooser(&rooms_);
    EditedSession = EditedFreeText = PlacingSession = -1;
    for (const char* name : {"ANA", "LUIS", "EVA"}) AddEntity(EntityTable::Teachers, name);
    for (const char* name : {"1A", "1B", "2A"}) AddEntity(EntityTable::Groups, name);
    for (const char* name : {"R1", "R2", "R3"}) AddEntity(EntityTable::Rooms, name);
    maths_ = Line(AddSubjectName("MAT"), kA, kAna, kR1, "3");
    english_ = Line(AddSubjectName("ING"), kB, kLuis, kR2, "1");
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    platform::SetUserInterface(nullptr);
    EditedSession = EditedFreeText = PlacingSession = -1;
  }

  static SessionRecord& S(int index) { return Model().Sessions[index]; }
  struct Overrides {
    int32_t teacher, group, room;
    friend bool operator==(const Overrides&, const Overrides&) = default;
  };
  static Overrides OverridesOf(int session) {
    return {S(session).TeacherOverride, S(session).GroupOverride, S(session).RoomOverride};
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& message : ui_.Messages()) texts.push_back(message.text);
    return texts;
  }

  static constexpr int32_t kAna = 0, kLuis = 1, kEva = 2;
  static constexpr int32_t kA = 0, kB = 1, k2A = 2;
  static constexpr int32_t kR1 = 0, kR2 = 1, kR3 = 2;
  platform::ScriptedUserInterface ui_;
  ScriptedChangeView view_;
  ScriptedRoomChooser rooms_;
  int maths_ = 0, english_ = 0;
};

// A teacher given to one unit of a three-unit block goes to the whole
// block, and its room to every member taught by that teacher.
TEST_F(SessionReassignmentTest, TheWholeBlockTakesTheReassignment) {
  const int block = rings_.AddBlock(3, TestMember{.line = maths_, .group = kA, .teacher = kAna, .room = kR1});
  for (int unit = block; unit < block + 3; ++unit) S(unit).BlockLink = 4;
  SessionTexts.Length = ".";

  const ReassignmentTexts labels{"ANA", "1A", "R1"};
  EXPECT_EQ(ReassignSession(block + 1, {"LUIS", "", "R3"}, labels, ReassignmentForm::Editor),
            ReassignmentOutcome::Written);
  for (int unit = block; unit < block + 3; ++unit) {
    EXPECT_EQ(OverridesOf(unit), (Overrides{kLuis, NoEntry, kR3})) << "unit " << unit;
  }
  EXPECT_TRUE(Model().DataModified);
  EXPECT_TRUE(ui_.Messages().empty()) << "no other member meets LUIS";
  EXPECT_EQ(SessionTexts.Length, "") << "a length of the connection's marks is no length";

  // The same boxes again change nothing; the own teacher takes it away.
  Model().DataModified = false;
  EXPECT_EQ(ReassignSession(block, {"LUIS", "", "R3"}, labels, ReassignmentForm::Editor),
            ReassignmentOutcome::Unchanged);
  EXPECT_FALSE(Model().DataModified);
  EXPECT_EQ(ReassignSession(block, {"ANA", "", ""}, labels, ReassignmentForm::Editor), ReassignmentOutcome::Written);
  EXPECT_EQ(OverridesOf(block + 2), (Overrides{NoEntry, NoEntry, NoEntry}));
}

// A connection of two lines taught at once: each reassignment of the first
// line's session that meets the second line's teacher, group or room asks,
// and a "No" leaves that kind and the kinds after it as they were.
TEST_F(SessionReassignmentTest, AClashIsAskedAndNoKeepsWhatItHasNotWritten) {
  const int ring = rings_.Add({{.line = maths_, .group = kA, .teacher = kAna, .room = kR1, .connection = 3},
                               {.line = english_, .group = kB, .teacher = kLuis, .room = kR2, .connection = 3}});
  S(ring + 1).SubjectName = Model().SubjectLines[english_].SubjectNameIndex;
  const std::string teacherClash = "El profesor reasignado tiene ING del grupo 1B en esa misma sesi\xF3n.";
  const std::string groupClash = "El grupo reasignado tiene ING del profesor LUIS en esa misma sesi\xF3n.";
  const std::string roomClash = "El aula reasignada tiene ING del profesor LUIS grupo 1B en esa misma sesi\xF3n.";
  const Overrides before{kEva, k2A, kR3};
  struct Case {
    const char* name;
    ReassignmentTexts boxes;
    std::vector<Answer> answers;
    std::vector<std::string> asked;  // the first line of each question
    Overrides after;
    int32_t otherRoom;  // the other line's room override
    ReassignmentOutcome outcome;
    bool modified;
  } cases[] = {
      // Once LUIS teaches both, the room goes to both.
      {"every change accepted", {"LUIS", "1B", "R2"}, {Answer::Yes, Answer::Yes, Answer::Yes},
       {teacherClash, groupClash, roomClash}, {kLuis, kB, kR2}, kR2, ReassignmentOutcome::Written, true},
      {"no to the teacher", {"LUIS", "1B", "R2"}, {Answer::No}, {teacherClash}, before, NoEntry,
       ReassignmentOutcome::Stopped, false},
      {"no to the group", {"LUIS", "1B", "R2"}, {Answer::Yes, Answer::No}, {teacherClash, groupClash},
       {kLuis, k2A, kR3}, NoEntry, ReassignmentOutcome::Stopped, true},
      {"no to the room", {"EVA", "1B", "R2"}, {Answer::Yes, Answer::No}, {groupClash, roomClash}, {kEva, kB, kR3},
       NoEntry, ReassignmentOutcome::Stopped, true},
      {"nobody called so", {"XX", "1B", "R2"}, {}, {"Profesor desconocido."}, before, NoEntry,
       ReassignmentOutcome::Stopped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S(ring).TeacherOverride = before.teacher;
    S(ring).GroupOverride = before.group;
    S(ring).RoomOverride = before.room;
    Model().DataModified = false;
    ui_.Clear();
    for (Answer answer : c.answers) ui_.QueueAnswer(answer);
    EXPECT_EQ(ReassignSession(ring, c.boxes, {"ANA", "1A", "R1"}, ReassignmentForm::Editor), c.outcome);
    std::vector<std::string> asked;
    for (const std::string& text : Questions()) asked.push_back(text.substr(0, text.find('\n')));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(OverridesOf(ring), c.after);
    EXPECT_EQ(OverridesOf(ring + 1), (Overrides{NoEntry, NoEntry, c.otherRoom}));
    EXPECT_EQ(Model().DataModified, c.modified);
    if (!c.answers.empty()) {
      EXPECT_EQ(ui_.Messages().front().title, WarningTitle);
      EXPECT_EQ(ui_.Messages().front().buttons, platform::MessageButtons::YesNo);
    }
    S(ring + 1).RoomOverride = NoEntry;
  }
  EXPECT_EQ(ui_.Messages().front().title, AttentionTitle);
}

// The panel's put of a reassigned session: the ring taken out, reassigned
// and put back at its own cell; refused in the change window, nothing has
// changed; never placed, it keeps the reassignment and stays out.
TEST_F(SessionReassignmentTest, ThePanelsPutPlacesTheReassignedRingAtItsOwnCell) {
  const int block = Place(maths_, CellOf(1, 2), 2);
  S(block).BlockLink = S(block + 1).BlockLink = 9;
  S(block).SessionFlags = S(block + 1).SessionFlags = SessionFixed;
  const ReassignmentTexts labels{"ANA", "1A", "R1"};

  EXPECT_EQ(PutReassignedSession(block + 1, {"EVA", "", "R1"}, labels, EntityTable::Teachers, kAna), 0);
  EXPECT_EQ(S(block).PlacedCell, CellOf(1, 2));
  EXPECT_EQ(S(block + 1).PlacedCell, CellOf(1, 3));
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, kEva), CellOf(1, 2)), block);
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, kAna), CellOf(1, 2)), -1);
  EXPECT_EQ(S(block).TeacherOverride, kEva);
  EXPECT_EQ(S(block).SessionFlags, SessionFixed) << "the ring keeps its state";
  EXPECT_TRUE(view_.ShownContents().empty()) << "nothing in the way, nothing to confirm";

  // LUIS teaches English there: the change window shows it, "&No poner".
  Place(english_, CellOf(1, 2));
  const EditSnapshot before = EditSnapshot::Take();
  view_.QueueButton(ChangeViewDoNotPlace);
  EXPECT_EQ(PutReassignedSession(block, {"LUIS", "", "R1"}, labels, EntityTable::Teachers, kAna), PutRefused);
  EXPECT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(before), "");

  // Never placed: the override stays, the ring stays out, nothing is
  // explained.
  view_.Clear();
  const int unplaced = rings_.AddBlock(1, TestMember{.line = maths_, .group = kA, .teacher = kAna, .room = kR1});
  S(unplaced).SubjectName = S(block).SubjectName;
  EXPECT_EQ(PutReassignedSession(unplaced, {"LUIS", "", "R1"}, labels, EntityTable::Teachers, kAna), 0);
  EXPECT_EQ(S(unplaced).TeacherOverride, kLuis);
  EXPECT_EQ(S(unplaced).PlacedCell, NotPlaced);
  EXPECT_TRUE(view_.ShownContents().empty());
}

}  // namespace
