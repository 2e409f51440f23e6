// The independent timetable check: a small timetable placed by hand (grids
// written here, not by the engine) passes, and each fault put into it is
// found, under its own kind and no other.
#include "bench/timetable_validator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/text_utilities.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

// The fixture's week: 5 days of 6 hours, 12 cells a day.
int Cell(int day, int hour) { return day * 12 + hour * 2; }

// Indexes follow the order in which SetUp adds each kind of entity: T3 is teacher 2, GYM is room
// 1.
enum Group { G1, G2 };
enum Teacher { T1, T2, T3 };
enum Room { R1, GYM };

// A room's grid holds RoomLayerCount layers of GridCells cells, with layer k starting at k *
// GridCells; groups and teachers use layer 0 alone.
int32_t* Grid(EntityTable table, int index) { return Model().Occupancy(table, index); }

// Writes a session's cells into the grids as a correct placement leaves
// them (the room in its first free layer; no ring here has two members in
// one room), and takes them out again.
void WriteCells(int session, int cell) {
  SessionRecord& s = Model().Sessions[session];
  s.PlacedCell = cell;
  for (int c = cell; c < cell + s.Length; ++c) {
    Grid(EntityTable::Groups, s.Group)[c] = session;
    // A teacher at ToBeChosen or above is written nowhere, so tests that choose a teacher write
    // its cells by hand.
    if (s.Teacher < ToBeChosen) Grid(EntityTable::Teachers, s.Teacher)[c] = session;
    int32_t* room = Grid(EntityTable::Rooms, s.Room < ToBeChosen ? s.Room : s.ChosenRoom);
    int layer = 0;
    while (room[layer * GridCells + c] != FreeCell) ++layer;
    room[layer * GridCells + c] = session;
  }
}

void EraseCells(int session) {
  SessionRecord& s = Model().Sessions[session];
  // Every grid is searched, not only the session's own entities, so a session whose teacher or
  // room was changed after placing still comes out whole.
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers}) {
    for (int entity = 0; entity < Model().Count(table); ++entity) {
      for (int c = 0; c < GridCells; ++c) {
        if (Grid(table, entity)[c] == session) Grid(table, entity)[c] = FreeCell;
      }
    }
  }
  for (int room = 0; room < Model().RoomCount; ++room) {
    for (int c = 0; c < GridCells; ++c) {
      int32_t* grid = Grid(EntityTable::Rooms, room);
      for (int layer = 0; layer < RoomLayerCount; ++layer) {
        if (grid[layer * GridCells + c] != session) continue;
        // Layers above shift down one, so occupied layers stay contiguous from layer 0, as
        // WriteCells expects.
        for (int k = layer; k + 1 < RoomLayerCount; ++k) grid[k * GridCells + c] = grid[(k + 1) * GridCells + c];
        grid[(RoomLayerCount - 1) * GridCells + c] = FreeCell;
      }
    }
  }
  s.PlacedCell = NotPlaced;
}

class TimetableValidatorTest : public ModelFixture {
 protected:
  // Also called at the start of each case below, so each case starts from this timetable built
  // again.
  void SetUp() override {
    ModelFixture::SetUp();
    builder_ = RingBuilder();
    AddEntity(EntityTable::Groups, "G1");
    AddEntity(EntityTable::Groups, "G2");
    for (const char* teacher : {"T1", "T2", "T3"}) AddEntity(EntityTable::Teachers, teacher);
    AddEntity(EntityTable::Rooms, "R1");
    AddEntity(EntityTable::Rooms, "GYM");
    // Every GYM cell becomes '2', the value under the hour that B and D share; one case changes
    // that cell to '.'.
    std::memset(Model().Rooms[GYM].CUAD, '2', GridCells);

    // A: a block of two hours; B and D: single hours that share the
    // gymnasium; C: a split class, two teachers of G2 at once.
    a_ = builder_.AddBlock(2, {.line = AddSubjectLine("MAT", G1, T1, R1), .group = G1, .teacher = T1, .room = R1});
    b_ = builder_.Add({{.line = AddSubjectLine("EF", G1, T2, GYM), .group = G1, .teacher = T2, .room = GYM}});
    // Both members carry the same connection and form one ring: four rings and six sessions in
    // all, with A's block counting two.
    c_ = builder_.Add({{.line = AddSubjectLine("REL", G2, T2, R1), .group = G2, .teacher = T2, .room = R1,
                        .connection = 3},
                       {.line = AddSubjectLine("VAL", G2, T3, GYM), .group = G2, .teacher = T3, .room = GYM,
                        .connection = 3}});
    d_ = builder_.Add({{.line = AddSubjectLine("EF", G2, T3, GYM), .group = G2, .teacher = T3, .room = GYM}});
    // A takes day 0 hours 0 and 1; B and D share hour 2 of day 0 in GYM; C takes day 1 hour 0.
    Place(a_, Cell(0, 0));
    Place(b_, Cell(0, 2));
    Place(c_, Cell(1, 0));
    Place(d_, Cell(0, 2));
  }

  // The members of the ring that starts at `first` (the builder's rings are
  // consecutive), placed by hand from the cell, or taken out.
  std::vector<int> Members(int first) const {
    std::vector<int> members{first};
    // Each later member links back to the one before it, so indexes are gathered while
    // Sessions[i].NextInRing is i - 1.
    for (int i = first + 1; i < builder_.Count() && Model().Sessions[i].NextInRing == i - 1; ++i) members.push_back(i);
    return members;
  }
  void Place(int first, int cell) {
    for (int m : Members(first)) {
      const SessionRecord& s = Model().Sessions[m];
      // Two cells per time unit: a member with offset sum 1, placed from Cell(0, 0), starts at
      // cell 2.
      WriteCells(m, cell + (s.ConnectionOffset + s.BlockPosition) * 2);
    }
  }
  void Take(int first) {
    for (int m : Members(first)) EraseCells(m);
  }

  // Only the kinds are compared, so a case passes whatever the number of findings of its kind.
  static std::set<FindingKind> Kinds(const TimetableValidation& check) {
    std::set<FindingKind> kinds;
    for (const TimetableFinding& finding : check.Findings) kinds.insert(finding.Kind);
    return kinds;
  }

  RingBuilder builder_;
  int a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(TimetableValidatorTest, AHandPlacedTimetablePasses) {
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
  EXPECT_EQ(check.Rings, 4);
  EXPECT_EQ(check.PlacedRings, 4);
  EXPECT_EQ(check.Sessions, 6);
  EXPECT_EQ(check.PlacedSessions, 6);

  // Unplaced rings are no fault.
  Take(c_);
  EXPECT_TRUE(ValidateTimetable().Valid);
  EXPECT_EQ(ValidateTimetable().PlacedRings, 3);
}

TEST_F(TimetableValidatorTest, EachFaultIsFoundUnderItsKind) {
  TimetableModel& model = Model();
  struct Case {
    const char* name;
    std::function<void()> corrupt;
    std::set<FindingKind> expected;
  };
  // Each change breaks one rule only: B at Cell(1, 0) meets C's T2 member while GYM holds two
  // there, as at Cell(0, 2); A at Cell(1, 0) shares only R1 with C's REL member.
  const std::vector<Case> cases = {
      {"a group in two rings at once", [&] { Take(b_); Place(b_, Cell(0, 0)); }, {FindingKind::GroupDoubleBooked}},
      {"a teacher in two rings at once", [&] { Take(b_); Place(b_, Cell(1, 0)); }, {FindingKind::TeacherDoubleBooked}},
      {"a room over its capacity", [&] { Take(a_); Place(a_, Cell(1, 0)); }, {FindingKind::RoomOverCapacity}},
      {"a teacher's \"z\" cell", [&] { model.Teachers[T1].CUAD[Cell(0, 1)] = 'z'; }, {FindingKind::ProhibitedCell}},
      {"a group's \"z\" range", [&] { ParsePreferenceText(model.Groups[G2].PREF, "Mz(0,1)"); },
       {FindingKind::ProhibitedCell}},
      {"a line's \"z\" cell", [&] { model.SubjectLines[0].CUAD[Cell(0, 0) + 1] = 'z'; }, {FindingKind::ProhibitedCell}},
      {"a room's \"z\" cell", [&] { model.Rooms[R1].CUAD[Cell(0, 0)] = 'z'; },
       {FindingKind::ProhibitedCell, FindingKind::RoomOverCapacity}},
      {"a room held by two rings where it admits one", [&] { model.Rooms[GYM].CUAD[Cell(0, 2)] = '.'; },
       {FindingKind::RoomOverCapacity}},
      {"a covered cell left free", [&] { Grid(EntityTable::Groups, G1)[Cell(0, 0)] = FreeCell; },
       {FindingKind::GridDisagrees}},
      {"a cell naming a session elsewhere", [&] { Grid(EntityTable::Teachers, T3)[Cell(3, 3)] = a_; },
       {FindingKind::GridDisagrees}},
      {"a cell naming another ring's session", [&] { Grid(EntityTable::Groups, G1)[Cell(0, 0)] = b_; },
       {FindingKind::GridDisagrees}},
      {"room layers with a hole",
       [&] {
         int32_t* gym = Grid(EntityTable::Rooms, GYM);
         // B sits in layer 0 at this cell, so D is left in layer 1 above a free layer 0, and B is
         // missing from its room.
         gym[Cell(0, 2)] = FreeCell;
       },
       {FindingKind::GridDisagrees}},
      {"a ring placed in part", [&] { EraseCells(a_ + 1); }, {FindingKind::RingPartlyPlaced}},
      {"a member off its ring's cell", [&] { EraseCells(a_ + 1); WriteCells(a_ + 1, Cell(0, 4)); },
       {FindingKind::RingMisaligned}},
      // As a placement that skips the cells on the next day leaves it.
      {"a block past the end of the day",
       [&] {
         Take(a_);
         // Cell(1, 5) is 22, so A's second member lands on 24, which is Cell(2, 0); its grid cells
         // are then cleared and only its PlacedCell is kept.
         Place(a_, Cell(1, 5));
         EraseCells(a_ + 1);
         model.Sessions[a_ + 1].PlacedCell = Cell(2, 0);
       },
       {FindingKind::AcrossDays}},
      {"a session beyond the week", [&] { Take(b_); model.Sessions[b_].PlacedCell = Cell(5, 0); },
       {FindingKind::OutsideWeek}},
      {"a ring whose links never come back", [&] { model.Sessions[a_ + 1].NextInRing = 500; },
       {FindingKind::RingBroken}},
      {"a \"*\" session without a teacher",
       [&] {
         Take(b_);
         model.Sessions[b_].Teacher = ToBeChosen;
         // Taken out before the change and placed again after it, so grid and record agree and
         // only the missing teacher is found.
         Place(b_, Cell(0, 2));
       },
       {FindingKind::TeacherNotChosen}},
      {"a chosen room the line does not name",
       [&] {
         Take(b_);
         model.Sessions[b_].Room = ToBeChosen;
         model.Sessions[b_].ChosenRoom = GYM;
         // GYM stays the chosen room while the line's first AULA entry no longer names it.
         SetField(model.SubjectLines[model.Sessions[b_].Line].AULA[0], "R*");
         Place(b_, Cell(0, 2));
       },
       {FindingKind::ChoiceNotAllowed}},
  };
  for (const Case& c : cases) {
    SetUp();
    c.corrupt();
    const TimetableValidation check = ValidateTimetable();
    EXPECT_FALSE(check.Valid) << c.name;
    EXPECT_EQ(Kinds(check), c.expected) << c.name << "\n" << check.Report();
  }
}

TEST_F(TimetableValidatorTest, ChosenTeachersKeepToTheirRow) {
  // D's line becomes a "*" line of a row that lists T3 for one group; B's
  // line too, so T3 would take two.
  TimetableModel& model = Model();
  AddSubjectName("EF");
  // A row that lists T3 alone, for one group; entry 1 is filled in below.
  const int row = AddTeacherSubject(0, "", "", {{.teacher = T3, .groups = 1}});
  for (int session : {b_, d_}) {
    SessionRecord& s = model.Sessions[session];
    s.Teacher = ToBeChosen;
    s.TeacherSubject = row;
  }
  model.Sessions[d_].ChosenTeacher = T3;
  model.Sessions[b_].ChosenTeacher = T2;
  // B chose T2, whom the row does not list; D's T3 is listed.
  EXPECT_EQ(Kinds(ValidateTimetable()), std::set<FindingKind>{FindingKind::ChoiceNotAllowed});  // T2 not listed

  // With T2 at entry 1 for one group, each chosen teacher takes one line, as the row allows.
  model.TeacherSubjects[row].TeacherIndexes[1] = T2;
  model.TeacherSubjects[row].NGR[1] = 1;
  EXPECT_TRUE(ValidateTimetable().Valid) << ValidateTimetable().Report();

  // B moves to an hour where T3 is free and takes T3 as well: two lines.
  Take(b_);
  model.Sessions[b_].ChosenTeacher = T3;
  Place(b_, Cell(2, 0));
  // WriteCells writes no teacher for a "*" session, so T3's two cells are written by hand. T3 is
  // free at day 2 hour 0, so the only rule broken is the row's one group for T3.
  Grid(EntityTable::Teachers, T3)[Cell(2, 0)] = Grid(EntityTable::Teachers, T3)[Cell(2, 0) + 1] = b_;
  const TimetableValidation check = ValidateTimetable();
  EXPECT_EQ(Kinds(check), std::set<FindingKind>{FindingKind::ChoiceNotAllowed}) << check.Report();
}

TEST_F(TimetableValidatorTest, FixedSessionsStayWhereTheSnapshotFoundThem) {
  TimetableModel& model = Model();
  for (int m : Members(a_)) model.Sessions[m].SessionFlags = SessionFixed;
  // Taken while A's two members are fixed at Cell(0, 0), with one entry for each.
  const FixedSessionSnapshot before = SnapshotFixedSessions();
  ASSERT_EQ(before.Entries.size(), 2u);
  EXPECT_TRUE(ValidateTimetable(&before).Valid);

  // Moving other rings is no fault.
  Take(d_);
  Place(d_, Cell(3, 0));
  EXPECT_TRUE(ValidateTimetable(&before).Valid) << ValidateTimetable(&before).Report();

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"moved",
       [&] {
         Take(a_);
         Place(a_, Cell(2, 0));
       }},
      {"unplaced", [&] { Take(a_); }},
      {"no longer fixed", [&] { model.Sessions[a_].SessionFlags = 0; }},
  };
  for (const Case& c : cases) {
    // SetUp places A back at Cell(0, 0), where the snapshot found it; the flags are set again
    // after it.
    SetUp();
    for (int m : Members(a_)) model.Sessions[m].SessionFlags = SessionFixed;
    c.change();
    const TimetableValidation check = ValidateTimetable(&before);
    // An A that is unplaced, moved, or merely no longer fixed is reported under the same single
    // kind.
    EXPECT_EQ(Kinds(check), std::set<FindingKind>{FindingKind::FixedSessionMoved}) << c.name << "\n" << check.Report();
  }
}

}  // namespace
