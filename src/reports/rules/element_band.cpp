/*
 * Keeps the ten slot labels of ElementBand: Load sets a slot from a stored layout, StartPlacement
 * makes a free slot wait and PlaceAt shows it at a point, and Free releases it. pending_ is the
 * only state these placement calls share, and the font setters refit every label whose size
 * follows its text. EditedLayoutIndex picks the layout an editor edits, and the editor's font
 * setters pass through to the band only for targets FontTarget accepts.
 */
#include "reports/rules/element_band.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/model/text_utilities.h"
#include "solution/rules/grid_modes.h"

namespace report {

void ElementBand::Load(int slot, int tag, std::string text, const FontRecord& font, const ElementBox& box) {
  BandLabel& label = Labels[Index(slot)];
  label.Tag = tag;
  label.Text = std::move(text);
  label.Font = font;
  // Height comes from the stored top and bottom: top 5 and bottom 25 give 20.
  label.Box = {box.Left, box.Top, GetRectWidth(box), box.Bottom - box.Top};
  label.Shown = tag != 0;
  // A shown label keeps its stored box; a free one sizes itself to the
  // text it gets when an element button takes it.
  label.AutoSize = !label.Shown;
}

int ElementBand::StartPlacement(int tag, std::string text) {
  // A waiting label is not shown yet, so pressing another element button reuses the same lowest
  // slot with the new tag and text.
  for (int slot = 0; slot < Slots; ++slot) {
    BandLabel& label = Labels[Index(slot)];
    if (label.Shown) continue;
    label.Tag = tag;
    label.Text = std::move(text);
    if (label.AutoSize) Fit(label);
    pending_ = slot;
    return slot;
  }
  // With all slots shown, any label that was waiting stops waiting.
  EndPlacement();
  return NoSlot;
}

bool ElementBand::PlaceAt(int x, int y) {
  if (pending_ == NoSlot) return false;
  BandLabel& label = Labels[Index(pending_)];
  label.Box.Left = x;
  label.Box.Top = y;
  label.Shown = true;
  EndPlacement();
  return true;
}

void ElementBand::Free(int slot) {
  BandLabel& label = Labels[Index(slot)];
  label.Shown = false;
  label.Tag = 0;
}

void ElementBand::SetFont(int slot, const FontRecord& font) {
  BandLabel& label = Labels[Index(slot)];
  label.Font = font;
  if (label.AutoSize) Fit(label);
}

void ElementBand::SetFace(int slot, std::string_view face) {
  if (face.empty()) return;
  FontRecord font = Labels[Index(slot)].Font;
  SetField(font.FaceName, face);
  SetFont(slot, font);
}

void ElementBand::SetPointSize(int slot, std::string_view size) {
  // Reads at most the first 20 characters and their leading number: "12pt" gives 12, while "abc"
  // gives 0 and is rejected.
  const long points = std::strtol(std::string(size.substr(0, 20)).c_str(), nullptr, 10);
  if (points < 1 || points > 999) return;
  FontRecord font = Labels[Index(slot)].Font;
  font.Size = static_cast<int32_t>(points);
  SetFont(slot, font);
}

ElementBox ElementBand::StoredBox(int slot) const {
  const SizeRect& box = Labels[Index(slot)].Box;
  return {box.Left, box.Top, box.Left + box.Width, box.Top + box.Height};
}

void ElementBand::Fit(BandLabel& label) {
  const FontSpec font = FontOf(label.Font);
  // Rounded up, so a measured width of 41.2 gives a box 42 wide.
  label.Box.Width = static_cast<int>(std::ceil(measurer_.TextWidth(font, label.Text)));
  label.Box.Height = static_cast<int>(std::ceil(measurer_.TextHeight(font)));
}

int EditedLayoutIndex(int view, const CellLayoutEntry* layout) {
  // A pointer inside CellLayouts gives its offset in the array; null or any other pointer falls
  // back to the view's layout.
  if (layout && layout >= CellLayouts.data() && layout < CellLayouts.data() + CellLayoutCount) {
    return static_cast<int>(layout - CellLayouts.data());
  }
  const std::optional<GridModeView> shown = ViewOfGridMode(view);
  return shown ? shown->Layout : SingleTeacherLayout;
}

void ElementBandEditor::SetElementFont(int slot, const FontRecord& font) {
  if (FontTarget(slot)) Band.SetFont(slot, font);
}

void ElementBandEditor::SetElementFace(int slot, std::string_view face) {
  if (FontTarget(slot)) Band.SetFace(slot, face);
}

void ElementBandEditor::SetElementSize(int slot, std::string_view size) {
  if (FontTarget(slot)) Band.SetPointSize(slot, size);
}

}  // namespace report
