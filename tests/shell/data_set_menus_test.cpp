// The data-set commands run from the main window's menus, with file choices
// and message boxes answered by the test: a real school opened, changed,
// saved under another name and opened again from the recent files; files
// that are refused; a new data set through the general-parameters dialog;
// two timetables merged through the wizard; the exit prompt whose save
// fails; a saved state from the change window; and a generation from the
// menu that asks for a solution window.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QLineEdit>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "generation/change_window.h"
#include "generation/generation_form.h"
#include "generation/incidents_dialog.h"
#include "shell/data_set_dialogs.h"
#include "shell/general_parameters_dialog.h"
#include "shell/merge_wizard.h"
#include "storage/automatic_copy.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "scripted_file_choices.h"
#include "support/ui/ui_harness.h"
#include "workspace_doubles.h"

namespace {

using platform::MessageAnswer;

std::string SchoolFile(const char* name) { return std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + name; }

// The model as its file would hold it.
std::string ModelImage() { return EncodeDataSet(Model()); }

class DataSetMenusTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    files_ = std::make_unique<ScriptedFileChoices>(window_->ScreenDataSetDialogs());
    window_->SetDataSetDialogs(files_.get());
  }
  void TearDown() override {
    UnsavedEdits = false;
    Model().DataModified = false;
    DataFilePath.clear();
    SplitDataFilePath();
    ShellFixture::TearDown();
  }

  void Trigger(const char* command) {
    QAction* action = window_->Command(command);
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
  }

  // A school opened from the menu without a data set.
  void OpenSchool(const std::string& path) {
    files_->Files = {path};
    Trigger("MAbrirDatos0");
    ASSERT_EQ(DataFilePath, path);
    ui_.Clear();
    log_.clear();
  }

  std::unique_ptr<ScriptedFileChoices> files_;
};

TEST_F(DataSetMenusTest, ARealSchoolOpenedChangedSavedAsAndReopenedIsTheSame) {
  const std::string school = SchoolFile("primaria.DAT");
  OpenSchool(school);
  EXPECT_EQ(window_->MainMenu(), window_->MenuDatos());
  EXPECT_EQ(dataWorkspacesMade_, 1);
  EXPECT_EQ(solutionWindowsMade_, 1);
  EXPECT_EQ(window_->windowTitle().toStdString(), "Zedavozi  " + school.substr(0, school.size() - 4));
  ASSERT_GT(Model().TeacherCount, 0);

  // A teacher renamed in the data window, then "Salvar horario &como..."
  // with a name typed with another extension.
  SetField(Model().Teachers[0].NOMBRE, "Profesora cambiada");
  UnsavedEdits = true;
  const std::string changed = ModelImage();
  files_->Files = {folder_.File("copia.txt")};
  Trigger("MSalvarDatosComo");
  const std::string copy = folder_.File("copia.DAT");
  EXPECT_EQ(DataFilePath, copy);
  EXPECT_TRUE(platform::FileExists(copy));
  EXPECT_FALSE(UnsavedEdits);
  EXPECT_FALSE(Model().DataModified);
  EXPECT_EQ(window_->windowTitle().toStdString(), "Zedavozi  " + folder_.File("copia"));
  EXPECT_EQ(window_->DataHistoryItems()[0]->data().toString().toStdString(), copy);
  EXPECT_TRUE(ui_.Messages().empty());

  // Changed again and not saved: the recent file asks first, and "No"
  // reads the saved file in its place.
  SetField(Model().Teachers[0].NOMBRE, "Otro nombre");
  UnsavedEdits = true;
  ui_.QueueAnswer(MessageAnswer::No);
  Trigger("MHist1");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Archivo actual (copia) ha sido modificado. \xBFSalvar?");
  EXPECT_EQ(DataFilePath, copy);
  EXPECT_STREQ(Model().Teachers[0].NOMBRE, "Profesora cambiada");
  EXPECT_TRUE(ModelImage() == changed);
  EXPECT_EQ(dataWorkspacesMade_, 2);
  EXPECT_FALSE(UnsavedEdits);
}

TEST_F(DataSetMenusTest, AnOpenedSchoolCanBeGeneratedAtOnceWithoutTheFocusComingIn) {
  // Nothing gives the main window the focus (as on a screen without a
  // window manager): showing the data workspace is what enters it.
  const std::string school = SchoolFile("small-school.DAT");
  files_->Files = {school};
  Trigger("MAbrirDatos0");
  ASSERT_EQ(DataFilePath, school);
  EXPECT_NE(Logged().find("MarcoDatos.FormActivate"), std::string::npos) << Logged();
  EXPECT_FALSE(window_->PanelSBDatos()->isHidden());
  EXPECT_TRUE(window_->PanelSBSoluc()->isHidden());
  EXPECT_TRUE(Model().SolutionPresent);
  log_.clear();
  Trigger("MPonerTodas");
  EXPECT_EQ(Logged(), "run PonerTodas");
}

TEST_F(DataSetMenusTest, TheSolutionPanelOfAnOpenedSchoolIsSeenOnAFreshMachine) {
  window_->resize(1000, 647);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  ASSERT_EQ(window_->PanelSBAbrir()->height(), 36);
  // The school has no settings file of its own: the machine's sizes stand.
  struct Case {
    const char* what;
    int stored;
    int height;
  } cases[] = {
      {"never sized: collapsed as the program starts", 5, 305},  // (647 - 36) x 0.5, as a new data set
      {"unset", 0, 323},                                         // 647 / 2, as the settings reader fits it
      {"sized by the user", 200, 200},
  };
  // The side panel hosts nothing: a stored width does not narrow the data
  // window.
  const int sidePanel = window_->PanelInfo()->width();
  Settings().InfoPanelWidth = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().SolutionPanelHeight = Settings().SavedSolutionPanelHeight = c.stored;
    files_->Files = {SchoolFile("small-school.DAT")};
    Trigger("MAbrirDatos0");
    EXPECT_EQ(window_->PanelSol()->height(), c.height);
    EXPECT_EQ(Settings().SolutionPanelHeight, c.height);
    EXPECT_EQ(Settings().SavedSolutionPanelHeight, c.height);
    EXPECT_EQ(window_->PanelInfo()->width(), sidePanel);
  }
}

// A school copied from a Windows share keeps its name's Windows-1252 byte,
// which is not UTF-8 here: the open dialog lists it, opens it by its own
// bytes, and "Historia" opens it again.
TEST_F(DataSetMenusTest, ADataSetWhoseNameIsNotUtf8OpensFromTheDialogAndTheRecentFiles) {
  const std::string school = folder_.File("curso\xF1/escuela\xE9.DAT");
  std::filesystem::create_directory(folder_.File("curso\xF1"));
  std::filesystem::copy_file(SchoolFile("small-school.DAT"), school);
  window_->SetDataSetDialogs(&window_->ScreenDataSetDialogs());
  QStringList listed;
  WhenShown<FileDialog> user([&](FileDialog& dialog) {
    QTest::keyClicks(dialog.NameEdit(), QString::fromStdString(folder_.Path()) + "/curso<0xF1>");
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    listed = dialog.ListedNames();
    const QModelIndex row = dialog.FileList()->model()->index(0, 0);
    QTest::mouseClick(dialog.FileList()->viewport(), Qt::LeftButton, {}, dialog.FileList()->visualRect(row).center());
    QTest::mouseClick(dialog.AcceptButton(), Qt::LeftButton);
  });
  Trigger("MAbrirDatos0");
  EXPECT_EQ(listed, QStringList{"escuela<0xE9>.DAT"});
  ASSERT_EQ(DataFilePath, school);
  EXPECT_EQ(window_->windowTitle(), "Zedavozi  " + QString::fromStdString(folder_.Path()) + "/curso<0xF1>/escuela<0xE9>");
  EXPECT_EQ(window_->DataHistoryItems()[0]->text(), QString::fromStdString(folder_.Path()) + "/curso<0xF1>/escuela<0xE9>.DAT");

  window_->SetDataSetDialogs(files_.get());
  OpenSchool(SchoolFile("small-school.DAT"));
  Trigger("MHist2");
  EXPECT_EQ(DataFilePath, school);
  EXPECT_TRUE(ui_.Messages().empty());
}

// Two data sets whose names read alike, "escuelá" composed and with its
// accent apart: the title and "Historia" show them apart, and "Historia"
// opens each.
TEST_F(DataSetMenusTest, TwoDataSetsWhoseNamesReadAlikeAreShownApart) {
  const std::string composed = folder_.File("escuel\xC3\xA1.DAT");
  const std::string apart = folder_.File("escuela\xCC\x81.DAT");
  for (const std::string& path : {composed, apart}) std::filesystem::copy_file(SchoolFile("small-school.DAT"), path);
  const QString folder = QString::fromStdString(folder_.Path());
  OpenSchool(apart);
  EXPECT_EQ(window_->windowTitle(), "Zedavozi  " + folder + "/escuela<U+0301>");
  OpenSchool(composed);
  EXPECT_EQ(window_->windowTitle(), "Zedavozi  " + folder + QString::fromUtf8("/escuel\xC3\xA1"));
  EXPECT_EQ(window_->DataHistoryItems()[0]->text(), folder + QString::fromUtf8("/escuel\xC3\xA1.DAT"));
  EXPECT_EQ(window_->DataHistoryItems()[1]->text(), folder + "/escuela<U+0301>.DAT");
  Trigger("MHist2");
  EXPECT_EQ(DataFilePath, apart);
  EXPECT_EQ(window_->windowTitle(), "Zedavozi  " + folder + "/escuela<U+0301>");
  EXPECT_TRUE(ui_.Messages().empty());
}

// "Salvar horario como" writes a name typed with any extension and in any
// case over the ".DAT" already there in another case: the dialog asks about
// that file, and "No" writes nothing.
TEST_F(DataSetMenusTest, SavingAsAsksBeforeReplacingTheFileTheNameComesTo) {
  OpenSchool(SchoolFile("small-school.DAT"));
  folder_.Write("OTRA.DAT", "otro centro");
  window_->SetDataSetDialogs(&window_->ScreenDataSetDialogs());
  for (const char* typed : {"otra.txt", "Otra"}) {
    SCOPED_TRACE(typed);
    QString asked;
    WhenShown<QMessageBox> answer([&](QMessageBox& box) {
      asked = box.text();
      box.button(QMessageBox::No)->click();
    });
    WhenShown<FileDialog> user([&](FileDialog& dialog) {
      dialog.NameEdit()->clear();
      QTest::keyClicks(dialog.NameEdit(), QString::fromStdString(folder_.Path()) + "/" + typed);
      QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
      EXPECT_TRUE(dialog.isVisible());
      dialog.reject();
    });
    Trigger("MSalvarDatosComo");
    EXPECT_EQ(asked, QString("OTRA.DAT ya existe.\n\u00bfDesea reemplazarlo?"));
    EXPECT_EQ(folder_.Read("OTRA.DAT"), "otro centro");
    EXPECT_EQ(DataFilePath, SchoolFile("small-school.DAT"));
  }
}

TEST_F(DataSetMenusTest, ARefusedFileLeavesTheOpenDataSet) {
  const std::string school = SchoolFile("small-school.DAT");
  OpenSchool(school);
  UnsavedEdits = true;
  const std::string before = ModelImage();
  const QString caption = window_->windowTitle();
  DataWorkspaceWindow* data = window_->MarcoDatos();

  struct Case {
    const char* what;
    const char* command;
    std::string file;
  } cases[] = {
      {"not a data set", "MAbrirDatos", folder_.Write("roto.dat", "no es un horario")},
      {"another extension", "MAbrirDatos", folder_.Write("escuela.BAK", "")},
      {"a recent file since deleted", "MHist2", folder_.File("borrado.DAT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.Clear();
    // "No" to saving the open data set first.
    ui_.QueueAnswer(MessageAnswer::No);
    if (std::string_view(c.command) == "MHist2") {
      Settings().RecentFiles[4] = c.file;
      window_->UpdateRecentFiles();  // the open school is recorded again, above the deleted file
      ASSERT_EQ(window_->DataHistoryItems()[1]->data().toString().toStdString(), c.file);
    } else {
      files_->Files = {c.file};
    }
    Trigger(c.command);
    ASSERT_EQ(ui_.Messages().size(), 2u);
    EXPECT_EQ(ui_.Messages()[1].icon, platform::MessageIcon::Stop);
    EXPECT_EQ(DataFilePath, school);
    EXPECT_EQ(window_->windowTitle(), caption);
    EXPECT_EQ(window_->MarcoDatos(), data);
    EXPECT_NE(window_->MarcoSoluc(), nullptr);
    EXPECT_TRUE(ModelImage() == before);
    EXPECT_TRUE(UnsavedEdits);
  }
  EXPECT_EQ(dataWorkspacesMade_, 1);
}

TEST_F(DataSetMenusTest, ANewDataSetTakesTheGeneralParametersAfterARetry) {
  std::vector<std::vector<int>> shown;  // the cuts each showing offered
  WhenShown<TFormParaGen> user([&](TFormParaGen& dialog) {
    shown.push_back({dialog.EdCorte(0)->value(), dialog.EdCorte(1)->value(), dialog.EdCorte(2)->value()});
    if (shown.size() == 1) {
      // Not filled from the left: the dialog asks again.
      dialog.EdCorte(0)->setValue(3);
      dialog.EdCorte(2)->setValue(5);
    } else {
      dialog.EdCorte(1)->setValue(4);
    }
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  });
  Trigger("MNuevosdatos0");

  EXPECT_EQ(shown, (std::vector<std::vector<int>>{{0, 0, 0}, {3, 0, 5}}));
  const GeneralParameters& p = Model().Parameters;
  EXPECT_EQ((std::vector<int>{p.Cuts[0], p.Cuts[1], p.Cuts[2], p.Cuts[3]}), (std::vector<int>{3, 4, 5, 0}));
  EXPECT_EQ(p.DaysPerWeek, 5);
  EXPECT_EQ(p.HoursPerDay, 6);
  EXPECT_EQ(DataFilePath, folder_.File("anonimo.dat"));
  EXPECT_TRUE(Model().DataLoaded);
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_NE(ui_.Messages().back().text.find("ANONIMO.DAT"), std::string::npos);
  EXPECT_EQ(window_->MainMenu(), window_->MenuDatos());
  EXPECT_NE(window_->MarcoDatos(), nullptr);
  EXPECT_NE(window_->MarcoSoluc(), nullptr);
}

// New, open and import size the panels alike: the side panel is collapsed
// while it hosts nothing, opens at its width for a panel put into it, and
// collapses again when the panel is hidden or goes.
TEST_F(DataSetMenusTest, TheSidePanelOpensOnlyWhileItHostsAPanel) {
  window_->resize(1000, 647);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const auto collapsed = [&] {
    QCoreApplication::processEvents();
    return window_->PanelInfo()->width() <= 5;
  };
  WhenShown<TFormParaGen> user([](TFormParaGen& dialog) {
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  });
  Trigger("MNuevosdatos0");
  ASSERT_NE(window_->MarcoDatos(), nullptr);
  EXPECT_TRUE(collapsed()) << "after a new data set";
  EXPECT_EQ(Settings().InfoPanelWidth, 500);

  OpenSchool(SchoolFile("small-school.DAT"));
  EXPECT_TRUE(collapsed()) << "after an open";

  auto* panel = new QFrame(window_->PanelInfo());
  panel->show();
  EXPECT_FALSE(collapsed());
  EXPECT_EQ(window_->PanelInfo()->width(), 500);
  panel->hide();
  EXPECT_TRUE(collapsed()) << "a hidden panel";
  panel->show();
  EXPECT_FALSE(collapsed());
  delete panel;
  EXPECT_TRUE(collapsed()) << "the panel gone";
}

TEST_F(DataSetMenusTest, TheMergeWizardReplacesTheOpenDataSetOnlyWhenItMerged) {
  // The wizard takes data sets of this program's own format with a session
  // table: the school with a new solution, saved once.
  OpenSchool(SchoolFile("small-school.DAT"));
  ui_.QueueAnswer(MessageAnswer::Yes);  // to replacing the (empty) solution
  Trigger("MNuevaSol");
  ASSERT_GT(Model().LastSessionIndex, 0);
  const std::string school = folder_.File("escuela.DAT");
  files_->Files = {school};
  Trigger("MSalvarDatosComo");
  ASSERT_EQ(DataFilePath, school);
  const std::string before = ModelImage();
  std::deque<std::string> chosen;
  TFormAsistenteFundirHorarios::SetFileChooser([&chosen](QWidget*) {
    if (chosen.empty()) return std::string();
    const std::string path = chosen.front();
    chosen.pop_front();
    return path;
  });
  const auto chooseBoth = [&](TFormAsistenteFundirHorarios& wizard) {
    chosen = {school, school};
    QTest::mouseClick(FindNamed<QPushButton>(&wizard, "BHorario1"), Qt::LeftButton);
    QTest::mouseClick(FindNamed<QPushButton>(&wizard, "BHorario2"), Qt::LeftButton);
    QTest::mouseClick(wizard.BSiguiente(), Qt::LeftButton);
  };

  // Closed before merging: the open data set is shown again as it was.
  {
    WhenShown<TFormAsistenteFundirHorarios> user([&](TFormAsistenteFundirHorarios& wizard) {
      chooseBoth(wizard);
      QTest::mouseClick(FindNamed<QPushButton>(&wizard, "BCerrar"), Qt::LeftButton);
    });
    Trigger("MAsistenteCombinarHorarios2");
    EXPECT_EQ(user.Count(), 1);
  }
  EXPECT_EQ(DataFilePath, school);
  EXPECT_TRUE(ModelImage() == before);
  EXPECT_NE(window_->MarcoDatos(), nullptr);
  EXPECT_FALSE(UnsavedEdits);

  // Merged: a new data set in memory, named anonimo.dat, to be saved.
  {
    WhenShown<TFormAsistenteFundirHorarios> user([&](TFormAsistenteFundirHorarios& wizard) {
      chooseBoth(wizard);
      QTest::mouseClick(wizard.BSiguiente(), Qt::LeftButton);
      QTest::mouseClick(wizard.BCerrar(), Qt::LeftButton);
    });
    ui_.QueueAnswer(MessageAnswer::Yes);  // the merged data set's new timetable
    Trigger("MAsistenteCombinarHorarios2");
    EXPECT_EQ(user.Count(), 1);
  }
  TFormAsistenteFundirHorarios::SetFileChooser(nullptr);
  EXPECT_EQ(ui_.Messages().size(), 1u);  // only "La solución actual será eliminada"
  EXPECT_TRUE(ModelImage() != before);
  EXPECT_EQ(DataFileName, "anonimo");
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
  EXPECT_NE(window_->MarcoDatos(), nullptr);
  EXPECT_NE(window_->MarcoSoluc(), nullptr);
  EXPECT_TRUE(window_->windowTitle().endsWith("/anonimo"));
}

TEST_F(DataSetMenusTest, TheExitKeepsTheWindowWhenItsSaveFails) {
  OpenSchool(SchoolFile("small-school.DAT"));
  const std::string folder = folder_.File("curso");
  std::filesystem::create_directory(folder);
  files_->Files = {folder + "/escuela.DAT"};
  Trigger("MSalvarDatosComo");
  ASSERT_EQ(DataFilePath, folder + "/escuela.DAT");
  // The folder goes while the data set is open; then it is changed.
  std::filesystem::remove_all(folder);
  UnsavedEdits = true;
  window_->show();

  ui_.QueueAnswer(MessageAnswer::Yes);
  Trigger("MSalir1");
  EXPECT_TRUE(window_->isVisible());
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Messages()[1].text,
            "Imposible guardar archivo. (" + folder + "/escuela.DAT)\n" + platform::FileErrorText(ENOENT));
  EXPECT_TRUE(UnsavedEdits);

  // Saved elsewhere, the exit goes on.
  std::filesystem::create_directory(folder);
  ui_.Clear();
  ui_.QueueAnswer(MessageAnswer::Yes);
  Trigger("MSalir1");
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(platform::FileExists(folder + "/escuela.DAT"));
}

TEST_F(DataSetMenusTest, TheChangeWindowSavesTheNextStateOfTheOpenDataSet) {
  OpenSchool(SchoolFile("small-school.DAT"));
  files_->Files = {folder_.File("escuela.DAT")};
  Trigger("MSalvarDatosComo");
  folder_.Write("escuela.K01", "");
  UnsavedEdits = true;

  auto changes = CreateForm<TFormVerCambios>(window_.get());
  changes->BSalvarEstadoClick();
  EXPECT_TRUE(platform::FileExists(folder_.File("escuela.K02")));
  // A state is no save of the data set.
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_EQ(DataFilePath, folder_.File("escuela.DAT"));
}

TEST_F(DataSetMenusTest, AGenerationFromTheMenuAsksTheHostingForASolutionWindow) {
  SetGenerationStarter({});  // the real run
  InjectRandomSeed(5);
  OpenSchool(SchoolFile("small-school.DAT"));
  const QString caption = window_->windowTitle();
  // No solution window open: the run asks for one when it ends.
  Solution(0)->close();
  ASSERT_EQ(window_->MarcoSoluc(), nullptr);
  window_->EnterDataWorkspace();
  Data()->Pages()->setCurrentIndex(3);
  UnsavedEdits = true;  // edited and not saved
  ui_.SetDefaultAnswer(MessageAnswer::No);
  log_.clear();

  std::string banner;
  WhenShown<TFormGenerar> user([&](TFormGenerar& run) {
    EXPECT_EQ(run.parentWidget(), window_.get());
    auto* generate = FindNamed<QPushButton>(&run, "BGenerar");
    for (int presses = 0; presses < 500 && run.isVisible() && !generate->isHidden(); ++presses) {
      QTest::mouseClick(generate, Qt::LeftButton);
    }
    banner = FindNamed<QLabel>(&run, "labTextoGen")->text().toStdString();
    QTest::mouseClick(FindNamed<QPushButton>(&run, "BSalir"), Qt::LeftButton);
  });
  WhenShown<TFormIncidencias> incidents([](TFormIncidencias& list) { list.reject(); });
  Trigger("MPonerTodas");
  InjectRandomSeed(std::nullopt);

  EXPECT_EQ(user.Count(), 1);
  EXPECT_NE(banner.find("F I N"), std::string::npos);
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_GT(check.PlacedSessions, check.Sessions * 3 / 4);
  // The data workspace committed and checked the data first; the solution
  // window came through the hosting and shows the run's summary.
  const std::string calls = Logged();
  EXPECT_EQ(calls.rfind("MarcoDatos.GuardarTodo MarcoDatos.ComprobarDatos MarcoDatos.CargarAsig", 0), 0u) << calls;
  EXPECT_EQ(Data()->Pages()->currentWidget()->objectName(), "TabNomAsg");
  EXPECT_EQ(solutionWindowsMade_, 2);
  EXPECT_NE(window_->MarcoSoluc(), nullptr);
  EXPECT_NE(calls.find("MarcoSoluc.MostrarResumen"), std::string::npos) << calls;
  // The automatic copy was written; the user is still asked to save.
  EXPECT_TRUE(platform::FileExists(AutomaticCopyPath()));
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
  EXPECT_EQ(window_->windowTitle(), caption);
}

}  // namespace
