/*
 * Builds the change window's content from the model, opens the window in use and turns its answer
 * into the value callers expect, and supplies the helpers the window draws from. Every helper
 * reads one combination slot through ForEachMove and walks the ring of each moved session,
 * matching members to a teacher, group or room by their stored fields. ShowChangeView resets
 * CurrentCombinationIndex; in reasons mode CollectDisplacedSessions then sets it to the working
 * slot before the window opens, and the window only reads. While no window is installed, the
 * built-in scripted one records each content and answers from its queue.
 */
#include "engine/search/change_view.h"

#include <algorithm>
#include <cstdio>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/ring_matching.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/placement_diagnosis.h"
#include "engine/search/run_state.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

// Reset to 0 by each ShowChangeView, then set to the working slot in reasons mode or to the
// combination the user placed in proposals mode.
int32_t CurrentCombinationIndex = 0;

namespace {

const MessageKey SNum("SNum", "N\xBA");
const MessageKey SAula("SAula", "Aula");
const MessageKey SSes("SSes", "Ses");
const MessageKey STip("STip", "Tip");
const MessageKey SConex("SConex", "Conex");
const MessageKey SOrigen("SOrigen", "Origen");
const MessageKey SDestino("SDestino", "Destino");
// The grids' title words "SAsig", "SGrup" and "SProf" are registered with
// their point where those titles are; the change window's header, without
// a language file, has its own words.

ChangeView* installed = nullptr;

// The moves of a slot, as every reader of a combination takes them: up to
// its MoveCount (at most 200), ending at a session of -1, passing over the
// free texts it deletes and anything that names no session.
template <typename Visit>
void ForEachMove(int slot, Visit&& visit) {
  const TimetableModel& model = Model();
  if (slot < 0 || slot >= static_cast<int>(model.Combinations.size())) return;
  const CombinationRecord& combination = model.Combinations[slot];
  // The clamp keeps a negative or oversized MoveCount from reading outside Moves.
  const int count = std::clamp<int>(combination.MoveCount, 0, MovesPerCombination);
  for (int n = 0; n < count; ++n) {
    const MoveEntry& move = combination.Moves[n];
    // A session of -1 ends the list; any other negative, a free-text removal or an index past
    // LastReadableSession is skipped and reading goes on.
    if (move.Session == -1) return;
    if (move.Session == FreeTextRemovalMove || move.Session < 0 || move.Session > LastReadableSession()) continue;
    visit(move);
  }
}

// Whether the member belongs to the entity by its stored fields.
bool BelongsTo(const SessionRecord& m, EntityTable table, int entity) {
  switch (table) {
    case EntityTable::Teachers: return m.Teacher == entity || m.ChosenTeacher == entity;
    case EntityTable::Groups: return m.Group == entity;
    case EntityTable::Rooms: return m.Room == entity || m.ChosenRoom == entity;
  }
  // Reached only for a table value outside the three handled cases.
  return false;
}

// Whether a cell lies in the span a member marks from a ring cell: from
// its connection offset to its block position, in time units.
bool InMemberSpan(const SessionRecord& m, int ringCell, int cell) {
  // A ring cell of -1, meaning not placed or taken out, marks no span, so that side of a move
  // touches nothing.
  if (ringCell < 0 || ringCell >= WeekCellCount()) return false;
  const int unit = TimeUnitCells();
  // The span is inclusive at both ends, in time units. Example: ring cell 10, unit 2, offset 1 and
  // block position 1 give first 12 and cover cells 12 to 14.
  const int first = ringCell + m.ConnectionOffset * unit;
  return first <= cell && cell <= first + m.BlockPosition * unit;
}

std::string Formatted(const char* format, double value) { return platform::FormatReal(format, value); }

// The session a part shows after the combination: what the combination
// brings there, else nothing where it takes one away, else the occupant.
int SessionAfterCombination(int slot, EntityTable table, int entity, int cell) {
  const int moved = FindCombinationSessionAt(slot, table, entity, cell);
  if (moved >= 0) return moved;
  // -2 means a move empties the cell and none fills it; it shows as empty rather than as the
  // grid's occupant.
  if (moved == -2) return -1;
  // -1 means no move touches the cell, so the current occupant shows.
  return Occupant(GridOf(table, entity), cell);
}

MiniTimetablePart PartAt(int slot, EntityTable table, int entity, int cell) {
  const TimetableModel& model = Model();
  MiniTimetablePart part;
  part.Cell = cell;
  part.Session = SessionAfterCombination(slot, table, entity, cell);
  part.Marks = CombinationCellMarks(slot, table, entity, cell);
  // The availability code is read only for a cell inside the grid; otherwise Code keeps its
  // default.
  if (const EntityRecord* record = EntityOf(table, entity); record && cell >= 0 && cell < GridCells) {
    part.Code = record->CUAD[cell];
  }
  if (part.Session >= 0 && IsRealSession(model.Sessions[part.Session])) {
    // Starts at the session itself, so a ring with no real member belonging to the entity shows
    // that session's own subject.
    int shown = part.Session;
    WalkRing(part.Session, [&](int index) {
      const SessionRecord& m = model.Sessions[index];
      if (IsRealSession(m) && BelongsTo(m, table, entity)) {
        shown = index;
        return false;
      }
      return true;
    });
    part.Text = SubjectAbbrev(model.Sessions[shown].SubjectName);
  } else if (part.Session < 0) {
    const int perDay = CellsPerDay();
    // The cell is split into day and half-hour within the day; the guard avoids dividing by zero
    // when the week has no cells per day.
    const int text = perDay > 0 ? model.BuscarTextoLibre(cell / perDay, cell % perDay, table, entity) : -1;
    if (text >= 0) part.Text = FieldText(model.FreeTexts[text].TextLines[0]);
  }
  return part;
}

}  // namespace

ChangeView& CurrentChangeView() {
  // Built on first use and kept for the rest of the run.
  static ScriptedChangeView builtIn;
  return installed ? *installed : builtIn;
}

void SetChangeView(ChangeView* view) { installed = view; }

int ShowChangeView(ChangeViewMode mode, const PlacementDiagnosis* diagnosis) {
  TimetableModel& model = Model();
  CurrentCombinationIndex = 0;
  platform::UI().SetStatusText(MessageText(STrabajando));

  ChangeViewContent content;
  content.Mode = mode;
  if (mode == ChangeViewMode::Reasons) {
    // Without a diagnosis there are no reason lines and placement counts as possible.
    if (diagnosis) {
      content.ReasonLines = diagnosis->ReasonLines;
      content.PlacementImpossible = diagnosis->PlacementImpossible != 0;
    }
    // Also sets CurrentCombinationIndex to the working slot, which is the value a press of Poner
    // returns in this mode.
    CollectDisplacedSessions();
    content.FirstCombination = WorkingCombination;
    content.CombinationCount = 1;
    content.OfferPlace = !content.PlacementImpossible;
    // Placing the displaced sessions is offered only when the working slot has more than two
    // moves.
    content.OfferPlaceDisplaced =
        !content.PlacementImpossible && model.Combinations[WorkingCombination].MoveCount > 2;
  } else {
    content.FirstCombination = 0;
    // The count is clamped so the window never pages past the stored combinations.
    content.CombinationCount = std::clamp<int>(model.CombinationCount, 0, CombinationCapacity);
    content.OfferPlace = content.CombinationCount > 0;
    content.OfferHalt = true;
    content.OfferNavigation = true;
  }

  const ChangeViewAnswer answer = CurrentChangeView().Show(content);
  platform::UI().SetStatusText("");

  // A button the content did not offer counts as do-not-place, whatever the window reported.
  const bool offered = (answer.Button == ChangeViewPlace && content.OfferPlace) ||
                       (answer.Button == ChangeViewPlaceDisplaced && content.OfferPlaceDisplaced) ||
                       (answer.Button == ChangeViewHalt && content.OfferHalt);
  if (!offered) return ChangeViewDoNotPlace;
  if (mode == ChangeViewMode::Proposals) {
    // A combination outside those shown cannot be the one placed.
    if (answer.ShownCombination < 0 || answer.ShownCombination >= content.CombinationCount) {
      return answer.Button == ChangeViewHalt ? ChangeViewHalt : ChangeViewDoNotPlace;
    }
    CurrentCombinationIndex = answer.ShownCombination;
    // Only Poner or Alto can reach this line in this mode. Poner returns minus the index:
    // combination 3 gives -3, and the first gives 0, which matches no button value.
    return answer.Button == ChangeViewPlace ? -CurrentCombinationIndex : answer.Button;
  }
  // Poner returns the working slot set by CollectDisplacedSessions; placing the displaced sessions
  // returns its button value 6.
  return answer.Button == ChangeViewPlace ? CurrentCombinationIndex : answer.Button;
}

ChangeViewAnswer ScriptedChangeView::Show(const ChangeViewContent& content) {
  Shown shown;
  shown.Content = content;
  const TimetableModel& model = Model();
  for (int k = 0; k < content.CombinationCount; ++k) {
    const int slot = content.FirstCombination + k;
    // Slots outside Combinations are left out of Values, so Values can be shorter than
    // CombinationCount.
    if (slot >= 0 && slot < static_cast<int>(model.Combinations.size())) {
      shown.Values.push_back(model.Combinations[slot].TotalValue);
    }
  }
  shown_.push_back(std::move(shown));

  const int opened = content.FirstCombination;
  if (!answers_.empty()) {
    ChangeViewAnswer answer = answers_.front();
    answers_.pop_front();
    // A button queued through QueueButton carries the OpenedOn marker and is pressed on the
    // combination the window opens on.
    if (answer.ShownCombination == OpenedOn) answer.ShownCombination = opened;
    return answer;
  }
  if (content.OfferPlace) return ChangeViewAnswer{ChangeViewPlace, opened};
  return ChangeViewAnswer{ChangeViewDoNotPlace, opened};
}

void ScriptedChangeView::Clear() {
  answers_.clear();
  shown_.clear();
}

// --- What the window draws ---------------------------------------------------------------

void CollectDisplacedSessions() {
  // Every entry is reset to -1 first, so the first -1 marks the end of the list.
  DisplacedSessions.fill(-1);
  const CombinationRecord& slot = Model().Combinations[WorkingCombination];
  const int count = std::clamp<int>(slot.MoveCount, 0, MovesPerCombination);
  int listed = 0;
  for (int n = 0; n < count && listed < DisplacedSessionCapacity; ++n) {
    const MoveEntry& move = slot.Moves[n];
    // Only moves that take a ring out count (a new cell of -1); negative sessions and free-text
    // removals are skipped, not taken as the end.
    if (move.Session < 0 || move.Session == FreeTextRemovalMove || move.NewCell != -1) continue;
    bool again = false;
    // A session named again later, for example placed back, is not listed; when it recurs, only
    // its last take-out move can be listed.
    for (int later = n + 1; later < count && !again; ++later) again = slot.Moves[later].Session == move.Session;
    if (!again) DisplacedSessions[listed++] = move.Session;
  }
  CurrentCombinationIndex = WorkingCombination;
}

int FindCombinationSessionAt(int slot, EntityTable table, int entity, int cell) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int answer = -1;
  bool found = false;
  ForEachMove(slot, [&](const MoveEntry& move) {
    // ForEachMove cannot be stopped early, so later moves are ignored once a move has brought a
    // member to the cell.
    if (found) return;
    WalkRing(move.Session, [&](int index) {
      const SessionRecord& m = sessions[index];
      if (m.Line == NoEntry || !BelongsTo(m, table, entity)) return true;
      // Vacating is checked before filling, so a member that leaves and comes back to the same
      // cell yields the session, not -2.
      if (InMemberSpan(m, move.OldCell, cell)) answer = -2;
      if (InMemberSpan(m, move.NewCell, cell)) {
        answer = move.Session;
        found = true;
        return false;
      }
      return true;
    });
  });
  return answer;
}

int CombinationCellMarks(int slot, EntityTable table, int entity, int cell) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  int marks = 0;
  ForEachMove(slot, [&](const MoveEntry& move) {
    WalkRing(move.Session, [&](int index) {
      const SessionRecord& m = sessions[index];
      if (m.Line == NoEntry || !BelongsTo(m, table, entity)) return true;
      // The bits are ORed over all moves: a cell one move empties and another fills gets 3.
      if (InMemberSpan(m, move.OldCell, cell)) marks |= CellVacated;
      if (InMemberSpan(m, move.NewCell, cell)) marks |= CellFilled;
      return true;
    });
  });
  return marks;
}

CombinationEntities CollectCombinationEntities(int slot) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  CombinationEntities entities;
  ForEachMove(slot, [&](const MoveEntry& move) {
    // Unlike the cell helpers, every member counts here, including those with no line; only
    // effective entities of NoEntry are skipped.
    WalkRing(move.Session, [&](int index) {
      const SessionRecord& m = sessions[index];
      if (const int32_t t = EffectiveTeacher(m); t != NoEntry) entities.Teachers.push_back(t);
      if (const int32_t g = EffectiveGroup(m); g != NoEntry) entities.Groups.push_back(g);
      if (const int32_t r = EffectiveRoom(m); r != NoEntry) entities.Rooms.push_back(r);
      return true;
    });
  });
  for (std::vector<int32_t>* list : {&entities.Teachers, &entities.Groups, &entities.Rooms}) {
    std::sort(list->begin(), list->end());
    // Sorting then dropping adjacent duplicates lists each entity once, in index order.
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  return entities;
}

MiniTimetableCell MiniTimetableCellAt(int slot, EntityTable table, int entity, int day, int hour) {
  const TimetableModel& model = Model();
  MiniTimetableCell shown;
  // A day or hour outside the week gives a cell with no parts.
  if (day < 0 || day >= model.Parameters.DaysPerWeek || hour < 0 || hour >= model.Parameters.HoursPerDay) {
    return shown;
  }
  // Example: with 8 hours a day, CellsPerDay is 16, so day 2, hour 3 is cell 38 and its lower half
  // is cell 39.
  const int cell = day * CellsPerDay() + hour * 2;
  shown.Parts.push_back(PartAt(slot, table, entity, cell));
  if (!model.Parameters.HalfHourMode) return shown;
  MiniTimetablePart lower = PartAt(slot, table, entity, cell + 1);
  const MiniTimetablePart& upper = shown.Parts.front();
  if (lower.Session >= 0) {
    const int perDay = CellsPerDay();
    const bool freeText = model.BuscarTextoLibre(day, (cell + 1) % perDay, table, entity) >= 0;
    // The lower half counts as a continuation when it holds the same session, a session of the
    // same ring, or a ring with the same lines at the two placed cells.
    const bool sameRing =
        upper.Session >= 0 &&
        (upper.Session == lower.Session || IsInRing(upper.Session, lower.Session) ||
         RingsHaveSameLines(upper.Session, lower.Session, model.Sessions[upper.Session].PlacedCell,
                            model.Sessions[lower.Session].PlacedCell));
    // A continuation without a free text loses its text, so the subject shows once across the
    // hour; anything else draws a split line. An empty lower half draws neither.
    if (sameRing && !freeText) {
      lower.Text.clear();
    } else {
      shown.SplitLine = true;
    }
  }
  shown.Parts.push_back(std::move(lower));
  return shown;
}

ChangeGridRow ChangeGridHeaders() {
  return {MessageText(SNum),           MessageText("SAsig", "Asig"), MessageText("SGrup", "Grup"),
          MessageText("SProf", "Prof"), MessageText(SAula),           MessageText(SSes),
          MessageText(STip),            MessageText(SConex),          MessageText(SOrigen),
          MessageText(SDestino)};
}

std::vector<ChangeGridRow> CombinationChangeRows(int slot) {
  const TimetableModel& model = Model();
  std::vector<ChangeGridRow> rows;
  ForEachMove(slot, [&](const MoveEntry& move) {
    WalkRing(move.Session, [&](int index) {
      const SessionRecord& m = model.Sessions[index];
      // Members with no line or past the head of their block are skipped, so each block gives one
      // row.
      if (m.Line == NoEntry || m.BlockPosition > 0) return true;
      ChangeGridRow row;
      char number[16];
      // Rows are numbered from 1, right-aligned in three characters.
      std::snprintf(number, sizeof number, "%3d", static_cast<int>(rows.size()) + 1);
      row[0] = number;
      row[1] = SubjectAbbrev(m.SubjectName);
      row[2] = EntityAbbrev(EntityTable::Groups, EffectiveGroup(m));
      row[3] = EntityAbbrev(EntityTable::Teachers, EffectiveTeacher(m));
      row[4] = EntityAbbrev(EntityTable::Rooms, EffectiveRoom(m));
      const int length = RunLength(m);
      // The run length is multiplied by 0.5 to give hours: 3 gives 1.5; a length of 0 leaves the
      // column empty.
      if (length > 0) row[5] = Formatted("%1.1f", length * 0.5);
      // A type of NUL or blank leaves the column empty.
      if (m.Type != '\0' && m.Type != ' ') row[6] = std::string(1, m.Type);
      // The connection column is filled only when the member's line has an NCON other than
      // NoEntry.
      if (const SubjectLineRecord* line = Model().GetSubjectLine(m.Line); line && line->NCON != NoEntry) {
        row[7] = std::to_string(line->NCON);
      }
      row[8] = CellTimeText(move.OldCell);
      row[9] = CellTimeText(move.NewCell);
      rows.push_back(std::move(row));
      return true;
    });
  });
  return rows;
}

std::array<std::string, ValuationFigures> ValuationTexts(const CombinationRecord& c) {
  const int teachers = Model().TeacherCount;
  // The teachers' gaps only: criterion 0 counts the groups' and rooms' too.
  const double gaps = c.TeacherGaps;
  // The figures follow the labels' order, not the criteria's: criteria 2, 1, 6 and 5 are taken out
  // of index order.
  return {Formatted("%.1f", gaps),
          Formatted("%.2f", teachers > 0 ? gaps / teachers : 0.0),
          Formatted("%.1f", c.Criteria[2]),
          Formatted("%.1f", c.Criteria[1]),
          Formatted("%.1f", c.Criteria[6]),
          Formatted("%.1f", c.Criteria[5]),
          Formatted("%.1f", c.TotalValue)};
}

int StepCombination(int current, int count, CombinationStep step) {
  if (count <= 0) return 0;
  // A current index out of range is clamped first: with a count of 5 and current 9, Next stays at
  // 4 and Previous gives 3.
  current = std::clamp(current, 0, count - 1);
  switch (step) {
    case CombinationStep::First: return 0;
    // Previous at the first combination and Next at the last stay where they are.
    case CombinationStep::Previous: return current > 0 ? current - 1 : current;
    case CombinationStep::Next: return current < count - 1 ? current + 1 : current;
    case CombinationStep::Last: return count - 1;
  }
  return current;
}
