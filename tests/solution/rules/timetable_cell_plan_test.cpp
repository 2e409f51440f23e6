// What a cell of a timetable grid shows: its sessions line by line, its
// state colour, a session of several hours shown once.
#include "storage/timetable_cell_plan.h"

#include <gtest/gtest.h>

#include "solution/rules/permutation_marks.h"
#include "solution/timetable_school.h"

namespace {

class TimetableCellPlanTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    eva_ = AddEntity(EntityTable::Teachers, "EVA");
    for (const char* name : {"1A", "1B", "1C"}) groups_.push_back(AddEntity(EntityTable::Groups, name));
    gym_ = AddEntity(EntityTable::Rooms, "GYM");
    std::fill(std::begin(Model().Rooms[gym_].CUAD), std::end(Model().Rooms[gym_].CUAD), '3');
    pe_ = AddSubjectName("EF");
  }

  CellPartPlan Plan(EntityTable table, int entity, int day, int hour, int lines = 2, int half = 0) {
    CellSessionLists lists;
    FillCellSessionLists(table, entity, day, lists);
    request_.Table = table;
    request_.Entity = entity;
    request_.Day = day;
    request_.Slot = 2 * hour;
    request_.Half = half;
    request_.Lines = lines;
    request_.HalfHourMode = Model().Parameters.HalfHourMode != 0;
    request_.FirstHourShown = hour == 0;
    return PlanCellPart(request_, lists);
  }

  CellPartRequest request_;
  int ana_ = 0, luis_ = 0, eva_ = 0, gym_ = 0, pe_ = 0;
  std::vector<int> groups_;
};

// A two-hour session shows its lines in its first hour only; its second
// hour continues it. With the every-cell flag, and across the columns of an
// all-entities view, each hour shows them.
TEST_F(TimetableCellPlanTest, ASessionOfTwoHoursIsShownOnce) {
  const int first = Place(Line(pe_, groups_[0], ana_, gym_), CellOf(2, 1), 2);
  const CellPartPlan top = Plan(EntityTable::Teachers, ana_, 2, 1);
  EXPECT_FALSE(top.Merged);
  EXPECT_EQ(top.Lines, (std::vector<int32_t>{first}));
  const CellPartPlan second = Plan(EntityTable::Teachers, ana_, 2, 2);
  EXPECT_TRUE(second.Merged);
  EXPECT_TRUE(second.Lines.empty());
  EXPECT_EQ(second.Background, PartBackground::Occupied) << "the session's colour goes on";

  request_.EveryCell = true;
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 2, 2).Lines, (std::vector<int32_t>{first + 1}));
  request_.EveryCell = false;
  request_.AllEntities = true;
  EXPECT_FALSE(Plan(EntityTable::Teachers, ana_, 2, 2).Merged);

  // Two sessions of different lines one after the other stay two.
  request_.AllEntities = false;
  Place(Line(pe_, groups_[1], ana_, gym_), CellOf(2, 3));
  EXPECT_FALSE(Plan(EntityTable::Teachers, ana_, 2, 3).Merged);
}

// A room admitting three sessions at once shows the three, one per line, in
// layer order; what does not fit the cell's lines is left out.
TEST_F(TimetableCellPlanTest, ParallelSessionsOfARoomTakeALineEach) {
  const int a = Place(Line(pe_, groups_[0], ana_, gym_), CellOf(0, 2));
  const int b = Place(Line(pe_, groups_[1], luis_, gym_), CellOf(0, 2));
  const int c = Place(Line(pe_, groups_[2], eva_, gym_), CellOf(0, 2));
  EXPECT_EQ(Plan(EntityTable::Rooms, gym_, 0, 2, 3).Lines, (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(Plan(EntityTable::Rooms, gym_, 0, 2, 2).Lines, (std::vector<int32_t>{a, b}));
  EXPECT_EQ(Plan(EntityTable::Teachers, luis_, 0, 2, 3).Lines, (std::vector<int32_t>{b}));

  // Two lines of one connection in the room at once: the room's cell holds
  // one member of the ring, the walk of the ring finds both lines.
  const int l1 = Line(pe_, groups_[0], ana_, gym_);
  const int l2 = Line(pe_, groups_[1], luis_, gym_);
  const int ring = rings_.Add({TestMember{.line = l1, .group = groups_[0], .teacher = ana_, .room = gym_, .connection = 7},
                               TestMember{.line = l2, .group = groups_[1], .teacher = luis_, .room = gym_, .connection = 7}});
  PlaceRing(ring, CellOf(1, 0));
  ASSERT_EQ(Model().Sessions[ring].PlacedCell, CellOf(1, 0));
  EXPECT_EQ(Plan(EntityTable::Rooms, gym_, 1, 0, 4).Lines, (std::vector<int32_t>{ring, ring + 1}));
}

// One teacher with two groups at once (a connection): two lines, or one
// when the layout accumulates the groups on a line.
TEST_F(TimetableCellPlanTest, AccumulatedGroupsTakeOneLine) {
  const int l1 = Line(pe_, groups_[0], ana_, NoEntry);
  const int l2 = Line(pe_, groups_[1], ana_, NoEntry);
  const int first = rings_.Add({TestMember{.line = l1, .group = groups_[0], .teacher = ana_, .connection = 5},
                                TestMember{.line = l2, .group = groups_[1], .teacher = ana_, .connection = 5}});
  PlaceRing(first, CellOf(1, 1));
  ASSERT_EQ(Model().Sessions[first].PlacedCell, CellOf(1, 1));
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 1, 1, 3).Lines.size(), 2u);
  request_.AccumulateGroups = true;
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 1, 1, 3).Lines.size(), 1u);
  // A group sees only its own member of the ring.
  request_.AccumulateGroups = false;
  EXPECT_EQ(Plan(EntityTable::Groups, groups_[1], 1, 1, 3).Lines, (std::vector<int32_t>{first + 1}));
}

TEST_F(TimetableCellPlanTest, StateColoursFreeTextAndPermutationMark) {
  const int line = Line(pe_, groups_[0], ana_, gym_);
  const int fixed = Place(line, CellOf(0, 0));
  const int marked = Place(line, CellOf(1, 0));
  const int plain = Place(line, CellOf(2, 0));
  Model().Sessions[fixed].SessionFlags = SessionFixed;
  Model().Sessions[marked].SessionFlags = SessionMarked;
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 0, 0).Background, PartBackground::Fixed);
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 1, 0).Background, PartBackground::Marked);
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 2, 0).Background, PartBackground::Occupied);
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 3, 0).Background, PartBackground::Free);

  // The sessions of the same line as the selected one, for the current
  // teacher, stand out; another teacher's do not.
  request_.SelectedSession = plain;
  request_.SelectedEntity = ana_;
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 1, 0).Background, PartBackground::Selected);
  const int other = Place(Line(pe_, groups_[1], luis_, NoEntry), CellOf(4, 0));
  EXPECT_EQ(Plan(EntityTable::Teachers, luis_, 4, 0).Background, PartBackground::Occupied);
  EXPECT_GE(other, 0);

  // A free text in the cell; a permutation mark on the session's ring.
  FreeTextRecord& text = Model().FreeTexts[0];
  text.Cell = static_cast<int16_t>(CellOf(3, 0));
  text.TeacherId = ana_;
  text.GroupId = text.RoomId = NoEntry;
  Model().FreeTextCount = 1;
  EXPECT_EQ(Plan(EntityTable::Teachers, ana_, 3, 0).FreeText, 0);
  PermutationMarks[1] = {plain, CellOf(2, 0)};
  EXPECT_EQ(PermutationMarkOf(Plan(EntityTable::Teachers, ana_, 2, 0).Session), 1);
  EXPECT_EQ(PermutationMarkOf(Plan(EntityTable::Teachers, ana_, 1, 0).Session), 0);
}

// In half-hour mode the lower half of an hour continues a session of the
// upper half on every view.
TEST_F(TimetableCellPlanTest, TheLowerHalfHourContinuesTheUpperOne) {
  Model().Parameters.HalfHourMode = 1;
  const int session = Place(Line(pe_, groups_[0], ana_, gym_), CellOf(0, 1));
  request_.AllEntities = true;
  const CellPartPlan upper = Plan(EntityTable::Teachers, ana_, 0, 1, 2, 0);
  EXPECT_EQ(upper.Lines, (std::vector<int32_t>{session}));
  const CellPartPlan lower = Plan(EntityTable::Teachers, ana_, 0, 1, 2, 1);
  EXPECT_TRUE(lower.Merged);
  EXPECT_EQ(lower.Cell, CellOf(0, 1) + 1);
}

}  // namespace
