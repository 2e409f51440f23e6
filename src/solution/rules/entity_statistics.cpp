/*
 * Computes an entity's placed, presence, gap and unplaced cell counts from its occupancy grid, and
 * counts the sessions reassigned away from it. EstadisticasProfesor scans each day cell by cell.
 * It resets its band state at every band start set by the week's Cuts and adds up the band at each
 * band end. CountReassignedUnits scans every readable real session.
 */
#include "solution/rules/entity_statistics.h"

#include <algorithm>

#include "engine/model/session_rings.h"
#include "engine/preparation/entity_counts.h"

namespace {

// Maps the table to the kind code that CountClassHours takes: groups 1, teachers 2, rooms 3.
int KindNumber(EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return 1;
    case EntityTable::Teachers: return 2;
    case EntityTable::Rooms: break;
  }
  return 3;
}

// Negatives and values at or above ToBeChosen do not count as a set reassignment.
bool IsSet(int32_t reassignment) { return reassignment >= 0 && reassignment < ToBeChosen; }

}  // namespace

void EstadisticasProfesor(EntityTable table, int index, int& presence, int& gaps, int& unplaced, int& placed) {
  TimetableModel& model = Model();
  const EntityRecord* record = model.GetEntity(table, index);
  const int32_t* occupancy = model.Occupancy(table, index);
  if (!record || record->ID == NoEntry || !occupancy) return;
  presence = gaps = unplaced = placed = 0;

  const GeneralParameters& week = model.Parameters;
  const int days = std::clamp(week.DaysPerWeek, 0, 7);
  const int cellsPerDay = std::clamp(week.HoursPerDay, 0, 20) * 2;
  // A cut k starts a band at cell 2k and ends the previous band at cell 2k - 1. For example, with
  // 12 cells a day and a cut at 3, the bands are cells 0-5 and 6-11.
  const auto startsBand = [&](int c) {
    return c == 0 || std::any_of(std::begin(week.Cuts), std::end(week.Cuts), [c](int32_t k) { return c == 2 * k; });
  };
  const auto endsBand = [&](int c) {
    return c == cellsPerDay - 1 ||
           std::any_of(std::begin(week.Cuts), std::end(week.Cuts), [c](int32_t k) { return c == 2 * k - 1; });
  };
  const int layers = table == EntityTable::Rooms ? RoomLayerCount : 1;
  for (int layer = 0; layer < layers; ++layer) {
    for (int day = 0; day < days; ++day) {
      const int32_t* cells = occupancy + layer * GridCells + day * cellsPerDay;
      int dayCount = 0;
      // first starts above any cell and last starts at -1, so last != -1 means the band has an
      // occupied cell.
      int first = cellsPerDay + 1;
      int last = -1;
      int bandCount = 0;
      for (int c = 0; c < cellsPerDay; ++c) {
        if (startsBand(c)) {
          first = cellsPerDay + 1;
          last = -1;
          bandCount = 0;
        }
        if (cells[c] >= 0) {
          ++dayCount;
          ++bandCount;
          first = std::min(first, c);
          last = std::max(last, c);
        }
        // For example, a band with cells 1, 2 and 4 occupied adds presence 4 - 1 + 1 = 4 and gaps
        // 4 - 3 = 1.
        if (endsBand(c) && last != -1) {
          presence += last - first + 1;
          gaps += last - first + 1 - bandCount;
        }
      }
      placed += dayCount;
    }
  }
  // Clamped at 0 when more cells are placed than the class hours counted.
  unplaced = std::max(CountClassHours(KindNumber(table), index) - placed, 0);
}

int CountReassignedUnits(EntityTable table, int index) {
  const TimetableModel& model = Model();
  int count = 0;
  for (int i = 0; i <= LastReadableSession(); ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s)) continue;
    switch (table) {
      case EntityTable::Teachers:
        // A teacher or room matches as the session's own or as its chosen one. Each boolean adds 0
        // or 1.
        count += (s.Teacher == index || s.ChosenTeacher == index) && IsSet(s.TeacherOverride);
        break;
      case EntityTable::Groups: count += s.Group == index && IsSet(s.GroupOverride); break;
      case EntityTable::Rooms: count += (s.Room == index || s.ChosenRoom == index) && IsSet(s.RoomOverride); break;
    }
  }
  return count;
}
