// The "Pr/Gr/As" page through the real window: lines dragged, made in the
// panel and taken by the commands, kept by whatever commits the data set
// while the page is open; the axis buttons.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/session_building.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "support/ui/ui_harness.h"
#include "widgets/model_change_hub.h"

namespace {

class CrossTableTabTest : public DataWindowFixture<> {
 protected:
  void OpenCrossTable() {
    OpenSchool("small-school.DAT", [](TimetableModel& model) { model.Parameters.UseTeacherGroupRoomView = 1; });
    ClickTab(DataPage::TabPGA);
    table_ = FindNamed<QTableView>(data_, "OvcTablePGA");
    ASSERT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabPGA));
  }
  QPoint CellPoint(PgaCell cell) const {
    return table_->visualRect(table_->model()->index(cell.Row - 1, cell.Column - 1)).center();
  }
  void Click(PgaCell cell) {
    QTest::mouseClick(table_->viewport(), Qt::LeftButton, {}, CellPoint(cell));
  }
  void Drag(PgaCell from, PgaCell to) {
    QTest::mousePress(table_->viewport(), Qt::LeftButton, {}, CellPoint(from));
    QTest::mouseRelease(table_->viewport(), Qt::LeftButton, {}, CellPoint(to));
  }
  // The first cell of the first rows and columns with a line (or without).
  PgaCell FirstCell(bool withLine) const {
    for (int row = 1; row <= std::min(4, data_->Pga.RowCount()); ++row) {
      for (int column = 1; column <= std::min(4, data_->Pga.ColumnCount()); ++column) {
        if (IsRealLine(data_->Pga.GetPgaCellLine(row, column)) == withLine) return {row, column};
      }
    }
    return {};
  }
  const SubjectLineRecord& Line(int32_t index) const { return Model().SubjectLines[static_cast<std::size_t>(index)]; }

  QTableView* table_ = nullptr;
};

TEST_F(CrossTableTabTest, EditsWithThePageOpenAreKeptByAGenerationsCommitAndASave) {
  OpenCrossTable();
  const PgaCell from = FirstCell(true);
  const PgaCell to = FirstCell(false);
  ASSERT_GT(from.Row, 0);
  ASSERT_GT(to.Row, 0);
  const int32_t moved = data_->Pga.GetPgaCellLine(from.Row, from.Column);
  const std::string teacher = data_->Pga.AxisAbbrev('P', to.Row);
  const std::string group = data_->Pga.AxisAbbrev('G', to.Column);

  // The first release after the page shows only ends the panel's turn.
  Click(from);
  Drag(from, to);
  EXPECT_EQ(data_->Pga.GetPgaCellLine(to.Row, to.Column), moved);
  EXPECT_TRUE(UnsavedEdits);

  // "Nueva Asig." on the moved line's cell, then a subject typed: a new
  // line beside it.
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BNuevaAsig"), Qt::LeftButton);
  EXPECT_EQ(data_->Pga.GetPgaCellLine(to.Row, to.Column), NoEntry);
  auto* subject = FindNamed<QLineEdit>(data_, "wwDBLookupComboDlgAsig2");
  ASSERT_TRUE(subject->isEnabled());
  subject->setFocus();
  subject->setText("NUEVA");
  FindNamed<QLineEdit>(data_, "EdNHoras")->setFocus();
  const int32_t made = data_->Pga.GetPgaCellLine(to.Row, to.Column);
  ASSERT_TRUE(IsRealLine(made));
  EXPECT_NE(made, moved);

  // What a generation commits first, then a save.
  data_->GuardarTodo();
  EXPECT_EQ(FieldText(Line(moved).PROF), teacher);
  EXPECT_EQ(FieldText(Line(moved).GRUP), group);
  EXPECT_EQ(FieldText(Line(made).ASIG), "NUEVA");
  main_->UpdateActions();
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  bool movedKept = false, madeKept = false;
  for (int i = 0; i < Model().SubjectLineCount; ++i) {
    const SubjectLineRecord& line = Line(i);
    if (line.ID == NoEntry) continue;
    movedKept |= FieldText(line.PROF) == teacher && FieldText(line.GRUP) == group && FieldText(line.ASIG) != "NUEVA";
    madeKept |= FieldText(line.ASIG) == "NUEVA" && FieldText(line.PROF) == teacher;
  }
  EXPECT_TRUE(movedKept);
  EXPECT_TRUE(madeKept);
}

namespace {

// The record of `table` whose abbreviation is `abbrev`; NoEntry for none.
template <typename Record>
int32_t IndexNamed(const std::vector<Record>& table, int count, std::string_view abbrev) {
  for (int i = 0; i < count; ++i) {
    if (table[static_cast<std::size_t>(i)].ID != NoEntry && FieldText(table[static_cast<std::size_t>(i)].ABREV) == abbrev) {
      return i;
    }
  }
  return NoEntry;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
  return bytes;
}

}  // namespace

TEST_F(CrossTableTabTest, ASaveOnThePageWritesWhatASaveAfterLeavingItWrites) {
  OpenCrossTable();
  const PgaCell from = FirstCell(true);
  const PgaCell to = FirstCell(false);
  ASSERT_GT(from.Row, 0);
  ASSERT_GT(to.Row, 0);
  const int32_t moved = data_->Pga.GetPgaCellLine(from.Row, from.Column);

  // A line dragged to another group's cell.
  Click(from);
  Drag(from, to);
  ASSERT_EQ(data_->Pga.GetPgaCellLine(to.Row, to.Column), moved);
  // A line made in the cell the drag left empty (or another empty one):
  // a subject of the school and its hours typed into the panel.
  const PgaCell empty = FirstCell(false);
  ASSERT_GT(empty.Row, 0);
  Click(empty);
  ASSERT_FALSE(IsRealLine(data_->Pga.GetPgaCellLine(empty.Row, empty.Column)));
  const std::string subject(FieldText(Model().SubjectNames[0].ABREV));
  auto* selector = FindNamed<QLineEdit>(data_, "wwDBLookupComboDlgAsig2");
  selector->setFocus();
  selector->setText(QString::fromStdString(subject));
  auto* hours = FindNamed<QLineEdit>(data_, "EdNHoras");
  hours->setFocus();
  QTest::keyClicks(hours, "2");
  FindNamed<QLineEdit>(data_, "EdSesion")->setFocus();
  const int32_t made = data_->Pga.GetPgaCellLine(empty.Row, empty.Column);
  ASSERT_TRUE(IsRealLine(made));

  // Saved on the page, then saved again after leaving it.
  main_->UpdateActions();
  main_->Command("MSalvarDatos")->trigger();
  const std::string onThePage = FileBytes(path_);
  ClickTab(DataPage::TabAsig);
  main_->Command("MSalvarDatos")->trigger();
  EXPECT_TRUE(FileBytes(path_) == onThePage) << "the two saves differ";

  // What the first save wrote: indices that agree with the names, and the
  // new line's cells free, as its panel shows them.
  const std::string first = folder_.Path() + "/en-la-pagina.DAT";
  {
    std::ofstream out(first, std::ios::binary);
    out << onThePage;
  }
  ASSERT_EQ(ReadDataSetFile(first), 1);
  const TimetableModel& m = Model();
  for (const int32_t line : {moved, made}) {
    SCOPED_TRACE(line);
    const SubjectLineRecord& l = Line(line);
    EXPECT_EQ(l.SubjectNameIndex, IndexNamed(m.SubjectNames, m.SubjectNameCount, FieldText(l.ASIG)));
    EXPECT_EQ(l.GroupIndex, IndexNamed(m.Groups, m.GroupCount, FieldText(l.GRUP)));
    EXPECT_EQ(l.TeacherIndex, IndexNamed(m.Teachers, m.TeacherCount, FieldText(l.PROF)));
    EXPECT_NE(l.GroupIndex, NoEntry);
  }
  EXPECT_EQ(FieldText(Line(made).ASIG), subject);
  EXPECT_EQ(FieldText(Line(made).NHORAS), "2");
  EXPECT_EQ(std::string(Line(made).CUAD, sizeof Line(made).CUAD), std::string(GridCells, '.'));
}

TEST_F(CrossTableTabTest, TheAxisButtonsRefuseTheOtherAxisKindAndTheCellCommandsFollowTheCell) {
  OpenCrossTable();
  // Groups are the columns: "Grupos" in the rows snaps back.
  QTest::mouseClick(FindNamed<QRadioButton>(data_, "BGrupFilas"), Qt::LeftButton);
  EXPECT_EQ(data_->Pga.PgaRowKind, 'P');
  EXPECT_TRUE(FindNamed<QRadioButton>(data_, "BProfFilas")->isChecked());
  QTest::mouseClick(FindNamed<QRadioButton>(data_, "BAsigFilas"), Qt::LeftButton);
  EXPECT_EQ(data_->Pga.PgaRowKind, 'A');
  EXPECT_EQ(table_->model()->rowCount(), data_->Pga.PgaSubjectAxis.size());
  EXPECT_TRUE(FindNamed<QLineEdit>(data_, "wwDBLookupComboDlgProf2")->isEnabled());
  EXPECT_FALSE(FindNamed<QLineEdit>(data_, "wwDBLookupComboDlgAsig2")->isEnabled());

  // Cut takes the line out of the model; paste brings a copy into an empty
  // cell.
  const PgaCell full = FirstCell(true);
  const PgaCell empty = FirstCell(false);
  Click(full);
  QMenu* menu = data_->PopupMenu2();
  QAction* cut = menu->findChild<QAction*>("MCortar0");
  QAction* paste = menu->findChild<QAction*>("MPegar0");
  ASSERT_TRUE(cut->isEnabled());
  const int32_t line = data_->Pga.GetPgaCellLine(full.Row, full.Column);
  cut->trigger();
  EXPECT_EQ(Line(line).ID, NoEntry);
  Click(empty);
  ASSERT_TRUE(paste->isEnabled());
  paste->trigger();
  const int32_t pasted = data_->Pga.GetPgaCellLine(empty.Row, empty.Column);
  EXPECT_TRUE(IsRealLine(pasted));
  // The main window's delete acts on the cell too.
  main_->UpdateActions();
  QAction* erase = main_->Command("MBorrar");
  ASSERT_TRUE(erase->isEnabled());
  erase->trigger();
  EXPECT_EQ(Line(pasted).ID, NoEntry);
  EXPECT_EQ(data_->Pga.GetPgaCellLine(empty.Row, empty.Column), NoEntry);
  // Showing the page again puts teachers and groups back on the axes.
  ClickTab(DataPage::TabAsig);
  ClickTab(DataPage::TabPGA);
  EXPECT_EQ(data_->Pga.PgaRowKind, 'P');
  EXPECT_EQ(data_->Pga.PgaColumnKind, 'G');
  EXPECT_TRUE(FindNamed<QRadioButton>(data_, "BProfFilas")->isChecked());
}

}  // namespace

// A timetable made on primaria (every ring at the first cell it fits), then
// edited on "Pr/Gr/As" and saved at once, three times: a placed line (in no
// connection) cut and pasted into an empty cell, another copied and pasted
// into an empty cell, and a new line made in the panel (an hour, one
// session). Each file holds a session for every hour of every line, the new
// ones unplaced, and every other placement as it stood; the cut line's cell
// is free in the model as in the file, and the timetable windows are told
// so at once. Reopened, the file rebuilds its sessions without a word.
TEST_F(CrossTableTabTest, ASaveHoldsASessionForEveryHourOfEveryLine) {
  OpenSchool("primaria.DAT", [](TimetableModel& model) {
    model.Parameters.UseTeacherGroupRoomView = 1;
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    const int cells = model.Parameters.DaysPerWeek * model.Parameters.HoursPerDay * 2;
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      if (FindRingHead(i) != i) continue;
      for (int cell = 0; cell < cells && model.Sessions[i].PlacedCell == NotPlaced; cell += 2) PlaceRing(i, cell);
    }
    model.SessionsReorganised = true;
    model.DataModified = false;
  });
  ClickTab(DataPage::TabPGA);
  table_ = FindNamed<QTableView>(data_, "OvcTablePGA");
  // Where every placed session of a line stands: (line, cell) pairs.
  const auto placements = [] {
    std::multiset<std::pair<int, int>> placed;
    const TimetableModel& m = Model();
    for (int i = 0; i <= m.LastSessionIndex; ++i) {
      const SessionRecord& s = m.Sessions[static_cast<std::size_t>(i)];
      if (IsRealSession(s) && s.PlacedCell != NotPlaced) placed.emplace(s.Line, s.PlacedCell);
    }
    return placed;
  };
  const auto command = [&](PgaCell cell, void (TMarcoDatos::*run)()) {
    Click(cell);
    data_->Pga.PgaRememberedCell = cell;
    (data_->*run)();
  };

  // A cell whose line is in no connection: pasted again, a connection's
  // line would join the connection's placement.
  const auto lineCell = [&](int skip) {
    for (int row = 1; row <= data_->Pga.RowCount(); ++row) {
      for (int column = 1; column <= data_->Pga.ColumnCount(); ++column) {
        const int32_t line = data_->Pga.GetPgaCellLine(row, column);
        if (IsRealLine(line) && Line(line).NCON == NoEntry && Line(line).NCONFLEX == NoEntry && skip-- == 0) {
          return PgaCell{row, column};
        }
      }
    }
    return PgaCell{};
  };
  const PgaCell cut = lineCell(0);
  const int32_t cutLine = data_->Pga.GetPgaCellLine(cut.Row, cut.Column);
  ASSERT_TRUE(IsRealLine(cutLine));
  const int32_t teacher = Line(cutLine).TeacherIndex;
  std::multiset<std::pair<int, int>> kept = placements();
  std::vector<int> cutCells;
  for (auto at = kept.begin(); at != kept.end();) {
    if (at->first != cutLine) {
      ++at;
      continue;
    }
    cutCells.push_back(at->second);
    at = kept.erase(at);
  }
  ASSERT_FALSE(cutCells.empty()) << "a placed line is cut";

  const auto liveLines = [] {
    int live = 0;
    for (int i = 0; i < Model().SubjectLineCount; ++i) live += Model().SubjectLines[static_cast<std::size_t>(i)].ID != NoEntry;
    return live;
  };
  const struct {
    const char* what;
    std::function<void()> edit;
    int added;  // lines
  } roads[] = {
      {"Cortar, Pegar into an empty cell",
       [&] {
         // The timetable windows are told at once that the line's sessions
         // left them.
         QSignalSpy told(&ChangeHub(), &ModelChangeHub::TimetableChanged);
         command(cut, &TMarcoDatos::PgaCutLine);
         EXPECT_EQ(told.count(), 1);
         command(FirstCell(false), &TMarcoDatos::PgaPasteLine);
         for (const int cell : cutCells) {
           EXPECT_EQ(Model().Occupancy(EntityTable::Teachers, teacher)[cell], FreeCell) << "cell " << cell;
         }
       },
       0},
      {"Copiar, Pegar into an empty cell",
       [&] {
         command(lineCell(1), &TMarcoDatos::PgaCopyLine);
         command(FirstCell(false), &TMarcoDatos::PgaPasteLine);
       },
       1},
      {"a new line made in the panel",
       [&] {
         Click(FirstCell(false));
         auto* subject = FindNamed<QLineEdit>(data_, "wwDBLookupComboDlgAsig2");
         subject->setFocus();
         subject->setText(QString::fromStdString(std::string(FieldText(Model().SubjectNames[0].ABREV))));
         auto* hours = FindNamed<QLineEdit>(data_, "EdNHoras");
         hours->setFocus();
         QTest::keyClicks(hours, "1");
         auto* sessions = FindNamed<QLineEdit>(data_, "EdSesion");
         sessions->setFocus();
         QTest::keyClicks(sessions, "1");
         FindNamed<QLineEdit>(data_, "EdNCon")->setFocus();
       },
       1},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    const int linesBefore = liveLines();
    road.edit();
    EXPECT_EQ(liveLines(), linesBefore + road.added);
    main_->UpdateActions();
    main_->Command("MSalvarDatos")->trigger();
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
    EXPECT_EQ(placements(), kept) << "the model";
    // The file read back over the model, as a reopening reads it; the
    // data window goes on over the same lines.
    ASSERT_EQ(ReadDataSetFile(path_), 1);
    EXPECT_TRUE(SessionTableFitsLines());
    EXPECT_EQ(placements(), kept) << "the file";
    ASSERT_EQ(RegenerateSessions(), 1);
    EXPECT_TRUE(ui_.Messages().empty()) << "reopened: " << ui_.Messages().front().text;
    EXPECT_EQ(placements(), kept) << "reopened";
    ui_.Clear();
  }
}
