#include "engine/model/session_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/text_utilities.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

// The fixture's week: 5 days of 6 hours, 12 cells a day.
constexpr int kCellsPerDay = 12;
constexpr int kWeekCells = 60;

int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

int32_t GroupAt(int group, int cell) { return Model().Occupancy(EntityTable::Groups, group)[cell]; }
int32_t TeacherAt(int teacher, int cell) { return Model().Occupancy(EntityTable::Teachers, teacher)[cell]; }
int32_t RoomAt(int room, int layer, int cell) { return Model().Occupancy(EntityTable::Rooms, room)[layer * GridCells + cell]; }

using Rings = std::vector<std::vector<int>>;

// --- The grids against the placed sessions ----------------------------------

// What PlaceRing and RemoveRing promise, as the independent timetable check
// sees it: rings placed whole at one start, no group or teacher cell shared
// by two rings, rooms within their capacity, every grid cell exactly what
// the placed sessions imply. A unit pushed past the end of its day (which
// PlaceRing allows), broken links, prohibitions and choices are other
// matters.
void ExpectOccupancyMatchesSessions() {
  const TimetableValidation check = ValidateTimetable();
  for (const TimetableFinding& finding : check.Findings) {
    switch (finding.Kind) {
      case FindingKind::AcrossDays:
      case FindingKind::RingBroken:
      case FindingKind::ProhibitedCell:
      case FindingKind::TeacherNotChosen:
      case FindingKind::ChoiceNotAllowed:
      case FindingKind::FixedSessionMoved:
        break;
      default:
        ADD_FAILURE() << FindingKindName(finding.Kind) << ": " << finding.Text;
    }
  }
}

// The grids of the entities in use, to compare before and after.
std::vector<int32_t> GridsInUse() {
  TimetableModel& model = Model();
  std::vector<int32_t> grids;
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
    const int cells = table == EntityTable::Rooms ? RoomOccupancyCells : GridCells;
    for (int entity = 0; entity < model.Count(table); ++entity) {
      const int32_t* grid = model.Occupancy(table, entity);
      grids.insert(grids.end(), grid, grid + cells);
    }
  }
  return grids;
}

bool RingPlaced(const std::vector<int>& ring) {
  return std::any_of(ring.begin(), ring.end(), [](int i) { return Model().Sessions[i].PlacedCell != NotPlaced; });
}

class SessionRings : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    for (int i = 0; i < 4; ++i) AddEntity(EntityTable::Groups, "G" + std::to_string(i));
    for (int i = 0; i < 4; ++i) AddEntity(EntityTable::Teachers, "T" + std::to_string(i));
    for (int i = 0; i < 3; ++i) AddEntity(EntityTable::Rooms, "R" + std::to_string(i));
  }

  // Records the members of a ring the builder just added.
  int Ring(int first) {
    std::vector<int> members;
    for (int i = first; i < builder.Count(); ++i) members.push_back(i);
    rings.push_back(members);
    return first;
  }

  // Rings of every shape on every kind of entity: blocks, connections with
  // a placeholder, two members in one group and room, a chosen teacher,
  // overrides (one of a deleted group), rooms of several places and closed
  // cells.
  void AddVariedRings() {
    TimetableModel& model = Model();
    for (int i = 4; i < 8; ++i) AddEntity(EntityTable::Groups, "G" + std::to_string(i));
    // Room 1 admits two at once mostly, three or one here and there, none on
    // Friday afternoons; room 2 is closed on Monday mornings.
    for (int c = 0; c < GridCells; ++c) model.Rooms[1].CUAD[c] = "2232212"[c % 7];
    for (int c = Cell(4, 3); c < Cell(5, 0); ++c) model.Rooms[1].CUAD[c] = 'z';
    for (int c = 0; c < Cell(0, 3); ++c) model.Rooms[2].CUAD[c] = 'z';
    model.Groups[3].ID = NoEntry;

    Ring(builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}}));
    Ring(builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}}));
    Ring(builder.AddBlock(2, {.line = 1, .group = 1, .teacher = 1, .room = 1}));
    Ring(builder.AddBlock(3, {.line = 2, .group = 2, .teacher = 2, .room = 1}));
    Ring(builder.Add({{.line = 3, .group = 4, .teacher = 3, .room = 1, .length = 1}}));
    Ring(builder.Add({{.line = 4, .group = 5, .teacher = 0, .room = 1, .connection = 1},
                      {.line = NoEntry},
                      {.line = 5, .group = 6, .teacher = 3, .room = 1, .connection = 1}}));
    Ring(builder.Add({{.line = 6, .group = 0, .teacher = 1, .room = 2, .connection = 2},
                      {.line = 7, .group = 1, .teacher = 2, .room = 2, .offset = 1, .connection = 2}}));
    // Two members of one ring in one group and room at once.
    Ring(builder.Add({{.line = 8, .group = 7, .teacher = 0, .room = 1, .connection = 3},
                      {.line = 9, .group = 7, .teacher = 1, .room = 1, .connection = 3}}));
    const int chosen = Ring(builder.Add({{.line = 10, .group = 4, .room = 0}}));
    model.Sessions[chosen].Teacher = ToBeChosen;
    model.Sessions[chosen].ChosenTeacher = 2;
    const int overridden = Ring(builder.Add({{.line = 11, .group = 6, .teacher = 0, .room = 2}}));
    model.Sessions[overridden].TeacherOverride = 3;
    model.Sessions[overridden].GroupOverride = 3;  // deleted: group 6 counts
    Ring(builder.Add({{.line = 12, .group = 5, .teacher = 1}}));
    Ring(builder.AddBlock(2, {.line = 13, .group = 6, .teacher = 2, .room = 1, .length = 1}));
    Ring(builder.Add({{.line = 14, .group = 7, .room = 1}}));
  }

  RingBuilder builder;
  Rings rings;
};

}  // namespace

TEST_F(SessionRings, PlaceAndRemoveABlock) {
  const int block = Ring(builder.AddBlock(2, {.line = 1, .group = 0, .teacher = 1, .room = 2}));
  PlaceRing(block + 1, Cell(2, 1));
  EXPECT_EQ(Model().Sessions[block].PlacedCell, Cell(2, 1));
  EXPECT_EQ(Model().Sessions[block + 1].PlacedCell, Cell(2, 2));
  EXPECT_TRUE(Model().DataModified);
  for (int c = Cell(2, 1); c < Cell(2, 3); ++c) {
    const int32_t unit = c < Cell(2, 2) ? block : block + 1;
    EXPECT_EQ(GroupAt(0, c), unit);
    EXPECT_EQ(TeacherAt(1, c), unit);
    EXPECT_EQ(RoomAt(2, 0, c), unit);
  }
  ExpectOccupancyMatchesSessions();

  // Placing it again on its own cells succeeds; removing answers where the
  // first real member met stood, and clears the flags.
  Model().Sessions[block].SessionFlags = SessionFixed;
  PlaceRing(block, Cell(2, 1));
  EXPECT_EQ(Model().Sessions[block].PlacedCell, Cell(2, 1));
  EXPECT_EQ(Model().Sessions[block].SessionFlags, SessionFixed);
  EXPECT_EQ(RemoveRing(block + 1), Cell(2, 2));
  EXPECT_EQ(Model().Sessions[block].SessionFlags, 0);
  EXPECT_EQ(Model().Sessions[block].PlacedCell, NotPlaced);
  ExpectOccupancyMatchesSessions();
  Model().Sessions[block].SessionFlags = SessionMarked;
  EXPECT_EQ(RemoveRing(block), NotPlaced);
  EXPECT_EQ(Model().Sessions[block].SessionFlags, 0);
}

TEST_F(SessionRings, UnitPastTheEndOfTheDay) {
  // At the last hour of a day the second unit falls on the next day: its
  // cells are not written, its PlacedCell is set. At the last hour of the
  // week it would stand outside the week: the ring is refused.
  const int block = Ring(builder.AddBlock(2, {.line = 1, .group = 0, .teacher = 1, .room = 2}));
  PlaceRing(block, Cell(1, 5));
  EXPECT_EQ(Model().Sessions[block + 1].PlacedCell, Cell(2, 0));
  EXPECT_EQ(GroupAt(0, Cell(1, 5)), block);
  EXPECT_EQ(GroupAt(0, Cell(2, 0)), FreeCell);
  ExpectOccupancyMatchesSessions();

  PlaceRing(block, Cell(4, 5));
  EXPECT_EQ(Model().Sessions[block].PlacedCell, NotPlaced);
  EXPECT_EQ(Model().Sessions[block + 1].PlacedCell, NotPlaced);
  EXPECT_EQ(GroupAt(0, Cell(1, 5)), FreeCell);
  for (int start : {-1, kWeekCells, GridCells}) {
    PlaceRing(block, start);
    EXPECT_EQ(Model().Sessions[block].PlacedCell, NotPlaced) << start;
  }
  ExpectOccupancyMatchesSessions();

  // The cells a member would write, which the regeneration also reads for a
  // placement kept from before, stay on the start's day and in the week.
  struct Case {
    int unit;
    int start;
    int first;
    int end;
  };
  const Case cases[] = {
      {0, Cell(1, 5), Cell(1, 5), Cell(2, 0)},
      {1, Cell(1, 5), Cell(2, 0), Cell(2, 0)},  // on the next day: none
      {0, -2, 0, 0},                           // outside the week: none
      {0, kWeekCells, 0, 0},
      {0, GridCells - 1, 0, 0},  // the day of this start would run past the grids
  };
  for (const Case& c : cases) {
    const MemberCells cells = CellsOf(Model().Sessions[block + c.unit], c.start);
    EXPECT_EQ(cells.placed, c.start + 2 * c.unit) << c.start;
    EXPECT_EQ(cells.end - cells.first, c.end - c.first) << c.start;
    if (c.end > c.first) {
      EXPECT_EQ(cells.first, c.first) << c.start;
    }
  }
}

TEST_F(SessionRings, AnyMemberClashRefusesTheWholeRing) {
  const int other = Ring(builder.Add({{.line = 0, .group = 0, .teacher = 2, .room = 1}}));
  // A connection: line 1 at the start, line 2 one hour later with teacher 2.
  const int connection = Ring(builder.Add({{.line = 1, .group = 0, .teacher = 1, .room = 0, .connection = 4},
                                           {.line = 2, .group = 1, .teacher = 2, .offset = 1, .connection = 4}}));
  PlaceRing(other, Cell(0, 1));
  const std::vector<int32_t> before = GridsInUse();

  // The anchor's cells are free, the second member's teacher is busy.
  PlaceRing(connection, Cell(0, 0));
  EXPECT_EQ(Model().Sessions[connection].PlacedCell, NotPlaced);
  EXPECT_EQ(Model().Sessions[connection + 1].PlacedCell, NotPlaced);
  EXPECT_EQ(GridsInUse(), before);

  // The anchor's group busy: the same.
  PlaceRing(connection, Cell(0, 1));
  EXPECT_EQ(Model().Sessions[connection].PlacedCell, NotPlaced);
  EXPECT_EQ(GridsInUse(), before);

  PlaceRing(connection + 1, Cell(0, 2));
  EXPECT_EQ(Model().Sessions[connection].PlacedCell, Cell(0, 2));
  EXPECT_EQ(Model().Sessions[connection + 1].PlacedCell, Cell(0, 3));
  ExpectOccupancyMatchesSessions();

  // Moving a placed ring onto a clash leaves it unplaced and its old cells
  // free.
  PlaceRing(connection, Cell(0, 0));
  EXPECT_EQ(Model().Sessions[connection].PlacedCell, NotPlaced);
  EXPECT_EQ(GridsInUse(), before);
}

TEST_F(SessionRings, RoomLayers) {
  TimetableModel& model = Model();
  std::memset(model.Rooms[1].CUAD, '3', GridCells);
  model.Rooms[1].CUAD[Cell(1, 0)] = 'z';
  std::vector<int> singles;
  for (int g = 0; g < 4; ++g) singles.push_back(Ring(builder.Add({{.line = g, .group = g, .room = 1}})));

  for (int i = 0; i < 3; ++i) {
    PlaceRing(singles[i], Cell(0, 0));
    EXPECT_EQ(RoomAt(1, i, Cell(0, 0)), singles[i]);
  }
  PlaceRing(singles[3], Cell(0, 0));
  EXPECT_EQ(model.Sessions[singles[3]].PlacedCell, NotPlaced);
  RemoveRing(singles[0]);
  EXPECT_EQ(RoomAt(1, 0, Cell(0, 0)), singles[1]);
  EXPECT_EQ(RoomAt(1, 1, Cell(0, 0)), singles[2]);
  EXPECT_EQ(RoomAt(1, 2, Cell(0, 0)), FreeCell);
  ExpectOccupancyMatchesSessions();

  PlaceRing(singles[3], Cell(1, 0));
  EXPECT_EQ(model.Sessions[singles[3]].PlacedCell, NotPlaced);
}

TEST_F(SessionRings, RoomCapacityIsThatOfEachMembersOwnCells) {
  // The room admits two sessions at the block's first hour but one at its
  // second, which another ring already holds.
  TimetableModel& model = Model();
  model.Rooms[1].CUAD[Cell(0, 0)] = model.Rooms[1].CUAD[Cell(0, 0) + 1] = '2';
  const int single = Ring(builder.Add({{.line = 0, .group = 0, .room = 1}}));
  const int block = Ring(builder.AddBlock(2, {.line = 1, .group = 1, .room = 1}));
  PlaceRing(single, Cell(0, 1));
  PlaceRing(block, Cell(0, 0));
  EXPECT_EQ(model.Sessions[block].PlacedCell, NotPlaced);
  EXPECT_EQ(RoomAt(1, 1, Cell(0, 1)), FreeCell);
  ExpectOccupancyMatchesSessions();
}

TEST_F(SessionRings, EntitiesAPlacementWrites) {
  TimetableModel& model = Model();
  const int ring = Ring(builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}}));
  SessionRecord& s = model.Sessions[ring];
  // A deleted override gives way to the line's own group; a teacher
  // override and a chosen room count.
  model.Groups[3].ID = NoEntry;
  s.GroupOverride = 3;
  s.TeacherOverride = 2;
  s.Room = ToBeChosen;
  s.ChosenRoom = 1;
  PlaceRing(ring, Cell(3, 2));
  EXPECT_EQ(GroupAt(0, Cell(3, 2)), ring);
  EXPECT_EQ(TeacherAt(2, Cell(3, 2)), ring);
  EXPECT_EQ(TeacherAt(0, Cell(3, 2)), FreeCell);
  EXPECT_EQ(RoomAt(1, 0, Cell(3, 2)), ring);
  ExpectOccupancyMatchesSessions();
  // The override's group in use again: removal still frees the group the
  // placement wrote.
  model.Groups[3].ID = 3;
  RemoveRing(ring);
  EXPECT_EQ(GroupAt(0, Cell(3, 2)), FreeCell);
  EXPECT_EQ(TeacherAt(2, Cell(3, 2)), FreeCell);
  EXPECT_EQ(RoomAt(1, 0, Cell(3, 2)), FreeCell);
}

TEST_F(SessionRings, CorruptLinksNeverHang) {
  TimetableModel& model = Model();
  const int a = Ring(builder.Add({{.line = 0, .group = 0}, {.line = 1, .group = 1}, {.line = 2, .group = 2}}));
  // a+2 -> a+1 -> a -> a+1: the walk from a+2 never comes back.
  model.Sessions[a].NextInRing = a + 1;
  PlaceRing(a + 2, Cell(0, 0));
  EXPECT_EQ(model.Sessions[a + 2].PlacedCell, NotPlaced);
  EXPECT_EQ(GroupAt(2, Cell(0, 0)), FreeCell);
  EXPECT_EQ(FindRingHead(a + 2), a + 2);
  EXPECT_EQ(IsInRing(a + 2, a + 1), 1);
  EXPECT_EQ(IsInRing(a + 1, a + 2), 0);
  EXPECT_EQ(RingsAreAlike(a + 2, a + 1), 0);
  EXPECT_EQ(FindRingPredecessor(a + 2), a);
  // A link out of the table.
  model.Sessions[a].NextInRing = 19999;
  PlaceRing(a, Cell(0, 0));
  EXPECT_EQ(model.Sessions[a].PlacedCell, NotPlaced);
  model.Sessions[a].NextInRing = -7;
  EXPECT_EQ(RemoveRing(a + 2), NotPlaced);
  EXPECT_EQ(PrevRingIndex(a + 2), a - 1);
  ExpectOccupancyMatchesSessions();
}

TEST_F(SessionRings, Walkers) {
  const int single = builder.Add({{.line = 0}});
  const int block = builder.AddBlock(3, {.line = 1});
  const int withPlaceholder = builder.Add({{.line = 2, .offset = 1}, {.line = NoEntry}, {.line = 3}});
  const int lonePlaceholder = builder.Add({{.line = NoEntry}});

  EXPECT_EQ(FindRingHead(block + 2), block);
  EXPECT_EQ(FindRingHead(withPlaceholder), withPlaceholder + 2);
  EXPECT_EQ(FindRingHead(lonePlaceholder), lonePlaceholder);
  EXPECT_EQ(FindRingPredecessor(block), block + 1);
  EXPECT_EQ(FindRingPredecessor(withPlaceholder + 2), withPlaceholder);  // the placeholder is passed over
  EXPECT_EQ(FindRingPredecessor(single), single);

  EXPECT_EQ(IsInRing(single, single), 1);
  EXPECT_EQ(IsInRing(single, block), 0);
  EXPECT_EQ(IsInRing(block, single), 0);
  EXPECT_EQ(IsInRing(block, block + 2), 1);
  EXPECT_EQ(IsInRing(block + 2, block), 1);
  EXPECT_EQ(IsInRing(-1, block), 0);

  EXPECT_EQ(PrevRingIndex(withPlaceholder + 2), block + 2);
  EXPECT_EQ(PrevRingIndex(block + 2), single);
  EXPECT_EQ(PrevRingIndex(single), -1);
  EXPECT_EQ(PrevRingIndex(-3), -3);
  EXPECT_EQ(IndexAfterRing(block + 1), block + 4);
  EXPECT_EQ(IndexAfterRing(block), block + 1);
  EXPECT_EQ(IndexAfterRing(-2), -2);
  // From the top of a ring, PrevRingIndex comes back to it.
  EXPECT_EQ(PrevRingIndex(IndexAfterRing(block + 2)), block + 2);

  // Alike is one-sided.
  const int small = builder.Add({{.line = 5}});
  const int large = builder.Add({{.line = 5}, {.line = 6}});
  EXPECT_EQ(RingsAreAlike(small, large), 1);
  EXPECT_EQ(RingsAreAlike(large, small), 0);
  EXPECT_EQ(RingsAreAlike(small, small), 1);
  EXPECT_EQ(RingsAreAlike(small, -1), 0);
  Model().Sessions[large + 1].Length = 1;
  EXPECT_EQ(RingsAreAlike(large + 1, large), 1);
  EXPECT_EQ(RingsAreAlike(large, large + 1), 1);  // the same ring
  EXPECT_EQ(RingsAreAlike(small, block), 0);
}

// Within a memo scope the walks give the answers they give without one:
// rings of one, a block, placeholders, a long connection ring, members that
// tie for the head, and corrupt links.
TEST_F(SessionRings, MemosGiveTheWalksAnswers) {
  TimetableModel& model = Model();
  // Three members at one position: each is the head of the walk from it.
  const int tied = builder.Add({{.line = 1, .group = 0}, {.line = 2, .group = 1}, {.line = 3, .group = 2}});
  const int single = builder.Add({{.line = 1, .group = 0}});
  const int block = builder.AddBlock(2, {.line = 4, .group = 1});
  const int padded = builder.Add({{.line = 5, .group = 2, .offset = 1}, {.line = NoEntry}, {.line = 6, .group = 0}});
  std::vector<TestMember> longMembers;
  for (int i = 0; i < 7; ++i) longMembers.push_back({.line = 7 + i % 3, .group = i % 3, .offset = int16_t(i % 2)});
  const int longRing = builder.Add(longMembers);
  const int corrupt = builder.Add({{.line = 1, .group = 0}, {.line = 2, .group = 1}, {.line = 3, .group = 2}});
  model.Sessions[corrupt].NextInRing = corrupt + 1;  // corrupt+2 -> +1 -> +0 -> +1 -> ...
  const int last = builder.Count() - 1;

  struct Answers {
    std::vector<int> heads, inRing, alike, subjects;
    bool operator==(const Answers&) const = default;
  };
  const auto ask = [&] {
    Answers answers;
    for (int a = -1; a <= last; ++a) {
      answers.heads.push_back(FindRingHead(a));
      for (int b = -1; b <= last; ++b) {
        answers.inRing.push_back(IsInRing(a, b));
        answers.alike.push_back(RingsAreAlike(a, b));
      }
      for (int line = 1; line <= 9; ++line) {
        for (int group = 0; group < 3; ++group) answers.subjects.push_back(RingHoldsSubjectOfGroup(a, line, group));
      }
    }
    return answers;
  };
  const Answers walked = ask();
  for (int m = tied; m < tied + 3; ++m) EXPECT_EQ(FindRingHead(m), m);
  {
    MemoScope memos;
    EXPECT_EQ(ask(), walked);
    EXPECT_EQ(ask(), walked) << "from the memos";
    for (int m = tied + 2; m >= tied; --m) EXPECT_EQ(FindRingHead(m), m) << "each tied member heads its own walk";
  }
  EXPECT_TRUE(RingHoldsSubjectOfGroup(longRing, 9, 2));
  EXPECT_FALSE(RingHoldsSubjectOfGroup(longRing, 9, 0));
  EXPECT_EQ(IsInRing(single, padded), 0);
  EXPECT_EQ(FindRingHead(block + 1), block);
}

TEST_F(SessionRings, ApplyCombination) {
  TimetableModel& model = Model();
  const int a = Ring(builder.Add({{.line = 0, .group = 0}}));
  const int b = Ring(builder.Add({{.line = 1, .group = 0}}));
  PlaceRing(a, Cell(0, 0));
  PlaceRing(b, Cell(0, 1));
  const std::vector<int32_t> before = GridsInUse();
  CombinationRecord& combination = model.Combinations[WorkingCombination];
  combination.MoveCount = 0;
  ApplyCombination(WorkingCombination);
  EXPECT_EQ(GridsInUse(), before);

  // Swap the two: both are taken out before either is placed.
  combination.Moves[0] = {a, Cell(0, 1), Cell(0, 0)};
  combination.Moves[1] = {b, Cell(0, 0), Cell(0, 1)};
  combination.MoveCount = 2;
  ApplyCombination(WorkingCombination);
  EXPECT_EQ(model.Sessions[a].PlacedCell, Cell(0, 1));
  EXPECT_EQ(model.Sessions[b].PlacedCell, Cell(0, 0));
  combination.MoveCount = 100000;  // a corrupt count stays within the moves
  ApplyCombination(WorkingCombination);
  ApplyCombination(-1);
  ApplyCombination(CombinationSlots);
  ExpectOccupancyMatchesSessions();
}

// Random placements and removals on a small week: after every step the grids
// hold exactly what the placed sessions imply, and a refused placement of an
// unplaced ring changes nothing.
TEST_F(SessionRings, RandomPlacementsKeepTheGridsExact) {
  TimetableModel& model = Model();
  AddVariedRings();
  std::mt19937 random(20240611);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  int placedOk = 0;
  int refused = 0;
  for (int step = 0; step < 3000; ++step) {
    const std::vector<int>& ring = rings[pick(static_cast<int>(rings.size()))];
    const int member = ring[pick(static_cast<int>(ring.size()))];
    const int action = pick(20);
    if (action < 11) {
      const int start = pick(kWeekCells + 4) - 2;
      const bool wasPlaced = RingPlaced(ring);
      const std::vector<int32_t> before = GridsInUse();
      PlaceRing(member, start);
      if (RingPlaced(ring)) {
        ++placedOk;
        const int head = FindRingHead(member);
        const SessionRecord& h = model.Sessions[head];
        ASSERT_EQ(h.PlacedCell, start + (h.ConnectionOffset + h.BlockPosition) * 2) << "step " << step;
      } else {
        ++refused;
        if (!wasPlaced) {
          ASSERT_EQ(GridsInUse(), before) << "step " << step;
        }
      }
    } else if (action < 18) {
      RemoveRing(member);
      ASSERT_FALSE(RingPlaced(ring));
    } else {
      // A combination of up to three moves, cells as they stand or made up.
      CombinationRecord& combination = model.Combinations[WorkingCombination];
      combination.MoveCount = 1 + pick(3);
      for (int n = 0; n < combination.MoveCount; ++n) {
        const std::vector<int>& moved = rings[pick(static_cast<int>(rings.size()))];
        combination.Moves[n] = {moved[0], pick(kWeekCells + 1) - 1, pick(2) ? model.Sessions[moved[0]].PlacedCell : 0};
      }
      ApplyCombination(WorkingCombination);
    }
    ExpectOccupancyMatchesSessions();
    if (HasFailure()) FAIL() << "after step " << step;
  }
  // The walk tried both outcomes plenty of times.
  EXPECT_GT(placedOk, 300);
  EXPECT_GT(refused, 300);
}

// What is kept up to date from the grids while memos are in force (the
// occupied cells of every grid and room layer) agrees with the grids read
// anew, through random placements, removals, rollbacks of an undo log to
// earlier marks, logs kept, and cells written by hand and announced.
TEST_F(SessionRings, KeptOccupancyAgreesWithTheGrids) {
  TimetableModel& model = Model();
  AddVariedRings();
  const auto readAnew = [&](EntityTable table, int entity, int layer) {
    OccupiedDays days{};
    const int32_t* grid = model.Occupancy(table, entity) + layer * GridCells;
    for (int c = 0; c < 7 * kCellsPerDay; ++c) {
      if (grid[c] >= 0 && grid[c] <= LastReadableSession()) days[c / kCellsPerDay] |= uint64_t{1} << (c % kCellsPerDay);
    }
    return days;
  };
  std::mt19937 random(5601);
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random);
  };

  MemoScope memos;
  UndoLog log;
  SetActiveUndoLog(&log);
  std::vector<std::size_t> marks;
  for (int step = 0; step < 2000; ++step) {
    const std::vector<int>& ring = rings[pick(rings.size())];
    const int member = ring[pick(ring.size())];
    const int action = pick(20);
    if (action < 9) {
      PlaceRing(member, pick(kWeekCells + 4) - 2);
    } else if (action < 14) {
      RemoveRing(member);
    } else if (action < 16) {
      marks.push_back(log.Mark());
    } else if (action < 18 && !marks.empty()) {
      const int k = pick(marks.size());
      log.RollBack(marks[k]);
      marks.resize(k);
    } else if (action == 18) {
      log.Clear();
      marks.clear();
    } else {
      int32_t* grid = model.Occupancy(EntityTable::Rooms, pick(3)) + pick(3) * GridCells;
      grid[pick(kWeekCells)] = pick(2) ? FreeCell : member;
      OccupancyChanged();
    }
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      for (int entity = 0; entity < model.Count(table); ++entity) {
        for (int layer = 0; layer < (table == EntityTable::Rooms ? RoomLayerCount : 1); ++layer) {
          const OccupiedDays* kept = TrackedLayerBits(table, entity, layer);
          ASSERT_NE(kept, nullptr);
          ASSERT_EQ(*kept, readAnew(table, entity, layer))
              << "step " << step << " table " << int(table) << " entity " << entity << " layer " << layer;
        }
      }
    }
  }
  SetActiveUndoLog(nullptr);
}

// The grids of the entities in use after the session's ring is removed as
// the rule has it: in every grid a candidate field of a real member names,
// each cell of the week that holds a member (placeholders too) is freed, and
// in a room, read up to the first layer with nothing in the week, the
// layers of such a cell close up.
std::vector<int32_t> GridsAfterRemoving(int session) {
  TimetableModel& model = Model();
  std::set<int> members;
  WalkRing(session, [&](int i) {
    members.insert(i);
    return true;
  });
  std::set<std::pair<EntityTable, int32_t>> read;
  for (int i : members) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s)) continue;
    const std::pair<EntityTable, int32_t> fields[] = {
        {EntityTable::Groups, s.GroupOverride}, {EntityTable::Groups, s.Group},
        {EntityTable::Teachers, s.TeacherOverride}, {EntityTable::Teachers, s.Teacher},
        {EntityTable::Teachers, s.ChosenTeacher}, {EntityTable::Rooms, s.RoomOverride},
        {EntityTable::Rooms, s.Room}, {EntityTable::Rooms, s.ChosenRoom}};
    for (const auto& field : fields) {
      if (field.second >= 0 && field.second < TimetableModel::Capacity(field.first)) read.insert(field);
    }
  }
  // The grids in use, as GridsInUse lays them out.
  std::vector<int32_t> grids = GridsInUse();
  const auto gridOf = [&](EntityTable table, int32_t entity) {
    std::size_t at = 0;
    for (EntityTable before : {EntityTable::Groups, EntityTable::Teachers}) {
      if (before == table) break;
      at += std::size_t(model.Count(before)) * GridCells;
    }
    return grids.data() + at + std::size_t(entity) * (table == EntityTable::Rooms ? RoomOccupancyCells : GridCells);
  };
  for (const auto& [table, entity] : read) {
    if (entity >= model.Count(table)) continue;
    int32_t* grid = gridOf(table, entity);
    if (table != EntityTable::Rooms) {
      for (int c = 0; c < kWeekCells; ++c) {
        if (members.count(grid[c])) grid[c] = FreeCell;
      }
      continue;
    }
    const std::vector<int32_t> before(grid, grid + RoomOccupancyCells);
    std::set<int> holding;
    for (int layer = 0; layer < RoomLayerCount; ++layer) {
      bool any = false;
      for (int c = 0; c < kWeekCells; ++c) {
        any |= before[layer * GridCells + c] != FreeCell;
        if (members.count(before[layer * GridCells + c])) holding.insert(c);
      }
      if (!any) break;
    }
    for (int c : holding) {
      std::vector<int32_t> stay;
      int held = 0;
      while (held < RoomLayerCount && before[held * GridCells + c] != FreeCell) ++held;
      for (int layer = 0; layer < held; ++layer) {
        if (!members.count(before[layer * GridCells + c])) stay.push_back(before[layer * GridCells + c]);
      }
      for (int layer = 0; layer < held; ++layer) {
        grid[layer * GridCells + c] = layer < static_cast<int>(stay.size()) ? stay[layer] : FreeCell;
      }
    }
  }
  return grids;
}

// A removal that clears only the cells each member was written to leaves
// the grids as reading every cell of the grids its ring may have written
// does, through random placements, rollbacks, checks of where the sessions
// stand, new memos, a chosen teacher changed while its ring is placed
// (which leaves the member in a grid its removal no longer reads) and
// cells written by hand and announced.
TEST_F(SessionRings, RemovalsClearWhatReadingEveryCellClears) {
  TimetableModel& model = Model();
  AddVariedRings();
  const int chosen = rings[8][0];
  ASSERT_EQ(model.Sessions[chosen].Teacher, ToBeChosen);
  std::mt19937 random(5602);
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random);
  };

  std::optional<MemoScope> memos(std::in_place);
  UndoLog log;
  std::vector<std::size_t> marks;
  int removals = 0;
  for (int step = 0; step < 4000; ++step) {
    // The ring with a chosen teacher a quarter of the time.
    const std::vector<int>& ring = pick(4) == 0 ? rings[8] : rings[pick(rings.size())];
    const int member = ring[pick(ring.size())];
    const int action = pick(48);
    if (action < 18) {
      PlaceRing(member, pick(kWeekCells + 4) - 2);
    } else if (action < 32) {
      const std::vector<int32_t> expected = GridsAfterRemoving(member);
      removals += RingPlaced(ring) ? 1 : 0;
      RemoveRing(member);
      ASSERT_EQ(GridsInUse(), expected) << "step " << step;
    } else if (action < 36) {
      if (ActiveUndoLog()) {
        marks.push_back(log.Mark());
      } else {
        CheckWhereSessionsStand();
      }
    } else if (action < 40 && !marks.empty()) {
      const int k = pick(marks.size());
      log.RollBack(marks[k]);
      marks.resize(k);
    } else if (action < 42) {
      SetActiveUndoLog(ActiveUndoLog() ? nullptr : &log);
    } else if (action == 42) {
      log.Clear();
      marks.clear();
    } else if (action < 45) {
      model.Sessions[chosen].ChosenTeacher = pick(4);
    } else if (action == 45) {
      memos.reset();
      memos.emplace();
    } else if (action == 46) {
      const EntityTable table = pick(2) ? EntityTable::Teachers : EntityTable::Rooms;
      int32_t* grid = model.Occupancy(table, pick(3)) + (table == EntityTable::Rooms ? pick(3) * GridCells : 0);
      grid[pick(kWeekCells)] = pick(3) ? FreeCell : member;
      OccupancyChanged();
    }
  }
  SetActiveUndoLog(nullptr);
  EXPECT_GT(removals, 300);
}

// A member whose chosen teacher changes while its ring is placed stays, as
// the rule has it, in the grid its removal no longer reads; a later removal
// that reads that grid again clears it.
TEST_F(SessionRings, AMemberLeftInAGridItsRemovalNoLongerReads) {
  SessionRecord& s = Model().Sessions[Ring(builder.Add({{.line = 0, .group = 0, .room = 0}}))];
  const int ring = rings.back()[0];
  s.Teacher = ToBeChosen;
  s.ChosenTeacher = 1;
  MemoScope memos;
  PlaceRing(ring, Cell(0, 0));
  CheckWhereSessionsStand();
  s.ChosenTeacher = 2;
  std::vector<int32_t> expected = GridsAfterRemoving(ring);
  RemoveRing(ring);
  EXPECT_EQ(GridsInUse(), expected);
  EXPECT_EQ(TeacherAt(1, Cell(0, 0)), ring);

  s.ChosenTeacher = 1;
  PlaceRing(ring, Cell(1, 0));
  ASSERT_EQ(s.PlacedCell, Cell(1, 0));
  expected = GridsAfterRemoving(ring);
  RemoveRing(ring);
  EXPECT_EQ(GridsInUse(), expected);
  EXPECT_EQ(TeacherAt(1, Cell(0, 0)), FreeCell);
}

TEST_F(SessionRings, AlternationVerdicts) {
  TimetableModel& model = Model();
  ASSERT_TRUE(model.AllocateSubjectLineDerived());
  const int line = AddSubjectLine("MAT", 0, 0, NoEntry);
  AddSubjectLine("FIS", 0, 1, NoEntry);
  // Four single sessions of the line, and one of another subject.
  std::vector<int> sessions;
  for (int i = 0; i < 4; ++i) sessions.push_back(builder.Add({{.line = line, .group = 0, .teacher = 0}}));
  const int other = builder.Add({{.line = 1, .group = 0, .teacher = 1}});
  const int candidate = sessions[3];

  struct Case {
    const char* name;
    int days;
    int weekly;
    bool alternation;
    std::vector<int> subjectDays;  // days holding the subject already
    int candidateDay;
    int level;
    int expected;
  };
  const Case cases[] = {
      {"one weekly session", 5, 1, true, {}, 2, 2, 3},
      {"two days a week", 2, 2, true, {}, 0, 2, 3},
      {"no rule at level 0", 5, 2, false, {1}, 2, 0, 3},
      {"three days, three sessions", 3, 3, false, {}, 0, 2, 3},
      {"four days, three sessions", 4, 3, false, {}, 0, 2, 3},
      {"level 2, neighbour holds", 5, 2, false, {1}, 2, 2, 0},
      {"level 2, free around", 5, 2, false, {0}, 2, 2, 3},
      {"level 1, both sides", 5, 3, false, {1, 3}, 2, 1, 0},
      {"level 1, two before", 5, 3, false, {0, 1}, 2, 1, 0},
      {"level 1, two after", 5, 3, false, {3, 4}, 2, 1, 0},
      {"level 1, one side only", 5, 3, false, {1}, 2, 1, 1},
      {"level 1, another subject", 5, 3, false, {}, 2, 1, 1},
      {"item, neighbour holds", 5, 2, true, {3}, 2, 0, -1},
      {"item, free around", 5, 2, true, {0}, 2, 0, 2},
      {"item, odd week even day", 5, 3, true, {1}, 2, 0, 0},
      {"item, odd week odd day", 5, 3, true, {}, 1, 0, -1},
  };
  for (const Case& c : cases) {
    for (int s : sessions) RemoveRing(s);
    RemoveRing(other);
    model.Parameters.DaysPerWeek = c.days;
    model.SubjectLineDerived[line].WeeklySessions = c.weekly;
    SetField(model.SubjectLines[line].PREF, c.alternation ? "T@@@" : "");
    for (std::size_t i = 0; i < c.subjectDays.size(); ++i) PlaceRing(sessions[i], Cell(c.subjectDays[i], 0));
    PlaceRing(other, Cell(1, 3));
    const int expected = c.expected;
    EXPECT_EQ(AlternationLevel(model.Sessions[candidate], Cell(c.candidateDay, 2), c.level), expected) << c.name;
  }

  // Type "G" and a session with nothing to look at are outside the rule.
  model.Parameters.DaysPerWeek = 5;
  SessionRecord session = model.Sessions[candidate];
  session.Type = 'G';
  EXPECT_EQ(AlternationLevel(session, Cell(2, 0), 2), 3);
  session = model.Sessions[candidate];
  session.Group = session.Teacher = NoEntry;
  EXPECT_EQ(AlternationLevel(session, Cell(2, 0), 2), 3);
}

TEST_F(SessionRings, WildcardTeachersWithinTheirLimits) {
  TimetableModel& model = Model();
  for (int i = 4; i < 6; ++i) AddEntity(EntityTable::Groups, "G" + std::to_string(i));
  TeacherSubjectRecord& row = model.TeacherSubjects[0];
  row.ID = 0;
  row.TeacherIndexes[0] = 0;
  row.TeacherIndexes[1] = 1;
  row.NGR[0] = 1;
  row.NGR[1] = 2;
  model.TeacherSubjectCount = 1;

  // Five "*" lines of two rings each.
  std::vector<int> lines;
  std::vector<std::vector<int>> ringsOf;
  for (int g = 0; g < 5; ++g) {
    const int line = AddSubjectLine("MAT", g, ToBeChosen, NoEntry);
    lines.push_back(line);
    ringsOf.push_back({});
    for (int r = 0; r < 2; ++r) {
      const int s = Ring(builder.Add({{.line = line, .group = g, .teacher = ToBeChosen}}));
      model.Sessions[s].TeacherSubject = 0;
      ringsOf.back().push_back(s);
    }
  }
  const auto teacherOf = [&](int session) { return model.Sessions[session].ChosenTeacher; };

  EXPECT_EQ(ChooseWildcardTeachers(ringsOf[0][0], 1), 0);
  EXPECT_EQ(teacherOf(ringsOf[0][0]), NoEntry);

  EXPECT_EQ(ChooseWildcardTeachers(ringsOf[0][0], 0), 1);
  EXPECT_EQ(teacherOf(ringsOf[0][0]), 0);
  EXPECT_EQ(teacherOf(ringsOf[0][1]), 0);  // the whole line
  EXPECT_EQ(teacherOf(ringsOf[1][0]), NoEntry);
  PlaceRing(ringsOf[0][0], Cell(0, 0));

  ChooseWildcardTeachers(ringsOf[1][0], 0);
  EXPECT_EQ(teacherOf(ringsOf[1][0]), 1);  // teacher 0 takes one group only
  ChooseWildcardTeachers(ringsOf[2][0], 0);
  EXPECT_EQ(teacherOf(ringsOf[2][0]), 1);
  ChooseWildcardTeachers(ringsOf[3][0], 0);
  EXPECT_EQ(teacherOf(ringsOf[3][0]), NoEntry);  // nobody left
  EXPECT_EQ(row.ChoiceCounters[0], 1);
  EXPECT_EQ(row.ChoiceCounters[1], 2);

  // Counters given back too often, or never, do not change the count.
  row.ChoiceCounters[0] = row.ChoiceCounters[1] = 0;
  ChooseWildcardTeachers(ringsOf[3][0], 0);
  EXPECT_EQ(teacherOf(ringsOf[3][0]), NoEntry);
  row.ChoiceCounters[0] = row.ChoiceCounters[1] = 200;
  ChooseWildcardTeachers(ringsOf[2][1], 0);  // line 2 chooses again
  EXPECT_EQ(teacherOf(ringsOf[2][0]), 1);

  // Choosing again for a line with a placed ring keeps its teacher, and a
  // placed session's teacher never changes.
  PlaceRing(ringsOf[1][0], Cell(1, 0));
  ChooseWildcardTeachers(ringsOf[1][1], 0);
  EXPECT_EQ(teacherOf(ringsOf[1][1]), 1);
  EXPECT_EQ(teacherOf(ringsOf[1][0]), 1);
  // A line taken out keeps its teacher for its next placement; once it
  // gives the choice up, the teacher is free for another line.
  RemoveRing(ringsOf[0][0]);
  ChooseWildcardTeachers(ringsOf[4][0], 0);
  EXPECT_EQ(teacherOf(ringsOf[4][0]), NoEntry);
  for (int s : ringsOf[0]) model.Sessions[s].ChosenTeacher = NoEntry;
  ChooseWildcardTeachers(ringsOf[4][0], 0);
  EXPECT_EQ(teacherOf(ringsOf[4][0]), 0);
  EXPECT_EQ(row.ChoiceCounters[0], 1);
  ExpectOccupancyMatchesSessions();
}

TEST_F(SessionRings, WildcardTeacherAvoidsTheRingsOtherTeachers) {
  TimetableModel& model = Model();
  TeacherSubjectRecord& row = model.TeacherSubjects[0];
  row.ID = 0;
  row.TeacherIndexes[0] = 2;
  row.TeacherIndexes[1] = 3;
  row.NGR[0] = row.NGR[1] = 5;
  model.TeacherSubjectCount = 1;
  const int wildcard = AddSubjectLine("MAT", 0, ToBeChosen, NoEntry);
  const int fixed = AddSubjectLine("FIS", 1, 2, 1);
  model.SubjectLines[wildcard].NCON = model.SubjectLines[fixed].NCON = 6;
  const int ring = Ring(builder.Add({{.line = wildcard, .group = 0, .teacher = ToBeChosen, .room = 0, .connection = 6},
                                     {.line = fixed, .group = 1, .teacher = 2, .room = 1, .connection = 6}}));
  model.Sessions[ring].TeacherSubject = 0;
  ChooseWildcardTeachers(ring, 0);
  EXPECT_EQ(model.Sessions[ring].ChosenTeacher, 3);
  // A member in the same room is a unit of the same class: no clash.
  model.Sessions[ring + 1].Room = 0;
  ChooseWildcardTeachers(ring, 0);
  EXPECT_EQ(model.Sessions[ring].ChosenTeacher, 2);
}
