// Placing and removing rings, the generator's innermost operations: a school
// of 40 groups, 60 teachers and 30 rooms over a week of 5 days of 8 hours,
// 1200 sessions in rings of one to three members, and a fixed sequence of
// random placements and removals. Prints the time per operation.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/session_rings.h"
#include "engine/timetable_model.h"

namespace {

void AddEntities(EntityTable table, int count) {
  TimetableModel& model = Model();
  for (int i = 0; i < count; ++i) {
    EntityRecord& entity = model.Table(table)[i];
    entity.ID = i;
    std::snprintf(entity.ABREV, sizeof entity.ABREV, "E%d", i);
  }
  model.Count(table) = count;
}

}  // namespace

int main() {
  TimetableModel& model = Model();
  if (!model.AllocateModel()) return 1;
  model.Parameters.DaysPerWeek = 5;
  model.Parameters.HoursPerDay = 8;
  model.UpdateDayBands();
  AddEntities(EntityTable::Groups, 40);
  AddEntities(EntityTable::Teachers, 60);
  AddEntities(EntityTable::Rooms, 30);
  for (int r = 0; r < 30; ++r) std::memset(model.Rooms[r].CUAD, r < 5 ? '2' : '.', GridCells);

  std::mt19937 random(7);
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
      s.SubjectName = s.Line;
      s.Group = below(40);
      s.Teacher = below(60);
      s.Room = below(30);
      s.ChosenTeacher = s.ChosenRoom = s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
      s.NextInRing = m == 0 ? index + members - 1 : index + m - 1;
      s.PlacedCell = NotPlaced;
      s.Length = 2;
      s.BlockPosition = static_cast<int16_t>(block ? m : 0);
      s.BlockCount = static_cast<int16_t>(block ? members : 1);
    }
    index += members;
  }
  model.LastSessionIndex = index - 1;

  constexpr int kOperations = 1000000;
  int placed = 0;
  long places = 0;
  long removals = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int op = 0; op < kOperations; ++op) {
    const int head = heads[below(static_cast<int>(heads.size()))];
    if (model.Sessions[head].PlacedCell == NotPlaced) {
      PlaceRing(head, below(80));
      ++places;
      if (model.Sessions[head].PlacedCell != NotPlaced) ++placed;
    } else {
      RemoveRing(head);
      ++removals;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("ring placement: %d operations (%ld placements, %d accepted; %ld removals) in %.3f s\n", kOperations,
              places, placed, removals, seconds);
  std::printf("ring placement: %.0f ns per operation\n", seconds * 1e9 / kOperations);
  return 0;
}
