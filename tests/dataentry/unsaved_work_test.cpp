// The two flags of unsaved work (DataModified for the timetable, UnsavedEdits
// for the data) through the program's own windows: the data window, the
// solution window and the generation window in the main window, as the
// program composes them. Only a change sets them, only a save of the data
// set's own file clears them, and the prompts follow them. And a run that
// the warnings the user asked for stop: why, where, and generating offered
// again.
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/generation_run.h"
#include "generation/generation_form.h"
#include "generation/incidents_dialog.h"
#include "platform/file_system.h"
#include "shell/data_set_dialogs.h"
#include "shell/scripted_file_choices.h"
#include "shell/general_parameters_dialog.h"
#include "shell/hosted_windows.h"
#include "solution/solution_window.h"
#include "solution/timetable_grid.h"
#include "solution/rules/manual_editing.h"
#include "solution/rules/session_reassignment.h"
#include "storage/data_module.h"
#include "support/model_fixture.h"
#include "support/ui/ui_harness.h"

namespace {

class UnsavedWorkTest : public DataWindowFixture<> {
 protected:
  void SetUp() override {
    DataWindowFixture::SetUp();
    SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
    files_ = std::make_unique<ScriptedFileChoices>(main_->ScreenDataSetDialogs());
    main_->SetDataSetDialogs(files_.get());
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  }
  void TearDown() override {
    main_->SetDataSetDialogs(nullptr);
    // Nothing asks on the way out.
    UnsavedEdits = false;
    Model().DataModified = false;
    SetSolutionWorkspaceFactory({});
    DataWindowFixture::TearDown();
  }

  // A school of the shared ones as the program keeps it after a run: with
  // its timetable, in the test's folder.
  std::string GeneratedSchool(const char* school) {
    EXPECT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + school), 1);
    EXPECT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    const std::string path = folder_.File("horario.DAT");
    EXPECT_EQ(WriteDataSetFile(path), 1);
    return path;
  }

  // Which sessions a run places within its time depends on how busy the
  // machine is: the first placed one (the last session when none is).
  static const SessionRecord& FirstPlacedSession() {
    int s = 0;
    while (s < Model().LastSessionIndex && Model().Sessions[s].PlacedCell == NotPlaced) ++s;
    return Model().Sessions[s];
  }

  void Trigger(const char* command) {
    main_->UpdateActions();
    QAction* action = main_->Command(command);
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
  }

  // The focus into the first solution window's timetable, as a click there
  // gives it: the solution panel's data check, then the window's own
  // activation (with its automatic reorganisation).
  void EnterSolutionWindow() {
    auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
    ASSERT_NE(solution, nullptr);
    solution->CurrentGrid()->setFocus(Qt::MouseFocusReason);
    QTest::qWait(20);
    main_->PanelSolEnter();
    solution->FormActivate();
  }

  // The messages of unsaved work shown since the last look.
  std::vector<std::string> Prompts() {
    std::vector<std::string> prompts;
    for (const auto& message : ui_.Messages()) {
      if (message.text.find("odificad") != std::string::npos) prompts.push_back(message.text);
    }
    ui_.Clear();
    return prompts;
  }

  std::unique_ptr<ScriptedFileChoices> files_;
};

TEST_F(UnsavedWorkTest, OnlyAChangeAsksToSaveAndOnlyASaveForgetsIt) {
  const std::string school = GeneratedSchool("small-school.DAT");
  ResetCurrentModel();
  // Opened three times.
  files_->Files = {school, school, school};
  ui_.SetDefaultAnswer(platform::MessageAnswer::No);
  const std::string asked = "Archivo actual (horario) ha sido modificado. \xBFSalvar?";

  struct Step {
    const char* action;
    std::function<void()> act;
    bool dataModified;
    bool unsavedEdits;
    std::vector<std::string> prompts;  // shown by the action
  };
  const Step steps[] = {
      {"open", [&] { Trigger("MAbrirDatos0"); }, false, false, {}},
      {"enter the solution window", [&] { EnterSolutionWindow(); }, false, false, {}},
      {"leave the data pages", [&] {
         data_ = dynamic_cast<TMarcoDatos*>(main_->MarcoDatos());
         ClickTab(DataPage::TabProfes);
         ClickTab(DataPage::TabAsig);
         ClickTab(DataPage::TabNomAsg);
       }, false, false, {}},
      {"a full run's window", [&] {
         WhenShown<TFormGenerar> user([](TFormGenerar& window) {
           for (int presses = 0; presses < 500 && window.isVisible() &&
                                 !FindNamed<QPushButton>(&window, "BGenerar")->isHidden();
                ++presses) {
             QTest::mouseClick(FindNamed<QPushButton>(&window, "BGenerar"), Qt::LeftButton);
           }
           window.reject();
         });
         WhenShown<TFormIncidencias> incidents([](TFormIncidencias& window) { window.reject(); });
         Trigger("MPonerTodas");
       }, true, false, {}},
      {"save", [&] { Trigger("MSalvarDatos"); }, false, false, {}},
      {"enter the solution window again", [&] { EnterSolutionWindow(); }, false, false, {}},
      {"open it again", [&] { Trigger("MAbrirDatos"); }, false, false, {}},
      {"fix a session", [&] {
         const SessionRecord& placed = FirstPlacedSession();
         ASSERT_NE(placed.PlacedCell, NotPlaced);
         const int perDay = 2 * Model().Parameters.HoursPerDay;
         FijarSesion(EntityTable::Groups, placed.Group, placed.PlacedCell / perDay, placed.PlacedCell % perDay);
       }, true, false, {}},
      {"open it again, declining to save", [&] { Trigger("MAbrirDatos"); }, false, false, {asked}},
      {"a teacher renamed in the data", [&] {
         data_ = dynamic_cast<TMarcoDatos*>(main_->MarcoDatos());
         ClickTab(DataPage::TabProfes);
         dbase::Table& teachers = DataMod->TablaProf;
         teachers.First();
         teachers.Edit();
         teachers.SetText("NOMBRE", "Otra profesora");
         teachers.Post();
       }, false, true, {}},
      {"a new data set, declining to save", [&] {
         WhenShown<TFormParaGen> parameters([](TFormParaGen& dialog) { dialog.reject(); });
         Trigger("MNuevosdatos");
       }, false, false, {asked}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    step.act();
    EXPECT_EQ(Model().DataModified, step.dataModified);
    EXPECT_EQ(UnsavedEdits, step.unsavedEdits);
    EXPECT_EQ(Prompts(), step.prompts);
  }
}

// The main window closed along the road a user takes: a school opened, its
// timetable and lists looked at, saved, generated and saved: the close asks
// nothing. After a change it asks.
TEST_F(UnsavedWorkTest, ClosingAsksOnlyAfterAChange) {
  const std::string school = GeneratedSchool("small-school.DAT");
  ResetCurrentModel();
  files_->Files = {school};
  // A question is answered "Cancelar": the window stays for the next step.
  ui_.SetDefaultAnswer(platform::MessageAnswer::Cancel);
  const std::string asked = "Archivo actual (horario) ha sido modificado. \xBFSalvar?";
  const auto close = [&] {
    ui_.Clear();
    if (main_->close()) {
      main_->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
  };

  struct Step {
    const char* action;
    std::function<void()> act;
    std::vector<std::string> prompts;  // shown by closing after it
  };
  const Step steps[] = {
      {"open", [&] { Trigger("MAbrirDatos0"); }, {}},
      {"enter the solution window and look at its lists", [&] {
         EnterSolutionWindow();
         auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
         for (const char* page : {"TabSinColocar", "TabColocadas", "TabComent", "TabProfe"}) {
           solution->PageControl()->setCurrentWidget(solution->findChild<QWidget*>(page));
         }
       }, {}},
      {"save", [&] { Trigger("MSalvarDatos"); }, {}},
      {"a full run and a save", [&] {
         WhenShown<TFormGenerar> user([](TFormGenerar& window) {
           for (int presses = 0; presses < 500 && window.isVisible() &&
                                 !FindNamed<QPushButton>(&window, "BGenerar")->isHidden();
                ++presses) {
             QTest::mouseClick(FindNamed<QPushButton>(&window, "BGenerar"), Qt::LeftButton);
           }
           window.reject();
         });
         WhenShown<TFormIncidencias> incidents([](TFormIncidencias& window) { window.reject(); });
         Trigger("MPonerTodas");
         Trigger("MSalvarDatos");
       }, {}},
      {"fix a session", [&] {
         const SessionRecord& placed = FirstPlacedSession();
         ASSERT_NE(placed.PlacedCell, NotPlaced);
         const int perDay = 2 * Model().Parameters.HoursPerDay;
         FijarSesion(EntityTable::Groups, placed.Group, placed.PlacedCell / perDay, placed.PlacedCell % perDay);
       }, {asked}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    step.act();
    Prompts();
    close();
    EXPECT_EQ(Prompts(), step.prompts);
  }
}

// A session left unplaced and given another teacher in the session editor
// keeps it through a save, an opening again (whose entering of the solution
// window reorganises the sessions) and a "Salvar como".
TEST_F(UnsavedWorkTest, AnUnplacedSessionKeepsItsTeacherAcrossSaveAndOpen) {
  const std::string school = GeneratedSchool("small-school.DAT");
  // A session in a ring of its own with its teacher and group, taken out of
  // the timetable if the run placed it (what a run places within its time
  // depends on how busy the machine is).
  int unplaced = -1;
  for (int s = 0; s <= Model().LastSessionIndex && unplaced < 0; ++s) {
    const SessionRecord& record = Model().Sessions[s];
    if (IsRealSession(record) && record.NextInRing == s && record.Teacher < ToBeChosen &&
        record.Group < ToBeChosen) {
      unplaced = s;
    }
  }
  ASSERT_GE(unplaced, 0);
  if (Model().Sessions[unplaced].PlacedCell != NotPlaced) RemoveRing(unplaced);
  const int32_t line = Model().Sessions[unplaced].Line;
  ASSERT_EQ(WriteDataSetFile(school), 1);
  ResetCurrentModel();
  const std::string copy = folder_.File("copia.DAT");
  files_->Files = {school, school, copy};
  ui_.SetDefaultAnswer(platform::MessageAnswer::No);

  Trigger("MAbrirDatos0");
  EnterSolutionWindow();
  // The line's unplaced session: the reorganisation may have given the
  // line's cells to other sessions of it.
  unplaced = -1;
  for (int s = 0; s <= Model().LastSessionIndex && unplaced < 0; ++s) {
    if (Model().Sessions[s].Line == line && Model().Sessions[s].PlacedCell == NotPlaced) unplaced = s;
  }
  ASSERT_GE(unplaced, 0);
  const SessionRecord& session = Model().Sessions[unplaced];
  const int32_t other = session.Teacher == 0 ? 1 : 0;
  const std::string teacher(EntityAbbrev(EntityTable::Teachers, session.Teacher));
  const std::string group(EntityAbbrev(EntityTable::Groups, session.Group));
  const std::string room(session.Room < ToBeChosen ? EntityAbbrev(EntityTable::Rooms, session.Room) : "");
  ASSERT_EQ(ReassignSession(unplaced, {std::string(EntityAbbrev(EntityTable::Teachers, other)), group, room},
                            {teacher, group, room}, ReassignmentForm::Editor),
            ReassignmentOutcome::Written);
  Trigger("MSalvarDatos");

  const auto overridden = [&] {
    std::vector<int> sessions;
    for (int s = 0; s <= Model().LastSessionIndex; ++s) {
      if (Model().Sessions[s].Line == line && Model().Sessions[s].TeacherOverride == other) sessions.push_back(s);
    }
    return sessions;
  };
  Trigger("MAbrirDatos");
  EnterSolutionWindow();
  const std::vector<int> kept = overridden();
  ASSERT_EQ(kept.size(), 1u) << "the reorganisation keeps the choice";
  auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
  solution->PageControlOtros()->setCurrentWidget(solution->findChild<QWidget*>("TabLibres"));
  solution->PageControl()->setCurrentWidget(solution->findChild<QWidget*>("TabOtros"));
  const dbase::Table& reassigned = DataMod->TablaReasig;
  ASSERT_EQ(reassigned.RowCount(), 1) << "\"Reasignadas\" lists it";
  EXPECT_EQ(reassigned.RowData(0).Integer("POSICION"), kept[0]);

  Trigger("MSalvarDatosComo");
  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(copy), 1);
  EXPECT_EQ(overridden().size(), 1u);
}

// A click that selects a cell of the timetable changes nothing in the data
// set, although coming into the solution window rebuilds the session table:
// of two alike rings (sessions of an hour of one line) the first unplaced,
// the file saved after the click is the one saved without it.
TEST_F(UnsavedWorkTest, AClickOnTheTimetableChangesNothingSaved) {
  ui_.SetDefaultAnswer(platform::MessageAnswer::No);
  const std::string school = GeneratedSchool("primaria.DAT");
  const TimetableModel& model = Model();
  const auto placedAlone = [&](int s) {
    const SessionRecord& record = model.Sessions[s];
    return IsRealSession(record) && record.NextInRing == s && record.PlacedCell != NotPlaced;
  };
  int unplaced = -1;
  for (int s = 0; s <= model.LastSessionIndex && unplaced < 0; ++s) {
    for (int later = s + 1; placedAlone(s) && later <= model.LastSessionIndex && unplaced < 0; ++later) {
      if (placedAlone(later) && model.Sessions[later].Line == model.Sessions[s].Line) unplaced = s;
    }
  }
  ASSERT_GE(unplaced, 0);
  (void)RemoveRing(unplaced);
  ASSERT_EQ(WriteDataSetFile(school), 1);
  ResetCurrentModel();

  const auto openAndSave = [&](bool click) {
    files_->Files = {school};
    Trigger("MAbrirDatos0");
    EXPECT_FALSE(Model().SessionsReorganised);
    if (click) {
      auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
      QTest::mouseClick(solution->CurrentGrid()->viewport(), Qt::LeftButton, {}, QPoint(60, 60));
      EXPECT_TRUE(Model().SessionsReorganised) << "the click came into the solution window";
    }
    Trigger("MSalvarDatos");
    std::string saved;
    EXPECT_TRUE(platform::ReadWholeFile(school, saved));
    return saved;
  };
  const std::string unclicked = openAndSave(false);
  EXPECT_TRUE(openAndSave(true) == unclicked);
}

// Data with warnings only, checked at the user's "Sí": the run does not
// start and says why, the error list stands open at its first finding, and
// generating is offered again in the data window.
TEST_F(UnsavedWorkTest, ARunTheWarningsStopLeavesGeneratingOffered) {
  ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
  const int teacher = Model().SubjectLines[0].TeacherIndex;
  ASSERT_GE(teacher, 0);
  std::fill(std::begin(Model().Teachers[teacher].CUAD), std::end(Model().Teachers[teacher].CUAD), 'z');
  const std::string file = folder_.File("advertencias.DAT");
  ASSERT_EQ(WriteDataSetFile(file), 1);
  files_->Files = {file};
  ResetCurrentModel();
  Trigger("MAbrirDatos0");
  ASSERT_NE(main_->MarcoDatos(), nullptr);
  ui_.Clear();
  ui_.SetDefaultAnswer(platform::MessageAnswer::Yes);

  bool closedByItself = false;
  WhenShown<TFormGenerar> user([&](TFormGenerar& window) {
    QTest::mouseClick(FindNamed<QPushButton>(&window, "BGenerar"), Qt::LeftButton);
    closedByItself = !window.isVisible();
    if (window.isVisible()) window.reject();
  });
  WhenShown<TFormIncidencias> incidents([](TFormIncidencias& window) { window.reject(); });
  Trigger("MPonerTodas");

  EXPECT_TRUE(closedByItself);
  std::vector<std::string> shown;
  for (const auto& message : ui_.Messages()) shown.push_back(message.text);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(),
            "No se ha empezado a generar: las comprobaciones han encontrado advertencias.\n"
            "La lista de errores muestra cu\xE1les son.");
  const dbase::Table& errors = DataMod->TablaErrores;
  int first = 0;
  while (first < errors.RowCount() && errors.RowData(first).Integer("LINEA") < 0) ++first;
  ASSERT_LT(first + 1, errors.RowCount()) << "more than one finding";
  EXPECT_EQ(errors.RecNo(), errors.RowRecNo(first)) << "the list stands on its first finding";
  main_->UpdateActions();
  EXPECT_TRUE(main_->Command("MPonerTodas")->isEnabled());
}

}  // namespace
