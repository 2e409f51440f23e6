// The hosting of the workspaces: the three layouts, the errors pane, the
// ten solution slots, "Sincro" and the reorganisation.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "engine/model/engine_state.h"
#include "storage/settings_file.h"
#include "support/ui/ui_harness.h"
#include "widgets/qt_user_interface.h"
#include "workspace_doubles.h"

namespace {

class WorkspaceHostingTest : public ShellFixture {
 protected:
  // The main window on screen, 647 pixels high.
  void ShowWindow() {
    window_->resize(1000, 647);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  int SolutionPanel() const { return window_->SplitHor()->sizes().value(1); }
  // The top of the error list in the data workspace, and its height.
  int ErrorsSplitter() const { return Data()->SplitErrores()->sizes().value(0); }
  int ErrorList() const { return Data()->SplitErrores()->sizes().value(1); }
};

}  // namespace

TEST_F(WorkspaceHostingTest, TheLayoutsGiveTheSolutionPanelItsShare) {
  OpenWorkspaces();
  ShowWindow();
  ASSERT_EQ(window_->PanelSBAbrir()->height(), 36);
  struct Case {
    const char* button;
    int errors;
    int height;  // PanelSol and both settings
  } cases[] = {
      {"SBLayout1", 0, 305},  // (647 - 36) x 0.5
      {"SBLayout3", 0, 531},  // 647 - 36 - 80
      {"SBLayout2", 0, 0},
      {"SBLayout1", 0, 305},
      {"SBLayout3", 1, 305},  // with data errors: nothing but the renumbering
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.errors ? " with errors" : ""));
    DataErrorFlag = c.errors;
    log_.clear();
    window_->LayoutClick(window_->Command(c.button));
    EXPECT_EQ(window_->PanelSol()->height(), c.height);
    EXPECT_EQ(Settings().SolutionPanelHeight, c.height);
    EXPECT_EQ(Settings().SavedSolutionPanelHeight, c.height);
    EXPECT_EQ(Logged(), "MarcoDatos.Renumerar");
  }

  // "&Datos": no solution panel, and the side panel wide once it hosts a
  // panel (it hosts none yet).
  window_->Command("MMarcoDatos")->trigger();
  EXPECT_EQ(window_->PanelSol()->height(), 0);
  EXPECT_EQ(Settings().InfoPanelWidth, 500);
  EXPECT_LE(window_->PanelInfo()->width(), 5);
  auto* panel = new QWidget(window_->PanelInfo());
  panel->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->PanelInfo()->width(), 500);
}

// A narrow stored width (a scaled screen makes every text wider) does not
// squeeze a side panel below its contents where the main window has room:
// its buttons keep their whole captions, and the splitter cannot be dragged
// past them.
TEST_F(WorkspaceHostingTest, TheSidePanelIsNotNarrowerThanItsButtons) {
  OpenWorkspaces();
  ShowWindow();
  Settings().InfoPanelWidth = 40;
  auto* panel = new QWidget(window_->PanelInfo());
  auto* row = new QHBoxLayout(panel);
  std::vector<QPushButton*> buttons;
  for (const char* caption : {"&Limpiar", "&Buscar", "&Disgregar"}) {
    buttons.push_back(new QPushButton(QString::fromUtf8(caption), panel));
    row->addWidget(buttons.back());
  }
  panel->show();
  QCoreApplication::processEvents();
  const int wide = window_->PanelInfo()->width();
  EXPECT_GE(wide, panel->minimumSizeHint().width());
  for (const QPushButton* button : buttons) {
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))))
        << button->text().toStdString();
  }
  QSplitter* split = window_->SplitVert();
  split->setSizes({split->width(), 10});
  EXPECT_EQ(window_->PanelInfo()->width(), wide);
  // Emptied, it collapses again.
  delete panel;
  QCoreApplication::processEvents();
  EXPECT_LE(window_->PanelInfo()->width(), 5);
}

TEST_F(WorkspaceHostingTest, DataErrorsTakeTheRoomOfTheSolutionPanel) {
  OpenWorkspaces();
  ShowWindow();
  window_->LayoutClick(window_->Command("SBLayout1"));
  // No errors: the error list closed.
  window_->LayoutErrorsPanel();
  EXPECT_EQ(ErrorList(), 0);

  DataErrorFlag = 1;
  window_->LayoutErrorsPanel();
  EXPECT_EQ(SolutionPanel(), 0);
  EXPECT_EQ(Settings().SolutionPanelHeight, 0);
  EXPECT_EQ(ErrorsSplitter(), Data()->height() - 150);

  // An error list the user left higher up stays where it is.
  Data()->SplitErrores()->setSizes({100, ErrorsSplitter() + ErrorList() - 100});
  window_->LayoutErrorsPanel();
  EXPECT_EQ(ErrorsSplitter(), 100);

  // The user moves the solution panel meanwhile: the height it comes back
  // to stays.
  window_->SplitHor()->setSizes({400, 100});
  window_->SplitHorMoved();
  EXPECT_EQ(Settings().SolutionPanelHeight, 100);
  EXPECT_EQ(Settings().SavedSolutionPanelHeight, 305);

  DataErrorFlag = 0;
  window_->LayoutErrorsPanel();
  EXPECT_EQ(SolutionPanel(), 305);
  EXPECT_EQ(ErrorList(), 0);

  // With a floating solution window open the panels are left alone.
  window_->OpenSolutionWorkspace();
  DataErrorFlag = 1;
  window_->LayoutErrorsPanel();
  EXPECT_EQ(SolutionPanel(), 305);
}

TEST_F(WorkspaceHostingTest, TenSolutionWindowsAndTheirSlots) {
  // The first docked into PanelSol, the others floating above the main
  // window, never above every window.
  for (int i = 0; i < 10; ++i) window_->OpenSolutionWorkspace();
  EXPECT_EQ(dataWorkspacesMade_, 1);  // made first, once
  EXPECT_EQ(window_->MarcoDatos()->Widget()->parentWidget(), window_->PanelDat());
  for (int slot = 0; slot < 10; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(window_->SolutionSlotOpen[slot], 1);
    QWidget* form = Solution(slot);
    EXPECT_EQ(Solution(slot)->Tag, slot);
    EXPECT_EQ(form->isWindow(), slot > 0);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->parentWidget() == window_->PanelSol(), slot == 0);
  }
  EXPECT_EQ(window_->MarcoSoluc(), Solution(9));
  EXPECT_TRUE(window_->Command("MMarcoSoluciones")->isEnabled());

  // The eleventh is not made.
  window_->OpenSolutionWorkspace();
  EXPECT_EQ(solutionWindowsMade_, 10);

  // Closing window 3 while window 5 is active: window 0 becomes the active
  // one, and slot 3 is free for the next, floating again.
  window_->EnterSolutionWorkspace(5);
  Solution(3)->close();
  EXPECT_EQ(window_->SolutionSlotOpen[3], 0);
  EXPECT_EQ(window_->MarcoSoluc(), Solution(0));
  window_->OpenSolutionWorkspace();
  ASSERT_NE(Solution(3), nullptr);
  EXPECT_TRUE(Solution(3)->isWindow());
  EXPECT_EQ(Solution(3)->objectName(), "MarcoSoluc_3");

  // Once window 0 is closed it is never named again: the commands go to an
  // open window, and the next window docks into slot 0.
  window_->EnterSolutionWorkspace(0);
  Solution(0)->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(window_->MarcoSoluc(), nullptr);
  log_.clear();
  window_->Command("SpeedButtonMarcar")->trigger();
  EXPECT_EQ(Logged(), "MarcoSoluc_1.MMarcarClick");
  window_->OpenSolutionWorkspace();
  ASSERT_NE(Solution(0), nullptr);
  EXPECT_EQ(Solution(0)->parentWidget(), window_->PanelSol());

  // Closing them all leaves no active window and no solution command.
  window_->CloseChildWindows();
  EXPECT_EQ(window_->MarcoSoluc(), nullptr);
  EXPECT_EQ(window_->MarcoDatos(), nullptr);
  EXPECT_FALSE(window_->Command("SpeedButtonMarcar")->isEnabled());
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(window_->SolutionSlotOpen[slot], 0);
}

TEST_F(WorkspaceHostingTest, AFloatingSolutionWindowOpensInFrontAtTwoThirdsOfTheMainWindow) {
  OpenWorkspaces();
  window_->resize(900, 600);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  window_->OpenSolutionWorkspace();
  window_->OpenSolutionWorkspace();
  const QPoint origin = window_->geometry().topLeft();
  EXPECT_EQ(Solution(1)->geometry(), QRect(origin + QPoint(150, 100), QSize(600, 400)));
  EXPECT_EQ(Solution(2)->geometry(), QRect(origin + QPoint(174, 124), QSize(600, 400)));
  // The last one opened is the one the user is in: its tool bar shows.
  EXPECT_EQ(window_->MarcoSoluc(), Solution(2));
  EXPECT_FALSE(window_->PanelSBSoluc()->isHidden());
  EXPECT_TRUE(window_->PanelSBDatos()->isHidden());
}

TEST_F(WorkspaceHostingTest, SincroFollowsTheDataWorkspacesEntity) {
  OpenWorkspaces();
  // Two teachers and two groups in the working tables.
  for (auto [table, first, second] : {std::tuple{&dataModule_->TablaProf, "ANA", "LUIS"},
                                      std::tuple{&dataModule_->TablaGrup, "1A", "2B"}}) {
    table->Open();
    for (const char* abbrev : {first, second}) {
      table->Append();
      table->SetText("ABREV", abbrev);
      table->Post();
    }
  }
  struct Case {
    const char* dataTab;
    const char* solutionPage;
    bool checked;
    int errors;
    const char* teacher;  // where the window's teachers end
    const char* group;
  } cases[] = {
      {"TabProfes", "TabProfe", true, 0, "LUIS", "1A"},
      {"TabGrupos", "TabGrupo", true, 0, "ANA", "2B"},
      {"TabProfes", "TabGrupo", true, 0, "ANA", "1A"},
      {"TabProfes", "TabProfe", false, 0, "ANA", "1A"},
      {"TabProfes", "TabProfe", true, 1, "ANA", "1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataTab) + " " + c.solutionPage);
    SolutionWindowDouble* solution = Solution(0);
    for (dbase::Table* table : {&solution->TablaProf(), &solution->TablaGrup()}) {
      table->Close();
      table->SetIndexName("");
      table->Open();
      table->First();
    }
    dataModule_->TablaProf.Last();
    dataModule_->TablaGrup.Last();
    Data()->Pages()->setCurrentWidget(Data()->Pages()->findChild<QWidget*>(c.dataTab));
    solution->ShowPage(c.solutionPage);
    DataErrorFlag = c.errors;
    window_->CBSincro()->setChecked(!c.checked);
    window_->CBSincro()->click();
    EXPECT_EQ(Settings().SyncEnabled, c.checked ? 1 : 0);
    EXPECT_EQ(solution->TablaProf().GetText("ABREV"), c.teacher);
    EXPECT_EQ(solution->TablaGrup().GetText("ABREV"), c.group);
    EXPECT_EQ(dataModule_->SyncInProgress, 0);
  }
}

TEST_F(WorkspaceHostingTest, ReorganisingWithDataErrorsOnlyCommitsAndChecks) {
  OpenWorkspaces();
  window_->EnterDataWorkspace();
  Data()->CheckFinds = 1;
  Data()->Pages()->setCurrentIndex(3);
  Model().SessionsReorganised = true;
  window_->Command("MReorganizarSistema")->trigger();
  EXPECT_EQ(Logged(), "MarcoDatos.GuardarTodo MarcoDatos.ComprobarDatos");
  EXPECT_FALSE(Model().SessionsReorganised);
  EXPECT_EQ(Data()->Pages()->currentWidget()->objectName(), "TabNomAsg");
  EXPECT_TRUE(ui_.Messages().empty());
  // The errors now listed keep the generation commands disabled.
  EXPECT_FALSE(window_->Command("MPonerTodas")->isEnabled());
}

// A floating solution window stays above the main window only, as a window
// that belongs to it (a dialog of its owner is what the window manager keeps
// above it; a window on top of all would hide the program's questions). A
// question of the program, asked from either window, opens in front of the
// window the user is in, modal to the whole program, with the keyboard, and
// gives the keyboard back to that window once answered.
TEST_F(WorkspaceHostingTest, AQuestionOpensInFrontOfAFloatingSolutionWindow) {
  ShowWindow();
  window_->OpenSolutionWorkspace();
  window_->OpenSolutionWorkspace();
  QWidget* floating = Solution(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
  EXPECT_FALSE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(floating->windowType(), Qt::Dialog);
  EXPECT_EQ(floating->windowHandle()->transientParent(), window_->windowHandle());

  QtUserInterface ui;
  ui.SetWindow(window_.get());
  for (QWidget* asking : {floating, static_cast<QWidget*>(window_.get())}) {
    SCOPED_TRACE(asking->objectName().toStdString());
    asking->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([asking] { return QApplication::activeWindow() == asking; }));
    MessageStanding seen;
    NoteNextMessage(seen, QMessageBox::Cancel);
    EXPECT_EQ(ui.ShowMessage("Atenci\xF3n", "\xBFSalvar?", platform::MessageIcon::Question,
                             platform::MessageButtons::YesNoCancel),
              platform::MessageAnswer::Cancel);
    EXPECT_EQ(seen.Owner, asking);
    EXPECT_EQ(seen.Modality, Qt::ApplicationModal);
    EXPECT_TRUE(seen.Active);
    // Cancelled, the question leaves the user where they were.
    EXPECT_TRUE(QTest::qWaitFor([asking] { return QApplication::activeWindow() == asking; }))
        << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                       : std::string("none"));
  }
}
