// The lists of the solution window's report pages, printed from the tables
// the pages filled: the eight lists of sessions (TFormListasd, one layout
// of fourteen columns) and the teachers' statistics and the teachers' and
// rooms' free hours (TFormListasE, columns made from the table's fields).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"
#include "reports/rules/list_report.h"
#include "solution/rules/report_tables.h"

namespace report {

// The list of sessions a solution window's ReportKind names: its title
// and the data module's table; none for a kind that names none of the
// eight.
struct SessionList {
  std::string Title;
  dbase::Table* Table = nullptr;
};
std::optional<SessionList> SessionListOfKind(std::string_view kind);

class TFormListasd : public ListReport {
 public:
  TFormListasd(const SessionList& list, const ListReportSetting& setting, TextMeasurer& measurer);

  bool HasRows() const override;
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  const SessionList list_;  // a copy: a caller's list may be a temporary
  std::vector<int> fields_;  // of the fourteen columns; -1 for a field the table lacks
  int row_ = -1;
};

// The three lists of teachers and rooms: the report tab of a page of
// "Otros informes" that shows one (InfoProf, ProfDisp, AulasDisp).
std::optional<ReportTab> SolutionInfoTabOfPage(std::string_view page);

struct SolutionInfoJob {
  ReportTab Tab = ReportTab::InfoProf;
  // The data module's table (ReportTable), open; read without moving it.
  const dbase::Table* Table = nullptr;
  // The titles and widths the page's grid shows; a field no grid
  // describes is titled by its name and as wide as the field.
  std::vector<ColumnDisplay> Displays;
};

// The day (0 Monday to 6 Sunday) and the hour of an hour column's title:
// its first letter is the day's (L M X J V S D), the hour follows, after a
// "~" ("L~12") or not (the field's own name "L12"), at most two
// characters; `hourText` receives them. False for a title that names no
// day and hour.
bool DayHourOfLabel(std::string_view label, int& day, int& hour, std::string& hourText);

class TFormListasE : public ListReport {
 public:
  TFormListasE(const SolutionInfoJob& job, const ListReportSetting& setting, TextMeasurer& measurer);

  struct Column {
    int FieldIndex = -1;
    double Left = 0;
    double Width = 0;
    bool Hour = false;  // a day and hour column, printed small
    bool Printed = true;  // false: the paper's width leaves it out
  };
  const std::vector<Column>& Columns() const { return columns_; }

  bool HasRows() const override;
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  bool Availability() const { return job_.Tab != ReportTab::InfoProf; }

  const SolutionInfoJob job_;  // a copy, as TFormListasd's list
  std::vector<Column> columns_;
  FontSpec font_;  // the report's
  int row_ = -1;
};

}  // namespace report
