// The import and export wizards with fake converters (bash scripts the
// tests write): the items that close, say their message or delete the
// converters' subject list; a converter started with its command line in
// its folder, waited for without a busy loop, allowed to finish its tables
// and never left running; "Cerrar", "&Anterior" and Esc; converters that
// are not configured or cannot start; the item that cannot be chosen.
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "exchange/exchange_fixture.h"
#include "exchange/export_wizard.h"
#include "exchange/import_wizard.h"
#include "exchange/rules/importers.h"
#include "platform/ini_file.h"
#include "support/ui/ui_harness.h"

namespace {

using exchange_test::C;
using exchange_test::Rows;
using exchange_test::WriteTable;

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QTest::qWait(20);
  }
  return true;
}

// No process of the group the converter led is left running (one that has
// ended waits only to be reaped).
bool GroupGone(pid_t leader) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid pgrp ...; the name may hold blanks.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    long parent = 0;
    long group = 0;
    if (fields >> state >> parent >> group && group == leader && state != 'Z' && state != 'X') return false;
  }
  return true;
}

class ConverterWizardTest : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    fakes_ = start_.File("conversores");
    std::filesystem::create_directory(fakes_);
  }
  void TearDown() override {
    ConverterWizard::SetExitGrace(std::chrono::milliseconds(10000));
    ExchangeFixture::TearDown();
  }

  // A converter: a bash script that records its arguments, its folder and
  // its process, then runs `body`; named in section "Conversores" for
  // `program` when `configure`.
  std::string WriteConverter(const char* program, const std::string& body, bool configure = true) {
    const std::string path = fakes_ + "/" + program + ".sh";
    const std::string script = "#!/bin/bash\n"
                               "echo \"$@\" > '" + fakes_ + "/args'\n"
                               "pwd > '" + fakes_ + "/cwd'\n"
                               "echo $$ > '" + fakes_ + "/pid'\n" + body;
    start_.Write("conversores/" + std::string(program) + ".sh", script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    if (configure) {
      platform::IniFile ini(platform::IniFilePath());
      EXPECT_TRUE(ini.WriteString("Conversores", program, path));
    }
    return path;
  }
  // The key set as a converter on Windows writes it.
  std::string SetKey() const {
    return "printf '[Transformadores]\\r\\nTransformado=1\\r\\n' > '" + platform::IniFilePath() + "'\n";
  }
  std::string Recorded(const char* what) const {
    std::string text = start_.Read("conversores/" + std::string(what));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  pid_t ConverterPid() const { return static_cast<pid_t>(std::stol(Recorded("pid"))); }

  // A click on the item's button, where the user points.
  static void Click(QRadioButton* item) {
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
  }
  // Chooses the item and goes to page 2.
  static void Choose(ConverterWizard& wizard, int item) {
    Click(wizard.Item(item));
    ASSERT_TRUE(wizard.Item(item)->isChecked());
    QTest::mouseClick(wizard.BSiguiente(), Qt::LeftButton);
  }

  std::string fakes_;
};

TEST_F(ConverterWizardTest, ItemsThatStartNothingCloseOrSayTheExportIsComplete) {
  platform::IniFile ini(platform::IniFilePath());
  ASSERT_TRUE(ini.WriteString("Path", "Path", "/datos"));
  ASSERT_TRUE(ini.WriteInteger("Transformadores", "Transformado", 3));
  struct Case {
    exchange::ExchangeDirection direction;
    int item;
    bool listDeleted;
    bool message;
  };
  using D = exchange::ExchangeDirection;
  for (const Case& c : {Case{D::Import, 0, false, false}, Case{D::Import, 2, true, false},
                        Case{D::Import, 20, true, false}, Case{D::Export, 0, false, true},
                        Case{D::Export, 15, false, true}, Case{D::Export, 21, false, true}}) {
    SCOPED_TRACE(testing::Message() << (c.direction == D::Import ? "import " : "export ") << c.item);
    start_.Write("KTEMP/MATIB.DBF", "x");
    start_.Write("KTEMP/matib.mdx", "x");
    ui_.Clear();
    std::unique_ptr<ConverterWizard> wizard;
    if (c.direction == D::Import) {
      wizard = std::make_unique<TFormAsistenteImportarDatos>();
    } else {
      wizard = std::make_unique<TFormAsistenteExportar>();
    }
    // Page 1 has reset the key and kept the rest of the file.
    EXPECT_EQ(ReadIniConverterState(), 0);
    EXPECT_EQ(ReadIniDataFolder(), "/datos");
    wizard->show();
    Choose(*wizard, c.item);

    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->Waiting());
    if (c.direction == D::Import) {
      EXPECT_EQ(wizard->Tag(), c.item);
    }
    EXPECT_NE(std::filesystem::exists(start_.File("KTEMP/MATIB.DBF")), c.listDeleted);
    EXPECT_NE(std::filesystem::exists(start_.File("KTEMP/matib.mdx")), c.listDeleted);
    ASSERT_EQ(ui_.Messages().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(ui_.Messages()[0].text, "Proceso terminado");
      EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Information);
    }
  }
}

TEST_F(ConverterWizardTest, AConverterThatFinishesIsAllowedToCompleteItsTables) {
  // The fixture tables the converter "exports" from its system.
  const std::string system = start_.File("sistema");
  std::filesystem::create_directory(system);
  WriteTable(system + "/AsigNomt.dbf", {C("NOMBRE"), C("COD"), C("CODLARGO")}, {{"Matem", "MAT", "MATEM"}});
  std::vector<std::vector<std::string>> lines;
  for (int i = 0; i < 300; ++i) lines.push_back({"MAT", "P1", "1A", "A1", "2", "11"});
  WriteTable(system + "/ASIGT.DBF",
             {C("CASIG"), C("CPROF"), C("CGRUP"), C("CAULA"), exchange_test::N("HORAS"), C("SESIONES")}, lines);
  // It says it has finished, then goes on writing for half a second.
  WriteConverter("TransRozeduDelphos.exe", "cp '" + system + "/AsigNomt.dbf' '" + exchange_ + "/'\n" + SetKey() +
                                               "sleep 0.5\n"
                                               "cp '" + system + "/ASIGT.DBF' '" + exchange_ + "/'\n");
  TFormAsistenteImportarDatos wizard;
  wizard.show();
  Choose(wizard, 4);
  ASSERT_TRUE(wizard.Waiting());
  EXPECT_EQ(wizard.Page(), 2);

  ASSERT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }, 5000));
  EXPECT_EQ(wizard.Tag(), 4);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(QRegularExpression("^exportar [0-9A-F]{16}$").match(QString::fromStdString(Recorded("args"))).hasMatch())
      << Recorded("args");
  EXPECT_EQ(Recorded("cwd"), start_.Path());
  EXPECT_TRUE(WaitUntil([&] { return GroupGone(ConverterPid()); }, 2000));
  EXPECT_EQ(ReadIniConverterState(), 1);
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::Management));
  EXPECT_EQ(Rows(Work("Asig"), {"ASIG"}).size(), 300u);
}

TEST_F(ConverterWizardTest, CerrarStopsASilentConverter) {
  struct Case {
    int item;
    const char* program;
    int tag;
    bool ownFolder;
  };
  // IES 2000 keeps its item: what its converter wrote is imported.
  for (const Case& c : {Case{4, "TransRozeduDelphos.exe", -1, false}, Case{6, "TemvoIES.exe", 6, true}}) {
    SCOPED_TRACE(c.program);
    WriteConverter(c.program, "while :; do sleep 0.05; done\n");
    TFormAsistenteImportarDatos wizard;
    wizard.show();
    Choose(wizard, c.item);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(fakes_ + "/pid"); }, 2000));
    if (c.item == 4) {
      // Two seconds of waiting read the key about ten times.
      QTest::qWait(2000);
      EXPECT_GE(wizard.KeyReads(), 8);
      EXPECT_LE(wizard.KeyReads(), 12);
    }
    EXPECT_TRUE(wizard.isVisible());

    QTest::mouseClick(wizard.BCerrar(), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.Tag(), c.tag);
    EXPECT_EQ(Recorded("cwd"), c.ownFolder ? fakes_ : start_.Path());
    EXPECT_TRUE(WaitUntil([&] { return GroupGone(ConverterPid()); }, 2000));
    std::filesystem::remove(fakes_ + "/pid");
  }
}

TEST_F(ConverterWizardTest, AConverterThatWillNotEndIsStoppedAfterItsGrace) {
  ConverterWizard::SetExitGrace(std::chrono::milliseconds(300));
  WriteConverter("TransRozeduSaga.exe", "trap '' TERM\n" + SetKey() + "while :; do sleep 0.05; done\n");
  TFormAsistenteExportar wizard;
  wizard.show();
  Choose(wizard, 6);
  ASSERT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }, 6000));
  EXPECT_TRUE(QRegularExpression("^importar [0-9A-F]{16}$").match(QString::fromStdString(Recorded("args"))).hasMatch());
  EXPECT_TRUE(WaitUntil([&] { return GroupGone(ConverterPid()); }, 2000));
}

TEST_F(ConverterWizardTest, AnteriorAndEscStopTheConverter) {
  WriteConverter("TransRozeduSauce.exe", "while :; do sleep 0.05; done\n");
  TFormAsistenteImportarDatos wizard;
  wizard.show();
  Choose(wizard, 8);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(fakes_ + "/pid"); }, 2000));
  const pid_t first = ConverterPid();
  ASSERT_TRUE(WriteIniConverterState(7));
  QTest::mouseClick(wizard.BAnterior(), Qt::LeftButton);
  // Back on the choice, the converter gone and the key reset; no wait goes on.
  EXPECT_EQ(wizard.Page(), 1);
  EXPECT_FALSE(wizard.Waiting());
  EXPECT_TRUE(wizard.RadioGroup1()->isVisible());
  EXPECT_EQ(ReadIniConverterState(), 0);
  EXPECT_TRUE(WaitUntil([&] { return GroupGone(first); }, 2000));

  std::filesystem::remove(fakes_ + "/pid");
  QTest::mouseClick(wizard.BSiguiente(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(fakes_ + "/pid"); }, 2000));
  QTest::keyClick(&wizard, Qt::Key_Escape);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.Tag(), -1);
  EXPECT_TRUE(WaitUntil([&] { return GroupGone(ConverterPid()); }, 2000));
}

TEST_F(ConverterWizardTest, AConverterThatCannotStartIsSaidAndNothingWaits) {
  const std::string notAProgram = start_.Write("texto.txt", "nada");
  platform::IniFile ini(platform::IniFilePath());
  struct Case {
    const char* configured;  // nullptr: not configured
    const char* said;
  };
  for (const Case& c : {Case{nullptr, "TransRozeduSeneca.exe"}, Case{"/no/existe/conversor", "no existe"},
                        Case{notAProgram.c_str(), "no es un programa"}}) {
    SCOPED_TRACE(c.said);
    if (c.configured) {
      ASSERT_TRUE(ini.WriteString("Conversores", "TransRozeduSeneca.exe", c.configured));
    }
    ui_.Clear();
    TFormAsistenteImportarDatos wizard;
    wizard.show();
    Choose(wizard, 9);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find(c.said), std::string::npos) << ui_.Messages()[0].text;
    EXPECT_EQ(wizard.Page(), 1);
    EXPECT_FALSE(wizard.Waiting());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(wizard.RadioGroup1()->isVisible());
  }
}

TEST_F(ConverterWizardTest, TheItemThatCannotBeChosenIsOutOfReachAndTheExportWaitsForAChoice) {
  TFormAsistenteImportarDatos import;
  import.show();
  import.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&import));
  ASSERT_EQ(import.RadioGroup1()->findChildren<QRadioButton*>().size(), 24);
  EXPECT_TRUE(import.Item(0)->isChecked());
  EXPECT_FALSE(import.Item(19)->isEnabled());
  EXPECT_EQ(import.Item(19)->text(), QString::fromUtf8("Alborán"));
  EXPECT_FALSE(import.BAyuda()->isVisible());
  // The arrow keys go past it.
  Click(import.Item(18));
  import.Item(18)->setFocus();
  QTest::keyClick(import.Item(18), Qt::Key_Down);
  EXPECT_FALSE(import.Item(19)->isChecked());
  EXPECT_TRUE(import.Item(20)->isChecked());

  TFormAsistenteExportar exportWizard;
  exportWizard.show();
  ASSERT_EQ(exportWizard.RadioGroup1()->findChildren<QRadioButton*>().size(), 25);
  EXPECT_FALSE(exportWizard.Item(20)->isEnabled());
  EXPECT_EQ(exportWizard.ItemIndex(), -1);
  EXPECT_FALSE(exportWizard.BSiguiente()->isEnabled());
  Click(exportWizard.Item(13));
  EXPECT_TRUE(exportWizard.BSiguiente()->isEnabled());
}

}  // namespace
