/*
 * Holds the preference editor's logic apart from its widgets. For each of the four panels it keeps
 * a shown grid and the grid the panel's text fixes, which LoadGrids rebuilds from the fed
 * PreferenceSlots. A typed key goes through TypeKey into StoreCell, then through StoreGrid into
 * the record's CUAD. A committed text is normalised in CommitText, written into PREF by StoreText,
 * and the grids are reloaded. The clipboard, PasteOnto and the wizard all end in CommitText or in
 * direct record overwrites, and any change of record bytes sets UnsavedEdits; Recuento sums the
 * lines' hours for the labels.
 */
#include "planning/rules/preference_editor_state.h"

#include <algorithm>
#include <cstring>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/entity_counts.h"
#include "planning/rules/planning_texts.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"
#include "storage/open_data_set.h"

namespace planning {

namespace {

// Words used only by the labels built here; STot, SReal and SDisp head the three figures of
// CountLine.
const MessageKey STot("STot", "Tot");
const MessageKey SReal("SReal", "Real");
const MessageKey SDisp("SDisp", "Disp");
const MessageKey SAsignat("SAsignat", "Asignatura");

// The letter codes of the line, teacher and group panels, in the order a blank steps through them;
// after 'o' the cycle wraps back to the free code '.'.
constexpr std::string_view kLetterCodes = ".pxzado";

// A text's code, read whole: the display text of ten items may be longer
// than a typed text, and a read cut at the typed length would make its last
// item another.
std::array<char, PreferenceCodeSize> CodeOf(std::string_view text) {
  // The array starts zeroed, and the parse is given the whole text length, as required above.
  std::array<char, PreferenceCodeSize> code{};
  ParsePreferenceText(PreferenceCodeRef(code), text, text.size());
  return code;
}

// An empty grid of GridCells free cells, which every panel starts from and is reset to on each
// load.
std::string Blank() { return std::string(GridCells, '.'); }

// A record's field replaced by new bytes; true when they differ.
template <std::size_t N>
bool Overwrite(char (&field)[N], const char* bytes, std::size_t count) {
  // Only the first count bytes are compared and written, and the rest of the field is left as it
  // was; comparing first lets callers set UnsavedEdits only on a real change.
  if (std::memcmp(field, bytes, count) == 0) return false;
  std::memcpy(field, bytes, count);
  return true;
}

// The title of a name label: the looked-up word, ":" and a line break.
std::string Title(const MessageKey& key) { return MessageText(key) + ":\n"; }

// Line has no entity table and falls to the default, but Record and PasteOnto both return before
// calling this for Line.
EntityTable TableOf(PrefPanel panel) {
  switch (panel) {
    case PrefPanel::Teacher: return EntityTable::Teachers;
    case PrefPanel::Group: return EntityTable::Groups;
    default: return EntityTable::Rooms;
  }
}

}  // namespace

// The number indexes grids_ and the label arrays of PrefCounts; Room leaves the switch and gets 3.
int PanelNumber(PrefPanel panel) {
  switch (panel) {
    case PrefPanel::Line: return 0;
    case PrefPanel::Teacher: return 1;
    case PrefPanel::Group: return 2;
    case PrefPanel::Room: break;
  }
  return 3;
}

// Only rooms take the capacities 1 to 9, through LegendCodes; the other panels take the letter
// codes alone.
std::string_view PanelCodes(PrefPanel panel) { return panel == PrefPanel::Room ? LegendCodes : kLetterCodes; }

// Each letter code has its own background and text colours; the digits 1 to 9 share one pair, and
// anything else, '.' and blanks included, gets the silver default pair.
PrefCellColours PrefCellColoursOf(char code) {
  constexpr int32_t black = 0, white = 16777215, silver = 12632256;
  switch (code) {
    case 'p': return {8421504, white};
    case 'x': return {255, white};
    case 'z': return {8388736, white};
    case 'a': return {65535, black};
    case 'd': return {16776960, black};
    case 'o': return {8388608, white};
    default: break;
  }
  if (code >= '1' && code <= '9') return {black, white};
  return {silver, black};
}

// Each figure is a count of half-hour cells, so multiplying by 0.5 shows hours: 7, 4 and 10 print
// as "Tot:3.5 Real:2.0 Disp:5.0 ", using the looked-up words, with every part ending in a blank.
std::string CountLine(int total, int real, int usable) {
  std::string line;
  for (const auto& [key, cells] : {std::pair{&STot, total}, std::pair{&SReal, real}, std::pair{&SDisp, usable}}) {
    line += MessageText(*key) + ":" + platform::FormatReal("%3.1f", cells * 0.5) + " ";
  }
  return line;
}

// --- The state ----------------------------------------------------------------------------

PrefEditorState::PrefEditorState(PreferenceSlots& fed)
    : fed_(fed),
      days_(std::clamp<int>(Model().Parameters.DaysPerWeek, 1, 7)),
      hours_(std::clamp<int>(Model().Parameters.HoursPerDay, 1, 20)),
      halfHours_(Model().Parameters.HalfHourMode != 0),
      lineTyped_(Blank()),
      clipGrid_(Blank()) {
  // Both grids of every panel start blank; days and hours were clamped above to 1..7 and 1..20, so
  // the grid shape is fixed for the editor's life.
  for (Grids& grids : grids_) grids = {Blank(), Blank()};
}

// Columns come in day pairs; without half hours the odd (second-half) columns are hidden, so
// column 3 shows only in half-hour mode.
bool PrefEditorState::ColumnShown(int column) const {
  return column >= 0 && column < Columns() && (halfHours_ || column % 2 == 0);
}

// Cells run day by day, with hours_ rows of two halves per day: with 8 hours, row 3 column 5 (day
// 2, second half) gives 2*8*2 + 3*2 + 1 = 39.
int PrefEditorState::IndiceCeldaPref(int row, int column) const {
  return (column / 2) * hours_ * 2 + row * 2 + column % 2;
}

PreferenceSlot& PrefEditorState::Slot(PrefPanel panel) {
  switch (panel) {
    case PrefPanel::Line: return fed_.Subject;
    case PrefPanel::Teacher: return fed_.Teacher;
    case PrefPanel::Group: return fed_.Group;
    case PrefPanel::Room: break;
  }
  return fed_.Room;
}

const PreferenceSlot& PrefEditorState::Slot(PrefPanel panel) const {
  // The const overload reuses the non-const one, which only picks a member of fed_.
  return const_cast<PrefEditorState*>(this)->Slot(panel);
}

const std::string& PrefEditorState::Text(PrefPanel panel) const { return Slot(panel).Text; }
const std::string& PrefEditorState::Abbrev(PrefPanel panel) const { return Slot(panel).Abbrev; }

SubjectLineRecord* PrefEditorState::CurrentLine() const {
  TimetableModel& model = Model();
  // The fed line index must lie within both the model's count and the array's capacity, and the
  // row must be live; otherwise there is no line to edit.
  if (fed_.Line < 0 || fed_.Line >= std::min(model.SubjectLineCount, SubjectLineCapacity)) return nullptr;
  SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(fed_.Line)];
  return line.ID == NoEntry ? nullptr : &line;
}

EntityRecord* PrefEditorState::Record(PrefPanel panel) const {
  if (panel == PrefPanel::Line) return nullptr;
  const EntityTable table = TableOf(panel);
  TimetableModel& model = Model();
  const PreferenceSlot& slot = Slot(panel);
  if (slot.Record != NoEntry) {
    // The record fed, and only while it still goes by the name shown.
    EntityRecord* record = model.GetEntity(table, slot.Record);
    return record && record->ID != NoEntry && FieldText(record->ABREV) == slot.Abbrev ? record : nullptr;
  }
  // LookupCountRef is pointed at this table's count before each FindEntityByAbbrev call, here and
  // in PasteOnto; an index below ToBeChosen counts as found.
  LookupCountRef = &model.Count(table);
  const int32_t index = FindEntityByAbbrev(table, Slot(panel).Abbrev, -1);
  return index < ToBeChosen ? model.GetEntity(table, index) : nullptr;
}

bool PrefEditorState::Shown(PrefPanel panel) const {
  const std::string& abbrev = Slot(panel).Abbrev;
  if (abbrev.empty()) return false;
  // A teacher or room whose abbreviation starts with '*' shows nothing; the line and group panels
  // show any non-empty abbreviation.
  return panel == PrefPanel::Line || panel == PrefPanel::Group || abbrev.front() != '*';
}

std::optional<PrefPanel> PrefEditorState::Active() const {
  for (PrefPanel panel : AllPrefPanels) {
    // The mode must equal a panel's enum letter; any other mode leaves no panel active.
    if (fed_.Mode == static_cast<char>(panel)) return panel;
  }
  return std::nullopt;
}

void PrefEditorState::Activate(PrefPanel panel) { fed_.Mode = static_cast<char>(panel); }

// --- Loading ------------------------------------------------------------------------------

void PrefEditorState::LoadGrids() {
  // A load forgets what was typed on the line panel, so a blank there cycles from '.' again.
  lineTyped_ = Blank();
  gridsLoaded_ = 0;
  const std::size_t week = static_cast<std::size_t>(days_ * hours_ * 2);
  for (PrefPanel panel : AllPrefPanels) {
    Grids& grids = GridsOf(panel);
    grids = {Blank(), Blank()};
    if (!Shown(panel)) continue;
    gridsLoaded_ = 1;
    const auto code = CodeOf(Slot(panel).Text);
    // The code grid holds what the panel's text fixes; StoreCell writes the own grid only where
    // this grid is '.'.
    ExpandPreferenceCode(CellGridRef(grids.Code.data(), GridCells), ConstPreferenceCodeRef(code), 1);
    if (panel == PrefPanel::Line) {
      RefreshLine();
      continue;
    }
    // The text's code where it sets one, else the entity's own grid.
    grids.Shown = grids.Code;
    const std::string& own = Slot(panel).Grid;
    // Only the week's cells (days x hours x 2) take the own grid where the text sets nothing; the
    // cells past the week stay blank.
    for (std::size_t i = 0; i < week; ++i) {
      if (grids.Shown[i] == '.') grids.Shown[i] = own[i];
    }
  }
}

void PrefEditorState::RefreshLine() {
  const SubjectLineRecord* line = CurrentLine();
  if (!line) return;
  // Everything that restricts the line: its own grid and text, those of
  // its group, teacher and room, for every line of its connection.
  std::string& shown = GridsOf(PrefPanel::Line).Shown;
  shown = Blank();
  BuildLineCellMask(*line, CellGridRef(shown.data(), GridCells), 2);
}

char PrefEditorState::Cell(PrefPanel panel, int row, int column) const {
  // Positions outside the grid read as a blank, which PrefCellColoursOf paints with the default
  // pair.
  if (row < 0 || row >= hours_ || column < 0 || column >= Columns()) return ' ';
  return GridsOf(panel).Shown[static_cast<std::size_t>(IndiceCeldaPref(row, column))];
}

// --- Cells ---------------------------------------------------------------------------------

PrefEditorState::Typed PrefEditorState::TypeKey(PrefPanel panel, int row, int column, char key) {
  Typed typed;
  // Enter stores nothing and moves the cursor on, even from outside the grid.
  if (key == '\r') {
    typed.MoveOn = true;
    return typed;
  }
  if (row < 0 || row >= hours_ || column < 0 || column >= Columns()) return typed;
  const std::size_t i = static_cast<std::size_t>(IndiceCeldaPref(row, column));
  const std::string_view codes = PanelCodes(panel);
  typed.MoveOn = true;
  if (key == ' ') {
    // The cycle goes on from what the cell holds; the cursor stays for the
    // next blank. A code outside the cycle starts it again.
    const char current = panel == PrefPanel::Line ? lineTyped_[i] : GridsOf(panel).Shown[i];
    // On the line panel the step starts from lineTyped_ rather than the shown mask: with 'x' typed
    // there, a blank stores 'z'.
    const std::size_t at = codes.find(current);
    key = at == std::string_view::npos ? '.' : codes[(at + 1) % codes.size()];
    typed.MoveOn = false;
  }
  // Upper-case letter codes are lowered, so 'X' stores 'x'; a key outside the panel's codes, such
  // as a digit on a teacher panel, stores '.'.
  if (std::string_view("PXZADO").find(key) != std::string_view::npos) key = static_cast<char>(key - 'A' + 'a');
  if (codes.find(key) == std::string_view::npos) key = '.';
  typed.Stored = StoreCell(panel, row, column, key);
  return typed;
}

bool PrefEditorState::StoreCell(PrefPanel panel, int row, int column, char code) {
  // The null character, a code outside the panel's set, or a position outside the grid is refused
  // before anything changes.
  if (code == '\0' || PanelCodes(panel).find(code) == std::string_view::npos) return false;
  if (row < 0 || row >= hours_ || column < 0 || column >= Columns()) return false;
  const std::size_t i = static_cast<std::size_t>(IndiceCeldaPref(row, column));
  Grids& grids = GridsOf(panel);
  // The line grid shows the merged mask; what was typed is kept apart.
  char& typedCell = panel == PrefPanel::Line ? lineTyped_[i] : grids.Shown[i];
  typedCell = code;
  std::string& own = Slot(panel).Grid;
  if (grids.Code[i] == '.') {
    own[i] = code;
    // Without half hours the shown column is even, so i + 1 is the hidden second half of the same
    // day and takes the same code.
    if (!halfHours_) own[i + 1] = code;
  } else {
    // The text fixes this cell.
    typedCell = grids.Code[i];
  }
  // Only a changed record marks unsaved edits; the line mask is rebuilt after every store,
  // whichever panel's grid changed.
  if (StoreGrid(panel)) UnsavedEdits = true;
  RefreshLine();
  return true;
}

std::optional<std::pair<int, int>> PrefEditorState::NextCell(int row, int column) const {
  // Without half hours the cursor moves in steps of two over the hidden halves, so the last column
  // that has a next one is the last even column.
  const int last = halfHours_ ? Columns() - 1 : Columns() - 2;
  if (column < last) return std::pair{row, column + (halfHours_ ? 1 : 2)};
  if (row + 1 < hours_) return std::pair{row + 1, 0};
  return std::nullopt;
}

bool PrefEditorState::StoreGrid(PrefPanel panel) {
  // Only the week's cells are written into CUAD; with no line or record found, no change is
  // reported.
  const std::size_t week = static_cast<std::size_t>(days_ * hours_ * 2);
  const std::string& own = Slot(panel).Grid;
  if (panel == PrefPanel::Line) {
    SubjectLineRecord* line = CurrentLine();
    return line && Overwrite(line->CUAD, own.data(), week);
  }
  EntityRecord* record = Record(panel);
  return record && Overwrite(record->CUAD, own.data(), week);
}

// --- Texts ---------------------------------------------------------------------------------

bool PrefEditorState::StoreText(PrefPanel panel) {
  // The parsed code is what goes into PREF, not the text itself; the byte comparison means an
  // equal text leaves UnsavedEdits alone.
  const auto code = CodeOf(Slot(panel).Text);
  if (panel == PrefPanel::Line) {
    SubjectLineRecord* line = CurrentLine();
    return line && Overwrite(line->PREF, code.data(), code.size());
  }
  EntityRecord* record = Record(panel);
  return record && Overwrite(record->PREF, code.data(), code.size());
}

void PrefEditorState::CommitText(std::string_view typed) {
  const std::optional<PrefPanel> panel = Active();
  if (!panel) return;
  std::string text(typed);
  if (*panel != PrefPanel::Line) {
    // Alternation is a rule of subject lines alone.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
      if ((text[i] == 'A' || text[i] == 'a') && (text[i + 1] == 'L' || text[i + 1] == 'l') &&
          (text[i + 2] == 'T' || text[i + 2] == 't')) {
        text.replace(i, 3, "---");
      }
    }
  }
  if (*panel == PrefPanel::Room) {
    // A room's capacities live in its grid; an item with a capacity as its
    // kind is not read.
    for (std::size_t i = 1; i < text.size(); ++i) {
      // The digit before a '(' and the character before that digit are blanked with it, so "x3("
      // becomes three blanks.
      if (text[i] != '(' || text[i - 1] < '1' || text[i - 1] > '9') continue;
      text[i] = text[i - 1] = ' ';
      if (i >= 2) text[i - 2] = ' ';
    }
  }
  const auto code = CodeOf(text);
  // The slot takes the text back in display form, read and written again, so the model holds the
  // normalised form; LoadGrids then rebuilds every panel from it.
  Slot(*panel).Text = FormatPreferenceCode(ConstPreferenceCodeRef(code));
  if (StoreText(*panel)) UnsavedEdits = true;
  LoadGrids();
}

// --- The clipboard -------------------------------------------------------------------------

bool PrefEditorState::PasteOntoOffered() const {
  const std::optional<PrefPanel> panel = Active();
  return clipboardFull_ && panel && *panel != PrefPanel::Line;
}

void PrefEditorState::Copy() {
  // The clipboard counts as full even with no panel active, in which case it keeps its earlier
  // grid and text.
  clipboardFull_ = true;
  const std::optional<PrefPanel> panel = Active();
  if (!panel) return;
  clipGrid_ = Slot(*panel).Grid;
  clipText_ = Slot(*panel).Text.substr(0, 99);
}

void PrefEditorState::Replace(PrefPanel panel, const std::string& grid, std::string_view text) {
  Slot(panel).Grid = grid;
  // Padding or cutting the grid to GridCells lets StoreGrid read a full week from it; the text is
  // then committed to the active panel.
  Slot(panel).Grid.resize(GridCells, '.');
  const bool gridChanged = StoreGrid(panel);
  if (gridChanged) UnsavedEdits = true;
  CommitText(text);
}

void PrefEditorState::Cut() {
  Copy();
  if (const std::optional<PrefPanel> panel = Active()) Replace(*panel, Blank(), "");
}

void PrefEditorState::Paste() {
  if (const std::optional<PrefPanel> panel = Active()) Replace(*panel, clipGrid_, clipText_);
}

int PrefEditorState::PasteOnto(const std::vector<std::string>& abbrevs) {
  const std::optional<PrefPanel> panel = Active();
  if (!panel || *panel == PrefPanel::Line) return 0;
  const EntityTable table = TableOf(*panel);
  TimetableModel& model = Model();
  const std::size_t week = static_cast<std::size_t>(days_ * hours_ * 2);
  const auto code = CodeOf(clipText_);
  int written = 0;
  bool shownWritten = false;
  for (const std::string& abbrev : abbrevs) {
    // An abbreviation holding '*' is a pattern and is passed over; any other must find its record
    // exactly.
    if (abbrev.find('*') != std::string::npos) continue;
    LookupCountRef = &model.Count(table);
    const int32_t index = FindEntityByAbbrev(table, abbrev, -1);
    EntityRecord* record = index < ToBeChosen ? model.GetEntity(table, index) : nullptr;
    if (!record) continue;
    // Both overwrites run before either result is read, so the text and the grid are each written
    // even when the other already matched.
    const bool textChanged = Overwrite(record->PREF, code.data(), code.size());
    const bool gridChanged = Overwrite(record->CUAD, clipGrid_.data(), week);
    if (textChanged || gridChanged) UnsavedEdits = true;
    // The count includes every record found, whether or not it changed.
    ++written;
    if (abbrev == Slot(*panel).Abbrev) shownWritten = true;
  }
  // The panel showing one of them shows what it now holds, so that its
  // next edit does not write its old grid back.
  if (shownWritten) {
    PreferenceSlot& slot = Slot(*panel);
    // The abbreviation is passed as a copy, so filling the slot cannot alter the name being looked
    // up.
    FillEntitySlot(table, std::string(slot.Abbrev), slot, slot.Record);
    LoadGrids();
  }
  return written;
}

// --- The wizard ----------------------------------------------------------------------------

std::string PrefEditorState::WizardSample() const {
  const std::optional<PrefPanel> panel = Active();
  return panel ? Slot(*panel).Text : std::string();
}

void PrefEditorState::TakeWizardSample(std::string_view sample) {
  if (!Active()) return;
  // The sample is cut to 99 characters and committed like typed text, so the panel's "Alt" and
  // capacity rules apply to it.
  CommitText(sample.substr(0, 99));
}

// --- The counts ----------------------------------------------------------------------------

PrefCounts PrefEditorState::Recuento() const {
  PrefCounts counts;
  TimetableModel& model = Model();
  const std::string& subject = Abbrev(PrefPanel::Line);
  const std::string& teacher = Abbrev(PrefPanel::Teacher);
  const std::string& group = Abbrev(PrefPanel::Group);
  const std::string& room = Abbrev(PrefPanel::Room);

  // The hours the lines give each: Tot.
  int lineTot = 0, teacherTot = 0, groupTot = 0, roomTot = 0;
  const int lines = std::min(model.SubjectLineCount, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) continue;
    // Hours are read as half hours, the unit CountLine expects; a line counts for a room when any
    // of its rooms matches, and for the line panel only when subject, teacher and group all match.
    const int h = HoursTextToHalfHours(FieldText(line.NHORAS));
    if (FieldText(line.PROF) == teacher) teacherTot += h;
    if (FieldText(line.GRUP) == group) groupTot += h;
    for (const auto& aula : line.AULA) {
      if (FieldText(aula) == room) {
        roomTot += h;
        break;
      }
    }
    if (FieldText(line.ASIG) == subject && FieldText(line.PROF) == teacher && FieldText(line.GRUP) == group) {
      lineTot += h;
    }
  }

  // Real from the class hours, Disp from the grid under the text.
  const auto entity = [&](PrefPanel panel, const MessageKey& title, int total,
                          const auto& name, int (*classHours)(int)) {
    // A panel's labels are filled only when its record is found: Real comes from the class-hours
    // count for its ID, Disp from the cells its grid leaves under its text.
    const std::size_t n = static_cast<std::size_t>(PanelNumber(panel));
    const EntityRecord* record = Record(panel);
    if (!record) return;
    counts.Names[n] = Title(title) + std::string(FieldText(record->ABREV)) + " >> " + name(*record);
    const int real = classHours(record->ID);
    const int usable = CountUsableCells(ConstCellGridRef(record->CUAD), ConstPreferenceCodeRef(record->PREF));
    counts.Counts[n] = CountLine(total, real, usable);
  };
  const auto nombre = [](const EntityRecord& r) { return std::string(FieldText(r.NOMBRE)); };
  if (!teacher.empty()) {
    counts.LegendWidth = LegendLetterWidth;
    // The teachers'-subject rows that name the teacher add their "*" lines.
    const int rows = std::min<int>(model.TeacherSubjectCount, static_cast<int>(model.TeacherSubjects.size()));
    for (int r = 0; r < rows; ++r) {
      const TeacherSubjectRecord& row = model.TeacherSubjects[static_cast<std::size_t>(r)];
      if (row.ID == NoEntry) continue;
      for (int k = 0; k < 10; ++k) {
        if (FieldText(row.PR[k]) != teacher) continue;
        // Each of a row's ten teacher places that names the teacher adds the row's wildcard-line
        // hours times that place's NGR value.
        teacherTot += WildcardLineHours(FieldText(row.ASIG), FieldText(row.NIVEL), FieldText(row.CURSO)) * row.NGR[k];
      }
    }
    entity(PrefPanel::Teacher, SProfe, teacherTot, nombre, CountTeacherClassHours);
  }
  if (!group.empty()) {
    counts.LegendWidth = LegendLetterWidth;
    const auto groupName = [](const EntityRecord& r) {
      return std::string(FieldText(r.TURNO)) + " " + std::string(FieldText(r.NIVEL)) + " " +
             std::string(FieldText(r.CURSO)) + " " + std::string(FieldText(r.GRUPO));
    };
    entity(PrefPanel::Group, SGrupo, groupTot, groupName, CountGroupClassHours);
  }
  if (!room.empty()) {
    // The panels run in this order, so the last one to set LegendWidth wins: a room shows the full
    // legend unless a subject is also fed, which narrows it back to the letters.
    counts.LegendWidth = LegendFullWidth;
    entity(PrefPanel::Room, SAula, roomTot, nombre, CountRoomClassHours);
  }
  if (!subject.empty()) {
    counts.LegendWidth = LegendLetterWidth;
    const int32_t name = FindSubjectNameByAbbrev(subject, -1);
    // A found subject name has an index below NoEntry; the line's figures use its fed grid and
    // text and its own weekly hours, not a record's.
    if (name < NoEntry) {
      // The line counts its own: its weekly hours, and the cells its own
      // grid leaves under its own text.
      const SubjectLineRecord* line = CurrentLine();
      const int real = line ? HoursTextToHalfHours(FieldText(line->NHORAS)) : 0;
      const auto code = CodeOf(Text(PrefPanel::Line));
      const int usable = CountUsableCells(ConstCellGridRef(Slot(PrefPanel::Line).Grid.data(), GridCells),
                                          ConstPreferenceCodeRef(code));
      counts.Names[0] = Title(SAsignat) + subject + " >> " +
                        std::string(FieldText(model.SubjectNames[static_cast<std::size_t>(name)].NOMBRE));
      counts.Counts[0] = CountLine(lineTot, real, usable);
    }
  }
  return counts;
}

namespace {
// A counter rather than a flag, so it returns to zero only when every message opened has closed.
int refusalsShown = 0;
}  // namespace

bool PreferenceRefusalShown() { return refusalsShown > 0; }

bool TakePreferenceItems(std::string_view text, bool taken) {
  const std::string refusal = PreferenceTextRefusal(text, taken);
  // An empty refusal means the text is accepted and no message is shown.
  if (refusal.empty()) return true;
  // The guard raises the count before ShowMessage and lowers it however the function is left, so
  // PreferenceRefusalShown is true only while the message call runs.
  struct Shown {
    Shown() { ++refusalsShown; }
    ~Shown() { --refusalsShown; }
  } shown;
  platform::UI().ShowMessage(AttentionTitle, refusal, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  return false;
}

}  // namespace planning
