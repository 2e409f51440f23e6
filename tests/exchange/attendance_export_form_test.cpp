// The export to the attendance service against a stub of its web server and
// an FTP server on this machine: the teachers marked in the grid (marks kept
// by teacher behind 200 deleted rows of Prof.dbf), the two requests as the
// stub logs them, the file the FTP server receives as xmllint reads it, the
// message of the answer; the files that hold passwords readable by their
// owner alone from their first byte, and the teachers' passwords in none
// after an export killed during its upload; each failing step says what failed and
// stops the steps after it; a slow upload is stopped at the limit and said,
// or by the user through the progress window; an upload whose rename is
// refused or cancelled leaves nothing on the server, or names the file the
// server would not delete and says that it holds the passwords; a cancel
// while the server renames says whether the file is there, or that it
// cannot be known, and that it holds the passwords, also when the server
// makes the rename or the move aside of an earlier file after the cancel,
// or answers it late.
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "bench/model_building.h"
#include "exchange/attendance_export_form.h"
#include "exchange/rules/attendance_export.h"
#include "exchange/exchange_fixture.h"
#include "exchange/network_user.h"
#include "platform/ini_file.h"
#include "shell/application.h"
#include "support/loopback_server.h"
#include "support/ui/ui_harness.h"
#include "support/xmllint.h"

namespace {

namespace fs = std::filesystem;
using exchange_test::WriteTable;

constexpr const char* kCentre = "28001234";

QJsonObject Json(const std::string& line) { return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object(); }

std::string Field(const QJsonObject& object, const char* name) { return object.value(name).toString().toStdString(); }

// Teachers P1 and P2 behind 200 deleted rows of Prof.dbf, each with a line
// and a placed session, and the service configured on the two servers.
class AttendanceFormTest : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    const int subject = AddSubjectName("MAT");
    const int group = AddGroup("1A");
    const int line = AddLine({.subject = "MAT", .group = "1A", .teacher = "P1"});
    int index = 0;
    for (const char* teacher : {"P1", "P2"}) {
      SessionRecord& unit = Model().Sessions[static_cast<std::size_t>(index)];
      unit.Line = line;
      unit.SubjectName = subject;
      unit.Group = group;
      unit.Teacher = AddEntity(EntityTable::Teachers, teacher);
      unit.PlacedCell = index * 2;
      unit.Length = 2;
      Model().LastSessionIndex = index++;
    }
    std::vector<std::vector<std::string>> teachers(200, {"0", "0", "Dado de baja", "X"});
    teachers.push_back({"1", "0", "Ana & Eva", "P1", "", "", "Ciencias"});
    teachers.push_back({"2", "1", "Pedro", "P2"});
    teachers.push_back({"3", "29998", "Indeterminado", "*"});
    WriteTable(Work("Prof"), FindWorkTable("Prof")->Fields, teachers);
    dbase::Table prof;
    prof.SetTableName(Work("Prof"));
    prof.Open();
    for (int r = 0; r < 200; ++r) {
      ASSERT_TRUE(prof.GoToRow(0));
      prof.Delete();
    }
    prof.Close();
    WriteTable(Work("Asig"), FindWorkTable("Asig")->Fields,
               {{"1", "", "0", "MAT", "1A", "P1"}, {"2", "", "1", "MAT", "1A", "P2"}});
  }

  void TearDown() override {
    platform::SetNetworkTimeouts({});
    ExchangeFixture::TearDown();
  }

  // The service's web server on the stub (asked for TLS with `secure`),
  // its FTP server on `ftp` or `ftp_` (with another password when one is
  // given).
  void Configure(const LoopbackHttp& web, bool secure = false, const std::string& ftpPassword = {},
                 const LoopbackFtp* ftp = nullptr) {
    const LoopbackFtp& account = ftp ? *ftp : ftp_;
    platform::IniFile ini(platform::IniFilePath());
    for (const auto& [section, key, value] : std::vector<std::tuple<const char*, const char*, std::string>>{
             {"Centro", "IdCentro", kCentre},
             {"Asistencia", "URLWeb", secure ? "https" + web.Url().substr(4) : web.Url()},
             {"Asistencia", "UsuarioWeb", "temvo"},
             {"Asistencia", "ClaveWeb", "s3creto"},
             {"Asistencia", "URLFTP", account.Url()},
             {"Asistencia", "UsuarioFTP", account.User()},
             {"Asistencia", "ClaveFTP", ftpPassword.empty() ? account.Password() : ftpPassword},
             {"Asistencia", "ClaveProfesores", "54321"}}) {
      ASSERT_TRUE(ini.WriteString(section, key, value));
    }
  }

  // Flips a teacher's mark with the space bar on his row's box.
  static void ToggleMark(TFormExportarTemvoControl& form, int row) {
    QTableView* grid = form.gridProfes();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, 1));
    QTest::keyClick(grid, Qt::Key_Space);
  }

  static std::vector<bool> Marks(const TFormExportarTemvoControl& form) {
    std::vector<bool> marks;
    const QAbstractItemModel* model = form.gridProfes()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      marks.push_back(model->index(row, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    }
    return marks;
  }

  std::string Uploaded() const { return ftp_.Home("html/fiexport1234.xml"); }

  LoopbackFtp ftp_{{"html"}};
};

TEST_F(AttendanceFormTest, TheMarkedTeachersAreSentAndTheServicesAnswerIsShown) {
  LoopbackHttp web({"--credentials", "temvo:s3creto"});
  Configure(web);
  auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
  form->show();
  const QAbstractItemModel* grid = form->gridProfes()->model();
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Departamento"));
  EXPECT_EQ(grid->index(1, 0).data().toString(), QStringLiteral("202"));
  EXPECT_EQ(grid->index(0, 4).data().toString(), QStringLiteral("Ciencias"));
  EXPECT_EQ(Marks(*form), (std::vector<bool>{true, true, true}));
  QTest::mouseClick(form->BDesmarcarTodos(), Qt::LeftButton);
  EXPECT_EQ(Marks(*form), (std::vector<bool>{false, false, false}));
  QTest::mouseClick(form->BMarcarTodos(), Qt::LeftButton);
  ToggleMark(*form, 1);
  EXPECT_EQ(Marks(*form), (std::vector<bool>{true, false, true}));
  form->EdCurso()->setText(QStringLiteral("2014&borrar=si"));

  QTest::mouseClick(form->BExportar(), Qt::LeftButton);

  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Se han enviado 1 profesores.\nSe han modificado 7"});
  const std::vector<std::string> requests = web.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const QJsonObject lookup = Json(requests[0]);
  const QJsonObject exported = Json(requests[1]);
  EXPECT_EQ(Field(lookup, "path"), "/clv14/tcactiv.php");
  EXPECT_EQ(Field(lookup, "query"), "idcentrotw=28001234");
  EXPECT_EQ(Field(exported, "path"), "/clv14/tcexporta.php");
  // The school year is one value: it cannot ask for a delete.
  EXPECT_EQ(Field(exported, "query"), "idcentrotc=1234&curso=2014%26borrar%3Dsi&borrar=no");
  for (const QJsonObject& request : {lookup, exported}) {
    EXPECT_EQ(Field(request, "method"), "POST");
    EXPECT_EQ(Field(request, "body"), "");
    const QJsonObject headers = request.value("headers").toObject();
    EXPECT_EQ(Field(headers, "content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Field(headers, "user-agent"), "Agente");
    EXPECT_EQ(Field(request, "authorization"), "Basic " + QByteArray("temvo:s3creto").toBase64().toStdString());
  }
  // The file reached the service, and does not stay behind here.
  std::string complaints;
  ASSERT_TRUE(XmlWellFormed(Uploaded(), complaints)) << complaints;
  EXPECT_EQ(XmlQuery(Uploaded(), "count(//profe)"), "1");
  EXPECT_EQ(XmlQuery(Uploaded(), "concat(//profe/idprof, '|', //profe/nombre, '|', //profe/clave)"),
            "P1|Ana & Eva|54321");
  EXPECT_EQ(XmlQuery(Uploaded(), "count(//sesion)"), "2");
  EXPECT_FALSE(fs::exists(start_.File("fiexport1234.xml")));
}

TEST_F(AttendanceFormTest, FilesThatHoldPasswordsAreTheOwnersAloneFromTheFirstByte) {
  const mode_t oldMask = ::umask(022);
  // Each file as it is written and as it is put in place: the settings'
  // temporary file; the teachers' passwords go from memory, never to a file.
  const std::string settings = ".Zedavozi.ini" + std::string(platform::kTemporaryMark);
  std::set<unsigned> modes;
  bool exportWritten = false;
  platform::ScopedFileFaults watch([&](platform::FileStep step, std::size_t&) {
    if (step != platform::FileStep::Write && step != platform::FileStep::Rename) return 0;
    for (const auto& entry : fs::directory_iterator(start_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(settings)) modes.insert(static_cast<unsigned>(entry.status().permissions()));
      if (name.find("fiexport") != std::string::npos) exportWritten = true;
    }
    return 0;
  });
  LoopbackHttp web;
  Configure(web);
  auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
  form->show();
  QTest::mouseClick(form->BExportar(), Qt::LeftButton);
  ::umask(oldMask);

  EXPECT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(modes, std::set<unsigned>{0600});
  EXPECT_FALSE(exportWritten);
  EXPECT_EQ(fs::status(platform::IniFilePath()).permissions(), fs::perms(0600));
}

// The program killed while it uploads the teachers' passwords, then started
// again: no file of its folder holds them.
TEST_F(AttendanceFormTest, AnExportKilledDuringItsUploadLeavesNoPasswordHere) {
  // The file takes minutes at this pace.
  LoopbackFtp slow({"html"}, {"STOR", 4});
  ASSERT_TRUE(slow.Server().Started());
  LoopbackHttp web;
  Configure(web, false, {}, &slow);
  const std::optional<exchange::AttendanceSettings> settings = exchange::ReadAttendanceSettings();
  ASSERT_TRUE(settings);
  const std::vector<exchange::AttendanceTeacher> teachers = exchange::ReadAttendanceTeachers();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct : exchange::NetworkProgress {
      void Begin(std::string_view) override {}
      void End() override {}
      bool Waiting() override { return true; }
    } progress;
    (void)exchange::ExportToAttendanceService(*settings, teachers, "2014", false, progress);
    ::_exit(0);
  }
  // Killed once the server receives the file.
  const auto receiving = [&] {
    for (const auto& entry : fs::directory_iterator(slow.Home("html"))) {
      if (exchange_test::ServerReads(entry.path().string())) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!receiving() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool killedUploading = receiving();
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(killedUploading);

  StartFolderLock start;
  ASSERT_TRUE(start.Acquire());
  for (const auto& entry : fs::recursive_directory_iterator(start_.Path())) {
    if (!entry.is_regular_file()) continue;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(entry.path().string(), bytes));
    EXPECT_EQ(bytes.find("<clave>"), std::string::npos) << entry.path();
  }
}

TEST_F(AttendanceFormTest, DeletingWhatTheServiceHeldIsAskedByTheBoxAlone) {
  LoopbackHttp web;
  Configure(web);
  auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
  form->show();
  form->CBBorrarAntiguo()->setChecked(true);
  QTest::mouseClick(form->BExportar(), Qt::LeftButton);
  ASSERT_EQ(web.Requests().size(), 2u);
  EXPECT_EQ(Field(Json(web.Requests()[1]), "query"), "idcentrotc=1234&curso=2014&borrar=si");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Se han enviado 2 profesores.\nSe han modificado 7"});
}

TEST_F(AttendanceFormTest, EachFailingStepSaysWhatFailedAndStopsTheRest) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
    std::size_t requests;
    bool uploaded;
    bool secure = false;
    std::string ftpPassword = {};
  };
  const Case cases[] = {
      {{"--lookup", "<html>error</html>"},
       "TemvoControl no ha dado un identificador v\xE1lido para el centro 28001234; no se ha enviado nada.", 1,
       false},
      {{"--credentials", "otro:clave"},
       "No se ha podido consultar el centro en TemvoControl: el servidor no acepta el usuario o la contrase\xF1"
       "a.",
       1, false},
      {{"--close", "tcactiv.php"},
       "No se ha podido consultar el centro en TemvoControl: la conexi\xF3n con el servidor se ha cortado.", 1,
       false},
      // TLS asked for, which the stub does not speak: nothing goes in the clear.
      {{}, "No se ha podido consultar el centro en TemvoControl: no se ha podido establecer una conexi\xF3n segura",
       0, false, true},
      {{},
       "No se ha podido enviar el archivo a TemvoControl: el servidor no acepta el usuario o la contrase\xF1"
       "a.",
       1, false, false, "no-es-la-clave"},
      {{"--export-status", "500"},
       "El archivo se ha enviado, pero TemvoControl no lo ha importado: el servidor ha rechazado la operaci\xF3n "
       "(HTTP 500).",
       2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LoopbackHttp web(c.options);
    Configure(web, c.secure, c.ftpPassword);
    std::error_code ignored;
    fs::remove(Uploaded(), ignored);
    ui_.Clear();
    auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
    form->show();
    QTest::mouseClick(form->BExportar(), Qt::LeftButton);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_TRUE(MessageTexts()[0].starts_with(c.message)) << MessageTexts()[0];
    EXPECT_EQ(web.Requests().size(), c.requests);
    EXPECT_EQ(fs::exists(Uploaded()), c.uploaded);
    EXPECT_FALSE(fs::exists(start_.File("fiexport1234.xml")));
    // Open still, for another try.
    EXPECT_TRUE(form->isVisible());
  }
}

TEST_F(AttendanceFormTest, ASlowUploadIsStoppedAtTheLimitAndSaidOrByTheUser) {
  const std::string sending = "Enviando los profesores a TemvoControl...";
  // The file takes minutes at this pace.
  LoopbackFtp slow({"html"}, {"STOR", 4});
  ASSERT_TRUE(slow.Server().Started());
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "at the limit");
    LoopbackHttp web;
    Configure(web, false, {}, &slow);
    // The stall time-out, longer than the limit, is not what stops it.
    platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(60),
                                  cancel ? std::chrono::seconds(60) : std::chrono::seconds(2)});
    auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
    form->show();
    exchange_test::PumpingUserInterface user;
    std::vector<std::string> steps;
    exchange_test::WatchSteps(user, steps, cancel ? sending : "");
    platform::SetUserInterface(&user);
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(form->BExportar(), Qt::LeftButton);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    platform::SetUserInterface(&ui_);

    // Well before any time-out but the limit of 2 seconds, however busy
    // the machine.
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    EXPECT_EQ(steps, (std::vector<std::string>{"Consultando el centro en TemvoControl...", sending,
                                               "Borrando del servidor el archivo que sobra..."}));
    EXPECT_EQ(user.MessageTexts(),
              cancel ? std::vector<std::string>{}
                     : std::vector<std::string>{"No se ha podido enviar el archivo a TemvoControl: el servidor no ha "
                                                "terminado la operaci\xF3n en 2 segundos."});
    // The import is not asked for, and the file does not stay behind.
    EXPECT_EQ(web.Requests().size(), 1u);
    EXPECT_FALSE(fs::exists(start_.File("fiexport1234.xml")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);
  }
}

TEST_F(AttendanceFormTest, AnUploadThatIsNotRenamedLeavesNothingOnTheServer) {
  const std::string refused =
      "No se ha podido enviar el archivo a TemvoControl: el servidor no ha aceptado el cambio de nombre del archivo "
      "enviado (su respuesta: \xAB" "550 Quota exceeded.\xBB).";
  const std::string password = "Contiene la contrase\xF1" "a inicial de los profesores: b\xF3rrelo cuanto antes.";
  const std::string stays =
      "En la carpeta html del servidor ha quedado el archivo {part}, que no se ha podido borrar. " + password;
  const std::string notPlaced =
      "Se ha cancelado el env\xEDo: el archivo fiexport1234.xml no ha quedado en el servidor.";
  const std::string unknown =
      "No se ha podido saber si en la carpeta html del servidor ha quedado el archivo fiexport1234.xml, o si "
      "quedar\xE1 todav\xED" "a: el servidor no ha respondido a su cambio de nombre. En la carpeta html del "
      "servidor ha quedado el archivo {part}, que no se ha podido borrar. " + password;
  const std::string placed =
      "Se ha cancelado el env\xEDo cuando el servidor ya hab\xED" "a guardado el archivo fiexport1234.xml en su "
      "carpeta html; TemvoControl no lo importar\xE1. " + password;
  struct Case {
    const char* what;
    const char* refuse;   // the commands the server refuses
    const char* late;     // the commands it answers a minute late
    std::string message;  // {part}: the file left on the server
    bool stays = false;   // the upload's file stays on the server
    std::vector<std::string> options = {};  // more of the server's ways
    bool placed = false;  // the server holds the file under its name
  };
  const Case cases[] = {
      {"the rename refused", "RNTO", "", refused},
      {"cancelled while the server renames", "", "RNFR", notPlaced},
      {"the rename refused, the delete too", "RNTO,DELE", "", refused + " " + stays, true},
      // The server may still rename it once the program has gone.
      {"cancelled while the server renames, the delete refused", "DELE", "RNFR", unknown, true},
      {"cancelled once the server has renamed, its answer held", "", "", placed, false,
       {"--answer-late", "RNTO", "--delay", "25"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange_test::LoggingFtp logging({"html"}, c.refuse, c.late, c.options);
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    LoopbackHttp web;
    Configure(web, false, {}, &server);
    auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
    form->show();
    exchange_test::PumpingUserInterface user;
    const std::string folder = server.Home("html");
    // The user cancels once the server has been asked to rename the file,
    // before it answers.
    bool cancelled = false;
    user.OnPump = [&] {
      NetworkProgressDialog* progress = exchange_test::ProgressWindow();
      if (cancelled || (!*c.late && !c.placed) || !progress || !progress->BCancelar()->isEnabled()) return;
      if (logging.Got(c.placed ? "RNTO" : "RNFR")) {
        cancelled = true;
        QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
      }
    };
    platform::SetUserInterface(&user);
    QTest::mouseClick(form->BExportar(), Qt::LeftButton);
    platform::SetUserInterface(&ui_);

    // The teachers' passwords stay neither on the server nor here, but in
    // a file the server would not delete, which the message names.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::string message = c.message;
    if (c.stays) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_TRUE(names[0].starts_with("fiexport1234.xml.") && names[0].ends_with(".part")) << names[0];
      EXPECT_EQ(XmlQuery(folder + "/" + names[0], "count(//clave)"), "2");
      message.replace(message.find("{part}"), 6, names[0]);
    } else if (c.placed) {
      EXPECT_EQ(names, std::vector<std::string>{"fiexport1234.xml"});
    } else {
      EXPECT_TRUE(names.empty());
    }
    EXPECT_EQ(user.MessageTexts(), std::vector<std::string>{message});
    EXPECT_FALSE(fs::exists(start_.File("fiexport1234.xml")));
    EXPECT_EQ(web.Requests().size(), 1u);
  }
}

// A cancel while the service's FTP server holds a rename, which it makes a
// little later or has made and answers late: the message says whether the
// file stayed, and that what stays holds the passwords; the folder, read
// once the server has done what it held, agrees.
TEST_F(AttendanceFormTest, ACancelWhileTheServerHoldsARenameSaysWhetherTheFileStayed) {
  const std::string password = "Contiene la contrase\xF1" "a inicial de los profesores: b\xF3rrelo cuanto antes.";
  const std::string notPlaced =
      "Se ha cancelado el env\xEDo: el archivo fiexport1234.xml no ha quedado en el servidor.";
  const std::string earlier = "the earlier export";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool earlierFile;   // html holds an earlier export, on a server that will not rename onto it
    int renames;        // "Cancelar" once the server has got this many RNTO
    std::string message;  // {aside}: the earlier file's temporary name
    bool placed;        // the server ends with the file under its name
  };
  const Case cases[] = {
      {"the rename made after the cancel", {"--late", "RNTO", "--delay", "3"}, false, 1, notPlaced, false},
      {"the rename made at once and answered late", {"--answer-late", "RNTO", "--delay", "3"}, false, 1,
       "Se ha cancelado el env\xEDo cuando el servidor ya hab\xED" "a guardado el archivo fiexport1234.xml en su "
       "carpeta html; TemvoControl no lo importar\xE1. " + password,
       true},
      {"the earlier file moved aside after the cancel",
       {"--no-overwrite", "--late-nth", "RNTO", "2", "--delay", "3"}, true, 2,
       notPlaced + " No se sabe si el archivo fiexport1234.xml que hab\xED" "a en el servidor sigue con ese nombre o "
                   "si el servidor lo ha apartado, o lo apartar\xE1 todav\xED" "a, con el nombre {aside} en la carpeta "
                   "html. " + password,
       false},
  };
  platform::SetNetworkTimeouts({std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(2)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange_test::LoggingFtp logging({"html"}, "", "", c.options);
    LoopbackFtp& server = logging.Ftp();
    ASSERT_TRUE(server.Server().Started());
    const std::string folder = server.Home("html");
    if (c.earlierFile) {
      ASSERT_TRUE(platform::WriteFileAtomically(folder + "/fiexport1234.xml", earlier));
    }
    LoopbackHttp web;
    Configure(web, false, {}, &server);
    auto form = CreateForm<TFormExportarTemvoControl>(nullptr);
    form->show();
    exchange_test::PumpingUserInterface user;
    std::optional<std::chrono::steady_clock::time_point> cancelled;
    user.OnPump = [&] {
      NetworkProgressDialog* progress = exchange_test::ProgressWindow();
      if (cancelled || !progress || !progress->BCancelar()->isEnabled() || logging.Count("RNTO") < c.renames) return;
      cancelled = std::chrono::steady_clock::now();
      QTest::mouseClick(progress->BCancelar(), Qt::LeftButton);
    };
    platform::SetUserInterface(&user);
    QTest::mouseClick(form->BExportar(), Qt::LeftButton);
    platform::SetUserInterface(&ui_);
    ASSERT_TRUE(cancelled);

    // What the server held is done 3 seconds after it came: awaited as its
    // log says it, however late the server is.
    const int held = static_cast<int>(std::count_if(c.options.begin(), c.options.end(), [](const std::string& option) {
      return option == "--late" || option == "--late-nth";
    }));
    const auto patience = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (logging.Count("+RNTO") < held && std::chrono::steady_clock::now() < patience) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(logging.Count("+RNTO"), held);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::string message = c.message;
    if (c.earlierFile) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_TRUE(names[0].starts_with("fiexport1234.xml.") && names[0].ends_with(".old")) << names[0];
      std::string bytes;
      EXPECT_TRUE(platform::ReadWholeFile(folder + "/" + names[0], bytes) && bytes == earlier);
      message.replace(message.find("{aside}"), 7, names[0]);
    } else {
      EXPECT_EQ(names, c.placed ? std::vector<std::string>{"fiexport1234.xml"} : std::vector<std::string>{});
    }
    EXPECT_EQ(user.MessageTexts(), std::vector<std::string>{message});
    EXPECT_FALSE(fs::exists(start_.File("fiexport1234.xml")));
    EXPECT_EQ(web.Requests().size(), 1u);
  }
}

TEST_F(AttendanceFormTest, WithoutTheServersTheDialogDoesNotOpen) {
  WhenShown<TFormExportarTemvoControl> shown([](TFormExportarTemvoControl& form) { form.reject(); });
  EXPECT_EQ(TFormExportarTemvoControl::Run(nullptr), QDialog::Rejected);
  EXPECT_EQ(shown.Count(), 0);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_TRUE(MessageTexts()[0].starts_with("La exportaci\xF3n a TemvoControl no est\xE1 configurada."));
}

}  // namespace
