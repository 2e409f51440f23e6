/*
 * Builds the combined timetables report from a solution window's view and a selection, and drives
 * its printing. Every entry point first turns the view and the selection into a
 * CombinedTimetablesJob through JobOf, so the preview, the dialog's check and the PDF export all
 * filter and decorate the report in the same way. PrintCombinedTimetables asks the dialog, refuses
 * with a message when no hour column fits the paper, and otherwise builds the report under
 * PreviewTimetables' progress meter. InColour is saved before the dialog and written back on every
 * path.
 */
#include "reports/combined_timetables_print.h"

#include "engine/model/engine_state.h"
#include "platform/user_interface.h"
#include "reports/report_fonts.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"

namespace report {

namespace {

// The department filter survives only for the all-teachers print; for groups or rooms it is
// emptied so it cannot drop rows. The logo is looked up anew for each job.
CombinedTimetablesJob JobOf(const CombinedTimetablesPrint& print, const PrintSelection& selection) {
  CombinedTimetablesJob job;
  job.PrintKind = print.PrintKind;
  job.Layout = print.Layout;
  job.Rows = print.Rows;
  job.Selection = selection;
  if (print.PrintKind != PrintAllTeachers) job.Selection.DepartmentFilter.clear();
  job.CentreName = print.CentreName;
  job.LogoPath = FindReportLogo();
  return job;
}

}  // namespace

ReportDocument MakeCombinedTimetables(const CombinedTimetablesPrint& print, const PrintSelection& selection,
                                      const std::function<bool(int, int)>& progress, bool* stopped) {
  QtTextMeasurer measurer;
  return BuildCombinedTimetables(JobOf(print, selection), measurer, progress, stopped);
}

void PrintCombinedTimetables(QWidget* owner, const CombinedTimetablesPrint& print, const PrintSelectionDialog& dialog) {
  if (!print.Layout) return;
  CellLayout& layout = print.Layout->Layout;
  const uint8_t inColour = layout.InColour;
  PrintSelection selection = SelectionFromLayout(layout);
  // Without a dialog, the selection read from the layout is used as it stands. A dialog returning
  // false skips the build but still reaches the InColour restore below.
  if (!dialog || dialog(*print.Layout, selection)) {
    QtTextMeasurer measurer;
    const std::string refused = NoColumnMessage(JobOf(print, selection), measurer);
    if (!refused.empty()) {
      platform::UI().ShowMessage(AttentionTitle, refused, platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::Ok);
    } else {
      platform::UI().PumpMessages();
      PreviewTimetables(owner, [&](const std::function<bool(int, int)>& progress, bool* stopped) {
        return MakeCombinedTimetables(print, selection, progress, stopped);
      });
    }
  }
  // Written back whether the dialog was confirmed, cancelled or refused, so the dialog's colour
  // choice never outlives this print.
  layout.InColour = inColour;
}

ChoiceRefusal CheckCombinedChoice(const CombinedTimetablesPrint& print, const PrintSelection& selection) {
  const CombinedTimetablesJob job = JobOf(print, selection);
  // The selection is checked before the paper, so an empty selection gives only its own message
  // and the report is never measured.
  if (!SelectionKeepsAny(job.Selection, TableOfPrintKind(print.PrintKind), print.Rows, false)) {
    SayNothingToPrint("Horarios");
    return ChoiceRefusal::Selection;
  }
  QtTextMeasurer measurer;
  if (const std::string refused = NoColumnMessage(job, measurer); !refused.empty()) {
    platform::UI().ShowMessage(AttentionTitle, refused, platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
    return ChoiceRefusal::Paper;
  }
  return ChoiceRefusal::None;
}

bool WriteCombinedTimetablesPdf(const CombinedTimetablesPrint& print, const PrintSelection& selection,
                                const std::string& path, int* pages) {
  // Built with no progress callback or stop flag, so the whole report is always made. The page
  // count is written even when WritePdf then fails.
  const ReportDocument document = MakeCombinedTimetables(print, selection);
  if (pages) *pages = static_cast<int>(document.Pages.size());
  return WritePdf(document, path);
}

}  // namespace report
