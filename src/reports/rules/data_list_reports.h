// The lists of the data window's pages: a table as a list of its fields
// (TFormListas: the data tab's table, the error list or the incidents of
// the last run), the preference summary (TFormListasb) and the cross table
// of teachers, groups and subject names (TFormListasc).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"
#include "reports/rules/list_report.h"
#include "shell/rules/shown_grids.h"

namespace report {

// The tables TFormListas lists.
enum class TableListSource {
  Incidents,        // Inciden.dbf, in NASIG order
  Errors,           // errores.dbf
  SubjectNames,     // "Nombres de asig"
  SubjectLines,     // "Asignaturas"
  Teachers,         // "Profes."
  Groups,           // "Grupos"
  Rooms,            // "Aulas"
  TeacherSubjects,  // "Asig. de prof."
};

struct TableListJob {
  TableListSource Source = TableListSource::SubjectNames;
  // An open cursor: its rows are listed in its order, under its filter and
  // range, read without moving it.
  const dbase::Table* Table = nullptr;
  // How the source's grid shows the fields. A field no grid describes is
  // titled by its name and as wide as the field.
  std::vector<ColumnDisplay> Displays;
  // UseAlternativeRooms: the subject lines list their five rooms.
  bool AlternativeRooms = false;
};

// Whether the list of the source leaves the field out.
bool ListSkipsField(TableListSource source, std::string_view field, bool alternativeRooms);
// The title of a listed field: the word looked up for the fields that have
// one, else the display name without its first "~".
std::string ListColumnTitle(std::string_view field, std::string_view displayName);

class TFormListas : public ListReport {
 public:
  TFormListas(const TableListJob& job, const ListReportSetting& setting, TextMeasurer& measurer);

  struct Column {
    std::string Field;
    std::string Title;
    std::string Caption;  // what heads it: the title, or a shorter one where the title does not fit
    int FieldIndex = -1;
    double Left = 0;
    double Width = 0;
    bool Printed = true;  // false: the paper's width leaves it out
    bool Wrapped = false;  // the first column, wider than the page: its texts wrap to it
  };
  // After Prepare: the columns in field order.
  const std::vector<Column>& Columns() const { return columns_; }

  bool HasRows() const override;
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  const TableListJob& job_;
  std::vector<Column> columns_;
  int row_ = -1;
};

// The preference summary: the grid's columns as they are wide (a hidden
// one 3 pixels), its row 0 as the titles, then its rows down to the last
// whose first cell holds anything.
class TFormListasb : public ListReport {
 public:
  TFormListasb(const StringGridView& grid, const ListReportSetting& setting, TextMeasurer& measurer);

  // The last row printed (0: the titles only).
  int LastRow() const;

  bool HasRows() const override { return LastRow() > 0; }
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  const std::string& Cell(int column, int row) const;

  const StringGridView& grid_;
  std::vector<double> lefts_;
  std::vector<double> widths_;
  int lastRow_ = 0;
  int row_ = 0;
};

// The cross table: a row per entity of the row axis, a column per entity
// of the column axis, in each cell the abbreviation of the third kind in
// the subject line that joins the two. Its names print in the report's
// font, whole: a name wider than the designed column of four letters
// widens it, and a column the paper's width cannot hold is left out.
class TFormListasc : public ListReport {
 public:
  TFormListasc(const CrossTableView& table, const ListReportSetting& setting, TextMeasurer& measurer);

  // The text of a cell (row and column from 1): the subject, group or
  // teacher of its line, whichever the axes are not; empty for none.
  std::string CellText(int row, int column) const;

  bool HasRows() const override { return !table_.RowEntities.empty(); }
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  // The grid starts a letter right of the rows' names.
  double GridLeft() const { return rowNamesWidth_ + LetterWidth(); }

  const CrossTableView& table_;
  double rowNamesWidth_ = 0;
  double columnWidth_ = 0;
  int printedColumns_ = 0;  // the first columns, those the paper's width holds
  int row_ = -1;
};

}  // namespace report
