/*
 * Builds the subject timetable print in two stages. WriteSubjectTimetable fills a dBase table with
 * one row per printed time row and, in each day's memo, one CR LF line per placed session of the
 * subject. TFormHorarioPorAsig then reads that table back in FormCreate, measures the column
 * widths and a single row height, and serves one page header and one detail band per table row.
 * FormCreate must run before PageHeader or DetailBeforePrint, since both lay out items from the
 * widths and line counts it stores. BuildSubjectTimetable runs the stages in that order and turns
 * a table read error into an empty document.
 */
#include "reports/rules/subject_timetable_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "platform/dbase_table.h"
#include "storage/settings_file.h"

namespace report {

namespace {

// One memo per day of a full week; this also bounds days_ and the per-day line counts.
constexpr int kDayMemos = 7;
constexpr double kLogoWidth = 55, kLogoHeight = 63;
constexpr double kDayRowTop = 68;  // below the logo
constexpr double kPadding = 2;     // between a cell's frame and its text

const FontSpec kCellFont{"Arial", 8, 0, Black};
const FontSpec kDayFont{"Arial", 8, FontBold, Black};

// Strips trailing spaces only: leading spaces stay, and an all-space text becomes empty.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Maps a zero-based day to its memo field: day 0 gives "Dia1" and day 6 gives "Dia7".
std::string MemoField(int day) { return "Dia" + std::to_string(day + 1); }

// A cell's frame: one pixel wider and higher than its cell, so that it
// shares its right and bottom lines with the next cells' left and top.
ReportItem FrameItem(Rect box) {
  ReportItem item = TextItem({box.Left, box.Top, box.Width + 1, box.Height + 1}, "", kCellFont);
  item.Frame = FrameAll;
  return item;
}

// The lines of a memo without their CR LF ends.
std::vector<std::string> MemoLines(std::string_view memo) {
  std::vector<std::string> lines;
  // Each LF ends a line and a CR before it is dropped. So "a\r\nb\r\n" gives "a" and "b" with no
  // empty last line, while "a\n\nb" keeps its empty middle line.
  while (!memo.empty()) {
    const std::size_t end = memo.find('\n');
    std::string_view line = memo.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    memo.remove_prefix(end + 1);
  }
  return lines;
}

// The lines a text takes when its words are wrapped at `width`; a word
// wider than the width keeps a line of its own.
int WrappedLines(const std::string& text, double width, const FontSpec& font, TextMeasurer& measurer) {
  int lines = 0;
  std::size_t start = 0;
  // Each pass of the outer loop opens one line, and the inner loop adds words until the next one
  // would overflow. The first word is taken whatever its width, so every pass moves start forward
  // and the loop ends. A run of spaces yields empty words that join as extra spaces, and an empty
  // text counts zero lines.
  while (start < text.size()) {
    std::string line;
    ++lines;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find(' ', start), text.size());
      const std::string word = text.substr(start, end - start);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && measurer.TextWidth(font, candidate) > width) break;
      line = candidate;
      // end + 1 steps over the space; at the text's end it passes size(), which ends both loops.
      start = end + 1;
    }
  }
  return lines;
}

}  // namespace

std::string SubjectCellLine(const SessionRecord& session) {
  // Each entity is looked up from the session's effective assignment, and a null result for any of
  // the three selects one of the branches below.
  const EntityRecord* teacher = EntityOf(EntityTable::Teachers, EffectiveTeacher(session));
  const EntityRecord* group = EntityOf(EntityTable::Groups, EffectiveGroup(session));
  const EntityRecord* room = EntityOf(EntityTable::Rooms, EffectiveRoom(session));
  std::string line = teacher ? Trimmed(FieldText(teacher->NOMBRE)) : std::string();
  if (group && room) {
    line += " (" + Trimmed(FieldText(group->ABREV)) + "-" + Trimmed(FieldText(room->ABREV)) + ")";
  } else if (group) {
    line += " (" + Trimmed(FieldText(group->ABREV)) + ")";
  } else if (room) {
    line += " (" + Trimmed(FieldText(room->ABREV)) + ")";
  }
  return line;
}

int WriteSubjectTimetable(const std::string& path, int32_t subjectName) {
  std::vector<dbase::FieldDef> fields = {dbase::FieldDef::SmallInt("N"), dbase::FieldDef::Text("Hora", 30)};
  for (int day = 0; day < kDayMemos; ++day) fields.push_back(dbase::FieldDef::Memo(MemoField(day)));
  // N is indexed so that FindKey below can seek a row by its N.
  dbase::CreateTable(path, fields, {dbase::IndexDef("N")});

  dbase::Table table;
  table.SetTableName(path);
  table.SetIndexName("N");
  table.Open();
  const ProgramSettings& settings = Settings();
  // n stays below both CellsPerDay() and HourRowCount and steps by TimeUnitCells(), so with a step
  // of 2, rows exist only for N = 0, 2, 4, and so on.
  const int rowsPerDay = std::min(CellsPerDay(), HourRowCount);
  for (int n = 0; n < rowsPerDay; n += TimeUnitCells()) {
    table.Append();
    table.SetNumber("N", n);
    table.SetText("Hora", Trimmed(FieldText(settings.HourRows[n].RowText)));
    table.Post();
  }

  // Counts the lines written so far into each day's cell of each row, to find the fullest cell for
  // the return value.
  std::array<std::array<int, HourRowCount>, kDayMemos> lines{};
  int most = 0;
  const TimetableModel& model = Model();
  const int perDay = CellsPerDay();
  const int last = LastReadableSession();
  // perDay > 0 guards the division and modulo below; with no cells per day, no session is read and
  // 0 is returned.
  for (int index = 0; index <= last && perDay > 0; ++index) {
    const SessionRecord& session = model.Sessions[index];
    if (!IsRealSession(session) || session.SubjectName != subjectName || session.PlacedCell < 0) continue;
    // PlacedCell counts cells across the whole week: with 24 cells per day, cell 50 is day 2 (memo
    // Dia3), row 2.
    const int row = session.PlacedCell % perDay;
    const int day = session.PlacedCell / perDay;
    // A session that starts where no row is (a half hour outside
    // half-hour mode) has no line.
    if (day >= kDayMemos || row >= HourRowCount || !table.FindKey(row)) continue;
    const std::string field = MemoField(day);
    table.Edit();
    // Appends to the memo's current text, so sessions starting in the same cell stack up in the
    // order they are read.
    table.SetText(field, table.GetText(field) + SubjectCellLine(session) + "\r\n");
    table.Post();
    // The cell's counter is bumped after the memo is posted; most ends as the largest count over
    // all cells, or 0 when no session was listed.
    most = std::max(most, ++lines[static_cast<std::size_t>(day)][static_cast<std::size_t>(row)]);
  }
  table.Close();
  return most;
}

TFormHorarioPorAsig::TFormHorarioPorAsig(const SubjectTimetableJob& job, TextMeasurer& measurer)
    : job_(job), measurer_(measurer) {
  page_.PaperWidth = 297;
  page_.PaperHeight = 210;
  page_.MarginTop = page_.MarginLeft = page_.MarginBottom = page_.MarginRight = 10;
}

void TFormHorarioPorAsig::FormCreate() {
  // Resets the rows and the detail cursor, so a second call rereads the table instead of adding to
  // it.
  rows_.clear();
  next_ = 0;
  dbase::Table table;
  table.SetTableName(job_.TablePath);
  table.SetIndexName("N");
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    Row row;
    row.Hour = Trimmed(table.GetText("Hora"));
    for (int day = 0; day < kDayMemos; ++day) {
      const std::vector<std::string> lines = MemoLines(table.GetText(MemoField(day)));
      // Rejoins the memo's lines with LF alone and no trailing break; an empty memo leaves the day
      // empty.
      for (const std::string& line : lines) row.Days[day] += (row.Days[day].empty() ? "" : "\n") + line;
    }
    rows_.push_back(std::move(row));
  }
  table.Close();

  // Every day of the week, the day columns sharing what the hours leave.
  days_ = std::clamp<int>(Model().Parameters.DaysPerWeek, 1, kDayMemos);
  bandWidth_ = page_.UsableWidth();
  double widest = 30;
  for (const Row& row : rows_) widest = std::max(widest, measurer_.TextWidth(kCellFont, row.Hour));
  // The hour column is the widest hour text (at least 30), rounded up, plus padding on both sides
  // and 2, capped at a quarter of the band. For a widest text of 30 this is 36; with a band of 277
  // and 5 days, dayWidth_ is then floor(241 / 5) = 48.
  hourWidth_ = std::min(std::ceil(widest) + 2 * kPadding + 2, bandWidth_ / 4.0);
  dayWidth_ = std::floor((bandWidth_ - hourWidth_) / days_);
  // Adds one unit of leading per line.
  lineHeight_ = measurer_.TextHeight(kCellFont) + 1;

  // As high as the fullest cell, wrapped at its column.
  rowLines_ = 1;
  for (const Row& row : rows_) {
    for (int day = 0; day < days_; ++day) {
      int lines = 0;
      for (const std::string& line : MemoLines(row.Days[day])) {
        // Wraps at one less than the width of the text box that DetailBeforePrint gives the cell.
        lines += WrappedLines(line, dayWidth_ - 2 * kPadding - 1, kCellFont, measurer_);
      }
      // Only the printed days count, and rowLines_ stays at least 1 even when every cell is empty.
      rowLines_ = std::max(rowLines_, lines);
    }
  }
}

bool TFormHorarioPorAsig::PageHeader(int, Band& band) {
  // The page number is not used, so every page gets the same header.
  const double dayRowHeight = measurer_.TextHeight(kDayFont) + 2 * kPadding;
  // The band reaches 4 below the day-name row, which starts at kDayRowTop beneath the logo.
  band.Height = kDayRowTop + dayRowHeight + 4;
  if (!job_.LogoPath.empty()) {
    ReportItem logo;
    logo.Kind = ItemKind::Image;
    logo.Box = {0, 0, kLogoWidth, kLogoHeight};
    logo.ImagePath = job_.LogoPath;
    band.Items.push_back(std::move(logo));
  }
  const auto label = [&](double left, double top, std::string text, const FontSpec& font) {
    // Each label is sized to its measured text plus 1 and cut to what is left of the band from
    // `left`. A label starting at or past the band's right edge is not added.
    const double width = std::min(std::ceil(measurer_.TextWidth(font, text)) + 1, bandWidth_ - left);
    if (width > 0) band.Items.push_back(TextItem({left, top, width, measurer_.TextHeight(font)}, std::move(text), font));
  };
  const ProgramSettings& settings = Settings();
  label(kLogoWidth + 28, 1, ProductLabel, kCellFont);
  label(kLogoWidth + 27, 16, Trimmed(FieldText(settings.TimetableHeaderWords[0])) + " - " + job_.SubjectTitle,
        FontSpec{"Arial", 12, FontBold, Black});
  label(kLogoWidth + 27, 40, job_.CentreName, FontSpec{"Arial", 10, 0, Black});
  const double stampWidth = std::ceil(measurer_.TextWidth(kCellFont, job_.PrintedAt)) + 1;
  // Right-aligns the date and time, held at 0 when they are wider than the band.
  label(std::max(0.0, bandWidth_ - stampWidth), 1, job_.PrintedAt, kCellFont);

  const auto heading = [&](double left, double width, std::string text) {
    // One wider than its column, like FrameItem, so neighbouring headings share a line.
    ReportItem cell = TextItem({left, kDayRowTop, width + 1, dayRowHeight}, std::move(text), kDayFont);
    cell.Opaque = true;
    cell.BackColour = Silver;
    cell.Frame = FrameAll;
    band.Items.push_back(std::move(cell));
  };
  // A blank grey cell over the hour column.
  heading(0, hourWidth_, "");
  for (int day = 0; day < days_; ++day) {
    // Headings start at the same lefts as the detail cells, hourWidth_ + day × dayWidth_.
    heading(hourWidth_ + day * dayWidth_, dayWidth_, " " + Trimmed(FieldText(DayNames[day])));
  }
  return true;
}

// True while rows remain; each DetailBeforePrint consumes one row.
bool TFormHorarioPorAsig::DetailNeedData() { return next_ < rows_.size(); }

bool TFormHorarioPorAsig::DetailBeforePrint(Band& band) {
  const Row& row = rows_[next_++];
  // Every row gets the same height: with rowLines_ of 3 and lineHeight_ of 10, it is 3 × 10 + 2 ×
  // 2 = 34.
  band.Height = rowLines_ * lineHeight_ + 2 * kPadding;
  band.Items.push_back(FrameItem({0, 0, hourWidth_, band.Height}));
  // The hour text keeps to one line at the top of its cell.
  band.Items.push_back(TextItem({kPadding, kPadding, hourWidth_ - 2 * kPadding, lineHeight_}, row.Hour, kCellFont));
  for (int day = 0; day < days_; ++day) {
    const double left = hourWidth_ + day * dayWidth_;
    band.Items.push_back(FrameItem({left, 0, dayWidth_, band.Height}));
    // An empty day still gets its frame, so the grid stays closed.
    if (row.Days[day].empty()) continue;
    ReportItem text = TextItem({left + kPadding, kPadding, dayWidth_ - 2 * kPadding, band.Height - 2 * kPadding},
                               row.Days[day], kCellFont);
    // The box spans the row's full inner height, and the text wraps within the column's inner
    // width.
    text.WordWrap = true;
    band.Items.push_back(std::move(text));
  }
  return true;
}

ReportDocument BuildSubjectTimetable(const SubjectTimetableJob& job, TextMeasurer& measurer) {
  constexpr const char* kTitle = SubjectTimetableTitle;
  TFormHorarioPorAsig form(job, measurer);
  try {
    form.FormCreate();
  } catch (const dbase::DbError&) {
    ReportDocument none;
    none.Title = kTitle;  // for the word that nothing is printed
    return none;
  }
  // Paginate receives the form after FormCreate, so its measures are already set.
  ReportDocument document = Paginate(form, form.Page());
  document.Title = kTitle;
  return document;
}

}  // namespace report
