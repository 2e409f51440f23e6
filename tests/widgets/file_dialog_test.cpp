// The open and save dialogs list every file of a folder, whatever the bytes
// of its name, and give back the path as the file system names it.
#include "widgets/file_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"

namespace {

// A school's folder as a Windows share left it: names in Windows-1252 that
// are not UTF-8 here, beside names that are.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"escuela\xE9.dat", "ESCUELA.DAT", "nota.txt", ".oculto.dat"}) folder_.Write(name, "x");
    std::filesystem::create_directory(folder_.File("curso\xF1"));
    folder_.Write("curso\xF1/b\xE1sica.DAT", "x");
  }

  FileDialog::Options Open() const {
    FileDialog::Options options;
    options.Title = QStringLiteral("Abrir");
    options.Folder = folder_.Path();
    options.FilterText = QStringLiteral("Archivos de datos");
    options.Pattern = "*.dat";
    options.DefaultExtension = "dat";
    return options;
  }

  // The name typed into the dialog and Enter pressed, as the user does.
  static void TypeName(FileDialog& dialog, const QString& name) {
    dialog.NameEdit()->clear();
    for (const QChar ch : name) {
      QTest::sendKeyEvent(QTest::Click, dialog.NameEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  }

  static QTreeWidgetItem* Listed(FileDialog& dialog, const QString& name) {
    const QList<QTreeWidgetItem*> rows = dialog.FileList()->findItems(name, Qt::MatchExactly);
    return rows.size() == 1 ? rows.front() : nullptr;
  }

  TempFolder folder_;
};

TEST_F(FileDialogTest, ANameThatIsNotUtf8IsListedShownAndGivenBackAsItIs) {
  {
    FileDialog dialog(nullptr, Open());
    dialog.show();
    EXPECT_EQ(dialog.ListedNames(), (QStringList{"curso<0xF1>", "ESCUELA.DAT", "escuela<0xE9>.dat"}));
    // Clicked in the list, then Enter.
    QTreeWidgetItem* row = Listed(dialog, "escuela<0xE9>.dat");
    ASSERT_NE(row, nullptr);
    QWidget* rows = dialog.FileList()->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, dialog.FileList()->visualItemRect(row).center());
    EXPECT_EQ(dialog.NameEdit()->text(), QString("escuela<0xE9>.dat"));
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenPath(), folder_.File("escuela\xE9.dat"));
  }
  {
    // The name typed as the list shows it.
    FileDialog dialog(nullptr, Open());
    dialog.show();
    TypeName(dialog, "escuela<0xE9>.dat");
    EXPECT_EQ(dialog.ChosenPath(), folder_.File("escuela\xE9.dat"));
  }
  {
    // Into the folder whose name is not UTF-8 by its row and Enter, and
    // back up.
    FileDialog dialog(nullptr, Open());
    dialog.show();
    dialog.FileList()->setFocus();
    dialog.FileList()->setCurrentItem(Listed(dialog, "curso<0xF1>"));
    QTest::keyClick(dialog.FileList(), Qt::Key_Return);
    EXPECT_EQ(dialog.Folder(), folder_.File("curso\xF1"));
    EXPECT_EQ(dialog.FolderBox()->currentText(), QString::fromStdString(folder_.Path()) + "/curso<0xF1>");
    EXPECT_EQ(dialog.ListedNames(), QStringList{"b<0xE1>sica.DAT"});
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.Folder(), folder_.Path());
    EXPECT_EQ(dialog.ListedNames().size(), 3);
    EXPECT_TRUE(dialog.isVisible());
  }
}

TEST_F(FileDialogTest, ATypedNameIsFoundAsTheProgramFindsFiles) {
  struct Case {
    const char* typed;
    std::optional<std::string> chosen;  // relative to the folder; none: the dialog stays
    const char* folderAfter;            // relative to the folder
    const char* message;                // what the user is told, if anything
  };
  const Case cases[] = {
      {"escuela", "ESCUELA.DAT", "", nullptr},  // the default extension, any case
      {"Escuela.Dat", "ESCUELA.DAT", "", nullptr},
      {"curso<0xF1>", std::nullopt, "curso\xF1", nullptr},
      {"curso<0xF1>/../escuela<0xE9>.dat", "escuela\xE9.dat", "", nullptr},
      {"curso\xC3\xB1", std::nullopt, "", "No se encuentra el archivo"},  // the letter, not the byte
      {"falta.dat", std::nullopt, "", "No se encuentra el archivo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FileDialog dialog(nullptr, Open());
    dialog.show();
    QString said;
    WhenShown<QMessageBox> user([&](QMessageBox& box) {
      said = box.text();
      box.button(QMessageBox::Ok)->click();
    });
    TypeName(dialog, QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog.ChosenPath(), c.chosen ? folder_.File(*c.chosen) : std::string());
    EXPECT_EQ(dialog.isVisible(), !c.chosen);
    EXPECT_EQ(dialog.Folder(), std::string(c.folderAfter).empty() ? folder_.Path() : folder_.File(c.folderAfter));
    EXPECT_EQ(said.contains(c.message ? c.message : "\x01"), c.message != nullptr) << said.toStdString();
  }
  // A folder typed whole, then a name in another case.
  FileDialog dialog(nullptr, Open());
  TypeName(dialog, QString::fromStdString(folder_.Path()) + "/curso<0xF1>");
  EXPECT_EQ(dialog.Folder(), folder_.File("curso\xF1"));
  TypeName(dialog, "B<0xE1>SICA");
  EXPECT_EQ(dialog.ChosenPath(), folder_.File("curso\xF1/b\xE1sica.DAT"));
}

TEST_F(FileDialogTest, ASaveAsksBeforeReplacingAFileAndWantsAFolderThatExists) {
  FileDialog::Options options = Open();
  options.Kind = FileDialog::Purpose::Save;
  options.Title = QStringLiteral("Guardar como");
  options.Folder = "/";
  options.FileName = folder_.File("escuela\xE9.dat");
  const struct {
    QString typed;  // empty: the name proposed
    QMessageBox::StandardButton answer;
    std::string chosen;  // empty: the dialog stays
    const char* said;
  } cases[] = {
      {"", QMessageBox::No, "", "escuela<0xE9>.dat ya existe."},
      {"", QMessageBox::Yes, "escuela\xE9.dat", "escuela<0xE9>.dat ya existe."},
      {"nueva", QMessageBox::Ok, "nueva.dat", ""},
      {"ESCUELA.DAT", QMessageBox::Yes, "ESCUELA.DAT", "ESCUELA.DAT ya existe."},
      {"no/hay/nueva.dat", QMessageBox::Ok, "", "La carpeta no existe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    FileDialog dialog(nullptr, options);
    dialog.show();
    // The proposed path opens its own folder, its name in the name.
    EXPECT_EQ(dialog.Folder(), folder_.Path());
    EXPECT_EQ(dialog.NameEdit()->text(), QString("escuela<0xE9>.dat"));
    QString said;
    WhenShown<QMessageBox> user([&](QMessageBox& box) {
      said = box.text();
      // Enter does not replace a file.
      if (said.contains("ya existe")) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
      }
      box.button(c.answer)->click();
    });
    if (c.typed.isEmpty()) {
      QTest::mouseClick(dialog.AcceptButton(), Qt::LeftButton);
    } else {
      TypeName(dialog, c.typed);
    }
    EXPECT_EQ(dialog.ChosenPath(), c.chosen.empty() ? std::string() : folder_.File(c.chosen));
    EXPECT_EQ(dialog.isVisible(), c.chosen.empty());
    EXPECT_EQ(said.isEmpty(), std::string_view(c.said).empty()) << said.toStdString();
    EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
  }
}

// A name typed or pasted with its accent apart names a new file composed,
// and a file named so on the disk as the disk names it.
TEST_F(FileDialogTest, ANameWithItsAccentApartIsComposedUnlessAFileIsNamedSo) {
  folder_.Write("Hora\xCC\x81rio antiguo.dat", "x");
  FileDialog::Options options = Open();
  options.Kind = FileDialog::Purpose::Save;
  const std::pair<const char*, const char*> cases[] = {
      {"Hora\xCC\x81rio nuevo", "Hor\xC3\xA1rio nuevo.dat"},
      {"Hora\xCC\x81rio antiguo", "Hora\xCC\x81rio antiguo.dat"},
  };
  for (const auto& [typed, chosen] : cases) {
    SCOPED_TRACE(typed);
    FileDialog dialog(nullptr, options);
    dialog.show();
    WhenShown<QMessageBox> user([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    TypeName(dialog, QString::fromUtf8(typed));
    EXPECT_EQ(dialog.ChosenPath(), folder_.File(chosen));
  }
}

TEST_F(FileDialogTest, AFolderDialogChoosesTheFolderNamedElseTheOneListed) {
  FileDialog::Options options;
  options.Kind = FileDialog::Purpose::Folder;
  options.Folder = folder_.Path();
  {
    FileDialog dialog(nullptr, options);
    dialog.show();
    EXPECT_EQ(dialog.ListedNames(), QStringList{"curso<0xF1>"});
    QTreeWidgetItem* row = Listed(dialog, "curso<0xF1>");
    QTest::mouseClick(dialog.FileList()->viewport(), Qt::LeftButton, {}, dialog.FileList()->visualItemRect(row).center());
    EXPECT_EQ(dialog.NameEdit()->text(), QString("curso<0xF1>"));
    QTest::mouseClick(dialog.AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.ChosenPath(), folder_.File("curso\xF1"));
  }
  {
    FileDialog dialog(nullptr, options);
    dialog.show();
    QTest::mouseClick(dialog.AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.ChosenPath(), folder_.Path());
  }
}

}  // namespace
