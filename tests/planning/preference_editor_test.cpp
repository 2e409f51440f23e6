// The preference editor and its wizard in the main window over a real
// school, fed by the data window as the user moves over its rows, driven
// by keys and clicks, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dataentry/data_window_fixture.h"
#include "dataentry/preference_editor.h"
#include "engine/model/cell_codes.h"
#include "engine/model/text_utilities.h"
#include "generation/generation_form.h"
#include "planning/add_rooms_form.h"
#include "planning/add_teachers_form.h"
#include "planning/planning_launchers.h"
#include "planning/preference_editor_form.h"
#include "planning/preference_wizard_dialog.h"
#include "solution/timetable_grid.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "storage/template_tables.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/table_navigator.h"
#include "widgets/data_controls.h"
#include "widgets/qt_user_interface.h"

namespace {

using planning::PrefPanel;

class PreferenceEditorTest : public DataWindowFixture<> {
 protected:
  void SetUp() override {
    DataWindowFixture::SetUp();
    SetPreferenceEditorFactory([](QWidget* owner) { return new TFormPref(owner); });
  }
  void TearDown() override {
    UnsavedEdits = false;
    for (const char* window : {"TFormAnadirProfes", "TFormAnadirAulas", "TFormAnadirGrupo", "TMarcoPlanti"}) {
      SetWindowLauncher(window, {});
    }
    DataWindowFixture::TearDown();
    SetPreferenceEditorFactory({});
  }

  // The school with its "*" teacher first, preference texts in use and
  // whole hours.
  void Open() {
    OpenSchool("primaria.DAT", [](TimetableModel& m) {
      m.Parameters.UseUndeterminedTeacher = 1;
      m.Parameters.UsePreferenceMacros = 1;
      m.Parameters.HalfHourMode = 0;
      SetField(m.SubjectLines[0].PROF, "*");
    });
    ClickTab(DataPage::TabProfes);
    editor_ = dynamic_cast<TFormPref*>(data_->FormPref());
    ASSERT_NE(editor_, nullptr);
  }
  void Next() { FindNamed<DataNavigator>(data_, "wwDBNavigator1")->Click(DataNavigator::Button::Next); }
  static void Focus(QWidget* widget) {
    QApplication::setActiveWindow(widget->window());
    widget->setFocus();
    QApplication::processEvents();
  }
  // The model's record of the teacher the teachers' page stands on.
  static EntityRecord& CurrentTeacher() {
    return Model().Teachers[static_cast<std::size_t>(DataMod->TablaProf.GetInteger("ID"))];
  }

  // The second teacher given one forbidden hour and the text "Mx(0,1)",
  // and copied with "Copiar": the source of a "Pegar en".
  EntityRecord& CopyTheSecondTeachersGrid() {
    Open();
    Next();
    EntityRecord& source = CurrentTeacher();
    std::fill_n(source.CUAD, GridCells, '.');
    source.CUAD[0] = 'z';
    ParsePreferenceText(PreferenceCodeRef(source.PREF), "Mx(0,1)");
    data_->RefreshPrefPanel();
    Focus(editor_->Grid(PrefPanel::Teacher));
    QTest::mouseClick(FindNamed<QPushButton>(editor_, "BCopiar"), Qt::LeftButton);
    return source;
  }

  TFormPref* editor_ = nullptr;
};

}  // namespace

TEST_F(PreferenceEditorTest, TheTeacherRowFeedsTheEditorAndTypedKeysEditItsGrid) {
  Open();
  EXPECT_EQ(editor_->objectName(), "FormPref");
  EXPECT_EQ(editor_->parentWidget(), main_->PanelInfo());
  // The "*" teacher has no preferences: the editor is hidden.
  ASSERT_EQ(DataMod->TablaProf.GetText("ABREV"), "*");
  EXPECT_TRUE(editor_->isHidden());

  Next();
  ASSERT_FALSE(editor_->isHidden());
  const std::string first = DataMod->TablaProf.GetText("ABREV");
  EXPECT_EQ(editor_->Slots.Teacher.Abbrev, first);
  EXPECT_TRUE(editor_->NameLabel(PrefPanel::Teacher)->text().contains(QString::fromStdString(first)));
  EXPECT_TRUE(editor_->CountLabel(PrefPanel::Teacher)->text().startsWith("Tot:"));
  EXPECT_TRUE(editor_->Frame(PrefPanel::Line)->isHidden());
  Next();
  const std::string second = DataMod->TablaProf.GetText("ABREV");
  ASSERT_NE(second, first);
  EXPECT_EQ(editor_->Slots.Teacher.Abbrev, second);

  // Blanks step the code on and the cursor stays; a code moves on, and
  // from the last day's column to the next hour.
  EntityRecord& teacher = CurrentTeacher();
  std::fill_n(teacher.CUAD, GridCells, '.');
  std::memset(teacher.PREF, 0, sizeof teacher.PREF);
  data_->RefreshPrefPanel();
  QTableView* grid = editor_->Grid(PrefPanel::Teacher);
  Focus(grid);
  grid->setCurrentIndex(grid->model()->index(0, 0));
  TypeKeys("  ");
  EXPECT_EQ(teacher.CUAD[0], 'x');
  EXPECT_EQ(teacher.CUAD[1], 'x');
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "x");
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
  EXPECT_TRUE(UnsavedEdits);
  const int lastDay = 2 * Model().Parameters.DaysPerWeek - 2;
  EXPECT_TRUE(grid->isColumnHidden(1));
  grid->setCurrentIndex(grid->model()->index(0, lastDay));
  TypeKeys("Z");
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
  EXPECT_EQ(teacher.CUAD[(lastDay / 2) * Model().Parameters.HoursPerDay * 2], 'z');
  PressKey(Qt::Key_Return);
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
  // "Cortar", "Copiar" and "Asistente" serve the grid in the focus.
  EXPECT_TRUE(FindNamed<QPushButton>(editor_, "BCortar")->isEnabled());
  EXPECT_FALSE(FindNamed<QPushButton>(editor_, "BPegar")->isEnabled());
}

TEST_F(PreferenceEditorTest, ACommittedTextIsSavedWhenClosingAsks) {
  Open();
  Next();
  EntityRecord& teacher = CurrentTeacher();
  const int id = teacher.ID;
  std::memset(teacher.PREF, 0, sizeof teacher.PREF);
  data_->RefreshPrefPanel();
  UnsavedEdits = false;

  auto* edit = editor_->Edit(PrefPanel::Teacher);
  ASSERT_TRUE(edit->isVisible());
  Focus(edit);
  // The edit stops at 80 characters.
  TypeKeys(std::string(90, '1'));
  EXPECT_EQ(edit->ModelText(), std::string(80, '1'));
  edit->clear();
  TypeKeys("lx(1,2\"),alt");
  // Back into the data window: the text is committed, normalised.
  Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf"));
  EXPECT_EQ(editor_->Slots.Teacher.Text, "Lx(1,2\xBD)");
  EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(teacher.PREF)), "Lx(1,2\xBD)");
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Lx(1,2½)"));
  EXPECT_TRUE(UnsavedEdits);

  ui_.QueueAnswer(platform::MessageAnswer::Yes);
  main_->close();
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_NE(ui_.Messages().back().text.find("ha sido modificado"), std::string::npos);
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(Model().Teachers[static_cast<std::size_t>(id)].PREF)),
            "Lx(1,2\xBD)");
}

TEST_F(PreferenceEditorTest, TheWizardComposesTheTextOfTheActivePanel) {
  Open();
  Next();
  EntityRecord& teacher = CurrentTeacher();
  std::memset(teacher.PREF, 0, sizeof teacher.PREF);
  data_->RefreshPrefPanel();
  Focus(editor_->Grid(PrefPanel::Teacher));
  auto* wizard = FindNamed<QPushButton>(editor_, "BAsistente");
  ASSERT_TRUE(wizard->isEnabled());

  // A box is clicked on its mark, as the user clicks it.
  const auto tick = [](QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
  WhenShown<TFormPrefAsist> user([&](TFormPrefAsist& form) {
    EXPECT_TRUE(form.CBTodosDias()->isChecked());
    EXPECT_EQ(form.EdHasta()->text(), QString::number(Model().Parameters.HoursPerDay));
    EXPECT_FALSE(form.DayBox(6)->isVisible());
    tick(form.DayBox(1));
    EXPECT_FALSE(form.CBTodosDias()->isChecked());
    tick(form.CBNumDias());
    EXPECT_FALSE(form.DayBox(1)->isChecked());
    EXPECT_TRUE(form.EdNumDias()->isEnabled());
    tick(form.CBTodosDias());
    EXPECT_FALSE(form.EdNumDias()->isEnabled());
    tick(form.KindItem(0));
    // Two lines pasted into an hour are refused whole; an hour past the
    // day's last is refused by "Añadir", not cut to the last.
    form.EdDesde()->setText("1");
    form.EdDesde()->setFocus();
    form.EdDesde()->selectAll();
    QApplication::clipboard()->setText("2\n3");
    ui_.Clear();
    PressKey(Qt::Key_V, Qt::ControlModifier, form.EdDesde());
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(form.EdDesde()->text(), "1");
    form.EdHasta()->setText("99");
    ui_.Clear();
    QTest::mouseClick(FindNamed<QPushButton>(&form, "BAnadir"), Qt::LeftButton);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find("La hora 99"), std::string::npos) << ui_.Messages()[0].text;
    EXPECT_EQ(form.EdMuestra()->text(), "");
    form.EdHasta()->setText("2");
    QTest::mouseClick(FindNamed<QPushButton>(&form, "BAnadir"), Qt::LeftButton);
    EXPECT_EQ(form.EdMuestra()->text(), "z(1,2)");
    QTest::mouseClick(FindNamed<QPushButton>(&form, "BOK"), Qt::LeftButton);
  });
  QTest::mouseClick(wizard, Qt::LeftButton);
  ASSERT_EQ(user.Count(), 1);
  EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(teacher.PREF)), "z(1,2)");
  EXPECT_EQ(editor_->Edit(PrefPanel::Teacher)->toPlainText(), "z(1,2)");
  EXPECT_EQ(editor_->Grid(PrefPanel::Teacher)->model()->index(1, 0).data().toString(), "z");
  EXPECT_TRUE(UnsavedEdits);
}

TEST_F(PreferenceEditorTest, TheSubjectLinePanelShowsWhatRestrictsTheLine) {
  Open();
  ClickTab(DataPage::TabAsig);
  auto* lines = FindNamed<DataGrid>(data_, "DBGridAsig");
  Focus(lines);
  PressKey(Qt::Key_Down);
  ASSERT_FALSE(editor_->isHidden());
  EXPECT_FALSE(editor_->Frame(PrefPanel::Line)->isHidden());
  EXPECT_EQ(editor_->Slots.Subject.Abbrev, DataMod->TablaAsig.GetText("ASIG"));
  EXPECT_TRUE(editor_->CountLabel(PrefPanel::Line)->text().contains("Real:"));
  // "Pegar en" never for the line.
  Focus(editor_->Grid(PrefPanel::Line));
  QTest::mouseClick(FindNamed<QPushButton>(editor_, "BCopiar"), Qt::LeftButton);
  EXPECT_TRUE(FindNamed<QPushButton>(editor_, "BPegar")->isEnabled());
  EXPECT_FALSE(FindNamed<QPushButton>(editor_, "BPegarEn")->isEnabled());
  if (!editor_->Frame(PrefPanel::Teacher)->isHidden()) {
    Focus(editor_->Grid(PrefPanel::Teacher));
    EXPECT_TRUE(FindNamed<QPushButton>(editor_, "BPegarEn")->isEnabled());
  }
}

TEST_F(PreferenceEditorTest, PegarEnWritesTheCopiedGridIntoTheTeachersChosenFromTheList) {
  Open();
  Next();
  EntityRecord& source = CurrentTeacher();
  std::fill_n(source.CUAD, GridCells, '.');
  source.CUAD[0] = source.CUAD[1] = 'z';
  ParsePreferenceText(PreferenceCodeRef(source.PREF), "Mx(0,1)");
  data_->RefreshPrefPanel();
  Focus(editor_->Grid(PrefPanel::Teacher));
  auto* pasteOnto = FindNamed<QPushButton>(editor_, "BPegarEn");
  EXPECT_FALSE(pasteOnto->isEnabled());
  QTest::mouseClick(FindNamed<QPushButton>(editor_, "BCopiar"), Qt::LeftButton);
  ASSERT_TRUE(pasteOnto->isEnabled());
  UnsavedEdits = false;

  // The first row of the list, "*", and the two after it are chosen: a
  // click, then Ctrl+clicks.
  std::vector<std::string> chosen;
  WhenShown<LookupDialog> user([&](LookupDialog& list) {
    EXPECT_EQ(list.windowTitle(), "Lista de profesores");
    DataGrid* rows = list.Grid();
    const dbase::Table& table = *rows->Table();
    for (int r : {2, 0, 3}) {
      chosen.push_back(table.RowData(r).Text("ABREV"));
      const QRect cell = rows->visualRect(rows->model()->index(r, 0));
      QTest::mouseClick(rows->viewport(), Qt::LeftButton, r == 2 ? Qt::NoModifier : Qt::ControlModifier, cell.center());
    }
    EXPECT_EQ(rows->SelectedList().size(), 3u);
    list.accept();
  });
  QTest::mouseClick(pasteOnto, Qt::LeftButton);
  ASSERT_EQ(user.Count(), 1);
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(chosen[1], "*");
  const auto named = [](const std::string& abbrev) -> const EntityRecord* {
    for (const EntityRecord& record : Model().Teachers) {
      if (record.ID != NoEntry && FieldText(record.ABREV) == abbrev) return &record;
    }
    return nullptr;
  };
  for (const std::string& abbrev : {chosen[0], chosen[2]}) {
    SCOPED_TRACE(abbrev);
    const EntityRecord* target = named(abbrev);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->CUAD[0], 'z');
    EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(target->PREF)), "Mx(0,1)");
  }
  EXPECT_TRUE(UnsavedEdits);

  // Another row: the copy stays ready, for the panel last entered, which
  // now shows that row; "Pegar" writes it there.
  Next();
  auto* paste = FindNamed<QPushButton>(editor_, "BPegar");
  EXPECT_TRUE(paste->isEnabled());
  EXPECT_TRUE(pasteOnto->isEnabled());
  std::fill_n(CurrentTeacher().CUAD, GridCells, '.');
  data_->RefreshPrefPanel();
  EXPECT_TRUE(paste->isEnabled());
  QTest::mouseClick(paste, Qt::LeftButton);
  EXPECT_EQ(CurrentTeacher().CUAD[0], 'z');
  Focus(editor_->Grid(PrefPanel::Teacher));
  EXPECT_TRUE(paste->isEnabled());
  EXPECT_TRUE(pasteOnto->isEnabled());
}

// With the focus in the editor, the edit keys act on the editor: Ctrl+X,
// Ctrl+C and Ctrl+V are its own "Cortar", "Copiar" and "Pegar" of the panel
// in the focus, and no key reaches the rows of the data grid behind it,
// selected as they may be.
TEST_F(PreferenceEditorTest, TheEditKeysInTheEditorActOnItsPanelAndNeverOnTheDataGrid) {
  Open();
  ClickTab(DataPage::TabAsig);
  auto* lines = FindNamed<DataGrid>(data_, "DBGridAsig");
  dbase::Table& table = DataMod->TablaAsig;
  Focus(lines);
  // Line 2 chosen with Ctrl+click: cut and copy act on it from the menu.
  const QModelIndex row = lines->GridModel()->index(1, lines->GridModel()->ColumnOfField("ASIG"));
  QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::ControlModifier, lines->visualRect(row).center());
  ASSERT_EQ(lines->SelectedList().size(), 1u);
  ASSERT_TRUE(main_->CommandAvailable("MCortar"));
  ASSERT_FALSE(editor_->Frame(PrefPanel::Teacher)->isHidden());
  EntityRecord* teacher = nullptr;
  for (EntityRecord& record : Model().Teachers) {
    if (record.ID != NoEntry && FieldText(record.ABREV) == editor_->Slots.Teacher.Abbrev) teacher = &record;
  }
  ASSERT_NE(teacher, nullptr);
  std::fill_n(teacher->CUAD, GridCells, '.');
  teacher->CUAD[0] = 'z';
  data_->RefreshPrefPanel();
  const int rows = table.RowCount();
  const dbase::Table::Bookmark current = table.GetBookmark();
  const auto dataGridUntouched = [&] {
    EXPECT_EQ(table.RowCount(), rows);
    EXPECT_EQ(table.GetBookmark(), current);
    EXPECT_EQ(table.State(), dbase::TableState::Browse);
    EXPECT_EQ(lines->SelectedList().size(), 1u);
  };

  QTableView* grid = editor_->Grid(PrefPanel::Teacher);
  Focus(grid);
  struct Step {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    char firstCell;  // the teacher's first cell afterwards
  } steps[] = {
      {"Ctrl+C copies the panel", Qt::Key_C, Qt::ControlModifier, 'z'},
      {"Ctrl+X cuts it", Qt::Key_X, Qt::ControlModifier, '.'},
      {"Ctrl+V pastes it back", Qt::Key_V, Qt::ControlModifier, 'z'},
      {"Ctrl+S deletes no line", Qt::Key_S, Qt::ControlModifier, 'z'},
      {"Ctrl+Delete deletes none", Qt::Key_Delete, Qt::ControlModifier, 'z'},
      {"Insert begins none", Qt::Key_Insert, Qt::NoModifier, 'z'},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    PressKey(step.key, step.modifiers, grid);
    EXPECT_EQ(teacher->CUAD[0], step.firstCell);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    dataGridUntouched();
  }
  EXPECT_TRUE(FindNamed<QPushButton>(editor_, "BPegar")->isEnabled());

  // A text edit of the editor keeps its own cut and paste; the keys of the
  // data grid's commands do nothing there either.
  QPlainTextEdit* text = editor_->Edit(PrefPanel::Teacher);
  Focus(text);
  PressKey(Qt::Key_S, Qt::ControlModifier, text);
  dataGridUntouched();
  Focus(lines);
}

namespace {

// The preference text of a record as a data set read back from its file
// holds it.
std::string SavedText(const std::string& path, EntityTable table, int id) {
  StagedDataSet saved;
  if (ReadDataSetFile(path, saved) != 1) return "(unread)";
  return FormatPreferenceCode(ConstPreferenceCodeRef(saved.Model.Table(table)[static_cast<std::size_t>(id)].PREF));
}

}  // namespace

// A text typed over a teacher's text reaches the teacher however the
// editor is left, as a grid's row does; saved and read back each time.
TEST_F(PreferenceEditorTest, ATypedTextReachesItsRecordHoweverTheEditorIsLeft) {
  Open();
  main_->OpenSolutionWorkspace();
  main_->SetSolutionPanelHeight(300);
  QPlainTextEdit* edit = editor_->Edit(PrefPanel::Teacher);
  const auto save = [this] { main_->Command("MSalvarDatos")->trigger(); };
  struct Way {
    const char* what;
    std::function<void()> leave;
    bool saves = false;  // the way saves by itself
  };
  const Way ways[] = {
      {"another control", [&] { Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf")); }},
      {"the timetable panel and back",
       [&] {
         auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
         ASSERT_NE(solution, nullptr);
         Focus(solution->CurrentGrid());
         main_->PanelSolEnter();
         solution->FormActivate();
         Focus(edit);
       }},
      {"a tab", [&] { ClickTab(DataPage::TabGrupos); }},
      {"a save", save, true},
      {"a generation",
       [&] {
         WhenShown<TFormGenerar> window([](TFormGenerar& form) { form.reject(); });
         main_->UpdateActions();
         main_->Command("MPonerTodas")->trigger();
       }},
      {"the exit prompt",
       [&] {
         ui_.QueueAnswer(platform::MessageAnswer::Yes);
         main_->close();
       },
       true},
  };
  int rows = 1;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ClickTab(DataPage::TabProfes);
    for (int r = 0; r < rows; ++r) Next();
    ++rows;
    EntityRecord& teacher = CurrentTeacher();
    const int id = teacher.ID;
    ParsePreferenceText(PreferenceCodeRef(teacher.PREF), "Mx(1)");
    data_->RefreshPrefPanel();
    Focus(edit);
    edit->selectAll();
    TypeKeys("Lx(1,2)");
    way.leave();
    if (!way.saves) save();
    EXPECT_EQ(SavedText(path_, EntityTable::Teachers, id), "Lx(1,2)");
  }
}

// Ten rules typed make a display text longer than a typed text may be:
// what is stored is what the typed text says, however often the shown text
// is committed again. A paste that does not fit whole is refused, not cut.
TEST_F(PreferenceEditorTest, TenTypedRulesAreStoredAsTyped) {
  Open();
  Next();
  QPlainTextEdit* edit = editor_->Edit(PrefPanel::Teacher);
  const std::string nine = "Lx(0,1) Mx(0,1) Xx(0,1) Jx(0,1) Vx(0,1) Lx(2,3) Mx(2,3) Xx(2,3) Jx(2,3) ";
  for (const char* tenth : {"Lp(3,4)", "Vx(2,3)"}) {
    SCOPED_TRACE(tenth);
    const std::string typed = nine + tenth;
    std::array<char, PreferenceCodeSize> code{};
    ParsePreferenceText(PreferenceCodeRef(code), typed);
    const std::string expected = FormatPreferenceCode(ConstPreferenceCodeRef(code));
    ASSERT_GT(expected.size(), static_cast<std::size_t>(PreferenceTextLimit));
    ASSERT_TRUE(expected.ends_with(tenth));
    EntityRecord& teacher = CurrentTeacher();
    const int id = teacher.ID;
    Focus(edit);
    edit->selectAll();
    TypeKeys(typed);
    Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf"));
    EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(teacher.PREF)), expected);
    // In and out again, the longer shown text committed.
    Focus(edit);
    Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf"));
    EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(teacher.PREF)), expected);
    main_->Command("MSalvarDatos")->trigger();
    EXPECT_EQ(SavedText(path_, EntityTable::Teachers, id), expected);
  }

  Focus(edit);
  edit->selectAll();
  TypeKeys("Mx(1)");
  QApplication::clipboard()->setText(QString::fromStdString(nine + nine));
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->toPlainText(), "Mx(1)");
  Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf"));
}

// An eleventh rule is refused where it is typed or pasted, with a message,
// and the box shows what the record holds.
// A letter that names no day, or an hour past the day's last, is refused
// where it comes in, naming it: the rule would hold on every day, or be cut.
TEST_F(PreferenceEditorTest, AMisspeltDayOrAnHourPastTheDayIsRefusedWhereItComesIn) {
  Open();
  Next();
  auto* edit = editor_->Edit(PrefPanel::Teacher);
  Focus(edit);
  edit->selectAll();
  ui_.Clear();
  TypeKeys("Mx(1,2)Qz(");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("\"Q\" no es un d\xED" "a"), std::string::npos) << ui_.Messages()[0].text;
  EXPECT_EQ(edit->ModelText(), "Mx(1,2)Qz");

  struct Paste {
    const char* text;
    const char* said;
  };
  for (const Paste& p : {Paste{"Mx(1,2)Qz(5,6)", "\"Q\" no es un d\xED" "a"}, Paste{"x(2,99)", "La hora 99"}}) {
    SCOPED_TRACE(p.text);
    Focus(edit);
    edit->selectAll();
    const QString before = edit->toPlainText();
    QApplication::clipboard()->setText(QString::fromLatin1(p.text));
    ui_.Clear();
    PressKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find(p.said), std::string::npos) << ui_.Messages()[0].text;
    EXPECT_EQ(edit->toPlainText(), before);
  }
  Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf"));
}

// With real message boxes, which take the focus: an hour refused as it is
// typed leaves the text as it stood before the key and the record as it
// was; a text left with an hour missing is refused, and the box shows the
// record's text again. The file saved holds nobody's rule.
TEST_F(PreferenceEditorTest, ARefusedHourLeavesTheTextAndTheRecordAsTheyWere) {
  Open();
  Next();
  EntityRecord& teacher = CurrentTeacher();
  const int id = teacher.ID;
  std::fill(std::begin(teacher.PREF), std::end(teacher.PREF), '\0');
  data_->RefreshPrefPanel();
  QtUserInterface boxes;
  boxes.SetWindow(main_.get());
  platform::SetUserInterface(&boxes);
  main_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  QPlainTextEdit* edit = editor_->Edit(PrefPanel::Teacher);
  QWidget* lines = FindNamed<DataGrid>(data_, "DBGridAsigProf");
  const auto expectUntouched = [&](const char* shown) {
    EXPECT_EQ(editor_->Edit(PrefPanel::Teacher)->ModelText(), shown);
    EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(teacher.PREF)), "");
  };
  for (const bool leftFirst : {false, true}) {
    SCOPED_TRACE(leftFirst ? "the text left and entered again first" : "typed at once");
    if (leftFirst) Focus(lines);
    Focus(edit);
    edit->selectAll();
    TypeKeys("x(2,");
    MessageStanding seen;
    NoteNextMessage(seen, QMessageBox::Ok);
    TypeKeys("9");
    EXPECT_TRUE(seen.Active);
    expectUntouched("x(2,");
    // Left with the hour still missing.
    MessageStanding missing;
    NoteNextMessage(missing, QMessageBox::Ok);
    Focus(lines);
    EXPECT_TRUE(missing.Active);
    expectUntouched("");
    Focus(edit);
    expectUntouched("");
  }
  Focus(lines);
  platform::SetUserInterface(&ui_);
  main_->Command("MSalvarDatos")->trigger();
  EXPECT_EQ(SavedText(path_, EntityTable::Teachers, id), "");
}

TEST_F(PreferenceEditorTest, AnEleventhRuleIsRefusedWhereItIsTypedOrPasted) {
  Open();
  Next();
  auto* edit = editor_->Edit(PrefPanel::Teacher);
  EntityRecord& teacher = CurrentTeacher();
  const std::string ten = "Lx(0,1)Mx(0,1)Xx(0,1)Jx(0,1)Vx(0,1)Lx(2,3)Mx(2,3)Xx(2,3)Jx(2,3)Lp(5,6)";
  const auto leave = [&] { Focus(FindNamed<DataGrid>(data_, "DBGridAsigProf")); };
  const auto expectTen = [&] {
    leave();
    std::array<char, PreferenceCodeSize> code{};
    ParsePreferenceText(PreferenceCodeRef(code), ten, ten.size());
    const std::string stored = FormatPreferenceCode(ConstPreferenceCodeRef(teacher.PREF));
    EXPECT_EQ(stored, FormatPreferenceCode(ConstPreferenceCodeRef(code)));
    EXPECT_EQ(edit->ModelText(), stored) << "the box shows what the record holds";
  };
  const auto expectRefusal = [&] {
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find("10 reglas"), std::string::npos) << ui_.Messages()[0].text;
  };

  // Typed: the "(" that makes the eleventh rule is refused.
  Focus(edit);
  edit->selectAll();
  ui_.Clear();
  TypeKeys(ten + "Vp(5,6)");
  expectRefusal();
  expectTen();

  // Pasted, with spaces past the 80 characters, or without them.
  for (const std::string& pasted : {std::string("Lx(0,1) Mx(0,1) Xx(0,1) Jx(0,1) Vx(0,1) Lx(2,3) Mx(2,3) Xx(2,3) "
                                                "Jx(2,3) Lp(5,6) Vp(5,6)"),
                                    ten + "Vp(5,6)"}) {
    SCOPED_TRACE(pasted);
    Focus(edit);
    const QString before = edit->toPlainText();
    edit->selectAll();
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    ui_.Clear();
    PressKey(Qt::Key_V, Qt::ControlModifier);
    expectRefusal();
    EXPECT_EQ(edit->toPlainText(), before);
    expectTen();
  }
}

// "Pegar en" writes the rows chosen in the list and only them: none chosen
// writes nothing, not even onto the row the list's cursor stands on.
TEST_F(PreferenceEditorTest, PegarEnWritesOnlyTheRowsChosen) {
  EntityRecord& source = CopyTheSecondTeachersGrid();
  const std::string before = EncodeDataSet(Model());
  struct Case {
    const char* what;
    std::vector<int> rows;  // of the list, clicked (then Ctrl+clicked)
  };
  const Case cases[] = {{"none", {}}, {"two", {3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> chosen;
    WhenShown<LookupDialog> user([&](LookupDialog& list) {
      DataGrid* rows = list.Grid();
      const dbase::Table& table = *rows->Table();
      // The cursor left on a row that is not chosen.
      ASSERT_TRUE(const_cast<dbase::Table&>(table).GoToRow(2));
      for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const int r = c.rows[k];
        chosen.push_back(table.RowData(r).Text("ABREV"));
        const QRect cell = rows->visualRect(rows->model()->index(r, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, k == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
      }
      if (!c.rows.empty()) {
        ASSERT_TRUE(const_cast<dbase::Table&>(table).GoToRow(2));
      }
      list.accept();
    });
    QTest::mouseClick(FindNamed<QPushButton>(editor_, "BPegarEn"), Qt::LeftButton);
    ASSERT_EQ(user.Count(), 1);
    main_->Command("MSalvarDatos")->trigger();
    StagedDataSet saved;
    ASSERT_EQ(ReadDataSetFile(path_, saved), 1);
    if (c.rows.empty()) {
      EXPECT_TRUE(EncodeDataSet(saved.Model) == before);
      continue;
    }
    int written = 0;
    for (const EntityRecord& record : saved.Model.Teachers) {
      if (record.ID == NoEntry || FieldText(record.PREF).empty()) continue;
      const bool pasted = FormatPreferenceCode(ConstPreferenceCodeRef(record.PREF)) == "Mx(0,1)" && record.CUAD[0] == 'z';
      const bool isChosen = std::find(chosen.begin(), chosen.end(), std::string(FieldText(record.ABREV))) != chosen.end();
      if (isChosen) {
        EXPECT_TRUE(pasted) << FieldText(record.ABREV);
      }
      if (pasted && record.ID != source.ID) ++written;
    }
    EXPECT_EQ(written, 2);
  }
}

// "Pegar en" writes onto the rows the list shows chosen, however they were
// chosen: a teacher found by typing in "Buscar caracteres", the arrows from
// there, and a row clicked and Ctrl+clicked again (the cursor stays on it,
// no longer chosen).
TEST_F(PreferenceEditorTest, PegarEnWritesOntoTheRowsTheListShowsChosen) {
  EntityRecord& source = CopyTheSecondTeachersGrid();
  const std::string sourceAbbrev(FieldText(source.ABREV));
  struct Case {
    const char* what;
    std::function<void(LookupDialog&)> act;
  };
  const auto abbrevOf = [](LookupDialog& list, int row) {
    return QString::fromStdString(list.Grid()->Table()->RowData(row).Text("ABREV"));
  };
  const Case cases[] = {
      {"typed", [&](LookupDialog& list) { QTest::keyClicks(list.SearchEdit(), abbrevOf(list, 3)); }},
      {"typed, then Down",
       [&](LookupDialog& list) {
         QTest::keyClicks(list.SearchEdit(), abbrevOf(list, 5));
         QTest::keyClick(list.SearchEdit(), Qt::Key_Down);
       }},
      {"clicked and Ctrl+clicked",
       [&](LookupDialog& list) {
         DataGrid* rows = list.Grid();
         const QPoint at = rows->visualRect(rows->model()->index(7, 0)).center();
         QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
       }},
  };
  std::set<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> shown;
    WhenShown<LookupDialog> user([&](LookupDialog& list) {
      c.act(list);
      DataGrid* rows = list.Grid();
      for (int r = 0; r < rows->model()->rowCount(); ++r) {
        QColor background, text;
        rows->CellColors(rows->model()->index(r, 0), background, text);
        if (background == rows->palette().color(QPalette::Highlight)) shown.insert(abbrevOf(list, r).toStdString());
      }
      list.SearchEdit()->setFocus();
      QTest::keyClick(list.SearchEdit(), Qt::Key_Return);
    });
    QTest::mouseClick(FindNamed<QPushButton>(editor_, "BPegarEn"), Qt::LeftButton);
    ASSERT_EQ(user.Count(), 1);
    EXPECT_LE(shown.size(), 1u);
    expected.insert(shown.begin(), shown.end());
    main_->Command("MSalvarDatos")->trigger();
    StagedDataSet saved;
    ASSERT_EQ(ReadDataSetFile(path_, saved), 1);
    std::set<std::string> pasted;
    for (const EntityRecord& record : saved.Model.Teachers) {
      if (record.ID == NoEntry || FieldText(record.ABREV) == sourceAbbrev) continue;
      if (FormatPreferenceCode(ConstPreferenceCodeRef(record.PREF)) == "Mx(0,1)" && record.CUAD[0] == 'z') {
        pasted.insert(std::string(FieldText(record.ABREV)));
      }
    }
    EXPECT_EQ(pasted, expected);
  }
  EXPECT_EQ(expected.size(), 2u) << "the typed row and the one below the second typed row";
}

// The editor shows the row the page stands on, whatever moved it: the
// lines' page entered, a row moved or renamed by the program's own hand
// (a check, a replace); typing into it reaches that row's record only.
TEST_F(PreferenceEditorTest, TheEditorFollowsTheRowWhateverMovesIt) {
  Open();
  Next();
  const auto settle = [] { QTest::qWait(10); };
  // Entering the lines' page: its current line at once.
  ClickTab(DataPage::TabAsig);
  settle();
  dbase::Table& lines = DataMod->TablaAsig;
  EXPECT_EQ(editor_->Slots.Line, static_cast<int32_t>(lines.GetInteger("ID")));
  EXPECT_EQ(editor_->Slots.Subject.Abbrev, lines.GetText("ASIG"));
  EXPECT_TRUE(editor_->Slots.Teacher.Abbrev.empty() || editor_->Slots.Teacher.Abbrev == lines.GetText("PROF"));
  // The program moves the lines' cursor, as the error list does.
  ASSERT_TRUE(lines.GoToRow(lines.RowCount() - 1));
  settle();
  EXPECT_EQ(editor_->Slots.Subject.Abbrev, lines.GetText("ASIG"));
  EXPECT_EQ(editor_->Slots.Line, static_cast<int32_t>(lines.GetInteger("ID")));
  EXPECT_EQ(editor_->Slots.Group.Abbrev, lines.GetText("GRUP"));

  // A group renamed by a replace: the panel shows it under its new name,
  // and a cell typed reaches it and no other group.
  ClickTab(DataPage::TabGrupos);
  dbase::Table& groups = DataMod->TablaGrup;
  ASSERT_TRUE(groups.GoToRow(groups.RowCount() - 1));
  settle();
  const int id = static_cast<int>(groups.GetInteger("ID"));
  groups.Edit();
  groups.SetText("ABREV", "NUEVO");
  groups.Post();
  settle();
  EXPECT_EQ(editor_->Slots.Group.Abbrev, "NUEVO");
  EXPECT_EQ(editor_->Slots.Group.Record, id);
  const auto otherGrids = [id] {
    std::string all;
    for (const EntityRecord& group : Model().Groups) {
      if (group.ID != NoEntry && group.ID != id) all += std::string(group.CUAD, GridCells);
    }
    return all;
  };
  const std::string others = otherGrids();
  QTableView* grid = editor_->Grid(PrefPanel::Group);
  Focus(grid);
  grid->setCurrentIndex(grid->model()->index(0, 0));
  TypeKeys("x");
  EXPECT_EQ(Model().Groups[static_cast<std::size_t>(id)].CUAD[0], 'x');
  EXPECT_TRUE(otherGrids() == others);
}

// After OK in "Añadir profesores" or "Añadir aulas" the editor shows the
// row the page stands on at once.
TEST_F(PreferenceEditorTest, AfterAddingABlockTheEditorShowsTheCurrentRow) {
  InstallPlanningLaunchers();
  ASSERT_TRUE(EnsureTemplateTables());
  Settings().CurrentTemplateName[0] = '\0';
  Open();
  struct Case {
    DataPage page;
    const char* button;
    dbase::Table* table;
    PrefPanel panel;
  };
  const Case cases[] = {
      {DataPage::TabProfes, "BAnadirProfes", &DataMod->TablaProf, PrefPanel::Teacher},
      {DataPage::TabAulas, "BAnadirAulas", &DataMod->TablaAula, PrefPanel::Room},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ClickTab(c.page);
    const auto add = [](QDialog& form) {
      QTest::mouseClick(FindNamed<QPushButton>(&form, "BAnadirBloque"), Qt::LeftButton);
      QTest::mouseClick(FindNamed<QPushButton>(&form, "BOK"), Qt::LeftButton);
    };
    if (c.page == DataPage::TabProfes) {
      WhenShown<TFormAnadirProfes> user([&](TFormAnadirProfes& form) { add(form); });
      QTest::mouseClick(FindNamed<QPushButton>(data_, c.button), Qt::LeftButton);
      ASSERT_EQ(user.Count(), 1);
    } else {
      WhenShown<TFormAnadirAulas> user([&](TFormAnadirAulas& form) { add(form); });
      QTest::mouseClick(FindNamed<QPushButton>(data_, c.button), Qt::LeftButton);
      ASSERT_EQ(user.Count(), 1);
    }
    QTest::qWait(10);
    const std::string shown = c.table->GetText("ABREV");
    if (shown == "*") continue;
    EXPECT_FALSE(editor_->isHidden());
    EXPECT_EQ(editor_->State().Abbrev(c.panel), shown);
    EXPECT_FALSE(editor_->Frame(c.panel)->isHidden());
  }
}

namespace {

// Whether the main window is closed, as the user quits, before it goes.
class PreferenceEditorShutdownTest : public PreferenceEditorTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// The program taken down with the focus in a preference text: a close
// commits and saves the text typed while the model is there; the main
// window then frees the model before the editor goes, and the focus
// leaving the text reaches no freed record.
TEST_P(PreferenceEditorShutdownTest, TheFocusLeftInATextReadsNoFreedModel) {
  Open();
  Next();
  EntityRecord& teacher = CurrentTeacher();
  const int id = teacher.ID;
  std::memset(teacher.PREF, 0, sizeof teacher.PREF);
  data_->RefreshPrefPanel();
  UnsavedEdits = false;
  auto* edit = editor_->Edit(PrefPanel::Teacher);
  Focus(edit);
  TypeKeys("lx(1,2)");
  ASSERT_TRUE(edit->hasFocus());
  if (GetParam()) {
    ui_.QueueAnswer(platform::MessageAnswer::Yes);
    ASSERT_TRUE(main_->close());
    ASSERT_EQ(ReadDataSetFile(path_), 1);
    EXPECT_EQ(FormatPreferenceCode(ConstPreferenceCodeRef(Model().Teachers[static_cast<std::size_t>(id)].PREF)),
              "Lx(1,2)");
  }
  main_.reset();
  EXPECT_FALSE(Model().Allocated());
}

INSTANTIATE_TEST_SUITE_P(ClosedFirstOrNot, PreferenceEditorShutdownTest, ::testing::Bool());
