// What one cell of a timetable shows, decided from the model without
// drawing: which sessions stand in the cell (a room cell up to ten at once,
// one per layer), the state colour of the cell, whether it only continues
// the session of the unit before it, which sessions take its lines and its
// free text. The solution grid paints what this decides and the printed
// timetables print it, so that screen and paper show the same cell.
//
// A cell of an hour row is one part; in half-hour mode it has two, the
// upper and the lower half hour, each planned on its own (a printed
// timetable in half-hour mode has a row for each).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/timetable_model.h"

// CellSessionLists: for the shown entity and one day, list L entry c is the
// L-th session (in layer order, empty layers left out) that occupies
// half-hour cell c of that day. Teachers and groups fill list 0 only.
inline constexpr int CellSessionListCount = 10;
inline constexpr int CellsPerDayLimit = 40;
using CellSessionLists = std::array<std::array<int32_t, CellsPerDayLimit>, CellSessionListCount>;

void FillCellSessionLists(EntityTable table, int entity, int day, CellSessionLists& lists);

// The state colour of a part.
enum class PartBackground {
  Free,      // no session: white
  Occupied,  // a session: light grey
  Fixed,     // a fixed session
  Marked,    // a marked session: grey, white text
  Selected,  // the same lines as the selected session: black, white text
};

// What a part asks of the model.
struct CellPartRequest {
  EntityTable Table = EntityTable::Teachers;
  int32_t Entity = -1;     // the shown entity (the row's on an all-entities page)
  bool AllEntities = false;
  int Day = 0;
  int Slot = 0;            // half-hour cell of the day of the row's hour (even)
  int Half = 0;            // 0 upper, 1 lower (half-hour mode only)
  int Lines = 1;           // lines of the part
  bool HalfHourMode = false;
  bool FirstHourShown = false;   // the row is the first hour the view shows
  bool EveryCell = false;        // texts in every cell of a multiple session
  bool AccumulateGroups = false; // a teacher's groups of one session on one line
  // A blank line of the free text keeps its place (the prints); on screen
  // it is left out and the next line moves up.
  bool BlankTextLinesKeepPlace = false;
  int32_t SelectedSession = -1;  // the view's current session (the layout's)
  int32_t SelectedEntity = -1;   // the window's current entity
};

// A line of the free text drawn in a part: the part's line it takes and
// the free text's line (0 to 4) written there.
struct FreeTextLine {
  int Line = 0;
  int Text = 0;

  bool operator==(const FreeTextLine&) const = default;
};

struct CellPartPlan {
  int Cell = -1;         // CellIndex of the part
  int32_t Session = -1;  // the part's first session (list 0); -1 none
  PartBackground Background = PartBackground::Free;
  // Continues the session of the unit before it: the grid line above is
  // hidden and only the availability code is drawn.
  bool Merged = false;
  std::vector<int32_t> Lines;  // the sessions drawn, one per line, in order
  int FreeText = -1;           // the free text standing in the cell
  std::vector<FreeTextLine> TextLines;  // its lines under the sessions
  // The sessions and written free-text lines the part's lines could not
  // take; the part says so on its last line (OverflowMark).
  int Overflow = 0;
};

// "+n" for a part that left n entries out; empty when it left none.
std::string OverflowMark(const CellPartPlan& plan);

// One session on a line of the part: 1 drawn; -1 not the shown entity's
// (another member of its ring); -2 nothing more goes into the cell (a
// teacher's line after the first when the groups are accumulated).
int SessionLineVerdict(EntityTable table, bool accumulateGroups, int line, int32_t session, int32_t entity);

// The sessions that take the lines of the part's cell, at most its Lines:
// for each list holding a session at the cell, its ring walked from its
// lowest member; each member of a valid subject line that stands in the
// cell (placed there, or earlier with a length that covers it) and passes
// SessionLineVerdict takes the next line.
std::vector<int32_t> CellLineSessions(const CellPartRequest& request, const CellSessionLists& lists);

// The whole plan of a part: its sessions as CellLineSessions takes them,
// then the lines of its free text, within the part's Lines; a part that
// continues the one before it draws neither.
CellPartPlan PlanCellPart(const CellPartRequest& request, const CellSessionLists& lists);
