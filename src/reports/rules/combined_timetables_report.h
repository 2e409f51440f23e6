// The combined timetables report: every teacher, group or room of an
// all-entities view in one table, a row per entity (in the view's order)
// and a column per hour of each day of the week. When the week's columns
// do not fit across the paper the table is printed in page groups: all
// rows with the first group of columns, then all rows again with the next
// group, each group starting a page of its own under the day and hour
// labels of its columns. A cell holds what the solution grid's cell holds
// (the one cell planner), drawn with the cell elements of the view's
// layout; a row is one band and is never cut.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/timetable_model.h"
#include "reports/rules/entity_timetable_report.h"
#include "reports/rules/print_selection.h"
#include "reports/rules/report_paginator.h"
#include "storage/cell_layout.h"
#include "storage/timetable_cell_plan.h"

namespace report {

// The CellLayouts index of the all-entities view of the kind.
int CombinedLayoutOfPrintKind(int16_t printKind);

// The hour columns of the week cut into page groups. Column g of the week
// (from 0) is hour FirstHour + g mod hoursShown of day g div hoursShown;
// page group p shows columns p x ColumnsPerPage onwards, and the last group
// ends in blank columns where the week is over.
struct ColumnGroups {
  int Columns = 0;         // days x hours shown
  int ColumnsPerPage = 0;  // 0: not one hour column fits beside the names
  int PagesAcross = 0;

  // The column of the week that column `column` of group `group` shows;
  // -1 for a blank one.
  int ColumnOf(int group, int column) const;
};

// How many hour columns of `columnWidth` fit on a band beside the names'
// column, and the groups the week's columns make.
ColumnGroups SplitColumns(double bandWidth, double firstColumnWidth, double columnWidth, int days, int hoursShown);

struct CombinedTimetablesJob {
  int16_t PrintKind = PrintAllTeachers;
  // The view's layout (CellLayouts 3, 1 or 5). The print clamps its
  // FirstHour and LastHour into the week and writes them back.
  CellLayoutEntry* Layout = nullptr;
  // The view's rows (EntityRowList); the number range counts in it.
  std::vector<int32_t> Rows;
  PrintSelection Selection;
  std::string CentreName;
  std::string LogoPath;  // FindReportLogo; empty for none
};

// The report form: the page from the selection, PrepareReport for the
// measures and the page groups, then the bands as the paginator asks.
class TFormHorarios : public BandSource {
 public:
  TFormHorarios(const CombinedTimetablesJob& job, TextMeasurer& measurer);

  const PageSetup& Page() const { return page_; }

  // Clamps the layout's hours (a first hour after the last comes back to
  // it), measures the fonts and the names and cuts the week into groups.
  void PrepareReport();
  const ColumnGroups& Groups() const { return groups_; }
  // After PrepareReport: what to tell the user when not one hour column
  // fits across the page; empty when the report can be printed.
  std::string NoColumnMessage() const;
  // Whether the selection keeps a row of the view: a report that keeps
  // none has nothing to print.
  bool KeepsAnyRow() const;

  // Rows walked so far over all page groups, and in all.
  int RowsWalked() const;
  int RowsInAll() const;

  // The page header of the page group the page opens with: logo, product
  // label, centre, title and page number, and the day and hour labels.
  bool PageHeader(int page, Band& band) override;
  // Each row of the view, then each row again for every further group.
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 private:
  struct HeaderControl {
    bool Enabled = false;
    double Left = 0;
    double Top = 0;
    FontSpec Font;
    std::string Text;
    bool PageNumber = false;
    // The box of its slot in the page layout; none at the designed place.
    double BoxWidth = 0;
    double BoxHeight = 0;
  };

  // The record of row `row` of the view; nullptr for a row that holds
  // none.
  const EntityRecord* RecordOfRow(int row) const;
  // Whether the selection keeps the record counted `counter` (from 1) in
  // its group of columns.
  bool Keeps(const EntityRecord& record, int counter) const;
  // The day and hour labels of page group `group`.
  void FillColumnHeaders(int group, Band& band) const;
  // Column `column` of the row's band: the frames and the parts' lines.
  void FillColumn(Band& band, int column, int weekColumn, const std::vector<CellSessionLists>& lists,
                  const std::array<char, GridCells>& codes) const;
  void FillPart(Band& band, double x, int day, int row, int firstLine, const CellPartPlan& plan,
                const std::array<char, GridCells>& codes) const;
  // One line of a part: the session's line shape and its elements, or
  // (session -1) the cell code of an empty part. `line` counts in the
  // cell, `partLine` in the part.
  void FillEntityRow(Band& band, double x, int session, int day, int row, int line, int partLine,
                     const std::array<char, GridCells>& codes) const;
  CellPartRequest Request(int day, int row) const;
  ReportItem Frame(double x, double top, double height) const;

  const CombinedTimetablesJob& job_;
  TextMeasurer& measurer_;
  CellLayout& layout_;
  const CellLayoutFonts& fonts_;
  EntityTable table_;
  PageSetup page_;

  // Measures.
  int bandWidth_ = 0;
  int hoursShown_ = 1;
  int linesPerCell_ = 1;
  bool halfHourMode_ = false;
  double nameRowHeight_ = 0;
  double headerRowHeight_ = 0;
  double cellHeight_ = 0;
  double columnWidth_ = 0;
  double firstColumnWidth_ = 0;
  double headerHeight_ = 0;
  int lastUsedSlot_ = -1;
  ColumnGroups groups_;
  std::vector<HeaderControl> controls_;
  FontSpec reportFont_;  // the names and free texts: HourColumnFont
  bool colour_ = false;  // subject colours: InColour and not Draft

  // The run.
  int32_t entity_ = -1;  // the row entity
  int rowIndex_ = -1;
  int pageAcross_ = 0;
  int bandCounter_ = 0;
  int printedInGroup_ = 0;
};

// Builds the whole report: page, preparation, run. Nothing when no hour
// column fits (NoColumnMessage). `progress` sees (rows walked, rows in
// all) at every new page and may stop the run, which keeps the pages made
// so far; `stopped` tells.
ReportDocument BuildCombinedTimetables(const CombinedTimetablesJob& job, TextMeasurer& measurer,
                                       const std::function<bool(int, int)>& progress = {}, bool* stopped = nullptr);

// The message of a job whose paper takes no hour column; empty otherwise.
std::string NoColumnMessage(const CombinedTimetablesJob& job, TextMeasurer& measurer);

}  // namespace report
