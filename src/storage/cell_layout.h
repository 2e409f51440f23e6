// The cell layouts: how the timetable of each of the six grid modes is drawn
// on screen and printed (lines per cell, the elements of a session line with
// their boxes and fonts, the hours shown, the page header, paper, margins
// and print options). The settings files store every layout as the byte
// image of its record followed by its fonts, so the record is a file format:
// offsets, widths and unused bytes are fixed and checked below.
//
// Where the record keeps run-time references (its entity table and its 24
// fonts) our record keeps four bytes each that mean nothing; the fonts and
// the table live beside the record in CellLayoutEntry. No Qt here: a font is
// described by its FontRecord and turned into a real font where it is drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/model/timetable_model.h"

// A font as the settings files store it. Colour is a 32-bit colour value as
// the platform's fonts hold it (0 is black).
struct FontRecord {
  int32_t Colour;
  char FaceName[52];
  int32_t Size;     // points
  uint8_t Style;    // FontBold | FontItalic | FontUnderline | FontStrikeOut
  uint8_t Spare61[3];
};

inline constexpr uint8_t FontBold = 1;
inline constexpr uint8_t FontItalic = 2;
inline constexpr uint8_t FontUnderline = 4;
inline constexpr uint8_t FontStrikeOut = 8;

// The font every layout font starts from: Arial, 10 points, black, plain.
FontRecord DefaultFont();

// The rectangle of a cell or page element, in pixels.
struct ElementBox {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

inline int32_t GetRectWidth(const ElementBox& box) { return box.Right - box.Left; }

inline constexpr int CellElementSlots = 10;
inline constexpr int PageElementSlots = 10;
inline constexpr int ElementCodeSize = 5;

// One CellLayout record (704 bytes). Codes are CellElementCode and
// PageElementCode texts; "." or an empty code marks a free slot.
struct CellLayout {
  int32_t LinesPerCell;      // session lines in one cell of an hour row, 1 to 10
  int32_t LineHeight;        // pixels
  int32_t CellWidth;         // width of one day column, pixels
  int32_t HeaderBandHeight;  // page header band of a print, pixels
  int32_t HeaderBandWidth;   // page header band in the page-layout editor
  char CellCodes[CellElementSlots][ElementCodeSize];
  char PageCodes[PageElementSlots][ElementCodeSize];
  ElementBox CellBoxes[CellElementSlots];  // relative to a session line
  ElementBox PageBoxes[PageElementSlots];  // page-layout editor coordinates
  int32_t FirstHour;                      // first hour shown, 1-based
  int32_t LastHour;                       // last hour shown, 1-based
  uint8_t DrawLines;
  uint8_t Draft;
  uint8_t InColour;
  uint8_t AddList;
  uint8_t AddComments;
  uint8_t OnePerSheet;
  uint8_t FitCellHeight;
  uint8_t AccumulateGroups;
  uint8_t RepeatInEveryCell;
  uint8_t HideHourColumn;
  uint8_t Unused458[2];
  int32_t CurrentHalf;  // run time: half of the solution grid's current cell
  int32_t PaperIndex;   // row of PaperSizes
  int32_t Orientation;  // 0 portrait, 1 landscape
  float PaperWidth;     // millimetres
  float PaperHeight;
  int32_t Columns;  // page columns of the print
  float MarginTop;  // millimetres
  float MarginLeft;
  float MarginBottom;
  float MarginRight;
  uint8_t Reserved500[80];
  uint8_t EntityTableRef[4];  // run time; see CellLayoutEntry::Table
  int32_t CurrentEntity;      // run time: the solution grid's current cell
  int32_t CurrentDay;
  int32_t CurrentRow;   // half-hour row (hour x 2 + CurrentHalf)
  int32_t CellSession;  // session at the current cell, -1 none
  uint8_t CellFontRefs[CellElementSlots][4];  // run time; see CellLayoutFonts
  uint8_t Unused640[4];
  uint8_t PageFontRefs[PageElementSlots][4];
  uint8_t Unused684[4];
  uint8_t OtherTextsFontRef[4];
  uint8_t HeaderRowFontRef[4];
  uint8_t HourColumnFontRef[4];
  uint8_t ListFontRef[4];
};

// The 24 fonts of a layout, in the order the settings files keep them
// (OtherTexts, HeaderRow, HourColumn, List, then Cell[i] and Page[i] for
// each slot i).
struct CellLayoutFonts {
  FontRecord OtherTexts;  // "Fuente de otros textos": the solution grid's own texts
  FontRecord HeaderRow;   // "Fuente de la fila 0": the day-name row of prints
  FontRecord HourColumn;  // "Fuente de la columna 0": the hour column of prints
  FontRecord List;        // "Fuente de los listados"
  FontRecord Cell[CellElementSlots];
  FontRecord Page[PageElementSlots];
};

inline constexpr int CellLayoutFontCount = 24;

// Font n (0 to 23) of the layout in the settings files' order.
FontRecord& LayoutFont(CellLayoutFonts& fonts, int n);
const FontRecord& LayoutFont(const CellLayoutFonts& fonts, int n);

// One of the six layouts as the program holds it.
struct CellLayoutEntry {
  CellLayout Layout;
  CellLayoutFonts Fonts;
  EntityTable Table;  // the entity table the layout shows
};

// CellLayouts, in this order (also the settings files' order).
enum CellLayoutKind {
  SingleGroupLayout = 0,
  AllGroupsLayout = 1,
  SingleTeacherLayout = 2,
  AllTeachersLayout = 3,
  SingleRoomLayout = 4,
  AllRoomsLayout = 5,
};
inline constexpr int CellLayoutCount = 6;

extern std::array<CellLayoutEntry, CellLayoutCount> CellLayouts;

// The entity table of layout `index` (Groups, Teachers or Rooms).
EntityTable TableOfLayout(int index);

// Which parts DefaultCellConfig resets.
inline constexpr int WholeLayout = 0;
inline constexpr int CellPart = 1;
inline constexpr int PagePart = 2;

// Writes the defaults into layout `index` of CellLayouts: part 0 the cell
// and the page part, 1 the cell part only, 2 the page part only. LastHour
// becomes the current model's HoursPerDay. Orientation, the reserved bytes
// and CurrentEntity are left as they are.
void DefaultCellConfig(int index, int part);

// The small and the large cell model of the layout: its entity table, the
// code it hides, the boxes of its elements and its cell width (a group's
// timetable shows subject and teacher, a teacher's subject and group, a
// room's all three; the large model gives each twice the width). Applied
// after the defaults.
void SmallCellModel(int index);
void LargeCellModel(int index);

// One code of the cell elements (tags 1 to 21) or of the page elements
// (tags 1 to 10), with the caption of its button in the layout editors
// (empty for the two page elements that have none). Windows-1252.
struct ElementCode {
  const char* Code;
  const char* Caption;
};
inline constexpr int CellElementCodeCount = 21;
inline constexpr int PageElementCodeCount = 10;
extern const std::array<ElementCode, CellElementCodeCount> CellElementCodes;
extern const std::array<ElementCode, PageElementCodeCount> PageElementCodes;

// The tag (1 to 21) of a cell element code, compared without regard to
// case; 0 for a free slot or an unknown code.
int CellElementTag(std::string_view code);
// The tag (1 to 10) of a page element code, compared exactly; 0 otherwise.
int PageElementTag(std::string_view code);

// A slot is in use when its code has at least two characters; "." and an
// empty code mark a free slot.
template <std::size_t N>
bool IsSlotInUse(const char (&code)[N]) {
  return strnlen(code, N) >= 2;
}

// The paper a layout may print on: each side in millimetres, the page
// columns and the margins in millimetres.
inline constexpr float SmallestPaperSide = 1;
inline constexpr float LargestPaperSide = 10000;
inline constexpr int MostPageColumns = 20;
inline constexpr float LargestMargin = 1000;

// Brings a layout read from a settings file within the ranges the program
// draws with: every code and face name terminated, LinesPerCell 1 to 10,
// sizes positive, each hour inside 1 to 20 (a first hour after the last is
// kept: the views bring it back to the last), a known paper, paper sizes,
// columns and margins within the ranges above, run-time fields in range.
void SanitiseCellLayout(CellLayoutEntry& entry);
// The same for one font: face terminated, a positive size, known style bits.
void SanitiseFont(FontRecord& font);

// One row of the paper table.
struct PaperSize {
  const char* Name;  // Windows-1252
  float Width;       // millimetres
  float Height;
};
inline constexpr int PaperSizeCount = 43;
inline constexpr int DefaultPaperIndex = 7;  // A4
extern const std::array<PaperSize, PaperSizeCount> PaperSizes;

static_assert(sizeof(FontRecord) == 64);
static_assert(offsetof(FontRecord, FaceName) == 4);
static_assert(offsetof(FontRecord, Size) == 56);
static_assert(offsetof(FontRecord, Style) == 60);

static_assert(sizeof(CellLayout) == 704);
static_assert(offsetof(CellLayout, LineHeight) == 4);
static_assert(offsetof(CellLayout, CellWidth) == 8);
static_assert(offsetof(CellLayout, HeaderBandHeight) == 12);
static_assert(offsetof(CellLayout, HeaderBandWidth) == 16);
static_assert(offsetof(CellLayout, CellCodes) == 20);
static_assert(offsetof(CellLayout, PageCodes) == 70);
static_assert(offsetof(CellLayout, CellBoxes) == 120);
static_assert(offsetof(CellLayout, PageBoxes) == 280);
static_assert(offsetof(CellLayout, FirstHour) == 440);
static_assert(offsetof(CellLayout, LastHour) == 444);
static_assert(offsetof(CellLayout, DrawLines) == 448);
static_assert(offsetof(CellLayout, HideHourColumn) == 457);
static_assert(offsetof(CellLayout, Unused458) == 458);
static_assert(offsetof(CellLayout, CurrentHalf) == 460);
static_assert(offsetof(CellLayout, PaperIndex) == 464);
static_assert(offsetof(CellLayout, Orientation) == 468);
static_assert(offsetof(CellLayout, PaperWidth) == 472);
static_assert(offsetof(CellLayout, PaperHeight) == 476);
static_assert(offsetof(CellLayout, Columns) == 480);
static_assert(offsetof(CellLayout, MarginTop) == 484);
static_assert(offsetof(CellLayout, MarginLeft) == 488);
static_assert(offsetof(CellLayout, MarginBottom) == 492);
static_assert(offsetof(CellLayout, MarginRight) == 496);
static_assert(offsetof(CellLayout, Reserved500) == 500);
static_assert(offsetof(CellLayout, EntityTableRef) == 580);
static_assert(offsetof(CellLayout, CurrentEntity) == 584);
static_assert(offsetof(CellLayout, CurrentDay) == 588);
static_assert(offsetof(CellLayout, CurrentRow) == 592);
static_assert(offsetof(CellLayout, CellSession) == 596);
static_assert(offsetof(CellLayout, CellFontRefs) == 600);
static_assert(offsetof(CellLayout, Unused640) == 640);
static_assert(offsetof(CellLayout, PageFontRefs) == 644);
static_assert(offsetof(CellLayout, Unused684) == 684);
static_assert(offsetof(CellLayout, OtherTextsFontRef) == 688);
static_assert(offsetof(CellLayout, HeaderRowFontRef) == 692);
static_assert(offsetof(CellLayout, HourColumnFontRef) == 696);
static_assert(offsetof(CellLayout, ListFontRef) == 700);
