/*
 * Keeps a cross table of subject lines: one kind of entity (teachers, groups or subjects) along
 * the rows, another along the columns, and each cell showing the third kind's field of one line
 * whose fields name that row's and that column's entities. FillPgaCellMap builds a 1-based,
 * row-major map from cells to line slots. The text, colour, cycling, panel and clipboard methods
 * all read or change that map and the model's SubjectLines in place. Every change to a line's
 * record sets model_.KeysPending.
 */
#include "dataentry/rules/cross_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/model/text_utilities.h"
#include "storage/field_rules.h"
#include "storage/record_states.h"

namespace {

// Grey with yellow text: the remembered cell has another line to show.
constexpr int32_t kMoreLinesGrey = 8421504;
constexpr int32_t kMoreLinesYellow = 65535;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;

// Only the three axis kinds count; any other char is rejected by the kind choosers and leaves the
// map empty.
bool IsKind(char kind) {
  return kind == PgaCrossTable::Teachers || kind == PgaCrossTable::Groups || kind == PgaCrossTable::Subjects;
}

// Only 1..999 is a connection number; zero, negatives and larger values are treated as no
// connection.
bool ConnectionNumber(int32_t n) { return n >= 1 && n <= 999; }

// A number typed into the panel; `none` when there is no number in it.
int32_t TypedNumber(std::string_view text, int32_t none) {
  // Leading spaces are skipped because from_chars accepts none, and parsing stops at the first
  // non-digit. So "  12ab" gives 12, "-3" gives -3, and "", "ab" or an out-of-range number give
  // `none`.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return none;
  text.remove_prefix(first);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  static_cast<void>(end);
  return error == std::errc() ? value : none;
}

// A connection number or level of the panel: NoEntry below 1.
int16_t TypedConnection(std::string_view text) {
  // Anything outside 1..999 becomes NoEntry: "0", "1000", "" and "x" all do.
  const int32_t value = TypedNumber(text, 0);
  return static_cast<int16_t>(value < 1 || value > 999 ? NoEntry : value);
}

// Values at or above ToBeChosen show as an empty text; any smaller value shows as its decimal
// number.
std::string ConnectionText(int32_t value) { return value > ToBeChosen - 1 ? std::string() : std::to_string(value); }

}  // namespace

// Only IDs in 0..AxisBound-1 are kept, in their given order; duplicates stay.
std::vector<int32_t> PgaCrossTable::AxisFrom(const std::vector<int32_t>& ids) {
  std::vector<int32_t> axis;
  for (const int32_t id : ids) {
    if (id >= 0 && id < AxisBound) axis.push_back(id);
  }
  return axis;
}

const std::vector<int32_t>& PgaCrossTable::AxisOf(char kind) const {
  // A static empty vector, so an unknown kind still gets a reference that stays valid.
  static const std::vector<int32_t> kNone;
  switch (kind) {
    case Teachers: return PgaTeacherAxis;
    case Groups: return PgaGroupAxis;
    case Subjects: return PgaSubjectAxis;
    default: return kNone;
  }
}

// The kind neither axis uses, tried in the order Teachers, Groups, Subjects. Rows Groups with
// columns Subjects give Teachers; rows Teachers with columns Subjects give Groups.
char PgaCrossTable::ThirdKind() const {
  if (PgaRowKind != Teachers && PgaColumnKind != Teachers) return Teachers;
  if (PgaRowKind != Groups && PgaColumnKind != Groups) return Groups;
  return Subjects;
}

bool PgaCrossTable::ChooseRowKind(char kind) {
  // A kind already on the columns is refused, so distinct kinds stay distinct. The map keeps its
  // old entries until FillPgaCellMap runs again.
  if (!IsKind(kind) || kind == PgaColumnKind) return false;
  PgaRowKind = kind;
  return true;
}

bool PgaCrossTable::ChooseColumnKind(char kind) {
  if (!IsKind(kind) || kind == PgaRowKind) return false;
  PgaColumnKind = kind;
  return true;
}

// --- The map --------------------------------------------------------------------------

bool PgaCrossTable::InTable(int row, int column) const {
  // Bounds come from the last FillPgaCellMap, not from the current RowCount or ColumnCount.
  return row >= 1 && row <= mapRows_ && column >= 1 && column <= mapColumns_;
}

std::size_t PgaCrossTable::EntryOf(int row, int column) const {
  // Row-major and 1-based: with 3 columns, cell (2, 1) is entry 1*3+0 = 3.
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(mapColumns_) + static_cast<std::size_t>(column - 1);
}

void PgaCrossTable::FillPgaCellMap() {
  mapRows_ = RowCount();
  mapColumns_ = ColumnCount();
  // Every entry starts as NoEntry; with an invalid kind on either axis the map stays all empty.
  map_.assign(static_cast<std::size_t>(mapRows_) * static_cast<std::size_t>(mapColumns_), NoEntry);
  if (!IsKind(PgaRowKind) || !IsKind(PgaColumnKind)) return;

  // Position on each axis by record ID, -1 off the axis.
  const auto positions = [](const std::vector<int32_t>& axis, int capacity) {
    std::vector<int> position(static_cast<std::size_t>(capacity), -1);
    for (std::size_t p = 0; p < axis.size(); ++p) position[static_cast<std::size_t>(axis[p])] = static_cast<int>(p);
    return position;
  };
  const std::vector<int> teacher = positions(PgaTeacherAxis, TeacherCapacity);
  const std::vector<int> group = positions(PgaGroupAxis, GroupCapacity);
  const std::vector<int> subject = positions(PgaSubjectAxis, SubjectNameCapacity);
  // A line whose index falls outside the list, or whose entity is not on the axis, gets -1 and is
  // left off the map.
  const auto positionOf = [&](char kind, const SubjectLineRecord& line) {
    const auto at = [](const std::vector<int>& list, int32_t id) {
      return id >= 0 && id < static_cast<int32_t>(list.size()) ? list[static_cast<std::size_t>(id)] : -1;
    };
    switch (kind) {
      case Teachers: return at(teacher, line.TeacherIndex);
      case Groups: return at(group, line.GroupIndex);
      default: return at(subject, line.SubjectNameIndex);
    }
  };

  // Bounded by the capacity, the count and the vector size, so a count too large or negative never
  // reads past the table.
  const int count = std::clamp<int>(model_.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < count && i < static_cast<int>(model_.SubjectLines.size()); ++i) {
    const SubjectLineRecord& line = model_.SubjectLines[static_cast<std::size_t>(i)];
    // Freed slots have ID NoEntry and hold no line.
    if (line.ID == NoEntry) continue;
    const int row = positionOf(PgaRowKind, line);
    const int column = positionOf(PgaColumnKind, line);
    // Lines later in the table overwrite earlier ones: the highest stays.
    if (row >= 0 && column >= 0) SetPgaCellLine(i, row + 1, column + 1);
  }
}

int32_t PgaCrossTable::GetPgaCellLine(int row, int column) const {
  if (!InTable(row, column)) return NoEntry;
  return map_[EntryOf(row, column)];
}

void PgaCrossTable::SetPgaCellLine(int32_t line, int row, int column) {
  if (InTable(row, column)) map_[EntryOf(row, column)] = line;
}

// --- Texts and colours -----------------------------------------------------------------

std::string PgaCrossTable::AxisAbbrev(char kind, int position) const {
  const std::vector<int32_t>& axis = AxisOf(kind);
  // Positions are 1-based; outside the axis the abbreviation is empty.
  if (position < 1 || position > static_cast<int>(axis.size())) return {};
  const int32_t id = axis[static_cast<std::size_t>(position - 1)];
  switch (kind) {
    case Teachers: return std::string(FieldText(model_.Teachers[static_cast<std::size_t>(id)].ABREV));
    case Groups: return std::string(FieldText(model_.Groups[static_cast<std::size_t>(id)].ABREV));
    default: return std::string(FieldText(model_.SubjectNames[static_cast<std::size_t>(id)].ABREV));
  }
}

PgaCrossTable::EntityField& PgaCrossTable::FieldOf(SubjectLineRecord& line, char kind) {
  // Any kind other than Teachers or Groups selects the subject field.
  return kind == Teachers ? line.PROF : kind == Groups ? line.GRUP : line.ASIG;
}

std::string_view PgaCrossTable::FieldOf(const SubjectLineRecord& line, char kind) {
  return kind == Teachers ? FieldText(line.PROF) : kind == Groups ? FieldText(line.GRUP) : FieldText(line.ASIG);
}

std::string PgaCrossTable::CellText(int row, int column) const {
  // Column 0 is the row label. Other cells show the third kind's text of their line, or nothing
  // when the cell is empty or lies outside the map.
  if (row < 1 || row > RowCount()) return {};
  if (column == 0) return AxisAbbrev(PgaRowKind, row);
  const int32_t line = GetPgaCellLine(row, column);
  if (!IsRealLine(line)) return {};
  return std::string(FieldOf(model_.SubjectLines[static_cast<std::size_t>(line)], ThirdKind()));
}

bool PgaCrossTable::LineOfCell(const SubjectLineRecord& line, std::string_view rowAbbrev,
                               std::string_view columnAbbrev) const {
  // Matching is by abbreviation text, not by index, so any live line naming both entities belongs
  // to the cell, whichever one is shown.
  return line.ID != NoEntry && FieldOf(line, PgaRowKind) == rowAbbrev && FieldOf(line, PgaColumnKind) == columnAbbrev;
}

// A shown line gives its own fields. An empty cell falls back to the axis abbreviations, so it can
// still be searched.
void PgaCrossTable::CellEntities(int row, int column, std::string& rowAbbrev, std::string& columnAbbrev) const {
  const int32_t line = GetPgaCellLine(row, column);
  if (IsRealLine(line)) {
    const SubjectLineRecord& record = model_.SubjectLines[static_cast<std::size_t>(line)];
    rowAbbrev = FieldOf(record, PgaRowKind);
    columnAbbrev = FieldOf(record, PgaColumnKind);
  } else {
    rowAbbrev = AxisAbbrev(PgaRowKind, row);
    columnAbbrev = AxisAbbrev(PgaColumnKind, column);
  }
}

// Counts every live matching line, the shown one included.
int PgaCrossTable::CountCellLines(int row, int column) const {
  std::string rowAbbrev, columnAbbrev;
  CellEntities(row, column, rowAbbrev, columnAbbrev);
  const int count = std::clamp<int>(model_.SubjectLineCount, 0, static_cast<int>(model_.SubjectLines.size()));
  int found = 0;
  for (int i = 0; i < count; ++i) {
    if (LineOfCell(model_.SubjectLines[static_cast<std::size_t>(i)], rowAbbrev, columnAbbrev)) ++found;
  }
  return found;
}

// Colours by priority: black on white when the line is the active cell's line or shares its
// connection. Otherwise the connection's colours, then the subject name's colours, else the window
// default.
PgaCellLook PgaCrossTable::CellLook(int row, int column, PgaCell active) const {
  PgaCellLook look{PgaCellLook::WindowColour, kBlack};
  if (row < 1 || column < 1) return look;
  const int32_t line = GetPgaCellLine(row, column);
  if (IsRealLine(line)) {
    const SubjectLineRecord& l = model_.SubjectLines[static_cast<std::size_t>(line)];
    const int32_t activeLine = GetPgaCellLine(active.Row, active.Column);
    const bool sameConnection = IsRealLine(activeLine) && ConnectionNumber(l.NCON) &&
                                l.NCON == model_.SubjectLines[static_cast<std::size_t>(activeLine)].NCON;
    if (IsRealLine(activeLine) && (sameConnection || line == activeLine)) {
      look = {kBlack, kWhite};
    } else if (ConnectionNumber(l.NCON) && l.NCON < static_cast<int>(model_.Connections.size())) {
      const ConnectionRecord& c = model_.Connections[static_cast<std::size_t>(l.NCON)];
      look = {c.COLORFONDO, c.COLORFUENT};
    } else if (const SubjectNameRecord* name = model_.GetSubjectName(FindSubjectNameByAbbrev(FieldText(l.ASIG), -1))) {
      look = {name->COLORFONDO, name->COLORFUENT};
    }
  }
  if (PgaCell{row, column} == PgaRememberedCell) {
    const int lines = CountCellLines(row, column);
    // The remembered cell turns grey and yellow only when a line beyond the shown one exists. That
    // means two or more matches, or one match while the cell shows none; a single match that is
    // already shown changes nothing.
    if (lines > 1 || (lines == 1 && !IsRealLine(line))) look = {kMoreLinesGrey, kMoreLinesYellow};
  }
  return look;
}

// --- The lines of a cell ---------------------------------------------------------------

void PgaCrossTable::OtraLineaPGA(int row, int column) {
  if (!InTable(row, column)) return;
  const int32_t shown = GetPgaCellLine(row, column);
  std::string rowAbbrev, columnAbbrev;
  CellEntities(row, column, rowAbbrev, columnAbbrev);
  const int count = std::clamp<int>(model_.SubjectLineCount, 0, static_cast<int>(model_.SubjectLines.size()));
  int32_t found = NoEntry;
  if (count > 0) {
    // An empty cell counts as the line NoEntry, as the search always did.
    const int start = static_cast<int>((static_cast<long long>(IsRealLine(shown) ? shown : NoEntry) + 1) % count);
    for (int step = 0; step < count; ++step) {
      const int i = (start + step) % count;
      if (i == shown) continue;
      if (LineOfCell(model_.SubjectLines[static_cast<std::size_t>(i)], rowAbbrev, columnAbbrev)) {
        found = i;
        break;
      }
    }
  }
  SetPgaCellLine(found, row, column);
}

void PgaCrossTable::NuevaAsig(int row, int column) {
  // Only the map entry is cleared; the line record stays untouched and can be brought back by
  // OtraLineaPGA.
  if (IsRealLine(GetPgaCellLine(row, column))) SetPgaCellLine(NoEntry, row, column);
}

// Only slots below both the capacity and the vector size are searched. A result of -1 means every
// slot is taken.
int32_t PgaCrossTable::FreeLineSlot() const {
  const int slots = std::min<int>(SubjectLineCapacity, static_cast<int>(model_.SubjectLines.size()));
  for (int i = 0; i < slots; ++i) {
    // A line in use keeps its slot even with its subject still empty.
    if (model_.SubjectLines[static_cast<std::size_t>(i)].ID == NoEntry) return i;
  }
  return -1;
}

int32_t PgaCrossTable::StoreCopy(const SubjectLineRecord& source, int row, int column) {
  if (!InTable(row, column)) return NoEntry;
  const int32_t slot = FreeLineSlot();
  if (slot < 0) return NoEntry;
  SubjectLineRecord& line = model_.SubjectLines[static_cast<std::size_t>(slot)];
  line = source;
  line.ID = slot;
  // The copy's row and column fields are rewritten to this cell's entities, so it matches the cell
  // it lands in.
  SetField(FieldOf(line, PgaRowKind), AxisAbbrev(PgaRowKind, row));
  SetField(FieldOf(line, PgaColumnKind), AxisAbbrev(PgaColumnKind, column));
  // The count grows only when the slot lies at or past it. With a count of 10, slot 10 makes it
  // 11, while slot 4 leaves it alone.
  if (model_.SubjectLineCount <= slot) model_.SubjectLineCount = slot + 1;
  model_.KeysPending = true;
  SetPgaCellLine(slot, row, column);
  return slot;
}

int32_t PgaCrossTable::NewLine(int row, int column, std::string_view third) {
  // A slot brings nothing of a line it once held: no rooms, preferences or
  // availability.
  SubjectLineRecord fresh;
  // The record is freed before it is filled, and StoreCopy then sets its row and column fields.
  // Only the third kind's field comes from `third`.
  storage::FreeSubjectLine(fresh);
  SetField(FieldOf(fresh, ThirdKind()), third);
  return StoreCopy(fresh, row, column);
}

PgaPanelValues PgaCrossTable::PanelValues(int row, int column) const {
  PgaPanelValues values;
  const int32_t line = GetPgaCellLine(row, column);
  // An empty cell fills only the subject, teacher and group fields its axes supply; the third kind
  // and every other field stay empty.
  if (!IsRealLine(line)) {
    const auto axisEntity = [&](char kind) {
      if (PgaRowKind == kind) return AxisAbbrev(kind, row);
      if (PgaColumnKind == kind) return AxisAbbrev(kind, column);
      return std::string();
    };
    values.Subject = axisEntity(Subjects);
    values.Teacher = axisEntity(Teachers);
    values.Group = axisEntity(Groups);
    return values;
  }
  const SubjectLineRecord& l = model_.SubjectLines[static_cast<std::size_t>(line)];
  values.Subject = FieldText(l.ASIG);
  values.Teacher = FieldText(l.PROF);
  values.Group = FieldText(l.GRUP);
  values.Room = FieldText(l.AULA[0]);
  values.Activity = FieldText(l.ACTIV);
  values.Students = std::to_string(l.NALUM);
  values.Hours = FieldText(l.NHORAS);
  values.Sessions = FieldText(l.SESI);
  // A zero character shows as empty; any other is a one-letter text.
  values.Building = l.EDIFICIO == 0 ? std::string() : std::string(1, l.EDIFICIO);
  values.Type = l.TIPO == 0 ? std::string() : std::string(1, l.TIPO);
  values.Connection = ConnectionText(l.NCON);
  values.FlexibleConnection = ConnectionText(l.NCONFLEX);
  values.ConnectionLevel = ConnectionText(l.NIVELCON);
  values.ConnectedSessions = FieldText(l.SESICON);
  return values;
}

bool PgaCrossTable::WritePanel(int row, int column, const PgaPanelValues& values,
                               const std::function<std::string(std::string_view field)>& title) {
  const int32_t line = GetPgaCellLine(row, column);
  // Only a shown line can be written. Subject, teacher and group are not changed here.
  if (!IsRealLine(line)) return false;
  const std::pair<const char*, const std::string*> ruled[] = {
      {"AULA0", &values.Room},         {"ACTIV", &values.Activity},
      {"NALUM", &values.Students},     {"NHORAS", &values.Hours},
      {"SESI", &values.Sessions},      {"TIPO", &values.Type},
      {"EDIFICIO", &values.Building},  {"NCON", &values.Connection},
      {"NCONFLEX", &values.FlexibleConnection}, {"NIVELCON", &values.ConnectionLevel},
      {"SESICON", &values.ConnectedSessions},
  };
  // Every field is checked before any is written, so one failing field leaves the whole line
  // unchanged. Titles come from `title` when given, else from FieldLabel.
  for (const auto& [field, text] : ruled) {
    if (!TakeRuledText(field, false, *text, title ? title(field) : FieldLabel(field))) return false;
  }
  SubjectLineRecord& l = model_.SubjectLines[static_cast<std::size_t>(line)];
  SetField(l.AULA[0], values.Room);
  SetField(l.ACTIV, values.Activity);
  // A missing or unreadable number becomes 0.
  l.NALUM = static_cast<int16_t>(TypedNumber(values.Students, 0));
  SetField(l.NHORAS, values.Hours);
  SetField(l.SESI, values.Sessions);
  // Only the first character of Type and Building is stored; an empty text stores zero.
  l.TIPO = values.Type.empty() ? '\0' : values.Type.front();
  l.EDIFICIO = values.Building.empty() ? '\0' : values.Building.front();
  // Connection fields outside 1..999, or empty ones, are stored as NoEntry.
  l.NCON = TypedConnection(values.Connection);
  l.NCONFLEX = TypedConnection(values.FlexibleConnection);
  l.NIVELCON = TypedConnection(values.ConnectionLevel);
  SetField(l.SESICON, values.ConnectedSessions);
  model_.KeysPending = true;
  return true;
}

void PgaCrossTable::SetThirdEntity(int row, int column, std::string_view abbrev) {
  const int32_t line = GetPgaCellLine(row, column);
  if (!IsRealLine(line)) return;
  SetField(FieldOf(model_.SubjectLines[static_cast<std::size_t>(line)], ThirdKind()),
           abbrev);
  model_.KeysPending = true;
}

// --- Moves and the clipboard -----------------------------------------------------------

bool PgaCrossTable::MoveLine(PgaCell from, PgaCell to) {
  // The source is not bounds-checked, but an out-of-table source reads as NoEntry and returns
  // false.
  if (from == to || !InTable(to.Row, to.Column)) return false;
  const int32_t line = GetPgaCellLine(from.Row, from.Column);
  if (!IsRealLine(line)) return false;
  SubjectLineRecord& l = model_.SubjectLines[static_cast<std::size_t>(line)];
  // The fields are rewritten before the source is searched, so the moved line no longer matches
  // there. OtraLineaPGA then shows one of the other lines left in that cell.
  SetField(FieldOf(l, PgaRowKind), AxisAbbrev(PgaRowKind, to.Row));
  SetField(FieldOf(l, PgaColumnKind), AxisAbbrev(PgaColumnKind, to.Column));
  model_.KeysPending = true;
  SetPgaCellLine(NoEntry, from.Row, from.Column);
  OtraLineaPGA(from.Row, from.Column);
  // Any line shown at the target before is only hidden, not removed.
  SetPgaCellLine(line, to.Row, to.Column);
  return true;
}

void PgaCrossTable::FreeLine(int32_t line) {
  // The line's sessions are dropped first, then its slot is freed.
  storage::DropSessionsOfLine(line);
  storage::FreeSubjectLine(model_.SubjectLines[static_cast<std::size_t>(line)]);
  model_.KeysPending = true;
}

bool PgaCrossTable::CopyLine(int row, int column) {
  // The clipboard is cleared first, so even a copy from an empty cell leaves it cleared.
  std::memset(static_cast<void*>(&PgaClipboardLine), 0, sizeof PgaClipboardLine);
  const int32_t line = GetPgaCellLine(row, column);
  if (!IsRealLine(line)) return false;
  PgaClipboardLine = model_.SubjectLines[static_cast<std::size_t>(line)];
  return true;
}

bool PgaCrossTable::CutLine(int row, int column) {
  if (!CopyLine(row, column)) return false;
  // The cell is emptied before the search, so OtraLineaPGA looks for another line by the axis
  // abbreviations.
  FreeLine(GetPgaCellLine(row, column));
  SetPgaCellLine(NoEntry, row, column);
  OtraLineaPGA(row, column);
  return true;
}

bool PgaCrossTable::PasteLine(int row, int column) {
  if (!ClipboardHoldsLine()) return false;
  // The clipboard keeps its line, so the same line can be pasted into more cells, each into a new
  // slot.
  return StoreCopy(PgaClipboardLine, row, column) != NoEntry;
}

bool PgaCrossTable::DeleteLine(int row, int column) {
  // Unlike CutLine, this also clears the clipboard and leaves the cell empty without showing
  // another matching line.
  std::memset(static_cast<void*>(&PgaClipboardLine), 0, sizeof PgaClipboardLine);
  const int32_t line = GetPgaCellLine(row, column);
  if (!IsRealLine(line)) return false;
  FreeLine(line);
  SetPgaCellLine(NoEntry, row, column);
  return true;
}
