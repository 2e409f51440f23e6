/*
 * Builds, from the model, a read-only grid of units that a widget paints under a session, and
 * answers questions about each cell. ForSession picks the connection to show, flexible first and
 * then ordinary. It either lays out the session's subject line as one row of units or copies the
 * connection's layout below a summary row. Cell turns a unit into colours, a join flag and
 * letters, and SessionAt turns it into the session a click selects. Both reach units_ through
 * UnitAt, which checks column and row against the grid's size, so a plan for a missing or unreal
 * session gives an empty grid.
 */
#include "solution/rules/connection_grid_plan.h"

#include <algorithm>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

namespace {

// Valid connection numbers run from 0 to ConnectionCapacity - 1. Any value outside that range
// sends ForSession on to its next choice.
bool IsConnectionNumber(int32_t number) { return number >= 0 && number < ConnectionCapacity; }

// Null when the line is not real, has no record, or its record names no subject. Cell and
// SessionAt read null as "no subject".
const SubjectNameRecord* SubjectOfLine(int32_t line) {
  const SubjectLineRecord* record = IsRealLine(line) ? Model().GetSubjectLine(line) : nullptr;
  return record ? Model().GetSubjectName(record->SubjectNameIndex) : nullptr;
}

}  // namespace

// Reads the session's own flexible and ordinary connection numbers and passes them to the full
// overload. An out-of-range or missing session gives a default plan with zero size, which Empty
// reports.
ConnectionGridPlan ConnectionGridPlan::ForSession(int32_t session, ConnectionGridForm form) {
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? Model().GetSession(session) : nullptr;
  if (!s) return {};
  return ForSession(session, form, s->FlexibleConnection, s->Connection);
}

ConnectionGridPlan ConnectionGridPlan::ForSession(int32_t session, ConnectionGridForm form, int16_t flexible,
                                                  int16_t connection) {
  TimetableModel& model = Model();
  ConnectionGridPlan plan;
  plan.form_ = form;
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? &model.Sessions[session] : nullptr;
  if (!s || !IsRealSession(*s)) return plan;
  const int last = LastReadableSession();

  // Flexible wins over ordinary. For example, flexible 3 with connection 7 shows 3. A flexible
  // number out of range with connection 7 shows 7. Both out of range shows NoEntry.
  plan.shown_ = IsConnectionNumber(flexible) ? flexible : IsConnectionNumber(connection) ? connection : NoEntry;
  const ConnectionRecord* record = plan.shown_ != NoEntry ? model.GetConnection(plan.shown_) : nullptr;
  // A connection with no record, or with zero rows or columns, is treated as none, and the line's
  // own units are drawn instead.
  if (!record || record->Rows <= 0 || record->Columns <= 0) {
    // The line's units, in the order of the sessions.
    const SubjectLineRecord* line = model.GetSubjectLine(s->Line);
    plan.shown_ = NoEntry;
    plan.rows_ = 1;
    // The column count is the line's hours in half-hours divided by the cells per time unit. For
    // example, 3 hours is 6 half-hours, which gives 3 columns at 2 cells per unit. A missing line
    // gives 0 columns, and so an empty plan.
    plan.columns_ = line ? HoursTextToHalfHours(FieldText(line->NHORAS)) / TimeUnitCells() : 0;
    plan.units_.resize(static_cast<std::size_t>(plan.columns_));
    int k = 0;
    // Fills the columns in session index order with the sessions of the same line, and stops once
    // every column has one. Any column left over keeps the default Unit, with Line -1 and Session
    // -1.
    for (int i = 0; i <= last && k < plan.columns_; ++i) {
      const SessionRecord& unit = model.Sessions[i];
      if (unit.Line != s->Line) continue;
      plan.units_[k++] = Unit{unit.Line, unit.BlockPosition, unit.BlockCount, i, unit.PlacedCell != NotPlaced};
    }
    return plan;
  }

  // The layout, with what the sessions of the connection hold now.
  plan.connected_ = true;
  const int layoutRows = record->Rows;
  const int layoutColumns = record->Columns;
  // The layout first takes the connection's stored cells, with Session -1 and not placed. The
  // member sessions then overwrite their own positions with their current block and placement.
  std::vector<Unit> layout(static_cast<std::size_t>(layoutRows * layoutColumns));
  for (int r = 0; r < layoutRows; ++r) {
    for (int c = 0; c < layoutColumns; ++c) {
      if (const ConnectionCell* cell = model.GetConnectionCell(plan.shown_, r, c)) {
        layout[r * layoutColumns + c] = Unit{cell->Line, cell->BlockPosition, cell->BlockCount, -1, false};
      }
    }
  }
  // Members are matched through the same kind of connection that was chosen, so a session's
  // ordinary connection does not pull it into a flexible layout.
  const bool flexibleShown = plan.shown_ == flexible;
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& member = model.Sessions[i];
    if (!IsRealSession(member) || (flexibleShown ? member.FlexibleConnection : member.Connection) != plan.shown_) {
      continue;
    }
    // A member whose stored row or column lies past the layout's size is left out.
    if (member.LayoutRow >= layoutRows || member.LayoutColumn >= layoutColumns) continue;
    layout[member.LayoutRow * layoutColumns + member.LayoutColumn] =
        Unit{member.Line, member.BlockPosition, member.BlockCount, i, member.PlacedCell != NotPlaced};
  }
  // Trailing columns with no real line are cut off: used ends up one past the rightmost column
  // that holds a real line in any row. For example, real lines only in columns 0 and 2 of a 5-wide
  // layout give 3 columns.
  int used = 0;
  for (int r = 0; r < layoutRows; ++r) {
    for (int c = 0; c < layoutColumns; ++c) {
      if (IsRealLine(layout[r * layoutColumns + c].Line)) used = std::max(used, c + 1);
    }
  }
  plan.columns_ = used;
  // Row 0 is the summary strip and the layout rows start at row 1, so the grid is one row taller
  // than the layout.
  plan.rows_ = layoutRows + 1;
  plan.units_.resize(static_cast<std::size_t>(plan.rows_ * plan.columns_));
  for (int c = 0; c < used; ++c) {
    // The connection's row just past the layout holds each column's block number for the summary
    // strip. NoByte leaves BlockNumber at -1, which Cell paints grey.
    const ConnectionCell* summary = model.GetConnectionCell(plan.shown_, layoutRows, c);
    if (summary && summary->Length != NoByte) plan.units_[c].BlockNumber = summary->Length;
    // Repacks each row from the layout's width to the narrower used width, one row lower.
    for (int r = 0; r < layoutRows; ++r) plan.units_[(r + 1) * used + c] = layout[r * layoutColumns + c];
  }
  return plan;
}

// Null for any position outside rows_ by columns_, which is how every caller detects a position
// outside the grid.
const ConnectionGridPlan::Unit* ConnectionGridPlan::UnitAt(int column, int row) const {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return nullptr;
  return &units_[static_cast<std::size_t>(row * columns_ + column)];
}

ConnectionGridCell ConnectionGridPlan::Cell(int column, int row) const {
  ConnectionGridCell cell;
  const Unit* unit = UnitAt(column, row);
  if (!unit) return cell;
  // Summary cells are white for odd block numbers and black for even ones. A cell joins to the
  // right when the next column has the same block. For example, blocks 1, 1, 2 give white joined,
  // white, black.
  if (connected_ && row == 0) {
    cell.Background = SummaryGrey;
    if (unit->BlockNumber >= 0) {
      cell.Background = unit->BlockNumber % 2 != 0 ? GridWhite : GridBlack;
      const Unit* next = UnitAt(column + 1, 0);
      cell.Joined = next && next->BlockNumber == unit->BlockNumber;
    }
    return cell;
  }
  // A cell without a real line keeps the default white background and is not joined.
  if (!IsRealLine(unit->Line)) return cell;
  const SubjectNameRecord* subject = SubjectOfLine(unit->Line);
  if (subject) cell.Background = subject->COLORFONDO;
  // Every unit but the last of its block joins rightwards. For example, positions 0 and 1 of a
  // 3-unit block join, and position 2 does not.
  cell.Joined = unit->BlockPosition < unit->BlockCount - 1;
  // Only the panel form gets letters and the placed mark. The editor's cells carry colour and
  // joins only.
  if (form_ == ConnectionGridForm::Panel) {
    if (subject) {
      cell.Letters = std::string(FieldText(subject->ABREV).substr(0, 2));
      cell.LetterColour = subject->COLORFUENT;
    }
    cell.Placed = unit->Placed;
  }
  return cell;
}

int32_t ConnectionGridPlan::SessionAt(int column, int row) const {
  const Unit* unit = UnitAt(column, row);
  // In a connection, the summary strip and any layout cell whose line has no subject select
  // nothing. In a line plan the unit's session is returned as it is, which is -1 for a column that
  // got no session.
  if (!unit || (connected_ && row == 0)) return -1;
  if (connected_ && !SubjectOfLine(unit->Line)) return -1;
  return unit->Session;
}
