// The language-text editor over two language files of a fresh start folder,
// with the main window it translates.
#include "shell/language_editor_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/language_files.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"

namespace {

class LanguageEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    dataModule_ = std::make_unique<TDataMod>();
    DataFilePath.clear();
    SetDefaultSettings();
    folder_.Write("Castellano.IDI",
                  "[Menu]\r\nMArchivos=&Archivos\r\n=sin clave\r\n[Otros]\r\nSAtencion=Atenci\xF3n\r\n");
    folder_.Write("ingles.idi", "[Menu]\r\nMArchivos=&Files\r\n[Otros]\r\nSAtencion=Attention\r\nSFalta=x\r\n");
    main_ = TMainForm::Start();
    ASSERT_TRUE(main_->ModelAllocated());
    dialog_ = CreateForm<TFormCambioIdioma2>(main_.get());
  }
  void TearDown() override {
    dialog_.reset();
    main_.reset();
    dataModule_.reset();
    SetLanguageFile("");
    AttentionTitle = "Atenci\xF3n";
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  void ChooseSection(const char* section) {
    QComboBox* box = dialog_->ComboBoxSecciones();
    box->setCurrentIndex(box->findText(section));
    ASSERT_EQ(box->currentText(), section);
    dialog_->ComboBoxSeccionesChange();
  }
  void ChooseLanguage(const QString& language) {
    QComboBox* box = dialog_->ComboBoxIdiomas();
    box->setCurrentIndex(box->findText(language));
    ASSERT_EQ(box->currentText(), language);
    dialog_->ComboBoxIdiomasChange();
  }
  int RowOf(const char* key) const {
    const QTableWidget* rows = dialog_->ValueListEditor1();
    for (int row = 0; row < rows->rowCount(); ++row) {
      if (rows->item(row, 0)->text() == key) return row;
    }
    return -1;
  }
  // The dialog shown and active, the focus on the text of "Otros"'s row `key`.
  QTableWidget* FocusOtrosRow(const char* key) {
    dialog_->show();
    dialog_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    ChooseSection("Otros");
    QTableWidget* rows = dialog_->ValueListEditor1();
    const int row = RowOf(key);
    EXPECT_GE(row, 0);
    rows->setFocus();
    rows->setCurrentCell(row, 1);
    return rows;
  }
  std::string InFile(const char* file, const char* section, const char* key) const {
    return platform::IniFile(folder_.File(file)).Find(section, key).value_or("<missing>");
  }
  QString MenuTitle() const { return main_->findChild<QMenu*>("MArchivos")->title(); }

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> dataModule_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TFormCambioIdioma2> dialog_;
};

TEST_F(LanguageEditorTest, AnEditedRowReachesTheFileAndTheWindowsAndALanguageChangeWritesTheFileLeftFirst) {
  // Every ".IDI" of the folder, in any case; the current one chosen.
  QComboBox* languages = dialog_->ComboBoxIdiomas();
  ASSERT_EQ(languages->count(), 2);
  EXPECT_EQ(languages->itemText(0), "castellano");
  EXPECT_EQ(languages->itemText(1), "ingles");
  EXPECT_EQ(languages->currentText(), "castellano");
  EXPECT_EQ(dialog_->LabIdioma()->text(), "Castellano");

  ChooseSection("Menu");
  QTableWidget* rows = dialog_->ValueListEditor1();
  const int archivos = RowOf("MArchivos");
  ASSERT_GE(archivos, 0);
  EXPECT_FALSE(rows->item(archivos, 0)->flags() & Qt::ItemIsEditable);
  rows->item(archivos, 1)->setText("&Ficheros");
  ChooseSection("Otros");
  EXPECT_EQ(InFile("Castellano.IDI", "Menu", "MArchivos"), "&Ficheros");
  EXPECT_EQ(MenuTitle(), "&Ficheros");
  // The row without a key is never written.
  EXPECT_EQ(platform::IniFile(folder_.File("Castellano.IDI")).ReadSection("Menu").size(), 2u);

  // Switching: the open section goes into the file left, then the other
  // language's texts are everywhere.
  const int atencion = RowOf("SAtencion");
  ASSERT_GE(atencion, 0);
  rows->item(atencion, 1)->setText("Cuidado");
  ChooseLanguage("ingles");
  EXPECT_EQ(InFile("Castellano.IDI", "Otros", "SAtencion"), "Cuidado");
  EXPECT_EQ(InFile("ingles.idi", "Otros", "SAtencion"), "Attention");
  EXPECT_STREQ(Settings().LanguageName, "ingles");
  EXPECT_EQ(dialog_->LabIdioma()->text(), "ingles");
  EXPECT_EQ(MenuTitle(), "&Files");
  EXPECT_EQ(AttentionTitle, "Attention");
  EXPECT_EQ(rows->rowCount(), 0);
  // The section chosen before still stands: the next choice writes the
  // empty editor, which writes nothing.
  EXPECT_EQ(dialog_->CurrentSection, "Otros");
  ChooseSection("Otros");
  EXPECT_EQ(InFile("ingles.idi", "Otros", "SAtencion"), "Attention");

  // "Recuperar línea": the file's text back, empty for a key it lacks.
  const int falta = RowOf("SFalta");
  ASSERT_GE(falta, 0);
  rows->item(falta, 1)->setText("cambiado");
  rows->setCurrentCell(falta, 1);
  dialog_->BRecuperarClick();
  EXPECT_EQ(rows->item(falta, 1)->text(), "x");
  ASSERT_TRUE(platform::IniFile(folder_.File("ingles.idi")).DeleteKey("Otros", "SFalta"));
  dialog_->BRecuperarClick();
  EXPECT_EQ(rows->item(falta, 1)->text(), "");
}

// A letter composed with a dead key reaches the table as an input-method
// event: typed onto a row with no editor open, it opens the editor and is
// kept, as a typed one is.
TEST_F(LanguageEditorTest, ALetterComposedOntoARowIsKeptAsATypedOne) {
  QTableWidget* rows = FocusOtrosRow("SAtencion");
  const int atencion = rows->currentRow();
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("\xC3\x89"));
  QApplication::sendEvent(rows, &composed);
  TypeKeys("xito");
  PressKey(Qt::Key_Return);
  EXPECT_EQ(rows->item(atencion, 1)->text(), QString::fromUtf8("\xC3\x89xito"));
  ChooseSection("Menu");
  EXPECT_EQ(InFile("Castellano.IDI", "Otros", "SAtencion"), "\xC9xito");
}

// A character the file cannot hold, or a second line, is refused where it
// is pasted, each character named and the column by its heading, and the
// row keeps its text; "Salir" then closes the dialog.
TEST_F(LanguageEditorTest, APastedCharacterTheFileCannotHoldIsRefusedWhereItIsPasted) {
  FocusOtrosRow("SAtencion");
  PressKey(Qt::Key_F2);
  PressKey(Qt::Key_End);
  struct Case {
    const char* pasted;  // UTF-8
    std::vector<const char*> named;
  };
  const Case cases[] = {{"\xC5\x91", {"U+0151"}},
                        {"a\xC5\x91 \xF0\x9F\x98\x80\xC5\x91", {"U+0151", "U+1F600"}},
                        {"Uno\nDos", {"\"Texto\""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    ui_.Clear();
    PressKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    for (const char* code : c.named) EXPECT_NE(ui_.Messages()[0].text.find(code), std::string::npos) << ui_.Messages()[0].text;
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8("Atenci\xC3\xB3n"));
  }
  PressKey(Qt::Key_Return);
  ui_.Clear();
  QTest::mouseClick(FindNamed<QPushButton>(dialog_.get(), "BSalir"), Qt::LeftButton);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(InFile("Castellano.IDI", "Otros", "SAtencion"), "Atenci\xF3n");
}

TEST_F(LanguageEditorTest, ALanguageNameLongerThanTheSettingsKeepIsListedButRefused) {
  const std::string name(50, 'a');
  folder_.Write(name + ".IDI", "[Menu]\r\nMArchivos=&Largo\r\n");
  dialog_ = CreateForm<TFormCambioIdioma2>(main_.get());
  ASSERT_GE(dialog_->ComboBoxIdiomas()->findText(QString::fromStdString(name)), 0);
  ChooseLanguage(QString::fromStdString(name));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("40"), std::string::npos);
  EXPECT_STREQ(Settings().LanguageName, "Castellano");
  EXPECT_EQ(dialog_->ComboBoxIdiomas()->currentText(), "castellano");
  EXPECT_EQ(MenuTitle(), "&Archivos");
}

}  // namespace
