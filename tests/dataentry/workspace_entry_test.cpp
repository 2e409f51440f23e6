// The data window's texts from a language file, and its commands as the
// focus enters the workspace, its grids and panels, through the real
// window.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/model_building.h"
#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "dataentry/recording_preference_editor.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/data_entry_services.h"
#include "storage/language_files.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/filter_dialog.h"

namespace {

// Adds to RecordingEditorFixture a way to make the main window active, plus two lookups that the
// tests read: whether a page's tab is visible and a grid column's title.
class WorkspaceEntryTest : public RecordingEditorFixture {
 protected:
  void TearDown() override {
    // Resets the language file that some tests load through OpenLanguageFile, and does so before
    // the base fixture's own teardown runs.
    SetLanguageFile("");
    RecordingEditorFixture::TearDown();
  }
  // The main window active, so that a widget given the focus has it.
  void Activate() {
    QApplication::setActiveWindow(main_.get());
    // An ASSERT inside a void helper ends only the helper; the calling test goes on, though the
    // failure is recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  }
  // Maps the page to its tab widget, finds that widget's index in the page control, and asks
  // whether the tab at that index is visible.
  bool TabShown(DataPage page) const { return data_->Pages()->isTabVisible(data_->Pages()->indexOf(data_->TabOf(page))); }
  QString Title(const char* grid, const char* field) const {
    return FindNamed<DataGrid>(data_, grid)->ColumnTitle(field);
  }
};

// Each FormActivate rebuilds the texts from the current language file and parameters, so both
// passes below read what was set just before them.
TEST_F(WorkspaceEntryTest, TheTextsComeFromTheLanguageFileOnEveryEntryWithTheParameters) {
  // Joined texts take both keys: SConex and SFlex make "Cnx~Flx", and SAula with a room index of 2
  // makes "Sala3".
  folder_.Write("Castellano.IDI",
                "[Otros]\r\nSConex=Cnx\r\nSFlex=Flx\r\nSAula=Sala\r\nSListaProf=Docentes\r\nSAbrev=Sigla\r\n");
  OpenLanguageFile();
  // With the group view off, TabPGA is hidden; with alternative rooms off, AULA1 is hidden and
  // AULA0's label carries no number.
  OpenSchool("small-school.DAT", [](TimetableModel& m) {
    m.Parameters.UseTeacherGroupRoomView = 0;
    m.Parameters.UseFlexibleConnections = 1;
    m.Parameters.UseAlternativeRooms = 0;
    m.Parameters.LockEntityNames = 1;
  });
  main_->MarcoDatos()->FormActivate();
  EXPECT_EQ(Title("DBGridAsig", "NCONFLEX"), "Cnx~Flx");
  EXPECT_EQ(Title("DBGridAsigProf", "NCONFLEX"), "Cnx~Flx");
  EXPECT_EQ(Title("DBGridAsig", "NIVELCON"), "Nivel~CFlx");
  EXPECT_EQ(Title("DBGridAsig", "AULA2"), "Sala3");
  EXPECT_EQ(data_->LineFieldLabel("AULA0"), "Sala");
  EXPECT_FALSE(FindNamed<DataGrid>(data_, "DBGridAsig")->ColumnVisible("AULA1"));
  auto* search = data_->findChild<DataLookup*>("wwSearchDialogProf");
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->Caption(), "Docentes");
  EXPECT_EQ(search->ListColumns().front().Title, "Sigla");
  EXPECT_FALSE(TabShown(DataPage::TabPGA));

  // The names locked: nothing inserted or deleted, two columns fixed, no
  // abbreviation edited, no add dialog, no navigator insert or delete.
  DataGrid* names = FindNamed<DataGrid>(data_, "DBGridNomAsg");
  EXPECT_FALSE(names->AllowInsert());
  EXPECT_FALSE(names->AllowDelete());
  // With the names locked, the names grid keeps two columns fixed.
  EXPECT_EQ(names->FixedColumns(), 2);
  ClickTab(DataPage::TabProfes);
  EXPECT_FALSE(FindNamed<QWidget>(data_, "wwDBEditAbrevProf")->isEnabled());
  EXPECT_FALSE(FindNamed<QPushButton>(data_, "BAnadirProfes")->isEnabled());
  auto* navigator = FindNamed<DataNavigator>(data_, "wwDBNavigator1");
  EXPECT_FALSE(navigator->ButtonOf(DataNavigator::Button::Insert)->isVisible());
  EXPECT_FALSE(navigator->ButtonOf(DataNavigator::Button::Delete)->isVisible());

  // Changed parameters and a changed file show at the next entry.
  Model().Parameters.UseTeacherGroupRoomView = 1;
  // Changing the model only takes effect at the next FormActivate call below.
  Model().Parameters.UseAlternativeRooms = 1;
  // This file has no SFlex, so the second half of the joined title falls back to "Flex".
  folder_.Write("Castellano.IDI", "[Otros]\r\nSConex=Enlace\r\nSAula=Sala\r\n");
  OpenLanguageFile();
  main_->MarcoDatos()->FormActivate();
  EXPECT_TRUE(TabShown(DataPage::TabPGA));
  EXPECT_EQ(Title("DBGridAsig", "NCONFLEX"), "Enlace~Flex");
  // With alternative rooms on, the first room's label is numbered: "Sala1".
  EXPECT_EQ(data_->LineFieldLabel("AULA0"), "Sala1");
}

// The cases run in order on one window, each starting from the focus and tab the previous case
// left behind.
TEST_F(WorkspaceEntryTest, EachEntryPointLeavesItsCommands) {
  OpenSchool("small-school.DAT", [](TimetableModel& m) {
    m.Parameters.UseUndeterminedTeacher = 1;
    m.Parameters.LockEntityNames = 1;
    m.Parameters.UseTeacherGroupRoomView = 1;
  });
  Activate();
  main_->MarcoDatos()->FormActivate();
  struct Case {
    const char* what;
    std::function<void()> enter;
    std::vector<const char*> available;
    std::vector<const char*> unavailable;
  };
  const Case cases[] = {
      {"a teacher's line grid",
       [this] {
         ClickTab(DataPage::TabProfes);
         // The grid needs focus for its line commands to apply; focus only takes hold because
         // Activate made the window active.
         FindNamed<DataGrid>(data_, "DBGridAsigProf")->setFocus(Qt::MouseFocusReason);
       },
       {"MSuprimirLinea", "MInsertar", "MDuplicarLinea", "MBuscar"},
       {"MCortar", "MCopiar", "MPegar", "MBorrar", "MFiltro"}},
      {"the teacher's edit panel",
       [this] { FindNamed<QWidget>(data_, "wwDBEditNumProf")->setFocus(Qt::MouseFocusReason); },
       {},
       {"MPegar", "MCortar", "MCopiar", "MRecuperarLinea", "MFiltro"}},
      {"the teachers' subjects with the names locked",
       [this] {
         ClickTab(DataPage::TabAsigProf);
         // FormActivate is called again after the tab change so that the commands are rebuilt for
         // that page.
         main_->MarcoDatos()->FormActivate();
       },
       {"MSuprimirLinea", "MInsertar", "MDuplicarLinea", "MRecuperarLinea"},
       {}},
      {"a cross-table cell with a line",
       [this] {
         ClickTab(DataPage::TabPGA);
         const PgaCell cell = data_->Pga.PgaRememberedCell;
         // The case needs a cell that has a line, so OtraLineaPGA is called when the remembered
         // cell has no real line.
         if (!IsRealLine(data_->Pga.GetPgaCellLine(cell.Row, cell.Column))) data_->OtraLineaPGA(cell.Row, cell.Column);
       },
       {"MCortar", "MCopiar", "MBorrar"},
       {"MPegar"}},
      {"leaving the workspace without errors", [this] { main_->MarcoDatos()->FormDeactivate(); }, {"SBLayout3"}, {}},
      {"leaving it with errors",
       [this] {
         // DataErrorFlag is set before leaving, and with it SBLayout3 becomes unavailable instead
         // of available.
         DataErrorFlag = 1;
         main_->MarcoDatos()->FormDeactivate();
       },
       {},
       {"SBLayout3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.enter();
    // Lets the focus and tab events be delivered before command availability is read.
    QApplication::processEvents();
    for (const char* name : c.available) EXPECT_TRUE(main_->CommandAvailable(name)) << name;
    for (const char* name : c.unavailable) EXPECT_FALSE(main_->CommandAvailable(name)) << name;
  }
  // DataErrorFlag stays set after the last case, so it is cleared here.
  DataErrorFlag = 0;
}

TEST_F(WorkspaceEntryTest, AnEmptyTeacherLineGridStartsALineAndTheNavigatorHidesTheEditorOnStar) {
  OpenSchool("small-school.DAT", [](TimetableModel& m) {
    m.Parameters.UseUndeterminedTeacher = 1;
    AddEntity(EntityTable::Teachers, "NUEVO");
  });
  Activate();
  ClickTab(DataPage::TabProfes);
  auto* navigator = FindNamed<DataNavigator>(data_, "wwDBNavigator1");
  dbase::Table& teachers = DataMod->TablaProf;
  // The navigator moves row by row onto a teacher.
  const auto moveTo = [&](const std::string& abbrev) {
    navigator->Click(DataNavigator::Button::First);
    // The loop is bounded by the row count, so an abbreviation that is missing ends after one pass
    // and the ASSERT below reports it.
    for (int r = 0; r < teachers.RowCount() && teachers.GetText("ABREV") != abbrev; ++r) {
      navigator->Click(DataNavigator::Button::Next);
    }
    ASSERT_EQ(teachers.GetText("ABREV"), abbrev);
  };
  // If the preference form is not the recording editor, the cast gives null and the test stops
  // here.
  auto* editor = dynamic_cast<RecordingPreferenceEditor*>(data_->FormPref());
  ASSERT_NE(editor, nullptr);
  // The "*" row has no preferences to show; a real teacher has, and the
  // cursor goes into its abbreviation.
  moveTo("*");
  EXPECT_FALSE(editor->isVisible());
  // Moving to the first model teacher's abbreviation shows the editor again and puts the cursor in
  // the abbreviation edit.
  moveTo(std::string(FieldText(Model().Teachers[0].ABREV)));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(FindNamed<QWidget>(data_, "wwDBEditAbrevProf")->hasFocus());

  // The new teacher has no line: entering its grid starts one for it.
  moveTo("NUEVO");
  // Precondition: the line table is empty for NUEVO, so entering the grid has to start a new row.
  ASSERT_TRUE(DataMod->TablaAsigEstruct.IsEmpty());
  FindNamed<DataGrid>(data_, "DBGridAsigProf")->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  // The row being typed, as a new row of the grid is.
  EXPECT_GE(DataMod->TablaAsigEstruct.PendingRow(), 0);
  EXPECT_EQ(DataMod->TablaAsigEstruct.GetText("PROF"), "NUEVO");
  EXPECT_EQ(FindNamed<DataGrid>(data_, "DBGridAsigProf")->CurrentField(), "EDIFICIO");
}

}  // namespace

// The filter dialog's labels are the texts the search dialogs share: the
// list of fields under "&Buscar caracteres", the value under "&Valor del
// campo", each as a language file gives it.
TEST_F(WorkspaceEntryTest, TheFilterDialogsLabelsAreTheSharedSearchTexts) {
  // Opens the filter dialog and returns its two labels; the zero-delay timer fires inside the
  // modal loop that trigger starts, so it is queued before triggering.
  const auto labels = [this] {
    ClickTab(DataPage::TabAsig);
    // The command's enabled state is refreshed for the subjects page before MFiltro is checked.
    main_->UpdateActions();
    std::vector<std::string> shown;
    QTimer::singleShot(0, [&shown] {
      auto* dialog = dynamic_cast<FilterDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // Looping over the buddies on the outside fixes the order of the result, with the list label
      // first and the value label second, whatever order findChildren returns.
      for (QWidget* buddy : {static_cast<QWidget*>(dialog->LBCampos()), static_cast<QWidget*>(dialog->EValor())}) {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
          if (label->buddy() == buddy) shown.push_back(label->text().toStdString());
        }
      }
      // Rejecting the dialog ends the modal loop, so trigger returns with the labels already
      // collected.
      dialog->reject();
    });
    QAction* filter = main_->Command("MFiltro");
    EXPECT_TRUE(filter->isEnabled());
    filter->trigger();
    return shown;
  };
  OpenSchool("small-school.DAT");
  EXPECT_EQ(labels(), (std::vector<std::string>{"&Buscar caracteres", "&Valor del campo"}));
  // The "&" inside a language text is kept as it stands, so the texts read back exactly as
  // written.
  folder_.Write("Castellano.IDI", "[Otros]\r\nSwwBuscarCar=C&ampos buscados\r\nSwwValorCampo=V&alor\r\n");
  OpenLanguageFile();
  EXPECT_EQ(labels(), (std::vector<std::string>{"C&ampos buscados", "V&alor"}));
}
