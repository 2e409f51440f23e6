#include "reports/rules/print_selection.h"

namespace report {

PrintSelection SelectionFromLayout(const CellLayout& layout) {
  PrintSelection selection;
  selection.PrintOrientation = layout.Orientation;
  selection.PrintWidth = layout.PaperWidth;
  selection.PrintHeight = layout.PaperHeight;
  selection.PrintColumns = static_cast<float>(layout.Columns);
  selection.PrintMarginLeft = layout.MarginLeft;
  selection.PrintMarginTop = layout.MarginTop;
  selection.PrintMarginRight = layout.MarginRight;
  selection.PrintMarginBottom = layout.MarginBottom;
  return selection;
}

std::string WrapAbbrevFilter(std::string_view typed) {
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return {};
  return "," + std::string(typed) + ",";
}

}  // namespace report
