/*
 * Builds three list reports on ListReport. TFormListas lists the fields of an open table row by
 * row, TFormListasb prints a string grid's columns at their screen widths, and TFormListasc prints
 * a cross table of two entity axes, with the third kind of each joining subject line in its cells.
 * Each Build sets the title, lays the columns across the page and registers their titles through
 * AddColumnTitle, which tells which ones the paper holds. DetailNeedData then steps a row cursor
 * that Build resets, and DetailBeforePrint fills one band per row with fitted texts, using the
 * layout Build left.
 */
#include "reports/rules/data_list_reports.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "reports/rules/report_words.h"

namespace report {

namespace {

// Message keys with their default texts, used for the list and table titles; the department key
// also titles the DEPART field.
const MessageKey SListaInciden("SListaInciden", "Lista de incidencias");
const MessageKey SListaErrores("SListaErrores", "Errores");
const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SListaAsig("SListaAsig", "Lista de asignaturas");
const MessageKey SListaAsigProf("SListaAsigProf", "Lista de asignaturas de profesores");
const MessageKey SRecPref("SRecPref", "Recuento de preferencias");
const MessageKey SAsigProfGrup("SAsigProfGrup", "Cuadro de asignaturas por profesor y grupo");
const MessageKey SGrupProfAsig("SGrupProfAsig", "Cuadro de grupos por profesor y asignatura");
const MessageKey SAsigGrupProf("SAsigGrupProf", "Cuadro de asignaturas por grupo y profesor");
const MessageKey SProfGrupAsig("SProfGrupAsig", "Cuadro de profesores por grupo y asignatura");
const MessageKey SGrupAsigProf("SGrupAsigProf", "Cuadro de grupos por asignatura y profesor");
const MessageKey SProfAsigGrup("SProfAsigGrup", "Cuadro de profesores por asignatura y grupo");
const MessageKey SDepartamento("SDepartamento", "Departamento");

// A field listed, with the part of its title that is looked up.
struct FieldTitle {
  const char* Field;
  // A function, not a string, so the word is looked up each time a title is built rather than when
  // the table is initialized.
  std::string (*Title)();
};

// Matched case-insensitively by ListColumnTitle, first match wins; some titles join two looked-up
// words, e.g. SESICON is the sessions word followed by the con word.
const FieldTitle kFieldTitles[] = {
    {"N", [] { return MessageText(words::SNum); }},
    {"ABREV", [] { return MessageText(words::SAbrev); }},
    {"ABREV8", [] { return ReportWord("SAbrevLarga", "Abrev.2"); }},
    {"NOMBRE", [] { return MessageText(words::SNombre); }},
    {"POND", [] { return MessageText(words::SPond); }},
    {"ASIG", [] { return ReportWord("SAsig", "Asig."); }},
    {"GRUP", [] { return MessageText(words::SGrupo); }},
    {"PROF", [] { return ReportWord("SProf", "Prof."); }},
    {"ACTIV", [] { return MessageText(words::SActiv); }},
    {"NALUM", [] { return MessageText(words::SAlum); }},
    {"NHORAS", [] { return MessageText(words::SHoras); }},
    {"SESI", [] { return MessageText(words::SSesiones); }},
    {"TIPO", [] { return MessageText(words::STipo); }},
    {"NCON", [] { return MessageText(words::SConex); }},
    {"SESICON", [] { return MessageText(words::SSesiones) + MessageText(words::SCon); }},
    {"NCONFLEX", [] { return MessageText(words::SConex) + MessageText(words::SFlex); }},
    {"NIVEL", [] { return MessageText(words::SNivel); }},
    {"EDIFICIO", [] { return MessageText(words::SEdif); }},
    {"CURSO", [] { return MessageText(words::SCurso); }},
    {"DEPART", [] { return MessageText(SDepartamento); }},
};

// The display names and widths the list gives the entities' own fields.
struct EntityDisplay {
  TableListSource Source;
  ColumnDisplay Display;
};
// Searched by Build before the job's own grid displays, matching on source and field. A width of 0
// leaves the field's own width, since Build only takes a width above 0.
const EntityDisplay kEntityDisplays[] = {
    {TableListSource::Teachers, {"ABREV", "Abrev.", 4}},
    {TableListSource::Teachers, {"NOMBRE", "Nombre", 40}},
    {TableListSource::Teachers, {"MAXHDIA", "MaxHDia", 10}},
    {TableListSource::Teachers, {"MINHDIA", "MinHDia", 10}},
    {TableListSource::Teachers, {"PREF", "Preferencias", 80}},
    {TableListSource::Groups, {"ABREV", "Abrev", 4}},
    {TableListSource::Groups, {"TURNO", "Turno", 4}},
    {TableListSource::Groups, {"NIVEL", "Nivel", 5}},
    {TableListSource::Groups, {"CURSO", "Curso", 4}},
    {TableListSource::Groups, {"GRUPO", "Grupo", 4}},
    {TableListSource::Groups, {"MAXALUM", "MaxAlum", 10}},
    {TableListSource::Groups, {"PREF", "Preferencias", 80}},
    {TableListSource::Groups, {"DESCRIP", "Descripci\xF3n", 0}},
    {TableListSource::Groups, {"TUTOR", "Tutor", 0}},
    {TableListSource::Rooms, {"ABREV", "Abrev.", 4}},
    {TableListSource::Rooms, {"NOMBRE", "Nombre", 40}},
    {TableListSource::Rooms, {"MAXALUM", "MaxAlum", 10}},
    {TableListSource::Rooms, {"PREF", "Preferencias", 80}},
};

// Only these three sources get Build's fixed widths for ABREV and NIVEL.
bool IsEntitySource(TableListSource source) {
  return source == TableListSource::Teachers || source == TableListSource::Groups ||
         source == TableListSource::Rooms;
}

// Case-insensitive under the Windows-1252 code page, so "abrev" matches "ABREV".
bool Is(std::string_view field, std::string_view name) { return platform::EqualsNoCaseCp1252(field, name); }

// True when the field equals any of the names; an empty list gives false.
bool InSet(std::string_view field, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return Is(field, name); });
}

// The shorter captions the reports give a listed field elsewhere, tried
// where its own title does not fit its column.
std::vector<std::string> ShorterCaptions(std::string_view field) {
  const std::string con = MessageText(words::SCon);
  if (Is(field, "NHORAS")) return {"N\xBAH"};
  if (Is(field, "NCON")) return {con};
  if (Is(field, "NCONFLEX")) return {con + MessageText(words::SFlex)};
  if (Is(field, "NIVELCON")) return {MessageText(words::SNiv) + con};
  // Any other field has no alternatives, so only its own title competes for its heading.
  return {};
}

std::string ListTitleOf(TableListSource source) {
  switch (source) {
    case TableListSource::Incidents: return MessageText(SListaInciden);
    case TableListSource::Errors: return MessageText(SListaErrores);
    case TableListSource::SubjectNames: return MessageText(SListaNomAsig);
    case TableListSource::SubjectLines: return MessageText(SListaAsig);
    case TableListSource::Teachers: return MessageText(words::SListaProf);
    case TableListSource::Groups: return MessageText(words::SListaGrup);
    case TableListSource::Rooms: return MessageText(words::SListaAulas);
    case TableListSource::TeacherSubjects: return MessageText(SListaAsigProf);
  }
  // Reached only for a value outside the enumerators; the title is then empty.
  return {};
}

// The abbreviation of an axis entry: 'P' a teacher, 'G' a group, 'A' a
// subject name.
std::string AxisAbbrev(char kind, int32_t index) {
  // Only 'A' reads the subject names; 'G' reads groups and every other kind falls to the teachers'
  // table.
  if (kind == 'A') return std::string(SubjectAbbrev(index));
  return std::string(EntityAbbrev(kind == 'G' ? EntityTable::Groups : EntityTable::Teachers, index));
}

// Letter height plus 4, at least 20: a letter height of 12 gives 20, one of 18 gives 22.
double DetailHeight(double letterHeight) { return std::max(20.0, letterHeight + 4); }

}  // namespace

// For subject lines, AULA1 to AULA4 drop out unless alternative rooms are on, while the other
// names listed drop out always. Errors and teacher subjects keep every field.
bool ListSkipsField(TableListSource source, std::string_view field, bool alternativeRooms) {
  switch (source) {
    case TableListSource::Incidents: return Is(field, "NASIG");
    case TableListSource::SubjectNames:
      return InSet(field, {"COLORFUENT", "COLORFONDO", "ESTILOFOND", "ID", "N2"});
    case TableListSource::SubjectLines:
      if (!alternativeRooms && InSet(field, {"AULA1", "AULA2", "AULA3", "AULA4"})) return true;
      return InSet(field, {"PREF", "ID", "N2", "PROFN", "GRUPN", "AULAN", "CUAD1", "CUAD2"});
    case TableListSource::Teachers:
    case TableListSource::Groups:
    case TableListSource::Rooms: return InSet(field, {"ID", "N", "CUAD1", "CUAD2", "PREF"});
    case TableListSource::Errors:
    case TableListSource::TeacherSubjects: return false;
  }
  return false;
}

std::string ListColumnTitle(std::string_view field, std::string_view displayName) {
  for (const FieldTitle& title : kFieldTitles) {
    if (Is(field, title.Field)) return title.Title();
  }
  // The five rooms: the word and the room's number.
  for (int k = 0; k < 5; ++k) {
    // Numbering starts at 0 in the field and at 1 in the title: AULA0 is headed by the room word
    // and 1, AULA4 by the room word and 5.
    if (Is(field, "AULA" + std::to_string(k))) return MessageText(words::SAula) + std::to_string(k + 1);
  }
  return WithoutTilde(displayName);
}

// --- TFormListas ---------------------------------------------------------

TFormListas::TFormListas(const TableListJob& job, const ListReportSetting& setting, TextMeasurer& measurer)
    : ListReport(setting, measurer), job_(job) {}

bool TFormListas::HasRows() const { return TableHasRows(job_.Table); }

void TFormListas::Build() {
  title_ = ListTitleOf(job_.Source);
  columns_.clear();
  row_ = -1;
  // A missing or closed table leaves the title set and no columns, so nothing prints under it.
  if (!job_.Table || !job_.Table->Active()) return;
  const bool entity = IsEntitySource(job_.Source);
  // Each character of a field's width takes the letter width less 2: with a letter width of 8, a
  // 40-character field is 240 wide.
  const double w = LetterWidth() - 2;
  std::vector<HeadedColumn> headed;
  std::vector<double> advances;  // what each column takes of the row
  // Columns start 5 from the left edge. x is not advanced in this first loop, so the fit test
  // below always measures from that start, and only the second pass sets each Left.
  double x = 5;
  const std::vector<dbase::FieldDef>& fields = job_.Table->Fields();
  for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
    const dbase::FieldDef& field = fields[static_cast<std::size_t>(f)];
    // A skipped field still advances f, so FieldIndex keeps the field's position in the table, not
    // in the list.
    if (ListSkipsField(job_.Source, field.name, job_.AlternativeRooms)) continue;
    // The entities' own names and widths first, then the grid's, then the
    // field's.
    const ColumnDisplay* display = nullptr;
    // The loop does not stop at a match, but no source and field pair repeats in kEntityDisplays,
    // so at most one matches.
    for (const EntityDisplay& own : kEntityDisplays) {
      if (own.Source == job_.Source && Is(own.Display.Field, field.name)) display = &own.Display;
    }
    if (!display) display = FindDisplay(job_.Displays, field.name);
    // An empty label falls back to the field's name; the name only reaches ListColumnTitle, which
    // prefers a looked-up word when the field has one.
    const std::string name = display && !display->Label.empty() ? display->Label : field.name;
    // With no display or a width of 0 the field's declared width applies. Entity ABREV and NIVEL
    // are then forced to 12 and 7 characters, and every column gets at least 3, so a field of
    // width 1 becomes 3.
    int characters = display && display->Width > 0 ? display->Width : field.width;
    if (entity && Is(field.name, "ABREV")) characters = 12;
    if (entity && Is(field.name, "NIVEL")) characters = 7;
    characters = std::max(characters, 3);
    const double width = characters * w;
    Column column{field.name, ListColumnTitle(field.name, name), {}, f, 0, width};
    // The first column wider than the page prints within it, its texts
    // wrapped: a list of one long text (the incidents) prints whole.
    if (columns_.empty() && !Fits(x, width)) {
      // The wrapped column takes what is left of the usable width after x: usable 700 at x 5 gives
      // 695.
      column.Width = usableWidth_ - x;
      column.Wrapped = true;
    }
    std::vector<std::string> captions = ShorterCaptions(field.name);
    // The column's own title leads the candidates and the shorter captions follow, for
    // HeadingCaption to choose from in the second pass.
    captions.insert(captions.begin(), column.Title);
    headed.push_back({column.Width, std::move(captions), column.Wrapped});
    // A wrapped column remembers its full unwrapped width here; every other column keeps 0 and
    // later advances by the width FitHeadings leaves it.
    advances.push_back(column.Wrapped ? width : 0);
    columns_.push_back(std::move(column));
  }
  // Given every column's candidates at once; the widths it leaves in headed are the ones the
  // second pass gives the columns.
  FitHeadings(x, headed, setting_.MainFont);
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    Column& column = columns_[c];
    column.Left = x;
    column.Width = headed[c].Width;
    column.Caption = HeadingCaption(measurer_, headed[c].Captions, setting_.MainFont, column.Width);
    // The notice names a column left out by its own title.
    column.Printed = AddColumnTitle({x, TitleRowTop(), column.Width, LetterHeight()}, column.Caption,
                                    setting_.MainFont, column.Title);
    // A wrapped column advances x by its full unwrapped width, not the width it prints in, so any
    // column after it starts past that.
    x += column.Wrapped ? advances[c] : column.Width;
  }
}

// Steps row_ from the -1 that Build set; false ends the detail rows.
bool TFormListas::DetailNeedData() { return NextTableRow(job_.Table, row_); }

bool TFormListas::DetailBeforePrint(Band& band) {
  band.Height = DetailHeight(LetterHeight());
  const dbase::RecordView record = job_.Table->RowData(row_);
  for (const Column& column : columns_) {
    // A column AddColumnTitle left out prints no cells either.
    if (!column.Printed) continue;
    if (!column.Wrapped) {
      AddFittedText(band.Items, {column.Left, 2, column.Width, LetterHeight()}, record.Text(column.FieldIndex),
                    setting_.MainFont);
      continue;
    }
    // Lines stack from 2, one letter height apart, and the band grows to the last line plus 2:
    // three lines at a letter height of 14 end at 44, so the band is 46 rather than 20.
    double top = 2;
    for (std::string& line : WrappedLines(measurer_, record.Text(column.FieldIndex), setting_.MainFont, column.Width)) {
      AddFittedText(band.Items, {column.Left, top, column.Width, LetterHeight()}, std::move(line), setting_.MainFont);
      top += LetterHeight();
    }
    band.Height = std::max(band.Height, top + 2);
  }
  return true;
}

// --- TFormListasb --------------------------------------------------------

TFormListasb::TFormListasb(const StringGridView& grid, const ListReportSetting& setting, TextMeasurer& measurer)
    : ListReport(setting, measurer), grid_(grid) {}

// Scans upward and stops before row 0, the titles, so an empty grid or one with text only in row 0
// gives 0.
int TFormListasb::LastRow() const {
  for (int row = static_cast<int>(grid_.Rows.size()) - 1; row > 0; --row) {
    if (!Cell(0, row).empty()) return row;
  }
  return 0;
}

// Rows and columns outside the grid give a static empty string, so callers read past the edges
// without checking, and the reference stays valid after returning.
const std::string& TFormListasb::Cell(int column, int row) const {
  static const std::string none;
  if (row < 0 || row >= static_cast<int>(grid_.Rows.size())) return none;
  const std::vector<std::string>& cells = grid_.Rows[static_cast<std::size_t>(row)];
  return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : none;
}

void TFormListasb::Build() {
  title_ = MessageText(SRecPref);
  lastRow_ = LastRow();
  // The cursor starts at the title row and DetailNeedData increments before use, so the first
  // detail row is 1.
  row_ = 0;
  lefts_.clear();
  widths_.clear();
  double x = 5;
  for (std::size_t c = 0; c < grid_.ColumnWidths.size(); ++c) {
    // A hidden column (the second half-hour of a day) prints narrow and
    // empty.
    const bool hidden = grid_.ColumnWidths[c] <= 0;
    // A hidden column of width 0 or less still takes 3, so its narrow place stays in the layout.
    const double width = std::max(grid_.ColumnWidths[c], 3);
    // The title is the column's row-0 cell, or empty when hidden; the column's number from 1 is
    // the name the notice uses.
    const bool printed = AddColumnTitle({x, TitleRowTop(), width, LetterHeight()},
                                        hidden ? std::string() : Cell(static_cast<int>(c), 0), setting_.MainFont,
                                        std::to_string(c + 1));
    // A column the paper leaves out prints nothing below.
    lefts_.push_back(x);
    // A width of 0 marks the column for DetailBeforePrint to skip, while x still advances by its
    // full width.
    widths_.push_back(printed ? width : 0);
    x += width;
  }
}

bool TFormListasb::DetailNeedData() {
  // Prints rows 1 to lastRow_: with lastRow_ 3 it yields rows 1, 2 and 3, then false.
  if (row_ >= lastRow_) return false;
  ++row_;
  return true;
}

bool TFormListasb::DetailBeforePrint(Band& band) {
  band.Height = DetailHeight(LetterHeight());
  for (std::size_t c = 0; c < lefts_.size(); ++c) {
    // A column the screen hides keeps its narrow place and shows nothing,
    // as on the screen.
    if (grid_.ColumnWidths[c] <= 0 || widths_[c] <= 0) continue;
    AddFittedText(band.Items, {lefts_[c], 2, widths_[c], LetterHeight()}, Cell(static_cast<int>(c), row_),
                  setting_.MainFont);
  }
  return true;
}

// --- TFormListasc --------------------------------------------------------

TFormListasc::TFormListasc(const CrossTableView& table, const ListReportSetting& setting, TextMeasurer& measurer)
    : ListReport(setting, measurer), table_(table) {}

std::string TFormListasc::CellText(int row, int column) const {
  // Without a CellLine function every cell is empty.
  const int32_t line = table_.CellLine ? table_.CellLine(row, column) : NoEntry;
  const SubjectLineRecord* record = line == NoEntry ? nullptr : Model().GetSubjectLine(line);
  if (!record) return {};
  // The kind that is on neither axis.
  const auto on = [&](char kind) { return table_.RowKind == kind || table_.ColumnKind == kind; };
  if (!on('A')) return std::string(FieldText(record->ASIG));
  if (!on('G')) return std::string(FieldText(record->GRUP));
  return std::string(FieldText(record->PROF));
}

void TFormListasc::Build() {
  struct KindsTitle {
    char Rows, Columns;
    const MessageKey& Title;
  };
  static const KindsTitle kTitles[] = {
      {'P', 'G', SAsigProfGrup}, {'P', 'A', SGrupProfAsig}, {'G', 'P', SAsigGrupProf},
      {'G', 'A', SProfGrupAsig}, {'A', 'P', SGrupAsigProf}, {'A', 'G', SProfAsigGrup},
  };
  title_.clear();
  for (const KindsTitle& kinds : kTitles) {
    // A pair of kinds not in kTitles leaves the title empty.
    if (kinds.Rows == table_.RowKind && kinds.Columns == table_.ColumnKind) title_ = MessageText(kinds.Title);
  }
  SetHeader(95);
  // Starts at -1 so the first DetailNeedData gives row 0 of RowEntities; CellText gets that row
  // plus 1.
  row_ = -1;
  // Every name in the report's font: the rows' names in a column as wide
  // as the widest needs, the grid's columns likewise, at least as wide as
  // designed.
  const auto widest = [this](double width, const std::string& text) {
    // Each text is measured with a trailing space, and a width never shrinks below the four
    // letters it starts at: at a letter width of 7, the start is 28 and a name measuring 35 with
    // its space widens it to 35.
    return std::max(width, measurer_.TextWidth(setting_.MainFont, text + ' '));
  };
  rowNamesWidth_ = 4 * LetterWidth();
  for (int32_t entity : table_.RowEntities) {
    rowNamesWidth_ = widest(rowNamesWidth_, AxisAbbrev(table_.RowKind, entity));
  }
  columnWidth_ = 4 * LetterWidth();
  for (int32_t entity : table_.ColumnEntities) {
    columnWidth_ = widest(columnWidth_, AxisAbbrev(table_.ColumnKind, entity));
  }
  // Few texts, many cells.
  std::set<std::string> cells;
  // Cells are numbered from 1, as CellText expects; the set keeps each distinct text once, so each
  // is measured once however many cells repeat it.
  for (int row = 1; row <= static_cast<int>(table_.RowEntities.size()); ++row) {
    for (int column = 1; column <= static_cast<int>(table_.ColumnEntities.size()); ++column) {
      cells.insert(CellText(row, column));
    }
  }
  // All grid columns share one width, the widest of the column names and every cell text.
  for (const std::string& text : cells) columnWidth_ = widest(columnWidth_, text);
  // A column past the paper's edge is left out whole, not cut inside a
  // name; the notice names it.
  printedColumns_ = 0;
  // Titles start at GridLeft, one column width apart, at the same places DetailBeforePrint puts
  // the cells.
  double x = GridLeft();
  for (int32_t entity : table_.ColumnEntities) {
    const std::string title = AxisAbbrev(table_.ColumnKind, entity);
    if (AddColumnTitle({x, TitleRowTop(), columnWidth_, LetterHeight()}, title, setting_.MainFont)) {
      ++printedColumns_;
    }
    x += columnWidth_;
  }
}

bool TFormListasc::DetailNeedData() {
  // row_ runs from 0 to the last row entity; with no row entities this is false at once.
  if (row_ + 1 >= static_cast<int>(table_.RowEntities.size())) return false;
  ++row_;
  return true;
}

bool TFormListasc::DetailBeforePrint(Band& band) {
  band.Height = DetailHeight(LetterHeight());
  // The row's name prints at the left edge within rowNamesWidth_, then only the first
  // printedColumns_ cells follow.
  AddFittedText(band.Items, {0, 2, rowNamesWidth_, LetterHeight()},
                AxisAbbrev(table_.RowKind, table_.RowEntities[static_cast<std::size_t>(row_)]), setting_.MainFont);
  double x = GridLeft();
  for (int j = 0; j < printedColumns_; ++j) {
    AddFittedText(band.Items, {x, 2, columnWidth_, LetterHeight()}, CellText(row_ + 1, j + 1),
                  setting_.MainFont);
    x += columnWidth_;
  }
  return true;
}

}  // namespace report
