// The cell layout editor without its window: what a timetable cell shows of
// a session, where and in which font, for the layout of the view on screen.
// The band stands for one line of a cell (CellWidth x LineHeight); each of
// the ten slots shows one of the 21 cell elements, placed with the mouse.
//
// OK writes the whole cell part of the layout as the controls show it,
// unchecked; deleting an element and the two default models write into the
// layout at once, so that they stand after Cancel too.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "reports/rules/element_band.h"
#include "reports/rules/size_control_geometry.h"
#include "storage/cell_layout.h"

namespace report {

// One element button: its name, the element's number (its tag, 1 to 21,
// the order of CellElementCodes) and the placeholder text of its label.
struct CellElementButton {
  const char* Name;
  int Number;
  const char* Placeholder;  // Windows-1252
};
inline constexpr int CellElementButtonCount = 21;
extern const std::array<CellElementButton, CellElementButtonCount> CellElementButtons;

// The element number of a stored code, compared exactly (case counts): a
// code in another case is no element here. 0 for none.
int CellElementNumber(std::string_view code);

class CellLayoutEditor : public ElementBandEditor {
 public:
  // `view`: the GridMode (1 to 6) shown, 0 for another page of the window;
  // `layoutIndex`: the layout edited, in CellLayouts. Loads the controls.
  CellLayoutEditor(int view, int layoutIndex, TextMeasurer& measurer);

  // --- The controls -----------------------------------------------------------
  int Lines = 1;      // 1 to 10
  int FirstHour = 1;  // 1 to HoursLimit
  int LastHour = 1;
  int HoursLimit = 1;  // the week's hours a day
  bool DrawLines = false, Draft = false, InColour = false, AddList = false, AddComments = false;
  bool OnePerSheet = false, AccumulateGroups = false, RepeatInEveryCell = false, HideHourColumn = false;
  FontRecord OtherTextsFont{};  // the font of "&Fuente de otros textos"

  // --- The view -------------------------------------------------------------
  // The caption's ending: the name of the view's entities (" Profesor" ...);
  // empty on another page.
  std::string CaptionSuffix() const;
  bool AccumulateGroupsShown() const;
  bool HideHourColumnShown() const;

  // --- The band -----------------------------------------------------------------
  // The element buttons take the element's number (1 to 21).
  void AddElement(int number) override;
  bool PlaceElement(int x, int y) override;
  void EndPlacement() override { Band.EndPlacement(); }
  // The band may be sized, not moved, while no element waits; elements
  // are moved and sized; none below 5 x 5.
  bool BandSelectable() const { return Band.Pending() == ElementBand::NoSlot; }
  bool MayTarget(int target) const override;
  TargetLimits LimitsOf(int target) const override;
  bool FontTarget(int target) const override;
  // "&Borrar elemento": its code "." in the layout at once; its box and
  // font stay there.
  void DeleteElement(int slot) override;
  // The two default buttons: the layout's cell part reset at once to the
  // small or the large model of its view; band, labels and the other
  // texts' font follow it, the spin and check boxes keep what they show.
  void Defaults(bool large);

  // "&OK": the cell part from the controls.
  void Ok();

  CellLayoutEntry& Layout() const;

 private:
  void LoadCellLayout();

  int view_;
  int layoutIndex_;
};

}  // namespace report
