// The summary of the timetable a solution window shows, and the figures it
// is made of.
#include "solution/rules/timetable_summary.h"

#include <gtest/gtest.h>

#include <array>

#include "solution/rules/entity_statistics.h"
#include "solution/rules/grid_modes.h"
#include "solution/timetable_school.h"

namespace {

class TimetableSummaryTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    SetField(Model().Teachers[ana_].NOMBRE, "Ana Ruiz");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    group_ = AddEntity(EntityTable::Groups, "1A");
    room_ = AddEntity(EntityTable::Rooms, "LAB");
    maths_ = Line(AddSubjectName("MAT"), group_, ana_, room_, "2");
  }

  // One window open in slot 0 showing the page.
  static std::array<SummarySlot, SolutionSlotCount> OneWindow(int page, EntityTable table, int entity) {
    std::array<SummarySlot, SolutionSlotCount> slots{};
    slots[0] = SummarySlot{true, true, page, table, entity};
    return slots;
  }

  int ana_ = 0, luis_ = 0, group_ = 0, room_ = 0, maths_ = 0;
};

// Sessions at the first and fourth hour of Monday ("9:00 and 12:00") with
// nothing between and no break: two hours placed, two hours of gap, four
// hours at school, in the texts of the one-teacher and all-teachers pages.
TEST_F(TimetableSummaryTest, ATeachersGapAndPresence) {
  Place(maths_, CellOf(0, 0));
  Place(maths_, CellOf(0, 3));

  const std::optional<SummaryText> single = MostrarResumen(OneWindow(SingleTeacherMode, EntityTable::Teachers, ana_));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->Slot, 0);
  EXPECT_EQ(single->Text,
            "Profesor: Ana Ruiz\nPuestas: 2.0    Sin poner: 0.0 \nHuecos: 2.0    Reasig : 0.0 \nPermanencia: 4.0 ");
  const std::optional<SummaryText> all = MostrarResumen(OneWindow(AllTeachersMode, EntityTable::Teachers, ana_));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Text,
            "Profesor: Ana Ruiz\nPuestas: 2.0    Sin poner :0.0 \nHuecos: 2.0    Reasig : 0.0 Permanencia :4.0 \n");

  // A break after the second hour splits the day in two bands: the time
  // across it is neither gap nor presence.
  Model().Parameters.Cuts[0] = 2;
  int presence = -1, gaps = -1, unplaced = -1, placed = -1;
  EstadisticasProfesor(EntityTable::Teachers, ana_, presence, gaps, unplaced, placed);
  EXPECT_EQ(placed, 4);
  EXPECT_EQ(presence, 4);
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(unplaced, 0);
}

TEST_F(TimetableSummaryTest, GroupsAndRoomsShowPlacedUnplacedAndReassigned) {
  // Three units of Ana's given to Luis by hand: Ana's count, not Luis's.
  const int first = Place(maths_, CellOf(1, 0), 3);
  for (int s = first; s < first + 3; ++s) Model().Sessions[s].TeacherOverride = luis_;
  EXPECT_EQ(CountReassignedUnits(EntityTable::Teachers, ana_), 3);
  EXPECT_EQ(CountReassignedUnits(EntityTable::Teachers, luis_), 0);

  EXPECT_EQ(MostrarResumen(OneWindow(AllGroupsMode, EntityTable::Groups, group_))->Text,
            "Grupo: 1A\nPuestas: 3.0 \nSin poner: 0.0 \nReasig: 0.0 ");
  EXPECT_EQ(MostrarResumen(OneWindow(SingleRoomMode, EntityTable::Rooms, room_))->Text,
            "Aula: LAB\nPuestas: 3.0 \nSin poner: 0.0 \nReasig: 0.0 ");
  const std::string text = MostrarResumen(OneWindow(SingleTeacherMode, EntityTable::Teachers, ana_))->Text;
  EXPECT_NE(text.find("Reasig : 3.0 "), std::string::npos) << text;
}

// The window followed: slot 0 unless an open floating window is active. A
// closed slot is never read, slot 0 included.
TEST_F(TimetableSummaryTest, TheWindowFollowedAndWhenNothingIsShown) {
  std::array<SummarySlot, SolutionSlotCount> slots{};
  slots[0] = {true, false, SingleTeacherMode, EntityTable::Teachers, ana_};
  slots[2] = {true, true, SingleGroupMode, EntityTable::Groups, group_};
  slots[5] = {false, true, SingleRoomMode, EntityTable::Rooms, room_};
  EXPECT_EQ(ChooseSummarySlot(slots), 2);
  ASSERT_TRUE(MostrarResumen(slots));
  EXPECT_EQ(MostrarResumen(slots)->Slot, 2);
  slots[2].Active = false;
  EXPECT_EQ(ChooseSummarySlot(slots), 0);
  slots[0].Open = false;
  EXPECT_EQ(ChooseSummarySlot(slots), -1);
  EXPECT_FALSE(MostrarResumen(slots));

  // No timetable page, a page of another kind than the table, a deleted
  // record, an empty kind: nothing to show.
  EXPECT_FALSE(MostrarResumen(OneWindow(0, EntityTable::Teachers, ana_)));
  EXPECT_FALSE(MostrarResumen(OneWindow(SingleGroupMode, EntityTable::Teachers, ana_)));
  EXPECT_FALSE(MostrarResumen(OneWindow(SingleTeacherMode, EntityTable::Teachers, 7)));
  Model().Teachers[luis_].ID = NoEntry;
  EXPECT_FALSE(MostrarResumen(OneWindow(SingleTeacherMode, EntityTable::Teachers, luis_)));
  Model().RoomCount = 0;
  EXPECT_FALSE(MostrarResumen(OneWindow(SingleRoomMode, EntityTable::Rooms, 0)));
}

}  // namespace
