// A change of the timetable by hand that waits for the user's answer in
// the change window: a drag has already taken its session out of its cell
// while the window asks whether to put it where it was dropped. What the
// data set holds meanwhile is the timetable as it stood before the change;
// a state saved from the window is that timetable, not the half-done one.
#pragma once

#include <functional>
#include <memory>

// Keeps the timetable as it stands when made (the session records, the free
// texts and the teachers'-subject rows, with their counts) for as long as
// it lives: made before a change takes anything out, gone once the change
// has been answered. While an inner scope lives, it is the pending change.
class PendingChangeScope {
 public:
  PendingChangeScope();
  ~PendingChangeScope();
  PendingChangeScope(const PendingChangeScope&) = delete;
  PendingChangeScope& operator=(const PendingChangeScope&) = delete;

  struct Timetable;

 private:
  friend void WithTimetableBeforePendingChange(const std::function<void()>& work);

  std::unique_ptr<Timetable> before_;
  PendingChangeScope* outer_ = nullptr;
};

// Runs `work` (a write of the data set) with the model holding the
// timetable from before the pending change, when one is pending; the
// timetable of the change is put back exactly afterwards. Without a pending
// change `work` runs on the model as it is.
void WithTimetableBeforePendingChange(const std::function<void()>& work);

// Whether a change by hand waits for the user's answer.
[[nodiscard]] bool ChangePending();
