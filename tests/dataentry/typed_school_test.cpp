// A school typed into the data window with the keyboard, as a new user
// types one through the data-entry guide, in the main window offscreen:
// every row lands where it was typed, a cancel leaves the model as it was,
// a save writes what the pages show, a page change is one step.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dataentry/data_window_fixture.h"
#include "dataentry/recording_preference_editor.h"
#include "dataentry/rules/entity_pages.h"
#include "dataentry/rules/field_texts.h"
#include "engine/model/text_utilities.h"
#include "platform/qt/qt_text.h"
#include "shell/data_entry_guide.h"
#include "shell/general_parameters_dialog.h"
#include "shell/scripted_file_choices.h"
#include "solution/solution_window.h"
#include "solution/timetable_grid.h"
#include "storage/automatic_copy.h"
#include "storage/saved_states.h"
#include "storage/settings_file.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"

namespace {

class TypedSchoolTest : public DataWindowFixture<> {
 protected:
  void SetUp() override {
    DataWindowFixture::SetUp();
    files_ = std::make_unique<ScriptedFileChoices>(main_->ScreenDataSetDialogs());
    main_->SetDataSetDialogs(files_.get());
  }
  void TearDown() override {
    delete FormAsistenteEntrarDatos;
    main_->SetDataSetDialogs(nullptr);
    DataWindowFixture::TearDown();
  }

  // "Entrada de datos" on a new data set, with the teachers'-subjects page
  // in use (or not).
  void NewSchoolThroughTheGuide(bool undeterminedTeacher = true) {
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    {
      WhenShown<TFormParaGen> accept([undeterminedTeacher](TFormParaGen& form) {
        form.CBProfIndet()->setChecked(undeterminedTeacher);
        QTest::mouseClick(form.BOK(), Qt::LeftButton);
      });
      main_->MAsistenteEntrarDatos1Click();
    }
    data_ = dynamic_cast<TMarcoDatos*>(main_->MarcoDatos());
    ASSERT_NE(data_, nullptr);
    ASSERT_NE(FormAsistenteEntrarDatos, nullptr);
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  }

  // Keys as the user presses them: text is typed character by character
  // into whatever has the focus; "{Tab}", "{BackTab}", "{Down}", "{Up}",
  // "{Home}", "{End}", "{CtrlHome}", "{CtrlEnd}", "{Enter}" and "{Esc}" are
  // keys.
  static void Press(const std::string& script) {
    static const std::map<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {"Tab", {Qt::Key_Tab, Qt::NoModifier}},       {"BackTab", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"Down", {Qt::Key_Down, Qt::NoModifier}},     {"Up", {Qt::Key_Up, Qt::NoModifier}},
        {"Home", {Qt::Key_Home, Qt::NoModifier}},     {"End", {Qt::Key_End, Qt::NoModifier}},
        {"CtrlHome", {Qt::Key_Home, Qt::ControlModifier}}, {"CtrlEnd", {Qt::Key_End, Qt::ControlModifier}},
        {"Enter", {Qt::Key_Enter, Qt::NoModifier}},   {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
    };
    const QString text = QString::fromUtf8(script.c_str());
    for (qsizetype i = 0; i < text.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr) << script;
      if (text[i] == QLatin1Char('{')) {
        const qsizetype end = text.indexOf(QLatin1Char('}'), i);
        const auto key = keys.find(text.mid(i + 1, end - i - 1).toStdString());
        ASSERT_NE(key, keys.end()) << script;
        PressKey(key->second.first, key->second.second);
        i = end;
      } else if (text[i].unicode() < 0x80) {
        TypeKeys(std::string(1, text[i].toLatin1()));
      } else {
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(text[i]), Qt::NoModifier);
        QApplication::processEvents();
      }
    }
  }

  void Next() {
    QTest::mouseClick(FormAsistenteEntrarDatos->BSiguiente(), Qt::LeftButton);
    QApplication::processEvents();
  }

  void FocusGrid(const char* name) {
    DataGrid* grid = FindNamed<DataGrid>(data_, name);
    grid->setFocus();
    QApplication::processEvents();
  }

  void ClickButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }

  std::unique_ptr<ScriptedFileChoices> files_;
};

// The records of a table of the model as texts, sorted: what a reopened
// file must hold.
template <typename Record, typename Describe>
std::vector<std::string> Records(const std::vector<Record>& table, int count, Describe describe) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) {
    if (table[static_cast<std::size_t>(i)].ID != NoEntry) rows.push_back(describe(table[static_cast<std::size_t>(i)]));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TEST_F(TypedSchoolTest, ASmallSchoolTypedWithKeysIsSavedAndReadBackAsTyped) {
  NewSchoolThroughTheGuide();
  using B = DataNavigator::Button;
  struct Step {
    const char* what;
    std::function<void()> arrange;  // the page, the control with the focus
    std::string keys;
  };
  const auto grid = [this](const char* name) { return [this, name] { FocusGrid(name); }; };
  const auto insert = [this](const char* navigator) {
    return [this, navigator] { ClickButton(FindNamed<DataNavigator>(data_, navigator)->ButtonOf(B::Insert)); };
  };
  const auto firstTeacher = [this](const char* navigator, const char* edit) {
    return [this, navigator, edit] {
      // The "*" row stands first: the first teacher is the next.
      auto* buttons = FindNamed<DataNavigator>(data_, navigator);
      ClickButton(buttons->ButtonOf(B::First));
      ClickButton(buttons->ButtonOf(B::Next));
      FindNamed<QWidget>(data_, edit)->setFocus();
    };
  };
  // The guide's next step, then `then`.
  const auto next = [this](std::function<void()> then) {
    return [this, then] {
      Next();
      then();
    };
  };
  const Step steps[] = {
      // Step 1 of the guide: the subject names. The new data set's empty
      // row takes the first; Down on the last row posts it and begins the
      // next, Home goes back to its first column.
      {"first name", grid("DBGridNomAsg"), "MAT{Tab}MAT{Tab}Matematicas{Down}{Home}"},
      // Tab through the whole row, on to a new one; the post puts LEN
      // before MAT, and the typing goes on in the new row.
      {"tabbed name", {}, "LEN{Tab}LEN{Tab}Lengua{Tab}{Tab}{Tab}{Tab}{Tab}"},
      {"weighted name", {}, "ING{Tab}ING{Tab}Inglés{Tab}4{Down}{Home}"},
      // A new row dropped by Escape (the first closes the cell's editor,
      // the second drops the row); the one typed after it stays.
      {"new row escaped", {}, "XX{Tab}YY{Esc}{Esc}"},
      {"after the escape", {}, "{CtrlEnd}{Down}{Home}EF{Tab}EF{Tab}Educación Física{Down}"},
      // An edited row cancelled after a Tab.
      {"edit escaped", {}, "{Up}{CtrlHome}{Home}ZZZ{Tab}{Esc}"},
      // Step 2: the teachers, through their panel.
      {"first teacher", next(insert("wwDBNavigator1")), "{BackTab}P1{Tab}{Tab}Pilar{Tab}6{Tab}2"},
      {"second teacher", insert("wwDBNavigator1"), "{BackTab}P2{Tab}{Tab}Pedro"},
      // An edit of the first teacher cancelled after a Tab.
      {"teacher escaped", firstTeacher("wwDBNavigator1", "wwDBEditNomProf"), "Otra{Tab}{Esc}"},
      // Step 3: the groups.
      {"first group", next(insert("wwDBNavigator2")), "{BackTab}1A{Tab}{Tab}{Tab}ESO{Tab}1"},
      {"second group", insert("wwDBNavigator2"), "{BackTab}1B{Tab}{Tab}{Tab}ESO{Tab}1"},
      // Step 4: the rooms.
      {"first room", next(insert("wwDBNavigator3")), "{BackTab}A1"},
      {"second room", insert("wwDBNavigator3"), "{BackTab}LAB{Tab}{Tab}Laboratorio"},
      // Step 6: the subject lines (the departments of step 5 stay as they
      // are). Down on the last row posts it and begins the next.
      {"first line", [this] { Next(); Next(); FocusGrid("DBGridAsig"); },
       "{Home}MAT{Tab}1A{Tab}P1{Tab}A1{Tab}{Tab}{Tab}{Tab}4{Tab}1111{Down}{Home}"},
      {"second line", {}, "LEN{Tab}1A{Tab}P2{Tab}A1{Tab}{Tab}{Tab}{Tab}3{Tab}111{Down}{Home}"},
      // Enter closes the cell's editor; outside it, on the last row, it
      // begins the next row as Down does.
      {"third line", {}, "ING{Tab}1B{Tab}P2{Tab}LAB{Tab}{Tab}{Tab}25{Tab}2{Tab}11{Enter}{Enter}{Home}"},
      {"new line escaped", {}, "EF{Tab}1B{Esc}{Esc}"},
      // Tabbed through to a new row after the last.
      {"tabbed line", {}, "{CtrlEnd}{Down}{Home}EF{Tab}1B{Tab}P1{Tab}LAB{Tab}{Tab}{Tab}{Tab}2{Tab}11{Tab}{Tab}{Tab}{Tab}"},
      {"edited line escaped", {}, "{Up}{Home}XXX{Tab}{Esc}"},
      // The teachers' subjects, on their own page once the guide is closed.
      {"teachers' subject",
       [this] {
         ClickButton(FormAsistenteEntrarDatos->BCerrar());
         ClickTab(DataPage::TabAsigProf);
         FocusGrid("DBGridAsigDeProf");
       },
       "MAT{Tab}ESO{Tab}1{Tab}P1{Tab}2{Down}"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.arrange) step.arrange();
    Press(step.keys);
  }
  // The levels offered there are whole levels and courses.
  dbase::Table& levels = DataMod->TablaNivCur;
  for (int r = 1; r < levels.RowCount(); ++r) EXPECT_NE(levels.RowData(r).Text("CURSO"), "") << r;

  // Saved under a name of its own, and read back.
  const std::string saved = folder_.Path() + "/escuela.DAT";
  files_->Files = {saved};
  main_->Command("MSalvarDatosComo")->trigger();
  ASSERT_EQ(DataFilePath, saved);
  ASSERT_EQ(ReadDataSetFile(saved), 1);
  const TimetableModel& m = Model();
  using Rows = std::vector<std::string>;
  EXPECT_EQ(Records(m.SubjectNames, m.SubjectNameCount,
                    [](const SubjectNameRecord& r) {
                      return std::string(FieldText(r.ABREV)) + "|" + std::string(FieldText(r.NOMBRE)) + "|" +
                             std::to_string(r.POND);
                    }),
            (Rows{"EF|Educaci\xF3n F\xEDsica|1", "ING|Ingl\xE9s|4", "LEN|Lengua|1", "MAT|Matematicas|1"}));
  const auto entity = [](const EntityRecord& r, std::string_view second, std::string_view third) {
    return std::string(FieldText(r.ABREV)) + "|" + std::string(second) + "|" + std::string(third);
  };
  EXPECT_EQ(Records(m.Teachers, m.TeacherCount,
                    [&](const EntityRecord& r) {
                      return entity(r, FieldText(r.NOMBRE), std::to_string(r.MAXHDIA) + "-" + std::to_string(r.MINHDIA));
                    }),
            (Rows{"P1|Pilar|6-2", "P2|Pedro|5-2"}));
  EXPECT_EQ(Records(m.Groups, m.GroupCount, [&](const EntityRecord& r) { return entity(r, FieldText(r.NIVEL), FieldText(r.CURSO)); }),
            (Rows{"1A|ESO|1", "1B|ESO|1"}));
  EXPECT_EQ(Records(m.Rooms, m.RoomCount, [&](const EntityRecord& r) { return entity(r, FieldText(r.NOMBRE), ""); }),
            (Rows{"A1||", "LAB|Laboratorio|"}));
  EXPECT_EQ(Records(m.SubjectLines, m.SubjectLineCount,
                    [](const SubjectLineRecord& r) {
                      std::string row;
                      for (std::string_view field : {FieldText(r.ASIG), FieldText(r.GRUP), FieldText(r.PROF),
                                                     FieldText(r.AULA[0]), FieldText(r.NHORAS), FieldText(r.SESI)}) {
                        row += std::string(field) + "|";
                      }
                      return row + std::to_string(r.NALUM);
                    }),
            (Rows{"EF|1B|P1|LAB|2|11|0", "ING|1B|P2|LAB|2|11|25", "LEN|1A|P2|A1|3|111|0", "MAT|1A|P1|A1|4|1111|0"}));
  EXPECT_EQ(Records(m.TeacherSubjects, m.TeacherSubjectCount,
                    [](const TeacherSubjectRecord& r) {
                      return std::string(FieldText(r.ASIG)) + "|" + std::string(FieldText(r.NIVEL)) + "|" +
                             std::string(FieldText(r.CURSO)) + "|" + std::string(FieldText(r.PR[0])) + "|" +
                             std::to_string(r.NGR[0]);
                    }),
            (Rows{"MAT|ESO|1|P1|2"}));
  // Nothing was said but that the data set was made: no reorganisation of
  // a timetable that does not exist.
  EXPECT_EQ(ui_.Messages().size(), 1u) << ui_.Messages().back().text;
}

// The guide's step "Revise las conexiones." shows the connections as they
// stand: one typed into the lines of the step before is there, with both
// its lines, without a save.
TEST_F(TypedSchoolTest, TheGuidesConnectionsStepShowsTheConnectionTypedBefore) {
  NewSchoolThroughTheGuide();
  using B = DataNavigator::Button;
  const auto insert = [this](const char* navigator) {
    ClickButton(FindNamed<DataNavigator>(data_, navigator)->ButtonOf(B::Insert));
  };
  FocusGrid("DBGridNomAsg");
  Press("MAT{Tab}MAT{Tab}Matematicas{Down}{Home}LEN{Tab}LEN{Tab}Lengua{Down}");
  Next();
  insert("wwDBNavigator1");
  Press("{BackTab}P1");
  insert("wwDBNavigator1");
  Press("{BackTab}P2");
  Next();
  insert("wwDBNavigator2");
  Press("{BackTab}1A{Tab}{Tab}{Tab}ESO{Tab}1");
  insert("wwDBNavigator2");
  Press("{BackTab}1B{Tab}{Tab}{Tab}ESO{Tab}1");
  Next();
  insert("wwDBNavigator3");
  Press("{BackTab}A1");
  insert("wwDBNavigator3");
  Press("{BackTab}A2");
  Next();
  Next();
  ASSERT_EQ(FormAsistenteEntrarDatos->Step, 6);
  FocusGrid("DBGridAsig");
  Press("{Home}MAT{Tab}1A{Tab}P1{Tab}A1{Tab}{Tab}{Tab}{Tab}4{Tab}1111{Tab}{Tab}1{Tab}1111{Down}{Home}");
  Press("LEN{Tab}1B{Tab}P2{Tab}A2{Tab}{Tab}{Tab}{Tab}4{Tab}1111{Tab}{Tab}1{Tab}1111{Down}");

  Next();
  ASSERT_EQ(FormAsistenteEntrarDatos->Step, 7);
  EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabConex));
  EXPECT_EQ(FindNamed<QLabel>(data_, "DBTextConex")->text(), "001");
  DataGrid* lines = FindNamed<DataGrid>(data_, "DBGridConex");
  ASSERT_TRUE(lines->isVisible());
  ASSERT_EQ(lines->GridModel()->rowCount(), 2);
  std::vector<std::string> subjects;
  for (int r = 0; r < 2; ++r) subjects.push_back(lines->Table()->RowData(r).Text("ASIG"));
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"LEN", "MAT"}));
}

namespace {

// The part of `widget` its window shows: its rectangle cut by every widget
// around it.
QRect ShownPart(const QWidget* widget) {
  const QWidget* window = widget->window();
  QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* around = widget->parentWidget(); around && around != window; around = around->parentWidget()) {
    shown &= QRect(around->mapTo(window, QPoint(0, 0)), around->size());
  }
  return shown & window->rect();
}

}  // namespace

// A new user fills what the guide shows: at the screens of small laptops
// every field of each step is whole in the window, however narrow the data
// window's share of it ("Grupo" of the groups' step above all).
TEST_F(TypedSchoolTest, EveryFieldOfTheGuidesStepsIsInViewOnASmallScreen) {
  // The preference editor takes the main window's side panel, as it does in
  // the program: the data window has what is left.
  struct SidePanel {
    SidePanel() { SetPreferenceEditorFactory([](QWidget* owner) { return new RecordingPreferenceEditor(owner); }); }
    ~SidePanel() { SetPreferenceEditorFactory({}); }
  } sidePanel;
  // With the undetermined teacher its row "*" comes first, without
  // preferences: the teachers' page has the whole window.
  const struct {
    QSize screen;
    bool undeterminedTeacher;
  } cases[] = {{{1280, 800}, false}, {{1024, 768}, false}, {{1024, 768}, true}};
  for (const auto& [screen, undeterminedTeacher] : cases) {
    SCOPED_TRACE(testing::Message() << screen.width() << (undeterminedTeacher ? " with *" : ""));
    main_->resize(screen);
    NewSchoolThroughTheGuide(undeterminedTeacher);
    if (HasFatalFailure()) return;
    for (int step = 1; step <= 10; ++step) {
      ASSERT_EQ(FormAsistenteEntrarDatos->Step, step);
      QWidget* page = data_->Pages()->currentWidget();
      // The fields of the page and of the side panel beside it: edits,
      // lists and grids (a list's own edit goes with it).
      std::vector<QWidget*> fields;
      QList<QWidget*> shown = page->findChildren<QWidget*>();
      shown += main_->PanelInfo()->findChildren<QWidget*>();
      for (QWidget* field : shown) {
        const bool own = qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field->parentWidget());
        const bool isField = own || qobject_cast<QComboBox*>(field) || qobject_cast<QAbstractItemView*>(field);
        if (isField && field->isVisible() && field->isEnabled()) fields.push_back(field);
      }
      for (const QWidget* field : fields) {
        EXPECT_EQ(ShownPart(field).size(), field->size())
            << "step " << step << ": " << field->objectName().toStdString() << " is cut";
      }
      // The group's letter (GRUPO), which the checks ask for.
      if (step == 3) {
        EXPECT_TRUE(FindNamed<QLineEdit>(page, "wwDBEditGrupoGrup")->isVisible());
      }
      if (step < 10) Next();
    }
    ClickButton(FormAsistenteEntrarDatos->BCerrar());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

namespace {

// Where the cell being typed lies on the screen: the grid's current cell
// while the grid has the focus, else the field that has it (a cell's
// editor among them).
QRect TypedCell() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return {};
  if (auto* grid = qobject_cast<QAbstractItemView*>(focus)) {
    const QRect cell = grid->visualRect(grid->currentIndex());
    return QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  }
  return QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size());
}

}  // namespace

// A new user types a school through the guide, on a laptop's 1024x768 and
// on a 1920x1080 screen at 200 % (960x540 points): the guide's window
// never lies over the cell being typed. Docked in the window it covers
// nothing; dragged over the grid, the grid scrolls the cell clear of it,
// and where no scrolling can, the guide goes back to its place.
TEST_F(TypedSchoolTest, TheGuideNeverCoversTheCellBeingTyped) {
  using B = DataNavigator::Button;
  for (const QSize screen : {QSize(1024, 768), QSize(960, 540)}) {
    SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
    main_->resize(screen);
    NewSchoolThroughTheGuide();
    if (HasFatalFailure()) return;
    TFormAsistenteEntrarDatos* guide = FormAsistenteEntrarDatos;
    int typed = 0;
    // The keys, then the cell they leave the focus in, checked against the
    // guide once the events they caused are over.
    const auto type = [&](const std::string& keys) {
      Press(keys);
      QApplication::processEvents();
      ++typed;
      const QRect cell = TypedCell();
      const QRect covered(guide->mapToGlobal(QPoint(0, 0)), guide->size());
      ASSERT_FALSE(cell.isEmpty()) << keys;
      EXPECT_FALSE(cell.intersects(covered))
          << "key " << typed << " (" << keys << "): the cell at " << cell.x() << "," << cell.y() << " "
          << cell.width() << "x" << cell.height() << " lies under the guide at " << covered.x() << ","
          << covered.y() << " " << covered.width() << "x" << covered.height();
      const QWidget* grid = QApplication::focusWidget();
      while (grid && !qobject_cast<const QAbstractItemView*>(grid)) grid = grid->parentWidget();
      if (grid) {
        const auto* view = static_cast<const QAbstractItemView*>(grid)->viewport();
        EXPECT_TRUE(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).contains(cell.center()))
            << "key " << typed << " (" << keys << "): the cell is out of sight";
      }
    };
    const auto name = [](int n) { return std::string(n < 10 ? "A0" : "A") + std::to_string(n); };

    // Step 1: 32 subject names.
    FocusGrid("DBGridNomAsg");
    for (int n = 1; n <= 32; ++n) {
      for (const std::string& keys : {name(n) + "{Tab}", name(n) + "{Tab}", "Asignatura " + name(n) + "{Down}{Home}"}) {
        type(keys);
        if (HasFatalFailure()) return;
      }
    }
    Next();
    ClickButton(FindNamed<DataNavigator>(data_, "wwDBNavigator1")->ButtonOf(B::Insert));
    Press("{BackTab}P1");
    Next();
    ClickButton(FindNamed<DataNavigator>(data_, "wwDBNavigator2")->ButtonOf(B::Insert));
    Press("{BackTab}1A{Tab}{Tab}{Tab}ESO{Tab}1");
    Next();
    ClickButton(FindNamed<DataNavigator>(data_, "wwDBNavigator3")->ButtonOf(B::Insert));
    Press("{BackTab}A1");
    Next();
    Next();
    ASSERT_EQ(guide->Step, 6);

    // Step 6: 29 lines, through every cell up to "Conex".
    FocusGrid("DBGridAsig");
    Press("{Home}");
    for (int n = 1; n <= 29; ++n) {
      for (const std::string& field : {name(n), std::string("1A"), std::string("P1"), std::string("A1"), std::string(),
                                       std::string(), std::string(), std::string("2"), std::string("11"),
                                       std::string(), std::string()}) {
        type(field + "{Tab}");
        if (HasFatalFailure()) return;
      }
      type("{Down}{Home}");
      if (HasFatalFailure()) return;
    }

    // Dragged by its text over the middle of the lines, it floats there;
    // the lines walked from the first to the last scroll clear of it.
    DataGrid* lines = FindNamed<DataGrid>(data_, "DBGridAsig");
    type("{CtrlHome}{Home}");
    const QWidget* viewport = lines->viewport();
    const QPoint over = viewport->mapToGlobal(QPoint(viewport->width() / 8, viewport->height() / 2));
    const QPoint from(10, 10);
    QTest::mousePress(guide->LTexto(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(guide->LTexto(), Qt::LeftButton, {}, from + over - guide->mapToGlobal(QPoint(0, 0)));
    ASSERT_FALSE(guide->Docked());
    EXPECT_EQ(QApplication::focusWidget(), lines) << "the keys stay with the grid";
    // With every line in sight (the larger screen) nothing scrolls: the
    // guide goes back to its place as the cell comes under it.
    const bool scrolls = lines->verticalScrollBar()->maximum() > 0;
    int scrolledUnder = 0;
    for (int row = 1; row < 29 && !guide->Docked(); ++row) {
      const int before = lines->verticalScrollBar()->value();
      type("{Down}");
      if (!guide->Docked() && lines->verticalScrollBar()->value() != before) ++scrolledUnder;
    }
    if (scrolls) {
      EXPECT_GT(scrolledUnder, 0) << "the grid scrolled its cell clear of the floating guide";
    } else {
      EXPECT_TRUE(guide->Docked());
    }
    ClickButton(guide->BCerrar());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The guide dragged three times, keys typed between, on both screens: a
// drag of the floating guide leaves the keys with the cell being typed
// (none is lost, the guide is kept off the cell), and where it docks back
// (dropped over that cell) the grid, shorter by the guide, keeps the cell
// in sight.
TEST_F(TypedSchoolTest, TheDraggedGuideKeepsTheCellInSightAndEveryKey) {
  for (const QSize screen : {QSize(1024, 768), QSize(960, 540)}) {
    SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
    main_->resize(screen);
    NewSchoolThroughTheGuide();
    if (HasFatalFailure()) return;
    TFormAsistenteEntrarDatos* guide = FormAsistenteEntrarDatos;
    DataGrid* names = FindNamed<DataGrid>(data_, "DBGridNomAsg");
    const auto type = [&](const std::string& keys) {
      Press(keys);
      QApplication::processEvents();
      const QRect cell = TypedCell();
      ASSERT_FALSE(cell.isEmpty()) << keys;
      EXPECT_FALSE(cell.intersects(QRect(guide->mapToGlobal(QPoint(0, 0)), guide->size())))
          << keys << ": the cell lies under the guide";
      const QWidget* view = names->viewport();
      EXPECT_TRUE(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).contains(cell.center()))
          << keys << ": the cell at " << cell.y() << " is out of sight";
    };
    // Dropped with its top left corner at `at` (screen points); the keys
    // are then back with the field that had them, in the main window.
    const auto drag = [&](QPoint at) {
      QWidget* const typing = QApplication::focusWidget();
      // Pressed, a window of its own that takes keys is made the active
      // one: the window manager's rule. (This platform makes every window
      // it shows the active one.)
      if (!guide->Docked() && !guide->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        guide->activateWindow();
        QApplication::processEvents();
      }
      const QPoint from(10, 10);
      QTest::mousePress(guide->LTexto(), Qt::LeftButton, {}, from);
      QTest::mouseRelease(guide->LTexto(), Qt::LeftButton, {}, from + at - guide->mapToGlobal(QPoint(0, 0)));
      QApplication::processEvents();
      EXPECT_TRUE(QTest::qWaitFor([&] {
        return QApplication::focusWidget() == typing && QGuiApplication::focusWindow() == main_->windowHandle();
      }, 2000)) << "the keys are not back with the field typed";
    };

    FocusGrid("DBGridNomAsg");
    for (int n = 1; n <= 32; ++n) {
      const std::string abbrev = (n < 10 ? "A0" : "A") + std::to_string(n);
      type(abbrev + "{Tab}" + abbrev + "{Tab}Asignatura " + abbrev + (n < 32 ? "{Down}{Home}" : ""));
      if (HasFatalFailure()) return;
    }
    // Over the top of the grid, clear of the cell: it floats there, and the
    // grid grows by its place.
    const auto top = [&] { return names->viewport()->mapToGlobal(QPoint(0, 0)); };
    drag(top());
    ASSERT_FALSE(guide->Docked());
    type(" X");
    if (HasFatalFailure()) return;
    // Dragged again, over the end of the name being typed on the last row:
    // no scrolling clears it, and it docks back.
    const QRect cell = TypedCell();
    drag(QPoint(cell.right() - guide->width() / 2, cell.top() - 4));
    EXPECT_TRUE(guide->Docked());
    type("R");
    if (HasFatalFailure()) return;
    drag(top());
    ASSERT_FALSE(guide->Docked());
    type("S");
    if (HasFatalFailure()) return;
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell's editor keeps the keys";
    EXPECT_EQ(editor->text().toStdString(), "Asignatura A32 XRS");
    ClickButton(guide->BCerrar());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

namespace {

// A real school with four rooms, the first named by two lines (as the first
// room of one, the fourth of the other), a teachers'-subject row and a
// tutor: every page of the data window has rows to type into.
void WithRoomsAndTeacherSubjects(TimetableModel& m) {
  m.Parameters.UseAlternativeRooms = 1;
  m.Parameters.UseUndeterminedTeacher = 1;
  const char* const rooms[] = {"A1", "A2", "A3", "A4"};
  for (int r = 0; r < 4; ++r) {
    EntityRecord& room = m.Rooms[static_cast<std::size_t>(r)];
    room.ID = r;
    room.N = 10 * (r + 1);
    SetField(room.ABREV, rooms[r]);
    SetField(room.NOMBRE, std::string("Aula ") + rooms[r]);
    room.MAXALUM = 30;
  }
  m.RoomCount = 4;
  SetField(m.SubjectLines[0].AULA[0], "A1");
  for (int k = 0; k < 4; ++k) SetField(m.SubjectLines[1].AULA[k], rooms[(k + 1) % 4]);
  TeacherSubjectRecord& row = m.TeacherSubjects[0];
  row.ID = 0;
  SetField(row.ASIG, FieldText(m.SubjectNames[0].ABREV));
  row.SubjectNameIndex = 0;
  SetField(row.NIVEL, FieldText(m.Groups[0].NIVEL));
  SetField(row.CURSO, FieldText(m.Groups[0].CURSO));
  SetField(row.PR[0], FieldText(m.Teachers[0].ABREV));
  std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
  row.TeacherIndexes[0] = 0;
  row.NGR[0] = 1;
  m.TeacherSubjectCount = 1;
  SetField(m.Groups[0].TUTOR, FieldText(m.Teachers[0].ABREV));
}

struct Place {
  const char* what;
  DataPage page;
  const char* control;  // a grid, or an edit of a panel
  const char* navigator = nullptr;
};
// Every page of the data window that rows are typed into.
constexpr Place kPlaces[] = {
    {"names", DataPage::TabNomAsg, "DBGridNomAsg"},
    {"teachers' panel", DataPage::TabProfes, "wwDBEditNomProf", "wwDBNavigator1"},
    {"teachers' lines", DataPage::TabProfes, "DBGridAsigProf"},
    {"groups' panel", DataPage::TabGrupos, "wwDBEditDescripGrup"},
    {"rooms' panel", DataPage::TabAulas, "wwDBEditNomAula", "wwDBNavigator3"},
    {"lines", DataPage::TabAsig, "DBGridAsig"},
    {"teachers' subjects", DataPage::TabAsigProf, "DBGridAsigDeProf"},
    {"connections' lines", DataPage::TabConex, "DBGridConex"},
};

class RealSchoolTypingTest : public TypedSchoolTest {
 protected:
  void Open() {
    OpenSchool("primaria.DAT", WithRoomsAndTeacherSubjects);
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  }

  // The page shown by a click on its tab, past the "*" row of its panel
  // when it has one, and the focus in `control`.
  void Arrange(DataPage page, const char* control, const char* navigator = nullptr) {
    ClickTab(page);
    if (navigator) {
      auto* buttons = FindNamed<DataNavigator>(data_, navigator);
      ClickButton(buttons->ButtonOf(DataNavigator::Button::First));
      ClickButton(buttons->ButtonOf(DataNavigator::Button::Next));
    }
    QWidget* target = FindNamed<QWidget>(data_, control);
    ASSERT_NE(target, nullptr);
    target->setFocus();
    QApplication::processEvents();
  }

};

}  // namespace

TEST_F(RealSchoolTypingTest, ACancelOnEveryPageLeavesTheModelAsItWas) {
  Open();
  const std::string second(FieldText(Model().SubjectNames[1].ABREV));
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    Arrange(place.page, place.control, place.navigator);
    const std::string before = EncodeDataSet(Model());
    // Typed, Tab to the next cell or edit (the row is being edited), then
    // Escape. On the names, the first abbreviation becomes the second's.
    auto* grid = qobject_cast<DataGrid*>(QApplication::focusWidget());
    dbase::Table* table = grid ? grid->Table() : FindNamed<DataEdit>(data_, place.control)->Link().Table();
    Press(grid ? "{Home}" + second + "{Tab}" : "Otro{Tab}");
    ASSERT_EQ(table->State(), dbase::TableState::Edit);
    Press("{Esc}");
    EXPECT_EQ(table->State(), dbase::TableState::Browse);
    EXPECT_TRUE(EncodeDataSet(Model()) == before);
    // A cell's editor left with Escape, then the row.
    if (grid) Press("{Home}X9{Esc}{Esc}");
    EXPECT_TRUE(EncodeDataSet(Model()) == before);
  }
  // The tables hold what the model holds: committed whole, nothing moves.
  const std::string before = EncodeDataSet(Model());
  main_->MarcoDatos()->GuardarTodo();
  EXPECT_TRUE(EncodeDataSet(Model()) == before);
}

TEST_F(RealSchoolTypingTest, ASaveMidEditWritesWhatEachPageShows) {
  Open();
  struct Case {
    Place place;
    const char* field;  // of a grid: the cell typed into
    const char* typed;
    std::function<std::string(const TimetableModel&, int id)> stored;
  };
  const auto text = [](auto member) {
    return [member](const TimetableModel& m, int id) -> std::string { return std::string(FieldText(member(m, id))); };
  };
  const Case cases[] = {
      {kPlaces[0], "NOMBRE", "Visto", text([](const TimetableModel& m, int id) -> const auto& { return m.SubjectNames[id].NOMBRE; })},
      {kPlaces[1], nullptr, "Visto", text([](const TimetableModel& m, int id) -> const auto& { return m.Teachers[id].NOMBRE; })},
      {kPlaces[2], "NALUM", "77", [](const TimetableModel& m, int id) { return std::to_string(m.SubjectLines[id].NALUM); }},
      {kPlaces[3], nullptr, "Visto", text([](const TimetableModel& m, int id) -> const auto& { return m.Groups[id].DESCRIP; })},
      {kPlaces[4], nullptr, "Visto", text([](const TimetableModel& m, int id) -> const auto& { return m.Rooms[id].NOMBRE; })},
      {kPlaces[5], "SESI", "21", text([](const TimetableModel& m, int id) -> const auto& { return m.SubjectLines[id].SESI; })},
      {kPlaces[6], "NIVEL", "Visto", text([](const TimetableModel& m, int id) -> const auto& { return m.TeacherSubjects[id].NIVEL; })},
      {kPlaces[7], "NALUM", "88", [](const TimetableModel& m, int id) { return std::to_string(m.SubjectLines[id].NALUM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place.what);
    Arrange(c.place.page, c.place.control, c.place.navigator);
    auto* grid = qobject_cast<DataGrid*>(QApplication::focusWidget());
    if (grid) {
      ASSERT_TRUE(grid->SetCurrentField(c.field));
    } else {
      static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    }
    const dbase::Table* table = grid ? grid->Table() : FindNamed<DataEdit>(data_, c.place.control)->Link().Table();
    const int id = static_cast<int>(table->GetInteger("ID"));
    // Typed, and left where it is: a cell's editor, or the panel's edit.
    Press(c.typed);
    main_->Command("MSalvarDatos")->trigger();
    if (grid) {
      // The editor's text written, the editor is gone: the cell is drawn
      // as every stored value is, and typing goes on in the grid.
      const QModelIndex cell = grid->currentIndex();
      EXPECT_EQ(grid->indexWidget(cell), nullptr);
      EXPECT_EQ(QApplication::focusWidget(), grid);
      EXPECT_EQ(grid->GridModel()->Text(cell.row(), cell.column()).toStdString(), c.typed);
    }
    ASSERT_EQ(ReadDataSetFile(path_), 1);
    EXPECT_EQ(c.stored(Model(), id), c.typed);
  }
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

TEST_F(RealSchoolTypingTest, APageChangeWithLineErrorsAndTheSolutionPanelIsOneStep) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) { SetField(m.SubjectLines[2].PROF, "NOSUCH"); });
  main_->OpenSolutionWorkspace();
  main_->SetSolutionPanelHeight(300);
  main_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  ASSERT_NE(main_->MarcoDatos()->ComprobarDatos(), 0);
  dbase::Table& errors = DataMod->TablaErrores;
  for (const DataPage page : {DataPage::TabAulas, DataPage::TabProfes, DataPage::TabNomAsg, DataPage::TabGrupos}) {
    SCOPED_TRACE(DataPageName(page));
    // The user is in a grid of the page left, as when typing.
    FocusGrid(data_->Page() == DataPage::TabNomAsg ? "DBGridNomAsg" : "DBGridAsigProf");
    ClickTab(page);
    // One page, under its own tab.
    int shown = 0;
    for (int i = 0; i < DataPageCount; ++i) shown += data_->TabOf(static_cast<DataPage>(i))->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(page));
    EXPECT_EQ(data_->Page(), page);
    // Each section of the error list once.
    std::map<std::string, int> sections;
    for (int r = 0; r < errors.RowCount(); ++r) {
      if (errors.RowData(r).Integer("LINEA") < 0) ++sections[errors.RowData(r).Text("TEXTO")];
    }
    for (const auto& [title, count] : sections) EXPECT_EQ(count, 1) << title;
  }
}

TEST_F(RealSchoolTypingTest, AfterARefusedGenerationTheNumbersStayUniqueAndTheMendedLineGeneratesAtOnce) {
  OpenSchool("small-school.DAT");
  main_->OpenSolutionWorkspace();
  main_->SetSolutionPanelHeight(300);
  main_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  TimetableModel& m = Model();
  const std::string subject(FieldText(m.SubjectNames[0].ABREV));
  const std::string group(FieldText(m.Groups[0].ABREV));
  const std::string teacher(FieldText(m.Teachers[0].ABREV));
  dbase::Table& lines = DataMod->TablaAsig;

  // A new line without hours or sessions, typed on the lines' page.
  Arrange(DataPage::TabAsig, "DBGridAsig");
  Press("{CtrlEnd}{Down}{Home}" + subject + "{Tab}" + group + "{Tab}" + teacher + "{Up}");
  const int made = m.SubjectLineCount - 1;
  ASSERT_EQ(FieldText(m.SubjectLines[static_cast<std::size_t>(made)].ASIG), subject);

  // Generating is refused for the data's errors; the command stays as it
  // was (a run started again checks again).
  ui_.Clear();
  QAction* generate = main_->Command("MPonerTodas");
  main_->UpdateActions();
  ASSERT_TRUE(generate->isEnabled());
  generate->trigger();
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_NE(DataErrorFlag, 0);
  main_->UpdateActions();
  EXPECT_TRUE(generate->isEnabled());
  EXPECT_TRUE(LineNumbersUnique());
  ASSERT_GT(DataMod->TablaErrores.RowCount(), 0);

  // The line mended, then a click into the timetable below: the check
  // passes, the list names no line and generating is offered again.
  ASSERT_EQ(data_->Page(), DataPage::TabAsig);
  auto* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  for (int r = 0; r < lines.RowCount(); ++r) {
    if (lines.RowData(r).Integer("ID") == made) {
      ASSERT_TRUE(lines.GoToRow(r));
    }
  }
  grid->setFocus();
  ASSERT_TRUE(grid->SetCurrentField("NHORAS"));
  Press("2{Tab}");
  // The error list took the timetable's room: "Ver Datos y Solución" gives
  // it back.
  main_->Command("SBLayout1")->trigger();
  auto* solution = dynamic_cast<TMarcoSoluc*>(main_->ListaMarcoSoluc(0));
  ASSERT_NE(solution, nullptr);
  QTest::mouseClick(solution->CurrentGrid()->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
  QApplication::processEvents();
  EXPECT_EQ(DataErrorFlag, 0);
  const dbase::Table& errors = DataMod->TablaErrores;
  for (int r = 0; r < errors.RowCount(); ++r) EXPECT_LT(errors.RowData(r).Integer("LINEA"), 0) << errors.RowData(r).Text("TEXTO");
  main_->UpdateActions();
  EXPECT_TRUE(generate->isEnabled());
  EXPECT_TRUE(LineNumbersUnique());

  // Saved and read back: the mended line as typed.
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(made)];
  EXPECT_EQ(std::string(FieldText(line.ASIG)) + "|" + std::string(FieldText(line.GRUP)) + "|" +
                std::string(FieldText(line.PROF)) + "|" + std::string(FieldText(line.NHORAS)) + "|" +
                std::string(FieldText(line.SESI)),
            subject + "|" + group + "|" + teacher + "|2|11");
}

TEST_F(RealSchoolTypingTest, ANumberOutsideItsFieldIsRefusedAndNothingIsStored) {
  Open();
  Arrange(DataPage::TabNomAsg, "DBGridNomAsg");
  const std::string before = EncodeDataSet(Model());
  // A weight past the byte that holds it: refused, saying what it may be.
  auto* names = FindNamed<DataGrid>(data_, "DBGridNomAsg");
  ASSERT_TRUE(names->SetCurrentField("POND"));
  Press("257{Tab}");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("entre 1 y 5"), std::string::npos) << ui_.Messages()[0].text;
  Press("{Esc}");
  main_->Command("MSalvarDatos")->trigger();
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(path_, written));
  EXPECT_TRUE(written == before);

  // The same on a panel: a negative least of hours a day.
  Arrange(DataPage::TabProfes, "wwDBEditMinHProf", "wwDBNavigator1");
  const int teacher = static_cast<int>(DataMod->TablaProf.GetInteger("ID"));
  const int32_t least = Model().Teachers[static_cast<std::size_t>(teacher)].MINHDIA;
  static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
  Press("-3{Tab}");
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_NE(ui_.Messages()[1].text.find("entre 0 y 20"), std::string::npos) << ui_.Messages()[1].text;
  main_->Command("MSalvarDatos")->trigger();
  EXPECT_EQ(Model().Teachers[static_cast<std::size_t>(teacher)].MINHDIA, least);
  EXPECT_EQ(DataMod->TablaProf.GetInteger("MINHDIA"), least);
}

TEST_F(RealSchoolTypingTest, ARenameReachesEveryFieldThatNamesTheRecord) {
  Open();
  TimetableModel& m = Model();
  struct Case {
    DataPage page;
    const char* navigator;
    const char* edit;
    const char* renamed;
    std::function<std::vector<std::string>()> naming;
  };
  const Case cases[] = {
      // The room is the first of one line and the fourth of another.
      {DataPage::TabAulas, "wwDBNavigator3", "wwDBEditAbrevAula", "B1",
       [&] {
         return std::vector<std::string>{std::string(FieldText(m.SubjectLines[0].AULA[0])),
                                         std::string(FieldText(m.SubjectLines[1].AULA[3]))};
       }},
      // The teacher of lines, of a teachers'-subject row, and a tutor.
      {DataPage::TabProfes, "wwDBNavigator1", "wwDBEditAbrevProf", "NUEVO",
       [&] {
         std::vector<std::string> names = {std::string(FieldText(m.TeacherSubjects[0].PR[0])),
                                           std::string(FieldText(m.Groups[0].TUTOR))};
         for (int i = 0; i < m.SubjectLineCount; ++i) {
           if (m.SubjectLines[i].TeacherIndex == 0) names.emplace_back(FieldText(m.SubjectLines[i].PROF));
         }
         return names;
       }},
  };
  ASSERT_EQ(FieldText(m.Rooms[0].ABREV), "A1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renamed);
    // The first record, past the "*" row.
    Arrange(c.page, c.edit, c.navigator);
    ASSERT_EQ(EntityTableOf(*DataMod, c.page == DataPage::TabAulas ? EntityTable::Rooms : EntityTable::Teachers)
                  .GetInteger("ID"),
              0);
    static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    Press(c.renamed);
    ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Next));
    for (const std::string& name : c.naming()) EXPECT_EQ(name, c.renamed);
    EXPECT_GE(c.naming().size(), 2u);
  }
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

TEST_F(RealSchoolTypingTest, TheCommentRefusesACharacterItCannotStoreAsItIsTyped) {
  Open();
  ClickTab(DataPage::TabComent);
  QPlainTextEdit* memo = data_->MemoComent();
  memo->setFocus();
  memo->selectAll();
  Press("ab\xCE\xA9" "cd");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("U+03A9"), std::string::npos);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcd"));
  EXPECT_EQ(std::string(Model().DataComment.data()), "abcd");
}

TEST_F(RealSchoolTypingTest, EveryWriterOfTheDataSetTakesTheRowBeingTyped) {
  Open();
  const struct {
    const char* what;
    std::function<std::string()> write;  // the file written
  } writers[] = {
      {"saved state",
       [this] {
         main_->Command("MSalvarestadoactual")->trigger();
         return SavedStatePath(path_, 1);
       }},
      {"automatic copy",
       [this] {
         AutosaveClock& clock = *main_->Autosave();
         clock.Elapse(static_cast<std::int64_t>(Settings().AutosaveMinutes) * 60 + 1);
         EXPECT_EQ(clock.Tick(false), AutosaveClock::TickResult::Copied);
         return AutomaticCopyPath();
       }},
      {"exit, saving",
       [this] {
         ui_.QueueAnswer(platform::MessageAnswer::Yes);
         main_->close();
         return path_;
       }},
  };
  int row = 0;
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.what);
    Arrange(DataPage::TabNomAsg, "DBGridNomAsg");
    Press("{CtrlHome}");
    for (int down = 0; down < row; ++down) Press("{Down}");
    ++row;
    auto* grid = FindNamed<DataGrid>(data_, "DBGridNomAsg");
    ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
    const int id = static_cast<int>(DataMod->TablaNomAsg.GetInteger("ID"));
    Press(writer.what);
    const std::string file = writer.write();
    ASSERT_EQ(ReadDataSetFile(file), 1);
    EXPECT_EQ(FieldText(Model().SubjectNames[static_cast<std::size_t>(id)].NOMBRE), writer.what);
  }
}

namespace {

// Every subject line's names, by its record: what a rename must leave
// where it was.
std::vector<std::string> LineNames(const TimetableModel& m) {
  std::vector<std::string> lines;
  for (int i = 0; i < m.SubjectLineCount; ++i) {
    const SubjectLineRecord& r = m.SubjectLines[static_cast<std::size_t>(i)];
    if (r.ID == NoEntry) continue;
    std::string row = std::to_string(r.ID);
    for (std::string_view field : {FieldText(r.ASIG), FieldText(r.ACTIV), FieldText(r.GRUP), FieldText(r.PROF)}) {
      row += "|" + std::string(field);
    }
    for (const auto& room : r.AULA) row += "|" + std::string(FieldText(room));
    lines.push_back(row);
  }
  return lines;
}

// The table a case edits: its edit's (one with a navigator), else its
// grid's.
dbase::Table& EditedTable(const QWidget* data, const char* control, const char* navigator) {
  return navigator ? *FindNamed<DataEdit>(data, control)->Link().Table()
                   : *FindNamed<DataGrid>(data, control)->Table();
}

}  // namespace

// A teacher, group, room or subject name given the abbreviation another
// record holds: refused, naming that record, the row keeping its own; no
// line moves. A rename to a free abbreviation and back gives every line
// back to the record that had it. Saved and read back.
TEST_F(RealSchoolTypingTest, ARenameOntoAnotherRecordsAbbreviationIsRefusedAndNoLineMoves) {
  Open();
  TimetableModel& m = Model();
  const std::vector<std::string> before = LineNames(m);
  struct Case {
    const char* what;
    DataPage page;
    const char* control;    // the abbreviation's edit, or the names' grid
    const char* navigator;  // nullptr: the grid, rows moved by keys
    const char* word;       // how the message names the other record
  };
  const Case cases[] = {
      {"teacher", DataPage::TabProfes, "wwDBEditAbrevProf", "wwDBNavigator1", "del profesor"},
      {"group", DataPage::TabGrupos, "wwDBEditAbrevGrup", "wwDBNavigator2", "del grupo"},
      {"room", DataPage::TabAulas, "wwDBEditAbrevAula", "wwDBNavigator3", "del aula"},
      {"subject name", DataPage::TabNomAsg, "DBGridNomAsg", nullptr, "de la asignatura"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.page, c.control, c.navigator);
    dbase::Table& table = EditedTable(data_, c.control, c.navigator);
    const std::string own = table.GetText("ABREV");
    // Another record's abbreviation: the next row's.
    ASSERT_TRUE(table.GoToRow(table.Row() + 1));
    const std::string other = table.GetText("ABREV");
    ASSERT_TRUE(table.GoToRow(table.Row() - 1));
    ASSERT_NE(own, other);
    // Typed over the abbreviation, then on to the next row.
    // Typed as the user types it (the tables hold Windows-1252).
    const auto type = [&](const std::string& stored) {
      const std::string abbrev = platform::ToQString(stored).toStdString();
      if (c.navigator) {
        FindNamed<QWidget>(data_, c.control)->setFocus();
        static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
        Press(abbrev);
        ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Next));
        ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Prior));
      } else {
        FocusGrid(c.control);
        ASSERT_TRUE(FindNamed<DataGrid>(data_, c.control)->SetCurrentField("ABREV"));
        Press(abbrev + "{Down}{Up}");
      }
    };
    ui_.Clear();
    type(other);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    const std::string& said = ui_.Messages()[0].text;
    EXPECT_NE(said.find("\"" + other + "\" ya es la " + c.word), std::string::npos) << said;
    EXPECT_NE(said.find("no se cambia"), std::string::npos) << said;
    EXPECT_EQ(table.GetText("ABREV"), own);
    EXPECT_EQ(LineNames(m), before);
    // A free abbreviation, and the old one typed back.
    type("ZZ9");
    EXPECT_EQ(table.GetText("ABREV"), "ZZ9");
    type(own);
    EXPECT_EQ(table.GetText("ABREV"), own);
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(LineNames(m), before);
  }
  main_->Command("MSalvarDatos")->trigger();
  StagedDataSet saved;
  ASSERT_EQ(ReadDataSetFile(path_, saved), 1);
  EXPECT_EQ(LineNames(saved.Model), before);
}

namespace {

// Every subject line's owners as the file keeps them: the names and the
// indices they resolve to.
std::vector<std::string> LineOwners(const TimetableModel& m) {
  std::vector<std::string> lines = LineNames(m);
  std::size_t at = 0;
  for (int i = 0; i < m.SubjectLineCount; ++i) {
    const SubjectLineRecord& r = m.SubjectLines[static_cast<std::size_t>(i)];
    if (r.ID == NoEntry) continue;
    for (const int32_t index : {r.SubjectNameIndex, r.GroupIndex, r.TeacherIndex, r.RoomIndex}) {
      lines[at] += "|" + std::to_string(index);
    }
    ++at;
  }
  return lines;
}

}  // namespace

// A teacher, group, room or subject name whose abbreviation is emptied (by
// Backspace, or by pasting blanks over it) and left, its name changed in
// the same edit: the abbreviation is refused and comes back, the name is
// kept, and every line keeps its owner (names and indices) through a save
// and a read-back. The abbreviation typed back changes nothing either.
TEST_F(RealSchoolTypingTest, AnEmptiedAbbreviationIsRefusedAndEveryLineKeepsItsOwner) {
  Open();
  TimetableModel& m = Model();
  main_->Command("MSalvarDatos")->trigger();
  const std::vector<std::string> before = LineOwners(m);
  struct Case {
    const char* what;
    DataPage page;
    const char* control;    // the abbreviation's edit, or the names' grid
    const char* name;       // the name's edit; nullptr: the grid's next column
    const char* navigator;  // nullptr: the grid, rows moved by keys
    bool paste;             // emptied by pasting blanks over it, else by Backspace
  };
  const Case cases[] = {
      {"teacher", DataPage::TabProfes, "wwDBEditAbrevProf", "wwDBEditNomProf", "wwDBNavigator1", false},
      {"group", DataPage::TabGrupos, "wwDBEditAbrevGrup", "wwDBEditDescripGrup", "wwDBNavigator2", true},
      {"room", DataPage::TabAulas, "wwDBEditAbrevAula", "wwDBEditNomAula", "wwDBNavigator3", false},
      {"subject name", DataPage::TabNomAsg, "DBGridNomAsg", nullptr, nullptr, true},
  };
  const auto empty = [](const Case& c) {
    static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    if (c.paste) {
      QApplication::clipboard()->setText(QStringLiteral("   "));
      PressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
      PressKey(Qt::Key_Backspace);
    }
    EXPECT_TRUE(static_cast<QLineEdit*>(QApplication::focusWidget())->text().trimmed().isEmpty());
  };
  std::vector<std::pair<int, std::string>> renamed;  // ID, name, for the read-back
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.page, c.control, c.navigator);
    dbase::Table& table = EditedTable(data_, c.control, c.navigator);
    const std::string own = table.GetText("ABREV");
    ASSERT_FALSE(own.empty());
    const auto leaveAndComeBack = [&] {
      if (c.navigator) {
        ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Next));
        ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Prior));
      } else {
        Press("{Down}{Up}");
      }
    };
    ui_.Clear();
    if (c.navigator) {
      empty(c);
      FindNamed<QWidget>(data_, c.name)->setFocus();
      static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    } else {
      auto* grid = FindNamed<DataGrid>(data_, c.control);
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      PressKey(Qt::Key_F2);
      empty(c);
      ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
      PressKey(Qt::Key_F2);
      static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    }
    const std::string name = std::string("Nuevo ") + c.what;
    Press(name);
    leaveAndComeBack();
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find("no puede quedar vac"), std::string::npos) << ui_.Messages()[0].text;
    EXPECT_EQ(table.GetText("ABREV"), own);
    EXPECT_EQ(table.GetText(c.navigator && c.page == DataPage::TabGrupos ? "DESCRIP" : "NOMBRE"), name);
    renamed.emplace_back(static_cast<int>(table.GetInteger("ID")), name);
    EXPECT_EQ(LineOwners(m), before);
    // The old abbreviation typed back over itself (as the user types it,
    // the tables hold Windows-1252): nothing to refuse.
    const std::string typed = platform::ToQString(own).toStdString();
    if (c.navigator) {
      FindNamed<QWidget>(data_, c.control)->setFocus();
      static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    } else {
      ASSERT_TRUE(FindNamed<DataGrid>(data_, c.control)->SetCurrentField("ABREV"));
    }
    Press(typed);
    leaveAndComeBack();
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(table.GetText("ABREV"), own);
  }
  main_->Command("MSalvarDatos")->trigger();
  StagedDataSet saved;
  ASSERT_EQ(ReadDataSetFile(path_, saved), 1);
  EXPECT_EQ(LineOwners(saved.Model), before);
  EXPECT_EQ(FieldText(saved.Model.Teachers[static_cast<std::size_t>(renamed[0].first)].NOMBRE), renamed[0].second);
  EXPECT_EQ(FieldText(saved.Model.SubjectNames[static_cast<std::size_t>(renamed[3].first)].NOMBRE), renamed[3].second);
}

// Text pasted with nothing that shows (a tab copied from "Coment.", a line
// break, non-breaking spaces) over an abbreviation is refused as an empty
// one; rows of a sheet pasted into a name are refused whole, and the name
// stays. Saved and read back: no control character in any record, every
// line with its owners.
TEST_F(RealSchoolTypingTest, PastedControlCharactersNeverReachAnAbbreviationOrAName) {
  Open();
  TimetableModel& m = Model();
  main_->Command("MSalvarDatos")->trigger();
  const std::vector<std::string> before = LineOwners(m);
  const QString nameRows = QString::fromUtf8("Ana\tL\u00f3pez\nSegunda\tfila\n");
  struct Case {
    const char* what;
    DataPage page;
    const char* control;    // the abbreviation's edit, or the names' grid
    const char* name;       // the name's edit; nullptr: the grid's next column
    const char* navigator;  // nullptr: the grid, rows moved by keys
    QString abbrev;         // pasted over the abbreviation
  };
  const Case cases[] = {
      // A tab, as copied from a memo.
      {"teacher", DataPage::TabProfes, "wwDBEditAbrevProf", "wwDBEditNomProf", "wwDBNavigator1", QStringLiteral("\t")},
      {"group", DataPage::TabGrupos, "wwDBEditAbrevGrup", "wwDBEditDescripGrup", "wwDBNavigator2",
       QString::fromUtf8("\u00a0\u00a0")},
      {"room", DataPage::TabAulas, "wwDBEditAbrevAula", "wwDBEditNomAula", "wwDBNavigator3", QStringLiteral("\r\n")},
      {"subject name", DataPage::TabNomAsg, "DBGridNomAsg", nullptr, nullptr, QStringLiteral("\t\n\t")},
  };
  const auto paste = [](const QString& text) {
    QApplication::clipboard()->setText(text);
    static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    PressKey(Qt::Key_V, Qt::ControlModifier);
  };
  std::vector<std::pair<int, std::string>> named;  // ID, the name's field
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(c.page, c.control, c.navigator);
    dbase::Table& table = EditedTable(data_, c.control, c.navigator);
    const std::string own = table.GetText("ABREV");
    const char* nameField = c.page == DataPage::TabGrupos ? "DESCRIP" : "NOMBRE";
    const std::string nameBefore = table.GetText(nameField);
    ui_.Clear();
    auto* grid = c.navigator ? nullptr : FindNamed<DataGrid>(data_, c.control);
    if (grid) {
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      PressKey(Qt::Key_F2);
    }
    paste(c.abbrev);
    if (grid) {
      ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
      PressKey(Qt::Key_F2);
    } else {
      FindNamed<QWidget>(data_, c.name)->setFocus();
    }
    paste(nameRows);
    if (grid) {
      Press("{Down}{Up}");
    } else {
      auto* edit = FindNamed<QLineEdit>(data_, c.name);
      ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Next));
      ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Prior));
      EXPECT_EQ(edit->text().toStdString(), platform::ToQString(table.GetText(nameField)).toStdString())
          << "the field shows what was kept";
    }
    ASSERT_EQ(ui_.Messages().size(), 2u);
    const auto said = [&](const char* part) {
      return std::any_of(ui_.Messages().begin(), ui_.Messages().end(),
                         [&](const auto& message) { return message.text.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(said("no puede quedar vac"));
    EXPECT_TRUE(said("no admite el texto"));
    EXPECT_EQ(table.GetText("ABREV"), own);
    const std::string kept = table.GetText(nameField);
    EXPECT_EQ(kept, nameBefore);
    named.emplace_back(static_cast<int>(table.GetInteger("ID")), kept);
    EXPECT_EQ(LineOwners(m), before);
  }
  main_->Command("MSalvarDatos")->trigger();
  StagedDataSet saved;
  ASSERT_EQ(ReadDataSetFile(path_, saved), 1);
  EXPECT_EQ(LineOwners(saved.Model), before);
  const auto clean = [](std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
  };
  for (const EntityTable kind : {EntityTable::Teachers, EntityTable::Groups, EntityTable::Rooms}) {
    for (const EntityRecord& r : saved.Model.Table(kind)) {
      if (r.ID == NoEntry) continue;
      EXPECT_TRUE(clean(FieldText(r.ABREV)) && clean(FieldText(r.NOMBRE)) && clean(FieldText(r.DESCRIP)))
          << FieldText(r.ABREV);
      EXPECT_FALSE(dataentry::ShowsNothing(FieldText(r.ABREV))) << r.ID;
    }
  }
  EXPECT_EQ(FieldText(saved.Model.Teachers[static_cast<std::size_t>(named[0].first)].NOMBRE), named[0].second);
  EXPECT_EQ(FieldText(saved.Model.SubjectNames[static_cast<std::size_t>(named[3].first)].NOMBRE), named[3].second);
}

// A key typed into a field edits the field's text as a text field edits it
// (the same key given to a plain line edit holding the same text) and runs
// no record command: the text-editing keys and the key of every command of
// the edit menu that changes records, in a panel's edit, in a grid's cell
// editor (with another line selected), in a line grid's cell editor, in the
// cross table's "Nº Horas" and in the tool bar's size box with a teacher's
// line current. Every record and placed session stays as it was, and
// Escape puts the field's text back. Ctrl+U opens "Buscar" from each field
// and from the page's own lines grid, on the column the focus is on.
TEST_F(RealSchoolTypingTest, AKeyTypedIntoAFieldEditsItsTextAndRunsNoRecordCommand) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    WithRoomsAndTeacherSubjects(m);
    m.Parameters.UseTeacherGroupRoomView = 1;  // the cross table's page
  });
  main_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  struct Field {
    const char* what;
    DataPage page;
    const char* control;            // the field, or the grid whose cell editor F2 opens
    const char* navigator = nullptr;
    const char* cell = nullptr;     // of a grid: the column edited
    bool selectNext = false;        // the line below the current one selected
    bool sizeBox = false;           // then the focus in the tool bar's size box
  };
  const Field fields[] = {
      {"teacher's name", DataPage::TabProfes, "wwDBEditNomProf", "wwDBNavigator1"},
      {"room's abbreviation", DataPage::TabAulas, "wwDBEditAbrevAula", "wwDBNavigator3"},
      {"subject name's cell", DataPage::TabNomAsg, "DBGridNomAsg", nullptr, "NOMBRE"},
      {"line's sessions, the next line selected", DataPage::TabAsig, "DBGridAsig", nullptr, "SESI", true},
      {"teacher's line's sessions", DataPage::TabProfes, "DBGridAsigProf", nullptr, "SESI"},
      {"cross table's hours", DataPage::TabPGA, "EdNHoras"},
      {"tool bar's size", DataPage::TabProfes, "DBGridAsigProf", nullptr, nullptr, false, true},
  };
  std::vector<QKeyCombination> keys = {
      Qt::CTRL | Qt::Key_Delete, Qt::CTRL | Qt::Key_Backspace, Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_A,
      Qt::CTRL | Qt::Key_Left,   Qt::CTRL | Qt::Key_Right,     QKeyCombination(Qt::Key_Home),
      QKeyCombination(Qt::Key_End), Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_V,
      QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::Key_Backspace)};
  std::vector<QAction*> records;  // the edit menu's commands over records
  for (QAction* action : FindNamed<QMenu>(main_.get(), "MEditar")->actions()) {
    if (action->shortcut().isEmpty() || action->objectName() == "MBuscar" || action->objectName() == "MFiltro") continue;
    records.push_back(action);
    if (std::find(keys.begin(), keys.end(), action->shortcut()[0]) == keys.end()) keys.push_back(action->shortcut()[0]);
  }
  ASSERT_EQ(records.size(), 8u);
  int ran = 0;
  for (QAction* action : records) QObject::connect(action, &QAction::triggered, action, [&ran] { ++ran; });
  // A cell of the cross table with a line.
  const auto lineCell = [this]() -> QModelIndex {
    QAbstractItemModel* cells = data_->OvcTablePGA()->model();
    for (int r = 0; r < cells->rowCount(); ++r) {
      for (int c = 0; c < cells->columnCount(); ++c) {
        if (IsRealLine(data_->Pga.GetPgaCellLine(r + 1, c + 1))) return cells->index(r, c);
      }
    }
    return {};
  };
  const std::string before = EncodeDataSet(Model());
  QComboBox* sizeBox = main_->OvcComboSizeFontBox();
  for (const Field& f : fields) {
    for (const QKeyCombination key : keys) {
      if (f.sizeBox && std::none_of(records.begin(), records.end(), [&](QAction* a) { return a->shortcut()[0] == key; })) {
        continue;
      }
      SCOPED_TRACE(std::string(f.what) + ", " + QKeySequence(key).toString().toStdString());
      Arrange(f.page, f.control, f.navigator);
      DataGrid* grid = f.cell ? FindNamed<DataGrid>(data_, f.control) : nullptr;
      std::string stored;
      if (grid) {
        ASSERT_TRUE(grid->SetCurrentField(f.cell));
        // A line with something in the cell.
        for (int down = 0; down < 20 && grid->Table()->GetText(f.cell).empty(); ++down) PressKey(Qt::Key_Down);
        if (f.selectNext) grid->SelectRecord(grid->GridModel()->BookmarkAt(grid->currentIndex().row() + 1));
        stored = grid->Table()->GetText(f.cell);
        PressKey(Qt::Key_F2);
      }
      if (f.page == DataPage::TabPGA) {
        const QModelIndex cell = lineCell();
        ASSERT_TRUE(cell.isValid());
        data_->OvcTablePGA()->setFocus();
        data_->OvcTablePGA()->setCurrentIndex(cell);
        FindNamed<QWidget>(data_, f.control)->setFocus();
        QApplication::processEvents();
      }
      if (f.sizeBox) {
        sizeBox->setFocus();
        QApplication::processEvents();
      }
      QWidget* focus = QApplication::focusWidget();
      auto* edit = f.sizeBox ? sizeBox->lineEdit() : qobject_cast<QLineEdit*>(focus);
      ASSERT_NE(edit, nullptr);
      const QString was = edit->text();
      ASSERT_FALSE(was.isEmpty());
      // From the start of the text, as Home puts it; the box from its end,
      // with nothing to paste, so that its size stays.
      PressKey(f.sizeBox ? Qt::Key_End : Qt::Key_Home);
      QApplication::clipboard()->setText(f.sizeBox ? QString() : QStringLiteral("7"));
      QLineEdit plain;
      plain.setText(was);
      plain.setMaxLength(edit->maxLength());
      plain.setValidator(edit->validator());
      plain.setCursorPosition(edit->cursorPosition());
      QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
      QApplication::sendEvent(&plain, &press);

      ran = 0;
      PressKey(key.key(), key.keyboardModifiers());
      EXPECT_EQ(ran, 0);
      ASSERT_EQ(QApplication::focusWidget(), focus);
      EXPECT_EQ(edit->text(), plain.text());
      EXPECT_TRUE(EncodeDataSet(Model()) == before) << "a record changed";
      if (f.sizeBox) {
        sizeBox->setCurrentText(was);
      } else {
        PressKey(Qt::Key_Escape);
        if (grid) {
          EXPECT_EQ(grid->Table()->GetText(f.cell), stored);
        } else {
          EXPECT_EQ(edit->text(), was);
        }
      }
      if (grid) {
        PressKey(Qt::Key_Escape, Qt::NoModifier, grid);
        grid->UnselectAll();
      }
      for (dbase::Table* table : {&DataMod->TablaNomAsg, &DataMod->TablaProf, &DataMod->TablaAula, &DataMod->TablaAsig,
                                  &DataMod->TablaAsigEstruct}) {
        if (table->Active() && table->State() != dbase::TableState::Browse) table->Cancel();
      }
      EXPECT_TRUE(EncodeDataSet(Model()) == before) << "a record changed";
    }
  }

  // Ctrl+U: the find dialog, titled by the column of the grid it searches.
  std::vector<Field> finding(std::begin(fields), std::end(fields));
  finding.push_back({"teacher's lines", DataPage::TabProfes, "DBGridAsigProf"});
  for (const Field& f : finding) {
    if (f.page == DataPage::TabPGA || f.sizeBox) continue;  // no grid is searched there
    SCOPED_TRACE(f.what);
    Arrange(f.page, f.control, f.navigator);
    if (f.cell) {
      ASSERT_TRUE(FindNamed<DataGrid>(data_, f.control)->SetCurrentField(f.cell));
      PressKey(Qt::Key_F2);
    }
    QWidget* focus = QApplication::focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(focus);
    const QString was = edit ? edit->text() : QString();
    PressKey(Qt::Key_U, Qt::ControlModifier);
    ASSERT_NE(data_->FormBuscar(), nullptr);
    EXPECT_TRUE(data_->FormBuscar()->isVisible());
    if (edit && QApplication::focusWidget() == edit) {
      EXPECT_EQ(edit->text(), was);
    }
    DataGrid* searched = data_->FormBuscar()->SearchedGrid();
    ASSERT_NE(searched, nullptr);
    EXPECT_EQ(data_->FormBuscar()->windowTitle(),
              "Buscar " + searched->ColumnTitle(searched->CurrentField()).replace(QLatin1Char('~'), QLatin1Char(' ')));
    if (!f.navigator && !f.cell) {
      EXPECT_EQ(searched, focus);
    }
    main_->HideSearchForm();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    if (QWidget* now = QApplication::focusWidget()) PressKey(Qt::Key_Escape, Qt::NoModifier, now);
    for (dbase::Table* table : {&DataMod->TablaNomAsg, &DataMod->TablaProf, &DataMod->TablaAula, &DataMod->TablaAsig,
                                &DataMod->TablaAsigEstruct}) {
      if (table->Active() && table->State() != dbase::TableState::Browse) table->Cancel();
    }
  }
  // Outside the data window (the tool bar's size box) the key finds nothing.
  sizeBox->setFocus();
  const QString size = sizeBox->currentText();
  PressKey(Qt::Key_U, Qt::ControlModifier);
  EXPECT_FALSE(data_->FormBuscar()->isVisible());
  EXPECT_EQ(sizeBox->currentText(), size);
  EXPECT_TRUE(EncodeDataSet(Model()) == before) << "a record changed";
}

// A teacher's "Nombre" as the form edits it: Ctrl+Z takes back the first key
// typed after moving to another record; a name of non-breaking spaces is
// refused as it is posted (an empty one may stay); an emoji typed or pasted
// is refused where it comes in, in one message, and the rest typed stays.
// Saved and read back.
TEST_F(RealSchoolTypingTest, ANameFieldUndoesItsFirstKeyAndRefusesWhatShowsNothingOrCannotBeSaved) {
  Open();
  Arrange(DataPage::TabProfes, "wwDBEditNomProf", "wwDBNavigator1");
  auto* navigator = FindNamed<DataNavigator>(data_, "wwDBNavigator1");
  auto* name = FindNamed<QLineEdit>(data_, "wwDBEditNomProf");
  dbase::Table& table = EditedTable(data_, "wwDBEditNomProf", "wwDBNavigator1");
  ClickButton(navigator->ButtonOf(DataNavigator::Button::Next));
  name->setFocus();
  const QString shown = name->text();
  PressKey(Qt::Key_End);
  TypeKeys("X");
  EXPECT_EQ(name->text(), shown + "X");
  PressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(name->text(), shown);

  // Typed and pasted characters the file cannot hold.
  ui_.Clear();
  QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
  QApplication::sendEvent(name, &emoji);
  TypeKeys("Y");
  QApplication::clipboard()->setText(QString::fromUtf8("Z\xF0\x9F\x98\x80"));
  PressKey(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  for (const auto& message : ui_.Messages()) EXPECT_NE(message.text.find("U+1F600"), std::string::npos) << message.text;
  EXPECT_EQ(name->text(), shown + "Y");
  const long long id = table.GetInteger("ID");
  ClickButton(navigator->ButtonOf(DataNavigator::Button::Next));
  ClickButton(navigator->ButtonOf(DataNavigator::Button::Prior));
  std::string typedName;
  ASSERT_TRUE(platform::FromQString(shown + "Y", typedName));
  EXPECT_EQ(table.GetText("NOMBRE"), typedName);

  // Non-breaking spaces only: refused, the name as it was; blanks only
  // empty it.
  const std::string kept = table.GetText("NOMBRE");
  for (const auto& [typed, stored] : {std::pair{QString::fromUtf8("\xC2\xA0\xC2\xA0"), kept},
                                      std::pair{QStringLiteral("  "), std::string()}}) {
    ui_.Clear();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, typed);
    ClickButton(navigator->ButtonOf(DataNavigator::Button::Next));
    ClickButton(navigator->ButtonOf(DataNavigator::Button::Prior));
    EXPECT_EQ(table.GetText("NOMBRE"), stored);
    EXPECT_EQ(name->text().toStdString(), platform::ToQString(stored).toStdString());
    EXPECT_EQ(ui_.Messages().size(), stored.empty() ? 0u : 1u);
  }
  main_->Command("MSalvarDatos")->trigger();
  StagedDataSet saved;
  ASSERT_EQ(ReadDataSetFile(path_, saved), 1);
  EXPECT_EQ(FieldText(saved.Model.Teachers[static_cast<std::size_t>(id)].NOMBRE), "");
}

// A letter and its accent pasted apart, as some programs copy them ("a"
// and U+0301), are the one letter they show: in a field's edit (typed as
// two keys too), in a grid's cell, composed by the system into a cell, and
// in the comment; stored so.
TEST_F(RealSchoolTypingTest, ALetterAndItsAccentPastedApartAreTakenAsOne) {
  Open();
  const QString apart = QString::fromUtf8("Hora\xCC\x81rio");
  const QString shown = QString::fromUtf8("Hor\xC3\xA1rio");
  const std::string stored = "Hor\xE1rio";
  ui_.Clear();
  QApplication::clipboard()->setText(apart);

  Arrange(DataPage::TabProfes, "wwDBEditNomProf", "wwDBNavigator1");
  auto* navigator = FindNamed<DataNavigator>(data_, "wwDBNavigator1");
  auto* name = FindNamed<QLineEdit>(data_, "wwDBEditNomProf");
  dbase::Table& teachers = EditedTable(data_, "wwDBEditNomProf", "wwDBNavigator1");
  name->setFocus();
  // Typed, the accent sent as a key of its own after its letter.
  name->selectAll();
  for (const QChar key : apart) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QApplication::sendEvent(name, &press);
  }
  EXPECT_EQ(name->text(), shown);
  name->selectAll();
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name->text(), shown);
  ClickButton(navigator->ButtonOf(DataNavigator::Button::Next));
  ClickButton(navigator->ButtonOf(DataNavigator::Button::Prior));
  EXPECT_EQ(teachers.GetText("NOMBRE"), stored);

  Arrange(DataPage::TabNomAsg, "DBGridNomAsg");
  auto* grid = FindNamed<DataGrid>(data_, "DBGridNomAsg");
  dbase::Table& names = EditedTable(data_, "DBGridNomAsg", nullptr);
  for (const bool pasted : {true, false}) {
    SCOPED_TRACE(pasted ? "pasted into a cell" : "composed into a cell");
    ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
    PressKey(Qt::Key_F2);
    static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    if (pasted) {
      PressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
      QInputMethodEvent composed;
      composed.setCommitString(apart);
      QApplication::sendEvent(QApplication::focusWidget(), &composed);
    }
    Press("{Down}{Up}");
    EXPECT_EQ(names.GetText("NOMBRE"), stored);
  }

  ClickTab(DataPage::TabComent);
  QPlainTextEdit* memo = data_->MemoComent();
  memo->setFocus();
  memo->selectAll();
  PressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText(), shown);
  EXPECT_EQ(std::string(Model().DataComment.data()), stored);
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

// A new entity's line grid shows every line typed into it as the line is
// stored, with the number the lines' page gives a line typed after every
// line, and after Escape too.
TEST_F(RealSchoolTypingTest, ANewEntitysLineGridShowsEveryLineTypedIntoIt) {
  Open();
  const std::string subject(FieldText(Model().SubjectNames[0].ABREV));
  const std::string other(FieldText(Model().SubjectNames[1].ABREV));
  const std::string teacher(FieldText(Model().Teachers[1].ABREV));
  const std::string group(FieldText(Model().Groups[0].ABREV));
  struct Case {
    const char* what;
    DataPage page;
    const char* navigator;
    const char* abbrevEdit;
    const char* grid;
    const char* abbrev;  // typed as the user types it
    const char* owner;   // the line's field the entity fills
  };
  const Case cases[] = {
      {"group", DataPage::TabGrupos, "wwDBNavigator2", "wwDBEditAbrevGrup", "DBGridAsigGrup", "1\xC2\xBA" "ESO\xC3\x91", "GRUP"},
      {"teacher", DataPage::TabProfes, "wwDBNavigator1", "wwDBEditAbrevProf", "DBGridAsigProf", "Pe\xC3\xB1" "aZ", "PROF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickTab(c.page);
    ClickButton(FindNamed<DataNavigator>(data_, c.navigator)->ButtonOf(DataNavigator::Button::Insert));
    FindNamed<QWidget>(data_, c.abbrevEdit)->setFocus();
    static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    Press(c.abbrev);
    std::string stored;
    ASSERT_TRUE(platform::FromQString(QString::fromUtf8(c.abbrev), stored));
    DataGrid* grid = FindNamed<DataGrid>(data_, c.grid);
    FocusGrid(c.grid);
    // The lines shown, each with its number, as "N ASIG".
    const auto shown = [&] {
      std::vector<std::string> rows;
      for (int r = 0; r < grid->GridModel()->rowCount(); ++r) {
        const dbase::RecordView row = grid->GridModel()->Record(r);
        rows.push_back(std::to_string(row.Integer("N")) + " " + row.Text("ASIG"));
      }
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    // The entity's lines with the numbers the lines' table holds.
    const auto numbered = [&] {
      std::vector<std::string> rows;
      const dbase::Table& lines = DataMod->TablaAsig;
      for (int r = 0; r < lines.RowCount(); ++r) {
        const dbase::RecordView row = lines.RowData(r);
        if (row.Text(c.owner) == stored) rows.push_back(std::to_string(row.Integer("N")) + " " + row.Text("ASIG"));
      }
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    const auto typeLine = [&](const std::string& name, const char* hours, const char* sessions) {
      ASSERT_TRUE(grid->SetCurrentField("ASIG"));
      Press(name);
      ASSERT_TRUE(grid->SetCurrentField(std::string_view(c.owner) == "GRUP" ? "PROF" : "GRUP"));
      Press(std::string_view(c.owner) == "GRUP" ? teacher : group);
      ASSERT_TRUE(grid->SetCurrentField("NHORAS"));
      Press(hours);
      ASSERT_TRUE(grid->SetCurrentField("SESI"));
      Press(sessions);
      Press("{Down}");
    };
    typeLine(subject, "3", "111");
    EXPECT_EQ(shown().size(), 2u) << "the line typed and the next one";
    typeLine(other, "4", "22");
    Press("{Esc}");
    const std::vector<std::string> rows = shown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows, numbered());
    // Typed after every line: numbered after every other line.
    for (const std::string& row : rows) {
      const long long n = std::stoll(row);
      const dbase::Table& lines = DataMod->TablaAsig;
      int atOrAbove = 0;
      for (int r = 0; r < lines.RowCount(); ++r) atOrAbove += lines.RowData(r).Integer("N") >= n ? 1 : 0;
      EXPECT_LE(atOrAbove, 2) << row;
    }
  }
}
