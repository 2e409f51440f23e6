// The single-timetable print (PrintEntityTimetables): what "&Imprimir" does
// in a solution window that shows one teacher, group or room. The window
// hands over what it shows; the driver asks for the selection and the page
// (the print selection dialog), builds the report and shows its preview,
// from which the user prints or exports to PDF. The dialog's colour choice
// holds for this print only: InColour of the layout is put back afterwards.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reports/rules/entity_timetable_report.h"
#include "reports/rules/print_selection.h"

namespace report {

// What the solution window shows.
struct EntityTimetablePrint {
  int16_t PrintKind = PrintTeachers;  // TabProfe 1, TabGrupo 2, TabAula 3
  // TMarcoSoluc::CurrentLayout: the layout the view is drawn with.
  CellLayoutEntry* Layout = nullptr;
  // The entities of the kind in the order of the data workspace's table.
  std::vector<int32_t> Entities;
  // The ABREV of the timetable on screen (for "Imprimir solo horario actual").
  std::string CurrentAbbrev;
  std::string CentreName;
};

// The print selection dialog: shows the layout's page part and the
// selection, writes what the user confirms into both; false for Cancel.
using PrintSelectionDialog = std::function<bool(CellLayoutEntry& layout, PrintSelection& selection)>;

// Builds a timetable print under the busy cursor and a progress window
// (shown when the work takes a while) whose button stops it, then shows
// the preview of what was built unless it was stopped.
using TimetablesBuilder =
    std::function<ReportDocument(const std::function<bool(int done, int total)>& progress, bool* stopped)>;
void PreviewTimetables(QWidget* owner, const TimetablesBuilder& build);

// The report of the print for a selection, measured with the report fonts.
// `progress` sees (timetables walked, timetables in all) and may stop the
// run, which then has the pages made so far; `stopped` tells.
ReportDocument MakeEntityTimetables(const EntityTimetablePrint& print, const PrintSelection& selection,
                                    const std::function<bool(int, int)>& progress = {}, bool* stopped = nullptr);

// The driver. Without a dialog the selection is every timetable with the
// layout's page. A paper too narrow for the week's days is said in a
// message and nothing is built. Shows a progress window with a stop button
// while it builds a long report; shows nothing for a selection without
// timetables.
void PrintEntityTimetables(QWidget* owner, const EntityTimetablePrint& print, const PrintSelectionDialog& dialog);

// The selection dialog's check of a choice (ChoiceCheck): a selection
// that keeps no timetable, or a paper too narrow for the week's days, is
// said and refused before the dialog closes.
ChoiceRefusal CheckEntityChoice(const EntityTimetablePrint& print, const PrintSelection& selection);

// Headless: the report as a PDF file. False when nothing was printed or
// the file could not be written; `pages` receives the page count.
[[nodiscard]] bool WriteEntityTimetablesPdf(const EntityTimetablePrint& print, const PrintSelection& selection,
                                            const std::string& path, int* pages = nullptr);

}  // namespace report
