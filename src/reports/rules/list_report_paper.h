// The paper of the list reports, chosen in the small dialog TFormConfImp
// ("Imprimir en "): A4 or A3, portrait or landscape. The dialog always opens
// on A4 and portrait; what it leaves decides the report's page and whether
// the report is shown at all.
#pragma once

#include "reports/rules/report_document.h"

namespace report {

// The dialog's two radio groups: RGPapel (0 "A4", 1 "A3") and RGOrienta
// (0 portrait, 1 landscape).
struct PaperDialogItems {
  int Paper = 0;
  int Orientation = 0;
};

// The paper codes of the page set-up.
inline constexpr int PaperCodeA4 = 9;
inline constexpr int PaperCodeA3 = 8;

struct ListReportPaper {
  int PaperCode = PaperCodeA4;
  bool Landscape = false;
  // The report form's Tag: 1 when the report may be shown (the dialog
  // ended with OK), 0 when not.
  int Tag = 0;
};

// What the dialog leaves in the report: the page is set from the items
// after Cancel too; only Tag tells the two apart.
ListReportPaper ApplyPaperDialog(bool accepted, const PaperDialogItems& items);

// The paper in millimetres (width, height) of the code, portrait.
struct PaperMillimetres {
  double Width;
  double Height;
};
PaperMillimetres PaperCodeSize(int paperCode);

// The page of a list report on that paper, landscape with width and height
// exchanged, with the same margin on every side.
PageSetup ListReportPageSetup(const ListReportPaper& paper, double marginMillimetres = 10);

}  // namespace report
