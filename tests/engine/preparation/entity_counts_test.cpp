#include "engine/preparation/entity_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/preparation/key_resolution.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"

namespace {

class EntityCountsTest : public ModelFixture {
 protected:
  void Resolve() {
    Model().KeysPending = true;
    ASSERT_EQ(ResolveKeys(), 1);
  }
};

// A preference code from its stored items (four characters each).
std::array<char, PreferenceCodeSize> Code(const char* items) {
  std::array<char, PreferenceCodeSize> code{};
  std::strncpy(code.data(), items, PreferenceCodeSize - 1);
  return code;
}

std::array<char, GridCells> Grid(char fill) {
  std::array<char, GridCells> grid;
  grid.fill(fill);
  return grid;
}

}  // namespace

TEST_F(EntityCountsTest, GapsCountWithinTheBandsOfADay) {
  struct Case {
    const char* name;
    std::vector<int> occupied;  // cells of the week (6 hours a day: 12 cells)
    std::vector<int> cuts;
    int gaps;
  };
  const Case cases[] = {
      {"two cells apart", {0, 3}, {}, 2},
      {"split by a cut after hour 1", {0, 3}, {1}, 0},
      {"a gap on each side of a cut", {0, 2, 5, 8}, {2}, 1 + 2},
      {"two days, no gap across the night", {10, 11, 12, 15}, {}, 2},
      {"a cut of 0 cuts nothing", {0, 3}, {0, 0, 3}, 2},
      {"one cell", {7}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TimetableModel& model = Model();
    std::copy(c.cuts.begin(), c.cuts.end(), model.Parameters.Cuts);
    const int teacher = AddEntity(EntityTable::Teachers, "T");
    for (int cell : c.occupied) model.Occupancy(EntityTable::Teachers, teacher)[cell] = 1;
    int gaps = -1, prohibited = -1, unwanted = -1;
    CountEntityGaps(EntityTable::Teachers, teacher, gaps, prohibited, unwanted);
    EXPECT_EQ(gaps, c.gaps);
    EXPECT_EQ(prohibited, 0);
    EXPECT_EQ(unwanted, 0);
  }
}

TEST_F(EntityCountsTest, CellsUsedAgainstTheGridAndThePreferences) {
  TimetableModel& model = Model();
  const int room = AddEntity(EntityTable::Rooms, "A1");
  EntityRecord& record = model.Rooms[room];
  record.CUAD[0] = 'x';
  record.CUAD[1] = 'p';
  record.CUAD[2] = 'z';
  record.CUAD[3] = '2';
  std::memcpy(record.PREF, "Bp0<", 4);  // Tuesday: "p" over the whole day
  int32_t* occupancy = model.Occupancy(EntityTable::Rooms, room);
  for (int cell : {0, 1, 2, 3, 4, 12}) occupancy[cell] = 1;
  occupancy[GridCells + 5] = 1;  // a second layer does not count

  int gaps = 0, prohibited = 0, unwanted = 0;
  CountEntityGaps(EntityTable::Rooms, room, gaps, prohibited, unwanted);
  EXPECT_EQ(prohibited, 2);  // "x" and "z"
  EXPECT_EQ(unwanted, 4);    // "x", "p", "z" and Tuesday's "p"
  EXPECT_EQ(gaps, 0);
}

TEST_F(EntityCountsTest, UsableCells) {
  // 5 days of 6 hours: 60 cells in use.
  EXPECT_EQ(CountUsableCells(Grid('.')), 60);
  EXPECT_EQ(CountUsableCells(Grid('2')), 120);  // a room of two per cell
  std::array<char, GridCells> grid = Grid('.');
  grid[0] = 'x';
  grid[1] = 'z';
  grid[2] = 'o';
  grid[3] = '0';
  EXPECT_EQ(CountUsableCells(grid), 57);

  // Three days keep the first hour free: 2 x 3 cells off.
  EXPECT_EQ(CountUsableCells(Grid('.'), Code("3x02")), 54);
  // A range item is merged in first: Monday's first hour prohibited...
  EXPECT_EQ(CountUsableCells(Grid('.'), Code("Ax02")), 58);
  // ...and is not taken off twice by the number-of-days item.
  EXPECT_EQ(CountUsableCells(Grid('.'), Code("Ax023x02")), 54);
  // More days than the week has: the week's days.
  EXPECT_EQ(CountUsableCells(Grid('.'), Code("9x02")), 50);
  // Band and paired items typed with a digit day ("2B(3)", "3I(1,2)L(3,4)")
  // keep no range free on a number of days: nothing is taken off.
  EXPECT_EQ(CountUsableCells(Grid('.'), Code("2B3@")), 60);
  EXPECT_EQ(CountUsableCells(Grid('.'), Code("3I24Ai68")), 60);
}

TEST_F(EntityCountsTest, ClassHoursCountAConnectionOncePerEntity) {
  const int group = AddGroup("1A");
  const int other = AddGroup("1B");
  const int ana = AddEntity(EntityTable::Teachers, "ANA");
  AddEntity(EntityTable::Teachers, "LUIS");
  const int lab = AddEntity(EntityTable::Rooms, "LAB");
  AddSubjectName("MAT");
  // Three lines of 1A in connection 4 (two columns of it), one of which
  // teaches one more session outside it.
  AddLine({.group = "1A", .teacher = "ANA", .room = "LAB", .hours = "3", .sessions = "111", .connected = "11", .ncon = 4});
  AddLine({.group = "1A", .teacher = "LUIS", .hours = "2", .sessions = "11", .connected = "11", .ncon = 4});
  AddLine({.group = "1A", .teacher = "LUIS", .hours = "1", .sessions = "1", .connected = "1", .ncon = 4});
  // A line outside any connection.
  AddLine({.group = "1A", .teacher = "ANA", .hours = "2\xBD", .sessions = "2\xBD"});
  // 1B shares connection 5 with 1A, but none of the units of 5 is 1B's.
  AddLine({.group = "1A", .hours = "1", .sessions = "1", .connected = "1", .ncon = 5});
  AddLine({.group = "1B", .hours = "2", .sessions = "2"});
  AddLine({.group = "1B", .hours = "1", .sessions = "1", .connected = "", .ncon = 5});
  Resolve();

  // 1A: connection 4 twice 2 cells + 1 session outside + 5 cells + connection 5.
  EXPECT_EQ(CountGroupClassHours(group), 4 + 2 + 5 + 2);
  EXPECT_EQ(CountClassHours(1, group), CountGroupClassHours(group));
  // 1B: its own 2 hours, the session it teaches outside connection 5, and
  // nothing of the connection's layout.
  EXPECT_EQ(CountGroupClassHours(other), 4 + 2);
  // ANA: the two columns of connection 4 in which her line is taught, the
  // session she teaches outside it and her other line.
  EXPECT_EQ(CountTeacherClassHours(ana), 4 + 2 + 5);
  EXPECT_EQ(CountRoomClassHours(lab), 4 + 2);
  EXPECT_EQ(CountClassHours(3, lab), CountRoomClassHours(lab));
  EXPECT_EQ(CountClassHours(4, lab), 0);
  EXPECT_EQ(CountGroupClassHours(99), 0);
}

// A teacher named in a teachers'-subject row also takes the hours of the
// subject's "*" line for each group of the row's slot.
TEST_F(EntityCountsTest, TeacherHoursIncludeTheTeachersSubjectRows) {
  TimetableModel& model = Model();
  AddGroup("1A", "ESO", "1");
  AddGroup("2A", "ESO", "2");
  AddGroup("2B", "ESO", "2");
  const int eva = AddEntity(EntityTable::Teachers, "EVA");
  AddLine({.subject = "ING", .group = "2B", .teacher = "*", .hours = "3"});
  AddLine({.subject = "ING", .group = "2A", .teacher = "*", .hours = "4"});
  AddLine({.subject = "ING", .group = "1A", .teacher = "*", .hours = "2"});
  AddLine({.subject = "FR", .group = "2A", .teacher = "EVA", .hours = "1"});
  TeacherSubjectRecord& row = model.TeacherSubjects[model.TeacherSubjectCount++];
  SetField(row.ASIG, "ING");
  SetField(row.NIVEL, "ESO");
  SetField(row.CURSO, "2");
  SetField(row.PR[3], "EVA");
  row.NGR[3] = 2;
  Resolve();

  // The first group of ESO 2 is 2A (index order, not line order): 4 hours.
  EXPECT_EQ(WildcardLineHours("ING", "ESO", "2"), 8);
  EXPECT_EQ(WildcardLineHours("ING", "ESO", "3"), 0);
  EXPECT_EQ(WildcardLineHours("FR", "ESO", "2"), 0);
  EXPECT_EQ(CountTeacherClassHours(eva), 2 + 2 * 8);
}

TEST_F(EntityCountsTest, GroupWeightedLoad) {
  AddSubjectName("MAT", 3);
  AddSubjectName("EF", 1);
  const int group = AddGroup("1A");
  AddLine({.subject = "MAT", .group = "1A", .hours = "2"});
  AddLine({.subject = "EF", .group = "1A", .hours = "1", .connected = "1", .ncon = 7});
  AddLine({.subject = "MAT", .group = "1A", .hours = "4", .connected = "1", .ncon = 7});  // connection 7 again
  AddLine({.subject = "XX", .group = "1A", .hours = "9"});  // no subject name
  Resolve();
  // 3 x 4 + 1 x 2 = 14 cells.
  EXPECT_EQ(GroupWeightedLoad(group, 5), 14 / 5 + 1);
  EXPECT_EQ(GroupWeightedLoad(group, 1), 15);
  EXPECT_EQ(GroupWeightedLoad(group, 0), 1);
  EXPECT_EQ(GroupWeightedLoad(group, -3), 1);
}

// The one-pass counts of a preparation give what the per-record counts give,
// connections, "*" lines and teachers'-subject rows included.
TEST_F(EntityCountsTest, CountsOfEveryRecordAtOnceAgreeWithOneAtATime) {
  BuildFixtureSchool();
  // A slot for EVA taking two groups, and a group with a line of its own.
  TeacherSubjectRecord& row = Model().TeacherSubjects[0];
  SetField(row.PR[2], "EVA");
  row.TeacherIndexes[2] = fixture_school::EVA;
  row.NGR[2] = 2;
  AddGroup("3A");
  AddLine({.subject = "MAT", .group = "3A", .teacher = "EVA", .room = "R1", .hours = "3", .sessions = "111"});
  Resolve();

  const std::pair<int, EntityTable> kinds[] = {
      {1, EntityTable::Groups}, {2, EntityTable::Teachers}, {3, EntityTable::Rooms}};
  for (const auto& [kind, table] : kinds) {
    std::vector<int32_t> all(Model().Count(table));
    CountClassHoursOfAll(kind, all);
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
      EXPECT_EQ(all[i], CountClassHours(kind, i)) << kind << " " << i;
      EXPECT_GT(all[i], 0) << kind << " " << i;
    }
  }
  const std::vector<int32_t> divisors = {1, 3, 0, 5};
  std::vector<int32_t> loads(divisors.size());
  GroupWeightedLoads(divisors, loads);
  for (int g = 0; g < 4; ++g) EXPECT_EQ(loads[g], GroupWeightedLoad(g, divisors[g])) << g;
}
