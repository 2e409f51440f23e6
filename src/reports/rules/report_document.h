// The page model of a printed report: pages of plain items (texts, shapes,
// pictures) placed in report pixels, which the renderer draws alike on the
// preview, a printer and a PDF. A report pixel is 1/96 inch whatever the
// device; fonts are given in points and drawn at round(points x 96 / 72)
// report pixels, so that what a report measured is what gets drawn. Texts
// are Windows-1252, as in the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/cell_layout.h"

namespace report {

inline constexpr double PixelsPerInch = 96.0;
inline constexpr double MillimetresPerInch = 25.4;

inline double MillimetresToPixels(double mm) { return mm * PixelsPerInch / MillimetresPerInch; }

// Colours are the platform's colour values: 0x00BBGGRR.
inline constexpr int32_t Black = 0x000000;
inline constexpr int32_t White = 0xFFFFFF;
inline constexpr int32_t Silver = 12632256;  // 0xC0C0C0

// A font as a report draws it.
struct FontSpec {
  std::string Face = "Arial";
  int Points = 10;
  uint8_t Style = 0;  // FontBold | FontItalic | FontUnderline | FontStrikeOut
  int32_t Colour = Black;

  bool operator==(const FontSpec&) const = default;
};

FontSpec FontOf(const FontRecord& record);

struct Rect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;

  double Right() const { return Left + Width; }
  double Bottom() const { return Top + Height; }
  bool operator==(const Rect&) const = default;
};

enum class ItemKind : uint8_t {
  Text,   // a label: its text in its font, optionally on a background and framed
  Shape,  // a rectangle filled with a brush, outlined with a pen
  Image,  // a picture file stretched into the box
};

enum class PenStyle : uint8_t { None, Solid, Dotted };

// Sides of a label's frame.
enum FrameSide : uint8_t {
  FrameLeft = 1,
  FrameTop = 2,
  FrameRight = 4,
  FrameBottom = 8,
  FrameAll = 15,
};

// Brush styles of shapes and subject colours, as the data sets number them.
enum BrushStyle : int32_t {
  BrushSolid = 0,
  BrushClear = 1,
  BrushHorizontal = 2,
  BrushVertical = 3,
  BrushForwardDiagonal = 4,
  BrushBackwardDiagonal = 5,
  BrushCross = 6,
  BrushDiagonalCross = 7,
};

// A text whose value the paginator writes: the page number or the number of
// the detail record, after the item's Text.
enum class SystemData : uint8_t { None, PageNumber, DetailNumber };

struct ReportItem {
  ItemKind Kind = ItemKind::Text;
  Rect Box;  // report pixels; relative to its band until placed on a page
  // What the box holds is drawn at this scale (fonts, lines, pictures)
  // and stretched to the box: a block of bands shrunk to fit its column,
  // or a band alone shrunk in height only.
  double Scale = 1;

  // Text: drawn from the box's top left, cut at the box's edges; a line
  // (not word-wrapped) wider than the box is drawn up to its last whole
  // letter that stands within it.
  std::string Text;
  FontSpec Font;
  bool WordWrap = false;
  bool Opaque = false;  // the background colour fills the box first
  int32_t BackColour = White;
  uint8_t Frame = 0;  // FrameSide bits, drawn with a solid black pen
  SystemData Data = SystemData::None;
  // Cut at the box's bottom as well, as a label of the page-layout editor
  // shows its text; else a line that begins in the box prints whole.
  bool ClipToBox = false;

  // Shape.
  int32_t BrushColour = White;
  int32_t Brush = BrushSolid;
  PenStyle Pen = PenStyle::Solid;

  // Image: the picture file (the renderer reads it).
  std::string ImagePath;
};

struct ReportPage {
  std::vector<ReportItem> Items;  // in drawing order, page coordinates
};

// The paper in millimetres (the orientation is in the width and height) and
// the page columns of the detail bands.
struct PageSetup {
  double PaperWidth = 210;
  double PaperHeight = 297;
  double MarginTop = 10;
  double MarginLeft = 10;
  double MarginBottom = 10;
  double MarginRight = 10;
  int Columns = 1;
  double ColumnSpace = 0;  // between two page columns

  // The width of one page column in report pixels, truncated; never below 0.
  int UsableWidth() const;
};

// The product label of the reports' page headers.
inline constexpr const char* ProductLabel = "ZedavOzi V14";

struct ReportDocument {
  std::string Title;  // of the preview window and the PDF
  // What the preview says above the pages (the columns the paper cuts);
  // empty for nothing.
  std::string Notice;
  PageSetup Setup;
  std::vector<ReportPage> Pages;
};

// A label: the text in the font, from the box's top left.
ReportItem TextItem(Rect box, std::string text, const FontSpec& font);

// Texts of a report's items in drawing order, for tests and diagnostics.
std::vector<std::string> PageTexts(const ReportPage& page);

}  // namespace report
