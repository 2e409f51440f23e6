// What the grids of the data window share, in the main window over a real
// school, driven by clicks and keys: a title click orders the page's table
// and the model follows, rows are selected with the mouse and the
// selection commands follow, cells take the colours of their subject or
// connection, and the find dialog finds and replaces in the current column.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "shell/find_dialog.h"
#include "storage/data_module.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"

namespace {

class DataGridsTest : public DataWindowFixture<> {
 protected:
  void TearDown() override {
    // The sort fields live for the whole run of the program.
    GridSortFields = {"ABREV", "ASIG", "ASIG", "ASIG", "ASIG", "ASIG", "ASIG", "ASIG"};
    DataWindowFixture::TearDown();
  }

  DataGrid* Grid(const char* name) { return FindNamed<DataGrid>(data_, name); }

  static void ClickTitle(DataGrid* grid, const char* field) {
    const int section = grid->GridModel()->ColumnOfField(field);
    ASSERT_GE(section, 0) << field;
    static_cast<QTableView*>(grid)->scrollTo(grid->GridModel()->index(0, section));
    QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(section) + 4, 4));
  }

  // A click on row `row` of the grid, in its ASIG column.
  static void ClickRow(DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QModelIndex cell = grid->GridModel()->index(row, grid->GridModel()->ColumnOfField("ASIG"));
    static_cast<QTableView*>(grid)->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
  }

  // N of the selected rows, in the order of the table.
  static std::vector<int> Selected(DataGrid* grid) {
    grid->SortSelectedList();
    std::vector<int> numbers;
    for (const dbase::Table::Bookmark row : grid->SelectedList()) {
      numbers.push_back(static_cast<int>(grid->Table()->BookmarkData(row).Integer("N")));
    }
    return numbers;
  }

  bool SelectionCommands() const {
    bool available = true;
    for (const char* command : {"MCortar", "MCopiar", "MBorrar"}) {
      available = available && main_->CommandAvailable(command);
    }
    EXPECT_EQ(available, main_->CommandAvailable("MCortar")) << "the three go together";
    return available;
  }

  static QColor TitleColour(DataGrid* grid, const char* field) {
    const DataGridModel& model = *grid->GridModel();
    return model.headerData(model.ColumnOfField(field), Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
  }
};

}  // namespace

TEST_F(DataGridsTest, ATitleClickOrdersTheTableAndTheModelKeepsTheNewOrder) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) { m.Parameters.UseAlternativeRooms = 1; });
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = DataMod->TablaAsig;
  // An independent cursor on the file, in the order of each index.
  dbase::Table byIndex("Orden");
  byIndex.SetTableName(lines.Path());
  struct Case {
    const char* clicked;
    const char* sortField;  // afterwards
    const char* teacher;    // the titles afterwards
    const char* group;
    const char* room;
  } cases[] = {
      {"PROF", "PROF", "Prof.~(abr)", "Grupo", "Aula1"},
      {"PROF", "PROFN", "Prof.~(num)", "Grupo", "Aula1"},
      {"PROF", "PROF", "Prof.~(abr)", "Grupo", "Aula1"},
      {"GRUP", "GRUP", "Prof.", "Grupo~(abr)", "Aula1"},
      {"N", "GRUP", "Prof.", "Grupo~(abr)", "Aula1"},
      {"AULA0", "AULA0", "Prof.", "Grupo", "Aula1~(abr)"},
      {"AULA0", "AULAN", "Prof.", "Grupo", "Aula1~(num)"},
      {"ASIG", "ASIG", "Prof.", "Grupo", "Aula1"},
      // No index: the order stays, the rest is done.
      {"SESI", "SESI", "Prof.", "Grupo", "Aula1"},
  };
  Model().SessionsReorganised = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    std::vector<long long> before;
    for (int r = 0; r < lines.RowCount(); ++r) before.push_back(lines.RowData(r).Integer("ID"));
    ClickTitle(grid, c.clicked);
    EXPECT_EQ(GridSortFields[2], c.sortField);
    EXPECT_EQ(grid->ColumnTitle("PROF"), QString::fromUtf8(c.teacher));
    EXPECT_EQ(grid->ColumnTitle("GRUP"), QString::fromUtf8(c.group));
    EXPECT_EQ(grid->ColumnTitle("AULA0"), QString::fromUtf8(c.room));
    const char* marked = std::string(c.sortField).starts_with("PROF") ? "PROF"
                         : std::string(c.sortField).starts_with("GRUP") ? "GRUP"
                         : std::string(c.sortField).starts_with("AULA") ? "AULA0"
                                                                         : c.sortField;
    for (const char* field : {"PROF", "GRUP", "AULA0", "ASIG", "SESI", "N"}) {
      EXPECT_EQ(TitleColour(grid, field), std::string(field) == marked ? QColor(255, 0, 0) : QColor(Qt::black)) << field;
    }

    // The rows in the order of the field, numbered 1, 2, 3 ...; the model's
    // display positions are those numbers.
    std::vector<long long> expected;
    if (std::string(c.clicked) == "N" || std::string(c.clicked) == "SESI") {
      expected = before;
    } else {
      byIndex.SetIndexName(c.sortField);
      byIndex.Open();
      for (int r = 0; r < byIndex.RowCount(); ++r) expected.push_back(byIndex.RowData(r).Integer("ID"));
      byIndex.Close();
    }
    std::vector<long long> shown;
    for (int r = 0; r < grid->GridModel()->rowCount(); ++r) {
      const dbase::RecordView row = grid->GridModel()->Record(r);
      shown.push_back(row.Integer("ID"));
      ASSERT_EQ(row.Integer("N"), r + 1);
      ASSERT_EQ(Model().SubjectLineDerived[static_cast<std::size_t>(row.Integer("ID"))].DisplayRow, r + 1);
    }
    EXPECT_EQ(shown, expected);
    if (std::string(c.clicked) != "N") {
      EXPECT_FALSE(Model().SessionsReorganised);
    }
    Model().SessionsReorganised = true;
  }

  // The names order by a title too; the teachers' subjects count stays
  // where the department lines are ordered.
  ClickTab(DataPage::TabNomAsg);
  ClickTitle(Grid("DBGridNomAsg"), "NOMBRE");
  EXPECT_EQ(GridSortFields[0], "NOMBRE");
  dbase::Table& names = DataMod->TablaNomAsg;
  for (int r = 0; r < names.RowCount(); ++r) {
    const dbase::RecordView row = names.RowData(r);
    EXPECT_EQ(row.Integer("N"), r + 1);
    if (r > 0) {
      EXPECT_LE(platform::ToUpperCp1252(names.RowData(r - 1).Text("NOMBRE")), platform::ToUpperCp1252(row.Text("NOMBRE")));
    }
  }
  EXPECT_EQ(TitleColour(Grid("DBGridNomAsg"), "NOMBRE"), QColor(255, 0, 0));
  EXPECT_EQ(TitleColour(Grid("DBGridNomAsg"), "ABREV"), QColor(Qt::black));
  ClickTab(DataPage::TabDepart);
  Model().TeacherSubjectCount = 7;
  data_->DBGridTitleButtonClick("ASIG");
  EXPECT_EQ(GridSortFields[7], "ASIG");
  EXPECT_EQ(Model().TeacherSubjectCount, 7);
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

TEST_F(DataGridsTest, RowsAreSelectedByTheProgramsRulesAndTheCommandsFollow) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  grid->setFocus();
  struct Step {
    const char* what;
    int row;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> selected;  // N, afterwards
  } steps[] = {
      {"Shift with nothing selected selects nothing", 5, Qt::ShiftModifier, {}},
      {"Ctrl adds a row", 4, Qt::ControlModifier, {5}},
      {"and another", 6, Qt::ControlModifier, {5, 7}},
      {"Ctrl on a selected row takes it out", 4, Qt::ControlModifier, {7}},
      {"Shift below the first selected row selects down to it", 9, Qt::ShiftModifier, {7, 8, 9, 10}},
      {"Shift above every selected row selects up from the last", 1, Qt::ShiftModifier, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a plain click clears", 3, {}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ClickRow(grid, step.row, step.modifiers);
    EXPECT_EQ(Selected(grid), step.selected);
    EXPECT_EQ(SelectionCommands(), !step.selected.empty());
    EXPECT_EQ(main_->CommandAvailable("MEnviaraDepart"), !step.selected.empty()) << "lines to send";
  }

  // Keys select as the grid does, and the commands follow after the key.
  ClickRow(grid, 2);
  PressKey(Qt::Key_Down, Qt::ShiftModifier, grid);
  EXPECT_EQ(Selected(grid), (std::vector<int>{3, 4}));
  EXPECT_TRUE(SelectionCommands());

  // An entity page starts with the edit commands disabled, and its line
  // grid selects nothing with the mouse.
  ClickTab(DataPage::TabProfes);
  DataGrid* teacherLines = Grid("DBGridAsigProf");
  ASSERT_GE(teacherLines->GridModel()->rowCount(), 2);
  EXPECT_FALSE(SelectionCommands());
  EXPECT_FALSE(main_->CommandAvailable("MEnviaraDepart"));
  ClickRow(teacherLines, 0, Qt::ControlModifier);
  ClickRow(teacherLines, 1, Qt::ShiftModifier);
  EXPECT_TRUE(teacherLines->SelectedList().empty());
  EXPECT_FALSE(SelectionCommands());
}

TEST_F(DataGridsTest, CellsShowTheColoursOfTheirSubjectAndConnection) {
  // Red on white for the first subject, connection 12 blue on yellow.
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    m.SubjectNames[0].COLORFONDO = 0x0000FF;
    m.SubjectNames[0].COLORFUENT = 0xFFFFFF - 1;
    m.Connections[12].COLORFONDO = 0xFF0000;
    m.Connections[12].COLORFUENT = 0x00FFFF;
  });
  const std::string subject(FieldText(Model().SubjectNames[0].ABREV));
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = Grid("DBGridAsig");
  dbase::Table& lines = DataMod->TablaAsig;
  ASSERT_GE(lines.RowCount(), 6);
  // Rows 1 to 5 carry the texts of the cases; the cursor stands on row 0.
  // Written as a load copies them from the records: "abc" is no connection a
  // window takes, but a file from elsewhere may hold it.
  const char* const connections[] = {"", "012", "000", "abc", "", "012"};
  {
    const dataentry::HooksOff quiet(*DataMod);
    const RecordsCopied copied(*DataMod);
    for (int r = 1; r < 6; ++r) {
      ASSERT_TRUE(lines.GoToRow(r));
      lines.Edit();
      lines.SetText("ASIG", r == 4 ? subject : "NINGUNA");
      lines.SetText("NCON", connections[r]);
      lines.Post();
    }
  }
  ASSERT_TRUE(lines.GoToRow(0));
  grid->SelectRecord(lines.RowRecNo(5));
  const QColor own(Qt::white);
  struct Case {
    int row;
    const char* field;
    QColor background;
    QColor text;
  } cases[] = {
      {1, "NCON", QColor(0, 0, 255), QColor(255, 255, 0)},
      {2, "NCON", own, QColor(Qt::black)},
      {3, "NCON", own, QColor(Qt::black)},
      {1, "NCONFLEX", own, QColor(Qt::black)},
      {4, "ASIG", QColor(255, 0, 0), QColor(254, 255, 255)},
      {1, "ASIG", own, QColor(Qt::black)},
      // Selected: blue and white, whatever the cell holds; N keeps its own.
      {5, "NCON", QColor(0, 0, 255), QColor(Qt::white)},
      {5, "PROF", QColor(0, 0, 255), QColor(Qt::white)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.field);
    QColor background;
    QColor text;
    grid->CellColors(grid->GridModel()->index(c.row, grid->GridModel()->ColumnOfField(c.field)), background, text);
    EXPECT_EQ(background, c.background);
    EXPECT_EQ(text, c.text);
  }
  QColor background;
  QColor text;
  grid->CellColors(grid->GridModel()->index(5, grid->GridModel()->ColumnOfField("N")), background, text);
  EXPECT_NE(background, QColor(0, 0, 255));
}

TEST_F(DataGridsTest, TheFindDialogFindsAndReplacesInTheCurrentColumnAsTypingWould) {
  // The names in their order: ...Lengua, Matemáticas, MATERIAL ... and the
  // first line with 25 pupils.
  int line = -1;
  OpenSchool("primaria.DAT", [&](TimetableModel& m) {
    for (int i = 0; i < m.SubjectNameCount; ++i) SetField(m.SubjectNames[i].NOMBRE, "Otra");
    SetField(m.SubjectNames[1].NOMBRE, "Matem\xE1ticas");
    SetField(m.SubjectNames[2].NOMBRE, "MATERIAL");
    line = 0;
    m.SubjectLines[0].NALUM = 25;
  });
  ClickTab(DataPage::TabNomAsg);
  DataGrid* names = Grid("DBGridNomAsg");
  dbase::Table& table = DataMod->TablaNomAsg;
  ASSERT_TRUE(names->SetCurrentField("NOMBRE"));
  main_->Command("MBuscar")->trigger();
  TFormBuscar* dialog = data_->FormBuscar();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Buscar Nombre"));
  // Above the main window only: a message it gives ("Reemplazar todo"
  // refused) opens in front of it.
  EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(dialog->windowHandle()->transientParent(), main_->windowHandle());

  const auto rowOf = [&](int slot) {
    for (int r = 0; r < table.RowCount(); ++r) {
      if (table.RowData(r).Integer("ID") == slot) return r;
    }
    return -1;
  };
  const auto found = [&] { return table.GetText("NOMBRE"); };
  ASSERT_GT(std::min(rowOf(1), rowOf(2)), 0);
  // Of the two names that begin with "Mat", the later in the table's order.
  const std::string later = rowOf(1) > rowOf(2) ? "Matem\xE1ticas" : "MATERIAL";
  const std::string end = "Se ha llegado al final de la lista";
  struct Case {
    const char* what;
    int fromRow;  // -1: the last row
    const char* search;
    bool wholeValue;
    bool ignoreCase;
    bool forwards;
    std::string stops;  // the value found, or the message
  } cases[] = {
      {"case does not matter", 0, "matem", false, true, true, "Matem\xE1ticas"},
      {"case matters", 0, "matem", false, false, true, end},
      {"the beginning of a value is no whole value", 0, "Mat", true, true, true, end},
      {"a whole value", 0, "material", true, true, true, "MATERIAL"},
      {"from the last row the end at once", -1, "Otra", false, true, true, end},
      {"backwards", -1, "mat", false, true, false, later},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.Clear();
    ASSERT_TRUE(table.GoToRow(c.fromRow < 0 ? table.RowCount() - 1 : c.fromRow));
    dialog->TextoBuscar()->setText(QString::fromLatin1(c.search));
    dialog->CBPalabraCompleta()->setChecked(c.wholeValue);
    dialog->CBMayoMin()->setChecked(c.ignoreCase);
    (c.forwards ? dialog->Forwards() : dialog->Backwards())->setChecked(true);
    QTest::mouseClick(dialog->BBusca(), Qt::LeftButton);
    if (c.stops == end) {
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_EQ(ui_.Messages()[0].text, end);
      EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::None);
    } else {
      EXPECT_TRUE(ui_.Messages().empty());
      EXPECT_EQ(found(), c.stops);
      EXPECT_EQ(names->CurrentField(), "NOMBRE");
    }
  }
  dialog->Forwards()->setChecked(true);
  dialog->CBPalabraCompleta()->setChecked(false);
  dialog->CBMayoMin()->setChecked(true);

  // On a row that does not match, "Reemplazar" finds the next match and
  // changes nothing.
  ASSERT_TRUE(table.GoToRow(0));
  ASSERT_EQ(found(), "Otra");
  dialog->TextoBuscar()->setText("Mat");
  dialog->TextoReemplazar()->setText("Fis");
  QTest::mouseClick(dialog->BReemplazar(), Qt::LeftButton);
  EXPECT_EQ(table.Row(), std::min(rowOf(1), rowOf(2)));
  EXPECT_EQ(table.State(), dbase::TableState::Browse);
  // On a match the whole value is replaced ("Matemáticas" by "Fis"), and
  // the row reaches the model when it is left.
  ASSERT_TRUE(table.GoToRow(rowOf(1)));
  QTest::mouseClick(dialog->BReemplazar(), Qt::LeftButton);
  EXPECT_EQ(found(), "Fis");
  UnsavedEdits = false;
  ASSERT_TRUE(table.GoToRow(0));
  EXPECT_EQ(FieldText(Model().SubjectNames[1].NOMBRE), "Fis");
  EXPECT_TRUE(UnsavedEdits);

  // "Reemplazar todo" with a replacement that holds the search text, from
  // the first "Otra" of the names ordered by that column: each row after
  // it once; the row it starts on stays.
  ClickTitle(names, "NOMBRE");
  ASSERT_TRUE(names->SetCurrentField("NOMBRE"));
  int others = 0;
  for (int r = 0; r < table.RowCount(); ++r) others += table.RowData(r).Text("NOMBRE") == "Otra" ? 1 : 0;
  ASSERT_GT(others, 2);
  ASSERT_TRUE(table.GoToRow(table.RowCount() - others));
  ASSERT_EQ(found(), "Otra");
  dialog->TextoBuscar()->setText("Otra");
  dialog->TextoReemplazar()->setText("OtraOtra");
  QTest::mouseClick(dialog->BReemplazaTodo(), Qt::LeftButton);
  std::vector<std::string> values;
  for (int r = 0; r < table.RowCount(); ++r) {
    const dbase::RecordView row = table.RowData(r);
    const auto slot = static_cast<std::size_t>(row.Integer("ID"));
    values.emplace_back(FieldText(Model().SubjectNames[slot].NOMBRE));
    EXPECT_EQ(row.Text("NOMBRE"), values.back()) << "the model holds what the row shows";
  }
  EXPECT_EQ(std::count(values.begin(), values.end(), "Otra"), 1);
  EXPECT_EQ(std::count(values.begin(), values.end(), "OtraOtra"), others - 1);

  // A replacement the column's key filter refuses is refused whole, with a
  // message, and the line stays as it was.
  ClickTab(DataPage::TabAsig);
  EXPECT_FALSE(dialog->isVisible()) << "a page change hides the dialog";
  DataGrid* lines = Grid("DBGridAsig");
  dbase::Table& asig = DataMod->TablaAsig;
  ASSERT_TRUE(lines->SetCurrentField("NALUM"));
  main_->Command("MBuscar")->trigger();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(data_->FormBuscar(), dialog) << "made once";
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Buscar Nº Alum"));
  for (int r = 0; r < asig.RowCount(); ++r) {
    if (asig.RowData(r).Integer("ID") == line) {
      ASSERT_TRUE(asig.GoToRow(r));
    }
  }
  ui_.Clear();
  dialog->TextoBuscar()->setText("25");
  dialog->TextoReemplazar()->setText("2x");
  QTest::mouseClick(dialog->BReemplazar(), Qt::LeftButton);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "El campo \"N\xBA Alum\" no admite el texto \"2x\".");
  EXPECT_EQ(asig.GetText("NALUM"), "25");
  EXPECT_EQ(asig.State(), dbase::TableState::Browse);
  // A number it takes reaches the line, as the whole value.
  dialog->TextoBuscar()->setText("2");
  dialog->TextoReemplazar()->setText("3");
  QTest::mouseClick(dialog->BReemplazar(), Qt::LeftButton);
  asig.CheckBrowseMode();
  EXPECT_EQ(Model().SubjectLines[static_cast<std::size_t>(line)].NALUM, 3);

  // One refusal, one message, with either button: a letter in the
  // sessions by the message of the text refused, not also by the keys'
  // account of how sessions are written; a comma in the hours by the
  // half-hour message alone, as a paste says it.
  const std::string halfHour =
      "Las horas se escriben sin coma ni punto: para la media hora pulse la tecla \" (comillas), que escribe "
      "\"\xBD\" (4\xBD son cuatro horas y media).";
  struct Refused {
    const char* field;
    const char* replacement;
    std::string message;
  };
  for (const Refused& r : {Refused{"SESI", "2a", "El campo \"Sesiones\" no admite el texto \"2a\"."},
                           Refused{"NHORAS", "2,5", halfHour}}) {
    ASSERT_TRUE(lines->SetCurrentField(r.field));
    const std::string value = asig.GetText(r.field);
    ASSERT_FALSE(value.empty());
    for (QAbstractButton* button : {dialog->BReemplazar(), dialog->BReemplazaTodo()}) {
      SCOPED_TRACE(std::string(r.field) + " " + button->objectName().toStdString());
      ui_.Clear();
      dialog->TextoBuscar()->setText(QString::fromLatin1(value));
      dialog->TextoReemplazar()->setText(QString::fromLatin1(r.replacement));
      QTest::mouseClick(button, Qt::LeftButton);
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_EQ(ui_.Messages()[0].text, r.message);
      EXPECT_EQ(asig.GetText(r.field), value);
    }
  }
}

// "Reemplazar todo" on the rooms of the lines: a room whose name begins
// with the room searched is another room and keeps its lines.
TEST_F(DataGridsTest, ReplaceAllTakesWholeValuesOnly) {
  const char* const rooms[] = {"B305", "B305A", "B306"};
  // Lines 1 and 2 in B305, line 3 in B305A (line 0, where the walk starts,
  // in none of them).
  const char* const lineRooms[] = {"B305", "B305", "B305A"};
  OpenSchool("small-school.DAT", [&](TimetableModel& m) {
    for (const char* abbrev : rooms) {
      EntityRecord& room = m.Rooms[static_cast<std::size_t>(m.RoomCount)];
      room.ID = m.RoomCount;
      room.N = m.RoomCount + 1;
      SetField(room.ABREV, abbrev);
      room.MAXALUM = 30;
      ++m.RoomCount;
    }
    ASSERT_GE(m.SubjectLineCount, 4);
    for (int i = 1; i <= 3; ++i) SetField(m.SubjectLines[static_cast<std::size_t>(i)].AULA[0], lineRooms[i - 1]);
  });
  ClickTab(DataPage::TabAsig);
  DataGrid* lines = Grid("DBGridAsig");
  dbase::Table& asig = DataMod->TablaAsig;
  ASSERT_TRUE(asig.GoToRow(0));
  ASSERT_EQ(asig.GetInteger("ID"), 0);
  ASSERT_TRUE(lines->SetCurrentField("AULA0"));
  main_->Command("MBuscar")->trigger();
  TFormBuscar* dialog = data_->FormBuscar();
  ASSERT_NE(dialog, nullptr);
  dialog->CBPalabraCompleta()->setChecked(false);
  dialog->CBMayoMin()->setChecked(true);
  dialog->Forwards()->setChecked(true);
  dialog->TextoBuscar()->setText("b305");
  dialog->TextoReemplazar()->setText("B306");
  QTest::mouseClick(dialog->BReemplazaTodo(), Qt::LeftButton);

  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  TimetableModel& m = Model();
  std::vector<std::string> stored;
  for (int i = 1; i <= 3; ++i) {
    const SubjectLineRecord& line = m.SubjectLines[static_cast<std::size_t>(i)];
    const EntityRecord* room = m.GetEntity(EntityTable::Rooms, line.RoomIndex);
    stored.push_back(std::string(FieldText(line.AULA[0])) + "|" + (room ? std::string(FieldText(room->ABREV)) : "-"));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"B306|B306", "B306|B306", "B305A|B305A"}));
}

// A new subject name shows at once what its record holds: every cell of the
// posted row reads as it does when the page is loaded again from the model.
TEST_F(DataGridsTest, ANewSubjectNameShowsWhatItsRecordHolds) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabNomAsg);
  DataGrid* names = Grid("DBGridNomAsg");
  dbase::Table& table = DataMod->TablaNomAsg;
  const DataGridModel& model = *names->GridModel();
  const auto rowTexts = [&](long long id) {
    std::vector<std::string> texts;
    for (int r = 0; r < model.rowCount(); ++r) {
      if (model.Record(r).Integer("ID") != id) continue;
      for (int c = 0; c < model.columnCount(); ++c) texts.push_back(model.Text(r, c).toStdString());
    }
    return texts;
  };
  names->setFocus();
  PressKey(Qt::Key_End, Qt::ControlModifier);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(table.State(), dbase::TableState::Insert);
  EXPECT_EQ(model.Text(names->currentIndex().row(), model.ColumnOfField("ACTIV")).toStdString(), "0");
  ASSERT_TRUE(names->SetCurrentField("ABREV"));
  TypeKeys("NUEVA");
  PressKey(Qt::Key_Enter);
  const long long id = table.GetInteger("ID");
  PressKey(Qt::Key_Up);  // posted, and stored into its record
  ASSERT_EQ(table.State(), dbase::TableState::Browse);
  ASSERT_EQ(FieldText(Model().SubjectNames[static_cast<std::size_t>(id)].ABREV), "NUEVA");
  const std::vector<std::string> shown = rowTexts(id);
  ASSERT_FALSE(shown.empty());
  data_->CargarNomAsg();
  EXPECT_EQ(shown, rowTexts(id));
}
