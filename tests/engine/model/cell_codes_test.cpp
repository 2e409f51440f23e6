#include "engine/model/cell_codes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/user_interface.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

using Code = std::array<char, PreferenceCodeSize>;
using Grid = std::array<char, GridCells>;

// A code from its items written out, four characters each.
Code MakeCode(std::string_view items) {
  Code code{};
  std::copy(items.begin(), items.begin() + std::min<std::size_t>(items.size(), 40), code.begin());
  return code;
}

std::string Items(const Code& code) { return std::string(code.data(), strnlen(code.data(), code.size())); }

Code Parse(std::string_view text) {
  Code code;
  code.fill('#');
  ParsePreferenceText(code, text);
  return code;
}

Grid FreeGrid() {
  Grid grid;
  grid.fill('.');
  return grid;
}

// Cell of a day, hour and half in the current week.
int CellOf(int day, int halfHour) { return day * CellsPerDay() + halfHour; }

class CellCodes : public ModelFixture {};

}  // namespace

TEST_F(CellCodes, ParseAndFormat) {
  struct Case {
    const char* text;
    const char* items;      // the code the text parses into
    const char* formatted;  // its display text; nullptr when it is the typed text
  };
  const Case cases[] = {
      // Hours with "½": three half hours are "1½".
      {"x(0,1\xBD)", "@x03", nullptr},
      {"Lx(1,3)", "Ax26", nullptr},
      {"lX(1,3)", "Ax26", "Lx(1,3)"},  // day and kind in either case
      {"p(\xBD,2)", "@p14", nullptr},
      // The third item after the first is preceded by a line break.
      {"Lx(1,3),Mp(2,4),z(0,1),Dx(5,6)", "Ax26Bp48@z02Gx:<", "Lx(1,3),Mp(2,4),z(0,1)\r\nDx(5,6)"},
      {"Vo(2,3)", "Eo46", nullptr},
      // A number of days; a digit beyond the week means every day.
      {"3x(1,2)", "3x24", nullptr},
      {"6x(1,2)", "@x24", "x(1,2)"},
      // Hours beyond the day are limited to it (6 hours: 12 half hours).
      {"x(0,9)", "@x0<", "x(0,6)"},
      // Reversed ranges are swapped; a missing comma reads from the third
      // character after "(".
      {"x(3,1)", "@x26", "x(1,3)"},
      {"x(1 2)", "@x24", "x(1,2)"},
      // Band items: the count kept within 1..7, always after a line break.
      {"B(2)", "@B2@", nullptr},
      {"B(9)", "@B7@", "B(7)"},
      {"B(0)", "@B1@", "B(1)"},
      {"LB(2)", "AB2@", nullptr},
      {"x(1,2),B(3)", "@x24@B3@", "x(1,2)\r\nB(3)"},
      // Paired items: the second range right after the first.
      {"LI(1,2)M(3,4)", "AI24Bi68", nullptr},
      {"I(1,2)(3,4)", "@I24@i68", nullptr},
      {"LI(1,2)(3,4)", "@I24@i68", "I(1,2)(3,4)"},  // one day missing: every day
      {"I(1,2)(3,4),x(0,1)", "@I24@i68@x02", nullptr},
      // Alternation in any of three spellings, anywhere.
      {"Alt", "T@@@", nullptr},
      {"alt", "T@@@", "Alt"},
      {"x(1,2) ALT", "@x24T@@@", "x(1,2),Alt"},
      {"Alt x(1,2)", "T@@@@x24", "Alt,x(1,2)"},
      // What the parser does not understand ends the parse.
      {"Lx(1,3),q(1,2),Mx(1,2)", "Ax26", "Lx(1,3)"},
      {"(1,2)", "", ""},
      {"", "", ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    const Code code = Parse(c.text);
    EXPECT_EQ(Items(code), c.items) << '"' << c.text << '"';
    EXPECT_EQ(code[40], '\0');
    const std::string formatted = FormatPreferenceCode(code);
    EXPECT_EQ(formatted, c.formatted ? c.formatted : c.text) << '"' << c.text << '"';
    // The display text reads back into the same code.
    EXPECT_EQ(Items(Parse(formatted)), c.items) << '"' << formatted << '"';
  }
}

// A text the parse would read as other than it says: a letter or number
// that names no day would make the rule hold on every day, an hour past
// the day's last (6 here) be cut to it. The week has five days.
TEST_F(CellCodes, ATextThatWouldBeReadOtherwiseIsNamed) {
  struct Case {
    const char* text;
    const char* fault;  // part of the message; nullptr: none
  };
  const Case cases[] = {
      {"Mx(1,2)Qz(5,6)", "\"Q\" no es un d\xED" "a"},
      {"Mx(1,2),Xz(5,6)", nullptr},
      {"lX(1,3)", nullptr},
      {"x(2,99)", "La hora 99 no es del d\xED" "a: el d\xED" "a tiene 6 horas"},
      {"x(7,2)", "La hora 7 "},
      {"x(0,6)", nullptr},
      {"Lx(5\xBD,6)", nullptr},
      {"6x(0,1)", "\"6\" no es un d\xED" "a"},
      {"5o(0,1)", nullptr},
      {"LI(1,2)M(3,4)", nullptr},
      {"LI(1,2)K(3,4)", "\"K\" no es un d\xED" "a"},
      {"B(2)", nullptr},
      {"Lx(0,1),Alt,Mx(0,1)", nullptr},
      {"Mx(1,2)Qz", nullptr},  // no rule yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string fault = PreferenceTextFault(c.text);
    if (c.fault) {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    } else {
      EXPECT_EQ(fault, "");
    }
  }
  // Taken as it stands, a range must give its hours: one left out would be
  // read as 0. While typed, the text is only unfinished.
  const Case taken[] = {
      {"x(2,", "A \"x(2,\" le falta una hora"}, {"Lx(2,)", "A \"Lx(2,)\" le falta"}, {"Mz(", "A \"Mz(\""},
      {"Lx(1, 3)", nullptr}, {"Mx(1)", nullptr}, {"Lx(1,2", nullptr}, {"B(2)", nullptr}, {"x(\xBD,1)", nullptr},
      {"Lx(0,1),Alt", nullptr},
  };
  for (const Case& c : taken) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PreferenceTextFault(c.text), "");
    const std::string fault = PreferenceTextFault(c.text, true);
    if (c.fault) {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    } else {
      EXPECT_EQ(fault, "");
    }
  }
}

TEST_F(CellCodes, ParseStopsAtTenItemsAndEightyCharacters) {
  // Nine items, then a paired item: only its first range finds room.
  const Code ten = Parse("x(0,1),x(0,1),x(0,1),x(0,1),x(0,1),x(0,1),x(0,1),x(0,1),x(0,1),I(1,2)(3,4)");
  EXPECT_EQ(Items(ten).substr(32), "@x02@I24");
  EXPECT_TRUE(FormatPreferenceCode(ten).ends_with(",x(0,1)\r\nI(1,2)"));

  // Characters past the 80th are not read.
  EXPECT_EQ(Items(Parse(std::string(74, ' ') + "x(1,2)")), "@x24");
  EXPECT_EQ(Items(Parse(std::string(76, ' ') + "x(1,2)")), "@x02");  // "to" is cut off: 0, swapped
  EXPECT_EQ(Items(Parse(std::string(79, ' ') + "x(1,2)")), "");
}

TEST_F(CellCodes, LongestDisplayText) {
  Model().Parameters.HoursPerDay = 20;
  // Ten items with a digit day and the longest hours there are.
  std::string items;
  for (int i = 0; i < 10; ++i) items += "3xEG";  // 21 and 23 half hours
  const std::string text = FormatPreferenceCode(MakeCode(items));
  EXPECT_EQ(text.size(), 122u);
  EXPECT_EQ(text.substr(0, 12), "3x(10\xBD,11\xBD),");
}

TEST_F(CellCodes, ExpandPreferenceCode) {
  Grid grid = FreeGrid();
  ExpandPreferenceCode(grid, MakeCode("Ax26@p01Bo46"), 0);
  EXPECT_EQ(std::string(grid.data(), 12), "p.xxxx......");
  EXPECT_EQ(std::string(grid.data() + CellOf(1, 0), 12), "p...........");  // "o" needs withSpecial
  EXPECT_EQ(grid[CellOf(4, 0)], 'p');
  EXPECT_EQ(grid[CellOf(5, 0)], '.');  // past the week

  ExpandPreferenceCode(grid, MakeCode("Bo46"), 1);
  EXPECT_EQ(std::string(grid.data() + CellOf(1, 0), 12), "p...oo......");

  // Number-of-days, band, paired and alternation items write nothing.
  Grid untouched = FreeGrid();
  ExpandPreferenceCode(untouched, MakeCode("3x26@B2@@I24@i68T@@@"), 1);
  EXPECT_EQ(untouched, FreeGrid());
}

TEST_F(CellCodes, ExpandNeverWritesOutsideTheWeek) {
  // A whole week of 7 days of 20 hours fills the 280 cells; a code read
  // from a file may still name an eighth day or reach past the day.
  Model().Parameters.DaysPerWeek = 7;
  Model().Parameters.HoursPerDay = 20;
  std::array<char, GridCells + 40> guarded;
  guarded.fill('.');
  ExpandPreferenceCode(CellGridRef(guarded.data(), GridCells), MakeCode("Hx0XIx0XGz0\x7F@p\x01" "2"), 1);
  EXPECT_EQ(std::string(guarded.begin() + GridCells, guarded.end()), std::string(40, '.'));
  EXPECT_EQ(guarded[CellOf(6, 2)], 'z');
  EXPECT_EQ(guarded[GridCells - 1], 'z');
  EXPECT_EQ(guarded[CellOf(5, 0)], 'p');  // from below "0" counts from the day's start
  EXPECT_EQ(guarded[CellOf(5, 2)], '.');

  // A day of the code past the week in use is left out as well.
  Model().Parameters.DaysPerWeek = 5;
  Grid grid = FreeGrid();
  ExpandPreferenceCode(grid, MakeCode("Fx02"), 1);
  EXPECT_EQ(grid, FreeGrid());
}

TEST_F(CellCodes, MergeModes) {
  struct Case {
    char mask;
    char source;
    int mode;
    char expected;
  };
  const Case cases[] = {
      // Mode 0: severity only.
      {'.', 'p', 0, 'p'}, {'p', 'x', 0, 'x'}, {'x', 'p', 0, 'x'}, {'x', 'z', 0, 'z'}, {'.', 'o', 0, '.'},
      {'.', 'a', 0, '.'}, {'.', '3', 0, '.'},
      // Mode 1: special codes only.
      {'.', 'a', 1, 'a'}, {'d', 'a', 1, 'a'}, {'p', 'a', 1, 'p'}, {'a', 'd', 1, 'd'}, {'.', 'd', 1, '.'},
      {'.', 'o', 1, 'o'}, {'p', 'o', 1, 'o'}, {'a', 'o', 1, 'o'}, {'x', 'o', 1, 'x'}, {'.', 'x', 1, '.'},
      // Mode 2: both, and "d" only into a free cell.
      {'.', 'x', 2, 'x'}, {'.', 'd', 2, 'd'}, {'a', 'd', 2, 'a'}, {'d', 'a', 2, 'a'}, {'p', 'o', 2, 'o'},
      {'z', 'o', 2, 'z'}, {'o', 'p', 2, 'p'},
      // Another mode changes nothing.
      {'.', 'x', 3, '.'},
  };
  for (const Case& c : cases) {
    Grid mask = FreeGrid();
    Grid grid = FreeGrid();
    mask[7] = c.mask;
    grid[7] = c.source;
    grid[WeekCellCount()] = 'z';  // past the week: never merged
    MergeCellCodes(mask, grid, c.mode);
    EXPECT_EQ(mask[7], c.expected) << c.mask << " + " << c.source << " mode " << c.mode;
    EXPECT_EQ(mask[WeekCellCount()], '.');
  }

  // A preference code merges like its expanded grid, with the special
  // codes unless the mode is 0.
  Grid mask = FreeGrid();
  MergePreferenceCode(mask, MakeCode("@o02@x24"), 0);
  EXPECT_EQ(std::string(mask.data(), 6), "..xx..");
  MergePreferenceCode(mask, MakeCode("@o02@x24"), 2);
  EXPECT_EQ(std::string(mask.data(), 6), "ooxx..");
}

TEST_F(CellCodes, LineMaskTakesEveryGridOfTheConnection) {
  const int group = AddEntity(EntityTable::Groups, "1A");
  const int teacher = AddEntity(EntityTable::Teachers, "ANA");
  const int room = AddEntity(EntityTable::Rooms, "LAB");
  const int otherTeacher = AddEntity(EntityTable::Teachers, "LUIS");
  TimetableModel& model = Model();
  model.Groups[group].CUAD[0] = 'p';
  model.Teachers[teacher].CUAD[1] = 'x';
  model.Rooms[room].CUAD[2] = 'z';
  model.Teachers[otherTeacher].CUAD[3] = 'x';
  SetField(model.Teachers[teacher].PREF, "@d45");  // the teacher wants the end
  const int line = AddSubjectLine("MAT", group, teacher, room);
  model.SubjectLines[line].CUAD[6] = 'p';
  SetField(model.SubjectLines[line].PREF, "@a45");  // the line wants the start
  const int partner = AddSubjectLine("FIS", group, otherTeacher, NoEntry);
  const int stranger = AddSubjectLine("QUI", group, otherTeacher, NoEntry);
  model.SubjectLines[stranger].CUAD[6] = 'z';

  Grid mask = FreeGrid();
  BuildLineCellMask(model.SubjectLines[line], mask, 0);
  EXPECT_EQ(std::string(mask.data(), 8), "pxz...p.");
  // The line's own special codes have the last word.
  mask = FreeGrid();
  BuildLineCellMask(model.SubjectLines[line], mask, 1);
  EXPECT_EQ(std::string(mask.data(), 8), "....a...");

  // Connected, the partner's teacher counts too; a deleted member no longer.
  model.SubjectLines[line].NCON = model.SubjectLines[partner].NCON = 7;
  const int deleted = AddSubjectLine("ING", group, teacher, room);
  model.SubjectLines[deleted].NCON = 7;
  model.SubjectLines[deleted].CUAD[7] = 'z';
  model.SubjectLines[deleted].ID = NoEntry;
  mask = FreeGrid();
  BuildLineCellMask(model.SubjectLines[partner], mask, 0);
  EXPECT_EQ(std::string(mask.data(), 8), "pxzx..p.");
}

TEST_F(CellCodes, RoomCapacityOverRun) {
  struct Case {
    const char* cells;
    int start;
    int count;
    int expected;
  };
  const Case cases[] = {
      {".32", 0, 3, 1}, {"35", 0, 2, 3}, {"z", 0, 1, 0}, {"..", 0, 0, 9}, {"7?", 0, 2, 7},
      {"9", 0, 1, 9},   {"x3", 1, 1, 3}, {"2", -1, 2, 2}, {"2", GridCells - 1, 5, 9},
  };
  for (const Case& c : cases) {
    Grid grid = FreeGrid();
    grid.back() = '\0';
    std::copy(c.cells, c.cells + strlen(c.cells), grid.begin());
    EXPECT_EQ(RoomCapacityOverRun(grid, c.start, c.count), c.expected) << c.cells << " from " << c.start;
  }
  EXPECT_EQ(ParallelCapacity('o'), 1);
  EXPECT_EQ(ParallelCapacity('1'), 1);
  EXPECT_EQ(ParallelCapacity('4'), 4);
  EXPECT_EQ(ParallelCapacity('\0'), 9);
}

TEST_F(CellCodes, AvailabilityCounts) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  TimetableModel& model = Model();
  const int g1 = AddEntity(EntityTable::Groups, "1A");
  const int g2 = AddEntity(EntityTable::Groups, "1B");
  AddEntity(EntityTable::Groups, "2A");
  model.Groups[g1].CUAD[0] = 'x';
  model.Groups[g1].CUAD[1] = 'p';
  model.Groups[g2].CUAD[0] = 'z';
  model.Groups[g2].CUAD[3] = '2';  // a digit counts in neither

  std::vector<AvailabilityCount> counts;
  CountAvailability("*", "1*", "*", "*", AvailabilityKind::Groups, counts);
  ASSERT_EQ(counts.size(), 30u);
  EXPECT_EQ(counts[0].AllowedFirst, 0);
  EXPECT_EQ(counts[0].ProhibitedFirst, 2);
  EXPECT_EQ(counts[0].AllowedSecond, 2);
  EXPECT_EQ(counts[1].AllowedFirst, 2);
  EXPECT_EQ(counts[1].AllowedSecond, 1);
  EXPECT_EQ(counts[29].AllowedSecond, 2);
  ASSERT_EQ(ui.StatusTexts().size(), 2u);
  EXPECT_EQ(ui.StatusTexts()[0], " - Trabajando . . .");
  EXPECT_EQ(ui.StatusTexts()[1], " ");
  EXPECT_EQ(ui.BusyDepth(), 0);

  // Lines: a connection counts once, through the grids of all its members.
  const int teacher = AddEntity(EntityTable::Teachers, "ANA");
  const int other = AddEntity(EntityTable::Teachers, "LUIS");
  model.Teachers[other].CUAD[2] = 'x';
  const int a = AddSubjectLine("MAT", g1, teacher, NoEntry);
  const int b = AddSubjectLine("FIS", g2, other, NoEntry);
  model.SubjectLines[a].NCON = model.SubjectLines[b].NCON = 3;
  model.SubjectLines[a].CUAD[4] = 'z';  // a line's own grid is not counted
  CountAvailability("*", "*", "*", "*", AvailabilityKind::Lines, counts);
  EXPECT_EQ(counts[0].ProhibitedFirst, 1);
  EXPECT_EQ(counts[1].ProhibitedFirst, 1);
  EXPECT_EQ(counts[2].AllowedFirst, 1);
  // A line found by the patterns brings its whole connection.
  CountAvailability("*", "*", "LUIS", "*", AvailabilityKind::Lines, counts);
  EXPECT_EQ(counts[0].ProhibitedFirst, 1);
  EXPECT_EQ(counts[1].ProhibitedFirst, 1);
  CountAvailability("*", "*", "X*", "*", AvailabilityKind::Lines, counts);
  EXPECT_EQ(counts[0].ProhibitedFirst + counts[0].AllowedFirst, 0);
  platform::SetUserInterface(nullptr);
}

TEST_F(CellCodes, ShortfallAtCell) {
  TimetableModel& model = Model();
  model.Parameters.Cuts[0] = 2;  // bands: hours 0-1 and 2-5
  model.Parameters.Cuts[1] = 4;  // and 4-5
  model.UpdateDayBands();
  ASSERT_EQ(model.Bands.Count, 3);

  struct Case {
    const char* name;
    const char* items;
    std::vector<int> taken;  // cells held by some session
    int cell;
    char minKind;
    int expected;
  };
  const int mon = 0, tue = 1;
  const Case cases[] = {
      {"empty code", "", {}, CellOf(mon, 0), 'p', 0},
      // At least 4 days keep hours 0-1 free: Tuesday's is taken, the cell
      // would take Monday's.
      {"days met", "4x04", {CellOf(tue, 1)}, CellOf(mon, 6), 'p', 0},
      {"days missed", "4x04", {CellOf(tue, 1)}, CellOf(mon, 0), 'p', 1},
      {"days below minKind", "4p04", {CellOf(tue, 1)}, CellOf(mon, 0), 'x', 0},
      // Every day: hours 0 or hours 5 stay free.
      {"pair missed", "@I02@i:<", {CellOf(mon, 0)}, CellOf(mon, 11), 'p', 2},
      {"pair other day", "@I02@i:<", {CellOf(tue, 0)}, CellOf(mon, 11), 'p', 0},
      {"pair not concerned", "@I02@i:<", {CellOf(mon, 0)}, CellOf(mon, 5), 'p', 0},
      // Monday's first hour or Tuesday's last (stored "A" and "B").
      {"pair with days", "AI02Bi:<", {CellOf(tue, 10)}, CellOf(mon, 1), 'p', 2},
      {"pair with days met", "AI02Bi:<", {}, CellOf(mon, 1), 'p', 0},
      {"pair with days, other day", "AI02Bi:<", {CellOf(tue, 10)}, CellOf(3, 1), 'p', 0},
      // Two of three bands free on Monday.
      {"band met", "AB2@", {}, CellOf(mon, 0), 'p', 0},
      {"band missed", "AB2@", {CellOf(mon, 9)}, CellOf(mon, 0), 'p', 1},
      {"band other day", "AB2@", {CellOf(tue, 9)}, CellOf(tue, 0), 'p', 0},
      {"band every day", "@B2@", {CellOf(tue, 9)}, CellOf(tue, 0), 'p', 1},
      // More bands than the day has: all but the candidate's own.
      {"band beyond count", "@B5@", {}, CellOf(mon, 0), 'p', 0},
      {"band beyond count missed", "@B5@", {CellOf(mon, 9)}, CellOf(mon, 0), 'p', 1},
      {"band as many", "@B3@", {}, CellOf(mon, 0), 'p', 1},
      // The first item missed answers.
      {"first missed", "AB2@4x04", {CellOf(mon, 9), CellOf(tue, 0), CellOf(2, 0)}, CellOf(mon, 0), 'p', 1},
      {"second missed", "AB1@4x04", {CellOf(tue, 0), CellOf(2, 0)}, CellOf(mon, 0), 'p', 2},
  };
  for (const Case& c : cases) {
    std::array<int32_t, GridCells> occupancy;
    occupancy.fill(FreeCell);
    for (int cell : c.taken) occupancy[cell] = 5;
    EXPECT_EQ(PreferenceShortfallAt(occupancy.data(), MakeCode(c.items), c.cell, c.minKind), c.expected) << c.name;
  }
}

TEST_F(CellCodes, ShortfallOverWeek) {
  TimetableModel& model = Model();
  model.Parameters.Cuts[0] = 3;  // two bands a day
  model.UpdateDayBands();
  struct Case {
    const char* name;
    const char* items;
    std::vector<int> taken;
    int expected;
  };
  const Case cases[] = {
      {"empty code", "", {CellOf(0, 0)}, 0},
      {"days missed", "5x02", {CellOf(0, 0), CellOf(3, 1)}, 2},
      // A rule met with room to spare does not hide another that is missed.
      {"spare days", "1x02@B2@", {CellOf(0, 0)}, 1},
      {"band per day", "@B2@", {CellOf(0, 0), CellOf(1, 7)}, 2},
      {"band on its day", "BB2@", {CellOf(0, 0), CellOf(1, 7)}, 1},
      {"band outside the week", "FB2@", {CellOf(0, 0)}, 0},
      {"band beyond count", "@B7@", {CellOf(2, 0)}, 0},
      {"band beyond count missed", "@B7@", {CellOf(2, 0), CellOf(2, 7)}, 1},
      {"pair every day", "@I02@i:<", {CellOf(0, 0), CellOf(0, 11), CellOf(1, 11)}, 3},
      {"pair with days", "AI02Bi:<", {CellOf(0, 0), CellOf(0, 11), CellOf(1, 11)}, 2},
  };
  for (const Case& c : cases) {
    std::array<int32_t, GridCells> occupancy;
    occupancy.fill(FreeCell);
    for (int cell : c.taken) occupancy[cell] = 5;
    EXPECT_EQ(PreferenceShortfall(occupancy.data(), MakeCode(c.items)), c.expected) << c.name;
  }
}

TEST_F(CellCodes, LineShortfallCountsOnlyTheLine) {
  TimetableModel& model = Model();
  const int group = AddEntity(EntityTable::Groups, "1A");
  const int teacher = AddEntity(EntityTable::Teachers, "ANA");
  // Sessions 0 and 1 of line 4, session 2 of line 9.
  for (int i = 0; i < 3; ++i) {
    model.Sessions[i].Line = i < 2 ? 4 : 9;
    model.Sessions[i].Group = group;
    model.Sessions[i].Teacher = teacher;
  }
  model.LastSessionIndex = 2;
  int32_t* groupCells = model.Occupancy(EntityTable::Groups, group);
  groupCells[CellOf(1, 0)] = 2;  // another line on Tuesday
  groupCells[CellOf(2, 0)] = 1;  // this line on Wednesday

  // Three days keep the first hour free of this line: only this line's
  // cells count.
  const Code days = MakeCode("3x02");
  EXPECT_EQ(LinePreferenceShortfallAt(model.Sessions[0], days, CellOf(3, 0), 'p'), 0);
  groupCells[CellOf(4, 0)] = 1;
  EXPECT_EQ(LinePreferenceShortfallAt(model.Sessions[0], days, CellOf(3, 0), 'p'), 1);
  EXPECT_EQ(PreferenceShortfallAt(groupCells, days, CellOf(3, 0), 'p'), 2);

  // A paired item is looked at on its day whatever the cell.
  const Code pair = MakeCode("@I02@i:<");
  groupCells[CellOf(0, 0)] = 1;
  groupCells[CellOf(0, 11)] = 0;
  EXPECT_EQ(LinePreferenceShortfallAt(model.Sessions[0], pair, CellOf(0, 5), 'p'), 2);
  EXPECT_EQ(PreferenceShortfallAt(groupCells, pair, CellOf(0, 5), 'p'), 0);

  // The group override decides; without any entity there is nothing to miss.
  SessionRecord none = model.Sessions[0];
  none.Group = none.Teacher = none.Room = NoEntry;
  EXPECT_EQ(LinePreferenceShortfallAt(none, days, CellOf(3, 0), 'p'), 0);
  none.Teacher = teacher;  // the teacher's grid holds nothing of the line
  EXPECT_EQ(LinePreferenceShortfallAt(none, days, CellOf(3, 0), 'p'), 0);
}

TEST_F(CellCodes, AlternationItem) {
  EXPECT_TRUE(HasAlternationItem(Parse("x(1,2),Alt")));
  EXPECT_FALSE(HasAlternationItem(Parse("x(1,2)")));
}
