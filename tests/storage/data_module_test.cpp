// The data module: its aliases point at their folders, every component of
// a working table opens on the table a reset made, in its active index, a
// post through one component shows at once through its view, and emptying a
// table keeps its structure.
#include "storage/data_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "start_folder_fixture.h"
#include "storage/work_tables.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Column(const dbase::Table& t, const char* field) {
  std::vector<std::string> values;
  for (int i = 0; i < t.RowCount(); ++i) values.push_back(t.RowData(i).Text(field));
  return values;
}

using DataModule = StartFolderTest;

TEST_F(DataModule, AliasesPointAtTheirFoldersAndTheGuardsStartClear) {
  const std::string start = folder_.Path();
  EXPECT_EQ(DataMod, dataMod_.get());
  EXPECT_EQ(dbase::AliasFolder(DatabaseRozedu), start);
  EXPECT_EQ(dbase::AliasFolder(DatabaseZeduveVu), start + "/plantillas/general");
  EXPECT_EQ(dbase::AliasFolder(DatabaseDudezeZazivo), start + "/Departamentos");
  EXPECT_EQ(dataMod_->TablaProf.Path(), start + "/prof.dbf");
  EXPECT_EQ(dataMod_->TablaNomAsgPl.Path(), start + "/plantillas/general/NomAsgpl.dbf");
  EXPECT_EQ(dataMod_->Tables().size(), 41u);

  EXPECT_EQ(dataMod_->SuppressHooks, 0);
  EXPECT_EQ(dataMod_->InsertingSlot, -1);
  EXPECT_EQ(dataMod_->SuppressRefresh, 0);
  EXPECT_EQ(dataMod_->SyncInProgress, 0);
  EXPECT_EQ(dataMod_->NewRowN, 0);

  // The template editor moves the template alias; the template components
  // close and open on the new folder, the others stay where they were.
  const std::string other = start + "/plantillas/bachillerato";
  fs::create_directories(other);
  dbase::CreateTable(other + "/NomAsgPl.dbf", {dbase::FieldDef::SmallInt("N"), dbase::FieldDef::Text("ABREV", 10)},
                     {{"N"}, {"ABREV"}});
  ASSERT_TRUE(ResetWorkTables());
  dataMod_->SetTemplateFolder(other);
  EXPECT_EQ(dataMod_->TablaNomAsgPlList.Path(), other + "/NomAsgPl.dbf");
  dataMod_->TablaNomAsgPlList.Open();
  dataMod_->TablaProf.Open();
  dataMod_->SetTemplateFolder(start + "/plantillas/general");
  EXPECT_FALSE(dataMod_->TablaNomAsgPlList.Active());
  EXPECT_TRUE(dataMod_->TablaProf.Active());
  EXPECT_EQ(dataMod_->TemplateFolder(), start + "/plantillas/general");
}

TEST_F(DataModule, WithoutAStartFolderTheCurrentFolderIsIt) {
  dataMod_.reset();
  const std::string current = fs::current_path().string();
  platform::SetStartFolder("");
  dataMod_ = std::make_unique<TDataMod>();
  EXPECT_EQ(platform::StartFolder(), current);
  EXPECT_EQ(dbase::AliasFolder(DatabaseRozedu), current);
  dataMod_.reset();
  platform::SetStartFolder(folder_.Path());
}

TEST_F(DataModule, EveryWorkingTableComponentOpensInItsActiveIndex) {
  ASSERT_TRUE(ResetWorkTables());
  // Made elsewhere: the levels table by the data-entry workspace, the weight
  // profiles by installation, the templates by the template editor.
  const std::set<std::string> madeElsewhere = {"TablaNivCur",       "TablaConfGen",  "TablaNomAsgPl",
                                               "TablaNomAsgPlList", "TablaNivCurPl", "TablaNivCurPlList",
                                               "TablaAsigCurPl"};
  for (dbase::Table* table : dataMod_->Tables()) {
    if (madeElsewhere.contains(table->Name())) continue;
    SCOPED_TRACE(table->Name());
    EXPECT_NO_THROW(table->Open());
    EXPECT_TRUE(table->Active());
  }
  // A reset closes every component first.
  ASSERT_TRUE(ResetWorkTables());
  for (const dbase::Table* table : dataMod_->Tables()) EXPECT_FALSE(table->Active()) << table->Name();
}

TEST_F(DataModule, PostThroughTablaProfShowsAtOnceThroughItsViewInAbbreviationOrder) {
  ASSERT_TRUE(ResetWorkTables());
  dbase::Table& prof = dataMod_->TablaProf;
  dbase::Table& list = dataMod_->TablaProfList;
  prof.Open();
  list.Open();
  const char* abbreviations[] = {"ZU", "AL", "MA"};
  for (int n = 1; n <= 3; ++n) {
    prof.Append();
    prof.SetNumber("N", n);
    prof.SetText("ABREV", abbreviations[n - 1]);
    prof.Post();
    EXPECT_EQ(list.RowCount(), n);
  }
  EXPECT_EQ(Column(list, "ABREV"), (std::vector<std::string>{"AL", "MA", "ZU"}));
  EXPECT_EQ(Column(prof, "ABREV"), (std::vector<std::string>{"ZU", "AL", "MA"}));
  EXPECT_TRUE(list.FindKey("MA"));
  EXPECT_EQ(list.GetInteger("N"), 3);
}

TEST_F(DataModule, VaciarTablaKeepsFieldsAndIndexesAndLeavesNoRow) {
  ASSERT_TRUE(ResetWorkTables());
  dbase::Table& grup = dataMod_->TablaGrup;
  grup.Open();
  for (const char* nivel : {"ESO", "BACH"}) {
    grup.Append();
    grup.SetText("NIVEL", nivel);
    grup.Post();
  }
  grup.Close();
  dataMod_->VaciarTabla(grup);
  EXPECT_EQ(dbase::IndexDefinitions(grup.Path()).size(), 3u);
  grup.SetIndexName("TNCG");
  grup.Open();
  EXPECT_EQ(grup.RowCount(), 0);
  EXPECT_EQ(grup.Fields(), FindWorkTable("grup")->Fields);
  for (const char* nivel : {"ESO", "BACH"}) {
    grup.Append();
    grup.SetText("NIVEL", nivel);
    grup.Post();
  }
  EXPECT_EQ(Column(grup, "NIVEL"), (std::vector<std::string>{"BACH", "ESO"}));
  grup.Close();
  grup.SetIndexName("N");

  // Another window's component on a table with no rows: nothing changes.
  dbase::Table incidents("TablaIncidencias");
  incidents.SetDatabaseName(DatabaseRozedu);
  incidents.SetTableName("inciden");
  const auto before = Snapshot();
  dataMod_->VaciarTabla(incidents);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
