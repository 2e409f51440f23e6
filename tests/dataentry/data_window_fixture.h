// The main window with its data window over a copy of a real school,
// offscreen, as the data window's tests drive it.
#pragma once

#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/engine_state.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "solution/solution_window.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"
#include "widgets/page_control.h"

// `Checks` are the data checks the window runs (the application's, or a
// watched copy of them).
template <typename Checks = DataWindowServices>
class DataWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    dataModule_ = std::make_unique<TDataMod>();
    SetDataEntryServices(&checks_);
    SetDataWorkspaceFactory([](QWidget* owner) { return new TMarcoDatos(owner); },
                            [] { return DataWindowCycle::LayOutTables(*DataMod); });
    SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
    SetWindowLauncher("FilePrint", [](QWidget*, int) {});
    main_ = TMainForm::Start();
    ASSERT_TRUE(main_->ModelAllocated());
    main_->resize(1200, 800);
  }
  void TearDown() override {
    main_.reset();
    SetDataWorkspaceFactory({});
    SetSolutionWorkspaceFactory({});
    SetWindowLauncher("FilePrint", {});
    SetDataEntryServices(nullptr);
    dataModule_.reset();
    DataErrorFlag = 0;
    LineErrorsFlag = 0;
    UnsavedEdits = false;
    DataFilePath.clear();
    SplitDataFilePath();
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  // Whether every row of asig.dbf, shown or filtered out, has a number of
  // its own.
  static bool LineNumbersUnique() {
    const dbase::Table& lines = DataMod->TablaAsig;
    dbase::Table all("AllLines");
    all.SetDatabaseName(lines.DatabaseName());
    all.SetTableName(lines.TableName());
    all.Open();
    std::vector<long long> numbers;
    for (int r = 0; r < all.RowCount(); ++r) numbers.push_back(all.RowData(r).Integer("N"));
    std::sort(numbers.begin(), numbers.end());
    return !numbers.empty() && std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
  }

  // A copy of the school read as the open command reads it; `prepare`
  // changes the model before the data window is made over it.
  template <typename Prepare>
  void OpenSchool(const std::string& file, Prepare prepare) {
    path_ = folder_.Path() + "/" + file;
    std::filesystem::copy_file(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + file, path_,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(ResetWorkTables());
    ASSERT_EQ(ReadDataSetFile(path_), 1);
    DataFilePath = path_;
    SplitDataFilePath();
    prepare(Model());
    main_->ShowDataWorkspace(0);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    data_ = dynamic_cast<TMarcoDatos*>(main_->MarcoDatos());
    ASSERT_NE(data_, nullptr);
  }
  void OpenSchool(const std::string& file) {
    OpenSchool(file, [](TimetableModel&) {});
  }

  // A click on the page's tab, as the user makes it.
  void ClickTab(DataPage page) {
    QTabBar* bar = data_->Pages()->tabBar();
    const int index = data_->Pages()->indexOf(data_->TabOf(page));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> dataModule_;
  Checks checks_;
  std::unique_ptr<TMainForm> main_;
  TMarcoDatos* data_ = nullptr;
  std::string path_;
};
