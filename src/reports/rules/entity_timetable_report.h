// The single-timetable report: one timetable per teacher, group or room.
// Each timetable is a head (the page elements of the layout, the logo and
// the day names) followed by one band per hour row of day columns whose
// cells show the sessions with the layout's cell elements, then, on
// request, the entity's note and the list of its subjects. Head and hour
// rows stay together in one column, and every day of the week is printed:
// the day columns share the width where the layout's do not fit it. The report reads
// the model, the print texts of the settings and the layout it is given;
// the solution window hands it the view it shows.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "reports/rules/print_selection.h"
#include "reports/rules/report_paginator.h"
#include "storage/cell_layout.h"
#include "storage/timetable_cell_plan.h"

class MessageKey;

namespace report {

// PrintKind: what the shown view prints, its GridMode: one teacher, group
// or room at a time, or all of them in one table.
inline constexpr int16_t PrintTeachers = 1;
inline constexpr int16_t PrintGroups = 2;
inline constexpr int16_t PrintRooms = 3;
inline constexpr int16_t PrintAllTeachers = 4;
inline constexpr int16_t PrintAllGroups = 5;
inline constexpr int16_t PrintAllRooms = 6;

EntityTable TableOfPrintKind(int16_t printKind);
// The CellLayouts index of the single view of the kind.
int SingleLayoutOfPrintKind(int16_t printKind);

struct EntityTimetableJob {
  int16_t PrintKind = PrintTeachers;
  // The view's layout (ReportLayout). The print clamps its FirstHour and
  // LastHour into the week and writes them back.
  CellLayoutEntry* Layout = nullptr;
  // The entities of the kind, in the order the data workspace lists them;
  // the filters and the number range walk this list.
  std::vector<int32_t> Entities;
  PrintSelection Selection;
  std::string CentreName;
  // The logo picture (FindReportLogo); empty for none.
  std::string LogoPath;
};

// The narrowest day column a timetable prints: below it a day's cells
// cannot be read.
inline constexpr double NarrowestDayColumn = 20;

// The width of a day column beside the hour column on a usable width: the
// layout's CellWidth + 4 while the week's days fit, else an equal share of
// the width, whole pixels.
double DayColumnWidth(int usableWidth, double hourColumnWidth, int days, int cellWidth);
// How many of the week's days fit, each at least NarrowestDayColumn wide.
int DaysThatFit(int usableWidth, double hourColumnWidth, int days, int cellWidth);

// The item that ends a cell's last line with the mark of the entries its
// lines could not take ("+2"), white under the text; a box of no width for
// no mark.
ReportItem OverflowMarkItem(const std::string& mark, const Rect& line, const FontSpec& font, TextMeasurer& measurer);
// Ends the texts of a cell (the items from `first` on) before its mark: a
// text whose line the mark's box covers is cut to end at the box's left
// edge, where the page cuts it after its last whole letter, and left out
// when nothing of it stands left of the box. So the page shows whole
// letters beside the mark and holds nothing it hides. The mark's box then
// begins at the top of those texts, so that the count reads on their line.
void EndTextsBeforeMark(std::vector<ReportItem>& items, std::size_t first, ReportItem& mark,
                        TextMeasurer& measurer);

// Why the paper cannot take the report: "Elija un papel más ancho o
// márgenes más estrechos."
extern const MessageKey SPapelMasAncho;

// The report logo: "logotw.jpg" in StartFolder when it exists, else
// "logotw.bmp"; empty when neither does.
std::string FindReportLogo();

// The entities of a table in use, in the order of the table.
std::vector<int32_t> EntitiesInTableOrder(EntityTable table);

// The entities of a working table (prof.dbf, grup.DBF or aula.DBF, as the
// data window orders it) by the ID of each row, from the first row to the
// last, without moving its cursor. Every row counts, "*" ones too, for the
// number range; a row whose ID names no record prints nothing. In model
// order while the table holds no rows.
std::vector<int32_t> EntitiesOfTable(EntityTable kind, const dbase::Table& table);

// The report form: the page set-up from the selection on construction,
// PrepareReport for the measures and the fixed parts, then the bands of the
// print run as the paginator asks for them.
class TFormHorario : public BandSource {
 public:
  TFormHorario(const EntityTimetableJob& job, TextMeasurer& measurer);

  const PageSetup& Page() const { return page_; }

  // Clamps the layout's hours, measures the fonts and lays the head and the
  // day columns out.
  void PrepareReport();
  // After PrepareReport: whether every day of the week fits the paper's
  // width; when not, the message that names the days left out and what
  // would fit them (landscape, fewer page columns), else empty.
  bool DaysFit() const { return daysThatFit_ >= std::clamp<int>(Model().Parameters.DaysPerWeek, 1, 7); }
  std::string NarrowPaperMessage() const;

  // The print run's values, for the driver and the tests.
  int TimetableCounter() const { return timetableCounter_; }
  int PrintedTimetables() const { return printedTimetables_; }

  // One entry of an entity's subject list.
  struct SubjectListEntry {
    std::string SubjectAbbrev;
    std::string SubjectName;
    std::string GroupAbbrev;
    std::string TeacherName;
  };
  // The subjects of an entity's timetable (BuildSubjectList), in session
  // order without repetitions.
  std::vector<SubjectListEntry> BuildSubjectList(int32_t entity) const;

  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;
  bool SubDetailNeedData() override;
  bool SubDetailBeforePrint(Band& band) override;

 private:
  // The page header controls of the head, in PageElementCode order.
  enum Control {
    LabZedavozi, LabCentro, LabTitulo, QRSysData1, QRSysData2,
    ExprAbrev, ExprNombre, ExprTNCG, LabDepart, LabTutor, ControlCount,
  };
  struct HeaderControl {
    bool Enabled = false;
    bool Hidden = false;  // not used by the printed kind
    double Left = 0;
    double Top = 0;
    FontSpec Font;
    // The box of its slot in the page layout; none at the designed place.
    double BoxWidth = 0;
    double BoxHeight = 0;
  };

  bool Skipped(const EntityRecord& record) const;
  void AddHeadItems(const EntityRecord& record, Band& band) const;
  void AddHourRow(Band& band);
  void AddCommentRow(Band& band) const;
  void AddListRow(Band& band) const;
  // What the planner of the cells is asked for a day's cell at a row.
  CellPartRequest CellRequest(int day, int row, int lines) const;
  int FreeTextLines(int freeText) const;
  int EffectiveEntity(const SessionRecord& session) const;
  // A cell's label ends at its day column and the usable width; false when
  // it starts beyond.
  bool CutToColumn(Rect& box, double columnLeft) const;
  void AddCellLine(std::vector<ReportItem>& shapes, std::vector<ReportItem>& texts, int session, int day, int line,
                   int row) const;

  const EntityTimetableJob& job_;
  TextMeasurer& measurer_;
  CellLayout& layout_;
  const CellLayoutFonts& fonts_;
  EntityTable table_;
  PageSetup page_;

  // Measures.
  double listLineHeight_ = 0;
  double listCharWidth_ = 0;
  double hourLineHeight_ = 0;
  double headerRowHeight_ = 0;
  double columnWidth_ = 0;
  double hourColumnWidth_ = 0;
  int usableWidth_ = 0;
  int daysThatFit_ = 7;
  int linesPerCell_ = 1;
  int lastUsedSlot_ = -1;
  std::array<bool, 7> dayShown_{};
  std::array<HeaderControl, ControlCount> controls_{};
  std::vector<ReportItem> dayLabels_;
  FontSpec baseFont_;
  bool colour_ = true;  // subject colours: InColour and not Draft

  // The print run.
  int timetableCounter_ = 0;
  int printedTimetables_ = 0;
  int printRow_ = 0;
  bool printingEntity_ = false;
  int32_t entityIndex_ = -1;
  std::array<char, GridCells> cellCodes_{};
  std::vector<SubjectListEntry> subjectList_;
};

// The message of a print whose paper is too narrow for the week's days
// (TFormHorario::NarrowPaperMessage); empty when every day fits.
std::string NarrowPaperMessage(const EntityTimetableJob& job, TextMeasurer& measurer);

// Builds the whole report of the job: page set-up, preparation, print run.
// `progress` sees (timetables walked, timetables in all) at every new page
// and may stop the run, which then has the pages made so far; `stopped`
// tells.
ReportDocument BuildEntityTimetables(const EntityTimetableJob& job, TextMeasurer& measurer,
                                     const std::function<bool(int, int)>& progress = {}, bool* stopped = nullptr);

}  // namespace report
