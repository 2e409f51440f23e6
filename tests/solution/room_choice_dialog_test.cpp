// The room choice as the placement checks show it, and the session search.
#include "solution/room_choice_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "engine/model/text_utilities.h"
#include "engine/search/placement_checks.h"
#include "platform/qt/qt_text.h"
#include "solution/session_search_dialog.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"
#include "support/ui/ui_harness.h"

namespace {

constexpr int kCellsPerDay = 12;  // the fixture's week: 6 hours a day

// Cell index of a day and hour at two cells per hour: day 1, hour 0 gives 12 and day 2, hour 3
// gives 2 × 12 + 3 × 2 = 30.
int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

// Two sessions of a line whose room is chosen among A1 and A2, checked in
// one placement operation through the dialog.
class RoomChoiceDialog : public ModelFixture {
 protected:
  // Installs the Qt chooser so that the placement checks open TFormSelecAula. AnyRoomAnswer starts
  // at -1; after a dialog the tests expect 1 for "any room" and 0 for a room picked from the list.
  void SetUp() override {
    ModelFixture::SetUp();
    SetRoomChooser(&chooser_);
    AnyRoomAnswer = -1;
    group_ = AddEntity(EntityTable::Groups, "G1");
    teacher_ = AddEntity(EntityTable::Teachers, "T1");
    Model().Teachers[teacher_].MAXHDIA = 5;
    a1_ = AddEntity(EntityTable::Rooms, "A1");
    a2_ = AddEntity(EntityTable::Rooms, "A2");
    line_ = AddSubjectLine("MAT", group_, teacher_, ToBeChosen);
    // With this room field on the line, the dialog offers A1 and A2 as the rooms to try.
    SetField(Model().SubjectLines[line_].AULA[0], "A*");
  }
  // The chooser is a member of the fixture, so it is unset before the fixture is destroyed and
  // nothing keeps a pointer to it.
  void TearDown() override { SetRoomChooser(nullptr); }

  // Adds a ring of one session of the line whose room is still ToBeChosen, and returns that
  // session's index into Model().Sessions.
  int Session() { return rings_.Add({{.line = line_, .group = group_, .teacher = teacher_, .room = ToBeChosen}}); }
  // Runs the placement checks for one session at one cell with a freshly cleared displacement
  // list. It returns 0 when the session fits; otherwise the value divided by 256 gives the reason.
  int Collect(int session, int cell) {
    DisplacementList list;
    ClearDisplacementList(list);
    return CollectPlacementBlockers(session, cell, list);
  }

  QtRoomChooser chooser_;
  RingBuilder rings_;
  int group_ = 0, teacher_ = 0, a1_ = 0, a2_ = 0, line_ = 0;
};

TEST_F(RoomChoiceDialog, AnyRoomIsAskedOnceAndAPickedRoomIsAskedAgain) {
  const int first = Session();
  const int second = Session();
  bool listHidden = false;
  {
    // The handler runs each time the dialog is shown, and Count() tells how often that was.
    // Pressing BOK with the "any room" box checked is the answer being tested.
    WhenShown<TFormSelecAula> anyRoom([&](TFormSelecAula& dialog) {
      EXPECT_TRUE(FindNamed<QCheckBox>(&dialog, "CBCualquiera")->isChecked());
      listHidden =
          FindNamed<QComboBox>(&dialog, "CBAula")->isHidden() && FindNamed<QLabel>(&dialog, "LAula")->isHidden();
      EXPECT_EQ(FindNamed<QLabel>(&dialog, "labAulasDisp")->text(),
                QStringLiteral("Puede intentar poner MAT en una de las siguientes: \nA1, A2, "));
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
    });
    // Monday, hour 0: the dialog is asked once, and "any room" gives the first free room, A1.
    EXPECT_EQ(Collect(first, Cell(0, 0)), 0);
    EXPECT_TRUE(listHidden);
    EXPECT_EQ(AnyRoomAnswer, 1);
    EXPECT_EQ(Model().Sessions[first].ChosenRoom, a1_);
    // The rest of the operation takes the first free room unasked.
    Model().Rooms[a1_].CUAD[Cell(1, 0)] = 'z';
    EXPECT_EQ(Collect(second, Cell(1, 0)), 0);
    EXPECT_EQ(anyRoom.Count(), 1);
    EXPECT_EQ(Model().Sessions[second].ChosenRoom, a2_);
  }

  // A room picked from the list: the next session asks again, the list open.
  AnyRoomAnswer = -1;
  const int third = Session();
  const int fourth = Session();
  bool listShownAgain = false;
  // On the first showing the box is checked, so the test unchecks it and picks index 1 (A2) from
  // the list that appears. On the second showing the box comes unchecked, and the test only
  // records whether the list is visible.
  WhenShown<TFormSelecAula> picked([&](TFormSelecAula& dialog) {
    auto* any = FindNamed<QCheckBox>(&dialog, "CBCualquiera");
    auto* rooms = FindNamed<QComboBox>(&dialog, "CBAula");
    if (any->isChecked()) {
      QTest::mouseClick(any, Qt::LeftButton);
      EXPECT_FALSE(rooms->isHidden());
      rooms->setCurrentIndex(1);
    } else {
      listShownAgain = !rooms->isHidden();
    }
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  });
  EXPECT_EQ(Collect(third, Cell(2, 0)), 0);
  EXPECT_EQ(AnyRoomAnswer, 0);
  EXPECT_EQ(Model().Sessions[third].ChosenRoom, a2_);
  // The fourth session asks a second time because a picked room is not carried over, unlike "any
  // room".
  EXPECT_EQ(Collect(fourth, Cell(3, 0)), 0);
  EXPECT_EQ(picked.Count(), 2);
  EXPECT_TRUE(listShownAgain);
}

TEST_F(RoomChoiceDialog, WithNoRoomFreeOnlyCancelIsOffered) {
  // Both rooms are busy at Monday, hour 0, so no room can be offered.
  Model().Rooms[a1_].CUAD[Cell(0, 0)] = 'z';
  Model().Rooms[a2_].CUAD[Cell(0, 0)] = 'z';
  const int session = Session();
  std::vector<std::string> offered;
  WhenShown<TFormSelecAula> user([&](TFormSelecAula& dialog) {
    // Records every visible button, combo box and check box, to prove BCancelar is the only choice
    // left.
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
      if (!control->isHidden() && (qobject_cast<QPushButton*>(control) || qobject_cast<QComboBox*>(control) ||
                                   qobject_cast<QCheckBox*>(control))) {
        offered.push_back(control->objectName().toStdString());
      }
    }
    EXPECT_EQ(FindNamed<QLabel>(&dialog, "labAulasDisp")->text(),
              QStringLiteral("A esa hora, no hay aula disponible para la asignatura MAT"));
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancelar"), Qt::LeftButton);
  });
  // Cancelled, the check reports DoesNotFitReason in the value's upper part, and the session keeps
  // NoEntry as its room.
  EXPECT_EQ(Collect(session, Cell(0, 0)) / 256, DoesNotFitReason);
  EXPECT_EQ(offered, std::vector<std::string>{"BCancelar"});
  EXPECT_EQ(Model().Sessions[session].ChosenRoom, NoEntry);
}

TEST_F(RoomChoiceDialog, TheSessionSearchGivesWhatWasTypedTrimmed) {
  AddSubjectName("MAT");
  {
    WhenShown<TFormBuscarSesion> typed([](TFormBuscarSesion& dialog) {
      // A lookup box may wrap its QLineEdit or be the edit itself, so both are tried before
      // typing.
      const auto type = [&](const char* name, const QString& text) {
        auto* box = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        QLineEdit* edit = box->findChild<QLineEdit*>();
        if (!edit) edit = qobject_cast<QLineEdit*>(box);
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
      };
      type("wwDBLookupComboDlgNomAsg", QStringLiteral("  MAT "));
      type("wwDBLookupComboDlgProfes", QStringLiteral("ANTONIOMARTINEZ"));
      type("wwDBLookupComboDlgGrupos", QStringLiteral(" 1A"));
      type("EdSesion", QStringLiteral("1½"));
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
    });
    const std::optional<SessionSearch> search = TFormBuscarSesion::Run(nullptr);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->Subject, "MAT");
    // Only the first 10 characters of the teacher's 15 are kept.
    EXPECT_EQ(search->Teacher, "ANTONIOMAR");  // a box holds 10 characters
    EXPECT_EQ(search->Group, "1A");
    // The room box is left untouched, so it comes back empty.
    EXPECT_EQ(search->Room, "");
    EXPECT_EQ(search->Length, "1\xBD");
  }

  WhenShown<TFormBuscarSesion> cancelled([](TFormBuscarSesion& dialog) {
    QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancelar"), Qt::LeftButton);
  });
  // Cancelling makes Run return an empty optional.
  EXPECT_FALSE(TFormBuscarSesion::Run(nullptr));
}

}  // namespace
