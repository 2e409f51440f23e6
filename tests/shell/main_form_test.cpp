/*
 * Tests for the main window and its start-up. They cover the defaults and the settings and
 * language files, the recent-file menus, the exit prompt, the automatic copy, the closing of child
 * windows, the start-folder lock with its cleanup of cut-short saves, the seeding of default
 * files, and a whole run of the application. Most tests use MainFormTest, which points the start
 * folder at a fresh temporary folder and routes messages to a scripted user whose queued answers
 * are consumed one per question. The window, Settings(), Model(), DataFilePath and UnsavedEdits
 * are shared globals, so each test resets what it changed before the next one runs.
 */
#include "shell/main_form.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/application.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/language_files.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "support/killed_writes.h"
#include "support/outside_tables.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/qt_user_interface.h"

namespace {

using platform::MessageAnswer;

// A form standing for a window of another area.
class StandIn : public Form<QWidget> {
 public:
  // Passes nullptr as the third Form argument and keeps only a reference to the caller's list, so
  // that list must outlive every StandIn made with it.
  StandIn(QWidget* owner, const char* name, std::vector<std::string>& closed)
      : Form(owner, name, nullptr), closed_(closed) {}
  // Each destruction appends the object's name, so the list records the order in which the windows
  // were closed, which ClosesChildWindowsInTheirOrder compares.
  ~StandIn() override { closed_.push_back(objectName().toStdString()); }

 private:
  // Not owned; it points at a vector living in the test body.
  std::vector<std::string>& closed_;
};

// A fresh StartFolder with the data module on it and a scripted user.
class MainFormTest : public ::testing::Test {
 protected:
  // Clears DataFilePath so that each test starts with no data set open, whatever an earlier test
  // left.
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    dataModule_ = std::make_unique<TDataMod>();
    DataFilePath.clear();
  }
  // Destroys the data module first, then clears the path and splits it again so the derived name
  // fields are empty too. Only then are the user interface and start folder unset, so no later
  // test reaches this test's scripted user or its deleted folder.
  void TearDown() override {
    dataModule_.reset();
    DataFilePath.clear();
    SplitDataFilePath();
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  // A data set open in the window, modified since it was saved.
  void OpenDataSet(const std::string& path) {
    // Sets all three flags, so both the exit prompt and the automatic copy see an open, modified
    // data set. SplitDataFilePath then recomputes the derived parts, such as DataFileName quoted
    // in the exit question.
    Model().DataLoaded = true;
    Model().DataModified = true;
    UnsavedEdits = true;
    DataFilePath = path;
    SplitDataFilePath();
  }

  // Declared before ui_ and dataModule_, so it is destroyed after them and the folder outlives
  // anything that still refers to it.
  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> dataModule_;
};

}  // namespace

// Runs without the fixture, on the real start folder chosen by InitialiseApplication, so it must
// release the user interface itself at the end.
TEST(MainForm, StartsWithItsTitleAndStatusBar) {
  ASSERT_TRUE(InitialiseApplication(*qApp));
  // Nothing is appended to the windows' captions.
  EXPECT_EQ(qApp->applicationDisplayName(), qApp->applicationName());
  EXPECT_TRUE(platform::FolderExists(platform::StartFolder()));
  // rfind(prefix, 0) == 0 checks that the start folder begins with the XDG_DATA_HOME path.
  EXPECT_EQ(platform::StartFolder().rfind(std::getenv("XDG_DATA_HOME"), 0), 0u);

  TMainForm window;
  // Hooks the window's label and meter to the application UI, so the platform::UI() calls below
  // reach them.
  ApplicationUI().SetStatusWidgets(window.StatusLine(), window.OvcMeter1());
  window.show();
  EXPECT_EQ(window.objectName(), "MainForm");
  EXPECT_EQ(window.windowTitle(), QString("Zedavozi  "));
  EXPECT_EQ(FindNamed<QLabel>(&window, "StatusLine"), window.StatusLine());
  platform::UI().SetStatusText(" - Trabajando . . .");
  // A progress of 150 leaves the meter at 100, so values above the top are held at it.
  platform::UI().SetProgress(150);
  EXPECT_EQ(window.StatusLine()->text(), QString(" - Trabajando . . ."));
  EXPECT_EQ(window.OvcMeter1()->value(), 100);
  // ToQString reads each byte as one character of a single-byte code page, in which the last byte
  // here is the euro sign.
  EXPECT_EQ(platform::ToQString("Atenci\xF3n \x80"), QString::fromUtf8("Atención €"));
  std::string back;
  EXPECT_TRUE(platform::FromQString(QString::fromUtf8("Año"), back));
  EXPECT_EQ(back, "A\xF1o");
  // A character with no single-byte form makes FromQString answer false.
  EXPECT_FALSE(platform::FromQString(QString::fromUtf8("中"), back));
  platform::SetUserInterface(nullptr);
}

TEST_F(MainFormTest, StartsWithTheDefaultsWhateverItsFilesHold) {
  // Encodes the defaults with the language set to "ingles"; the truncated cases below are cut from
  // these bytes.
  const std::string validSettings = [] {
    SetDefaultSettings();
    SetField(Settings().LanguageName, "ingles");
    return EncodeSettings(SettingsMode::ProgramWide);
  }();
  struct Case {
    const char* what;
    const char* settings;  // nullptr: no file
    std::string settingsBytes;
    const char* language;
  } cases[] = {
      {"a fresh machine", nullptr, "", nullptr},
      {"empty files", "ZEDAVOZI.CFG", "", ""},
      {"foreign files", "zedavozi.cfg", std::string(5000, '\x9C'), "\x01\x02[\xFF]\r\n=\r\n[Otros\r\nSAtencion"},
      {"a settings file cut after its tag", "ZEDAVOZI.CFG", validSettings.substr(0, 20), "[Menu]\r\n"},
      {"a settings file cut inside the language name", "ZEDAVOZI.CFG", validSettings.substr(0, 13911), nullptr},
  };
  // Each case gets its own folder, so files from one case cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    platform::SetStartFolder(folder.Path());
    if (c.settings) folder.Write(c.settings, c.settingsBytes);
    if (c.language) folder.Write("Castellano.IDI", c.language);
    {
      // Scoped so the window is destroyed before the shut-down checks that follow the block.
      std::unique_ptr<TMainForm> window = TMainForm::Start();
      ASSERT_TRUE(window->ModelAllocated());
      window->FormActivate();
      EXPECT_STREQ(Settings().LanguageName, "Castellano");
      EXPECT_EQ(LanguageFilePath(), platform::ResolveFileName(folder.Path(), "Castellano.IDI"));
      EXPECT_EQ(Settings().AutosaveMinutes, 10);
      EXPECT_STREQ(Settings().BackupFileName, "RESPALDO");
      EXPECT_EQ(AttentionTitle, "Atenci\xF3n");
      EXPECT_STREQ(DayNames[2], "Miercoles");
      EXPECT_EQ(window->windowTitle(), "Zedavozi  ");
      EXPECT_EQ(Model().Parameters.DaysPerWeek, 5);
      EXPECT_TRUE(Model().KeysPending);
      EXPECT_TRUE(WindowEventsEnabled);
      EXPECT_TRUE(platform::FileExists(platform::ResolveFileName(folder.Path(), "asig.dbf")));
      EXPECT_EQ(window->SplitHor()->sizes().back(), 5);  // the solution panel collapsed
    }
    // Destroying the window frees the model and closes the language file.
    EXPECT_FALSE(Model().Allocated());  // freed at shut-down
    EXPECT_EQ(LanguageFile(), nullptr);
    // None of the broken or foreign files produce a message to the user; the start falls back to
    // the defaults silently.
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

// A recent file of a path 3,000 characters long: "Historia" shows it
// shortened in its middle, its start and its file's name kept, in a menu
// far narrower than a screen; the tooltip reads it whole.
TEST_F(MainFormTest, ALongRecentPathIsShortenedInItsMiddleAndReadWholeInItsTooltip) {
  // The path has 3,000 'x' characters and an "&" in its file name, to test both the shortening and
  // the escaping.
  SetDefaultSettings();
  const std::string path = "/home/" + std::string(3000, 'x') + "/Viejo & nuevo.DAT";
  // RecentFiles[4] is the newest entry and is shown as item 0 of each menu; index 3 is shown as
  // item 1.
  Settings().RecentFiles[4] = path;
  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  std::unique_ptr<TMainForm> window = TMainForm::Start();
  for (const auto* items : {&window->StartHistoryItems(), &window->DataHistoryItems()}) {
    const QAction* item = (*items)[0];
    const QString text = item->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("/home/xxx"))) << text.toStdString();
    // The "&" is shown doubled, so Qt draws it literally instead of taking it as a mnemonic.
    EXPECT_TRUE(text.endsWith(QStringLiteral("/Viejo && nuevo.DAT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026)));
    EXPECT_EQ(item->toolTip(), QString::fromStdString(path));
    // The item's data keeps the whole path; only the text is shortened.
    EXPECT_EQ(item->data().toByteArray().toStdString(), path);
  }
  for (const char* name : {"MHistoria0", "MHistoria"}) {
    const auto* menu = window->findChild<QMenu*>(QString::fromLatin1(name));
    ASSERT_NE(menu, nullptr) << name;
    EXPECT_TRUE(menu->toolTipsVisible());
    // Without the shortening, a 3,000-character entry would make each menu far wider than 800
    // pixels.
    EXPECT_LT(menu->sizeHint().width(), 800) << name;
  }
}

TEST_F(MainFormTest, AUsedMachineKeepsItsSettingsAndLanguage) {
  SetDefaultSettings();
  SetField(Settings().LanguageName, "ingles");
  Settings().AutosaveMinutes = 3;
  Settings().RecentFiles[4] = "/home/Ana/Centro.dat";
  Settings().RecentFiles[3] = "/home/Ana/Viejo & nuevo.DAT";
  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  folder_.Write("INGLES.IDI",
                "[Menu]\r\nMainForm=Timetables\r\nMHist2=Translated\r\n"
                "[Otros]\r\nSAtencion=Attention\r\nSLunes=Monday\r\n");
  // Resets the in-memory settings, so the values checked at start-up can only have come from the
  // saved file.
  SetDefaultSettings();
  {
    std::unique_ptr<TMainForm> window = TMainForm::Start();
    EXPECT_EQ(Settings().AutosaveMinutes, 3);
    EXPECT_EQ(LanguageFilePath(), folder_.File("INGLES.IDI"));
    // The recent files, newest first, in both menus; a path's "&" is no
    // shortcut.
    EXPECT_EQ(window->StartHistoryItems()[0]->data().toString(), "/home/Ana/Centro.dat");
    EXPECT_EQ(window->DataHistoryItems()[1]->text(), "/home/Ana/Viejo && nuevo.DAT");
    EXPECT_EQ(window->DataHistoryItems()[1]->data().toString(), "/home/Ana/Viejo & nuevo.DAT");
    // Two recent files were saved: item 1 is shown and item 2, with no path, is hidden.
    EXPECT_TRUE(window->StartHistoryItems()[1]->isVisible());
    EXPECT_FALSE(window->StartHistoryItems()[2]->isVisible());
    EXPECT_EQ(Settings().LastDataFolder, "");  // no data set open

    // Every activation translates the window again and reloads the shared
    // texts; the caption is the program's.
    window->FormActivate();
    EXPECT_EQ(AttentionTitle, "Attention");
    EXPECT_STREQ(DayNames[0], "Monday");
    // The language file's MHist2 entry replaces this item's path text once the window is
    // translated.
    EXPECT_EQ(window->DataHistoryItems()[1]->text(), "Translated");
    EXPECT_EQ(window->windowTitle(), "Zedavozi  ");
    OpenDataSet("/home/Ana/Horarios/Centro.dat");
    window->FormActivate();
    // The caption is the program name, two spaces, and the data path without its extension.
    EXPECT_EQ(window->windowTitle(), "Zedavozi  /home/Ana/Horarios/Centro");
    // Changed after start-up and with no data set open, so the saved file shows that shut-down
    // writes the current settings.
    Settings().RecentFiles[0] = "/home/Ana/Otro.dat";
    DataFilePath.clear();
  }
  // Shut-down wrote the program-wide settings.
  SetDefaultSettings();
  ASSERT_TRUE(LoadSettings(SettingsMode::ProgramWide));
  EXPECT_EQ(Settings().RecentFiles[0], "/home/Ana/Otro.dat");
  EXPECT_STREQ(Settings().LanguageName, "ingles");
  // Restores the global the English file replaced, for the tests that follow.
  AttentionTitle = "Atenci\xF3n";
}

// A language file far larger than any is left unread at once: the start
// goes on with the program's own texts and says so.
TEST_F(MainFormTest, ALanguageFileTooLargeToBeOneIsLeftUnread) {
  const std::string path = folder_.Write("Castellano.IDI", "[Otros]\r\nSAtencion=Otra cosa\r\n");
  // Grows the file to 1 GiB; ReadCost then shows that under 4 MiB were read during the start.
  std::filesystem::resize_file(path, std::uint64_t(1) << 30);
  std::unique_ptr<TMainForm> window;
  {
    const outside_tables::ReadCost cost;
    window = TMainForm::Start();
    window->FormActivate();
    EXPECT_LT(cost.Bytes(), std::uint64_t(4) << 20);
  }
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "El archivo de idioma " + path +
                                        " mide m\xE1s de 4 MB y no se ha le\xED" "do: se muestran los textos propios "
                                        "del programa.");
  EXPECT_EQ(AttentionTitle, "Atenci\xF3n");
}

TEST_F(MainFormTest, TheExitPromptClosesOnlyWhenNothingIsLost) {
  // Each case lists the answers the scripted user gives, in order. The "falta" folder does not
  // exist, so the save fails and its error is acknowledged with Ok. The names "anonimo.dat" and
  // "ANONIMO.DAT" draw a second Yes/No question, and only a Yes to it saves and closes.
  struct Case {
    const char* what;
    const char* file;  // in the test folder; nullptr: no data set open
    std::vector<MessageAnswer> answers;
    bool closes;
    bool written;
  } cases[] = {
      {"no data set: no question", nullptr, {}, true, false},
      {"Yes saves and closes", "centro.dat", {MessageAnswer::Yes}, true, true},
      {"No closes without saving", "centro.dat", {MessageAnswer::No}, true, false},
      {"Cancel keeps everything", "centro.dat", {MessageAnswer::Cancel}, false, false},
      {"Yes, but the save fails", "falta/centro.dat", {MessageAnswer::Yes, MessageAnswer::Ok}, false, false},
      {"Yes, but not under that name", "anonimo.dat", {MessageAnswer::Yes, MessageAnswer::No}, false, false},
      {"Yes, and under that name", "ANONIMO.DAT", {MessageAnswer::Yes, MessageAnswer::Yes}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TMainForm> window = TMainForm::Start();
    ui_.Clear();
    const std::string path = c.file ? folder_.File(c.file) : "";
    if (c.file) OpenDataSet(path);
    for (MessageAnswer answer : c.answers) ui_.QueueAnswer(answer);
    window->show();
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(window->isVisible(), !c.closes);
    // Every queued answer is consumed by exactly one question, so the counts must match.
    ASSERT_EQ(ui_.Messages().size(), c.answers.size());
    if (c.file) {
      EXPECT_EQ(ui_.Messages()[0].text,
                "Archivo actual (" + DataFileName + ") ha sido modificado. \xBFSalvar?");
      EXPECT_EQ(ui_.Messages()[0].buttons, platform::MessageButtons::YesNoCancel);
      EXPECT_EQ(ui_.Messages()[0].title, WarningTitle);
    }
    // With no file, path is empty and is expected not to exist.
    EXPECT_EQ(platform::FileExists(path), c.written);
    // Only a save clears the flags; whatever did not save keeps them.
    EXPECT_EQ(UnsavedEdits, c.file && !c.written);
    EXPECT_EQ(Model().DataModified, c.file && !c.written);
    if (c.written) {
      EXPECT_EQ(Settings().RecentFiles[4], path);
      // A successful save also writes the data set's own settings file.
      EXPECT_TRUE(platform::FileExists(SettingsFilePath(SettingsMode::DataSet, path)));
    }
    // Clears the state by hand so the next case starts with no data set open and no file left
    // behind.
    UnsavedEdits = false;
    DataFilePath.clear();
    SplitDataFilePath();
    std::filesystem::remove(path);
  }
}

TEST_F(MainFormTest, TheAutomaticCopyWaitsForAGeneration) {
  std::unique_ptr<TMainForm> window = TMainForm::Start();
  OpenDataSet(folder_.File("centro.dat"));
  const std::string copy = folder_.File("RESPALDO.DAT");
  std::vector<std::string> closed;
  {
    // While a window named FormGenerar is alive, the automatic copy is not made.
    StandIn generation(nullptr, "FormGenerar", closed);
    window->Autosave()->Elapse(601);
    window->ApplicationIdle();
    EXPECT_FALSE(platform::FileExists(copy));
  }
  // The timer is advanced by the same amount again; with the generation window gone, this pass
  // writes the copy.
  window->Autosave()->Elapse(601);
  window->ApplicationIdle();
  EXPECT_TRUE(platform::FileExists(copy));
  // The automatic copy leaves both flags set, since the data set itself is still unsaved.
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
  UnsavedEdits = false;
}

TEST_F(MainFormTest, ClosesChildWindowsInTheirOrder) {
  std::vector<std::string> closed;
  std::unique_ptr<TMainForm> window = TMainForm::Start();
  // Each StandIn is parented to the window, which owns and deletes it.
  for (const char* name : {"MarcoSoluc", "MarcoDatos", "FormConfig", "FormPref", "MarcoSoluc_1", "FormInfoSesion"}) {
    new StandIn(window.get(), name, closed);
  }
  window->CloseChildWindows();
  EXPECT_EQ(closed, (std::vector<std::string>{"FormPref", "FormInfoSesion", "MarcoDatos", "MarcoSoluc",
                                              "MarcoSoluc_1"}));
  EXPECT_EQ(LiveForm("MarcoSoluc"), nullptr);
  // FormConfig is left open, so CloseChildWindows closes only some of the window's children.
  EXPECT_NE(LiveForm("FormConfig"), nullptr);  // not a workspace or side panel
}

TEST_F(MainFormTest, ASecondProgramOnTheSameFolderIsRefused) {
  // What a power cut leaves is no running program's lock: it is taken over.
  folder_.Write("zedavozi.lock", "");
  StartFolderLock first;
  ASSERT_TRUE(first.Acquire());
  EXPECT_TRUE(ui_.Messages().empty());
  {
    StartFolderLock second;
    // A second lock on the same folder is refused while the first is held, and the user is told
    // with a Stop icon.
    EXPECT_FALSE(second.Acquire());
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find("ya est\xE1 abierto"), std::string::npos);
    EXPECT_NE(ui_.Messages()[0].text.find(folder_.Path()), std::string::npos);
    EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);
  }
}

// What saves cut short left in the program's folder goes when a program
// takes the folder, and not while another one holds it; the user's files
// there stay byte for byte, whatever their names: those named as the
// program's temporary files and staging folders too, marked complete or
// not, and what is beside them.
TEST_F(MainFormTest, TheStartRemovesOnlyWhatSavesCutShortLeft) {
  const std::string mark(platform::kTemporaryMark);
  const std::vector<std::string> users = {"misdocs/.tesis" + mark + "1/cap1.txt", "Plantillas/general/.general" + mark + "2/mia.dbf",
        "Export/.Export" + mark + "4/leeme.txt", "Export/.Export" + mark + "4/zedavozi-completo", "Export/leeme.txt",
        "Mis horarios/.notas.txt" + mark + "3", ".ZEDAVOZI.CFG" + mark + "123456", "Mis horarios/curso 2026.download",
        "fotos.download", ".notas.tmp1", "ZEDAVOZI.CFG"};
  for (const std::string& name : users) {
    ASSERT_TRUE(platform::EnsureFolder(std::filesystem::path(folder_.File(name)).parent_path().string()));
    folder_.Write(name, "the user's " + name);
  }
  // This snapshot of the user's files is what must remain once the start has cleaned up.
  const auto kept = TreeBytes(folder_.Path());
  LeaveKilledSave(folder_.File("ZEDAVOZI.CFG"));
  LeaveKilledSave(folder_.File("Mis horarios/curso 2026.DAT"));
  // Two killed saves each leave two entries, a file and its mark, hence four.
  ASSERT_EQ(TreeBytes(folder_.Path()).size(), kept.size() + 4);  // each save's file and its mark

  StartFolderLock first;
  ASSERT_TRUE(first.Acquire());
  auto started = TreeBytes(folder_.Path());
  // The lock file is the only thing a successful start adds.
  EXPECT_EQ(started.erase("zedavozi.lock"), 1u);
  EXPECT_EQ(started, kept);

  // While a program holds the folder, a second start removes nothing.
  LeaveKilledSave(folder_.File("ZEDAVOZI.CFG"));
  const auto held = TreeBytes(folder_.Path());
  StartFolderLock second;
  EXPECT_FALSE(second.Acquire());
  EXPECT_EQ(TreeBytes(folder_.Path()), held);
}

// A lock that can be neither taken nor replaced is named, with what to do.
TEST_F(MainFormTest, ALockThatCannotBeReplacedIsNamed) {
  // The lock path is a folder with a file inside, so it can be neither taken nor replaced.
  ASSERT_TRUE(platform::EnsureFolder(folder_.File("zedavozi.lock")));
  folder_.Write("zedavozi.lock/dentro", "");
  StartFolderLock lock;
  EXPECT_FALSE(lock.Acquire());
  ASSERT_EQ(ui_.Messages().size(), 1u);
  const std::string& text = ui_.Messages()[0].text;
  // The message is not the "already open" one, because no program holds this lock.
  EXPECT_EQ(text.find("ya est"), std::string::npos);
  EXPECT_NE(text.find(folder_.File("zedavozi.lock")), std::string::npos) << text;
  EXPECT_NE(text.find("borre ese archivo"), std::string::npos) << text;
  EXPECT_NE(text.find("(la carpeta no est\xE1 vac\xED" "a)"), std::string::npos) << text;
}

TEST_F(MainFormTest, SeedsItsOwnDefaultFiles) {
  // A fresh folder gets the shipped language file, and SeedStartFolder answers 1. A folder already
  // holding it under any case of its name answers 0 and is left as it was.
  EXPECT_EQ(SeedStartFolder(), 1);
  // ":/" opens the copy built into the program's Qt resources.
  QFile shipped(":/defaults/Castellano.IDI");
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  EXPECT_EQ(folder_.Read("Castellano.IDI"), shipped.readAll().toStdString());
  // A file the user keeps, whatever the case of its name, stays his.
  TempFolder used;
  platform::SetStartFolder(used.Path());
  used.Write("castellano.idi", "[Otros]\r\nSAtencion=Mia\r\n");
  EXPECT_EQ(SeedStartFolder(), 0);
  EXPECT_EQ(used.Read("castellano.idi"), "[Otros]\r\nSAtencion=Mia\r\n");
}

// The whole start-up as the program runs it, in this process: the window
// shows, says nothing on stderr and closes.
TEST(Application, StartsShowsAndStops) {
  PrepareEnvironment();  // as the program's main does
  std::fflush(stderr);
  // Saves the real stderr and points descriptor 2 at a temporary file, so anything written during
  // the run can be read back and checked.
  const int savedError = ::dup(2);
  std::FILE* captured = std::tmpfile();
  ::dup2(::fileno(captured), 2);
  bool shown = false;
  QString title;
  bool statusBarVisible = false;
  // The callback receives the shown window; closing it ends the run, so RunApplication returns.
  const int result = RunApplication(*qApp, [&](TMainForm& window) {
    shown = window.isVisible();
    title = window.windowTitle();
    statusBarVisible = window.statusBar()->isVisible();
    window.close();
  });
  // Flushes before restoring, so buffered output lands in the capture and not on the real stderr.
  std::fflush(stderr);
  ::dup2(savedError, 2);
  ::close(savedError);
  std::rewind(captured);
  std::string errors;
  for (int c; (c = std::fgetc(captured)) != EOF;) errors += static_cast<char>(c);
  std::fclose(captured);

  EXPECT_EQ(result, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(title, "Zedavozi  ");
  EXPECT_TRUE(statusBarVisible);
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(platform::FileExists(platform::ResolveFileName(platform::StartFolder(), "Castellano.IDI")));
  EXPECT_TRUE(platform::FileExists(platform::ResolveFileName(platform::StartFolder(), "ZEDAVOZI.CFG")));
  // The run's shut-down freed the model, as when the window is destroyed in the tests above.
  EXPECT_FALSE(Model().Allocated());
  platform::SetStartFolder("");
}
