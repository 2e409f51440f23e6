// A line of a placed connection deleted from every window that deletes a
// line, then the data set saved: the connection's other lines stay where
// they were, its rings hold a row for each line it has, and the file reads
// back valid. Ctrl+R brings the line back into the connection.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/model_building.h"
#include "bench/timetable_validator.h"
#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/generation_run.h"
#include "storage/data_set_file.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"

namespace {

using Placements = std::multiset<std::pair<int, int>>;

// Where the sessions of the lines of a connection stand: (line, cell).
Placements PlacedLinesOf(int connection) {
  Placements placed;
  const TimetableModel& m = Model();
  for (int i = 0; i <= m.LastSessionIndex; ++i) {
    const SessionRecord& s = m.Sessions[static_cast<std::size_t>(i)];
    if (IsRealSession(s) && s.PlacedCell != NotPlaced && m.SubjectLines[s.Line].NCON == connection) {
      placed.emplace(s.Line, s.PlacedCell);
    }
  }
  return placed;
}

Placements Without(Placements placed, int line) {
  for (auto at = placed.begin(); at != placed.end();) at = at->first == line ? placed.erase(at) : std::next(at);
  return placed;
}

class ConnectionLineDeletionTest : public DataWindowFixture<> {
 protected:
  // small-school with a timetable, as a run leaves it saved, opened in the data
  // window; the "Pr/Gr/As" page on. The school has no rooms: `roomed` gives
  // every line a room of its own, so that the rooms' page shows its lines
  // and the run finds the same places.
  void OpenTimetabled(bool roomed = false) {
    ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
    for (int l = 0; roomed && l < Model().SubjectLineCount; ++l) {
      SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(l)];
      if (line.ID == NoEntry) continue;
      const std::string room = "A" + std::to_string(l);
      AddEntity(EntityTable::Rooms, room);
      SetField(line.AULA[0], room);
    }
    ASSERT_EQ(RunHeadlessGeneration(PonerTodas), RunOutcome::Finished);
    const std::string timetabled = folder_.File("horario.DAT");
    ASSERT_EQ(WriteDataSetFile(timetabled), 1);
    OpenSchool("small-school.DAT", [&](TimetableModel& m) {
      ASSERT_EQ(ReadDataSetFile(timetabled), 1);
      m.Parameters.UseTeacherGroupRoomView = 1;
    });
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    const TimetableValidation before = ValidateTimetable();
    ASSERT_TRUE(before.Valid) << before.Report();
  }

  // The last line of the placed normal connection of the most lines.
  int PlacedConnectionLine() {
    const TimetableModel& m = Model();
    std::map<int, std::set<int>> lines;
    for (int l = 0; l < m.SubjectLineCount; ++l) {
      const SubjectLineRecord& line = m.SubjectLines[static_cast<std::size_t>(l)];
      if (line.ID != NoEntry && line.NCON > 0 && line.NCON < ConnectionCapacity && line.NCONFLEX == NoEntry &&
          line.PROF[0] != '*') {
        lines[line.NCON].insert(l);
      }
    }
    int chosen = -1;
    std::size_t most = 1;
    for (const auto& [connection, members] : lines) {
      if (members.size() <= most) continue;
      std::set<int> placed;
      for (const auto& [line, cell] : PlacedLinesOf(connection)) placed.insert(line);
      if (placed != members) continue;
      most = members.size();
      chosen = *members.rbegin();
    }
    return chosen;
  }

  // The grid's row of the line, made current by a click (with Ctrl held,
  // the row is selected as well).
  void ClickLine(DataGrid* grid, int line, Qt::KeyboardModifiers modifiers = {}) {
    dbase::Table& rows = *grid->Table();
    int row = 0;
    while (row < rows.RowCount() && rows.RowData(row).Integer("ID") != line) ++row;
    ASSERT_LT(row, rows.RowCount()) << "line " << line << " is not shown";
    const QModelIndex cell = grid->GridModel()->index(row, grid->GridModel()->ColumnOfField("ASIG"));
    static_cast<QTableView*>(grid)->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
    ASSERT_EQ(rows.GetInteger("ID"), line);
  }

  // The current row of the page's entity: the one whose abbreviation the
  // line names in `field`.
  void ShowEntityOf(dbase::Table& entities, const char (&field)[11]) {
    int row = 0;
    while (row < entities.RowCount() && entities.RowData(row).Text("ABREV") != FieldText(field)) ++row;
    ASSERT_LT(row, entities.RowCount());
    ASSERT_TRUE(entities.GoToRow(row));
    QApplication::processEvents();
  }

  // Saved and read back: the timetable whole, the connection's other lines
  // where they were.
  void ExpectSavedWhole(const Placements& kept, int connection) {
    main_->Command("MSalvarDatos")->trigger();
    ASSERT_EQ(ReadDataSetFile(path_), 1);
    const TimetableValidation saved = ValidateSavedTimetable();
    EXPECT_TRUE(saved.Valid) << saved.Report();
    EXPECT_EQ(PlacedLinesOf(connection), kept);
  }
};

}  // namespace

// The ways a user deletes one line: on the lines' grid, filtered or not,
// Ctrl+S on the current row, Ctrl+Supr on the current row ("¿Borrar
// registro actual?", Aceptar), Ctrl+Supr and Ctrl+X on the rows selected;
// on the line grids of a teacher, a group, a room and a connection, Ctrl+S
// and on a teacher's Ctrl+Supr; on a "Pr/Gr/As" cell, "Borrar" and
// "Cortar".
enum class Way {
  LinesCtrlS,
  FilteredLinesCtrlS,
  LinesCtrlSuprCurrent,
  LinesCtrlSuprSelected,
  LinesCtrlXSelected,
  TeacherLinesCtrlS,
  TeacherLinesCtrlSupr,
  GroupLinesCtrlS,
  RoomLinesCtrlS,
  ConnectionLinesCtrlS,
  CrossTableBorrar,
  CrossTableCortar
};

class EveryWindowTest : public ConnectionLineDeletionTest, public ::testing::WithParamInterface<Way> {
 protected:
  // The page's grid with the line's row current, clicked; on an entity's
  // page, the entity of the line in `field` shown first.
  DataGrid* ShowLine(DataPage page, const char* gridName, int line, dbase::Table* entities = nullptr,
                     const char (*field)[11] = nullptr) {
    ClickTab(page);
    if (entities) ShowEntityOf(*entities, *field);
    DataGrid* grid = FindNamed<DataGrid>(data_, gridName);
    ClickLine(grid, line);
    return grid;
  }
  // The line's row of the lines' grid selected by a click with Ctrl held.
  DataGrid* SelectLine(int line) {
    ClickTab(DataPage::TabAsig);
    DataGrid* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
    ClickLine(grid, line, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedList().size(), 1u);
    return grid;
  }
  // The connection's number typed into the quick filter's box, as the user
  // types it, and the box left with Tab.
  void FilterByConnection(int connection) {
    ClickTab(DataPage::TabAsig);
    QComboBox* box = FindNamed<QComboBox>(data_, "CBConexFiltro");
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    TypeKeys(std::to_string(connection));
    PressKey(Qt::Key_Tab);
    const dbase::Table& rows = *FindNamed<DataGrid>(data_, "DBGridAsig")->Table();
    ASSERT_GT(rows.RowCount(), 0) << "the filter shows no line";
    for (int row = 0; row < rows.RowCount(); ++row) ASSERT_EQ(rows.RowData(row).Integer("NCON"), connection);
  }
  void ShowConnection(int connection) {
    ClickTab(DataPage::TabConex);
    dbase::Table& connections = DataMod->TablaConex;
    int row = 0;
    while (row < connections.RowCount() && connections.RowData(row).Integer("ABREV") != connection) ++row;
    ASSERT_LT(row, connections.RowCount());
    ASSERT_TRUE(connections.GoToRow(row));
    QApplication::processEvents();
  }
  void CrossTableCell(int line) {
    ClickTab(DataPage::TabPGA);
    PgaCell at{};
    for (int row = 1; row <= data_->Pga.RowCount() && at.Row == 0; ++row) {
      for (int column = 1; column <= data_->Pga.ColumnCount(); ++column) {
        if (data_->Pga.GetPgaCellLine(row, column) == line) at = {row, column};
      }
    }
    ASSERT_NE(at.Row, 0) << "no cell shows line " << line;
    data_->Pga.PgaRememberedCell = at;
  }
  void Remove(int line) {
    TDataMod& d = *DataMod;
    const SubjectLineRecord& record = Model().SubjectLines[static_cast<std::size_t>(line)];
    const auto press = [](DataGrid* grid, Qt::Key key) { PressKey(key, Qt::ControlModifier, grid); };
    switch (GetParam()) {
      case Way::LinesCtrlS:
        return press(ShowLine(DataPage::TabAsig, "DBGridAsig", line), Qt::Key_S);
      case Way::FilteredLinesCtrlS:
        FilterByConnection(record.NCON);
        return press(ShowLine(DataPage::TabAsig, "DBGridAsig", line), Qt::Key_S);
      case Way::LinesCtrlSuprCurrent:
        return press(ShowLine(DataPage::TabAsig, "DBGridAsig", line), Qt::Key_Delete);
      case Way::LinesCtrlSuprSelected:
        return press(SelectLine(line), Qt::Key_Delete);
      case Way::LinesCtrlXSelected:
        return press(SelectLine(line), Qt::Key_X);
      case Way::TeacherLinesCtrlS:
        return press(ShowLine(DataPage::TabProfes, "DBGridAsigProf", line, &d.TablaProf, &record.PROF), Qt::Key_S);
      case Way::TeacherLinesCtrlSupr:
        return press(ShowLine(DataPage::TabProfes, "DBGridAsigProf", line, &d.TablaProf, &record.PROF),
                     Qt::Key_Delete);
      case Way::GroupLinesCtrlS:
        return press(ShowLine(DataPage::TabGrupos, "DBGridAsigGrup", line, &d.TablaGrup, &record.GRUP), Qt::Key_S);
      case Way::RoomLinesCtrlS:
        return press(ShowLine(DataPage::TabAulas, "DBGridAsigAula", line, &d.TablaAula, &record.AULA[0]),
                     Qt::Key_S);
      case Way::ConnectionLinesCtrlS:
        ShowConnection(record.NCON);
        return press(ShowLine(DataPage::TabConex, "DBGridConex", line), Qt::Key_S);
      case Way::CrossTableBorrar:
        CrossTableCell(line);
        return data_->PgaDeleteLine();
      case Way::CrossTableCortar:
        CrossTableCell(line);
        return data_->PgaCutLine();
    }
  }
};

TEST_P(EveryWindowTest, ADeletedLineLeavesItsConnectionPlacedAndTheFileValid) {
  OpenTimetabled(GetParam() == Way::RoomLinesCtrlS);
  const int line = PlacedConnectionLine();
  ASSERT_GE(line, 0) << "no placed connection";
  const int connection = Model().SubjectLines[static_cast<std::size_t>(line)].NCON;
  const Placements kept = Without(PlacedLinesOf(connection), line);
  Remove(line);
  ASSERT_EQ(Model().SubjectLines[static_cast<std::size_t>(line)].ID, NoEntry) << "the line was not deleted";
  ExpectSavedWhole(kept, connection);
}

// Each case named by its way, so that a failure says which window it was.
constexpr const char* kWayNames[] = {"LinesCtrlS",          "FilteredLinesCtrlS",  "LinesCtrlSuprCurrent",
                                     "LinesCtrlSuprSelected", "LinesCtrlXSelected", "TeacherLinesCtrlS",
                                     "TeacherLinesCtrlSupr", "GroupLinesCtrlS",     "RoomLinesCtrlS",
                                     "ConnectionLinesCtrlS", "CrossTableBorrar",    "CrossTableCortar"};

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindowTest,
                         ::testing::Values(Way::LinesCtrlS, Way::FilteredLinesCtrlS, Way::LinesCtrlSuprCurrent,
                                           Way::LinesCtrlSuprSelected, Way::LinesCtrlXSelected,
                                           Way::TeacherLinesCtrlS, Way::TeacherLinesCtrlSupr, Way::GroupLinesCtrlS,
                                           Way::RoomLinesCtrlS, Way::ConnectionLinesCtrlS, Way::CrossTableBorrar,
                                           Way::CrossTableCortar),
                         [](const ::testing::TestParamInfo<Way>& way) {
                           return std::string(kWayNames[static_cast<int>(way.param)]);
                         });

// Ctrl+S then Ctrl+R, with a save between them or not: the line is back in
// its connection, the connection placed as it was with it, through a save.
class CtrlRTest : public ConnectionLineDeletionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CtrlRTest, PutsTheLineBackIntoItsPlacedConnection) {
  const bool savedBetween = GetParam();
  OpenTimetabled();
  const int line = PlacedConnectionLine();
  ASSERT_GE(line, 0);
  const SubjectLineRecord deleted = Model().SubjectLines[static_cast<std::size_t>(line)];
  const int connection = deleted.NCON;
  const Placements before = PlacedLinesOf(connection);
  ClickTab(DataPage::TabAsig);
  DataGrid* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  ClickLine(grid, line);
  PressKey(Qt::Key_S, Qt::ControlModifier, grid);
  ASSERT_EQ(Model().SubjectLines[static_cast<std::size_t>(line)].ID, NoEntry);
  if (savedBetween) main_->Command("MSalvarDatos")->trigger();
  grid->setFocus();
  main_->UpdateActions();
  main_->Command("MRecuperarLinea")->trigger();

  ui_.Clear();
  main_->Command("MSalvarDatos")->trigger();
  for (const auto& message : ui_.Messages()) EXPECT_EQ(message.text.find("Se han quitado"), std::string::npos);
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  const TimetableValidation saved = ValidateSavedTimetable();
  EXPECT_TRUE(saved.Valid) << saved.Report();
  // The line back, under whatever record it took, at the cells it had.
  int back = -1;
  for (int l = 0; l < Model().SubjectLineCount; ++l) {
    const SubjectLineRecord& r = Model().SubjectLines[static_cast<std::size_t>(l)];
    if (r.ID != NoEntry && FieldText(r.ASIG) == FieldText(deleted.ASIG) &&
        FieldText(r.GRUP) == FieldText(deleted.GRUP) && FieldText(r.PROF) == FieldText(deleted.PROF) &&
        r.NCON == connection) {
      back = l;
    }
  }
  ASSERT_GE(back, 0) << "the line did not come back into its connection";
  Placements expected;
  for (const auto& [l, cell] : before) expected.emplace(l == line ? back : l, cell);
  EXPECT_EQ(PlacedLinesOf(connection), expected);
}

INSTANTIATE_TEST_SUITE_P(SavedBetweenOrNot, CtrlRTest, ::testing::Bool());


