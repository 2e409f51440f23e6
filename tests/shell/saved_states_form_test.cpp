// The saved-states dialog driven through its buttons, and the file dialogs
// of the data-set commands finding files whatever the case of their names
// and speaking Spanish whatever the system's language.
#include "shell/saved_states_form.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QTreeView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "shell/data_set_dialogs.h"
#include "storage/open_data_set.h"
#include "support/temp_folder.h"
#include "support/ui/file_dialog_listing.h"
#include "support/ui/ui_harness.h"
#include "widgets/program_locale.h"

namespace {

// Collects the bare names of the folder's top-level entries into a set, so the comparison ignores
// the order the folder lists them in; a subfolder would be named too.
std::set<std::string> FilesIn(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Texts of all items in row order, so a check on the order is a check on the list as shown.
QStringList Lines(const QListWidget& list) {
  QStringList lines;
  for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
  return lines;
}

// Makes current every row whose text starts with the prefix; with several matches the last one
// stays current, and with none the current row does not change.
void Select(QListWidget& list, const QString& prefix) {
  for (int i = 0; i < list.count(); ++i) {
    if (list.item(i)->text().startsWith(prefix)) list.setCurrentRow(i);
  }
}

// Each state file holds its own name. The tests expect only the three names with the data file's
// base name and one or two digits after ".K" to be listed, in any case; ".KOM", three digits and
// another base name stay out.
class SavedStatesForm : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ESCUELA.K12", "escuela.k03", "ESCUELA.K5", "ESCUELA.KOM", "ESCUELA.K123", "OTRA.K01"}) {
      folder_.Write(name, name);
    }
    // The data file is set before the form is made and split at once, so what is derived from the
    // path points at this folder; TearDown clears and splits again so the next test does not
    // inherit it.
    DataFilePath = folder_.Write("ESCUELA.DAT", "");
    SplitDataFilePath();
  }
  void TearDown() override {
    DataFilePath.clear();
    SplitDataFilePath();
  }

  TempFolder folder_;
  std::vector<std::string> restored_;
  // Records each path instead of restoring it, so a test can check which file was asked for and
  // how many times.
  TFormEstados::RestoreAction restore_ = [this](const std::string& path) { restored_.push_back(path); };
};

TEST_F(SavedStatesForm, ListsTheStatesAndRestoresTheChosenOne) {
  TFormEstados form(nullptr, restore_);
  EXPECT_EQ(form.windowTitle(), QString("Estados anteriores"));
  QListWidget* list = FindNamed<QListWidget>(&form, "ListBoxEstados");
  ASSERT_TRUE(list);
  // By number, whatever order the folder keeps.
  const QStringList lines = Lines(*list);
  // Three lines: ESCUELA.K12, escuela.k03 and ESCUELA.K5.
  ASSERT_EQ(lines.size(), 3);
  // Two digits, three blanks, a date as yyyy-mm-dd, two blanks and a time, so ".K5" shows as "05".
  const QRegularExpression line(QStringLiteral(R"(^\d\d   \d{4}-\d\d-\d\d  \d\d:\d\d:\d\d$)"));
  for (const QString& text : lines) EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
  // Ordered by number, with 5 below 12.
  EXPECT_TRUE(lines[0].startsWith("03") && lines[1].startsWith("05") && lines[2].startsWith("12"));

  // Without a line chosen there is nothing to restore or delete.
  list->clearSelection();
  EXPECT_FALSE(FindNamed<QPushButton>(&form, "BRecuperar")->isEnabled());
  EXPECT_FALSE(form.BBorrar()->isEnabled());

  // The line of ".K5" restores that very file.
  Select(*list, "05");
  // The line starting "05" is current, so the click acts on it.
  QTest::mouseClick(form.BRecuperar(), Qt::LeftButton);
  // The full path as written on disk, "ESCUELA.K5", not the padded "05" the line shows.
  EXPECT_EQ(restored_, std::vector<std::string>{folder_.File("ESCUELA.K5")});
  EXPECT_EQ(form.result(), QDialog::Accepted);

  TFormEstados other(nullptr, restore_);
  // Cancel calls no restore: the one recorded path stays alone.
  QTest::mouseClick(FindNamed<QPushButton>(&other, "BCancelar"), Qt::LeftButton);
  EXPECT_EQ(other.result(), QDialog::Rejected);
  EXPECT_EQ(restored_.size(), 1u);

  // The first line is chosen as the list shows: "Recuperar" restores it at
  // once.
  TFormEstados third(nullptr, restore_);
  ASSERT_TRUE(third.ListBoxEstados()->item(0)->isSelected());
  QTest::mouseClick(third.BRecuperar(), Qt::LeftButton);
  ASSERT_EQ(restored_.size(), 2u);
  const QString first = third.ListBoxEstados()->item(0)->text().left(2);
  // The path's last two characters match the line's number, except ".K5": "03" gives
  // ".../escuela.k03", ending "03"; "05" gives ".../ESCUELA.K5", ending "K5".
  EXPECT_EQ(QString::fromStdString(restored_[1]).right(2), first == "05" ? "K5" : first);
  EXPECT_EQ(third.result(), QDialog::Accepted);
}

TEST_F(SavedStatesForm, DeletesOneOrAllWithoutTouchingTheNotes) {
  TFormEstados form(nullptr, restore_);
  QListWidget* list = form.ListBoxEstados();
  Select(*list, "03");
  QTest::mouseClick(FindNamed<QPushButton>(&form, "BBorrar"), Qt::LeftButton);
  EXPECT_EQ(list->count(), 2);
  // Deleting the line of "03" removes the lower-case file from the disk as well, and the other
  // states stay.
  EXPECT_FALSE(platform::FileExists(folder_.File("escuela.k03")));
  EXPECT_TRUE(platform::FileExists(folder_.File("ESCUELA.K12")));

  QTest::mouseClick(FindNamed<QPushButton>(&form, "BBorrartodos"), Qt::LeftButton);
  EXPECT_EQ(list->count(), 0);
  // The data file and the three unlisted files survive the deletion of all states.
  EXPECT_EQ(FilesIn(folder_), (std::set<std::string>{"ESCUELA.DAT", "ESCUELA.KOM", "ESCUELA.K123", "OTRA.K01"}));
  EXPECT_TRUE(restored_.empty());
}

// Upper, lower and mixed case ".dat" all match "*.dat", and "nota.txt" does not.
TEST(DataSetFileDialogs, MatchTheirPatternWithoutRegardToCase) {
  TempFolder folder;
  for (const char* name : {"ESCUELA.DAT", "otra.dat", "Mixta.Dat", "nota.txt", "ESCUELA.R01", "escuela.r02",
                           "ESCUELA.S01", "OTRO.R01"}) {
    folder.Write(name, "");
  }
  FileDialogRequest data{folder.Path(), "", "Archivos de datos de Rozedu", "*.dat", "", {}};
  auto open = QtDataSetDialogs::MakeFileDialog(nullptr, data, FileDialog::Purpose::Open);
  EXPECT_EQ(open->ListedNames(), (QStringList{"ESCUELA.DAT", "Mixta.Dat", "otra.dat"}));

  FileDialogRequest solutions{folder.Path(), "", "Archivos de soluciones de Rozedu (ESCUELA.R?" "?)",
                              "ESCUELA.R?" "?", "", {}};
  auto legacy = QtDataSetDialogs::MakeFileDialog(nullptr, solutions, FileDialog::Purpose::Open);
  EXPECT_EQ(legacy->ListedNames(), (QStringList{"ESCUELA.R01", "escuela.r02"}));

  // The save dialog proposes the data set's file and adds ".dat" to a bare name.
  FileDialogRequest save{folder.Path(), folder.File("ESCUELA.DAT"), "Archivos de datos de Rozedu (*.dat)",
                         "*.dat", "dat", {}};
  auto saveDialog = QtDataSetDialogs::MakeFileDialog(nullptr, save, FileDialog::Purpose::Save);
  EXPECT_EQ(saveDialog->NameEdit()->text(), QString("ESCUELA.DAT"));
  // The ampersand marks Qt's keyboard mnemonic in the button text.
  EXPECT_EQ(saveDialog->AcceptButton()->text(), QString("&Guardar"));
  saveDialog->NameEdit()->setText(QStringLiteral("NUEVA"));
  QTest::mouseClick(saveDialog->AcceptButton(), Qt::LeftButton);
  // A name with no extension gets the fifth field of the request, "dat", appended.
  EXPECT_EQ(saveDialog->ChosenPath(), folder.File("NUEVA.dat"));
}

// The file dialogs speak Spanish whatever the system's language: Qt's own
// texts, and the sizes, kinds and dates of the files they list.
TEST(DataSetFileDialogs, SpeakSpanishWhateverTheSystemLanguage) {
  // Set before the dialog is made, so its texts come out in Spanish.
  UseProgramLanguage(*qApp);
  TempFolder folder;
  std::filesystem::create_directory(folder.File("CURSO"));
  // 3000 bytes shows as 3000 / 1024 = 2.929..., rounded and written with a decimal comma: "2,93
  // KiB".
  QFile school(QString::fromStdString(folder.Write("ESCUELA.DAT", std::string(3000, '\0'))));
  ASSERT_TRUE(school.open(QIODevice::ReadWrite));
  ASSERT_TRUE(school.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(9, 5)), QFileDevice::FileModificationTime));
  school.close();
  FileDialogRequest data{folder.Path(), "", "Archivos de datos de Rozedu", "*.dat", "", {}};
  auto dialog = QtDataSetDialogs::MakeFileDialog(nullptr, data, FileDialog::Purpose::Open);
  // The folder is listed although it does not match "*.dat".
  ASSERT_EQ(dialog->ListedNames(), (QStringList{"CURSO", "ESCUELA.DAT"}));
  FileDialogListing listed = ListedInDetail(*dialog->FileList());
  EXPECT_EQ(listed.Headings, (QStringList{"Nombre", "Tama\u00f1o", "Tipo", "\u00daltima modificaci\u00f3n"}));
  // Only the size and kind of the folder are checked, not its date.
  EXPECT_EQ(listed.Rows["CURSO"].mid(0, 2), (QStringList{"", "Carpeta"}));
  // A data set is of no kind the desktop knows: named by its extension,
  // never "desconocido".
  EXPECT_EQ(listed.Rows["ESCUELA.DAT"], (QStringList{"2,93 KiB", "Archivo DAT", "13/12/26 9:05"}));
}

}  // namespace
