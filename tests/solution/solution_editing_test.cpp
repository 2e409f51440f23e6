// Editing the timetable in the solution window as the user does it: a
// session dragged to a free cell, a drop that cannot be made and one the
// user refuses in the change window (both leave the timetable as it was),
// the pop-up menu's items without a solution, and its keys on the grid;
// the permutation, the exchanges and the clipboard copy driven through
// their dialogs.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/search/change_view.h"
#include "engine/search/room_chooser.h"
#include "generation/change_window.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "shell/workspace_doubles.h"
#include "solution/clipboard_selection_dialog.h"
#include "solution/permutation_dialog.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/permutation_marks.h"
#include "solution/rules/session_texts.h"
#include "solution/solution_window.h"
#include "solution/swap_dialog.h"
#include "solution/timetable_grid.h"
#include "storage/data_set_file.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/run_fixture.h"
#include "support/timetable_builder.h"
#include "support/ui/ui_harness.h"
#include "widgets/model_change_hub.h"

namespace {

class SolutionEditingTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ResetCurrentModel();
    SetDefaultSettings();
    ui_.SetDefaultAnswer(platform::MessageAnswer::Ok);
    autoReorganise_ = AutoReorganise;
    AutoReorganise = false;
    SetRoomChooser(&rooms_);
    SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
    EditedSession = EditedFreeText = -1;

    // ANA and LUIS, groups 1A and 1B, rooms R1 and R2; MAT 1A ANA in R1
    // or R2 (chosen at placing), LEN 1B ANA R2, HIS 1B LUIS R1.
    for (const char* name : {"ANA", "LUIS"}) AddEntity(EntityTable::Teachers, name);
    for (const char* name : {"1A", "1B"}) AddEntity(EntityTable::Groups, name);
    for (const char* name : {"R1", "R2"}) AddEntity(EntityTable::Rooms, name);
    maths_ = Session(AddSubjectLine("MAT", 0, 0, ToBeChosen), 0, 0, ToBeChosen);
    SetField(Model().SubjectLines[Model().Sessions[maths_].Line].AULA[0], "R*");
    language_ = Session(AddSubjectLine("LEN", 1, 0, 1), 1, 0, 1);
    history_ = Session(AddSubjectLine("HIS", 1, 1, 0), 1, 1, 0);
    Model().Sessions[maths_].ChosenRoom = 1;
    PlaceRing(maths_, Cell(0, 0));
    PlaceRing(language_, Cell(1, 0));
    PlaceRing(history_, Cell(1, 1));
    Model().SolutionPresent = true;
    Model().DataModified = false;
    WriteTable("prof.dbf", {"ANA", "LUIS"});
    WriteTable("grup.DBF", {"1A", "1B"});
    WriteTable("aula.DBF", {"R1", "R2"});

    window_->OpenSolutionWorkspace();
    window_->resize(1280, 900);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->LayoutClick(window_->Command("SBLayout3"));
    solution_ = dynamic_cast<TMarcoSoluc*>(window_->ListaMarcoSoluc(0));
    ASSERT_NE(solution_, nullptr);
    grid_ = solution_->CurrentGrid();
    ASSERT_EQ(solution_->CurrentEntity(), 0);  // ANA's week
    grid_->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    AutoReorganise = autoReorganise_;
    EditedSession = EditedFreeText = -1;
    ShellFixture::TearDown();
  }

  // A session of the line for the group, teacher and room.
  int Session(int line, int group, int teacher, int room) {
    const int s = rings_.AddBlock(1, TestMember{.line = line, .group = group, .teacher = teacher, .room = room});
    Model().Sessions[s].SubjectName = AddSubjectName(FieldText(Model().SubjectLines[line].ASIG));
    return s;
  }

  static int Cell(int day, int hour) { return day * 12 + hour * 2; }

  static void WriteTable(const char* file, std::vector<const char*> abbrevs) {
    dbase::Table table;
    table.SetDatabaseName(DatabaseRozedu);
    table.SetTableName(file);
    table.Open();
    int id = 0;
    for (const char* abbrev : abbrevs) {
      table.Append();
      table.SetNumber("N", id + 1);
      table.SetNumber("ID", id++);
      table.SetText("ABREV", abbrev);
      table.Post();
    }
    table.Close();
  }

  // The centre of the cell of a day and hour on ANA's week.
  QPoint At(int day, int hour) const { return grid_->Geometry().CellRect(day + 1, hour + 1).center(); }

  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, from);
    cursorWhileDragging_ = grid_->viewport()->cursor().shape();
    QTest::mouseMove(grid_->viewport(), to);
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, to);
  }

  bool CursorRestored() const { return !grid_->viewport()->testAttribute(Qt::WA_SetCursor); }

  // A command key on the grid's cell, as after a dialog: the main window
  // active again, the focus on the grid.
  void KeyOnCell(QPoint cell, Qt::Key key) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClick(grid_, key, Qt::ControlModifier);
  }

  QAction* Item(const char* name) const {
    QAction* action = solution_->PopupMenuItem(name);
    if (!action) ADD_FAILURE() << "no item " << name;
    return action;
  }

  RingBuilder rings_;
  ScriptedRoomChooser rooms_;
  TMarcoSoluc* solution_ = nullptr;
  TimetableGrid* grid_ = nullptr;
  Qt::CursorShape cursorWhileDragging_ = Qt::ArrowCursor;
  int maths_ = 0, language_ = 0, history_ = 0;
  bool autoReorganise_ = true;
};

TEST_F(SolutionEditingTest, ADropOnAFreeCellPlacesTheSession) {
  ScriptedChangeView view;
  SetChangeView(&view);
  int repaints = 0;
  QObject::connect(&ChangeHub(), &ModelChangeHub::TimetableChanged, solution_, [&] { ++repaints; });
  Drag(At(0, 0), At(2, 3));
  EXPECT_EQ(cursorWhileDragging_, Qt::DragMoveCursor);
  EXPECT_TRUE(CursorRestored());
  EXPECT_TRUE(view.ShownContents().empty()) << "nothing stood in the way";
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(2, 3));
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, 0), Cell(0, 0)), -1);
  EXPECT_TRUE(Model().DataModified);
  EXPECT_GE(repaints, 1);
  EXPECT_EQ(EditedSession, maths_);
  EXPECT_TRUE(window_->StatusSession()->text().startsWith("Asig: MAT  Grup: 1A  Prof: ANA"))
      << window_->StatusSession()->text().toStdString();
  EXPECT_TRUE(window_->StatusSession()->text().endsWith(QString::fromUtf8("(Día: 3, Hora: 4.0)")));
  // The session panel tells the new place at once.
  const auto* place = window_->findChild<QLabel*>("labdh");
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->text(), platform::ToQString(PositionText(Cell(2, 3))));

  // A click on a cell (press and release on it) moves nothing.
  Model().DataModified = false;
  Drag(At(2, 3), At(2, 3));
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(2, 3));
  EXPECT_FALSE(Model().DataModified);
  EXPECT_TRUE(CursorRestored());
}

// The press that gives the window the focus starts a drag: the focus
// arriving after it (a window activated by that click) does not end it.
TEST_F(SolutionEditingTest, TheFocusArrivingAfterThePressKeepsTheDrag) {
  ScriptedChangeView view;
  SetChangeView(&view);
  window_->StatusSession()->setFocusPolicy(Qt::StrongFocus);
  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, At(0, 0));
  window_->StatusSession()->setFocus();
  grid_->setFocus();
  QApplication::processEvents();
  QTest::mouseMove(grid_->viewport(), At(4, 5));
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, At(4, 5));
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(4, 5));
  EXPECT_TRUE(CursorRestored());
}

TEST_F(SolutionEditingTest, ARefusedDropRestoresTheCellAndTheRooms) {
  ScriptedChangeView view;
  SetChangeView(&view);
  // LEN on Tuesday is fixed: MAT cannot go there.
  Model().Sessions[language_].SessionFlags = SessionFixed;
  const TimetableSnapshot before = TimetableSnapshot::Take();
  Drag(At(0, 0), At(1, 0));
  ASSERT_EQ(view.ShownContents().size(), 1u);
  EXPECT_TRUE(view.ShownContents()[0].Content.PlacementImpossible);
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(0, 0));
  EXPECT_EQ(Model().Sessions[maths_].ChosenRoom, 1);
  EXPECT_FALSE(Model().DataModified);
  EXPECT_EQ(EditedSession, -1);
  EXPECT_TRUE(CursorRestored());
}

TEST_F(SolutionEditingTest, ADropThatDisplacesAsksAndNoPonerLeavesTheTimetableAsItWas) {
  InstallChangeWindow();
  Model().FreeTexts[0].Cell = static_cast<int16_t>(Cell(3, 3));
  Model().FreeTexts[0].TeacherId = 0;
  SetField(Model().FreeTexts[0].TextLines[0], "Tutor");
  const TimetableSnapshot before = TimetableSnapshot::Take();
  const std::vector<FreeTextRecord> texts = Model().FreeTexts;
  std::vector<std::string> reasons;
  WhenShown<TFormVerCambios> refuse([&](TFormVerCambios& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
      if (button->isVisible()) reasons.push_back(button->objectName().toStdString());
    }
    QTest::mouseClick(FindNamed<QPushButton>(&window, "BNoPoner"), Qt::LeftButton);
  });
  // LEN holds ANA on Tuesday: it would have to leave.
  Drag(At(0, 0), At(1, 0));
  EXPECT_EQ(refuse.Count(), 1) << "the change window was shown";
  EXPECT_NE(std::find(reasons.begin(), reasons.end(), "BPoner"), reasons.end()) << "the user could have placed it";
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(std::memcmp(Model().FreeTexts.data(), texts.data(), texts.size() * sizeof(FreeTextRecord)), 0);
  EXPECT_FALSE(Model().DataModified);
  EXPECT_TRUE(CursorRestored());
}

// "Salvar &estado actual" while the drop waits for the answer: the state
// holds the timetable as it was before the drag, the dragged session in
// its old cell; the drop then goes on as the user answers.
TEST_F(SolutionEditingTest, AStateSavedWhileADropWaitsHoldsTheTimetableBeforeTheDrag) {
  InstallChangeWindow();
  Model().DataLoaded = true;
  DataFilePath = folder_.File("escuela.DAT");
  SplitDataFilePath();
  const std::string before = EncodeDataSet(Model());
  WhenShown<TFormVerCambios> user([](TFormVerCambios& window) {
    QTest::mouseClick(FindNamed<QPushButton>(&window, "BSalvarEstado"), Qt::LeftButton);
    QTest::mouseClick(FindNamed<QPushButton>(&window, "BPoner"), Qt::LeftButton);
  });
  Drag(At(0, 0), At(1, 0));
  EXPECT_EQ(user.Count(), 1);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(1, 0)) << "placed, as the user then chose";
  EXPECT_EQ(Model().Sessions[language_].PlacedCell, NotPlaced) << "displaced";

  std::string state;
  ASSERT_TRUE(platform::ReadWholeFile(folder_.File("escuela.K01"), state));
  EXPECT_TRUE(state == before) << "the state is the timetable before the drag";
  ASSERT_EQ(LoadDataSet(state), DataSetReadResult::Loaded);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(0, 0));
  EXPECT_EQ(Model().Sessions[language_].PlacedCell, Cell(1, 0));
  DataFilePath.clear();
  SplitDataFilePath();
}

// The same move on a group's week and on the pages of every teacher and
// every room (Monday's hours are the columns shown whole there), the
// session held by the row of its own teacher or room.
TEST_F(SolutionEditingTest, ADragMovesTheSessionInEveryView) {
  ScriptedChangeView view;
  SetChangeView(&view);
  struct Case {
    const char* page;
    bool room;  // the row of the session: ANA, or the room chosen for it
    int toDay;
    int toHour;
  } cases[] = {{"TabGrupo", false, 0, 4}, {"TabProfes", false, 0, 2}, {"TabAulas", true, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    solution_->PageControl()->setCurrentWidget(solution_->PageControl()->findChild<QWidget*>(c.page));
    QApplication::processEvents();
    grid_ = solution_->CurrentGrid();
    ASSERT_TRUE(grid_ && grid_->isVisible());
    const int from = Model().Sessions[maths_].PlacedCell;
    const int32_t entity = c.room ? Model().Sessions[maths_].ChosenRoom : 0;
    const auto point = [&](int cell) {
      const GridCell at = grid_->TimetableGeometry().GridCellOf(cell / 12, cell % 12, entity);
      return grid_->Geometry().CellRect(at.Col, at.Row).center();
    };
    Drag(point(from), point(Cell(c.toDay, c.toHour)));
    EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(c.toDay, c.toHour));
    EXPECT_EQ(cursorWhileDragging_, Qt::DragMoveCursor);
    EXPECT_TRUE(CursorRestored());
  }
}

TEST_F(SolutionEditingTest, WithoutASolutionOrWithDataErrorsThePopupOffersOnlyCopyAndTheWizard) {
  const std::vector<std::string> items = {"MCopiar",       "MQuitar",         "MPoner",        "MEditar",
                                          "MFijar",        "MFijarTodo",      "MFijarHorario", "MMarcar",
                                          "MMarcarTodo",   "MPermutar",       "MIntercambiar", "MConfigurarcelda",
                                          "MMoverGenerar", "MAsistenteMoverGenerar2"};
  struct Case {
    const char* name;
    bool solution;
    int errors;
    std::vector<std::string> enabled;
  } cases[] = {
      {"a solution", true, 0,
       {"MCopiar", "MQuitar", "MPoner", "MEditar", "MFijar", "MFijarTodo", "MFijarHorario", "MMarcar", "MMarcarTodo",
        "MPermutar", "MIntercambiar", "MMoverGenerar", "MAsistenteMoverGenerar2"}},
      {"no solution", false, 0, {"MCopiar", "MAsistenteMoverGenerar2"}},
      {"data errors", true, 1, {"MCopiar", "MAsistenteMoverGenerar2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model().SolutionPresent = c.solution;
    DataErrorFlag = c.errors;
    solution_->PopupMenuSolPopup();
    std::vector<std::string> shown, enabled;
    for (QAction* action : solution_->PopupMenuSol()->actions()) {
      const std::string text = action->text().toStdString();
      shown.push_back(text);
      if (action->isEnabled()) enabled.push_back(text);
    }
    std::vector<std::string> expected;
    for (const std::string& name : c.enabled) expected.push_back(Item(name.c_str())->text().toStdString());
    EXPECT_EQ(enabled, expected);
    ASSERT_EQ(shown.size(), items.size());
    EXPECT_EQ(shown.front(), "C&opiar");
    EXPECT_EQ(shown[1], "&Cortar (Quitar)");
    EXPECT_EQ(shown.back(), "&Asistente (Generar)");
  }
  DataErrorFlag = 0;
}

// The menu's keys act on the grid's selected cell while the grid has the
// focus, and nowhere else.
TEST_F(SolutionEditingTest, ThePopupsKeysActOnTheGridsCell) {
  ScriptedChangeView view;
  SetChangeView(&view);
  solution_->PopupMenuSolPopup();
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, At(0, 0));
  ASSERT_TRUE(grid_->hasFocus());
  QTest::keyClick(grid_, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].SessionFlags, SessionFixed);
  QTest::keyClick(grid_, Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].SessionFlags, SessionMarked);
  // Cut, then put at Thursday's third hour.
  QTest::keyClick(grid_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, NotPlaced);
  EXPECT_EQ(Model().Sessions[maths_].SessionFlags, SessionMarked);
  EXPECT_TRUE(window_->StatusSession()->text().endsWith("(Sin colocar)"));
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, At(3, 2));
  QTest::keyClick(grid_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(3, 2));
  EXPECT_TRUE(window_->StatusSession()->text().endsWith(QString::fromUtf8("(Día: 4, Hora: 3.0)")))
      << window_->StatusSession()->text().toStdString();
  EXPECT_EQ(Model().Sessions[maths_].SessionFlags, SessionMarked);

  // With the focus outside the grids the keys do nothing here.
  window_->StatusSession()->setFocusPolicy(Qt::StrongFocus);
  window_->StatusSession()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(window_->StatusSession(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].SessionFlags, SessionMarked);
}

// Copy on an empty cell that holds a free text holds the text and no
// session; the put elsewhere places the text only.
TEST_F(SolutionEditingTest, ACopiedFreeTextIsPutAloneAtAnotherCell) {
  ScriptedChangeView view;
  SetChangeView(&view);
  FreeTextRecord& text = Model().FreeTexts[0];
  text.Cell = static_cast<int16_t>(Cell(3, 3));
  text.TeacherId = 0;
  SetField(text.TextLines[0], "Tutor");
  Model().FreeTextCount = 1;
  EditedSession = history_;  // held before: the copy replaces it
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, At(3, 3));
  QTest::keyClick(grid_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(EditedSession, -1);
  EXPECT_EQ(EditedFreeText, 0);
  EXPECT_TRUE(window_->StatusSession()->text().contains("Texto: Tutor")) << window_->StatusSession()->text().toStdString();
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, At(4, 5));
  QTest::keyClick(grid_, Qt::Key_V, Qt::ControlModifier);
  const int copy = Model().BuscarTextoLibre(4, 10, EntityTable::Teachers, 0);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(FieldText(Model().FreeTexts[copy].TextLines[0]), "Tutor");
  EXPECT_EQ(Model().BuscarTextoLibre(3, 6, EntityTable::Teachers, 0), 0) << "the copied text stays";
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, 0), Cell(4, 5)), -1);
  EXPECT_EQ(Model().Sessions[history_].PlacedCell, Cell(1, 1));
  EXPECT_TRUE(Model().DataModified);
}

// With the data window beside it, the data window's Ctrl keys (copy,
// filter, ...) do not take the grid's keys away.
TEST_F(SolutionEditingTest, ThePopupsKeysActBesideTheDataWindow) {
  ScriptedChangeView view;
  SetChangeView(&view);
  window_->LayoutClick(window_->Command("SBLayout1"));
  QApplication::processEvents();
  solution_ = dynamic_cast<TMarcoSoluc*>(window_->ListaMarcoSoluc(0));
  ASSERT_NE(solution_, nullptr);
  grid_ = solution_->CurrentGrid();
  ASSERT_TRUE(grid_->isVisible());
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, At(0, 0));
  ASSERT_TRUE(grid_->hasFocus());
  QTest::keyClick(grid_, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].SessionFlags, SessionFixed);
  QTest::keyClick(grid_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(EditedSession, maths_);
  QTest::keyClick(grid_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, NotPlaced);
}

// Two sessions marked cell by cell through the dialog, then rotated; the
// marks go with the rotation. "&Limpiar" empties them, "&Cerrar" leaves
// them.
TEST_F(SolutionEditingTest, PermutarMarksAndRotatesThroughItsDialog) {
  ScriptedChangeView view;
  SetChangeView(&view);
  ClearPermutationMarks();
  const auto command = [&](QPoint cell, const char* button, int shown = 1) {
    WhenShown<TFormPermutar> press([&](TFormPermutar& dialog) {
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, button), Qt::LeftButton);
    });
    KeyOnCell(cell, Qt::Key_U);
    EXPECT_EQ(press.Count(), shown) << button;
  };
  command(At(0, 0), "BMarcar");
  command(At(1, 0), "BMarcar");
  command(At(1, 0), "BCerrar");
  EXPECT_EQ(PermutationMarks[1].Session, maths_);
  EXPECT_EQ(PermutationMarks[2].Session, language_);
  command(At(1, 0), "BPermutar");
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(1, 0));
  EXPECT_EQ(Model().Sessions[language_].PlacedCell, Cell(0, 0));
  EXPECT_EQ(PermutationMarks[1].Session, -1);
  command(At(0, 0), "BMarcar");
  command(At(3, 3), "BLimpiar", 0);  // an empty cell: nothing to mark, no dialog
  EXPECT_EQ(PermutationMarks[1].Session, language_);
  command(At(0, 0), "BLimpiar");
  EXPECT_EQ(PermutationMarks[1].Session, -1);
}

// The dialog preset to ANA's week: her sessions of Monday 1 go to Wednesday
// 4; the teachers of two sets exchanged, the data window's lines filled
// again; Cancel changes nothing.
TEST_F(SolutionEditingTest, IntercambiarExchangesSlotsAndTeachersThroughItsDialog) {
  ScriptedChangeView view;
  SetChangeView(&view);
  window_->LayoutClick(window_->Command("SBLayout1"));
  QApplication::processEvents();
  solution_ = dynamic_cast<TMarcoSoluc*>(window_->ListaMarcoSoluc(0));
  grid_ = solution_->CurrentGrid();
  ASSERT_NE(window_->MarcoDatos(), nullptr);
  const TimetableSnapshot before = TimetableSnapshot::Take();
  {
    std::vector<std::string> filters;
    WhenShown<TFormIntercambiar> cancel([&](TFormIntercambiar& dialog) {
      for (const char* name : {"wwDBLookupComboDlgProfes", "wwDBLookupComboDlgGrupos", "wwDBLookupComboDlgAulas"}) {
        filters.push_back(FindNamed<QLineEdit>(&dialog, name)->text().toStdString());
      }
      EXPECT_EQ(FindNamed<QSpinBox>(&dialog, "EdDia1")->maximum(), 5);
      EXPECT_EQ(FindNamed<QSpinBox>(&dialog, "EdHora2")->maximum(), 20);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancelardh"), Qt::LeftButton);
    });
    KeyOnCell(At(0, 0), Qt::Key_I);
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_EQ(filters, (std::vector<std::string>{"ANA", "*", "*"}));
    EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  }
  {
    WhenShown<TFormIntercambiar> slotSwap([&](TFormIntercambiar& dialog) {
      FindNamed<QSpinBox>(&dialog, "EdDia1")->setValue(1);
      FindNamed<QSpinBox>(&dialog, "EdHora1")->setValue(1);
      FindNamed<QSpinBox>(&dialog, "EdDia2")->setValue(3);
      FindNamed<QSpinBox>(&dialog, "EdHora2")->setValue(4);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOKdh"), Qt::LeftButton);
    });
    KeyOnCell(At(0, 0), Qt::Key_I);
    EXPECT_EQ(slotSwap.Count(), 1);
    EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(2, 3));
    EXPECT_EQ(Model().Sessions[language_].PlacedCell, Cell(1, 0));
  }
  // LEN 1B ANA with HIS 1B LUIS.
  UnsavedEdits = false;
  log_.clear();
  WhenShown<TFormIntercambiar> teachers([&](TFormIntercambiar& dialog) {
    auto* pages = FindNamed<QTabWidget>(&dialog, "PageControl");
    pages->setCurrentWidget(FindNamed<QWidget>(&dialog, "TabTextoLibre"));
    const std::pair<const char*, const char*> texts[] = {
        {"wwDBLookupComboDlgNomAsg1", "LEN"}, {"wwDBLookupComboDlgGrupos1", "1B"}, {"wwDBLookupComboDlgProfes1", "ANA"},
        {"wwDBLookupComboDlgNomAsg2", "HIS"}, {"wwDBLookupComboDlgGrupos2", "1B"}, {"wwDBLookupComboDlgProfes2", "LUIS"}};
    for (const auto& [name, text] : texts) FindNamed<QLineEdit>(&dialog, name)->setText(text);
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOKProfes"), Qt::LeftButton);
  });
  KeyOnCell(At(1, 0), Qt::Key_I);
  EXPECT_EQ(teachers.Count(), 1);
  EXPECT_EQ(Model().Sessions[language_].Teacher, 1);
  EXPECT_EQ(Model().Sessions[history_].Teacher, 0);
  EXPECT_EQ(FieldText(Model().SubjectLines[Model().Sessions[language_].Line].PROF), "LUIS");
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_NE(Logged().find("MarcoDatos.CargarAsig"), std::string::npos) << Logged();
  UnsavedEdits = false;
}

// The selection dialog of ANA's page: Cancel leaves the clipboard as it
// was; OK puts her timetable there. From the page of every teacher the
// table form, without markers, names each teacher in Unicode.
TEST_F(SolutionEditingTest, TheClipboardTakesTheTimetablesOnlyAfterOK) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("antes"));
  QString caption;
  {
    bool departmentShown = false;
    WhenShown<TFormSelecClip> cancel([&](TFormSelecClip& dialog) {
      caption = dialog.windowTitle();
      departmentShown = FindNamed<QWidget>(&dialog, "EdDepart")->isVisible();
      // The markers, checked again, clear the identifier and the headers.
      auto* markers = FindNamed<QCheckBox>(&dialog, "CBMarcas");
      auto* days = FindNamed<QCheckBox>(&dialog, "CBDias");
      EXPECT_TRUE(markers->isChecked());
      markers->click();
      days->click();
      markers->click();
      EXPECT_FALSE(days->isChecked());
      // The timetables' numbers take digits only.
      for (const char* name : {"EdDesde", "EdHasta"}) {
        auto* number = FindNamed<QLineEdit>(&dialog, name);
        QTest::keyClicks(number, "ZZZQ1x2");
        EXPECT_EQ(number->text(), "12") << name;
      }
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancelar"), Qt::LeftButton);
    });
    window_->Command("SpeedButtonCopiaClip")->trigger();
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_EQ(caption, QString::fromUtf8("Selección de profesores"));
    EXPECT_TRUE(departmentShown);
    EXPECT_EQ(clipboard->text(), QStringLiteral("antes"));
  }
  {
    WhenShown<TFormSelecClip> current([&](TFormSelecClip& dialog) {
      FindNamed<QCheckBox>(&dialog, "CBHorActual")->click();
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
    });
    window_->Command("SpeedButtonCopiaClip")->trigger();
    EXPECT_EQ(current.Count(), 1);
  }
  const QString text = clipboard->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("KINICIO\t\t\t\t\nMAT  1A  \tLEN  1B  \t\t\t\n"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("KFIN\t\t\t\t\n\t\t\t\t\n"))) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("KINICIO")), 1);

  SetField(Model().Teachers[0].NOMBRE, "Ana N\xFA\xF1" "ez");
  solution_->PageControl()->setCurrentWidget(solution_->PageControl()->findChild<QWidget*>("TabProfes"));
  QApplication::processEvents();
  bool markersShown = true;
  WhenShown<TFormSelecClip> table([&](TFormSelecClip& dialog) {
    caption = dialog.windowTitle();
    markersShown = FindNamed<QWidget>(&dialog, "CBMarcas")->isVisible();
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  });
  window_->Command("SpeedButtonCopiaClip")->trigger();
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(caption, QString::fromUtf8("Selección de horarios de profesores"));
  EXPECT_FALSE(markersShown);
  EXPECT_TRUE(clipboard->text().startsWith(QString::fromUtf8("Ana Núñez\tMAT  1A  \t"))) << clipboard->text().toStdString();
}

}  // namespace

// A week of six days on a window that shows a sliver of the sixth: a drag
// held near the grid's right edge scrolls the grid a day at a time, and the
// session dropped on the day that came into view lands there; dropped on
// the sliver at once, it lands on the cell under the pointer too.
TEST_F(SolutionEditingTest, ADragNearTheGridsEdgeScrollsItAndLandsUnderThePointer) {
  ScriptedChangeView view;
  SetChangeView(&view);
  Model().Parameters.DaysPerWeek = 6;
  grid_->ConfigurarRejilla(grid_->GridMode(), *grid_->CurrentLayout());
  QApplication::processEvents();
  // The window narrowed until Saturday (column 6) shows a third of itself.
  const DrawGridGeometry& g = grid_->Geometry();
  const QRect saturday = g.CellRect(6, 1);
  ASSERT_FALSE(saturday.isEmpty());
  window_->resize(window_->width() - (g.ClientWidth() - saturday.left() - saturday.width() / 3), window_->height());
  QApplication::processEvents();
  ASSERT_EQ(g.LeftCol(), 1);
  const QRect sliver = g.CellRect(6, 4);
  ASSERT_FALSE(sliver.isEmpty());
  ASSERT_GT(sliver.right(), g.ClientWidth()) << "Saturday cut off";
  const QPoint onSliver(g.ClientWidth() - 4, sliver.center().y());

  // Held near the edge: the grid scrolls until Saturday shows whole.
  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, At(0, 0));
  QTest::mouseMove(grid_->viewport(), onSliver);
  EXPECT_EQ(g.LeftCol(), 1) << "not before the drag has stayed there";
  ASSERT_LT(g.LeftCol(), g.MaxLeftCol());
  EXPECT_TRUE(QTest::qWaitFor([&] { return g.LeftCol() == g.MaxLeftCol(); }, 3000));
  const QPoint onSaturday = At(5, 3);
  ASSERT_FALSE(g.CellRect(6, 4).isEmpty());
  ASSERT_LE(g.CellRect(6, 4).right(), g.ClientWidth()) << "Saturday whole";
  QTest::mouseMove(grid_->viewport(), onSaturday);
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, onSaturday);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(5, 3));

  // Back to Monday's view; the session dragged from Saturday straight onto
  // Saturday's sliver of another hour, released at once.
  grid_->SetTopLeft(1, 1);
  ASSERT_EQ(g.LeftCol(), 1);
  const QPoint hourFive(g.ClientWidth() - 4, g.CellRect(6, 5).center().y());
  PlaceRing(maths_, Cell(0, 0));
  ASSERT_EQ(Model().Sessions[maths_].PlacedCell, Cell(0, 0));
  Model().DataModified = false;
  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, At(0, 0));
  QTest::mouseMove(grid_->viewport(), hourFive);
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, hourFive);
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, Cell(5, 4));
  EXPECT_TRUE(Model().DataModified);
  EXPECT_LE(g.CellRect(6, 5).right(), g.ClientWidth()) << "the cell dropped on shows whole";

  // A click on the sliver still selects nothing.
  grid_->SetTopLeft(1, 1);
  const int column = grid_->Col();
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, hourFive);
  EXPECT_EQ(grid_->Col(), column);
  EXPECT_EQ(g.LeftCol(), 1);
}
