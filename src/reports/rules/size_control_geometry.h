// The size control of the two layout editors, without a window: one target
// at a time (the band or one element), eight grab handles around it, moving
// and sizing by dragging with either mouse button, snapped to a grid where
// the editor has one and never below the target's minimum size. Tab steps
// from one target to the next. Before a control becomes the target the
// editor is asked and may refuse it; once it is the target, the editor is
// told and sets what may be done to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace report {

// A control's place in its parent, in pixels.
struct SizeRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  bool Contains(int x, int y) const { return x >= Left && x < Left + Width && y >= Top && y < Top + Height; }
  bool operator==(const SizeRect&) const = default;
};

// The handles in the order Handles() gives them, then the target's body.
enum class GrabHandle : uint8_t {
  TopLeft,
  Top,
  TopRight,
  Right,
  BottomRight,
  Bottom,
  BottomLeft,
  Left,
  Body,
  None,
};

// What may be done to the target: moved (or only sized, from its right and
// bottom edges), and its smallest size.
struct TargetLimits {
  bool Movable = true;
  int MinWidth = 5;
  int MinHeight = 5;
};

class SizeControlGeometry {
 public:
  static constexpr int HandleSize = 6;
  static constexpr int NoTarget = -1;

  // `grid`: the snapping grid in pixels; 0 for none.
  explicit SizeControlGeometry(int grid = 0) : grid_(grid) {}

  // Asked before a control becomes the target; false refuses it.
  std::function<bool(int control)> TargetChanging;
  // Told once a control has become the target; the editor sets its limits.
  std::function<void(int control)> TargetChanged;

  int Target() const { return target_; }
  // Makes the control the target unless the editor refuses it; true when
  // it is the target now. The limits go back to the defaults first.
  bool SetTarget(int control);
  // Leaves the control without a target; nobody is asked or told.
  void ClearTarget();

  void SetLimits(const TargetLimits& limits) { limits_ = limits; }
  const TargetLimits& Limits() const { return limits_; }

  // Tab: the first control after the target in `order` (from the start
  // without a target, round to the start at the end) that the editor
  // accepts becomes the target; NoTarget when it accepts none.
  int StepTarget(const std::vector<int>& order);

  // The eight handles around the target's rectangle, centred on its corners
  // and the middles of its sides, in GrabHandle order.
  std::array<SizeRect, 8> Handles(const SizeRect& target) const;
  // Whether a handle can be grabbed: those that would move the top left
  // corner only while the target may be moved.
  bool HandleUsable(GrabHandle handle) const;
  // What a press at (x, y) grabs: a usable handle, else the body, else
  // nothing.
  GrabHandle HandleAt(const SizeRect& target, int x, int y) const;

  // A drag from (x, y) on the grabbed handle or body of the target at
  // `start`; DragTo gives the target's rectangle with the pointer at (x, y).
  // A body that may not be moved stays where it is.
  void BeginDrag(GrabHandle grabbed, const SizeRect& start, int x, int y);
  bool Dragging() const { return grabbed_ != GrabHandle::None; }
  SizeRect DragTo(int x, int y) const;
  void EndDrag() { grabbed_ = GrabHandle::None; }

 private:
  int Snap(int value) const;

  int grid_;
  int target_ = NoTarget;
  TargetLimits limits_;
  GrabHandle grabbed_ = GrabHandle::None;
  SizeRect start_;
  int startX_ = 0;
  int startY_ = 0;
};

}  // namespace report
