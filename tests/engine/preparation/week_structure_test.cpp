// Inserting and deleting an hour or a day under a placed timetable: every
// datum tied to a cell lands where the hand-computed week says, what no
// longer fits leaves the timetable whole, and the independent check finds
// the result sound.
#include "engine/preparation/week_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "platform/user_interface.h"
#include "support/preparation_fixture.h"
#include "support/timetable_builder.h"

namespace {

enum { G1, G2 };
enum { T1, T2, T3 };
enum { R1, R2 };
enum { MAT, LEN, REL, ETI };
constexpr int kConnection = 5;
constexpr int kLowFreeText = 0;
constexpr int kHighFreeText = 2500;

// One preference item as four characters; half-hours as "0" + value.
std::string Item(char day, char kind, int from, int to) {
  return {day, kind, static_cast<char>('0' + from), static_cast<char>('0' + to)};
}
std::string Item(char day, char kind, char from, char to) { return {day, kind, from, to}; }

void SetPreferenceCode(char (&code)[41], const std::string& items) {
  std::memset(code, 0, sizeof code);
  std::memcpy(code, items.data(), items.size());
}

std::string PreferenceCode(const char (&code)[41]) { return std::string(code, strnlen(code, sizeof code)); }

// The cells of a grid that are not free.
std::map<int, char> Codes(const char (&grid)[GridCells]) {
  std::map<int, char> codes;
  for (int c = 0; c < GridCells; ++c) {
    if (grid[c] != '.') codes[c] = grid[c];
  }
  return codes;
}

// The placed cells of a line's sessions, in order.
std::vector<int> PlacedCells(int line) {
  std::vector<int> cells;
  const TimetableModel& model = Model();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.Line == line && s.PlacedCell >= 0) cells.push_back(s.PlacedCell);
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

int FirstSessionOf(int line, int position = 0) {
  const TimetableModel& model = Model();
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    if (model.Sessions[i].Line == line && model.Sessions[i].BlockPosition == position) return i;
  }
  return -1;
}

class WeekStructure : public PreparationFixture {
 protected:
  void SetUp() override {
    PreparationFixture::SetUp();
    Model().Parameters.DaysPerWeek = 2;
    Model().Parameters.HoursPerDay = 4;
    Model().Parameters.Cuts[0] = 2;
    Model().UpdateDayBands();
  }

  // A week of 2 days of 4 hours (8 cells a day) with a timetable:
  //   MAT G1 T1 R1, a block of two hours on Monday, hours 2 and 3 (cells 2, 4)
  //   LEN G2 T2 R2, two single hours: Monday hour 1 (0), Tuesday hour 4 (14)
  //   REL G1 T3 R2 and ETI G2 T1 R1, connected, Tuesday hour 1 (8)
  // grids, preference codes, a cut after hour 2, two free texts (one in a
  // high slot) and the connection's layout cells holding their placed cell.
  void BuildPlacedWeek() {
    TimetableModel& model = Model();
    AddEntity(EntityTable::Groups, "G1");
    AddEntity(EntityTable::Groups, "G2");
    for (const char* teacher : {"T1", "T2", "T3"}) AddEntity(EntityTable::Teachers, teacher);
    AddEntity(EntityTable::Rooms, "R1");
    AddEntity(EntityTable::Rooms, "R2");
    for (const char* subject : {"MAT", "LEN", "REL", "ETI"}) AddSubjectName(subject);
    AddLine({.subject = "MAT", .group = "G1", .teacher = "T1", .room = "R1", .hours = "2", .sessions = "2"});
    AddLine({.subject = "LEN", .group = "G2", .teacher = "T2", .room = "R2", .hours = "2", .sessions = "11"});
    AddLine({.subject = "REL", .group = "G1", .teacher = "T3", .room = "R2", .hours = "1", .sessions = "1",
             .connected = "1", .ncon = kConnection});
    AddLine({.subject = "ETI", .group = "G2", .teacher = "T1", .room = "R1", .hours = "1", .sessions = "1",
             .connected = "1", .ncon = kConnection});
    model.KeysPending = true;
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);

    PlaceRing(FirstSessionOf(MAT), 2);
    PlaceRing(FirstSessionOf(LEN), 0);
    for (int i = FirstSessionOf(LEN) + 1; i <= model.LastSessionIndex; ++i) {
      if (model.Sessions[i].Line == LEN) PlaceRing(i, 14);
    }
    PlaceRing(FirstSessionOf(REL), 8);
    ASSERT_EQ(PlacedCells(MAT), (std::vector<int>{2, 4}));
    ASSERT_EQ(PlacedCells(LEN), (std::vector<int>{0, 14}));
    ASSERT_EQ(PlacedCells(ETI), std::vector<int>{8});
    for (int row = 0; row < 2; ++row) model.GetConnectionCell(kConnection, row, 0)->PlacedCell = 8;

    EntityRecord& t1 = model.Teachers[T1];
    t1.CUAD[3] = 'x';
    t1.CUAD[9] = 'p';
    t1.CUAD[15] = 'z';
    model.Rooms[R2].CUAD[0] = '2';
    model.SubjectLines[LEN].CUAD[5] = 'x';
    SetPreferenceCode(model.Teachers[T2].PREF, Item('@', 'x', 2, 6) + Item('B', 'p', 0, 2) + Item('A', 'p', 2, 4));
    SetPreferenceCode(model.SubjectLines[MAT].PREF, Item('B', 'x', 4, 8) + Item('T', '@', '@', '@'));
    // A paired item and a band item of an older data set, naming its day by
    // its index.
    SetPreferenceCode(model.Rooms[R1].PREF, Item('A', 'I', 2, 4) + Item('B', 'i', 4, 6) + Item('1', 'B', '2', '@'));

    model.FreeTexts[kLowFreeText].Cell = 6;
    model.FreeTexts[kLowFreeText].TeacherId = T3;
    model.FreeTexts[kHighFreeText].Cell = 10;
    model.FreeTexts[kHighFreeText].GroupId = G2;
    model.FreeTextCount = 2;
    ui_.Clear();
  }
};

// What one operation leaves, worked out by hand.
struct Expected {
  const char* name;
  std::function<int()> operation;
  int days;
  int hours;
  int firstCut;
  std::map<int, char> teacherCodes;  // T1
  std::map<int, char> roomCodes;     // R2
  std::map<int, char> lineCodes;     // LEN
  std::string teacherPreference;     // T2
  std::string linePreference;        // MAT
  std::string roomPreference;        // R1
  std::vector<int> mat, len, rel, eti;
  int lowText, highText;
  int layoutCell;
};

TEST_F(WeekStructure, EveryCellDatumFollowsTheWeek) {
  const std::string alternation = Item('T', '@', '@', '@');
  const std::vector<Expected> table = {
      {"insert hour 3", [] { return InsertarHora(2); }, 2, 5, 3,
       {{3, 'x'}, {11, 'p'}, {19, 'z'}}, {{0, '2'}}, {{7, 'x'}},
       Item('@', 'x', 2, 8) + Item('B', 'p', 0, 2) + Item('A', 'p', 2, 4),
       Item('B', 'x', 6, 10) + alternation,
       Item('A', 'I', 2, 4) + Item('B', 'i', 6, 8) + Item('1', 'B', '2', '@'),
       {2, 6}, {0, 18}, {10}, {10}, 8, 12, 10},
      {"delete hour 2", [] { return EliminarHora(1); }, 2, 3, 1,
       {{7, 'p'}, {11, 'z'}}, {{0, '2'}}, {{3, 'x'}},
       Item('@', 'x', 2, 4) + Item('B', 'p', 0, 2),
       Item('B', 'x', 2, 6) + alternation,
       Item('1', 'B', '2', '@'),
       {}, {0, 10}, {6}, {6}, 4, FreeCell, 6},
      {"insert day 1", [] { return InsertarDia(0); }, 3, 4, 2,
       {{11, 'x'}, {17, 'p'}, {23, 'z'}}, {{8, '2'}}, {{13, 'x'}},
       Item('@', 'x', 2, 6) + Item('C', 'p', 0, 2) + Item('B', 'p', 2, 4),
       Item('C', 'x', 4, 8) + alternation,
       Item('B', 'I', 2, 4) + Item('C', 'i', 4, 6) + Item('C', 'B', '2', '@'),
       {10, 12}, {8, 22}, {16}, {16}, 14, 18, 16},
      {"delete day 1", [] { return EliminarDia(0); }, 1, 4, 2,
       {{1, 'p'}, {7, 'z'}}, {}, {},
       Item('@', 'x', 2, 6) + Item('A', 'p', 0, 2),
       Item('A', 'x', 4, 8) + alternation,
       Item('A', 'B', '2', '@'),
       {}, {6}, {0}, {0}, FreeCell, 2, 0},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    ResetCurrentModel();
    SetUp();
    BuildPlacedWeek();
    ASSERT_EQ(e.operation(), 1);

    const TimetableModel& model = Model();
    EXPECT_EQ(model.Parameters.DaysPerWeek, e.days);
    EXPECT_EQ(model.Parameters.HoursPerDay, e.hours);
    EXPECT_EQ(model.Parameters.Cuts[0], e.firstCut);
    EXPECT_EQ(model.Bands.Boundaries[1], 2 * e.firstCut);
    EXPECT_EQ(model.Bands.Boundaries[2], 2 * e.hours);
    EXPECT_EQ(Codes(model.Teachers[T1].CUAD), e.teacherCodes);
    EXPECT_EQ(Codes(model.Rooms[R2].CUAD), e.roomCodes);
    EXPECT_EQ(Codes(model.SubjectLines[LEN].CUAD), e.lineCodes);
    EXPECT_EQ(PreferenceCode(model.Teachers[T2].PREF), e.teacherPreference);
    EXPECT_EQ(PreferenceCode(model.SubjectLines[MAT].PREF), e.linePreference);
    EXPECT_EQ(PreferenceCode(model.Rooms[R1].PREF), e.roomPreference);
    EXPECT_EQ(PlacedCells(MAT), e.mat);
    EXPECT_EQ(PlacedCells(LEN), e.len);
    EXPECT_EQ(PlacedCells(REL), e.rel);
    EXPECT_EQ(PlacedCells(ETI), e.eti);
    EXPECT_EQ(model.FreeTexts[kLowFreeText].Cell, e.lowText);
    EXPECT_EQ(model.FreeTexts[kHighFreeText].Cell, e.highText);
    for (int row = 0; row < 2; ++row) {
      const ConnectionCell* cell = Model().GetConnectionCell(kConnection, row, 0);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->PlacedCell, e.layoutCell) << "row " << row;
    }
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
    // Regeneration carried every re-laid placement over: no message.
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
  }
}

TEST_F(WeekStructure, AnInsertedHourSplitsTheBlockItCuts) {
  BuildPlacedWeek();
  ASSERT_EQ(InsertarHora(2), 1);
  const TimetableModel& model = Model();
  int units = 0;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.Line != MAT) continue;
    ++units;
    EXPECT_EQ(s.NextInRing, i);
    EXPECT_EQ(s.SplitPart, 1);
    EXPECT_EQ(s.BlockCount, 1);
  }
  EXPECT_EQ(units, 2);
}

TEST_F(WeekStructure, ABlockStartingAtTheNewHourMovesWhole) {
  BuildPlacedWeek();
  ASSERT_EQ(InsertarHora(1), 1);
  EXPECT_EQ(PlacedCells(MAT), (std::vector<int>{4, 6}));
  const SessionRecord& first = Model().Sessions[FirstSessionOf(MAT)];
  EXPECT_EQ(first.BlockCount, 2);
  EXPECT_EQ(first.SplitPart, 0);
  EXPECT_TRUE(ValidateTimetable().Valid);
}

// The week never ends at zero hours or days, nor beyond 20 hours or 7 days,
// and a position outside the week changes nothing.
TEST_F(WeekStructure, RefusedChangesLeaveEverythingAlone) {
  struct Case {
    const char* name;
    int days;
    int hours;
    std::function<int()> operation;
  };
  const std::vector<Case> cases = {
      {"the only hour", 2, 1, [] { return EliminarHora(0); }},
      {"the only day", 1, 4, [] { return EliminarDia(0); }},
      {"a 21st hour", 2, 20, [] { return InsertarHora(0); }},
      {"an 8th day", 7, 4, [] { return InsertarDia(0); }},
      {"an hour past the day", 2, 4, [] { return EliminarHora(4); }},
      {"an hour after the one past the day", 2, 4, [] { return InsertarHora(5); }},
      {"a day past the week", 2, 4, [] { return EliminarDia(2); }},
      {"a negative day", 2, 4, [] { return InsertarDia(-1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    TimetableModel& model = Model();
    model.Parameters.DaysPerWeek = c.days;
    model.Parameters.HoursPerDay = c.hours;
    AddEntity(EntityTable::Teachers, "T1");
    model.Teachers[0].CUAD[1] = 'x';
    const GeneralParameters before = model.Parameters;
    const EntityRecord teacher = model.Teachers[0];
    EXPECT_EQ(c.operation(), 0);
    EXPECT_EQ(std::memcmp(&model.Parameters, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&model.Teachers[0], &teacher, sizeof teacher), 0);
  }
}

TEST_F(WeekStructure, CutsStayFilledFromTheLeft) {
  struct Case {
    const char* name;
    std::function<int()> operation;
    std::vector<int32_t> before;
    std::vector<int32_t> after;
  };
  const std::vector<Case> cases = {
      {"an hour before the first", [] { return InsertarHora(0); }, {3, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}},
      {"an hour after the last", [] { return InsertarHora(4); }, {2, 3, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0}},
      {"the first hour after a break", [] { return EliminarHora(3); }, {3, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}},
      {"the last hour before a break", [] { return EliminarHora(2); }, {3, 5, 0, 0, 0, 0}, {2, 4, 0, 0, 0, 0}},
      {"the hour before the first break", [] { return EliminarHora(0); }, {1, 3, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}},
      {"the hour between two breaks", [] { return EliminarHora(2); }, {2, 3, 5, 0, 0, 0}, {2, 4, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    TimetableModel& model = Model();
    std::copy(c.before.begin(), c.before.end(), model.Parameters.Cuts);
    ASSERT_EQ(c.operation(), 1);
    EXPECT_EQ(std::vector<int32_t>(std::begin(model.Parameters.Cuts), std::end(model.Parameters.Cuts)), c.after);
  }
}

// In half hours a unit may start on the second half of an hour or run across
// two hours: it goes with the hour it stands in, and a unit the change cuts
// through leaves the timetable.
TEST_F(WeekStructure, HalfHourUnitsGoWithTheirHour) {
  struct Case {
    const char* name;
    std::function<int()> operation;
    int secondHalf;   // the unit on the second half of hour 2 (cell 3)
    int later;        // the unit at cell 5
    int across;       // the hour-long unit on cells 1 and 2
    int text;         // the free text on cell 3
  };
  const std::vector<Case> cases = {
      {"delete hour 2", [] { return EliminarHora(1); }, NotPlaced, 3, NotPlaced, FreeCell},
      {"insert hour 2", [] { return InsertarHora(1); }, 5, 7, NotPlaced, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCurrentModel();
    TimetableModel& model = Model();
    model.Parameters.DaysPerWeek = 1;
    model.Parameters.HoursPerDay = 4;
    model.Parameters.HalfHourMode = 1;
    for (int g = 0; g < 3; ++g) AddEntity(EntityTable::Groups, "G" + std::to_string(g));
    RingBuilder rings;
    const int secondHalf = rings.Add({{.line = 0, .group = 0, .length = 1}});
    const int later = rings.Add({{.line = 1, .group = 1, .length = 1}});
    const int across = rings.Add({{.line = 2, .group = 2, .length = 2}});
    PlaceRing(secondHalf, 3);
    PlaceRing(later, 5);
    PlaceRing(across, 1);
    model.FreeTexts[7].Cell = 3;
    ASSERT_EQ(c.operation(), 1);
    EXPECT_EQ(model.Sessions[secondHalf].PlacedCell, c.secondHalf);
    EXPECT_EQ(model.Sessions[later].PlacedCell, c.later);
    EXPECT_EQ(model.Sessions[across].PlacedCell, c.across);
    EXPECT_EQ(model.FreeTexts[7].Cell, c.text);
    const TimetableValidation check = ValidateTimetable();
    EXPECT_TRUE(check.Valid) << check.Report();
  }
}

// The general parameters' resize keeps each cell where it is in its day.
TEST_F(WeekStructure, ResizingKeepsCellsInTheirDay) {
  BuildPlacedWeek();
  TimetableModel& model = Model();
  EXPECT_EQ(SessionsOutsideWeek(2, 3).size(), 1u);  // LEN on Tuesday's fourth hour
  EXPECT_TRUE(SessionsOutsideWeek(2, 4).empty());
  EXPECT_EQ(Redimensiona(0, 4), 0);
  EXPECT_EQ(Redimensiona(2, 21), 0);
  ASSERT_EQ(Redimensiona(2, 3), 1);
  EXPECT_EQ(model.Parameters.HoursPerDay, 3);
  // Cell d x 8 + s becomes d x 6 + s; the fourth hour is gone.
  EXPECT_EQ(Codes(model.Teachers[T1].CUAD), (std::map<int, char>{{3, 'x'}, {7, 'p'}}));
  EXPECT_EQ(PlacedCells(MAT), (std::vector<int>{2, 4}));
  EXPECT_EQ(PlacedCells(LEN), std::vector<int>{0});  // the Tuesday hour left the week
  EXPECT_EQ(PlacedCells(ETI), std::vector<int>{6});
  EXPECT_EQ(model.FreeTexts[kLowFreeText].Cell, FreeCell);
  EXPECT_EQ(model.FreeTexts[kHighFreeText].Cell, 8);
  const TimetableValidation check = ValidateTimetable();
  EXPECT_TRUE(check.Valid) << check.Report();
}

}  // namespace
