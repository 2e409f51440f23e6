// The change window's seam: ShowChangeView answers as its callers expect in
// both modes, whatever the window pressed; the displaced sessions of the
// working slot; what the window draws of a combination (mini timetables,
// changes grid, valuation); and advanced generation's proposals shown
// cheapest first, the one chosen applied.
#include "engine/search/change_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/search/generation_run.h"
#include "engine/search/placement_checks.h"
#include "engine/search/placement_diagnosis.h"
#include "engine/search/ring_scheduling.h"
#include "engine/search/run_state.h"
#include "platform/user_interface.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"
#include "support/proposals_run.h"
#include "support/run_fixture.h"
#include "support/timetable_builder.h"

namespace {

// Twelve cells a day at two per hour, so Cell(1, 3) is 12 + 3 x 2 = 18 and Cell(0, 1) is 2, the
// second hour of the first day.
constexpr int kCellsPerDay = 12;

int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

class ChangeViewTest : public ModelFixture {
 protected:
  // The scripted view and interface are installed before each test, the combinations cleared from
  // slot 0 and every displaced entry set to -1 so no earlier test's list shows through.
  void SetUp() override {
    ModelFixture::SetUp();
    SetChangeView(&view_);
    platform::SetUserInterface(&ui_);
    ClearCombinations(0);
    DisplacedSessions.fill(-1);
  }
  // Detaching both hooks keeps later tests from reaching this fixture's members once they are
  // destroyed.
  void TearDown() override {
    SetChangeView(nullptr);
    platform::SetUserInterface(nullptr);
    DisplacedSessions.fill(-1);
  }

  // Moves are written from index 0 and MoveCount set to how many were given; entries past that
  // count are left as they were.
  static void SetMoves(int slot, std::initializer_list<MoveEntry> moves) {
    CombinationRecord& record = Model().Combinations[slot];
    int n = 0;
    for (const MoveEntry& move : moves) record.Moves[n++] = move;
    record.MoveCount = n;
  }

  ScriptedChangeView view_;
  platform::ScriptedUserInterface ui_;
};

TEST_F(ChangeViewTest, TheReasonsModeAnswersTwoHundredTwoOrSixAsOffered) {
  struct Case {
    const char* name;
    int moves;
    bool impossible;
    int button;
    int answer;
  };
  // Each case pairs the button the script presses with the answer expected; a button the window
  // did not offer comes back as ChangeViewDoNotPlace, and Place answers the working combination's
  // index.
  const Case cases[] = {
      {"placed", 3, false, ChangeViewPlace, WorkingCombination},
      {"refused", 3, false, ChangeViewDoNotPlace, ChangeViewDoNotPlace},
      {"placed and the displaced generated", 3, false, ChangeViewPlaceDisplaced, ChangeViewPlaceDisplaced},
      {"two moves offer no generation", 2, false, ChangeViewPlaceDisplaced, ChangeViewDoNotPlace},
      {"an impossible placement offers no placing", 3, true, ChangeViewPlace, ChangeViewDoNotPlace},
      {"no halt in this mode", 3, false, ChangeViewHalt, ChangeViewDoNotPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_.Clear();
    SetMoves(WorkingCombination, {{0, 4, -1}, {1, -1, 8}, {2, -1, 10}});
    // Lowering the count after SetMoves leaves the third move stored but uncounted, so two moves
    // turn off the offer to generate the displaced sessions.
    Model().Combinations[WorkingCombination].MoveCount = c.moves;
    PlacementDiagnosis diagnosis;
    AddReasonLine(diagnosis, "una");
    AddReasonLine(diagnosis, "dos");
    diagnosis.PlacementImpossible = c.impossible;
    view_.QueueButton(c.button);
    EXPECT_EQ(ShowChangeView(ChangeViewMode::Reasons, &diagnosis), c.answer);

    ASSERT_EQ(view_.ShownContents().size(), 1u);
    const ChangeViewContent& shown = view_.ShownContents()[0].Content;
    EXPECT_EQ(shown.ReasonLines, (std::vector<std::string>{"una", "dos"}));
    EXPECT_EQ(shown.FirstCombination, WorkingCombination);
    EXPECT_EQ(shown.CombinationCount, 1);
    EXPECT_EQ(shown.OfferPlace, !c.impossible);
    EXPECT_EQ(shown.OfferPlaceDisplaced, !c.impossible && c.moves > 2);
    EXPECT_FALSE(shown.OfferHalt);
    EXPECT_FALSE(shown.OfferNavigation);
    // The call leaves the working combination current, every busy call matched and the status line
    // emptied, whatever was pressed.
    EXPECT_EQ(CurrentCombinationIndex, WorkingCombination);
    EXPECT_EQ(ui_.BusyDepth(), 0);
    EXPECT_EQ(ui_.StatusTexts().back(), "");
  }
}

TEST_F(ChangeViewTest, TheProposalsModeAnswersMinusTheCombinationShownTwoOrThree) {
  struct Case {
    const char* name;
    ChangeViewAnswer pressed;
    int answer;
  };
  // Place on the combination shown answers minus its index: the first gives 0, the fifth -4; index
  // 7 lies past the five combinations and counts as not placed.
  const Case cases[] = {
      {"the first", {ChangeViewPlace, 0}, 0},
      {"the fifth", {ChangeViewPlace, 4}, -4},
      {"not placed", {ChangeViewDoNotPlace, 2}, ChangeViewDoNotPlace},
      {"halt", {ChangeViewHalt, 1}, ChangeViewHalt},
      {"no such combination", {ChangeViewPlace, 7}, ChangeViewDoNotPlace},
      {"no generation in this mode", {ChangeViewPlaceDisplaced, 0}, ChangeViewDoNotPlace},
  };
  Model().CombinationCount = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_.Clear();
    view_.QueueAnswer(c.pressed);
    EXPECT_EQ(ShowChangeView(ChangeViewMode::Proposals), c.answer);
    const ChangeViewContent& shown = view_.ShownContents()[0].Content;
    EXPECT_EQ(shown.FirstCombination, 0);
    EXPECT_EQ(shown.CombinationCount, 5);
    EXPECT_TRUE(shown.OfferPlace && shown.OfferHalt && shown.OfferNavigation);
    EXPECT_FALSE(shown.OfferPlaceDisplaced);
  }
  // The navigation buttons stay within the combinations.
  struct Step {
    int current;
    CombinationStep step;
    int shown;
  };
  // Stepping is clamped to 0..4: Previous from 0 stays at 0, Next from 4 stays at 4, and First and
  // Last jump to the ends whatever the current one.
  for (const Step s : {Step{2, CombinationStep::First, 0}, Step{0, CombinationStep::Previous, 0},
                       Step{3, CombinationStep::Previous, 2}, Step{4, CombinationStep::Next, 4},
                       Step{1, CombinationStep::Next, 2}, Step{0, CombinationStep::Last, 4}}) {
    EXPECT_EQ(StepCombination(s.current, 5, s.step), s.shown);
  }
}

TEST_F(ChangeViewTest, DisplacedSessionsLeaveOutRingsPlacedAgainAndDeletedFreeTexts) {
  // Each move reads session, destination, origin. Sessions 7, 9 and 11 leave their cells, but 9 is
  // placed again at 44 and the free text's removal is no session, so only 7 and 11 remain,
  // followed by -1.
  SetMoves(WorkingCombination, {{5, 20, -1},
                                {7, -1, 30},
                                {9, -1, 40},
                                {FreeTextRemovalMove, -1, 20},
                                {9, 44, -1},
                                {11, -1, NoPlacedMemberCell}});
  CollectDisplacedSessions();
  EXPECT_EQ(std::vector<int32_t>(DisplacedSessions.begin(), DisplacedSessions.begin() + 3),
            (std::vector<int32_t>{7, 11, -1}));
  EXPECT_EQ(CurrentCombinationIndex, WorkingCombination);
}

TEST_F(ChangeViewTest, AMoveShowsItsOriginAndDestinationInTheTimetablesConcerned) {
  const int group = AddEntity(EntityTable::Groups, "1A");
  const int teacher = AddEntity(EntityTable::Teachers, "ANA");
  const int other = AddEntity(EntityTable::Teachers, "LUIS");
  const int room = AddEntity(EntityTable::Rooms, "R1");
  const int subject = AddSubjectName("MAT");
  const int line = AddSubjectLine("MAT", group, teacher, room);
  RingBuilder rings;
  // A block of two hours moved one hour later: its middle hour is left and
  // filled at once.
  const int block = rings.AddBlock(2, TestMember{.line = line, .group = group, .teacher = teacher, .room = room});
  for (int i : {block, block + 1}) Model().Sessions[i].SubjectName = subject;
  PlaceRing(block, Cell(0, 0));
  // The move names the session FindRingPredecessor returns for the block's first session; the rows
  // below show the block by its head.
  const int moved = FindRingPredecessor(block);
  SetMoves(3, {{moved, Cell(0, 1), Cell(0, 0)}});

  struct Expected {
    int hour;
    int session;  // FindCombinationSessionAt
    int marks;
    int shown;  // the session the mini timetable shows
    std::string text;
  };
  // Hour 0 is only vacated and the finder answers -2 there, hour 1 is vacated and filled by the
  // same session, hour 2 only filled, and hour 3, outside the block, answers -1 with no marks.
  for (const Expected& e : {Expected{0, -2, CellVacated, -1, ""},
                           Expected{1, moved, CellVacated | CellFilled, moved, "MAT"},
                           Expected{2, moved, CellFilled, moved, "MAT"}, Expected{3, -1, 0, -1, ""}}) {
    SCOPED_TRACE(e.hour);
    EXPECT_EQ(FindCombinationSessionAt(3, EntityTable::Teachers, teacher, Cell(0, e.hour)), e.session);
    EXPECT_EQ(CombinationCellMarks(3, EntityTable::Teachers, teacher, Cell(0, e.hour)), e.marks);
    const MiniTimetableCell cell = MiniTimetableCellAt(3, EntityTable::Teachers, teacher, 0, e.hour);
    ASSERT_EQ(cell.Parts.size(), 1u);
    EXPECT_EQ(cell.Parts[0].Session, e.shown);
    EXPECT_EQ(cell.Parts[0].Marks, e.marks);
    EXPECT_EQ(cell.Parts[0].Text, e.text);
  }
  // A teacher outside the move gets no marks, while the room the block uses is marked just like
  // its teacher.
  EXPECT_EQ(CombinationCellMarks(3, EntityTable::Teachers, other, Cell(0, 1)), 0);
  EXPECT_EQ(CombinationCellMarks(3, EntityTable::Rooms, room, Cell(0, 1)), CellVacated | CellFilled);

  const CombinationEntities entities = CollectCombinationEntities(3);
  EXPECT_EQ(entities.Teachers, std::vector<int32_t>{teacher});
  EXPECT_EQ(entities.Groups, std::vector<int32_t>{group});
  EXPECT_EQ(entities.Rooms, std::vector<int32_t>{room});

  EXPECT_EQ(ChangeGridHeaders(),
            (ChangeGridRow{"N\xBA", "Asig", "Grup", "Prof", "Aula", "Ses", "Tip", "Conex", "Origen", "Destino"}));
  const std::vector<ChangeGridRow> rows = CombinationChangeRows(3);
  ASSERT_EQ(rows.size(), 1u);  // the block by its head
  // The origin and destination give the day and a one-based hour, so hour 0 reads 1.0 and hour 1
  // reads 2.0.
  EXPECT_EQ(rows[0], (ChangeGridRow{"  1", "MAT", "1A", "ANA", "R1", "2.0", "", "", "LUNES(1.0)", "LUNES(2.0)"}));

  // A ring that was not placed shows no origin, however its old cell is
  // kept.
  SetMoves(4, {{moved, -1, NoPlacedMemberCell}});
  EXPECT_EQ(CombinationChangeRows(4)[0][8], "");
  EXPECT_EQ(CombinationCellMarks(4, EntityTable::Teachers, teacher, Cell(0, 0)), 0);

  CombinationRecord valued{};
  valued.Criteria[0] = 9;  // gaps of teachers, groups and rooms
  valued.TeacherGaps = 3;
  valued.Criteria[1] = 1.5f;
  valued.Criteria[2] = 2;
  valued.Criteria[5] = 4;
  valued.Criteria[6] = 0.5f;
  valued.TotalValue = 277.5f;
  // The first figure comes from TeacherGaps rather than Criteria[0], the last is TotalValue, and
  // each is printed with the decimals shown.
  EXPECT_EQ(ValuationTexts(valued), (std::array<std::string, ValuationFigures>{"3.0", "1.50", "2.0", "1.5", "0.5",
                                                                                "4.0", "277.5"}));
}

// --- Advanced generation's proposals ----------------------------------------------------

class AdvancedProposalsTest : public PreparedRunFixture {
 protected:
  // Proposals go to the scripted view and the run reports to a headless host; TearDown detaches
  // the view before the base fixture tears down.
  void SetUp() override {
    PreparedRunFixture::SetUp();
    SetChangeView(&view_);
    SetRunHost(&run_);
  }
  void TearDown() override {
    SetChangeView(nullptr);
    PreparedRunFixture::TearDown();
  }

  ScriptedChangeView view_;
  HeadlessRunHost run_;
};

TEST_F(AdvancedProposalsTest, ProposalsAppearCheapestFirstAndTheOneChosenIsApplied) {
  struct Case {
    const char* name;
    ChangeViewAnswer pressed;
    bool placed;
  };
  for (const Case& c : {Case{"the third", {ChangeViewPlace, 2}, true},
                        Case{"not placed", {ChangeViewDoNotPlace, 0}, false}}) {
    SCOPED_TRACE(c.name);
    // Model and run state are reset for each case so the second one starts without the
    // combinations the first left behind.
    ResetCurrentModel();
    CurrentRun() = RunWorkingState{};
    view_.Clear();
    int ring = -1;
    ASSERT_NO_FATAL_FAILURE(PrepareProposalsRun(run_.Settings, ring));
    TimetableModel& model = Model();
    view_.QueueAnswer(c.pressed);

    // ScheduleRing answers 1 only when the chosen proposal is applied; refusing leaves the ring
    // unplaced and answers 0.
    EXPECT_EQ(ScheduleRing(ring, -1), c.placed ? 1 : 0);
    ASSERT_EQ(view_.ShownContents().size(), 1u);
    const ScriptedChangeView::Shown& shown = view_.ShownContents()[0];
    EXPECT_EQ(shown.Content.Mode, ChangeViewMode::Proposals);
    ASSERT_GE(shown.Values.size(), 3u);
    // Every stored combination is shown once, and an ascending order of values means the cheapest
    // comes first.
    EXPECT_EQ(static_cast<int>(shown.Values.size()), model.CombinationCount);
    EXPECT_TRUE(std::is_sorted(shown.Values.begin(), shown.Values.end()));
    if (!c.placed) {
      EXPECT_EQ(model.Sessions[ring].PlacedCell, NotPlaced);
      continue;
    }
    const CombinationRecord& chosen = model.Combinations[c.pressed.ShownCombination];
    ASSERT_EQ(chosen.MoveCount, 1);  // depth 0: the ring alone, on a free cell
    // The ring's head now stands on the destination of the chosen combination's only move, and
    // that combination stays current.
    EXPECT_EQ(RingCell(model.Sessions[FindRingHead(ring)]), chosen.Moves[0].NewCell);
    EXPECT_EQ(CurrentCombinationIndex, c.pressed.ShownCombination);
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
  }
}

}  // namespace
