/*
 * Builds the combined timetables report as a band source for the paginator. PrepareReport clamps
 * the layout's hours and measures the fonts, the widest entity name and the cell. It then cuts the
 * week's hour columns into page groups with SplitColumns and sets up the four header controls from
 * the page layout's slots. The paginator calls PageHeader for each page and DetailNeedData and
 * DetailBeforePrint for each row band. rowIndex_ walks the job's rows and pageAcross_ the groups,
 * so each row comes once per group. Each cell is planned by PlanCellPart from the day's session
 * lists and drawn as frames, line shapes and element texts.
 */
#include "reports/rules/combined_timetables_report.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "storage/cell_element_texts.h"
#include "storage/settings_file.h"

namespace report {

namespace {

// Shown together with SPapelMasAncho by NoColumnMessage when ColumnsPerPage is 0.
const MessageKey SNingunaHoraCabe("SNingunaHoraCabe",
                                  "No cabe ninguna columna de horas junto a los nombres en el ancho de la p\xE1gina.");

// Page elements stand this far right of their place in the page-layout
// editor: the logo takes the band's left edge.
constexpr double kPageElementShift = 80;

// Only trailing spaces are cut; leading spaces stay, and an empty text stays empty.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

ReportItem ShapeItem(Rect box, int32_t colour, int32_t brush, PenStyle pen) {
  ReportItem item;
  item.Kind = ItemKind::Shape;
  item.Box = box;
  item.BrushColour = colour;
  item.Brush = brush;
  item.Pen = pen;
  return item;
}

// Clamped to 1..7, so the session lists and SplitColumns always get at least one day.
int DaysOfWeek() { return std::clamp<int>(Model().Parameters.DaysPerWeek, 1, 7); }

const SubjectNameRecord* SubjectOf(int32_t session) {
  // Gives nullptr in several cases: a negative session, one past LastReadableSession, a missing
  // record, or a subject index outside SubjectNameCount. Callers then fall back to white shapes
  // and black text.
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? Model().GetSession(session) : nullptr;
  if (!s || s->SubjectName < 0 || s->SubjectName >= Model().SubjectNameCount) return nullptr;
  return Model().GetSubjectName(s->SubjectName);
}

}  // namespace

int CombinedLayoutOfPrintKind(int16_t printKind) {
  if (printKind == PrintAllGroups) return AllGroupsLayout;
  if (printKind == PrintAllRooms) return AllRoomsLayout;
  // Any other print kind, including unknown ones, takes the teachers' layout.
  return AllTeachersLayout;
}

int ColumnGroups::ColumnOf(int group, int column) const {
  if (group < 0 || column < 0 || column >= ColumnsPerPage) return -1;
  // The product is computed in long long so a large group cannot overflow. For example, with 6
  // columns per page, group 2 column 3 gives 15; if Columns is 14, the result is -1, a blank
  // column.
  const long long g = static_cast<long long>(group) * ColumnsPerPage + column;
  return g < Columns ? static_cast<int>(g) : -1;
}

ColumnGroups SplitColumns(double bandWidth, double firstColumnWidth, double columnWidth, int days, int hoursShown) {
  ColumnGroups groups;
  groups.Columns = std::max(days, 0) * std::max(hoursShown, 0);
  if (!(columnWidth > 0) || groups.Columns == 0) return groups;
  // For example, a band of 700 with a name column of 120 and columns of 54 gives floor(580 / 54) =
  // 10 per page. With 5 days of 6 hours, the 30 columns make 3 groups. The test !(columnWidth > 0)
  // also rejects NaN, and the 1e6 cap keeps the cast inside int.
  const double room = std::floor((bandWidth - firstColumnWidth) / columnWidth);
  groups.ColumnsPerPage = room > 0 ? static_cast<int>(std::min(room, 1e6)) : 0;
  if (groups.ColumnsPerPage > 0) {
    groups.PagesAcross = (groups.Columns + groups.ColumnsPerPage - 1) / groups.ColumnsPerPage;
  }
  return groups;
}

// layout_ binds to the job's layout entry, so PrepareReport's clamped hours are written back into
// it. job.Layout is dereferenced here, so both builders check it first.
TFormHorarios::TFormHorarios(const CombinedTimetablesJob& job, TextMeasurer& measurer)
    : job_(job),
      measurer_(measurer),
      layout_(job.Layout->Layout),
      fonts_(job.Layout->Fonts),
      table_(TableOfPrintKind(job.PrintKind)),
      page_(PageOfSelection(job.Selection, 1)) {}

void TFormHorarios::PrepareReport() {
  TimetableModel& model = Model();
  // Hours within the week and at least one: a first hour after the last is
  // brought back to it, as the grid and the single timetables read it.
  const int hoursPerDay = std::clamp<int>(model.Parameters.HoursPerDay, 1, 20);
  // LastHour is clamped before FirstHour, which is then bounded by it. For example, with 8 hours a
  // day, LastHour 12 and FirstHour 10 become 8 and 8, so hoursShown_ is 1.
  layout_.LastHour = std::clamp<int32_t>(layout_.LastHour, 1, hoursPerDay);
  layout_.FirstHour = std::clamp<int32_t>(layout_.FirstHour, 1, layout_.LastHour);
  hoursShown_ = layout_.LastHour - layout_.FirstHour + 1;
  linesPerCell_ = std::clamp<int>(layout_.LinesPerCell, 1, 10);
  halfHourMode_ = model.Parameters.HalfHourMode != 0;
  colour_ = layout_.InColour && !layout_.Draft;
  lastUsedSlot_ = -1;
  // lastUsedSlot_ bounds the slot loop in FillEntityRow; it stays -1 when no slot is in use, which
  // leaves that loop empty.
  for (int slot = 0; slot < CellElementSlots; ++slot) {
    if (IsSlotInUse(layout_.CellCodes[slot])) lastUsedSlot_ = slot;
  }

  reportFont_ = FontOf(fonts_.HourColumn);
  if (!colour_) reportFont_.Colour = Black;
  FontSpec headerFont = FontOf(fonts_.HeaderRow);
  nameRowHeight_ = measurer_.TextHeight(reportFont_) + 2;
  headerRowHeight_ = measurer_.TextHeight(headerFont) + 2;
  // For example, LineHeight 25 with 2 lines in half-hour mode gives 25 x 2 x 2 + 4 = 104. A
  // CellWidth of 150 gives columns of 154.
  cellHeight_ = double(layout_.LineHeight) * linesPerCell_ * (halfHourMode_ ? 2 : 1) + 4;
  columnWidth_ = layout_.CellWidth + 4.0;
  // Every entity of the table is measured, not only the job's rows, so the names' column has the
  // same width for any selection. Teachers use NOMBRE and the others ABREV, with the leading space
  // that DetailBeforePrint draws.
  double widest = 10;
  for (int i = 0; i < model.Count(table_); ++i) {
    const EntityRecord* record = model.GetEntity(table_, i);
    if (!record || record->ID == NoEntry) continue;
    const std::string name = Trimmed(table_ == EntityTable::Teachers ? FieldText(record->NOMBRE) : FieldText(record->ABREV));
    widest = std::max(widest, measurer_.TextWidth(reportFont_, " " + name));
  }
  firstColumnWidth_ = widest + 10;
  bandWidth_ = page_.UsableWidth();
  groups_ = SplitColumns(bandWidth_, firstColumnWidth_, columnWidth_, DaysOfWeek(), hoursShown_);
  // The header band's height comes first, then three header rows for teachers and four for the
  // other tables. FillColumnHeaders places the day and hour labels in the last two rows.
  headerHeight_ = std::max(layout_.HeaderBandHeight, 1) + headerRowHeight_ * (table_ == EntityTable::Teachers ? 3 : 4);

  // The head: the product label and the centre always print, at their
  // designed places unless a slot moves them; the title and the page
  // number only where a slot names them. Other elements are the single
  // timetables' own.
  const ProgramSettings& settings = Settings();
  // Picks the TimetableHeaderWords entry that follows entry 0 in the title: 2 for groups, 3 for
  // rooms, 1 otherwise.
  const int kindWord = table_ == EntityTable::Groups ? 2 : table_ == EntityTable::Rooms ? 3 : 1;
  const FontSpec designed{"Arial", 10, 0, Black};
  // The order must match kCodes, which is paired with it by index. Only the first two start
  // enabled, and all four start with no box, so they print unclipped at their designed places.
  controls_ = {
      {true, 83, 1, FontSpec{"Arial", 8, 0, Black}, ProductLabel, false},
      {true, 82, 37, designed, job_.CentreName, false},
      {false, 82, 18, designed,
       Trimmed(FieldText(settings.TimetableHeaderWords[0])) + " x " + Trimmed(FieldText(settings.TimetableHeaderWords[kindWord])),
       false},
      {false, 346, 0, designed, "P.: ", true},
  };
  static constexpr const char* kCodes[] = {"TWV", "Cen", "Tit", "Pag"};
  // Codes are compared exactly. When two slots carry the same code, the later slot wins.
  for (int slot = 0; slot < PageElementSlots; ++slot) {
    const std::string_view code = FieldText(layout_.PageCodes[slot]);
    for (std::size_t c = 0; c < controls_.size(); ++c) {
      if (code != kCodes[c]) continue;
      HeaderControl& control = controls_[c];
      control.Enabled = true;
      control.Left = layout_.PageBoxes[slot].Left + kPageElementShift;
      control.Top = layout_.PageBoxes[slot].Top;
      control.Font = FontOf(fonts_.Page[slot]);
      control.BoxWidth = GetRectWidth(layout_.PageBoxes[slot]);
      control.BoxHeight = layout_.PageBoxes[slot].Bottom - layout_.PageBoxes[slot].Top;
    }
  }
}

std::string TFormHorarios::NoColumnMessage() const {
  if (groups_.ColumnsPerPage > 0) return {};
  return MessageText(SNingunaHoraCabe) + " " + MessageText(SPapelMasAncho);
}

// Each row counts once per page group, and at least once even when PagesAcross is 0.
int TFormHorarios::RowsInAll() const { return static_cast<int>(job_.Rows.size()) * std::max(groups_.PagesAcross, 1); }

int TFormHorarios::RowsWalked() const {
  // rowIndex_ starts at -1 before the first DetailNeedData, hence the floor at 0. For example,
  // with 40 rows, group 1 and row index 5, the result is 45.
  return std::max(0, pageAcross_ * static_cast<int>(job_.Rows.size()) + rowIndex_);
}

bool TFormHorarios::PageHeader(int, Band& band) {
  band.Height = headerHeight_;
  if (!job_.LogoPath.empty()) {
    ReportItem logo;
    logo.Kind = ItemKind::Image;
    logo.Box = {0, 0, 55, 63};
    logo.ImagePath = job_.LogoPath;
    band.Items.push_back(std::move(logo));
  }
  for (const HeaderControl& control : controls_) {
    if (!control.Enabled) continue;
    // The page number takes all the room to the band's right edge. Other texts take their measured
    // width plus one, rounded up and never beyond that room. A control placed at or past the edge
    // gets no width and is dropped.
    const double room = bandWidth_ - control.Left;
    double width =
        control.PageNumber ? room : std::min(room, std::ceil(measurer_.TextWidth(control.Font, control.Text)) + 1);
    // A text placed by the page layout prints as its editor shows it: cut
    // to its box.
    const bool placed = control.BoxWidth > 0 && control.BoxHeight > 0;
    if (placed && !control.PageNumber) width = std::min(width, control.BoxWidth);
    if (width <= 0) continue;
    ReportItem label = TextItem(
        {control.Left, control.Top, width, placed ? control.BoxHeight : measurer_.TextHeight(control.Font)},
        control.Text, control.Font);
    label.ClipToBox = placed;
    if (control.PageNumber) label.Data = SystemData::PageNumber;
    band.Items.push_back(std::move(label));
  }
  // The page group comes from band.Section, not from the page number; DetailBeforePrint stores
  // pageAcross_ in each row band's Section.
  FillColumnHeaders(band.Section, band);
  return true;
}

void TFormHorarios::FillColumnHeaders(int group, Band& band) const {
  FontSpec font = FontOf(fonts_.HeaderRow);
  if (!colour_) font.Colour = Black;
  const ProgramSettings& settings = Settings();
  const auto label = [&](Rect box, std::string text) {
    ReportItem item = TextItem(box, std::move(text), font);
    item.Opaque = true;
    item.BackColour = layout_.Draft ? White : Silver;
    band.Items.push_back(std::move(item));
  };
  for (int i = 0; i < groups_.ColumnsPerPage; ++i) {
    const int g = groups_.ColumnOf(group, i);
    if (g < 0) break;  // the week is over: blank columns carry no label
    // For example, with 6 hours shown, week column 15 is hour 3 of day 2.
    const int day = g / hoursShown_;
    const int hour = g % hoursShown_;
    const double x = i * columnWidth_ + firstColumnWidth_ + 2;
    // A day's name over its first hour, and over the page's first column
    // when the group begins in the middle of a day.
    if (i == 0 || hour == 0) {
      // The label spans the rest of the day or the rest of the page, whichever is fewer. For
      // example, hour 3 of 6 at column 8 of 10 spans min(3, 2) = 2 columns.
      const int spanned = std::min(hoursShown_ - hour, groups_.ColumnsPerPage - i);
      label({x, headerHeight_ - 2 * headerRowHeight_ - 4, spanned * columnWidth_ - 4, headerRowHeight_ - 2},
            " " + Trimmed(FieldText(DayNames[day])));
    }
    // HourRows holds two entries per hour, so hour h of the layout reads entry (FirstHour + h - 1)
    // x 2. For example, FirstHour 3 and hour 0 read entry 4.
    const int row = (layout_.FirstHour + hour - 1) * 2;
    label({x, headerHeight_ - headerRowHeight_ - 2, columnWidth_ - 4, headerRowHeight_ - 2},
          " " + Trimmed(FieldText(settings.HourRows[row].RowText)));
  }
}

bool TFormHorarios::DetailNeedData() {
  const int rows = static_cast<int>(job_.Rows.size());
  if (groups_.PagesAcross <= 0 || rows == 0) return false;
  // rowIndex_ starts at -1, so the first call yields row 0. With no groups or no rows, the run
  // ends at once.
  if (++rowIndex_ < rows) return true;
  if (pageAcross_ + 1 >= groups_.PagesAcross) return false;
  // The next group of columns: every row again, counted from 1.
  ++pageAcross_;
  rowIndex_ = 0;
  // The counters restart so that Keeps counts from 1 again in each group, as KeepsAnyRow assumes.
  bandCounter_ = 0;
  printedInGroup_ = 0;
  return true;
}

const EntityRecord* TFormHorarios::RecordOfRow(int row) const {
  TimetableModel& model = Model();
  const int32_t entity = job_.Rows[static_cast<std::size_t>(row)];
  const EntityRecord* record = entity >= 0 && entity < model.Count(table_) ? model.GetEntity(table_, entity) : nullptr;
  return record && record->ID != NoEntry ? record : nullptr;
}

bool TFormHorarios::Keeps(const EntityRecord& record, int counter) const {
  return SelectionKeeps(job_.Selection, counter, FieldText(record.ABREV), FieldText(record.DEPART),
                        table_ == EntityTable::Teachers);
}

bool TFormHorarios::KeepsAnyRow() const {
  // Every group of columns counts the rows alike: the first decides.
  for (int row = 0; row < static_cast<int>(job_.Rows.size()); ++row) {
    const EntityRecord* record = RecordOfRow(row);
    if (record && Keeps(*record, row + 1)) return true;
  }
  return false;
}

bool TFormHorarios::DetailBeforePrint(Band& band) {
  // Counts every row walked in the group, kept or not, including rows with no record. The
  // selection's number range therefore counts positions in the view's rows.
  ++bandCounter_;
  band.Section = pageAcross_;
  const int32_t entity = job_.Rows[static_cast<std::size_t>(rowIndex_)];
  const EntityRecord* record = RecordOfRow(rowIndex_);
  if (!record || !Keeps(*record, bandCounter_)) {
    // A group none of whose rows print still shows its header.
    const bool lastRow = rowIndex_ + 1 == static_cast<int>(job_.Rows.size());
    // Dropped rows return false so the paginator skips them. Only the group's last row, when
    // nothing was printed, comes back as an empty band with a page break; printedInGroup_ keeps it
    // to one.
    if (!lastRow || printedInGroup_ > 0) return false;
    ++printedInGroup_;
    band.Break = BreakBefore::NewPage;
    return true;
  }
  // Each group of columns starts a page of its own.
  if (printedInGroup_++ == 0) band.Break = BreakBefore::NewPage;
  entity_ = entity;
  // For example, a cell height of 104 gives a band of 107.
  band.Height = std::trunc(cellHeight_ + 3);

  ReportItem name = TextItem({0, 2, firstColumnWidth_ - 4, nameRowHeight_},
                             " " + Trimmed(table_ == EntityTable::Teachers ? FieldText(record->NOMBRE)
                                                                          : FieldText(record->ABREV)),
                             reportFont_);
  name.Opaque = true;
  name.BackColour = layout_.Draft ? White : Silver;
  band.Items.push_back(std::move(name));

  // Every day's session lists and the whole grid's cell codes are built once per row and shared by
  // its columns.
  std::vector<CellSessionLists> lists(static_cast<std::size_t>(DaysOfWeek()));
  for (int day = 0; day < DaysOfWeek(); ++day) FillCellSessionLists(table_, entity, day, lists[day]);
  const std::array<char, GridCells> codes = EntityCellCodes(table_, entity);
  for (int column = 0; column < groups_.ColumnsPerPage; ++column) {
    const int g = groups_.ColumnOf(pageAcross_, column);
    if (g < 0) break;
    FillColumn(band, column, g, lists, codes);
  }
  return true;
}

CellPartRequest TFormHorarios::Request(int day, int row) const {
  CellPartRequest request;
  request.Table = table_;
  request.Entity = entity_;
  request.AllEntities = true;
  request.Day = day;
  // An odd row is the lower half of the even row before it. For example, row 9 gives slot 8, half
  // 1.
  request.Slot = row - row % 2;
  request.Half = row % 2;
  request.Lines = linesPerCell_;
  request.HalfHourMode = halfHourMode_;
  request.EveryCell = layout_.RepeatInEveryCell != 0;
  request.AccumulateGroups = layout_.AccumulateGroups != 0;
  request.BlankTextLinesKeepPlace = true;
  return request;
}

ReportItem TFormHorarios::Frame(double x, double top, double height) const {
  // Lines are drawn only with DrawLines: dotted in draft, solid otherwise. The frame is always
  // filled white.
  const PenStyle pen = !layout_.DrawLines ? PenStyle::None : layout_.Draft ? PenStyle::Dotted : PenStyle::Solid;
  return ShapeItem({x, top, columnWidth_ - 2, height}, White, BrushSolid, pen);
}

void TFormHorarios::FillColumn(Band& band, int column, int weekColumn, const std::vector<CellSessionLists>& lists,
                               const std::array<char, GridCells>& codes) const {
  const int day = weekColumn / hoursShown_;
  // Guards against a week column whose day has no session list.
  if (day >= static_cast<int>(lists.size())) return;
  const double x = column * columnWidth_ + firstColumnWidth_ + 2;
  // For example, with 6 hours shown and FirstHour 2, week column 15 gives row (3 + 1) x 2 = 8.
  const int row = (weekColumn % hoursShown_ + layout_.FirstHour - 1) * 2;
  const CellPartPlan upper = PlanCellPart(Request(day, row), lists[day]);
  // In half-hour mode the lower half has a frame of its own unless it
  // continues the upper half's sessions: then one frame spans the hour.
  CellPartPlan lower;
  if (halfHourMode_) lower = PlanCellPart(Request(day, row + 1), lists[day]);
  const bool split = halfHourMode_ && !lower.Merged;
  const double whole = cellHeight_ - 2;
  // For example, a cell height of 104 gives whole = 102. When split, the frames are 51 high at top
  // 2 and at 53; otherwise one frame of 102 spans the hour.
  band.Items.push_back(Frame(x, 2, split ? whole / 2 : whole));
  if (split) band.Items.push_back(Frame(x, whole / 2 + 2, whole / 2));
  FillPart(band, x, day, row, 0, upper, codes);
  // The lower part's lines start at linesPerCell_, below the upper part's lines; when not split,
  // only the upper plan is drawn.
  if (split) FillPart(band, x, day, row + 1, linesPerCell_, lower, codes);
}

void TFormHorarios::FillPart(Band& band, double x, int day, int row, int firstLine, const CellPartPlan& plan,
                             const std::array<char, GridCells>& codes) const {
  const double lineHeight = layout_.LineHeight;
  // Marks where this part's items begin, so EndTextsBeforeMark shortens only this part's texts.
  const std::size_t partItems = band.Items.size();
  int line = firstLine;
  for (int32_t session : plan.Lines) {
    FillEntityRow(band, x, session, day, row, line, line - firstLine, codes);
    ++line;
  }
  FontSpec textFont = reportFont_;
  // Free texts are always black, whatever the colour mode.
  textFont.Colour = Black;
  const FreeTextRecord* freeText = Model().GetFreeText(plan.FreeText);
  if (freeText) {
    for (const FreeTextLine& text : plan.TextLines) {
      band.Items.push_back(TextItem({x + 3, lineHeight * (firstLine + text.Line) + 5, columnWidth_ - 7, lineHeight},
                                    std::string(FieldText(freeText->TextLines[text.Text])), textFont));
    }
  } else if (plan.Lines.empty()) {
    // An empty part with no free text still gets one line, so its cell code is shown.
    FillEntityRow(band, x, -1, day, row, firstLine, 0, codes);
  }
  const Rect lastLine{x + 1, lineHeight * (firstLine + linesPerCell_ - 1) + 3, columnWidth_ - 5, lineHeight};
  // A mark of zero width means the part needs no overflow mark.
  if (ReportItem mark = OverflowMarkItem(OverflowMark(plan), lastLine, textFont, measurer_); mark.Box.Width > 0) {
    EndTextsBeforeMark(band.Items, partItems, mark, measurer_);
    band.Items.push_back(std::move(mark));
  }
}

void TFormHorarios::FillEntityRow(Band& band, double x, int session, int day, int row, int line, int partLine,
                                  const std::array<char, GridCells>& codes) const {
  const double lineHeight = layout_.LineHeight;
  // A cell outside the grid gets '.' as its code.
  const int cell = day * CellsPerDay() + row;
  CellLineContext where;
  where.Table = table_;
  where.Entity = entity_;
  where.Day = day;
  where.Row = row;
  where.AccumulateGroups = layout_.AccumulateGroups != 0;
  where.PrefCode = cell >= 0 && cell < GridCells ? codes[static_cast<std::size_t>(cell)] : '.';
  const SubjectNameRecord* subject = session >= 0 ? SubjectOf(session) : nullptr;

  // The line's shape: the subject's colours, white on an empty cell's
  // first line; never a pen.
  if (session >= 0 || line == 0) {
    ReportItem shape = ShapeItem({x + 1, lineHeight * line + 3, columnWidth_ - 5, lineHeight}, White, BrushSolid,
                                 PenStyle::None);
    if (colour_ && subject) {
      shape.BrushColour = subject->COLORFONDO;
      shape.Brush = subject->ESTILOFOND;
    }
    band.Items.push_back(std::move(shape));
  }
  const double right = x + columnWidth_ - 2;
  for (int slot = 0; slot <= lastUsedSlot_; ++slot) {
    if (!IsSlotInUse(layout_.CellCodes[slot])) continue;
    const std::string_view code = FieldText(layout_.CellCodes[slot]);
    const int tag = CellElementTag(code);
    // Elements marked first-line-only print only on the part's first line.
    if (FirstLineOnly(tag) && partLine > 0) continue;
    // An empty part shows its cell code only.
    if (session < 0 && tag != CellElementTag("Pref")) continue;
    std::string text = CellElementText(code, session, where);
    if (text.empty()) continue;
    FontSpec font = FontOf(fonts_.Cell[slot]);
    font.Colour = colour_ && subject ? subject->COLORFUENT : Black;
    const ElementBox& box = layout_.CellBoxes[slot];
    // The slot's box is moved into the column and onto the line. Its width is cut at the column's
    // right edge, and a box starting past that edge is dropped.
    Rect at{x + box.Left + 5, box.Top + lineHeight * line + 4, GetRectWidth(box) - 1.0, lineHeight};
    at.Width = std::min(at.Width, right - at.Left);
    if (at.Width <= 0) continue;
    band.Items.push_back(TextItem(at, std::move(text), font));
  }
}

std::string NoColumnMessage(const CombinedTimetablesJob& job, TextMeasurer& measurer) {
  // Running PrepareReport here also writes the clamped hours back into the job's layout.
  if (!job.Layout) return {};
  TFormHorarios form(job, measurer);
  form.PrepareReport();
  return form.NoColumnMessage();
}

ReportDocument BuildCombinedTimetables(const CombinedTimetablesJob& job, TextMeasurer& measurer,
                                       const std::function<bool(int, int)>& progress, bool* stopped) {
  // Cleared first, so every early return reports not stopped.
  if (stopped) *stopped = false;
  if (!job.Layout) return {};
  TFormHorarios form(job, measurer);
  form.PrepareReport();
  // When no column fits, the document is empty and has no title.
  if (!form.NoColumnMessage().empty()) return {};
  ReportDocument document;
  // A selection that keeps no row prints no page, not the bare headers.
  if (form.KeepsAnyRow()) {
    PaginationProgress pages;
    // At each new page, the caller's progress sees rows walked and rows in all, and its answer
    // goes back to the paginator.
    if (progress) pages.PageStarted = [&](int) { return progress(form.RowsWalked(), form.RowsInAll()); };
    document = Paginate(form, form.Page(), pages, stopped);
  }
  // The title is set even when no row is kept and the document has no page.
  document.Title = "Horarios";
  return document;
}

}  // namespace report
