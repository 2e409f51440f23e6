// The generation wizard: its pages as the timetable makes them, and each
// power answer turning into the run window's settings and weight profile.
#include "generation/generation_wizard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <string>

#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/generation_run.h"
#include "generation/generation_form.h"
#include "generation/run_generation.h"
#include "platform/qt/qt_text.h"
#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "storage/language_files.h"
#include "storage/start_folder_fixture.h"
#include "storage/weight_profiles.h"
#include "support/model_fixture.h"
#include "support/ui/ui_harness.h"

namespace {

class GenerationWizard : public StartFolderTest {
 protected:
  // Each test starts from the same shared state: no model or run, no data error, no current or
  // edited session, No as the answer to any question, and a fixed seed of 5 so runs repeat. The
  // small school must load, which the reader reports as 1.
  void SetUp() override {
    ResetCurrentModel();
    CurrentRun() = RunWorkingState{};
    DataErrorFlag = 0;
    EditedSession = CurrentSession = -1;
    ui_.SetDefaultAnswer(platform::MessageAnswer::No);
    SetDataEntryServices(&checks_);
    InjectRandomSeed(5);
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
  }
  // Puts back the globals SetUp changed, so a later test sees neither this test's language file,
  // its data-check services nor its seed.
  void TearDown() override {
    SetLanguageFile("");
    SetDataEntryServices(nullptr);
    InjectRandomSeed(std::nullopt);
    CurrentRun() = RunWorkingState{};
  }

  // Finds the push button by object name under `form` and left-clicks it, as a user would.
  static void Click(QWidget& form, const char* name) {
    QTest::mouseClick(FindNamed<QPushButton>(&form, name), Qt::LeftButton);
  }

  // The data-check services handed to the data entry layer in SetUp; they outlive that pointer,
  // which TearDown clears.
  HeadlessDataChecks checks_;
};

// What the run window showed when the wizard opened it.
struct RunWindowState {
  int power = 0;
  int minutes = -1;
  int stopSeconds = -1;
  bool advanced = false;
  int showChanges = -1;
  int weighting = -1;
  int teacherMinimum = -1;
  GenerationWeights weights;
  std::string profile;
};

TEST_F(GenerationWizard, EachPowerAnswerGivesItsSettingsAndProfile) {
  const char* const media2 =
      "M\xEDnimo de huecos intentando respetar las prohibiciones y teniendo en cuenta las preferencias con "
      "alternancia y ponderaci\xF3n (100,80,50,100,50)";
  // The weights are in the struct's order, but the profile text lists the last two swapped:
  // RBMedia2's {..., 50, 100} reads "(..., 100, 50)".
  struct Case {
    const char* button;
    bool showChanges;
    int power, minutes;
    bool advanced;
    GenerationWeights weights;  // HUECOS, PROHIB, PREFER, PONDER, ALTER
    const char* profile;
  };
  const Case cases[] = {
      {"RBPrueba", false, 2, 1, false, {100, 0, 0, 0, 0}, "M\xEDnimo de huecos (100,0,0,0,0)"},
      {"RBMedia1", false, 3, 1, true, {100, 100, 0, 0, 0}, "M\xEDnimo de huecos y prohibiciones (100,100,0,0,0)"},
      {"RBMedia2", true, 4, 0, true, {100, 80, 50, 50, 100}, media2},
      {"RBAlta", false, 6, 0, true, {100, 100, 25, 25, 100},
       "M\xEDnimo de huecos respetando las prohibiciones y teniendo en cuenta las preferencias con "
       "alternancia y ponderaci\xF3n (100,100,25,100,25)"},
      {"RBMedia2", false, 4, 0, true, {100, 80, 50, 50, 100}, media2},  // found again, not appended
  };
  // Holds the profile table's row count from the latest run window; it is checked once after the
  // loop, when every case has added or found its row.
  int profileRows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The conditions a user left: the wizard keeps them, but a trial.
    CurrentRun().Parameters.WeightingStart = 1;
    // Filled by the run window's handler; it stays at its defaults if that window never opens.
    RunWindowState shown;
    int wizardPage = 0;
    bool trialOffered = false;
    // Runs when the wizard is shown: records its page and whether the trial is enabled, picks this
    // case's power and change display, then moves on, which opens the run window.
    WhenShown<TFormAsistenteGenerar> user([&](TFormAsistenteGenerar& wizard) {
      // Nothing placed yet: straight to the power page, every session to place.
      wizardPage = wizard.Page();
      EXPECT_TRUE(FindNamed<QRadioButton>(&wizard, "RBPonerTodas")->isChecked());
      trialOffered = FindNamed<QRadioButton>(&wizard, "RBPrueba")->isEnabled();
      FindNamed<QRadioButton>(&wizard, c.button)->click();
      FindNamed<QCheckBox>(&wizard, "CBMostrarCambios")->setChecked(c.showChanges);
      Click(wizard, "BSiguiente");
    });
    // Reads every setting the run window shows before anything can change them, then leaves with
    // BSalir so the wizard's run can end.
    WhenShown<TFormGenerar> run([&](TFormGenerar& window) {
      shown.power = FindNamed<QSlider>(&window, "TrackBarPotencia")->value();
      shown.minutes = FindNamed<QSpinBox>(&window, "EdTiempoMaxSesion")->value();
      shown.stopSeconds = FindNamed<QSpinBox>(&window, "EdTiempoParada")->value();
      shown.advanced = FindNamed<QCheckBox>(&window, "CBGenAvanzada")->isChecked();
      shown.showChanges = window.CheckedOption(Condition::ShowChanges);
      shown.weighting = window.CheckedOption(Condition::Weighting);
      shown.teacherMinimum = window.CheckedOption(Condition::TeacherMinimum);
      shown.weights = ProfileWeights(window.Profiles());
      shown.profile = window.Profiles().GetText("DESCRIP");
      profileRows = window.Profiles().RowCount();
      EXPECT_TRUE(FormAsistenteGenerar && FormAsistenteGenerar->isHidden()) << "the wizard waits behind the run";
      Click(window, "BSalir");
    });
    // Both handlers fire inside this call; the checks below read what they stored.
    TFormAsistenteGenerar::Run(nullptr, 1);

    // Once the run is over the global wizard pointer is cleared.
    EXPECT_EQ(FormAsistenteGenerar, nullptr);
    EXPECT_EQ(wizardPage, 2);
    EXPECT_TRUE(trialOffered);
    // Exactly one run window per power answer.
    ASSERT_EQ(run.Count(), 1);
    EXPECT_EQ(shown.power, c.power);
    EXPECT_EQ(shown.minutes, c.minutes);
    // The stop time is 0 in every case.
    EXPECT_EQ(shown.stopSeconds, 0);
    EXPECT_EQ(shown.advanced, c.advanced);
    EXPECT_EQ(shown.showChanges, c.showChanges ? 1 : 0);
    EXPECT_EQ(shown.weighting, c.advanced ? 1 : 0) << "the trial turns the conditions off";
    // The teacher minimum stays on for every power, the trial included.
    EXPECT_EQ(shown.teacherMinimum, 1);
    EXPECT_EQ(shown.weights, c.weights);
    EXPECT_EQ(shown.profile, c.profile);
  }
  // The four rows the table is made with (the first and three of the
  // wizard's), and the strong profile once.
  EXPECT_EQ(profileRows, 5);
}

TEST_F(GenerationWizard, ThePlacePageCountsFromTheCaptionsAsTheyWere) {
  // A full placement first, so the unplaced count below comes from a finished run.
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  int unplaced = 0;
  for (int i = 0; i <= Model().LastSessionIndex; ++i) {
    const SessionRecord& s = Model().Sessions[i];
    // Only sessions with a subject line in range count; CurrentSession ends as the last unplaced
    // one found.
    if (s.Line >= 0 && s.Line < SubjectLineCapacity && s.PlacedCell < 0) {
      ++unplaced;
      CurrentSession = i;
    }
  }
  // With nothing unplaced the caption would carry no count worth checking.
  ASSERT_GT(unplaced, 0);
  // The counts go after the captions of the language in use.
  ASSERT_TRUE(platform::WriteFileAtomically(LanguageFilePath(),
                                            "[AsistenteGenerar]\r\nRBPonerNoColocadas=Colocar las que faltan\r\n"));
  OpenLanguageFile();
  // With, say, 3 unplaced sessions this reads "Colocar las que faltan (3)".
  const QString counted = QStringLiteral("Colocar las que faltan (%1)").arg(unplaced);

  auto wizard = CreateForm<TFormAsistenteGenerar>();
  wizard->Tag = 2;  // opened to place the current session
  wizard->show();
  // Opened this way the wizard starts on the place page, not the power page.
  EXPECT_EQ(wizard->Page(), 1);
  EXPECT_TRUE(FindNamed<QRadioButton>(wizard.get(), "RBPonerActual")->isChecked());
  EXPECT_TRUE(FindNamed<QRadioButton>(wizard.get(), "RBPonerActual")->isEnabled());
  // EditedSession is -1 from SetUp, so placing the edited session is not offered; moving marked
  // ones is not offered either.
  EXPECT_FALSE(FindNamed<QRadioButton>(wizard.get(), "RBPonerEditada")->isEnabled());
  EXPECT_FALSE(FindNamed<QRadioButton>(wizard.get(), "RBMoverMarcadas")->isEnabled());
  EXPECT_EQ(FindNamed<QRadioButton>(wizard.get(), "RBPonerNoColocadas")->text(), counted);

  // Away and back: the counts are not added twice. The trial is only for a
  // whole new timetable.
  Click(*wizard, "BSiguiente");
  EXPECT_EQ(wizard->Page(), 2);
  EXPECT_FALSE(FindNamed<QRadioButton>(wizard.get(), "RBPrueba")->isEnabled());
  Click(*wizard, "BAnterior");
  EXPECT_EQ(FindNamed<QRadioButton>(wizard.get(), "RBPonerNoColocadas")->text(), counted);
  FindNamed<QRadioButton>(wizard.get(), "RBPonerTodas")->click();
  Click(*wizard, "BSiguiente");
  // Choosing to place every session makes the trial available again.
  EXPECT_TRUE(FindNamed<QRadioButton>(wizard.get(), "RBPrueba")->isEnabled());

  // The current session becomes the edited one for the run.
  Click(*wizard, "BAnterior");
  FindNamed<QRadioButton>(wizard.get(), "RBPonerActual")->click();
  // The current-session choice is taken as the edited-session mode.
  EXPECT_EQ(wizard->TakeModeWord(), PonerEditada);
  EXPECT_EQ(EditedSession, CurrentSession);
  // Closing only hides the form; the test still holds it through the pointer CreateForm gave.
  Click(*wizard, "BCerrar");
  EXPECT_FALSE(wizard->isVisible());
}

}  // namespace
