// What a read leaves in the working tables of the data-entry workspace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/text_utilities.h"
#include "storage/data_set_file.h"
#include "storage/sample_data_set.h"
#include "storage/start_folder_fixture.h"
#include "storage/work_tables.h"
#include "support/model_fixture.h"

namespace {

// Tests what reading a data set leaves in the workspace's department and cell-text tables. Rows
// opens the table, collects one field from each record in table order, and closes it again. SetUp
// allocates the model only when none exists, then resets the model, clears solution 1 and resets
// the work tables, so no rows carry over between tests. The first test expects each department and
// each free text to appear once. The second expects an empty data set to still list "-".
std::vector<std::string> Rows(dbase::Table& table, const char* field) {
  std::vector<std::string> rows;
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) rows.push_back(table.GetText(field));
  table.Close();
  return rows;
}

class DataSetTablesTest : public StartFolderTest {
 protected:
  void SetUp() override {
    if (!Model().Allocated()) {
      ASSERT_EQ(Model().AllocateModel(), 1);
    }
    Model().ResetModel();
    Model().ClearSolution(1);
    ASSERT_TRUE(ResetWorkTables());
  }
};

TEST_F(DataSetTablesTest, AReadOffersEveryDepartmentAndEveryFreeTextOnce) {
  sample::Build();
  // The blank department is expected back as "-". The padded " MATES " is expected to appear as
  // the single trimmed "MATES" row.
  SetField(Model().Teachers[2].DEPART, "");
  SetField(Model().Teachers[1].DEPART, " MATES ");
  const std::string path = folder_.File("centro.DAT");
  ASSERT_EQ(WriteDataSetFile(path), 1);
  ASSERT_EQ(ReadDataSetFile(path), 1);
  // A second read of the same file checks that rows are not added twice.
  ASSERT_EQ(ReadDataSetFile(path), 1);
  EXPECT_EQ(Rows(dataMod_->TablaDepart, "DEP"), (std::vector<std::string>{"-", "MATES"}));
  EXPECT_EQ(std::string(FieldText(Model().Teachers[2].DEPART)), "-");
  // The literal is split after the hex escape because a following "a" would otherwise be taken as
  // another hex digit of that escape.
  EXPECT_EQ(Rows(dataMod_->TablaTextosCelda, "TEXTO"), (std::vector<std::string>{"Guardia", "Patio", "Tutor\xED" "a"}));
  // A successful read is expected to leave no user messages.
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(DataSetTablesTest, ADataSetWithoutTeachersStillOffersTheNoDepartment) {
  const std::string path = folder_.File("vacio.DAT");
  ASSERT_EQ(WriteDataSetFile(path), 1);
  ASSERT_EQ(ReadDataSetFile(path), 1);
  EXPECT_EQ(Rows(dataMod_->TablaDepart, "DEP"), (std::vector<std::string>{"-"}));
}

}  // namespace
