// The data-set commands with scripted answers, file choices and workspaces:
// what each leaves on disk and in the flags for every answer to the save
// prompt, that no failed read or write loses the open data set, and saved
// states, new data sets, new solutions, the general parameters, the merge
// and the import.
#include "shell/rules/data_set_commands.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/generation_run.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/automatic_copy.h"
#include "storage/cell_layout.h"
#include "storage/data_set_file.h"
#include "storage/legacy_files.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"

namespace {

using platform::MessageAnswer;

// The main window as the commands see it: a log of what they asked of it.
class FakeWorkspaces : public DataSetWorkspaces {
 public:
  void CloseChildWindows() override {
    EXPECT_EQ(WindowEventsEnabled, 0);
    Log("CloseChildWindows");
  }
  void CloseSolutionWindows() override {
    EXPECT_EQ(WindowEventsEnabled, 0);
    Log("CloseSolutionWindows");
  }
  bool ResetWorkTables(bool sayFailure) override {
    Log("ResetWorkTables");
    const bool succeeds = ResetSucceeds && (ResetsBeforeDiskFull < 0 || ResetsBeforeDiskFull-- > 0);
    // As the working tables say it.
    if (!succeeds && sayFailure) ShowWorkTablesFailure("NomAsg.dbf");
    return succeeds;
  }
  bool LayOutWorkTables() override {
    if (!LayOutSucceeds) ShowWorkTablesFailure("Asig.dbf");
    return LayOutSucceeds;
  }
  void ShowDataWorkspace(int tag) override { Log("ShowDataWorkspace " + std::to_string(tag)); }
  void OpenSolutionWorkspace() override { Log("OpenSolutionWorkspace"); }
  void FocusDataWorkspace() override {}
  void UpdateMainCaption() override {}
  void UpdateRecentFiles() override {
    RecordRecentFile(Settings().RecentFiles, DataFilePath);
    Settings().LastDataFolder = FolderOfPath(DataFilePath);
  }
  void UpdateReorganiseCheck() override {}
  void ShowStartMenu() override { Log("ShowStartMenu"); }
  void SizePanelsForNewDataSet() override {}
  void ApplyPanelSettings() override {}
  void CommitPendingEdits() override {
    if (WhileCommitting) WhileCommitting();
  }

  bool Called(const std::string& call) const { return std::find(Calls.begin(), Calls.end(), call) != Calls.end(); }

  std::vector<std::string> Calls;
  bool ResetSucceeds = true;
  bool LayOutSucceeds = true;
  int ResetsBeforeDiskFull = -1;  // none: the disk never fills
  // Runs as a write begins: another program at work meanwhile.
  std::function<void()> WhileCommitting;

 private:
  void Log(std::string call) { Calls.push_back(std::move(call)); }
};

// The person at the dialogs: file choices and dialog results given in
// advance; a dialog without one is cancelled.
class ScriptedDialogs : public DataSetDialogs {
 public:
  std::optional<std::string> ChooseFileToOpen(const FileDialogRequest& request) override {
    return Take(request, FilesToOpen);
  }
  std::optional<std::string> ChooseFileToSave(const FileDialogRequest& request) override {
    return Take(request, FilesToSave);
  }
  ParametersResult ShowGeneralParameters(std::optional<GeneralParametersFields>& fields) override {
    ParametersShownWithFields.push_back(fields.has_value());
    fields = GeneralParametersFields{};
    if (ParametersResults.empty()) return ParametersResult::Cancelled;
    const ParametersResult result = ParametersResults.front();
    ParametersResults.pop_front();
    return result;
  }
  int RunMergeWizard() override { return Merge ? Merge() : 0; }
  int RunImportWizard() override { return ImportTag; }
  bool RunImporter(ImporterKind kind) override {
    Importers.push_back(kind);
    if (DuringImport) DuringImport();
    return ImportSucceeds;
  }
  void ShowSavedStates(DataSetCommands& commands) override {
    if (StateToRestore) commands.RestoreSavedState(*StateToRestore);
  }

  std::deque<std::string> FilesToOpen, FilesToSave;
  std::vector<FileDialogRequest> Requests;
  std::deque<ParametersResult> ParametersResults;
  std::vector<bool> ParametersShownWithFields;
  std::function<int()> Merge;
  int ImportTag = -1;
  std::vector<ImporterKind> Importers;
  bool ImportSucceeds = true;
  std::function<void()> DuringImport;
  std::optional<std::string> StateToRestore;

 private:
  std::optional<std::string> Take(const FileDialogRequest& request, std::deque<std::string>& files) {
    Requests.push_back(request);
    if (files.empty()) return std::nullopt;
    std::string file = files.front();
    files.pop_front();
    return file;
  }
};

// A person at the screen and, once, another program that writes as soon as
// this one has read or written a file whole (its working status cleared).
class WatchedUserInterface : public platform::ScriptedUserInterface {
 public:
  void SetStatusText(std::string_view text) override {
    ScriptedUserInterface::SetStatusText(text);
    if (!text.empty() || !AfterFileWork) return;
    const std::function<void()> work = std::move(AfterFileWork);
    AfterFileWork = nullptr;
    work();
  }
  std::function<void()> AfterFileWork;
};

std::string SchoolFile(const char* name) { return std::string(ZEDAVOZI_SCHOOLS_DIR) + "/" + name; }

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) bytes = "<none>";
  return bytes;
}

// The model as a file would hold it.
std::string ModelImage() { return EncodeDataSet(Model()); }

// Two real schools in a folder of their own, ESCUELA.DAT open, and the
// INI file's last data folder pointing there.
class DataSetCommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    previousStart_ = platform::StartFolder();
    platform::SetStartFolder(start_.Path());
    platform::SetUserInterface(&ui_);
    ResetCurrentModel();
    SetDefaultSettings();
    DataFilePath.clear();
    SplitDataFilePath();
    UnsavedEdits = false;
    WindowEventsEnabled = 1;
    escuela_ = folder_.Write("ESCUELA.DAT", FileBytes(SchoolFile("primaria.DAT")));
    otra_ = folder_.Write("OTRA.DAT", FileBytes(SchoolFile("small-school.DAT")));
    ASSERT_TRUE(WriteIniDataFolder(folder_.Path()));
  }
  void TearDown() override {
    InjectRandomSeed(std::nullopt);
    DataFilePath.clear();
    SplitDataFilePath();
    UnsavedEdits = false;
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder(previousStart_);
  }

  // Opens the file as a recent-file item does, then forgets what that asked.
  void Open(const std::string& path) {
    commands_.MHistClick(path);
    ASSERT_EQ(DataFilePath, path);
    Forget();
  }
  // A change the user would want saved.
  void Edit() {
    Model().DataComment[0] = 'Z';
    UnsavedEdits = true;
  }
  void Forget() {
    ui_.Clear();
    workspaces_.Calls.clear();
    dialogs_.Requests.clear();
  }
  // The texts of the messages shown since the last Forget.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& message : ui_.Messages()) texts.push_back(message.text);
    return texts;
  }
  bool WasShown(const std::string& part) const {
    for (const std::string& text : Shown()) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  TempFolder start_;
  TempFolder folder_;
  WatchedUserInterface ui_;
  FakeWorkspaces workspaces_;
  ScriptedDialogs dialogs_;
  DataSetCommands commands_{workspaces_, dialogs_};
  std::string escuela_, otra_;

 private:
  std::string previousStart_;
};

// --- The save prompt before every command that replaces the data set --------

TEST_F(DataSetCommandsTest, EveryAnswerToTheSavePromptLeavesTheFilesAndFlagsItShould) {
  enum class Answer { NotModified, Yes, No, Cancel };
  struct Command {
    const char* name;
    std::function<void(DataSetCommandsTest&)> run;
    std::function<std::string(DataSetCommandsTest&)> pathAfter;  // once the command went on
    std::optional<bool> unsavedAfter;
  };
  const std::vector<Command> commands = {
      {"new",
       [](DataSetCommandsTest& t) {
         t.dialogs_.ParametersResults = {ParametersResult::Accepted};
         t.commands_.FileNew();
       },
       [](DataSetCommandsTest& t) { return t.folder_.File("anonimo.dat"); }, false},
      {"open",
       [](DataSetCommandsTest& t) {
         t.dialogs_.FilesToOpen = {t.otra_};
         t.commands_.FileOpen();
       },
       [](DataSetCommandsTest& t) { return t.otra_; }, false},
      {"recent file", [](DataSetCommandsTest& t) { t.commands_.MHistClick("&" + t.otra_); },
       [](DataSetCommandsTest& t) { return t.otra_; }, false},
      {"saved state",
       [](DataSetCommandsTest& t) {
         t.commands_.RestoreSavedState(t.folder_.Write("ESCUELA.K01", FileBytes(t.otra_)));
       },
       [](DataSetCommandsTest& t) { return t.escuela_; }, true},
      {"cancelled import",
       [](DataSetCommandsTest& t) {
         t.dialogs_.ImportTag = -1;
         t.commands_.MImportardatosClick();
       },
       [](DataSetCommandsTest&) { return std::string(); }, false},
      {"merge that merged nothing", [](DataSetCommandsTest& t) { t.commands_.MAsistenteCombinarHorarios2Click(); },
       [](DataSetCommandsTest& t) { return t.escuela_; }, std::nullopt},
  };
  for (const Command& command : commands) {
    for (const Answer answer : {Answer::NotModified, Answer::Yes, Answer::No, Answer::Cancel}) {
      SCOPED_TRACE(std::string(command.name) + ", answer " + std::to_string(int(answer)));
      folder_.Write("ESCUELA.DAT", FileBytes(SchoolFile("primaria.DAT")));
      Open(escuela_);
      if (answer != Answer::NotModified) Edit();
      const std::string fileBefore = FileBytes(escuela_);
      const std::string modelBefore = ModelImage();
      if (answer == Answer::Yes) ui_.QueueAnswer(MessageAnswer::Yes);
      if (answer == Answer::No) ui_.QueueAnswer(MessageAnswer::No);
      if (answer == Answer::Cancel) ui_.QueueAnswer(MessageAnswer::Cancel);

      command.run(*this);

      const bool asked = !Shown().empty() && Shown().front().find("ESCUELA) ha sido modificado") != std::string::npos;
      EXPECT_EQ(asked, answer != Answer::NotModified);
      EXPECT_EQ(FileBytes(escuela_) != fileBefore, answer == Answer::Yes) << "the data set's file written";
      const bool wentOn = workspaces_.Called("CloseChildWindows");
      EXPECT_EQ(wentOn, answer != Answer::Cancel);
      if (answer == Answer::Cancel) {
        EXPECT_EQ(DataFilePath, escuela_);
        EXPECT_TRUE(UnsavedEdits);
        EXPECT_EQ(ModelImage(), modelBefore);
      } else {
        EXPECT_EQ(DataFilePath, command.pathAfter(*this));
        if (command.unsavedAfter) {
          EXPECT_EQ(UnsavedEdits, *command.unsavedAfter);
        }
      }
      DataFilePath.clear();
      SplitDataFilePath();
      UnsavedEdits = false;
      Model().DataModified = false;
    }
  }
}

TEST_F(DataSetCommandsTest, PlacementsChangedByHandAreOfferedToSaveToo) {
  Open(escuela_);
  Model().DataModified = true;
  ui_.QueueAnswer(MessageAnswer::Cancel);
  commands_.MHistClick(otra_);
  EXPECT_TRUE(WasShown("ha sido modificado"));
  EXPECT_EQ(DataFilePath, escuela_);
}

TEST_F(DataSetCommandsTest, AnAnonymousDataSetIsSavedUnderANameOrTheCommandEnds) {
  dialogs_.ParametersResults = {ParametersResult::Accepted};
  commands_.FileNew();
  ASSERT_EQ(DataFileName, "anonimo");
  Edit();

  // Yes to the prompt, No to keeping the anonymous name, and no other name
  // chosen: nothing is opened and nothing is lost.
  Forget();
  ui_.QueueAnswer(MessageAnswer::Yes);
  ui_.QueueAnswer(MessageAnswer::No);
  dialogs_.FilesToOpen = {otra_};
  commands_.FileOpen();
  EXPECT_TRUE(WasShown("distinto de ANONIMO"));
  ASSERT_EQ(dialogs_.Requests.size(), 1u);  // the save dialog only
  EXPECT_EQ(dialogs_.Requests[0].DefaultExtension, "dat");
  EXPECT_EQ(DataFileName, "anonimo");
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_FALSE(platform::FileExists(folder_.File("anonimo.dat")));

  // The same with a name chosen: saved there, then the open goes on.
  Forget();
  ui_.QueueAnswer(MessageAnswer::Yes);
  ui_.QueueAnswer(MessageAnswer::No);
  dialogs_.FilesToSave = {folder_.File("nuevo")};
  dialogs_.FilesToOpen = {otra_};
  commands_.FileOpen();
  EXPECT_TRUE(platform::FileExists(folder_.File("nuevo.DAT")));
  EXPECT_EQ(DataFilePath, otra_);

  // Save of an anonymous data set asks for a name at once.
  dialogs_.ParametersResults = {ParametersResult::Accepted};
  commands_.FileNew();
  Forget();
  commands_.MSalvarDatosClick();
  EXPECT_EQ(dialogs_.Requests.size(), 1u);
  EXPECT_FALSE(WasShown("distinto de ANONIMO"));
}

// --- Failed reads and writes ----------------------------------------------------

TEST_F(DataSetCommandsTest, AFileThatCannotBeReadLeavesTheOpenDataSetAsItWas) {
  const std::string school = FileBytes(otra_);
  struct Case {
    const char* name;
    std::string file;      // written in the folder unless empty
    std::string contents;
    std::string message;
    bool recentFile;       // chosen from the recent files, else in the open dialog
  };
  // A recent file that was moved away is named.
  const std::string gone = folder_.File("borrado.DAT");
  const std::vector<Case> cases = {
      {"not a data set", "basura.dat", "no es un horario", "incompatible", false},
      {"cut short", "corto.DAT", school.substr(0, school.size() / 2),
       "Archivo da\xF1" "ado o incompleto. (" + folder_.File("corto.DAT") + ")", false},
      {"not a .DAT", "ESCUELA.BAK", school, "La extensi", false},
      {"gone", "", "", "Imposible abrir archivo. (" + gone + ")", true},
  };
  Open(escuela_);
  Edit();
  const std::string model = ModelImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    const std::string path = c.file.empty() ? gone : folder_.Write(c.file, c.contents);
    ui_.QueueAnswer(MessageAnswer::No);  // not saved first
    if (c.recentFile) {
      commands_.MHistClick(path);
    } else {
      dialogs_.FilesToOpen = {path};
      commands_.FileOpen();
    }
    EXPECT_TRUE(WasShown(c.message));
    EXPECT_EQ(DataFilePath, escuela_);
    EXPECT_EQ(DataFileName, "ESCUELA");
    EXPECT_TRUE(UnsavedEdits);
    EXPECT_TRUE(workspaces_.Calls.empty()) << workspaces_.Calls.front();
    EXPECT_EQ(ModelImage(), model);
  }
  // A cancelled open dialog changes nothing either.
  Forget();
  ui_.QueueAnswer(MessageAnswer::No);
  commands_.FileOpen();
  EXPECT_TRUE(workspaces_.Calls.empty());
  EXPECT_EQ(DataFilePath, escuela_);
}

// A file whose name the messages' code page cannot write is named all the
// same, each character it lacks shown as "?": in a folder "\xC5\x91", a
// recent file that is a folder, a link to /dev/zero or a pipe, and a save
// whose settings file is a folder.
TEST_F(DataSetCommandsTest, AFileNamedOutsideTheCodePageIsNamedInItsMessage) {
  const std::string odd = folder_.File("\xC5\x91");
  ASSERT_TRUE(std::filesystem::create_directory(odd));
  const std::string shown = folder_.File("?");
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
  };
  Open(escuela_);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "/\xC5\x91" + std::to_string(++n) + ".DAT";
    c.make(odd + name);
    Forget();
    commands_.MHistClick(odd + name);
    EXPECT_TRUE(WasShown("Imposible abrir archivo. (" + shown + "/?" + std::to_string(n) + ".DAT)"))
        << (Shown().empty() ? "nothing said" : Shown().front());
    EXPECT_EQ(DataFilePath, escuela_);
  }

  const std::string school = odd + "/ESCUELA.DAT";
  ASSERT_TRUE(platform::WriteFileAtomically(school, FileBytes(otra_)));
  Open(school);
  ASSERT_TRUE(std::filesystem::create_directory(odd + "/ESCUELA.CFG") ||
              std::filesystem::is_directory(odd + "/ESCUELA.CFG"));
  Edit();
  commands_.MSalvarDatosClick();
  EXPECT_TRUE(WasShown("Imposible guardar archivo. (" + shown + "/ESCUELA.CFG)"))
      << (Shown().empty() ? "nothing said" : Shown().front());
}

TEST_F(DataSetCommandsTest, AFailedSaveSaysWhyAndKeepsTheDataSetModified) {
  Open(escuela_);
  Edit();
  Model().DataModified = true;
  const std::string before = FileBytes(escuela_);
  // The folder takes no new file (as a read-only one would).
  platform::ScopedFileFaults readOnlyFolder(
      [](platform::FileStep step, std::size_t&) { return step == platform::FileStep::CreateTemporary ? EACCES : 0; });

  commands_.MSalvarDatosClick();
  // The folder is named: it, not the file, refuses.
  EXPECT_TRUE(WasShown("Imposible guardar archivo. (" + escuela_ + ")\nno tiene permiso para escribir en la carpeta (" +
                       std::filesystem::path(escuela_).parent_path().string() + ")"));
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
  EXPECT_EQ(FileBytes(escuela_), before);

  // At the save prompt, the failed save ends the command.
  Forget();
  ui_.QueueAnswer(MessageAnswer::Yes);
  dialogs_.FilesToOpen = {otra_};
  commands_.FileOpen();
  EXPECT_TRUE(dialogs_.Requests.empty());
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_TRUE(UnsavedEdits);

  // Save As keeps the data set's own name when nothing could be written.
  Forget();
  dialogs_.FilesToSave = {folder_.File("copia.dat")};
  EXPECT_FALSE(commands_.MSalvarDatosComoClick());
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_EQ(DataFileName, "ESCUELA");
  EXPECT_TRUE(UnsavedEdits);
}

// Lines changed under a timetable, then a save that fails: the rebuild of
// the sessions that the save began is undone (the timetable, layouts and
// flags as they were) and the placement it would have lost is not
// announced; the save that then succeeds announces it, once.
TEST_F(DataSetCommandsTest, AFailedSaveLeavesTheTimetableAsItWasAndAnnouncesNoLoss) {
  // The same timetable on every run: the generator's draws are seeded, with
  // seeds whose timetables leave sessions of other lines unplaced, which a
  // careless carry-over could hand the dropped session's cell, some of them
  // on a cell their own teacher may never take.
  for (const int seed : {15, 16, 42, 44, 55, 84, 92, 122}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TearDown();
    SetUp();
    ASSERT_EQ(ReadDataSetFile(SchoolFile("Brazil.DAT")), 1);
    InjectRandomSeed(seed);
    ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    const std::string timetabled = folder_.File("HORARIO.DAT");
    ASSERT_EQ(WriteDataSetFile(timetabled), 1);
    Open(timetabled);
    // A line in no connection, every hour of it placed, loses its last session.
    TimetableModel& m = Model();
    std::vector<int> placedCells(static_cast<std::size_t>(m.SubjectLineCount), 0);
    for (int i = 0; i <= m.LastSessionIndex; ++i) {
      const SessionRecord& s = m.Sessions[i];
      if (s.Line >= 0 && s.Line < m.SubjectLineCount && s.PlacedCell != NotPlaced) placedCells[s.Line] += s.Length;
    }
    int line = -1;
    for (int l = 0; l < m.SubjectLineCount && line < 0; ++l) {
      const SubjectLineRecord& candidate = m.SubjectLines[l];
      const std::string sessions(FieldText(candidate.SESI));
      if (candidate.ID != NoEntry && candidate.NCON == NoEntry && candidate.NCONFLEX == NoEntry &&
          sessions.size() >= 2 && sessions.find_first_not_of("123456789") == std::string::npos &&
          placedCells[l] == HoursTextToHalfHours(FieldText(candidate.NHORAS))) {
        line = l;
      }
    }
    ASSERT_GE(line, 0);
    SubjectLineRecord& changed = m.SubjectLines[line];
    std::string sessions(FieldText(changed.SESI));
    sessions.pop_back();
    int hours = 0;
    for (char digit : sessions) hours += digit - '0';
    SetField(changed.SESI, sessions);
    SetField(changed.NHORAS, std::to_string(hours));
    m.KeysPending = true;
    Edit();
    const std::string before = ModelImage();

    {
      platform::ScopedFileFaults readOnlyFolder(
          [](platform::FileStep step, std::size_t&) { return step == platform::FileStep::CreateTemporary ? EACCES : 0; });
      commands_.MSalvarDatosClick();
    }
    EXPECT_TRUE(WasShown("Imposible guardar archivo."));
    EXPECT_FALSE(WasShown("Se han quitado algunas sesiones"));
    const std::string after = ModelImage();
    const auto differs = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    EXPECT_TRUE(after == before) << "the model differs from byte " << (differs.first - before.begin()) << " of "
                                 << before.size() << " (" << after.size() << " now)";
    EXPECT_TRUE(UnsavedEdits);

    Forget();
    commands_.MSalvarDatosClick();
    int said = 0;
    for (const std::string& text : Shown()) said += text.find("Se han quitado algunas sesiones") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(UnsavedEdits);
    ASSERT_EQ(ReadDataSetFile(timetabled), 1);
    const TimetableValidation saved = ValidateSavedTimetable();
    EXPECT_TRUE(saved.Valid) << saved.Report();
  }
}

// A disk that fills while the new data set's tables are laid out, too full
// then to empty them again: the refusal is said once, and the way back to
// the data set open before says nothing.
TEST_F(DataSetCommandsTest, AnOpenRefusedOnAFullDiskSaysSoOnce) {
  Open(escuela_);
  const std::string model = ModelImage();
  workspaces_.LayOutSucceeds = false;
  workspaces_.ResetsBeforeDiskFull = 1;
  commands_.MHistClick(otra_);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("Asig.dbf"), std::string::npos) << Shown()[0];
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_EQ(ModelImage(), model);
  EXPECT_TRUE(workspaces_.Called("ShowDataWorkspace 0"));
}

// --- Two programs on one data set -------------------------------------------------

// Two users of a shared folder, each with a data folder of their own, open
// ESCUELA.DAT; the first changes a teacher's name and saves. The second's
// save then asks before it writes over the first's: Cancel (as Escape, and
// Enter) writes nothing, No saves under another name, Yes writes over it.
TEST_F(DataSetCommandsTest, ASaveOverWhatAnotherProgramSavedMeanwhileAsksFirst) {
  Open(escuela_);
  // Saving its own file again and again asks nothing.
  Edit();
  commands_.MSalvarDatosClick();
  commands_.MSalvarDatosClick();
  EXPECT_TRUE(ui_.Messages().empty());

  // The other program, run from its own data folder.
  TempFolder otherStart;
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    platform::SetStartFolder(otherStart.Path());
    commands_.MHistClick(escuela_);
    ui_.Clear();
    SetField(Model().Teachers[0].NOMBRE, "Nombre del primero");
    UnsavedEdits = true;
    commands_.MSalvarDatosClick();
    std::_Exit(DataFilePath == escuela_ && ui_.Messages().empty() && !UnsavedEdits ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first program's save";
  const std::string firstsSave = FileBytes(escuela_);

  // This one changes a room and saves: asked, and cancelled.
  Forget();
  SetField(Model().Rooms[0].EDIFICIO, "Z");
  UnsavedEdits = true;
  ui_.QueueAnswer(MessageAnswer::Cancel);
  commands_.MSalvarDatosClick();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  const auto& question = ui_.Messages()[0];
  EXPECT_EQ(question.text, "El archivo " + escuela_ +
                               " ha cambiado desde que se abri\xF3 o se salv\xF3 aqu\xED por \xFAltima vez: otro "
                               "programa lo ha escrito. \n\xBF"
                               "Escribir encima? Se perder\xE1 lo que el otro ha guardado en \xE9l. \n \nS\xED: "
                               "escribir encima. \nNo: salvar con otro nombre. \nCancelar: no salvar.");
  EXPECT_EQ(question.buttons, platform::MessageButtons::YesNoCancel);
  EXPECT_EQ(question.safeAnswer, MessageAnswer::Cancel) << "Enter writes nothing";
  EXPECT_EQ(question.icon, platform::MessageIcon::Question);
  EXPECT_EQ(FileBytes(escuela_), firstsSave) << "the first's change is kept";
  EXPECT_TRUE(UnsavedEdits);

  // Asked again at the save prompt of another command: a cancel ends it.
  Forget();
  ui_.QueueAnswer(MessageAnswer::Yes);
  ui_.QueueAnswer(MessageAnswer::Cancel);
  dialogs_.FilesToOpen = {otra_};
  commands_.FileOpen();
  EXPECT_EQ(ui_.Messages().size(), 2u);
  EXPECT_TRUE(dialogs_.Requests.empty());
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_EQ(FileBytes(escuela_), firstsSave);

  // No: under another name, through Save As; the first's file stays.
  Forget();
  ui_.QueueAnswer(MessageAnswer::No);
  dialogs_.FilesToSave = {folder_.File("ESCUELA-segundo.DAT")};
  commands_.MSalvarDatosClick();
  EXPECT_EQ(DataFilePath, folder_.File("ESCUELA-segundo.DAT"));
  EXPECT_EQ(FileBytes(DataFilePath), ModelImage());
  EXPECT_EQ(FileBytes(escuela_), firstsSave);
  EXPECT_FALSE(UnsavedEdits);

  // Yes writes over it, once asked; the next save asks no more.
  Open(escuela_);
  ASSERT_TRUE(platform::WriteFileAtomically(escuela_, FileBytes(SchoolFile("primaria.DAT"))));
  Edit();
  ui_.QueueAnswer(MessageAnswer::Yes);
  commands_.MSalvarDatosClick();
  commands_.MSalvarDatosClick();
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(FileBytes(escuela_), ModelImage());
}

// The settings file beside the data set and a saved state's number are
// another copy's to write too: each is asked about by its own name before
// it is written over, Enter and Cancel writing nothing.
TEST_F(DataSetCommandsTest, TheSettingsFileAndAStatesNumberAreAskedAboutLikeTheDataSet) {
  const std::string settings = SettingsFilePath(SettingsMode::DataSet, escuela_);
  const std::string others(DataSetSettingsSize, 'o');
  const auto asked = [this](const std::string& path) {
    return ui_.Messages().size() == 1 && ui_.Messages()[0].safeAnswer == MessageAnswer::Cancel &&
           ui_.Messages()[0].text.starts_with("El archivo " + path + " ha cambiado");
  };
  // The other copy saves the data set's layouts while the data set is open
  // here, with or without a settings file of its own before.
  for (const bool hadSettings : {false, true}) {
    SCOPED_TRACE(hadSettings ? "a settings file read at the open" : "none at the open");
    std::filesystem::remove(settings);
    if (hadSettings) {
      ASSERT_TRUE(SaveSettings(SettingsMode::DataSet, escuela_));
    }
    Open(escuela_);
    const std::string data = FileBytes(escuela_);
    folder_.Write("ESCUELA.CFG", others);

    // The data set's save and "Configurar celda", cancelled.
    Edit();
    ui_.QueueAnswer(MessageAnswer::Cancel);
    commands_.MSalvarDatosClick();
    EXPECT_TRUE(asked(settings));
    EXPECT_EQ(FileBytes(escuela_), data) << "nothing of the save is written";
    EXPECT_TRUE(UnsavedEdits);
    Forget();
    ui_.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(commands_.SaveDataSetSettings());
    EXPECT_TRUE(asked(settings));
    EXPECT_EQ(FileBytes(settings), others);

    // Yes writes it; the next write asks no more.
    Forget();
    ui_.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(commands_.SaveDataSetSettings());
    EXPECT_TRUE(commands_.SaveDataSetSettings());
    commands_.MSalvarDatosClick();
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(FileBytes(settings), EncodeSettings(SettingsMode::DataSet));
    EXPECT_FALSE(UnsavedEdits);
  }

  // Another copy writes state 1 as this one writes the number it found free.
  folder_.Write("ESCUELA.K02", "");
  const std::string first = folder_.File("ESCUELA.K01"), third = folder_.File("ESCUELA.K03");
  workspaces_.WhileCommitting = [&] {
    if (!platform::FileExists(first)) folder_.Write("ESCUELA.K01", others);
  };
  Forget();
  commands_.MSalvarestadoactualClick();
  EXPECT_TRUE(asked(first));
  EXPECT_EQ(FileBytes(first), others);
  EXPECT_FALSE(platform::FileExists(third));
  // "No": the next number free.
  std::filesystem::remove(first);
  Forget();
  ui_.QueueAnswer(MessageAnswer::No);
  commands_.MSalvarestadoactualClick();
  EXPECT_TRUE(asked(first));
  EXPECT_EQ(FileBytes(first), others);
  EXPECT_EQ(FileBytes(third), ModelImage());
  EXPECT_TRUE(dialogs_.Requests.empty()) << "a state is no data set to save as";
}

// What the check compares with is what this program itself read or wrote:
// another program's write just after the open's read or the save's rename
// is asked about at the next save, and a file only touched (its time
// changed, not a byte) asks nothing.
TEST_F(DataSetCommandsTest, TheCheckGoesByTheBytesThisProgramReadOrWrote) {
  const std::string others = FileBytes(otra_);
  const auto othersWrite = [&] { ASSERT_TRUE(platform::WriteFileAtomically(escuela_, others)); };
  const auto saveAsked = [&] {
    Forget();
    Edit();
    ui_.QueueAnswer(MessageAnswer::Cancel);
    commands_.MSalvarDatosClick();
    return ui_.Messages().size() == 1 && FileBytes(escuela_) == others;
  };
  ui_.AfterFileWork = othersWrite;
  commands_.MHistClick(escuela_);
  ASSERT_EQ(DataFilePath, escuela_);
  ASSERT_FALSE(ui_.AfterFileWork) << "written after the read";
  EXPECT_TRUE(saveAsked()) << "after the open's read";

  ui_.QueueAnswer(MessageAnswer::Yes);
  ui_.AfterFileWork = othersWrite;
  commands_.MSalvarDatosClick();
  ASSERT_FALSE(ui_.AfterFileWork) << "written after the save";
  EXPECT_TRUE(saveAsked()) << "after the save's rename";

  // Touched only, to a time of its own: no question.
  ui_.QueueAnswer(MessageAnswer::Yes);
  commands_.MSalvarDatosClick();
  const std::string saved = FileBytes(escuela_);
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, escuela_.c_str(), times, 0), 0);
  Forget();
  Model().DataComment[1] = 'Y';
  UnsavedEdits = true;
  commands_.MSalvarDatosClick();
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_FALSE(UnsavedEdits);
  EXPECT_NE(FileBytes(escuela_), saved);
}

// --- Save As and a real school saved and opened again ----------------------------

TEST_F(DataSetCommandsTest, SaveAsWritesADatFileAndTakesTheNotesAlong) {
  Open(escuela_);
  Edit();
  folder_.Write("ESCUELA.KOM", std::string(14, '\0'));
  const std::string other = folder_.File("otra carpeta");
  ASSERT_TRUE(platform::EnsureFolder(other));
  dialogs_.FilesToSave = {other + "/copia.txt"};
  ASSERT_TRUE(commands_.MSalvarDatosComoClick());

  ASSERT_EQ(dialogs_.Requests.size(), 1u);
  const FileDialogRequest& request = dialogs_.Requests[0];
  EXPECT_EQ(request.Folder, folder_.Path());
  EXPECT_EQ(request.FileName, escuela_);
  // Named by the files it lists, not by the data set.
  EXPECT_EQ(request.FilterText, "Archivos de datos de Rozedu (*.dat)");
  EXPECT_EQ(request.Pattern, "*.dat");
  EXPECT_EQ(request.DefaultExtension, "dat");

  EXPECT_EQ(DataFilePath, other + "/copia.DAT");
  EXPECT_EQ(DataFileName, "copia");
  EXPECT_FALSE(platform::FileExists(other + "/copia.txt"));
  EXPECT_TRUE(platform::FileExists(other + "/copia.KOM"));
  EXPECT_FALSE(platform::FileExists(folder_.File("ESCUELA.KOM")));
  EXPECT_TRUE(platform::FileExists(other + "/copia.CFG"));
  EXPECT_FALSE(UnsavedEdits);
  EXPECT_EQ(RecentFileList(Settings().RecentFiles).front(), DataFilePath);
  EXPECT_EQ(ReadIniDataFolder(), other);
}

TEST_F(DataSetCommandsTest, ARealSchoolSavedUnderAnotherNameOpensAsTheSameModel) {
  for (const char* school : {"primaria.DAT", "small-school.DAT", "Brazil.DAT"}) {
    SCOPED_TRACE(school);
    const std::string path = folder_.Write(school, FileBytes(SchoolFile(school)));
    commands_.MHistClick(path);
    ASSERT_EQ(DataFilePath, path);
    // A teacher renamed, as the data window would.
    ASSERT_GT(Model().TeacherCount, 0);
    SetField(Model().Teachers[0].NOMBRE, "Nombre cambiado");
    UnsavedEdits = true;
    const std::string copy = folder_.File(std::string("copia-") + school);
    dialogs_.FilesToSave = {copy};
    ASSERT_TRUE(commands_.MSalvarDatosComoClick());
    const std::string saved = ModelImage();

    dialogs_.FilesToOpen = {copy};
    commands_.FileOpen();
    EXPECT_EQ(DataFilePath, copy);
    EXPECT_EQ(std::string(Model().Teachers[0].NOMBRE), "Nombre cambiado");
    EXPECT_TRUE(ModelImage() == saved);
    EXPECT_TRUE(workspaces_.Called("OpenSolutionWorkspace"));
    Forget();
  }
}

TEST_F(DataSetCommandsTest, ALayoutShowsEveryHourOfADataSetOpenedWithoutItsSettingsFile) {
  for (CellLayoutEntry& entry : CellLayouts) entry.Layout.LastHour = 1;
  commands_.MHistClick(folder_.Write("primaria.DAT", FileBytes(SchoolFile("primaria.DAT"))));
  ASSERT_GT(Model().Parameters.HoursPerDay, 1);
  for (const CellLayoutEntry& entry : CellLayouts) {
    EXPECT_EQ(entry.Layout.FirstHour, 1);
    EXPECT_EQ(entry.Layout.LastHour, Model().Parameters.HoursPerDay);
  }
  // With a settings file of its own, its layouts are the ones shown.
  CellLayouts[0].Layout.LastHour = 2;
  ASSERT_TRUE(SaveSettings(SettingsMode::DataSet, DataFilePath));
  CellLayouts[0].Layout.LastHour = 1;
  commands_.MHistClick(DataFilePath);
  EXPECT_EQ(CellLayouts[0].Layout.LastHour, 2);
}

// --- Saved states ---------------------------------------------------------------

TEST_F(DataSetCommandsTest, ANewStateTakesTheLowestFreeNumberAndLeavesTheDataSetUnsaved) {
  Open(escuela_);
  Edit();
  Model().DataModified = true;
  for (const char* state : {"ESCUELA.K01", "ESCUELA.K02", "ESCUELA.K04"}) folder_.Write(state, "");
  const auto recent = Settings().RecentFiles;

  commands_.MSalvarestadoactualClick();
  const std::string state = folder_.File("ESCUELA.K03");
  ASSERT_TRUE(platform::FileExists(state));
  EXPECT_TRUE(Shown().empty());
  // A snapshot is no save: the user is still asked before the data set goes.
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_EQ(Settings().RecentFiles, recent);
  const std::string model = ModelImage();
  StagedDataSet staged;
  ASSERT_EQ(ReadDataSetFile(state, staged), 1);
  EXPECT_TRUE(EncodeDataSet(staged.Model) == model);

  // All 99 in use: the limit is shown and nothing is written.
  for (int n = 1; n <= 99; ++n) folder_.Write("ESCUELA.K" + std::string(n < 10 ? "0" : "") + std::to_string(n), "");
  const auto files = [this] {
    return std::distance(std::filesystem::directory_iterator(folder_.Path()), std::filesystem::directory_iterator());
  };
  const auto before = files();
  Forget();
  commands_.MSalvarestadoactualClick();
  EXPECT_TRUE(WasShown("limite de estados \nDeben ser borrados"));
  EXPECT_EQ(files(), before);
  EXPECT_EQ(FileBytes(state), "");
}

TEST_F(DataSetCommandsTest, AnAnonymousDataSetsStateIsWrittenWithoutTheAnonymousQuestion) {
  dialogs_.ParametersResults = {ParametersResult::Accepted};
  commands_.FileNew();
  Forget();
  commands_.MSalvarestadoactualClick();
  EXPECT_TRUE(platform::FileExists(folder_.File("anonimo.K01")));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DataSetCommandsTest, ARestoredStateIsSavedToTheDataSetsOwnFileNeverOverTheState) {
  Open(escuela_);
  const std::string state = folder_.Write("ESCUELA.K07", FileBytes(otra_));
  dialogs_.StateToRestore = state;
  commands_.MRecuperarEstadosAnterioresClick();
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(workspaces_.Called("OpenSolutionWorkspace"));
  const std::string restored = ModelImage();

  commands_.MSalvarDatosClick();
  EXPECT_EQ(FileBytes(state), FileBytes(otra_));
  EXPECT_TRUE(FileBytes(escuela_) == restored);
  EXPECT_FALSE(UnsavedEdits);

  // A state whose file has gone restores nothing and says nothing.
  Forget();
  commands_.RestoreSavedState(folder_.File("ESCUELA.K08"));
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(workspaces_.Calls.empty());

  // A state cut short is named and said to be damaged; the data set open
  // stays as it was.
  const std::string bytes = FileBytes(otra_);
  const std::string cut = folder_.Write("ESCUELA.K09", bytes.substr(0, bytes.size() * 2 / 3));
  const std::string before = ModelImage();
  Forget();
  commands_.RestoreSavedState(cut);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Archivo da\xF1" "ado o incompleto. (" + cut + ")");
  EXPECT_TRUE(workspaces_.Calls.empty());
  EXPECT_EQ(DataFilePath, escuela_);
  EXPECT_TRUE(ModelImage() == before);
}

// --- New data set, new solution, general parameters -----------------------------

TEST_F(DataSetCommandsTest, ANewDataSetIsAnonymousWithAWeekTheParametersDialogMayChange) {
  Open(escuela_);
  Model().Parameters.DaysPerWeek = 6;
  Model().Parameters.AllowMidHourSessions = 1;
  Model().Parameters.LockEntityNames = 1;
  // The dialog refuses twice: it comes back with what was typed in it.
  dialogs_.ParametersResults = {ParametersResult::Retry, ParametersResult::Retry, ParametersResult::Cancelled};
  commands_.FileNew();

  EXPECT_EQ(dialogs_.ParametersShownWithFields, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(DataFilePath, folder_.File("anonimo.dat"));
  const TimetableModel& m = Model();
  EXPECT_EQ(m.SubjectLineCount, 0);
  EXPECT_EQ(m.TeacherCount, 0);
  EXPECT_EQ(m.Parameters.DaysPerWeek, 5);
  EXPECT_EQ(m.Parameters.HoursPerDay, 6);
  EXPECT_EQ(m.Parameters.LockEntityNames, 0);
  EXPECT_EQ(m.Parameters.AllowMidHourSessions, 1);
  EXPECT_TRUE(m.DataLoaded && m.SolutionPresent && m.KeysPending);
  EXPECT_FALSE(m.DataModified || UnsavedEdits);
  EXPECT_EQ(std::string(DataFileTag.data()), CurrentDataFileTag);
  EXPECT_TRUE(WasShown("Su nombre es 'ANONIMO.DAT'"));
  EXPECT_EQ(workspaces_.Calls, (std::vector<std::string>{"CloseChildWindows", "ResetWorkTables", "ShowDataWorkspace 0",
                                                          "OpenSolutionWorkspace"}));
}

TEST_F(DataSetCommandsTest, TheGeneralParametersRebuildEveryWorkspaceOnlyWhenAccepted) {
  Open(escuela_);
  dialogs_.ParametersResults = {ParametersResult::Cancelled};
  commands_.MParametrosGeneralesClick();
  EXPECT_TRUE(workspaces_.Calls.empty());

  dialogs_.ParametersResults = {ParametersResult::Retry, ParametersResult::Accepted};
  commands_.MParametrosGeneralesClick();
  EXPECT_EQ(dialogs_.ParametersShownWithFields, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(workspaces_.Calls,
            (std::vector<std::string>{"CloseChildWindows", "ResetWorkTables", "OpenSolutionWorkspace"}));
}

TEST_F(DataSetCommandsTest, ANewSolutionIsBuiltOnlyAfterTheUserAgrees) {
  Open(escuela_);
  ui_.QueueAnswer(MessageAnswer::No);
  commands_.NuevaSolucClick();
  ASSERT_EQ(Shown().size(), 1u);  // nothing to save: only the confirmation
  EXPECT_TRUE(WasShown("La soluci\xF3n actual ser\xE1 eliminada"));
  EXPECT_EQ(ui_.Messages().back().safeAnswer, MessageAnswer::No);  // Enter keeps the timetable
  EXPECT_TRUE(workspaces_.Calls.empty());

  Forget();
  ui_.QueueAnswer(MessageAnswer::Yes);
  commands_.NuevaSolucClick();
  EXPECT_EQ(workspaces_.Calls, (std::vector<std::string>{"CloseSolutionWindows", "OpenSolutionWorkspace"}));
  const TimetableModel& m = Model();
  EXPECT_TRUE(m.SolutionPresent);
  EXPECT_GT(m.LastSessionIndex, 0);
  for (int i = 0; i <= m.LastSessionIndex; ++i) ASSERT_EQ(m.Sessions[i].PlacedCell, NotPlaced) << i;
}

TEST_F(DataSetCommandsTest, AnOldDataSetTakesItsTimetableFromALegacySolutionFile) {
  const std::string old = folder_.Write("VIEJO.DAT", legacy_files::DataSet('F'));
  folder_.Write("VIEJO.R01", legacy_files::Solution('F', legacy_files::SampleSessions('F'), ""));
  dialogs_.FilesToOpen = {old, folder_.File("VIEJO.R01")};
  commands_.FileOpen();
  ASSERT_EQ(dialogs_.Requests.size(), 2u);
  EXPECT_EQ(dialogs_.Requests[1].Pattern, "VIEJO.R?" "?");
  EXPECT_EQ(dialogs_.Requests[1].FilterText, "Archivos de soluciones de Rozedu (VIEJO.R?" "?)");
  EXPECT_TRUE(Model().SolutionPresent);
  EXPECT_EQ(Model().LastSessionIndex, 3);
  EXPECT_FALSE(WasShown("eliminada"));

  // A solution file of another name is refused; a new solution is offered.
  Forget();
  folder_.Write("OTRO.R01", legacy_files::Solution('F', legacy_files::SampleSessions('F'), ""));
  dialogs_.FilesToOpen = {old, folder_.File("OTRO.R01")};
  ui_.QueueAnswer(MessageAnswer::Ok);
  ui_.QueueAnswer(MessageAnswer::No);  // no new solution
  commands_.FileOpen();
  EXPECT_TRUE(WasShown("debe ser el mismo"));
  EXPECT_TRUE(WasShown("eliminada"));
  EXPECT_FALSE(Model().SolutionPresent);
}

// --- Merge and import -----------------------------------------------------------

TEST_F(DataSetCommandsTest, AMergedDataSetIsAnUnsavedAnonimoDat) {
  Open(escuela_);
  dialogs_.Merge = [this] {
    StagedDataSet merged;
    EXPECT_EQ(ReadDataSetFile(otra_, merged), 1);
    CommitDataSet(merged);
    return 1;
  };
  CellLayouts[0].Layout.LinesPerCell = 3;
  commands_.MAsistenteCombinarHorarios1Click();
  EXPECT_EQ(DataFilePath, folder_.File("anonimo.dat"));  // in the last data folder
  EXPECT_TRUE(Model().DataModified && UnsavedEdits && Model().DataLoaded);
  EXPECT_EQ(CellLayouts[0].Layout.LinesPerCell, 1);
  EXPECT_EQ(CellLayouts[5].Layout.LastHour, Model().Parameters.HoursPerDay);
  EXPECT_TRUE(workspaces_.Called("OpenSolutionWorkspace"));
}

TEST_F(DataSetCommandsTest, TheImportWizardsResultChoosesTheImporter) {
  struct Case {
    int tag;
    int converterState;
    std::optional<ImporterKind> importer;
  };
  const std::vector<Case> cases = {
      {0, 0, ImporterKind::Management},  {3, 0, ImporterKind::Management},
      {6, 0, ImporterKind::Management},  {20, 0, ImporterKind::Management},
      {1, 0, ImporterKind::PreviousEdition}, {2, 0, ImporterKind::Groups},
      {7, 1, ImporterKind::Management},  {7, 0, std::nullopt},
      {-1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag * 10 + c.converterState);
    UnsavedEdits = false;
    Open(escuela_);
    dialogs_.Importers.clear();
    dialogs_.ImportTag = c.tag;
    ASSERT_TRUE(WriteIniConverterState(c.converterState));
    commands_.MImportardatosClick();
    if (c.importer) {
      EXPECT_EQ(dialogs_.Importers, std::vector<ImporterKind>{*c.importer});
      EXPECT_EQ(DataFilePath, folder_.File("anonimo.dat"));
      EXPECT_TRUE(Model().DataLoaded);
      EXPECT_TRUE(UnsavedEdits);
      EXPECT_EQ(Model().Parameters.LockEntityNames, 1);
      EXPECT_TRUE(workspaces_.Called("ShowDataWorkspace 1"));
    } else {
      // Nothing imported: no data set, and none half made.
      EXPECT_TRUE(dialogs_.Importers.empty());
      EXPECT_TRUE(DataFilePath.empty());
      EXPECT_FALSE(Model().DataLoaded);
      EXPECT_EQ(Model().Parameters.LockEntityNames, 0);
      EXPECT_TRUE(workspaces_.Called("ShowStartMenu"));
    }
  }
}

TEST_F(DataSetCommandsTest, TheImporterRunsOnTheNewDataSetsWeekAndAFailedOneLeavesNoDataSet) {
  Open(escuela_);
  Model().Parameters.HalfHourMode = 1;
  DataErrorFlag = 1;
  dialogs_.ImportTag = 0;
  // The dialog asks to be shown again once, then is accepted.
  dialogs_.ParametersResults = {ParametersResult::Retry, ParametersResult::Accepted};
  struct Seen {
    int halfHours = -1;
    int errorFlag = -1;
    std::size_t parametersShown = 0;
    std::string status;
    int busy = 0;
    bool loaded = true;
  } seen;
  dialogs_.DuringImport = [&] {
    seen = {Model().Parameters.HalfHourMode, DataErrorFlag, dialogs_.ParametersShownWithFields.size(),
            ui_.StatusTexts().empty() ? "" : ui_.StatusTexts().back(), ui_.BusyDepth(), Model().DataLoaded};
  };
  commands_.MImportardatosClick();
  EXPECT_EQ(seen.halfHours, 0);
  EXPECT_EQ(seen.errorFlag, 0);
  EXPECT_EQ(dialogs_.ParametersShownWithFields, (std::vector<bool>{false, true}));
  EXPECT_EQ(seen.parametersShown, 2u);
  EXPECT_EQ(seen.status, "Importando");
  EXPECT_EQ(seen.busy, 1);
  // Nothing counts as loaded while the tables are being imported.
  EXPECT_FALSE(seen.loaded);
  EXPECT_EQ(ui_.StatusTexts().back(), "");
  EXPECT_EQ(ui_.BusyDepth(), 0);
  EXPECT_TRUE(Model().DataLoaded);
  EXPECT_TRUE(workspaces_.Called("ShowDataWorkspace 1"));

  // The importer said why it stopped: no data set, none half made.
  Open(escuela_);
  dialogs_.ImportSucceeds = false;
  dialogs_.DuringImport = nullptr;
  commands_.MImportardatosClick();
  EXPECT_TRUE(DataFilePath.empty());
  EXPECT_FALSE(Model().DataLoaded);
  EXPECT_EQ(Model().Parameters.LockEntityNames, 0);
  EXPECT_TRUE(workspaces_.Called("ShowStartMenu"));
  EXPECT_FALSE(workspaces_.Called("ShowDataWorkspace 1"));
  EXPECT_EQ(ui_.BusyDepth(), 0);
}

TEST_F(DataSetCommandsTest, AnImportThatImportedNothingLeavesTheAutomaticCopyAlone) {
  Open(escuela_);
  Settings().AutosaveMinutes = 1;
  std::int64_t now = 1000;
  AutosaveClock clock([&now] { return now; });
  now += 61;
  ASSERT_EQ(clock.Tick(false), AutosaveClock::TickResult::Copied);
  const std::string copy = FileBytes(AutomaticCopyPath());

  for (const auto& [tag, converterState] : {std::pair{-1, 1}, std::pair{9, 0}}) {
    dialogs_.ImportTag = tag;
    ASSERT_TRUE(WriteIniConverterState(converterState));
    commands_.MImportardatosClick();
    now += 61;
    EXPECT_EQ(clock.Tick(false), AutosaveClock::TickResult::NoDataSet);
    EXPECT_EQ(FileBytes(AutomaticCopyPath()), copy);
  }
}

}  // namespace
