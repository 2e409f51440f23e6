// The program's print command ("&Imprimir" of both menus, the print button
// and the incidents window): it looks at what the user is looking at in the
// main window and runs the report that matches (rules/print_dispatch.h).
// Where the report that matches does not exist yet the command is disabled.
#pragma once

#include <string>

#include "reports/combined_timetables_print.h"
#include "reports/entity_timetables_print.h"
#include "reports/rules/print_dispatch.h"

class TMainForm;
class TMarcoSoluc;

namespace report {

// The report the print command chooses for what the main window shows: the
// tool-bar panel of the active workspace, the incidents window active, the
// focus in the data window's error grid and the pages shown. The question
// of the entity tabs is not asked here.
PrintChoice ChooseShownReport(const TMainForm& window);

// Whether the report ChooseShownReport names can be printed: it exists, and
// so does the page it prints.
bool ShownReportPrintable(const TMainForm& window);

// The print command (TMainForm::FilePrint).
void FilePrint(TMainForm& window);

// The single timetables of the view a solution window shows (one teacher,
// group or room page): the layout it is drawn with, the entities in the
// order of its table, the one on screen and the school's name.
// PrintKind 0 on another page.
EntityTimetablePrint ShownTimetablesPrint(TMarcoSoluc& window);
void PrintShownTimetables(TMarcoSoluc& window, QWidget* owner);

// The table of every teacher, group or room the solution window shows on
// an all-entities page: the view's layout, its rows and the school's name.
// PrintKind 0 on another page.
CombinedTimetablesPrint ShownCombinedPrint(TMarcoSoluc& window);
void PrintShownCombined(TMarcoSoluc& window, QWidget* owner);

// The school's name printed on the reports: key "Nombre" of section
// "Centro" of Zedavozi.ini.
std::string CentreName();

// Makes FilePrint the main window's "FilePrint" launcher, available where
// the shown report can be printed: the main window hands itself to it as
// the owner, and it prints nothing for any other owner.
void InstallPrintCommand();

}  // namespace report
