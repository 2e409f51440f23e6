#include "solution/rules/permutation_marks.h"

#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/search/placement_diagnosis.h"
#include "solution/rules/manual_editing.h"
#include "solution/rules/session_texts.h"

std::array<PermutationMark, PermutationMarkCount> PermutationMarks{};

void ClearPermutationMarks() { PermutationMarks.fill(PermutationMark{}); }

int PermutationMarkOf(int session) {
  if (session < 0) return 0;
  for (int mark = 1; mark < PermutationMarkCount; ++mark) {
    const int32_t marked = PermutationMarks[mark].Session;
    if (marked >= 0 && (marked == session || IsInRing(marked, session))) return mark;
  }
  return 0;
}

PermutationMark PermutationCandidate(EntityTable table, int32_t entity, int day, int slot) {
  const int perDay = CellsPerDay();
  if (day < 0 || slot < 0 || slot >= perDay || day * perDay + slot >= WeekCellCount()) return {};
  const int32_t occupant = SessionAtCell(table, entity, day, slot);
  if (occupant >= 0) return {occupant, RingCell(Model().Sessions[occupant])};
  const SessionTextSet& sought = SessionTexts;
  if (sought.Subject.empty() && sought.Group.empty() && sought.Teacher.empty() && sought.Room.empty()) return {};
  const int found = BuscarSesion(0);
  if (found < 0) return {};
  return {found, day * perDay + BlockStartSlot(found, slot)};
}

void MarcarPermutacion(const PermutationMark& candidate) {
  if (candidate.Session < 0) return;
  const int marked = PermutationMarkOf(candidate.Session);
  if (marked > 0) {
    for (int k = marked; k < PermutationMarkCount - 1; ++k) PermutationMarks[k] = PermutationMarks[k + 1];
    PermutationMarks[PermutationMarkCount - 1] = PermutationMark{};
    return;
  }
  for (int k = 1; k < PermutationMarkCount; ++k) {
    if (PermutationMarks[k].Session < 0) {
      PermutationMarks[k] = candidate;
      return;
    }
  }
}

SwapOutcome Permutar() {
  TimetableModel& model = Model();
  model.DataModified = true;
  int count = 0;
  int last = 0;
  for (int k = 0; k < PermutationMarkCount; ++k) {
    if (PermutationMarks[k].Session < 0) continue;
    ++count;
    if (k > 0) last = k;
  }
  if (count < 2) return {};

  std::vector<RingMove> moves;
  for (int k = 1; k <= last; ++k) {
    const int32_t session = PermutationMarks[k].Session;
    if (session < 0 || session > LastReadableSession()) continue;
    const int target = PermutationMarks[k < last ? k + 1 : 1].Cell;
    const SessionRecord& s = model.Sessions[session];
    moves.push_back(RingMove{session, s.PlacedCell == NotPlaced ? NotPlaced : RingCell(s), target});
  }
  BeginManualChange();
  const SwapOutcome outcome = OutcomeOfAnswer(PlaceRingsByHand(moves, {}, RingMoveOrder::PlaceAsExplained));
  if (outcome.Changed) ClearPermutationMarks();
  return outcome;
}
