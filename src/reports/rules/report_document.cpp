/*
 * Builds parts of the page model: a FontSpec from a stored font record, the width of one page
 * column for the paginator, label items, and the list of a page's texts.
 */
#include "reports/rules/report_document.h"

#include <cmath>
#include <utility>

#include "engine/model/text_utilities.h"

namespace report {

FontSpec FontOf(const FontRecord& record) {
  FontSpec font;
  font.Face = std::string(FieldText(record.FaceName));
  // A blank face falls back to Arial, and a size of 0 or less falls back to 10 points.
  if (font.Face.empty()) font.Face = "Arial";
  font.Points = record.Size > 0 ? record.Size : 10;
  // Only the four style bits are kept; any other bits of the record are dropped.
  font.Style = record.Style & (FontBold | FontItalic | FontUnderline | FontStrikeOut);
  font.Colour = record.Colour;
  return font;
}

int PageSetup::UsableWidth() const {
  const int columns = Columns < 1 ? 1 : Columns;
  // A4 with 10 mm margins, 2 columns and a 5 mm gap gives 185 mm, which is about 699.2 pixels, so
  // each column is 349 pixels.
  const double width =
      MillimetresToPixels(PaperWidth - MarginRight - MarginLeft - ColumnSpace * (columns - 1)) / columns;
  return width > 0 ? static_cast<int>(std::trunc(width)) : 0;
}

ReportItem TextItem(Rect box, std::string text, const FontSpec& font) {
  ReportItem item;
  item.Kind = ItemKind::Text;
  item.Box = box;
  item.Text = std::move(text);
  item.Font = font;
  return item;
}

std::vector<std::string> PageTexts(const ReportPage& page) {
  std::vector<std::string> texts;
  for (const ReportItem& item : page.Items) {
    if (item.Kind == ItemKind::Text && !item.Text.empty()) texts.push_back(item.Text);
  }
  return texts;
}

}  // namespace report
