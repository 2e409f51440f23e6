// The placement diagnosis of a manual edit: what stands in the way of a
// session at a cell and why, the rings to displace, the reason lines and the
// moves of the working slot, on small timetables; and the session half of
// the placement transaction: a refusal leaves the timetable byte for byte
// as it was, an acceptance displaces exactly the rings listed, and
// "Poner desplazadas (&Generar)" ends with the displaced rings placed
// again by a "PonerDesplazadas" run.
#include "engine/search/placement_diagnosis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "engine/search/change_view.h"
#include "engine/search/generation_run.h"
#include "engine/search/placement_transaction.h"
#include "engine/search/room_chooser.h"
#include "engine/search/run_state.h"
#include "platform/user_interface.h"
#include "support/model_fixture.h"
#include "support/run_fixture.h"
#include "support/school_in_the_way.h"
#include "support/timetable_builder.h"

void PrintTo(const SessionInTheWay& s, std::ostream* out) {
  *out << "{" << s.Session << " in " << static_cast<int>(s.Where) << (s.Blocking ? " blocking}" : "}");
}

namespace {

// The fixture's week: 5 days of 6 hours, 12 cells a day.
constexpr int kCellsPerDay = 12;

int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

std::string Described(int session) { return DescribeSession(Model().Sessions[session]); }

class PlacementDiagnosisTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    rings_ = RingBuilder{};
    SetRoomChooser(&rooms_);
    SetChangeView(&view_);
    platform::SetUserInterface(&ui_);
    group_ = AddEntity(EntityTable::Groups, "1A");
    otherGroup_ = AddEntity(EntityTable::Groups, "1B");
    teacher_ = AddEntity(EntityTable::Teachers, "ANA");
    otherTeacher_ = AddEntity(EntityTable::Teachers, "LUIS");
    room_ = AddEntity(EntityTable::Rooms, "R1");
    otherRoom_ = AddEntity(EntityTable::Rooms, "R2");
    for (const char* subject : {"MAT", "LEN", "FIS", "HIS"}) AddSubjectName(subject);
    PlacingSession = -1;
    PlacingFreeText.Cell = FreeCell;
    ClearCombinations(0);
    ClearDisplacementList(list_);
  }
  void TearDown() override {
    SetRoomChooser(nullptr);
    SetChangeView(nullptr);
    platform::SetUserInterface(nullptr);
    PlacingSession = -1;
    PlacingFreeText.Cell = FreeCell;
  }

  // A block of `units` hours of a line of the subject: one ring; returns
  // its first index.
  int Block(int units, int group, int teacher, int room, const char* subject) {
    const int line = AddSubjectLine(subject, group, teacher, room);
    const TestMember unit{.line = line, .group = group, .teacher = teacher, .room = room};
    const int first = rings_.AddBlock(units, unit);
    const int32_t name = FindSubjectNameByAbbrev(subject, -1);
    for (int i = first; i < first + units; ++i) Model().Sessions[i].SubjectName = name;
    return first;
  }

  SessionRecord& S(int index) { return Model().Sessions[index]; }

  PlacementDiagnosis Explain(int session, int cell) {
    PlacingSession = session;
    PlacementDiagnosis diagnosis;
    ExplainPlacement(diagnosis, cell, list_);
    return diagnosis;
  }

  static std::vector<MoveEntry> WorkingMoves() {
    const CombinationRecord& slot = Model().Combinations[WorkingCombination];
    return std::vector<MoveEntry>(slot.Moves, slot.Moves + slot.MoveCount);
  }

  ScriptedRoomChooser rooms_;
  ScriptedChangeView view_;
  platform::ScriptedUserInterface ui_;
  RingBuilder rings_;
  DisplacementList list_{};
  int group_ = 0, otherGroup_ = 0, teacher_ = 0, otherTeacher_ = 0, room_ = 0, otherRoom_ = 0;
};

// --- Diagnosis tables ---------------------------------------------------------------------

TEST_F(PlacementDiagnosisTest, EachObstacleGivesItsBlockersReasonsAndLines) {
  struct Expected {
    int reasons = 0;
    int permission = 1;
    std::vector<SessionInTheWay> inTheWay;
    bool inTheWayCompared = true;
    std::vector<int32_t> displaced;  // ring heads
    std::vector<std::string> lines;
    int failure = 0;
    int warning = 0;
  };
  struct Case {
    const char* name;
    // Builds the timetable around the session to place (returned) at
    // Monday's second hour, and what the diagnosis must say.
    std::function<int(Expected&)> build;
  };
  const int at = Cell(0, 1);
  const std::string where = " -> LUNES(2.0)";
  const Case cases[] = {
      {"a teacher clash",
       [&](Expected& e) {
         const int other = Block(1, otherGroup_, teacher_, otherRoom_, "LEN");
         PlaceRing(other, at);
         const int session = Block(1, group_, teacher_, room_, "MAT");
         e.inTheWay = {{other, EntityTable::Teachers, false}};
         e.displaced = {other};
         e.lines = {"Para poner " + Described(session) + where, "Es necesario desplazar: ", " - " + Described(other)};
         e.warning = 1;
         return session;
       }},
      {"a group clash",
       [&](Expected& e) {
         const int other = Block(1, group_, otherTeacher_, otherRoom_, "LEN");
         PlaceRing(other, at);
         const int session = Block(1, group_, teacher_, room_, "MAT");
         e.inTheWay = {{other, EntityTable::Groups, false}};
         e.displaced = {other};
         e.lines = {"Para poner " + Described(session) + where, "Es necesario desplazar: ", " - " + Described(other)};
         e.warning = 1;
         return session;
       }},
      {"a full room",
       [&](Expected& e) {
         const int other = Block(1, otherGroup_, otherTeacher_, room_, "LEN");
         PlaceRing(other, at);
         const int session = Block(1, group_, teacher_, room_, "MAT");
         e.inTheWay = {{other, EntityTable::Rooms, false}};
         e.displaced = {other};
         e.lines = {"Para poner " + Described(session) + where, "Es necesario desplazar: ", " - " + Described(other)};
         e.warning = 1;
         return session;
       }},
      {"a prohibited cell",
       [&](Expected& e) {
         Model().Teachers[teacher_].CUAD[at] = 'x';
         const int session = Block(1, group_, teacher_, room_, "MAT");
         e.permission = -2;
         e.lines = {"Para poner " + Described(session) + where, "Celda prohibida para el profesor ANA"};
         e.warning = 1;
         return session;
       }},
      {"a fixed blocker that cannot move",
       [&](Expected& e) {
         // In the second hour of a two-hour block: the group's first hour
         // is free to move, the teacher's second is fixed.
         const int movable = Block(1, group_, otherTeacher_, otherRoom_, "LEN");
         const int fixed = Block(1, otherGroup_, teacher_, otherRoom_, "FIS");
         PlaceRing(movable, at);
         PlaceRing(fixed, at + 2);
         S(fixed).SessionFlags = SessionFixed;
         const int session = Block(2, group_, teacher_, room_, "MAT");
         e.reasons = BlockedReason;
         e.inTheWay = {{movable, EntityTable::Groups, false}, {fixed, EntityTable::Teachers, true}};
         e.lines = {"Para poner " + Described(session) + where,
                    "Es necesario desplazar una sesi\xF3n fija: (" + Described(fixed) + ")"};
         e.failure = 1;
         return session;
       }},
      {"a block that would cross a break",
       [&](Expected& e) {
         Model().Parameters.Cuts[0] = 2;
         const int session = Block(2, group_, teacher_, room_, "MAT");
         e.reasons = BreakReason;
         e.lines = {"Para poner " + Described(session) + where,
                    Described(session).substr(0, 10) + ", se colocar\xE1 sobre un corte."};
         e.warning = 1;
         return session;
       }},
      {"too many rings in the way",
       [&](Expected& e) {
         // Four hours, each held by one ring in the group's timetable, one
         // in the teacher's and one in the room's: twelve rings.
         const int third = AddEntity(EntityTable::Teachers, "EVA");
         const int fourthGroup = AddEntity(EntityTable::Groups, "2A");
         for (int hour = 1; hour <= 4; ++hour) {
           PlaceRing(Block(1, group_, third, otherRoom_, "LEN"), Cell(0, hour));
           PlaceRing(Block(1, otherGroup_, teacher_, NoEntry, "FIS"), Cell(0, hour));
           PlaceRing(Block(1, fourthGroup, otherTeacher_, room_, "HIS"), Cell(0, hour));
         }
         const int session = Block(4, group_, teacher_, room_, "MAT");
         e.inTheWayCompared = false;
         e.lines = {"Para poner " + Described(session) + where, "Exceso de sesiones para desplazar."};
         e.failure = 1;
         return session;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Expected e;
    const int session = c.build(e);
    const PlacementDiagnosis d = Explain(session, at);
    EXPECT_EQ(d.ReasonLines, e.lines);
    EXPECT_EQ(d.Failure, e.failure);
    EXPECT_EQ(d.PlacementImpossible, e.failure);
    EXPECT_EQ(d.Warning, e.warning);
    ASSERT_EQ(d.Members.size(), 1u);  // a block is examined at its head
    EXPECT_EQ(d.Members[0].Session, session);
    EXPECT_EQ(d.Members[0].Reasons(), e.reasons);
    if (e.inTheWayCompared) {
      EXPECT_EQ(d.Members[0].InTheWay, e.inTheWay);
    }
    EXPECT_EQ(d.Members[0].Permission, e.permission);
    std::vector<int32_t> heads;
    for (const DisplacedRing& ring : d.Displaced) heads.push_back(ring.Head);
    EXPECT_EQ(heads, e.displaced);
    // The timetable is untouched: the session is not placed, and its move
    // is the first of the working slot.
    EXPECT_EQ(S(session).PlacedCell, NotPlaced);
    const std::vector<MoveEntry> moves = WorkingMoves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].Session, FindRingPredecessor(session));
    EXPECT_EQ(moves[0].NewCell, at);
    EXPECT_EQ(moves[0].OldCell, -1);
    EXPECT_EQ(moves.size(), e.failure ? 1u : 1u + e.displaced.size());
  }
}

TEST_F(PlacementDiagnosisTest, ADisplacedRingIsMovedFromItsLowestCellAndListedInTheReasonsByItsMembers) {
  // A connection of two lines taught at once (1A with ANA, 1B with LUIS),
  // placed at Monday's first hour; placing MAT for 1A there displaces it.
  const int lineA = AddSubjectLine("LEN", group_, teacher_, otherRoom_);
  const int lineB = AddSubjectLine("FIS", otherGroup_, otherTeacher_, NoEntry);
  const int connection = rings_.Add({{.line = lineA, .group = group_, .teacher = teacher_, .room = otherRoom_},
                                     {.line = NoEntry},
                                     {.line = lineB, .group = otherGroup_, .teacher = otherTeacher_}});
  PlaceRing(connection, Cell(0, 0));
  const int session = Block(1, group_, otherTeacher_, room_, "MAT");
  const PlacementDiagnosis d = Explain(session, Cell(0, 0));

  EXPECT_EQ(d.Failure, 0);
  EXPECT_EQ(d.Warning, 1);
  ASSERT_EQ(d.Displaced.size(), 1u);
  const DisplacedRing& ring = d.Displaced[0];
  EXPECT_EQ(ring.OldCell, Cell(0, 0));
  EXPECT_EQ(ring.Head, connection);
  EXPECT_EQ(ring.Members, (std::vector<int32_t>{connection, connection + 2}));
  const std::vector<MoveEntry> moves = WorkingMoves();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].Session, ring.MoveSession);
  EXPECT_TRUE(IsInRing(moves[1].Session, connection));
  EXPECT_EQ(moves[1].NewCell, -1);
  EXPECT_EQ(moves[1].OldCell, Cell(0, 0));
  // Both lines of the connection are named, the placeholder is not.
  const std::vector<std::string> tail(d.ReasonLines.end() - 3, d.ReasonLines.end());
  EXPECT_EQ(tail[0], "Es necesario desplazar: ");
  EXPECT_EQ(tail[1], " - " + Described(ring.Members[0]));
  EXPECT_EQ(tail[2], " - " + Described(ring.Members[1]));

  // The working slot's displaced sessions are the ones a
  // "PonerDesplazadas" run places again.
  CollectDisplacedSessions();
  EXPECT_EQ(DisplacedSessions[0], ring.MoveSession);
  EXPECT_EQ(DisplacedSessions[1], -1);
  EXPECT_EQ(CurrentCombinationIndex, WorkingCombination);
}

TEST_F(PlacementDiagnosisTest, SessionsThatCannotBeExplainedAreImpossibleWithOneLineAndNoMove) {
  const int placed = Block(1, group_, teacher_, room_, "MAT");
  PlaceRing(placed, Cell(2, 0));
  PlacementDiagnosis d = Explain(placed, Cell(1, 0));
  EXPECT_EQ(d.ReasonLines, std::vector<std::string>{"Sesi\xF3n ya colocada."});
  EXPECT_EQ(d.Failure, 1);
  EXPECT_EQ(d.PlacementImpossible, 1);
  EXPECT_TRUE(WorkingMoves().empty());

  d = Explain(-1, Cell(1, 0));
  EXPECT_EQ(d.ReasonLines, std::vector<std::string>{"Sesi\xF3n desconocida."});
  EXPECT_EQ(d.Failure, 1);
  EXPECT_TRUE(WorkingMoves().empty());
}

TEST_F(PlacementDiagnosisTest, ImpossibleFirstMemberEndsTheExaminationWithoutWarnings) {
  // A connection whose first member would run past the day: the second is
  // never examined, and nothing is displaced, though its move is recorded.
  const int lineA = AddSubjectLine("MAT", group_, teacher_, room_);
  const int lineB = AddSubjectLine("LEN", otherGroup_, otherTeacher_, otherRoom_);
  const int blocker = Block(1, otherGroup_, NoEntry, NoEntry, "FIS");
  PlaceRing(blocker, Cell(0, 5));
  const int session = rings_.Add({{.line = lineA, .group = group_, .teacher = teacher_, .room = room_, .length = 4},
                                  {.line = lineB, .group = otherGroup_, .teacher = otherTeacher_}});
  const PlacementDiagnosis d = Explain(session, Cell(0, 5));
  EXPECT_EQ(d.Failure, 1);
  EXPECT_EQ(d.Warning, 0);
  ASSERT_EQ(d.Members.size(), 1u);
  EXPECT_EQ(d.Members[0].Reasons() & DoesNotFitReason, DoesNotFitReason);
  EXPECT_EQ(d.ReasonLines.back(), "Parte de la sesi\xF3n no cabe.");
  EXPECT_TRUE(d.Displaced.empty());
  EXPECT_EQ(WorkingMoves().size(), 1u);
}

TEST_F(PlacementDiagnosisTest, AFreeTextOnAProhibitedCellIsAWarningAndDeletesTheTextsOfItsEntities) {
  TimetableModel& model = Model();
  model.Teachers[teacher_].CUAD[Cell(1, 2)] = 'x';
  const auto freeText = [&](int slot, int cell, int32_t teacher, int32_t group) {
    FreeTextRecord& text = model.FreeTexts[slot];
    std::memset(static_cast<void*>(&text), 0, sizeof text);
    text.Cell = static_cast<int16_t>(cell);
    text.TeacherId = teacher;
    text.GroupId = group;
    text.RoomId = NoEntry;
    SetField(text.TextLines[0], "Guardia");
  };
  freeText(3, Cell(1, 2), teacher_, NoEntry);        // the same teacher: deleted
  freeText(4, Cell(1, 2), otherTeacher_, group_);    // the same group: deleted
  freeText(5, Cell(1, 2), otherTeacher_, NoEntry);   // nothing in common: kept
  freeText(6, Cell(1, 3), teacher_, NoEntry);        // another cell: kept
  PlacingFreeText = FreeTextRecord{FreeCell, 0, teacher_, group_, NoEntry, {}, {}};
  PlacingFreeText.Cell = static_cast<int16_t>(Cell(0, 0));
  PlacementDiagnosis d = Explain(-1, Cell(1, 2));

  EXPECT_EQ(d.Failure, 0);
  EXPECT_EQ(d.Warning, 1);
  EXPECT_EQ(d.FreeTextPermission, -2);
  EXPECT_EQ(d.FreeTextsRemoved, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(d.ReasonLines, (std::vector<std::string>{
                               "Celda prohibida para el profesor ANA",
                               "Se eliminar\xE1 un texto del prof: ANA grupo:  y aula: . dia: 2 hora: 3.0",
                               "Se eliminar\xE1 un texto del prof: LUIS grupo: 1A y aula: . dia: 2 hora: 3.0",
                           }));
  const std::vector<MoveEntry> moves = WorkingMoves();
  ASSERT_EQ(moves.size(), 2u);
  for (const MoveEntry& move : moves) {
    EXPECT_EQ(move.Session, FreeTextRemovalMove);
    EXPECT_EQ(move.NewCell, -1);
    EXPECT_EQ(move.OldCell, Cell(1, 2));
  }
  // Deleted free texts are no displaced sessions.
  CollectDisplacedSessions();
  EXPECT_EQ(DisplacedSessions[0], -1);
}

TEST_F(PlacementDiagnosisTest, TheReasonListKeepsAHundredLinesOfNinetyNineCharacters) {
  PlacementDiagnosis d;
  AddReasonLine(d, std::string(150, 'a'));
  for (int i = 1; i < 105; ++i) AddReasonLine(d, "line " + std::to_string(i));
  ASSERT_EQ(d.ReasonLines.size(), 100u);
  EXPECT_EQ(d.ReasonLines[0], std::string(99, 'a'));
  EXPECT_EQ(d.ReasonLines[99], "line 99");
}

// --- The placement transaction ----------------------------------------------------------

// A school prepared as a run prepares it: MAT for 1A with ANA in R1 or R2,
// three single hours; LEN for 1B with ANA in R3 and HIS for 1A with LUIS in
// R2, two single hours each, placed on Monday's first two hours.
class PlacementTransactionTest : public PreparedRunFixture {
 protected:
  void SetUp() override {
    PreparedRunFixture::SetUp();
    SetRoomChooser(&rooms_);
    SetChangeView(&view_);
    run_.Settings = SettingsShowing(GenerationParameters{}, 0, GenerationWeights{});
    SetRunHost(&run_);

    ASSERT_NO_FATAL_FAILURE(BuildSchoolInTheWay(school_));
    // A MAT session (still to be placed) and the two rings on Monday's
    // first hour in its way: LEN by the teacher, HIS by the group.
    ASSERT_EQ(Model().Sessions[school_.matSession].Room, ToBeChosen);
    inTheWay_ = {FindRingHead(Model().Occupancy(EntityTable::Teachers, school_.ana)[Cell(0, 0)]),
                 FindRingHead(Model().Occupancy(EntityTable::Groups, school_.group1A)[Cell(0, 0)])};
  }
  void TearDown() override {
    SetChangeView(nullptr);
    SetRoomChooser(nullptr);
    PreparedRunFixture::TearDown();
  }

  bool InTheWay(int session) const {
    return std::any_of(inTheWay_.begin(), inTheWay_.end(),
                       [&](int ring) { return ring == session || IsInRing(ring, session); });
  }

  ScriptedRoomChooser rooms_;
  ScriptedChangeView view_;
  HeadlessRunHost run_;
  SchoolInTheWay school_;
  std::vector<int> inTheWay_;
};

TEST_F(PlacementTransactionTest, RefusingOrAnImpossiblePlacementLeavesTheTimetableByteForByte) {
  TimetableModel& model = Model();
  const auto compare = [&](const TimetableSnapshot& before, bool modified) {
    EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
    EXPECT_EQ(model.DataModified, modified);
  };
  const TimetableSnapshot before = TimetableSnapshot::Take();
  BeginManualChange();
  view_.QueueButton(ChangeViewDoNotPlace);
  PlacementDiagnosis d;
  EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0), &d), ChangeViewDoNotPlace);
  compare(before, false);
  // The user saw the reasons and could have placed it, or placed it and
  // regenerated the two rings displaced.
  ASSERT_EQ(view_.ShownContents().size(), 1u);
  const ChangeViewContent& shown = view_.ShownContents()[0].Content;
  EXPECT_EQ(shown.Mode, ChangeViewMode::Reasons);
  EXPECT_EQ(shown.ReasonLines, d.ReasonLines);
  EXPECT_TRUE(shown.OfferPlace);
  EXPECT_TRUE(shown.OfferPlaceDisplaced);
  EXPECT_FALSE(shown.OfferHalt);
  // The room was chosen for the placement, and put back.
  EXPECT_FALSE(rooms_.Prompts().empty());

  // Closing the window is refusing; a fixed ring in the way hides "&Poner"
  // and refuses whatever is pressed.
  view_.Clear();
  view_.QueueButton(ChangeViewPlace);
  WalkRing(inTheWay_[0], [&](int i) {
    model.Sessions[i].SessionFlags = SessionFixed;
    return true;
  });
  const TimetableSnapshot fixed = TimetableSnapshot::Take();
  BeginManualChange();
  EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0), &d), ChangeViewDoNotPlace);
  compare(fixed, false);
  EXPECT_FALSE(view_.ShownContents()[0].Content.OfferPlace);
  EXPECT_TRUE(view_.ShownContents()[0].Content.PlacementImpossible);
  EXPECT_EQ(d.ReasonLines.back(), "\xA1\xA1\xA1Imposible colocar la sesi\xF3n!!!");
}

TEST_F(PlacementTransactionTest, AcceptingDisplacesExactlyTheListedRings) {
  TimetableModel& model = Model();
  const TimetableSnapshot before = TimetableSnapshot::Take();
  BeginManualChange();
  view_.QueueButton(ChangeViewPlace);
  PlacementDiagnosis d;
  EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0), &d), WorkingCombination);

  std::vector<int32_t> heads;
  for (const DisplacedRing& ring : d.Displaced) heads.push_back(FindRingHead(ring.Head));
  std::sort(heads.begin(), heads.end());
  std::vector<int32_t> expected(inTheWay_.begin(), inTheWay_.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(heads, expected);
  for (int i = 0; i < static_cast<int>(before.sessions.size()); ++i) {
    SCOPED_TRACE(i);
    const int32_t now = model.Sessions[i].PlacedCell;
    if (IsInRing(i, school_.matSession) || i == school_.matSession) {
      EXPECT_EQ(now, Cell(0, 0));
    } else if (InTheWay(i)) {
      EXPECT_EQ(now, NotPlaced);
    } else {
      EXPECT_EQ(now, before.sessions[i].PlacedCell);
    }
  }
  EXPECT_TRUE(model.DataModified);
  // The room chosen is in use.
  const int32_t room = model.Sessions[school_.matSession].ChosenRoom;
  ASSERT_LT(room, ToBeChosen);
  EXPECT_EQ(model.RoomOccupancy[std::size_t(room) * RoomOccupancyCells + Cell(0, 0)], school_.matSession);
  EXPECT_TRUE(ValidateTimetable().Valid) << ValidateTimetable().Report();
}

TEST_F(PlacementTransactionTest, PlacingAndGeneratingTheDisplacedPlacesThemAgainElsewhere) {
  TimetableModel& model = Model();
  BeginManualChange();
  view_.QueueButton(ChangeViewPlaceDisplaced);
  ASSERT_EQ(PlaceSessionByHand(school_.matSession, Cell(0, 0)), ChangeViewPlaceDisplaced);
  for (int ring : inTheWay_) {
    EXPECT_EQ(model.Sessions[ring].PlacedCell, NotPlaced);
    EXPECT_TRUE(std::any_of(DisplacedSessions.begin(), DisplacedSessions.end(),
                            [&](int32_t s) { return s >= 0 && (s == ring || IsInRing(s, ring)); }));
  }

  EXPECT_EQ(RunHeadlessGeneration(PonerDesplazadas), RunOutcome::Finished);

  EXPECT_EQ(model.Sessions[school_.matSession].PlacedCell, Cell(0, 0));
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (model.Sessions[i].Line == school_.len || model.Sessions[i].Line == school_.his) {
      EXPECT_NE(model.Sessions[i].PlacedCell, NotPlaced) << i;
    }
  }
  EXPECT_TRUE(ValidateTimetable().Valid) << ValidateTimetable().Report();
}

TEST_F(PlacementTransactionTest, NestedTransactionsTakeBackTheirOwnChangesOrEverything) {
  TimetableModel& model = Model();
  model.DataModified = false;
  model.TeacherSubjectCount = std::max(model.TeacherSubjectCount, 1);  // its counters are compared
  const EditSnapshot before = EditSnapshot::Take();
  FreeTextRecord& text = model.FreeTexts[0];
  uint8_t& counter = model.TeacherSubjects[0].ChoiceCounters[0];
  {
    PlacementTransaction outer;
    RemoveRing(inTheWay_[0]);
    const EditSnapshot afterFirst = EditSnapshot::Take();
    {
      PlacementTransaction inner;
      RemoveRing(inTheWay_[1]);
      RecordBytes(text);
      text.Cell = Cell(3, 0);
      SetField(text.TextLines[0], "Tutoria");
      SetRecorded(counter, uint8_t{7});
      inner.RollBack();
    }
    EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(afterFirst), "") << "the inner one takes back its own only";
    {
      PlacementTransaction inner;
      ASSERT_EQ(PlaceSessionByHand(school_.matSession, Cell(2, 3)), 0);  // a transaction of its own, committed
      RemoveRing(inTheWay_[1]);
      inner.Commit();
    }
    EXPECT_EQ(model.Sessions[school_.matSession].PlacedCell, Cell(2, 3));
    // Left open: rolled back as it ends.
  }
  EXPECT_EQ(EditSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(ActiveUndoLog(), nullptr);
  EXPECT_EQ(EditLog(), nullptr);

  // Committed, the changes stay.
  {
    PlacementTransaction edit;
    RemoveRing(inTheWay_[0]);
    edit.Commit();
  }
  EXPECT_EQ(model.Sessions[inTheWay_[0]].PlacedCell, NotPlaced);
  EXPECT_TRUE(model.DataModified);

  // A search's own log does not take back a "*" choice or its counter:
  // only an edit by hand records those.
  UndoLog search;
  SetActiveUndoLog(&search);
  SetRecorded(counter, uint8_t{3});
  search.RollBack(0);
  SetActiveUndoLog(nullptr);
  EXPECT_EQ(counter, 3);
}

TEST_F(PlacementTransactionTest, AFreeCellIsTakenWithoutAsking) {
  BeginManualChange();
  EXPECT_EQ(PlaceSessionByHand(school_.matSession, Cell(2, 3)), 0);
  EXPECT_TRUE(view_.ShownContents().empty());
  EXPECT_EQ(Model().Sessions[school_.matSession].PlacedCell, Cell(2, 3));
}

}  // namespace
