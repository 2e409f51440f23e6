// The data-entry services over the working tables: the error list is a
// genuine errores.dbf that another dBase reader sees, and the subject lines
// are numbered as asig.dbf shows them.
#include "storage/data_entry_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/preparation/data_checks.h"
#include "engine/preparation/session_building.h"
#include "platform/dbase_table.h"
#include "start_folder_fixture.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"
#include "support/data_set_builder.h"
#include "support/independent_reader.h"
#include "support/model_fixture.h"

namespace {

class DataEntryTables : public StartFolderTest {
 protected:
  void SetUp() override {
    ResetCurrentModel();
    ASSERT_TRUE(ResetWorkTables());
    SetDataEntryServices(&services_);
  }
  void TearDown() override {
    SetDataEntryServices(nullptr);
    FreePreparationArrays();
  }

  std::string ErrorList() const { return DumpWithDbfread(WorkTablePath(*FindWorkTable("errores"), folder_.Path())); }

  // Appends asig.dbf rows through TablaAsig: (ID, ASIG) each, N counting.
  void LoadLines(const std::vector<std::pair<int, std::string>>& rows) {
    dbase::Table& table = DataMod->TablaAsig;
    table.Open();
    int n = 0;
    for (const auto& [id, subject] : rows) {
      table.Append();
      table.SetNumber("N", ++n);
      table.SetNumber("ID", id);
      table.SetText("ASIG", subject);
      table.Post();
    }
  }

  DataModEntryServices services_;
};

TEST_F(DataEntryTables, ErrorRowsAreWrittenToErroresDbf) {
  services_.ResetErrorsTable();
  services_.AddDataError("de antes", "", -1, -1);
  services_.ResetErrorsTable();
  services_.AddDataError("ERRORES:", "", -1, -1);
  services_.AddDataError("N\xBA de h. de clase mayor que n\xBA de h. permit. en grupo  1A", "GRUPOS", 3, -1);
  services_.AddDataError(std::string(120, 'a'), "ASIG", 0, 2);
  EXPECT_EQ(DataErrorFlag, 1);
  EXPECT_TRUE(ui_.Messages().empty());

  const std::string list = ErrorList();
  EXPECT_NE(list.find("R 'ERRORES:' | '' | -1 | -1\n"), std::string::npos) << list;
  EXPECT_NE(list.find("R 'N\xC2\xBA de h. de clase mayor que n\xC2\xBA de h. permit. en grupo  1A' | 'GRUPOS' | 3 | -1\n"),
            std::string::npos)
      << list;
  // TEXTO holds 100 characters.
  EXPECT_NE(list.find("R '" + std::string(100, 'a') + "' | 'ASIG' | 0 | 2\n"), std::string::npos) << list;
  EXPECT_EQ(list.find("de antes"), std::string::npos) << list;
}

// A section opened again takes its earlier rows out of errores.dbf, the
// rows around them staying, and leads back from the rows left.
TEST_F(DataEntryTables, ASectionWrittenAgainReplacesItsRowsInErroresDbf) {
  services_.ResetErrorsTable();
  services_.AddDataError("ERRORES:", "", -1, -1);
  {
    const ErrorSection section(services_, "EN AULAS: ", "AULAS");
    services_.AddDataError("primera", "AULAS", 0, -1, 7);
  }
  services_.AddDataError("otra", "GRUPOS", 2, -1, 4);
  {
    const ErrorSection section(services_, "EN AULAS: ", "AULAS");
    services_.AddDataError("segunda", "AULAS", 1, -1, 8);
  }
  const std::string list = ErrorList();
  EXPECT_EQ(list.find("primera"), std::string::npos) << list;
  EXPECT_EQ(list.find("EN AULAS"), list.rfind("EN AULAS")) << list;
  const std::size_t other = list.find("'otra'");
  ASSERT_NE(other, std::string::npos) << list;
  EXPECT_LT(list.find("ERRORES:"), other);
  EXPECT_LT(other, list.find("EN AULAS")) << list;
  EXPECT_LT(list.find("EN AULAS"), list.find("segunda")) << list;
  EXPECT_EQ(services_.ErrorRowKey(1, "GRUPOS", 2), 4);
  EXPECT_EQ(services_.ErrorRowKey(3, "AULAS", 1), 8);

  // Nothing to list: the heading goes too.
  { const ErrorSection section(services_, "EN AULAS: ", "AULAS"); }
  EXPECT_EQ(ErrorList().find("EN AULAS"), std::string::npos);
  EXPECT_EQ(DataErrorFlag, 1) << "the groups' row is still listed";
}

TEST_F(DataEntryTables, LinesAreNumberedInTheSortOrderOfAsigDbf) {
  LoadLines({{0, "MAT"}, {1, "FIS"}, {2, "LEN"}, {NoEntry, "---"}});
  std::vector<int32_t> ids;
  services_.LineDisplayOrder(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{NoEntry, 1, 2, 0}));

  // The file's N follows the order, and the data window's tables are as
  // they were: TablaAsig open, TablaAsigEstruct closed.
  EXPECT_TRUE(DataMod->TablaAsig.Active());
  EXPECT_FALSE(DataMod->TablaAsigEstruct.Active());
  std::vector<std::pair<std::string, long long>> numbered;
  dbase::Table& table = DataMod->TablaAsig;
  for (int r = 0; r < table.RowCount(); ++r) {
    numbered.emplace_back(table.RowData(r).Text("ASIG"), table.RowData(r).Integer("N"));
  }
  std::sort(numbered.begin(), numbered.end());
  EXPECT_EQ(numbered, (std::vector<std::pair<std::string, long long>>{{"---", 1}, {"FIS", 2}, {"LEN", 3}, {"MAT", 4}}));

  // Closed, the table says nothing: the model's order stands.
  DataMod->TablaAsig.Close();
  AddSubjectName("MAT");
  AddLine({});
  AddLine({});
  services_.LineDisplayOrder(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
}

TEST_F(DataEntryTables, WarningsNameTheRowTheUserSees) {
  AddSubjectName("MAT");
  AddSubjectName("FIS");
  AddLine({.subject = "MAT", .hours = "1", .sessions = "1"});
  const int line = AddLine({.subject = "FIS", .hours = "3", .sessions = "111"});
  std::memset(Model().SubjectLines[line].CUAD + 5, 'x', GridCells - 5);
  LoadLines({{0, "MAT"}, {1, "FIS"}});
  Model().KeysPending = true;
  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  DifficultyArrays difficulty;
  ASSERT_EQ(AllocatePreparationArrays(difficulty), 1);
  EXPECT_EQ(CheckDataBeforeGeneration(difficulty), 0);

  // In ASIG order FIS is the first row.
  const std::string list = ErrorList();
  EXPECT_NE(list.find("R 'N\xC2\xBA de huecos insuficiente para asig. n\xC2\xBA  1' | 'ASIG' | 0 | -1\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(Model().SubjectLineDerived[line].DisplayRow, 1);
}

}  // namespace
