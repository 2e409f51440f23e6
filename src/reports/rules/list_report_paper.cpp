/*
 * Turns the paper dialog's radio choices into a report paper record, maps a paper code to its
 * portrait size in millimetres, and builds a page set-up from that record.
 */
#include "reports/rules/list_report_paper.h"

namespace report {

ListReportPaper ApplyPaperDialog(bool accepted, const PaperDialogItems& items) {
  ListReportPaper paper;
  paper.Tag = accepted ? 1 : 0;
  paper.Landscape = items.Orientation == 1;
  // Any Paper value but 1 gives A4. Likewise any code but A3 gets the A4 size in PaperCodeSize.
  paper.PaperCode = items.Paper == 1 ? PaperCodeA3 : PaperCodeA4;
  return paper;
}

PaperMillimetres PaperCodeSize(int paperCode) {
  if (paperCode == PaperCodeA3) return {297, 420};
  return {210, 297};
}

PageSetup ListReportPageSetup(const ListReportPaper& paper, double marginMillimetres) {
  const PaperMillimetres size = PaperCodeSize(paper.PaperCode);
  PageSetup setup;
  setup.PaperWidth = paper.Landscape ? size.Height : size.Width;
  setup.PaperHeight = paper.Landscape ? size.Width : size.Height;
  setup.MarginTop = setup.MarginLeft = setup.MarginBottom = setup.MarginRight = marginMillimetres;
  return setup;
}

}  // namespace report
