#include "engine/preparation/key_resolution.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/preparation/connection_layout.h"
#include "platform/user_interface.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"
#include "support/sanitizers.h"

namespace {

class KeyResolutionTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    platform::SetUserInterface(&ui_);
    FreshLayoutConnection = NoEntry;
  }
  void TearDown() override { platform::SetUserInterface(nullptr); }

  int Resolve() {
    Model().KeysPending = true;
    return ResolveKeys();
  }

  platform::ScriptedUserInterface ui_;
};

// One character per column of a layout row: "." empty, "_" a gap, "s" a
// single unit, "a", "b", ... the units of a block by position.
std::string RowText(int connection, int row, int columns) {
  std::string text;
  for (int k = 0; k < columns; ++k) {
    const ConnectionCell* cell = Model().GetConnectionCell(connection, row, k);
    if (!cell) return text + "?";
    if (cell->Line == NoEntry) {
      text += cell->Length == 1 ? '_' : '.';
    } else if (cell->BlockCount > 1) {
      text += static_cast<char>('a' + cell->BlockPosition);
    } else {
      text += 's';
    }
  }
  return text;
}

// The summary row's block numbers ("." for none).
std::string SummaryText(int connection, int columns) {
  const int rows = Model().Connections[connection].Rows;
  std::string text;
  for (int k = 0; k < columns; ++k) {
    const ConnectionCell* cell = Model().GetConnectionCell(connection, rows, k);
    if (!cell) return text + "?";
    text += cell->Length == NoByte ? '.' : static_cast<char>('0' + cell->Length);
  }
  return text;
}

std::string OffsetText(int connection, int row, int columns) {
  std::string text;
  for (int k = 0; k < columns; ++k) {
    const ConnectionCell* cell = Model().GetConnectionCell(connection, row, k);
    text += cell && cell->Line != NoEntry ? static_cast<char>('0' + cell->ConnectionOffset) : '.';
  }
  return text;
}

std::vector<ConnectionCell> LayoutOf(int connection) { return *Model().LayoutCells(connection); }

bool SameCells(const std::vector<ConnectionCell>& a, const std::vector<ConnectionCell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Line != b[i].Line || a[i].Length != b[i].Length || a[i].BlockPosition != b[i].BlockPosition ||
        a[i].BlockCount != b[i].BlockCount || a[i].BlockLink != b[i].BlockLink) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_F(KeyResolutionTest, DoesNothingWhileNoKeysArePending) {
  AddEntity(EntityTable::Groups, "1A");
  const int line = AddLine({.group = "1A"});
  Model().KeysPending = false;
  EXPECT_EQ(ResolveKeys(), 1);
  EXPECT_EQ(Model().SubjectLines[line].GroupIndex, NoEntry);
  EXPECT_TRUE(ui_.StatusTexts().empty());

  EXPECT_EQ(Resolve(), 1);
  EXPECT_EQ(Model().SubjectLines[line].GroupIndex, 0);
  EXPECT_TRUE(Model().KeysPending);  // the callers clear it
  ASSERT_EQ(ui_.StatusTexts().size(), 2u);
  EXPECT_EQ(ui_.StatusTexts()[0], " - Trabajando . . .");
  EXPECT_EQ(ui_.StatusTexts()[1], "");
  EXPECT_EQ(ui_.BusyDepth(), 0);
}

TEST_F(KeyResolutionTest, TurnsKeysIntoIndicesAndSetsTheOptions) {
  TimetableModel& model = Model();
  AddSubjectName("LEN");
  AddSubjectName("MAT");
  AddGroup("1A", "ESO", "1");
  AddGroup("2A", "ESO", "2");
  AddGroup("2A", "ESO", "9");  // a second "2A": the first one counts
  AddEntity(EntityTable::Teachers, "ANA");
  AddEntity(EntityTable::Rooms, "A1");
  AddEntity(EntityTable::Rooms, "A2");
  // Teachers'-subject rows: the "*" line of MAT in 2A takes the first row of
  // MAT for ESO 2.
  const std::initializer_list<std::tuple<int, const char*, const char*>> rows = {
      {1, "ESO", "1"}, {1, "ESO", "2"}, {1, "ESO", "2"}};
  for (const auto& [subject, level, course] : rows) {
    TeacherSubjectRecord& row = model.TeacherSubjects[model.TeacherSubjectCount++];
    row.SubjectNameIndex = subject;
    SetField(row.NIVEL, level);
    SetField(row.CURSO, course);
  }

  const int plain = AddLine({.subject = "MAT", .group = "2A", .teacher = "ANA", .room = "A2"});
  const int unknown = AddLine({.subject = "FIS", .group = "3B", .teacher = "EVA", .room = "A9"});
  const int wildcards = AddLine({.subject = "MAT", .group = "2A", .teacher = "*", .room = "A*"});
  const int alternatives = AddLine({.subject = "LEN", .group = "1A", .room = "A1"});
  SetField(model.SubjectLines[alternatives].AULA[2], "A2");

  ASSERT_EQ(Resolve(), 1);
  const SubjectLineRecord& p = model.SubjectLines[plain];
  EXPECT_EQ(p.SubjectNameIndex, 1);
  EXPECT_EQ(p.GroupIndex, 1);
  EXPECT_EQ(p.TeacherIndex, 0);
  EXPECT_EQ(p.RoomIndex, 1);
  EXPECT_EQ(model.SubjectLineDerived[plain].TeacherSubject, NoEntry);

  const SubjectLineRecord& u = model.SubjectLines[unknown];
  EXPECT_EQ(u.SubjectNameIndex, NoEntry);
  EXPECT_EQ(u.GroupIndex, NoEntry);
  EXPECT_EQ(u.TeacherIndex, NoEntry);
  EXPECT_EQ(u.RoomIndex, NoEntry);

  const SubjectLineRecord& w = model.SubjectLines[wildcards];
  EXPECT_EQ(w.TeacherIndex, ToBeChosen);
  EXPECT_EQ(w.RoomIndex, ToBeChosen);
  EXPECT_EQ(model.SubjectLineDerived[wildcards].TeacherSubject, 1);

  const SubjectLineRecord& a = model.SubjectLines[alternatives];
  EXPECT_EQ(a.RoomIndex, ToBeChosen);
  EXPECT_EQ(a.TeacherIndex, NoEntry);  // no PROF

  EXPECT_EQ(model.Parameters.UseAlternativeRooms, 1);
  EXPECT_EQ(model.Parameters.UseUndeterminedRoom, 1);
  EXPECT_EQ(model.Parameters.UseUndeterminedTeacher, 1);
  EXPECT_EQ(model.Parameters.UseFlexibleConnections, 0);
}

TEST_F(KeyResolutionTest, DerivesSessionCountsAndLengths) {
  TimetableModel& model = Model();
  model.Parameters.HalfHourMode = 1;
  AddSubjectName("MAT");
  AddSubjectName("LEN");
  AddGroup("1A");
  const int first = AddLine({.subject = "MAT", .group = "1A", .sessions = "2\xBD" "1"});
  const int second = AddLine({.subject = "MAT", .group = "1A", .sessions = "111"});
  const int other = AddLine({.subject = "LEN", .group = "1A", .sessions = "1"});
  const int connected = AddLine({.subject = "LEN", .sessions = "2221", .connected = "(11).2", .ncon = 4});
  // More entries than a list holds: the first 14 are kept.
  const int crowded = AddLine({.subject = "LEN", .sessions = "11111111111111111111"});

  ASSERT_EQ(Resolve(), 1);
  const SubjectLineDerivedRecord& d = model.SubjectLineDerived[first];
  EXPECT_EQ(d.SessionCount, 2);
  EXPECT_EQ(std::vector<int>(d.SessionLengths, d.SessionLengths + 3), (std::vector<int>{5, 2, 0}));
  EXPECT_EQ(d.WeeklySessions, 5);  // both MAT lines of 1A
  EXPECT_EQ(model.SubjectLineDerived[second].WeeklySessions, 5);
  EXPECT_EQ(model.SubjectLineDerived[other].WeeklySessions, 1);

  const SubjectLineDerivedRecord& c = model.SubjectLineDerived[connected];
  EXPECT_EQ(std::vector<int>(c.ConnectedLengths, c.ConnectedLengths + 7),
            (std::vector<int>{'(', 2, 2, ')', '.', 4, 0}));
  EXPECT_EQ(c.ConnectedSessionCount, 3);
  EXPECT_EQ(c.ConnectedBlockCount, 2);  // the group once, the "2" once

  const SubjectLineDerivedRecord& x = model.SubjectLineDerived[crowded];
  EXPECT_EQ(x.SessionCount, 14);
  EXPECT_EQ(x.SessionLengths[14], 0);
}

// Lines of one normal connection with the same subject and group take their
// connected sessions once: the most any of them has, plus what each teaches
// apart.
TEST_F(KeyResolutionTest, WeeklySessionsCountConnectedSessionsOnce) {
  TimetableModel& model = Model();
  AddSubjectName("ING");
  AddGroup("1A");
  const int a = AddLine({.subject = "ING", .group = "1A", .sessions = "1111", .connected = "11", .ncon = 2});
  const int b = AddLine({.subject = "ING", .group = "1A", .sessions = "111", .connected = "111", .ncon = 2});
  const int c = AddLine({.subject = "ING", .group = "1A", .sessions = "11"});
  ASSERT_EQ(Resolve(), 1);
  // Connected: max(2, 3) = 3; apart: (4 - 2) + (3 - 3) = 2.
  EXPECT_EQ(model.SubjectLineDerived[a].WeeklySessions, 5);
  EXPECT_EQ(model.SubjectLineDerived[b].WeeklySessions, 5);
  EXPECT_EQ(model.SubjectLineDerived[c].WeeklySessions, 9);  // 4 + 3 + 2, no connection of its own
}

TEST_F(KeyResolutionTest, NormalLayoutsFollowTheConnectedSessions) {
  struct Case {
    const char* name;
    int halfHourMode;
    int days;
    int hours;
    std::vector<const char*> connected;  // one member line each
    std::vector<const char*> rows;       // the first columns of each row
    const char* summary;
  };
  const Case cases[] = {
      {"a group of two units", 0, 5, 6, {"(11)", "(11)"}, {"ab....", "ab...."}, "11...."},
      {"a block beside single units", 0, 5, 6, {"21", "111"}, {"abs...", "sss..."}, "112..."},
      {"a gap inside a group", 0, 5, 6, {"(1.1)"}, {"s_s..."}, "112..."},
      {"an empty unit outside a group", 0, 5, 6, {"1.1"}, {"s.s..."}, "1.3..."},
      {"two blocks of a group around a gap", 0, 5, 6, {"(11.11)"}, {"ab_ab."}, "11122."},
      {"a block of three", 0, 5, 6, {"3", "1"}, {"abc...", "s....."}, "111..."},
      // Inside a group an entry longer than a unit joins the group's block
      // and keeps its count (in half-hour units every hour entry is one).
      {"a group in half hours", 1, 5, 6, {"(11)"}, {"abcd.."}, "1111.."},
      {"a long entry in a group", 0, 5, 6, {"(21)"}, {"abc..."}, "111..."},
      {"a half-hour session", 1, 5, 6, {"0\xBD" "1"}, {"sab..."}, "122..."},
      // A group that runs to the last column of the week is numbered too.
      {"a block at the end of the week", 0, 1, 4, {"1.2"}, {"s.ab"}, "1.33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TimetableModel& model = Model();
    model.Parameters.HalfHourMode = c.halfHourMode;
    model.Parameters.DaysPerWeek = c.days;
    model.Parameters.HoursPerDay = c.hours;
    for (const char* connected : c.connected) AddLine({.connected = connected, .ncon = 5});
    ASSERT_EQ(Resolve(), 1);
    const ConnectionRecord& record = model.Connections[5];
    EXPECT_EQ(record.Rows, static_cast<int>(c.connected.size()));
    EXPECT_EQ(record.Columns, c.days * c.hours * (c.halfHourMode + 1));
    const int shown = static_cast<int>(std::string(c.summary).size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(RowText(5, static_cast<int>(r), shown), c.rows[r]);
    EXPECT_EQ(SummaryText(5, shown), c.summary);
    // Every unit of a block knows the block's whole size.
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      for (int k = 0; k < shown; ++k) {
        const ConnectionCell* cell = model.GetConnectionCell(5, static_cast<int>(r), k);
        if (cell->Line == NoEntry) continue;
        const int start = k - cell->BlockPosition;
        int units = 0;
        while (start + units < record.Columns) {
          const ConnectionCell* unit = model.GetConnectionCell(5, static_cast<int>(r), start + units);
          if (unit->Line != cell->Line || unit->BlockPosition != units) break;
          ++units;
        }
        if (cell->BlockCount > 1) {
          EXPECT_EQ(cell->BlockCount, units) << "row " << r << " column " << k;
        }
      }
    }
    TearDown();
  }
}

TEST_F(KeyResolutionTest, LayoutCellsCarryLinksOffsetsAndTheConnection) {
  TimetableModel& model = Model();
  const int first = AddLine({.connected = "(11)", .ncon = 5});
  const int second = AddLine({.connected = "(11)", .ncon = 5});
  const int block = AddLine({.connected = "21", .ncon = 6});
  AddLine({.connected = "111", .ncon = 6});
  ASSERT_EQ(Resolve(), 1);

  // One link per block, shared by its units; each row its own block.
  const ConnectionCell& a0 = *model.GetConnectionCell(5, 0, 0);
  const ConnectionCell& a1 = *model.GetConnectionCell(5, 0, 1);
  const ConnectionCell& b0 = *model.GetConnectionCell(5, 1, 0);
  EXPECT_EQ(a0.Line, first);
  EXPECT_EQ(b0.Line, second);
  EXPECT_NE(a0.BlockLink, NoEntry);
  EXPECT_EQ(a0.BlockLink, a1.BlockLink);
  EXPECT_NE(a0.BlockLink, b0.BlockLink);
  EXPECT_EQ(a0.BlockCount, 2);
  EXPECT_EQ(a0.Length, 2);
  EXPECT_EQ(a0.Connection, 5);
  EXPECT_EQ(a0.PlacedCell, -1);

  // The "111" unit in column 1 starts its own block inside the column group
  // of the "2", one column after the group's start.
  EXPECT_EQ(model.GetConnectionCell(6, 0, 0)->Line, block);
  EXPECT_EQ(OffsetText(6, 0, 4), "000.");
  EXPECT_EQ(OffsetText(6, 1, 4), "010.");
  EXPECT_EQ(model.GetConnectionCell(6, 1, 2)->BlockLink, NoEntry);
  EXPECT_FLOAT_EQ(ConnectionMemberCount(6), 2.0f);
  EXPECT_FLOAT_EQ(ConnectionMemberCount(7), 0.0f);
}

// A line with a normal and a flexible connection is a member of both; a
// connection number takes the kind of its last member line.
TEST_F(KeyResolutionTest, MemberListsHoldNormalAndFlexibleMembers) {
  TimetableModel& model = Model();
  const int both = AddLine({.connected = "1", .ncon = 3, .nconflex = 8, .level = 1});
  const int normal = AddLine({.connected = "1", .ncon = 3});
  const int flexible = AddLine({.connected = "1", .nconflex = 8, .level = 2});
  ASSERT_EQ(Resolve(), 1);
  const auto members = [](int c) {
    const std::span<const int32_t> m = ConnectionMembers(c);
    return std::vector<int32_t>(m.begin(), m.end());
  };
  EXPECT_EQ(members(3), (std::vector<int32_t>{both, normal}));
  EXPECT_EQ(members(8), (std::vector<int32_t>{both, flexible}));
  EXPECT_EQ(model.MemberLines(8)->back(), -1);
  EXPECT_EQ(model.Connections[3].ConnectionKind, 0);
  EXPECT_EQ(model.Connections[8].ConnectionKind, 1);
  EXPECT_EQ(model.Parameters.UseFlexibleConnections, 1);

  // A flexible arrangement the user has fixed stays fixed.
  model.Connections[8].ConnectionKind = 2;
  ASSERT_EQ(Resolve(), 1);
  EXPECT_EQ(model.Connections[8].ConnectionKind, 2);
}

TEST_F(KeyResolutionTest, AConnectionTakesAtMostOneHundredLines) {
  TimetableModel& model = Model();
  for (int i = 0; i < 100; ++i) AddLine({.connected = "1", .ncon = 7});
  ASSERT_EQ(Resolve(), 1);
  EXPECT_FLOAT_EQ(ConnectionMemberCount(7), 100.0f);
  EXPECT_EQ(model.Connections[7].Rows, 100);
  EXPECT_TRUE(ui_.Messages().empty());
  const std::vector<ConnectionCell> before = LayoutOf(7);

  const int extra = AddLine({.connected = "1", .ncon = 7});
  EXPECT_EQ(Resolve(), 0);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, "Demasiadas asignaturas conectadas (mas de 100) en conexi\xF3n 7");
  EXPECT_EQ(ui_.Messages()[0].title, AttentionTitle);
  EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);
  EXPECT_EQ(std::string(MessageBuffer2), ui_.Messages()[0].text);
  EXPECT_EQ(model.SubjectLineDerived[0].ConnectedSessionCount, 0);  // zeroed
  // The lists and layouts of the previous resolution stay.
  EXPECT_FLOAT_EQ(ConnectionMemberCount(7), 100.0f);
  EXPECT_TRUE(SameCells(LayoutOf(7), before));
  EXPECT_EQ(ui_.BusyDepth(), 0);
  EXPECT_EQ(ui_.StatusTexts().back(), "");

  // Normal and flexible membership count together.
  model.SubjectLines[extra].NCON = NoEntry;
  model.SubjectLines[extra].NCONFLEX = 7;
  model.SubjectLines[extra].NIVELCON = 1;
  EXPECT_EQ(Resolve(), 0);
  EXPECT_EQ(ui_.Messages().size(), 2u);
}

// Most connection numbers have no members, and a flexible connection without
// a level 1..20 gets no layout: neither stops the resolution.
TEST_F(KeyResolutionTest, NothingToLayOutIsNoFailure) {
  TimetableModel& model = Model();
  AddLine({.connected = "1", .nconflex = 4, .level = 0});
  AddLine({.connected = "1", .nconflex = 4, .level = 0});
  AddLine({.connected = "1", .nconflex = 9, .level = 21});
  AddLine({.connected = "11", .ncon = 999});
  EXPECT_EQ(Resolve(), 1);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(model.Connections[4].Rows, 0);
  EXPECT_EQ(model.Connections[9].Columns, 0);
  EXPECT_EQ(model.Connections[999].Rows, 1);
  EXPECT_EQ(LayoutConnection(4), LayoutResult::Empty);
  EXPECT_EQ(LayoutConnection(0), LayoutResult::Empty);
  EXPECT_EQ(LayoutConnection(999), LayoutResult::Built);
}

TEST_F(KeyResolutionTest, AHandMadeArrangementSurvivesUntilTheContentChanges) {
  TimetableModel& model = Model();
  AddEntity(EntityTable::Teachers, "T1");
  AddEntity(EntityTable::Teachers, "T2");
  const int a = AddLine({.teacher = "T1", .connected = "1.1", .ncon = 3});
  AddLine({.teacher = "T2", .connected = "11", .ncon = 3});
  ASSERT_EQ(Resolve(), 1);
  EXPECT_EQ(RowText(3, 0, 4), "s.s.");
  EXPECT_EQ(RowText(3, 1, 4), "ss..");

  // The user moves the second unit of row 0 next to the first, as the
  // connection panel does, and renumbers.
  std::swap(*model.GetConnectionCell(3, 0, 1), *model.GetConnectionCell(3, 0, 2));
  NumberConnectionBlocks(3);
  const std::vector<ConnectionCell> arranged = LayoutOf(3);
  ASSERT_EQ(RowText(3, 0, 4), "ss..");

  ASSERT_EQ(Resolve(), 1);
  EXPECT_TRUE(SameCells(LayoutOf(3), arranged));
  EXPECT_EQ(SummaryText(3, 4), "12..");

  // The panel's "fresh layout" lays it out again from the member lines.
  FreshLayoutConnection = 3;
  ASSERT_EQ(Resolve(), 1);
  FreshLayoutConnection = NoEntry;
  EXPECT_EQ(RowText(3, 0, 4), "s.s.");

  // A changed session string does too.
  std::swap(*model.GetConnectionCell(3, 0, 1), *model.GetConnectionCell(3, 0, 2));
  ASSERT_EQ(Resolve(), 1);
  ASSERT_EQ(RowText(3, 0, 4), "ss..");
  SetField(model.SubjectLines[a].SESICON, "2");
  ASSERT_EQ(Resolve(), 1);
  EXPECT_EQ(RowText(3, 0, 4), "ab..");
  EXPECT_EQ(RowText(3, 1, 4), "ss..");
}

// A kept arrangement must not make two lines of one column share a teacher.
TEST_F(KeyResolutionTest, AnArrangementWithAClashIsNotKept) {
  TimetableModel& model = Model();
  AddEntity(EntityTable::Teachers, "T1");
  AddLine({.teacher = "T1", .connected = "1", .nconflex = 6, .level = 1});
  AddLine({.teacher = "T1", .connected = "1", .nconflex = 6, .level = 2});
  ASSERT_EQ(Resolve(), 1);
  ASSERT_EQ(RowText(6, 0, 3), "s..");
  ASSERT_EQ(RowText(6, 1, 3), ".s.");  // moved aside: same teacher
  std::swap(*model.GetConnectionCell(6, 1, 0), *model.GetConnectionCell(6, 1, 1));

  ASSERT_EQ(Resolve(), 1);
  EXPECT_EQ(RowText(6, 1, 3), ".s.");
}

TEST_F(KeyResolutionTest, AFlexibleLevelTakesTwentyLines) {
  TimetableModel& model = Model();
  std::vector<int> lines;
  for (int i = 0; i < 20; ++i) {
    const std::string teacher = "T" + std::to_string(i);
    AddEntity(EntityTable::Teachers, teacher);
    lines.push_back(AddLine({.teacher = teacher, .connected = "1", .nconflex = 11, .level = 1}));
  }
  // Level 2: one line sharing the teacher of the first line of level 1.
  const int shared = AddLine({.teacher = "T0", .connected = "1", .nconflex = 11, .level = 2});
  ASSERT_EQ(Resolve(), 1);
  const ConnectionRecord& record = model.Connections[11];
  ASSERT_EQ(record.Rows, 2);
  EXPECT_EQ(record.ConnectionKind, 1);
  EXPECT_EQ(RowText(11, 0, 21), std::string(20, 's') + ".");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(model.GetConnectionCell(11, 0, i)->Line, lines[i]);
  EXPECT_EQ(model.GetConnectionCell(11, 0, 0)->Connection, NoEntry);
  EXPECT_EQ(model.GetConnectionCell(11, 1, 0)->Line, NoEntry);
  EXPECT_EQ(model.GetConnectionCell(11, 1, 1)->Line, shared);
  EXPECT_EQ(ConnectionColumnConflict(11, shared, 0), 1);
  EXPECT_EQ(ConnectionColumnConflict(11, shared, 1), 0);
}

// Members of a flexible connection that share a normal connection stand in
// the same columns; their blocks need consecutive free columns.
TEST_F(KeyResolutionTest, FlexibleMembersJoinTheirNormalPartners) {
  TimetableModel& model = Model();
  for (const char* t : {"T1", "T2", "T3", "T4"}) AddEntity(EntityTable::Teachers, t);
  const int other = AddLine({.teacher = "T1", .connected = "1", .nconflex = 2, .level = 1});
  const int partner = AddLine({.teacher = "T2", .connected = "2", .ncon = 40, .nconflex = 2, .level = 1});
  const int follower = AddLine({.teacher = "T3", .connected = "2", .ncon = 40, .nconflex = 2, .level = 2});
  const int single = AddLine({.teacher = "T1", .connected = "1", .nconflex = 2, .level = 2});
  ASSERT_EQ(Resolve(), 1);
  EXPECT_EQ(RowText(2, 0, 4), "sab.");
  // Beside its partner; T1's "1" cannot go under T1, and the row is accepted
  // on the second attempt, which allows it beyond the widest level.
  EXPECT_EQ(RowText(2, 1, 4), ".abs");
  EXPECT_EQ(model.GetConnectionCell(2, 0, 0)->Line, other);
  EXPECT_EQ(model.GetConnectionCell(2, 0, 1)->Line, partner);
  EXPECT_EQ(model.GetConnectionCell(2, 1, 1)->Line, follower);
  EXPECT_EQ(model.GetConnectionCell(2, 1, 1)->Connection, 40);
  // Row 1 was accepted on a later try; every member is there.
  int singles = 0;
  for (int k = 0; k < model.Connections[2].Columns; ++k) singles += model.GetConnectionCell(2, 1, k)->Line == single;
  EXPECT_EQ(singles, 1);
}

// A block of a flexible level goes into consecutive free columns: it never
// covers a unit laid out before it in its row.
TEST_F(KeyResolutionTest, AFlexibleBlockNeedsConsecutiveFreeColumns) {
  TimetableModel& model = Model();
  AddEntity(EntityTable::Teachers, "T1");
  AddEntity(EntityTable::Teachers, "T2");
  const int x = AddLine({.teacher = "T1", .connected = "1", .nconflex = 3, .level = 1});
  const int y = AddLine({.teacher = "T1", .connected = "1", .nconflex = 3, .level = 2});
  const int z = AddLine({.teacher = "T2", .connected = "2", .nconflex = 3, .level = 2});
  ASSERT_EQ(Resolve(), 1);
  EXPECT_EQ(model.GetConnectionCell(3, 0, 0)->Line, x);
  EXPECT_EQ(RowText(3, 1, 4), "abs.");
  EXPECT_EQ(model.GetConnectionCell(3, 1, 0)->Line, z);
  EXPECT_EQ(model.GetConnectionCell(3, 1, 2)->Line, y);
}

// A flexible member without a partner needs exactly as many consecutive free
// columns as its block has units: a block of two fills a day of two hours.
TEST_F(KeyResolutionTest, AFlexibleBlockFillsExactlyItsColumns) {
  TimetableModel& model = Model();
  model.Parameters.DaysPerWeek = 1;
  model.Parameters.HoursPerDay = 2;
  AddEntity(EntityTable::Teachers, "T1");
  const int line = AddLine({.teacher = "T1", .connected = "2", .nconflex = 3, .level = 1});
  ASSERT_EQ(Resolve(), 1);
  ASSERT_EQ(model.Connections[3].Rows, 1);
  EXPECT_EQ(RowText(3, 0, 2), "ab");
  EXPECT_EQ(model.GetConnectionCell(3, 0, 0)->Line, line);
}

// Out of memory while laying out: the resolution stops with its message and
// the previous member lists and layouts are put back whole.
TEST_F(KeyResolutionTest, RunningOutOfMemoryKeepsThePreviousLayouts) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
  TimetableModel& model = Model();
  model.Parameters.DaysPerWeek = 7;
  model.Parameters.HoursPerDay = 20;
  model.Parameters.HalfHourMode = 1;
  for (int c = 0; c < 60; ++c) {
    for (int i = 0; i < 100; ++i) AddLine({.connected = "1", .ncon = c});
  }
  ASSERT_EQ(Resolve(), 1);
  const std::vector<ConnectionCell> before = LayoutOf(59);

  const auto resolveWithLittleMemory = [&] {
    // Room for a few layouts, not for all sixty.
    CapAddressSpace(8u << 20);
    const int result = Resolve();
    const bool reported = ui_.Messages().size() == 1 &&
                          ui_.Messages()[0].text.find("EN ASIGNACLAV 2") != std::string::npos;
    std::_Exit(result == 0 && reported && model.SubjectLineDerived.empty() && model.Connections[59].Rows == 100 &&
                       SameCells(LayoutOf(59), before) && ConnectionMemberCount(0) == 100.0f
                   ? 0
                   : 1);
  };
  EXPECT_EXIT(resolveWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}
