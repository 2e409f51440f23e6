// Condition checks at every level: preferences and prohibitions, the gaps of
// the teacher's day, the teacher's daily minimum and the weighting of heavy
// subjects, each on a small timetable built for the case.
#include "engine/search/condition_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/session_building.h"
#include "engine/search/run_state.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

// The fixture's week: 5 days of 6 hours, 12 cells a day.
constexpr int kCellsPerDay = 12;

int Cell(int day, int hour) { return day * kCellsPerDay + hour * 2; }

class ConditionChecks : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    rings_ = RingBuilder{};
    CurrentRun().Parameters = GenerationParameters{};
    ResetTeacherMinimumCaches();
    TeacherClassHours.assign(TeacherCapacity, 0);
    GroupWeightLevels.assign(GroupCapacity, 0);
    group_ = AddEntity(EntityTable::Groups, "G1");
    otherGroup_ = AddEntity(EntityTable::Groups, "G2");
    teacher_ = AddEntity(EntityTable::Teachers, "T1");
    room_ = AddEntity(EntityTable::Rooms, "R1");
    Model().Teachers[teacher_].MAXHDIA = 5;
    Model().Teachers[teacher_].MINHDIA = 2;
  }
  void TearDown() override {
    CurrentRun().Parameters = GenerationParameters{};
    TeacherClassHours.clear();
    GroupWeightLevels.clear();
  }

  // A block of `units` time units of a new line of the subject.
  int Block(int units, int group, int teacher, int subjectName = -1) {
    const int line = AddSubjectLine("MAT", group, teacher, NoEntry);
    const int first = rings_.AddBlock(units, TestMember{.line = line, .group = group, .teacher = teacher});
    if (subjectName >= 0) {
      for (int i = first; i < rings_.Count(); ++i) Model().Sessions[i].SubjectName = subjectName;
    }
    return first;
  }
  // The same, placed at the cell.
  int Placed(int cell, int units, int group, int teacher, int subjectName = -1) {
    const int first = Block(units, group, teacher, subjectName);
    PlaceRing(first, cell);
    EXPECT_EQ(Model().Sessions[first].PlacedCell, cell);
    return first;
  }

  const SessionRecord& S(int index) { return Model().Sessions[index]; }

  RingBuilder rings_;
  int group_ = 0, otherGroup_ = 0, teacher_ = 0, room_ = 0;
};

// --- Preferences --------------------------------------------------------------------

TEST_F(ConditionChecks, PreferencesAtEachLevel) {
  struct Case {
    const char* what;
    int prohibitionsOn;
    int advanced;
    int level;
    int expected;
  };
  const Case cases[] = {
      {".", 1, 0, 0, 1},
      {"p", 1, 0, 0, 1},
      {"p", 1, 0, 1, 0},
      {"x", 1, 0, 0, 0},
      {"x", 0, 0, 0, 1},
      {"z", 0, 0, 0, 0},
      {"x", 1, 1, 1, 1},  // advanced generation: absolute prohibitions only
      {"z", 1, 1, 0, 0},
      {"o", 1, 0, 0, 2},  // a cell that requires a session
      {"o", 1, 0, 1, 2},
      {"room 2", 1, 0, 1, 1},  // a room's capacity is no prohibition
      {"line x", 1, 0, 0, 0},
      {"line p", 1, 0, 1, 0},
      {"teacher 5p", 1, 0, 0, 1},  // a rule to avoid counts from level 1
      {"teacher 5p", 1, 0, 1, 0},
      {"teacher 5x", 1, 0, 0, 0},
      {"teacher 5x", 0, 0, 0, 1},  // with prohibitions off only "z" rules count
      {"teacher 5z", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " level " + std::to_string(c.level) + " prohibitions " +
                 std::to_string(c.prohibitionsOn) + " advanced " + std::to_string(c.advanced));
    SetUp();
    TimetableModel& model = Model();
    const int line = AddSubjectLine("MAT", group_, teacher_, room_);
    const int session = rings_.Add({{.line = line, .group = group_, .teacher = teacher_, .room = room_}});
    CurrentRun().Parameters.ProhibitionsOn = static_cast<uint8_t>(c.prohibitionsOn);
    CurrentRun().Parameters.AdvancedGeneration = c.advanced;
    // The session's run is day 1, hour 2: its second cell is coded.
    const int cell = Cell(1, 2) + 1;
    const std::string what = c.what;
    if (what.size() == 1) model.Groups[group_].CUAD[cell] = what[0];
    if (what == "room 2") model.Rooms[room_].CUAD[cell] = '2';
    if (what == "line x") model.SubjectLines[line].CUAD[cell] = 'x';
    if (what == "line p") ParsePreferenceText(model.SubjectLines[line].PREF, "p(2,3)");
    if (what.starts_with("teacher ")) {
      ParsePreferenceText(model.Teachers[teacher_].PREF, what.substr(8) + "(2,3)");
    }
    EXPECT_EQ(CheckPreferences(S(session), Cell(1, 2), c.level), c.expected);
    // The same from the masks kept while memos are in force.
    MemoScope memos;
    EXPECT_EQ(CheckPreferences(S(session), Cell(1, 2), c.level), c.expected);
    EXPECT_EQ(CheckPreferences(S(session), Cell(1, 2), c.level), c.expected);
  }
}

// Within memos, the masks read follow the room a session has chosen.
TEST_F(ConditionChecks, PreferencesFollowTheChosenRoomWithinMemos) {
  TimetableModel& model = Model();
  const int otherRoom = AddEntity(EntityTable::Rooms, "R2");
  const int line = AddSubjectLine("MAT", group_, teacher_, NoEntry);
  const int session = rings_.Add({{.line = line, .group = group_, .teacher = teacher_}});
  model.Sessions[session].Room = ToBeChosen;
  model.Rooms[room_].CUAD[Cell(1, 2)] = 'x';
  CurrentRun().Parameters.ProhibitionsOn = 1;
  MemoScope memos;
  for (int round = 0; round < 2; ++round) {
    model.Sessions[session].ChosenRoom = room_;
    EXPECT_EQ(CheckPreferences(S(session), Cell(1, 2), 0), 0);
    model.Sessions[session].ChosenRoom = otherRoom;
    EXPECT_EQ(CheckPreferences(S(session), Cell(1, 2), 0), 1);
  }
}

TEST_F(ConditionChecks, PreferencesOfAConnectionMemberAtItsOwnCells) {
  // The member stands one hour after the ring's cell; its group does not
  // want that hour, but does not mind the ring's.
  const int line = AddSubjectLine("MAT", group_, teacher_, NoEntry);
  const int member = rings_.Add({{.line = line, .group = group_, .teacher = teacher_, .offset = 1}});
  Model().Groups[group_].CUAD[Cell(0, 3)] = 'p';
  EXPECT_EQ(CheckPreferences(S(member), Cell(0, 2), 1), 0);
  EXPECT_EQ(CheckPreferences(S(member), Cell(0, 1), 1), 1);
}

// --- Contiguity -----------------------------------------------------------------------

TEST_F(ConditionChecks, ContiguityRefusesAnEmptyBandOfADayTheTeacherTeaches) {
  Model().Parameters.Cuts[0] = 3;  // bands of 6 and 6 cells
  Model().UpdateDayBands();
  TeacherClassHours[teacher_] = 40;
  CurrentRun().Parameters.ContiguityStart = 2;
  Placed(Cell(1, 0), 2, otherGroup_, teacher_);
  const int session = Block(1, group_, teacher_);
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(CheckContiguity(S(session), Cell(1, 4), level), 0);
    EXPECT_EQ(CheckContiguity(S(session), Cell(1, 2), level), 1);  // next to the morning's
    EXPECT_EQ(CheckContiguity(S(session), Cell(2, 4), level), 1);  // a day without the teacher
  }
  EXPECT_EQ(CheckContiguity(S(session), Cell(1, 4), 0), 1);
}

TEST_F(ConditionChecks, ContiguityWeighsGapsAgainstTheClassTimeLeft) {
  struct Case {
    int hour;        // of the session on day 1
    int classHours;  // TeacherClassHours, cells
    int level;
    int expected;
  };
  // The teacher teaches day 1 at hours 0 and 3: a gap of two hours.
  const Case cases[] = {
      // Time left to fill the gaps: accepted.
      {4, 40, 2, 1},
      {5, 40, 2, 1},
      // Nothing left to place after this session (6 cells of 6): a new
      // gap is refused at level 2; as many gaps as before pass level 1.
      {4, 6, 2, 0},
      {4, 6, 1, 1},
      {5, 6, 1, 0},
      // Fewer gaps than before pass both levels.
      {1, 6, 2, 1},
      {1, 6, 1, 1},
      // The strict level refuses any gap.
      {1, 40, StrictContiguityLevel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hour " + std::to_string(c.hour) + " class " + std::to_string(c.classHours) + " level " +
                 std::to_string(c.level));
    SetUp();
    CurrentRun().Parameters.ContiguityStart = 2;
    TeacherClassHours[teacher_] = c.classHours;
    Placed(Cell(1, 0), 1, otherGroup_, teacher_);
    Placed(Cell(1, 3), 1, otherGroup_, teacher_);
    const int session = Block(1, group_, teacher_);
    EXPECT_EQ(CheckContiguity(S(session), Cell(1, c.hour), c.level), c.expected);
  }
  // Without gaps the strict level passes.
  SetUp();
  TeacherClassHours[teacher_] = 40;
  Placed(Cell(1, 0), 1, otherGroup_, teacher_);
  EXPECT_EQ(CheckContiguity(S(Block(1, group_, teacher_)), Cell(1, 1), StrictContiguityLevel), 1);
}

TEST_F(ConditionChecks, ContiguityOfAnOddLengthNeedsTheGroupNextToIt) {
  // Half-hour mode: a block of three half hours must complete an hour
  // next to a session of its group.
  Model().Parameters.HalfHourMode = 1;
  const int line = AddSubjectLine("MAT", group_, teacher_, NoEntry);
  const int session =
      rings_.AddBlock(3, TestMember{.line = line, .group = group_, .teacher = teacher_, .length = 1});
  for (int level : {1, 2, StrictContiguityLevel}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(CheckContiguity(S(session), 4, level), 0);
  }
  // The group has half hours at cells 4 and 9.
  for (int cell : {4, 9}) PlaceRing(rings_.Add({{.line = line, .group = group_, .length = 1}}), cell);
  EXPECT_EQ(CheckContiguity(S(session), 5, 1), 1);  // starts at an odd cell right after one
  EXPECT_EQ(CheckContiguity(S(session), 6, 1), 1);  // ends at an odd cell right before one
  EXPECT_EQ(CheckContiguity(S(session), 1, 1), 0);
  EXPECT_EQ(CheckContiguity(S(session), 2, 2), 0);
  EXPECT_EQ(CheckContiguity(S(session), 1, 0), 1);
}

// --- Teacher minimum ---------------------------------------------------------------------

class TeacherMinimum : public ConditionChecks {
 protected:
  void SetUp() override {
    ConditionChecks::SetUp();
    Model().Teachers[teacher_].MAXHDIA = 3;  // 6 cells a day
    Model().Teachers[teacher_].MINHDIA = 2;  // 4 cells a day
  }
  // The teacher's weekly class time from one line of that many hours.
  void ClassHours(const char* hours) {
    const int line = AddSubjectLine("HIS", otherGroup_, teacher_, NoEntry);
    SetField(Model().SubjectLines[line].NHORAS, hours);
  }
};

TEST_F(TeacherMinimum, OffAtLevelZeroAndForLaterUnitsOfABlock) {
  ClassHours("10");
  for (int hour : {0, 1, 2}) Placed(Cell(1, hour), 1, otherGroup_, teacher_);
  const int block = Block(2, group_, teacher_);
  EXPECT_EQ(CheckTeacherMinimum(-1, &S(block), Cell(1, 3), 0), 1);
  EXPECT_EQ(CheckTeacherMinimum(-1, &S(block), Cell(1, 3), 1), 0);  // a fourth hour: more than MAXHDIA
  EXPECT_EQ(CheckTeacherMinimum(-1, &S(block + 1), Cell(1, 3), 1), 1);
}

TEST_F(TeacherMinimum, ADayBelowTheMinimumMayStillGrow) {
  ClassHours("10");
  const int session = Block(1, group_, teacher_);
  EXPECT_EQ(CheckTeacherMinimum(-1, &S(session), Cell(2, 0), 1), 1);
}

TEST_F(TeacherMinimum, WhatRemainsMustGiveEachOpenDayItsMinimum) {
  // Day 0 has two hours; day 1 two hours and the new one: 10 of the week's
  // cells placed, three days still open.
  struct Case {
    const char* hours;
    int expected;
  };
  for (const Case c : {Case{"10", 0}, Case{"13", 1}, Case{"9", 1}}) {
    SCOPED_TRACE(c.hours);
    SetUp();
    ClassHours(c.hours);
    for (int day : {0, 1}) {
      for (int hour : {0, 1}) Placed(Cell(day, hour), 1, otherGroup_, teacher_);
    }
    const int session = Block(1, group_, teacher_);
    // 10 hours: (20 - 10) / 3 = 3 cells < 4; 13: 16 / 3 = 5; 9 hours are
    // fewer than the week's minimum (5 days x 4 cells): never refused.
    EXPECT_EQ(CheckTeacherMinimum(-1, &S(session), Cell(1, 2), 1), c.expected);
  }
}

TEST_F(TeacherMinimum, ShortDaysAreNotExpectedToReachTheMinimum) {
  // Two days on which the teacher may not teach: only one open day is left
  // after days 0 and 1, which takes all that remains.
  ClassHours("10");
  for (int day : {3, 4}) {
    for (int c = 0; c < kCellsPerDay; ++c) Model().Teachers[teacher_].CUAD[day * kCellsPerDay + c] = 'x';
  }
  for (int day : {0, 1}) {
    for (int hour : {0, 1}) Placed(Cell(day, hour), 1, otherGroup_, teacher_);
  }
  const int session = Block(1, group_, teacher_);
  EXPECT_EQ(CheckTeacherMinimum(-1, &S(session), Cell(1, 2), 1), 1);
}

TEST_F(TeacherMinimum, WholeTimetableOfATeacher) {
  ClassHours("9");  // below the week's minimum: only the daily maximum counts
  for (int hour : {0, 1, 2}) Placed(Cell(1, hour), 1, otherGroup_, teacher_);
  EXPECT_EQ(CheckTeacherMinimum(teacher_, nullptr, -1, 1), 1);
  Placed(Cell(1, 3), 1, otherGroup_, teacher_);
  EXPECT_EQ(CheckTeacherMinimum(teacher_, nullptr, -1, 1), 0);
  // Sessions of type G do not count.
  for (int i = 0; i < rings_.Count(); ++i) Model().Sessions[i].Type = 'G';
  EXPECT_EQ(CheckTeacherMinimum(teacher_, nullptr, -1, 1), 1);
}

TEST_F(TeacherMinimum, HoursAreTwoCellsInHalfHourModeToo) {
  Model().Parameters.HalfHourMode = 1;
  ClassHours("9");
  // Two and a half hours on day 1 as five half-hour sessions: within
  // MAXHDIA 3, whatever the time unit.
  for (int c = 0; c < 5; ++c) {
    const int half = rings_.Add({{.line = 0, .group = otherGroup_, .teacher = teacher_, .length = 1}});
    PlaceRing(half, kCellsPerDay + c);
  }
  EXPECT_EQ(CheckTeacherMinimum(teacher_, nullptr, -1, 1), 1);
}

// --- Weighting ---------------------------------------------------------------------------

class Weighting : public ConditionChecks {
 protected:
  void SetUp() override {
    ConditionChecks::SetUp();
    heavy_ = AddSubjectName("FIS", 5);
    light_ = AddSubjectName("EF", 1);
    middle_ = AddSubjectName("HIS", 3);
  }
  int heavy_ = 0, light_ = 0, middle_ = 0;
};

TEST_F(Weighting, OffAtLevelZeroAndForGroupsOfLevelTwo) {
  GroupWeightLevels[group_] = 0;
  const int session = Block(1, group_, teacher_, heavy_);
  EXPECT_EQ(CheckWeighting(S(session), Cell(0, 0), 1), 0);
  EXPECT_EQ(CheckWeighting(S(session), Cell(0, 0), 0), 1);
  GroupWeightLevels[group_] = 2;
  EXPECT_EQ(CheckWeighting(S(session), Cell(0, 0), 1), 1);
  const int noGroup = Block(1, NoEntry, teacher_, heavy_);
  EXPECT_EQ(CheckWeighting(S(noGroup), Cell(0, 0), 1), 1);
}

TEST_F(Weighting, TheDayWeightStaysWithinTheGroupLevel) {
  // Level 1 over 12 free cells allows a day weight of 12.
  GroupWeightLevels[group_] = 1;
  const int session = Block(1, group_, teacher_, heavy_);
  EXPECT_EQ(CheckWeighting(S(session), Cell(0, 0), 1), 1);  // 5 x 2 = 10
  Placed(Cell(0, 4), 1, group_, NoEntry, light_);
  EXPECT_EQ(CheckWeighting(S(session), Cell(0, 0), 1), 1);  // 10 + 2
  Placed(Cell(0, 5), 1, group_, NoEntry, light_);
  EXPECT_EQ(CheckWeighting(S(session), Cell(0, 0), 1), 0);  // 10 + 4
  // Prohibited cells are not free: 9 cells are fewer than 5 x 2.
  EXPECT_EQ(CheckWeighting(S(session), Cell(1, 0), 1), 1);
  for (int cell : {Cell(1, 4) + 1, Cell(1, 5), Cell(1, 5) + 1}) Model().Groups[group_].CUAD[cell] = 'x';
  EXPECT_EQ(CheckWeighting(S(session), Cell(1, 0), 1), 0);
}

TEST_F(Weighting, PlacementOfHeavySubjects) {
  struct Case {
    char rule;
    int subject;  // 0 heavy, 1 light, 2 middle
    int hour;
    int expected;
  };
  // Level 3: T = 3 x 12 / 5 = 7 cells; the end of the day starts at 5.
  const Case cases[] = {
      {'P', 0, 3, 1}, {'P', 0, 4, 0}, {'P', 1, 3, 0}, {'P', 1, 4, 1}, {'P', 2, 0, 1}, {'P', 2, 5, 1},
      {'F', 0, 2, 0}, {'F', 0, 3, 1}, {'F', 1, 2, 1}, {'F', 1, 3, 0}, {'?', 0, 5, 1}, {'?', 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string{c.rule} + " subject " + std::to_string(c.subject) + " hour " + std::to_string(c.hour));
    SetUp();
    GroupWeightLevels[group_] = 3;
    CurrentRun().Parameters.HeavySubjectPlacement = c.rule;
    const int subject = c.subject == 0 ? heavy_ : c.subject == 1 ? light_ : middle_;
    const int session = Block(1, group_, teacher_, subject);
    EXPECT_EQ(CheckWeighting(S(session), Cell(2, c.hour), 1), c.expected);
  }
}

TEST_F(Weighting, AlternatingHeavyAndLightSubjects) {
  GroupWeightLevels[group_] = 9;
  CurrentRun().Parameters.HeavySubjectPlacement = 'A';
  Placed(Cell(0, 2), 1, group_, NoEntry, light_);  // cells 4 and 5
  const int light = Block(1, group_, teacher_, light_);
  const int heavy = Block(1, group_, teacher_, heavy_);
  const int middle = Block(1, group_, teacher_, middle_);
  // Right after another light subject: refused; a heavy one is welcome.
  EXPECT_EQ(CheckWeighting(S(light), Cell(0, 3), 1), 0);
  EXPECT_EQ(CheckWeighting(S(heavy), Cell(0, 3), 1), 1);
  EXPECT_EQ(CheckWeighting(S(middle), Cell(0, 3), 1), 1);
  // Right before it: the cell looked at after a run of two cells is the
  // run's own second cell, so the light subject after it goes unseen.
  EXPECT_EQ(CheckWeighting(S(light), Cell(0, 1), 1), 1);
  // Half an hour before it, the cell after is the light subject's.
  EXPECT_EQ(CheckWeighting(S(light), Cell(0, 1) + 1, 1), 0);
  // The first cell of the day looks only after it, the last only before.
  EXPECT_EQ(CheckWeighting(S(light), Cell(0, 0), 1), 1);
}

}  // namespace
