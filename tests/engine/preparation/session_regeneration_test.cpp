// Regeneration: the rebuilt table takes the old placements over, drops only
// what no longer fits (telling the user when placements were lost), never
// leaves a clash or a grid that disagrees with the sessions, and keeps the
// old timetable whole when the new table cannot be built.
#include "engine/preparation/session_regeneration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "platform/user_interface.h"
#include "support/data_set_builder.h"
#include "support/preparation_fixture.h"

namespace {

using namespace fixture_school;

// What identifies a session across two tables built from the same lines.
using SessionKey = std::tuple<int, int, int, int, int>;

SessionKey KeyOf(const SessionRecord& s) {
  return {s.Line, s.BlockPosition, s.LayoutRow, s.LayoutColumn, s.PlacedCell};
}

class RegenerationTest : public PreparationFixture {
 protected:
  void SetUp() override {
    PreparationFixture::SetUp();
    AutoReorganise = true;
  }
  void TearDown() override {
    PreparationFixture::TearDown();
    AutoReorganise = true;
  }

  // The fixture school prepared and every ring placed in a two-hour slot of
  // its own (three a day, in table order), the "*" sessions with PEPE.
  void PlacedFixtureSchool() {
    BuildFixtureSchool();
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    TimetableModel& model = Model();
    for (int i : {3, 4}) model.Sessions[i].ChosenTeacher = PEPE;
    int slot = 0;
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      if (i > 0 && model.Sessions[i].NextInRing == i - 1) continue;  // not the ring's first member
      PlaceRing(i, (slot / 3) * 12 + (slot % 3) * 4);
      ++slot;
    }
    ASSERT_EQ(slot, 14);
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      if (IsRealSession(model.Sessions[i])) {
        ASSERT_NE(model.Sessions[i].PlacedCell, NotPlaced) << i;
      }
    }
    model.Sessions[13].SessionFlags = model.Sessions[14].SessionFlags = SessionFixed;
    model.KeysPending = true;
    ui_.Clear();
  }

  // Every real session by its key, with the cell it holds.
  std::multiset<SessionKey> Placements() const {
    std::multiset<SessionKey> keys;
    const TimetableModel& model = Model();
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      if (IsRealSession(model.Sessions[i])) keys.insert(KeyOf(model.Sessions[i]));
    }
    return keys;
  }

  int UnplacedSessions() const {
    int count = 0;
    const TimetableModel& model = Model();
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      count += IsRealSession(model.Sessions[i]) && model.Sessions[i].PlacedCell == NotPlaced;
    }
    return count;
  }

  // A line deleted as the data window deletes one.
  static void DeleteLine(int index) {
    SubjectLineRecord& line = Model().SubjectLines[index];
    std::memset(static_cast<void*>(&line), 0, sizeof line);
    line.ID = line.SubjectNameIndex = line.GroupIndex = line.TeacherIndex = line.RoomIndex = NoEntry;
    line.ActivityIndex = NoEntry;
    line.NCON = line.NCONFLEX = line.NIVELCON = NoEntry;
    Model().KeysPending = true;
  }
};

const char kLostText[] = "Se han quitado algunas sesiones debido a los cambios efectuados en los datos.";
const char kAutoText[] = "Tenga en cuenta que est\xE1 activada la reorganizaci\xF3n autom\xE1tica.";

TEST_F(RegenerationTest, AnUnchangedTimetableComesBackAsItWas) {
  PlacedFixtureSchool();
  TimetableModel& model = Model();
  const std::vector<SessionRecord> before(model.Sessions.begin(), model.Sessions.begin() + 23);
  model.DataModified = false;

  ASSERT_EQ(RegenerateSessions(), 1);
  EXPECT_TRUE(ui_.Messages().empty());
  ASSERT_EQ(model.LastSessionIndex, 22);
  for (int i = 0; i <= 22; ++i) {
    const SessionRecord& s = model.Sessions[i];
    EXPECT_EQ(s.Line, before[i].Line) << i;
    EXPECT_EQ(s.PlacedCell, before[i].PlacedCell) << i;
    EXPECT_EQ(s.SessionFlags, before[i].SessionFlags) << i;
    EXPECT_EQ(s.ChosenTeacher, before[i].ChosenTeacher) << i;
    EXPECT_EQ(s.NextInRing, before[i].NextInRing) << i;
  }
  EXPECT_EQ(RebuildOccupancy(), 0);
  EXPECT_TRUE(model.SessionsReorganised);
  EXPECT_TRUE(model.WarningChecksWanted);
  EXPECT_FALSE(model.DataModified);
  // The "*" line's two sessions count their teacher once.
  EXPECT_EQ(model.Sessions[3].TeacherSubject, 0);
  EXPECT_EQ(model.Sessions[4].TeacherSubject, 0);
  EXPECT_EQ(model.TeacherSubjects[0].ChoiceCounters[0], 1);
  EXPECT_EQ(model.TeacherSubjects[0].ChoiceCounters[1], 0);
}

// Three alike rings (LEN 1B, three sessions of an hour), the first of them
// unplaced: each of the others keeps its own cell and the first stays
// unplaced, rather than each taking the cell of the ring after it.
TEST_F(RegenerationTest, AlikeRingsKeepTheirOwnCells) {
  PlacedFixtureSchool();
  TimetableModel& model = Model();
  int first = 0;
  while (model.Sessions[first].Line != LEN_1B) ++first;
  (void)RemoveRing(first);
  ASSERT_EQ(model.Sessions[first].PlacedCell, NotPlaced);
  const std::vector<SessionRecord> before(model.Sessions.begin(), model.Sessions.begin() + 23);

  ASSERT_EQ(RegenerateSessions(), 1);
  ASSERT_EQ(model.LastSessionIndex, 22);
  for (int i = 0; i <= 22; ++i) {
    EXPECT_EQ(model.Sessions[i].Line, before[i].Line) << i;
    EXPECT_EQ(model.Sessions[i].PlacedCell, before[i].PlacedCell) << i;
  }
  EXPECT_EQ(RebuildOccupancy(), 0);
}

TEST_F(RegenerationTest, ADeletedLineTakesItsSessionsAlong) {
  PlacedFixtureSchool();
  std::multiset<SessionKey> expected;
  for (const SessionKey& key : Placements()) {
    if (std::get<0>(key) != MAT_1A) expected.insert(key);
  }
  DeleteLine(MAT_1A);

  ASSERT_EQ(RegenerateSessions(), 1);
  EXPECT_EQ(Placements(), expected);
  EXPECT_EQ(Model().LastSessionIndex, 18);
  // Nothing else lost its place, so there is nothing to tell.
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(RebuildOccupancy(), 0);
}

// Sessions the table lacks are no placements lost: a line added after the
// timetable was made (ETI 2A LUIS, an hour), and a line whose sessions left
// the table (a line cut and pasted back, a file saved so) get theirs
// unplaced, every placement stays and nothing is said. Before the rebuild
// the table does not fit the lines; after it, it does.
TEST_F(RegenerationTest, SessionsALineLacksComeUnplacedWithoutAWord) {
  const struct {
    const char* what;
    std::function<int()> change;  // the line that lacks its sessions
  } cases[] = {
      {"a line added",
       [] {
         AddLine({.subject = "ETI", .group = "2A", .teacher = "LUIS", .room = "R1", .hours = "1", .sessions = "1"});
         Model().KeysPending = true;
         return Model().SubjectLineCount - 1;
       }},
      {"a line without its sessions",
       [] {
         TimetableModel& model = Model();
         for (int i = 0; i <= model.LastSessionIndex; ++i) {
           if (model.Sessions[i].Line != LEN_1B) continue;
           (void)RemoveRing(i);
           model.Sessions[i].Line = model.Sessions[i].SubjectName = NoEntry;
           model.Sessions[i].Group = model.Sessions[i].Teacher = model.Sessions[i].Room = NoEntry;
         }
         return static_cast<int>(LEN_1B);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    PlacedFixtureSchool();
    ASSERT_EQ(RegenerateSessions(), 1);
    EXPECT_TRUE(SessionTableFitsLines());
    std::multiset<SessionKey> placed;
    for (const SessionKey& key : Placements()) {
      if (std::get<4>(key) != NotPlaced) placed.insert(key);
    }
    const int line = c.change();
    if (std::string(c.what) != "a line added") {
      for (const SessionKey& key : std::multiset<SessionKey>(placed)) {
        if (std::get<0>(key) == line) placed.erase(placed.find(key));
      }
    }
    EXPECT_FALSE(SessionTableFitsLines());
    ui_.Clear();

    ASSERT_EQ(RegenerateSessions(), 1);
    EXPECT_TRUE(ui_.Messages().empty());
    std::multiset<SessionKey> after;
    int lineSessions = 0;
    for (const SessionKey& key : Placements()) {
      if (std::get<4>(key) != NotPlaced) after.insert(key);
      if (std::get<0>(key) == line) {
        ++lineSessions;
        EXPECT_EQ(std::get<4>(key), NotPlaced);
      }
    }
    EXPECT_EQ(after, placed);
    EXPECT_EQ(lineSessions, line == LEN_1B ? 3 : 1);
    EXPECT_TRUE(SessionTableFitsLines());
    EXPECT_EQ(RebuildOccupancy(), 0);
  }
}

TEST_F(RegenerationTest, LostPlacementsAreToldWithTheAutomaticReorganisationNote) {
  for (bool automatic : {true, false}) {
    SetUp();
    PlacedFixtureSchool();
    AutoReorganise = automatic;
    // MAT "211" becomes "22": its two-unit ring finds its place, its single
    // units find nothing to go to and the new second block stays unplaced.
    SetField(Model().SubjectLines[MAT_1A].SESI, "22");

    ASSERT_EQ(RegenerateSessions(), 1);
    EXPECT_EQ(UnplacedSessions(), 2);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    const platform::ScriptedUserInterface::Message& message = ui_.Messages()[0];
    EXPECT_EQ(message.text, std::string(kLostText) + "\n\n" + (automatic ? kAutoText : ""));
    EXPECT_EQ(message.icon, platform::MessageIcon::Exclamation);
    EXPECT_TRUE(Model().DataModified);
    EXPECT_EQ(RebuildOccupancy(), 0);
  }
}

// LEN 1B LUIS loses its third hour while a new line ETI 2A LUIS R1 waits
// unplaced: the freed cell goes to ETI for sharing its teacher, and it keeps
// the cell only where none of its own line, group or teacher marks it "z"
// (a room's "z" admits no session, which the placement itself refuses). A
// ring of the same line keeps a "z" cell it was put on by hand.
TEST_F(RegenerationTest, AHandedOnCellIsKeptOnlyWhereTheNewRingMayStand) {
  const auto regenerate = [&](const std::function<char*(int)>& prohibit) {
    SetUp();
    PlacedFixtureSchool();
    AddLine({.subject = "ETI", .group = "2A", .teacher = "LUIS", .room = "R1", .hours = "1", .sessions = "1"});
    const int eti = Model().SubjectLineCount - 1;
    int freed = NotPlaced;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      if (Model().Sessions[i].Line == LEN_1B) freed = Model().Sessions[i].PlacedCell;
    }
    if (prohibit) *prohibit(eti) = 'z';
    SetField(Model().SubjectLines[LEN_1B].NHORAS, "2");
    SetField(Model().SubjectLines[LEN_1B].SESI, "11");
    Model().KeysPending = true;
    ui_.Clear();
    EXPECT_EQ(RegenerateSessions(), 1);
    EXPECT_EQ(RebuildOccupancy(), 0);
    int handed = -2;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      if (Model().Sessions[i].Line == eti) handed = Model().Sessions[i].PlacedCell;
    }
    return std::pair{freed, handed};
  };
  // Without a "z" the cell is handed on.
  const auto [freedCell, handed] = regenerate(nullptr);
  ASSERT_NE(freedCell, NotPlaced);
  ASSERT_EQ(handed, freedCell);
  const int freed = freedCell;

  TimetableModel& model = Model();
  const struct {
    const char* what;
    std::function<char*(int)> cell;
  } cases[] = {
      {"its group's grid", [&](int) { return &model.Table(EntityTable::Groups)[G2A].CUAD[freed]; }},
      {"its teacher's grid", [&](int) { return &model.Table(EntityTable::Teachers)[LUIS].CUAD[freed + 1]; }},
      {"its line's grid", [&](int eti) { return &model.SubjectLines[eti].CUAD[freed]; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(regenerate(c.cell).second, NotPlaced);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].text.substr(0, std::strlen(kLostText)), kLostText);
  }

  // LEN's own rings stay on cells LUIS now marks "z".
  SetUp();
  PlacedFixtureSchool();
  std::multiset<SessionKey> before = Placements();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.Line == LEN_1B) model.Table(EntityTable::Teachers)[LUIS].CUAD[s.PlacedCell] = 'z';
  }
  ASSERT_EQ(RegenerateSessions(), 1);
  EXPECT_EQ(Placements(), before);
}

TEST_F(RegenerationTest, SessionsPastAShorterWeekComeBackUnplaced) {
  PlacedFixtureSchool();
  std::multiset<SessionKey> kept;
  for (const SessionKey& key : Placements()) {
    if (std::get<4>(key) < 4 * 12) kept.insert(key);
  }
  Model().Parameters.DaysPerWeek = 4;
  Model().UpdateDayBands();

  ASSERT_EQ(RegenerateSessions(), 1);
  // The connection block and REL's own session stood on Friday.
  EXPECT_EQ(UnplacedSessions(), 6);
  std::multiset<SessionKey> placed;
  for (const SessionKey& key : Placements()) {
    if (std::get<4>(key) != NotPlaced) placed.insert(key);
  }
  EXPECT_EQ(placed, kept);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(RebuildOccupancy(), 0);
}

TEST_F(RegenerationTest, AStarSessionWithoutItsTeacherIsUnplaced) {
  PlacedFixtureSchool();
  TimetableModel& model = Model();
  const int cell = RemoveRing(4);
  model.Sessions[4].ChosenTeacher = NoEntry;
  PlaceRing(4, cell);
  ASSERT_EQ(model.Sessions[4].PlacedCell, cell);

  ASSERT_EQ(RegenerateSessions(), 1);
  EXPECT_EQ(model.Sessions[4].PlacedCell, NotPlaced);
  EXPECT_NE(model.Sessions[3].PlacedCell, NotPlaced);
  EXPECT_EQ(model.TeacherSubjects[0].ChoiceCounters[0], 1);
  EXPECT_EQ(RebuildOccupancy(), 0);
}

// Two lines placed at the same cell, then given one teacher: the ring
// outside any connection gives way, whichever stands first in the table.
TEST_F(RegenerationTest, OfTwoClashingRingsTheOneWithoutAConnectionGoes) {
  for (const char* sessions : {"1", "2"}) {
    SetUp();
    AddSubjectName("S1");
    AddSubjectName("S2");
    AddGroup("G1");
    AddGroup("G2");
    AddEntity(EntityTable::Teachers, "T1");
    AddEntity(EntityTable::Teachers, "T2");
    AddEntity(EntityTable::Rooms, "R1");
    AddEntity(EntityTable::Rooms, "R2");
    const int connected = AddLine({.subject = "S1", .group = "G1", .teacher = "T1", .room = "R1", .hours = "1",
                                   .sessions = "1", .connected = "1", .ncon = 3});
    const int alone = AddLine({.subject = "S2", .group = "G2", .teacher = "T2", .room = "R2",
                               .hours = sessions[0] == '1' ? "1" : "2", .sessions = sessions});
    Model().KeysPending = true;
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    TimetableModel& model = Model();
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      if (model.Sessions[i].BlockPosition == 0) PlaceRing(i, 0);
    }
    ASSERT_EQ(UnplacedSessions(), 0);
    SetField(model.SubjectLines[alone].PROF, "T1");
    model.KeysPending = true;
    ui_.Clear();

    ASSERT_EQ(RegenerateSessions(), 1);
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      const SessionRecord& s = model.Sessions[i];
      if (s.Line == connected) {
        EXPECT_EQ(s.PlacedCell, 0) << sessions;
      } else if (s.Line == alone) {
        EXPECT_EQ(s.PlacedCell, NotPlaced) << sessions;
      }
    }
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(RebuildOccupancy(), 0);
  }
}

TEST_F(RegenerationTest, AFailedRebuildKeepsTheTimetable) {
  PlacedFixtureSchool();
  TimetableModel& model = Model();
  const std::vector<SessionRecord> sessions(model.Sessions.begin(), model.Sessions.begin() + 23);
  const std::vector<int32_t> teachers = model.TeacherOccupancy;
  const std::vector<int32_t> rooms = model.RoomOccupancy;
  // The data checks refuse the data: no subject names.
  model.SubjectNameCount = 0;

  EXPECT_EQ(RegenerateSessions(), 0);
  ASSERT_EQ(model.LastSessionIndex, 22);
  EXPECT_EQ(std::memcmp(model.Sessions.data(), sessions.data(), sessions.size() * sizeof(SessionRecord)), 0);
  EXPECT_EQ(model.TeacherOccupancy, teachers);
  EXPECT_EQ(model.RoomOccupancy, rooms);
  EXPECT_TRUE(model.SolutionPresent);
  EXPECT_TRUE(model.WarningChecksWanted);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("la soluci\xF3n anterior se conserva"), std::string::npos);
  EXPECT_EQ(DataErrorFlag, 1);
}

TEST_F(RegenerationTest, AFailedRebuildWithNothingPlacedSaysNothing) {
  PlacedFixtureSchool();
  TimetableModel& model = Model();
  for (int s = 0; s <= model.LastSessionIndex; ++s) {
    if (model.Sessions[s].PlacedCell != NotPlaced) RemoveRing(s);
  }
  model.SubjectNameCount = 0;

  EXPECT_EQ(RegenerateSessions(), 0);
  EXPECT_TRUE(ui_.Messages().empty());
  // Nor with a solution emptied, as a new data set starts.
  model.ClearSolution(1);
  EXPECT_EQ(RegenerateSessions(), 0);
  EXPECT_TRUE(ui_.Messages().empty());
}

// A connection of 60 lines taught together in a two-hour block is one ring
// of 120 units, more than the 110 positions (MatchPositions) the matchers'
// outputs start with.
// Large connection rings (120 members; 300, the most a connection of 100
// lines of three units gives) come back whole and placed: the ring repair
// follows links as far as a ring reaches.
TEST_F(RegenerationTest, ARingOfMoreThan110MembersIsCarriedOver) {
  struct Case {
    int lines;
    const char* connected;
  };
  for (const Case& c : {Case{60, "(11)"}, Case{100, "(111)"}}) {
    SCOPED_TRACE(c.lines);
    SetUp();
    AddSubjectName("TUT");
    for (int i = 0; i < c.lines; ++i) {
      const std::string n = std::to_string(i);
      AddGroup("G" + n);
      AddEntity(EntityTable::Teachers, "T" + n);
      AddEntity(EntityTable::Rooms, "R" + n);
    }
    const int units = static_cast<int>(std::string(c.connected).size()) - 2;
    const std::string hours = std::to_string(units);
    const std::string sessions(static_cast<std::size_t>(units), '1');
    for (int i = 0; i < c.lines; ++i) {
      const std::string n = std::to_string(i);
      const std::string group = "G" + n, teacher = "T" + n, room = "R" + n;
      AddLine({.subject = "TUT", .group = group, .teacher = teacher, .room = room, .hours = hours,
               .sessions = sessions, .connected = c.connected, .ncon = 9});
    }
    Model().KeysPending = true;
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    TimetableModel& model = Model();
    const int members = c.lines * units;
    ASSERT_EQ(model.LastSessionIndex, members - 1);
    ASSERT_EQ(model.Sessions[0].NextInRing, members - 1);
    PlaceRing(0, 14);
    ASSERT_EQ(UnplacedSessions(), 0);
    model.KeysPending = true;

    ASSERT_EQ(RegenerateSessions(), 1);
    EXPECT_EQ(UnplacedSessions(), 0);
    EXPECT_EQ(model.Sessions[FindRingHead(0)].PlacedCell, 14);
    int walked = 0;
    WalkRing(0, [&](int) { return ++walked < 1000; });
    EXPECT_EQ(walked, members);
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_EQ(RebuildOccupancy(), 0);
    TearDown();
  }
}

TEST_F(RegenerationTest, OlderDataSetsSpreadABlockOverItsUnits) {
  AddSubjectName("MAT");
  AddGroup("1A");
  AddLine({.subject = "MAT", .group = "1A", .hours = "2", .sessions = "2"});
  Model().KeysPending = true;
  ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
  // A table of version "D": one record for the two-hour block, on Tuesday.
  TimetableModel& model = Model();
  SessionRecord block = model.Sessions[0];
  block.Length = 4;
  block.BlockCount = 1;
  block.BlockPosition = 0;
  block.NextInRing = 0;
  block.PlacedCell = 12;
  model.Sessions[0] = block;
  model.LastSessionIndex = 0;
  DataFileVersion() = 'D';

  ASSERT_EQ(RegenerateSessions(), 1);
  ASSERT_EQ(model.LastSessionIndex, 1);
  EXPECT_EQ(model.Sessions[0].PlacedCell, 12);
  EXPECT_EQ(model.Sessions[1].PlacedCell, 14);
  EXPECT_EQ(model.Occupancy(EntityTable::Groups, 0)[15], 1);
  EXPECT_EQ(DataFileVersion(), 'K');
}

TEST_F(RegenerationTest, RecountingOneSessionAtATimeAgreesWithTheWholePass) {
  PlacedFixtureSchool();
  TimetableModel& model = Model();
  for (TeacherSubjectRecord& row : model.TeacherSubjects) std::fill(std::begin(row.ChoiceCounters), std::end(row.ChoiceCounters), 0);
  model.Sessions[3].TeacherSubject = model.Sessions[4].TeacherSubject = NoEntry;
  for (int i = 0; i <= model.LastSessionIndex; ++i) RecountWildcardTeacher(i);
  EXPECT_EQ(model.Sessions[3].TeacherSubject, 0);
  EXPECT_EQ(model.Sessions[4].TeacherSubject, 0);
  EXPECT_EQ(model.TeacherSubjects[0].ChoiceCounters[0], 1);

  for (TeacherSubjectRecord& row : model.TeacherSubjects) std::fill(std::begin(row.ChoiceCounters), std::end(row.ChoiceCounters), 0);
  model.Sessions[3].TeacherSubject = model.Sessions[4].TeacherSubject = NoEntry;
  RecountWildcardTeachers();
  EXPECT_EQ(model.Sessions[3].TeacherSubject, 0);
  EXPECT_EQ(model.Sessions[4].TeacherSubject, 0);
  EXPECT_EQ(model.TeacherSubjects[0].ChoiceCounters[0], 1);
}

}  // namespace
