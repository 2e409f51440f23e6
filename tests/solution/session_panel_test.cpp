// The session panel in the main window, as the user meets it: docked in
// the side panel with the summary of the timetable shown from the start, a
// clicked cell described on its session page, a changed teacher put back
// at the session's own cell (or, refused in the change window, nothing
// changed at all), and on a report page only what needs no cell.
#include "solution/session_panel_form.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "bench/headless_generation.h"
#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/search/change_view.h"
#include "platform/qt/qt_text.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/timetable_summary.h"
#include "solution/session_boxes.h"
#include "solution/solution_window_fixture.h"
#include "solution/timetable_grid.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "support/run_fixture.h"
#include "support/timetable_builder.h"

namespace {

class SessionPanelTest : public SolutionWindowFixture {
 protected:
  void SetUp() override {
    SolutionWindowFixture::SetUp();
    SetChangeView(&view_);
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SolutionWindowFixture::TearDown();
  }

  // The small school with a timetable: MAT of 1A with ANA, a two-hour
  // block from Monday's first hour, fixed; FIS of 1B with LUIS and HIS of
  // 1A with EVA on Tuesday's first hour; LEN of 1B with EVA not placed.
  TMarcoSoluc* SchoolWithATimetable() {
    SmallSchool();
    for (const char* subject : {"MAT", "FIS", "LEN", "HIS"}) AddSubjectName(subject);
    const int maths = AddSubjectLine("MAT", 0, 0, 0);
    const int physics = AddSubjectLine("FIS", 1, 1, 1);
    const int language = AddSubjectLine("LEN", 1, 2, 1);
    const int history = AddSubjectLine("HIS", 0, 2, 0);
    maths_ = rings_.AddBlock(2, TestMember{.line = maths, .group = 0, .teacher = 0, .room = 0});
    for (int unit : {maths_, maths_ + 1}) {
      Model().Sessions[unit].BlockLink = 1;
      Model().Sessions[unit].SessionFlags = SessionFixed;
    }
    PlaceRing(maths_, 0);
    physics_ = rings_.AddBlock(1, TestMember{.line = physics, .group = 1, .teacher = 1, .room = 1});
    PlaceRing(physics_, 12);
    language_ = rings_.AddBlock(1, TestMember{.line = language, .group = 1, .teacher = 2, .room = 1});
    PlaceRing(rings_.AddBlock(1, TestMember{.line = history, .group = 0, .teacher = 2, .room = 0}), 12);
    Model().SolutionPresent = true;
    window_->OpenSolutionWorkspace();
    ShowMainWindow();
    TMarcoSoluc* window = Window(0);
    window->TablaProf().Next();  // ANA
    return window;
  }

  void Click(TMarcoSoluc* window, int day, int hour) {
    TimetableGrid* grid = window->CurrentGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->Geometry().CellRect(day + 1, hour + 1).center());
  }
  static QString Text(const char* label) { return FindNamed<QLabel>(Panel(), label)->text(); }
  static QPushButton* Button(const char* name) { return FindNamed<QPushButton>(Panel(), name); }
  static int32_t TeacherAt(int32_t teacher, int cell) { return Occupant(GridOf(EntityTable::Teachers, teacher), cell); }

  ScriptedChangeView view_;
  RingBuilder rings_;
  int maths_ = -1, physics_ = -1, language_ = -1;
};

// A school the generator placed, opened: the panel stands in the side panel
// and shows the summary of the teacher shown, with no click, and again
// after an edit.
TEST_F(SessionPanelTest, ASolvedSchoolShowsThePanelWithItsSummary) {
  SolvedSmallSchool();
  if (HasFatalFailure()) return;
  window_->OpenSolutionWorkspace();
  ShowMainWindow();
  TMarcoSoluc* window = Window(0);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->parentWidget(), window_->PanelInfo());
  EXPECT_TRUE(Panel()->isVisible());
  const auto summary = [&] {
    return platform::ToQString(SummaryTextOf(SingleTeacherMode, EntityTable::Teachers, window->CurrentEntity()).value());
  };
  EXPECT_EQ(Hours(), summary());
  EXPECT_TRUE(Hours().startsWith("Profesor: ")) << Hours().toStdString();

  // A session cut: the figures follow.
  const int32_t* week = GridOf(EntityTable::Teachers, window->CurrentEntity());
  int busy = 0;
  while (Occupant(week, busy) < 0) ++busy;
  Click(window, busy / CellsPerDay(), busy % CellsPerDay() / 2);
  const QString before = Hours();
  window->MQuitarClick();
  EXPECT_NE(Hours(), before);
  EXPECT_EQ(Hours(), summary());
}

// A click describes the cell's session; a changed teacher put back at the
// block's own cell; "&No poner" in the change window changes nothing.
TEST_F(SessionPanelTest, ACellsSessionIsShownAndPutBackWithAnotherTeacher) {
  TMarcoSoluc* window = SchoolWithATimetable();
  Click(window, 0, 1);  // the block's second hour
  ASSERT_EQ(CurrentSession, maths_ + 1);
  EXPECT_EQ(Text("labNomAsg"), "MAT");
  EXPECT_EQ(Text("labProf"), "ANA");
  EXPECT_EQ(Text("labGrup"), "1A");
  EXPECT_EQ(Text("labAula"), "R1");
  EXPECT_EQ(Text("labses"), QString::fromUtf8("Sesión actual - Duración : 2"));
  EXPECT_EQ(Text("labdh"), QString::fromUtf8("Día: 1, Hora: 2.0"));
  EXPECT_TRUE(Button("BQuitar")->isEnabled());
  EXPECT_TRUE(Button("BDisgregar")->isEnabled());
  EXPECT_EQ(Panel()->PageControl()->currentWidget()->objectName(), "TabSesion");

  // EVA instead of ANA, typed into the box: the block is taken out and put
  // back at Monday's first hour, fixed as it was.
  SessionBox* teacher = Panel()->Boxes().TeacherBox;
  teacher->setFocus();
  QTest::keyClicks(teacher, "EVA");
  EXPECT_EQ(EditedSession, maths_ + 1);
  Button("BPoner")->click();
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, 0);
  EXPECT_EQ(TeacherAt(2, 0), maths_);
  EXPECT_EQ(TeacherAt(2, 2), maths_ + 1);
  EXPECT_EQ(TeacherAt(0, 0), -1);
  EXPECT_EQ(Model().Sessions[maths_].TeacherOverride, 2);
  EXPECT_EQ(Model().Sessions[maths_ + 1].SessionFlags, SessionFixed);
  EXPECT_EQ(teacher->text(), "EVA");

  // FIS of LUIS on Tuesday given to EVA, who teaches HIS then: the change
  // window shows what would move; "&No poner" changes nothing at all.
  window->TablaProf().Next();  // LUIS
  Click(window, 1, 0);
  ASSERT_EQ(CurrentSession, physics_);
  teacher->setFocus();
  QTest::keyClicks(teacher, "EVA");
  view_.QueueButton(ChangeViewDoNotPlace);
  const EditSnapshot before = EditSnapshot::Take();
  Button("BPoner")->click();
  EXPECT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(TeacherAt(1, 12), physics_);
}

// On a report page the panel offers only what needs no timetable cell; a
// cut from the panel keeps the block's fixed state.
TEST_F(SessionPanelTest, OnAReportPageOnlyCopyCleanAndEditAreOffered) {
  TMarcoSoluc* window = SchoolWithATimetable();
  Click(window, 0, 0);
  Button("BQuitar")->click();
  EXPECT_EQ(Model().Sessions[maths_].PlacedCell, NotPlaced);
  EXPECT_EQ(Model().Sessions[maths_ + 1].SessionFlags, SessionFixed) << "cut as the window cuts";
  EXPECT_EQ(EditedSession, maths_);

  ShowPage(window, "TabSinColocar");
  ASSERT_GE(CurrentSession, 0);
  EXPECT_TRUE(Panel()->isVisible());
  QTabWidget* pages = Panel()->PageControl();
  EXPECT_FALSE(pages->isTabEnabled(pages->indexOf(FindNamed<QWidget>(Panel(), "TabTextoLibre"))));
  std::string enabled;
  for (const char* name : {"BLimpiar", "BBuscaSesion", "BDisgregar", "BCopiar", "BQuitar", "BPoner", "BEditar"}) {
    if (Button(name)->isEnabled()) enabled += std::string(name) + " ";
  }
  EXPECT_EQ(enabled, "BLimpiar BBuscaSesion BCopiar BEditar ");
  EXPECT_FALSE(Panel()->Boxes().TeacherBox->isEnabled());
}

// The text page shows a free text far up the table and puts what is typed
// in the cell clicked, for the timetable clicked.
TEST_F(SessionPanelTest, TheTextPageShowsAndPutsTheCellsText) {
  TMarcoSoluc* window = SchoolWithATimetable();
  FreeTextRecord& far = Model().FreeTexts[450];
  EmptyFreeText(far);
  far.Cell = 4;  // Monday's third hour
  far.TeacherId = 0;
  far.GroupId = 1;
  SetField(far.TextLines[0], "Guardia");
  Model().FreeTextCount = 451;
  Click(window, 0, 2);
  ASSERT_EQ(CurrentFreeText, 450);
  EXPECT_EQ(Panel()->PageControl()->currentWidget()->objectName(), "TabTextoLibre");
  SessionBoxes& boxes = Panel()->Boxes();
  EXPECT_EQ(boxes.LineBoxes[0]->text(), "Guardia");
  EXPECT_EQ(boxes.TeacherTextBox->text(), "ANA");
  EXPECT_EQ(boxes.GroupTextBox->text(), "1B") << "every entity of the text, so that a put keeps it";

  Click(window, 2, 3);  // Wednesday's fourth hour, empty
  QTabWidget* pages = Panel()->PageControl();
  pages->setCurrentWidget(FindNamed<QWidget>(Panel(), "TabTextoLibre"));
  boxes.LineBoxes[1]->setText("Reunion");
  Button("BPonerTexto")->click();
  const int put = Model().BuscarTextoLibre(2, 6, EntityTable::Teachers, 0);
  ASSERT_GE(put, 0);
  EXPECT_STREQ(Model().FreeTexts[put].TextLines[1], "Reunion");
  EXPECT_EQ(Model().FreeTexts[put].TeacherId, 0);
  EXPECT_EQ(Model().FreeTexts[450].Cell, 4) << "the text first shown stays";
}

}  // namespace
