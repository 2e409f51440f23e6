// The texts of the cell elements: what each CellElementCode writes on the
// line of a timetable cell that shows one session, read from the session's
// subject name, its effective teacher, group and room, its subject line and
// the print texts of the settings. The solution grid and both timetable
// prints draw their cells from these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

// Where a cell line stands: the timetable of which entity, which cell.
struct CellLineContext {
  EntityTable Table = EntityTable::Teachers;
  int32_t Entity = -1;
  int Day = 0;
  int Row = 0;  // half-hour row of the day
  // A teacher's layout that names every group of a ring on one line.
  bool AccumulateGroups = false;
  // The "Pref" code of the cell (EntityCellCodes).
  char PrefCode = '.';
};

// The text of the element `code` (compared without regard to case) for the
// session on a line of the cell; empty for an unknown code, a session
// outside the table or an element whose record is missing. "Pref", "Hora",
// "Dura" and "HorD" belong on a cell's first line only; the caller decides.
std::string CellElementText(std::string_view code, int session, const CellLineContext& where);

// Whether the record the element reads for the session is there: its
// subject name ("As4", "As8", "As40"), its teacher ("Pr4", "Pr40", "Dep"),
// its group ("Gr", "Tur", "Niv", "Cur", "Gru", "DG") or its room ("Au4",
// "Au40"); "Edif" needs the line's building or the room. True for the
// elements that read none of them, false for a session outside the table.
// An element whose record is missing writes nothing, not even its blanks.
bool CellElementRecordPresent(std::string_view code, int session);

// Whether the element of the tag (CellElementTag) is written on a cell's
// first line only: "Pref", "Hora", "Dura" and "HorD".
bool FirstLineOnly(int tag);

// The cell codes of an entity's week as its cells show them: the entity's
// PreferenceCode expanded with its special items over a grid of ".", and
// every "." then filled from its availability grid. All "." for an entity
// outside its table.
std::array<char, GridCells> EntityCellCodes(EntityTable table, int32_t entity);

// The minutes of the session that starts at the cell's row: the durations
// of the consecutive rows (one row in half-hour mode, else two) that the
// same ring holds in the entity's timetable from that row on, within the
// day and the 40 rows of the print texts.
int SessionMinutes(int session, const CellLineContext& where);
