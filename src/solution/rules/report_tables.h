// The report tabs of the solution windows and the working tables behind
// them: eight lists of sessions ("Sin colocar", "Colocadas" and six under
// "Otros informes") and three lists of teachers and rooms ("Info. prof",
// "Prof. disp", "Aulas disp."). Every time a tab is shown its table is
// emptied and filled from the timetable model; the grids show it, the list
// reports print it. The tables are a snapshot: nothing is read back from
// them but the session index of a row (POSICION).
//
// The tables belong to the data module and are shared by every solution
// window: an order chosen by a title click in one window is the order of
// all of them (ReportSortKey).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"

enum class ReportTab {
  SinColocar,   // not placed
  Colocadas,    // placed
  Fijas,        // placed and fixed
  Marcadas,     // placed and marked
  Reasignadas,  // with a teacher, group or room reassigned by hand
  NoProhib,     // placed on a prohibited cell
  NoPref,       // placed on an unwanted cell
  NoAlter,      // placed against the day alternation of its subject
  InfoProf,     // each teacher's hours, gaps and daily limits
  ProfDisp,     // each teacher's free hours
  AulasDisp,    // each room's free hours
};
inline constexpr int ReportTabCount = 11;

struct ReportTabInfo {
  ReportTab Tab;
  const char* Kind;  // the window's ReportKind while it is shown last
  const char* Page;  // the tab sheet
  const char* Grid;  // the grid on it
};

// The eleven tabs in the order above.
const std::array<ReportTabInfo, ReportTabCount>& ReportTabs();
const ReportTabInfo& InfoOf(ReportTab tab);
std::optional<ReportTab> ReportTabOfKind(std::string_view kind);
std::optional<ReportTab> ReportTabOfPage(std::string_view page);
// The eight tabs whose rows are sessions (SinColocar to NoAlter).
bool ListsSessions(ReportTab tab);
// The data module's table of the tab; none without a data module.
dbase::Table* ReportTable(ReportTab tab);

// 1 while a session report fills its table: the windows then leave the
// session panel alone, so that appending rows does not drive it row by row.
extern int ReportFilling;

// The table component's name and the field of the last sort by a title
// click ("TablaSinColocarASIG"); empty until the first. A refill keeps it.
extern std::string ReportSortKey;
// Whether the field's title shows the table's order (drawn red): the table
// and field that ReportSortKey names, without regard to case.
bool IsReportSortField(const dbase::Table& table, std::string_view field);

// Empties the table and fills it anew through `append`, with its controls
// disabled and the table closed and reopened around the whole of it, so
// that thousands of rows repaint nothing row by row. The rows are appended
// in NUM order; afterwards the table shows them in NUM order, or in the
// order the last title click chose for this table (ReportSortKey), so that
// a red title never names an order the rows are not in. Throws
// dbase::DbError; the table is then left closed.
void RefillReportTable(dbase::Table& table, const std::function<void(dbase::Table&)>& append);

// A column of a report grid: its field, its designed width in characters
// and its title ("~" breaks it into two lines), Windows-1252.
struct ReportColumn {
  std::string Field;
  int Width;
  std::string Title;
};

// The columns of the tab's grid in field order (POSICION is never shown),
// with their titles looked up in the current language file (section
// "Otros"); fields without a looked-up title keep their designed one (the
// rooms' number, the hour columns "L~1" to "D~20").
std::vector<ReportColumn> ReportColumns(ReportTab tab);
// Whether the week and options of the data set leave the column out: the
// flexible connection and its level without flexible connections, an hour
// column of a day or hour outside the week.
bool ReportColumnHidden(ReportTab tab, std::string_view field);
