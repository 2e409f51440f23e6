// The main window's commands: where each one goes, when it is disabled, the
// shortcuts that must reach nothing, the generation wizard's kind, the main
// font, the menus and the hints.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cstdlib>
#include <set>

#include "engine/model/engine_state.h"
#include "storage/settings_file.h"
#include "support/ui/ui_harness.h"
#include "workspace_doubles.h"

namespace {

// What a command does: the calls it makes, "-" for a disabled command, or
// "enabled" for one that opens a modal dialog of its own (not run here).
struct Expected {
  const char* action;
  const char* inData;      // the data workspace entered
  const char* inSolution;  // solution window 0 entered
};

constexpr const char* kOff = "-";
constexpr const char* kOn = "enabled";
// A recent-file item while there is no recent file: not shown (and so not
// enabled).
constexpr const char* kUnused = "hidden";

const Expected kCommands[] = {
    // Data-set commands (data_set_menus_test.cpp runs them); the import's
    // wizard is not bound here.
    {"MNuevosdatos0", kOn, kOn}, {"MNuevosdatos", kOn, kOn}, {"MAbrirDatos0", kOn, kOn},
    {"MAbrirDatos", kOn, kOn}, {"MSalvarDatos", kOn, kOn}, {"MSalvarDatosComo", kOn, kOn},
    {"MSalvarestadoactual", kOn, kOn}, {"MRecuperarEstadosAnteriores", kOn, kOn}, {"MNuevaSol", kOn, kOn},
    {"MParametrosGenerales", kOn, kOn}, {"MHist01", kUnused, kUnused}, {"MHist02", kUnused, kUnused},
    {"MHist03", kUnused, kUnused}, {"MHist04", kUnused, kUnused}, {"MHist05", kUnused, kUnused},
    {"MHist1", kUnused, kUnused}, {"MHist2", kUnused, kUnused}, {"MHist3", kUnused, kUnused},
    {"MHist4", kUnused, kUnused}, {"MHist5", kUnused, kUnused},
    {"MAsistenteCombinarHorarios1", kOn, kOn}, {"MAsistenteCombinarHorarios2", kOn, kOn},
    {"MImportarDatos0", kOff, kOff}, {"MImportarDatos", kOff, kOff}, {"MAsistenteEntrarDatos1", kOn, kOn},
    {"MAsistenteEntrarDatos2", kOn, kOn},
    {"MSalir", kOn, kOn}, {"MSalir1", kOn, kOn},
    // The windows of other areas, through their launchers.
    {"MImprimir0", "launch FilePrint 0", "launch FilePrint 0"},
    {"MImprimir", "launch FilePrint 0", "launch FilePrint 0"},
    {"MExportar", "launch TFormAsistenteExportar 0", "launch TFormAsistenteExportar 0"},
    {"MExportaraTemvoControl", "launch TFormExportarTemvoControl 0", "launch TFormExportarTemvoControl 0"},
    {"MSalvarhorarioenlanube", "launch TFormNube 1", "launch TFormNube 1"},
    {"MAbrirhorariodesdelanube", "launch TFormNube 2", "launch TFormNube 2"},
    {"MAbrirhorariodesdelanube0", "launch TFormNube 2", "launch TFormNube 2"},
    {"MConfigurarplantillas0", "launch TMarcoPlanti 0", "launch TMarcoPlanti 0"},
    {"MConfigurarplantillas", "launch TMarcoPlanti 0", "launch TMarcoPlanti 0"},
    {"MHorarioAsignat", "launch TFormSelecAsig 0", "launch TFormSelecAsig 0"},
    {"MCambioIdioma0", "launch TFormCambioIdioma2 0", "launch TFormCambioIdioma2 0"},
    {"MCambioIdioma", "launch TFormCambioIdioma2 0", "launch TFormCambioIdioma2 0"},
    {"MAsistenteGenerar", "launch TFormAsistenteGenerar 1", "launch TFormAsistenteGenerar 1"},
    // The shell's own.
    {"MCopiaSeguridad0", kOn, kOn}, {"MCopiaSeguridad", kOn, kOn}, {"MCambioTextosImpHorarios0", kOn, kOn},
    {"MCambioTextosImpHorarios", kOn, kOn}, {"MAcercaDe0", kOn, kOn}, {"MAcercaDe", kOn, kOn},
    {"MFuente0", kOn, kOn}, {"MFuente", kOn, kOn},
    {"MContenidos0", kOff, kOff}, {"MContenidos", kOff, kOff}, {"MComoUsarAyuda0", kOff, kOff},
    {"MComoUsarAyuda", kOff, kOff},
    // The data workspace comes to the front, and the user into it.
    {"MReorganizarSistema", "MarcoDatos.GuardarTodo MarcoDatos.ComprobarDatos",
     "MarcoDatos.GuardarTodo MarcoDatos.ComprobarDatos MarcoSoluc.FormDeactivate MarcoDatos.FormActivate"},
    {"MReorganizarAutomat", "", ""}, {"MMarcoDatos", "", ""},
    {"SBLayout1", "MarcoDatos.Renumerar", "MarcoDatos.Renumerar"},
    {"SBLayout2", "MarcoDatos.Renumerar", "MarcoDatos.Renumerar"},
    {"SBLayout3", "MarcoDatos.Renumerar", "MarcoDatos.Renumerar"},
    // The data workspace's edit commands, in the data workspace only.
    {"MCortar", "MarcoDatos.MCortarClick", kOff}, {"MCopiar", "MarcoDatos.MCopiarClick", kOff},
    {"MPegar", "MarcoDatos.MPegarClick", kOff}, {"MBorrar", "MarcoDatos.MBorrarClick", kOff},
    {"MInsertar", "MarcoDatos.MInsertarClick", kOff}, {"MSuprimirLinea", "MarcoDatos.MSuprimirLineaClick", kOff},
    {"MRecuperarLinea", "MarcoDatos.MRecuperarLineaClick", kOff},
    {"MDuplicarLinea", "MarcoDatos.MDuplicarLineaClick", kOff}, {"MFiltro", "MarcoDatos.MFiltroClick", kOff},
    {"MBuscar", "MarcoDatos.MBuscarClick", kOff}, {"MEnviaraDepart", "MarcoDatos.MEnviaraDepartClick", kOff},
    // The generator.
    {"MPonerTodas", "run PonerTodas", "run PonerTodas"},
    {"MPonerNoColocadas", "run PonerNoColocadas", "run PonerNoColocadas"},
    {"MPonerEditada", "run PonerEditada", "run PonerEditada"},
    {"MMoverNoCondic", "run MoverNoCondic", "run MoverNoCondic"},
    {"MMoverMarcadas", "run MoverMarcadas", "run MoverMarcadas"},
    {"MMoverEditada", "run MoverEditada", "run MoverEditada"},
    // The active solution window, from wherever the command comes.
    {"MPonerActual", "MarcoSoluc.MPonerGenerarClick", "MarcoSoluc.MPonerGenerarClick"},
    {"MMoverActual", "MarcoSoluc.MMoverGenerarClick", "MarcoSoluc.MMoverGenerarClick"},
    {"SpeedButtonEditar", "MarcoSoluc.MEditarClick", "MarcoSoluc.MEditarClick"},
    {"SpeedButtonCopiar", "MarcoSoluc.MCopiarClick", "MarcoSoluc.MCopiarClick"},
    {"SpeedButtonQuitar", "MarcoSoluc.MQuitarClick", "MarcoSoluc.MQuitarClick"},
    {"SpeedButtonPoner", "MarcoSoluc.MPonerClick", "MarcoSoluc.MPonerClick"},
    {"SpeedButtonFijar", "MarcoSoluc.MFijarClick", "MarcoSoluc.MFijarClick"},
    {"SpeedButtonfijartodo", "MarcoSoluc.MFijartodoClick", "MarcoSoluc.MFijartodoClick"},
    {"SpeedButtonFijarhorario", "MarcoSoluc.MFijarhorarioClick", "MarcoSoluc.MFijarhorarioClick"},
    {"SpeedButtonMarcar", "MarcoSoluc.MMarcarClick", "MarcoSoluc.MMarcarClick"},
    {"SpeedButtonMarcartodo", "MarcoSoluc.MMarcartodoClick", "MarcoSoluc.MMarcartodoClick"},
    {"SpeedButtonConfCelda", "MarcoSoluc.AbrirConfCelda", "MarcoSoluc.AbrirConfCelda"},
    {"SpeedButtonPermutar", "MarcoSoluc.MPermutarClick", "MarcoSoluc.MPermutarClick"},
    {"SpeedButtonIntercambiar", "MarcoSoluc.MIntercambiarClick", "MarcoSoluc.MIntercambiarClick"},
    // A one-entity page (the window's first): its timetables one after another.
    {"SpeedButtonCopiaClip", "MarcoSoluc.CopiarHorariosPortapapeles", "MarcoSoluc.CopiarHorariosPortapapeles"},
    // Last: it opens a second solution window.
    {"MMarcoSoluciones", "MarcoSoluc_1.MostrarResumen MarcoDatos.FormDeactivate MarcoSoluc_1.FormActivate",
     "MarcoSoluc_1.MostrarResumen MarcoSoluc.FormDeactivate MarcoSoluc_1.FormActivate"},
};

class MainFormCommandsTest : public ShellFixture {};

}  // namespace

TEST_F(MainFormCommandsTest, EveryCommandReachesItsTargetOrIsDisabled) {
  // Every command of the routing table is expected here, once.
  std::set<std::string> routed;
  for (const CommandRoute& route : TMainForm::Routes()) {
    for (const char* name : route.Actions) EXPECT_TRUE(routed.insert(name).second) << name << " routed twice";
  }
  std::set<std::string> expected;
  for (const Expected& command : kCommands) expected.insert(command.action);
  EXPECT_EQ(routed, expected);

  for (const bool solutionEntered : {false, true}) {
    SCOPED_TRACE(solutionEntered ? "a solution window entered" : "the data workspace entered");
    window_.reset();
    window_ = TMainForm::Start();
    OpenWorkspaces();
    for (const Expected& command : kCommands) {
      SCOPED_TRACE(command.action);
      if (solutionEntered) {
        window_->EnterSolutionWorkspace(0);
      } else {
        window_->EnterDataWorkspace();
      }
      DataErrorFlag = 0;
      window_->UpdateActions();
      QAction* action = window_->Command(command.action);
      ASSERT_NE(action, nullptr);
      ASSERT_EQ(action, FindNamed<QAction>(window_.get(), command.action));
      const std::string want = solutionEntered ? command.inSolution : command.inData;
      log_.clear();
      if (want == kUnused) {
        EXPECT_FALSE(action->isVisible());
      } else if (want == kOff) {
        EXPECT_FALSE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(Logged(), "");
      } else {
        EXPECT_TRUE(action->isEnabled());
        if (want != kOn) {
          action->trigger();
          EXPECT_EQ(Logged(), want);
        }
      }
    }
  }
}

TEST_F(MainFormCommandsTest, TheClipboardCopyTakesTheFormOfTheViewShown) {
  OpenWorkspaces();
  const char* const copies[] = {"", "CopiarHorariosPortapapeles", "CopiarHorariosPortapapeles",
                                "CopiarHorariosPortapapeles", "CopiarTablaHorariosPortapapeles",
                                "CopiarTablaHorariosPortapapeles", "CopiarTablaHorariosPortapapeles", ""};
  for (int mode = 0; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    Solution(0)->Mode = mode;
    log_.clear();
    window_->Command("SpeedButtonCopiaClip")->trigger();
    EXPECT_EQ(Logged(), *copies[mode] ? "MarcoSoluc." + std::string(copies[mode]) : std::string());
  }
}

TEST_F(MainFormCommandsTest, TheFocusEntersEachWorkspaceAndCommandsWithoutTargetReachNothing) {
  OpenWorkspaces();
  window_->resize(1000, 700);
  window_->show();
  // The solution panel open, where the user can go.
  window_->SetSolutionPanelHeight(300);
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  // Showing the data workspace entered it: its tool bar and menu.
  auto* names = FindNamed<QWidget>(Data(), "DBGridNomAsg");
  EXPECT_FALSE(window_->PanelSBDatos()->isHidden());
  EXPECT_TRUE(window_->PanelSBSoluc()->isHidden());
  names->setFocus();
  // The data window's cut key reaches it.
  log_.clear();
  QTest::keyClick(names, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Logged(), "MarcoDatos.MCortarClick");
  EXPECT_TRUE(window_->Command("MCortar")->isEnabled());

  // Into the solution panel: the data are checked first, then the window
  // is entered; the focus back into the data workspace enters that again.
  log_.clear();
  auto* page = Solution(0)->Pages()->currentWidget();
  page->setFocusPolicy(Qt::StrongFocus);
  page->setFocus();
  names->setFocus();
  EXPECT_EQ(Logged(),
            "MarcoDatos.ComprobarDatos MarcoDatos.FormDeactivate MarcoSoluc.FormActivate "
            "MarcoSoluc.FormDeactivate MarcoDatos.FormActivate");
  EXPECT_FALSE(window_->PanelSBDatos()->isHidden());

  // Nor in the solution window.
  page->setFocus();
  EXPECT_TRUE(window_->PanelSBDatos()->isHidden());
  EXPECT_FALSE(window_->PanelSBSoluc()->isHidden());
  EXPECT_FALSE(FindNamed<QMenu>(window_->MenuDatos(), "MEditar")->menuAction()->isVisible());
  log_.clear();
  QTest::keyClick(page, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(page, Qt::Key_Insert);
  EXPECT_EQ(Logged(), "");
  EXPECT_FALSE(window_->Command("MCortar")->isEnabled());
}

TEST_F(MainFormCommandsTest, WorkspacesNarrowTheirCommands) {
  OpenWorkspaces();
  window_->EnterDataWorkspace();
  // Data with errors show no solution alone; a page without timetable
  // buttons.
  window_->SetCommandAvailable("SBLayout3", false);
  window_->SetCommandShown("SpeedButtonQuitar", false);
  EXPECT_FALSE(window_->Command("SBLayout3")->isEnabled());
  EXPECT_FALSE(FindNamed<QToolButton>(window_.get(), "SBLayout3")->isEnabled());
  EXPECT_TRUE(FindNamed<QToolButton>(window_.get(), "SpeedButtonQuitar")->isHidden());
  window_->SetCommandAvailable("SBLayout3", true);
  window_->SetCommandShown("SpeedButtonQuitar", true);
  EXPECT_TRUE(window_->Command("SBLayout3")->isEnabled());
  EXPECT_FALSE(FindNamed<QToolButton>(window_.get(), "SpeedButtonQuitar")->isHidden());

  // The generation commands wait for a solution and for data without
  // errors.
  EXPECT_TRUE(window_->Command("MPonerTodas")->isEnabled());
  DataErrorFlag = 1;
  window_->LayoutErrorsPanel();
  EXPECT_FALSE(window_->Command("MPonerTodas")->isEnabled());
  EXPECT_FALSE(FindNamed<QMenu>(window_->MenuDatos(), "MMover")->menuAction()->isEnabled());
  window_->ResetErrorsTable();
  EXPECT_EQ(DataErrorFlag, 0);
  EXPECT_TRUE(window_->Command("MPonerTodas")->isEnabled());
  Model().SolutionPresent = false;
  window_->UpdateActions();
  EXPECT_FALSE(window_->Command("MPonerActual")->isEnabled());
}

// A tool button whose command cannot be run looks so, however its picture
// is drawn: a grey printer drawn a little lighter reads as one that prints,
// and its click does nothing.
TEST_F(MainFormCommandsTest, EveryToolButtonLooksDisabledWhileItsCommandIs) {
  OpenWorkspaces();
  // How far the button's pixels lie from its background (a corner pixel).
  const auto ink = [](QToolButton* button) {
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(0, 0);
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        sum += std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
               std::abs(qBlue(pixel) - qBlue(background));
      }
    }
    return sum;
  };
  const QList<QToolButton*> buttons = window_->SpeedBarInicio()->findChildren<QToolButton*>();
  ASSERT_GE(buttons.size(), 20);
  for (QToolButton* button : buttons) {
    QAction* command = button->defaultAction();
    if (!command) continue;
    SCOPED_TRACE(button->objectName().toStdString());
    command->setEnabled(true);
    const long long enabled = ink(button);
    command->setEnabled(false);
    const long long disabled = ink(button);
    EXPECT_GT(enabled, 0);
    EXPECT_LT(disabled * 2, enabled) << "the disabled picture keeps most of the enabled one";
  }
  window_->UpdateActions();
}

TEST_F(MainFormCommandsTest, TheWizardsKindFollowsWhereItWasOpenedFrom) {
  OpenWorkspaces();
  window_->EnterSolutionWorkspace(0);
  std::vector<std::pair<int, int>> shown;  // kind, GenerationWizardOpen while shown
  SetWindowLauncher("TFormAsistenteGenerar",
                    [&](QWidget*, int kind) { shown.emplace_back(kind, window_->GenerationWizardOpen); });
  window_->Command("MAsistenteGenerar")->trigger();
  for (const char* item : {"MAsistentePonerGenerar", "MAsistenteMoverGenerar", "MAsistenteMoverGenerar2", "Otro"}) {
    QAction sender;
    sender.setObjectName(item);
    window_->MAsistenteGenerarClick(&sender);
  }
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {3, 1}, {1, 1}}));
  EXPECT_EQ(window_->GenerationWizardOpen, 0);
  // Without the wizard the command is disabled.
  SetWindowLauncher("TFormAsistenteGenerar", {});
  window_->UpdateActions();
  EXPECT_FALSE(window_->Command("MAsistenteGenerar")->isEnabled());
}

TEST_F(MainFormCommandsTest, TheMainFontReachesEveryGrid) {
  OpenWorkspaces();
  Settings().MainFont.Size = 10;
  QComboBox* sizes = window_->OvcComboSizeFontBox();
  struct Case {
    const char* typed;
    int size;
  } cases[] = {{"14", 14}, {"0", 14}, {"abc", 14}, {" 12 ", 12}, {"-3", 12}, {"100000", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    sizes->setCurrentText(c.typed);
    EXPECT_EQ(Settings().MainFont.Size, c.size);
    // Applied in any case: the data grids, their titles, the memo and the
    // solution window's report grids.
    EXPECT_EQ(FindNamed<QTableView>(Data(), "DBGridNomAsg")->font().pointSize(), c.size);
    EXPECT_EQ(FindNamed<QTableView>(Data(), "DBGridAsig")->horizontalHeader()->font().pointSize(), c.size);
    EXPECT_EQ(FindNamed<QTextEdit>(Data(), "MemoComent")->font().pointSize(), c.size);
    EXPECT_EQ(FindNamed<QTableView>(Solution(0), "DBGridSinColocar")->font().pointSize(), c.size);
  }
  const QString family = window_->OvcFontComboBox()->itemText(1);
  window_->OvcFontComboBox()->setCurrentIndex(1);
  EXPECT_EQ(QString::fromLatin1(Settings().MainFont.FaceName), family);
  EXPECT_EQ(FindNamed<QTableView>(Data(), "DBGridNomAsg")->font().family(), family);
}

TEST_F(MainFormCommandsTest, MenusSwitchAndHintsShow) {
  // Before a data set: MenuInicio, new and open only.
  QPointer<QMenuBar> start = window_->MenuInicio();
  EXPECT_EQ(window_->MainMenu(), start.data());
  EXPECT_TRUE(window_->PanelSBGuardar()->isHidden());
  EXPECT_EQ(window_->PanelSBAbrir()->height(), 36);
  window_->ShowDataWorkspace(0);
  EXPECT_EQ(window_->MainMenu(), window_->MenuDatos());
  EXPECT_FALSE(window_->PanelSBGuardar()->isHidden());
  ASSERT_FALSE(start.isNull());  // kept for when it is wanted again
  EXPECT_TRUE(start->isHidden());
  window_->SetMainMenu(start);
  EXPECT_EQ(window_->MainMenu(), start.data());

  // The check item follows AutoReorganise both ways.
  AutoReorganise = false;
  window_->Command("MReorganizarAutomat")->trigger();
  EXPECT_TRUE(AutoReorganise);
  EXPECT_TRUE(window_->Command("MReorganizarAutomat")->isChecked());
  window_->Command("MReorganizarAutomat")->trigger();
  EXPECT_FALSE(AutoReorganise);
  EXPECT_FALSE(window_->Command("MReorganizarAutomat")->isChecked());

  // A hint's short part is the tool tip, its long part goes to the first
  // panel of the status bar.
  auto* find = FindNamed<QToolButton>(window_.get(), "SpeedButtonBusca");
  EXPECT_EQ(find->toolTip(), "Buscar");
  QStatusTipEvent tip(find->statusTip());
  QApplication::sendEvent(find, &tip);
  EXPECT_EQ(window_->StatusLine()->text(), "Buscar y/o reemplazar");
  EXPECT_EQ(window_->StatusLine()->width(), 250);
  EXPECT_EQ(FindNamed<QToolButton>(window_.get(), "SpeedButtonQuitar")->statusTip(), "Quitar(cortar)|");
}
