// What the exchange tests share: a StartFolder of their own with the
// working tables and the default settings over an emptied model, tables
// such as another vendor's converter would write (our dBase writer, any
// level and field types), and the texts a table holds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"

namespace exchange_test {

// A table with these fields and rows (a text per field; "" leaves the field
// blank, a number or logical is given as its text: "3.7", "T").
inline void WriteTable(const std::string& path, const std::vector<dbase::FieldDef>& fields,
                       const std::vector<std::vector<std::string>>& rows,
                       dbase::FileLevel level = dbase::FileLevel::DBase3,
                       const std::vector<dbase::IndexDef>& indexes = {}) {
  dbase::CreateTable(path, fields, indexes, level);
  dbase::Table table;
  table.SetTableName(path);
  table.Open();
  for (const std::vector<std::string>& row : rows) {
    table.Append();
    for (std::size_t f = 0; f < row.size(); ++f) {
      if (!row[f].empty()) table.SetText(static_cast<int>(f), row[f]);
    }
    table.Post();
  }
}

// The texts of some fields of every live row, in file order, each row's
// texts joined by "|".
inline std::vector<std::string> Rows(const std::string& path, const std::vector<std::string>& fields) {
  dbase::Table table;
  table.SetTableName(platform::ResolvePath(path));
  table.Open();
  std::vector<std::string> rows;
  for (int r = 0; r < table.RowCount(); ++r) {
    std::string row;
    for (std::size_t f = 0; f < fields.size(); ++f) row += (f ? "|" : "") + table.RowData(r).Text(fields[f]);
    rows.push_back(row);
  }
  return rows;
}

inline dbase::FieldDef C(const char* name, int width = 10) { return dbase::FieldDef::Text(name, width); }
inline dbase::FieldDef N(const char* name, int width = 4, int decimals = 0) {
  return dbase::FieldDef::Number(name, width, decimals);
}

// A StartFolder with empty working tables, the default settings and an
// emptied model; the exchange folder is StartFolder/KTEMP.
class ExchangeFixture : public ScriptedModelFixture {
 protected:
  void SetUp() override {
    previousStart_ = platform::StartFolder();
    platform::SetStartFolder(start_.Path());
    SetDefaultSettings();
    ScriptedModelFixture::SetUp();
    ASSERT_TRUE(ResetWorkTables());
    exchange_ = platform::ExchangeFolder();
    ASSERT_FALSE(exchange_.empty());
  }
  void TearDown() override {
    ScriptedModelFixture::TearDown();
    platform::SetStartFolder(previousStart_);
  }

  // A table of the exchange folder.
  std::string Exchange(const std::string& file) const { return exchange_ + "/" + file; }
  // A working table of StartFolder.
  std::string Work(const char* name) const { return WorkTablePath(*FindWorkTable(name), start_.Path()); }

  TempFolder start_;
  std::string exchange_;

 private:
  std::string previousStart_;
};

}  // namespace exchange_test
