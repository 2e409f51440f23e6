// Placement checks: the reason bits and the rings to displace for a session
// at a cell, the room choice through a scripted dialog, the alternative
// rooms, the prohibited and unwanted cells, and the combination table.
#include "engine/search/placement_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/room_chooser.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

// The fixture's week: 5 days of 6 hours, 12 cells a day.
constexpr int kCellsPerDay = 12;

int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

int Reasons(int report) { return report / 256; }
int Count(int report) { return report % 256; }

std::vector<int32_t> Listed(const DisplacementList& list) {
  return std::vector<int32_t>(list.begin(), list.begin() + DisplacedRingCount(list));
}

class PlacementChecks : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    rings_ = RingBuilder{};
    SetRoomChooser(&chooser_);
    AnyRoomAnswer = -1;
    group_ = AddEntity(EntityTable::Groups, "G1");
    otherGroup_ = AddEntity(EntityTable::Groups, "G2");
    teacher_ = AddEntity(EntityTable::Teachers, "T1");
    otherTeacher_ = AddEntity(EntityTable::Teachers, "T2");
    for (int t : {teacher_, otherTeacher_}) Model().Teachers[t].MAXHDIA = 5;
    room_ = AddEntity(EntityTable::Rooms, "R1");
    ClearDisplacementList(list_);
  }
  void TearDown() override { SetRoomChooser(nullptr); }

  // A line of the subject for the group, teacher and room, and a block of
  // `units` hours of it (one ring); returns the ring's first index.
  int Block(int units, int group, int teacher, int room, const char* subject = "MAT") {
    const int line = AddSubjectLine(subject, group, teacher, room);
    return rings_.AddBlock(units, TestMember{.line = line, .group = group, .teacher = teacher, .room = room});
  }

  SessionRecord& S(int index) { return Model().Sessions[index]; }

  int Collect(int session, int cell) { return CollectPlacementBlockers(session, cell, list_); }

  ScriptedRoomChooser chooser_;
  RingBuilder rings_;
  DisplacementList list_{};
  int group_ = 0, otherGroup_ = 0, teacher_ = 0, otherTeacher_ = 0, room_ = 0;
};

// --- The displacement list -------------------------------------------------------------

TEST_F(PlacementChecks, DisplacementListHoldsRingHeadsOnceAndTwentyAtMost) {
  const int block = Block(2, group_, teacher_, room_);
  EXPECT_EQ(AddDisplacedRing(list_, block + 1), 1);
  EXPECT_EQ(Listed(list_), std::vector<int32_t>{block});  // the head, entered at any member
  EXPECT_EQ(AddDisplacedRing(list_, block), 0);

  ClearDisplacementList(list_);
  std::vector<int> singles;
  for (int i = 0; i < 21; ++i) singles.push_back(Block(1, NoEntry, NoEntry, NoEntry));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(AddDisplacedRing(list_, singles[i]), 1);
  EXPECT_EQ(AddDisplacedRing(list_, singles[20]), 0);
  EXPECT_EQ(DisplacedRingCount(list_), 20);
  EXPECT_EQ(list_[20], -1);
}

// --- CollectPlacementBlockers -----------------------------------------------------------

TEST_F(PlacementChecks, FreeCellHasNothingInTheWay) {
  const int session = Block(1, group_, teacher_, room_);
  EXPECT_EQ(Collect(session, Cell(1, 2)), 0);
  EXPECT_EQ(DisplacedRingCount(list_), 0);
}

TEST_F(PlacementChecks, RingsInTheWayAreListedOnce) {
  // One ring holds the group's cell, another the teacher's and the room's.
  const int byGroup = Block(1, group_, otherTeacher_, NoEntry, "FIS");
  const int byTeacher = Block(1, otherGroup_, teacher_, room_, "QUI");
  const int session = Block(1, group_, teacher_, room_);
  PlaceRing(byGroup, Cell(0, 1));
  PlaceRing(byTeacher, Cell(0, 1));
  const int report = Collect(session, Cell(0, 1));
  EXPECT_EQ(Reasons(report), 0);
  EXPECT_EQ(Count(report), 2);
  EXPECT_EQ(Listed(list_), (std::vector<int32_t>{byGroup, byTeacher}));
}

TEST_F(PlacementChecks, FixedOrSearchMarkedSessionMakesThePlacementImpossible) {
  for (uint8_t mark : {SessionFixed, SessionSearchMark}) {
    SCOPED_TRACE(int{mark});
    SetUp();
    const int blocker = Block(1, otherGroup_, teacher_, NoEntry, "FIS");
    const int free = Block(1, group_, otherTeacher_, NoEntry, "QUI");
    const int session = Block(2, group_, teacher_, room_);
    PlaceRing(free, Cell(0, 0));
    PlaceRing(blocker, Cell(0, 1));
    S(blocker).SessionFlags = mark;
    const int report = Collect(session, Cell(0, 0));
    EXPECT_EQ(Reasons(report), BlockedReason);
    EXPECT_EQ(Count(report), 0);  // although the free ring was listed first
    EXPECT_EQ(S(blocker).SessionFlags, mark);
    EXPECT_EQ(S(blocker).PlacedCell, Cell(0, 1));
  }
}

TEST_F(PlacementChecks, SameSubjectTwiceOnADayUnlessBothAreOfTypeB) {
  struct Case {
    char placedType;
    char sessionType;
    int reasons;
  };
  for (const Case c : {Case{' ', ' ', SameSubjectOnDayReason}, Case{'B', ' ', SameSubjectOnDayReason},
                       Case{'B', 'B', 0}, Case{' ', 'G', 0}}) {
    SCOPED_TRACE(std::string{c.placedType} + c.sessionType);
    SetUp();
    const int line = AddSubjectLine("MAT", group_, teacher_, NoEntry);
    const int placed = rings_.Add({{.line = line, .group = group_, .teacher = teacher_}});
    const int session = rings_.Add({{.line = line, .group = group_, .teacher = teacher_}});
    S(placed).Type = c.placedType;
    S(session).Type = c.sessionType;
    PlaceRing(placed, Cell(2, 0));
    EXPECT_EQ(Reasons(Collect(session, Cell(2, 4))), c.reasons);
    EXPECT_EQ(Reasons(Collect(session, Cell(3, 4))), 0);
  }
}

TEST_F(PlacementChecks, RunPastTheDayOrIntoTheNextDayDoesNotFit) {
  const int block = Block(2, group_, teacher_, room_);
  EXPECT_EQ(Reasons(Collect(block, Cell(1, 5))), DoesNotFitReason);

  // A connection member whose offset puts its start in the next day: its
  // cells there are not examined, so the group's session there is not
  // listed.
  const int other = Block(1, group_, otherTeacher_, NoEntry, "FIS");
  PlaceRing(other, Cell(2, 0));
  const int line = AddSubjectLine("QUI", group_, teacher_, NoEntry);
  const int connected = rings_.Add({{.line = line, .group = group_, .teacher = teacher_, .offset = 6}});
  ClearDisplacementList(list_);
  const int report = Collect(connected, Cell(1, 0));
  EXPECT_EQ(Reasons(report), DoesNotFitReason);
  EXPECT_EQ(Count(report), 0);
}

TEST_F(PlacementChecks, StraddlingABreakUnlessLongerThanEveryBand) {
  struct Case {
    int cut;
    int units;
    int hour;
    int reasons;
  };
  // Six hours cut after the third: bands of 6 and 6 cells.
  for (const Case c : {Case{3, 2, 2, BreakReason}, Case{3, 2, 1, 0}, Case{3, 2, 3, 0}, Case{3, 4, 1, 0},
                       Case{0, 2, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.units) + " hours at " + std::to_string(c.hour));
    SetUp();
    Model().Parameters.Cuts[0] = c.cut;
    Model().Teachers[teacher_].MAXHDIA = 6;
    const int block = Block(c.units, group_, teacher_, room_);
    EXPECT_EQ(Reasons(Collect(block, Cell(0, c.hour))), c.reasons);
  }
  // A cut not in use before one in use: no bands, no break.
  SetUp();
  Model().Parameters.Cuts[1] = 3;
  EXPECT_EQ(Reasons(Collect(Block(2, group_, teacher_, room_), Cell(0, 2))), 0);
}

TEST_F(PlacementChecks, TeacherDayMaximumCountsFreedCellsAndLeavesOutTypeG) {
  struct Case {
    char existingType;
    int hour;
    int reasons;
    int count;
  };
  // MAXHDIA 2: four cells a day. The teacher has two hours on day 1.
  for (const Case c : {Case{' ', 4, TeacherDayMaximumReason, 0}, Case{' ', 0, 0, 1}, Case{'G', 4, 0, 0}}) {
    SCOPED_TRACE(std::string{c.existingType} + " at " + std::to_string(c.hour));
    SetUp();
    Model().Teachers[teacher_].MAXHDIA = 2;
    for (int hour : {0, 1}) {
      const int existing = Block(1, otherGroup_, teacher_, NoEntry, "FIS");
      S(existing).Type = c.existingType;
      PlaceRing(existing, Cell(1, hour));
    }
    const int session = Block(1, group_, teacher_, NoEntry);
    const int report = Collect(session, Cell(1, c.hour));
    EXPECT_EQ(Reasons(report), c.reasons);
    EXPECT_EQ(Count(report), c.count);
  }
  // A session of type G is never held to the maximum.
  SetUp();
  Model().Teachers[teacher_].MAXHDIA = 0;
  const int session = Block(1, group_, teacher_, NoEntry);
  S(session).Type = 'G';
  EXPECT_EQ(Reasons(Collect(session, Cell(1, 0))), 0);
}

TEST_F(PlacementChecks, BuildingChangesOfTeacherAndGroup) {
  // The teacher teaches in building B earlier in the same band; the line is
  // taught in building A.
  const int elsewhere = Block(1, otherGroup_, teacher_, NoEntry, "FIS");
  S(elsewhere).Building = 'B';
  PlaceRing(elsewhere, Cell(0, 0));
  const int line = AddSubjectLine("MAT", group_, teacher_, NoEntry);
  Model().SubjectLines[line].EDIFICIO = 'A';
  const int session = rings_.Add({{.line = line, .group = group_, .teacher = teacher_}});
  S(session).Building = 'A';
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 3))), TeacherBuildingReason);
  // After a break the band is another one.
  Model().Parameters.Cuts[0] = 2;
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 3))), 0);
  Model().Parameters.Cuts[0] = 0;

  // The group's session just before is in building B.
  Model().SubjectLines[line].EDIFICIO = ' ';
  RemoveRing(elsewhere);
  const int before = Block(1, group_, otherTeacher_, NoEntry, "QUI");
  S(before).Building = 'B';
  PlaceRing(before, Cell(0, 2));
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 3))), GroupBuildingReason);
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 4))), 0);
  // The session just after, and the teacher's: both bits.
  RemoveRing(before);
  S(before).Teacher = teacher_;
  PlaceRing(before, Cell(0, 4));
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 3))), TeacherBuildingReason | GroupBuildingReason);
  // The cell after a session at the end of the day is the next day's: not
  // examined.
  RemoveRing(before);
  PlaceRing(before, Cell(1, 0));
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 5))), 0);
}

// --- Room layers: the lightest ring makes room, never a fixed one ---------------------

class RoomLayers : public PlacementChecks {
 protected:
  // A room admitting two sessions at once, filled at Cell(0, 0) by a ring of
  // one member (layer 0) and a ring of two (layer 1).
  void SetUp() override {
    PlacementChecks::SetUp();
    std::memset(Model().Rooms[room_].CUAD, '2', GridCells);
    light_ = Block(1, NoEntry, NoEntry, room_, "FIS");
    heavy_ = Block(2, NoEntry, NoEntry, room_, "QUI");
    PlaceRing(light_, Cell(0, 0));
    PlaceRing(heavy_, Cell(0, 0));
    session_ = Block(1, NoEntry, NoEntry, room_);
  }
  int light_ = 0, heavy_ = 0, session_ = 0;
};

TEST_F(RoomLayers, TheRingWithFewestMembersIsListed) {
  const int report = Collect(session_, Cell(0, 0));
  EXPECT_EQ(Reasons(report), 0);
  EXPECT_EQ(Listed(list_), std::vector<int32_t>{light_});
  // A free layer: nothing to list.
  ClearDisplacementList(list_);
  EXPECT_EQ(Collect(session_, Cell(0, 1)), 0);
}

// A ring weighs by all its members, the placeholders of a flexible
// connection included: one lesson among two empty places outweighs a block
// of two.
TEST_F(PlacementChecks, PlaceholdersWeighWhenARoomLayerIsFreed) {
  std::memset(Model().Rooms[room_].CUAD, '2', GridCells);
  const int line = AddSubjectLine("FIS", NoEntry, NoEntry, room_);
  const int padded = rings_.Add({{.line = line, .room = room_}, {.line = NoEntry}, {.line = NoEntry}});
  const int pair = Block(2, NoEntry, NoEntry, room_, "QUI");
  PlaceRing(padded, Cell(0, 0));
  PlaceRing(pair, Cell(0, 0));
  ASSERT_NE(S(padded).PlacedCell, NotPlaced);
  ASSERT_NE(S(pair).PlacedCell, NotPlaced);
  const int session = Block(1, NoEntry, NoEntry, room_);
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 0))), 0);
  EXPECT_EQ(Listed(list_), std::vector<int32_t>{pair});
}

TEST_F(RoomLayers, AFixedRingIsNeverChosenToMakeRoom) {
  S(light_).SessionFlags = SessionFixed;
  const int report = Collect(session_, Cell(0, 0));
  EXPECT_EQ(Reasons(report), 0);
  EXPECT_EQ(Listed(list_), std::vector<int32_t>{heavy_});

  // Displacing what was listed leaves the fixed ring fixed and in place.
  for (int32_t head : Listed(list_)) RemoveRing(head);
  PlaceRing(session_, Cell(0, 0));
  EXPECT_NE(S(session_).PlacedCell, NotPlaced);
  EXPECT_EQ(S(light_).SessionFlags, SessionFixed);
  EXPECT_EQ(S(light_).PlacedCell, Cell(0, 0));
}

TEST_F(RoomLayers, EveryLayerFixedOrNoCapacityIsImpossible) {
  for (int fixed : {light_, heavy_, heavy_ + 1}) S(fixed).SessionFlags = SessionFixed;
  EXPECT_EQ(Collect(session_, Cell(0, 0)), BlockedReason * 256);

  Model().Rooms[room_].CUAD[Cell(3, 0)] = 'z';
  ClearDisplacementList(list_);
  EXPECT_EQ(Collect(session_, Cell(3, 0)), BlockedReason * 256);
}

// --- The "*" teacher -------------------------------------------------------------------

class WildcardTeacher : public PlacementChecks {
 protected:
  // A "*" line whose teacher is chosen among T1 (one group).
  int WildcardSession(int8_t length) {
    TimetableModel& model = Model();
    const int line = AddSubjectLine("MAT", group_, ToBeChosen, NoEntry);
    SetField(model.SubjectLines[line].PROF, "*");
    TeacherSubjectRecord& row = model.TeacherSubjects[0];
    std::memset(static_cast<void*>(&row), 0, sizeof row);
    std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
    row.TeacherIndexes[0] = teacher_;
    row.NGR[0] = 1;
    model.TeacherSubjectCount = 1;
    const int session = rings_.Add({{.line = line, .group = group_, .teacher = ToBeChosen, .length = length}});
    S(session).TeacherSubject = 0;
    return session;
  }
};

TEST_F(WildcardTeacher, ChosenOnTheFirstCellOfTheRun) {
  const int session = WildcardSession(2);
  EXPECT_EQ(Collect(session, Cell(0, 0)), 0);
  EXPECT_EQ(S(session).ChosenTeacher, teacher_);
}

TEST_F(WildcardTeacher, ASingleCellWithoutATeacherIsImpossibleBeforeAnyChoice) {
  Model().Parameters.HalfHourMode = 1;
  const int session = WildcardSession(1);
  EXPECT_EQ(Collect(session, Cell(0, 0)), NoTeacherReason * 256);
  EXPECT_EQ(S(session).ChosenTeacher, NoEntry);
  EXPECT_EQ(Model().TeacherSubjects[0].ChoiceCounters[0], 0);
}

TEST_F(WildcardTeacher, NoTeacherLeftIsImpossible) {
  const int session = WildcardSession(2);
  Model().TeacherSubjects[0].NGR[0] = 0;
  EXPECT_EQ(Collect(session, Cell(0, 0)), NoTeacherReason * 256);
}

// --- An override hides the grid the same-subject test reads -----------------------------

TEST_F(PlacementChecks, HiddenGridMakesThePlacementImpossibleNotUnchecked) {
  // No group; the teacher's grid is replaced by an override. The session of
  // the override teacher in the cell would otherwise go unnoticed.
  const int blocker = Block(1, otherGroup_, otherTeacher_, NoEntry, "FIS");
  PlaceRing(blocker, Cell(0, 0));
  const int session = Block(1, NoEntry, teacher_, NoEntry);
  S(session).TeacherOverride = otherTeacher_;
  EXPECT_EQ(Collect(session, Cell(0, 0)), BlockedReason * 256);
  // With a group the grid is the group's, and the checks go on.
  S(session).Group = group_;
  const int report = Collect(session, Cell(0, 0));
  EXPECT_EQ(Reasons(report), 0);
  EXPECT_EQ(Listed(list_), std::vector<int32_t>{blocker});
}

// --- The room choice ---------------------------------------------------------------------

class RoomChoiceTest : public PlacementChecks {
 protected:
  void SetUp() override {
    PlacementChecks::SetUp();
    a1_ = AddEntity(EntityTable::Rooms, "A1");
    a2_ = AddEntity(EntityTable::Rooms, "A2");
    line_ = AddSubjectLine("MAT", group_, teacher_, ToBeChosen);
    SetField(Model().SubjectLines[line_].AULA[0], "A*");
  }
  // A one-hour session of the line whose room is to be chosen.
  int Session() {
    return rings_.Add({{.line = line_, .group = group_, .teacher = teacher_, .room = ToBeChosen}});
  }
  int a1_ = 0, a2_ = 0, line_ = 0;
};

TEST_F(RoomChoiceTest, AnyAvailableRoomAnsweredOnceIsRememberedForTheOperation) {
  const int first = Session();
  const int second = Session();
  EXPECT_EQ(Collect(first, Cell(0, 0)), 0);
  ASSERT_EQ(chooser_.Prompts().size(), 1u);
  const RoomChoicePrompt& prompt = chooser_.Prompts()[0];
  EXPECT_EQ(prompt.CurrentRoomText, "La asignatura MAT G1 T1 no tiene aula: \n");
  EXPECT_EQ(prompt.AvailableRoomsText, "Puede intentar poner MAT en una de las siguientes: \nA1, A2, ");
  EXPECT_EQ(prompt.Rooms, (std::vector<std::string>{"A1", "A2"}));
  EXPECT_TRUE(prompt.AnyAvailableChecked);
  EXPECT_EQ(AnyRoomAnswer, 1);
  EXPECT_EQ(S(first).ChosenRoom, a1_);

  // The next ring of the same operation takes its first candidate unasked.
  Model().Rooms[a1_].CUAD[Cell(1, 0)] = 'z';
  EXPECT_EQ(Collect(second, Cell(1, 0)), 0);
  EXPECT_EQ(chooser_.Prompts().size(), 1u);
  EXPECT_EQ(S(second).ChosenRoom, a2_);
}

TEST_F(RoomChoiceTest, APickedRoomIsAskedAgainWithTheBoxClear) {
  const int first = Session();
  const int second = Session();
  chooser_.QueueAnswer({.Ok = true, .PickedRoom = "A2  ", .AnyAvailable = false});
  EXPECT_EQ(Collect(first, Cell(0, 0)), 0);
  EXPECT_EQ(AnyRoomAnswer, 0);
  EXPECT_EQ(S(first).ChosenRoom, a2_);

  chooser_.QueueAnswer({.Ok = false});
  EXPECT_EQ(Reasons(Collect(second, Cell(1, 0))), DoesNotFitReason);
  ASSERT_EQ(chooser_.Prompts().size(), 2u);
  EXPECT_FALSE(chooser_.Prompts()[1].AnyAvailableChecked);
  EXPECT_EQ(S(second).ChosenRoom, NoEntry);  // cancelling changes nothing
}

TEST_F(RoomChoiceTest, ABusyPickedRoomStaysChosenWithReason) {
  std::memset(Model().Rooms[a2_].CUAD, '2', GridCells);
  const int other = Block(1, otherGroup_, otherTeacher_, a2_, "FIS");
  PlaceRing(other, Cell(0, 0));
  const int session = Session();
  chooser_.QueueAnswer({.Ok = true, .PickedRoom = "A2", .AnyAvailable = false});
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 0))), DoesNotFitReason);
  EXPECT_EQ(S(session).ChosenRoom, a2_);
}

TEST_F(RoomChoiceTest, NoRoomAvailableOffersOnlyCancel) {
  Model().Rooms[a1_].CUAD[Cell(0, 0)] = 'z';
  Model().Rooms[a2_].CUAD[Cell(0, 0)] = 'z';
  const int session = Session();
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 0))), DoesNotFitReason);
  ASSERT_EQ(chooser_.Prompts().size(), 1u);
  EXPECT_TRUE(chooser_.Prompts()[0].Rooms.empty());
  EXPECT_EQ(chooser_.Prompts()[0].AvailableRoomsText, "A esa hora, no hay aula disponible para la asignatura MAT");

  // Once any room was accepted, no candidate gives the reason without asking.
  AnyRoomAnswer = 1;
  EXPECT_EQ(Reasons(Collect(session, Cell(0, 0))), DoesNotFitReason);
  EXPECT_EQ(chooser_.Prompts().size(), 1u);
}

TEST_F(RoomChoiceTest, AChosenRoomThatIsFreeIsKeptAndABusyOneIsNamed) {
  const int session = Session();
  S(session).ChosenRoom = a2_;
  EXPECT_EQ(Collect(session, Cell(0, 0)), 0);
  EXPECT_TRUE(chooser_.Prompts().empty());

  // Chosen but busy at the cell: the room check lists the ring in it, and
  // the dialog says the room is taken and offers the others.
  const int other = Block(1, otherGroup_, otherTeacher_, a2_, "FIS");
  PlaceRing(other, Cell(1, 0));
  EXPECT_EQ(Collect(session, Cell(1, 0)), 1);
  EXPECT_EQ(Listed(list_), std::vector<int32_t>{other});
  ASSERT_EQ(chooser_.Prompts().size(), 1u);
  EXPECT_EQ(chooser_.Prompts()[0].CurrentRoomText, "El aula A2 est\xE1 ocupada.");
  EXPECT_EQ(chooser_.Prompts()[0].Rooms, std::vector<std::string>{"A1"});
  EXPECT_EQ(S(session).ChosenRoom, a1_);
}

// --- Alternative rooms --------------------------------------------------------------------

TEST_F(RoomChoiceTest, AlternativeRoomsSiblingFirstWithoutRepeats) {
  const int placed = Session();
  const int session = Session();
  S(placed).ChosenRoom = a2_;
  PlaceRing(placed, Cell(2, 0));
  CandidateRoomList rooms;
  EXPECT_EQ(ListAlternativeRooms(session, Cell(0, 0), 2, rooms), 3);
  EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 4), (std::vector<int32_t>{a2_, a1_, -1, -1}));

  // A room that matches two patterns is offered for each.
  SetField(Model().SubjectLines[line_].AULA[1], "A1");
  EXPECT_EQ(ListAlternativeRooms(session, Cell(0, 0), 2, rooms), 4);
  EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 4), (std::vector<int32_t>{a2_, a1_, a1_, -1}));
}

TEST_F(RoomChoiceTest, AlternativeRoomsLeaveOutFullRoomsAndOthersRooms) {
  const int session = Session();
  CandidateRoomList rooms;
  // Not a room to be chosen: nothing.
  S(session).Room = room_;
  EXPECT_EQ(ListAlternativeRooms(session, Cell(0, 0), 2, rooms), 0);
  EXPECT_TRUE(std::all_of(rooms.begin(), rooms.end(), [](int32_t r) { return r == -1; }));
  S(session).Room = ToBeChosen;

  // A1 is full at the second cell of the run.
  const int other = Block(1, otherGroup_, otherTeacher_, a1_, "FIS");
  PlaceRing(other, Cell(0, 0) + 1);
  EXPECT_EQ(ListAlternativeRooms(session, Cell(0, 0), 2, rooms), 2);
  EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 2), (std::vector<int32_t>{-1, a2_}));
}

TEST_F(RoomChoiceTest, AlternativeRoomsHeldByAnotherMemberOfTheRing) {
  // A connection ring: two lines in one layout column, each with its own
  // teacher; the other member has chosen A1 and the second line's own room
  // is A2.
  const int otherLine = AddSubjectLine("FIS", otherGroup_, otherTeacher_, a2_);
  const int ring = rings_.Add({{.line = line_, .group = group_, .teacher = teacher_, .room = ToBeChosen},
                               {.line = otherLine, .group = otherGroup_, .teacher = otherTeacher_, .room = a2_}});
  for (int m : {ring, ring + 1}) S(m).LayoutColumn = 0;
  S(ring + 1).ChosenRoom = a1_;
  CandidateRoomList rooms;
  ListAlternativeRooms(ring, Cell(0, 0), 2, rooms);
  EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 2), (std::vector<int32_t>{-1, -1}));
  // The same teacher may share the room.
  S(ring + 1).Teacher = teacher_;
  S(ring + 1).Room = room_;
  ListAlternativeRooms(ring, Cell(0, 0), 2, rooms);
  EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 2), (std::vector<int32_t>{a1_, a2_}));
}

TEST_F(RoomChoiceTest, AlternativeRoomsAreTheRoomsOwnIndices) {
  // A room without an abbreviation matched by "*", and a second room with
  // the abbreviation of another: each is listed as itself, never as a
  // look-up result that names no room or the other one.
  const int nameless = AddEntity(EntityTable::Rooms, "");
  const int twin = AddEntity(EntityTable::Rooms, "A1");
  SetField(Model().SubjectLines[line_].AULA[0], "*");
  const int session = Session();
  CandidateRoomList rooms;
  EXPECT_EQ(ListAlternativeRooms(session, Cell(0, 0), 2, rooms), 5);
  EXPECT_EQ(std::vector<int32_t>(rooms.begin(), rooms.begin() + 5),
            (std::vector<int32_t>{room_, a1_, a2_, nameless, twin}));
}

// --- Cell permissions ------------------------------------------------------------------------

TEST_F(PlacementChecks, ProhibitionsComeBeforeUnwantedCellsOnEveryCell) {
  const int line = AddSubjectLine("MAT", group_, teacher_, room_);
  const int block = rings_.AddBlock(2, TestMember{.line = line, .group = group_, .teacher = teacher_, .room = room_});
  TimetableModel& model = Model();
  // The group does not want the first cell; the teacher may not teach in
  // the last.
  model.Groups[group_].CUAD[Cell(0, 0)] = 'p';
  model.Teachers[teacher_].CUAD[Cell(0, 1) + 1] = 'x';
  EXPECT_EQ(CheckCellPermission(S(block), Cell(0, 0)), -2);
  model.Teachers[teacher_].CUAD[Cell(0, 1) + 1] = '.';
  EXPECT_EQ(CheckCellPermission(S(block), Cell(0, 0)), -4);
}

TEST_F(PlacementChecks, CellPermissionCodes) {
  struct Case {
    const char* what;
    int code;
  };
  for (const Case c : {Case{"", 1}, Case{"group x", -1}, Case{"teacher z", -2}, Case{"room x", -3},
                       Case{"line x", -7}, Case{"line pref x", -7}, Case{"group pref", -10},
                       Case{"teacher pref", -11}, Case{"room pref", -12}, Case{"teacher p", -5},
                       Case{"room p", -6}, Case{"line p", -8}, Case{"group pref p", -4}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    TimetableModel& model = Model();
    const int line = AddSubjectLine("MAT", group_, teacher_, room_);
    const int session = rings_.Add({{.line = line, .group = group_, .teacher = teacher_, .room = room_}});
    const int cell = Cell(1, 2);
    const std::string what = c.what;
    const auto code = [&](EntityTable table, int index, char value) { model.Table(table)[index].CUAD[cell] = value; };
    if (what == "group x") code(EntityTable::Groups, group_, 'x');
    if (what == "teacher z") code(EntityTable::Teachers, teacher_, 'z');
    if (what == "room x") code(EntityTable::Rooms, room_, 'x');
    if (what == "teacher p") code(EntityTable::Teachers, teacher_, 'p');
    if (what == "room p") code(EntityTable::Rooms, room_, 'p');
    if (what == "line x") model.SubjectLines[line].CUAD[cell] = 'x';
    if (what == "line p") model.SubjectLines[line].CUAD[cell] = 'p';
    if (what == "line pref x") ParsePreferenceText(model.SubjectLines[line].PREF, "x(2,3)");
    if (what == "group pref p") ParsePreferenceText(model.Groups[group_].PREF, "p(2,3)");
    // A band rule: one band of the day left free, which any session breaks.
    if (what == "group pref") ParsePreferenceText(model.Groups[group_].PREF, "B(1)");
    if (what == "teacher pref") ParsePreferenceText(model.Teachers[teacher_].PREF, "B(1)");
    if (what == "room pref") ParsePreferenceText(model.Rooms[room_].PREF, "B(1)");
    EXPECT_EQ(CheckCellPermission(S(session), cell), c.code);
  }
}

TEST_F(PlacementChecks, CellPermissionOfAConnectionMemberIsTakenAtItsRingCell) {
  // The second member of a connection stands one hour after the ring's
  // cell; its teacher may not teach there.
  const int first = AddSubjectLine("MAT", group_, teacher_, NoEntry);
  const int second = AddSubjectLine("FIS", otherGroup_, otherTeacher_, NoEntry);
  const int ring = rings_.Add({{.line = first, .group = group_, .teacher = teacher_},
                               {.line = second, .group = otherGroup_, .teacher = otherTeacher_, .offset = 1}});
  Model().Teachers[otherTeacher_].CUAD[Cell(1, 3)] = 'x';
  PlaceRing(ring, Cell(1, 2));
  const SessionRecord& member = S(ring + 1);
  ASSERT_EQ(member.PlacedCell, Cell(1, 3));
  EXPECT_EQ(RingCell(member), Cell(1, 2));
  EXPECT_EQ(CheckCellPermission(member, RingCell(member)), -2);
  EXPECT_EQ(CheckCellPermission(S(ring), RingCell(S(ring))), 1);
  EXPECT_EQ(RingCell(S(rings_.Add({{.line = first}}))), NotPlaced);
}

TEST_F(PlacementChecks, SessionWithoutALineIsAllowedAnywhere) {
  const int placeholder = rings_.Add({{.line = NoEntry}});
  EXPECT_EQ(CheckCellPermission(S(placeholder), Cell(0, 0)), 1);
}

TEST_F(PlacementChecks, FreeTextCellPermission) {
  TimetableModel& model = Model();
  PlacingFreeText = FreeTextRecord{};
  PlacingFreeText.GroupId = group_;
  PlacingFreeText.TeacherId = teacher_;
  PlacingFreeText.RoomId = NoEntry;
  const int cell = Cell(2, 1);
  EXPECT_EQ(CheckFreeTextCellPermission(cell), 1);
  model.Groups[group_].CUAD[cell] = 'p';
  EXPECT_EQ(CheckFreeTextCellPermission(cell), -4);
  model.Teachers[teacher_].CUAD[cell] = 'x';
  EXPECT_EQ(CheckFreeTextCellPermission(cell), -2);
  model.Groups[group_].CUAD[cell] = 'z';
  EXPECT_EQ(CheckFreeTextCellPermission(cell), -1);
  // A room the text does not have is not looked at.
  model.Groups[group_].CUAD[cell] = '.';
  model.Teachers[teacher_].CUAD[cell] = '.';
  model.Rooms[room_].CUAD[cell] = 'x';
  EXPECT_EQ(CheckFreeTextCellPermission(cell), 1);
  PlacingFreeText.RoomId = room_;
  EXPECT_EQ(CheckFreeTextCellPermission(cell), -3);
}

// --- Combinations ---------------------------------------------------------------------------

TEST_F(PlacementChecks, ClearCombinationsWorkingSlotOrAll) {
  TimetableModel& model = Model();
  for (int slot : {0, 199, WorkingCombination, CostStatisticsSlot}) {
    CombinationRecord& c = model.Combinations[slot];
    c.Moves[0] = MoveEntry{5, 6, 7};
    c.MoveCount = 1;
    c.Criteria[3] = 2;
    c.TotalValue = 9;
  }
  model.CombinationCount = 3;
  ClearCombinations(1);
  EXPECT_EQ(model.CombinationCount, 0);
  EXPECT_EQ(model.Combinations[WorkingCombination].MoveCount, 0);
  EXPECT_EQ(model.Combinations[WorkingCombination].Moves[0].Session, -1);
  EXPECT_EQ(model.Combinations[199].MoveCount, 1);

  ClearCombinations(0);
  for (int slot : {0, 199}) {
    const CombinationRecord& c = model.Combinations[slot];
    EXPECT_EQ(c.MoveCount, 0);
    EXPECT_EQ(c.Moves[0].NewCell, -1);
    EXPECT_EQ(c.Criteria[3], 0);
    EXPECT_EQ(c.TotalValue, 0);
  }
  EXPECT_EQ(model.Combinations[CostStatisticsSlot].MoveCount, 1);  // the cost statistics stay
}

}  // namespace
