// Splitting a multiple session: the units keep their cells and become rings
// that close, whatever order the connection's sessions stand in.
#include "engine/model/session_splitting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/session_rings.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

constexpr int kConnection = 7;

// The members of the ring of a session, as a set.
std::set<int> RingOf(int session) {
  std::set<int> members;
  WalkRing(session, [&](int index) {
    members.insert(index);
    return true;
  });
  return members;
}

// Whether following the links from the session comes back to it.
bool RingCloses(int session) {
  int index = session;
  for (int steps = 0; steps <= Model().LastSessionIndex; ++steps) {
    index = Model().Sessions[index].NextInRing;
    if (index == session) return true;
  }
  return false;
}

class SessionSplitting : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    for (int i = 0; i < 3; ++i) {
      AddEntity(EntityTable::Groups, "G" + std::to_string(i));
      AddEntity(EntityTable::Teachers, "T" + std::to_string(i));
      AddEntity(EntityTable::Rooms, "R" + std::to_string(i));
    }
  }

  // All occupancy grids, to see that a split moves nothing.
  static std::vector<int32_t> Grids() {
    const TimetableModel& model = Model();
    std::vector<int32_t> grids(model.GroupOccupancy);
    grids.insert(grids.end(), model.TeacherOccupancy.begin(), model.TeacherOccupancy.end());
    grids.insert(grids.end(), model.RoomOccupancy.begin(), model.RoomOccupancy.end());
    return grids;
  }

  RingBuilder rings_;
};

TEST_F(SessionSplitting, ABlockBecomesSingleUnitsInTheirCells) {
  const int block = rings_.AddBlock(2, {.line = 0, .group = 0, .teacher = 0, .room = 0});
  PlaceRing(block, 14);
  const std::vector<int32_t> grids = Grids();
  Model().DataModified = false;

  ASSERT_EQ(DisaggregateSession(block + 1), 1);
  for (int i : {block, block + 1}) {
    const SessionRecord& s = Model().Sessions[i];
    EXPECT_EQ(s.NextInRing, i);
    EXPECT_EQ(s.BlockPosition, 0);
    EXPECT_EQ(s.BlockCount, 1);
    EXPECT_EQ(s.BlockLink, NoEntry);
    EXPECT_EQ(s.SplitPart, 1);
  }
  EXPECT_EQ(Model().Sessions[block].PlacedCell, 14);
  EXPECT_EQ(Model().Sessions[block + 1].PlacedCell, 16);
  EXPECT_EQ(Grids(), grids);
  EXPECT_TRUE(Model().DataModified);
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
}

// Three lines of a connection, each with a block of two units, form one ring
// of six; the split leaves one ring per column, three members each, also
// when the sessions stand row by row instead of column by column.
TEST_F(SessionSplitting, AConnectionSplitsIntoOneRingPerColumn) {
  for (const bool columnMajor : {true, false}) {
    SCOPED_TRACE(columnMajor ? "column by column" : "row by row");
    ResetCurrentModel();
    SetUp();
    rings_ = RingBuilder();
    TimetableModel& model = Model();
    std::vector<TestMember> members;
    std::vector<std::pair<int, int>> places;  // (row, column) of each member
    for (int outer = 0; outer < (columnMajor ? 2 : 3); ++outer) {
      for (int inner = 0; inner < (columnMajor ? 3 : 2); ++inner) {
        const int row = columnMajor ? inner : outer;
        const int column = columnMajor ? outer : inner;
        members.push_back({.line = row, .group = row, .teacher = row, .room = row, .position = int16_t(column),
                           .blockCount = 2, .connection = kConnection});
        places.emplace_back(row, column);
      }
    }
    const int first = rings_.Add(members);
    for (std::size_t k = 0; k < places.size(); ++k) {
      model.Sessions[first + k].LayoutRow = uint8_t(places[k].first);
      model.Sessions[first + k].LayoutColumn = uint8_t(places[k].second);
    }
    ConnectionRecord& record = model.Connections[kConnection];
    record.Rows = 3;
    record.Columns = 2;
    ConnectionCell cell{};
    cell.BlockPosition = 1;
    cell.BlockCount = 2;
    model.ConnectionLists[kConnection].LayoutCells.assign(4 * 2 + 1, cell);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 2; ++column) model.GetConnectionCell(kConnection, row, column)->Line = row;
    }
    PlaceRing(first, 24);
    const std::vector<int32_t> grids = Grids();

    ASSERT_EQ(DisaggregateSession(first), 1);
    std::set<std::set<int>> rings;
    for (std::size_t k = 0; k < places.size(); ++k) {
      const int index = first + static_cast<int>(k);
      EXPECT_TRUE(RingCloses(index)) << index;
      rings.insert(RingOf(index));
      const SessionRecord& s = model.Sessions[index];
      EXPECT_EQ(s.PlacedCell, 24 + 2 * places[k].second);
      EXPECT_EQ(s.SplitPart, 1);
      const ConnectionCell* layout = model.GetConnectionCell(kConnection, places[k].first, places[k].second);
      EXPECT_EQ(layout->BlockPosition, 0);
      EXPECT_EQ(layout->BlockCount, 1);
    }
    ASSERT_EQ(rings.size(), 2u);
    for (const std::set<int>& ring : rings) {
      ASSERT_EQ(ring.size(), 3u);
      std::set<int> columns;
      for (int index : ring) columns.insert(model.Sessions[index].LayoutColumn);
      EXPECT_EQ(columns.size(), 1u);
    }
    EXPECT_EQ(Grids(), grids);
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
  }
}

// What the windows offer to split is what is split.
TEST_F(SessionSplitting, RefusesWhatItCannotSplit) {
  const int block = rings_.AddBlock(2, {.line = 0, .group = 0, .teacher = 0, .room = 0});
  // A normal connection one of whose members is also in a flexible one.
  const int connected = rings_.Add({{.line = 1, .group = 1, .teacher = 1, .room = 1, .connection = kConnection},
                                    {.line = 2, .group = 2, .teacher = 2, .room = 2, .connection = kConnection}});
  TimetableModel& model = Model();
  model.Sessions[connected].LayoutColumn = model.Sessions[connected + 1].LayoutColumn = 0;
  EXPECT_TRUE(CanDisaggregate(block));
  EXPECT_TRUE(CanDisaggregate(connected));
  model.Sessions[block].FlexibleConnection = model.Sessions[block + 1].FlexibleConnection = 3;
  model.Sessions[connected + 1].FlexibleConnection = 4;
  const int count = model.LastSessionIndex + 1;
  const std::vector<SessionRecord> before(model.Sessions.begin(), model.Sessions.begin() + count);
  for (const int session : {block, connected, -1, count}) {
    SCOPED_TRACE(session);
    EXPECT_FALSE(CanDisaggregate(session));
    EXPECT_EQ(DisaggregateSession(session), 0);
  }
  EXPECT_EQ(std::memcmp(before.data(), model.Sessions.data(), count * sizeof(SessionRecord)), 0);
}

}  // namespace
