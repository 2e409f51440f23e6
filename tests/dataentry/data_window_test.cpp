// The data window in the main window, offscreen: real schools loaded into
// its pages and walked through, the page changes as the user makes them,
// the grid's model over a table that another cursor changes, and the
// comment.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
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
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "solution/session_panel_form.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "dataentry/data_window_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"
#include "widgets/page_control.h"

namespace {

// The application's checks, each subject-name check noted with the page
// shown at the time.
class WatchedChecks : public DataWindowServices {
 public:
  std::vector<std::string> pagesChecked;

  void CheckSubjectNames() override {
    if (MainForm && MainForm->MarcoDatos()) {
      const auto* pages = MainForm->MarcoDatos()->Widget()->findChild<QTabWidget*>("PageControl");
      pagesChecked.push_back(pages->currentWidget()->objectName().toStdString());
    }
    DataWindowServices::CheckSubjectNames();
  }
};

class DataWindowTest : public DataWindowFixture<WatchedChecks> {};

}  // namespace

TEST_F(DataWindowTest, RealSchoolsWalkThroughEveryPageAndComeBackWhole) {
  for (const char* school : {"primaria.DAT", "Brazil.DAT", "small-school.DAT"}) {
    SCOPED_TRACE(school);
    OpenSchool(school);
    const TimetableModel& m = Model();
    EXPECT_EQ(data_->objectName(), "MarcoDatos");
    EXPECT_EQ(data_->parentWidget(), main_->PanelDat());
    EXPECT_EQ(FindNamed<DataGrid>(data_, "DBGridNomAsg")->GridModel()->rowCount(), m.SubjectNameCount);
    EXPECT_EQ(FindNamed<DataGrid>(data_, "DBGridAsig")->GridModel()->rowCount(), m.SubjectLineCount);
    // The written data set as it was read: a commit of tables that nobody
    // edited changes nothing.
    const std::string before = EncodeDataSet(Model());

    main_->MarcoDatos()->FormActivate();
    EXPECT_FALSE(main_->Command("MCortar")->isEnabled());
    for (int i = 1; i < DataPageCount; ++i) {
      const auto page = static_cast<DataPage>(i);
      if (!data_->Pages()->isTabVisible(data_->Pages()->indexOf(data_->TabOf(page)))) continue;
      ClickTab(page);
      EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(page)) << DataPageName(page);
    }
    ClickTab(DataPage::TabNomAsg);
    main_->MarcoDatos()->GuardarTodo();
    EXPECT_EQ(main_->MarcoDatos()->ComprobarDatos(), 0);
    EXPECT_TRUE(EncodeDataSet(Model()) == before);
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
    // The next data set replaces the window.
    main_->CloseChildWindows();
    EXPECT_EQ(main_->MarcoDatos(), nullptr);
  }
}

// A screen 960 pixels wide (1920x1080 at 200 %; 1024x768 less its frame is
// hardly wider) and 540 high, the solution panel taking half of it: the
// data window's pages, whose fields have widths of their own, leave the
// side panel the room of its buttons, on every page, and the main window
// stays as wide as the screen; the fields scroll sideways, and up and down
// where the data window is too low for them.
TEST_F(DataWindowTest, OnANarrowScreenTheSessionPanelKeepsItsCaptions) {
  OpenSchool("primaria.DAT");
  main_->OpenSolutionWorkspace();
  auto* panel = new TFormInfoSesion(main_.get());
  main_->Dock(panel, main_->PanelInfo());
  panel->show();
  QApplication::processEvents();
  main_->LayoutClick(main_->Command("SBLayout1"));
  for (int i = 0; i < DataPageCount; ++i) {
    const auto page = static_cast<DataPage>(i);
    if (!data_->Pages()->isTabVisible(data_->Pages()->indexOf(data_->TabOf(page)))) continue;
    SCOPED_TRACE(DataPageName(page));
    data_->Pages()->setCurrentWidget(data_->TabOf(page));
    main_->HideInfoPanels(panel);
    panel->show();
    main_->resize(960, 540);
    QApplication::processEvents();
    EXPECT_LE(main_->width(), 960);
    for (const QScrollArea* strip : data_->TabOf(page)->findChildren<QScrollArea*>("ScreenFitStrip")) {
      const QWidget* contents = strip->widget();
      if (!contents->isVisibleTo(strip)) continue;
      const std::string name = contents->objectName().toStdString();
      EXPECT_GE(contents->width(), contents->minimumSizeHint().width()) << name;
      // Every field within reach of a scroll bar.
      EXPECT_TRUE(strip->viewport()->width() >= contents->width() || strip->horizontalScrollBar()->isVisible()) << name;
      EXPECT_TRUE(strip->viewport()->height() >= contents->height() || strip->verticalScrollBar()->isVisible()) << name;
    }
    for (const QPushButton* button : panel->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(panel)) continue;
      const QString caption = QString(button->text()).remove(QLatin1Char('&'));
      EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
    }
  }
}

TEST_F(DataWindowTest, TheUsersPageChangeFinishesThePageItLeaves) {
  OpenSchool("primaria.DAT");
  checks_.pagesChecked.clear();
  UnsavedEdits = false;
  ClickTab(DataPage::TabAsig);
  // The subject names were finished while their page was still shown.
  EXPECT_EQ(checks_.pagesChecked, (std::vector<std::string>{"TabNomAsg"}));
  EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabAsig));
  EXPECT_EQ(data_->ActiveGrid, FindNamed<DataGrid>(data_, "DBGridAsig"));
  EXPECT_EQ(data_->ActiveDataSet, &DataMod->TablaAsig);
  EXPECT_FALSE(UnsavedEdits) << "nothing was changed on the page left";
  // The title of the column the lines are ordered by says so.
  GridSortFields[2] = "PROF";
  ClickTab(DataPage::TabNomAsg);
  ClickTab(DataPage::TabAsig);
  EXPECT_EQ(data_->ActiveGrid->ColumnTitle("PROF"), QStringLiteral("Prof.~(abr)"));
  EXPECT_EQ(data_->ActiveGrid->ColumnTitle("GRUP"), QStringLiteral("Grupo"));
  GridSortFields[2] = "ASIG";

  // A page the program shows finishes nothing.
  checks_.pagesChecked.clear();
  data_->Pages()->setCurrentWidget(data_->TabOf(DataPage::TabNomAsg));
  EXPECT_EQ(data_->Page(), DataPage::TabNomAsg);
  EXPECT_TRUE(checks_.pagesChecked.empty());
}

TEST_F(DataWindowTest, TheLinesGridFollowsTheTableWhoeverChangesIt) {
  OpenSchool("Brazil.DAT");
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  QAbstractItemModelTester tester(grid->GridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  dbase::Table& lines = DataMod->TablaAsig;
  const int asig = grid->GridModel()->ColumnOfField("ASIG");
  ASSERT_GE(asig, 0);

  // A post through the line view shows in the grid at once, in its place.
  dbase::Table& view = DataMod->TablaAsigEstruct;
  if (!view.Active()) view.Open();
  view.SetIndexName("ID");
  ASSERT_TRUE(view.FindKey(5));
  const dbase::Table::Bookmark line5 = view.GetBookmark();
  view.Edit();
  view.SetText("ASIG", "ZZZ");
  view.Post();
  const int row = grid->GridModel()->RowOf(line5);
  ASSERT_GE(row, 0);
  EXPECT_EQ(grid->GridModel()->index(row, asig).data().toString(), QStringLiteral("ZZZ"));
  // ...and keeps its place: the page shows the lines in their numbers'
  // order.
  EXPECT_EQ(lines.IndexName(), "N");
  EXPECT_EQ(row + 1, view.GetInteger("N"));

  // Ordered by a title click and renumbered, the grid still holds every
  // line; the commit takes the new text into the model.
  grid->OnTitleButtonClick = [grid](const std::string& field) { static_cast<void>(grid->OrderByField(field)); };
  QHeaderView* titles = grid->horizontalHeader();
  const int prof = grid->GridModel()->ColumnOfField("PROF");
  QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                    QPoint(titles->sectionViewportPosition(prof) + 5, titles->height() / 2));
  EXPECT_EQ(lines.IndexName(), "PROF");
  main_->MarcoDatos()->Renumerar();
  EXPECT_EQ(grid->GridModel()->rowCount(), Model().SubjectLineCount);
  main_->MarcoDatos()->GuardarTodo();
  EXPECT_EQ(FieldText(Model().SubjectLines[5].ASIG), "ZZZ");
}

TEST_F(DataWindowTest, TheCommentComesFromTheModelAndGoesBack) {
  OpenSchool("primaria.DAT");
  std::array<char, 1200>& comment = Model().DataComment;
  comment.fill('\0');
  const std::string text = "Horario 2024\r\nRevisado\r\n";
  std::copy(text.begin(), text.end(), comment.begin());
  main_->CloseChildWindows();
  main_->ShowDataWorkspace(0);
  data_ = dynamic_cast<TMarcoDatos*>(main_->MarcoDatos());

  // A full commit that never showed the comment keeps it.
  main_->MarcoDatos()->GuardarTodo();
  EXPECT_EQ(std::string(comment.data()), text);

  ClickTab(DataPage::TabComent);
  EXPECT_EQ(data_->MemoComent()->toPlainText(), QStringLiteral("Horario 2024\nRevisado"));
  data_->MemoComent()->setPlainText(QString(1200, QLatin1Char('a')));
  // Coming back into the window keeps what is being typed, as far as the
  // comment keeps it.
  main_->MarcoDatos()->FormActivate();
  EXPECT_EQ(data_->MemoComent()->toPlainText().size(), 1190);
  ClickTab(DataPage::TabNomAsg);
  EXPECT_EQ(std::string(comment.data()), std::string(1190, 'a'));
  EXPECT_TRUE(main_->Command("MImprimir")->isEnabled());
}

// The largest working table of StartFolder, in bytes.
static std::uintmax_t LargestWorkTable() {
  std::uintmax_t largest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::StartFolder())) {
    if (entry.is_regular_file() && entry.path().extension() != ".DAT") largest = std::max(largest, entry.file_size());
  }
  return largest;
}

// A data set whose working tables do not fit on the disk is refused, saying
// why, as a failed reset of the tables is; the data set open before stays
// open, its tables whole.
TEST_F(DataWindowTest, ADataSetWhoseTablesCannotBeWrittenIsRefusedAndTheOpenOneStays) {
  std::vector<std::pair<std::uintmax_t, std::string>> schools;
  for (const char* school : {"primaria.DAT", "Brazil.DAT"}) {
    const std::string path = folder_.File(school);
    std::filesystem::copy_file(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school, path);
    ASSERT_EQ(main_->FileCommands().OpenDataFile(path), 1) << school;
    schools.emplace_back(LargestWorkTable(), path);
  }
  std::sort(schools.begin(), schools.end());
  ASSERT_LT(schools[0].first + 1024, schools[1].first);
  const std::string& kept = schools[0].second;
  ASSERT_EQ(main_->FileCommands().OpenDataFile(kept), 1);
  const int lines = Model().SubjectLineCount;
  const int names = DataMod->TablaNomAsg.RowCount();
  ASSERT_GT(names, 0);
  // Room for the kept data set's tables but not the other's, and room for
  // no byte at all: said once either way.
  for (const std::uintmax_t room : {schools[0].first + 1024, std::uintmax_t(0)}) {
    SCOPED_TRACE(room);
    ui_.Clear();
    {
      FileSizeLimit disk(room);
      EXPECT_EQ(main_->FileCommands().OpenDataFile(schools[1].second), 0);
    }
    ASSERT_EQ(ui_.Messages().size(), 1u) << ui_.Messages().back().text;
    const std::string said = ui_.Messages()[0].text;
    EXPECT_NE(said.find("No se han podido crear las tablas de trabajo"), std::string::npos) << said;
    EXPECT_NE(said.find("el archivo es demasiado grande"), std::string::npos) << said;
    EXPECT_EQ(DataFilePath, kept);
    EXPECT_EQ(Model().SubjectLineCount, lines);
    ASSERT_NE(main_->MarcoDatos(), nullptr);
    // Where no byte fits, not even the kept data set's rows are written
    // back into its window's tables; the model holds them still.
    if (room > 0) {
      EXPECT_EQ(DataMod->TablaNomAsg.RowCount(), names);
    }
  }
}
