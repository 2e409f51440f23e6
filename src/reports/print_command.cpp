/*
 * Chooses and runs the print command's report for what the main window shows. ChooseShownReport
 * gathers the visible state (panels, active incidents window, focus in the error grid, shown
 * pages) into a PrintContext and lets ChoosePrintReport pick; ShownReportPrintable adds that the
 * page views exist. FilePrint chooses again, may ask between structure and list, commits the data
 * window's pending edits, and sends the two timetable kinds to the solution window's builders and
 * all others to PrintListReport. The Shown…Print functions read the solution window into the print
 * descriptions that the timetable prints and their selection dialogs use. InstallPrintCommand
 * registers FilePrint and its enabled test with the shell.
 */
#include "reports/print_command.h"

#include <QApplication>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "reports/list_reports_print.h"
#include "reports/print_selection_dialog.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "solution/solution_window.h"
#include "storage/settings_file.h"
#include "widgets/form_base.h"
#include "widgets/table_work.h"

namespace report {

namespace {

bool HasFocusWithin(const QWidget* widget) {
  const QWidget* focus = QApplication::focusWidget();
  // True when the focus is on the widget itself or on any of its descendants; false with no focus
  // or no widget.
  return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

std::string Trimmed(std::string text) {
  // Drops trailing spaces only: "AB  " becomes "AB"; all spaces gives npos, and npos + 1 wraps to
  // 0, erasing everything.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

dbase::Table& TableOfKind(TMarcoSoluc& window, int16_t kind) {
  // Any kind other than groups or rooms, PrintTeachers included, gives the teachers' table.
  if (kind == PrintGroups) return window.TablaGrup();
  if (kind == PrintRooms) return window.TablaAula();
  return window.TablaProf();
}

// The print selection dialog of the view: its PrintKind is its GridMode;
// `check` judges the choice before the dialog closes on it.
PrintSelectionDialog SelectionDialog(QWidget* owner, int view, ChoiceCheck check) {
  // The closure copies owner and view and takes the check by move, so it can outlive this call.
  return [owner, view, check = std::move(check)](CellLayoutEntry& layout, PrintSelection& selection) {
    return TFormSelecImprimir::Run(owner, view, layout, selection, check);
  };
}

}  // namespace

PrintChoice ChooseShownReport(const TMainForm& window) {
  QWidget* data = window.MarcoDatos() ? window.MarcoDatos()->Widget() : nullptr;
  QWidget* solution = window.MarcoSoluc() ? window.MarcoSoluc()->Widget() : nullptr;
  const std::string dataTab = ShownPageName(data, "PageControl");
  const std::string solutionTab = ShownPageName(solution, "PageControl");
  const std::string otherTab = ShownPageName(solution, "PageControlOtros");
  // The incidents window found by name, or null when it does not exist.
  const QWidget* incidents = LiveForm(QStringLiteral("FormIncidencias"));

  PrintContext context;
  context.DataPanelVisible = !window.PanelSBDatos()->isHidden();
  context.SolutionPanelVisible = !window.PanelSBSoluc()->isHidden();
  context.IncidentsActive = incidents && incidents->isVisible() && incidents->isActiveWindow();
  // Only checked when there is a data window; focus in the grid named gridErrores picks the error
  // list.
  context.ErrorGridFocused = data && HasFocusWithin(data->findChild<QWidget*>(QStringLiteral("gridErrores")));
  context.DataTab = dataTab;
  context.SolutionTab = solutionTab;
  context.OtherReportsTab = otherTab;
  return ChoosePrintReport(context);
}

bool ShownReportPrintable(const TMainForm& window) {
  const PrintChoice choice = ChooseShownReport(window);
  if (!ChoicePrintable(choice)) return false;
  // These two pages are the data window's to build: until it shows them
  // there is nothing of theirs to print.
  DataWorkspaceWindow* data = window.MarcoDatos();
  // These page views are built by the data window on demand; until they exist the command stays
  // disabled.
  if (choice.Report == ReportKind::PreferenceSummary) return data && data->PreferenceSummary().has_value();
  if (choice.Report == ReportKind::CrossTable) return data && data->CrossTable().has_value();
  return true;
}

void FilePrint(TMainForm& window) {
  if (!ShownReportPrintable(window)) return;
  // Chosen again rather than passed from the test above, from the same window state.
  const PrintChoice choice = ChooseShownReport(window);
  // AskSubjectList lets the user choose between the structure report and the table list.
  const ReportKind report = choice.AskSubjectList ? ChooseStructureOrList() : choice.Report;
  // The data window's lists print what it shows, the row being typed too.
  DataWorkspaceWindow* data = window.MarcoDatos();
  // Edits are committed only while the data panel is visible, so the report includes the row being
  // typed.
  if (data && !window.PanelSBDatos()->isHidden()) data->CommitPendingEdits();
  switch (report) {
    case ReportKind::EntityTimetables:
      // Without a TMarcoSoluc nothing is printed.
      if (auto* solution = dynamic_cast<TMarcoSoluc*>(window.MarcoSoluc())) PrintShownTimetables(*solution, &window);
      break;
    case ReportKind::CombinedTimetables:
      if (auto* solution = dynamic_cast<TMarcoSoluc*>(window.MarcoSoluc())) PrintShownCombined(*solution, &window);
      break;
    default:
      PrintListReport(window, report);
      break;
  }
  // Runs after the print, whatever it did, when the choice asks for the preferences to be shown
  // again.
  if (choice.RefreshPreferences) {
    if (DataWorkspaceWindow* data = window.MarcoDatos()) data->MostrarPref();
  }
}

EntityTimetablePrint ShownTimetablesPrint(TMarcoSoluc& window) {
  EntityTimetablePrint print;
  const int mode = window.ShownGridMode();
  // Modes outside teachers to rooms, or no layout to draw with, give PrintKind 0, which
  // PrintShownTimetables takes as nothing to print.
  if (mode < PrintTeachers || mode > PrintRooms || !window.CurrentLayout()) {
    print.PrintKind = 0;
    return print;
  }
  print.PrintKind = static_cast<int16_t>(mode);
  print.Layout = window.CurrentLayout();
  const EntityTable kind = TableOfPrintKind(print.PrintKind);
  dbase::Table& table = TableOfKind(window, print.PrintKind);
  // The entities in the order of the table of that kind.
  print.Entities = EntitiesOfTable(kind, table);
  // The timetable on screen: the row its table stands on, or the record
  // shown while no data window has filled the table.
  bool fromTable = false;
  (void)RunTableWork([&] {
    // A closed or empty table leaves fromTable false so the model record is used instead.
    if (!table.Active() || table.IsEmpty()) return;
    print.CurrentAbbrev = Trimmed(table.GetText("ABREV"));
    fromTable = true;
  });
  if (!fromTable) {
    // The model's record of the entity on screen; an unknown entity leaves CurrentAbbrev empty.
    if (const EntityRecord* shown = Model().GetEntity(kind, window.CurrentEntity())) {
      print.CurrentAbbrev = Trimmed(std::string(FieldText(shown->ABREV)));
    }
  }
  print.CentreName = CentreName();
  return print;
}

void PrintShownTimetables(TMarcoSoluc& window, QWidget* owner) {
  const EntityTimetablePrint print = ShownTimetablesPrint(window);
  if (print.PrintKind == 0) return;
  // The check judges each choice against the same print description the report is built from.
  PrintEntityTimetables(owner, print, SelectionDialog(owner, print.PrintKind, [&print](const PrintSelection& chosen) {
                          return CheckEntityChoice(print, chosen);
                        }));
}

CombinedTimetablesPrint ShownCombinedPrint(TMarcoSoluc& window) {
  CombinedTimetablesPrint print;
  const int mode = window.ShownGridMode();
  // Only the all-entities modes print a combined table; others give PrintKind 0.
  if (mode < PrintAllTeachers || mode > PrintAllRooms || !window.CurrentLayout()) {
    print.PrintKind = 0;
    return print;
  }
  print.PrintKind = static_cast<int16_t>(mode);
  print.Layout = window.CurrentLayout();
  print.Rows = window.EntityRowList();
  print.CentreName = CentreName();
  return print;
}

void PrintShownCombined(TMarcoSoluc& window, QWidget* owner) {
  const CombinedTimetablesPrint print = ShownCombinedPrint(window);
  if (print.PrintKind == 0) return;
  PrintCombinedTimetables(owner, print, SelectionDialog(owner, print.PrintKind, [&print](const PrintSelection& chosen) {
                            return CheckCombinedChoice(print, chosen);
                          }));
}

// Read from the settings file on every call, so a changed name appears at the next print.
std::string CentreName() { return ReadIniCentre("Nombre"); }

void InstallPrintCommand() {
  SetWindowLauncher(
      "FilePrint",
      [](QWidget* owner, int) {
        // The launcher's integer argument is unused; an owner that is not a TMainForm prints
        // nothing.
        if (auto* window = dynamic_cast<TMainForm*>(owner)) FilePrint(*window);
      },
      [](const QWidget* owner) {
        // The enabled test: true only for a main window whose shown report can be printed.
        const auto* window = dynamic_cast<const TMainForm*>(owner);
        return window && ShownReportPrintable(*window);
      });
}

}  // namespace report
