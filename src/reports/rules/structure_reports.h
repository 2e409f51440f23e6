// The structure of the data set as the working tables hold it: the
// connections, each with the subject lines that belong to it
// (TFormConexPrint), and the teachers, groups or rooms, each on a page of
// its own with its subject lines (TFormEstructPr). Each report reads the
// tables through cursors of its own (alias Rozedu), so the data window's
// stay where they are; a line of the master is followed by the lines of
// asig.dbf whose key in the detail's index equals the master's.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "reports/rules/list_report.h"

namespace report {

// A column of a block's lines: its heading and where it stands.
struct DetailColumn {
  std::string Name;  // the design's heading, which names it whole in the notice of the columns left out
  double Left = 0;
  double Width = 0;  // up to the next column's
  ReportItem Item;   // the heading as the block prints it
};

class TFormConexPrint : public ListReport {
 public:
  // Opens conex.dbf and asig.dbf; throws dbase::DbError.
  TFormConexPrint(const ListReportSetting& setting, TextMeasurer& measurer);
  ~TFormConexPrint() override;

  // The text over a connection's lines: "Conexión nº:" or "Conexión
  // flexible nº:", by the connection's kind in the model.
  static std::string KindText(bool flexible);

  bool HasRows() const override { return TableHasRows(&connections_); }
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;
  bool SubDetailNeedData() override;
  bool SubDetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  dbase::Table connections_{"Table1"};
  // The lines by NCON and by NCONFLEX; the connection's kind chooses.
  dbase::Table lines_{"Table2"};
  dbase::Table flexibleLines_{"Table2Flex"};
  dbase::Table* shownLines_ = nullptr;  // none for a number outside the model's connections
  std::vector<DetailColumn> headings_;
  int connection_ = -1;
  int line_ = -1;
};

class TFormEstructPr : public ListReport {
 public:
  // Opens the entity table of the kind (Prof.dbf, Grup.dbf or Aula.dbf) in
  // the index `order` (the data window's table's), asig.dbf and
  // NomAsg.dbf; throws dbase::DbError.
  TFormEstructPr(EntityTable kind, const std::string& order, const ListReportSetting& setting,
                 TextMeasurer& measurer);
  ~TFormEstructPr() override;

  bool HasRows() const override { return TableHasRows(&entities_); }
  bool DetailNeedData() override;
  bool DetailBeforePrint(Band& band) override;
  bool SubDetailNeedData() override;
  bool SubDetailBeforePrint(Band& band) override;

 protected:
  void Build() override;

 private:
  EntityTable kind_;
  dbase::Table entities_{"Table1"};
  dbase::Table lines_{"Table2"};
  std::unordered_map<std::string, std::string> subjectNames_;  // NomAsg: ABREV to NOMBRE
  std::vector<DetailColumn> headings_;
  int entity_ = -1;
  int line_ = -1;
};

}  // namespace report
