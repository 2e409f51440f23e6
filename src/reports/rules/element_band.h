// The band of a layout editor and the ten labels of its element slots, as
// the page header editor and the cell editor share them: a label stands
// for the element of its slot while it is shown; an element button makes
// the lowest free slot wait for a press on the band, which places it there.
// A label loaded from a layout has the stored box; a label that has never
// been given a box takes the size of its text in its font, again whenever
// its font changes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "reports/rules/report_paginator.h"
#include "reports/rules/size_control_geometry.h"
#include "storage/cell_layout.h"

namespace report {

struct BandLabel {
  int Tag = 0;  // the element of the slot; 0 for a free slot
  bool Shown = false;
  bool AutoSize = true;  // the size follows the text
  SizeRect Box;
  FontRecord Font{};
  std::string Text;  // placeholder or preview text, Windows-1252
};

class ElementBand {
 public:
  static constexpr int Slots = 10;
  static constexpr int NoSlot = -1;

  explicit ElementBand(TextMeasurer& measurer) : measurer_(measurer) {}

  std::array<BandLabel, Slots> Labels{};
  int Width = 0;
  int Height = 0;

  // The slot whose label the next press on the band places; NoSlot.
  int Pending() const { return pending_; }

  // A slot as a layout stores it: shown with exactly the stored box when
  // `tag` is not 0, else free, keeping the font and box for later.
  void Load(int slot, int tag, std::string text, const FontRecord& font, const ElementBox& box);

  // An element button: the lowest free slot gets the tag and text and
  // waits to be placed (the same slot again while an earlier one waits);
  // NoSlot when all ten are in use, which ends the placement.
  int StartPlacement(int tag, std::string text);
  // A press on the band at (x, y): the waiting label's top left corner
  // goes there and it is shown; false when none waits.
  bool PlaceAt(int x, int y);
  // No label waits any more; one that waited stays free.
  void EndPlacement() { pending_ = NoSlot; }

  // The label hidden and its slot free; its box and font stay.
  void Free(int slot);
  void SetFont(int slot, const FontRecord& font);
  // The face, or the size as the leading number of a typed text; a text
  // that starts with no size from 1 to 999 leaves the font as it is.
  void SetFace(int slot, std::string_view face);
  void SetPointSize(int slot, std::string_view size);
  void SetBox(int slot, const SizeRect& box) { Labels[Index(slot)].Box = box; }

  // The label's box as the layouts store it (left, top, right, bottom).
  ElementBox StoredBox(int slot) const;

 private:
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
  void Fit(BandLabel& label);

  TextMeasurer& measurer_;
  int pending_ = NoSlot;
};

// The index in CellLayouts of the layout an editor edits: the one given
// when it is one of them, else the layout of the view (GridMode 1 to 6),
// else the single teacher's.
int EditedLayoutIndex(int view, const CellLayoutEntry* layout);

// What the two layout editors share about their band: placing, selecting,
// the fonts of the elements and deleting, which the window that shows the
// band asks and tells them.
class ElementBandEditor {
 public:
  // The size control's target that is the band; the labels are their slots.
  static constexpr int BandTarget = ElementBand::Slots;

  explicit ElementBandEditor(TextMeasurer& measurer) : Band(measurer) {}
  virtual ~ElementBandEditor() = default;

  ElementBand Band;

  // An element button: the element waits for a press on the band; with all
  // ten slots in use the placement ends.
  virtual void AddElement(int tag) = 0;
  // A press on the band at (x, y): places the waiting label; false when
  // none waits.
  virtual bool PlaceElement(int x, int y) = 0;
  virtual void EndPlacement() = 0;

  // Whether the size control may take a control, what may be done to it,
  // whether the font controls act on it and whether it may be deleted.
  virtual bool MayTarget(int target) const = 0;
  virtual TargetLimits LimitsOf(int target) const = 0;
  virtual bool FontTarget(int target) const = 0;
  virtual bool DeleteEnabled(int target) const { return FontTarget(target); }
  // The element hidden, its slot free in the editor and in the layout at
  // once.
  virtual void DeleteElement(int slot) = 0;

  // An element's font, its face or its size (a typed text); nothing for a
  // target the font controls do not act on.
  void SetElementFont(int slot, const FontRecord& font);
  void SetElementFace(int slot, std::string_view face);
  void SetElementSize(int slot, std::string_view size);
};

}  // namespace report
