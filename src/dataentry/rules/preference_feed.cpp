/*
 * Fills the preference editor's panels from model records and lays out the availability summary
 * grid. Fill copies a record's abbreviation, index and formatted preference code, copies only the
 * week's cells of its grid, and pads the rest with '.'. FillEntitySlot prefers the row being shown
 * and otherwise searches by abbreviation, while FillLineSlot looks a line up by its ID.
 * SummariseAvailability asks CountAvailability for per-day, per-hour counts and writes them as
 * "allowed/prohibited" text into a row-major cell array.
 */
#include "dataentry/rules/preference_feed.h"

#include <algorithm>
#include <cstdio>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

namespace {

const MessageKey SHora("SHora", "Hora");

// The cells of a grid the week uses.
std::size_t WeekCells() {
  const GeneralParameters& p = Model().Parameters;
  // Two cells per hour, so 5 days of 6 hours give 60 cells. Negative products clamp to 0 and large
  // ones to GridCells, which keeps copy_n within the grid.
  return static_cast<std::size_t>(std::clamp(p.DaysPerWeek * p.HoursPerDay * 2, 0, GridCells));
}

void Fill(PreferenceSlot& slot, std::string_view abbrev, int32_t record, const char (&pref)[PreferenceCodeSize],
          const char (&grid)[GridCells]) {
  slot.Abbrev = std::string(abbrev);
  slot.Record = record;
  slot.Text = FormatPreferenceCode(ConstPreferenceCodeRef(pref));
  slot.Grid.assign(GridCells, '.');
  std::copy_n(grid, WeekCells(), slot.Grid.begin());
}

}  // namespace

// Rooms, and any value outside the listed ones, give the Room panel.
PreferenceSlot& PreferenceSlots::Of(EntityTable table) {
  switch (table) {
    case EntityTable::Teachers: return Teacher;
    case EntityTable::Groups: return Group;
    case EntityTable::Rooms: break;
  }
  return Room;
}

bool FillEntitySlot(EntityTable table, std::string_view abbrev, PreferenceSlot& slot, int32_t row) {
  TimetableModel& model = Model();
  int32_t index = NoEntry;
  const EntityRecord* own = model.GetEntity(table, row);
  // The shown row is taken only when it is in use, goes by exactly this abbreviation, and the text
  // has no '*'. Otherwise the abbreviation is searched for, with LookupCountRef first pointed at
  // this table's count.
  if (own && own->ID != NoEntry && FieldText(own->ABREV) == abbrev && abbrev.find('*') == std::string_view::npos) {
    index = row;
  } else {
    LookupCountRef = &model.Count(table);
    index = FindEntityByAbbrev(table, abbrev, -1);
  }
  // Indices from ToBeChosen up are not looked up. With no record, the slot is left as it was.
  const EntityRecord* record = index < ToBeChosen ? model.GetEntity(table, index) : nullptr;
  if (!record) return false;
  Fill(slot, FieldText(record->ABREV), index, record->PREF, record->CUAD);
  return true;
}

bool FillLineSlot(int32_t id, PreferenceSlots& slots) {
  TimetableModel& model = Model();
  const int count = std::min(model.SubjectLineCount, SubjectLineCapacity);
  for (int i = 0; i < count; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    // An id of NoEntry never matches, even against unused lines.
    if (line.ID != id || id == NoEntry) continue;
    Fill(slots.Subject, FieldText(line.ASIG), i, line.PREF, line.CUAD);
    slots.Line = i;
    return true;
  }
  return false;
}

std::string SummaryPattern(std::string_view typed) {
  // The text is cut before it is trimmed: "   ABCDEFGHIJ" keeps three blanks and "ABCDEFG" as its
  // first 10 characters, and gives "ABCDEFG".
  typed = typed.substr(0, 10);
  const std::size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
}

PreferenceSummary SummariseAvailability(AvailabilityKind kind, std::string_view subject, std::string_view group,
                                        std::string_view teacher, std::string_view room) {
  const GeneralParameters& p = Model().Parameters;
  // Negative parameters count as zero days or hours.
  const int days = std::max(0, p.DaysPerWeek);
  const int hours = std::max(0, p.HoursPerDay);
  std::vector<AvailabilityCount> counts;
  CountAvailability(subject, group, teacher, room, kind, counts);

  PreferenceSummary summary;
  // With 5 days of 6 hours, the grid is 11 columns by 9 rows.
  summary.Columns = 2 * days + 1;
  summary.Rows = hours + 3;
  summary.Cells.assign(static_cast<std::size_t>(summary.Columns * summary.Rows), std::string());
  summary.Hidden.assign(static_cast<std::size_t>(summary.Columns), false);
  const auto cell = [&](int column, int row) -> std::string& {
    return summary.Cells[static_cast<std::size_t>(row * summary.Columns + column)];
  };
  const auto pair = [](int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a, b);
    return std::string(text);
  };
  cell(0, 1) = MessageText(SHora);
  for (int d = 0; d < days; ++d) {
    // Days past the seventh reuse the seventh name.
    cell(2 * d + 1, 0) = FieldText(DayNames[std::min(d, 6)]);
    if (p.HalfHourMode) {
      cell(2 * d + 1, 1) = "1\xAA/2";
      cell(2 * d + 2, 1) = "2\xAA/2";
    } else {
      // Without half hours, the second-half column is marked hidden but still receives counts
      // below.
      summary.Hidden[static_cast<std::size_t>(2 * d + 2)] = true;
    }
    cell(2 * d + 1, 2) = cell(2 * d + 2, 2) = ".p/xz";
  }
  for (int h = 0; h < hours; ++h) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", h + 1);
    cell(0, h + 3) = number;
    for (int d = 0; d < days; ++d) {
      // Counts come day by day, so with 6 hours, day 1 hour 2 is entry 8. Missing entries leave
      // their cells empty.
      const std::size_t at = static_cast<std::size_t>(d * hours + h);
      if (at >= counts.size()) continue;
      const AvailabilityCount& c = counts[at];
      cell(2 * d + 1, h + 3) = pair(c.AllowedFirst, c.ProhibitedFirst);
      cell(2 * d + 2, h + 3) = pair(c.AllowedSecond, c.ProhibitedSecond);
    }
  }
  return summary;
}
