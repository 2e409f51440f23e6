// The colour dialog, the backup-settings dialog and the about box.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/about_dialog.h"
#include "shell/backup_settings_dialog.h"
#include "shell/colour_dialog.h"
#include "storage/settings_file.h"
#include "support/temp_folder.h"
#include "widgets/colour_values.h"

namespace {

class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    SetDefaultSettings();
  }
  void TearDown() override {
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
};

// Whether the sample's pattern runs in lines rising to the right ("/"),
// looked at in its top left corner, away from its text.
bool RisingLines(const QImage& image) {
  int rising = 0;
  int falling = 0;
  for (int y = 3; y < 12; ++y) {
    for (int x = 3; x < 24; ++x) {
      if (qGray(image.pixel(x, y)) > 128) continue;
      rising += qGray(image.pixel(x + 1, y - 1)) < 128;
      falling += qGray(image.pixel(x + 1, y + 1)) < 128;
    }
  }
  return rising > 0 && falling == 0;
}

QRect ItemRect(QListWidget* list, int row) {
  list->scrollToItem(list->item(row));
  return list->visualItemRect(list->item(row));
}

void Click(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemRect(list, row).center());
}

// A double click as the user makes it: a click, then the second press.
void DoubleClick(QListWidget* list, int row) {
  Click(list, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, ItemRect(list, row).center());
}

}  // namespace

TEST_F(SmallDialogsTest, TheColourDialogChoosesOnADoubleClickOnly) {
  const auto dialog = CreateForm<TFormColor>(nullptr);
  dialog->BackgroundColour = 0x00123456;  // a colour of no list
  dialog->TextColour = 0x000000FF;        // red
  dialog->BrushStyle = 5;
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

  // Preset: the backward diagonal on the left, solid on the right, the
  // colours selected (the foreign one added to its list).
  EXPECT_EQ(dialog->ComboBoxEstilo()->count(), 8);
  EXPECT_EQ(dialog->ComboBoxEstilo()->currentText(), "Diagonal inversa");
  EXPECT_EQ(dialog->ShapeMuestra()->Style(), Qt::BDiagPattern);
  EXPECT_EQ(dialog->ShapeMuestraSolido()->Style(), Qt::SolidPattern);
  EXPECT_EQ(dialog->ShapeMuestra()->BrushColour(), QColor(0x56, 0x34, 0x12));
  EXPECT_TRUE(RisingLines(dialog->ShapeMuestra()->grab().toImage()));
  EXPECT_EQ(dialog->fcColorListFondo()->currentItem()->data(Qt::UserRole).toInt(), 0x00123456);
  EXPECT_EQ(dialog->fcColorListLetra()->currentItem()->data(Qt::UserRole).toInt(), 0x000000FF);
  EXPECT_EQ(dialog->LabelMuestra()->palette().color(QPalette::WindowText), QColor(Qt::red));

  // A single click moves the selection and chooses nothing.
  QListWidget* fondo = dialog->fcColorListFondo();
  Click(fondo, 12);
  EXPECT_EQ(fondo->currentRow(), 12);
  EXPECT_EQ(dialog->BackgroundColour, 0x00123456);
  // A double click chooses: blue is 0x00FF0000 as a colour value.
  DoubleClick(fondo, 12);
  EXPECT_EQ(dialog->BackgroundColour, 0x00FF0000);
  EXPECT_EQ(dialog->ShapeMuestraSolido()->BrushColour(), QColor(Qt::blue));
  DoubleClick(dialog->fcColorListLetra(), 15);
  EXPECT_EQ(dialog->TextColour, 0x00FFFFFF);
  EXPECT_EQ(dialog->LabelMuestraSolido()->palette().color(QPalette::WindowText), QColor(Qt::white));

  // A style chosen changes the left sample only.
  dialog->ComboBoxEstilo()->setCurrentIndex(6);
  emit dialog->ComboBoxEstilo()->activated(6);
  EXPECT_EQ(dialog->BrushStyle, 6);
  EXPECT_EQ(dialog->ShapeMuestra()->Style(), Qt::CrossPattern);
  EXPECT_EQ(dialog->ShapeMuestraSolido()->Style(), Qt::SolidPattern);

  QTest::mouseClick(dialog->BCancelar(), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(SmallDialogsTest, BackupSettingsAreStoredOnOkOnly) {
  struct Case {
    const char* what;
    const char* name;
    int minutes;
    bool ok;          // OK pressed, else Cancel
    bool stored;      // and the dialog accepted
  } cases[] = {
      {"OK stores both", "Copia diaria", 25, true, true},
      {"an extension stays part of the name", "copia.dat", 5, true, true},
      {"Cancel stores nothing", "Otra", 40, false, false},
      {"a folder is refused", "../Otra", 40, true, false},
      {"a path is refused", "/tmp/Otra", 40, true, false},
      {"an empty name is refused", "", 40, true, false},
      {"blanks are no name", "   ", 40, true, false},
      {"too long for a file", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 40, true, false},
      {"a character the code page lacks", "Copia \xE4\xB8\xAD", 40, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDefaultSettings();
    ui_.Clear();
    const auto dialog = CreateForm<TFormRespaldo>(nullptr);
    dialog->Preset();
    EXPECT_EQ(dialog->SpinIntervalo()->value(), 10);
    EXPECT_EQ(dialog->EdArchivo()->text(), "RESPALDO");
    dialog->EdArchivo()->setText(QString::fromUtf8(c.name));
    dialog->SpinIntervalo()->setValue(c.minutes);
    QTest::mouseClick(c.ok ? dialog->BOK() : dialog->BCancelar(), Qt::LeftButton);
    EXPECT_EQ(dialog->result() == QDialog::Accepted, c.stored);
    EXPECT_EQ(Settings().AutosaveMinutes, c.stored ? c.minutes : 10);
    EXPECT_EQ(FieldText(Settings().BackupFileName), c.stored ? std::string(c.name) : "RESPALDO");
    // A refusal says why; the dialog stays open for another name.
    EXPECT_EQ(ui_.Messages().size(), c.ok && !c.stored ? 1u : 0u);
  }
  // An interval the settings file allows above the box's range shows as it
  // is, and OK keeps it.
  Settings().AutosaveMinutes = 500;
  const auto dialog = CreateForm<TFormRespaldo>(nullptr);
  dialog->Preset();
  EXPECT_EQ(dialog->SpinIntervalo()->value(), 500);
  QTest::mouseClick(dialog->BOK(), Qt::LeftButton);
  EXPECT_EQ(Settings().AutosaveMinutes, 500);
}

TEST_F(SmallDialogsTest, TheAboutBoxNamesTheSchool) {
  {
    const auto about = CreateForm<TFormAcercade>(nullptr);
    EXPECT_EQ(about->OvcLabelNombre()->text(), "");
    EXPECT_EQ(about->OvcLabelIdTemvoControl()->text(), "TemvoControl: ");
  }
  folder_.Write("ZEDAVOZI.INI", "[Centro]\r\nNombre=IES R\xEDo Ebro\r\nIdCentroTC=50012345\r\n");
  const auto about = CreateForm<TFormAcercade>(nullptr);
  EXPECT_EQ(about->windowTitle(), "Acerca de Zedavozi V14");
  EXPECT_EQ(about->OvcLabelNombre()->text(), QString::fromUtf8("IES Río Ebro"));
  EXPECT_EQ(about->OvcLabelIdTemvoControl()->text(), "TemvoControl: 50012345");
}
