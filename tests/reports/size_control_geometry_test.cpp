// The size control of the layout editors, without a window: moving and
// sizing by the handles with and without the grid, the minimum sizes, a
// target that may only be sized, Tab stepping, and a target the editor
// refuses.
#include "reports/rules/size_control_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace report {
namespace {

// Each case starts a fresh geometry on the same 20,10 60x18 rectangle. A grid of 0 leaves
// positions free; 8 rounds to the nearest multiple, e.g. the body moved by 7,3 gives 27,13 and
// then 24,16.
TEST(SizeControlGeometry, DragsMoveAndSizeSnappedToTheGridWhereThereIsOne) {
  const SizeRect start{20, 10, 60, 18};
  struct Case {
    const char* what;
    int grid;
    GrabHandle grabbed;
    int dx, dy;
    SizeRect expected;
  };
  const Case cases[] = {
      {"moved freely", 0, GrabHandle::Body, 7, 3, {27, 13, 60, 18}},
      {"moved onto the grid", 8, GrabHandle::Body, 7, 3, {24, 16, 60, 18}},
      {"right edge freely", 0, GrabHandle::Right, 9, 40, {20, 10, 69, 18}},
      {"right edge onto the grid", 8, GrabHandle::Right, 9, 0, {20, 10, 68, 18}},
      {"top left corner on the grid", 8, GrabHandle::TopLeft, -5, -3, {16, 8, 64, 20}},
      {"never below the minimum from the right", 0, GrabHandle::Right, -100, 0, {20, 10, 5, 18}},
      {"never below the minimum from the top", 0, GrabHandle::Top, 0, 50, {20, 23, 60, 5}},
  };
  for (const Case& c : cases) {
    SizeControlGeometry geometry(c.grid);
    ASSERT_TRUE(geometry.SetTarget(1));
    // The press point is 100,100, so DragTo's absolute point gives the offset dx,dy.
    geometry.BeginDrag(c.grabbed, start, 100, 100);
    EXPECT_EQ(geometry.DragTo(100 + c.dx, 100 + c.dy), c.expected) << c.what;
  }
}

TEST(SizeControlGeometry, ATargetThatMayNotMoveIsSizedFromItsRightAndBottomOnly) {
  SizeControlGeometry geometry;
  // The limits are set from the TargetChanged callback, so they take effect when SetTarget(10)
  // fires it.
  geometry.TargetChanged = [&](int) { geometry.SetLimits({false, 400, 40}); };
  ASSERT_TRUE(geometry.SetTarget(10));
  const SizeRect band{0, 0, 650, 80};
  EXPECT_EQ(geometry.HandleAt(band, 0, 0), GrabHandle::Body) << "no top left handle";
  EXPECT_EQ(geometry.HandleAt(band, 650, 80), GrabHandle::BottomRight);
  EXPECT_FALSE(geometry.HandleUsable(GrabHandle::Left));
  geometry.BeginDrag(GrabHandle::Body, band, 5, 5);
  EXPECT_EQ(geometry.DragTo(50, 50), band) << "the body does not move";
  geometry.BeginDrag(GrabHandle::BottomRight, band, 650, 80);
  // Dragging from 650,80 to 100,10 would give 100 x 10, which is clamped up to the 400 x 40
  // limits.
  EXPECT_EQ(geometry.DragTo(100, 10), (SizeRect{0, 0, 400, 40})) << "not below 400 x 40";
  geometry.BeginDrag(GrabHandle::Left, band, 0, 40);
  EXPECT_FALSE(geometry.Dragging()) << "a handle it may not use grabs nothing";
}

TEST(SizeControlGeometry, TabStepsOverTheTargetsTheEditorAccepts) {
  SizeControlGeometry geometry;
  std::vector<int> told;
  // TargetChanging can veto a target; returning false for 2 keeps it from ever becoming the
  // target.
  geometry.TargetChanging = [](int control) { return control != 2; };  // 2 is refused
  geometry.TargetChanged = [&](int control) { told.push_back(control); };
  EXPECT_FALSE(geometry.SetTarget(2));
  EXPECT_EQ(geometry.Target(), SizeControlGeometry::NoTarget);
  const std::vector<int> order = {10, 1, 2, 3};
  EXPECT_EQ(geometry.StepTarget(order), 10);
  EXPECT_EQ(geometry.StepTarget(order), 1);
  // From 1 the step tries 2, is refused, and lands on 3.
  EXPECT_EQ(geometry.StepTarget(order), 3) << "the refused one is passed over";
  EXPECT_EQ(geometry.StepTarget(order), 10) << "round to the start";
  // The refused SetTarget(2) added nothing, since only accepted targets reach TargetChanged.
  EXPECT_EQ(told, (std::vector<int>{10, 1, 3, 10}));
  geometry.ClearTarget();
  EXPECT_EQ(geometry.Target(), SizeControlGeometry::NoTarget);
  EXPECT_EQ(told.size(), 4u) << "losing the target tells nobody";
  geometry.TargetChanging = [](int) { return false; };
  // When every candidate is refused, stepping ends with no target.
  EXPECT_EQ(geometry.StepTarget(order), SizeControlGeometry::NoTarget);
}

}  // namespace
}  // namespace report
