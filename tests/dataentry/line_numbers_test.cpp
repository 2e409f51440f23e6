// The numbers of the subject lines in the main window, offscreen, over a
// real school: unique in the table under the quick filter and after a line
// is brought back, and the number each error of a refused generation names
// is the one the grid shows its line with.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/recording_preference_editor.h"
#include "engine/model/text_utilities.h"
#include "generation/generation_form.h"
#include "platform/qt/qt_text.h"
#include "storage/data_set_file.h"
#include "support/program_run.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"

namespace {

class LineNumbersTest : public RecordingEditorFixture {
 protected:
  void Open(std::function<void(TimetableModel&)> prepare = [](TimetableModel&) {}) {
    OpenSchool("primaria.DAT", prepare);
    main_->OpenSolutionWorkspace();
    main_->SetSolutionPanelHeight(300);
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    ClickTab(DataPage::TabAsig);
    grid_ = FindNamed<DataGrid>(data_, "DBGridAsig");
    ASSERT_NE(grid_, nullptr);
  }

  // The row of the lines' grid that shows line `id`; -1 when none does.
  int GridRowOf(long long id) const {
    for (int r = 0; r < grid_->GridModel()->rowCount(); ++r) {
      if (grid_->GridModel()->Record(r).Integer("ID") == id) return r;
    }
    return -1;
  }

  void Generate() {
    ui_.Clear();
    QAction* generate = main_->Command("MPonerTodas");
    main_->UpdateActions();
    ASSERT_TRUE(generate->isEnabled());
    generate->trigger();
    QApplication::processEvents();
    ASSERT_NE(DataErrorFlag, 0) << "the generation was to be refused";
  }

  // Every error about a line names it by the number the grid shows it with
  // ("... en línea nº N", and N - 1 is the row a double click counts to);
  // true when one of them is about line `id`.
  bool ErrorsNameTheGridsNumbers(long long id) {
    const dbase::Table& errors = DataMod->TablaErrores;
    bool named = false;
    for (int r = 0; r < errors.RowCount(); ++r) {
      const dbase::RecordView row = errors.RowData(r);
      const int linea = static_cast<int>(row.Integer("LINEA"));
      if (row.Text("TABLA") != "ASIG" || linea < 0) continue;
      const std::string text = row.Text("TEXTO");
      const int32_t key = DataEntry().ErrorRowKey(r, "ASIG", linea);
      const int shown = GridRowOf(key);
      EXPECT_GE(shown, 0) << text;
      if (shown < 0) continue;
      const long long number = grid_->GridModel()->Record(shown).Integer("N");
      EXPECT_EQ(number, shown + 1) << text;
      EXPECT_EQ(linea + 1, number) << text;
      EXPECT_TRUE(text.ends_with("n\xBA " + std::to_string(number))) << text << " / the grid's " << number;
      named = named || key == id;
    }
    return named;
  }

  DataGrid* grid_ = nullptr;
};

}  // namespace

// "Filtro Prof" on the teacher of the last line: her lines keep numbers no
// other line holds, a line typed after them stays last, and the generation
// refused for its missing hours names it by the number the grid gives it
// once the filter is dropped; the preference editor then shows the line the
// cursor is on.
TEST_F(LineNumbersTest, UnderTheQuickFilterTheNumbersStayUniqueAndAnErrorNamesTheGridsNumber) {
  Open();
  dbase::Table& lines = DataMod->TablaAsig;
  TimetableModel& m = Model();
  lines.Last();
  const std::string teacher = lines.GetText("PROF");
  const std::string group = lines.GetText("GRUP");
  const std::string subject(FieldText(m.SubjectNames[0].ABREV));
  ASSERT_FALSE(teacher.empty());

  auto* teachers = FindNamed<QComboBox>(data_, "CBProfFiltro");
  teachers->lineEdit()->setFocus();
  QTest::keyClicks(teachers->lineEdit(), platform::ToQString(teacher));
  PressKey(Qt::Key_Return);
  ASSERT_TRUE(lines.Filtered());
  ASSERT_LT(lines.RowCount(), m.SubjectLineCount);
  EXPECT_TRUE(LineNumbersUnique());

  // A line for her after her last one: the cell's editor takes the keys.
  grid_->setFocus();
  lines.Last();
  QApplication::processEvents();
  PressKey(Qt::Key_Down);
  ASSERT_EQ(lines.State(), dbase::TableState::Insert);
  ASSERT_TRUE(grid_->SetCurrentField("ASIG"));
  TypeKeys(subject);
  PressKey(Qt::Key_Tab);
  TypeKeys(group);
  PressKey(Qt::Key_Up);
  ASSERT_EQ(lines.State(), dbase::TableState::Browse);
  const long long made = m.SubjectLineCount - 1;
  ASSERT_EQ(FieldText(m.SubjectLines[static_cast<std::size_t>(made)].PROF), teacher);
  EXPECT_EQ(GridRowOf(made), grid_->GridModel()->rowCount() - 1) << "typed last, shown last";
  EXPECT_TRUE(LineNumbersUnique());

  Generate();
  EXPECT_FALSE(lines.Filtered());
  EXPECT_TRUE(LineNumbersUnique());
  EXPECT_TRUE(ErrorsNameTheGridsNumbers(made));

  // The editor shows the line under the cursor, as it does for every row.
  RecordingPreferenceEditor* editor = dynamic_cast<RecordingPreferenceEditor*>(data_->FormPref());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  ASSERT_FALSE(editor->Loads.empty());
  EXPECT_EQ(editor->Loads.back().Line, lines.GetInteger("ID"));
}

// A line standing far from where its subject puts it among the lines, its
// sessions not its hours ("Nº Hor" 3, "Sesiones" 1111): the refused
// generation names it by the grid's number, and zedavozi-bench --check on
// the saved data set names it by the same. The refusal leaves every
// generation command as it was, enabled; the line mended in its cells and
// left, the next generation runs.
TEST_F(LineNumbersTest, ARefusedGenerationLeavesTheCommandsAndNamesTheLineAsTheBenchDoes) {
  long long faulty = -1;
  Open([&](TimetableModel& m) {
    int farthest = -1;
    for (int i = 0; i < m.SubjectLineCount; ++i) {
      int before = 0;
      for (int j = 0; j < m.SubjectLineCount; ++j) {
        before += FieldText(m.SubjectLines[j].ASIG) < FieldText(m.SubjectLines[i].ASIG) ? 1 : 0;
      }
      if (std::abs(before - i) > farthest) {
        farthest = std::abs(before - i);
        faulty = i;
      }
    }
    SubjectLineRecord& line = m.SubjectLines[static_cast<std::size_t>(faulty)];
    SetField(line.NHORAS, "3");
    SetField(line.SESI, "1111");
  });
  const char* generation[] = {"MPonerTodas", "MPonerNoColocadas", "MPonerEditada", "MMoverNoCondic",
                              "MMoverMarcadas", "MMoverEditada"};
  main_->UpdateActions();
  for (const char* command : generation) ASSERT_TRUE(main_->Command(command)->isEnabled()) << command;

  Generate();
  ASSERT_TRUE(ErrorsNameTheGridsNumbers(faulty));
  const int row = GridRowOf(faulty);
  ASSERT_GE(row, 0);
  const std::string number = std::to_string(grid_->GridModel()->Record(row).Integer("N"));
  ASSERT_NE(number, std::to_string(faulty + 1)) << "the line is to stand elsewhere among the subjects";
  main_->UpdateActions();
  for (const char* command : generation) EXPECT_TRUE(main_->Command(command)->isEnabled()) << command;

  const std::string saved = folder_.File("rehusado.DAT");
  ASSERT_EQ(WriteDataSetFile(saved), 1);
  const ProgramRun check = RunProgram(std::string(ZEDAVOZI_BENCH) + " --check '" + saved + "'", folder_.Path());
  EXPECT_EQ(check.exit, 1) << check.err;
  EXPECT_NE(check.out.find("Total de sesiones diferente de n\u00BA de horas. L\u00EDnea n\u00BA " + number + "\n"),
            std::string::npos)
      << check.out;

  // "Sesiones" typed right, the row left.
  dbase::Table& lines = DataMod->TablaAsig;
  grid_->setFocus();
  lines.First();
  lines.MoveBy(row);
  QApplication::processEvents();
  ASSERT_EQ(lines.GetInteger("ID"), faulty);
  ASSERT_TRUE(grid_->SetCurrentField("SESI"));
  PressKey(Qt::Key_F2);
  PressKey(Qt::Key_End);
  PressKey(Qt::Key_Backspace);
  PressKey(Qt::Key_Return);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(lines.State(), dbase::TableState::Browse);
  main_->UpdateActions();
  for (const char* command : generation) EXPECT_TRUE(main_->Command(command)->isEnabled()) << command;
  int shown = 0;
  WhenShown<TFormGenerar> user([&](TFormGenerar& window) {
    ++shown;
    window.reject();
  });
  main_->Command("MPonerTodas")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(shown, 1) << "the mended data set generates";
}

// "&Suprimir línea" on the first line, then "&Recuperar línea": the
// recovered line, its hours cleared, is named by a refused generation with
// the number the grid shows it with, and no two lines share one.
TEST_F(LineNumbersTest, ARecoveredLineIsNamedByItsOwnNumber) {
  Open();
  dbase::Table& lines = DataMod->TablaAsig;
  grid_->setFocus();
  lines.First();
  QApplication::processEvents();
  main_->Command("MSuprimirLinea")->trigger();
  main_->Command("MRecuperarLinea")->trigger();
  QApplication::processEvents();
  const long long recovered = lines.GetInteger("ID");
  // Its hours cleared in the cell's editor, the row posted as it is left.
  ASSERT_TRUE(grid_->SetCurrentField("NHORAS"));
  PressKey(Qt::Key_F2);
  PressKey(Qt::Key_End);
  for (int k = 0; k < 3; ++k) PressKey(Qt::Key_Backspace);
  PressKey(Qt::Key_Return);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(lines.State(), dbase::TableState::Browse);
  ASSERT_EQ(FieldText(Model().SubjectLines[static_cast<std::size_t>(recovered)].NHORAS), "");

  Generate();
  EXPECT_TRUE(LineNumbersUnique());
  EXPECT_TRUE(ErrorsNameTheGridsNumbers(recovered));
}

// The teachers' page orders its lines by teacher (as a click on its title
// leaves them) and a line without hours is found as the page is left: the
// message names the number the lines' page shows the line with, the page
// the user opens to mend it.
TEST_F(LineNumbersTest, AnErrorFoundAsAnotherPageIsLeftNamesTheNumberOfTheLinesPage) {
  const std::string teachersOrder = std::exchange(GridSortFields[3], "PROF");
  // The line whose place among the teachers is farthest from its place
  // among the subjects.
  long long faulty = -1;
  Open([&](TimetableModel& m) {
    const auto before = [&](int i, auto field) {
      int count = 0;
      for (int j = 0; j < m.SubjectLineCount; ++j) count += FieldText(field(j)) < FieldText(field(i)) ? 1 : 0;
      return count;
    };
    int farthest = -1;
    for (int i = 0; i < m.SubjectLineCount; ++i) {
      const int apart = std::abs(before(i, [&](int j) -> const auto& { return m.SubjectLines[j].PROF; }) -
                                 before(i, [&](int j) -> const auto& { return m.SubjectLines[j].ASIG; }));
      if (apart > farthest) {
        farthest = apart;
        faulty = i;
      }
    }
    SetField(m.SubjectLines[static_cast<std::size_t>(faulty)].NHORAS, "");
  });
  ClickTab(DataPage::TabProfes);
  ClickTab(DataPage::TabGrupos);
  std::string named;
  const dbase::Table& errors = DataMod->TablaErrores;
  for (int r = 0; r < errors.RowCount(); ++r) {
    const dbase::RecordView row = errors.RowData(r);
    const int linea = static_cast<int>(row.Integer("LINEA"));
    if (row.Text("TABLA") == "ASIG" && linea >= 0 && DataEntry().ErrorRowKey(r, "ASIG", linea) == faulty) {
      named = row.Text("TEXTO");
    }
  }
  GridSortFields[3] = teachersOrder;
  ASSERT_FALSE(named.empty());

  ClickTab(DataPage::TabAsig);
  const int shown = GridRowOf(faulty);
  ASSERT_GE(shown, 0);
  const long long number = grid_->GridModel()->Record(shown).Integer("N");
  EXPECT_TRUE(named.ends_with("n\xBA " + std::to_string(number))) << named << " / the grid's " << number;
  EXPECT_TRUE(LineNumbersUnique());
}

// Ctrl+D, Ctrl+S and Ctrl+R on the fourth row of the lines' grid, as the
// user presses them: after each the "Nº" column reads 1, 2, 3 ... at once
// and the cursor stays where the user is. Then the faulty line the error
// list names is deleted: the list names it no more and names the line
// still faulty below it by its new number.
TEST_F(LineNumbersTest, TheRecordCommandsNumberTheRowsAtOnceAndTheErrorListFollows) {
  constexpr long long kDeleted = 5;
  constexpr long long kStaying = 20;
  Open([](TimetableModel& m) {
    for (const long long line : {kDeleted, kStaying}) SetField(m.SubjectLines[line].NHORAS, "");
  });
  dbase::Table& lines = DataMod->TablaAsig;
  Generate();
  ASSERT_TRUE(ErrorsNameTheGridsNumbers(kDeleted));
  ASSERT_LT(GridRowOf(kDeleted), GridRowOf(kStaying));

  int numberColumn = -1;
  for (int c = 0; c < static_cast<int>(grid_->Columns().size()); ++c) {
    if (grid_->Columns()[static_cast<std::size_t>(c)].Field == "N") numberColumn = c;
  }
  ASSERT_GE(numberColumn, 0);
  const auto expectNumbersRead = [&] {
    QApplication::processEvents();
    for (int r = 0; r < grid_->GridModel()->rowCount(); ++r) {
      const QModelIndex cell = grid_->GridModel()->index(r, numberColumn);
      ASSERT_EQ(grid_->GridModel()->data(cell, Qt::DisplayRole).toString().toStdString(), std::to_string(r + 1))
          << "row " << r;
    }
  };
  grid_->setFocus();
  ASSERT_TRUE(lines.GoToRow(3));
  QApplication::processEvents();
  const long long source = lines.GetInteger("ID");
  const auto lineText = [&] { return lines.GetText("ASIG") + "/" + lines.GetText("GRUP") + "/" + lines.GetText("PROF"); };
  const std::string copied = lineText();
  const int rows = grid_->GridModel()->rowCount();
  // The cursor stays where the command left it: on the copy brought in,
  // or, once the row is deleted, on the row that took its place.
  struct Step {
    Qt::Key key;
    int rowsAfter;
    bool onCopy;
  };
  for (const Step step : {Step{Qt::Key_D, rows + 1, true}, Step{Qt::Key_S, rows, false},
                          Step{Qt::Key_R, rows + 1, true}}) {
    SCOPED_TRACE(QKeySequence(step.key | Qt::ControlModifier).toString().toStdString());
    const int before = GridRowOf(lines.GetInteger("ID"));
    PressKey(step.key, Qt::ControlModifier, grid_);
    ASSERT_EQ(grid_->GridModel()->rowCount(), step.rowsAfter);
    expectNumbersRead();
    const int row = GridRowOf(lines.GetInteger("ID"));
    EXPECT_EQ(grid_->currentIndex().row(), row);
    if (step.onCopy) {
      EXPECT_EQ(lineText(), copied);
      EXPECT_NE(lines.GetInteger("ID"), source);
    } else {
      EXPECT_EQ(row, before);
    }
    EXPECT_TRUE(LineNumbersUnique());
  }

  ASSERT_TRUE(lines.GoToRow(GridRowOf(kDeleted)));
  QApplication::processEvents();
  PressKey(Qt::Key_S, Qt::ControlModifier, grid_);
  ASSERT_EQ(GridRowOf(kDeleted), -1);
  expectNumbersRead();
  EXPECT_TRUE(ErrorsNameTheGridsNumbers(kStaying)) << "the line still faulty is listed";
  for (int r = 0; r < DataMod->TablaErrores.RowCount(); ++r) {
    const dbase::RecordView row = DataMod->TablaErrores.RowData(r);
    EXPECT_NE(DataEntry().ErrorRowKey(r, "ASIG", static_cast<int>(row.Integer("LINEA"))), kDeleted)
        << row.Text("TEXTO");
  }
}

// On the teachers' page, among one teacher's lines, Ctrl+S on a faulty line
// the error list names: the user stays on the page, on her lines numbered
// 1, 2, 3 ... with the cursor on the row that took the line's place; the
// list names the deleted line no more, and names her other faulty line as
// it names it once the page is left.
TEST_F(LineNumbersTest, ALineDeletedOnTheTeachersPageLeavesTheErrorListAsItStands) {
  constexpr long long kDeleted = 5;
  long long staying = -1;
  std::string teacher;
  Open([&](TimetableModel& m) {
    teacher = std::string(FieldText(m.SubjectLines[kDeleted].PROF));
    for (int i = m.SubjectLineCount - 1; i > kDeleted && staying < 0; --i) {
      if (FieldText(m.SubjectLines[static_cast<std::size_t>(i)].PROF) == teacher) staying = i;
    }
    for (const long long line : {kDeleted, staying}) {
      if (line >= 0) SetField(m.SubjectLines[static_cast<std::size_t>(line)].NHORAS, "");
    }
  });
  ASSERT_GE(staying, 0);
  ASSERT_NE(teacher, "*");
  Generate();
  ASSERT_TRUE(ErrorsNameTheGridsNumbers(kDeleted));

  ClickTab(DataPage::TabProfes);
  dbase::Table& teachers = DataMod->TablaProf;
  int teacherRow = 0;
  while (teacherRow < teachers.RowCount() && teachers.RowData(teacherRow).Text("ABREV") != teacher) ++teacherRow;
  ASSERT_TRUE(teachers.GoToRow(teacherRow));
  QApplication::processEvents();
  DataGrid* teacherLines = FindNamed<DataGrid>(data_, "DBGridAsigProf");
  ASSERT_NE(teacherLines, nullptr);
  const auto shownIds = [&] {
    std::vector<long long> ids;
    for (int r = 0; r < teacherLines->GridModel()->rowCount(); ++r) {
      ids.push_back(teacherLines->GridModel()->Record(r).Integer("ID"));
    }
    return ids;
  };
  std::vector<long long> expected = shownIds();
  const auto deletedAt = std::find(expected.begin(), expected.end(), kDeleted);
  ASSERT_NE(deletedAt, expected.end());
  const int row = static_cast<int>(deletedAt - expected.begin());
  expected.erase(deletedAt);
  ASSERT_LT(row, static_cast<int>(expected.size())) << "a line of hers follows the deleted one";
  teacherLines->setFocus();
  ASSERT_TRUE(teacherLines->Table()->GoToRow(row));
  QApplication::processEvents();
  PressKey(Qt::Key_S, Qt::ControlModifier, teacherLines);
  QApplication::processEvents();

  EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabProfes));
  EXPECT_EQ(shownIds(), expected) << "her lines, and only hers, in their order";
  for (int r = 0; r < teacherLines->GridModel()->rowCount(); ++r) {
    EXPECT_EQ(teacherLines->GridModel()->Record(r).Integer("N"), r + 1) << "row " << r;
  }
  EXPECT_EQ(teacherLines->currentIndex().row(), row);
  EXPECT_EQ(teacherLines->Table()->GetInteger("ID"), expected[static_cast<std::size_t>(row)]);

  const auto lineErrors = [&] {
    std::vector<std::string> texts;
    const dbase::Table& errors = DataMod->TablaErrores;
    for (int r = 0; r < errors.RowCount(); ++r) {
      const dbase::RecordView error = errors.RowData(r);
      if (error.Text("TABLA") != "ASIG" || error.Integer("LINEA") < 0) continue;
      EXPECT_NE(DataEntry().ErrorRowKey(r, "ASIG", static_cast<int>(error.Integer("LINEA"))), kDeleted)
          << error.Text("TEXTO");
      texts.push_back(error.Text("TEXTO"));
    }
    return texts;
  };
  const std::vector<std::string> onThePage = lineErrors();
  ClickTab(DataPage::TabAsig);
  EXPECT_EQ(lineErrors(), onThePage);
  EXPECT_TRUE(ErrorsNameTheGridsNumbers(staying)) << "the line still faulty is listed";
  EXPECT_TRUE(LineNumbersUnique());
}
