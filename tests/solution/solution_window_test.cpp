// The solution window in the main window that hosts it: its pages and
// views, the teachers, groups and rooms its own tables show, entering it
// with data errors, the docked and the floating window with the summary
// that follows the active one, and a real school's generated timetable on
// screen.
#include "solution/solution_window.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/model_building.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "shell/workspace_doubles.h"
#include "solution/rules/grid_modes.h"
#include "solution/solution_window_fixture.h"
#include "solution/timetable_grid.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/numeric_locale.h"
#include "support/timetable_builder.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_lookup.h"
#include "widgets/model_change_hub.h"

namespace {

class SolutionWindowTest : public SolutionWindowFixture {};

}  // namespace

TEST_F(SolutionWindowTest, EachPageShowsItsViewAndTheButtonsThatActOnIt) {
  SmallSchool();
  window_->OpenSolutionWorkspace();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GridMode(), SingleTeacherMode) << "the teacher page first";

  // GridMode 1 to 6, and the index in CellLayouts of each view's layout:
  // groups first, then teachers, then rooms, the single view before the
  // all-entities one.
  struct Case {
    const char* page;
    int mode;
    int layout;
    const char* grid;
    EntityTable entities;
  } cases[] = {
      {"TabProfe", 1, 2, "DrawGridProf", EntityTable::Teachers},
      {"TabGrupo", 2, 0, "DrawGridGrup", EntityTable::Groups},
      {"TabAula", 3, 4, "DrawGridAula", EntityTable::Rooms},
      {"TabProfes", 4, 3, "DrawGridProfes", EntityTable::Teachers},
      {"TabGrupos", 5, 1, "DrawGridGrupos", EntityTable::Groups},
      {"TabAulas", 6, 5, "DrawGridAulas", EntityTable::Rooms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ShowPage(window, c.page);
    EXPECT_EQ(window->GridMode(), c.mode);
    EXPECT_EQ(window->CurrentLayout(), &CellLayouts[c.layout]);
    ASSERT_NE(window->CurrentGrid(), nullptr);
    EXPECT_EQ(window->CurrentGrid()->objectName(), c.grid);
    EXPECT_EQ(window->CurrentGrid()->GridMode(), c.mode);
    EXPECT_EQ(window->Entities(), c.entities);
    EXPECT_TRUE(ButtonShown("SpeedButtonQuitar"));
    EXPECT_TRUE(ButtonShown("SpeedButtonEditar"));
    EXPECT_TRUE(window_->Command("MImprimir")->isEnabled());
  }
  // The cell commands act on a timetable: without one they are disabled,
  // with one they are enabled; the copy to the clipboard is there either
  // way.
  const char* const cellCommands[] = {"SpeedButtonQuitar", "SpeedButtonPoner", "SpeedButtonFijar",
                                      "SpeedButtonMarcar", "SpeedButtonPermutar", "SpeedButtonIntercambiar",
                                      "SpeedButtonEditar"};
  ASSERT_FALSE(Model().SolutionPresent);
  for (const char* command : cellCommands) EXPECT_FALSE(window_->Command(command)->isEnabled()) << command;
  EXPECT_TRUE(window_->Command("SpeedButtonCopiaClip")->isEnabled());
  Model().SolutionPresent = true;
  window->FormActivate();
  for (const char* command : cellCommands) EXPECT_TRUE(window_->Command(command)->isEnabled()) << command;
  EXPECT_TRUE(window_->Command("SpeedButtonCopiaClip")->isEnabled());
  Model().SolutionPresent = false;
  window->FormActivate();

  // The report pages keep the last view and hide the cell buttons; edit and
  // copy go where a page has no rows. (What each page prints is the print
  // command's: print_command_test.cpp.)
  struct Report {
    const char* page;
    const char* subPage;
    bool editShown;
  } reports[] = {
      {"TabSinColocar", nullptr, true},
      {"TabOtros", "TabFijas", true},
      {"TabOtros", "TabProfDisp", false},
      {"TabComent", nullptr, false},
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(std::string(r.page) + " " + (r.subPage ? r.subPage : ""));
    if (r.subPage) window->PageControlOtros()->setCurrentWidget(FindNamed<QWidget>(window, r.subPage));
    ShowPage(window, r.page);
    EXPECT_EQ(window->GridMode(), AllRoomsMode);
    EXPECT_FALSE(ButtonShown("SpeedButtonQuitar"));
    EXPECT_FALSE(ButtonShown("SpeedButtonCopiaClip"));
    EXPECT_EQ(ButtonShown("SpeedButtonEditar"), r.editShown);
    EXPECT_EQ(ButtonShown("SpeedButtonCopiar"), r.editShown);
  }
  ShowPage(window, "TabProfe");
  EXPECT_TRUE(ButtonShown("SpeedButtonQuitar"));
  EXPECT_TRUE(window_->Command("MImprimir")->isEnabled());
}

TEST_F(SolutionWindowTest, TheUndeterminedTeacherAndRoomAreNeverShown) {
  SmallSchool();
  window_->OpenSolutionWorkspace();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);

  // On its first row, the "*" teacher: the window goes on to the next.
  EXPECT_EQ(window->TablaProf().GetText("ABREV"), "EVA");
  EXPECT_EQ(window->CurrentEntity(), 2);
  FindNamed<DataNavigator>(window, "wwDBNavigatorProf")->Click(DataNavigator::Button::Next);
  EXPECT_EQ(window->CurrentEntity(), 0);
  EXPECT_EQ(FindNamed<QLabel>(window, "DBTAbrevProf")->text(), "ANA");
  window->TablaProf().First();
  EXPECT_EQ(window->TablaProf().GetText("ABREV"), "EVA");

  // The "*" room as the last row: back to the one before it.
  ShowPage(window, "TabAula");
  window->TablaAula().Last();
  EXPECT_EQ(window->TablaAula().GetText("ABREV"), "R2");
  EXPECT_EQ(window->Entities(), EntityTable::Rooms);
  EXPECT_EQ(window->CurrentEntity(), 1);

  // The all-entities pages: a row per table row in the table's order, the
  // "*" teacher and room left out, every group kept.
  const std::pair<const char*, std::vector<int32_t>> pages[] = {
      {"TabProfes", {2, 0, 1}}, {"TabGrupos", {0, 1, 2}}, {"TabAulas", {0, 1}}};
  for (const auto& [page, rows] : pages) {
    SCOPED_TRACE(page);
    ShowPage(window, page);
    EXPECT_EQ(window->EntityRowList(), rows);
    EXPECT_EQ(window->GridRows(), static_cast<int>(rows.size()) + 1);
  }

  // A data set replaced under the window: its rows again.
  ShowPage(window, "TabProfes");
  AddEntity(EntityTable::Teachers, "PEPE");
  WriteTable("prof.dbf", {{3, "PEPE"}}, 5);
  ChangeHub().NotifyDataSetReplaced();
  EXPECT_EQ(window->EntityRowList(), (std::vector<int32_t>{2, 0, 1, 3}));
  EXPECT_EQ(window->GridRows(), 5);
}

// The search ("Lista de profesores") lists the teachers by abbreviation;
// the table keeps its order afterwards. It fits the screen beside a main
// window as wide as it, and what is typed as it opens goes to its search box.
TEST_F(SolutionWindowTest, TheSearchShowsTheTeacherFound) {
  SmallSchool();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  window_->resize(screen.width(), 700);
  window_->OpenSolutionWorkspace();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);
  WhenShown<LookupDialog> search([&](LookupDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Lista de profesores");
    EXPECT_LT(dialog.width(), screen.width());
    EXPECT_EQ(dialog.focusWidget(), dialog.SearchEdit());
    QTest::keyClicks(dialog.SearchEdit(), "LU");
    dialog.accept();
  });
  FindNamed<DataNavigator>(window, "wwDBNavigatorProf")->Click(DataNavigator::Button::SearchDialog);
  EXPECT_EQ(search.Count(), 1);
  EXPECT_EQ(window->CurrentEntity(), 1);
  EXPECT_EQ(FindNamed<QLabel>(window, "DBTAbrevProf")->text(), "LUIS");
  window->TablaProf().Prior();
  EXPECT_EQ(window->TablaProf().GetText("ABREV"), "ANA") << "the rows in their order again";
}

TEST_F(SolutionWindowTest, EnteringWithDataErrorsSendsTheFocusBack) {
  SmallSchool();
  Model().SolutionPresent = true;
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);
  QWidget* names = FindNamed<QWidget>(Data(), "DBGridNomAsg");
  ASSERT_GT(window->CurrentGrid()->height(), 0);

  for (int errors : {1, 0}) {
    SCOPED_TRACE(errors ? "with errors" : "without");
    names->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(names->hasFocus());
    Data()->CheckFinds = errors;
    log_.clear();
    window->CurrentGrid()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Coming into the solution panel checks the data.
    EXPECT_NE(Logged().find("MarcoDatos.ComprobarDatos"), std::string::npos) << Logged();
    if (errors) {
      EXPECT_TRUE(names->hasFocus()) << "the focus is back in the data window";
      EXPECT_FALSE(window_->Command("MPonerTodas")->isEnabled());
    } else {
      EXPECT_TRUE(window->CurrentGrid()->hasFocus());
      EXPECT_EQ(window_->MarcoSoluc(), window);
      EXPECT_TRUE(window_->Command("MPonerTodas")->isEnabled());
    }
  }
}

// Window 0 docked and window 1 floating, each on its own teacher; the
// summary follows the floating window while it is the active one, and a
// closed window 0 is never read.
TEST_F(SolutionWindowTest, DockedAndFloatingWindowsAndTheSummaryTheyShow) {
  SmallSchool();
  ShowMainWindow();
  window_->OpenSolutionWorkspace();
  window_->OpenSolutionWorkspace();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  TMarcoSoluc* docked = Window(0);
  TMarcoSoluc* floating = Window(1);
  ASSERT_TRUE(docked && floating);
  EXPECT_EQ(docked->parentWidget(), window_->PanelSol());
  EXPECT_FALSE(docked->isWindow());
  EXPECT_EQ(docked->Tag, 0);
  EXPECT_TRUE(floating->isWindow());
  EXPECT_FALSE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(floating->objectName(), "MarcoSoluc_1");
  EXPECT_EQ(floating->Tag, 1);

  // Each window's table moves on its own.
  floating->TablaProf().Last();
  EXPECT_EQ(floating->CurrentEntity(), 1);
  EXPECT_EQ(docked->CurrentEntity(), 2);
  docked->TablaProf().Next();
  EXPECT_EQ(docked->CurrentEntity(), 0);

  const auto summaryOf = [&](TMarcoSoluc* asking) {
    asking->MostrarResumen();
    return Hours().section('\n', 0, 0).toStdString();
  };
  EXPECT_EQ(summaryOf(floating), "Profesor: Ana Ruiz") << "window 0 while no floating window is active";
  // The offscreen platform activates a window of the program's own only
  // when told so.
  QApplication::setActiveWindow(floating);
  ASSERT_TRUE(QTest::qWaitForWindowActive(floating));
  EXPECT_EQ(summaryOf(docked), "Profesor: Luis Gil");

  // On an all-groups page: the group of the row last clicked.
  ShowPage(floating, "TabGrupos");
  TimetableGrid* groups = floating->CurrentGrid();
  QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->Geometry().CellRect(1, 2).center());
  EXPECT_EQ(floating->CurrentEntity(), 1);
  EXPECT_EQ(Hours().section('\n', 0, 0).toStdString(), "Grupo: 1B");
  ShowPage(floating, "TabProfe");

  // Window 0 closed: only an active floating window has a summary.
  docked->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(window_->SolutionSlotOpen[0], 0);
  EXPECT_EQ(summaryOf(floating), "Profesor: Luis Gil");
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  floating->MostrarResumen();
  EXPECT_EQ(Hours().section('\n', 0, 0).toStdString(), "Profesor: Luis Gil") << "left as it was";
}

// "Mover (Generar)" hands the session of the current cell to the generator;
// "&Poner (Generar)" acts only on a row of "Sin colocar".
TEST_F(SolutionWindowTest, TheGeneratorCommandsTakeTheSessionShown) {
  SmallSchool();
  const int line = AddSubjectLine("MAT", 0, 0, 0);
  RingBuilder rings;
  const int session = rings.AddBlock(1, TestMember{.line = line, .group = 0, .teacher = 0, .room = 0});
  PlaceRing(session, 1 * CellsPerDay() + 2 * 2);  // Tuesday, third hour
  Model().SolutionPresent = true;
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);
  window->TablaProf().Next();  // ANA
  TimetableGrid* grid = window->CurrentGrid();

  struct Case {
    int column, row;
    std::string logged;
  } cases[] = {{2, 3, "run MoverEditada"}, {2, 4, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->Geometry().CellRect(c.column, c.row).center());
    log_.clear();
    EditedSession = -1;
    window->MMoverGenerarClick();
    EXPECT_EQ(Logged(), c.logged);
    EXPECT_EQ(EditedSession, c.logged.empty() ? -1 : session);
  }

  // An empty list of unplaced sessions places nothing.
  ShowPage(window, "TabSinColocar");
  DataMod->TablaSinColocar.Open();
  log_.clear();
  window->MPonerGenerarClick();
  EXPECT_EQ(Logged(), "");
  DataMod->TablaSinColocar.Close();
}

// A real school placed by the generator, as the user then sees it.
TEST_F(SolutionWindowTest, ARealSchoolsGeneratedTimetableIsShown) {
  SolvedSmallSchool();
  if (HasFatalFailure()) return;
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  window_->LayoutClick(window_->Command("SBLayout3"));
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);

  // The week of the first teacher with classes and free hours: an hour with
  // a session is drawn, a free one is white.
  int32_t teacher = -1;
  int busy = -1, free = -1, placed = 0;
  for (int tries = 0; tries < Model().TeacherCount && (busy < 0 || free < 0); ++tries) {
    if (tries > 0) window->TablaProf().Next();
    teacher = window->CurrentEntity();
    const int32_t* week = GridOf(EntityTable::Teachers, teacher);
    busy = free = -1;
    placed = 0;
    for (int c = 0; c < Model().Parameters.DaysPerWeek * CellsPerDay(); c += 2) {
      if (Occupant(week, c) >= 0) {
        placed += 2;
        if (busy < 0) busy = c;
      } else if (free < 0) {
        free = c;
      }
    }
  }
  ASSERT_GE(busy, 0);
  ASSERT_GE(free, 0);
  TimetableGrid* grid = window->CurrentGrid();
  QApplication::processEvents();
  const QImage image = grid->viewport()->grab().toImage();
  const auto background = [&](int c) {
    const GridCell cell = grid->TimetableGeometry().GridCellOf(c / CellsPerDay(), c % CellsPerDay(), teacher);
    const QRect rect = grid->Geometry().CellRect(cell.Col, cell.Row);
    return image.pixel(rect.bottomLeft() + QPoint(3, -3));
  };
  EXPECT_NE(background(busy), qRgb(255, 255, 255));
  EXPECT_EQ(background(free), qRgb(255, 255, 255));
  window->MostrarResumen();
  char figure[32];
  {
    NumericLocale c("C");  // the figures are shown as under C whatever the system language
    std::snprintf(figure, sizeof figure, "Puestas: %.1f ", placed * 0.5);
  }
  EXPECT_TRUE(Hours().contains(QString::fromLatin1(figure))) << Hours().toStdString();

  // Every teacher but the undetermined one has a row.
  ShowPage(window, "TabProfes");
  int teachers = 0;
  for (int i = 0; i < Model().TeacherCount; ++i) {
    teachers += Model().Teachers[i].ID != NoEntry && FieldText(Model().Teachers[i].ABREV) != "*";
  }
  EXPECT_EQ(static_cast<int>(window->EntityRowList().size()), teachers);

  // For a person to look at: ZEDAVOZI_GRAB_DIR=/tmp/views writes the six
  // pages.
  if (const char* folder = std::getenv("ZEDAVOZI_GRAB_DIR")) {
    QDir().mkpath(folder);
    for (const char* page : {"TabProfe", "TabGrupo", "TabAula", "TabProfes", "TabGrupos", "TabAulas"}) {
      ShowPage(window, page);
      QApplication::processEvents();
      window_->grab().save(QString::fromLatin1(folder) + "/" + page + ".png");
    }
  }

  // Entering after the data changed rebuilds the session table and keeps
  // the placements.
  const int unplaced = CountUnplacedSessions();
  AutoReorganise = true;
  Model().SessionsReorganised = false;
  window->FormActivate();
  EXPECT_TRUE(Model().SessionsReorganised);
  EXPECT_EQ(CountUnplacedSessions(), unplaced);
}
