/*
 * Builds printable timetables, one per teacher, group or room, from the timetable model. The free
 * helpers map print kinds to tables, work out how many day columns fit the page, and place
 * overflow marks. A band paginator drives TFormHorario. DetailNeedData and DetailBeforePrint step
 * through the job's entities and make each head band. SubDetailNeedData and SubDetailBeforePrint
 * then emit hour rows, an optional comment row and optional subject-list rows, with printRow_ as
 * the shared cursor. Both entry points build the form and call PrepareReport first, because every
 * width, font and shown-day flag the later calls read is set there.
 */
#include "reports/rules/entity_timetable_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "storage/cell_element_texts.h"
#include "storage/settings_file.h"

namespace report {

namespace {

const MessageKey STutor("STutor", "Tutor:");
// The department label of the teachers' data names the head's department.
const MessageKey LDeparProf("Datos", "LDeparProf", "Departamento:");

// Page elements stand this far right of their place in the page-layout
// editor: the logo takes the band's left edge.
constexpr double kPageElementShift = 80;
// Side of the logo's square box; its height is further capped by the header band's height.
constexpr double kLogoSize = 72;
constexpr double kColumnSpace = 5;  // millimetres between page columns

// Only trailing spaces are removed, so leading ones stay and an all-space field becomes an empty
// string.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Trims a fixed-size record field, reading it through FieldText first.
template <std::size_t N>
std::string FieldTrimmed(const char (&field)[N]) {
  return Trimmed(FieldText(field));
}

// Truncates by bytes, not by measured width; shorter texts pass unchanged.
std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// Gives null for any index outside 0..Count-1, such as the -1 of an entity that was not found,
// instead of passing it on to GetEntity.
const EntityRecord* Counted(EntityTable table, int32_t index) {
  TimetableModel& model = Model();
  return index >= 0 && index < model.Count(table) ? model.GetEntity(table, index) : nullptr;
}

// Each %s receives the comma-separated names of the days left out; the singular message is picked
// when exactly one day is missing.
const MessageKey SDiasNoCaben("SDiasNoCaben", "Los d\xED" "as %s no caben en el ancho de la p\xE1gina.");
const MessageKey SDiaNoCabe("SDiaNoCabe", "El d\xED" "a %s no cabe en el ancho de la p\xE1gina.");
const MessageKey SCabenApaisado("SCabenApaisado", "Con la orientaci\xF3n horizontal caben todos los d\xED" "as.");
const MessageKey SCabenUnaColumna("SCabenUnaColumna", "Con una sola columna por p\xE1gina caben todos los d\xED" "as.");
const MessageKey SCabenColumnas("SCabenColumnas", "Con %d columnas por p\xE1gina caben todos los d\xED" "as.");

// The page of the job's selection with `columns` page columns.
void SetColumns(PageSetup& page, int columns) {
  page.Columns = columns;
  // The gap between page columns applies only when there are two or more columns; a single column
  // gets zero spacing.
  page.ColumnSpace = columns > 1 ? kColumnSpace : 0;
}

}  // namespace

const MessageKey SPapelMasAncho("SPapelMasAncho", "Elija un papel m\xE1s ancho o m\xE1rgenes m\xE1s estrechos.");

// PrintTeachers, and any kind that is not one of the four group or room kinds, maps to the
// teachers table.
EntityTable TableOfPrintKind(int16_t printKind) {
  if (printKind == PrintGroups || printKind == PrintAllGroups) return EntityTable::Groups;
  if (printKind == PrintRooms || printKind == PrintAllRooms) return EntityTable::Rooms;
  return EntityTable::Teachers;
}

// Only the single-entity kinds are tested here; every other kind, including the "all" kinds, gets
// the teacher layout.
int SingleLayoutOfPrintKind(int16_t printKind) {
  if (printKind == PrintGroups) return SingleGroupLayout;
  if (printKind == PrintRooms) return SingleRoomLayout;
  return SingleTeacherLayout;
}

// Each day wants its cell width plus 4, out of the page width left after the hour column and 2
// more. Example: usable 500, hour column 40, 5 days, cell 80 gives own 84 and room 458; 420 fits,
// so the result is 84. With cell 100, own is 104, 520 does not fit, and each day gets floor(458/5)
// = 91. A negative room yields 0.
double DayColumnWidth(int usableWidth, double hourColumnWidth, int days, int cellWidth) {
  const double own = cellWidth + 4.0;
  const double room = usableWidth - hourColumnWidth - 2;
  if (days < 1 || days * own <= room) return own;
  return std::max(0.0, std::floor(room / days));
}

// Every day fits when the shared width still reaches NarrowestDayColumn. Otherwise the result is
// how many columns of that narrowest width fit in the room, clamped to 0..days. If that width were
// 100, a room of 458 would give 4.
int DaysThatFit(int usableWidth, double hourColumnWidth, int days, int cellWidth) {
  if (DayColumnWidth(usableWidth, hourColumnWidth, days, cellWidth) >= NarrowestDayColumn) return days;
  const double room = usableWidth - hourColumnWidth - 2;
  return std::clamp(static_cast<int>(std::floor(room / NarrowestDayColumn)), 0, days);
}

// The box sits at the line's right end. Its width is the mark measured with a space on each side,
// rounded up and never wider than the line. The text keeps only the leading space. The opaque
// white background covers whatever lies beneath. An empty mark returns before any box is set.
ReportItem OverflowMarkItem(const std::string& mark, const Rect& line, const FontSpec& font, TextMeasurer& measurer) {
  ReportItem item = TextItem({}, mark, font);
  if (mark.empty()) return item;
  const double width = std::min(line.Width, std::ceil(measurer.TextWidth(font, " " + mark + " ")));
  item.Box = {line.Right() - width, line.Top, width, line.Height};
  item.Text = " " + mark;
  item.Opaque = true;
  item.BackColour = White;
  return item;
}

// Shortens the texts from `first` on so that they stop at the mark's left edge, and moves the
// mark's top up to the highest text that shares its line. Items before `first` belong to earlier
// cells and are copied untouched.
void EndTextsBeforeMark(std::vector<ReportItem>& items, std::size_t first, ReportItem& mark,
                        TextMeasurer& measurer) {
  if (mark.Box.Width <= 0) return;
  const Rect box = mark.Box;
  double textTop = box.Bottom();
  // The list is rebuilt rather than erased in place, so the kept items keep their order.
  std::vector<ReportItem> kept(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::size_t i = first; i < items.size(); ++i) {
    ReportItem& item = items[i];
    if (item.Kind == ItemKind::Text && !item.Text.empty()) {
      // A line of text prints its letters down to the font's foot, whatever
      // its box's height.
      const double foot = item.Box.Top + measurer.TextHeight(item.Font) * item.Scale;
      // Counts as on the mark's line only when the vertical ranges overlap by more than half a
      // unit, so a text that merely touches the mark's edge is left whole.
      const bool besideMark = std::min(foot, box.Bottom()) - std::max(item.Box.Top, box.Top) > 0.5;
      if (besideMark) textTop = std::min(textTop, item.Box.Top);
      if (besideMark && item.Box.Right() > box.Left) {
        item.Box.Width = box.Left - item.Box.Left;
        // A text left narrower than 1 is dropped from the list entirely.
        if (item.Box.Width < 1) continue;
      }
    }
    kept.push_back(std::move(item));
  }
  items = std::move(kept);
  // The count reads on the line of the texts it ends, its white reaching
  // down to the line's foot as before.
  if (textTop > box.Top && textTop < box.Bottom()) {
    mark.Box.Top = textTop;
    mark.Box.Height = box.Bottom() - textTop;
  }
}

// Only the start folder is searched, and the jpg name is tried before the bmp. An empty result
// leaves the head without a logo.
std::string FindReportLogo() {
  for (const char* name : {"logotw.jpg", "logotw.bmp"}) {
    const std::string path = platform::ResolveFileName(platform::StartFolder(), name);
    if (platform::FileExists(path)) return path;
  }
  return {};
}

// Yields indices into the table, in table order, skipping missing records and those whose ID is
// NoEntry.
std::vector<int32_t> EntitiesInTableOrder(EntityTable table) {
  std::vector<int32_t> entities;
  TimetableModel& model = Model();
  for (int i = 0; i < model.Count(table); ++i) {
    const EntityRecord* record = model.GetEntity(table, i);
    if (record && record->ID != NoEntry) entities.push_back(i);
  }
  return entities;
}

// With an open dataset that has an ID column and rows, the dataset's row order decides the print
// order. An ID outside the table's capacity becomes -1 rather than being dropped, so there is
// still one entry per row. Otherwise the model's own order is used.
std::vector<int32_t> EntitiesOfTable(EntityTable kind, const dbase::Table& table) {
  const int idField = table.Active() ? table.FieldIndex("ID") : -1;
  if (idField < 0 || table.IsEmpty()) return EntitiesInTableOrder(kind);
  std::vector<int32_t> entities;
  entities.reserve(static_cast<std::size_t>(table.RowCount()));
  for (int row = 0; row < table.RowCount(); ++row) {
    const long long id = table.RowData(row).Integer(idField);
    entities.push_back(id >= 0 && id < TimetableModel::Capacity(kind) ? static_cast<int32_t>(id) : -1);
  }
  return entities;
}

// Needs job.Layout to be non-null; both entry points check this before constructing. A non-finite
// PrintColumns becomes 1. Any other value is clamped to 1..20 and then truncated, so 2.7 gives 2
// page columns.
TFormHorario::TFormHorario(const EntityTimetableJob& job, TextMeasurer& measurer)
    : job_(job),
      measurer_(measurer),
      layout_(job.Layout->Layout),
      fonts_(job.Layout->Fonts),
      table_(TableOfPrintKind(job.PrintKind)) {
  // The page from the selection; the orientation is already in the width
  // and height. Page columns are at least one, so the usable width is
  // always a share of the paper.
  const float columns = std::isfinite(job.Selection.PrintColumns) ? std::clamp(job.Selection.PrintColumns, 1.0f, 20.0f)
                                                                   : 1.0f;
  page_ = PageOfSelection(job.Selection, static_cast<int>(columns));
}

// Must run once before pagination; the width fields, dayShown_, controls_ and dayLabels_ are all
// filled here.
void TFormHorario::PrepareReport() {
  // Hours within the week, and at least one hour row: a first hour past the
  // last is brought back to it.
  const int hoursPerDay = std::clamp<int>(Model().Parameters.HoursPerDay, 1, 20);
  // Example: with 8 hours a day, a LastHour of 12 becomes 8, a FirstHour of 10 then becomes 8, and
  // a FirstHour of 0 becomes 1.
  layout_.LastHour = std::clamp<int32_t>(layout_.LastHour, 1, hoursPerDay);
  layout_.FirstHour = std::clamp<int32_t>(layout_.FirstHour, 1, layout_.LastHour);
  linesPerCell_ = std::clamp<int>(layout_.LinesPerCell, 1, 10);
  lastUsedSlot_ = -1;
  // lastUsedSlot_ bounds the cell-element loop in AddCellLine; it stays -1 when no slot is in use,
  // so that loop then does nothing.
  for (int slot = 0; slot < CellElementSlots; ++slot) {
    if (IsSlotInUse(layout_.CellCodes[slot])) lastUsedSlot_ = slot;
  }

  // Colour only when the layout asks for it and is not a draft; otherwise the list font is forced
  // to black as well.
  colour_ = layout_.InColour && !layout_.Draft;
  baseFont_ = FontOf(fonts_.List);
  if (!layout_.InColour || layout_.Draft) baseFont_.Colour = Black;

  const FontSpec hourFont = FontOf(fonts_.HourColumn);
  const FontSpec headerRowFont = FontOf(fonts_.HeaderRow);
  listLineHeight_ = measurer_.TextHeight(baseFont_) + 2;
  listCharWidth_ = measurer_.TextWidth(baseFont_, "O");
  hourLineHeight_ = measurer_.TextHeight(hourFont) + 2;
  headerRowHeight_ = measurer_.TextHeight(headerRowFont) + 2;
  usableWidth_ = page_.UsableWidth();

  // Print rows are half-hours: hour h covers rows 2h-2 and 2h-1. Example: FirstHour 2, LastHour 3
  // gives rows 2 to 5. The column is the widest hour text (at least 10) plus 10, or a fixed 5 when
  // hidden.
  const int step = TimeUnitCells();
  double widest = 10;
  for (int row = (layout_.FirstHour - 1) * 2; row < layout_.LastHour * 2; row += step) {
    widest = std::max(widest, measurer_.TextWidth(hourFont, FieldText(Settings().HourRows[row].RowText)));
  }
  hourColumnWidth_ = layout_.HideHourColumn ? 5 : widest + 10;

  // Every day of the week, in columns that share the width when the
  // layout's do not fit it; the days that would be narrower than a
  // readable column are told by NarrowPaperMessage.
  const int days = std::clamp<int>(Model().Parameters.DaysPerWeek, 1, 7);
  // Widths are computed before the floor at NarrowestDayColumn is applied. Days that cannot reach
  // that width are dropped from the right end instead of being squeezed.
  columnWidth_ = DayColumnWidth(usableWidth_, hourColumnWidth_, days, layout_.CellWidth);
  daysThatFit_ = DaysThatFit(usableWidth_, hourColumnWidth_, days, layout_.CellWidth);
  columnWidth_ = std::max(columnWidth_, NarrowestDayColumn);
  // Only the first daysThatFit_ days are shown; because daysThatFit_ never exceeds DaysPerWeek,
  // unused weekdays stay hidden too.
  for (int d = 0; d < 7; ++d) dayShown_[d] = d < daysThatFit_;

  // The head's controls: the product label and the centre stand at their
  // designed places until a slot moves them; the others print only where
  // a slot names them.
  controls_ = {};
  // These two controls are enabled at fixed default places before any slot is read. A slot that
  // names them overrides both place and font.
  controls_[LabZedavozi] = {true, false, kPageElementShift, 0, FontSpec{"Arial", 8, 0, Black}};
  controls_[LabCentro] = {true, false, kPageElementShift + 120, 0, FontSpec{"Arial", 10, FontBold, Black}};
  // PageElementTag is 1-based, with 0 for a slot naming no element, hence the tag - 1 index into
  // controls_.
  for (int slot = 0; slot < PageElementSlots; ++slot) {
    const int tag = PageElementTag(FieldText(layout_.PageCodes[slot]));
    if (tag == 0) continue;
    HeaderControl& control = controls_[tag - 1];
    control.Enabled = true;
    control.Left = layout_.PageBoxes[slot].Left + kPageElementShift;
    control.Top = layout_.PageBoxes[slot].Top;
    control.Font = FontOf(fonts_.Page[slot]);
    control.BoxWidth = GetRectWidth(layout_.PageBoxes[slot]);
    control.BoxHeight = layout_.PageBoxes[slot].Bottom - layout_.PageBoxes[slot].Top;
  }
  // Hidden wins over Enabled in AddHeadItems. Teachers lose ExprTNCG and LabTutor; groups lose
  // ExprNombre and LabDepart; every other kind loses ExprTNCG, LabDepart and LabTutor.
  switch (job_.PrintKind) {
    case PrintTeachers: controls_[ExprTNCG].Hidden = controls_[LabTutor].Hidden = true; break;
    case PrintGroups: controls_[ExprNombre].Hidden = controls_[LabDepart].Hidden = true; break;
    default: controls_[ExprTNCG].Hidden = controls_[LabDepart].Hidden = controls_[LabTutor].Hidden = true; break;
  }

  // Day names, shortened from the end to fit their column.
  dayLabels_.clear();
  const FontSpec dayFont = headerRowFont;
  for (int d = 0; d < 7; ++d) {
    if (!dayShown_[d]) continue;
    std::string name = " " + std::string(FieldText(DayNames[d]));
    while (!name.empty() && measurer_.TextWidth(dayFont, name) > columnWidth_ - 3) name.pop_back();
    // The x position is the same formula the hour rows use for their cells, so each label sits
    // over its day's column.
    ReportItem label = TextItem({d * columnWidth_ + hourColumnWidth_ + 2, layout_.HeaderBandHeight + 0.2 * headerRowHeight_,
                                 columnWidth_ - 3, headerRowHeight_},
                                name, dayFont);
    label.Opaque = true;
    label.BackColour = layout_.Draft ? White : Silver;
    dayLabels_.push_back(std::move(label));
  }
}

// Returns empty when every day fits. Otherwise it names the hidden days and adds remedies.
// Landscape is tried only for a portrait page. Fewer page columns are tried from Columns - 1
// downward, and the first, largest count that fits is offered. Both remedies can appear; a
// wider-paper hint is added only when neither works.
std::string TFormHorario::NarrowPaperMessage() const {
  if (DaysFit()) return {};
  const int days = std::clamp<int>(Model().Parameters.DaysPerWeek, 1, 7);
  std::string names;
  // The hidden days run from daysThatFit_ up to the last day of the week.
  for (int d = daysThatFit_; d < days; ++d) {
    if (!names.empty()) names += ", ";
    names += Trimmed(FieldText(DayNames[d]));
  }
  std::string message = FormatMessage(days - daysThatFit_ == 1 ? SDiaNoCabe : SDiasNoCaben, names);
  const auto fits = [&](const PageSetup& page) {
    // Only the page changes between trials; this layout's hour column and cell width are kept.
    return DaysThatFit(page.UsableWidth(), hourColumnWidth_, days, layout_.CellWidth) >= days;
  };
  bool remedy = false;
  if (page_.PaperWidth < page_.PaperHeight) {
    PageSetup landscape = page_;
    std::swap(landscape.PaperWidth, landscape.PaperHeight);
    if (fits(landscape)) {
      message += " " + MessageText(SCabenApaisado);
      remedy = true;
    }
  }
  for (int columns = page_.Columns - 1; columns >= 1; --columns) {
    PageSetup fewer = page_;
    SetColumns(fewer, columns);
    if (!fits(fewer)) continue;
    message += " " + (columns == 1 ? MessageText(SCabenUnaColumna) : FormatMessage(SCabenColumnas, columns));
    remedy = true;
    break;
  }
  if (!remedy) message += " " + MessageText(SPapelMasAncho);
  return message;
}

// Counts every job entity, including ones DetailBeforePrint then skips, so the detail loop always
// ends.
bool TFormHorario::DetailNeedData() { return timetableCounter_ < static_cast<int>(job_.Entities.size()); }

// An abbreviation beginning with '*' is always skipped. OnlyCurrent keeps only the current
// abbreviation. Otherwise SelectionKeeps decides, receiving the counter after DetailBeforePrint
// has already advanced it, so it holds this entity's 1-based position.
bool TFormHorario::Skipped(const EntityRecord& record) const {
  const std::string abbrev = FieldTrimmed(record.ABREV);
  if (!abbrev.empty() && abbrev[0] == '*') return true;
  const PrintSelection& s = job_.Selection;
  if (s.OnlyCurrent) return abbrev != s.CurrentAbbrev;
  return !SelectionKeeps(s, timetableCounter_, abbrev, FieldText(record.DEPART), job_.PrintKind == PrintTeachers);
}

// The counter moves on before any check, so a skipped or missing entity still uses up its place.
// Clearing printingEntity_ stops SubDetailNeedData from emitting rows for it.
bool TFormHorario::DetailBeforePrint(Band& band) {
  const int32_t entity = job_.Entities[timetableCounter_];
  ++timetableCounter_;
  printingEntity_ = true;
  // Starts at the first row of FirstHour, for example row 4 for hour 3.
  printRow_ = layout_.FirstHour * 2 - 2;
  const EntityRecord* record = Model().GetEntity(table_, entity);
  if (!record || record->ID == NoEntry || Skipped(*record)) {
    printingEntity_ = false;
    return false;
  }
  ++printedTimetables_;
  // With OnePerSheet each timetable starts a new page column.
  if (layout_.OnePerSheet) band.Break = BreakBefore::NewColumn;
  entityIndex_ = entity;
  cellCodes_ = EntityCellCodes(table_, entity);
  subjectList_ = layout_.AddList ? BuildSubjectList(entity) : std::vector<SubjectListEntry>{};
  // Room for the head and for one header row carrying the day labels.
  band.Height = layout_.HeaderBandHeight + headerRowHeight_;
  AddHeadItems(*record, band);
  return true;
}

void TFormHorario::AddHeadItems(const EntityRecord& record, Band& band) const {
  if (!job_.LogoPath.empty()) {
    ReportItem logo;
    logo.Kind = ItemKind::Image;
    // Pinned to the band's top-left corner; a header band of 0 or less still gives the logo a
    // height of 1.
    logo.Box = {0, 0, kLogoSize, std::min<double>(kLogoSize, std::max(layout_.HeaderBandHeight, 1))};
    logo.ImagePath = job_.LogoPath;
    band.Items.push_back(std::move(logo));
  }

  const ProgramSettings& settings = Settings();
  std::array<std::string, ControlCount> texts;
  texts[LabZedavozi] = ProductLabel;
  texts[LabCentro] = job_.CentreName;
  // The title's second word is chosen by kind: word 2 for groups, 3 for rooms and 1 for anything
  // else, always after word 0.
  const int kindWord = job_.PrintKind == PrintGroups ? 2 : job_.PrintKind == PrintRooms ? 3 : 1;
  texts[LabTitulo] =
      std::string(FieldText(settings.TimetableHeaderWords[0])) + " - " + std::string(FieldText(settings.TimetableHeaderWords[kindWord]));
  texts[QRSysData1] = "P.: ";
  texts[QRSysData2] = "N\xBA ";
  texts[ExprAbrev] = FieldTrimmed(record.ABREV);
  if (table_ != EntityTable::Groups) texts[ExprNombre] = FieldTrimmed(record.NOMBRE);
  if (table_ == EntityTable::Groups) {
    texts[ExprTNCG] = FieldTrimmed(record.TURNO) + " - " + FieldTrimmed(record.NIVEL) + " - " +
                      FieldTrimmed(record.CURSO) + " - " + FieldTrimmed(record.GRUPO);
    // The tutor by name when the teachers have that abbreviation.
    std::string tutor = FieldTrimmed(record.TUTOR);
    const int32_t teacher = FindEntityByAbbrev(EntityTable::Teachers, tutor, -1);
    // The tutor's name is used only when a teacher with that abbreviation exists within the
    // table's count; otherwise the abbreviation itself is printed.
    if (const EntityRecord* found = teacher < ToBeChosen ? Counted(EntityTable::Teachers, teacher) : nullptr) {
      tutor = FieldTrimmed(found->NOMBRE);
    }
    texts[LabTutor] = MessageText(STutor) + " " + tutor;
  }
  if (table_ == EntityTable::Teachers) {
    texts[LabDepart] = MessageText(LDeparProf) + " " + FieldTrimmed(record.DEPART);
  }

  for (int c = 0; c < ControlCount; ++c) {
    const HeaderControl& control = controls_[c];
    if (!control.Enabled || control.Hidden) continue;
    // The page number is only known at print time, so QRSysData1 takes the rest of the line from
    // its left edge, while QRSysData2 reserves room for four digits.
    double width = std::ceil(measurer_.TextWidth(control.Font, texts[c])) + 1;
    if (c == QRSysData1) width = usableWidth_ - control.Left;  // the number follows at print time
    if (c == QRSysData2) width = std::ceil(measurer_.TextWidth(control.Font, texts[c] + "0000")) + 1;
    // The texts the page-layout editor shows as they print are cut to
    // their boxes as it shows them; the others' values are not known there.
    const bool placed = control.BoxWidth > 0 && control.BoxHeight > 0;
    if (placed && (c == LabZedavozi || c == LabCentro || c == LabTitulo)) width = std::min(width, control.BoxWidth);
    // Keeps the two potentially long texts from running past the usable width.
    if (c == QRSysData1 || c == ExprTNCG) width = std::min(width, usableWidth_ - control.Left);
    if (width <= 0) continue;
    ReportItem label = TextItem(
        {control.Left, control.Top, width, placed ? control.BoxHeight : measurer_.TextHeight(control.Font)}, texts[c],
        control.Font);
    label.ClipToBox = placed;
    if (c == QRSysData1) label.Data = SystemData::PageNumber;
    if (c == QRSysData2) label.Data = SystemData::DetailNumber;
    band.Items.push_back(std::move(label));
  }
  // The day labels were built once in PrepareReport and are appended to every head.
  band.Items.insert(band.Items.end(), dayLabels_.begin(), dayLabels_.end());
}

// The cursor walks three ranges. Hour rows run up to LastHour * 2; the comment row sits at that
// value; list rows follow one per entry. Example: LastHour 6 gives end 12, and 3 list entries make
// rows 13 to 15. With AddList on but AddComments off, row 12 still passes through the last test
// and prints as a spacer.
bool TFormHorario::SubDetailNeedData() {
  if (!printingEntity_) return false;
  const int end = layout_.LastHour * 2;
  if (printRow_ < end) return true;
  if (printRow_ == end && layout_.AddComments) return true;
  return layout_.AddList && printRow_ < end + static_cast<int>(subjectList_.size()) + 1;
}

bool TFormHorario::SubDetailBeforePrint(Band& band) {
  const int end = layout_.LastHour * 2;
  if (printRow_ == end) {
    AddCommentRow(band);
    ++printRow_;
  } else if (printRow_ > end) {
    AddListRow(band);
    ++printRow_;
  } else {
    // The hour rows stay with their head: a timetable is never cut.
    band.KeepWithPrevious = true;
    AddHourRow(band);
    // Advances by the time unit, so half-hour mode prints every half-row and hour mode skips the
    // lower halves.
    printRow_ += TimeUnitCells();
  }
  return true;
}

// Without comments the row is only a 4-unit gap before any list; with them it holds six list lines
// plus 4.
void TFormHorario::AddCommentRow(Band& band) const {
  if (!layout_.AddComments) {
    band.Height = 4;
    return;
  }
  band.Height = 6 * listLineHeight_ + 4;
  std::string note;
  // The note is read from NoteBuffer up to its first zero byte or its full size, then trailing
  // spaces are trimmed. A blank note becomes one space so the memo still has text.
  if (Model().GetEntityNote(table_, entityIndex_)) note = Trimmed(std::string_view(Model().NoteBuffer.data(), strnlen(Model().NoteBuffer.data(), Model().NoteBuffer.size())));
  if (note.empty()) note = " ";
  if (usableWidth_ <= 0) return;
  ReportItem memo = TextItem({0, 2, double(usableWidth_), 6 * listLineHeight_}, note, baseFont_);
  memo.WordWrap = true;
  band.Items.push_back(std::move(memo));
}

void TFormHorario::AddListRow(Band& band) const {
  band.Height = listLineHeight_;
  // The first list row, end + 1, is entry 0.
  const std::size_t i = static_cast<std::size_t>(printRow_ - layout_.LastHour * 2 - 1);
  if (i >= subjectList_.size()) return;
  const SubjectListEntry& entry = subjectList_[i];
  const double w = listCharWidth_;
  // Column positions are counted in widths of the list font's "O". Abbreviations get 7 widths and
  // are cut to 10 bytes; names get 25 or 30 widths and are cut to 40 bytes. A column reaching past
  // the usable width is narrowed or dropped.
  const struct {
    double left, width;
    std::string text;
  } columns[] = {
      {0, 7 * w, Cut(entry.SubjectAbbrev, 10)},
      {7 * w, 7 * w, Cut(entry.GroupAbbrev, 10)},
      {14 * w, 25 * w, Cut(entry.SubjectName, 40)},
      {39 * w, 30 * w, Cut(entry.TeacherName, 40)},
  };
  for (const auto& column : columns) {
    const double width = std::min(column.width, usableWidth_ - column.left);
    if (width <= 0 || column.text.empty()) continue;
    band.Items.push_back(TextItem({column.left, 2, width, listLineHeight_}, column.text, baseFont_));
  }
}

// The right edge is 2 inside the day column and never past the usable width; returns false when
// nothing of the box remains.
bool TFormHorario::CutToColumn(Rect& box, double columnLeft) const {
  const double right = std::min<double>(usableWidth_, columnLeft + columnWidth_ - 2);
  box.Width = std::min(box.Width, right - box.Left);
  return box.Width > 0;
}

// Rooms fall out of the switch and, like any other table value, use EffectiveRoom.
int TFormHorario::EffectiveEntity(const SessionRecord& session) const {
  switch (table_) {
    case EntityTable::Teachers: return EffectiveTeacher(session);
    case EntityTable::Groups: return EffectiveGroup(session);
    case EntityTable::Rooms: break;
  }
  return EffectiveRoom(session);
}

// Example: row 5 asks for slot 4, half 1.
CellPartRequest TFormHorario::CellRequest(int day, int row, int lines) const {
  // A row of the print is a part of the screen's cells: the hour's upper
  // half, or in half-hour mode its lower half on odd rows.
  CellPartRequest request;
  request.Table = table_;
  request.Entity = entityIndex_;
  request.Day = day;
  request.Slot = row - row % 2;
  request.Half = row % 2;
  request.Lines = lines;
  request.HalfHourMode = TimeUnitCells() == 1;
  // Lets the cell code treat the first printed hour differently from the rows below it.
  request.FirstHourShown = request.Slot == (layout_.FirstHour - 1) * 2;
  // Rooms are written in every row of a session.
  request.EveryCell = layout_.RepeatInEveryCell || table_ == EntityTable::Rooms;
  request.AccumulateGroups = layout_.AccumulateGroups;
  request.BlankTextLinesKeepPlace = true;
  return request;
}

int TFormHorario::FreeTextLines(int freeText) const {
  const FreeTextRecord* text = freeText >= 0 ? Model().GetFreeText(freeText) : nullptr;
  if (!text) return 0;
  int lines = 0;
  for (int i = 0; i < 5; ++i) {
    if (text->TextLines[i][0] != 0) lines = i + 1;
  }
  return lines;
}

// Adds, for one line of a day cell, a background shape and the texts of every cell-element slot in
// use; session -1 stands for an empty cell.
void TFormHorario::AddCellLine(std::vector<ReportItem>& shapes, std::vector<ReportItem>& texts, int session, int day,
                               int line, int row) const {
  const double x = day * columnWidth_ + hourColumnWidth_ + 2;
  const double lineHeight = layout_.LineHeight;
  ReportItem shape;
  shape.Kind = ItemKind::Shape;
  // The shape is inset 3 from the frame, and lines are placed LineHeight apart below a 4-unit top
  // margin.
  shape.Box = {x + 3, line * lineHeight + 4, columnWidth_ - 7, lineHeight - 1};
  shape.Pen = PenStyle::None;
  const SessionRecord* s = session >= 0 ? Model().GetSession(session) : nullptr;
  const SubjectNameRecord* subject =
      s && s->SubjectName >= 0 && s->SubjectName < Model().SubjectNameCount ? Model().GetSubjectName(s->SubjectName)
                                                                            : nullptr;
  if (colour_ && subject) {
    shape.BrushColour = subject->COLORFONDO;
    shape.Brush = subject->ESTILOFOND;
  }
  if (shape.Box.Width > 0 && shape.Box.Height > 0) shapes.push_back(std::move(shape));

  CellLineContext where;
  where.Table = table_;
  where.Entity = entityIndex_;
  where.Day = day;
  where.Row = row;
  where.AccumulateGroups = layout_.AccumulateGroups;
  // A cell index outside the grid falls back to '.' as its Pref code.
  const int cell = day * CellsPerDay() + row;
  where.PrefCode = cell >= 0 && cell < GridCells ? cellCodes_[cell] : '.';
  for (int slot = 0; slot <= lastUsedSlot_; ++slot) {
    if (!IsSlotInUse(layout_.CellCodes[slot])) continue;
    const std::string_view code = FieldText(layout_.CellCodes[slot]);
    const int tag = CellElementTag(code);
    // Elements that belong to the first line only are not repeated on a session's later lines.
    if (FirstLineOnly(tag) && line > 0) continue;
    // An empty cell shows its "Pref" code only.
    if (!s && tag != 1) continue;
    std::string text = CellElementText(code, session, where);
    if (text.empty()) continue;
    FontSpec font = FontOf(fonts_.Cell[slot]);
    // Subject colours apply only to a real session in colour mode; everything else prints in
    // black.
    font.Colour = s && colour_ && subject ? subject->COLORFUENT : Black;
    const ElementBox& box = layout_.CellBoxes[slot];
    // Element boxes come from the cell editor and are offset from the cell's left plus 5 and from
    // this line's top.
    Rect where{x + 5 + box.Left, box.Top + line * lineHeight + 4, double(GetRectWidth(box)), double(box.Bottom - box.Top)};
    if (CutToColumn(where, x)) texts.push_back(TextItem(where, std::move(text), font));
  }
}

void TFormHorario::AddHourRow(Band& band) {
  const int row = printRow_;
  const int step = TimeUnitCells();
  const int endRow = layout_.LastHour * 2;

  // The sessions of each day and, with FitCellHeight, the lines the
  // fullest day needs.
  std::array<CellSessionLists, 7> lists;
  int linesInUse = linesPerCell_;
  int fullest = 1;
  for (int d = 0; d < 7; ++d) {
    if (!dayShown_[d]) continue;
    FillCellSessionLists(table_, entityIndex_, d, lists[d]);
    if (layout_.FitCellHeight) {
      const CellPartRequest request = CellRequest(d, row, linesPerCell_);
      const int entries = static_cast<int>(CellLineSessions(request, lists[d]).size()) +
                          FreeTextLines(Model().BuscarTextoLibre(d, row, table_, entityIndex_));
      fullest = std::max(fullest, entries);
    }
  }
  // FitCellHeight shrinks the row to what the fullest day needs, never more than LinesPerCell and
  // never under 1. Example: LinesPerCell 4 and a day with 2 sessions and 1 free-text line give 3
  // lines.
  if (layout_.FitCellHeight) linesInUse = std::min(fullest, linesPerCell_);
  const double cellHeight = layout_.LineHeight * linesInUse + 4;
  band.Height = cellHeight;

  std::vector<ReportItem> frames, shapes, texts;
  if (!layout_.HideHourColumn && hourColumnWidth_ - 4 > 0) {
    ReportItem hour = TextItem({2, 2, hourColumnWidth_ - 4, hourLineHeight_},
                               " " + std::string(FieldText(Settings().HourRows[row].RowText)),
                               FontOf(fonts_.HourColumn));
    hour.Opaque = true;
    hour.BackColour = layout_.Draft ? White : Silver;
    texts.push_back(std::move(hour));
  }

  for (int d = 0; d < 7; ++d) {
    if (!dayShown_[d]) continue;
    const double x = d * columnWidth_ + hourColumnWidth_ + 2;
    ReportItem frame = TextItem({x, 2, columnWidth_ - 2, cellHeight - 2}, "", baseFont_);
    frame.Frame = FrameAll;
    // A session over several rows: one frame without inner lines, its
    // texts in its first printed row only, as the screen shows it.
    const CellPartPlan plan = PlanCellPart(CellRequest(d, row, linesInUse), lists[d]);
    // When the next printed row continues this session, the bottom line is opened and the frame
    // extended to the row's full height so that the two meet.
    if (row + step < endRow && PlanCellPart(CellRequest(d, row + step, linesInUse), lists[d]).Merged) {
      frame.Frame &= ~FrameBottom;
      frame.Box.Height = cellHeight;
    }
    if (plan.Merged) {
      // A continued row loses its top line and reaches 5 units up to cover the gap to the row
      // above.
      frame.Frame &= ~FrameTop;
      frame.Box.Top = -5;
      frame.Box.Height = cellHeight + 5;
    }
    if (frame.Box.Width > 0) frames.push_back(std::move(frame));
    // Continued rows draw only their frame; the session's texts are in its first printed row.
    if (plan.Merged) continue;

    // Marks where this day's texts start, so that EndTextsBeforeMark shortens only this cell's
    // texts.
    const std::size_t cellTexts = texts.size();
    const std::vector<int32_t>& sessions = plan.Lines;
    int line = 0;
    for (int session : sessions) AddCellLine(shapes, texts, session, d, line++, row);
    FontSpec textFont = baseFont_;
    textFont.Colour = Black;
    const FreeTextRecord* freeText = Model().GetFreeText(plan.FreeText);
    if (freeText) {
      for (const FreeTextLine& text : plan.TextLines) {
        Rect where{x + 3, text.Line * layout_.LineHeight + 4.0, columnWidth_ - 7, layout_.LineHeight - 1.0};
        if (CutToColumn(where, x)) texts.push_back(TextItem(where, std::string(FieldText(freeText->TextLines[text.Text])), textFont));
      }
    }
    // An empty cell still gets one line, which prints only the Pref element.
    if (sessions.empty() && !freeText) AddCellLine(shapes, texts, -1, d, 0, row);
    // The overflow mark goes on the cell's last line, at its right end.
    const Rect lastLine{x + 3, (linesInUse - 1) * layout_.LineHeight + 4.0, columnWidth_ - 7, layout_.LineHeight - 1.0};
    if (ReportItem mark = OverflowMarkItem(OverflowMark(plan), lastLine, textFont, measurer_); mark.Box.Width > 0) {
      EndTextsBeforeMark(texts, cellTexts, mark, measurer_);
      texts.push_back(std::move(mark));
    }
  }
  // The band's items list frames first, then shapes, then texts, whatever order the days produced
  // them in.
  for (auto* part : {&frames, &shapes, &texts}) {
    band.Items.insert(band.Items.end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
  }
}

// Scans sessions up to LastReadableSession whose line is valid and whose effective entity is this
// one. A session is left out when an already listed one has the same line, or the same subject
// name with a matching teacher (in any of its three teacher fields) and a matching group. The
// group column is left empty on group timetables and the teacher column on teacher timetables.
std::vector<TFormHorario::SubjectListEntry> TFormHorario::BuildSubjectList(int32_t entity) const {
  std::vector<SubjectListEntry> entries;
  std::vector<int> sources;  // the session each entry came from
  const TimetableModel& model = Model();
  const int last = LastReadableSession();
  for (int index = 0; index <= last; ++index) {
    const SessionRecord& s = model.Sessions[index];
    if (s.Line < 0 || s.Line >= model.SubjectLineCount) continue;
    if (EffectiveEntity(s) != entity) continue;
    const int32_t teacher = EffectiveTeacher(s);
    const int32_t group = EffectiveGroup(s);
    const bool listed = std::any_of(sources.begin(), sources.end(), [&](int other) {
      const SessionRecord& o = model.Sessions[other];
      if (o.Line == s.Line) return true;
      const bool sameTeacher = o.TeacherOverride == teacher || o.ChosenTeacher == teacher || o.Teacher == teacher;
      const bool sameGroup = o.GroupOverride == group || o.Group == group;
      return o.SubjectName == s.SubjectName && sameTeacher && sameGroup;
    });
    if (listed) continue;
    SubjectListEntry entry;
    if (s.SubjectName >= 0 && s.SubjectName < model.SubjectNameCount) {
      entry.SubjectAbbrev = FieldTrimmed(model.SubjectNames[s.SubjectName].ABREV);
      entry.SubjectName = FieldTrimmed(model.SubjectNames[s.SubjectName].NOMBRE);
    }
    if (table_ != EntityTable::Groups) {
      if (const EntityRecord* g = Counted(EntityTable::Groups, group)) entry.GroupAbbrev = FieldTrimmed(g->ABREV);
    }
    if (table_ != EntityTable::Teachers) {
      if (const EntityRecord* t = Counted(EntityTable::Teachers, teacher)) entry.TeacherName = FieldTrimmed(t->NOMBRE);
    }
    entries.push_back(std::move(entry));
    sources.push_back(index);
  }
  return entries;
}

// Builds a form only to measure the layout; a job without a layout gets no message.
std::string NarrowPaperMessage(const EntityTimetableJob& job, TextMeasurer& measurer) {
  if (!job.Layout) return {};
  TFormHorario form(job, measurer);
  form.PrepareReport();
  return form.NarrowPaperMessage();
}

// Resets *stopped before anything else. When given, progress is called at each page start with the
// number of entities taken so far and the total, and its answer is passed back to the paginator.
ReportDocument BuildEntityTimetables(const EntityTimetableJob& job, TextMeasurer& measurer,
                                     const std::function<bool(int, int)>& progress, bool* stopped) {
  if (stopped) *stopped = false;
  if (!job.Layout) return {};
  TFormHorario form(job, measurer);
  form.PrepareReport();
  PaginationProgress pages;
  const int total = static_cast<int>(job.Entities.size());
  if (progress) pages.PageStarted = [&](int) { return progress(form.TimetableCounter(), total); };
  ReportDocument document = Paginate(form, form.Page(), pages, stopped);
  document.Title = "Horarios";
  return document;
}

}  // namespace report
