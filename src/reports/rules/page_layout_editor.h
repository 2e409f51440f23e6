// The print selection and page layout editor without its window: what the
// dialog's controls show and what its buttons do to the layout of the view
// on screen. It holds the texts and boxes as the user leaves them; the
// window shows them and hands the user's changes back.
//
// The selection (which timetables) is read after OK into a PrintSelection;
// the page part of the layout (page header band and elements, paper,
// columns, margins, fonts) and the print flags are written by OK. Deleting
// an element and the default button write into the layout at once, so that
// they stand after Cancel too. OK checks every field before it writes any:
// a refused field leaves the layout as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/rules/element_band.h"
#include "reports/rules/print_selection.h"
#include "reports/rules/size_control_geometry.h"
#include "storage/cell_layout.h"

namespace report {

// The page elements the buttons add (tags 3 to 10): button name, tag, and
// the placeholder text of a new element. Windows-1252.
struct PageElementButton {
  const char* Name;
  int Tag;
  const char* Placeholder;
};
inline constexpr int PageElementButtonCount = 8;
extern const std::array<PageElementButton, PageElementButtonCount> PageElementButtons;

// The fields OK converts, in the order it checks them.
enum class PageField : uint8_t {
  None,
  Paper,
  Width,
  Height,
  Columns,
  MarginTop,
  MarginLeft,
  MarginBottom,
  MarginRight,
};

// A field OK refused: which, and the message that says why.
struct PageFieldRefusal {
  PageField Field = PageField::None;
  std::string Message;
};

// The most characters of the abbreviation list: with its two commas it
// fills the selection's hundred bytes.
inline constexpr int AbbrevListLength = 97;

class PageLayoutEditor : public ElementBandEditor {
 public:
  static constexpr int BandTagDesigned = 100;

  // `view`: the GridMode (1 to 6) shown; `layoutIndex`: its layout in
  // CellLayouts. Loads every control from the layout, the selection empty.
  PageLayoutEditor(int view, int layoutIndex, std::string centreName, TextMeasurer& measurer);

  // --- The controls, as shown and as the user leaves them ---------------
  std::string From, To, Abbrevs, Department;
  bool OnlyCurrent = false;
  bool Draft = false, InColour = false, DrawLines = false;
  bool AddComments = false, AddList = false, OnePerSheet = false, FitCellHeight = false;
  int PaperIndex = -1;  // a row of PaperSizes, -1 for none
  int Orientation = 0;  // 0 portrait, 1 landscape
  std::string Width, Height, Columns, MarginTop, MarginLeft, MarginBottom, MarginRight;
  FontRecord HeaderRowFont{}, HourColumnFont{}, ListFont{};
  // 100 as opened, 0 while an element waits to be placed, 1 after one was
  // placed or the placement ended: the band can be sized only at 100.
  int BandTag = BandTagDesigned;

  // --- What the view shows ------------------------------------------------
  int View() const { return view_; }
  bool AllEntities() const;
  bool TeacherView() const;
  // The caption's ending for the view (" de profesores" ...).
  std::string CaptionSuffix() const;
  // The five single-view boxes (comments, subject list, only the current
  // timetable, one per sheet, fitted cells).
  bool SingleViewBoxesShown() const { return !AllEntities(); }
  bool DepartmentShown() const { return TeacherView(); }
  bool ListFontShown() const { return !AllEntities(); }
  bool ElementButtonShown(int tag) const;
  // The text an element of the tag shows in the band.
  std::string PreviewText(int tag) const;

  // --- Paper ------------------------------------------------------------------
  // The size of the selected paper into width and height, swapped in
  // landscape; with none selected they stay as typed.
  void PaperChanged();

  // --- The band ----------------------------------------------------------------
  void AddElement(int tag) override;
  bool PlaceElement(int x, int y) override;
  void EndPlacement() override;
  // The band may be sized until the first element button, never moved;
  // every element but the product label may be selected, the centre's
  // name sized but not moved nor deleted.
  bool MayTarget(int target) const override;
  TargetLimits LimitsOf(int target) const override;
  bool FontTarget(int target) const override;
  bool DeleteEnabled(int target) const override;
  // "&Borrar elemento": its code cleared in the layout at once.
  void DeleteElement(int slot) override;
  // "&Volver a valores por defecto": the page part of the layout back to
  // its defaults at once, then band, font buttons and labels from it.
  void Defaults();

  // --- OK ----------------------------------------------------------------------
  // Checks every field; when all convert, writes the flags and the page part
  // into the layout and answers a refusal with Field None. Otherwise the
  // layout is not touched and the refusal names the first bad field.
  PageFieldRefusal Ok();
  // The selection the print takes after OK.
  PrintSelection Selection() const;

  CellLayoutEntry& Layout() const;

 private:
  // Band, font buttons and labels from the layout.
  void LoadPageLayout();

  int view_;
  int layoutIndex_;
  std::string centreName_;
};

// A decimal number as typed: "," or "." before the decimals; false when the
// text is not one.
bool ParseDecimal(std::string_view text, double& value);
// A whole number as typed, with an optional sign; false otherwise.
bool ParseWhole(std::string_view text, long& value);
// The leading whole number of a text, 0 without one (as atol reads it).
int32_t LeadingNumber(std::string_view text);
// A number of millimetres as the dialog shows it: "210", "210,5".
std::string DecimalText(double value);

}  // namespace report
