#include "engine/model/ring_matching.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

class RingMatching : public ModelFixture {
 protected:
  void TearDown() override { DataFileVersion() = CurrentDataFileTag[8]; }

  // A copy of the whole session table, as regeneration keeps it.
  std::vector<SessionRecord> OldTable() const {
    const TimetableModel& model = Model();
    return std::vector<SessionRecord>(model.Sessions.begin(), model.Sessions.begin() + model.LastSessionIndex + 1);
  }

  static std::span<const SessionRecord> OldRing(const std::vector<SessionRecord>& old, int first, int count) {
    return std::span<const SessionRecord>(old).subspan(first, count);
  }

  RingBuilder builder;
  std::vector<int32_t> newIndex;
  std::vector<int32_t> oldPosition;
  int count = 0;
};

}  // namespace

TEST_F(RingMatching, UnchangedTableMatchesItself) {
  // Three alike single sessions, a block, a connection with a placeholder,
  // a ring of placeholders, and a ring larger than the usual outputs.
  for (int i = 0; i < 3; ++i) builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}});
  builder.AddBlock(2, {.line = 1, .group = 1, .teacher = 1, .room = 1});
  builder.Add({{.line = 2, .group = 0, .teacher = 2, .connection = 5},
               {.line = NoEntry, .connection = 5},
               {.line = 3, .group = 1, .teacher = 3, .connection = 5}});
  builder.Add({{.line = NoEntry}, {.line = NoEntry}});
  std::vector<TestMember> large;
  for (int i = 0; i < 150; ++i) large.push_back({.line = 4 + i % 2, .group = 2, .room = 2, .length = 1});
  builder.Add(large);
  const std::vector<SessionRecord> old = OldTable();

  // Walk the old table ring by ring, as regeneration does, and mark every
  // new ring taken over.
  int rings = 0;
  for (int first = 0; first < static_cast<int>(old.size());) {
    const int size = old[first].NextInRing - first + 1;
    ASSERT_EQ(MatchOldRing(OldRing(old, first, size), newIndex, oldPosition, count, 1), 15) << "ring at " << first;
    ASSERT_EQ(count, size);
    ASSERT_GE(static_cast<int>(newIndex.size()), size + 1);
    for (int m = 0; m < size; ++m) {
      EXPECT_EQ(newIndex[m], first + m) << "ring at " << first;
      EXPECT_EQ(oldPosition[m], m) << "ring at " << first;
      Model().Sessions[first + m].RegenerationMark = 1;
    }
    EXPECT_EQ(newIndex[size], -1);
    first += size;
    ++rings;
  }
  EXPECT_EQ(rings, 7);
}

TEST_F(RingMatching, CandidatesAndKeys) {
  TimetableModel& model = Model();
  const int placed = builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}});
  const int unplaced = builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}});
  std::vector<SessionRecord> old = OldTable();

  // A placed new session never matches.
  model.Sessions[placed].PlacedCell = 4;
  ASSERT_EQ(MatchOldRing(OldRing(old, placed, 1), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], unplaced);
  model.Sessions[unplaced].RegenerationMark = 1;
  EXPECT_EQ(MatchOldRing(OldRing(old, placed, 1), newIndex, oldPosition, count, 1), 0);
  model.Sessions[unplaced].RegenerationMark = 0;

  // A changed subject: a partial match only.
  old[placed].SubjectName = 9;
  EXPECT_EQ(MatchOldRing(OldRing(old, placed, 1), newIndex, oldPosition, count, 1), 0);
  EXPECT_EQ(MatchOldRing(OldRing(old, placed, 1), newIndex, oldPosition, count, 2), 14);
  EXPECT_EQ(newIndex[0], unplaced);

  // An old session carried over already matches nothing.
  old[placed].RegenerationMark = 1;
  EXPECT_EQ(MatchOldRing(OldRing(old, placed, 1), newIndex, oldPosition, count, 2), 0);

  // The key comparisons.
  SessionRecord a = model.Sessions[unplaced];
  SessionRecord b = a;
  EXPECT_EQ(CompareSessionKeys(a, b), 15);
  b.Room = 3;
  EXPECT_EQ(CompareSessionKeys(a, b), 7);
  b.Length = 1;
  EXPECT_EQ(CompareSessionKeys(a, b), 0);
  EXPECT_EQ(CompareSessionKeysLoose(a, b), 7);
  b.Connection = 2;
  EXPECT_EQ(CompareSessionKeysLoose(a, b), 0);
  a.Line = b.Line = NoEntry;
  EXPECT_EQ(CompareSessionKeys(a, b), 15);
  EXPECT_EQ(CompareSessionKeysLoose(a, b), 1);
  EXPECT_EQ(CompareSessionKeysLegacy(a, b), 1);
}

// Lines without a room (or teacher) are alike in what they lack: that
// completes a full match, but is no key in common by itself. A session
// dropped from one line hands its cell to no unplaced session of another
// line that shares nothing else with it.
TEST_F(RingMatching, KeysNeitherSessionHasAreNoKeyInCommon) {
  const int dropped = builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = NoEntry}});
  const int other = builder.Add({{.line = 1, .group = 1, .teacher = 1, .room = NoEntry}});
  const std::vector<SessionRecord> old = OldTable();
  Model().Sessions[dropped].RegenerationMark = 1;
  ASSERT_EQ(Model().Sessions[other].PlacedCell, NotPlaced);
  EXPECT_EQ(MatchOldRing(OldRing(old, dropped, 1), newIndex, oldPosition, count, 2), 0);

  // Against an old session of subject 0, group 0, no teacher and no room.
  struct Case {
    const char* what;
    int32_t subject, group, teacher, room;
    int mask;
  };
  const Case cases[] = {
      {"nothing but the missing room", 1, 1, 1, NoEntry, 0},
      {"nothing but the missing teacher and room", 1, 1, NoEntry, NoEntry, 0},
      {"the group and the missing room", 1, 0, 1, NoEntry, 10},
      {"everything, teacher and room missing in both", 0, 0, NoEntry, NoEntry, 15},
      {"a room the old one lacked", 0, 0, NoEntry, 3, 7},
  };
  SessionRecord before = old[dropped];
  before.Teacher = NoEntry;
  for (const Case& c : cases) {
    SessionRecord fresh = old[dropped];
    fresh.SubjectName = c.subject;
    fresh.Group = c.group;
    fresh.Teacher = c.teacher;
    fresh.Room = c.room;
    EXPECT_EQ(CompareSessionKeys(fresh, before), c.mask) << c.what;
    EXPECT_EQ(CompareSessionKeysLoose(fresh, before), c.mask) << c.what;
  }
}

TEST_F(RingMatching, AmongEqualRingsTheOldRingsOwnLineComesFirst) {
  // Two equal lines, as a duplicated line leaves them: each old ring goes
  // back to its own line's ring, the later one too.
  const int first = builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}});
  const int second = builder.Add({{.line = 1, .group = 0, .teacher = 0, .room = 0}});
  Model().Sessions[second].SubjectName = Model().Sessions[first].SubjectName;
  const std::vector<SessionRecord> old = OldTable();
  ASSERT_EQ(MatchOldRing(OldRing(old, second, 1), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], second);
  ASSERT_EQ(MatchOldRing(OldRing(old, first, 1), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], first);
  // Its own line's ring taken already: any equal one.
  Model().Sessions[second].RegenerationMark = 1;
  ASSERT_EQ(MatchOldRing(OldRing(old, second, 1), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], first);
}

TEST_F(RingMatching, MembersRebuiltInAnotherOrder) {
  // The old ring had line 2 before line 3; the rebuilt one the other way
  // round. Each new member takes over its own old member.
  const int first = builder.Add({{.line = 2, .group = 0, .teacher = 2, .connection = 5},
                                 {.line = 3, .group = 1, .teacher = 3, .connection = 5}});
  std::vector<SessionRecord> old = OldTable();
  std::swap(Model().Sessions[first].Line, Model().Sessions[first + 1].Line);
  std::swap(Model().Sessions[first].SubjectName, Model().Sessions[first + 1].SubjectName);
  std::swap(Model().Sessions[first].Group, Model().Sessions[first + 1].Group);
  std::swap(Model().Sessions[first].Teacher, Model().Sessions[first + 1].Teacher);
  ASSERT_EQ(MatchOldRing(OldRing(old, first, 2), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], first);
  EXPECT_EQ(oldPosition[0], 1);
  EXPECT_EQ(newIndex[1], first + 1);
  EXPECT_EQ(oldPosition[1], 0);
}

TEST_F(RingMatching, RingOfAnotherSizeIsNoMatch) {
  builder.AddBlock(2, {.line = 1, .group = 1});
  const std::vector<SessionRecord> old = OldTable();
  RingBuilder rebuilt;
  rebuilt.AddBlock(3, {.line = 1, .group = 1});
  EXPECT_EQ(MatchOldRing(OldRing(old, 0, 2), newIndex, oldPosition, count, 1), 0);
  const int two = rebuilt.AddBlock(2, {.line = 1, .group = 1});
  EXPECT_EQ(MatchOldRing(OldRing(old, 0, 2), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], two);
  EXPECT_EQ(newIndex[1], two + 1);
}

TEST_F(RingMatching, LegacyBlocks) {
  // Older data sets kept one record per block: a two-hour block of Length 4
  // becomes two units of Length 2.
  std::vector<SessionRecord> old;
  builder.Add({{.line = 1, .group = 1, .teacher = 1, .room = 1, .length = 4}});
  old = OldTable();
  RingBuilder rebuilt;
  const int first = rebuilt.AddBlock(2, {.line = 1, .group = 1, .teacher = 1, .room = 1});
  DataFileVersion() = 'D';
  ASSERT_EQ(MatchOldRing(OldRing(old, 0, 1), newIndex, oldPosition, count, 1), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(newIndex[0], first);
  EXPECT_EQ(newIndex[1], first + 1);
  EXPECT_EQ(oldPosition[0], 0);
  EXPECT_EQ(oldPosition[1], 0);
  EXPECT_EQ(newIndex[2], -1);

  // A block of another length is no match.
  old[0].Length = 6;
  EXPECT_EQ(MatchOldRing(OldRing(old, 0, 1), newIndex, oldPosition, count, 1), 0);
  // A new session marked -1 is no candidate.
  old[0].Length = 4;
  Model().Sessions[first].RegenerationMark = -1;
  Model().Sessions[first + 1].RegenerationMark = -1;
  EXPECT_EQ(MatchOldRing(OldRing(old, 0, 1), newIndex, oldPosition, count, 1), 0);
}

TEST_F(RingMatching, LegacyConnections) {
  const int first = builder.Add({{.line = 2, .group = 0, .teacher = 2, .connection = 5},
                                 {.line = NoEntry, .connection = 5},
                                 {.line = 3, .group = 1, .teacher = 3, .connection = 5}});
  std::vector<SessionRecord> old = OldTable();
  DataFileVersion() = 'C';
  ASSERT_EQ(MatchOldRing(OldRing(old, first, 3), newIndex, oldPosition, count, 1), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(newIndex[0], first);
  EXPECT_EQ(newIndex[2], first + 2);
  EXPECT_EQ(oldPosition[0], 0);
  EXPECT_EQ(oldPosition[1], -1);  // the placeholder
  EXPECT_EQ(oldPosition[2], 1);

  // A new member that matches no old one passes the candidate over.
  Model().Sessions[first + 2].Teacher = 0;
  Model().Sessions[first + 2].SubjectName = 8;
  EXPECT_EQ(MatchOldRing(OldRing(old, first, 3), newIndex, oldPosition, count, 1), 0);
}

TEST_F(RingMatching, SplitPartsMatchByPosition) {
  builder.Add({{.line = 0, .group = 0}});
  const int split = builder.Add({{.line = 1, .group = 1, .teacher = 1}});
  std::vector<SessionRecord> old = OldTable();
  old[split].SplitPart = 1;
  old[split].Length = 1;  // a split part need not keep its length
  ASSERT_EQ(MatchOldRing(OldRing(old, split, 1), newIndex, oldPosition, count, 1), 15);
  EXPECT_EQ(newIndex[0], split);
  EXPECT_EQ(count, 1);
}

TEST_F(RingMatching, RingComparisons) {
  TimetableModel& model = Model();
  const int a = builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}});
  const int b = builder.Add({{.line = 0, .group = 0, .teacher = 0, .room = 0}});
  const int c = builder.Add({{.line = 1, .group = 1, .teacher = 1, .room = 1},
                             {.line = 0, .group = 0, .teacher = 0, .room = 2, .offset = 1}});
  model.Sessions[a].PlacedCell = 4;
  model.Sessions[b].PlacedCell = 8;
  model.Sessions[c].PlacedCell = 8;
  model.Sessions[c + 1].PlacedCell = 10;

  EXPECT_EQ(RingsHaveSameLines(a, b, 4, 8), 1);
  EXPECT_EQ(RingsHaveSameLines(a, b, 4, 4), 0);  // b has nothing at cell 4
  EXPECT_EQ(RingsHaveSameLines(a, c, 4, 10), 1);  // c's member at 8 is left out
  EXPECT_EQ(RingsHaveSameLines(a, c, 4, 8), 0);
  EXPECT_EQ(RingsHaveSameLines(-1, b, 4, 8), 0);
  EXPECT_EQ(RingsHaveSameLines(a, b, 4, -1), 0);

  EXPECT_EQ(RingsMatchForEntity(a, b, 4, 8, EntityTable::Teachers, 0), 1);
  EXPECT_EQ(RingsMatchForEntity(a, b, 4, 8, EntityTable::Teachers, 3), 1);  // in neither ring
  EXPECT_EQ(RingsMatchForEntity(a, c, 4, 10, EntityTable::Groups, 0), 0);  // another room
  EXPECT_EQ(RingsMatchForEntityNoRoom(a, c, 4, 10, EntityTable::Groups, 0), 1);
  EXPECT_EQ(RingsMatchForEntity(a, c, 4, 8, EntityTable::Teachers, 0), 0);  // none of c at 8
  EXPECT_EQ(RingsMatchForEntity(a, b, 4, 8, EntityTable::Rooms, -1), 0);
  // The effective teacher counts: an override on one side.
  model.Sessions[b].TeacherOverride = 2;
  EXPECT_EQ(RingsMatchForEntity(a, b, 4, 8, EntityTable::Groups, 0), 0);
  EXPECT_EQ(RingsMatchForEntity(a, b, 4, 8, EntityTable::Teachers, 0), 0);
  model.Sessions[a].TeacherOverride = 2;
  EXPECT_EQ(RingsMatchForEntityNoRoom(a, b, 4, 8, EntityTable::Teachers, 2), 1);
}
