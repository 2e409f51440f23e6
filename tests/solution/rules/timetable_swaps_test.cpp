// The exchanges of a finished timetable on a 5-day, 6-hour week with a
// scripted change window: time slots (equal and mixed slots, an hour on
// every day, two whole days, one hour of two days, the filters with a
// reassigned teacher, a session starting mid-hour, the sessions in the way
// left out), a refusal that puts a block met by its second unit back byte
// for byte, and the teacher exchange (free and busy teachers, a teacher
// still to be chosen, connection partners, an unplaced session, the
// refusals and messages); and the rotation of marked sessions (marking,
// rotating two, three, a block and a session sought for an empty cell, one
// mark, a refusal).
#include "solution/rules/timetable_swaps.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/search/change_view.h"
#include "engine/search/pending_change.h"
#include "engine/search/placement_diagnosis.h"
#include "engine/search/room_chooser.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "solution/rules/permutation_marks.h"
#include "solution/rules/session_texts.h"
#include "solution/timetable_school.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"

namespace {

class TimetableSwapsTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    platform::SetUserInterface(&ui_);
    SetChangeView(&view_);
    SetRoomChooser(&rooms_);
    PlacingSession = -1;
    SessionTexts = SessionTextSet{};
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    eva_ = AddEntity(EntityTable::Teachers, "EVA");
    a_ = AddEntity(EntityTable::Groups, "1A");
    b_ = AddEntity(EntityTable::Groups, "1B");
    r1_ = AddEntity(EntityTable::Rooms, "R1");
    r2_ = AddEntity(EntityTable::Rooms, "R2");
    mat_ = AddSubjectName("MAT");
    ing_ = AddSubjectName("ING");
    his_ = AddSubjectName("HIS");
    maths_ = Line(mat_, a_, ana_, r1_, "5");
    english_ = Line(ing_, b_, luis_, r2_, "5");
    history_ = Line(his_, a_, eva_, NoEntry, "5");
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    platform::SetUserInterface(nullptr);
    PlacingSession = -1;
    SessionTexts = SessionTextSet{};
  }

  static SessionRecord& S(int index) { return Model().Sessions[index]; }

  platform::ScriptedUserInterface ui_;
  ScriptedChangeView view_;
  ScriptedRoomChooser rooms_;
  int ana_ = 0, luis_ = 0, eva_ = 0, a_ = 0, b_ = 0, r1_ = 0, r2_ = 0;
  int mat_ = 0, ing_ = 0, his_ = 0, maths_ = 0, english_ = 0, history_ = 0;
};

// Day d and 0-based hour h (what the dialog shows as h + 1).
constexpr int At(int day, int hour) { return day * 12 + hour * 2; }

TEST_F(TimetableSwapsTest, SlotsExchangeWhatTheyHoldAndWhatPassesTheFilters) {
  // a: MAT 1A ANA at Monday 2; b: ING 1B LUIS at Monday 5; c: MAT at
  // Wednesday 2, reassigned to LUIS; d: ING at Tuesday 1; e: HIS 1A EVA at
  // Thursday 3; f: ING starting in the second half of Friday 2; g: HIS at
  // Monday 5, in the way of a moved alone.
  const int a = Place(maths_, At(0, 1));
  const int b = Place(english_, At(0, 4));
  const int c = rings_.AddBlock(1, TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = r1_});
  S(c).SubjectName = mat_;
  S(c).TeacherOverride = luis_;
  PlaceRing(c, At(2, 1));
  const int d = Place(english_, At(1, 0));
  const int e = Place(history_, At(3, 2));
  const int f = Place(english_, At(4, 1) + 1);
  const int g = Place(history_, At(0, 4));
  const std::array<int, 7> sessions = {a, b, c, d, e, f, g};
  const std::array<int, 7> before = {At(0, 1), At(0, 4), At(2, 1), At(1, 0), At(3, 2), At(4, 1) + 1, At(0, 4)};

  struct Case {
    const char* what;
    SlotSwapRequest request;
    std::array<int, 7> after;  // the cells of a to g
    bool changed;
  } cases[] = {
      {"equal slots", {0, 2, 0, 2}, before, false},
      {"a band on one side only", {-1, -1, 0, 1}, before, false},
      {"a whole day with one hour", {3, -1, 0, 1}, before, false},
      {"a day outside the week", {5, 1, 0, 1}, before, false},
      {"an hour outside the day", {0, 6, 0, 1}, before, false},
      {"hour 2 with hour 5 on every day",
       {-1, 1, -1, 4},
       {At(0, 4), At(0, 1), At(2, 4), At(1, 0), At(3, 2), At(4, 4), At(0, 1)},
       true},
      {"Tuesday with Thursday", {1, -1, 3, -1}, {before[0], before[1], before[2], At(3, 0), At(1, 2), before[5], before[6]}, true},
      {"Monday 2 with Wednesday 5", {0, 1, 2, 4}, {At(2, 4), before[1], before[2], before[3], before[4], before[5], before[6]}, true},
      // c is taught by LUIS now: ANA's filter leaves it, LUIS's does not
      // take it either (its own teacher is ANA); g is in a's way and stays
      // out.
      {"ANA's hour 2 with hour 5",
       {-1, 1, -1, 4, "ANA"},
       {At(0, 4), before[1], before[2], before[3], before[4], before[5], NotPlaced},
       true},
      {"LUIS's hour 2 with hour 5",
       {-1, 1, -1, 4, "LUIS"},
       {before[0], At(0, 1), before[2], before[3], before[4], At(4, 4), before[6]},
       true},
      {"group 1B, room R2", {-1, 1, -1, 4, "*", "1B", "R*"}, {before[0], At(0, 1), before[2], before[3], before[4], At(4, 4), before[6]}, true},
  };
  const EditSnapshot start = EditSnapshot::Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_.Clear();
    const SwapOutcome outcome = Intercambia(c.request);
    EXPECT_EQ(outcome.Changed, c.changed);
    EXPECT_FALSE(outcome.GenerateDisplaced);
    for (std::size_t k = 0; k < sessions.size(); ++k) {
      EXPECT_EQ(S(sessions[k]).PlacedCell, c.after[k]) << "session " << "abcdefg"[k];
    }
    if (!c.changed) {
      EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
      EXPECT_TRUE(view_.ShownContents().empty());
    }
    EXPECT_TRUE(ui_.Messages().empty());
    // Back to the timetable of the start.
    for (int s : sessions) RemoveRing(s);
    for (std::size_t k = 0; k < sessions.size(); ++k) PlaceRing(sessions[k], before[k]);
    Model().DataModified = start.dataModified;
  }
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
}

TEST_F(TimetableSwapsTest, TheSessionsInTheWayCanBeLeftToTheGenerator) {
  const int a = Place(maths_, At(0, 1));
  const int a2 = Place(maths_, At(1, 1));
  const int g = Place(history_, At(0, 4));
  view_.QueueButton(ChangeViewPlaceDisplaced);
  const SwapOutcome outcome = Intercambia({-1, 1, -1, 4, "ANA"});
  EXPECT_TRUE(outcome.Changed);
  EXPECT_TRUE(outcome.GenerateDisplaced);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_TRUE(view_.ShownContents()[0].Content.OfferPlaceDisplaced);
  EXPECT_EQ(S(a).PlacedCell, At(0, 4));
  EXPECT_EQ(S(a2).PlacedCell, At(1, 4));
  EXPECT_EQ(S(g).PlacedCell, NotPlaced);
  EXPECT_EQ(DisplacedSessions[0], g) << "what the generator is to place";
  EXPECT_EQ(DisplacedSessions[1], -1);
}

// A two-hour block met in its second hour: the block moves round that hour
// (its first hour before the target), keeps its mark, and a refusal puts
// it back byte for byte, the session in its way too.
TEST_F(TimetableSwapsTest, ARingMetByALaterUnitMovesWholeAndARefusalPutsBackEveryByte) {
  const int block = Place(english_, At(1, 0), 2);
  S(block).SessionFlags = S(block + 1).SessionFlags = SessionMarked;
  const int inTheWay = Place(Line(his_, b_, eva_, NoEntry, "1"), At(1, 3));
  Model().DataModified = false;
  const EditSnapshot start = EditSnapshot::Take();
  const SlotSwapRequest request{1, 1, 1, 4};

  view_.QueueButton(ChangeViewDoNotPlace);
  EXPECT_FALSE(Intercambia(request).Changed);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");

  EXPECT_TRUE(Intercambia(request).Changed);
  EXPECT_EQ(S(block).PlacedCell, At(1, 3));
  EXPECT_EQ(S(block + 1).PlacedCell, At(1, 4));
  EXPECT_EQ(S(block).SessionFlags, SessionMarked);
  EXPECT_EQ(S(block + 1).SessionFlags, SessionMarked);
  EXPECT_EQ(S(inTheWay).PlacedCell, NotPlaced);
  EXPECT_TRUE(Model().DataModified);
}

// A two-hour block next to a single hour of the same teacher (or group),
// the block's second hour exchanged with the single one: moved whole, the
// block would land on the hour the single session goes to. The change
// window refuses it, naming the session the change moves already, and
// nothing changes; no "Poner" is offered that would fail afterwards.
TEST_F(TimetableSwapsTest, AnExchangeWhoseMovedRingsWouldMeetIsRefusedInTheWindow) {
  const struct {
    const char* what;
    int group, teacher;  // of the single session
    SlotSwapRequest request;
  } cases[] = {
      {"the same teacher", b_, ana_, {1, 3, 1, 4, "ANA"}},
      {"the same group", a_, eva_, {1, 3, 1, 4, "*", "1A"}},
      {"the block's hour given second", b_, ana_, {1, 4, 1, 3, "ANA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view_.Clear();
    const int block = Place(Line(mat_, a_, ana_, r1_, "2"), At(1, 2), 2);
    const int single = Place(Line(his_, c.group, c.teacher, NoEntry, "1"), At(1, 4));
    Model().DataModified = false;
    const EditSnapshot start = EditSnapshot::Take();
    EXPECT_FALSE(Intercambia(c.request).Changed);
    ASSERT_EQ(view_.ShownContents().size(), 1u);
    const ChangeViewContent& shown = view_.ShownContents()[0].Content;
    EXPECT_TRUE(shown.PlacementImpossible);
    EXPECT_FALSE(shown.OfferPlace);
    ASSERT_GE(shown.ReasonLines.size(), 2u);
    EXPECT_EQ(shown.ReasonLines.back(), ImpossibleChangesText());
    const std::string& why = shown.ReasonLines[shown.ReasonLines.size() - 2];
    EXPECT_EQ(why.rfind("Es necesario desplazar una sesi\xF3n que este cambio ya mueve", 0), 0u) << why;
    EXPECT_TRUE(ui_.Messages().empty()) << "the window said it all";
    EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
    EXPECT_EQ(S(block).PlacedCell, At(1, 2));
    EXPECT_EQ(S(single).PlacedCell, At(1, 4));
    RemoveRing(block);
    RemoveRing(single);
  }
}

// A six-day week. A block standing in both slots would be exchanged with
// itself: it stays, and with nothing else in the slots nothing happens, no
// window asks and the data set is not marked changed; the other sessions of
// the two hours are exchanged round it.
TEST_F(TimetableSwapsTest, ABlockInBothSlotsStaysWhereItIs) {
  Model().Parameters.DaysPerWeek = 6;
  const int five = Place(Line(mat_, a_, ana_, r1_, "5"), At(5, 0), 5);
  const int eal = Place(Line(ing_, b_, luis_, r2_, "2"), At(4, 2), 2);
  const int after = Place(Line(his_, b_, eva_, NoEntry, "1"), At(4, 4));  // Friday 5, behind the block
  Model().DataModified = false;
  const EditSnapshot start = EditSnapshot::Take();
  const struct {
    const char* what;
    SlotSwapRequest request;
  } alone[] = {
      {"the two hours of a two-hour block", {4, 2, 4, 3}},
      {"the same hours the other way round", {4, 3, 4, 2}},
      {"the same hours on every day", {-1, 2, -1, 3}},
      {"the fourth and first hours of a five-hour block", {5, 3, 5, 0, "ANA"}},
  };
  for (const auto& k : alone) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(Intercambia(k.request).Changed);
    EXPECT_TRUE(view_.ShownContents().empty());
    EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  }
  EXPECT_EQ(S(eal).PlacedCell, At(4, 2));
  EXPECT_EQ(S(after).PlacedCell, At(4, 4));
  EXPECT_EQ(S(five).PlacedCell, At(5, 0));

  // Two single sessions of 1A in those hours change places; the block of
  // 1B does not move.
  const int third = Place(Line(his_, a_, eva_, NoEntry, "1"), At(4, 2));
  const int fourth = Place(Line(ing_, a_, ana_, NoEntry, "1"), At(4, 3));
  EXPECT_TRUE(Intercambia({4, 2, 4, 3}).Changed);
  EXPECT_EQ(S(third).PlacedCell, At(4, 3));
  EXPECT_EQ(S(fourth).PlacedCell, At(4, 2));
  EXPECT_EQ(S(eal).PlacedCell, At(4, 2));
  EXPECT_EQ(S(eal + 1).PlacedCell, At(4, 3));
  EXPECT_EQ(S(after).PlacedCell, At(4, 4));
}

// While the window asks, the rings are out of their cells; a state saved
// from the window ("Salvar estado actual") holds the sessions as they were
// before the exchange (the file keeps the sessions, not the grids).
TEST_F(TimetableSwapsTest, AStateSavedFromTheWindowIsTheTimetableBeforeTheExchange) {
  class SavingView : public ChangeView {
   public:
    ChangeViewAnswer Show(const ChangeViewContent&) override {
      WithTimetableBeforePendingChange([&] { saved = TimetableSnapshot::Take(); });
      during = TimetableSnapshot::Take();
      return {ChangeViewDoNotPlace, 0};
    }
    TimetableSnapshot saved, during;
  } view;
  SetChangeView(&view);
  Place(maths_, At(0, 1));
  Place(history_, At(0, 4));
  const TimetableSnapshot before = TimetableSnapshot::Take();
  EXPECT_FALSE(Intercambia({0, 1, 0, 4, "ANA"}).Changed);
  const auto sessionsOf = [](TimetableSnapshot snapshot) {
    snapshot.groups = snapshot.teachers = snapshot.rooms = {};
    return snapshot;
  };
  EXPECT_EQ(sessionsOf(view.saved).DifferenceFrom(sessionsOf(before)), "");
  EXPECT_NE(sessionsOf(view.during).DifferenceFrom(sessionsOf(before)), "") << "the exchange was under way";
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
}

TEST_F(TimetableSwapsTest, AnImpossibleExchangeSaysWhyAndChangesNothing) {
  const int a = Place(maths_, At(0, 1));
  const int fixed = Place(history_, At(0, 4));
  S(fixed).SessionFlags = SessionFixed;
  Place(english_, At(0, 4));
  const EditSnapshot start = EditSnapshot::Take();
  EXPECT_FALSE(Intercambia({0, 1, 0, 4, "ANA"}).Changed);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  const ChangeViewContent& shown = view_.ShownContents()[0].Content;
  EXPECT_TRUE(shown.PlacementImpossible);
  EXPECT_FALSE(shown.OfferPlace);
  ASSERT_FALSE(shown.ReasonLines.empty());
  EXPECT_EQ(shown.ReasonLines.back(), ImpossibleChangesText());
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  EXPECT_EQ(S(a).PlacedCell, At(0, 1));
}

// --- Teachers ------------------------------------------------------------------------

class TeacherSwapTest : public TimetableSwapsTest {
 protected:
  void SetUp() override {
    TimetableSwapsTest::SetUp();
    // Set 1: MAT 1A ANA; set 2: ING 1B LUIS.
    sets_ = {"MAT", "1A", "ANA", "ING", "1B", "LUIS"};
  }

  std::string Prof(int line) const { return std::string(FieldText(Model().SubjectLines[line].PROF)); }

  TeacherSwapSets sets_;
};

TEST_F(TeacherSwapTest, FreeTeachersExchangeWithoutTheWindowAndTheLinesFollow) {
  const int maths = Place(maths_, At(0, 0));
  const int english = Place(english_, At(1, 0), 2);
  UnsavedEdits = false;
  Model().DataModified = false;
  const SwapOutcome outcome = IntercambiaProfesores(sets_);
  EXPECT_TRUE(outcome.Changed);
  EXPECT_TRUE(view_.ShownContents().empty());
  EXPECT_EQ(S(maths).Teacher, luis_);
  EXPECT_EQ(S(english).Teacher, ana_);
  EXPECT_EQ(S(english + 1).Teacher, ana_);
  EXPECT_EQ(S(maths).PlacedCell, At(0, 0));
  EXPECT_EQ(S(english + 1).PlacedCell, At(1, 1));
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, luis_), At(0, 0)), maths);
  EXPECT_EQ(Occupant(GridOf(EntityTable::Teachers, ana_), At(1, 1)), english + 1);
  EXPECT_EQ(Prof(maths_), "LUIS");
  EXPECT_EQ(Model().SubjectLines[maths_].TeacherIndex, luis_);
  EXPECT_EQ(Prof(english_), "ANA");
  EXPECT_EQ(Model().SubjectLines[english_].TeacherIndex, ana_);
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(Model().DataModified);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(TeacherSwapTest, ABusyTeacherShowsTheClassInTheWayAndARefusalRestoresEverything) {
  const int maths = Place(maths_, At(0, 0));
  const int english = Place(english_, At(2, 0));
  // LUIS teaches 1B history at ANA's hour.
  const int busy = Place(Line(his_, b_, luis_, NoEntry, "1"), At(0, 0));
  UnsavedEdits = false;
  Model().DataModified = false;
  const EditSnapshot start = EditSnapshot::Take();

  view_.QueueButton(ChangeViewDoNotPlace);
  EXPECT_FALSE(IntercambiaProfesores(sets_).Changed);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_FALSE(view_.ShownContents()[0].Content.PlacementImpossible);
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  EXPECT_EQ(S(maths).Teacher, ana_);
  EXPECT_EQ(S(english).Teacher, luis_);
  EXPECT_EQ(Prof(maths_), "ANA");
  EXPECT_FALSE(UnsavedEdits);

  EXPECT_TRUE(IntercambiaProfesores(sets_).Changed);
  EXPECT_EQ(S(maths).Teacher, luis_);
  EXPECT_EQ(S(maths).PlacedCell, At(0, 0));
  EXPECT_EQ(S(busy).PlacedCell, NotPlaced) << "displaced by its teacher's new class";
}

// With the data window over its working tables: once it has loaded the
// lines again, as the solution window asks it to, its next full commit
// (every generation makes one) keeps the new teachers.
TEST_F(TeacherSwapTest, TheLinesNewTeachersStayThroughTheDataWindowsNextCommit) {
  TempFolder folder;
  platform::SetStartFolder(folder.Path());
  {
    TDataMod data;
    ASSERT_TRUE(ResetWorkTables());
    const int maths = Place(maths_, At(0, 0));
    Place(english_, At(1, 0));
    DataWindowCycle window(data);
    window.CreateTables(false);

    ASSERT_TRUE(IntercambiaProfesores(sets_).Changed);
    window.CargarAsig();
    window.GuardarTodo();
    EXPECT_EQ(Prof(maths_), "LUIS");
    EXPECT_EQ(Model().SubjectLines[maths_].TeacherIndex, luis_);
    EXPECT_EQ(Prof(english_), "ANA");
    EXPECT_EQ(Model().SubjectLines[english_].TeacherIndex, ana_);
    EXPECT_EQ(S(maths).Teacher, luis_);
    std::vector<std::string> teachers;
    for (int row = 0; row < data.TablaAsig.RowCount(); ++row) teachers.push_back(data.TablaAsig.RowData(row).Text("PROF"));
    EXPECT_NE(std::find(teachers.begin(), teachers.end(), "LUIS"), teachers.end());
  }
  platform::SetStartFolder("");
}

// A connection of MAT 1A ANA with HIS 1B EVA: only MAT changes teacher, a
// refusal gives each member its own teacher back, and an unplaced MAT
// session takes the other teacher without a place to be explained at.
TEST_F(TeacherSwapTest, OnlyTheMatchingSessionsChangeTeachers) {
  const int his = Line(his_, b_, eva_, NoEntry, "1");
  const int ring = rings_.Add({TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = r1_},
                               TestMember{.line = his, .group = b_, .teacher = eva_}});
  S(ring).SubjectName = mat_;
  S(ring + 1).SubjectName = his_;
  PlaceRing(ring, At(3, 3));
  ASSERT_EQ(S(ring + 1).PlacedCell, At(3, 3));
  const int unplaced = rings_.AddBlock(1, TestMember{.line = maths_, .group = a_, .teacher = ana_, .room = r1_});
  S(unplaced).SubjectName = mat_;
  const int english = Place(english_, At(0, 0));
  // LUIS teaches 1C at the connection's hour.
  const int c = AddEntity(EntityTable::Groups, "1C");
  const int busy = Place(Line(his_, c, luis_, NoEntry, "1"), At(3, 3));
  Model().DataModified = false;
  const EditSnapshot start = EditSnapshot::Take();

  view_.QueueButton(ChangeViewDoNotPlace);
  EXPECT_FALSE(IntercambiaProfesores(sets_).Changed);
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  EXPECT_EQ(S(ring).Teacher, ana_);
  EXPECT_EQ(S(ring + 1).Teacher, eva_);

  EXPECT_TRUE(IntercambiaProfesores(sets_).Changed);
  EXPECT_EQ(S(ring).Teacher, luis_);
  EXPECT_EQ(S(ring + 1).Teacher, eva_) << "the connection partner keeps its teacher";
  EXPECT_EQ(S(ring).PlacedCell, At(3, 3));
  EXPECT_EQ(S(ring + 1).PlacedCell, At(3, 3));
  EXPECT_EQ(S(busy).PlacedCell, NotPlaced);
  EXPECT_EQ(S(unplaced).Teacher, luis_);
  EXPECT_EQ(S(unplaced).PlacedCell, NotPlaced);
  EXPECT_EQ(S(english).Teacher, ana_);
  EXPECT_EQ(Prof(his), "EVA");
}

TEST_F(TeacherSwapTest, SetsThatCannotBeExchangedSayWhyAndChangeNothing) {
  Place(maths_, At(0, 0));
  // ING 1B is taught by a teacher to be chosen, LUIS so far: he has no ING
  // of his own.
  const int choice = Line(ing_, b_, ToBeChosen, NoEntry, "1");
  const int chosen = rings_.AddBlock(1, TestMember{.line = choice, .group = b_, .teacher = ToBeChosen});
  S(chosen).SubjectName = ing_;
  S(chosen).ChosenTeacher = luis_;
  PlaceRing(chosen, At(1, 0));
  const EditSnapshot start = EditSnapshot::Take();
  SessionTexts.Subject = "HIS";

  struct Case {
    TeacherSwapSets sets;
    const char* message;
  } cases[] = {
      {{"MAT", "1A", "ANA", "ING", "", "LUIS"}, "Datos incompletos"},
      {{"MAT", "1A", "ANA", "ING", "1B", "ANA"}, "El profesor es el mismo."},
      {{"FIS", "1A", "ANA", "ING", "1B", "LUIS"}, "Asignatura desconocida."},
      {{"MAT", "1A", "ANA", "ING", "1B", "LUIS"}, "La segunda asignatura, no existe o no tiene profesor fijo"},
      {{"ING", "1B", "LUIS", "MAT", "1A", "ANA"}, "La primera asignatura, no existe o no tiene profesor fijo"},
      // A pattern names no teacher of its own either.
      {{"ING", "1B", "L*", "MAT", "1A", "ANA"}, "La primera asignatura, no existe o no tiene profesor fijo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ui_.Clear();
    EXPECT_FALSE(IntercambiaProfesores(c.sets).Changed);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].text, c.message);
    EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);
    EXPECT_EQ(ui_.Messages()[0].title, AttentionTitle);
    EXPECT_TRUE(view_.ShownContents().empty());
    EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
    EXPECT_EQ(SessionTexts.Subject, "HIS") << "what the user sought stays sought";
  }
}

// --- The rotation of marked sessions ---------------------------------------------

class PermutationTest : public TimetableSwapsTest {
 protected:
  // "&Marcar" on a cell of ANA's, LUIS's or EVA's week.
  void Mark(int teacher, int cell) { MarcarPermutacion(PermutationCandidate(EntityTable::Teachers, teacher, cell / 12, cell % 12)); }

  static std::vector<int> MarkedSessions() {
    std::vector<int> marked;
    for (const PermutationMark& mark : PermutationMarks) marked.push_back(mark.Session);
    return marked;
  }
};

TEST_F(PermutationTest, MarksArePackedToggledPerRingAndAtMostNine) {
  std::vector<int> sessions;
  for (int hour = 0; hour < 5; ++hour) sessions.push_back(Place(maths_, At(hour, 0)));
  for (int hour = 0; hour < 4; ++hour) sessions.push_back(Place(english_, At(hour, 1)));
  const int block = Place(history_, At(4, 2), 2);
  for (int k = 0; k < 5; ++k) Mark(ana_, At(k, 0));
  for (int k = 0; k < 4; ++k) Mark(luis_, At(k, 1));
  EXPECT_EQ(MarkedSessions(), (std::vector<int>{-1, sessions[0], sessions[1], sessions[2], sessions[3], sessions[4],
                                                sessions[5], sessions[6], sessions[7], sessions[8]}));
  EXPECT_EQ(PermutationMarks[3].Cell, At(2, 0));

  Mark(eva_, At(4, 3));  // a tenth: ignored
  EXPECT_EQ(PermutationMarkOf(block), 0);
  Mark(ana_, At(2, 0));  // the third again: the rest close up
  EXPECT_EQ(MarkedSessions(), (std::vector<int>{-1, sessions[0], sessions[1], sessions[3], sessions[4], sessions[5],
                                                sessions[6], sessions[7], sessions[8], -1}));

  // A block marked on its second hour stands at its first; marked again on
  // its first, the mark goes.
  Mark(eva_, At(4, 3));
  EXPECT_EQ(PermutationMarks[9].Session, block + 1);
  EXPECT_EQ(PermutationMarks[9].Cell, At(4, 2));
  EXPECT_EQ(PermutationMarkOf(block), 9);
  Mark(eva_, At(4, 2));
  EXPECT_EQ(PermutationMarks[9].Session, -1);
  // An empty cell with nothing sought marks nothing.
  Mark(eva_, At(0, 5));
  EXPECT_EQ(PermutationMarks[9].Session, -1);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(PermutationTest, MarkedSessionsRotateThroughTheirCells) {
  const int a = Place(maths_, At(0, 0));
  const int b = Place(english_, At(1, 2));
  const int c = Place(history_, At(2, 4));
  const int block = Place(english_, At(3, 1), 2);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> marks;  // teacher, cell clicked
    std::vector<std::pair<int, int>> after;  // session, cell
  } cases[] = {
      {"two", {{ana_, At(0, 0)}, {luis_, At(1, 2)}}, {{a, At(1, 2)}, {b, At(0, 0)}}},
      {"three", {{ana_, At(0, 0)}, {luis_, At(1, 2)}, {eva_, At(2, 4)}}, {{a, At(1, 2)}, {b, At(2, 4)}, {c, At(0, 0)}}},
      // The block marked on its second hour goes whole to the single
      // session's cell, which takes the block's first hour.
      {"a block", {{luis_, At(3, 2)}, {eva_, At(2, 4)}}, {{block, At(2, 4)}, {block + 1, At(2, 5)}, {c, At(3, 1)}}},
  };
  const EditSnapshot start = EditSnapshot::Take();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const auto& [teacher, cell] : k.marks) Mark(teacher, cell);
    const SwapOutcome outcome = Permutar();
    EXPECT_TRUE(outcome.Changed);
    for (const auto& [session, cell] : k.after) EXPECT_EQ(S(session).PlacedCell, cell) << "session " << session;
    EXPECT_EQ(MarkedSessions(), std::vector<int>(PermutationMarkCount, -1)) << "a rotation made empties the marks";
    for (int s : {a, b, c, block}) RemoveRing(s);
    PlaceRing(a, At(0, 0));
    PlaceRing(b, At(1, 2));
    PlaceRing(c, At(2, 4));
    PlaceRing(block, At(3, 1));
    Model().DataModified = start.dataModified;
    EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  }
  EXPECT_TRUE(view_.ShownContents().empty());
}

// A single hour and the two-hour block after it, marked in either order and
// the block by either of its hours: the block takes the hour's cell and the
// next, the hour the block's last, as the window offers. Three rings that
// cannot change places (a three-hour block into the cell of a single hour
// that the next one needs) are refused in the window itself, which offers
// nothing to put, and nothing changes.
TEST_F(PermutationTest, RingsOfDifferentLengthsChangePlacesOrTheWindowRefuses) {
  const int hour = Place(english_, At(4, 2));
  const int block = Place(english_, At(4, 3), 2);
  const struct {
    const char* what;
    std::vector<int> clicked;
  } orders[] = {
      {"the block by its second hour first", {At(4, 4), At(4, 2)}},
      {"the block by its first hour first", {At(4, 3), At(4, 2)}},
      {"the hour first", {At(4, 2), At(4, 4)}},
  };
  const EditSnapshot start = EditSnapshot::Take();
  for (const auto& order : orders) {
    SCOPED_TRACE(order.what);
    for (const int cell : order.clicked) Mark(luis_, cell);
    EXPECT_TRUE(Permutar().Changed);
    EXPECT_EQ(S(block).PlacedCell, At(4, 2));
    EXPECT_EQ(S(block + 1).PlacedCell, At(4, 3));
    EXPECT_EQ(S(hour).PlacedCell, At(4, 4));
    for (const auto& shown : view_.ShownContents()) {
      EXPECT_NE(shown.Content.ReasonLines.back(), ImpossibleChangesText()) << "the window offers what is put";
    }
    view_.Clear();
    EXPECT_TRUE(ui_.Messages().empty());
    RemoveRing(block);
    RemoveRing(hour);
    PlaceRing(hour, At(4, 2));
    PlaceRing(block, At(4, 3));
    Model().DataModified = start.dataModified;
    EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  }

  const int three = Place(Line(mat_, a_, ana_, r1_, "3"), At(0, 0), 3);
  const int fourth = Place(maths_, At(0, 3));
  const int sixth = Place(maths_, At(0, 5));
  Mark(ana_, At(0, 1));
  Mark(ana_, At(0, 3));
  Mark(ana_, At(0, 5));
  Model().DataModified = false;
  EditSnapshot before = EditSnapshot::Take();
  view_.QueueButton(ChangeViewDoNotPlace);
  EXPECT_FALSE(Permutar().Changed);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_EQ(view_.ShownContents()[0].Content.ReasonLines.back(), ImpossibleChangesText());
  EXPECT_TRUE(ui_.Messages().empty()) << "refused in the window, not after it";
  before.dataModified = true;
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(S(three).PlacedCell, At(0, 0));
  EXPECT_EQ(S(fourth).PlacedCell, At(0, 3));
  EXPECT_EQ(S(sixth).PlacedCell, At(0, 5));
}

// An unplaced session sought by its texts and marked on an empty cell: the
// rotation brings it into the cell of the next mark, and that mark's
// session into the empty cell.
TEST_F(PermutationTest, ASessionSoughtForAnEmptyCellMovesIntoIt) {
  const int a = Place(maths_, At(0, 0));
  const int sought = rings_.AddBlock(1, TestMember{.line = english_, .group = b_, .teacher = luis_, .room = r2_});
  S(sought).SubjectName = ing_;
  SessionTexts.Subject = "ING";
  SessionTexts.Group = "1B";
  Mark(luis_, At(2, 3));  // LUIS's week is empty there
  EXPECT_EQ(PermutationMarks[1].Session, sought);
  EXPECT_EQ(PermutationMarks[1].Cell, At(2, 3));
  Mark(ana_, At(0, 0));
  EXPECT_TRUE(Permutar().Changed);
  EXPECT_EQ(S(sought).PlacedCell, At(0, 0));
  EXPECT_EQ(S(a).PlacedCell, At(2, 3));
}

TEST_F(PermutationTest, OneMarkOnlyMarksTheDataAndARefusalKeepsEverything) {
  const int a = Place(maths_, At(0, 0));
  const int b = Place(english_, At(1, 2));
  Place(Line(his_, b_, eva_, NoEntry, "1"), At(0, 0));  // 1B at a's cell: in b's way
  Mark(ana_, At(0, 0));
  Model().DataModified = false;
  EditSnapshot start = EditSnapshot::Take();
  EXPECT_FALSE(Permutar().Changed);
  EXPECT_TRUE(Model().DataModified);
  start.dataModified = true;
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  EXPECT_EQ(PermutationMarks[1].Session, a);

  Mark(luis_, At(1, 2));
  const std::vector<int> marked = MarkedSessions();
  view_.QueueButton(ChangeViewDoNotPlace);
  EXPECT_FALSE(Permutar().Changed);
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(start), "");
  EXPECT_EQ(MarkedSessions(), marked) << "kept for another try";
  EXPECT_EQ(S(b).PlacedCell, At(1, 2));
}

}  // namespace
