/*
 * These tests cover the header-texts dialog. Each test starts from a fresh model and default
 * settings, with a small language file in a temporary start folder. They check what the dialog's
 * edits, labels and three tables show, and that table edits change DayNames and Settings() at
 * once. They check that pastes and words the code page cannot hold are refused with one message
 * through the scripted user interface. Closing by the border writes nothing; only OK writes the
 * language file.
 */
#include "shell/header_texts_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user_interface.h"
#include "storage/language_files.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"

namespace {

// The file overrides SProfe and SLunes only, so the other words show their defaults, as "Horario"
// and "Domingo" do. SOtra is a key the dialog does not edit, which OK must keep.
const char* const kLanguageFile =
    "[Otros]\r\n"
    "SProfe=Docente\r\n"
    "SLunes=Lun\r\n"
    "SOtra=queda\r\n";

class HeaderTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model is reset so that a mode such as HalfHourMode set by an earlier test does not carry
    // over.
    ResetCurrentModel();
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    SetDefaultSettings();
    folder_.Write("Castellano.IDI", kLanguageFile);
    OpenLanguageFile();
  }
  void TearDown() override {
    // The language file is dropped before folder_ goes, and the platform hooks are undone in the
    // reverse order SetUp set them.
    SetLanguageFile("");
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  // Each call builds a new dialog that reads the model and settings as they are now, which the
  // half-hour case below relies on.
  std::unique_ptr<TFormCambioIdioma> Open() { return CreateForm<TFormCambioIdioma>(nullptr); }

  // Counts rows that are not hidden; 40 rows with every second one hidden give 20.
  static int VisibleRows(const QTableView* table) {
    int shown = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) shown += table->isRowHidden(row) ? 0 : 1;
    return shown;
  }

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
};

}  // namespace

TEST_F(HeaderTextsTest, ShowsTheTextsOfTheLanguageFileAndTheWeek) {
  std::unique_ptr<TFormCambioIdioma> dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "Cambio de idioma");
  EXPECT_EQ(FindNamed<QLineEdit>(dialog.get(), "EdHorario")->text(), "Horario");
  EXPECT_EQ(FindNamed<QLineEdit>(dialog.get(), "EdProf")->text(), "Docente");
  EXPECT_EQ(FindNamed<QLabel>(dialog.get(), "LLunes")->text(), "Lun");
  EXPECT_EQ(FindNamed<QLabel>(dialog.get(), "LDomingo")->text(), "Domingo");
  EXPECT_EQ(dialog->OvcTableDias()->model()->index(0, 1).data().toString(), "Lun");

  // Without half hours only the whole hours are edited: rows 1, 3, ..., 39.
  QTableView* hours = FindNamed<QTableView>(dialog.get(), "OvcTableHoras");
  EXPECT_EQ(VisibleRows(hours), 20);
  EXPECT_FALSE(hours->isRowHidden(0));
  EXPECT_TRUE(hours->isRowHidden(1));
  EXPECT_EQ(VisibleRows(dialog->OvcTableDiasHoras()), 20);
  // Row 2 shows its number in column 0 and its default start time in column 2.
  EXPECT_EQ(hours->model()->index(2, 0).data().toString(), "2");
  EXPECT_EQ(hours->model()->index(2, 2).data().toString(), "02:00");
  EXPECT_EQ(hours->model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Duración (mmm)"));

  // The dialog is reopened after the change, and then all 40 rows of both tables show.
  Model().Parameters.HalfHourMode = 1;
  dialog = Open();
  EXPECT_EQ(VisibleRows(dialog->OvcTableHoras()), 40);
  EXPECT_EQ(VisibleRows(dialog->OvcTableDiasHoras()), 40);
}

TEST_F(HeaderTextsTest, TablesEditTheTextsInMemoryAndTheBorderWritesNothing) {
  std::unique_ptr<TFormCambioIdioma> dialog = Open();
  QAbstractItemModel* days = dialog->OvcTableDias()->model();
  ASSERT_TRUE(days->setData(days->index(1, 1), QString::fromUtf8("Martes de campaña y más")));
  // The text is converted to the single-byte code page, with ñ becoming byte 0xF1, and cut to fit,
  // so "más" is lost.
  EXPECT_STREQ(DayNames[1], "Martes de campa\xF1" "a y ");  // 20 characters
  // The day's label shows the same cut text.
  EXPECT_EQ(dialog->DayLabel(1)->text(), QString::fromUtf8("Martes de campaña y "));
  // Column 0 holds the day number and is read-only, so setData returns false.
  EXPECT_FALSE(days->setData(days->index(1, 0), "9"));  // the number is not edited

  QAbstractItemModel* hours = dialog->OvcTableHoras()->model();
  // The UTF-8 bytes become the QString "Primera hora de la mañana", which is stored cut to 15
  // characters.
  ASSERT_TRUE(hours->setData(hours->index(0, 1), "Primera hora de la ma\xC3\xB1" "ana"));
  ASSERT_TRUE(hours->setData(hours->index(0, 2), "8:30"));
  EXPECT_STREQ(Settings().HourRows[0].RowText, "Primera hora de");
  EXPECT_STREQ(Settings().HourRows[0].StartTime, "8:30");
  // StartLength holds the length of the stored start time: 4 for "8:30".
  EXPECT_EQ(Settings().HourRows[0].StartLength, 4);
  QAbstractItemModel* perDay = dialog->OvcTableDiasHoras()->model();
  // Column 3 of the per-day table is day index 2, one less than the column, and row 4 is hour row
  // 4.
  ASSERT_TRUE(perDay->setData(perDay->index(4, 3), "Recreo"));
  EXPECT_STREQ(Settings().DayHourTexts[2][4], "Recreo");

  // A character the code page lacks is refused, nothing replaced.
  EXPECT_FALSE(days->setData(days->index(2, 1), QString::fromUtf8("水曜日")));
  EXPECT_STREQ(DayNames[2], "Miercoles");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  // The refused character is named by its code point.
  EXPECT_NE(ui_.Messages()[0].text.find("U+6C34"), std::string::npos);

  dialog->EdHorario()->setText("Calendario");
  // The border closes without saving EdHorario's word, yet the table edit made earlier stays in
  // DayNames.
  dialog->reject();  // closed by its border
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(folder_.Read("Castellano.IDI"), kLanguageFile);
  EXPECT_STREQ(Settings().TimetableHeaderWords[0], "Horario");
  EXPECT_STREQ(DayNames[1], "Martes de campa\xF1" "a y ");
}

// What a cell's editor cannot hold whole is refused where it is pasted,
// saying which column; one copied cell is taken as its value.
TEST_F(HeaderTextsTest, APasteACellCannotHoldIsRefusedWithAMessage) {
  std::unique_ptr<TFormCambioIdioma> dialog = Open();
  // The dialog is shown and made active so that focus and key events reach the cell editors.
  dialog->show();
  QApplication::setActiveWindow(dialog.get());
  struct Paste {
    QTableView* table;
    int row;
    int column;
    const char* pasted;
    const char* kept;  // nullptr: refused, the cell as it was
  };
  QTableView* hours = dialog->OvcTableHoras();
  QTableView* days = dialog->OvcTableDias();
  // Duration refuses values out of range, negatives, letters, a comma and a second line, but drops
  // a single trailing newline. Start time takes a colon but not a dot. Text refuses a second line.
  const Paste pastes[] = {{hours, 0, 3, "99999", nullptr}, {hours, 0, 3, "-1", nullptr},  {hours, 0, 3, "abc", nullptr},
                          {hours, 0, 3, "2,5", nullptr},   {hours, 0, 3, "2\n3", nullptr}, {hours, 0, 3, "45\n", "45"},
                          {hours, 0, 2, "8:30", "8:30"},   {hours, 0, 2, "8.30", nullptr}, {days, 0, 1, "Lunes\nMartes", nullptr},
                          {days, 0, 1, "Lunes", "Lunes"}};
  for (const Paste& p : pastes) {
    SCOPED_TRACE(p.pasted);
    const QModelIndex cell = p.table->model()->index(p.row, p.column);
    const QString before = cell.data().toString();
    p.table->setFocus();
    p.table->setCurrentIndex(cell);
    p.table->edit(cell);
    // The editor that edit() opens holds the focus, and the keys are sent to it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
    ui_.Clear();
    // The refusal happens at the paste, so Return then commits the text the cell had before.
    PressKey(Qt::Key_V, Qt::ControlModifier, editor);
    PressKey(Qt::Key_Return, Qt::NoModifier, editor);
    if (p.kept) {
      EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
      EXPECT_EQ(cell.data().toString(), p.kept);
    } else {
      ASSERT_EQ(ui_.Messages().size(), 1u);
      // The message names the column by its heading, given as code-page bytes.
      EXPECT_NE(ui_.Messages()[0].text.find(p.column == 3 ? "Duraci\xF3n" : p.column == 2 ? "Hora" : "Texto"),
                std::string::npos)
          << ui_.Messages()[0].text;
      EXPECT_EQ(cell.data().toString(), before);
    }
  }
  // After the loop only the accepted pastes remain in the settings.
  EXPECT_STREQ(Settings().HourRows[0].Duration, "45");
  EXPECT_STREQ(DayNames[0], "Lunes");
}

TEST_F(HeaderTextsTest, OkStoresTheWordsAndWritesTheLanguageFile) {
  std::unique_ptr<TFormCambioIdioma> dialog = Open();
  QAbstractItemModel* days = dialog->OvcTableDias()->model();
  ASSERT_TRUE(days->setData(days->index(6, 1), "Dom."));

  // A word the code page cannot hold keeps the dialog open, the file alone.
  dialog->EdGrup()->setText(QString::fromUtf8("组"));
  QTest::mouseClick(dialog->BOK(), Qt::LeftButton);
  // A result of 0 shows the dialog was not accepted and stays open for another try.
  EXPECT_EQ(dialog->result(), 0);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(folder_.Read("Castellano.IDI"), kLanguageFile);

  // A save that fails leaves the file as it was and says why.
  dialog->EdGrup()->setText(" Clase ");
  // This word is longer than 20 characters and is stored cut to 20.
  dialog->EdHorario()->setText("Horario semanal del centro");  // 26 characters
  {
    // Every write step fails with ENOSPC while this scope lasts; the other steps run normally.
    platform::ScopedFileFaults full([](platform::FileStep step, std::size_t&) {
      return step == platform::FileStep::Write ? ENOSPC : 0;
    });
    QTest::mouseClick(FindNamed<QPushButton>(dialog.get(), "BOK"), Qt::LeftButton);
  }
  EXPECT_EQ(dialog->result(), 0);
  EXPECT_EQ(folder_.Read("Castellano.IDI"), kLanguageFile);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  // The message gives the file's full path and the system's text for the error.
  EXPECT_EQ(ui_.Messages()[1].text, "No se ha podido escribir el archivo de idioma " + folder_.File("Castellano.IDI") +
                                        ".\n" + platform::FileErrorText(ENOSPC));

  // The eleven words go in one save, so that a kill leaves the old words or
  // the new ones; the file is read again once written.
  std::vector<platform::FileStep> steps;
  {
    // Each file step is recorded and none is made to fail.
    platform::ScopedFileFaults record([&](platform::FileStep step, std::size_t&) {
      steps.push_back(step);
      return 0;
    });
    QTest::mouseClick(FindNamed<QPushButton>(dialog.get(), "BOK"), Qt::LeftButton);
  }
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), platform::FileStep::Rename), 1);
  // The file is opened for reading twice: once before the write and once to read it back.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), platform::FileStep::OpenForReading), 2) << "read, then read again";
  EXPECT_EQ(MessageText(TimetableHeaderWordKey(0)), "Horario semanal del ");
  EXPECT_STREQ(Settings().TimetableHeaderWords[0], "Horario semanal del ");
  // The leading and trailing spaces of " Clase " are kept as typed.
  EXPECT_STREQ(Settings().TimetableHeaderWords[2], " Clase ");

  const platform::IniFile file(folder_.File("Castellano.IDI"));
  EXPECT_EQ(file.Find("Otros", "SHorario"), "Horario semanal del ");
  EXPECT_EQ(file.Find("Otros", "SProfe"), "Docente");
  EXPECT_EQ(file.Find("Otros", "SGrupo"), " Clase ");
  // SAula was not in the file before, yet OK writes it with its default, together with the other
  // words.
  EXPECT_EQ(file.Find("Otros", "SAula"), "Aula");
  EXPECT_EQ(file.Find("Otros", "SLunes"), "Lun");
  EXPECT_EQ(file.Find("Otros", "SDomingo"), "Dom.");
  EXPECT_EQ(file.Find("Otros", "SOtra"), "queda");

  // The next opening shows what OK wrote.
  SetDefaultSettings();
  dialog = Open();
  EXPECT_EQ(dialog->EdHorario()->text(), "Horario semanal del ");
  EXPECT_EQ(dialog->DayLabel(6)->text(), "Dom.");
}
