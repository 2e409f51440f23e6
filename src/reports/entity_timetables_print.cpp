/*
 * Builds the per-entity timetables report and drives its printing, and also holds
 * PreviewTimetables, the progress-and-preview runner that the combined print uses too. JobOf turns
 * a view and selection into an EntityTimetableJob, copying the view's CurrentAbbrev and keeping
 * the department filter only for teachers. The preview, the dialog's check and the PDF export all
 * build through that job. PrintEntityTimetables refuses a paper too narrow for the week before
 * building, and always restores InColour afterwards.
 */
#include "reports/entity_timetables_print.h"

#include <QProgressDialog>
#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/report_fonts.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"

namespace report {

namespace {

// Message keys with their Spanish fallback texts, used for the progress dialog's label and its
// cancel button.
const MessageKey SPreparandoHorarios("SPreparandoHorarios", "Preparando los horarios...");
const MessageKey SCancelar("SCancelar", "Cancelar");

// The view's CurrentAbbrev always replaces whatever the selection held, and the department filter
// is kept only for PrintTeachers.
EntityTimetableJob JobOf(const EntityTimetablePrint& print, const PrintSelection& selection) {
  EntityTimetableJob job;
  job.PrintKind = print.PrintKind;
  job.Layout = print.Layout;
  job.Entities = print.Entities;
  job.Selection = selection;
  job.Selection.CurrentAbbrev = print.CurrentAbbrev;
  if (print.PrintKind != PrintTeachers) job.Selection.DepartmentFilter.clear();
  job.CentreName = print.CentreName;
  job.LogoPath = FindReportLogo();
  return job;
}

}  // namespace

// The meter is window-modal and appears only if the build lasts 500 ms. Its callback sets the
// maximum to at least 1 and clamps `done` into range: done 7 of total 5 shows 5, and total 0 gives
// a 0..1 range. Once Cancel is pressed it returns false.
void PreviewTimetables(QWidget* owner, const TimetablesBuilder& build) {
  QProgressDialog meter(platform::ToQString(MessageText(SPreparandoHorarios)), platform::ToQString(MessageText(SCancelar)),
                        0, 1, owner);
  meter.setWindowModality(Qt::WindowModal);
  meter.setMinimumDuration(500);
  bool stopped = false;
  ReportDocument document;
  {
    platform::BusyCursor busy;
    document = build(
        [&](int done, int total) {
          meter.setMaximum(std::max(1, total));
          meter.setValue(std::clamp(done, 0, meter.maximum()));
          return !meter.wasCanceled();
        },
        &stopped);
  }
  // The meter is hidden before the preview opens. A stopped build shows no preview; otherwise the
  // document is moved into PreviewModal.
  meter.reset();
  if (!stopped) PreviewModal(std::move(document), owner);
}

ReportDocument MakeEntityTimetables(const EntityTimetablePrint& print, const PrintSelection& selection,
                                    const std::function<bool(int, int)>& progress, bool* stopped) {
  QtTextMeasurer measurer;
  return BuildEntityTimetables(JobOf(print, selection), measurer, progress, stopped);
}

void PrintEntityTimetables(QWidget* owner, const EntityTimetablePrint& print, const PrintSelectionDialog& dialog) {
  if (!print.Layout) return;
  CellLayout& layout = print.Layout->Layout;
  const uint8_t inColour = layout.InColour;
  PrintSelection selection = SelectionFromLayout(layout);
  // When the dialog is cancelled, `confirmed` is false, the paper is not measured and nothing is
  // built, but InColour is still restored.
  const bool confirmed = !dialog || dialog(*print.Layout, selection);
  // A paper too narrow for the week's days is said before anything is
  // built: no timetable is printed without one of its days.
  QtTextMeasurer measurer;
  const std::string narrow = confirmed ? NarrowPaperMessage(JobOf(print, selection), measurer) : std::string();
  if (!narrow.empty()) {
    platform::UI().ShowMessage(AttentionTitle, narrow, platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
  } else if (confirmed) {
    platform::UI().PumpMessages();
    // The builder captures `selection` by reference, and it is called before this function
    // returns.
    PreviewTimetables(owner, [&](const std::function<bool(int, int)>& progress, bool* stopped) {
      return MakeEntityTimetables(print, selection, progress, stopped);
    });
  }
  layout.InColour = inColour;
}

ChoiceRefusal CheckEntityChoice(const EntityTimetablePrint& print, const PrintSelection& selection) {
  const EntityTimetableJob job = JobOf(print, selection);
  // The selection is checked before the paper, so an empty selection gives only its own message.
  // This check passes true where the combined check passes false.
  if (!SelectionKeepsAny(job.Selection, TableOfPrintKind(print.PrintKind), print.Entities, true)) {
    SayNothingToPrint("Horarios");
    return ChoiceRefusal::Selection;
  }
  QtTextMeasurer measurer;
  if (const std::string narrow = NarrowPaperMessage(job, measurer); !narrow.empty()) {
    platform::UI().ShowMessage(AttentionTitle, narrow, platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
    return ChoiceRefusal::Paper;
  }
  return ChoiceRefusal::None;
}

bool WriteEntityTimetablesPdf(const EntityTimetablePrint& print, const PrintSelection& selection,
                              const std::string& path, int* pages) {
  // Built with no progress callback or stop flag, so the whole report is always made. The page
  // count is written even when WritePdf fails.
  const ReportDocument document = MakeEntityTimetables(print, selection);
  if (pages) *pages = static_cast<int>(document.Pages.size());
  return WritePdf(document, path);
}

}  // namespace report
