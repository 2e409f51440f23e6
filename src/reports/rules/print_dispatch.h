// The print command's choice of report: "&Imprimir" of the main window's
// menus and tool bar and of the incidents window looks at what the user is
// looking at and prints the matching report. The windows gather what they
// show into a PrintContext (tabs by their component names) and run the
// report ChoosePrintReport names.
#pragma once

#include <string_view>

namespace report {

enum class ReportKind {
  None,                // nothing to print from here
  IncidentList,        // TFormListas over the incidents
  ErrorList,           // TFormListas over the error list
  ConnectionReport,    // TFormConexPrint
  TableList,           // TFormListas over the data tab's table
  StructureReport,     // TFormEstructPr: the entities with their subject lines
  PreferenceSummary,   // TFormListasb
  CrossTable,          // TFormListasc
  EntityTimetables,    // PrintEntityTimetables: one timetable per entity
  CombinedTimetables,  // PrintCombinedTimetables: every entity in one table
  SessionList,         // TFormListasd
  SolutionInfoList,    // TFormListasE
};

struct PrintContext {
  // The main window's tool-bar panels: PanelSBDatos while the data
  // workspace is the active one, PanelSBSoluc while a solution window is.
  bool DataPanelVisible = false;
  bool SolutionPanelVisible = false;
  // The incidents window exists and is the active window.
  bool IncidentsActive = false;
  // The data workspace's error grid gridErrores has the focus.
  bool ErrorGridFocused = false;
  // Component names of the active pages: the data workspace's PageControl,
  // the solution window's PageControl and, on TabOtros, PageControlOtros.
  std::string_view DataTab;
  std::string_view SolutionTab;
  std::string_view OtherReportsTab;
};

struct PrintChoice {
  ReportKind Report = ReportKind::None;
  // The teachers, groups and rooms tabs ask "¿Incluir lista de
  // asignaturas?" first (ChooseStructureOrList): Yes prints the structure
  // report instead of the table list.
  bool AskSubjectList = false;
  // After the incidents list and the error list the data workspace's side
  // panel is refreshed (TMarcoDatos::MostrarPref), when it exists.
  bool RefreshPreferences = false;
};

PrintChoice ChoosePrintReport(const PrintContext& context);

// The question of the teachers, groups and rooms tabs, through the user
// interface: Yes gives StructureReport, No TableList.
ReportKind ChooseStructureOrList();

// Whether the choice prints anything: the page shown has a report. The
// print command is disabled where it has none.
bool ChoicePrintable(const PrintChoice& choice);

}  // namespace report
