/*
 * Plans each cell part of a timetable from the global model: FillCellSessionLists gathers, for one
 * entity and day, the sessions occupying each half-hour cell, and PlanCellPart uses those lists to
 * choose the background, detect a continuation of the unit before, and take its lines through
 * CellLineSessions, which filters ring members with SessionLineVerdict. The lists must be filled
 * for the same table, entity and day as the request before planning.
 */
#include "storage/timetable_cell_plan.h"

#include <algorithm>
#include <limits>

#include "engine/model/cell_codes.h"
#include "engine/model/ring_matching.h"
#include "engine/model/session_rings.h"

namespace {

// Rooms, and any value the switch does not name, end in EffectiveRoom.
int32_t EffectiveEntity(const SessionRecord& s, EntityTable table) {
  switch (table) {
    case EntityTable::Teachers: return EffectiveTeacher(s);
    case EntityTable::Groups: return EffectiveGroup(s);
    case EntityTable::Rooms: break;
  }
  return EffectiveRoom(s);
}

// Walks the whole ring keeping the smallest index, so every member of a ring yields the same
// value: for a ring 7, 3, 9 it is 3.
int LowestMember(int session) {
  int lowest = session;
  WalkRing(session, [&](int index) {
    lowest = std::min(lowest, index);
    return true;
  });
  return lowest;
}

// The session readable at that index; none otherwise.
const SessionRecord* Readable(int32_t session) {
  return session >= 0 && session <= LastReadableSession() ? &Model().Sessions[session] : nullptr;
}

}  // namespace

void FillCellSessionLists(EntityTable table, int entity, int day, CellSessionLists& lists) {
  // Cleared first, so that an early return leaves every entry empty.
  for (auto& list : lists) list.fill(-1);
  const int32_t* grid = GridOf(table, entity);
  if (!grid || day < 0) return;
  // The count is capped to the lists' 40 entries, while dayStart uses the grid's own width: day 2
  // of 12 cells per day starts at cell 24.
  const int cellsPerDay = std::min(CellsPerDay(), CellsPerDayLimit);
  const int dayStart = day * CellsPerDay();
  const int layers = table == EntityTable::Rooms ? RoomLayerCount : 1;
  for (int c = 0; c < cellsPerDay; ++c) {
    int list = 0;
    for (int layer = 0; layer < layers; ++layer) {
      // Empty layers are skipped, so occupants of layers 0 and 3 land in lists 0 and 1.
      const int session = Occupant(grid + layer * GridCells, dayStart + c);
      if (session >= 0) lists[list++][c] = session;
    }
  }
}

int SessionLineVerdict(EntityTable table, bool accumulateGroups, int line, int32_t session, int32_t entity) {
  if (table == EntityTable::Teachers && accumulateGroups && line > 0) return -2;
  const SessionRecord* s = Readable(session);
  if (!s) return -1;
  return EffectiveEntity(*s, table) == entity ? 1 : -1;
}

CellPartPlan PlanCellPart(const CellPartRequest& request, const CellSessionLists& lists) {
  CellPartPlan plan;
  const int c = request.Slot + request.Half;
  // Out of range: the default plan, Cell -1 and Free.
  if (c < 0 || c >= std::min(CellsPerDay(), CellsPerDayLimit) || request.Day < 0) return plan;
  TimetableModel& model = Model();
  plan.Cell = request.Day * CellsPerDay() + c;
  const int32_t first = lists[0][c];
  plan.Session = first;
  plan.FreeText = model.BuscarTextoLibre(request.Day, c, request.Table, request.Entity);

  if (const SessionRecord* s = Readable(first)) {
    plan.Background = PartBackground::Occupied;
    // Later tests override earlier ones: Marked wins over Fixed, Selected over both.
    if (s->SessionFlags & SessionFixed) plan.Background = PartBackground::Fixed;
    if (s->SessionFlags & SessionMarked) plan.Background = PartBackground::Marked;
    const SessionRecord* selected = Readable(request.SelectedSession);
    if (selected && selected->PlacedCell >= 0 &&
        RingsMatchForEntityNoRoom(first, request.SelectedSession, s->PlacedCell, selected->PlacedCell, request.Table,
                                  request.SelectedEntity)) {
      plan.Background = PartBackground::Selected;
    }

    // A unit that continues the one before it with the same lines shows
    // only its availability: in a one-entity week the hour above, in either
    // kind of view the upper half of its own hour.
    const bool upperMerges = request.Half == 0 && !request.AllEntities && !request.FirstHourShown;
    if (!request.EveryCell && plan.FreeText < 0 && (upperMerges || request.Half == 1)) {
      // The unit before is one cell back in half-hour mode and two in hour mode: c 5 gives 4, c 4
      // gives 2.
      const int before = c - (request.HalfHourMode ? 1 : 2);
      const SessionRecord* previous = before >= 0 ? Readable(lists[0][before]) : nullptr;
      plan.Merged = previous && RingsMatchForEntity(first, lists[0][before], s->PlacedCell, previous->PlacedCell,
                                                    request.Table, request.Entity);
    }
  }
  // A merged part keeps empty Lines and TextLines and an Overflow of 0.
  if (plan.Merged) return plan;

  // Every session that stands in the part, then the free text under them,
  // as far as the part's lines go; what is left over is counted.
  const int lines = std::max(request.Lines, 0);
  // Asked without a limit so the surplus is counted: 5 sessions on 3 lines keep 3 and give
  // Overflow 2.
  CellPartRequest unbounded = request;
  unbounded.Lines = std::numeric_limits<int>::max();
  plan.Lines = CellLineSessions(unbounded, lists);
  if (static_cast<int>(plan.Lines.size()) > lines) {
    plan.Overflow = static_cast<int>(plan.Lines.size()) - lines;
    plan.Lines.resize(static_cast<std::size_t>(lines));
  }
  if (const FreeTextRecord* text = model.GetFreeText(plan.FreeText)) {
    int line = static_cast<int>(plan.Lines.size());
    for (int t = 0; t < 5; ++t) {
      // A blank text line never counts as overflow; it only moves the following lines down when
      // its place is kept.
      if (text->TextLines[t][0] == 0) {
        if (request.BlankTextLinesKeepPlace) ++line;
        continue;
      }
      if (line < lines) {
        plan.TextLines.push_back({line, t});
      } else {
        // A written text line past the last line adds to the overflow.
        ++plan.Overflow;
      }
      ++line;
    }
  }
  return plan;
}

std::string OverflowMark(const CellPartPlan& plan) {
  return plan.Overflow > 0 ? "+" + std::to_string(plan.Overflow) : std::string();
}

std::vector<int32_t> CellLineSessions(const CellPartRequest& request, const CellSessionLists& lists) {
  std::vector<int32_t> taken;
  const int c = request.Slot + request.Half;
  if (c < 0 || c >= std::min(CellsPerDay(), CellsPerDayLimit) || request.Day < 0) return taken;
  const TimetableModel& model = Model();
  const std::vector<SessionRecord>& sessions = model.Sessions;
  const int cell = request.Day * CellsPerDay() + c;
  // Each ring once, walked from its lowest member: the members that stand
  // in this cell take the next lines.
  std::vector<int> ringsSeen;
  const int lines = request.Lines;
  // With no lines nothing is taken.
  bool full = lines <= 0;
  for (int list = 0; list < CellSessionListCount && !full; ++list) {
    const int32_t session = lists[list][c];
    // Lists are compacted, so the first empty one ends the search.
    if (session < 0) break;
    const int lowest = LowestMember(session);
    // A ring whose sessions fill several lists is walked only once.
    if (std::find(ringsSeen.begin(), ringsSeen.end(), lowest) != ringsSeen.end()) continue;
    ringsSeen.push_back(lowest);
    WalkRing(lowest, [&](int member) {
      const SessionRecord& m = sessions[member];
      const bool validLine = IsRealSession(m) && m.Line < model.SubjectLineCount;
      // A member stands in the cell when PlacedCell is at or before it and its Length reaches it:
      // placed at 10 with length 3 it covers 10 to 12.
      if (!validLine || m.PlacedCell < 0 || cell < m.PlacedCell || cell >= m.PlacedCell + m.Length) return true;
      const int verdict = SessionLineVerdict(request.Table, request.AccumulateGroups, static_cast<int>(taken.size()),
                                             member, request.Entity);
      if (verdict == 1) taken.push_back(member);
      // Being full stops both the walk and the loop over lists.
      full = verdict == -2 || static_cast<int>(taken.size()) >= lines;
      return !full;
    });
  }
  return taken;
}
