/*
 * Copies the session records, free texts and teachers'-subject rows while a change by hand waits,
 * so that a write of the data set can see the timetable from before it. Each scope takes its copy
 * when made and stacks itself on the file-level pointer, restoring the outer one when destroyed,
 * so scopes must end in the reverse order of their making. WithTimetableBeforePendingChange puts
 * the innermost copy into the model around the work, then the current timetable back.
 */
#include "engine/search/pending_change.h"

#include <algorithm>
#include <vector>

#include "engine/model/timetable_model.h"

// The session records, free texts and teachers'-subject rows with their
// counts: what a change by hand alters and the data-set file keeps.
struct PendingChangeScope::Timetable {
  std::vector<SessionRecord> sessions;
  std::vector<FreeTextRecord> freeTexts;
  std::vector<TeacherSubjectRecord> teacherSubjects;
  int32_t lastSessionIndex = 0;
  int32_t freeTextCount = 0;

  // The first `records` session records (at least those in use).
  static Timetable Take(int records) {
    const TimetableModel& model = Model();
    const auto inUse = [](const auto& table, int count) {
      using Record = typename std::decay_t<decltype(table)>::value_type;
      // The clamp keeps the count inside the table: a negative count copies nothing, one past the
      // table copies all of it.
      return std::vector<Record>(table.begin(), table.begin() + std::clamp(count, 0, static_cast<int>(table.size())));
    };
    return {inUse(model.Sessions, std::max(records, model.LastSessionIndex + 1)), model.FreeTexts,
            inUse(model.TeacherSubjects, model.TeacherSubjectCount), model.LastSessionIndex, model.FreeTextCount};
  }

  void PutBack() const {
    TimetableModel& model = Model();
    // Only the front of each model table is overwritten; records past the copy keep their values.
    std::copy(sessions.begin(), sessions.end(), model.Sessions.begin());
    std::copy(freeTexts.begin(), freeTexts.end(), model.FreeTexts.begin());
    std::copy(teacherSubjects.begin(), teacherSubjects.end(), model.TeacherSubjects.begin());
    model.LastSessionIndex = lastSessionIndex;
    model.FreeTextCount = freeTextCount;
  }
};

namespace {

PendingChangeScope* pending = nullptr;

}  // namespace

PendingChangeScope::PendingChangeScope()
    : before_(std::make_unique<Timetable>(Timetable::Take(0))), outer_(pending) {
  pending = this;
}

PendingChangeScope::~PendingChangeScope() { pending = outer_; }

bool ChangePending() { return pending != nullptr; }

void WithTimetableBeforePendingChange(const std::function<void()>& work) {
  if (!pending) {
    work();
    return;
  }
  const PendingChangeScope::Timetable now =
      PendingChangeScope::Timetable::Take(static_cast<int>(pending->before_->sessions.size()));
  pending->before_->PutBack();
  work();
  now.PutBack();
}
