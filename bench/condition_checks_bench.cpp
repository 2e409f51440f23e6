// The checks the generator's feasibility test makes at every candidate cell:
// a school of 40 groups, 60 teachers and 30 rooms over a week of 5 days of 8
// hours with cuts after the third and the sixth hour, 1200 sessions in rings
// of one to three members, half of the rings placed at random, and a fixed
// sequence of random (session, cell) pairs. Prints the time per call of each
// condition check and of the placement blockers.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "engine/cell_codes.h"
#include "engine/condition_checks.h"
#include "engine/placement_checks.h"
#include "engine/run_state.h"
#include "engine/session_building.h"
#include "engine/session_rings.h"
#include "engine/timetable_model.h"

namespace {

void AddEntities(EntityTable table, int count) {
  TimetableModel& model = Model();
  for (int i = 0; i < count; ++i) {
    EntityRecord& entity = model.Table(table)[i];
    entity.ID = i;
    std::snprintf(entity.ABREV, sizeof entity.ABREV, "E%d", i);
    std::memset(entity.CUAD, '.', GridCells);
    entity.MAXHDIA = 6;
    entity.MINHDIA = 2;
  }
  model.Count(table) = count;
}

template <typename Check>
void Time(const char* name, const std::vector<std::pair<int, int>>& calls, Check check) {
  long accepted = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (const auto& [session, cell] : calls) accepted += check(session, cell) > 0 ? 1 : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%-26s %8.0f ns per call (%ld of %zu accepted)\n", name, seconds * 1e9 / calls.size(), accepted,
              calls.size());
}

}  // namespace

int main() {
  TimetableModel& model = Model();
  if (!model.AllocateModel()) return 1;
  model.Parameters.DaysPerWeek = 5;
  model.Parameters.HoursPerDay = 8;
  model.Parameters.Cuts[0] = 3;
  model.Parameters.Cuts[1] = 6;
  model.UpdateDayBands();
  AddEntities(EntityTable::Groups, 40);
  AddEntities(EntityTable::Teachers, 60);
  AddEntities(EntityTable::Rooms, 30);
  for (int r = 0; r < 5; ++r) std::memset(model.Rooms[r].CUAD, '2', GridCells);
  for (int t = 0; t < 60; t += 3) std::memset(model.Teachers[t].CUAD + 16 * (t % 5), 'x', 4);
  for (int g = 0; g < 40; g += 4) std::memset(model.Groups[g].CUAD + 16 * (g % 5) + 12, 'p', 4);
  for (int n = 0; n < 10; ++n) {
    SubjectNameRecord& name = model.SubjectNames[n];
    name.ID = n;
    name.POND = static_cast<uint8_t>(1 + n % 5);
  }
  model.SubjectNameCount = 10;
  for (int l = 0; l < 400; ++l) {
    SubjectLineRecord& line = model.SubjectLines[l];
    line.ID = l;
    line.TeacherIndex = l % 60;
    line.NCON = line.NCONFLEX = NoEntry;
    std::memcpy(line.NHORAS, "4", 2);
    std::memset(line.CUAD, '.', GridCells);
  }
  model.SubjectLineCount = 400;

  std::mt19937 random(11);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<int> heads;
  int index = 0;
  while (index < 1200) {
    const int members = 1 + below(3);
    const bool block = below(2) == 0;
    heads.push_back(index);
    for (int m = 0; m < members; ++m) {
      SessionRecord& s = model.Sessions[index + m];
      s.Line = index / 3;
      s.SubjectName = s.Line % 10;
      s.Group = below(40);
      s.Teacher = below(60);
      s.Room = below(30);
      s.ChosenTeacher = s.ChosenRoom = s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
      s.NextInRing = m == 0 ? index + members - 1 : index + m - 1;
      s.PlacedCell = NotPlaced;
      s.Length = 2;
      s.Type = ' ';
      s.BlockPosition = static_cast<int16_t>(block ? m : 0);
      s.BlockCount = static_cast<int16_t>(block ? members : 1);
      s.ConnectionOffset = static_cast<int16_t>(block ? 0 : m);
      s.LayoutRow = s.LayoutColumn = NoByte;
    }
    index += members;
  }
  model.LastSessionIndex = index - 1;
  for (int head : heads) {
    if (below(2) == 0) PlaceRing(head, below(WeekCellCount() / 2) * 2);
  }

  TeacherClassHours.assign(60, 0);
  GroupWeightLevels.assign(40, 0);
  for (int t = 0; t < 60; ++t) TeacherClassHours[t] = 40;
  for (int g = 0; g < 40; ++g) GroupWeightLevels[g] = static_cast<uint8_t>(3 + g % 3);
  GenerationParameters& parameters = CurrentRun().Parameters;
  parameters.ContiguityStart = 2;
  parameters.HeavySubjectPlacement = 'A';
  ResetTeacherMinimumCaches();

  constexpr int kCalls = 200000;
  std::vector<std::pair<int, int>> calls;
  for (int i = 0; i < kCalls; ++i) calls.emplace_back(below(index), below(WeekCellCount() / 2) * 2);
  const std::vector<SessionRecord>& sessions = model.Sessions;

  Time("CheckPreferences", calls, [&](int s, int c) { return CheckPreferences(sessions[s], c, 1); });
  Time("CheckContiguity", calls, [&](int s, int c) { return CheckContiguity(sessions[s], c, 1); });
  Time("CheckTeacherMinimum", calls, [&](int s, int c) { return CheckTeacherMinimum(-1, &sessions[s], c, 1); });
  Time("CheckWeighting", calls, [&](int s, int c) { return CheckWeighting(sessions[s], c, 1); });
  DisplacementList list;
  Time("CollectPlacementBlockers", calls, [&](int s, int c) {
    ClearDisplacementList(list);
    return CollectPlacementBlockers(s, c, list) < 256 ? 1 : 0;
  });
  return 0;
}
