// The feasibility test: the answer codes of the conflict analysis, the
// incident of a "*" teacher noted once per line, the room choice among
// alternatives, and the ring test with its soft rules at the try's level.
#include "engine/search/feasibility_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/incident_list.h"
#include "support/run_fixture.h"
#include "support/timetable_builder.h"

namespace {

// The fixture's week: 5 days of 6 hours, 12 cells a day.
constexpr int kCellsPerDay = 12;

// Each hour spans two cells, so a day's six hours take cells 0 to 11; for example, Cell(2, 1) is 2
// * 12 + 1 * 2 = 26.
int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

// The table-driven test calls SetUp again before each case, so every case starts from freshly
// added entities, an empty ring builder and an empty displacement list.
class Feasibility : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    rings_ = RingBuilder{};
    group_ = AddEntity(EntityTable::Groups, "G1");
    otherGroup_ = AddEntity(EntityTable::Groups, "G2");
    thirdGroup_ = AddEntity(EntityTable::Groups, "G3");
    teacher_ = AddEntity(EntityTable::Teachers, "T1");
    otherTeacher_ = AddEntity(EntityTable::Teachers, "T2");
    thirdTeacher_ = AddEntity(EntityTable::Teachers, "T3");
    // A daily maximum of 5 keeps that rule out of every case except those that lower it.
    for (int t : {teacher_, otherTeacher_, thirdTeacher_}) Model().Teachers[t].MAXHDIA = 5;
    room_ = AddEntity(EntityTable::Rooms, "R1");
    otherRoom_ = AddEntity(EntityTable::Rooms, "R2");
    // The list starts empty, so a count read before any Conflicts call is zero.
    ClearDisplacementList(list_);
  }

  // A block of `units` hours of a new line (one ring); its first index.
  int Block(int units, int group, int teacher, int room, const char* subject = "MAT") {
    // Each block gets a line of its own, so two blocks are never alike unless a case adds a ring
    // to an existing line.
    const int line = AddSubjectLine(subject, group, teacher, room);
    return rings_.AddBlock(units, TestMember{.line = line, .group = group, .teacher = teacher, .room = room});
  }
  int Placed(int cell, int units, int group, int teacher, int room, const char* subject) {
    const int ring = Block(units, group, teacher, room, subject);
    PlaceRing(ring, cell);
    // If the placement fails, any case built on this ring would quietly test a free cell instead.
    EXPECT_NE(S(ring).PlacedCell, NotPlaced);
    return ring;
  }
  void SetFlags(int ring, uint8_t flags) {
    // The flags are set on each member that WalkRing visits, so a fixed block of several hours is
    // fixed in every hour.
    WalkRing(ring, [&](int i) {
      S(i).SessionFlags = flags;
      return true;
    });
  }

  SessionRecord& S(int index) { return Model().Sessions[index]; }

  int Conflicts(int member, int cell) {
    // The list is cleared first, so the count and the list reflect only this call; the last
    // argument is always 0 here.
    ClearDisplacementList(list_);
    return FindCellConflicts(member, cell, list_, 0);
  }
  std::vector<int32_t> Listed() const {
    return std::vector<int32_t>(list_.begin(), list_.begin() + DisplacedRingCount(list_));
  }

  RingBuilder rings_;
  DisplacementList list_{};
  int group_ = 0, otherGroup_ = 0, thirdGroup_ = 0;
  int teacher_ = 0, otherTeacher_ = 0, thirdTeacher_ = 0;
  int room_ = 0, otherRoom_ = 0;
};

}  // namespace

// Each case builds its own rings and returns the member and cell to test. `expected` is either the
// number of rings to displace or a refusal code.
TEST_F(Feasibility, ConflictAnswersOneRuleAtATime) {
  using Build = std::function<std::pair<int, int>()>;
  struct Case {
    const char* what;
    Build build;
    int expected;
    int listed;
  };
  const std::vector<Case> cases = {
      {"a free cell",
       [this] { return std::pair{Block(1, group_, teacher_, room_), Cell(1, 2)}; }, 0, 0},
      {"the group's, the teacher's and the room's cell held by three rings",
       [this] {
         // Each of the three rings shares exactly one of group, teacher and room with the tested
         // block, so each rule lists one ring: 3 in all.
         Placed(Cell(0, 1), 1, group_, otherTeacher_, NoEntry, "FIS");
         Placed(Cell(0, 1), 1, otherGroup_, teacher_, NoEntry, "QUI");
         Placed(Cell(0, 1), 1, thirdGroup_, thirdTeacher_, room_, "ING");
         return std::pair{Block(1, group_, teacher_, room_), Cell(0, 1)};
       },
       3, 3},
      {"a fixed ring in the group's cell",
       [this] {
         // The same group conflict as before, but fixed, turns into a refusal with nothing listed.
         SetFlags(Placed(Cell(0, 1), 1, group_, otherTeacher_, NoEntry, "FIS"), SessionFixed);
         return std::pair{Block(1, group_, teacher_, room_), Cell(0, 1)};
       },
       BlockedByFixedRing, 0},
      {"a ring the search has placed in the teacher's cell",
       [this] {
         // The search's own mark is refused in the same way as a fixed flag.
         SetFlags(Placed(Cell(0, 1), 1, otherGroup_, teacher_, NoEntry, "FIS"), SessionSearchMark);
         return std::pair{Block(1, group_, teacher_, room_), Cell(0, 1)};
       },
       BlockedByFixedRing, 0},
      {"a block running past the end of the day",
       [this] { return std::pair{Block(2, group_, teacher_, room_), Cell(0, 5)}; }, DoesNotFitInDay,
       0},
      {"a block across a break",
       [this] {
         // UpdateDayBands must follow the change to Cuts, or the test would still see the old
         // bands.
         Model().Parameters.Cuts[0] = 3;
         Model().UpdateDayBands();
         return std::pair{Block(2, group_, teacher_, room_), Cell(0, 2)};
       },
       DoesNotFitInDay, 0},
      {"an alike ring already in the cell",
       [this] {
         const int first = Placed(Cell(3, 0), 1, group_, teacher_, room_, "MAT");
         // Add is expected to give the alike ring the index right after `first`.
         const int second = first + 1;
                  rings_.Add({{.line = S(first).Line, .group = group_, .teacher = teacher_, .room = room_}});
         return std::pair{second, Cell(3, 0)};
       },
       AlikeRingInCell, 0},
      {"an alike ring of type G is displaced, not a reason to stay away",
       [this] {
         const int first = Block(1, group_, teacher_, room_);
                  const int second = rings_.Add({{.line = S(first).Line, .group = group_, .teacher = teacher_, .room = room_}});
         // Type 'G' on both rings makes the alike ring in the cell something to displace, not a
         // reason to refuse.
         S(first).Type = S(second).Type = 'G';
         PlaceRing(first, Cell(3, 0));
         return std::pair{second, Cell(3, 0)};
       },
       1, 1},
      {"the group has the subject on that day already",
       [this] {
         // Same line, same group, same day at another hour: the ring already on day 1 is listed to
         // move.
         const int first = Placed(Cell(1, 0), 1, group_, teacher_, room_, "MAT");
                  return std::pair{rings_.Add({{.line = S(first).Line, .group = group_, .teacher = teacher_, .room = room_}}),
                          Cell(1, 3)};
       },
       1, 1},
      {"a session of type B may join the subject's day",
       [this] {
         const int first = Placed(Cell(1, 0), 1, group_, teacher_, room_, "MAT");
                  const int second = rings_.Add({{.line = S(first).Line, .group = group_, .teacher = teacher_, .room = room_}});
         // A type 'B' session is exempt from the one-subject-per-day rule, so nothing is listed.
         S(second).Type = 'B';
         return std::pair{second, Cell(1, 3)};
       },
       0, 0},
      {"the teacher's daily maximum: the day's other sessions would move",
       [this] {
         // With a maximum of 2 and two sessions already on day 2, a third would exceed it. Both
         // are movable, so both are listed.
         Model().Teachers[teacher_].MAXHDIA = 2;
         Placed(Cell(2, 0), 1, otherGroup_, teacher_, NoEntry, "FIS");
         Placed(Cell(2, 1), 1, thirdGroup_, teacher_, NoEntry, "QUI");
         return std::pair{Block(1, group_, teacher_, room_), Cell(2, 4)};
       },
       2, 2},
      {"the teacher's daily maximum with the day's sessions fixed",
       [this] {
         Model().Teachers[teacher_].MAXHDIA = 2;
         // With both of the day's sessions fixed, nothing can make room, so the maximum refuses
         // the cell.
         SetFlags(Placed(Cell(2, 0), 1, otherGroup_, teacher_, NoEntry, "FIS"), SessionFixed);
         SetFlags(Placed(Cell(2, 1), 1, thirdGroup_, teacher_, NoEntry, "QUI"), SessionFixed);
         return std::pair{Block(1, group_, teacher_, room_), Cell(2, 4)};
       },
       TeacherDayMaximumExceeded, 0},
      {"a room cell that admits no session",
       [this] {
         // Two cells, one hour, of the room's grid are written with 'z', and the room cell is
         // answered as blocked.
         std::memset(Model().Rooms[room_].CUAD + Cell(4, 2), 'z', 2);
         return std::pair{Block(1, group_, teacher_, room_), Cell(4, 2)};
       },
       BlockedByFixedRing, 0},
      {"every layer of the room held by fixed rings",
       [this] {
         // Both rings holding the room at that cell are fixed, so neither can be freed.
         std::memset(Model().Rooms[room_].CUAD, '2', GridCells);
         SetFlags(Placed(Cell(4, 2), 1, otherGroup_, otherTeacher_, room_, "FIS"), SessionFixed);
         SetFlags(Placed(Cell(4, 2), 1, thirdGroup_, thirdTeacher_, room_, "QUI"), SessionFixed);
         return std::pair{Block(1, group_, teacher_, room_), Cell(4, 2)};
       },
       BlockedByFixedRing, 0},
      {"a full room with one layer free of fixed rings frees that layer",
       [this] {
         // Only the second ring is movable, so it is the one listed.
         std::memset(Model().Rooms[room_].CUAD, '2', GridCells);
         SetFlags(Placed(Cell(4, 2), 1, otherGroup_, otherTeacher_, room_, "FIS"), SessionFixed);
         Placed(Cell(4, 2), 1, thirdGroup_, thirdTeacher_, room_, "QUI");
         return std::pair{Block(1, group_, teacher_, room_), Cell(4, 2)};
       },
       1, 1},
      {"a \"*\" teacher not chosen",
       [this] {
         // The teacher is left as ToBeChosen with none chosen, so the answer is NoWildcardTeacher.
         const int ring = Block(1, group_, NoEntry, room_);
         S(ring).Teacher = ToBeChosen;
         return std::pair{ring, Cell(0, 0)};
       },
       NoWildcardTeacher, 0},
      {"no alternative room free",
       [this] {
         // R1, the line's only alternative, is already taken at that very cell by another ring.
         Placed(Cell(0, 3), 1, otherGroup_, otherTeacher_, room_, "FIS");
         const int ring = Block(1, group_, teacher_, NoEntry);
         S(ring).Room = ToBeChosen;
         SetField(Model().SubjectLines[S(ring).Line].AULA[0], "R1");
         return std::pair{ring, Cell(0, 3)};
       },
       NoRoomAvailable, 0},
      {"the teacher in another building in the same band",
       [this] {
         // The teacher's ring at hour 0 is in building 'B', while the tested line is in 'A' at
         // hour 4 of the same day. The other ring is listed to move.
         const int other = Placed(Cell(0, 0), 1, otherGroup_, teacher_, NoEntry, "FIS");
         S(other).Building = 'B';
         const int ring = Block(1, group_, teacher_, room_);
         Model().SubjectLines[S(ring).Line].EDIFICIO = 'A';
         return std::pair{ring, Cell(0, 4)};
       },
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is rerun so that no case sees the rings of an earlier case.
    SetUp();
    const auto [member, cell] = c.build();
    EXPECT_EQ(Conflicts(member, cell), c.expected);
    // Only answers below AlikeRingInCell have their list count checked.
    if (c.expected < AlikeRingInCell) {
      EXPECT_EQ(DisplacedRingCount(list_), c.listed);
    }
  }
}

TEST_F(Feasibility, WildcardTeacherIncidentIsNotedOncePerLine) {
  const int first = Block(1, group_, NoEntry, room_, "EF");
  // Both rings belong to the same line, and each has its teacher still to be chosen.
  const int second = rings_.Add({{.line = S(first).Line, .group = group_, .room = room_}});
  for (int ring : {first, second}) S(ring).Teacher = ToBeChosen;

  EXPECT_EQ(Conflicts(first, Cell(0, 0)), NoWildcardTeacher);
  EXPECT_EQ(Conflicts(second, Cell(1, 0)), NoWildcardTeacher);
  // Two refusals of one line yield a single incident, tied to that line.
  ASSERT_EQ(RunIncidents().Incidents().size(), 1u);
  EXPECT_EQ(RunIncidents().Incidents()[0].Line, S(first).Line);
  // rfind at position 0 checks that the text starts with the given prefix.
  EXPECT_EQ(RunIncidents().Incidents()[0].Text.rfind("Compruebe si el profesor de la asignatura ", 0), 0u);
}

TEST_F(Feasibility, RoomChosenAmongAlternativesGoesToTheTeachersUnits) {
  // LAB does not match "R*", so only R1 and R2 are candidates.
  AddEntity(EntityTable::Rooms, "LAB");  // matches no pattern
  // R1 is taken in the block's second hour, Cell(0, 3), so only R2 fits both hours.
  Placed(Cell(0, 3), 1, otherGroup_, otherTeacher_, room_, "FIS");  // R1 is taken there
  const int ring = Block(2, group_, teacher_, NoEntry);
  SubjectLineRecord& line = Model().SubjectLines[S(ring).Line];
  SetField(line.AULA[0], "R*");
  for (int i : {ring, ring + 1}) {
    S(i).Room = ToBeChosen;
    S(i).LayoutColumn = 0;
  }

  DisplacementList list;
  // The test chooses a room for every unit of the block, and the later PlaceRing puts the head
  // into R2's occupancy.
  EXPECT_EQ(TestRingAtCell(FindRingHead(ring), Cell(0, 2), 0, 0, 0, 0, list), 0);
  EXPECT_EQ(S(ring).ChosenRoom, otherRoom_);
  EXPECT_EQ(S(ring + 1).ChosenRoom, otherRoom_);
  PlaceRing(ring, Cell(0, 2));
  EXPECT_EQ(Model().Occupancy(EntityTable::Rooms, otherRoom_)[Cell(0, 2)], FindRingHead(ring));

  // A later ring of the line goes where its placed sibling went, even where
  // another room is free as well.
  const int sibling = rings_.Add({{.line = S(ring).Line, .group = group_, .teacher = teacher_}});
  S(sibling).Room = ToBeChosen;
  // At Cell(3, 0) nothing is placed, yet the sibling follows the room its placed sibling went to.
  EXPECT_EQ(TestRingAtCell(sibling, Cell(3, 0), 0, 0, 0, 0, list), 0);
  EXPECT_EQ(S(sibling).ChosenRoom, otherRoom_);
}

TEST_F(Feasibility, FailedTestGivesTheChosenRoomsBackOutsideAdvancedGeneration) {
  const int ring = Block(1, group_, teacher_, NoEntry);
  // R2 is the line's only alternative room.
  SetField(Model().SubjectLines[S(ring).Line].AULA[0], "R2");
  S(ring).Room = ToBeChosen;
  // Writing 'x' over the group's first hour makes the cell prohibited while prohibitions are on.
  std::memset(Model().Groups[group_].CUAD + Cell(0, 0), 'x', 2);  // prohibited for the group
  DisplacementList list;
  for (int advanced : {0, 1}) {
    SCOPED_TRACE(advanced);
    CurrentRun().Parameters.AdvancedGeneration = advanced;
    CurrentRun().Parameters.ProhibitionsOn = 1;
    // ChosenRoom is reset each round, so the second round does not start with the room chosen in
    // the first.
    S(ring).ChosenRoom = NoEntry;
    // Advanced generation counts only absolute prohibitions, so the cell fits
    // there; elsewhere the room chosen on the way is given back.
    EXPECT_EQ(TestRingAtCell(ring, Cell(0, 0), 0, 0, 0, 0, list), advanced ? 0 : RingRefused);
    EXPECT_EQ(S(ring).ChosenRoom, advanced ? otherRoom_ : NoEntry);
  }
}

TEST_F(Feasibility, RingTestPollsTheHostAndAppliesSoftRulesAtTheTrysLevel) {
  const int ring = Block(2, group_, teacher_, room_);
  // The second hour of the block is unwanted for the teacher: acceptable at
  // preference level 0, not at level 1.
  std::memset(Model().Teachers[teacher_].CUAD + Cell(2, 1), 'p', 2);
  DisplacementList list;
  // The second-to-last argument is the preference level. The block is accepted at level 0 and
  // refused at level 1, and each of the two tests polls the host once.
  EXPECT_EQ(TestRingAtCell(ring, Cell(2, 0), 0, 0, 0, 0, list), 0);
  EXPECT_EQ(TestRingAtCell(ring, Cell(2, 0), 0, 0, 0, 1, list), RingRefused);
  EXPECT_EQ(host_.polls, 2);

  // A conflict of any member refuses the ring: the second hour's teacher
  // cell is held by a fixed ring.
  SetFlags(Placed(Cell(3, 1), 1, otherGroup_, teacher_, NoEntry, "FIS"), SessionFixed);
  // This call polls a third time. The refusal comes from the second member's teacher cell at
  // Cell(3, 1).
  EXPECT_EQ(TestRingAtCell(ring, Cell(3, 0), 0, 0, 0, 0, list), RingRefused);

  // No cell: refused at once, the list untouched, no poll.
  list.fill(7);
  EXPECT_EQ(TestRingAtCell(ring, -1, 0, 0, 0, 0, list), RingRefused);
  EXPECT_EQ(list[0], 7);
  // Still 3: the call with no cell neither polls nor writes.
  EXPECT_EQ(host_.polls, 3);
}
