// The preference editor's slots as each page fills them, and the summary of
// allowed and prohibited half hours, without their widgets.
#include "dataentry/rules/preference_feed.h"

#include <gtest/gtest.h>

#include <string>

#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "storage/data_module.h"
#include "window_cycle_fixture.h"

namespace {

class FeedWindow : public DataWindowCycle {
 public:
  using DataWindowCycle::DataWindowCycle;
  using DataWindowCycle::SetPage;
  std::string Selected;

 protected:
  std::string SelectedField() const override { return Selected; }
};

class PreferenceFeedTest : public WindowCycleFixture<FeedWindow> {
 protected:
  using Editor = DataWindowCycle::PreferenceFeed::Editor;

  void SetUp() override {
    WindowCycleFixture::SetUp();
    TimetableModel& model = Model();
    ParsePreferenceText(PreferenceCodeRef(model.Teachers[0].PREF), "Lx(1,3)");
    model.Teachers[0].CUAD[0] = 'z';
    model.Rooms[1].CUAD[1] = 'x';
    model.Groups[1].CUAD[4] = 'p';
    model.Parameters.UseAlternativeRooms = 1;
    SetField(model.SubjectLines[1].AULA[2], "LAB");
    SetField(model.SubjectLines[1].AULA[1], "A2");
  }

  // The entity page shown on the row of `abbrev`.
  void ShowEntity(::EntityTable kind, DataPage page, const std::string& abbrev) {
    window_->SetPage(page);
    window_->ShowEntityLines(kind);
    GoTo(*window_->EntityTable, "ABREV", abbrev);
    window_->EntityRowChanged(kind);
  }
};

}  // namespace

TEST_F(PreferenceFeedTest, EachPageFillsTheSlotsOfItsRow) {
  MakeWindow();
  PreferenceSlots slots;
  slots.Teacher.Abbrev = "before";

  // The departments' page leaves the editor as it is.
  window_->SetPage(DataPage::TabDepart);
  window_->ActiveDataSet = &data_->TablaAsigDepart;
  window_->EntityTable = &data_->TablaDepart;
  EXPECT_EQ(window_->CargarPref(slots).EditorState, Editor::Untouched);
  EXPECT_EQ(slots.Teacher.Abbrev, "before");

  // A teacher: its text and the week's part of its grid.
  ShowEntity(::EntityTable::Teachers, DataPage::TabProfes, "P1");
  EXPECT_EQ(window_->CargarPref(slots).EditorState, Editor::Shown);
  EXPECT_EQ(slots.Teacher.Abbrev, "P1");
  EXPECT_EQ(slots.Teacher.Text, "Lx(1,3)");
  EXPECT_EQ(slots.Teacher.Grid, "z" + std::string(GridCells - 1, '.'));
  EXPECT_EQ(slots.Subject.Abbrev, "");
  EXPECT_EQ(slots.Mode, 0);

  // The undetermined teacher: the editor hidden, nothing shown.
  ShowEntity(::EntityTable::Teachers, DataPage::TabProfes, "*");
  EXPECT_EQ(window_->CargarPref(slots).EditorState, Editor::Hidden);
  EXPECT_EQ(slots.Teacher.Abbrev, "");

  // A group, with its line while the line grid has the focus.
  ShowEntity(::EntityTable::Groups, DataPage::TabGrupos, "1B");
  EXPECT_EQ(window_->CargarPref(slots).EditorState, Editor::Shown);
  EXPECT_EQ(slots.Group.Grid.substr(0, 5), "....p");
  EXPECT_EQ(slots.Subject.Abbrev, "");
  window_->LineGridFocused = 1;
  GoTo(data_->TablaAsigEstruct, "ASIG", "LEN");
  window_->CargarPref(slots);
  EXPECT_EQ(slots.Group.Abbrev, "1B");
  EXPECT_EQ(slots.Subject.Abbrev, "LEN");
  EXPECT_EQ(slots.Line, 1);
  EXPECT_EQ(slots.Teacher.Abbrev, "P2");
  EXPECT_EQ(slots.Room.Abbrev, "A2");
}

// On the lines' page the room comes from the AULA column selected, found by
// its field; any other column means the first room.
TEST_F(PreferenceFeedTest, TheSelectedRoomColumnChoosesTheRoom) {
  MakeWindow();
  window_->SetPage(DataPage::TabAsig);
  window_->TabAsigShow();
  GoTo(data_->TablaAsig, "ID", "1");
  struct Case {
    const char* selected;
    const char* room;
  };
  const Case cases[] = {{"AULA2", "LAB"}, {"AULA1", "A2"}, {"AULA0", "A2"}, {"NHORAS", "A2"}};
  for (const Case& c : cases) {
    window_->Selected = c.selected;
    PreferenceSlots slots;
    EXPECT_EQ(window_->CargarPref(slots).EditorState, Editor::Kept) << c.selected;
    EXPECT_EQ(slots.Subject.Abbrev, "LEN") << c.selected;
    EXPECT_EQ(slots.Room.Abbrev, c.room) << c.selected;
  }
  window_->Selected = "AULA2";
  PreferenceSlots slots;
  window_->CargarPref(slots);
  EXPECT_EQ(slots.Room.Grid.substr(0, 2), "2.");
}

// A text that names no record, or several as a pattern, fills nothing.
TEST_F(PreferenceFeedTest, OnlyAnAbbreviationOfOneRecordFillsASlot) {
  for (const char* text : {"", "PX", "P*", "*"}) {
    PreferenceSlot slot;
    EXPECT_FALSE(FillEntitySlot(::EntityTable::Teachers, text, slot)) << text;
    EXPECT_EQ(slot.Abbrev, "") << text;
    EXPECT_EQ(slot.Grid, std::string(GridCells, '.')) << text;
  }
}

// A 5 x 6 week without half hours: 11 columns (each day's second one of no
// width), 9 rows, and per cell the allowed and prohibited first half hours.
TEST_F(PreferenceFeedTest, TheSummaryCountsEachHalfHour) {
  TimetableModel& model = Model();
  model.Teachers[1].CUAD[0] = 'x';
  model.Teachers[2].CUAD[2] = 'a';
  const PreferenceSummary teachers = SummariseAvailability(AvailabilityKind::Teachers, "*", "*", "*", "*");
  ASSERT_EQ(teachers.Columns, 11);
  ASSERT_EQ(teachers.Rows, 9);
  for (int c = 0; c < 11; ++c) EXPECT_EQ(teachers.Hidden[c], c > 0 && c % 2 == 0) << c;
  EXPECT_EQ(teachers.At(1, 0), FieldText(DayNames[0]));
  EXPECT_EQ(teachers.At(0, 1), "Hora");
  EXPECT_EQ(teachers.At(1, 1), "");
  EXPECT_EQ(teachers.At(3, 2), ".p/xz");
  EXPECT_EQ(teachers.At(0, 3), " 1");
  EXPECT_EQ(teachers.At(1, 3), "1/2");  // P1's "z", P2's "x"
  EXPECT_EQ(teachers.At(1, 4), "3/0");  // P3's "a" is allowed
  EXPECT_EQ(teachers.At(3, 3), "3/0");

  // Groups whose abbreviation starts with 1.
  model.Groups[0].CUAD[2] = 'x';
  model.Groups[2].CUAD[2] = 'x';
  EXPECT_EQ(SummariseAvailability(AvailabilityKind::Groups, "*", "*", "*", "*").At(1, 4), "1/2");
  EXPECT_EQ(SummariseAvailability(AvailabilityKind::Groups, "*", "1*", "*", "*").At(1, 4), "1/1");

  // With half hours, both halves have their titles.
  model.Parameters.HalfHourMode = 1;
  const PreferenceSummary halves = SummariseAvailability(AvailabilityKind::Teachers, "*", "*", "*", "*");
  EXPECT_EQ(halves.Hidden[2], false);
  EXPECT_EQ(halves.At(2, 1), "2\xAA/2");

  EXPECT_EQ(SummaryPattern("  1*      X"), "1*");
  EXPECT_EQ(SummaryPattern("ABCDEFGHIJKL"), "ABCDEFGHIJ");
}
