// The line pages list the lines of the connection, teacher, group or room
// shown, numbered within it; a click into the solution panel leaves that
// numbering alone.
#include <QAbstractItemModel>
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "dataentry/data_window_fixture.h"
#include "engine/search/generation_run.h"
#include "shell/scripted_file_choices.h"
#include "solution/timetable_grid.h"
#include "support/model_fixture.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"

namespace {

class ConnectionLinesTest : public DataWindowFixture<> {
 protected:
  void TearDown() override {
    main_->SetDataSetDialogs(nullptr);
    UnsavedEdits = false;
    Model().DataModified = false;
    DataWindowFixture::TearDown();
  }

  // The school with its timetable, opened by the open command.
  void OpenTimetabledSchool(const char* school) {
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school), 1);
    ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    const std::string path = folder_.File("horario.DAT");
    ASSERT_EQ(WriteDataSetFile(path), 1);
    ResetCurrentModel();
    files_ = std::make_unique<ScriptedFileChoices>(main_->ScreenDataSetDialogs());
    files_->Files = {path};
    main_->SetDataSetDialogs(files_.get());
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    main_->UpdateActions();
    main_->Command("MAbrirDatos0")->trigger();
    data_ = dynamic_cast<TMarcoDatos*>(main_->MarcoDatos());
    ASSERT_NE(data_, nullptr);
  }

  // The N column as a line grid shows it, top to bottom.
  std::vector<std::string> ShownNumbers(const char* gridName) {
    QApplication::processEvents();
    auto* grid = FindNamed<DataGrid>(data_, gridName);
    std::vector<std::string> numbers;
    if (!grid) return numbers;
    const auto& columns = grid->Columns();
    int column = -1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].Field == "N") column = static_cast<int>(c);
    }
    EXPECT_GE(column, 0);
    QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) numbers.push_back(model->index(r, column).data().toString().toStdString());
    return numbers;
  }

  std::unique_ptr<ScriptedFileChoices> files_;
};

TEST_F(ConnectionLinesTest, AClickIntoTheSolutionPanelKeepsTheNumbersWithinTheLinePageShown) {
  OpenTimetabledSchool("small-school.DAT");
  auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
  ASSERT_NE(solution, nullptr);
  struct Case {
    DataPage page;
    const char* navigator;
    const char* grid;
  };
  // (The school's lines name no room, so the rooms page, which takes the
  // teachers' and groups' way, has nothing to show here.) The last
  // connection, teacher or group with lines: they are far
  // down the whole list, so their places there differ from their numbers within
  // it.
  for (const Case& c : {Case{DataPage::TabConex, "wwDBNavigatorConex", "DBGridConex"},
                        Case{DataPage::TabProfes, "wwDBNavigator1", "DBGridAsigProf"},
                        Case{DataPage::TabGrupos, "wwDBNavigator2", "DBGridAsigGrup"}}) {
    SCOPED_TRACE(c.grid);
    ClickTab(c.page);
    auto* navigator = FindNamed<DataNavigator>(data_, c.navigator);
    ASSERT_NE(navigator, nullptr);
    QTest::mouseClick(navigator->ButtonOf(DataNavigator::Button::Last), Qt::LeftButton);
    for (int back = 0; back < 20 && ShownNumbers(c.grid).empty(); ++back) {
      QTest::mouseClick(navigator->ButtonOf(DataNavigator::Button::Prior), Qt::LeftButton);
    }
    const std::vector<std::string> before = ShownNumbers(c.grid);
    ASSERT_FALSE(before.empty());
    for (std::size_t r = 0; r < before.size(); ++r) EXPECT_EQ(before[r], std::to_string(r + 1));

    // A click into the timetable docked below checks the data and leaves
    // the data window.
    QTest::mouseClick(solution->CurrentGrid()->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    QApplication::processEvents();
    ASSERT_TRUE(solution->Widget()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(ShownNumbers(c.grid), before);
  }
}

}  // namespace
