/*
 * Holds the six layout entries, the paper and element-code tables, and the functions that fill,
 * reshape and check a layout. DefaultCellConfig resets the cell part, the page part or both.
 * SmallCellModel and LargeCellModel then set the layout's table, clear the code it hides and place
 * the boxes. They rely on the defaults having put As4, Pr4 and Gr into cell slots 0 to 2.
 * LayoutFont maps a flat font number 0 to 23 onto the fields of CellLayoutFonts in the settings
 * files' order, which SanitiseCellLayout walks. Element tags are 1-based positions in the code
 * tables.
 */
#include "storage/cell_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/model/text_utilities.h"
#include "platform/code_page.h"

// Value-initialised, so every record and font starts zeroed.
std::array<CellLayoutEntry, CellLayoutCount> CellLayouts{};

// PaperIndex indexes this table, and DefaultPaperIndex names row 7. SanitiseCellLayout takes its
// fallback paper sides from the chosen row.
const std::array<PaperSize, PaperSizeCount> PaperSizes = {{
    {"Definido por el usuario", 210, 210},
    {"4A0 1682 \xD7 2378", 1682, 2378},
    {"2A0 1189 \xD7 1682", 1189, 1682},
    {"A0 841 \xD7 1189", 841, 1189},
    {"A1 594 \xD7 841", 594, 841},
    {"A2 420 \xD7 594", 420, 594},
    {"A3 297 \xD7 420", 297, 420},
    {"A4 210 \xD7 297", 210, 297},
    {"A5 148 \xD7 210", 148, 210},
    {"A6 105 \xD7 148", 105, 148},
    {"A7 74 \xD7 105", 74, 105},
    {"A8 52 \xD7 74", 52, 74},
    {"A9 37 \xD7 52", 37, 52},
    {"A10 26 \xD7 37", 26, 37},
    {"B0 1000 \xD7 1414", 1000, 1414},
    {"B1 707 \xD7 1000", 707, 1000},
    {"B2 500 \xD7 707", 500, 707},
    {"B3 353 \xD7 500", 353, 500},
    {"B4 250 \xD7 353", 250, 353},
    {"B5 176 \xD7 250", 176, 250},
    {"B6 125 \xD7 176", 125, 176},
    {"B7 88 \xD7 125", 88, 125},
    {"B8 62 \xD7 88", 62, 88},
    {"B9 44 \xD7 62", 44, 62},
    {"B10 31 \xD7 44", 31, 44},
    {"C0 917 \xD7 1297", 917, 1297},
    {"C1 648 \xD7 917", 648, 917},
    {"C2 458 \xD7 648", 458, 648},
    {"C3 324 \xD7 458", 324, 458},
    {"C4 229 \xD7 324", 229, 324},
    {"C5 162 \xD7 229", 162, 229},
    {"C6 114 \xD7 162", 114, 162},
    {"C7 81 \xD7 114", 81, 114},
    {"C8 57 \xD7 81", 57, 81},
    {"C9 40 \xD7 57", 40, 57},
    {"C10 28 \xD7 40", 28, 40},
    {"Pliego 320 \xD7 480", 320, 480},
    {"Folio 220 \xD7 320", 220, 320},
    {"Cuartilla  160 \xD7 220", 160, 220},
    {"Octavilla 110 \xD7 160", 110, 160},
    {"Letter (Carta) 279 \xD7 216", 279, 216},
    {"Legal (Oficio) 356 \xD7 216", 356, 216},
    {"Tabloid 432 \xD7 279", 432, 279},
}};

namespace {

void SetCode(char (&code)[ElementCodeSize], const char* text) { SetField(code, text); }

// Sets only the box; the code in that slot stays as DefaultCellConfig left it.
void Place(CellLayout& layout, int slot, ElementBox box) { layout.CellBoxes[slot] = box; }

void PlacePage(CellLayout& layout, int slot, const char* code, ElementBox box) {
  SetCode(layout.PageCodes[slot], code);
  layout.PageBoxes[slot] = box;
}

// Only these three layouts get the Num and Abr header elements.
bool IsSingle(int index) {
  return index == SingleGroupLayout || index == SingleTeacherLayout || index == SingleRoomLayout;
}

}  // namespace

// Any other index, including one out of range, maps to Rooms.
EntityTable TableOfLayout(int index) {
  if (index == SingleGroupLayout || index == AllGroupsLayout) return EntityTable::Groups;
  if (index == SingleTeacherLayout || index == AllTeachersLayout) return EntityTable::Teachers;
  return EntityTable::Rooms;
}

namespace {

// A float that is a finite number within the range, else the fallback.
float Sane(float value, float low, float high, float fallback) {
  // NaN and infinities fail isfinite and take the fallback.
  return std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

}  // namespace

FontRecord DefaultFont() {
  // Zero-initialising leaves Colour 0 (black) and Style 0 (plain).
  FontRecord font{};
  SetField(font.FaceName, "Arial");
  font.Size = 10;
  return font;
}

FontRecord& LayoutFont(CellLayoutFonts& fonts, int n) {
  switch (n) {
    case 0: return fonts.OtherTexts;
    case 1: return fonts.HeaderRow;
    case 2: return fonts.HourColumn;
    case 3: return fonts.List;
    default: break;
  }
  // From 4 on, even offsets pick Cell and odd ones Page: 4 gives Cell[0], 5 gives Page[0], and 23
  // gives Page[9]. The clamp keeps a number outside 0 to 23 on slot 0 or 9: 30 gives Cell[9], -1
  // gives Page[0].
  const int slot = std::clamp((n - 4) / 2, 0, CellElementSlots - 1);
  return (n - 4) % 2 == 0 ? fonts.Cell[slot] : fonts.Page[slot];
}

const FontRecord& LayoutFont(const CellLayoutFonts& fonts, int n) {
  // Casting away const lets both overloads share one mapping; the result goes back out as const.
  return LayoutFont(const_cast<CellLayoutFonts&>(fonts), n);
}

void DefaultCellConfig(int index, int part) {
  if (index < 0 || index >= CellLayoutCount) return;
  CellLayoutEntry& entry = CellLayouts[index];
  CellLayout& layout = entry.Layout;
  const FontRecord font = DefaultFont();

  if (part == WholeLayout || part == CellPart) {
    layout.LinesPerCell = 2;
    // All slots are freed and their boxes zeroed before the first three codes are set. Those boxes
    // stay zero until a cell model places them.
    for (int slot = 0; slot < CellElementSlots; ++slot) {
      SetCode(layout.CellCodes[slot], ".");
      layout.CellBoxes[slot] = {0, 0, 0, 0};
    }
    SetCode(layout.CellCodes[0], "As4");
    SetCode(layout.CellCodes[1], "Pr4");
    SetCode(layout.CellCodes[2], "Gr");
    // -11 is the lowest value SanitiseCellLayout keeps.
    layout.CellSession = -11;
    layout.DrawLines = 1;
    layout.Draft = 0;
    layout.InColour = 1;
    layout.AddList = layout.AddComments = layout.OnePerSheet = layout.FitCellHeight = 0;
    layout.AccumulateGroups = layout.RepeatInEveryCell = layout.HideHourColumn = 0;
    layout.FirstHour = 1;
    // Taken from the model as it stands; SanitiseCellLayout later clamps it to 1 to 20.
    layout.LastHour = Model().Parameters.HoursPerDay;
    layout.CurrentHalf = layout.CurrentRow = layout.CurrentDay = 0;
    layout.LineHeight = 24;
    layout.CellWidth = 92;
    // The cell part resets only OtherTexts and the cell fonts; header, hour-column, list and page
    // fonts belong to the page part.
    entry.Fonts.OtherTexts = font;
    for (FontRecord& cellFont : entry.Fonts.Cell) cellFont = font;
  }

  if (part == WholeLayout || part == PagePart) {
    for (int slot = 0; slot < PageElementSlots; ++slot) {
      SetCode(layout.PageCodes[slot], ".");
      layout.PageBoxes[slot] = {0, 0, 0, 0};
    }
    // Every layout gets these four header elements. Slots 4 to 9 are added only for the
    // single-entity layouts named below.
    PlacePage(layout, 0, "TWV", {0, 0, 100, 18});
    PlacePage(layout, 1, "Cen", {120, 0, 420, 18});
    PlacePage(layout, 2, "Tit", {0, 20, 150, 38});
    PlacePage(layout, 3, "Pag", {200, 20, 280, 38});
    if (IsSingle(index)) {
      PlacePage(layout, 4, "Num", {0, 40, 50, 58});
      PlacePage(layout, 5, "Abr", {60, 40, 120, 58});
    }
    if (index == SingleTeacherLayout || index == SingleRoomLayout) PlacePage(layout, 6, "Nom", {200, 40, 500, 58});
    if (index == SingleGroupLayout) PlacePage(layout, 7, "TNCG", {200, 40, 370, 58});
    if (index == SingleTeacherLayout) PlacePage(layout, 8, "Dep", {0, 60, 200, 78});
    if (index == SingleGroupLayout) PlacePage(layout, 9, "Tut", {0, 60, 200, 78});
    // The band height follows the header rows in use: 80 for three rows ending at 78, 60 for two
    // ending at 58, 40 for one ending at 38.
    layout.HeaderBandHeight = index == SingleGroupLayout || index == SingleTeacherLayout ? 80
                              : index == SingleRoomLayout                                ? 60
                                                                                         : 40;
    layout.HeaderBandWidth = 700;
    layout.PaperIndex = DefaultPaperIndex;
    layout.PaperWidth = 210.0f;
    layout.PaperHeight = 297.0f;
    layout.Columns = 1;
    layout.MarginTop = layout.MarginLeft = layout.MarginBottom = layout.MarginRight = 10.0f;
    entry.Fonts.HeaderRow = entry.Fonts.HourColumn = entry.Fonts.List = font;
    for (FontRecord& pageFont : entry.Fonts.Page) pageFont = font;
  }
}

void SmallCellModel(int index) {
  if (index < 0 || index >= CellLayoutCount) return;
  CellLayoutEntry& entry = CellLayouts[index];
  CellLayout& layout = entry.Layout;
  // DefaultCellConfig does not set Table, so the cell models set it here.
  entry.Table = TableOfLayout(index);
  switch (entry.Table) {
    case EntityTable::Groups:
      // A group's timetable shows the subject and the teacher.
      SetCode(layout.CellCodes[2], ".");
      // The all-groups layout's first box ends two pixels sooner than the single one's.
      Place(layout, 0, {4, 4, index == AllGroupsLayout ? 42 : 44, 20});
      Place(layout, 1, {48, 4, 88, 20});
      layout.CellWidth = 92;
      break;
    case EntityTable::Teachers:
      // A teacher's, the subject and the group.
      SetCode(layout.CellCodes[1], ".");
      Place(layout, 0, {4, 4, 44, 20});
      Place(layout, 2, {48, 4, 88, 20});
      layout.CellWidth = 92;
      break;
    case EntityTable::Rooms:
      // A room's, all three.
      Place(layout, 0, {4, 4, 44, 20});
      Place(layout, 1, {48, 4, 88, 20});
      Place(layout, 2, {92, 4, 132, 20});
      // The third box ends at 132, and 4 more pixels give the cell width of 136.
      layout.CellWidth = 136;
      break;
  }
}

void LargeCellModel(int index) {
  if (index < 0 || index >= CellLayoutCount) return;
  CellLayoutEntry& entry = CellLayouts[index];
  CellLayout& layout = entry.Layout;
  entry.Table = TableOfLayout(index);
  // Each box is 80 pixels wide against 40 in the small model, with the same 4-pixel gaps.
  constexpr ElementBox first{4, 4, 84, 20}, second{88, 4, 168, 20}, third{172, 4, 252, 20};
  switch (entry.Table) {
    case EntityTable::Groups:
      SetCode(layout.CellCodes[2], ".");
      Place(layout, 0, first);
      Place(layout, 1, second);
      layout.CellWidth = 172;
      break;
    case EntityTable::Teachers:
      SetCode(layout.CellCodes[1], ".");
      Place(layout, 0, first);
      Place(layout, 2, second);
      layout.CellWidth = 172;
      break;
    case EntityTable::Rooms:
      Place(layout, 0, first);
      Place(layout, 1, second);
      Place(layout, 2, third);
      layout.CellWidth = 256;
      break;
  }
}

// The position plus one is the tag, so this order must match the Tag enum used for the cell texts;
// captions are Windows-1252.
const std::array<ElementCode, CellElementCodeCount> CellElementCodes = {{
    {"Pref", "Preferencias"},
    {"As4", "Asignatura (Abrev)"},
    {"As8", "Asignatura (Abrev. larga)"},
    {"As40", "Asignatura (nombre)"},
    {"Pr4", "Profesor (Abrev)"},
    {"Pr40", "Profesor (Nombre)"},
    {"Dep", "Departamento"},
    {"Gr", "Grupo (Nombre interno)"},
    {"Tur", "Turno"},
    {"Niv", "Nivel"},
    {"Cur", "Curso"},
    {"Gru", "Grupo"},
    {"Au4", "Aula (Abrev)"},
    {"Au40", "Aula (Nombre)"},
    {"Edif", "Edificio"},
    {"Con", "Conexi\xF3n"},
    {"Hora", "Hora de inicio"},
    {"Dura", "Duraci\xF3n de la sesi\xF3n"},
    {"NAI", "N\xFAmero de alumnos"},
    {"DG", "Descripci\xF3n del grupo"},
    {"HorD", "Hora"},
}};

// Position plus one gives page tags 1 to 10.
const std::array<ElementCode, PageElementCodeCount> PageElementCodes = {{
    {"TWV", ""},
    {"Cen", ""},
    {"Tit", "T\xEDtulo"},
    {"Pag", "P\xE1gina"},
    {"Num", "N\xFAmero"},
    {"Abr", "Abreviatura"},
    {"Nom", "Nombre"},
    {"TNCG", "Tur/Niv/Cur/Gru"},
    {"Dep", "Departamento"},
    {"Tut", "Tutor"},
}};

// "as4" matches "As4" and gives 2. "." and an empty code match no entry and give 0.
int CellElementTag(std::string_view code) {
  for (int i = 0; i < CellElementCodeCount; ++i) {
    if (platform::EqualsNoCaseCp1252(code, CellElementCodes[i].Code)) return i + 1;
  }
  return 0;
}

// Compared exactly: "tit" gives 0.
int PageElementTag(std::string_view code) {
  for (int i = 0; i < PageElementCodeCount; ++i) {
    if (code == PageElementCodes[i].Code) return i + 1;
  }
  return 0;
}

void SanitiseFont(FontRecord& font) {
  // Forcing the last byte to zero terminates a face name that filled all 52 bytes.
  font.FaceName[sizeof font.FaceName - 1] = 0;
  if (font.Size < 1 || font.Size > 200) font.Size = DefaultFont().Size;
  // Clears any bits beyond the four style flags.
  font.Style &= FontBold | FontItalic | FontUnderline | FontStrikeOut;
}

void SanitiseCellLayout(CellLayoutEntry& entry) {
  CellLayout& layout = entry.Layout;
  // LinesPerCell is clamped, but a LineHeight or CellWidth out of range falls back to the defaults
  // 24 and 92.
  layout.LinesPerCell = std::clamp(layout.LinesPerCell, 1, 10);
  if (layout.LineHeight < 1 || layout.LineHeight > 1000) layout.LineHeight = 24;
  if (layout.CellWidth < 1 || layout.CellWidth > 4000) layout.CellWidth = 92;
  layout.HeaderBandHeight = std::clamp(layout.HeaderBandHeight, 0, 2000);
  layout.HeaderBandWidth = std::clamp(layout.HeaderBandWidth, 0, 4000);
  // Terminates each 5-byte code at its last byte, so a code holds at most four characters.
  for (char(&code)[ElementCodeSize] : layout.CellCodes) code[ElementCodeSize - 1] = 0;
  for (char(&code)[ElementCodeSize] : layout.PageCodes) code[ElementCodeSize - 1] = 0;
  // Each hour is clamped on its own; a first hour after the last is kept.
  layout.FirstHour = std::clamp(layout.FirstHour, 1, 20);
  layout.LastHour = std::clamp(layout.LastHour, 1, 20);

  layout.CurrentHalf = std::clamp(layout.CurrentHalf, 0, 1);
  layout.CurrentDay = std::clamp(layout.CurrentDay, 0, 6);
  layout.CurrentRow = std::clamp(layout.CurrentRow, 0, 39);
  // CurrentEntity is bounded by GroupCapacity whatever table the layout shows.
  if (layout.CurrentEntity < 0 || layout.CurrentEntity >= GroupCapacity) layout.CurrentEntity = 0;
  // A session below -11 or past SessionCapacity becomes -1.
  if (layout.CellSession < -11 || layout.CellSession >= SessionCapacity) layout.CellSession = -1;

  // PaperIndex is checked first because the next line indexes PaperSizes with it.
  if (layout.PaperIndex < 0 || layout.PaperIndex >= PaperSizeCount) layout.PaperIndex = DefaultPaperIndex;
  if (layout.Orientation != 0 && layout.Orientation != 1) layout.Orientation = 0;
  const PaperSize& paper = PaperSizes[layout.PaperIndex];
  layout.PaperWidth = Sane(layout.PaperWidth, SmallestPaperSide, LargestPaperSide, paper.Width);
  layout.PaperHeight = Sane(layout.PaperHeight, SmallestPaperSide, LargestPaperSide, paper.Height);
  layout.Columns = std::clamp(layout.Columns, 1, MostPageColumns);
  layout.MarginTop = Sane(layout.MarginTop, 0, LargestMargin, 10);
  layout.MarginLeft = Sane(layout.MarginLeft, 0, LargestMargin, 10);
  layout.MarginBottom = Sane(layout.MarginBottom, 0, LargestMargin, 10);
  layout.MarginRight = Sane(layout.MarginRight, 0, LargestMargin, 10);

  // Walks all 24 fonts through the same numbering the settings files use.
  for (int n = 0; n < CellLayoutFontCount; ++n) SanitiseFont(LayoutFont(entry.Fonts, n));
}
