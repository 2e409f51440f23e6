// The subject timetable: where and when one subject is taught. Its
// sessions placed in the timetable are written into the scratch table
// horarioasig.dbf (a row per printed row of the day, a memo per day with a
// line per session that starts there: the teacher, the group and the
// room), and the report TFormHorarioPorAsig prints that table as a week:
// the hour rows down, every day of the week across, on A4 landscape.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/timetable_model.h"
#include "reports/rules/report_paginator.h"

namespace report {

inline constexpr const char* SubjectTimetableTable = "horarioasig.dbf";
// The print's title, and the name its messages go by.
inline constexpr const char* SubjectTimetableTitle = "Horario por asignatura";

// The line a session gives its cell: the teacher's NOMBRE, then " (G-A)"
// with the group's and room's ABREV, " (G)" or " (A)" with only one of
// them, nothing more with neither; an empty name without a teacher.
std::string SubjectCellLine(const SessionRecord& session);

// Creates the table at `path` anew (N, Hora C30, the memos Dia1 to Dia7,
// index "N"): a row per whole hour of the day (N = 0, 2, ...), per half
// hour in half-hour mode, and in each day's memo one line per session of
// the subject name that starts in that row, each ended by CR LF. A
// session starting where no row is (a half hour outside half-hour mode)
// or not placed is not listed. Returns the most lines of one cell
// (MaxCellEntries). Throws dbase::DbError when the table cannot be
// written.
int WriteSubjectTimetable(const std::string& path, int32_t subjectName);

struct SubjectTimetableJob {
  std::string TablePath;     // the table WriteSubjectTimetable wrote
  std::string SubjectTitle;  // the subject's NOMBRE
  std::string CentreName;
  std::string LogoPath;      // FindReportLogo; empty for none
  std::string PrintedAt;     // the date and time of the print
};

// The report over the table: A4 landscape with 10 mm margins; on every
// page the date and time, the product label, the header word and the
// subject, the centre, the day names and the logo; then a framed row per
// table row, the cells' lines wrapped at their column's width, every row
// as high as the fullest cell and at least one line. Every day of the
// week prints, the day columns sharing the band.
class TFormHorarioPorAsig : public BandSource {
 public:
  TFormHorarioPorAsig(const SubjectTimetableJob& job, TextMeasurer& measurer);

  const PageSetup& Page() const { return page_; }
  // Reads the table and measures: the columns, the rows' height.
  void FormCreate();
  // Lines of text each printed row has room for.
  int RowLines() const { return rowLines_; }

  bool PageHeader(int page, Band& band) override;
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 private:
  struct Row {
    std::string Hour;
    std::string Days[7];  // the memos' lines, one per line
  };

  const SubjectTimetableJob& job_;
  TextMeasurer& measurer_;
  PageSetup page_;
  std::vector<Row> rows_;
  int days_ = 5;
  int bandWidth_ = 0;
  double hourWidth_ = 0;
  double dayWidth_ = 0;
  double lineHeight_ = 0;
  int rowLines_ = 1;
  std::size_t next_ = 0;
};

// Builds the whole report over the table; no pages when it cannot be read.
ReportDocument BuildSubjectTimetable(const SubjectTimetableJob& job, TextMeasurer& measurer);

}  // namespace report
