// The generation window driven as a user drives it: a real school generated
// from the menu's entry and checked by the independent validator, the
// incidents written and listed, the runs that must not start, a failed
// preparation that keeps the timetable, a stop and a resume, closing during
// a run, the controls the run reads, and the weight profiles.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "bench/model_building.h"
#include "bench/timetable_validator.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/generation_run.h"
#include "engine/search/incident_list.h"
#include "generation/generation_form.h"
#include "generation/incidents_dialog.h"
#include "generation/progress_grid.h"
#include "generation/run_sounds.h"
#include "generation/run_generation.h"
#include "generation/weight_profile_dialog.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "storage/automatic_copy.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/start_folder_fixture.h"
#include "storage/weight_profiles.h"
#include "support/model_fixture.h"
#include "support/program_run.h"
#include "support/run_fixture.h"
#include "support/ui/ui_harness.h"
#include "widgets/table_navigator.h"

namespace {

// What a run asked of the windows above the generation room.
class RecordingHooks : public GenerationHooks {
 public:
  void SaveDataSet() override { ++saves; }
  void ShowDataWindow() override { ++dataWindowShown; }
  void OpenSolutionWindow() override { ++solutionOpened; }
  void RefreshSolutionSummary() override { ++summaries; }

  int saves = 0;
  int dataWindowShown = 0;
  int solutionOpened = 0;
  int summaries = 0;
};

QPushButton* Button(QWidget& window, const char* name) { return FindNamed<QPushButton>(&window, name); }

// Which of "&Generar", "&Parar", "S&altar Sesión" and "&Salir" are offered.
std::string Offered(QWidget& window) {
  std::string offered;
  for (const char* name : {"BGenerar", "BParar", "BSigSes", "BSalir"}) {
    if (!Button(window, name)->isHidden()) offered += std::string(offered.empty() ? "" : " ") + name;
  }
  return offered;
}

// Presses "&Generar" as often as the run stops after a failed ring, until
// it has finished or closed the window.
void RunToTheEnd(TFormGenerar& window) {
  for (int presses = 0; presses < 500 && window.isVisible() && !Button(window, "BGenerar")->isHidden(); ++presses) {
    QTest::mouseClick(Button(window, "BGenerar"), Qt::LeftButton);
  }
}

std::vector<std::string> ProfileDescriptions(dbase::Table& profiles) {
  std::vector<std::string> texts;
  for (int row = 0; row < profiles.RowCount(); ++row) texts.push_back(profiles.RowData(row).Text("DESCRIP"));
  return texts;
}

class GenerationWindows : public StartFolderTest {
 protected:
  void SetUp() override {
    ResetCurrentModel();
    CurrentRun() = RunWorkingState{};
    RunIncidents().Clear();
    DataErrorFlag = 0;
    EditedSession = CurrentSession = -1;
    UnsavedEdits = false;
    // No to " ¿ HACER COMPROBACIONES ? " unless a test says otherwise.
    ui_.SetDefaultAnswer(platform::MessageAnswer::No);
    SetDataEntryServices(&checks_);
    SetGenerationHooks(&hooks_);
    InjectRandomSeed(5);
  }
  void TearDown() override {
    SetGenerationHooks(nullptr);
    SetDataEntryServices(nullptr);
    InjectRandomSeed(std::nullopt);
    CurrentRun() = RunWorkingState{};
  }

  void LoadSchool(const char* file) {
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + file), 1);
    Model().DataModified = false;
  }

  // A run window made as RunGeneration makes it, shown without a modal loop.
  template <class W = TFormGenerar>
  std::unique_ptr<W> OpenWindow(std::string_view mode = PonerTodas) {
    EXPECT_EQ(OpenGenerationRun(mode), 1);
    auto window = CreateForm<W>();
    window->FormCreate();
    window->show();
    return window;
  }

  static void ExpectValid() {
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
  }

  // The lines named as the data window shows them, as zedavozi-bench does.
  OpenedWindowDataChecks checks_;
  RecordingHooks hooks_;
};

// A run window whose user acts at a given feasibility test, from inside
// the run, as a click handled by the window's event pump would.
class ScriptedGenerar : public TFormGenerar {
 public:
  void Poll() override {
    if (++polls == actAtPoll && act) act(*this);
    TFormGenerar::Poll();
  }
  void ShowRunProgress(int session) override {
    shown.push_back(session);
    TFormGenerar::ShowRunProgress(session);
  }

  int polls = 0;
  int actAtPoll = -1;
  std::function<void(ScriptedGenerar&)> act;
  std::vector<int> shown;
};

// --- From the menu --------------------------------------------------------------------

TEST_F(GenerationWindows, ASmallRealSchoolIsGeneratedFromTheMenuAndTheCopyLeavesTheFlags) {
  LoadSchool("small-school.DAT");
  UnsavedEdits = true;  // edited and not saved: the automatic copy is no save
  std::string shownBefore, shownAfter, unplacedShown, banner;
  WhenShown<TFormGenerar> user([&](TFormGenerar& window) {
    shownBefore = Offered(window);
    RunToTheEnd(window);
    shownAfter = Offered(window);
    unplacedShown = FindNamed<QLabel>(&window, "labSinColSes")->text().toStdString();
    banner = FindNamed<QLabel>(&window, "labTextoGen")->text().toStdString();
    QTest::mouseClick(Button(window, "BSalir"), Qt::LeftButton);
  });
  WhenShown<TFormIncidencias> incidents([](TFormIncidencias& window) { window.reject(); });

  RunGeneration(PonerTodas);

  EXPECT_EQ(user.Count(), 1);
  EXPECT_EQ(shownBefore, "BGenerar BSalir");
  EXPECT_EQ(shownAfter, "BSalir");
  EXPECT_NE(banner.find("F I N"), std::string::npos);
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_GT(check.PlacedSessions, check.Sessions * 3 / 4);
  EXPECT_EQ(unplacedShown, std::to_string(check.Sessions - check.PlacedSessions));
  EXPECT_EQ(incidents.Count(), 0) << "a run without incidents lists none";
  EXPECT_EQ(hooks_.solutionOpened, 1);
  EXPECT_GE(hooks_.summaries, 1);
  EXPECT_EQ(FormGenerar, nullptr);
  // The automatic copy was written, and the user is still asked to save.
  EXPECT_TRUE(platform::FileExists(AutomaticCopyPath()));
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
}

// The sessions of a line's weekly hours, read from its hours text ("3",
// "2½") as a person reads it: one session a time unit.
int SessionsOfHours(const char* hours, bool halfHours) {
  int whole = 0;
  int half = 0;
  for (const char* c = hours; *c; ++c) {
    if (*c >= '0' && *c <= '9') whole = whole * 10 + (*c - '0');
    if (static_cast<unsigned char>(*c) == 0xBD) half = 1;
  }
  return halfHours ? 2 * whole + half : whole;
}

// "Total" of the run window, zedavozi-bench and a count of the lines' hours
// give the same sessions on each shared school.
TEST_F(GenerationWindows, TheWindowAndTheBenchCountTheSameSessions) {
  for (const char* school : {"Brazil.DAT", "primaria.DAT", "small-school.DAT"}) {
    SCOPED_TRACE(school);
    LoadSchool(school);
    const TimetableModel& model = Model();
    int hours = 0;
    for (int line = 0; line < model.SubjectLineCount; ++line) {
      const SubjectLineRecord& record = model.SubjectLines[line];
      if (record.ID != NoEntry) hours += SessionsOfHours(record.NHORAS, model.Parameters.HalfHourMode != 0);
    }
    auto window = OpenWindow();
    RunToTheEnd(*window);
    const int shown = FindNamed<QLabel>(window.get(), "labTotSes")->text().toInt();
    window->close();
    const std::string generated = folder_.File("generado.DAT");
    ASSERT_EQ(WriteDataSetFile(generated), 1);

    const std::string bench = std::string(ZEDAVOZI_BENCH) + " --load '" + generated + "'";
    const ProgramRun load = RunProgram(bench, folder_.Path());
    ASSERT_EQ(load.exit, 0) << load.err;
    const std::size_t at = load.out.find("\nsessions ");
    ASSERT_NE(at, std::string::npos) << load.out;
    const int counted = std::stoi(load.out.substr(at + 10));
    EXPECT_EQ(shown, hours);
    EXPECT_EQ(counted, hours);
    EXPECT_EQ(CountRealSessions(), hours);
  }
}

// The window shows the run as it is: the conditions open whatever the mode,
// with their whole height in both; once the run is over no depth is shown,
// the total time stands still, and the finish is heard even right after a
// failed ring.
TEST_F(GenerationWindows, TheWindowShowsTheRunAsItIs) {
  std::vector<RunSound> heard;
  SetRunSoundPlayer([&](RunSound sound) { heard.push_back(sound); });
  LoadSchool("small-school.DAT");
  auto window = OpenWindow();
  auto* tree = FindNamed<QTreeWidget>(window.get(), "TreeCondiciones");
  auto* advanced = FindNamed<QCheckBox>(window.get(), "CBGenAvanzada");
  std::vector<int> heights;
  for (bool on : {true, false}) {
    advanced->setChecked(on);
    ASSERT_EQ(tree->topLevelItemCount(), ConditionCount);
    for (int i = 0; i < ConditionCount; ++i) EXPECT_TRUE(tree->topLevelItem(i)->isExpanded()) << i;
    heights.push_back(tree->height());
  }
  EXPECT_EQ(heights[0], heights[1]);

  RunToTheEnd(*window);
  ASSERT_EQ(Offered(*window), "BSalir");
  ASSERT_FALSE(heard.empty());
  // The school leaves rings unplaced: the finish follows a failure at once.
  EXPECT_EQ(heard.back(), RunSound::Finished);
  EXPECT_EQ(FindNamed<QLabel>(window.get(), "labPot")->text(), "");
  const double total = window->TotalClockSeconds();
  QTest::qWait(1100);
  EXPECT_EQ(window->TotalClockSeconds(), total);
  SetRunSoundPlayer(nullptr);
}

TEST_F(GenerationWindows, TheRunsIncidentsAreWrittenAndListed) {
  // Four groups take EF with a "*" teacher whom ANA may give one group and
  // LUIS two: one line is left without a teacher. The data window's checks
  // would refuse the shortfall before the run; the services without them
  // let it through to the run, which notes it.
  SetDataEntryServices(nullptr);
  const char* groups[] = {"1A", "1B", "1C", "1D"};
  const char* rooms[] = {"R1", "R2", "R3", "R4"};
  for (const char* group : groups) AddGroup(group, "1", "A");
  const int ana = AddEntity(EntityTable::Teachers, "ANA");
  const int luis = AddEntity(EntityTable::Teachers, "LUIS");
  for (const char* room : rooms) AddEntity(EntityTable::Rooms, room);
  const int ef = AddSubjectName("EF");
  for (int g = 0; g < 4; ++g) {
    AddLine({.subject = "EF", .group = groups[g], .teacher = "*", .room = rooms[g], .hours = "3", .sessions = "111"});
  }
  AddTeacherSubject(ef, "1", "A", {{.teacher = ana, .groups = 1}, {.teacher = luis, .groups = 2}});
  Model().KeysPending = true;

  WhenShown<TFormGenerar> user([](TFormGenerar& window) {
    RunToTheEnd(window);
    QTest::mouseClick(Button(window, "BSalir"), Qt::LeftButton);
  });
  QStringList listed;
  WhenShown<TFormIncidencias> incidents([&](TFormIncidencias& window) {
    listed = window.Texts();
    QTest::mouseClick(FindNamed<QPushButton>(&window, "BCerrar"), Qt::LeftButton);
  });
  RunGeneration(PonerTodas);

  ASSERT_EQ(RunIncidents().Incidents().size(), 1u);
  EXPECT_EQ(incidents.Count(), 1);
  QStringList noted;
  for (const IncidentList::Incident& incident : RunIncidents().Incidents()) {
    noted << platform::ToQString(incident.Text);
  }
  EXPECT_EQ(listed, noted);
  EXPECT_TRUE(listed[0].startsWith(QStringLiteral("Compruebe si el profesor de la asignatura ")));
  ExpectValid();
}

TEST_F(GenerationWindows, NoWindowOpensWithoutLinesOrWithDataErrors) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* message;  // the last message shown
    int errorFlag;
  };
  const Case cases[] = {
      {"no subject lines", [] { AddSubjectName("MAT"); }, "No hay asignaturas para colocar.", 0},
      {"a line names an unknown teacher",
       [this] {
         LoadSchool("small-school.DAT");
         SetField(Model().SubjectLines[0].PROF, "NADIE");
         Model().KeysPending = true;
       },
       "No se ha empezado a generar: los datos tienen errores.\nLa lista de errores muestra cu\xE1les son.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    ui_.Clear();
    hooks_ = RecordingHooks{};
    DataErrorFlag = 0;
    c.prepare();
    WhenShown<TFormGenerar> user([](TFormGenerar& window) { window.reject(); });
    RunGeneration(PonerTodas);
    EXPECT_EQ(user.Count(), 0);
    EXPECT_EQ(hooks_.solutionOpened, 0);
    EXPECT_EQ(DataErrorFlag, c.errorFlag);
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages().back().text, c.message);
  }
  // The errors are listed where the user reads them.
  bool listed = false;
  for (const DataErrorRow& row : checks_.Rows()) listed |= row.Text.rfind("Profesor desconocido", 0) == 0;
  EXPECT_TRUE(listed);
}

TEST_F(GenerationWindows, AFailedPreparationKeepsTheTimetableAndShowsTheDataWindow) {
  LoadSchool("small-school.DAT");
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  const TimetableSnapshot before = TimetableSnapshot::Take();
  ASSERT_GT(ValidateTimetable().PlacedSessions, 0);
  // A teacher who can no longer teach a single hour: the warning checks
  // find more class hours than hours to hold them.
  const int teacher = Model().SubjectLines[0].TeacherIndex;
  ASSERT_GE(teacher, 0);
  std::fill(std::begin(Model().Teachers[teacher].CUAD), std::end(Model().Teachers[teacher].CUAD), 'z');
  Model().DataModified = true;
  ui_.QueueAnswer(platform::MessageAnswer::Yes);  // "Solución actual han sido modificada. ¿Salvar?"
  ui_.QueueAnswer(platform::MessageAnswer::Yes);  // " ¿ HACER COMPROBACIONES ? "

  bool closedByItself = false;
  WhenShown<TFormGenerar> user([&](TFormGenerar& window) {
    QTest::mouseClick(Button(window, "BGenerar"), Qt::LeftButton);
    closedByItself = !window.isVisible();
    if (window.isVisible()) window.reject();
  });
  RunGeneration(PonerTodas);

  EXPECT_TRUE(closedByItself);
  EXPECT_EQ(hooks_.saves, 1);
  EXPECT_EQ(hooks_.dataWindowShown, 1);
  EXPECT_EQ(hooks_.solutionOpened, 0) << "the data checks left errors";
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
}

// Data with warnings only, and "Sí" to checking them: the run does not
// start, the user is told why in one message, the data window shows the
// list; zedavozi-bench --check finds the same warnings, and says so in its
// exit code.
TEST_F(GenerationWindows, ARunStoppedByWarningsSaysWhyAndTheBenchFindsTheSameWarnings) {
  LoadSchool("small-school.DAT");
  const int teacher = Model().SubjectLines[0].TeacherIndex;
  ASSERT_GE(teacher, 0);
  std::fill(std::begin(Model().Teachers[teacher].CUAD), std::end(Model().Teachers[teacher].CUAD), 'z');
  const std::string file = folder_.File("advertencias.DAT");
  ASSERT_EQ(WriteDataSetFile(file), 1);
  ui_.Clear();
  ui_.SetDefaultAnswer(platform::MessageAnswer::Yes);

  WhenShown<TFormGenerar> user([](TFormGenerar& window) {
    QTest::mouseClick(Button(window, "BGenerar"), Qt::LeftButton);
    if (window.isVisible()) window.reject();
  });
  RunGeneration(PonerTodas);

  std::vector<std::string> shown;
  for (const auto& message : ui_.Messages()) shown.push_back(message.text);
  EXPECT_EQ(shown, (std::vector<std::string>{" \xBF HACER COMPROBACIONES ? ",
                                             "No se ha empezado a generar: las comprobaciones han encontrado "
                                             "advertencias.\nLa lista de errores muestra cu\xE1les son."}));
  EXPECT_EQ(hooks_.dataWindowShown, 1);
  std::string warnings;
  int count = 0;
  bool inWarnings = false;
  for (const DataErrorRow& row : checks_.Rows()) {
    inWarnings = inWarnings || row.Text == "ADVERTENCIAS";
    if (!inWarnings || row.Linea < 0) continue;
    warnings += row.TableWord + "\t" + std::to_string(row.Linea + 1) + "\t" + std::to_string(row.Item) + "\t" +
                platform::Cp1252ToUtf8(row.Text) + "\n";
    ++count;
  }
  ASSERT_GT(count, 0);

  const ProgramRun check = RunProgram(std::string(ZEDAVOZI_BENCH) + " --check '" + file + "'", folder_.Path());
  EXPECT_EQ(check.exit, 4) << check.err;
  EXPECT_EQ(check.out, warnings + "errors 0\nwarnings " + std::to_string(count) + "\n");
}

// --- Stopping, resuming, closing ------------------------------------------------------

TEST_F(GenerationWindows, AStopWaitsForGenerarWhichResumesBelowTheStoppedRing) {
  LoadSchool("small-school.DAT");
  auto window = OpenWindow<ScriptedGenerar>();
  bool secondPressRefused = false;
  window->actAtPoll = 30;
  window->act = [&](ScriptedGenerar& w) {
    // "&Generar" again while the run is on the stack changes nothing.
    const int walk = CurrentRun().RunWalkIndex;
    w.BGenerarClick();
    secondPressRefused = w.Running() && CurrentRun().RunWalkIndex == walk;
    QTest::mouseClick(Button(w, "BParar"), Qt::LeftButton);
  };
  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);
  EXPECT_TRUE(secondPressRefused);

  const int stopped = CurrentRun().LastTriedRing;
  ASSERT_GE(stopped, 0);
  EXPECT_EQ(Model().Sessions[stopped].PlacedCell, NotPlaced);
  EXPECT_EQ(Offered(*window), "BGenerar BSalir");
  EXPECT_EQ(CurrentRun().UserStopped, 1);
  // The timer does not resume a run the user stopped.
  window->Timer1Timer();
  EXPECT_EQ(Offered(*window), "BGenerar BSalir");

  const std::size_t before = window->shown.size();
  RunToTheEnd(*window);
  ASSERT_GT(window->shown.size(), before);
  EXPECT_LT(window->shown[before], stopped);
  EXPECT_EQ(Offered(*window), "BSalir");
  ExpectValid();
}

TEST_F(GenerationWindows, AFailedRingResumesByItselfOnceTheStopTimeHasPassed) {
  LoadSchool("small-school.DAT");
  auto window = OpenWindow();
  FindNamed<QSpinBox>(window.get(), "EdTiempoParada")->setValue(0);
  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);
  ASSERT_EQ(Offered(*window), "BGenerar BSalir") << "the school has a ring without a place";
  ASSERT_EQ(CurrentRun().UserStopped, 0);
  const int failed = CurrentRun().LastTriedRing;

  QTest::qWait(5);
  window->Timer1Timer();
  EXPECT_NE(CurrentRun().LastTriedRing, failed) << "the run went on below the failed ring";
}

// "Tiempo total" holds the moment of the stop while a ring that cannot be
// placed holds the run, and counts on once the run goes on.
TEST_F(GenerationWindows, TheTotalClockHoldsAtAStopUntilTheRunGoesOn) {
  LoadSchool("small-school.DAT");
  auto window = OpenWindow();
  FindNamed<QSpinBox>(window.get(), "EdTiempoParada")->setValue(60);
  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);
  ASSERT_EQ(Offered(*window), "BGenerar BSalir") << "the school has a ring without a place";
  ASSERT_EQ(CurrentRun().UserStopped, 0);
  EXPECT_TRUE(FindNamed<QLabel>(window.get(), "labTextoGen")->text().contains("NO PUEDO COLOCAR"));
  const double held = window->TotalClockSeconds();
  EXPECT_DOUBLE_EQ(held, CurrentRun().StopMoment - 1.0);

  QTest::qWait(1100);
  window->Timer1Timer();
  EXPECT_EQ(window->TotalClockSeconds(), held);

  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);
  EXPECT_GT(window->TotalClockSeconds(), held + 1.0);
}

// "&Parar" is no failure: the banner says the user stopped the run, no
// failure sound, no resume by itself; the ring's clock stands still and
// "Tiempo total" goes on until the window closes. "Sin colocar" counts the
// ring left without its place.
TEST_F(GenerationWindows, AStopByTheUserSaysSoAndOnlyTheSessionClockStandsStill) {
  std::vector<RunSound> heard;
  SetRunSoundPlayer([&](RunSound sound) { heard.push_back(sound); });
  LoadSchool("small-school.DAT");
  auto window = OpenWindow<ScriptedGenerar>();
  std::size_t heardAtStop = 0;
  window->actAtPoll = 30;
  window->act = [&](ScriptedGenerar& w) {
    heardAtStop = heard.size();
    QTest::mouseClick(Button(w, "BParar"), Qt::LeftButton);
  };
  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);
  SetRunSoundPlayer(nullptr);
  ASSERT_EQ(CurrentRun().UserStopped, 1);
  ASSERT_EQ(Offered(*window), "BGenerar BSalir");
  const QString banner = FindNamed<QLabel>(window.get(), "labTextoGen")->text();
  EXPECT_TRUE(banner.contains("PARADO POR EL USUARIO")) << banner.toStdString();
  EXPECT_FALSE(banner.contains("NO PUEDO")) << banner.toStdString();
  EXPECT_EQ(heard.size(), heardAtStop) << "no failure sound";
  EXPECT_EQ(CurrentRun().StopMoment, 0);
  EXPECT_EQ(FindNamed<QLabel>(window.get(), "labSinColSes")->text().toInt(), CountUnplacedSessions());

  const double total = window->TotalClockSeconds();
  const double ring = window->SessionClockSeconds();
  QTest::qWait(1100);
  window->Timer1Timer();
  EXPECT_EQ(Offered(*window), "BGenerar BSalir") << "the run waits for the user";
  EXPECT_EQ(window->SessionClockSeconds(), ring);
  EXPECT_GT(window->TotalClockSeconds(), total + 1.0);
}

// After a ring that cannot be placed, "Sin colocar" is what the saved file
// holds unplaced, the failed ring among them.
TEST_F(GenerationWindows, SinColocarAtAFailureIsTheSavedFilesCount) {
  LoadSchool("small-school.DAT");
  auto window = OpenWindow();
  FindNamed<QSpinBox>(window.get(), "EdTiempoParada")->setValue(60);
  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);
  ASSERT_EQ(Offered(*window), "BGenerar BSalir") << "the school has a ring without a place";
  ASSERT_TRUE(FindNamed<QLabel>(window.get(), "labTextoGen")->text().contains("NO PUEDO COLOCAR"));
  const int shown = FindNamed<QLabel>(window.get(), "labSinColSes")->text().toInt();
  QTest::mouseClick(Button(*window, "BSalir"), Qt::LeftButton);
  const std::string saved = folder_.File("parado.DAT");
  ASSERT_EQ(WriteDataSetFile(saved), 1);
  ASSERT_EQ(ReadDataSetFile(saved), 1);
  EXPECT_EQ(shown, CountUnplacedSessions());
  EXPECT_GT(shown, 0);
}

TEST_F(GenerationWindows, ClosingDuringARunStopsItAndClosesTheWindow) {
  LoadSchool("small-school.DAT");
  auto window = OpenWindow<ScriptedGenerar>();
  window->actAtPoll = 30;
  window->act = [](ScriptedGenerar& w) { w.close(); };
  QTest::mouseClick(Button(*window, "BGenerar"), Qt::LeftButton);

  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->Running());
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(FindNamed<QLabel>(window.get(), "labTextoGen")->text().indexOf(QStringLiteral("F I N")), -1);
  EXPECT_NE(&CurrentRunHost(), static_cast<RunHost*>(window.get())) << "the closed window is no longer the host";
  EXPECT_FALSE(DataMod->TablaConfGen.Active());
  EXPECT_GE(hooks_.summaries, 1);
  ExpectValid();
}

// --- The controls the run reads -------------------------------------------------------

TEST_F(GenerationWindows, TheRunReadsItsControlsAsTheUserLeftThem) {
  LoadSchool("small-school.DAT");
  auto window = OpenWindow();
  auto* minutes = FindNamed<QSpinBox>(window.get(), "EdTiempoMaxSesion");
  auto* stop = FindNamed<QSpinBox>(window.get(), "EdTiempoParada");
  auto* advanced = FindNamed<QCheckBox>(window.get(), "CBGenAvanzada");
  auto* power = FindNamed<QSlider>(window.get(), "TrackBarPotencia");
  ASSERT_FALSE(advanced->isChecked());
  EXPECT_TRUE(FindNamed<QPushButton>(window.get(), "BConfGenAv")->isHidden());

  minutes->setValue(75);
  stop->setValue(-3);
  power->setValue(4);
  window->CheckOption(Condition::Weighting, 2);
  window->CheckOption(Condition::ShowChanges, 1);
  window->CheckOption(Condition::MidHourSessions, 1);
  window->ReadGenerationParameters();
  const GenerationParameters& p = CurrentRun().Parameters;
  EXPECT_EQ(minutes->value(), 59);
  EXPECT_EQ(p.MinutesPerSession, 59);
  EXPECT_EQ(stop->value(), 0);
  EXPECT_EQ(p.Power, 4);
  EXPECT_EQ(p.WeightingStart, 1);
  EXPECT_EQ(p.WeightingFloor, 1);
  EXPECT_EQ(window->CheckedOption(Condition::Weighting), 2);
  // "Mostrar Cambios" asks for advanced generation.
  EXPECT_TRUE(advanced->isChecked());
  EXPECT_EQ(p.AdvancedGeneration, 1);
  EXPECT_FALSE(FindNamed<QPushButton>(window.get(), "BConfGenAv")->isHidden());
  // Outside half-hour mode no session starts at a half hour.
  EXPECT_EQ(window->CheckedOption(Condition::MidHourSessions), 0);
  EXPECT_EQ(Model().Parameters.AllowMidHourSessions, 0);

  // Advanced generation off: no proposals shown, the other conditions kept.
  advanced->click();
  EXPECT_EQ(window->CheckedOption(Condition::ShowChanges), 0);
  EXPECT_EQ(window->CheckedOption(Condition::Weighting), 2);
  window->ReadGenerationParameters();
  EXPECT_FALSE(advanced->isChecked());
  EXPECT_EQ(CurrentRun().Parameters.ShowChanges, 0);
}

TEST_F(GenerationWindows, TheProgressPictureFitsItsArea) {
  // 5 days of 6 hours: 30 columns of 3 pixels, centred in 210; 80 groups
  // are 240 pixels, cut to 141.
  for (int g = 0; g < 80; ++g) AddGroup("G" + std::to_string(g));
  AddSubjectName("MAT");
  AddLine({.subject = "MAT", .group = "G0", .hours = "1", .sessions = "1"});
  auto window = OpenWindow();
  const ProgressGrid* grid = window->Cuadritos();
  EXPECT_EQ(grid->geometry(), QRect(60, 0, 90, 141));
  EXPECT_EQ(grid->Rows(), 80);

  Model().Parameters.HalfHourMode = 1;
  auto halfHours = OpenWindow();
  EXPECT_EQ(halfHours->Cuadritos()->Columns(), 60);
  EXPECT_EQ(halfHours->Cuadritos()->geometry().width(), 180);
  Model().Parameters.HalfHourMode = 0;
}

// --- Weight profiles ------------------------------------------------------------------

TEST_F(GenerationWindows, AMissingProfileTableIsMadeWithItsSeedRowsAndProfilesAreEdited) {
  LoadSchool("small-school.DAT");
  ASSERT_FALSE(platform::FileExists(WeightProfileTablePath()));
  auto window = OpenWindow();
  dbase::Table& profiles = window->Profiles();
  ASSERT_TRUE(platform::FileExists(WeightProfileTablePath()));
  const std::vector<std::string> seeds = {
      "Configuraci\xF3n inicial (50,20,10,50,5)",
      "M\xEDnimo de huecos (100,0,0,0,0)",
      "M\xEDnimo de huecos y prohibiciones (100,100,0,0,0)",
      "M\xEDnimo de huecos intentando respetar las prohibiciones y teniendo en cuenta las preferencias con "
      "alternancia y ponderaci\xF3n (100,80,50,100,50)",
  };
  EXPECT_EQ(ProfileDescriptions(profiles), seeds);
  EXPECT_EQ(ProfileWeights(profiles), (GenerationWeights{50, 20, 10, 5, 50})) << "the first row changes nothing";
  auto* description = FindNamed<QPlainTextEdit>(window.get(), "wwDBEditConfGen");
  EXPECT_EQ(description->toPlainText(), platform::ToQString(seeds[0]));

  // The navigator chooses the profile the run weighs with.
  FindNamed<QCheckBox>(window.get(), "CBGenAvanzada")->setChecked(true);
  QTest::mouseClick(FindNamed<QToolButton>(window.get(), "NavNext"), Qt::LeftButton);
  EXPECT_EQ(description->toPlainText(), platform::ToQString(seeds[1]));
  window->ReadGenerationParameters();
  EXPECT_EQ(CurrentRun().Weights, (GenerationWeights{100, 0, 0, 0, 0}));

  // The editor starts on that profile; OK keeps what was typed.
  {
    WhenShown<TFormConfGenAv2> editor([](TFormConfGenAv2& dialog) {
      FindNamed<QSpinBox>(&dialog, "EdPrefer")->setValue(30);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
    });
    QTest::mouseClick(FindNamed<QPushButton>(window.get(), "BConfGenAv"), Qt::LeftButton);
    EXPECT_EQ(editor.Count(), 1);
    EXPECT_EQ(CurrentRun().Weights, (GenerationWeights{100, 0, 30, 0, 0}));
  }

  // Closing the editor without OK leaves nothing half-edited behind.
  WhenShown<TFormConfGenAv2> cancelled([](TFormConfGenAv2& dialog) {
    FindNamed<QSpinBox>(&dialog, "EdHuecos")->setValue(7);
    dialog.reject();
  });
  QTest::mouseClick(FindNamed<QPushButton>(window.get(), "BConfGenAv"), Qt::LeftButton);
  EXPECT_EQ(cancelled.Count(), 1);
  EXPECT_EQ(profiles.State(), dbase::TableState::Browse);
  EXPECT_EQ(ProfileWeights(profiles), (GenerationWeights{100, 0, 30, 0, 0}));

  // The next window opens on the profile last used.
  window->reject();
  window.reset();
  auto next = OpenWindow();
  EXPECT_EQ(FindNamed<QPlainTextEdit>(next.get(), "wwDBEditConfGen")->toPlainText(), platform::ToQString(seeds[1]));
}

}  // namespace
