// The placement diagnosis of a manual edit on a school of realistic size:
// the synthetic "large" school (60 groups) placed by a usual headless run,
// then 1,000 random placements by hand, each a random ring (taken out of
// the timetable first when it is placed, as a move takes it) at a random
// cell of the week.
//
// Prints the median and the 90th percentile of:
// - one diagnosis (ExplainPlacement, with the working slot and the
//   displacement list emptied before it);
// - the whole refused transaction as the user waits for it: the cost of the
//   timetable and the working slot emptied (BeginManualChange), then
//   PlaceSessionByHand with the change window answering "&No poner";
// - of it, PlaceSessionByHand alone: the diagnosis, the window and the
//   taking back of what the diagnosis chose.
// After every placement the ring is put back where it was.
//
// Then, on the same timetable:
// - the refused exchange of two hours on every day, for every teacher,
//   group and room (Intercambia with the change window answering "&No
//   poner"), for each pair of hours of the day;
// - the copy of every teacher's timetable in table form as clipboard text
//   (CopiarTablaHorariosPortapapeles with the default layout): its time
//   and its size.
// At the end the independent checker must find the timetable as sound as
// before. Fixed seeds: the same school, timetable and cells on every run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/synthetic_school.h"
#include "bench/timetable_validator.h"
#include "bench/usual_run.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/search/change_view.h"
#include "engine/search/generation_run.h"
#include "engine/search/placement_checks.h"
#include "engine/search/placement_diagnosis.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"
#include "platform/user_interface.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/timetable_clipboard.h"
#include "solution/rules/timetable_swaps.h"
#include "storage/cell_layout.h"
#include "storage/settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// What a placement by hand may change besides the occupancy, to put back.
struct Kept {
  std::vector<SessionRecord> sessions;
  std::vector<TeacherSubjectRecord> rows;

  static Kept Take() {
    const TimetableModel& model = Model();
    return {std::vector<SessionRecord>(model.Sessions.begin(), model.Sessions.begin() + model.LastSessionIndex + 1),
            std::vector<TeacherSubjectRecord>(model.TeacherSubjects.begin(),
                                              model.TeacherSubjects.begin() + model.TeacherSubjectCount)};
  }
};

// Puts the ring back at its anchor with the records it had.
void PutBack(const Kept& kept, int head, int anchor) {
  TimetableModel& model = Model();
  std::copy(kept.sessions.begin(), kept.sessions.end(), model.Sessions.begin());
  std::copy(kept.rows.begin(), kept.rows.end(), model.TeacherSubjects.begin());
  if (anchor == NotPlaced) return;
  WalkRing(head, [&](int index) {
    model.Sessions[index].PlacedCell = NotPlaced;
    return true;
  });
  PlaceRing(head, anchor);
  WalkRing(head, [&](int index) {
    model.Sessions[index].SessionFlags = kept.sessions[index].SessionFlags;
    return true;
  });
}

}  // namespace

int main() {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  ui.SetDefaultAnswer(platform::MessageAnswer::No);
  ScriptedChangeView refusing;
  SetChangeView(&refusing);

  TimetableModel& model = Model();
  // The program's print texts and layouts (day names, hour labels): before
  // the school, whose week they would otherwise reset.
  SetDefaultSettings();
  const SyntheticSchoolSummary school = GenerateSyntheticSchool(*SyntheticPreset("large"));
  if (!school.Error.empty()) {
    std::printf("the school could not be built: %s\n", school.Error.c_str());
    return 1;
  }
  const Clock::time_point runStart = Clock::now();
  if (!PlaceByUsualRun()) return 1;
  const double runSeconds = Microseconds(runStart, Clock::now()) / 1e6;
  const TimetableValidation before = ValidateTimetable();

  std::vector<int> rings;
  for (int i = model.LastSessionIndex; i >= 0; i = PrevRingIndex(i)) {
    if (IsRealSession(model.Sessions[FindRingHead(i)])) rings.push_back(FindRingHead(i));
  }
  std::printf("\"large\": %d groups, %d teachers, %d rooms, %d lines, %d sessions in %zu rings; placed by a usual run "
              "in %.2f s, %d sessions unplaced\n",
              model.GroupCount, model.TeacherCount, model.RoomCount, school.Lines, model.LastSessionIndex + 1,
              rings.size(), runSeconds, CountUnplacedSessions());

  std::mt19937 random(20240613);
  constexpr int kPlacements = 1000;
  const int startCells = WeekCellCount() / TimeUnitCells();
  std::vector<double> diagnoses;
  std::vector<double> transactions;
  std::vector<double> byHand;
  int impossible = 0;
  int withDrawbacks = 0;
  int displaced = 0;
  for (int n = 0; n < kPlacements; ++n) {
    const int head = rings[random() % rings.size()];
    const int cell = static_cast<int>(random() % startCells) * TimeUnitCells();
    const Kept kept = Kept::Take();
    const int anchor = RingCell(model.Sessions[head]);
    RemoveRing(head);
    const Kept removed = Kept::Take();

    DisplacementList list;
    PlacementDiagnosis diagnosis;
    const Clock::time_point start = Clock::now();
    ClearCombinations(1);
    ClearDisplacementList(list);
    PlacingSession = head;
    ExplainPlacement(diagnosis, cell, list);
    diagnoses.push_back(Microseconds(start, Clock::now()));
    impossible += diagnosis.Failure;
    withDrawbacks += !diagnosis.Failure && diagnosis.Warning;
    displaced += static_cast<int>(diagnosis.Displaced.size());

    // The refused transaction from the same state.
    PutBack(removed, head, NotPlaced);
    refusing.QueueButton(ChangeViewDoNotPlace);
    const Clock::time_point transactionStart = Clock::now();
    BeginManualChange();
    const Clock::time_point byHandStart = Clock::now();
    const int answer = PlaceSessionByHand(head, cell);
    const Clock::time_point end = Clock::now();
    transactions.push_back(Microseconds(transactionStart, end));
    byHand.push_back(Microseconds(byHandStart, end));
    if (answer == 0) RemoveRing(head);  // nothing to confirm: it was placed
    refusing.Clear();
    PutBack(kept, head, anchor);
  }

  const Figures diagnosis = Summarise(diagnoses);
  const Figures transaction = Summarise(transactions);
  const Figures placement = Summarise(byHand);
  std::printf("%d random placements by hand: %d impossible, %d with drawbacks, %d rings to displace in all\n",
              kPlacements, impossible, withDrawbacks, displaced);
  std::printf("one diagnosis: median %.1f us, 90th percentile %.1f us\n", diagnosis.median, diagnosis.p90);
  std::printf("refused transaction (cost, diagnosis, window, everything put back): median %.1f us, "
              "90th percentile %.1f us\n",
              transaction.median, transaction.p90);
  std::printf("of it, the placement by hand (diagnosis, window, put back): median %.1f us, 90th percentile %.1f us\n",
              placement.median, placement.p90);
  // The refused exchanges of two hours on every day. An exchange with
  // nothing to show is made at once: the timetable is then put back.
  const std::vector<SessionRecord> sessions(model.Sessions.begin(), model.Sessions.begin() + model.LastSessionIndex + 1);
  const std::vector<int32_t> groups = model.GroupOccupancy;
  const std::vector<int32_t> teachers = model.TeacherOccupancy;
  const std::vector<int32_t> rooms = model.RoomOccupancy;
  std::vector<double> swaps;
  int made = 0;
  for (int round = 0; round < 3; ++round) {
    for (int hour1 = 0; hour1 < model.Parameters.HoursPerDay; ++hour1) {
      for (int hour2 = hour1 + 1; hour2 < model.Parameters.HoursPerDay; ++hour2) {
        refusing.Clear();
        refusing.QueueButton(ChangeViewDoNotPlace);
        SwapOutcome outcome;
        const double ms = Milliseconds([&] { outcome = Intercambia(SlotSwapRequest{-1, hour1, -1, hour2}); });
        if (!outcome.Changed) {
          swaps.push_back(ms);
          continue;
        }
        ++made;
        std::copy(sessions.begin(), sessions.end(), model.Sessions.begin());
        model.GroupOccupancy = groups;
        model.TeacherOccupancy = teachers;
        model.RoomOccupancy = rooms;
      }
    }
  }
  refusing.Clear();
  if (!swaps.empty()) {
    const Figures swap = Summarise(swaps);
    std::printf("refused exchange of two hours on every day (%zu exchanges, %d made at once and put back): "
                "median %.1f ms, 90th percentile %.1f ms\n",
                swaps.size(), made, swap.median, swap.p90);
  }

  // Every teacher's timetable as clipboard text, in table form, with the
  // default layout of the school's week.
  DefaultCellConfig(AllTeachersLayout, WholeLayout);
  SmallCellModel(AllTeachersLayout);
  ClipboardSource source;
  source.Kind = EntityTable::Teachers;
  source.CurrentEntity = 0;
  source.Layout = &CellLayouts[AllTeachersLayout].Layout;
  source.Order = EntityRowsInModelOrder(EntityTable::Teachers);
  std::vector<double> copies;
  std::size_t bytes = 0;
  for (int n = 0; n < 20; ++n) {
    copies.push_back(Milliseconds([&] { bytes = CopiarTablaHorariosPortapapeles(source, ClipboardSelection{}).size(); }));
  }
  const Figures copy = Summarise(copies);
  std::printf("every teacher's timetable (%zu teachers) as clipboard text in table form: %zu bytes, median %.2f ms, "
              "90th percentile %.2f ms\n",
              source.Order.size(), bytes, copy.median, copy.p90);

  const TimetableValidation after = ValidateTimetable();
  std::printf("timetable afterwards: %d sessions unplaced, %s\n", CountUnplacedSessions(),
              after.Valid == before.Valid ? "as sound as before" : "NOT as before");
  SetChangeView(nullptr);
  platform::SetUserInterface(nullptr);
  return after.Valid == before.Valid ? 0 : 1;
}
