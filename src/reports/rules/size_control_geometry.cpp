/*
 * Works out how a selection frame in an editor moves and resizes one target control. SetTarget
 * picks the control and lets callbacks refuse or hear of the change. Handles and HandleAt place
 * the eight grab squares and test points against them, and BeginDrag records the grab and the
 * start. DragTo then recomputes the rectangle from that start for each mouse position, so repeated
 * calls do not add up.
 */
#include "reports/rules/size_control_geometry.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// A corner handle belongs to two edges, so it answers true to two of these tests.
bool MovesLeft(GrabHandle h) { return h == GrabHandle::TopLeft || h == GrabHandle::Left || h == GrabHandle::BottomLeft; }
bool MovesRight(GrabHandle h) {
  return h == GrabHandle::TopRight || h == GrabHandle::Right || h == GrabHandle::BottomRight;
}
bool MovesTop(GrabHandle h) { return h == GrabHandle::TopLeft || h == GrabHandle::Top || h == GrabHandle::TopRight; }
bool MovesBottom(GrabHandle h) {
  return h == GrabHandle::BottomLeft || h == GrabHandle::Bottom || h == GrabHandle::BottomRight;
}

}  // namespace

// Choosing the current target again skips both callbacks. A real change resets the limits to their
// defaults and drops any drag in progress.
bool SizeControlGeometry::SetTarget(int control) {
  if (control == target_) return true;
  if (TargetChanging && !TargetChanging(control)) return false;
  target_ = control;
  limits_ = {};
  grabbed_ = GrabHandle::None;
  if (TargetChanged) TargetChanged(control);
  return true;
}

void SizeControlGeometry::ClearTarget() {
  target_ = NoTarget;
  limits_ = {};
  grabbed_ = GrabHandle::None;
}

// Starts after the current target, or at the front when the target is not in the list, and wraps
// around. With {4,7,9}, a target of 7 and a veto from 9, the result is 4. Reaching the current
// target again keeps it.
int SizeControlGeometry::StepTarget(const std::vector<int>& order) {
  if (order.empty()) return NoTarget;
  const auto at = std::find(order.begin(), order.end(), target_);
  const std::size_t first = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin()) + 1;
  for (std::size_t step = 0; step < order.size(); ++step) {
    const int control = order[(first + step) % order.size()];
    if (control == target_) return target_;
    if (SetTarget(control)) return control;
  }
  return NoTarget;
}

// The array order (top-left, then clockwise to left) is cast straight to GrabHandle in HandleAt,
// so it must match that enum. Each square is centred on its point by subtracting half of
// HandleSize.
std::array<SizeRect, 8> SizeControlGeometry::Handles(const SizeRect& target) const {
  const int half = HandleSize / 2;
  const int left = target.Left - half, right = target.Left + target.Width - half;
  const int top = target.Top - half, bottom = target.Top + target.Height - half;
  const int middleX = target.Left + target.Width / 2 - half, middleY = target.Top + target.Height / 2 - half;
  const auto at = [](int x, int y) { return SizeRect{x, y, HandleSize, HandleSize}; };
  return {at(left, top),   at(middleX, top),   at(right, top),   at(right, middleY),
          at(right, bottom), at(middleX, bottom), at(left, bottom), at(left, middleY)};
}

bool SizeControlGeometry::HandleUsable(GrabHandle handle) const {
  if (handle == GrabHandle::None || handle == GrabHandle::Body) return false;
  // A control that cannot move keeps only the Right, BottomRight and Bottom handles, because every
  // other handle shifts its left or top edge.
  return limits_.Movable || (!MovesLeft(handle) && !MovesTop(handle));
}

GrabHandle SizeControlGeometry::HandleAt(const SizeRect& target, int x, int y) const {
  const std::array<SizeRect, 8> handles = Handles(target);
  // Where handles overlap on a small target, the first one in array order wins.
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const auto handle = static_cast<GrabHandle>(i);
    if (HandleUsable(handle) && handles[i].Contains(x, y)) return handle;
  }
  return target.Contains(x, y) ? GrabHandle::Body : GrabHandle::None;
}

void SizeControlGeometry::BeginDrag(GrabHandle grabbed, const SizeRect& start, int x, int y) {
  // Grabbing an unusable handle gives None, and DragTo then returns the starting rectangle.
  grabbed_ = grabbed == GrabHandle::Body || HandleUsable(grabbed) ? grabbed : GrabHandle::None;
  start_ = start;
  startX_ = x;
  startY_ = y;
}

int SizeControlGeometry::Snap(int value) const {
  if (grid_ <= 0) return value;
  // Snaps to the nearest grid multiple: with a grid of 8, both 13 and 12 become 16, since lround
  // rounds halves away from zero.
  return static_cast<int>(std::lround(static_cast<double>(value) / grid_)) * grid_;
}

SizeRect SizeControlGeometry::DragTo(int x, int y) const {
  const int dx = x - startX_, dy = y - startY_;
  SizeRect rect = start_;
  if (grabbed_ == GrabHandle::None) return rect;
  if (grabbed_ == GrabHandle::Body) {
    if (!limits_.Movable) return rect;
    rect.Left = Snap(start_.Left + dx);
    rect.Top = Snap(start_.Top + dy);
    return rect;
  }
  int left = start_.Left, top = start_.Top;
  int right = start_.Left + start_.Width, bottom = start_.Top + start_.Height;
  // An edge snaps first and then stops at the minimum size from the opposite edge. With right at
  // 50, left at 10 and a minimum width of 20, dragging right to 15 gives 30.
  const int minWidth = std::max(limits_.MinWidth, 1), minHeight = std::max(limits_.MinHeight, 1);
  if (MovesRight(grabbed_)) right = std::max(Snap(right + dx), left + minWidth);
  if (MovesLeft(grabbed_)) left = std::min(Snap(left + dx), right - minWidth);
  if (MovesBottom(grabbed_)) bottom = std::max(Snap(bottom + dy), top + minHeight);
  if (MovesTop(grabbed_)) top = std::min(Snap(top + dy), bottom - minHeight);
  return {left, top, right - left, bottom - top};
}

}  // namespace report
