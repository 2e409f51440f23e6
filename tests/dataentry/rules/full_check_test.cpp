// The whole check of the data window and the check before a generation
// with the table checks bound in: the error list of a school with faults in
// every table against its golden copy, real schools without findings, a
// generation that does not start, and the application's services over the
// data module's tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "checks_fixture.h"
#include "engine/preparation/session_building.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/fake_data_window.h"
#include "storage/start_folder_fixture.h"
#include "storage/work_tables.h"

namespace {

using FullCheck = ChecksFixture;

std::string ErrorList(const std::vector<Row>& rows) {
  std::ostringstream out;
  for (const Row& row : rows) out << row << "\n";
  return out.str();
}

TEST_F(FullCheck, ListsEveryFindingOfASchoolWithFaultsInEveryTable) {
  BreakEveryTable();
  EXPECT_EQ(CheckAllData(), 1);
  EXPECT_EQ(DataErrorFlag, 1);

  std::string golden;
  const std::string path =
      std::string(ZEDAVOZI_TEST_DATA_DIR) + "/dataentry/rules/full_check_data/school_with_faults.txt";
  ASSERT_TRUE(platform::ReadWholeFile(path, golden)) << path;
  EXPECT_EQ(ErrorList(Rows()), golden);

  // The repairs stay in the model.
  EXPECT_EQ(Model().Teachers[2].CUAD[0], '.');
  EXPECT_STREQ(Model().Rooms[2].ABREV, "LAB");
}

TEST_F(FullCheck, ACleanSchoolListsNothingAndFaultsAnywhereCount) {
  EXPECT_EQ(CheckAllData(), 0);
  EXPECT_TRUE(Rows().empty()) << ErrorList(Rows());

  // The teachers' check clears the flag as it starts; a fault among the
  // subject names alone still fails the whole check.
  Model().SubjectNames[0].POND = 0;
  EXPECT_EQ(CheckAllData(), 1);
  EXPECT_EQ(Findings().size(), 1u);
}

TEST_F(FullCheck, RealSchoolsPassEveryCheck) {
  for (const char* school : {"Brazil.DAT", "primaria.DAT"}) {
    SCOPED_TRACE(school);
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school), 1);
    Model().KeysPending = true;
    EXPECT_EQ(CheckAllData(), 0);
    EXPECT_TRUE(Findings().empty()) << ErrorList(Findings());
  }
}

TEST_F(FullCheck, AGenerationDoesNotStartWhileTheChecksFindErrors) {
  TimetableModel& m = Model();
  m.WarningChecksWanted = false;
  ASSERT_EQ(OrderLinesByDifficulty(), 1) << ErrorList(Findings());
  EXPECT_TRUE(Findings().empty()) << ErrorList(Findings());
  FreePreparationArrays();

  m.SubjectLines[1].TIPO = 'X';
  m.KeysPending = true;
  EXPECT_EQ(OrderLinesByDifficulty(), 0);
  EXPECT_EQ(DataErrorFlag, 1);
  EXPECT_EQ(Findings(), (std::vector<Row>{{"ASIG", 1, 6, "Tipo incorrecto (' ' o 'G' o 'B') en l\xEDnea n\xBA 2"}}));
  FreePreparationArrays();
}

// The application's services: the error list is errores.dbf, and the rows
// are those of the data module's tables as they stand.
class DataWindowChecks : public StartFolderTest {
 protected:
  void SetUp() override {
    ResetCurrentModel();
    ChecksFixture::BuildSchool();
    ASSERT_TRUE(ResetWorkTables());
    SetDataEntryServices(&services_);
  }
  void TearDown() override { SetDataEntryServices(nullptr); }

  DataWindowServices services_;
};

TEST_F(DataWindowChecks, FindingsGoToErroresDbfWithTheRowsOfTheOpenTables) {
  TimetableModel& m = Model();
  m.Teachers[0].ABREV[0] = '\0';
  // prof.dbf as the data window loads it: the "*" row first, then P3, P2
  // and P1 in the order the user sorted them.
  dbase::Table& teachers = DataMod->TablaProf;
  teachers.Open();
  for (const auto& [id, abbrev] :
       std::vector<std::pair<int, const char*>>{{ToBeChosen, "*"}, {2, "P3"}, {1, "P2"}, {0, ""}}) {
    teachers.Append();
    teachers.SetNumber("ID", id);
    teachers.SetText("ABREV", abbrev);
    teachers.Post();
  }

  EXPECT_EQ(CheckAllData(), 1);
  EXPECT_EQ(DataMod->SuppressRefresh, 0);

  dbase::Table& errors = DataMod->TablaErrores;
  if (!errors.Active()) errors.Open();
  std::vector<Row> rows;
  for (int r = 0; r < errors.RowCount(); ++r) {
    const dbase::RecordView row = errors.RowData(r);
    rows.push_back({row.Text("TABLA"), static_cast<int>(row.Integer("LINEA")), static_cast<int>(row.Integer("ITEM")),
                    row.Text("TEXTO")});
  }
  // P1 stands on the fourth row, below the "*" row and two teachers.
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"PROFES", 3, -1, "N\xBA 4 sin abreviatura"}), rows.end())
      << ErrorList(rows);
  EXPECT_EQ(rows.front(), (Row{"PROFES", -1, -1, "EN PROFESORES:"}));
}

TEST_F(DataWindowChecks, OnlyACleanCheckClearsTheWindowsChangeFlag) {
  FakeDataWindow window;
  window.DataChangedFlag = 1;
  DataMod->SetDataEntryWorkspace(&window);
  Model().SubjectLines[0].TIPO = 'X';
  EXPECT_EQ(CheckAllData(), 1);
  EXPECT_EQ(window.DataChangedFlag, 1);
  Model().SubjectLines[0].TIPO = ' ';
  EXPECT_EQ(CheckAllData(), 0);
  EXPECT_EQ(window.DataChangedFlag, 0);
  DataMod->SetDataEntryWorkspace(nullptr);
}

}  // namespace
