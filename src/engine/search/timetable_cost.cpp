/*
 * Measures the current timetable's faults into seven criteria and a weighted TotalValue, and keeps
 * the move combinations that advanced generation records. ComputeTimetableCost walks the teachers,
 * groups and rooms, then each placed session against its own line's grid, then the optional
 * teacher-minimum, weighting and alternation checks, taking its parameters and weights from
 * CurrentRun(). RecordCombination flattens a search tree into the working slot with LogNodeMoves,
 * drops it when it overflows or repeats a recorded combination, and otherwise copies it into the
 * next free slot and costs it. The sort callbacks then rank the slots by TotalValue.
 */
#include "engine/search/timetable_cost.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/entity_counts.h"
#include "engine/search/condition_checks.h"
#include "engine/search/placement_checks.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"

namespace {

// Equal only when both hold the same number of moves and every move matches position by position,
// so the same moves in another order count as different.
bool SameMoves(const CombinationRecord& a, const CombinationRecord& b) {
  if (a.MoveCount != b.MoveCount) return false;
  for (int k = 0; k < a.MoveCount; ++k) {
    const MoveEntry& x = a.Moves[k];
    const MoveEntry& y = b.Moves[k];
    if (x.Session != y.Session || x.NewCell != y.NewCell || x.OldCell != y.OldCell) return false;
  }
  return true;
}

}  // namespace

void ComputeTimetableCost(CombinationRecord& record) {
  TimetableModel& model = Model();
  const RunWorkingState& run = CurrentRun();
  std::array<int, 7> criteria{};
  int teacherGaps = 0;

  for (EntityTable table : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    // Keeps a stored count below 0 or above the table's capacity from walking outside the table.
    const int count = std::clamp<int>(model.Count(table), 0, TimetableModel::Capacity(table));
    for (int index = 0; index < count; ++index) {
      const EntityRecord& entity = model.Table(table)[index];
      if (entity.ID == NoEntry) continue;
      int gaps = 0;
      int prohibited = 0;
      int unwanted = 0;
      CountEntityGaps(table, index, gaps, prohibited, unwanted);
      // The counts come in cells and are halved per entity, rounding down: 3 gap cells add 1 hour,
      // 1 cell adds nothing.
      criteria[0] += gaps / 2;
      criteria[2] += prohibited / 2;
      criteria[1] += unwanted / 2;
      if (table == EntityTable::Teachers) {
        teacherGaps += gaps / 2;
        // Preference items and TeacherGaps are counted for teachers only; groups and rooms add to
        // criteria 0 to 2 alone.
        criteria[3] += PreferenceShortfall(model.Occupancy(table, index), entity.PREF);
      }
    }
  }

  // Each placed session on its own line's grid (sessions of one line
  // usually stand together, so the last line's grid is kept).
  std::array<char, GridCells> lineMask;
  int32_t maskLine = -1;
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s) || s.PlacedCell == NotPlaced) continue;
    const SubjectLineRecord* line = model.GetSubjectLine(s.Line);
    if (!line) continue;
    // The grid is rebuilt only when the line changes, so a run of sessions of one line reuses the
    // copy of its CUAD with its PREF merged in.
    if (maskLine != s.Line) {
      std::copy(std::begin(line->CUAD), std::end(line->CUAD), lineMask.begin());
      MergePreferenceCode(lineMask, line->PREF, 0);
      maskLine = s.Line;
    }
    int prohibited = 0;
    int unwanted = 0;
    // Clamping the start to 0 and the end to GridCells keeps a session that runs past the grid to
    // the cells inside it.
    const int end = std::min(s.PlacedCell + int{s.Length}, GridCells);
    for (int c = std::max(s.PlacedCell, 0); c < end; ++c) {
      // Codes are compared by character order: 'x' is above both 'w' and 'o', so a prohibited cell
      // also counts as unwanted, while 'p' counts only as unwanted.
      prohibited += lineMask[c] > 'w' ? 1 : 0;
      unwanted += lineMask[c] > 'o' ? 1 : 0;
    }
    criteria[2] += prohibited / 2;
    criteria[1] += unwanted / 2;
  }

  const GenerationParameters& parameters = run.Parameters;
  const GenerationWeights& weights = run.Weights;
  if (parameters.TeacherMinimumOn) {
    const int count = std::clamp<int>(model.TeacherCount, 0, TeacherCapacity);
    for (int t = 0; t < count; ++t) {
      if (model.Teachers[t].ID == NoEntry) continue;
      // Each teacher failing the minimum adds one to criterion 4, which the total weighs at 1000.
      if (!CheckTeacherMinimum(t, nullptr, -1, parameters.TeacherMinimumOn)) ++criteria[4];
    }
  }
  // The session checks take the cell its ring was placed from.
  if (weights.PONDER != 0 || weights.ALTER != 0) {
    // With both weights 0 the loop is skipped and criteria 5 and 6 stay 0.
    for (int i = 0; i <= last; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (!IsRealSession(s) || s.PlacedCell == NotPlaced) continue;
      const int cell = RingCell(s);
      if (weights.PONDER != 0 && !CheckWeighting(s, cell, parameters.WeightingFloor)) ++criteria[5];
      // A session the alternation rule does not reach has no shortfall.
      if (weights.ALTER != 0) criteria[6] += std::max(0, 2 - AlternationLevel(s, cell, 2));
    }
  }

  for (int k = 0; k < 7; ++k) record.Criteria[k] = static_cast<float>(criteria[k]);
  record.TeacherGaps = static_cast<float>(teacherGaps);
  // With the default weights (50, 20, 10, 5, 50) and 2 gap hours, 3 unwanted hours of which 1
  // prohibited, and 1 weighting failure: 100 + 20 + 30 + 5 = 155.
  record.TotalValue = static_cast<float>(weights.HUECOS) * record.Criteria[0] + 100.0f * record.Criteria[3] +
                      1000.0f * record.Criteria[4] + static_cast<float>(weights.PROHIB) * record.Criteria[2] +
                      static_cast<float>(weights.PREFER) * record.Criteria[1] +
                      static_cast<float>(weights.PONDER) * record.Criteria[5] +
                      static_cast<float>(weights.ALTER) * record.Criteria[6];
}

void ComputeTimetableCost() {
  // MoveCount is zeroed so the statistics slot never shows moves.
  CombinationRecord& statistics = Model().Combinations[CostStatisticsSlot];
  statistics.MoveCount = 0;
  ComputeTimetableCost(statistics);
}

int LogNodeMoves(const SearchNode* node) {
  // A missing child adds nothing and succeeds, which ends the recursion at the leaves; entries
  // with a negative Ring are skipped.
  if (!node) return 1;
  CombinationRecord& work = Model().Combinations[WorkingCombination];
  for (const SearchEntry& entry : node->Entries) {
    if (entry.Ring < 0) continue;
    // Returns 0 before writing, and each caller passes the 0 up, so the whole walk stops at the
    // first move that does not fit.
    if (work.MoveCount >= MovesPerCombination) return 0;
    work.Moves[work.MoveCount++] = MoveEntry{entry.Ring, entry.NewCell, entry.OldCell};
    if (!LogNodeMoves(entry.Child)) return 0;
  }
  return 1;
}

void RecordCombination(const SearchNode* node) {
  TimetableModel& model = Model();
  // The count is taken before ClearCombinations(1) and written back after it, so that call leaves
  // the number of recorded slots as it was.
  const int recorded = model.CombinationCount;
  if (recorded < 0 || recorded >= CombinationCapacity) return;
  ClearCombinations(1);
  model.CombinationCount = recorded;
  // A tree with more moves than a combination holds cannot be applied
  // whole, so it is not offered.
  if (!LogNodeMoves(node)) return;
  const CombinationRecord& work = model.Combinations[WorkingCombination];
  for (int i = 0; i < recorded; ++i) {
    // Linear check against every recorded slot.
    if (SameMoves(model.Combinations[i], work)) return;
  }
  CombinationRecord& slot = model.Combinations[recorded];
  slot = work;
  // The cost is that of the timetable at this moment, as the search left it, not one computed from
  // the moves.
  ComputeTimetableCost(slot);
  model.CombinationCount = recorded + 1;
  CurrentRunHost().CombinationsFound(model.CombinationCount);
}

int CompareCombinationValues(int i, int j) {
  const std::vector<CombinationRecord>& combinations = Model().Combinations;
  // The difference is j minus i: totals i = 155 and j = 200 give 45 and so -1; exact float
  // equality gives 0.
  const float difference = combinations[j].TotalValue - combinations[i].TotalValue;
  if (difference == 0) return 0;
  return difference > 0 ? -1 : 1;
}

void SwapCombinations(int i, int j) {
  std::vector<CombinationRecord>& combinations = Model().Combinations;
  // Swaps whole records, moves and criteria together.
  std::swap(combinations[i], combinations[j]);
}
