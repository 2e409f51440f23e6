// The teachers' page in the main window over a real school, as the user
// moves over its rows: what depends on the row is shown once per row, the
// "*" teacher edits nothing and has no preferences, and the solution window
// follows the teacher while "Sincro" is checked and no other floats.
#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "dataentry/preference_editor.h"
#include "dataentry/recording_preference_editor.h"
#include "engine/model/text_utilities.h"
#include "storage/data_module.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/table_navigator.h"

namespace {

class EntityRowsTest : public RecordingEditorFixture {
 protected:
  // The user comes back into the data window, into the teachers' lines.
  void BackIntoTheData() {
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    FindNamed<DataGrid>(data_, "DBGridAsigProf")->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(data_->EntityPageShown(EntityTable::Teachers));
  }

  void Click(DataNavigator::Button button) { FindNamed<DataNavigator>(data_, "wwDBNavigator1")->Click(button); }
};

}  // namespace

TEST_F(EntityRowsTest, TheRowShownIsRefreshedOnceAndTheUndeterminedTeacherEditsNothing) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    m.Parameters.UseUndeterminedTeacher = 1;
    SetField(m.SubjectLines[0].PROF, "*");
  });
  ClickTab(DataPage::TabProfes);
  auto* editor = dynamic_cast<RecordingPreferenceEditor*>(data_->FormPref());
  ASSERT_NE(editor, nullptr);
  dbase::Table& teachers = DataMod->TablaProf;
  auto* name = FindNamed<DataEdit>(data_, "wwDBEditNomProf");
  auto* number = FindNamed<DataEdit>(data_, "wwDBEditNumProf");

  // The page opens on the "*" row: the lines whose teacher is to be
  // chosen, nothing to edit, no preferences.
  ASSERT_EQ(teachers.GetText("ABREV"), "*");
  EXPECT_TRUE(editor->isHidden()) << "the page shown shows its row";
  EXPECT_FALSE(name->isEnabled());
  EXPECT_FALSE(number->isEnabled());
  const std::size_t loads = editor->Loads.size();
  dbase::Table& lines = DataMod->TablaAsigEstruct;
  ASSERT_FALSE(lines.IsEmpty());
  for (int r = 0; r < lines.RowCount(); ++r) EXPECT_EQ(lines.RowData(r).Text("PROF"), "*");
  // Going to the row it is on changes nothing.
  Click(DataNavigator::Button::First);
  EXPECT_EQ(editor->Loads.size(), loads);

  // Each move to another teacher refreshes once.
  Click(DataNavigator::Button::Next);
  EXPECT_TRUE(name->isEnabled());
  EXPECT_TRUE(number->isEnabled());
  EXPECT_FALSE(editor->isHidden());
  EXPECT_EQ(editor->Loads.size(), loads + 1);
  Click(DataNavigator::Button::Next);
  EXPECT_EQ(editor->Loads.size(), loads + 2);

  // An edit of the teacher shown is stored as it is posted, and refreshes
  // nothing.
  const int teacher = static_cast<int>(teachers.GetInteger("ID"));
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, "Otra Persona");
  teachers.CheckBrowseMode();
  EXPECT_EQ(FieldText(Model().Teachers[static_cast<std::size_t>(teacher)].NOMBRE), "Otra Persona");
  EXPECT_EQ(editor->Loads.size(), loads + 2);
  Click(DataNavigator::Button::Prior);
  EXPECT_EQ(editor->Loads.size(), loads + 3);
}

TEST_F(EntityRowsTest, TheSolutionWindowFollowsTheTeacherUnlessAnotherFloats) {
  OpenSchool("primaria.DAT");
  main_->OpenSolutionWorkspace();
  main_->CBSincro()->setChecked(true);
  SolutionWorkspaceWindow* solution = main_->MarcoSoluc();
  ASSERT_NE(solution, nullptr);
  ClickTab(DataPage::TabProfes);
  BackIntoTheData();
  dbase::Table& teachers = DataMod->TablaProf;
  ASSERT_GE(teachers.RowCount(), 3);

  for (const DataNavigator::Button button : {DataNavigator::Button::Next, DataNavigator::Button::Last}) {
    Click(button);
    EXPECT_EQ(solution->TablaProf().GetText("ABREV"), teachers.GetText("ABREV"));
    EXPECT_EQ(DataMod->SyncInProgress, 0);
  }

  // Not checked: it stays.
  main_->CBSincro()->setChecked(false);
  const std::string stays = solution->TablaProf().GetText("ABREV");
  Click(DataNavigator::Button::First);
  EXPECT_EQ(solution->TablaProf().GetText("ABREV"), stays);

  // Checked, with a second solution window floating: neither moves.
  main_->CBSincro()->setChecked(true);
  main_->OpenSolutionWorkspace();
  ASSERT_EQ(main_->SolutionSlotOpen[1], 1);
  BackIntoTheData();
  const std::string first = main_->ListaMarcoSoluc(0)->TablaProf().GetText("ABREV");
  const std::string second = main_->ListaMarcoSoluc(1)->TablaProf().GetText("ABREV");
  Click(DataNavigator::Button::Next);
  ASSERT_NE(teachers.GetText("ABREV"), first);
  ASSERT_NE(teachers.GetText("ABREV"), second);
  // The page itself follows the teacher.
  dbase::Table& lines = DataMod->TablaAsigEstruct;
  for (int r = 0; r < lines.RowCount(); ++r) EXPECT_EQ(lines.RowData(r).Text("PROF"), teachers.GetText("ABREV"));
  EXPECT_EQ(main_->ListaMarcoSoluc(0)->TablaProf().GetText("ABREV"), first);
  EXPECT_EQ(main_->ListaMarcoSoluc(1)->TablaProf().GetText("ABREV"), second);
}
