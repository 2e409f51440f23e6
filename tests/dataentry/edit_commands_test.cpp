// The data window's edit commands through the main window's menu over a
// real school: rows cut, copied, pasted, deleted, brought back, duplicated
// and replicated through the clipboard table, each in a model record of
// its own with the preferences and grid of its line; the command states
// that follow; the filter dialog; the cell rules of the lines.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "storage/data_module.h"
#include "bench/headless_generation.h"
#include "bench/timetable_validator.h"
#include "engine/search/generation_run.h"
#include "storage/data_set_file.h"
#include "support/ui/ui_harness.h"
#include "platform/file_system.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/filter_dialog.h"

namespace {

constexpr const char* kPreference = "Lx(1,3)";

class EditCommandsTest : public DataWindowFixture<> {
 protected:
  // primaria.DAT with line 0 given preferences and an availability grid
  // of its own, which no other line has.
  void OpenPrimaria() {
    OpenSchool("primaria.DAT", [](TimetableModel& m) {
      SubjectLineRecord& line = m.SubjectLines[0];
      std::memset(line.PREF, 0, sizeof line.PREF);
      ParsePreferenceText(PreferenceCodeRef(line.PREF), kPreference);
      std::memset(line.CUAD, '.', sizeof line.CUAD);
      line.CUAD[3] = 'x';
      line.CUAD[40] = 'p';
    });
    ASSERT_NE(Model().SubjectLines[0].PREF[0], 0);
  }

  DataGrid* Grid(const char* name) { return FindNamed<DataGrid>(data_, name); }
  dbase::Table& Lines() { return DataMod->TablaAsig; }

  // A click on row `row` of the grid, in its ASIG column.
  static void ClickRow(DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QModelIndex cell = grid->GridModel()->index(row, grid->GridModel()->ColumnOfField("ASIG"));
    static_cast<QTableView*>(grid)->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
  }

  // The main window's command, as its menu item runs it; false when it is
  // disabled.
  bool Run(const char* command) {
    QAction* action = main_->Command(command);
    if (!action->isEnabled()) return false;
    action->trigger();
    return true;
  }

  // The row with this ID (its place in the table), -1 when none.
  static int RowOf(const dbase::Table& table, long long id) {
    for (int r = 0; r < table.RowCount(); ++r) {
      if (table.RowData(r).Integer("ID") == id) return r;
    }
    return -1;
  }

  static std::vector<long long> Ids(const dbase::Table& table) {
    std::vector<long long> ids;
    for (int r = 0; r < table.RowCount(); ++r) ids.push_back(table.RowData(r).Integer("ID"));
    return ids;
  }

  // Every row names its own record, which holds the row's subject.
  static void ExpectOneRecordPerRow(const dbase::Table& table) {
    const std::vector<long long> ids = Ids(table);
    EXPECT_EQ(std::set<long long>(ids.begin(), ids.end()).size(), ids.size()) << "two rows share an ID";
    for (int r = 0; r < table.RowCount(); ++r) {
      const long long id = table.RowData(r).Integer("ID");
      const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(id)];
      EXPECT_EQ(line.ID, id);
      EXPECT_EQ(FieldText(line.ASIG), table.RowData(r).Text("ASIG")) << "row " << r;
    }
  }

  static bool HasLinePreferences(int id) {
    const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(id)];
    const SubjectLineRecord& source = Model().SubjectLines[0];
    return std::memcmp(line.PREF, source.PREF, sizeof line.PREF) == 0 && line.CUAD[3] == 'x' &&
           line.CUAD[40] == 'p' && std::count(line.CUAD, line.CUAD + sizeof line.CUAD, 'x') == 1;
  }

  // The lowest free line records, as a new line would take them.
  static std::vector<int> LowestFreeLines(int count) {
    std::vector<int> free;
    for (int i = 0; i < SubjectLineCapacity && static_cast<int>(free.size()) < count; ++i) {
      if (Model().SubjectLines[static_cast<std::size_t>(i)].ID == NoEntry) free.push_back(i);
    }
    return free;
  }
};

}  // namespace

TEST_F(EditCommandsTest, RowsTravelThroughTheClipboardIntoRecordsOfTheirOwn) {
  OpenPrimaria();
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = Lines();
  const int rows = lines.RowCount();
  ASSERT_GE(rows, 10);
  EXPECT_FALSE(main_->Command("MPegar")->isEnabled());

  // Cut three lines, the one with preferences among them.
  ClickRow(grid, RowOf(lines, 0), Qt::ControlModifier);
  ClickRow(grid, 3, Qt::ControlModifier);
  ClickRow(grid, 5, Qt::ControlModifier);
  ASSERT_EQ(grid->SelectedList().size(), 3u);
  std::multiset<std::string> cut;
  for (const auto row : grid->SelectedList()) cut.insert(lines.BookmarkData(row).Text("ASIG"));
  UnsavedEdits = false;
  ASSERT_TRUE(Run("MCortar"));
  EXPECT_EQ(lines.RowCount(), rows - 3);
  EXPECT_EQ(Model().SubjectLines[0].ID, NoEntry) << "the cut line's record is freed";
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(grid->SelectedList().empty());
  EXPECT_TRUE(main_->Command("MPegar")->isEnabled());
  EXPECT_FALSE(main_->Command("MCortar")->isEnabled());
  EXPECT_FALSE(main_->Command("MRecuperarLinea")->isEnabled());

  // Pasted in fresh records, twice: the rows read their places again at
  // once.
  ClickRow(grid, 6);
  for (int paste = 1; paste <= 2; ++paste) {
    SCOPED_TRACE(paste);
    const std::vector<long long> before = Ids(lines);
    ASSERT_TRUE(Run("MPegar"));
    ASSERT_EQ(lines.RowCount(), rows - 3 + 3 * paste);
    std::multiset<std::string> pasted;
    std::vector<long long> fresh;
    for (int r = 0; r < lines.RowCount(); ++r) {
      const long long id = lines.RowData(r).Integer("ID");
      if (std::find(before.begin(), before.end(), id) != before.end()) continue;
      fresh.push_back(id);
      pasted.insert(lines.RowData(r).Text("ASIG"));
    }
    for (int r = 0; r < lines.RowCount(); ++r) EXPECT_EQ(lines.RowData(r).Integer("N"), r + 1);
    EXPECT_EQ(pasted, cut);
    // One of them carries the preferences of the line it was cut from.
    EXPECT_EQ(std::count_if(fresh.begin(), fresh.end(), [](long long id) { return HasLinePreferences(static_cast<int>(id)); }), 1);
    ExpectOneRecordPerRow(lines);
    EXPECT_TRUE(main_->Command("MPegar")->isEnabled());
  }

  // A full model table takes no pasted row, and says so.
  for (int i = 0; i < SubjectLineCapacity; ++i) {
    SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry && i != 1) line.ID = i;
  }
  Model().SubjectLines[1].ID = NoEntry;  // one free record is not enough for three rows
  const int full = lines.RowCount();
  ui_.Clear();
  ASSERT_TRUE(Run("MPegar"));
  EXPECT_EQ(lines.RowCount(), full);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("No caben m\xE1s l\xEDneas"), std::string::npos) << ui_.Messages()[0].text;
}

// A line a file from elsewhere gave a value the windows refuse ("Nº Alum"
// 5000) goes through every command that takes a row away and writes it
// again, and through the moves of a line to another teacher, group or cell:
// none of them loses it or says a word, every copy keeps the value the line
// came with, and the saved file holds them all.
TEST_F(EditCommandsTest, EveryCommandThatWritesARowAgainKeepsALineWithARefusedValue) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    m.SubjectLines[0].NALUM = 5000;
    m.Parameters.UseTeacherGroupRoomView = 1;
  });
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = Lines();
  ASSERT_EQ(lines.RowData(RowOf(lines, 0)).Text("NALUM"), "5000");
  const int rows = lines.RowCount();
  // The rows holding the value, and the first of them.
  const auto held = [&] {
    int count = 0;
    for (int r = 0; r < lines.RowCount(); ++r) count += lines.RowData(r).Text("NALUM") == "5000" ? 1 : 0;
    return count;
  };
  const auto firstHeld = [&] {
    for (int r = 0; r < lines.RowCount(); ++r) {
      if (lines.RowData(r).Text("NALUM") == "5000") return r;
    }
    return -1;
  };
  int expected = 1;
  int added = 0;
  ui_.Clear();

  // Duplicated: two.
  ClickRow(grid, firstHeld());
  ASSERT_TRUE(Run("MDuplicarLinea"));
  EXPECT_EQ(held(), ++expected);
  ++added;

  // Deleted and brought back.
  ClickRow(grid, firstHeld());
  ASSERT_TRUE(Run("MSuprimirLinea"));
  EXPECT_EQ(held(), expected - 1);
  ASSERT_TRUE(Run("MRecuperarLinea"));
  EXPECT_EQ(held(), expected);

  // Cut and pasted, then pasted again.
  ClickRow(grid, firstHeld(), Qt::ControlModifier);
  ASSERT_TRUE(Run("MCortar"));
  EXPECT_EQ(held(), expected - 1);
  ClickRow(grid, 3);
  ASSERT_TRUE(Run("MPegar"));
  EXPECT_EQ(held(), expected);
  ASSERT_TRUE(Run("MPegar"));
  EXPECT_EQ(held(), ++expected);
  ++added;

  // Replicated on every group.
  ClickRow(grid, firstHeld());
  const int before = lines.RowCount();
  data_->ReplicateLine(2);
  const int copies = lines.RowCount() - before;
  EXPECT_GT(copies, 0);
  EXPECT_EQ(held(), expected += copies);
  added += copies;

  // A line inserted beside it and left untouched.
  ClickRow(grid, firstHeld());
  grid->setFocus();
  ASSERT_TRUE(Run("MInsertar"));
  PressKey(Qt::Key_Escape, Qt::NoModifier, grid);
  EXPECT_EQ(held(), expected);

  // Moved to another teacher and to another group, as its cells are typed.
  ClickRow(grid, firstHeld());
  const long long moved = lines.GetInteger("ID");
  const std::string teacher(FieldText(Model().Teachers[1].ABREV));
  const std::string group(FieldText(Model().Groups[1].ABREV));
  lines.Edit();
  lines.SetText("PROF", teacher);
  lines.SetText("GRUP", group);
  lines.Post();
  EXPECT_EQ(lines.RowData(RowOf(lines, moved)).Text("PROF"), teacher);
  EXPECT_EQ(held(), expected);
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].text;

  // On "Pr/Gr/As": dragged to an empty cell, cut and pasted into another.
  ClickTab(DataPage::TabPGA);
  auto* table = FindNamed<QTableView>(data_, "OvcTablePGA");
  PgaCrossTable& pga = data_->Pga;
  const auto point = [&](PgaCell cell) {
    return table->visualRect(table->model()->index(cell.Row - 1, cell.Column - 1)).center();
  };
  const auto cellWhere = [&](const auto& wanted) {
    for (int row = 1; row <= pga.RowCount(); ++row) {
      for (int column = 1; column <= pga.ColumnCount(); ++column) {
        if (wanted(pga.GetPgaCellLine(row, column))) return PgaCell{row, column};
      }
    }
    return PgaCell{};
  };
  const auto refused = [](int32_t line) { return IsRealLine(line) && Model().SubjectLines[static_cast<std::size_t>(line)].NALUM == 5000; };
  const auto empty = [](int32_t line) { return !IsRealLine(line); };
  const PgaCell from = cellWhere(refused);
  PgaCell to = cellWhere(empty);
  ASSERT_GT(from.Row, 0);
  ASSERT_GT(to.Row, 0);
  table->scrollTo(table->model()->index(from.Row - 1, from.Column - 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point(from));
  table->scrollTo(table->model()->index(to.Row - 1, to.Column - 1));
  QTest::mousePress(table->viewport(), Qt::LeftButton, {}, point(from));
  QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, point(to));
  const int32_t dragged = pga.GetPgaCellLine(to.Row, to.Column);
  ASSERT_TRUE(refused(dragged));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point(to));
  ASSERT_TRUE(Run("MCortar"));
  to = cellWhere(empty);
  table->scrollTo(table->model()->index(to.Row - 1, to.Column - 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point(to));
  ASSERT_TRUE(Run("MPegar"));
  EXPECT_TRUE(refused(pga.GetPgaCellLine(to.Row, to.Column)));

  ClickTab(DataPage::TabAsig);
  EXPECT_EQ(held(), expected);
  EXPECT_EQ(lines.RowCount(), rows + added);
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].text;

  // Saved and read again: every one of them is there.
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  int lines5000 = 0, saved = 0;
  for (int i = 0; i < Model().SubjectLineCount; ++i) {
    const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) continue;
    ++saved;
    lines5000 += line.NALUM == 5000 ? 1 : 0;
  }
  EXPECT_EQ(lines5000, expected);
  EXPECT_EQ(saved, rows + added);
}

// A command that cannot write every row it would write writes none: the
// message names the field that stops it.
TEST_F(EditCommandsTest, ACommandThatCannotWriteEveryRowWritesNoneAndSaysWhy) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    m.SubjectLines[0].NALUM = 5000;
    // A group whose abbreviation a file from elsewhere gave a tab.
    SetField(m.Groups[1].ABREV, "1\tB");
  });
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = Lines();
  const int rows = lines.RowCount();

  // Replicated on every group: the group that cannot be written stops all.
  ClickRow(grid, RowOf(lines, 0));
  ui_.Clear();
  data_->ReplicateLine(2);
  EXPECT_EQ(lines.RowCount(), rows);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "El campo \"Grupo\" no admite el texto \"1\tB\".");
  EXPECT_FALSE(dataentry::Editing(lines));
}

// Ctrl+V on the rows pastes rows copied in the program; rows copied from a
// sheet are not taken for them, and the key says where a text goes.
TEST_F(EditCommandsTest, ThePasteKeyWithNoRowsCopiedSaysWhatItPastes) {
  OpenPrimaria();
  ClickTab(DataPage::TabNomAsg);
  DataGrid* grid = Grid("DBGridNomAsg");
  dbase::Table& names = *grid->Table();
  const int rows = names.RowCount();
  ASSERT_FALSE(main_->Command("MPegar")->isEnabled());
  QApplication::setActiveWindow(grid->window());
  grid->setFocus();
  QApplication::clipboard()->setText("MAT\tMatematicas\nLEN\tLengua\nEF\tEducacion\nMUS\tMusica\n");
  ui_.Clear();
  PressKey(Qt::Key_V, Qt::ControlModifier, grid);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Ctrl+V pega las l\xEDneas copiadas en el programa; un texto se pega en una celda");
  EXPECT_EQ(names.RowCount(), rows);
  EXPECT_NE(names.State(), dbase::TableState::Edit);

  // With lines copied in the program the key pastes them, and says nothing.
  ClickTab(DataPage::TabAsig);
  DataGrid* lines = Grid("DBGridAsig");
  const int before = Lines().RowCount();
  ClickRow(lines, 2, Qt::ControlModifier);
  ASSERT_TRUE(Run("MCopiar"));
  lines->setFocus();
  ui_.Clear();
  PressKey(Qt::Key_V, Qt::ControlModifier, lines);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(Lines().RowCount(), before + 1);
}

TEST_F(EditCommandsTest, SuppressedLinesComeBackDuplicatedOrReplicatedWithTheirPreferences) {
  OpenPrimaria();
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = Lines();
  const int rows = lines.RowCount();
  EXPECT_FALSE(main_->Command("MRecuperarLinea")->isEnabled());

  // Suppressed, then brought back twice, each time as a new record.
  ClickRow(grid, RowOf(lines, 0));
  ASSERT_TRUE(Run("MSuprimirLinea"));
  EXPECT_EQ(lines.RowCount(), rows - 1);
  EXPECT_EQ(RowOf(lines, 0), -1);
  ASSERT_TRUE(main_->Command("MRecuperarLinea")->isEnabled());
  ClickRow(grid, 2);
  std::vector<int> expected = LowestFreeLines(2);
  ASSERT_TRUE(Run("MRecuperarLinea"));
  ASSERT_TRUE(Run("MRecuperarLinea"));
  EXPECT_EQ(lines.RowCount(), rows + 1);
  for (const int id : expected) {
    ASSERT_GE(RowOf(lines, id), 0) << id;
    EXPECT_TRUE(HasLinePreferences(id)) << id;
  }
  ExpectOneRecordPerRow(lines);

  // Duplicated: the line replaced by two equal ones in the two lowest free
  // records, both with its preferences (copied before it was deleted).
  const int id = expected[0];
  ClickRow(grid, RowOf(lines, id));
  const std::string subject = lines.GetText("ASIG");
  const std::string teacher = lines.GetText("PROF");
  const std::string group = lines.GetText("GRUP");
  const int before = lines.RowCount();
  expected = LowestFreeLines(1);
  expected.insert(expected.begin(), id);
  std::sort(expected.begin(), expected.end());
  ASSERT_TRUE(Run("MDuplicarLinea"));
  EXPECT_EQ(lines.RowCount(), before + 1);
  ASSERT_EQ(grid->GridModel()->rowCount(), lines.RowCount()) << "the grid shows the rows as they are";
  for (int r = 0; r < lines.RowCount(); ++r) {
    const QModelIndex cell = grid->GridModel()->index(r, grid->GridModel()->ColumnOfField("PROF"));
    EXPECT_EQ(grid->GridModel()->data(cell, Qt::DisplayRole).toString().toStdString(), lines.RowData(r).Text("PROF"))
        << r;
  }
  for (const int copy : expected) {
    ASSERT_GE(RowOf(lines, copy), 0) << copy;
    EXPECT_EQ(lines.RowData(RowOf(lines, copy)).Text("ASIG"), subject);
    EXPECT_EQ(lines.RowData(RowOf(lines, copy)).Text("PROF"), teacher);
    EXPECT_EQ(lines.RowData(RowOf(lines, copy)).Text("GRUP"), group);
    EXPECT_TRUE(HasLinePreferences(copy)) << copy;
  }

  // Replicated for every teacher but "*" and the line's own.
  ClickRow(grid, RowOf(lines, expected[0]));
  const std::string own = lines.GetText("PROF");
  std::multiset<std::string> teachers;
  for (int i = 0; i < Model().TeacherCount; ++i) {
    const EntityRecord& t = Model().Teachers[static_cast<std::size_t>(i)];
    const std::string abbrev(FieldText(t.ABREV));
    if (t.ID != NoEntry && t.ID < ToBeChosen && abbrev != "*" && abbrev != own) teachers.insert(abbrev);
  }
  ASSERT_FALSE(teachers.empty());
  const std::vector<long long> present = Ids(lines);
  data_->PopupMenu1()->popup(QPoint(0, 0));
  auto* replicate = FindNamed<QAction>(data_, "MReplicarLineaProfes");
  ASSERT_TRUE(replicate->isEnabled());
  replicate->trigger();
  data_->PopupMenu1()->hide();
  std::multiset<std::string> made;
  for (int r = 0; r < lines.RowCount(); ++r) {
    const long long copy = lines.RowData(r).Integer("ID");
    if (std::find(present.begin(), present.end(), copy) != present.end()) continue;
    made.insert(lines.RowData(r).Text("PROF"));
    EXPECT_EQ(lines.RowData(r).Text("ASIG"), subject);
    EXPECT_TRUE(HasLinePreferences(static_cast<int>(copy))) << copy;
  }
  EXPECT_EQ(made, teachers);
  ExpectOneRecordPerRow(lines);

  // Every line deleted: the data set is edited and every command off.
  ClickRow(grid, 0, Qt::ControlModifier);
  ClickRow(grid, lines.RowCount() - 1, Qt::ShiftModifier);
  ASSERT_EQ(static_cast<int>(grid->SelectedList().size()), lines.RowCount());
  UnsavedEdits = false;
  ASSERT_TRUE(Run("MBorrar"));
  EXPECT_TRUE(lines.IsEmpty());
  EXPECT_TRUE(UnsavedEdits);
  for (const char* command : {"MCortar", "MCopiar", "MPegar", "MBorrar", "MInsertar", "MSuprimirLinea",
                              "MRecuperarLinea", "MDuplicarLinea", "MFiltro", "MBuscar"}) {
    EXPECT_FALSE(main_->Command(command)->isEnabled()) << command;
  }
}

// Duplicating a line, then deleting one of the two copies, as a user tries
// a command and takes it back: whichever copy goes, the timetable stays
// whole on the other, on the lines tab and on a teacher's lines alike,
// through a save and a read-back.
TEST_F(EditCommandsTest, ADuplicatedLineKeepsItsPlacedSessionsWhenACopyIsDeleted) {
  // The school with a timetable, as a run leaves it saved.
  ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
  ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
  const std::string timetabled = folder_.File("horario.DAT");
  ASSERT_EQ(WriteDataSetFile(timetabled), 1);
  OpenSchool("small-school.DAT", [&](TimetableModel&) { ASSERT_EQ(ReadDataSetFile(timetabled), 1); });
  const TimetableValidation before = ValidateTimetable();
  ASSERT_TRUE(before.Valid) << before.Report();
  ASSERT_GT(before.PlacedSessions, 0);
  const auto placedOf = [](long long line) {
    const TimetableModel& m = Model();
    int placed = 0;
    for (int i = 0; i <= m.LastSessionIndex; ++i) {
      const SessionRecord& s = m.Sessions[static_cast<std::size_t>(i)];
      placed += IsRealSession(s) && s.Line == line && s.PlacedCell >= 0 ? 1 : 0;
    }
    return placed;
  };
  // The row of the grid's table whose line has the most placed sessions.
  const auto busiestRow = [&](const dbase::Table& table) {
    int best = 0;
    for (int r = 1; r < table.RowCount(); ++r) {
      if (placedOf(table.RowData(r).Integer("ID")) > placedOf(table.RowData(best).Integer("ID"))) best = r;
    }
    return best;
  };
  // The busiest line, on the lines tab, then again among its teacher's.
  const std::string teacher = Lines().RowData(busiestRow(Lines())).Text("PROF");
  ASSERT_NE(teacher, "*");
  struct Case {
    DataPage page;
    const char* grid;
    bool upper;  // the copy above, which the duplication left its sessions on
  };
  const Case cases[] = {{DataPage::TabAsig, "DBGridAsig", false},
                        {DataPage::TabAsig, "DBGridAsig", true},
                        {DataPage::TabProfes, "DBGridAsigProf", false},
                        {DataPage::TabProfes, "DBGridAsigProf", true}};
  const int lineCount = Lines().RowCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + (c.upper ? " upper" : " lower"));
    ClickTab(c.page);
    if (c.page == DataPage::TabProfes) {
      dbase::Table& teachers = DataMod->TablaProf;
      int row = 0;
      while (row < teachers.RowCount() && teachers.RowData(row).Text("ABREV") != teacher) ++row;
      ASSERT_TRUE(teachers.GoToRow(row));
    }
    DataGrid* grid = Grid(c.grid);
    dbase::Table& rows = *grid->Table();
    const int row = busiestRow(rows);
    const long long line = rows.RowData(row).Integer("ID");
    const int placed = placedOf(line);
    ASSERT_GT(placed, 0);
    ClickRow(grid, row);
    ASSERT_EQ(rows.GetInteger("ID"), line);
    const int shown = rows.RowCount();

    PressKey(Qt::Key_D, Qt::ControlModifier, grid);
    ASSERT_EQ(rows.RowCount(), shown + 1);
    const long long current = rows.GetInteger("ID");
    long long other = -1;
    for (int r = 0; r < rows.RowCount(); ++r) {
      const long long id = rows.RowData(r).Integer("ID");
      if (id != current && rows.RowData(r).Text("ASIG") == rows.GetText("ASIG") &&
          rows.RowData(r).Text("GRUP") == rows.GetText("GRUP") && placedOf(id) > 0) {
        other = id;
      }
    }
    ASSERT_GE(other, 0) << "no copy holds the sessions";
    EXPECT_EQ(placedOf(other), placed);
    EXPECT_EQ(placedOf(current), 0);
    EXPECT_EQ(ValidateTimetable().PlacedSessions, before.PlacedSessions);

    long long kept = other;
    if (c.upper) {
      PressKey(Qt::Key_Up, Qt::NoModifier, grid);
      ASSERT_EQ(rows.GetInteger("ID"), other) << "the copy above holds the sessions";
      kept = current;
    }
    PressKey(Qt::Key_S, Qt::ControlModifier, grid);
    EXPECT_EQ(rows.RowCount(), shown);
    EXPECT_EQ(placedOf(kept), placed);
    EXPECT_EQ(ValidateTimetable().PlacedSessions, before.PlacedSessions);
  }
  EXPECT_EQ(Lines().RowCount(), lineCount);

  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  const TimetableValidation saved = ValidateTimetable();
  EXPECT_TRUE(saved.Valid) << saved.Report();
  EXPECT_EQ(saved.PlacedSessions, before.PlacedSessions);
  EXPECT_EQ(saved.Sessions, before.Sessions);
}

TEST_F(EditCommandsTest, SubjectNamesAskWhenInUseAndStayOutOfTheLines) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    // A name nothing uses.
    const int slot = m.SubjectNameCount;
    SubjectNameRecord& name = m.SubjectNames[static_cast<std::size_t>(slot)];
    name.ID = slot;
    SetField(name.ABREV, "ZZZ");
    ++m.SubjectNameCount;
  });
  dbase::Table& names = DataMod->TablaNomAsg;
  ASSERT_EQ(data_->ActiveDataSet, &names);
  const int rows = names.RowCount();

  // In use: the question, and No keeps it.
  names.First();
  ui_.Clear();
  ui_.QueueAnswer(platform::MessageAnswer::No);
  ASSERT_TRUE(Run("MSuprimirLinea"));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Question);
  EXPECT_NE(ui_.Messages()[0].text.find("Hay asignaturas que usan este nombre"), std::string::npos);
  EXPECT_EQ(names.RowCount(), rows);
  EXPECT_FALSE(main_->Command("MRecuperarLinea")->isEnabled());

  // Unused: gone without a question; a name is not brought back.
  names.Last();
  ASSERT_EQ(names.GetText("ABREV"), "ZZZ");
  ui_.Clear();
  ASSERT_TRUE(Run("MSuprimirLinea"));
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(names.RowCount(), rows - 1);
  EXPECT_FALSE(main_->Command("MRecuperarLinea")->isEnabled());

  // Names copied do not paste into the lines, whose layout is another.
  names.First();
  FindNamed<DataGrid>(data_, "DBGridNomAsg")->SelectRecord(names.GetBookmark());
  data_->CopyRows();
  ClickTab(DataPage::TabAsig);
  const int lines = Lines().RowCount();
  EXPECT_EQ(data_->DepositoDiffers(), 1);
  data_->PasteRows();
  EXPECT_EQ(Lines().RowCount(), lines);

  // Locked names: the data module refuses the deletion silently, and
  // neither the hooks nor the table's controls stay held.
  ClickTab(DataPage::TabNomAsg);
  Model().Parameters.LockEntityNames = 1;
  names.First();
  EXPECT_FALSE(data_->DeleteLine(1));
  FindNamed<DataGrid>(data_, "DBGridNomAsg")->SelectRecord(names.GetBookmark());
  data_->CutRows();
  EXPECT_EQ(names.RowCount(), rows - 1);
  EXPECT_EQ(DataMod->SuppressHooks, 0);
  EXPECT_FALSE(names.ControlsDisabled());
  Model().Parameters.LockEntityNames = 0;
}

TEST_F(EditCommandsTest, TheFirstCellChangeOfANewLineSetsOnlyItsSubjectThenTheSessionsFollowTheHours) {
  OpenSchool("small-school.DAT");
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = Lines();
  grid->setFocus();
  ASSERT_TRUE(Run("MInsertar"));
  ASSERT_EQ(lines.State(), dbase::TableState::Insert);
  ASSERT_TRUE(grid->SetCurrentField("NHORAS"));
  EXPECT_EQ(lines.GetText("ASIG"), "-");
  EXPECT_EQ(lines.GetText("SESI"), "");
  TypeKeys("2\"");
  PressKey(Qt::Key_Enter);
  ASSERT_TRUE(grid->SetCurrentField("SESI"));
  EXPECT_EQ(lines.GetText("SESI"), "11\xBD");

  // Sessions typed by the user stay, whatever the hours say later.
  TypeKeys("2\"");
  PressKey(Qt::Key_Enter);
  ASSERT_TRUE(grid->SetCurrentField("NHORAS"));
  TypeKeys("4");
  PressKey(Qt::Key_Enter);
  ASSERT_TRUE(grid->SetCurrentField("EDIFICIO"));
  EXPECT_EQ(lines.GetText("SESI"), "2\xBD");
}

TEST_F(EditCommandsTest, TheFilterDialogFiltersTheLinesAndTheQuickFilterClearsIt) {
  OpenSchool("small-school.DAT");
  ClickTab(DataPage::TabAsig);
  dbase::Table& lines = Lines();
  const int rows = lines.RowCount();
  const std::string subject = lines.RowData(0).Text("ASIG");
  auto* bar = FindNamed<QWidget>(data_, "Draw3D8");
  auto* button = FindNamed<QToolButton>(data_, "DBGridAsigIButton");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(button->isEnabled());

  // The dialog answers with `text` for ASIG (its first field), or with
  // every criterion removed.
  const auto filterWith = [&](const QString& text, bool clearAll) {
    QTimer::singleShot(0, [text, clearAll] {
      auto* dialog = dynamic_cast<FilterDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Filtrar asignaturas"));
      EXPECT_EQ(dialog->LBCampos()->currentItem()->text().left(4), QStringLiteral("Asig"));
      if (clearAll) {
        dialog->BBorrarTodo()->click();
      } else {
        dialog->EValor()->setFocus();
        QTest::keyClicks(dialog->EValor(), text);
      }
      dialog->BOK()->click();
    });
    ui_.Clear();
    ASSERT_TRUE(Run("MFiltro"));
  };

  filterWith(QString::fromStdString(subject), false);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Filtro activado");
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Exclamation);
  EXPECT_TRUE(lines.Filtered());
  ASSERT_GT(lines.RowCount(), 0);
  EXPECT_LT(lines.RowCount(), rows);
  for (int r = 0; r < lines.RowCount(); ++r) {
    EXPECT_TRUE(lines.RowData(r).Text("ASIG").starts_with(subject));
    EXPECT_EQ(lines.RowData(r).Integer("N"), r + 1) << "renumbered";
  }
  EXPECT_FALSE(bar->isVisible());
  // Its room goes to the grid.
  QApplication::processEvents();
  EXPECT_LT(button->parentWidget()->mapTo(data_->TabOf(DataPage::TabAsig), QPoint()).y(), bar->height());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->toolTip(), QStringLiteral("Filtro activado"));

  // An apostrophe is only a character of the value.
  filterWith(QStringLiteral("'"), false);
  EXPECT_TRUE(lines.Filtered());
  EXPECT_EQ(ui_.Messages()[0].text, "Filtro activado");

  filterWith(QString(), true);
  EXPECT_EQ(ui_.Messages()[0].text, "Filtro desactivado");
  EXPECT_FALSE(lines.Filtered());
  EXPECT_EQ(lines.RowCount(), rows);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(button->isEnabled());

  // A quick filter takes the place of the dialog's criteria, and leaves
  // the flags clear when it changes no line.
  filterWith(QString::fromStdString(subject), false);
  main_->MarcoDatos()->GuardarTodo();
  UnsavedEdits = false;
  data_->DataChangedFlag = 0;
  auto* groups = FindNamed<QComboBox>(data_, "CBGrupFiltro");
  groups->setCurrentText(groups->itemText(1));
  data_->CBFiltroChange();
  EXPECT_TRUE(data_->FilterCriteria.empty());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(main_->Command("MFiltro")->isEnabled());
  groups->setCurrentText(QString());
  data_->CBFiltroChange();
  EXPECT_EQ(lines.RowCount(), rows);
  EXPECT_TRUE(main_->Command("MFiltro")->isEnabled());
  main_->MarcoDatos()->GuardarTodo();
  EXPECT_FALSE(UnsavedEdits);
  EXPECT_EQ(data_->DataChangedFlag, 0);
}


TEST_F(EditCommandsTest, TheSubjectLookupOffersTheCatalogueOfTheGroupsLevelAndCourse) {
  // The converters' catalogue in the exchange folder, before the window
  // opens it.
  const std::string exchange = platform::ExchangeFolder();
  ASSERT_FALSE(exchange.empty());
  const std::string catalogue = dbase::TablePath(exchange, "MatIB.dbf");
  dbase::CreateTable(catalogue, {dbase::FieldDef::Text("ABREV", 10), dbase::FieldDef::Text("NIVEL", 5),
                                 dbase::FieldDef::Text("CURSO", 3)},
                      {dbase::IndexDef("ABREV")});
  {
    dbase::Table rows;
    rows.SetTableName(catalogue);
    rows.Open();
    for (const auto& [abbrev, level, course] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"MAT1", "PRI", "1"}, {"LEN1", "PRI", "1"}, {"GEN", "PRI", ""}, {"MAT2", "PRI", "2"}, {"FIS", "ESO", "1"}}) {
      rows.Append();
      rows.SetText("ABREV", abbrev);
      rows.SetText("NIVEL", level);
      rows.SetText("CURSO", course);
      rows.Post();
    }
  }
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    // Every group of level PRI and course 1 but the last, which has none.
    for (int g = 0; g < m.GroupCount; ++g) {
      SetField(m.Groups[static_cast<std::size_t>(g)].NIVEL, g + 1 < m.GroupCount ? "PRI" : "");
      SetField(m.Groups[static_cast<std::size_t>(g)].CURSO, g + 1 < m.GroupCount ? "1" : "");
    }
    // A line of that last group, and one without a group.
    const int last = m.GroupCount - 1;
    SetField(m.SubjectLines[2].GRUP, FieldText(m.Groups[static_cast<std::size_t>(last)].ABREV));
    m.SubjectLines[2].GroupIndex = last;
    SetField(m.SubjectLines[1].GRUP, "");
    m.SubjectLines[1].GroupIndex = NoEntry;
  });
  ASSERT_NE(data_->MatIBTable, nullptr);
  auto* lookup = data_->findChild<DataLookup*>(QStringLiteral("wwDBLookupComboDlgNomAsg"));
  ASSERT_NE(lookup, nullptr);
  const auto offered = [&] {
    std::vector<std::string> abbrevs;
    const dbase::Table& table = *lookup->LookupTable();
    for (int r = 0; r < table.RowCount(); ++r) abbrevs.push_back(table.RowData(r).Text("ABREV"));
    std::sort(abbrevs.begin(), abbrevs.end());
    return abbrevs;
  };
  using Abbrevs = std::vector<std::string>;

  // The groups ordered by number: the line's group is still found.
  ClickTab(DataPage::TabGrupos);
  data_->BOrdenarClick(::EntityTable::Groups, 1);
  ClickTab(DataPage::TabAsig);
  dbase::Table& lines = Lines();
  const std::string lastGroup(FieldText(Model().Groups[static_cast<std::size_t>(Model().GroupCount - 1)].ABREV));
  int ofLevel = -1;
  int withoutCourse = -1;
  int withoutGroup = -1;
  for (int r = 0; r < lines.RowCount(); ++r) {
    const std::string group = lines.RowData(r).Text("GRUP");
    if (group.empty()) withoutGroup = r;
    else if (group == lastGroup) withoutCourse = r;
    else ofLevel = r;
  }
  ASSERT_GE(ofLevel, 0);
  lines.MoveBy(ofLevel - lines.Row());
  lookup->OnEnter(*lookup);
  EXPECT_EQ(lookup->LookupTable(), data_->MatIBTable.get());
  EXPECT_EQ(offered(), (Abbrevs{"LEN1", "MAT1"}));
  ASSERT_EQ(lookup->ListColumns().size(), 3u);
  EXPECT_EQ(lookup->ListColumns()[1].Field, "NIVEL");
  EXPECT_EQ(lookup->UserButtonCaption(1), QStringLiteral("Todo"));
  EXPECT_EQ(lookup->UserButtonCaption(2), QStringLiteral("Niv<-->NivCur"));
  // The level for any course or this one, then this course alone.
  lookup->OnUserButton(*lookup, 2);
  EXPECT_EQ(offered(), (Abbrevs{"GEN", "LEN1", "MAT1"}));
  lookup->OnUserButton(*lookup, 2);
  EXPECT_EQ(offered(), (Abbrevs{"LEN1", "MAT1"}));
  lookup->OnUserButton(*lookup, 1);
  EXPECT_EQ(offered().size(), 5u);

  // A group without level and course: the activities among the names.
  ASSERT_GE(withoutCourse, 0);
  lines.MoveBy(withoutCourse - lines.Row());
  lookup->OnEnter(*lookup);
  EXPECT_EQ(lookup->LookupTable(), &DataMod->TablaNomAsgList);
  ASSERT_EQ(lookup->ListColumns().size(), 2u) << "the names' own columns again";
  EXPECT_EQ(lookup->ListColumns()[1].Field, "NOMBRE");
  EXPECT_TRUE(DataMod->TablaNomAsgList.Filtered());
  for (int r = 0; r < DataMod->TablaNomAsgList.RowCount(); ++r) {
    EXPECT_EQ(DataMod->TablaNomAsgList.RowData(r).Integer("ACTIV"), 1);
  }
  // A line without group: no buttons.
  ASSERT_GE(withoutGroup, 0);
  lines.MoveBy(withoutGroup - lines.Row());
  lookup->OnEnter(*lookup);
  EXPECT_TRUE(lookup->UserButtonCaption(1).isEmpty());
  EXPECT_TRUE(lookup->UserButtonCaption(2).isEmpty());
}

TEST_F(EditCommandsTest, WithoutTheCatalogueTheToggleFiltersTheNamesByTheirLevelAndCourse) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    for (int g = 0; g < m.GroupCount; ++g) {
      SetField(m.Groups[static_cast<std::size_t>(g)].NIVEL, "PRI");
      SetField(m.Groups[static_cast<std::size_t>(g)].CURSO, "1");
    }
    const char* levels[][2] = {{"PRI", "1"}, {"PRI", ""}, {"PRI", "2"}, {"ESO", "1"}};
    for (int i = 0; i < 4 && i < m.SubjectNameCount; ++i) {
      SetField(m.SubjectNames[static_cast<std::size_t>(i)].DENIVEL, levels[i][0]);
      SetField(m.SubjectNames[static_cast<std::size_t>(i)].DECURSO, levels[i][1]);
    }
  });
  ASSERT_EQ(data_->MatIBTable, nullptr);
  ClickTab(DataPage::TabAsig);
  dbase::Table& lines = Lines();
  for (lines.First(); !lines.Eof() && lines.GetText("GRUP").empty(); lines.Next()) {
  }
  ASSERT_FALSE(lines.Eof());
  auto* lookup = data_->findChild<DataLookup*>(QStringLiteral("wwDBLookupComboDlgNomAsg"));
  lookup->OnEnter(*lookup);
  dbase::Table& names = DataMod->TablaNomAsgList;
  EXPECT_EQ(lookup->LookupTable(), &names);
  EXPECT_FALSE(names.Filtered());
  const auto offered = [&] {
    std::vector<std::string> abbrevs;
    for (int r = 0; r < names.RowCount(); ++r) abbrevs.push_back(names.RowData(r).Text("ABREV"));
    std::sort(abbrevs.begin(), abbrevs.end());
    return abbrevs;
  };
  const auto abbrev = [](int i) { return std::string(FieldText(Model().SubjectNames[static_cast<std::size_t>(i)].ABREV)); };
  std::vector<std::string> anyCourse = {abbrev(0), abbrev(1)};
  std::sort(anyCourse.begin(), anyCourse.end());
  lookup->OnUserButton(*lookup, 2);
  EXPECT_EQ(offered(), anyCourse);
  lookup->OnUserButton(*lookup, 2);
  EXPECT_EQ(offered(), std::vector<std::string>{abbrev(0)});
}

