#include "solution/rules/permutation_marks.h"

#include <algorithm>
#include <functional>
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

namespace {

// The cells a ring covers from its anchor: up to the end of its last unit.
int RingSpan(int32_t session) {
  int span = 0;
  WalkRing(session, [&](int member) {
    const SessionRecord& s = Model().Sessions[member];
    if (IsRealSession(s)) span = std::max(span, (s.ConnectionOffset + s.BlockPosition) * TimeUnitCells() + s.Length);
    return true;
  });
  return std::max(span, 1);
}

// Where each marked ring goes: into the cells the next one covers. A ring
// as long as the next one, or longer, starts where it starts; a shorter one
// may stand anywhere inside them, and is placed where it meets none of the
// other rings moved, so that rings of different lengths change places (a
// single hour and the two-hour block after it: the block first, then the
// hour). When no arrangement keeps the moved rings apart, each starts where
// the next one starts.
std::vector<int> RotationAnchors(const std::vector<int32_t>& sessions, const std::vector<int>& cells) {
  const std::size_t count = sessions.size();
  const int unit = TimeUnitCells();
  std::vector<int> spans(count);
  for (std::size_t k = 0; k < count; ++k) spans[k] = RingSpan(sessions[k]);
  std::vector<std::vector<int>> candidates(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t next = (k + 1) % count;
    const int start = cells[next];
    candidates[k].push_back(start);
    for (int shift = unit; spans[k] + shift <= spans[next]; shift += unit) candidates[k].push_back(start + shift);
  }
  std::vector<int> chosen(count);
  int steps = 0;
  // Depth first, the earliest cells first; a bounded search, as nine marks
  // with long blocks could offer many arrangements.
  const std::function<bool(std::size_t)> arrange = [&](std::size_t k) {
    if (k == count) return true;
    for (const int anchor : candidates[k]) {
      if (++steps > 20000) return false;
      bool apart = true;
      for (std::size_t j = 0; j < k && apart; ++j) {
        apart = anchor + spans[k] <= chosen[j] || chosen[j] + spans[j] <= anchor;
      }
      if (!apart) continue;
      chosen[k] = anchor;
      if (arrange(k + 1)) return true;
    }
    return false;
  };
  if (arrange(0)) return chosen;
  for (std::size_t k = 0; k < count; ++k) chosen[k] = candidates[k].front();
  return chosen;
}

}  // namespace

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

  // The marks are packed: each ring goes where the next one stands, the
  // last where the first does.
  std::vector<int32_t> sessions;
  std::vector<int> cells;
  for (int k = 1; k <= last; ++k) {
    const int32_t session = PermutationMarks[k].Session;
    if (session < 0 || session > LastReadableSession()) continue;
    sessions.push_back(session);
    cells.push_back(PermutationMarks[k].Cell);
  }
  const std::vector<int> anchors = RotationAnchors(sessions, cells);
  std::vector<RingMove> moves;
  for (std::size_t k = 0; k < sessions.size(); ++k) {
    const SessionRecord& s = model.Sessions[sessions[k]];
    moves.push_back(RingMove{sessions[k], s.PlacedCell == NotPlaced ? NotPlaced : RingCell(s), anchors[k]});
  }
  BeginManualChange();
  const SwapOutcome outcome = OutcomeOfAnswer(PlaceRingsByHand(moves, {}));
  if (outcome.Changed) ClearPermutationMarks();
  return outcome;
}
