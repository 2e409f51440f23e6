// The difficulty order and the session table built from it: the fixture
// school's order, rings and last index, the four callers' flag sequences,
// and the capacity of the table counted in records.
#include "engine/preparation/session_building.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/key_resolution.h"
#include "platform/user_interface.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"
#include "support/preparation_fixture.h"

namespace {

using namespace fixture_school;

class SessionBuildingTest : public PreparationFixture {
 protected:
  // The order the lines were written in: the line of each session, each
  // line once.
  std::vector<int> LinesInTableOrder() const {
    std::vector<int> lines;
    const TimetableModel& model = Model();
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      const int line = model.Sessions[i].Line;
      if (line == NoEntry) continue;
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    return lines;
  }

  // NextInRing of sessions first..last.
  std::vector<int> Links(int first, int last) const {
    std::vector<int> links;
    for (int i = first; i <= last; ++i) links.push_back(Model().Sessions[i].NextInRing);
    return links;
  }

  bool LowMemoryShown(const std::string& tag) const {
    for (const auto& m : ui_.Messages()) {
      if (m.text.find(tag) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(SessionBuildingTest, FixtureSchoolGivesItsOrderRingsAndLastIndex) {
  BuildFixtureSchool();
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  const TimetableModel& model = Model();

  // Easiest first (see the difficulty order below); a connection comes with
  // the first of its lines in that order and brings its rows in layout
  // order.
  EXPECT_EQ(LinesInTableOrder(), (std::vector<int>{LEN_1B, EF_2A, ING_1A, ING_1B, FIS_2A, MAT_1A, REL_1A, ETI_1A}));
  EXPECT_EQ(model.LastSessionIndex, 22);
  EXPECT_TRUE(model.SolutionPresent);

  // LEN: three single units; EF: two.
  EXPECT_EQ(Links(0, 4), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(model.Sessions[3].Teacher, ToBeChosen);
  EXPECT_EQ(model.Sessions[3].TeacherSubject, 0);

  // Flexible connection 8, brought by ING 1B: column 0 holds both levels,
  // column 1 only level 1 and an empty member.
  EXPECT_EQ(Links(5, 8), (std::vector<int>{6, 5, 8, 7}));
  EXPECT_EQ(model.Sessions[5].Line, ING_1A);
  EXPECT_EQ(model.Sessions[6].Line, ING_1B);
  EXPECT_EQ(model.Sessions[6].LayoutRow, 1);
  EXPECT_EQ(model.Sessions[7].LayoutColumn, 1);
  const SessionRecord& empty = model.Sessions[8];
  EXPECT_EQ(empty.Line, NoEntry);
  EXPECT_EQ(empty.Teacher, NoEntry);
  EXPECT_EQ(empty.PlacedCell, NotPlaced);
  EXPECT_EQ(empty.FlexibleConnection, FlexibleConnection);
  EXPECT_EQ(empty.LayoutRow, 1);
  EXPECT_EQ(empty.LayoutColumn, 1);
  EXPECT_EQ(model.Sessions[5].FlexibleConnection, FlexibleConnection);
  EXPECT_EQ(model.Sessions[5].ConnectionLevel, 1);

  // FIS "22": two rings of two units, first -> second -> first, one block
  // link each.
  EXPECT_EQ(Links(9, 12), (std::vector<int>{10, 9, 12, 11}));
  for (int i = 9; i <= 12; ++i) {
    EXPECT_EQ(model.Sessions[i].BlockCount, 2);
    EXPECT_EQ(model.Sessions[i].BlockPosition, (i - 9) % 2);
    EXPECT_EQ(model.Sessions[i].Length, 2);
  }
  EXPECT_EQ(model.Sessions[9].BlockLink, model.Sessions[10].BlockLink);
  EXPECT_NE(model.Sessions[9].BlockLink, model.Sessions[11].BlockLink);

  // MAT "211": a ring of two units and two single ones.
  EXPECT_EQ(Links(13, 16), (std::vector<int>{14, 13, 15, 16}));
  EXPECT_EQ(model.Sessions[15].BlockLink, NoEntry);
  EXPECT_EQ(model.Sessions[16].LayoutColumn, 3);

  // Connection 5, brought by ETI: one block of two columns and two rows,
  // written column by column and linked first -> last -> ... -> second.
  EXPECT_EQ(Links(17, 20), (std::vector<int>{20, 17, 18, 19}));
  const int expectedLines[] = {REL_1A, ETI_1A, REL_1A, ETI_1A};
  for (int i = 0; i < 4; ++i) {
    const SessionRecord& s = model.Sessions[17 + i];
    EXPECT_EQ(s.Line, expectedLines[i]);
    EXPECT_EQ(s.Connection, NormalConnection);
    EXPECT_EQ(s.BlockCount, 2);
    EXPECT_EQ(s.BlockPosition, i / 2);
    EXPECT_EQ(s.LayoutRow, i % 2);
    EXPECT_EQ(s.LayoutColumn, i / 2);
  }
  // REL's own two-hour session besides the connection.
  EXPECT_EQ(Links(21, 22), (std::vector<int>{22, 21}));
  EXPECT_EQ(model.Sessions[21].Line, REL_1A);
  EXPECT_EQ(model.Sessions[21].Connection, NoEntry);

  for (int i = 0; i <= 22; ++i) EXPECT_EQ(model.Sessions[i].PlacedCell, NotPlaced) << i;
  EXPECT_TRUE(LineOrder.empty());
}

TEST_F(SessionBuildingTest, DifficultyAddsRatioConnectionsPatternAndEntityTerms) {
  BuildFixtureSchool();
  Model().WarningChecksWanted = false;
  ASSERT_EQ(OrderLinesByDifficulty(), 1);
  // One-hour sessions before two-hour ones, connection members above their
  // own kind, "(" groups of connected sessions last.
  std::vector<int> order;
  for (int k = 0; k < 8; ++k) order.push_back(LineOrder[k].Line);
  EXPECT_EQ(order, (std::vector<int>{LEN_1B, EF_2A, ING_1B, ING_1A, FIS_2A, MAT_1A, ETI_1A, REL_1A}));
  std::vector<float> difficulty(8);
  for (int k = 0; k < 8; ++k) difficulty[LineOrder[k].Line] = LineOrder[k].Difficulty;

  // MAT: 8 half-hours over 60 usable cells (2 x r), 3 sessions over 5 days,
  // a longest session of 4 cells (4 x 5 x 2).
  EXPECT_FLOAT_EQ(difficulty[MAT_1A], float(2.0 * 8 / 60 + (3.0f / 5 + 40)));
  // REL: plus its connection's two members, and its "(11)" group (x 50).
  EXPECT_FLOAT_EQ(difficulty[REL_1A], float(2.0 * 8 / 60 + 2 + (3.0f / 5 + 40) * 50));
  // ING 1A: twice its flexible connection's two members.
  EXPECT_FLOAT_EQ(difficulty[ING_1A], float(2.0 * 4 / 60 + 4 + (2.0f / 5 + 20)));
  // EF: a teacher to be chosen counts 0.5.
  EXPECT_FLOAT_EQ(difficulty[EF_2A], float(2.0 * 4 / 60 + (2.0f / 5 + 20) + 0.5));
  FreePreparationArrays();
}

TEST_F(SessionBuildingTest, LineDifficultyPatterns) {
  struct Case {
    const char* sessions;
    const char* connected;
    float expected;
  } cases[] = {
      {"11", "", 2.0f / 5 + 20},
      {"2", "", 1.0f / 5 + 40},
      {"1\xBD", "", (1.0f / 5 + 3 * 10) * 10},  // a half-hour length
      {"11", "(11)", (2.0f / 5 + 20) * 50},
      {"111", "1(11)", (3.0f / 5 + 20) * 50},
      {"111", "(1)(11)", (3.0f / 5 + 20) * 40},  // only the first group counts
  };
  for (const Case& c : cases) {
    ModelFixture::SetUp();
    AddSubjectName("MAT");
    AddLine({.sessions = c.sessions, .connected = c.connected});
    Model().KeysPending = true;
    ASSERT_EQ(ResolveKeys(), 1);
    EXPECT_FLOAT_EQ(LineDifficulty(0), c.expected) << c.sessions << " " << c.connected;
  }
}

TEST_F(SessionBuildingTest, TheFourCallersKeepTheirFlagSequences) {
  struct Case {
    PreparationCaller caller;
    bool freeTextKept;
    bool sessionsReorganisedAfter;
    bool keysPendingAfter;
    bool dataModifiedAfter;
  } cases[] = {
      {PreparationCaller::FullRun, false, true, true, true},
      {PreparationCaller::NewSolution, false, false, true, false},
      {PreparationCaller::ImportEnd, true, false, true, true},
      {PreparationCaller::Regeneration, true, true, true, true},
  };
  for (const Case& c : cases) {
    ModelFixture::SetUp();
    BuildFixtureSchool();
    TimetableModel& model = Model();
    model.FreeTexts[0].Cell = 3;
    model.SessionsReorganised = true;
    model.DataModified = true;
    model.WarningChecksWanted = c.caller != PreparationCaller::FullRun;
    ui_.Clear();
    ASSERT_EQ(PrepareSessionTable(c.caller), 1);
    // Only the full run asks about the warning checks; the others clear
    // WarningChecksWanted for their preparation and set it again after.
    EXPECT_EQ(ui_.Messages().size(), 0u);
    EXPECT_EQ(model.WarningChecksWanted, c.caller != PreparationCaller::FullRun);
    EXPECT_EQ(model.FreeTexts[0].Cell == 3, c.freeTextKept);
    EXPECT_EQ(model.SessionsReorganised, c.sessionsReorganisedAfter);
    EXPECT_EQ(model.KeysPending, c.keysPendingAfter);
    EXPECT_EQ(model.DataModified, c.dataModifiedAfter);
    EXPECT_EQ(model.LastSessionIndex, 22);
  }
}

TEST_F(SessionBuildingTest, FailedChecksKeepWarningChecksClearAndFreeTheArrays) {
  AddSubjectName("MAT");
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::Regeneration), 0);
  EXPECT_FALSE(Model().WarningChecksWanted);
  EXPECT_TRUE(LineOrder.empty());
  EXPECT_TRUE(GroupClassHours.empty());
  EXPECT_EQ(DataErrorFlag, 1);
}

TEST_F(SessionBuildingTest, BuildingFreesEveryOccupancyCell) {
  BuildFixtureSchool();
  TimetableModel& model = Model();
  model.Occupancy(EntityTable::Teachers, ANA)[5] = 7;
  model.Occupancy(EntityTable::Rooms, LAB)[3 * GridCells + 59] = 9;
  model.WarningChecksWanted = false;
  ASSERT_EQ(OrderLinesByDifficulty(), 1);
  ASSERT_EQ(BuildSessions(), 1);
  EXPECT_EQ(model.Occupancy(EntityTable::Teachers, ANA)[5], FreeCell);
  EXPECT_EQ(model.Occupancy(EntityTable::Rooms, LAB)[3 * GridCells + 59], FreeCell);
}

// Lines of `sessions` until `records` time units are asked for.
void AddLinesOfUnits(int records, const char* sessions, int unitsPerLine) {
  AddSubjectName("MAT");
  for (int made = 0; made < records;) {
    const int left = records - made;
    if (left >= unitsPerLine) {
      AddLine({.sessions = sessions});
      made += unitsPerLine;
    } else {
      AddLine({.sessions = "1"});
      made += 1;
    }
  }
}

TEST_F(SessionBuildingTest, TheTableTakesTwentyThousandRecordsAndNoMore) {
  // 20000 sessions of one unit fill the table exactly.
  AddLinesOfUnits(SessionCapacity, "1111111111", 10);
  Model().KeysPending = true;
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  EXPECT_EQ(Model().LastSessionIndex, SessionCapacity - 1);
  EXPECT_FALSE(LowMemoryShown("EN APILA"));

  ModelFixture::SetUp();
  AddLinesOfUnits(SessionCapacity + 1, "1111111111", 10);
  Model().KeysPending = true;
  ui_.Clear();
  EXPECT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 0);
  EXPECT_TRUE(LowMemoryShown("EN APILA"));
}

// A session of an odd number of half hours in whole-hour units takes the
// units it begins: "1½" is one ring of two units.
TEST_F(SessionBuildingTest, AnHourAndAHalfIsOneRingOfTwoUnits) {
  AddSubjectName("MAT");
  AddLine({.sessions = "1\xBD"});
  TimetableModel& model = Model();
  model.WarningChecksWanted = false;
  model.KeysPending = true;
  ASSERT_EQ(OrderLinesByDifficulty(), 1);
  ASSERT_EQ(BuildSessions(), 1);
  ASSERT_EQ(model.LastSessionIndex, 1);
  EXPECT_EQ(Links(0, 1), (std::vector<int>{1, 0}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(model.Sessions[i].Length, 2);
    EXPECT_EQ(model.Sessions[i].BlockCount, 2);
    EXPECT_EQ(model.Sessions[i].BlockPosition, i);
  }
  EXPECT_NE(model.Sessions[0].BlockLink, NoEntry);
  EXPECT_EQ(model.Sessions[0].BlockLink, model.Sessions[1].BlockLink);
}

TEST_F(SessionBuildingTest, RecordsOfLongSessionsAreCountedNotSessions) {
  // 10001 sessions of two hours are 20002 records: refused before anything
  // is written, although fewer than 20000 sessions are asked for.
  AddLinesOfUnits(2 * 10000, "2222222222", 20);
  AddLine({.sessions = "2"});
  TimetableModel& model = Model();
  model.WarningChecksWanted = false;
  model.KeysPending = true;
  model.LastSessionIndex = 4;
  model.Sessions[SessionCapacity].Line = 12345;  // the spare record after the table
  ASSERT_EQ(OrderLinesByDifficulty(), 1);
  EXPECT_EQ(BuildSessions(), 0);
  EXPECT_TRUE(LowMemoryShown("EN APILA"));
  EXPECT_EQ(model.LastSessionIndex, 4);
  EXPECT_EQ(model.Sessions[0].Line, NoEntry);
  EXPECT_EQ(model.Sessions[SessionCapacity].Line, 12345);
  FreePreparationArrays();
}

}  // namespace
