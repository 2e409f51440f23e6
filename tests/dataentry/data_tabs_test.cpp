// The entity pages, the comment and the error list of the data window in
// the main window, offscreen, over real schools: driven as the user drives
// them, checked in the model and the file written.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "dataentry/data_window_fixture.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/page_control.h"
#include "widgets/typed_text.h"

namespace {

class DataTabsTest : public DataWindowFixture<> {
 protected:
  // The IDs of the rows a grid shows, top to bottom.
  static std::vector<long long> GridIds(DataGrid* grid) {
    std::vector<long long> ids;
    for (int r = 0; r < grid->GridModel()->rowCount(); ++r) ids.push_back(grid->GridModel()->Record(r).Integer("ID"));
    return ids;
  }

  // A double click on row `row` of the error list.
  void DoubleClickError(int row) {
    DataGrid* errors = FindNamed<DataGrid>(data_, "gridErrores");
    const QModelIndex cell = errors->GridModel()->index(row, 0);
    static_cast<QTableView*>(errors)->scrollTo(cell);
    const QPoint at = errors->visualRect(cell).center();
    QTest::mouseClick(errors->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(errors->viewport(), Qt::LeftButton, {}, at);
  }

};

}  // namespace

TEST_F(DataTabsTest, TheTeachersPageEditsTheTeacherShownAndListsItsLines) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) { m.Parameters.UseUndeterminedTeacher = 1; });
  ClickTab(DataPage::TabProfes);
  dbase::Table& teachers = DataMod->TablaProf;
  DataGrid* lines = FindNamed<DataGrid>(data_, "DBGridAsigProf");
  EXPECT_EQ(data_->ActiveGrid, lines);
  auto* navigator = FindNamed<DataNavigator>(data_, "wwDBNavigator1");
  auto* name = FindNamed<DataEdit>(data_, "wwDBEditNomProf");

  // The "*" row stands first; it is no teacher to edit, and its lines are
  // those whose teacher is to be chosen.
  navigator->Click(DataNavigator::Button::First);
  ASSERT_EQ(teachers.GetText("ABREV"), "*");
  EXPECT_FALSE(name->isEnabled());

  // Each teacher shows its own lines.
  navigator->Click(DataNavigator::Button::Next);
  ASSERT_NE(teachers.GetText("ABREV"), "*");
  EXPECT_TRUE(name->isEnabled());
  const int teacher = static_cast<int>(teachers.GetInteger("ID"));
  std::vector<long long> expected;
  const TimetableModel& m = Model();
  for (int i = 0; i < m.SubjectLineCount; ++i) {
    if (m.SubjectLines[i].ID != NoEntry && FieldText(m.SubjectLines[i].PROF) == FieldText(m.Teachers[teacher].ABREV)) {
      expected.push_back(i);
    }
  }
  std::vector<long long> shown = GridIds(lines);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  ASSERT_FALSE(expected.empty());

  // A name typed is the teacher's as soon as the row is left.
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, "Nueva Profesora");
  navigator->Click(DataNavigator::Button::Next);
  EXPECT_EQ(FieldText(m.Teachers[teacher].NOMBRE), "Nueva Profesora");
  EXPECT_TRUE(UnsavedEdits);

  // "Ordenar por: Abrev." orders the teachers by abbreviation.
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BAbrevProf"), Qt::LeftButton);
  EXPECT_EQ(teachers.IndexName(), "ABREV");
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

TEST_F(DataTabsTest, ALineEditedOnAnEntityPageIsStoredWhenPostedAndACancelLeavesIt) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabProfes);
  dbase::Table& view = DataMod->TablaAsigEstruct;
  ASSERT_FALSE(view.IsEmpty());
  const auto id = static_cast<int>(view.GetInteger("ID"));
  const int16_t pupils = Model().SubjectLines[id].NALUM;
  UnsavedEdits = false;
  view.Edit();
  view.SetText("NALUM", "33");
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_EQ(Model().SubjectLines[id].NALUM, pupils) << "not the line's until posted";
  view.Cancel();
  EXPECT_EQ(Model().SubjectLines[id].NALUM, pupils);
  view.Edit();
  view.SetText("NALUM", "33");
  view.Post();
  EXPECT_EQ(Model().SubjectLines[id].NALUM, 33);
}

TEST_F(DataTabsTest, TypingIntoAnEmptyRoomsPageMakesTheRoomTyped) {
  OpenSchool("primaria.DAT");
  ASSERT_EQ(Model().RoomCount, 0);
  ClickTab(DataPage::TabAulas);
  auto* abbrev = FindNamed<DataEdit>(data_, "wwDBEditAbrevAula");
  abbrev->setFocus();
  QTest::keyClicks(abbrev, "LAB");
  EXPECT_EQ(abbrev->text(), QStringLiteral("LAB"));
  QTest::keyClick(abbrev, Qt::Key_Tab);
  dbase::Table& rooms = DataMod->TablaAula;
  if (rooms.State() != dbase::TableState::Browse) rooms.Post();
  EXPECT_EQ(Model().RoomCount, 1);
  EXPECT_EQ(FieldText(Model().Rooms[0].ABREV), "LAB");
}

TEST_F(DataTabsTest, AnErrorOpensItsRecordAfterTheTableWasReorderedAndFiltered) {
  // The last line names a teacher the school does not have.
  int faulty = -1;
  OpenSchool("primaria.DAT", [&](TimetableModel& m) {
    faulty = m.SubjectLineCount - 1;
    SetField(m.SubjectLines[faulty].PROF, "NOSUCH");
  });
  ASSERT_NE(main_->MarcoDatos()->ComprobarDatos(), 0);
  dbase::Table& errors = DataMod->TablaErrores;
  int row = -1;
  for (int r = 0; r < errors.RowCount() && row < 0; ++r) {
    if (errors.RowData(r).Text("TABLA") == "ASIG" && errors.RowData(r).Integer("LINEA") >= 0) row = r;
  }
  ASSERT_GE(row, 0);

  // The user orders the lines by another column and filters them to the
  // faulty line's group: the row LINEA counts to is another line now.
  ClickTab(DataPage::TabAsig);
  dbase::Table& lines = DataMod->TablaAsig;
  lines.SetIndexName("PROF");
  lines.SetFilter(dbase::Filter::Equal("GRUP", FieldText(Model().SubjectLines[faulty].GRUP)));
  lines.SetFiltered(true);
  DoubleClickError(row);
  EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabAsig));
  EXPECT_EQ(lines.GetInteger("ID"), faulty);
  EXPECT_EQ(lines.GetText("PROF"), "NOSUCH");

  // From another page, the same row leads to the same line.
  ClickTab(DataPage::TabNomAsg);
  DoubleClickError(row);
  EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabAsig));
  EXPECT_EQ(lines.GetInteger("ID"), faulty);
}

TEST_F(DataTabsTest, TheCommentIsSavedAsTypedAndACleanedOneIsGone) {
  OpenSchool("small-school.DAT");
  ClickTab(DataPage::TabComent);
  QPlainTextEdit* memo = data_->MemoComent();
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, "Revisar aulas");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "el lunes");
  EXPECT_TRUE(UnsavedEdits);

  // Saved while the page is still shown.
  const auto saveAndReread = [&] {
    main_->Command("MSalvarDatos")->trigger();
    Model().DataComment.fill('x');
    ASSERT_EQ(ReadDataSetFile(path_), 1);
  };
  saveAndReread();
  EXPECT_EQ(std::string(Model().DataComment.data()), "Revisar aulas\r\nel lunes");

  // A comment cleared is no comment.
  memo->selectAll();
  QTest::keyClick(memo, Qt::Key_Delete);
  saveAndReread();
  EXPECT_EQ(std::string(Model().DataComment.data()), "");
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

// The memo takes no more than the file's comment keeps, its line breaks
// counted as the file stores them (CR LF): a paste past it keeps what fits,
// a key at the limit is refused, and the save holds what the memo shows.
TEST_F(DataTabsTest, TheCommentTakesNoMoreThanTheFileKeeps) {
  OpenSchool("small-school.DAT");
  ClickTab(DataPage::TabComent);
  QPlainTextEdit* memo = data_->MemoComent();
  constexpr int kept = static_cast<int>(TMarcoDatos::DataCommentKept);
  static_assert(kept < static_cast<int>(sizeof(TimetableModel::DataComment)));
  memo->setFocus();
  memo->selectAll();
  QString pasted;
  while (pasted.size() < 1300) pasted += QString(39, QLatin1Char('c')) + QLatin1Char('\n');
  QApplication::clipboard()->setText(pasted);
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(StoredMemoText(*memo).size(), kept);
  TypeKeys("x");
  EXPECT_EQ(StoredMemoText(*memo).size(), kept);
  // One place short: a line break, two in the file, is refused.
  PressKey(Qt::Key_Backspace);
  PressKey(Qt::Key_Return);
  EXPECT_EQ(StoredMemoText(*memo).size(), kept - 1);
  TypeKeys("y");
  EXPECT_EQ(StoredMemoText(*memo).size(), kept);
  const QString shown = memo->toPlainText();

  main_->Command("MSalvarDatos")->trigger();
  Model().DataComment.fill('x');
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  EXPECT_EQ(std::string(Model().DataComment.data()), StoredMemoText(*memo).toStdString());
  ClickTab(DataPage::TabNomAsg);
  ClickTab(DataPage::TabComent);
  EXPECT_EQ(memo->toPlainText(), shown);
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}
