// The merge wizard: the two files chosen, their hours and start hours with
// the combined day, the merge on the last page, and the refusals that close
// it with the open data set as it was.
#include "shell/merge_wizard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

#include "shell/shell_dialogs_fixture.h"
#include "storage/data_set_file.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"

namespace {

class MergeWizardTest : public ShellDialogTest {
 protected:
  void SetUp() override {
    ShellDialogTest::SetUp();
    TFormAsistenteFundirHorarios::SetFileChooser([this](QWidget*) {
      if (chosen_.empty()) return std::string();
      const std::string path = chosen_.front();
      chosen_.pop_front();
      return path;
    });
  }
  void TearDown() override {
    TFormAsistenteFundirHorarios::SetFileChooser(nullptr);
    ShellDialogTest::TearDown();
  }

  // A data set of 5 days of `hours` hours with its line's sessions at
  // `cells`, written as `name`.
  std::string Timetable(const std::string& name, int hours, const std::vector<int>& cells) {
    ResetCurrentModel();
    BuildPlacedWeek(5, hours, cells);
    return folder_.Write(name, EncodeDataSet(Model()));
  }

  // Chooses both files on page 1 and goes to page 2.
  void ChooseFiles(TFormAsistenteFundirHorarios& wizard, const std::string& one, const std::string& two) {
    chosen_ = {one, two};
    QTest::mouseClick(FindNamed<QPushButton>(&wizard, "BHorario1"), Qt::LeftButton);
    QTest::mouseClick(FindNamed<QPushButton>(&wizard, "BHorario2"), Qt::LeftButton);
    QTest::mouseClick(wizard.BSiguiente(), Qt::LeftButton);
  }

  static QString Text(const QWidget* wizard, const char* name) {
    if (auto* label = wizard->findChild<QLabel*>(name)) return label->text();
    return FindNamed<QLineEdit>(wizard, name)->text();
  }

  static void Type(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  TempFolder folder_;
  std::deque<std::string> chosen_;
};

TEST_F(MergeWizardTest, ThePagesLeadFromTwoFilesToTheMergedDataSet) {
  const std::string one = Timetable("uno.dat", 6, {0, 12});
  // Named on a Windows share: its name's byte is not UTF-8 here.
  const std::string two = Timetable("dos\xE9.dat", 4, {2});
  ResetCurrentModel();

  auto wizard = CreateForm<TFormAsistenteFundirHorarios>(nullptr);
  wizard->show();
  EXPECT_EQ(wizard->windowTitle(), "Asistente para combinar horarios");
  auto* pages = wizard->findChild<QStackedWidget*>();
  EXPECT_EQ(pages->currentWidget()->objectName(), "Pagina1");
  EXPECT_FALSE(wizard->BAnterior()->isEnabled());
  EXPECT_EQ(Text(wizard.get(), "LHorario11"), "");

  // A file dialog left without a choice chooses nothing.
  QTest::mouseClick(wizard->BHorario(0), Qt::LeftButton);
  EXPECT_EQ(Text(wizard.get(), "LHorario11"), "");

  ChooseFiles(*wizard, one, two);
  EXPECT_EQ(Text(wizard.get(), "LHorario11"), QString::fromStdString(one));
  EXPECT_EQ(Text(wizard.get(), "LHorario12"), QString::fromStdString(folder_.File("dos<0xE9>.dat")));
  EXPECT_EQ(wizard->Page(), 2);
  EXPECT_EQ(pages->currentWidget()->objectName(), "Pagina2");
  EXPECT_TRUE(wizard->BAnterior()->isEnabled());
  // Timetable 2 follows timetable 1: hours 1 to 10 of the combined day.
  const auto shown = [&] {
    std::vector<QString> texts;
    for (const char* name : {"LHorario21", "LnHoras1", "EdCom1", "LHorario22", "LnHoras2", "EdCom2", "LComHor",
                             "LFinHor"}) {
      texts.push_back(Text(wizard.get(), name));
    }
    return texts;
  };
  EXPECT_EQ(shown(), (std::vector<QString>{"uno.dat", "6", "1", "dos<0xE9>.dat", "4", "7", "1", "10"}));

  // A start of 0 or less goes back; letters change nothing; a number moves
  // the timetable and the combined day with it.
  QLineEdit* start2 = FindNamed<QLineEdit>(wizard.get(), "EdCom2");
  Type(start2, "0");
  EXPECT_EQ(start2->text(), "7");
  Type(start2, "ab");
  EXPECT_EQ(wizard->StartHour(1), 7);
  Type(start2, "3");
  EXPECT_EQ(wizard->StartHour(1), 3);
  EXPECT_EQ(Text(wizard.get(), "LFinHor"), "6");
  Type(FindNamed<QLineEdit>(wizard.get(), "EdCom1"), "2");
  EXPECT_EQ(Text(wizard.get(), "LComHor"), "2");
  EXPECT_EQ(Text(wizard.get(), "LFinHor"), "7");

  // Back and forth probes again, with the default starts.
  QTest::mouseClick(wizard->BAnterior(), Qt::LeftButton);
  EXPECT_EQ(wizard->Page(), 1);
  QTest::mouseClick(wizard->BSiguiente(), Qt::LeftButton);
  EXPECT_EQ(shown(), (std::vector<QString>{"uno.dat", "6", "1", "dos<0xE9>.dat", "4", "7", "1", "10"}));

  // The merge: timetable 2's session at hour 2 is at hour 8. The last page
  // says that every placed session kept its place, and beside it what the
  // merged data set has left to place; "&Cerrar" ends the wizard.
  QTest::mouseClick(wizard->BSiguiente(), Qt::LeftButton);
  EXPECT_EQ(wizard->Tag(), 1);
  ASSERT_TRUE(wizard->isVisible());
  for (const char* name : {"LSinColocar", "labSinColocar", "LSinColocarFundido", "labSinColocarFundido"}) {
    EXPECT_TRUE(FindNamed<QLabel>(wizard.get(), name)->isVisible()) << name;
  }
  EXPECT_EQ(Text(wizard.get(), "LSinColocar"), "Sesiones colocadas que no se han conservado:");
  EXPECT_EQ(Text(wizard.get(), "labSinColocar"), "0");
  EXPECT_EQ(Text(wizard.get(), "LSinColocarFundido"), "Sesiones sin colocar del horario combinado:");
  EXPECT_EQ(Text(wizard.get(), "labSinColocarFundido"), "0");
  QTest::mouseClick(wizard->BCerrar(), Qt::LeftButton);
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(wizard->result(), QDialog::Accepted);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(wizard->Outcome().HoursPerDay, 10);
  EXPECT_EQ(wizard->Outcome().RingsLeftUnplaced, 0);
  EXPECT_EQ(Model().Parameters.HoursPerDay, 10);
  EXPECT_TRUE(Model().SolutionPresent);
  std::vector<int> cells;
  for (int i = 0; i <= Model().LastSessionIndex; ++i) {
    if (Model().Sessions[i].Line != NoEntry) cells.push_back(Model().Sessions[i].PlacedCell);
  }
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, (std::vector<int>{0, 14, 20}));  // Monday hours 1 and 8, Tuesday hour 1
}

TEST_F(MergeWizardTest, ARefusalClosesTheWizardWithTheOpenDataSetAsItWas) {
  const std::string one = Timetable("uno.dat", 6, {0});
  const std::string two = Timetable("dos.dat", 4, {2});
  const std::string none = Timetable("vacio.dat", 6, {});
  const std::string text = folder_.Write("notas.dat", "no es un horario");
  Timetable("abierto.dat", 3, {1, 3});
  const std::string open = EncodeDataSet(Model());

  // A file the wizard cannot offer closes it on page 2.
  auto wizard = CreateForm<TFormAsistenteFundirHorarios>(nullptr);
  wizard->show();
  ChooseFiles(*wizard, one, text);
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(wizard->Tag(), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Archivo incompatible."});
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);

  // A first timetable without sessions: Run answers false after the merge
  // was refused.
  ui_.Clear();
  OnNextModal([&](QDialog* dialog) {
    auto* shown = static_cast<TFormAsistenteFundirHorarios*>(dialog);
    ChooseFiles(*shown, none, two);
    EXPECT_EQ(shown->Page(), 2);
    QTest::mouseClick(shown->BSiguiente(), Qt::LeftButton);
  });
  EXPECT_FALSE(TFormAsistenteFundirHorarios::Run(nullptr));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Archivo incompatible."});

  // "&Cerrar" on the first page.
  ui_.Clear();
  OnNextModal([](QDialog* dialog) { QTest::mouseClick(FindNamed<QPushButton>(dialog, "BCerrar"), Qt::LeftButton); });
  EXPECT_FALSE(TFormAsistenteFundirHorarios::Run(nullptr));
  EXPECT_TRUE(ui_.Messages().empty());

  EXPECT_TRUE(EncodeDataSet(Model()) == open);

  // Run answers true once the merge is done.
  OnNextModal([&](QDialog* dialog) {
    auto* shown = static_cast<TFormAsistenteFundirHorarios*>(dialog);
    ChooseFiles(*shown, one, two);
    QTest::mouseClick(shown->BSiguiente(), Qt::LeftButton);
    QTest::mouseClick(shown->BCerrar(), Qt::LeftButton);
  });
  MergeOutcome outcome;
  EXPECT_TRUE(TFormAsistenteFundirHorarios::Run(nullptr, &outcome));
  EXPECT_EQ(outcome.HoursPerDay, 10);
  EXPECT_EQ(Model().Parameters.HoursPerDay, 10);
}

}  // namespace
