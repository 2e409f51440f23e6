// The cost of a timetable on a hand-computed fixture, one measure for the
// statistics and the combinations, the recording of combinations (equal
// ones once, too long ones never) and their ranking.
#include "engine/search/timetable_cost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/session_building.h"
#include "engine/search/placement_checks.h"
#include "support/run_fixture.h"
#include "support/timetable_builder.h"

namespace {

constexpr int kCellsPerDay = 12;
int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

std::array<float, 7> CriteriaOf(const CombinationRecord& record) {
  std::array<float, 7> criteria;
  std::copy(std::begin(record.Criteria), std::end(record.Criteria), criteria.begin());
  return criteria;
}

class TimetableCost : public RunFixture {
 protected:
  // One teacher, group and room. MAT: one hour on Monday at 8 and one at
  // 10, a gap between them for all three; LEN, two weekly sessions, on
  // Tuesday and Wednesday at 8, on neighbouring days.
  //   gaps: 1 hour each for the teacher, the group and the room      -> 3
  //   unwanted: the teacher's "p" at Monday 10 (1 hour), the group's
  //     "x" at Monday 8 (1), MAT's own "z" at Monday 10 (1)          -> 3
  //   prohibited: the group's "x" (1), MAT's "z" (1)                 -> 2
  //   alternation: each LEN session has the other next to it: 2 + 2  -> 4
  void SetUp() override {
    RunFixture::SetUp();
    TimetableModel& model = Model();
    ASSERT_TRUE(model.AllocateSubjectLineDerived());
    teacher_ = AddEntity(EntityTable::Teachers, "T1");
    model.Teachers[teacher_].MAXHDIA = 5;
    const int group = AddEntity(EntityTable::Groups, "G1");
    const int room = AddEntity(EntityTable::Rooms, "R1");
    std::memset(model.Teachers[teacher_].CUAD + Cell(0, 2), 'p', 2);
    std::memset(model.Groups[group].CUAD + Cell(0, 0), 'x', 2);
    const int mat = AddSubjectLine("MAT", group, teacher_, room);
    std::memset(model.SubjectLines[mat].CUAD + Cell(0, 2), 'z', 2);
    const int len = AddSubjectLine("LEN", group, teacher_, room);
    model.SubjectLineDerived[mat].WeeklySessions = 2;
    model.SubjectLineDerived[len].WeeklySessions = 2;
    const TestMember matUnit{.line = mat, .group = group, .teacher = teacher_, .room = room};
    const TestMember lenUnit{.line = len, .group = group, .teacher = teacher_, .room = room};
    const std::pair<TestMember, int> placed[] = {
        {matUnit, Cell(0, 0)}, {matUnit, Cell(0, 2)}, {lenUnit, Cell(1, 0)}, {lenUnit, Cell(2, 0)}};
    for (const auto& [unit, cell] : placed) {
      rings_.push_back(builder_.Add({unit}));
      PlaceRing(rings_.back(), cell);
      ASSERT_EQ(model.Sessions[rings_.back()].PlacedCell, cell);
    }
  }

  RingBuilder builder_;
  std::vector<int> rings_;
  int teacher_ = 0;
};

TEST_F(TimetableCost, HandComputedTimetable) {
  TimetableModel& model = Model();
  GenerationWeights& weights = CurrentRun().Weights;  // 50, 20, 10, 5, 50
  ComputeTimetableCost();
  const CombinationRecord& statistics = model.Combinations[CostStatisticsSlot];
  EXPECT_EQ(statistics.MoveCount, 0);
  EXPECT_EQ(CriteriaOf(statistics), (std::array<float, 7>{3, 3, 2, 0, 0, 0, 4}));
  EXPECT_FLOAT_EQ(statistics.TotalValue, 50 * 3 + 10 * 3 + 20 * 2 + 50 * 4);

  // Without the alternation weight its criterion stays 0; with the
  // teacher's minimum on, a teacher teaching more than the daily maximum
  // costs 1000.
  weights.ALTER = 0;
  CurrentRun().Parameters.TeacherMinimumOn = 1;
  model.Teachers[teacher_].MAXHDIA = 1;
  ComputeTimetableCost();
  EXPECT_EQ(CriteriaOf(statistics), (std::array<float, 7>{3, 3, 2, 0, 1, 0, 0}));
  EXPECT_FLOAT_EQ(statistics.TotalValue, 50 * 3 + 10 * 3 + 20 * 2 + 1000);
}

TEST_F(TimetableCost, SessionsOutsideTheAlternationRuleCostNothing) {
  // A session of type "G" and a line of one weekly session are not reached
  // by the rule: no shortfall, and none below zero either.
  TimetableModel& model = Model();
  model.Sessions[rings_[2]].Type = 'G';
  model.SubjectLineDerived[model.Sessions[rings_[0]].Line].WeeklySessions = 1;
  ComputeTimetableCost();
  EXPECT_EQ(model.Combinations[CostStatisticsSlot].Criteria[6], 2);  // the other LEN session only
}

TEST_F(TimetableCost, SessionChecksTakeTheCellTheirRingWasPlacedFrom) {
  // A ring of two groups, the second an hour after the first, placed so
  // that the second stands in the last hour of Monday: its weighting is
  // judged on Monday (where its heavy subject fills the light group's day),
  // not on Tuesday.
  TimetableModel& model = Model();
  const int light = AddEntity(EntityTable::Groups, "G2");
  const int heavy = AddSubjectLine("FIS", light, NoEntry, NoEntry);
  model.SubjectNames[heavy].ID = heavy;
  model.SubjectNames[heavy].POND = 5;
  GroupWeightLevels.assign(GroupCapacity, 2);
  GroupWeightLevels[light] = 1;
  const int ring = builder_.Add({{.line = model.Sessions[rings_[0]].Line, .group = 0, .teacher = teacher_},
                                 {.line = heavy, .group = light, .offset = 1}});
  PlaceRing(ring, Cell(0, 4));
  ASSERT_EQ(model.Sessions[ring + 1].PlacedCell, Cell(0, 5));
  CurrentRun().Parameters.WeightingFloor = 1;
  ComputeTimetableCost();
  EXPECT_EQ(model.Combinations[CostStatisticsSlot].Criteria[5], 1);
}

// A root entry for the ring at its cell, and one displaced ring below it.
struct Tree {
  SearchNode* root = NewSearchNode();
  Tree(int ring, int cell) {
    root->Entries[0].Ring = ring;
    root->Entries[0].NewCell = cell;
  }
  ~Tree() { FreeSearchNode(root); }
  void Displace(int ring, int newCell, int oldCell) {
    SearchNode* child = NewSearchNode();
    child->Entries[0] = SearchEntry{ring, oldCell, newCell, nullptr, root};
    root->Entries[0].Child = child;
  }
};

TEST_F(TimetableCost, StatisticsAndCombinationsMeasureAlike) {
  TimetableModel& model = Model();
  ComputeTimetableCost();
  Tree tree(rings_[1], Cell(0, 2));
  RecordCombination(tree.root);
  ASSERT_EQ(model.CombinationCount, 1);
  EXPECT_EQ(host_.combinationsShown, 1);
  EXPECT_EQ(CriteriaOf(model.Combinations[0]), CriteriaOf(model.Combinations[CostStatisticsSlot]));
  EXPECT_FLOAT_EQ(model.Combinations[0].TotalValue, model.Combinations[CostStatisticsSlot].TotalValue);
  EXPECT_EQ(model.Combinations[0].MoveCount, 1);
}

TEST_F(TimetableCost, EqualCombinationsAreRecordedOnceAndAPrefixIsNotEqual) {
  TimetableModel& model = Model();
  Tree longer(rings_[0], Cell(3, 0));
  longer.Displace(rings_[1], Cell(4, 0), Cell(0, 2));
  Tree prefix(rings_[0], Cell(3, 0));
  RecordCombination(longer.root);
  RecordCombination(prefix.root);
  EXPECT_EQ(model.CombinationCount, 2);
  RecordCombination(longer.root);
  RecordCombination(prefix.root);
  EXPECT_EQ(model.CombinationCount, 2);
  EXPECT_EQ(model.Combinations[0].MoveCount, 2);
  EXPECT_EQ(model.Combinations[0].Moves[1].Session, rings_[1]);
  EXPECT_EQ(model.Combinations[0].Moves[1].NewCell, Cell(4, 0));
  EXPECT_EQ(model.Combinations[0].Moves[1].OldCell, Cell(0, 2));
  EXPECT_EQ(model.Combinations[1].MoveCount, 1);
}

TEST_F(TimetableCost, TreeWithMoreMovesThanACombinationHoldsIsNotRecorded) {
  // 1 + 9 + 81 + 729 moves over three levels of displacement.
  Tree tree(0, 0);
  std::vector<SearchNode*> level{tree.root};
  for (int depth = 0; depth < 3; ++depth) {
    std::vector<SearchNode*> next;
    for (SearchNode* node : level) {
      for (SearchEntry& entry : node->Entries) {
        if (entry.Ring < 0) continue;
        entry.Child = NewSearchNode();
        for (int k = 0; k < 9; ++k) entry.Child->Entries[k] = SearchEntry{k, 0, 2, nullptr, node};
        next.push_back(entry.Child);
      }
    }
    level = next;
  }
  RecordCombination(tree.root);
  EXPECT_EQ(Model().CombinationCount, 0);
  EXPECT_EQ(Model().Combinations[WorkingCombination].MoveCount, MovesPerCombination);
  EXPECT_EQ(LogNodeMoves(tree.root), 0);
}

TEST_F(TimetableCost, CombinationsRankByValueAscending) {
  TimetableModel& model = Model();
  const float values[] = {30, 10, 20, 10};
  for (int i = 0; i < 4; ++i) {
    model.Combinations[i].TotalValue = values[i];
    model.Combinations[i].MoveCount = i;  // to tell them apart
  }
  ShellSort(4, CompareCombinationValues, SwapCombinations);
  std::vector<float> sorted;
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    sorted.push_back(model.Combinations[i].TotalValue);
    order.push_back(model.Combinations[i].MoveCount);
  }
  EXPECT_EQ(sorted, (std::vector<float>{10, 10, 20, 30}));
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(CompareCombinationValues(0, 1), 0);
  EXPECT_EQ(CompareCombinationValues(0, 2), -1);
  EXPECT_EQ(CompareCombinationValues(3, 0), 1);
}

}  // namespace
