// The preference editor docked beside the teachers and rooms pages of the
// data window (it is made by the planning tools, a room above this one, and
// handed to the window). The window shows it for a teacher or a room and
// hides it for the "*" row, which has no preferences of its own.
#pragma once

class PreferenceEditor {
 public:
  virtual ~PreferenceEditor() = default;
  virtual void SetShown(bool shown) = 0;
};
