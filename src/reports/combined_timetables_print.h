// The combined timetables print (PrintCombinedTimetables): what "&Imprimir"
// does in a solution window that shows all teachers, groups or rooms. The
// window hands over its view; the driver asks for the selection and the
// page (the print selection dialog), builds the report and shows its
// preview, from which the user prints or exports to PDF. The dialog's
// colour choice holds for this print only: InColour is put back after.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/entity_timetables_print.h"
#include "reports/rules/combined_timetables_report.h"

namespace report {

// What the solution window shows.
struct CombinedTimetablesPrint {
  int16_t PrintKind = PrintAllTeachers;  // TabProfes 4, TabGrupos 5, TabAulas 6
  CellLayoutEntry* Layout = nullptr;     // the layout the view is drawn with
  std::vector<int32_t> Rows;             // the view's rows (EntityRowList)
  std::string CentreName;
};

// The report for a selection, measured with the report fonts; nothing
// when not one hour column fits the paper. `progress` sees (rows walked,
// rows in all) and may stop the run; `stopped` tells.
ReportDocument MakeCombinedTimetables(const CombinedTimetablesPrint& print, const PrintSelection& selection,
                                      const std::function<bool(int, int)>& progress = {}, bool* stopped = nullptr);

// The driver. Without a dialog the selection is every row with the
// layout's page. A paper that takes no hour column beside the names is
// said in a message and nothing is built.
// The selection dialog's check of a choice (ChoiceCheck): a selection
// that keeps no timetable, or a paper where not one hour column fits, is
// said and refused before the dialog closes.
ChoiceRefusal CheckCombinedChoice(const CombinedTimetablesPrint& print, const PrintSelection& selection);

void PrintCombinedTimetables(QWidget* owner, const CombinedTimetablesPrint& print, const PrintSelectionDialog& dialog);

// Headless: the report as a PDF file. False when nothing was printed or
// the file could not be written; `pages` receives the page count.
[[nodiscard]] bool WriteCombinedTimetablesPdf(const CombinedTimetablesPrint& print, const PrintSelection& selection,
                                              const std::string& path, int* pages = nullptr);

}  // namespace report
