// The list reports on the screen: what the print command runs for the data
// window's tabs, the error list, the incidents window and the solution
// window's report pages. Each gathers its source from the window shown
// (the table and how its grid shows the fields, or the page's grid), says
// so when there is nothing to print, asks for the paper ("Imprimir en "),
// builds the report and shows its preview, from which the user prints or
// exports to PDF. Cancel in the paper dialog prints nothing and says
// nothing.
#pragma once

#include <string>
#include <vector>

#include "reports/rules/list_report.h"
#include "reports/rules/print_dispatch.h"

class QWidget;
class TMainForm;

namespace dbase {
class Table;
}

namespace report {

// The component name of the page a form's page control (found by name)
// shows; empty without one.
std::string ShownPageName(const QWidget* form, const char* pageControl);

// How the grids of `window` that show `table` show its fields: their
// columns' titles and widths.
std::vector<ColumnDisplay> GridDisplays(const QWidget* window, const dbase::Table& table);

// The page header's setting of the reports printed now: the school's name,
// the logo, the date and time and the main font.
ListReportSetting CurrentListSetting();

// Runs the list report of the kind (any but the two timetable prints) for
// what the main window shows.
void PrintListReport(TMainForm& window, ReportKind report);

}  // namespace report
