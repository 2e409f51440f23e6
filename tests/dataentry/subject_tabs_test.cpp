// The subject-lines page typed into with keys, and the data-entry guide
// over the data window, in the main window offscreen.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/data_entry_guide.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"
#include "dataentry/data_window_fixture.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"
#include "widgets/page_control.h"

namespace {

class SubjectTabsTest : public DataWindowFixture<> {
 protected:
  void TearDown() override {
    delete FormAsistenteEntrarDatos;
    DataWindowFixture::TearDown();
  }

  // The pages whose tabs show, by name.
  std::vector<std::string> VisiblePages() const {
    std::vector<std::string> names;
    for (int i = 0; i < data_->Pages()->count(); ++i) {
      if (data_->Pages()->isTabVisible(i)) names.push_back(data_->Pages()->widget(i)->objectName().toStdString());
    }
    return names;
  }
};

}  // namespace

TEST_F(SubjectTabsTest, ALineTypedWithKeysIsStoredAsItsFieldsTakeIt) {
  OpenSchool("small-school.DAT");
  TimetableModel& m = Model();
  const int before = m.SubjectLineCount;
  const std::string subject(FieldText(m.SubjectNames[0].ABREV));
  const std::string group(FieldText(m.Groups[0].ABREV));
  const std::string teacher(FieldText(m.Teachers[0].ABREV));
  ClickTab(DataPage::TabAsig);
  auto* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  EXPECT_EQ(grid->CurrentField(), "EDIFICIO");
  EXPECT_TRUE(FindNamed<QWidget>(data_, "Draw3D8")->isVisible());

  // The quick filter by a group typed into its box shows its lines only.
  dbase::Table& lines = DataMod->TablaAsig;
  auto* groups = FindNamed<QComboBox>(data_, "CBGrupFiltro");
  EXPECT_GE(groups->findText(platform::ToQString(group)), 1);
  groups->lineEdit()->setFocus();
  QTest::keyClicks(groups->lineEdit(), platform::ToQString(group));
  PressKey(Qt::Key_Return);
  ASSERT_TRUE(lines.Filtered());
  ASSERT_GT(lines.RowCount(), 0);
  EXPECT_LT(lines.RowCount(), before);
  for (int r = 0; r < lines.RowCount(); ++r) EXPECT_EQ(lines.RowData(r).Text("GRUP"), group);

  // A new line after the last one shown is of that group.
  grid->setFocus();
  lines.Last();
  QApplication::processEvents();
  PressKey(Qt::Key_Down);
  ASSERT_EQ(lines.State(), dbase::TableState::Insert);
  EXPECT_EQ(lines.GetText("GRUP"), group);
  const struct {
    const char* field;
    std::string keys;
  } typed[] = {
      {"ASIG", subject}, {"PROF", teacher}, {"NALUM", "2a 5"}, {"NHORAS", "3\""}, {"SESI", "1 1.1"}, {"NCON", "7x"},
  };
  for (const auto& cell : typed) {
    SCOPED_TRACE(cell.field);
    ASSERT_TRUE(grid->SetCurrentField(cell.field));
    TypeKeys(cell.keys);
    PressKey(Qt::Key_Enter);
  }
  EXPECT_EQ(lines.GetText("NALUM"), "25");
  EXPECT_EQ(lines.GetText("NHORAS"), "3\xBD");
  EXPECT_EQ(lines.GetText("SESI"), "11.1");
  PressKey(Qt::Key_Up);  // posted as the cursor leaves it
  ASSERT_EQ(lines.State(), dbase::TableState::Browse);

  ASSERT_EQ(m.SubjectLineCount, before + 1);
  const SubjectLineRecord& line = m.SubjectLines[static_cast<std::size_t>(before)];
  EXPECT_EQ(FieldText(line.ASIG), subject);
  EXPECT_EQ(line.SubjectNameIndex, 0);
  EXPECT_EQ(line.GroupIndex, 0);
  EXPECT_EQ(line.TeacherIndex, 0);
  EXPECT_EQ(line.NALUM, 25);
  EXPECT_EQ(FieldText(line.NHORAS), "3\xBD");
  EXPECT_EQ(FieldText(line.SESI), "11.1");
  EXPECT_EQ(line.NCON, 7);
  lines.Last();
  EXPECT_EQ(lines.GetInteger("ID"), before);
  EXPECT_EQ(lines.GetText("NCON"), "007");
  EXPECT_TRUE(UnsavedEdits);
}

TEST_F(SubjectTabsTest, AConnectionMadeFlexibleIsSavedOnThePageAsLeavingThePageSavesIt) {
  // The first two lines, out of the connection they were in.
  OpenSchool("small-school.DAT", [](TimetableModel& m) {
    m.Parameters.UseFlexibleConnections = 1;
    m.SubjectLines[0].NCON = m.SubjectLines[1].NCON = NoEntry;
  });
  ClickTab(DataPage::TabAsig);
  auto* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  dbase::Table& lines = DataMod->TablaAsig;
  grid->setFocus();
  // The two joined in flexible connection 9, each with one session
  // connected; the second is left being edited.
  std::vector<long long> joined;
  for (const long long id : {0, 1}) {
    for (int r = 0; r < lines.RowCount(); ++r) {
      if (lines.RowData(r).Integer("ID") == id) {
        ASSERT_TRUE(lines.GoToRow(r));
      }
    }
    QApplication::processEvents();
    ASSERT_EQ(lines.GetInteger("ID"), id);
    joined.push_back(id);
    const std::string sessions = lines.GetText("SESI");
    ASSERT_FALSE(sessions.empty());
    for (const auto& [field, keys] : {std::pair<const char*, std::string>{"NCONFLEX", "9"},
                                      {"NIVELCON", "1"},
                                      {"SESICON", sessions.substr(0, 1)}}) {
      SCOPED_TRACE(field);
      ASSERT_TRUE(grid->SetCurrentField(field));
      TypeKeys(keys);
      PressKey(Qt::Key_Enter);
    }
  }
  ASSERT_EQ(lines.State(), dbase::TableState::Edit);

  const auto bytes = [this] {
    std::string written;
    EXPECT_TRUE(platform::ReadWholeFile(path_, written));
    return written;
  };
  main_->Command("MSalvarDatos")->trigger();
  const std::string onThePage = bytes();
  ClickTab(DataPage::TabNomAsg);
  main_->Command("MSalvarDatos")->trigger();
  EXPECT_TRUE(bytes() == onThePage) << "the two saves differ";

  ASSERT_EQ(ReadDataSetFile(path_), 1);
  TimetableModel& m = Model();
  for (const long long id : joined) EXPECT_EQ(m.SubjectLines[static_cast<std::size_t>(id)].NCONFLEX, 9);
}

TEST_F(SubjectTabsTest, TheGuideShowsOnePageAStepAndGivesTheWindowBack) {
  OpenSchool("small-school.DAT");
  main_->MAsistenteEntrarDatos2Click();
  TFormAsistenteEntrarDatos* guide = FormAsistenteEntrarDatos;
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(main_->MarcoDatos(), data_) << "the open data set is kept";
  EXPECT_TRUE(guide->isVisible());
  // In the main window, in the tool bar's place: it covers nothing.
  EXPECT_TRUE(guide->Docked());
  EXPECT_EQ(guide->parentWidget(), main_->GuideDock());
  EXPECT_EQ(guide->width(), 507);
  EXPECT_EQ(guide->Step, 1);
  EXPECT_EQ(VisiblePages(), std::vector<std::string>{"TabNomAsg"});
  EXPECT_FALSE(main_->MenuDatos()->isVisible());
  EXPECT_FALSE(main_->SpeedBarInicio()->isVisible());
  EXPECT_EQ(Settings().SolutionPanelHeight, 0);

  QTest::mouseClick(guide->BAnterior(), Qt::LeftButton);
  EXPECT_EQ(guide->Step, 1);
  const struct {
    int step;
    const char* page;
    int help;
  } steps[] = {{2, "TabProfes", 1033}, {5, "TabDepart", 1036}, {6, "TabAsig", 1038}, {10, "TabAulas", 1035}};
  for (const auto& s : steps) {
    while (guide->Step < s.step) QTest::mouseClick(guide->BSiguiente(), Qt::LeftButton);
    EXPECT_EQ(VisiblePages(), std::vector<std::string>{s.page});
    EXPECT_EQ(data_->Pages()->currentWidget()->objectName().toStdString(), s.page);
    EXPECT_EQ(guide->HelpContext, s.help);
  }
  EXPECT_EQ(guide->LTexto()->text(), "Revise las horas de todas las aulas, comprobando las sumas.");
  QTest::mouseClick(guide->BSiguiente(), Qt::LeftButton);
  EXPECT_EQ(guide->Step, 10);

  // A click on its text leaves it docked; dragged by its text past the
  // left and the top of the screen it floats, stopped at the edges, above
  // the main window only (the dialogs it leads to open in front of it); a
  // double click puts it back.
  const QPoint from(20, 10);
  QTest::mouseClick(guide->LTexto(), Qt::LeftButton, {}, from);
  EXPECT_TRUE(guide->Docked());
  QTest::mousePress(guide->LTexto(), Qt::LeftButton, {}, from);
  QTest::mouseRelease(guide->LTexto(), Qt::LeftButton, {}, from - QPoint(5000, 5000));
  EXPECT_FALSE(guide->Docked());
  EXPECT_TRUE(guide->isVisible());
  EXPECT_FALSE(main_->GuideDock()->isVisible());
  EXPECT_EQ(guide->pos(), QPoint(0, 0));
  EXPECT_FALSE(guide->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(guide->windowHandle()->transientParent(), main_->windowHandle());
  EXPECT_EQ(guide->width(), 507);
  QTest::mouseDClick(guide->LTexto(), Qt::LeftButton, {}, from);
  EXPECT_TRUE(guide->Docked());
  EXPECT_TRUE(guide->isVisible());

  const QPointer<TFormAsistenteEntrarDatos> closing(guide);
  QTest::mouseClick(guide->BCerrar(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull()) << "a later command makes a new guide";
  EXPECT_EQ(FormAsistenteEntrarDatos, nullptr);
  EXPECT_TRUE(main_->MenuDatos()->isVisible());
  EXPECT_TRUE(main_->SpeedBarInicio()->isVisible());
  EXPECT_FALSE(main_->GuideDock()->isVisible());
  EXPECT_GT(Settings().SolutionPanelHeight, 0);
  // Every page back, but those the general parameters leave out.
  const GeneralParameters& p = Model().Parameters;
  const std::vector<std::string> pages = VisiblePages();
  EXPECT_EQ(pages.size(), 9u + (p.UseTeacherGroupRoomView != 0) + (p.UseUndeterminedTeacher != 0));
}

// The guide quiets the hooks while it changes the pages and puts them back
// as it found them: quiet still when other work held them quiet.
TEST_F(SubjectTabsTest, TheGuidePutsTheHooksGuardBackAsItFoundIt) {
  OpenSchool("small-school.DAT");
  main_->MAsistenteEntrarDatos2Click();
  TFormAsistenteEntrarDatos* guide = FormAsistenteEntrarDatos;
  ASSERT_NE(guide, nullptr);
  for (const int held : {1, 0}) {
    DataMod->SuppressHooks = held;
    QTest::mouseClick(guide->BSiguiente(), Qt::LeftButton);
    EXPECT_EQ(DataMod->SuppressHooks, held);
  }
  QTest::mouseClick(guide->BCerrar(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With "Usar Vista Pr/Gr/As" off its page is hidden: the keys of the tabs
// (Left and Right on the tab bar, Ctrl+Tab and Ctrl+Shift+Tab in the
// window) and the wheel step over it to the pages shown.
TEST_F(SubjectTabsTest, TheKeysOfTheTabsNeverReachAHiddenPage) {
  OpenSchool("small-school.DAT", [](TimetableModel& m) { m.Parameters.UseTeacherGroupRoomView = 0; });
  QTabWidget* pages = data_->Pages();
  QTabBar* bar = pages->tabBar();
  ASSERT_FALSE(pages->isTabVisible(pages->indexOf(data_->TabOf(DataPage::TabPGA))));
  const std::vector<std::string> shown = VisiblePages();
  const int count = static_cast<int>(shown.size());
  ASSERT_GT(count, 2);
  const auto send = [](QWidget* to, QEvent&& event) { QApplication::sendEvent(to, &event); };
  const auto wheel = [&](int angle) {
    send(bar, QWheelEvent(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false));
  };

  const struct {
    const char* how;
    std::function<void()> step;
    int from;  // the page shown first, among those shown
    int direction;
    bool round;
  } moves[] = {
      {"Right", [&] { QTest::keyClick(bar, Qt::Key_Right); }, 0, 1, false},
      {"Left", [&] { QTest::keyClick(bar, Qt::Key_Left); }, count - 1, -1, false},
      {"Ctrl+Tab", [&] { send(pages, QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier)); }, 0, 1, true},
      {"Ctrl+Shift+Tab",
       [&] { send(pages, QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)); },
       count - 1, -1, true},
      {"wheel down", [&] { wheel(-120); }, 0, 1, false},
      {"wheel up", [&] { wheel(120); }, count - 1, -1, false},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.how);
    const int first = pages->indexOf(FindNamed<QWidget>(pages, QString::fromStdString(shown[move.from])));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(first).center());
    std::vector<std::string> visited;
    std::vector<std::string> expected;
    for (int n = 1; n <= count; ++n) {
      move.step();
      QApplication::processEvents();
      visited.push_back(pages->currentWidget()->objectName().toStdString());
      const int at = move.from + move.direction * n;
      expected.push_back(shown[move.round ? (at % count + count) % count : std::clamp(at, 0, count - 1)]);
    }
    EXPECT_EQ(visited, expected);
  }
}
