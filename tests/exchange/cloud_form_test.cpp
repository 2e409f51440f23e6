// The cloud dialog against an FTP server on this machine: a save stores the
// archive with the data set and its settings and leaves the data set as it
// was; the limit of 20 counts archives only and lets a replacement through;
// an open from the menu asks to save first and then holds exactly the stored
// data set, named in the nube folder; a fetched copy that is not a data set,
// is cut short or does not arrive leaves every local file as it was; the
// archive fetched is the one listed
// under the name whatever its case, and a hostile one writes nothing outside
// that folder; a delete asks, removes and lists again; a server
// that does not answer is said within the time-out, the dialog staying
// open meanwhile; a slow server is stopped at the overall limit and said,
// or by the user through the progress window, an upload stopped either way
// leaves the server's earlier copy as it was, and while a step waits no
// other window takes a command, and a server still reading an upload is
// waited for; a save whose rename is refused or cancelled, or whose upload
// the server keeps in part (SIZE answered or refused), leaves no partial
// file on the server (or names the one it would not delete) and every
// local file as it was; a cancel while the server renames is answered with
// what it holds (SIZE asked where the listing shows no sizes), and a save
// done meanwhile is kept here as any save; what such a cancel leaves
// unknown (a rename the server may still make, a folder that no longer
// lists) is said, and the clean-up names itself and stops at a cancel of
// its own; a server that will not rename onto an archive has it moved aside
// and replaced, or put back after a failure, a move aside still held at a
// cancel is said with both names and undone by the next listing, and a
// leftover is named only once a listing shows it; a slow upload still moving is
// not stopped at the limit; two saves of one name at a time leave one whole
// archive; a name
// too long is refused with its reason, one stored otherwise than typed is
// shown before the save and said after it, one pasted with its accents
// apart is the name it shows; without the centre's folder nothing
// is listed; each refusal says what was wrong with which file and that the
// local copy stays; names that hide characters are listed with them made
// visible, and one that is not UTF-8 opens as listed and is saved back
// under its name; only what the program moved aside itself goes back, and
// never after a delete or once another archive holds its name, after the
// program starts again too, and of several copies of a name only the
// newest, never one older than a copy another computer moved aside; the
// upload a killed save left is cleared once no save holds it; archives
// whose names differ only in case keep a local copy each, and a save over
// one asks first; Enter and Esc keep the archive a question asks about.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <regex>
#include <thread>

#include "bench/zero_archive.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "exchange/cloud_form.h"
#include "exchange/exchange_fixture.h"
#include "exchange/network_user.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/network.h"
#include "platform/qt/qt_text.h"
#include "platform/zip_archive.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/file_messages.h"
#include "storage/open_data_set.h"
#include "support/loopback_server.h"
#include "support/sanitizers.h"
#include "support/ui/ui_harness.h"
#include "widgets/qt_user_interface.h"

namespace {

namespace fs = std::filesystem;
using exchange_test::ProgressWindow;
using exchange_test::PumpingUserInterface;
using exchange_test::ServerReads;
using exchange_test::WatchSteps;
using platform::MessageAnswer;

constexpr const char* kCentre = "28001234";

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) bytes = "<none>";
  return bytes;
}

// The names of a folder's entries, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The main window with a real school open from a folder of its own, and the
// cloud configured on an FTP server that holds the centre's folder.
class CloudFormTest : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(5)});
    dataModule_ = std::make_unique<TDataMod>();
    main_ = TMainForm::Start();
    ASSERT_TRUE(main_->ModelAllocated());
    ASSERT_TRUE(ftp_.Server().Started());
    Configure(kCentre, ftp_.Url());
    school_ = schools_.Write("ESCUELA.DAT", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"));
    Commands().MHistClick(school_);
    ASSERT_EQ(DataFilePath, school_);
    ui_.Clear();
  }
  void TearDown() override {
    SetWindowLauncher("TFormNube", {});
    main_.reset();
    dataModule_.reset();
    UnsavedEdits = false;
    DataFilePath.clear();
    SplitDataFilePath();
    platform::SetNetworkTimeouts({});
    ExchangeFixture::TearDown();
  }

  void Configure(const std::string& centre, const std::string& url) { Configure(centre, url, ftp_); }
  void Configure(const std::string& centre, const std::string& url, const LoopbackFtp& account) {
    platform::IniFile ini(platform::IniFilePath());
    ASSERT_TRUE(ini.WriteString("Centro", "IdCentro", centre));
    ASSERT_TRUE(ini.WriteString("Nube", "URL", url));
    ASSERT_TRUE(ini.WriteString("Nube", "Usuario", account.User()));
    ASSERT_TRUE(ini.WriteString("Nube", "Clave", account.Password()));
  }

  DataSetCommands& Commands() { return main_->FileCommands(); }

  // The dialog as the command makes it, shown and listed.
  std::unique_ptr<TFormNube> Dialog(int tag) {
    auto form = CreateForm<TFormNube>(nullptr, tag, &Commands());
    form->show();
    form->FormCreate(*exchange::ReadCloudSettings());
    return form;
  }

  // Types a name, accented letters too, over the field's text.
  // The user cancels once, as soon as the server has had `count` of
  // `command` and the progress window lets them; `cancelled` says so.
  static void CancelOnceAfter(PumpingUserInterface& user, exchange_test::LoggingFtp& logging, const char* command,
                              int count, bool& cancelled) {
    user.OnPump = [&logging, command, count, &cancelled] {
      NetworkProgressDialog* progress = ProgressWindow();
      if (cancelled || !progress || !progress->BCancelar()->isEnabled() || logging.Count(command) < count) return;
      cancelled = true;
      QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
    };
  }

  static void TypeName(TFormNube& form, const QString& name) {
    form.EdNombre()->clear();
    for (const QChar c : name) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(form.EdNombre(), &press);
    }
  }
  // Types it and presses OK.
  static void SaveAs(TFormNube& form, const QString& name) {
    TypeName(form, name);
    QTest::mouseClick(form.BOK(), Qt::LeftButton);
  }

  // The open data set stored in the cloud as "mi_horario", opened from
  // there (the local copy `own` then being the open data set) and edited:
  // its first teacher renamed "Editado".
  void OpenEditedCloudCopy(const std::string& own) {
    const auto save = Dialog(1);
    SaveAs(*save, QStringLiteral("mi_horario"));
    ASSERT_EQ(save->result(), QDialog::Accepted);
    const auto first = Dialog(2);
    first->EdNombre()->setText(QStringLiteral("mi_horario"));
    QTest::mouseClick(first->BOK(), Qt::LeftButton);
    ASSERT_EQ(DataFilePath, own);
    SetField(Model().Teachers[0].NOMBRE, "Editado");
  }

  // The user's copy, stored, opened from the cloud (the local copy in
  // `nube`), edited and saved here; what the cloud holds of it in `stored`.
  void SaveEditedCloudCopy(const std::string& nube, std::string& stored) {
    ASSERT_NO_FATAL_FAILURE(OpenEditedCloudCopy(platform::ResolveFileName(nube, "mi_horario.dat")));
    ASSERT_EQ(Commands().WriteDataFile(), 1);
    stored = FileBytes(Stored("mi_horario.zip"));
  }

  // The dialog's save as "mi_horario", the user acting meanwhile; how long
  // it took.
  std::chrono::steady_clock::duration SavedWith(PumpingUserInterface& user, TFormNube& form) {
    platform::SetUserInterface(&user);
    const auto start = std::chrono::steady_clock::now();
    SaveAs(form, QStringLiteral("mi_horario"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    platform::SetUserInterface(&ui_);
    return elapsed;
  }

  // The files of a folder with their bytes.
  static std::vector<std::pair<std::string, std::string>> FolderFiles(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : Entries(folder)) files.emplace_back(name, FileBytes(folder + "/" + name));
    return files;
  }

  // An open that did not happen: the local copy of `nube` (its only file)
  // and the open data set (`image`) as they were, the dialog still up.
  void ExpectNothingOpened(const std::string& nube, const std::string& image, const QDialog& form) const {
    EXPECT_EQ(Entries(nube), std::vector<std::string>{"mi_horario.dat"});
    EXPECT_EQ(FileBytes(nube + "/mi_horario.dat"), "the local copy");
    EXPECT_TRUE(EncodeDataSet(Model()) == image);
    EXPECT_EQ(DataFilePath, school_);
    EXPECT_NE(form.result(), QDialog::Accepted);
  }

  // A file of the centre's folder on the server.
  std::string Stored(const std::string& name) const { return ftp_.Home(std::string(kCentre) + "/" + name); }
  void Store(const std::string& name, const std::string& bytes = "x") const {
    ASSERT_TRUE(platform::WriteFileAtomically(Stored(name), bytes));
  }

  // The names of the grid's rows, down to the first empty one.
  static std::vector<std::string> GridNames(const TFormNube& form) {
    std::vector<std::string> names;
    for (int row = 0; row < form.SG()->rowCount(); ++row) {
      const QTableWidgetItem* item = form.SG()->item(row, 1);
      if (!item) break;
      names.push_back(item->text().toStdString());
    }
    return names;
  }

  // A save of the open data set as `name` by a run of the program of its
  // own (a process, which ends), in the data folder as it stands; killed
  // once the server has had `killAtRename` renames, when given.
  void SaveInAnotherRun(const exchange_test::LoggingFtp& logging, const exchange::CloudSettings& settings,
                        const std::string& name, int killAtRename = 0) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct : exchange::NetworkProgress {
        void Begin(std::string_view) override {}
        void End() override {}
        bool Waiting() override { return true; }
      } progress;
      exchange::CloudStore store(settings);
      (void)store.Save(name, name, Commands(), progress);
      ::_exit(0);
    }
    if (killAtRename > 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (logging.Count("RNTO") < killAtRename && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFSIGNALED(status), killAtRename > 0);
  }

  LoopbackFtp ftp_{{kCentre}};
  TempFolder schools_;
  std::string school_;
  std::unique_ptr<TDataMod> dataModule_;
  std::unique_ptr<TMainForm> main_;
};

TEST_F(CloudFormTest, ASaveStoresTheDataSetAndItsSettingsAndLeavesTheDataSetAsItWas) {
  // The INI file holds the account's password: reading it makes it the
  // owner's alone.
  fs::permissions(platform::IniFilePath(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  UnsavedEdits = true;
  const std::string ownFile = FileBytes(school_);
  const std::string image = EncodeDataSet(Model());
  const auto form = Dialog(1);
  EXPECT_EQ(form->EdNombre()->text(), QStringLiteral("ESCUELA"));

  EXPECT_EQ(fs::status(platform::IniFilePath()).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);

  SaveAs(*form, QStringLiteral("Mi Horário Final"));

  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->EdNombre()->text(), QStringLiteral("Mi Horario Final"));
  std::vector<platform::ZipEntry> entries;
  ASSERT_TRUE(platform::ReadZipArchive(
      FileBytes(Stored("mi_horario_final.zip")), [](std::string_view) { return true; }, 1 << 24, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "mi_horario_final.dat");
  EXPECT_EQ(entries[0].Bytes, image);
  EXPECT_EQ(entries[1].Name, "mi_horario_final.cfg");
  EXPECT_EQ(entries[1].Bytes, EncodeSettings(SettingsMode::DataSet));
  // A copy, not a save of the data set.
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_EQ(DataFilePath, school_);
  EXPECT_EQ(FileBytes(school_), ownFile);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"El horario se ha guardado en la nube como mi_horario_final."});
}

TEST_F(CloudFormTest, TheLimitCountsArchivesOnlyAndAlwaysLetsAReplacementThrough) {
  for (int i = 1; i <= 20; ++i) Store("h" + std::to_string(i) + ".zip");
  fs::create_directory(Stored("carpeta.zip"));
  Store("notas.txt");

  const auto twenty = Dialog(1);
  EXPECT_EQ(GridNames(*twenty).size(), 20u);
  SaveAs(*twenty, QStringLiteral("nuevo"));
  EXPECT_EQ(twenty->result(), QDialog::Accepted);
  EXPECT_TRUE(fs::exists(Stored("nuevo.zip")));

  const auto full = Dialog(1);
  // Every archive is shown, the 21st too.
  EXPECT_EQ(GridNames(*full).size(), 21u);
  SaveAs(*full, QStringLiteral("otro"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"El n\xFAmero m\xE1ximo de archivos es 20."});
  EXPECT_EQ(full->windowTitle(), QStringLiteral("El número máximo de archivos es 20."));
  EXPECT_TRUE(full->BOK()->isHidden());
  EXPECT_NE(full->result(), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(Stored("otro.zip")));

  const auto replace = Dialog(1);
  SaveAs(*replace, QStringLiteral("h7"));
  EXPECT_EQ(replace->result(), QDialog::Accepted);
  EXPECT_GT(fs::file_size(Stored("h7.zip")), 1u);
}

TEST_F(CloudFormTest, AnOpenFromTheMenuAsksToSaveFirstAndThenHoldsTheStoredDataSet) {
  const auto save = Dialog(1);
  SaveAs(*save, QStringLiteral("Guardado"));
  ASSERT_EQ(save->result(), QDialog::Accepted);
  const std::string stored = EncodeDataSet(Model());
  // Another data set with edits of its own is open when the copy is opened.
  const std::string other =
      schools_.Write("OTRA.DAT", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT"));
  Commands().MHistClick(other);
  ASSERT_EQ(DataFilePath, other);
  UnsavedEdits = true;
  ui_.Clear();
  ui_.QueueAnswer(MessageAnswer::No);
  SetWindowLauncher("TFormNube", [this](QWidget* owner, int tag) { (void)TFormNube::Run(owner, tag, Commands()); });
  main_->UpdateActions();

  WhenShown<TFormNube> open([](TFormNube& form) {
    const QTableWidget* grid = form.SG();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::mouseClick(form.BOK(), Qt::LeftButton);
  });
  QAction* command = main_->Command("MAbrirhorariodesdelanube");
  ASSERT_TRUE(command->isEnabled());
  command->trigger();

  EXPECT_EQ(open.Count(), 1);
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_EQ(ui_.Messages()[0].text, "Archivo actual (OTRA) ha sido modificado. \xBFSalvar?");
  EXPECT_EQ(EncodeDataSet(Model()), stored);
  EXPECT_EQ(DataFilePath, platform::ResolveFileName(start_.File("nube"), "guardado.dat"));
  EXPECT_FALSE(UnsavedEdits);
  for (const std::string& recent : Settings().RecentFiles) EXPECT_EQ(recent.find("nube"), std::string::npos);
}

TEST_F(CloudFormTest, TheListedArchiveIsFetchedAndNothingElseLeavesIt) {
  TempFolder elsewhere;
  const std::string absolute = elsewhere.File("absoluta.dat");
  std::string archive;
  // Only the files at the archive's root are the data set's, in any case.
  ASSERT_TRUE(platform::BuildZipArchive({{"../fuera.dat", "x"},
                                         {absolute, "x"},
                                         {"sub/../../escapa.cfg", "x"},
                                         {"../escuela.cfg", "x"},
                                         {"dentro/Escuela.dat", "x"},
                                         {"escuela.cfg", EncodeSettings(SettingsMode::DataSet)},
                                         {"ESCUELA.DAT", FileBytes(school_)}},
                                        archive));
  Store("Escuela.zip", archive);

  // The field holds the open data set's name, ESCUELA: it names the
  // archive listed as Escuela, which is the one fetched. A name with
  // capitals has a folder of its own in nube.
  const auto form = Dialog(2);
  ASSERT_TRUE(form->BOK()->isEnabled());
  QTest::mouseClick(form->BOK(), Qt::LeftButton);

  EXPECT_EQ(form->result(), QDialog::Accepted);
  const std::string nube = start_.File("nube") + "/Escuela";
  EXPECT_EQ(DataFilePath, nube + "/Escuela.dat");
  EXPECT_EQ(Entries(nube), (std::vector<std::string>{"Escuela.CFG", "Escuela.dat", "Escuela.zip"}));
  EXPECT_FALSE(fs::exists(start_.File("fuera.dat")));
  EXPECT_FALSE(fs::exists(start_.File("escapa.cfg")));
  EXPECT_FALSE(fs::exists(absolute));
}

TEST_F(CloudFormTest, AFetchedCopyThatCannotBeOpenedLeavesEveryLocalFileAsItWas) {
  // The user's copy, stored, opened from the cloud and edited.
  const std::string nube = start_.File("nube");
  const std::string own = platform::ResolveFileName(nube, "mi_horario.dat");
  ASSERT_NO_FATAL_FAILURE(OpenEditedCloudCopy(own));
  const std::string edited = EncodeDataSet(Model());
  const std::string settings = EncodeSettings(SettingsMode::DataSet);

  std::string noise(std::size_t(48) << 20, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string archive;
    std::string message;  // the start of the message after the save question
    bool cut = false;     // the server goes while it sends the archive
  };
  // The refusal says which file it was and that the local copy stays.
  const std::string notOpened =
      "\nEl archivo mi_horario.dat de mi_horario.zip, tra\xED" "do de la nube, no se ha "
      "abierto. Se conserva la copia local " + own + ".";
  Case cases[] = {
      {"26 bytes of text", {}, "Archivo incompatible." + notOpened},
      {"the data set cut short", {}, "Archivo da\xF1" "ado o incompleto." + notOpened},
      // Last: the server is gone after it.
      {"the server gone mid-transfer", noise, "No se ha podido traer el horario de la nube: ", true},
  };
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"mi_horario.dat", "Esto no es un horario.\r\n\r\n"}, {"mi_horario.cfg", settings}}, cases[0].archive));
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"mi_horario.dat", edited.substr(0, edited.size() / 2)}, {"mi_horario.cfg", settings}}, cases[1].archive));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store("mi_horario.zip", c.archive);
    UnsavedEdits = true;
    const auto again = Dialog(2);
    again->EdNombre()->setText(QStringLiteral("mi_horario"));
    // What nube holds once the question has been answered and the edits
    // saved: what it must still hold after the failed open.
    PumpingUserInterface pumping;
    pumping.QueueAnswer(MessageAnswer::Yes);
    std::vector<std::pair<std::string, std::string>> saved;
    pumping.OnPump = [&] {
      if (saved.empty()) {
        for (const std::string& name : Entries(nube)) saved.emplace_back(name, FileBytes(nube + "/" + name));
      }
      if (c.cut && ServerReads(Stored("mi_horario.zip"))) ftp_.Server().Stop();
    };
    platform::SetUserInterface(&pumping);
    QTest::mouseClick(again->BOK(), Qt::LeftButton);
    platform::SetUserInterface(&ui_);

    ASSERT_EQ(pumping.Messages().size(), 2u);
    EXPECT_EQ(pumping.Messages()[0].text, "Archivo actual (mi_horario) ha sido modificado. \xBFSalvar?");
    EXPECT_TRUE(pumping.Messages()[1].text.starts_with(c.message)) << pumping.Messages()[1].text;
    std::vector<std::pair<std::string, std::string>> now;
    for (const std::string& name : Entries(nube)) now.emplace_back(name, FileBytes(nube + "/" + name));
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(now == saved);
    EXPECT_EQ(FileBytes(own), edited);
    EXPECT_EQ(EncodeDataSet(Model()), edited);
    EXPECT_EQ(DataFilePath, own);
    EXPECT_NE(again->result(), QDialog::Accepted);
  }
}

// Archives of entries that inflate to 250 MB of zeros each, 10 MB on the
// server at most, and a download larger than memory: each is refused,
// named, while the program's address space has room for 64 MB more than it
// held, and costs no local file.
TEST_F(CloudFormTest, AHostileArchiveIsRefusedWithinItsMemoryBound) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
  const std::string nube = start_.File("nube");
  fs::create_directories(nube);
  ASSERT_TRUE(platform::WriteFileAtomically(nube + "/mi_horario.dat", "the local copy"));
  std::vector<ZeroEntry> folders;
  for (int i = 0; i < 40; ++i) folders.push_back({"d" + std::to_string(10 + i) + "/mi_horario.dat", 250});
  const std::string kept = " Se conserva la copia local " + nube + "/mi_horario.dat.";
  const auto tooLarge = [&](const std::string& entry) {
    return "El archivo " + entry + " de mi_horario.zip, tra\xED" "do de la nube, es mayor que cualquier horario de "
           "este programa." + kept;
  };
  struct Case {
    std::string archive;
    std::string message;
    std::uintmax_t holes = 0;  // else a file of this many zero bytes, none of them on the disk
  };
  const Case cases[] = {
      {ZeroArchive(folders), "El archivo mi_horario.zip de la nube no contiene un horario." + kept},
      {ZeroArchive({{"mi_horario.dat", 250}}), tooLarge("mi_horario.dat")},
      {ZeroArchive({{"MI_HORARIO.DAT", 250}, {"mi_horario.dat", 250}, {"Mi_Horario.dat", 250}}),
       tooLarge("MI_HORARIO.DAT")},
      // Within what the download accepts, beyond what memory holds here.
      {"",
       "No se ha podido traer el horario de la nube: no hay memoria suficiente para la respuesta del servidor." +
           kept,
       std::uintmax_t(96) << 20},
  };
  const std::string image = EncodeDataSet(Model());
  UnsavedEdits = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_LT(c.archive.size(), std::size_t(11) << 20);
    Store("mi_horario.zip", c.archive);
    if (c.holes) fs::resize_file(Stored("mi_horario.zip"), c.holes);
    const auto form = Dialog(2);
    form->EdNombre()->setText(QStringLiteral("mi_horario"));
    ui_.Clear();
    {
      const ScopedAddressSpaceCap cap(std::size_t(64) << 20);
      ASSERT_TRUE(cap.Applied());
      QTest::mouseClick(form->BOK(), Qt::LeftButton);
    }
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    ExpectNothingOpened(nube, image, *form);
  }
}

// The data set fetched is read under the step's window: a cancel pressed
// while it is read, or the step's limit passed meanwhile, leaves the open
// data set and every local file as they were.
TEST_F(CloudFormTest, TheReadOfAFetchedDataSetIsPartOfTheStep) {
  const std::string nube = start_.File("nube");
  fs::create_directories(nube);
  ASSERT_TRUE(platform::WriteFileAtomically(nube + "/mi_horario.dat", "the local copy"));
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"mi_horario.dat", FileBytes(school_)}, {"mi_horario.cfg", EncodeSettings(SettingsMode::DataSet)}}, archive));
  Store("mi_horario.zip", archive);
  const std::string image = EncodeDataSet(Model());
  UnsavedEdits = false;
  struct Case {
    bool cancel;          // else the user waits past the limit
    std::string message;  // none after a cancel
  };
  const Case cases[] = {
      {true, ""},
      {false, "No se ha podido abrir el horario mi_horario de la nube en 2 segundos. Se conserva la copia local " +
                  nube + "/mi_horario.dat."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancel ? "cancelled" : "past the limit");
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::seconds(2)});
    const auto form = Dialog(2);
    form->EdNombre()->setText(QStringLiteral("mi_horario"));
    PumpingUserInterface user;
    bool acted = false;
    // The fetched files wait beside the local copy while the data set is read.
    user.OnPump = [&] {
      NetworkProgressDialog* progress = ProgressWindow();
      if (acted || !progress || !fs::exists(nube + "/mi_horario" + std::string(platform::kDownloadSuffix))) return;
      acted = true;
      if (c.cancel) {
        QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
      }
    };
    platform::SetUserInterface(&user);
    QTest::mouseClick(form->BOK(), Qt::LeftButton);
    platform::SetUserInterface(&ui_);

    EXPECT_TRUE(acted);
    EXPECT_EQ(user.MessageTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(ProgressWindow(), nullptr);
    ExpectNothingOpened(nube, image, *form);
  }
}

TEST_F(CloudFormTest, ADeleteAsksRemovesTheArchiveAndListsTheFolderAgain) {
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) Store(name);
  const auto form = Dialog(2);
  EXPECT_EQ(GridNames(*form), (std::vector<std::string>{"a", "b", "c"}));
  form->SGClick(1);
  ASSERT_TRUE(form->BBorrar()->isEnabled());

  ui_.QueueAnswer(MessageAnswer::No);
  QTest::mouseClick(form->BBorrar(), Qt::LeftButton);
  EXPECT_TRUE(fs::exists(Stored("b.zip")));
  ui_.QueueAnswer(MessageAnswer::Yes);
  QTest::mouseClick(form->BBorrar(), Qt::LeftButton);

  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"\xBF" "Esta usted seguro?.", "\xBF" "Esta usted seguro?."}));
  EXPECT_FALSE(fs::exists(Stored("b.zip")));
  EXPECT_EQ(GridNames(*form), (std::vector<std::string>{"a", "c"}));
  for (int column = 0; column < 3; ++column) EXPECT_EQ(form->SG()->item(2, column), nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->BBorrar()->isEnabled());
}

// Enter and Esc on "¿Esta usted seguro?" of a delete and on "¿Desea
// reemplazarlo?" of a save over another archive keep the archive.
TEST_F(CloudFormTest, EnterAndEscKeepTheArchiveAQuestionAsksAbout) {
  const std::string theirs = "the archive of another data set";
  QtUserInterface qt;
  platform::SetUserInterface(&qt);
  for (const bool remove : {true, false}) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      SCOPED_TRACE(std::string(remove ? "delete" : "replace") + (key == Qt::Key_Return ? ", Enter" : ", Esc"));
      Store("horario_1a.zip", theirs);
      const auto form = Dialog(remove ? 2 : 1);
      // The question gets the key; any box after it (the delete or the save
      // it let through) its own answer.
      QString asked;
      QTimer boxes;
      QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const bool first = asked.isEmpty();
        if (first) asked = box->text();
        QTest::keyClick(box, first ? key : Qt::Key_Escape);
      });
      boxes.start(10);
      if (remove) {
        form->SGClick(0);
        QTest::mouseClick(form->BBorrar(), Qt::LeftButton);
      } else {
        SaveAs(*form, QStringLiteral("Horário 1A"));
      }
      EXPECT_TRUE(asked.contains(remove ? QStringLiteral("Esta usted seguro") : QStringLiteral("Desea reemplazarlo")))
          << asked.toStdString();
      EXPECT_TRUE(FileBytes(Stored("horario_1a.zip")) == theirs);
      EXPECT_EQ(GridNames(*form), std::vector<std::string>{"horario_1a"});
      EXPECT_NE(form->result(), QDialog::Accepted);
    }
  }
  platform::SetUserInterface(&ui_);
}

TEST_F(CloudFormTest, AServerThatDoesNotAnswerIsSaidWithinTheTimeout) {
  platform::SetNetworkTimeouts({std::chrono::seconds(1), std::chrono::seconds(1)});
  ftp_.Server().Pause();
  const auto start = std::chrono::steady_clock::now();
  // The window keeps painting while it waits (window messages run), but
  // does not close.
  auto paused = CreateForm<TFormNube>(nullptr, 1, &Commands());
  paused->show();
  PumpingUserInterface pumping;
  int closes = 0;
  pumping.OnPump = [&] {
    if (closes++ > 0) return;
    paused->close();
    QTest::keyClick(paused.get(), Qt::Key_Escape);
  };
  platform::SetUserInterface(&pumping);
  paused->FormCreate(*exchange::ReadCloudSettings());
  platform::SetUserInterface(&ui_);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_GT(closes, 0);
  EXPECT_TRUE(paused->isVisible());
  ASSERT_EQ(pumping.Messages().size(), 1u);
  EXPECT_EQ(pumping.Messages()[0].text, "No se puede conectar con la nube: el servidor no ha respondido a tiempo.");
  EXPECT_TRUE(paused->BOK()->isHidden());
  EXPECT_TRUE(paused->BBorrar()->isHidden());

  ui_.Clear();
  ftp_.Server().Stop();
  const auto stopped = Dialog(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No se puede conectar con la nube: el servidor no responde."});
  EXPECT_TRUE(stopped->BOK()->isHidden());
}

TEST_F(CloudFormTest, ASlowServerIsStoppedAtTheLimitAndSaidOrByTheUser) {
  const std::string listing = "Listando los horarios de la nube...";
  const std::string fetching = "Trayendo el horario Escuela de la nube...";
  const std::string tooSlow = "el servidor no ha terminado la operaci\xF3n en 2 segundos.";
  struct Case {
    const char* slow;      // the command whose data trickles
    bool cancel;           // the user cancels the slow step as it shows
    std::string step;      // the step the window names last
    std::string message;   // none after a cancel
    int dialogs;           // a first listing stopped either way opens no dialog
  };
  const Case cases[] = {
      {"LIST", false, listing, "No se puede conectar con la nube: " + tooSlow, 0},
      {"LIST", true, listing, "", 0},
      {"RETR", false, fetching, "No se ha podido traer el horario de la nube: " + tooSlow, 1},
      {"RETR", true, fetching, "", 1},
  };
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive({{"Escuela.dat", FileBytes(school_)}}, archive));
  const std::string image = EncodeDataSet(Model());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slow) + (c.cancel ? " cancelled" : " at the limit"));
    // A listing line takes several seconds at this pace, an archive minutes.
    LoopbackFtp slow({kCentre}, {c.slow, 4});
    ASSERT_TRUE(slow.Server().Started());
    ASSERT_TRUE(platform::WriteFileAtomically(slow.Home(std::string(kCentre) + "/Escuela.zip"), archive));
    Configure(kCentre, slow.Url(), slow);
    // A cancel does not wait for the limit; the stall time-out, longer
    // than the limit, is not what stops the step.
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(60),
                                  c.cancel ? std::chrono::seconds(60) : std::chrono::seconds(2)});
    PumpingUserInterface user;
    std::vector<std::string> steps;
    WatchSteps(user, steps, c.cancel ? c.step : "");
    WhenShown<TFormNube> shown([](TFormNube& form) {
      // The name field holds ESCUELA, which names the archive Escuela.
      if (form.BOK()->isVisible()) QTest::mouseClick(form.BOK(), Qt::LeftButton);
      form.reject();
    });
    platform::SetUserInterface(&user);
    const auto start = std::chrono::steady_clock::now();
    (void)TFormNube::Run(nullptr, 2, Commands());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    platform::SetUserInterface(&ui_);

    // Well before any time-out but the limit of 2 seconds, however busy
    // the machine.
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), c.step);
    EXPECT_EQ(user.MessageTexts(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(shown.Count(), c.dialogs);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(DataFilePath, school_);
    EXPECT_EQ(EncodeDataSet(Model()), image);
  }
}

TEST_F(CloudFormTest, AnUploadStoppedHalfWayLeavesTheServersCopyAsItWas) {
  const std::string sending = "Enviando el horario escuela a la nube...";
  using std::chrono::seconds;
  struct Case {
    const char* slow;     // the command whose data trickles, if any
    int bytesPerSecond;   // its pace
    bool cancel;          // the user cancels the upload as it shows
    seconds stall;        // the time-outs of the calls
    seconds overall;
    std::string message;  // none after a cancel or a good save
  };
  const Case cases[] = {
      // The archive takes minutes at this pace.
      {"STOR", 4, true, seconds(10), seconds(60), ""},
      {"STOR", 4, false, seconds(10), seconds(2),
       "No se ha podido guardar el horario en la nube: el servidor no ha terminado la operaci\xF3n en 2 segundos."},
      {"", 0, false, seconds(10), seconds(2), ""},
      // A couple of seconds: the server still reads the upload long after
      // the last byte has left here, and answers it only then.
      {"STOR", 1500, false, seconds(1), seconds(20), ""},
  };
  const std::string earlier = "the copy the server held before";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slow) + " at " + std::to_string(c.bytesPerSecond) +
                 (c.cancel ? " cancelled" : " not cancelled"));
    LoopbackFtp server({kCentre}, {c.slow, c.bytesPerSecond});
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/escuela.zip", earlier));
    Configure(kCentre, server.Url(), server);
    platform::SetNetworkTimeouts({seconds(5), c.stall, c.overall});
    PumpingUserInterface user;
    std::vector<std::string> steps;
    WatchSteps(user, steps, "");
    // The user cancels while the server writes a file of the folder.
    const auto upload = [folder] {
      const std::vector<std::string> names = Entries(folder);
      return std::any_of(names.begin(), names.end(),
                         [&](const std::string& name) { return ServerReads(folder + "/" + name); });
    };
    // Once: the clean-up after it can be cancelled too, while the server
    // may still hold the stopped upload's file open.
    if (c.cancel) {
      user.OnPump = [watch = user.OnPump, upload, cancelled = false]() mutable {
        watch();
        NetworkProgressDialog* progress = ProgressWindow();
        if (!cancelled && progress && progress->BCancelar()->isEnabled() && upload()) {
          cancelled = true;
          QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
        }
      };
    }
    WhenShown<TFormNube> shown([](TFormNube& form) {
      // The archive escuela, named as listed: it is replaced unasked.
      form.EdNombre()->setText(QStringLiteral("escuela"));
      if (form.BOK()->isVisible()) QTest::mouseClick(form.BOK(), Qt::LeftButton);
      form.reject();
    });
    platform::SetUserInterface(&user);
    (void)TFormNube::Run(nullptr, 1, Commands());
    platform::SetUserInterface(&ui_);

    // A stopped upload's file is deleted in a step of its own.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(),
              c.cancel || !c.message.empty() ? "Borrando del servidor el archivo que sobra..." : sending);
    EXPECT_EQ(user.MessageTexts(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // Nothing half-written stays behind, whatever the program lists.
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"escuela.zip"});
    if (!c.message.empty() || c.cancel) {
      EXPECT_EQ(FileBytes(folder + "/escuela.zip"), earlier);
    } else {
      std::vector<platform::ZipEntry> entries;
      ASSERT_TRUE(platform::ReadZipArchive(
          FileBytes(folder + "/escuela.zip"), [](std::string_view) { return true; }, 1 << 24, entries));
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].Bytes, EncodeDataSet(Model()));
    }
  }
}

TEST_F(CloudFormTest, ASaveThatDoesNotReachTheServerCostsNoFileHereOrThere) {
  const std::string nube = start_.File("nube");
  const std::string own = platform::ResolveFileName(nube, "mi_horario.dat");
  std::string stored;
  ASSERT_NO_FATAL_FAILURE(SaveEditedCloudCopy(nube, stored));
  const auto local = [&] { return FolderFiles(nube); };
  const auto edited = local();
  const std::string other =
      schools_.Write("OTRA.DAT", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT"));

  const std::string refused =
      "No se ha podido guardar el horario en la nube: el servidor no ha aceptado el cambio de nombre del archivo "
      "enviado (su respuesta: \xAB" "550 Quota exceeded.\xBB).";
  const std::string kept =
      "No se ha podido guardar el horario en la nube: el servidor no ha guardado el archivo entero: guarda 3000 de "
      "los {sent} bytes enviados.";
  const std::string notSaved =
      "Se ha cancelado el env\xEDo: el horario mi_horario no se ha guardado en la nube, y todo queda como estaba.";
  const std::string stays =
      " En la carpeta 28001234 del servidor ha quedado el archivo {part}, que no se ha podido borrar.";
  // The upload stays: the server may still rename it.
  const std::string pending =
      "Se ha cancelado el env\xEDo mientras el servidor cambiaba el nombre del archivo enviado, que sigue all\xED: no "
      "se sabe si el servidor guardar\xE1 todav\xED" "a el horario mi_horario; la copia local no ha cambiado. Vuelva a "
      "abrir esta ventana dentro de un rato: si la fecha del horario mi_horario es la de este env\xEDo, est\xE1 "
      "guardado en la nube; si no, gu\xE1rdelo otra vez.";
  const std::vector<std::string> keepPart = {"--keep", "3000"};
  // When the user cancels: once the server holds every byte of the upload,
  // or once it has been asked to rename it.
  enum class Cancel { No, BytesThere, RenameAsked };
  struct Case {
    const char* what;
    const char* refuse;   // the commands the server refuses
    Cancel cancel;
    bool another;         // another data set is open, else the edited copy with more edits
    std::string message;  // {sent}: the bytes of the upload, {part}: its file left on the server
    std::vector<std::string> options = {};  // more of the server's ways
    bool stays = false;                     // the upload's file stays on the server
  };
  const Case cases[] = {
      {"the rename refused, another data set open", "RNTO", Cancel::No, true, refused},
      {"cancelled once every byte has gone, another data set open", "", Cancel::BytesThere, true, ""},
      {"the rename refused, the copy itself edited again", "RNTO", Cancel::No, false, refused},
      {"part of the upload kept, another data set open", "", Cancel::No, true, kept, keepPart},
      {"part of the upload kept and SIZE refused, the copy itself edited again", "SIZE", Cancel::No, false, kept,
       keepPart},
      {"cancelled while the server renames", "", Cancel::RenameAsked, true, notSaved},
      {"the rename refused, the delete too", "RNTO,DELE", Cancel::No, true, refused + stays, {}, true},
      {"cancelled while the server renames, the delete refused", "DELE", Cancel::RenameAsked, false,
       pending + stays, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cancelled, the server has the whole upload and is slow to answer its
    // rename.
    TempFolder logs;
    const std::string log = logs.File("commands.log");
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--log", log});
    LoopbackFtp server({kCentre}, {}, c.refuse, c.cancel != Cancel::No ? "RNFR" : "", options);
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(60)});
    if (c.another) {
      ASSERT_EQ(Commands().OpenDataFile(other), 1);
    } else {
      ASSERT_EQ(Commands().OpenDataFile(own), 1);
      SetField(Model().Teachers[0].NOMBRE, "Editado otra vez");
      UnsavedEdits = true;
    }
    // The archive the save sends.
    std::string upload;
    ASSERT_TRUE(platform::BuildZipArchive(
        {{"mi_horario.dat", EncodeDataSet(Model())}, {"mi_horario.cfg", EncodeSettings(SettingsMode::DataSet)}},
        upload));
    PumpingUserInterface user;
    bool cancelled = false;
    user.OnPump = [&] {
      NetworkProgressDialog* progress = ProgressWindow();
      if (c.cancel == Cancel::No || cancelled || !progress || !progress->BCancelar()->isEnabled()) return;
      const std::vector<std::string> names = Entries(folder);
      const bool received = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return name.ends_with(".part") && !ServerReads(folder + "/" + name);
      });
      const bool renameAsked = FileBytes(log).find("RNFR\n") != std::string::npos;
      if (c.cancel == Cancel::BytesThere ? received : renameAsked) {
        cancelled = true;
        QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
      }
    };
    const auto form = Dialog(1);
    platform::SetUserInterface(&user);
    SaveAs(*form, QStringLiteral("mi_horario"));
    platform::SetUserInterface(&ui_);

    // The server keeps its copy, and nothing of the upload but a file it
    // would not delete, which the message names.
    std::vector<std::string> names = Entries(folder);
    std::string part;
    if (c.stays && names.size() == 2 && names[1].starts_with("mi_horario.zip.") && names[1].ends_with(".part")) {
      part = names[1];
      names.pop_back();
    }
    EXPECT_EQ(part.empty(), !c.stays) << ::testing::PrintToString(Entries(folder));
    EXPECT_EQ(names, std::vector<std::string>{"mi_horario.zip"});
    EXPECT_TRUE(FileBytes(folder + "/mi_horario.zip") == stored);
    std::string message = c.message;
    for (const auto& [field, value] : {std::pair<std::string, std::string>{"{sent}", std::to_string(upload.size())},
                                       {"{part}", part}}) {
      if (const std::size_t at = message.find(field); at != std::string::npos) message.replace(at, field.size(), value);
    }
    EXPECT_EQ(user.MessageTexts(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
    EXPECT_EQ(cancelled, c.cancel != Cancel::No);
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Every local file is as it was, byte for byte; edits not stored stay unsaved.
    EXPECT_TRUE(local() == edited);
    if (!c.another) {
      EXPECT_TRUE(UnsavedEdits);
      EXPECT_EQ(DataFilePath, own);
    }
  }
}

// The server renames the upload at once and holds its answer: a cancel
// meanwhile comes too late, and the user is told that the save is done.
TEST_F(CloudFormTest, ACancelTooLateToStopTheRenameSaysTheSaveIsDone) {
  const std::string nube = start_.File("nube");
  const std::string own = platform::ResolveFileName(nube, "mi_horario.dat");
  ASSERT_NO_FATAL_FAILURE(OpenEditedCloudCopy(own));
  ASSERT_EQ(Commands().WriteDataFile(), 1);
  const std::string stored = FileBytes(Stored("mi_horario.zip"));
  // A listing without sizes leaves the size of the renamed file to SIZE.
  for (const bool sizes : {true, false}) {
    SCOPED_TRACE(sizes ? "sizes listed" : "no sizes listed");
    std::vector<std::string> options = {"--answer-late", "RNTO", "--delay", "25"};
    if (!sizes) options.push_back("--no-sizes");
    LoopbackFtp server({kCentre}, {}, "", "", options);
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(60)});
    SetField(Model().Teachers[0].NOMBRE, sizes ? "Editado otra vez" : "Editado una vez m\xE1s");
    UnsavedEdits = true;
    const std::string image = EncodeDataSet(Model());

    PumpingUserInterface user;
    bool cancelled = false;
    user.OnPump = [&] {
      NetworkProgressDialog* progress = ProgressWindow();
      if (cancelled || !progress || !progress->BCancelar()->isEnabled()) return;
      const bool renamed = Entries(folder) == std::vector<std::string>{"mi_horario.zip"} &&
                           FileBytes(folder + "/mi_horario.zip") != stored;
      if (renamed) {
        // Another installation stores an archive of its own meanwhile.
        ASSERT_TRUE(platform::WriteFileAtomically(folder + "/otro.zip", "x"));
        cancelled = true;
        QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
      }
    };
    const auto form = Dialog(1);
    const auto elapsed = SavedWith(user, *form);

    ASSERT_TRUE(cancelled);
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_EQ(user.MessageTexts(),
              std::vector<std::string>{"Se ha cancelado el env\xEDo cuando el servidor ya hab\xED" "a guardado el "
                                       "horario mi_horario: el horario est\xE1 guardado en la nube."});
    // The server holds the upload, and nube the files saved, as after a save.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"mi_horario.zip", "otro.zip"}));
    std::vector<platform::ZipEntry> entries;
    ASSERT_TRUE(platform::ReadZipArchive(
        FileBytes(folder + "/mi_horario.zip"), [](std::string_view) { return true; }, 1 << 24, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].Bytes == image);
    EXPECT_TRUE(FileBytes(own) == image);
    EXPECT_TRUE(FileBytes(nube + "/mi_horario.zip") == FileBytes(folder + "/mi_horario.zip"));
    EXPECT_FALSE(UnsavedEdits);
    EXPECT_EQ(DataFilePath, own);
    // The dialog stays, with the folder as it is now.
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(GridNames(*form), (std::vector<std::string>{"mi_horario", "otro"}));
  }
}

// What a cancel while the server renames leaves unknown is said, with what
// to check: a rename the server makes after the cancel once the delete of
// the upload was refused, a folder that no longer answers its listing. The
// clean-up meanwhile names what it does, and a cancel of its own ends it.
TEST_F(CloudFormTest, WhatACancelDuringTheRenameLeavesUnknownIsSaid) {
  const std::string nube = start_.File("nube");
  std::string stored;
  ASSERT_NO_FATAL_FAILURE(SaveEditedCloudCopy(nube, stored));
  const auto before = FolderFiles(nube);
  const std::string check =
      " Vuelva a abrir esta ventana dentro de un rato: si la fecha del horario mi_horario es la de este env\xEDo, "
      "est\xE1 guardado en la nube; si no, gu\xE1rdelo otra vez.";
  const std::string pending =
      "Se ha cancelado el env\xEDo mientras el servidor cambiaba el nombre del archivo enviado, que sigue all\xED: no "
      "se sabe si el servidor guardar\xE1 todav\xED" "a el horario mi_horario; la copia local no ha cambiado." + check +
      " En la carpeta 28001234 del servidor ha quedado el archivo {part}, que no se ha podido borrar.";
  const std::string unknown =
      "No se ha podido saber si la nube ha guardado el horario mi_horario; la copia local no ha cambiado." + check +
      " No se ha podido saber si en la carpeta 28001234 del servidor ha quedado el archivo {part}.";
  const std::string noListing =
      "No se puede conectar con la nube: el servidor no ha terminado la operaci\xF3n en 2 segundos.";
  const std::string sending = "Enviando el horario mi_horario a la nube...";
  const std::string checking = "Comprobando lo que guarda el servidor...";
  const std::string deleting = "Borrando del servidor el archivo que sobra...";
  const std::vector<std::string> heldAndSilent = {"--answer-late", "RNTO", "--delay", "25", "--silent-after", "RNTO",
                                                  "LIST"};
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool cancelCleanUp;                // the user cancels the clean-up too, as soon as it shows
    std::vector<std::string> messages;  // {part}: the upload's file
    std::vector<std::string> steps;    // what the window names from the upload on
  };
  const Case cases[] = {
      {"the rename made after the cancel, the delete refused",
       {"--late", "RNTO", "--delay", "3", "--refuse", "DELE"}, false, {pending}, {sending, checking, deleting}},
      {"the rename made at once, its answer and the listings held", heldAndSilent, false, {unknown, noListing},
       {sending, checking, deleting}},
      {"the same, the clean-up cancelled", heldAndSilent, true, {unknown, noListing}, {sending, checking}},
  };
  int heldListings = 0;  // what reaches the silent server when nothing stops the clean-up
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange_test::LoggingFtp logging({kCentre}, "", "", c.options);
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
    const auto form = Dialog(1);
    PumpingUserInterface user;
    std::vector<std::string> steps;
    bool cancelled = false;
    bool cleanUpCancelled = false;
    user.OnPump = [&] {
      NetworkProgressDialog* progress = ProgressWindow();
      if (!progress) return;
      const std::string step = progress->LPaso()->text().toStdString();
      if (step.ends_with("...") && step != "Listando los horarios de la nube..." &&
          (steps.empty() || steps.back() != step)) {
        steps.push_back(step);
      }
      if (!progress->BCancelar()->isEnabled()) return;
      if (!cancelled && logging.Got("RNTO")) {
        cancelled = true;
        QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
      } else if (cancelled && c.cancelCleanUp && !cleanUpCancelled && step == checking) {
        cleanUpCancelled = true;
        QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
      }
    };
    (void)SavedWith(user, *form);

    ASSERT_TRUE(cancelled);
    EXPECT_EQ(steps, c.steps);
    // Stopped, the clean-up does not go on to its second listing: fewer
    // listings reach the silent server than when it runs its course.
    if (c.options == heldAndSilent && !c.cancelCleanUp) heldListings = logging.Count("LIST");
    if (c.cancelCleanUp) {
      ASSERT_GT(heldListings, 0);
      EXPECT_LT(logging.Count("LIST"), heldListings);
    }
    std::vector<std::string> messages = user.MessageTexts();
    const std::regex partial("mi_horario\\.zip\\.[0-9a-f]{16}\\.part");
    std::smatch part;
    ASSERT_FALSE(messages.empty());
    ASSERT_TRUE(std::regex_search(messages[0], part, partial)) << messages[0];
    std::vector<std::string> expected = c.messages;
    expected[0].replace(expected[0].find("{part}"), 6, part.str());
    EXPECT_EQ(messages, expected);
    // Here nothing changed; there the upload takes the archive's place, now
    // or a little later.
    EXPECT_TRUE(FolderFiles(nube) == before);
    for (int wait = 0; wait < 50 && FileBytes(folder + "/mi_horario.zip") == stored; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(FileBytes(folder + "/mi_horario.zip") == stored);
  }
}

// A server that will not rename onto an existing file: the old archive goes
// aside, the upload takes its name, and only then is the old one deleted; a
// failure between puts it back, or says where it stays.
TEST_F(CloudFormTest, AServerThatWillNotRenameOntoAnArchiveHasItReplacedAllTheSame) {
  const std::string nube = start_.File("nube");
  const std::string other =
      schools_.Write("OTRA.DAT", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT"));
  const std::string stored = "the archive the server held";
  const std::string refused =
      "No se ha podido guardar el horario en la nube: el servidor no ha aceptado el cambio de nombre del archivo "
      "enviado (su respuesta: \xAB" "550 Quota exceeded.\xBB). ";
  const std::vector<std::string> noOverwrite = {"--no-overwrite"};
  struct Case {
    const char* what;
    std::vector<std::string> options;  // besides --no-overwrite
    bool saved;
    std::string message;               // {aside}: the old archive's temporary name
    bool asideStays;                   // the old archive stays under its temporary name
    bool cancelDelete = false;         // "Cancelar" once the server has the old archive's delete
  };
  const Case cases[] = {
      {"replaced", {}, true, "", false},
      // The renames: the upload's refused, the old archive's aside, the
      // upload's again, the old archive's back (tried twice).
      {"the upload's rename refused once the old archive is aside", {"--refuse-nth", "RNTO", "3"}, false,
       refused + "El archivo mi_horario.zip que hab\xED" "a en el servidor sigue en su sitio.", false},
      {"the old archive not put back either", {"--refuse-nth", "RNTO", "3,4,5"}, false,
       refused + "El archivo mi_horario.zip que hab\xED" "a en el servidor no se ha podido volver a poner en su sitio: "
                 "est\xE1 en la carpeta 28001234 con el nombre {aside}.",
       true},
      {"the old archive not deleted", {"--refuse", "DELE"}, true,
       "El horario mi_horario est\xE1 guardado en la nube. En la carpeta 28001234 del servidor ha quedado el archivo "
       "{aside}, que no se ha podido borrar.",
       true},
      // The old archive deleted at once and its delete answered after the
      // clean-up's limit: the delete sent again is refused, and the listing
      // shows nothing left.
      {"the old archive's delete answered late", {"--answer-late-nth", "DELE", "1", "--delay", "4"}, true, "", false},
      {"the same, the delete cancelled", {"--answer-late-nth", "DELE", "1", "--delay", "4"}, true,
       "El horario mi_horario est\xE1 guardado en la nube. No se ha podido saber si en la carpeta 28001234 del "
       "servidor ha quedado el archivo {aside}.",
       false, true},
  };
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = noOverwrite;
    options.insert(options.end(), c.options.begin(), c.options.end());
    exchange_test::LoggingFtp logging({kCentre}, "", "", options);
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    ASSERT_EQ(Commands().OpenDataFile(other), 1);
    const std::vector<std::string> local = fs::exists(nube) ? Entries(nube) : std::vector<std::string>{};
    PumpingUserInterface user;
    bool cancelled = false;
    user.OnPump = [&] {
      NetworkProgressDialog* progress = ProgressWindow();
      if (!c.cancelDelete || cancelled || !progress || !progress->BCancelar()->isEnabled() || !logging.Got("DELE")) {
        return;
      }
      cancelled = true;
      QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
    };
    const auto form = Dialog(1);
    platform::SetUserInterface(&user);
    SaveAs(*form, QStringLiteral("mi_horario"));
    platform::SetUserInterface(&ui_);
    EXPECT_EQ(cancelled, c.cancelDelete);

    std::vector<std::string> names = Entries(folder);
    std::string aside;
    const std::regex temporary("mi_horario\\.zip\\.[0-9a-f]{16}\\.old");
    if (c.asideStays && !names.empty() && std::regex_match(names.back(), temporary)) {
      aside = names.back();
      names.pop_back();
      EXPECT_EQ(FileBytes(folder + "/" + aside), stored);
    }
    EXPECT_EQ(aside.empty(), !c.asideStays) << ::testing::PrintToString(Entries(folder));
    std::string message = c.message;
    // A leftover not known to stay is named by the message alone.
    const std::vector<std::string> messages = user.MessageTexts();
    std::smatch named;
    if (aside.empty() && message.find("{aside}") != std::string::npos && !messages.empty() &&
        std::regex_search(messages[0], named, temporary)) {
      aside = named.str();
    }
    if (const std::size_t at = message.find("{aside}"); at != std::string::npos) message.replace(at, 7, aside);
    EXPECT_EQ(user.MessageTexts(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
    EXPECT_EQ(form->result() == QDialog::Accepted, c.saved);
    if (c.saved) {
      // The upload in place, and here as after any save.
      EXPECT_EQ(names, std::vector<std::string>{"mi_horario.zip"});
      EXPECT_TRUE(FileBytes(folder + "/mi_horario.zip") == FileBytes(nube + "/mi_horario.zip"));
      EXPECT_TRUE(FileBytes(nube + "/mi_horario.dat") == EncodeDataSet(Model()));
    } else {
      // The old archive back in its place, or named where it stays; nothing
      // here but the record of the one that stays.
      EXPECT_EQ(names, c.asideStays ? std::vector<std::string>{} : std::vector<std::string>{"mi_horario.zip"});
      std::vector<std::string> expected = local;
      if (!c.asideStays) {
        EXPECT_EQ(FileBytes(folder + "/mi_horario.zip"), stored);
      } else {
        expected.insert(expected.begin(), "apartados.lst");
      }
      EXPECT_EQ(fs::exists(nube) ? Entries(nube) : std::vector<std::string>{}, expected);
    }
  }
}

// A cancel while a server that will not rename onto an archive holds the
// move of the old one aside: the move may be made still, and the message
// says so with both names. The next listing puts an archive left aside so
// back in its place and says so, or names it where it stays.
TEST_F(CloudFormTest, AnArchiveMovedAsideAfterACancelIsNamedAndPutBackByTheNextListing) {
  const std::string stored = "the archive the server held";
  const std::regex temporary("mi_horario\\.zip\\.[0-9a-f]{16}\\.old");
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  // The renames: the upload's refused, then the old archive's aside, made
  // 3 seconds after it comes.
  // The first put back, the third RNTO, is refused.
  exchange_test::LoggingFtp logging({kCentre}, "", "",
                                    {"--no-overwrite", "--late-nth", "RNTO", "2", "--delay", "3", "--refuse-nth",
                                     "RNTO", "3"});
  LoopbackFtp& server = logging.Ftp();
  ASSERT_TRUE(server.Server().Started());
  const std::string folder = server.Home(kCentre);
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
  Configure(kCentre, server.Url(), server);
  PumpingUserInterface user;
  bool cancelled = false;
  CancelOnceAfter(user, logging, "RNTO", 2, cancelled);
  const auto form = Dialog(1);
  (void)SavedWith(user, *form);

  ASSERT_TRUE(cancelled);
  const std::vector<std::string> messages = user.MessageTexts();
  ASSERT_EQ(messages.size(), 1u);
  std::smatch named;
  ASSERT_TRUE(std::regex_search(messages[0], named, temporary)) << messages[0];
  const std::string aside = named.str();
  EXPECT_EQ(messages[0],
            "Se ha cancelado el env\xEDo: el horario mi_horario no se ha guardado en la nube, y la copia local no ha "
            "cambiado. No se sabe si el archivo mi_horario.zip que hab\xED" "a en el servidor sigue con ese nombre o si "
            "el servidor lo ha apartado, o lo apartar\xE1 todav\xED" "a, con el nombre " + aside +
                " en la carpeta 28001234. Vuelva a abrir esta ventana dentro de un rato: si el servidor ha apartado el "
                "horario mi_horario, se volver\xE1 a poner en su sitio.");
  EXPECT_NE(form->result(), QDialog::Accepted);
  // A little later the server holds the old archive aside alone.
  for (int wait = 0; wait < 60 && Entries(folder) != std::vector<std::string>{aside}; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(Entries(folder), std::vector<std::string>{aside});

  // The next listing puts it back; where it cannot go back, the listing
  // names it, and the one after puts it back.
  PumpingUserInterface next;
  platform::SetUserInterface(&next);
  const auto refused = Dialog(2);
  platform::SetUserInterface(&ui_);
  EXPECT_EQ(next.MessageTexts(), std::vector<std::string>{"El horario mi_horario est\xE1 apartado en la carpeta "
                                                          "28001234 del servidor con el nombre " + aside +
                                                          ", y no se ha podido volver a poner en su sitio."});
  EXPECT_EQ(Entries(folder), std::vector<std::string>{aside});
  EXPECT_TRUE(GridNames(*refused).empty());
  next.Clear();
  platform::SetUserInterface(&next);
  const auto reopened = Dialog(2);
  platform::SetUserInterface(&ui_);
  EXPECT_EQ(next.MessageTexts(), std::vector<std::string>{"El horario mi_horario, que el servidor ten\xED" "a apartado "
                                                          "con el nombre " + aside + ", vuelve a estar en su sitio."});
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"mi_horario.zip"});
  EXPECT_EQ(FileBytes(folder + "/mi_horario.zip"), stored);
  EXPECT_EQ(GridNames(*reopened), std::vector<std::string>{"mi_horario"});
}

// Only what this program moved aside itself goes back: files named as it
// names them, which it did not move (a text file, a name with a capital
// and a blank, one whose namesake is listed), are left alone and unsaid.
TEST_F(CloudFormTest, TheListingLeavesAloneWhatTheProgramDidNotMoveAside) {
  const std::vector<std::string> files = {"Mi Horario.zip.1111111111111111.old", "mi_horario.zip.0123456789abcdef.old",
                                          "notas.zip.0123456789abcdef.old", "otro.zip",
                                          "otro.zip.0123456789abcdef.old"};
  for (const std::string& name : files) Store(name, name == "notas.zip.0123456789abcdef.old" ? "8 bytes." : name);
  for (const int tag : {1, 2}) {
    ui_.Clear();
    const auto form = Dialog(tag);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(Entries(ftp_.Home(kCentre)), files);
    EXPECT_EQ(GridNames(*form), std::vector<std::string>{"otro"});
  }
}

// An older copy that a save could not delete, on a server that will not
// rename onto an archive, is never put back: after the archive is deleted
// the user's choice stands, the copy going with it, or named where it
// stays.
TEST_F(CloudFormTest, AnOlderCopyIsNeverPutBackInPlaceOfItsArchive) {
  const std::string stored = "the archive the server held";
  const std::regex temporary("mi_horario\\.zip\\.[0-9a-f]{16}\\.old");
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  struct Case {
    const char* what;
    const char* refusedDeletes;  // the save's two of the older copy, then the delete's
    bool copyStays;
  };
  const Case cases[] = {
      {"the copy deleted with its archive", "1,2", false},
      {"the copy refused again", "1,2,4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange_test::LoggingFtp logging({kCentre}, "", "", {"--no-overwrite", "--refuse-nth", "DELE", c.refusedDeletes});
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    ui_.Clear();
    const auto save = Dialog(1);
    SaveAs(*save, QStringLiteral("mi_horario"));
    ASSERT_EQ(save->result(), QDialog::Accepted);
    std::vector<std::string> names = Entries(folder);
    ASSERT_EQ(names.size(), 2u);
    const std::string copy = names[1];
    ASSERT_TRUE(std::regex_match(copy, temporary));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"El horario mi_horario est\xE1 guardado en la nube. En la "
                                                       "carpeta 28001234 del servidor ha quedado el archivo " + copy +
                                                       ", que no se ha podido borrar."});

    ui_.Clear();
    const auto form = Dialog(2);
    EXPECT_EQ(GridNames(*form), std::vector<std::string>{"mi_horario"});
    form->SGClick(0);
    ui_.QueueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(form->BBorrar(), Qt::LeftButton);
    std::vector<std::string> messages = {"\xBF" "Esta usted seguro?."};
    if (c.copyStays) {
      messages.push_back("En la carpeta 28001234 del servidor ha quedado el archivo " + copy +
                         ", una copia anterior del horario mi_horario, que no se ha podido borrar.");
    }
    EXPECT_EQ(MessageTexts(), messages);
    EXPECT_TRUE(GridNames(*form).empty());
    const std::vector<std::string> left = c.copyStays ? std::vector<std::string>{copy} : std::vector<std::string>{};
    EXPECT_EQ(Entries(folder), left);

    // Nor does a later listing bring it back.
    ui_.Clear();
    const auto reopened = Dialog(2);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(GridNames(*reopened).empty());
    EXPECT_EQ(Entries(folder), left);
  }
}

// What a save on a server that will not rename onto an archive left there
// is known to the program started again: a save killed once the old
// archive is aside has it put back by the next listing, unless the server
// has changed since (then it is named and left), or a later archive holds
// its name; an older copy a save could not delete goes with the archive a
// delete after the restart removes, and nothing is put back in its place.
TEST_F(CloudFormTest, WhatASaveLeftAsideIsKnownAfterTheProgramStartsAgain) {
  const std::string stored = "the archive the server held";
  const std::regex temporary("mi_horario\\.zip\\.[0-9a-f]{16}\\.old");
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  enum class Meanwhile { Nothing, AsideRewritten, UploadGone, LaterSave };
  struct Case {
    const char* what;
    std::vector<std::string> options;  // besides --no-overwrite
    bool killed;            // the earlier run killed while the upload takes the name, else its save ended
    Meanwhile meanwhile;    // what happened on the server before the restart
    bool putBack;           // the first listing after the restart puts the old archive back
    bool named;             // it names the file aside instead
  };
  // The renames: the upload's refused, the old archive's aside, the
  // upload's again, held past the end of the test.
  const std::vector<std::string> heldRename = {"--late-nth", "RNTO", "3", "--delay", "600"};
  const Case cases[] = {
      {"killed once the old archive is aside", heldRename, true, Meanwhile::Nothing, true, false},
      {"the same, the file aside rewritten since", heldRename, true, Meanwhile::AsideRewritten, false, true},
      {"the same, the upload gone since", heldRename, true, Meanwhile::UploadGone, false, true},
      {"the same, another save of the name since", heldRename, true, Meanwhile::LaterSave, false, false},
      {"the older copy not deleted", {"--refuse-nth", "DELE", "1,2"}, false, Meanwhile::Nothing, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = {"--no-overwrite"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    exchange_test::LoggingFtp logging({kCentre}, "", "", options);
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    const std::optional<exchange::CloudSettings> settings = exchange::ReadCloudSettings();
    ASSERT_TRUE(settings);

    // The earlier run of the program: a process of its own, which ends.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct : exchange::NetworkProgress {
        void Begin(std::string_view) override {}
        void End() override {}
        bool Waiting() override { return true; }
      } progress;
      exchange::CloudStore store(*settings);
      (void)store.Save("mi_horario", "mi_horario", Commands(), progress);
      ::_exit(0);
    }
    if (c.killed) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (logging.Count("RNTO") < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFSIGNALED(status), c.killed);
    std::string aside;
    std::string upload;
    for (const std::string& name : Entries(folder)) {
      if (std::regex_match(name, temporary)) aside = name;
      if (name.ends_with(".part")) upload = name;
    }
    ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(Entries(folder));
    ASSERT_EQ(Entries(folder).size(), 2u);
    switch (c.meanwhile) {
      case Meanwhile::Nothing: break;
      case Meanwhile::AsideRewritten:
        ASSERT_TRUE(platform::WriteFileAtomically(folder + "/" + aside, "another file"));
        break;
      case Meanwhile::UploadGone: ASSERT_TRUE(fs::remove(folder + "/" + upload)); break;
      case Meanwhile::LaterSave: ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", "later")); break;
    }
    const std::string held = FileBytes(folder + "/" + aside);

    // This run: the cloud window opened.
    ui_.Clear();
    const auto form = Dialog(2);
    std::vector<std::string> messages;
    if (c.putBack) {
      messages.push_back("El horario mi_horario, que el servidor ten\xED" "a apartado con el nombre " + aside +
                         ", vuelve a estar en su sitio.");
    }
    if (c.named) {
      messages.push_back("El archivo " + aside + " de la carpeta 28001234 del servidor puede ser el horario "
                         "mi_horario que este programa apart\xF3, pero no se vuelve a poner en su sitio: el servidor "
                         "ha cambiado desde entonces.");
    }
    // Another archive holds its name now: the file aside is an older copy.
    if (c.meanwhile == Meanwhile::LaterSave) {
      messages.push_back("En la carpeta 28001234 del servidor queda el archivo " + aside +
                         ", una copia anterior del horario mi_horario.");
    }
    EXPECT_EQ(MessageTexts(), messages);
    const bool archive = c.putBack || c.meanwhile == Meanwhile::LaterSave || !c.killed;
    EXPECT_EQ(GridNames(*form), archive ? std::vector<std::string>{"mi_horario"} : std::vector<std::string>{});
    if (c.putBack) {
      EXPECT_FALSE(fs::exists(folder + "/" + aside));
      EXPECT_EQ(FileBytes(folder + "/mi_horario.zip"), stored);
    } else {
      EXPECT_EQ(FileBytes(folder + "/" + aside), held);
    }
    // Named once, the file is no longer the program's to move.
    ui_.Clear();
    const auto again = Dialog(2);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(fs::exists(folder + "/" + aside), !c.putBack);
    if (!archive || c.putBack) continue;

    // A delete after the restart stands: the older copy goes with the
    // archive and nothing comes back.
    again->SGClick(0);
    ui_.QueueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(again->BBorrar(), Qt::LeftButton);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"\xBF" "Esta usted seguro?."});
    EXPECT_FALSE(fs::exists(folder + "/mi_horario.zip"));
    EXPECT_FALSE(fs::exists(folder + "/" + aside));
    ui_.Clear();
    const auto reopened = Dialog(2);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(GridNames(*reopened).empty());
  }
}

// Every copy a save left aside under a name is judged, wherever the
// listing has it: on a server that refuses deletes, four saves leave three
// older copies, and a fifth killed once the last confirmed copy is aside
// has that one, and no other, put back by the next listing, which names
// the older ones and the killed save's upload.
TEST_F(CloudFormTest, TheNewestCopyLeftAsideGoesBackAmongOlderOnes) {
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  // Save 1 renames once, saves 2 to 5 three times each; the upload's rename
  // of save 5 is held past the end of the test.
  exchange_test::LoggingFtp logging({kCentre}, "", "",
                                    {"--no-overwrite", "--refuse", "DELE", "--late-nth", "RNTO", "13", "--delay",
                                     "600"});
  LoopbackFtp& server = logging.Ftp();
  ASSERT_TRUE(server.Server().Started());
  const std::string folder = server.Home(kCentre);
  Configure(kCentre, server.Url(), server);
  const std::optional<exchange::CloudSettings> settings = exchange::ReadCloudSettings();
  ASSERT_TRUE(settings);
  for (const char* teacher : {"primaria", "Brazil", "small-school", "Hopwood"}) {
    SetField(Model().Teachers[0].NOMBRE, teacher);
    ASSERT_NO_FATAL_FAILURE(SaveInAnotherRun(logging, *settings, "c3"));
  }
  const std::string hopwood = FileBytes(folder + "/c3.zip");
  SetField(Model().Teachers[0].NOMBRE, "nuevo");
  ASSERT_NO_FATAL_FAILURE(SaveInAnotherRun(logging, *settings, "c3", 13));
  std::vector<std::string> aside;
  std::string upload;
  for (const std::string& name : Entries(folder)) {
    if (name.ends_with(".old")) aside.push_back(name);
    if (name.ends_with(".part")) upload = name;
  }
  ASSERT_EQ(aside.size(), 4u) << ::testing::PrintToString(Entries(folder));
  ASSERT_FALSE(upload.empty());
  ASSERT_FALSE(fs::exists(folder + "/c3.zip"));
  // The moved copies' names state their order; the last one holds Hopwood.
  std::sort(aside.begin(), aside.end());
  EXPECT_TRUE(FileBytes(folder + "/" + aside[3]) == hopwood);

  ui_.Clear();
  const auto form = Dialog(2);
  ASSERT_EQ(MessageTexts().size(), 1u);
  const std::string text = MessageTexts()[0];
  const std::string back = "El horario c3, que el servidor ten\xED" "a apartado con el nombre " + aside[3] +
                           ", vuelve a estar en su sitio.";
  EXPECT_TRUE(text.starts_with(back)) << text;
  std::size_t length = back.size();
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string older = " En la carpeta 28001234 del servidor queda el archivo " + aside[i] +
                              ", una copia anterior del horario c3.";
    EXPECT_NE(text.find(older), std::string::npos) << text;
    length += older.size();
  }
  // The killed save's upload, which the server will not delete either.
  const std::string left = " En la carpeta 28001234 del servidor queda el archivo " + upload +
                           ", de un env\xEDo del horario c3 que no termin\xF3, y no se ha podido borrar.";
  EXPECT_TRUE(text.ends_with(left)) << text;
  EXPECT_EQ(text.size(), length + left.size()) << text;
  EXPECT_TRUE(FileBytes(folder + "/c3.zip") == hopwood);
  EXPECT_EQ(GridNames(*form), std::vector<std::string>{"c3"});
  // Each is said once.
  ui_.Clear();
  const auto again = Dialog(2);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(GridNames(*again), std::vector<std::string>{"c3"});
}

// Two machines (two data folders, each with its own record) on one server:
// what goes back is decided by what the server holds. B's save killed once
// A's first copy is aside, then A's second save confirmed and A's third
// killed once that one is aside: B's listing puts nothing back, saying
// that a newer copy is aside, and A's puts its own copy back, naming B's.
TEST_F(CloudFormTest, AMachineNeverPutsBackACopyOlderThanOneAnotherMovedAside) {
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  // Renames: A's first save 1; B's 2 to 4, the 4th held; A's second 5; A's
  // third 6 to 8, the 8th held.
  exchange_test::LoggingFtp logging({kCentre}, "", "",
                                    {"--no-overwrite", "--late-nth", "RNTO", "4,8", "--delay", "600"});
  LoopbackFtp& server = logging.Ftp();
  ASSERT_TRUE(server.Server().Started());
  const std::string folder = server.Home(kCentre);
  TempFolder other;
  const std::string a = platform::StartFolder();
  const std::string b = other.Path();
  for (const std::string& start : {b, a}) {
    platform::SetStartFolder(start);
    Configure(kCentre, server.Url(), server);
  }
  const std::optional<exchange::CloudSettings> settings = exchange::ReadCloudSettings();
  ASSERT_TRUE(settings);
  const auto save = [&](const std::string& start, const char* teacher, int killAtRename) {
    platform::SetStartFolder(start);
    SetField(Model().Teachers[0].NOMBRE, teacher);
    SaveInAnotherRun(logging, *settings, "dos", killAtRename);
  };
  ASSERT_NO_FATAL_FAILURE(save(a, "primaria", 0));
  ASSERT_NO_FATAL_FAILURE(save(b, "Brazil", 4));
  ASSERT_NO_FATAL_FAILURE(save(a, "small-school", 0));
  const std::string confirmed = FileBytes(folder + "/dos.zip");
  ASSERT_NO_FATAL_FAILURE(save(a, "Hopwood", 8));
  std::vector<std::string> aside;
  for (const std::string& name : Entries(folder)) {
    if (name.ends_with(".old")) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 2u) << ::testing::PrintToString(Entries(folder));
  std::sort(aside.begin(), aside.end());
  ASSERT_TRUE(FileBytes(folder + "/" + aside[1]) == confirmed);
  const std::string first = FileBytes(folder + "/" + aside[0]);

  // B first, twice: the second time says nothing more.
  platform::SetStartFolder(b);
  ui_.Clear();
  {
    const auto form = Dialog(2);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"El horario dos, que este programa apart\xF3 con el nombre " +
                                                       aside[0] + ", no vuelve a su sitio: el archivo " + aside[1] +
                                                       " de la carpeta 28001234 del servidor es una copia m\xE1s "
                                                       "reciente."});
    EXPECT_TRUE(GridNames(*form).empty());
  }
  ui_.Clear();
  (void)Dialog(2);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_FALSE(fs::exists(folder + "/dos.zip"));

  // Then A.
  platform::SetStartFolder(a);
  ui_.Clear();
  const auto form = Dialog(2);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"El horario dos, que el servidor ten\xED" "a apartado con el "
                                                     "nombre " + aside[1] + ", vuelve a estar en su sitio. En la "
                                                     "carpeta 28001234 del servidor queda el archivo " + aside[0] +
                                                     ", una copia anterior del horario dos."});
  EXPECT_EQ(GridNames(*form), std::vector<std::string>{"dos"});
  EXPECT_TRUE(FileBytes(folder + "/dos.zip") == confirmed);
  EXPECT_TRUE(FileBytes(folder + "/" + aside[0]) == first);
  // Nor does B change it afterwards.
  platform::SetStartFolder(b);
  ui_.Clear();
  (void)Dialog(2);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_TRUE(FileBytes(folder + "/dos.zip") == confirmed);
  platform::SetStartFolder(a);
}

// What a save killed once its upload was sent leaves under the upload's own
// name is cleared by the next listing, never while the save still runs (a
// listing meanwhile, from a second run of the program on the same data
// folder, leaves it); one the server will not delete is named once.
TEST_F(CloudFormTest, TheUploadOfAKilledSaveIsClearedOnceNoSaveHoldsIt) {
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  for (const bool deletes : {true, false}) {
    SCOPED_TRACE(deletes ? "deleted" : "delete refused");
    std::vector<std::string> options = {"--late-nth", "RNTO", "1", "--delay", "600"};
    if (!deletes) options.insert(options.end(), {"--refuse", "DELE"});
    exchange_test::LoggingFtp logging({kCentre}, "", "", options);
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    Configure(kCentre, server.Url(), server);
    const std::optional<exchange::CloudSettings> settings = exchange::ReadCloudSettings();
    ASSERT_TRUE(settings);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct : exchange::NetworkProgress {
        void Begin(std::string_view) override {}
        void End() override {}
        bool Waiting() override { return true; }
      } progress;
      exchange::CloudStore store(*settings);
      (void)store.Save("mi_horario", "mi_horario", Commands(), progress);
      ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (logging.Count("RNTO") < 1 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<std::string> sent = Entries(folder);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].starts_with("mi_horario.zip.") && sent[0].ends_with(".part")) << sent[0];
    ui_.Clear();
    (void)Dialog(2);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(Entries(folder), sent);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const bool first : {true, false}) {
      ui_.Clear();
      (void)Dialog(2);
      std::vector<std::string> messages;
      if (!deletes && first) {
        messages.push_back("En la carpeta 28001234 del servidor queda el archivo " + sent[0] +
                           ", de un env\xEDo del horario mi_horario que no termin\xF3, y no se ha podido borrar.");
      }
      EXPECT_EQ(MessageTexts(), messages);
      EXPECT_EQ(Entries(folder), deletes ? std::vector<std::string>{} : sent);
    }
  }
}

// Where the record of what is left aside cannot be written (a folder
// stands under its name, or a file that is not the record, which is never
// written over), the old archive is never moved aside: the save is
// refused, saying why (a file that is not the record is said to be
// damaged, with what the user may do), and the server keeps its archive.
TEST_F(CloudFormTest, AnArchiveIsNeverMovedAsideUnrecorded) {
  const std::string stored = "the archive the server held";
  const std::string record = start_.File("nube") + "/apartados.lst";
  for (const bool folderThere : {true, false}) {
    SCOPED_TRACE(folderThere ? "a folder" : "a file of the user's");
    exchange_test::LoggingFtp logging({kCentre}, "", "", {"--no-overwrite"});
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
    Configure(kCentre, server.Url(), server);
    fs::remove_all(record);
    if (folderThere) {
      ASSERT_TRUE(fs::create_directories(record));
    } else {
      ASSERT_TRUE(fs::create_directories(start_.File("nube")) || fs::is_directory(start_.File("nube")));
      ASSERT_TRUE(platform::WriteFileAtomically(record, "notas del usuario\n"));
    }
    ui_.Clear();
    const auto form = Dialog(1);
    SaveAs(*form, QStringLiteral("mi_horario"));
    // A file that is not the record is said to be so, with what the user
    // may do; a folder cannot be written.
    const std::string why =
        folderThere ? "no se ha podido escribir el archivo " + storage::ShownPath(record) +
                          ", donde el programa anota lo que aparta."
                    : "el archivo " + storage::ShownPath(record) +
                          ", donde el programa anota lo que aparta, est\xE1 da\xF1" "ado o no lo ha escrito este "
                          "programa; mientras siga ah\xED no se puede reemplazar ning\xFAn horario de la nube. Si lo "
                          "mueve a otra carpeta o lo borra, el programa empezar\xE1 uno nuevo, y lo que hubiera "
                          "apartado antes quedar\xE1 en el servidor sin volver a su sitio.";
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"No se ha podido guardar el horario en la nube: el servidor no cambia el "
                                       "nombre de un archivo por el de otro que ya existe, y el que hay en la nube "
                                       "no se ha apartado porque " + why});
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(logging.Count("RNTO"), 1);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"mi_horario.zip"});
    EXPECT_EQ(FileBytes(folder + "/mi_horario.zip"), stored);
    if (folderThere) {
      EXPECT_TRUE(fs::is_directory(record));
    } else {
      EXPECT_EQ(FileBytes(record), "notas del usuario\n");
    }
  }
}

// Right after a cancel that leaves the old archive's move aside unknown,
// a save of that name is refused, saying why: the server may still move
// aside whatever holds the name.
TEST_F(CloudFormTest, ASaveWaitsWhileTheOldArchiveMayStillBeMovedAside) {
  const std::string stored = "the archive the server held";
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  // The upload's rename refused onto the archive; the old archive's move
  // aside then held for ten minutes, past the end of the test.
  exchange_test::LoggingFtp logging({kCentre}, "", "",
                                    {"--no-overwrite", "--late-nth", "RNTO", "2", "--delay", "600"});
  LoopbackFtp& server = logging.Ftp();
  ASSERT_TRUE(server.Server().Started());
  const std::string folder = server.Home(kCentre);
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
  Configure(kCentre, server.Url(), server);
  PumpingUserInterface user;
  bool cancelled = false;
  CancelOnceAfter(user, logging, "RNTO", 2, cancelled);
  const auto form = Dialog(1);
  (void)SavedWith(user, *form);
  ASSERT_TRUE(cancelled);
  std::smatch named;
  ASSERT_EQ(user.MessageTexts().size(), 1u);
  const std::string first = user.MessageTexts()[0];
  ASSERT_TRUE(std::regex_search(first, named, std::regex("mi_horario\\.zip\\.[0-9a-f]{16}\\.old")));
  const std::string aside = named.str();

  ui_.Clear();
  SaveAs(*form, QStringLiteral("mi_horario"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No se puede guardar todav\xED" "a el horario mi_horario: el "
                                                     "servidor puede estar apartando a\xFAn, con el nombre " + aside +
                                                     ", el archivo que ten\xED" "a con ese nombre. Vuelva a abrir "
                                                     "esta ventana dentro de un rato."});
  EXPECT_EQ(logging.Count("STOR"), 1);
  EXPECT_NE(form->result(), QDialog::Accepted);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"mi_horario.zip"});
  EXPECT_EQ(FileBytes(folder + "/mi_horario.zip"), stored);

  // Once the user has deleted the archive, nothing of it is awaited.
  const auto chosen = Dialog(2);
  chosen->SGClick(0);
  ui_.QueueAnswer(MessageAnswer::Yes);
  QTest::mouseClick(chosen->BBorrar(), Qt::LeftButton);
  ASSERT_TRUE(Entries(folder).empty());
  ui_.Clear();
  const auto again = Dialog(1);
  SaveAs(*again, QStringLiteral("mi_horario"));
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(again->result(), QDialog::Accepted);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"mi_horario.zip"});
}

// Two archives whose names differ only in case hold two schools: each one
// opened has a local copy of its own, titled by its name, and the save
// offers that name and goes back to its own archive unasked; a save of it
// under the other name asks first.
TEST_F(CloudFormTest, ArchivesWhoseNamesDifferOnlyInCaseStayApart) {
  const std::string small = FileBytes(school_);
  const std::string primaria = FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT");
  std::string lower;
  std::string upper;
  ASSERT_TRUE(platform::BuildZipArchive({{"centro.dat", small}}, lower));
  ASSERT_TRUE(platform::BuildZipArchive({{"Centro.dat", primaria}}, upper));
  Store("centro.zip", lower);
  Store("Centro.zip", upper);
  const std::string nube = start_.File("nube");
  const auto open = [&](const QString& name) {
    const auto form = Dialog(2);
    const QList<QTableWidgetItem*> rows = form->SG()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    form->SGClick(rows[0]->row());
    QTest::mouseClick(form->BOK(), Qt::LeftButton);
    ASSERT_EQ(form->result(), QDialog::Accepted);
  };
  ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("centro")));
  EXPECT_EQ(DataFilePath, nube + "/centro.dat");
  ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Centro")));
  EXPECT_EQ(DataFilePath, nube + "/Centro/Centro.dat");
  EXPECT_TRUE(FileBytes(DataFilePath) == primaria);
  EXPECT_TRUE(FileBytes(nube + "/centro.dat") == small);
  EXPECT_TRUE(main_->windowTitle().endsWith(QStringLiteral("/nube/Centro/Centro"))) << main_->windowTitle().toStdString();

  ui_.Clear();
  const auto save = Dialog(1);
  EXPECT_EQ(save->EdNombre()->text(), QStringLiteral("Centro"));
  EXPECT_TRUE(save->LNombreNube()->isHidden());
  QTest::mouseClick(save->BOK(), Qt::LeftButton);
  EXPECT_EQ(save->result(), QDialog::Accepted);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(Entries(ftp_.Home(kCentre)), (std::vector<std::string>{"Centro.zip", "centro.zip"}));
  EXPECT_TRUE(FileBytes(Stored("centro.zip")) == lower);
  std::vector<platform::ZipEntry> entries;
  ASSERT_TRUE(platform::ReadZipArchive(
      FileBytes(Stored("Centro.zip")), [](std::string_view) { return true; }, 1 << 24, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Centro.dat");
  EXPECT_TRUE(entries[0].Bytes == EncodeDataSet(Model()));

  const std::string asked = "En la nube ya hay un archivo centro.zip, y el horario \xAB" "centro\xBB se guardar\xED" "a en "
                            "su lugar. \xBF" "Desea reemplazarlo?";
  ui_.Clear();
  const auto other = Dialog(1);
  ui_.QueueAnswer(MessageAnswer::No);
  SaveAs(*other, QStringLiteral("centro"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{asked});
  EXPECT_NE(other->result(), QDialog::Accepted);
  EXPECT_TRUE(FileBytes(Stored("centro.zip")) == lower);
}

// A server that tells no case apart holds Centro.zip, which a save as
// "centro" replaces: the user is asked first, and "No" keeps it; the copy
// opened from it goes back to it unasked.
TEST_F(CloudFormTest, OnAServerThatTellsNoCaseApartANameInAnotherCaseAsksFirst) {
  std::string upper;
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"Centro.dat", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT")}}, upper));
  LoopbackFtp caseless({kCentre}, {}, "", "", {"--no-case"});
  ASSERT_TRUE(caseless.Server().Started());
  const std::string folder = caseless.Home(kCentre);
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "/Centro.zip", upper));
  Configure(kCentre, caseless.Url(), caseless);
  const auto unlike = Dialog(1);
  ui_.QueueAnswer(MessageAnswer::No);
  SaveAs(*unlike, QStringLiteral("centro"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"En la nube ya hay un archivo Centro.zip, y el horario \xAB"
                                                     "centro\xBB se guardar\xED" "a en su lugar. \xBF"
                                                     "Desea reemplazarlo?"});
  EXPECT_NE(unlike->result(), QDialog::Accepted);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"Centro.zip"});
  EXPECT_TRUE(FileBytes(folder + "/Centro.zip") == upper);

  const auto open = Dialog(2);
  open->SGClick(0);
  QTest::mouseClick(open->BOK(), Qt::LeftButton);
  ASSERT_EQ(open->result(), QDialog::Accepted);
  ui_.Clear();
  const auto back = Dialog(1);
  EXPECT_EQ(back->EdNombre()->text(), QStringLiteral("Centro"));
  QTest::mouseClick(back->BOK(), Qt::LeftButton);
  EXPECT_EQ(back->result(), QDialog::Accepted);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"Centro.zip"});
  EXPECT_FALSE(FileBytes(folder + "/Centro.zip") == upper);
}

// A copy opened under a name that is not UTF-8 is offered under that name
// as the grid shows it, and saved back to its archive byte for byte.
TEST_F(CloudFormTest, ACopyOpenedUnderAWindows1252NameIsSavedBackUnderIt) {
  const std::string latin = "se\xF1or";
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive({{"se\xC3\xB1or.dat", FileBytes(school_)}}, archive));
  Store(latin + ".zip", archive);
  const auto form = Dialog(2);
  EXPECT_EQ(GridNames(*form), std::vector<std::string>{"se<0xF1>or"});
  form->SGClick(0);
  QTest::mouseClick(form->BOK(), Qt::LeftButton);
  ASSERT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(DataFilePath, start_.File("nube") + "/se<0xF1>or.dat");

  ui_.Clear();
  const auto save = Dialog(1);
  EXPECT_EQ(save->EdNombre()->text(), QStringLiteral("se<0xF1>or"));
  QTest::mouseClick(save->BOK(), Qt::LeftButton);
  EXPECT_EQ(save->result(), QDialog::Accepted);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(Entries(ftp_.Home(kCentre)), std::vector<std::string>{latin + ".zip"});
  std::vector<platform::ZipEntry> entries;
  ASSERT_TRUE(platform::ReadZipArchive(
      FileBytes(Stored(latin + ".zip")), [](std::string_view) { return true; }, 1 << 24, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "se\xC3\xB1or.dat");
  EXPECT_TRUE(entries[0].Bytes == EncodeDataSet(Model()));
  EXPECT_FALSE(UnsavedEdits);
}

// A name that is not UTF-8 is named in every message as the list shows it,
// the server's reply that quotes it too (its own words read as Windows-1252):
// never as another name, which another file may bear.
TEST_F(CloudFormTest, ANameThatIsNotUtf8IsNamedAsListedInEveryMessage) {
  const std::string latin = "se\xF1or";
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive({{"se\xC3\xB1or.dat", FileBytes(school_)}}, archive));
  {
    LoopbackFtp server({kCentre}, {}, "DELE", "", {"--refusal-latin1", "550 se\xC3\xB1or.zip est\xC3\xA1 en uso."});
    ASSERT_TRUE(server.Server().Started());
    ASSERT_TRUE(platform::WriteFileAtomically(server.Home(std::string(kCentre) + "/" + latin + ".zip"), archive));
    Configure(kCentre, server.Url(), server);
    const auto form = Dialog(2);
    ASSERT_EQ(GridNames(*form), std::vector<std::string>{"se<0xF1>or"});
    form->SGClick(0);
    ui_.QueueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(form->BBorrar(), Qt::LeftButton);
    EXPECT_EQ(MessageTexts().back(),
              "No se ha podido borrar el horario de la nube: el servidor ha rechazado la operaci\xF3n (550 "
              "se<0xF1>or.zip est\xE1 en uso.).");
  }
  // A save back to it whose upload the server will not rename into place,
  // on a server that will not rename onto a file: the old archive, moved
  // aside, is put back and named.
  Store(latin + ".zip", archive);
  Configure(kCentre, ftp_.Url());
  ui_.Clear();
  const auto open = Dialog(2);
  open->SGClick(0);
  QTest::mouseClick(open->BOK(), Qt::LeftButton);
  ASSERT_EQ(open->result(), QDialog::Accepted);
  LoopbackFtp server({kCentre}, {}, "", "", {"--no-overwrite", "--refuse-nth", "RNTO", "3"});
  ASSERT_TRUE(server.Server().Started());
  ASSERT_TRUE(platform::WriteFileAtomically(server.Home(std::string(kCentre) + "/" + latin + ".zip"), archive));
  Configure(kCentre, server.Url(), server);
  ui_.Clear();
  const auto save = Dialog(1);
  QTest::mouseClick(save->BOK(), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"No se ha podido guardar el horario en la nube: el servidor no ha aceptado el "
                                     "cambio de nombre del archivo enviado (su respuesta: \xAB" "550 Quota "
                                     "exceeded.\xBB). El archivo se<0xF1>or.zip que hab\xED" "a en el servidor sigue "
                                     "en su sitio."});
  EXPECT_EQ(FileBytes(server.Home(std::string(kCentre) + "/" + latin + ".zip")), archive);
}

// A cancel while the server holds the old archive's RNFR unanswered: no
// RNTO has gone, nothing has moved, and no leftover is named.
TEST_F(CloudFormTest, ACancelBeforeTheOldArchiveIsMovedNamesNoLeftover) {
  const std::string stored = "the archive the server held";
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  // The renames: the upload's, refused onto the archive; then the old
  // archive's RNFR, carried out and answered 3 seconds after it comes.
  exchange_test::LoggingFtp logging({kCentre}, "", "", {"--no-overwrite", "--late-nth", "RNFR", "2", "--delay", "3"});
  LoopbackFtp& server = logging.Ftp();
  ASSERT_TRUE(server.Server().Started());
  const std::string folder = server.Home(kCentre);
  ASSERT_TRUE(platform::WriteFileAtomically(folder + "/mi_horario.zip", stored));
  Configure(kCentre, server.Url(), server);
  PumpingUserInterface user;
  bool cancelled = false;
  CancelOnceAfter(user, logging, "RNFR", 2, cancelled);
  const auto form = Dialog(1);
  (void)SavedWith(user, *form);

  ASSERT_TRUE(cancelled);
  for (const std::string& message : user.MessageTexts()) EXPECT_EQ(message.find(".old"), std::string::npos) << message;
  EXPECT_EQ(logging.Count("RNTO"), 1);
  EXPECT_NE(form->result(), QDialog::Accepted);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"mi_horario.zip"});
  EXPECT_EQ(FileBytes(folder + "/mi_horario.zip"), stored);
}

// A name the server holds as a folder is not an archive of the program's:
// a save under it is refused, saying so, and the folder is never moved,
// whether or not the server renames onto it.
TEST_F(CloudFormTest, ASaveUnderTheNameOfAFolderIsRefused) {
  for (const bool noOverwrite : {true, false}) {
    SCOPED_TRACE(noOverwrite);
    exchange_test::LoggingFtp logging({kCentre}, "", "",
                                      noOverwrite ? std::vector<std::string>{"--no-overwrite"}
                                                  : std::vector<std::string>{});
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home(kCentre);
    fs::create_directory(folder + "/solo_carpeta.zip");
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/solo_carpeta.zip/notas.txt", "notas"));
    Configure(kCentre, server.Url(), server);
    ui_.Clear();
    const auto form = Dialog(1);
    SaveAs(*form, QStringLiteral("solo_carpeta"));

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No se ha podido guardar el horario en la nube: en la carpeta "
                                                       "28001234 del servidor hay una carpeta solo_carpeta.zip, que "
                                                       "no es un horario."});
    EXPECT_FALSE(logging.Got("STOR"));
    EXPECT_FALSE(logging.Got("RNFR"));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"solo_carpeta.zip"});
    EXPECT_EQ(FileBytes(folder + "/solo_carpeta.zip/notas.txt"), "notas");
  }
}

// An upload is stopped a limit's time after the server last took a byte of
// it, not a limit's time after it began: a slow server still reading it is
// waited for.
TEST_F(CloudFormTest, ASlowUploadStillMovingIsNotStoppedAtTheLimit) {
  LoopbackFtp slow({kCentre}, {"STOR", 50000});
  ASSERT_TRUE(slow.Server().Started());
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(3)});
  std::string bytes(300000, '\0');
  std::mt19937 random(81);
  std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random()); });
  platform::FtpSession session({slow.Url(), slow.User(), slow.Password()});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(session.Store(kCentre, "grande.zip", bytes)) << session.Error().Detail;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GT(elapsed, std::chrono::seconds(3));
  EXPECT_TRUE(FileBytes(slow.Home(std::string(kCentre) + "/grande.zip")) == bytes);
}

TEST_F(CloudFormTest, TwoSavesOfOneNameAtATimeLeaveOneOfThemWhole) {
  // The server reads each upload for a second or two.
  LoopbackFtp slow({kCentre}, {"STOR", 4000});
  ASSERT_TRUE(slow.Server().Started());
  const std::string folder = slow.Home(kCentre);
  Configure(kCentre, slow.Url(), slow);
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(30), std::chrono::seconds(60)});
  // Another installation saves its own data set under the same name while
  // the server still reads this one's upload.
  std::string theirs;
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"compartido.dat", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT")}}, theirs));
  bool theirsStored = false;
  bool overlapped = false;
  PumpingUserInterface user;
  user.OnPump = [&] {
    const std::vector<std::string> names = Entries(folder);
    if (overlapped || std::none_of(names.begin(), names.end(), [&](const std::string& name) {
          return ServerReads(folder + "/" + name);
        })) {
      return;
    }
    overlapped = true;
    platform::FtpSession other({slow.Url(), slow.User(), slow.Password()});
    theirsStored = other.Store(kCentre, "compartido.zip", theirs);
  };
  const auto form = Dialog(1);
  platform::SetUserInterface(&user);
  SaveAs(*form, QStringLiteral("compartido"));
  platform::SetUserInterface(&ui_);

  ASSERT_TRUE(overlapped);
  EXPECT_TRUE(theirsStored);
  EXPECT_TRUE(user.Messages().empty());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"compartido.zip"});
  // The later rename, this installation's, holds its upload whole.
  std::vector<platform::ZipEntry> entries;
  ASSERT_TRUE(platform::ReadZipArchive(
      FileBytes(folder + "/compartido.zip"), [](std::string_view) { return true; }, 1 << 24, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "compartido.dat");
  EXPECT_TRUE(entries[0].Bytes == EncodeDataSet(Model()));
}

TEST_F(CloudFormTest, ANameTooLongIsRefusedWithItsReasonAndNotCutShort) {
  for (const int length : {300, 99}) {
    SCOPED_TRACE(length);
    ui_.Clear();
    const std::string name(static_cast<std::size_t>(length), 'a');
    const auto form = Dialog(1);
    SaveAs(*form, QString::fromStdString(name));
    if (length == 300) {
      EXPECT_EQ(MessageTexts(),
                std::vector<std::string>{"El nombre tiene 300 caracteres; como m\xE1ximo puede tener 99."});
      EXPECT_NE(form->result(), QDialog::Accepted);
      EXPECT_TRUE(form->isVisible());
      EXPECT_TRUE(fs::is_empty(ftp_.Home(kCentre)));
    } else {
      EXPECT_TRUE(MessageTexts().empty());
      EXPECT_EQ(form->result(), QDialog::Accepted);
      EXPECT_EQ(Entries(ftp_.Home(kCentre)), std::vector<std::string>{name + ".zip"});
    }
  }
  // Before OK, the line under the field says what OK will do, and the
  // dialog keeps its width, the name scrolling in its field (and shortened
  // in its middle under it, whole in the tooltip).
  const auto form = Dialog(1);
  const int width = form->width();
  for (const int length : {120, 99}) {
    SCOPED_TRACE(length);
    TypeName(*form, QString(length, QLatin1Char('A')));
    QApplication::processEvents();
    std::string shown;
    EXPECT_TRUE(platform::FromQString(form->LNombreNube()->toolTip(), shown));
    EXPECT_EQ(shown, length == 120 ? "El nombre tiene 120 caracteres; como m\xE1ximo puede tener 99."
                                   : "Se guardar\xE1 en la nube como " + std::string(99, 'a') + ".");
    EXPECT_TRUE(form->LNombreNube()->isVisible());
    EXPECT_EQ(form->width(), width);
    const QLabel* label = form->LNombreNube();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  }
}

TEST_F(CloudFormTest, WhileAStepWaitsOnlyItsCancelActs) {
  main_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  // Time-outs far beyond the bound below: only the cancel ends the wait.
  platform::SetNetworkTimeouts({std::chrono::seconds(60), std::chrono::seconds(60)});
  ftp_.Server().Pause();
  SetWindowLauncher("TFormNube", [this](QWidget* owner, int tag) { (void)TFormNube::Run(owner, tag, Commands()); });
  main_->UpdateActions();
  PumpingUserInterface user;
  bool tried = false;
  bool menuOpened = false;
  user.OnPump = [&] {
    if (!tried) {
      tried = true;
      // "Archivos > Salir" with the mouse, as the user tries it during the
      // first listing.
      QMenuBar* bar = main_->MainMenu();
      ASSERT_NE(bar, nullptr);
      const QPoint files = bar->mapTo(main_.get(), bar->actionGeometry(bar->actions().first()).center());
      QTest::mouseClick(main_->windowHandle(), Qt::LeftButton, {}, files);
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        menuOpened = true;
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                          menu->actionGeometry(main_->Command("MSalir1")).center());
      }
    }
    if (NetworkProgressDialog* progress = ProgressWindow()) {
      QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
    }
  };
  WhenShown<TFormNube> shown([](TFormNube& form) { form.reject(); });
  platform::SetUserInterface(&user);
  const auto start = std::chrono::steady_clock::now();
  main_->Command("MAbrirhorariodesdelanube")->trigger();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  platform::SetUserInterface(&ui_);
  ftp_.Server().Resume();

  EXPECT_TRUE(tried);
  EXPECT_FALSE(menuOpened);
  EXPECT_TRUE(main_->isVisible());
  // No question to save, no message: the cancel ends the step quietly.
  EXPECT_TRUE(user.Messages().empty());
  EXPECT_EQ(shown.Count(), 0);
  EXPECT_LT(elapsed, std::chrono::seconds(30));
  EXPECT_EQ(DataFilePath, school_);
}

TEST_F(CloudFormTest, TlsAskedForIsRequired) {
  // The server offers no TLS: the session does not go on in the clear.
  Configure(kCentre, "ftps" + ftp_.Url().substr(3));
  Store("a.zip");
  const auto form = Dialog(2);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0],
            "No se puede conectar con la nube: no se ha podido establecer una conexi\xF3n segura porque el servidor "
            "no ofrece conexiones cifradas (TLS).");
  EXPECT_TRUE(GridNames(*form).empty());
}

TEST_F(CloudFormTest, WithoutTheCentreOrTheServerTheDialogDoesNotOpen) {
  for (const auto& [centre, url] : std::vector<std::pair<std::string, std::string>>{
           {"", ftp_.Url()}, {"..", ftp_.Url()}, {kCentre, ""}, {kCentre, "http://127.0.0.1"}}) {
    SCOPED_TRACE(centre + " " + url);
    Configure(centre, url);
    ui_.Clear();
    WhenShown<TFormNube> shown([](TFormNube& form) { form.reject(); });
    EXPECT_EQ(TFormNube::Run(nullptr, 2, Commands()), QDialog::Rejected);
    EXPECT_EQ(shown.Count(), 0);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_TRUE(ui_.Messages()[0].text.starts_with("La nube no est\xE1 configurada."));
  }
}

// Each refusal says what was wrong with which file, the server's own reply
// quoted, and that the local copy stays; a size the server states wrongly
// costs nothing.
TEST_F(CloudFormTest, EachRefusalSaysWhatWasWrongWithWhichFile) {
  LoopbackFtp refusing({kCentre}, {}, "STOR");
  ASSERT_TRUE(refusing.Server().Started());
  Configure(kCentre, refusing.Url(), refusing);
  const auto save = Dialog(1);
  SaveAs(*save, QStringLiteral("mi_horario"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No se ha podido guardar el horario en la nube: el servidor ha "
                                                     "rechazado el env\xEDo del archivo (su respuesta: \xAB"
                                                     "550 Quota exceeded.\xBB)."});
  EXPECT_TRUE(fs::is_empty(refusing.Home(kCentre)));

  const std::string nube = start_.File("nube");
  fs::create_directories(nube);
  ASSERT_TRUE(platform::WriteFileAtomically(nube + "/mi_horario.dat", "the local copy"));
  const std::string school = FileBytes(school_);
  std::string archive, largeSettings;
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"mi_horario.dat", school}, {"mi_horario.cfg", EncodeSettings(SettingsMode::DataSet)}}, archive));
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"mi_horario.dat", school}, {"mi_horario.cfg", std::string(ProgramSettingsSize + 1, '\n')}}, largeSettings));
  const std::string kept = " Se conserva la copia local " + nube + "/mi_horario.dat.";
  struct Case {
    const char* what;
    std::string archive;
    const char* refuse;                // the commands the server refuses
    std::vector<std::string> options;  // of the server
    std::string message;               // none when the archive opens
  };
  const Case cases[] = {
      {"the download refused", archive, "RETR", {},
       "No se ha podido traer el horario de la nube: el servidor ha rechazado la descarga del archivo (su "
       "respuesta: \xAB" "550 Quota exceeded.\xBB)." + kept},
      {"the server's copy cut short", archive.substr(0, 3000), "", {},
       "El archivo mi_horario.zip de la nube est\xE1 incompleto o da\xF1" "ado." + kept},
      {"the settings larger than the program writes them", largeSettings, "", {},
       "El archivo mi_horario.cfg de mi_horario.zip, tra\xED" "do de la nube, es mayor que cualquier archivo de "
       "configuraci\xF3n de este programa." + kept},
      // Last: it opens.
      {"a size the server states wrongly", archive, "", {"--size", "100"}, ""},
  };
  const std::string image = EncodeDataSet(Model());
  UnsavedEdits = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackFtp server({kCentre}, {}, c.refuse, {}, c.options);
    ASSERT_TRUE(server.Server().Started());
    ASSERT_TRUE(platform::WriteFileAtomically(server.Home(std::string(kCentre) + "/mi_horario.zip"), c.archive));
    Configure(kCentre, server.Url(), server);
    const auto form = Dialog(2);
    form->EdNombre()->setText(QStringLiteral("mi_horario"));
    ui_.Clear();
    QTest::mouseClick(form->BOK(), Qt::LeftButton);
    if (c.message.empty()) {
      EXPECT_TRUE(MessageTexts().empty());
      EXPECT_EQ(form->result(), QDialog::Accepted);
      EXPECT_EQ(DataFilePath, nube + "/mi_horario.dat");
      EXPECT_TRUE(FileBytes(DataFilePath) == school);
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
      ExpectNothingOpened(nube, image, *form);
    }
  }
}

// Names that hide characters, or show as other names, are listed with
// those characters made visible; one that is not UTF-8 is chosen and
// opened as listed.
TEST_F(CloudFormTest, NamesThatHideCharactersAreShownAndOpenedAsListed) {
  // "horario_é" in Windows-1252, its data set named in UTF-8 inside.
  const std::string latin = "horario_\xE9";
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive({{"horario_\xC3\xA9.dat", FileBytes(school_)}}, archive));
  Store(latin + ".zip", archive);
  // A right-to-left override, a zero-width space, a byte order mark.
  for (const char* name : {"foto\xE2\x80\xAEgpj.zip", "a\xE2\x80\x8B" "b.zip", "\xEF\xBB\xBFplano.zip", "plano.zip"}) {
    Store(name);
  }
  const auto form = Dialog(2);
  std::vector<std::string> names = GridNames(*form);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"<U+FEFF>plano", "a<U+200B>b", "foto<U+202E>gpj", "horario_<0xE9>", "plano"}));

  const QList<QTableWidgetItem*> latinRow = form->SG()->findItems(QStringLiteral("horario_<0xE9>"), Qt::MatchExactly);
  ASSERT_EQ(latinRow.size(), 1);
  form->SGClick(latinRow[0]->row());
  ASSERT_TRUE(form->BOK()->isEnabled());
  UnsavedEdits = false;
  QTest::mouseClick(form->BOK(), Qt::LeftButton);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(DataFilePath, start_.File("nube") + "/horario_<0xE9>.dat");
  EXPECT_TRUE(FileBytes(DataFilePath) == FileBytes(school_));
}

// Two archives whose names read alike: the one whose name holds a real
// right-to-left override, and one named with the text the grid shows for
// it, which the grid shows apart. The open and the delete act on the row
// chosen, as the server's log tells.
TEST_F(CloudFormTest, TheOpenAndTheDeleteActOnTheRowChosenAmongNamesThatReadAlike) {
  TempFolder logs;
  const std::string log = logs.File("commands.log");
  LoopbackFtp server({kCentre}, {}, "", "", {"--log", log, "--log-arguments"});
  ASSERT_TRUE(server.Server().Started());
  Configure(kCentre, server.Url(), server);
  const std::string folder = server.Home(kCentre);
  const std::string real = "foto\xE2\x80\xAEgpj";
  const std::string literal = "foto<U+202E>gpj";
  const std::string primaria = FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/primaria.DAT");
  for (const auto& [name, dataSet] : {std::pair{real, primaria}, std::pair{literal, FileBytes(school_)}}) {
    std::string archive;
    ASSERT_TRUE(platform::BuildZipArchive({{name + ".dat", dataSet}}, archive));
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/" + name + ".zip", archive));
  }
  // The grid's rows follow the listing, in the server's order.
  std::string listing;
  platform::FtpSession session({server.Url(), server.User(), server.Password()});
  ASSERT_TRUE(session.List(kCentre, listing));
  const std::vector<exchange::CloudArchive> archives = exchange::CloudArchives(listing);
  ASSERT_EQ(archives.size(), 2u);
  const int row = archives[0].Name == real ? 0 : 1;
  const std::string shownReal = literal, shownLiteral = "foto<U+003C>U+202E>gpj";
  // Whether the server was sent `command` for the file (logged with its path).
  const auto logged = [&](const std::string& command, const std::string& file) {
    std::istringstream lines(FileBytes(log));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(command + " ") && line.ends_with("/" + file)) return true;
    }
    return false;
  };

  const auto open = Dialog(2);
  EXPECT_EQ(GridNames(*open), row == 0 ? (std::vector<std::string>{shownReal, shownLiteral})
                                       : (std::vector<std::string>{shownLiteral, shownReal}));
  open->SGClick(row);
  ASSERT_TRUE(open->BOK()->isEnabled());
  UnsavedEdits = false;
  QTest::mouseClick(open->BOK(), Qt::LeftButton);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(open->result(), QDialog::Accepted);
  EXPECT_TRUE(logged("RETR", real + ".zip"));
  EXPECT_FALSE(logged("RETR", literal + ".zip"));
  EXPECT_TRUE(FileBytes(DataFilePath) == primaria);

  const auto remove = Dialog(2);
  remove->SGClick(row);
  ASSERT_TRUE(remove->BBorrar()->isEnabled());
  ui_.QueueAnswer(MessageAnswer::Yes);
  QTest::mouseClick(remove->BBorrar(), Qt::LeftButton);
  EXPECT_TRUE(logged("DELE", real + ".zip"));
  EXPECT_FALSE(logged("DELE", literal + ".zip"));
  EXPECT_EQ(Entries(folder), std::vector<std::string>{literal + ".zip"});
  EXPECT_EQ(GridNames(*remove), std::vector<std::string>{shownLiteral});
  // The field still shows the row deleted: the archive left is another.
  EXPECT_FALSE(remove->BBorrar()->isEnabled());
  EXPECT_FALSE(remove->BOK()->isEnabled());
}

// horario_1a.zip, which another data set saved as "Horario 1A", is the
// archive a save as "Horário 1A" makes too: the user is asked, the archive
// named, before it is replaced, and "No" leaves both as they were. A name
// typed as listed replaces it at once; one with a character that no
// archive name holds is refused, saying which.
TEST_F(CloudFormTest, ASaveOverAnArchiveItsNameDoesNotNameAsListedAsksFirst) {
  const std::string theirs = "the archive of another data set";
  const std::string asked =
      "En la nube ya hay un archivo horario_1a.zip, y el horario \xABHor\xE1rio 1A\xBB se guardar\xED" "a en su "
      "lugar. \xBF" "Desea reemplazarlo?";
  struct Case {
    QString typed;
    MessageAnswer answer;
    std::string message;  // none when the save goes ahead unasked
    bool replaced;
  };
  const Case cases[] = {
      {QStringLiteral("Horário 1A"), MessageAnswer::No, asked, false},
      {QStringLiteral("Horario ő"), MessageAnswer::Ok,
       "El texto tiene un car\xE1" "cter que no se puede guardar: U+0151", false},
      {QStringLiteral("Horário 1A"), MessageAnswer::Yes, asked, true},
      {QStringLiteral("horario_1a"), MessageAnswer::Ok, "", true},
  };
  const std::string nube = start_.File("nube");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Store("horario_1a.zip", theirs);
    std::error_code ignored;
    fs::remove_all(nube, ignored);
    const auto form = Dialog(1);
    ui_.Clear();
    ui_.QueueAnswer(c.answer);
    SaveAs(*form, c.typed);

    std::vector<std::string> messages;
    if (!c.message.empty()) messages.push_back(c.message);
    // Saved under a name other than the text typed: which, is said.
    if (c.replaced && c.typed != QStringLiteral("horario_1a")) {
      messages.push_back("El horario se ha guardado en la nube como horario_1a.");
    }
    EXPECT_EQ(MessageTexts(), messages);
    EXPECT_EQ(Entries(ftp_.Home(kCentre)), std::vector<std::string>{"horario_1a.zip"});
    EXPECT_EQ(FileBytes(Stored("horario_1a.zip")) != theirs, c.replaced);
    EXPECT_EQ(fs::exists(nube + "/horario_1a.dat"), c.replaced);
    EXPECT_EQ(form->result() == QDialog::Accepted, c.replaced);
  }
}

// A name pasted with its accent apart is the name it shows. The name the
// server will hold shows under the field whenever it is not the text typed,
// and the save then says which name it saved.
TEST_F(CloudFormTest, TheNameTheServerWillHoldIsShownBeforeTheSaveAndSaidAfterIt) {
  // The data set's own name, from a file named with its accent apart, is
  // the field's first text, composed.
  const std::string apart =
      schools_.Write("Hora\xCC\x81rio.DAT", FileBytes(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"));
  Commands().MHistClick(apart);
  ASSERT_EQ(DataFilePath, apart);
  EXPECT_EQ(Dialog(1)->EdNombre()->text(), QString::fromUtf8("Hor\xC3\xA1rio"));
  struct Case {
    QString typed;
    bool pasted;
    std::string stored;  // Windows-1252
  };
  const Case cases[] = {
      {QString::fromUtf8("Hora\xCC\x81rio 1A"), true, "horario_1a"},
      {QString::fromUtf8("Curso \xC3\x9F\xE2\x82\xAC\xC3\xA6.v2"), false, "curso_\xDF-\xE6"},
      {QStringLiteral("mi_horario"), false, "mi_horario"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const auto form = Dialog(1);
    ui_.Clear();
    QLineEdit* field = form->EdNombre();
    if (c.pasted) {
      field->setFocus();
      field->selectAll();
      QApplication::clipboard()->setText(c.typed);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
      TypeName(*form, c.typed);
    }
    ASSERT_EQ(field->text(), c.typed);
    const bool changed = c.stored != "mi_horario";
    EXPECT_EQ(form->LNombreNube()->isVisible(), changed);
    if (changed) {
      EXPECT_EQ(form->LNombreNube()->text(), platform::ToQString("Se guardar\xE1 en la nube como " + c.stored + "."));
    }
    QTest::mouseClick(form->BOK(), Qt::LeftButton);

    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(MessageTexts(), changed ? std::vector<std::string>{"El horario se ha guardado en la nube como " +
                                                                 c.stored + "."}
                                      : std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(Stored(platform::Cp1252ToUtf8(c.stored) + ".zip")));
  }
}

// What went wrong is said in Spanish: a refusal in the server's own code
// page, a size it states above what was sent, a greeting that never ends,
// a certificate that the server signs itself.
TEST_F(CloudFormTest, EachFailureSaysInSpanishWhatWasWrong) {
  std::string upload;
  ASSERT_TRUE(platform::BuildZipArchive(
      {{"mi_horario.dat", EncodeDataSet(Model())}, {"mi_horario.cfg", EncodeSettings(SettingsMode::DataSet)}},
      upload));
  const std::string sent = std::to_string(upload.size());
  const std::string over = std::to_string(upload.size() + 1000);
  const std::string notSaved = "No se ha podido guardar el horario en la nube: ";
  const std::string noConnection = "No se puede conectar con la nube: ";
  struct Case {
    std::vector<std::string> options;  // of the server
    std::string message;
    bool secure = false;  // the cloud asks for TLS
  };
  const Case cases[] = {
      {{"--refuse", "STOR", "--refusal-latin1", "550 El archivo est\u00E1 bloqueado por otro proceso."},
       notSaved + "el servidor ha rechazado el env\xEDo del archivo (su respuesta: \xAB" "550 El archivo est\xE1 "
                  "bloqueado por otro proceso.\xBB)."},
      {{"--size", "18446744073709551615"},
       notSaved + "el servidor dice que guarda 18446744073709551615 bytes del archivo enviado, que solo tiene " +
           sent + "."},
      {{"--size", over},
       notSaved + "el servidor dice que guarda " + over + " bytes del archivo enviado, que solo tiene " + sent + "."},
      {{"--endless-greeting"}, noConnection + "la respuesta del servidor es demasiado grande."},
      {{"--tls"},
       noConnection + "no se ha podido establecer una conexi\xF3n segura porque el certificado del servidor est\xE1 "
                      "firmado por el propio servidor y no por una autoridad de confianza.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LoopbackFtp server({kCentre}, {}, "", "", c.options);
    ASSERT_TRUE(server.Server().Started());
    Configure(kCentre, (c.secure ? "ftps" : "ftp") + server.Url().substr(3), server);
    ui_.Clear();
    // A listing that fails is said as the dialog opens; else the save says it.
    const auto form = Dialog(1);
    if (MessageTexts().empty()) SaveAs(*form, QStringLiteral("mi_horario"));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(fs::is_empty(server.Home(kCentre)));
    EXPECT_NE(form->result(), QDialog::Accepted);
  }
}

// A user and a password with accents travel as the server knows them, as
// the URL does, whether the INI file holds them in Windows-1252 (as the
// program writes it) or in UTF-8 (written by hand with an editor here).
TEST_F(CloudFormTest, AnAccountWithAccentsInTheIniFileLogsIn) {
  LoopbackFtp server({kCentre}, {}, "", "", {"--suffix", "\u00F1and\u00FA"});
  ASSERT_TRUE(server.Server().Started());
  ASSERT_TRUE(platform::WriteFileAtomically(server.Home(std::string(kCentre) + "/a.zip"), "x"));
  for (const std::string accents : {"\xF1" "and\xFA", "\xC3\xB1" "and\xC3\xBA"}) {
    SCOPED_TRACE(accents);
    const std::string text = "[Centro]\nIdCentro=" + std::string(kCentre) + "\n[Nube]\nURL=" + server.Url() +
                             "\nUsuario=" + server.User() + accents + "\nClave=" + server.Password() + accents + "\n";
    ASSERT_TRUE(platform::WriteFileAtomically(platform::IniFilePath(), text));
    ui_.Clear();
    const auto form = Dialog(2);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(GridNames(*form), std::vector<std::string>{"a"});
  }
}

// A login the server refuses is said, and no dialog opens as an empty
// cloud with nothing to do but cancel.
TEST_F(CloudFormTest, AFailedLoginOpensNoEmptyDialog) {
  LoopbackFtp server({kCentre});
  ASSERT_TRUE(server.Server().Started());
  ASSERT_TRUE(platform::WriteFileAtomically(server.Home(std::string(kCentre) + "/a.zip"), "x"));
  Configure(kCentre, server.Url(), server);
  ASSERT_TRUE(platform::IniFile(platform::IniFilePath()).WriteString("Nube", "Clave", "otra"));
  SetWindowLauncher("TFormNube", [this](QWidget* owner, int tag) { (void)TFormNube::Run(owner, tag, Commands()); });
  main_->UpdateActions();
  for (const char* command : {"MSalvarhorarioenlanube", "MAbrirhorariodesdelanube"}) {
    SCOPED_TRACE(command);
    ui_.Clear();
    WhenShown<TFormNube> shown([](TFormNube& form) { form.reject(); });
    main_->Command(command)->trigger();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No se puede conectar con la nube: el servidor no acepta el "
                                                       "usuario o la contrase\xF1" "a."});
    EXPECT_EQ(shown.Count(), 0);
  }
}

}  // namespace

// The progress window grows with a step that takes more lines than the one
// before it: each line is shown whole.
TEST(NetworkProgressWindowTest, EachStepShowsItsLinesWhole) {
  QWidget panel;
  panel.show();
  int waits = 0;
  NetworkWait wait(panel, waits);
  const char* steps[] = {
      "Listando los horarios de la nube...",
      "Volviendo a poner en su sitio el archivo que hab\xED" "a en el servidor...",
      "Volviendo a poner en su sitio el horario horario_de_la_escuela_de_primaria_del_curso_que_viene...",
      "Listando los horarios de la nube...",
  };
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    wait.Begin(step);
    QApplication::processEvents();
    NetworkProgressDialog* progress = ProgressWindow();
    ASSERT_NE(progress, nullptr);
    const QLabel* label = progress->LPaso();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(label->geometry().bottom(), progress->findChild<QWidget*>("PBEspera")->geometry().top());
    EXPECT_TRUE(progress->rect().contains(progress->BCancelar()->geometry()));
  }
}
