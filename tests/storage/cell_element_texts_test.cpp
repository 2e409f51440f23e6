// What the cell elements write for a session, the element codes and the
// large cell model.
#include "storage/cell_element_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "storage/cell_layout.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace {

// Cell where the fixture places the whole ring and where the tests look for 1A's first hour; the
// block's second hour sits two cells later, as the duration test uses.
constexpr int kMondaySecondHour = 2;  // cell of Monday, hour 2 (12 cells a day)

// Five days of six hours, teachers ANA and LUIS, groups 1A to 1C, room LAB and subject MAT, with
// one ring of six sessions placed at kMondaySecondHour; every test reads its texts from these
// records.
class CellElementTextsTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    SetDefaultSettings();
    Model().Parameters.DaysPerWeek = 5;
    Model().Parameters.HoursPerDay = 6;
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    EntityRecord& ana = Model().Teachers[ana_];
    SetField(ana.NOMBRE, "Ana Ruiz");
    SetField(ana.DEPART, "Ciencias");
    // GRUPO takes the group name's second character and DESCRIP prefixes it, so 1A yields the "A"
    // and "Primero A" that the Gru and DG cases expect.
    for (const char* name : {"1A", "1B", "1C"}) {
      const int g = AddEntity(EntityTable::Groups, name);
      SetField(Model().Groups[g].GRUPO, std::string(1, name[1]));
      SetField(Model().Groups[g].DESCRIP, std::string("Primero ") + name[1]);
    }
    room_ = AddEntity(EntityTable::Rooms, "LAB");
    SetField(Model().Rooms[room_].NOMBRE, "Laboratorio");
    SetField(Model().Rooms[room_].EDIFICIO, "Norte");
    subject_ = AddSubjectName("MAT");
    SetField(Model().SubjectNames[subject_].ABREV8, "MATEMAT");

    // Three lines taught at once, a two-hour block each: 1A and 1B by Ana,
    // 1C by Luis, all in one ring.
    const int teachers[] = {ana_, ana_, luis_};
    // Ana's two lines carry 20 and 15 students, which the accumulated NAI adds to 35; Luis's 10
    // stays out of it.
    const int students[] = {20, 15, 10};
    std::vector<TestMember> members;
    for (int g = 0; g < 3; ++g) {
      const int line = AddSubjectLine("MAT", g, teachers[g], room_);
      Model().SubjectLines[line].NALUM = static_cast<int16_t>(students[g]);
      Model().SubjectLines[line].NCON = 7;
      Model().SubjectLines[line].SubjectNameIndex = subject_;
      // Two units per line, positions 0 and 1 of a two-unit block, give six members: three lines
      // taught at once, two hours each.
      for (int16_t unit = 0; unit < 2; ++unit) {
        members.push_back({.line = line, .group = g, .teacher = teachers[g], .room = room_, .position = unit,
                           .blockCount = 2, .connection = 7});
      }
    }
    // All six members go into one ring; the returned first index and the five after it are the
    // ring's sessions, which the next line walks.
    first_ = RingBuilder().Add(members);
    for (int s = first_; s < first_ + 6; ++s) Model().Sessions[s].SubjectName = subject_;
    // The whole ring is placed from one cell, so the three first units share kMondaySecondHour and
    // the three second units share the cell two rows later.
    PlaceRing(first_, kMondaySecondHour);
  }

  // The session of 1A (line 0) in its first hour.
  int FirstUnitOf1A() const {
    // A linear scan up to LastSessionIndex inclusive; -1 means the ring was not placed, which the
    // tests assert against before using the index.
    for (int s = 0; s <= Model().LastSessionIndex; ++s) {
      if (Model().Sessions[s].Line == 0 && Model().Sessions[s].PlacedCell == kMondaySecondHour) return s;
    }
    return -1;
  }

  // Ana's timetable at the ring's row; the trailing 'p' is what the Pref element writes back in
  // the first test, and accumulate selects the grouped texts.
  CellLineContext AnasCell(bool accumulate = false) const {
    return {EntityTable::Teachers, ana_, 0, kMondaySecondHour, accumulate, 'p'};
  }

  int ana_ = 0, luis_ = 0, room_ = 0, subject_ = 0, first_ = 0;
};

TEST_F(CellElementTextsTest, EachElementWritesItsTextOfTheSession) {
  const int session = FirstUnitOf1A();
  ASSERT_GE(session, 0) << "the ring was placed";
  ASSERT_EQ(Model().Sessions[session].PlacedCell, kMondaySecondHour);
  const CellLineContext where = AnasCell();
  const struct {
    const char* code;
    std::string text;
  } cases[] = {
      {"Pref", "p"},       {"As4", "MAT"},     {"as4", "MAT"},        {"As8", "MATEMAT"},  {"Pr4", "ANA"},
      {"Pr40", "Ana Ruiz"}, {"Dep", "Ciencias"}, {"Gr", "1A"},        {"Gru", "A"},        {"DG", "Primero A"},
      {"Au4", "LAB"},      {"Au40", "Laboratorio"}, {"Edif", "N"},    {"Con", "7"},        {"NAI", "20"},
      {"Hora", "02:00"},   {"HorD", "1-2"},    {"Dura", "[120m]"},    {"Nada", ""},        {".", ""},
  };
  // Each code is checked on its own; the unknown code "Nada" and the "." filler both write
  // nothing.
  for (const auto& c : cases) EXPECT_EQ(CellElementText(c.code, session, where), c.text) << c.code;

  // A missing record leaves its element empty.
  Model().Sessions[session].TeacherOverride = 500;
  // An override of 500 makes the session name a teacher record that does not exist, and index -1
  // names no session at all; both leave the text empty rather than failing.
  EXPECT_EQ(CellElementText("Pr4", session, where), "");
  EXPECT_EQ(CellElementText("As4", -1, where), "");
}

TEST_F(CellElementTextsTest, AccumulatedGroupsNameTheTeachersGroupsOfTheCellOnce) {
  const int session = FirstUnitOf1A();
  // Ana teaches 1A and 1B in this ring; 1C is Luis's; the block's second
  // hour does not name them again.
  EXPECT_EQ(CellElementText("Gru", session, AnasCell(true)), "A,B");
  // With accumulation, Gru joins Ana's groups of the cell as "A,B" and NAI sums their students, 20
  // + 15 = 35, each line counted once although the block has two hours.
  EXPECT_EQ(CellElementText("NAI", session, AnasCell(true)), "35");
  // Only teacher layouts accumulate.
  CellLineContext group = AnasCell(true);
  // The same context with the groups table set ignores the accumulate flag and names the one
  // session's group only.
  group.Table = EntityTable::Groups;
  group.Entity = 0;
  EXPECT_EQ(CellElementText("Gru", session, group), "A");
}

TEST_F(CellElementTextsTest, TheDurationStopsAtTheEndOfTheRingAndOfTheDay) {
  const int session = FirstUnitOf1A();
  CellLineContext where = AnasCell();
  where.Row = kMondaySecondHour + 2;  // the block's second hour
  int second = -1;
  for (int s = 0; s <= Model().LastSessionIndex; ++s) {
    if (Model().Sessions[s].Line == 0 && Model().Sessions[s].PlacedCell == where.Row) second = s;
  }
  // From the second hour only two rows of the ring remain, so the text is 60 minutes where the
  // first hour gave 120: each row counts 30 minutes.
  EXPECT_EQ(CellElementText("Dura", second, where), "[60m]");
  // A session in the day's last row counts that row only.
  where.Row = 11;
  // Row 11 is the last of a 12-row day, so only that row counts, 30 minutes, however long the ring
  // is.
  EXPECT_EQ(SessionMinutes(session, where), 30);
}

TEST_F(CellElementTextsTest, CellCodesComeFromThePreferencesThenTheAvailability) {
  EntityRecord& ana = Model().Teachers[ana_];
  ParsePreferenceText(PreferenceCodeRef(ana.PREF), "Lx(1,2)");
  ana.CUAD[0] = 'p';
  ana.CUAD[2] = 'p';
  // Cell codes come from the parsed preference text, and a cell the preference leaves free falls
  // back to the CUAD availability; unmarked cells are '.'.
  const std::array<char, GridCells> codes = EntityCellCodes(EntityTable::Teachers, ana_);
  EXPECT_EQ(codes[0], 'p') << "a free preference cell shows the availability";
  EXPECT_EQ(codes[2], 'x') << "the preference code wins";
  EXPECT_EQ(codes[20], '.');
  // An index past the teachers table yields an all-'.' grid instead of reading a record.
  EXPECT_EQ(EntityCellCodes(EntityTable::Teachers, 999)[0], '.');
}

TEST(CellLayoutCodes, TagsAndTheLargeModel) {
  // Cell tags accept "HORD" as well as "HorD", while page tags reject "tut" for "Tut"; "." maps to
  // tag 0 in both.
  EXPECT_EQ(CellElementTag("Pref"), 1);
  EXPECT_EQ(CellElementTag("HORD"), 21);
  EXPECT_EQ(CellElementTag("."), 0);
  EXPECT_EQ(PageElementTag("Tut"), 10);
  EXPECT_EQ(PageElementTag("tut"), 0);
  EXPECT_STREQ(CellElementCodes[17].Caption, "Duraci\xF3n de la sesi\xF3n");
  EXPECT_STREQ(PageElementCodes[0].Caption, "");

  // Every layout is first reset to its default whole configuration and then switched to the large
  // model, so the checks below see the large geometry and not leftovers.
  for (int i = 0; i < CellLayoutCount; ++i) {
    DefaultCellConfig(i, WholeLayout);
    LargeCellModel(i);
  }
  const CellLayout& group = CellLayouts[AllGroupsLayout].Layout;
  EXPECT_EQ(group.CellWidth, 172);
  EXPECT_EQ(group.CellBoxes[0].Right, 84) << "the large model has no narrower first box";
  EXPECT_EQ(std::string(group.CellCodes[2]), ".");
  const CellLayout& teacher = CellLayouts[SingleTeacherLayout].Layout;
  EXPECT_EQ(std::string(teacher.CellCodes[1]), ".");
  EXPECT_EQ(teacher.CellBoxes[2].Left, 88);
  const CellLayout& room = CellLayouts[SingleRoomLayout].Layout;
  EXPECT_EQ(room.CellWidth, 256);
  // The room layout's third box is 80 wide, measured from its Left and Right edges.
  EXPECT_EQ(GetRectWidth(room.CellBoxes[2]), 80);
  EXPECT_EQ(CellLayouts[AllRoomsLayout].Table, EntityTable::Rooms);
}

}  // namespace
