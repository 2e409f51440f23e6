// The open and save dialogs list every file of a folder, whatever the bytes
// of its name, and give back the path as the file system names it.
#include "widgets/file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/bench_timing.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"
#include "support/ui/file_dialog_listing.h"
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

  // A click on the row that shows the name.
  static void ClickRow(FileDialog& dialog, const QString& name) {
    const QModelIndex row = ListedRow(*dialog.FileList(), name);
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    QTest::mouseClick(dialog.FileList()->viewport(), Qt::LeftButton, {}, dialog.FileList()->visualRect(row).center());
  }

  // The dialog lists `listed`; the file shown as `shown` is chosen by a
  // click on its row and Enter, and by typing it as shown, with no message.
  void ExpectChosenByRowAndByName(const QStringList& listed, const QString& shown, const std::string& file) {
    {
      FileDialog dialog(nullptr, Open());
      dialog.show();
      EXPECT_EQ(dialog.ListedNames(), listed);
      ClickRow(dialog, shown);
      EXPECT_EQ(dialog.NameEdit()->text(), shown);
      QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
      EXPECT_EQ(dialog.ChosenPath(), folder_.File(file));
    }
    FileDialog dialog(nullptr, Open());
    dialog.show();
    QString said;
    WhenShown<QMessageBox> user([&](QMessageBox& box) {
      said = box.text();
      box.button(QMessageBox::Ok)->click();
    });
    TypeName(dialog, shown);
    EXPECT_EQ(dialog.ChosenPath(), folder_.File(file));
    EXPECT_EQ(said, QString());
  }

  TempFolder folder_;
};

TEST_F(FileDialogTest, ANameThatIsNotUtf8IsListedShownAndGivenBackAsItIs) {
  {
    FileDialog dialog(nullptr, Open());
    dialog.show();
    EXPECT_EQ(dialog.ListedNames(), (QStringList{"curso<0xF1>", "ESCUELA.DAT", "escuela<0xE9>.dat"}));
    // Clicked in the list, then Enter.
    ClickRow(dialog, "escuela<0xE9>.dat");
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
    dialog.FileList()->setCurrentIndex(ListedRow(*dialog.FileList(), "curso<0xF1>"));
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

// A name whose own text looks like a byte's mark, beside the name with that
// byte: two rows shown apart, each chosen by its row and by its shown name
// typed.
TEST_F(FileDialogTest, ANameThatReadsLikeAByteIsShownApartFromTheByte) {
  folder_.Write("escuela<0xE9>.dat", "x");
  const struct {
    QString shown;
    std::string file;
  } files[] = {{"escuela<0xE9>.dat", "escuela\xE9.dat"}, {"escuela<U+003C>0xE9>.dat", "escuela<0xE9>.dat"}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.shown.toStdString());
    ExpectChosenByRowAndByName(
        {"curso<0xF1>", "ESCUELA.DAT", "escuela<0xE9>.dat", "escuela<U+003C>0xE9>.dat"}, file.shown, file.file);
  }
}

// Two names that read alike, "escuelá" with the letter composed and with
// its accent apart: listed apart, the second with its accent named, each
// chosen by its row and by typing it as it is shown.
TEST_F(FileDialogTest, TwoNamesThatReadAlikeAreShownApartAndChosenApart) {
  folder_.Write("escuel\xC3\xA1.dat", "x");
  folder_.Write("escuela\xCC\x81.dat", "x");
  const struct {
    QString shown;
    std::string file;
  } files[] = {{QString::fromUtf8("escuel\xC3\xA1.dat"), "escuel\xC3\xA1.dat"},
               {"escuela<U+0301>.dat", "escuela\xCC\x81.dat"}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.shown.toStdString());
    ExpectChosenByRowAndByName({"curso<0xF1>", "ESCUELA.DAT", "escuela<0xE9>.dat", "escuela<U+0301>.dat",
                                QString::fromUtf8("escuel\xC3\xA1.dat")},
                               file.shown, file.file);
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

// A save into a folder still to be made: the dialog makes it ("Crear
// carpeta nueva"), lists it and saves there; a name that cannot be a new
// folder is said and makes nothing. A folder dialog chooses the folder
// made; an open dialog has no such button.
TEST_F(FileDialogTest, ASaveMakesANewFolderAndSavesInIt) {
  FileDialog::Options options = Open();
  options.Kind = FileDialog::Purpose::Save;
  options.FileName = folder_.File("horario.dat");
  const struct {
    QString typed;  // empty: the dialog cancelled
    std::string made;  // empty: nothing made, the folder listed stays
    const char* said;
  } cases[] = {
      {"", "", ""},
      {"Curso 2027", "Curso 2027", ""},
      {"escuela.dat", "", "ESCUELA.DAT\nya existe."},
      {"a/b", "", "no puede contener"},
      {"..", "", "no puede contener"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    FileDialog dialog(nullptr, options);
    dialog.show();
    ASSERT_TRUE(dialog.NewFolderButton()->isVisible());
    QString said;
    WhenShown<QMessageBox> told([&](QMessageBox& box) {
      said = box.text();
      box.accept();
    });
    WhenShown<QInputDialog> ask([&](QInputDialog& input) {
      EXPECT_EQ(input.textValue(), "Nueva carpeta");
      if (c.typed.isEmpty()) {
        input.reject();
        return;
      }
      input.setTextValue(c.typed);
      input.accept();
    });
    QTest::mouseClick(dialog.NewFolderButton(), Qt::LeftButton);
    EXPECT_EQ(ask.Count(), 1);
    EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
    EXPECT_EQ(said.isEmpty(), std::string_view(c.said).empty()) << said.toStdString();
    const std::string listed = c.made.empty() ? folder_.Path() : folder_.File(c.made);
    EXPECT_EQ(dialog.Folder(), listed);
    if (c.made.empty()) continue;
    EXPECT_TRUE(std::filesystem::is_directory(listed));
    // The name proposed stays: Enter saves into the new folder.
    EXPECT_EQ(dialog.NameEdit()->text(), "horario.dat");
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.ChosenPath(), listed + "/horario.dat");
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a")));

  FileDialog::Options folders;
  folders.Kind = FileDialog::Purpose::Folder;
  folders.Folder = folder_.Path();
  FileDialog chooser(nullptr, folders);
  chooser.show();
  WhenShown<QInputDialog> ask([](QInputDialog& input) {
    input.setTextValue(QStringLiteral("Departamentos"));
    input.accept();
  });
  QTest::mouseClick(chooser.NewFolderButton(), Qt::LeftButton);
  QTest::mouseClick(chooser.AcceptButton(), Qt::LeftButton);
  EXPECT_EQ(chooser.ChosenPath(), folder_.File("Departamentos"));

  FileDialog opener(nullptr, Open());
  opener.show();
  EXPECT_FALSE(opener.NewFolderButton()->isVisible());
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
    ClickRow(dialog, "curso<0xF1>");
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

// A folder of 20,000 data files: the dialog lists them all in order, holds
// a few megabytes for them, and gives them back when it closes.
TEST(FileDialogLargeFolder, ListsTwentyThousandFilesAndGivesTheMemoryBack) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory hides the dialog's";
  TempFolder folder;
  std::filesystem::create_directory(folder.File("grande"));
  for (int i = 0; i < 20000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "grande/horario_%05d.DAT", i);
    std::ofstream(folder.File(name)) << "x";
  }
  folder.Write("horario.DAT", "x");
  FileDialog::Options options;
  options.Folder = folder.Path();
  options.Pattern = "*.dat";
  // What Qt keeps for the whole program (styles, fonts, the kinds of files)
  // is taken by a small folder first.
  {
    FileDialog small(nullptr, options);
    small.show();
    QApplication::processEvents();
  }
  const double before = ResidentMiB();
  options.Folder = folder.File("grande");
  auto dialog = std::make_unique<FileDialog>(nullptr, options);
  dialog->show();
  // The rest of the folder is read a slice at a time while the dialog
  // answers (file-dialog-bench measures the longest wait).
  QEventLoop loop;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!dialog->Listing()) loop.quit();
  });
  probe.start(0);
  loop.exec();
  probe.stop();
  EXPECT_EQ(dialog->ListedNames().size(), 20000);
  EXPECT_EQ(dialog->ListedNames().back(), "horario_19999.DAT");
  EXPECT_LT(ResidentMiB() - before, 40);
  dialog.reset();
  EXPECT_LT(ResidentMiB() - before, 8);
}

}  // namespace
