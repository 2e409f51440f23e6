#include "solution/rules/permutation_marks.h"

#include "engine/model/session_rings.h"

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
