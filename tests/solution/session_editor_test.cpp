// The session editor: opened by "Editar" on a cell of a connection, with
// the placed session's boxes closed, the lines of the connection listed and
// another row showing that line's session that is still to place; "Otra"
// going round the blocks of a subject, "Cerrar" choosing the "*" teacher
// of the session shown, and the free text written at the opener's cell.
#include "solution/session_editor_dialog.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "engine/model/session_rings.h"
#include "solution/connection_grid.h"
#include "solution/session_boxes.h"
#include "solution/solution_window_fixture.h"
#include "solution/timetable_grid.h"
#include "storage/data_module.h"
#include "support/timetable_builder.h"
#include "widgets/data_grid.h"

namespace {

constexpr int kConnection = 4;

class SessionEditorTest : public SolutionWindowFixture {
 protected:
  // MAT of 1A with ANA and ING of 1B with LUIS taught together
  // (connection 4, two units: the first placed on Monday's first hour),
  // HIS of 1A with EVA twice, and EF of 1B with a "*" teacher, LUIS or
  // EVA; the subject lines in asig.dbf as the data window writes them.
  void SetUp() override {
    SolutionWindowFixture::SetUp();
    SmallSchool();
    TimetableModel& model = Model();
    for (const char* subject : {"MAT", "ING", "HIS", "EF"}) AddSubjectName(subject);
    const int maths = AddSubjectLine("MAT", 0, 0, 0);
    const int english = AddSubjectLine("ING", 1, 1, 1);
    const int history = AddSubjectLine("HIS", 0, 2, 0);
    const int sport = AddSubjectLine("EF", 1, ToBeChosen, 1);
    for (int line : {maths, english}) model.SubjectLines[line].NCON = kConnection;
    for (int line : {maths, english, history, sport}) SetField(model.SubjectLines[line].SESI, "11");
    SetField(model.SubjectLines[sport].PROF, "*");

    ConnectionRecord& connection = model.Connections[kConnection];
    connection.Rows = 2;
    connection.Columns = 2;
    ConnectionCell empty{};
    empty.Line = NoEntry;
    empty.Length = NoByte;
    model.ConnectionLists[kConnection].LayoutCells.assign(3 * 2, empty);
    for (int column = 0; column < 2; ++column) {
      const int ring = rings_.Add({{.line = maths, .group = 0, .teacher = 0, .room = 0, .connection = kConnection},
                                   {.line = english, .group = 1, .teacher = 1, .room = 1, .connection = kConnection}});
      for (int row = 0; row < 2; ++row) {
        SessionRecord& s = model.Sessions[ring + row];
        s.LayoutRow = uint8_t(row);
        s.LayoutColumn = uint8_t(column);
        model.GetConnectionCell(kConnection, row, column)->Line = s.Line;
      }
      connected_[column] = ring;
    }
    PlaceRing(connected_[0], 0);
    history_[0] = rings_.AddBlock(1, TestMember{.line = history, .group = 0, .teacher = 2, .room = 0});
    history_[1] = rings_.AddBlock(1, TestMember{.line = history, .group = 0, .teacher = 2, .room = 0});
    sport_ = rings_.AddBlock(1, TestMember{.line = sport, .group = 1, .teacher = ToBeChosen, .room = 1});
    TeacherSubjectRecord& row = model.TeacherSubjects[0];
    row.ID = 0;
    for (int32_t& teacher : row.TeacherIndexes) teacher = NoEntry;
    row.TeacherIndexes[0] = 1;
    row.TeacherIndexes[1] = 2;
    row.NGR[0] = row.NGR[1] = 5;
    model.TeacherSubjectCount = 1;
    model.Sessions[sport_].TeacherSubject = 0;
    model.SolutionPresent = true;

    dbase::Table lines;
    lines.SetDatabaseName(DatabaseRozedu);
    lines.SetTableName("asig.dbf");
    lines.Open();
    for (int line = 0; line < model.SubjectLineCount; ++line) {
      const SubjectLineRecord& record = model.SubjectLines[line];
      lines.Append();
      lines.SetNumber("N", line + 1);
      lines.SetNumber("ID", line);
      lines.SetText("ASIG", FieldText(record.ASIG));
      lines.SetText("GRUP", FieldText(record.GRUP));
      lines.SetText("PROF", FieldText(record.PROF));
      lines.SetText("AULA0", FieldText(record.AULA[0]));
      lines.SetText("SESI", FieldText(record.SESI));
      if (record.NCON != NoEntry) lines.SetText("NCON", std::to_string(record.NCON));
      lines.Post();
    }
    lines.Close();
  }

  static QPushButton* Button(QWidget& dialog, const char* name) { return FindNamed<QPushButton>(&dialog, name); }

  RingBuilder rings_;
  int connected_[2] = {};
  int history_[2] = {};
  int sport_ = -1;
};

// "Editar" on the cell of MAT: its connection's lines and grid; the placed
// session cannot be reassigned; the row of ING shows its unit still to
// place, which can.
TEST_F(SessionEditorTest, ACellsConnectionIsShownAndAnotherRowItsUnplacedSession) {
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  window->TablaProf().Next();  // ANA
  TimetableGrid* grid = window->CurrentGrid();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->Geometry().CellRect(1, 1).center());

  bool looked = false;
  WhenShown<TFormEditarSesion1> editor([&](TFormEditarSesion1& dialog) {
    looked = true;
    EXPECT_EQ(dialog.ShownSession(), connected_[0]);
    EXPECT_FALSE(dialog.Boxes().TeacherBox->isEnabled()) << "placed";
    DataGrid* lines = dialog.DBGridAsig();
    EXPECT_EQ(lines->model()->rowCount(), 2) << "MAT and ING, the lines of the connection";
    EXPECT_EQ(DataMod->TablaAsigEditSes.GetText("ASIG"), "MAT");
    EXPECT_EQ(dialog.DGConex()->Plan().Rows(), 3);
    EXPECT_EQ(dialog.DGConex()->Plan().Columns(), 2);

    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(1, 1)).center());
    EXPECT_EQ(dialog.ShownSession(), connected_[1] + 1) << "ING's unit still to place";
    EXPECT_EQ(EditedSession, connected_[1] + 1);
    EXPECT_TRUE(dialog.Boxes().TeacherBox->isEnabled());
    Button(dialog, "BCerrar")->click();
  });
  window_->Command("SpeedButtonEditar")->trigger();
  EXPECT_TRUE(looked);
  EXPECT_EQ(EditedSession, connected_[1] + 1) << "held for a put";
}

TEST_F(SessionEditorTest, OtherGoesRoundCloseChoosesTheTeacherAndOkWritesTheText) {
  window_->OpenSolutionWorkspace();
  // "Otra" after the last HIS block comes back to the first.
  {
    EditedSession = history_[1];
    TFormEditarSesion1 dialog(Window(0));
    dialog.SetOpener(EntityTable::Teachers, 2, 0, 0);
    dialog.FormActivate();
    ASSERT_EQ(dialog.ShownSession(), history_[1]);
    Button(dialog, "BOtraSesion")->click();
    EXPECT_EQ(dialog.ShownSession(), history_[0]);
    Button(dialog, "BOtraSesion")->click();
    EXPECT_EQ(dialog.ShownSession(), history_[1]);
  }
  // Closed on EF, its "*" teacher is chosen.
  {
    EditedSession = sport_;
    TFormEditarSesion1 dialog(Window(0));
    dialog.SetOpener(EntityTable::Groups, 1, 0, 0);
    dialog.FormActivate();
    Button(dialog, "BCerrar")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Model().Sessions[sport_].ChosenTeacher, 1) << "LUIS, the first of the row";
  }
  // Nothing held: the text page, written at the opener's cell for its
  // timetable.
  {
    EditedSession = EditedFreeText = CurrentFreeText = -1;
    TFormEditarSesion1 dialog(Window(0));
    dialog.SetOpener(EntityTable::Groups, 1, 2, 4);
    dialog.FormActivate();
    EXPECT_EQ(dialog.PageControl()->currentWidget()->objectName(), "TabTextoLibre");
    EXPECT_EQ(dialog.Boxes().GroupTextBox->text(), "1B");
    dialog.Boxes().LineBoxes[0]->setText("Excursion");
    Button(dialog, "BOKTextos")->click();
    const int text = Model().BuscarTextoLibre(2, 4, EntityTable::Groups, 1);
    ASSERT_GE(text, 0);
    EXPECT_STREQ(Model().FreeTexts[text].TextLines[0], "Excursion");
    EXPECT_EQ(EditedFreeText, text);
  }
}

// A session of "Sin colocar" given another teacher in the editor: the list
// on screen shows the teacher once the editor is closed.
TEST_F(SessionEditorTest, AReassignmentShowsInTheListOnScreen) {
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  window->PageControl()->setCurrentWidget(FindNamed<QWidget>(window, "TabSinColocar"));
  dbase::Table& table = DataMod->TablaSinColocar;
  const auto shownTeacher = [&] {
    for (int row = 0; row < table.RowCount(); ++row) {
      if (table.RowData(row).Integer("POSICION") == history_[0]) return table.RowData(row).Text("PROFR");
    }
    return std::string("(not listed)");
  };
  ASSERT_EQ(shownTeacher(), "");
  table.First();
  while (table.Current().Integer("POSICION") != history_[0]) table.Next();

  WhenShown<TFormEditarSesion1> editor([&](TFormEditarSesion1& dialog) {
    ASSERT_EQ(dialog.ShownSession(), history_[0]);
    dialog.Boxes().TeacherBox->setText("LUIS");
    Button(dialog, "BCerrar")->click();
  });
  emit window->PopupMenuSinColocar()->aboutToShow();
  window->PopupMenuItem("MEditar2")->trigger();
  ASSERT_EQ(editor.Count(), 1);
  ASSERT_EQ(Model().Sessions[history_[0]].TeacherOverride, 1);
  for (int waited = 0; waited < 20 && shownTeacher() != "LUIS"; ++waited) QTest::qWait(50);
  EXPECT_EQ(shownTeacher(), "LUIS");
}

// The third row of "Sin colocar" edited and reassigned: once the editor is
// closed and the list refilled, its row is still the current one, and the
// session panel shows the session held.
TEST_F(SessionEditorTest, TheListKeepsItsRowOnceRefilledAfterTheEditor) {
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  window->PageControl()->setCurrentWidget(FindNamed<QWidget>(window, "TabSinColocar"));
  dbase::Table& table = DataMod->TablaSinColocar;
  ASSERT_GE(table.RowCount(), 3);
  constexpr int kRow = 2;
  const int32_t session = static_cast<int32_t>(table.RowData(kRow).Integer("POSICION"));
  ASSERT_TRUE(session == history_[0] || session == history_[1]) << "a session the editor can reassign";
  DataGrid* grid = window->ReportGrid(ReportTab::SinColocar);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(kRow, 1)).center());
  ASSERT_EQ(CurrentSession, session);

  WhenShown<TFormEditarSesion1> editor([&](TFormEditarSesion1& dialog) {
    ASSERT_EQ(dialog.ShownSession(), session);
    dialog.Boxes().TeacherBox->setText("LUIS");
    Button(dialog, "BCerrar")->click();
  });
  emit window->PopupMenuSinColocar()->aboutToShow();
  window->PopupMenuItem("MEditar2")->trigger();
  ASSERT_EQ(editor.Count(), 1);
  const auto refilled = [&] { return table.RowData(kRow).Text("PROFR") == "LUIS"; };
  for (int waited = 0; waited < 20 && !refilled(); ++waited) QTest::qWait(50);
  ASSERT_TRUE(refilled());
  EXPECT_EQ(table.Row(), kRow);
  EXPECT_EQ(CurrentSession, session) << "the session panel";
  EXPECT_EQ(EditedSession, session) << "the session held";
}

}  // namespace
