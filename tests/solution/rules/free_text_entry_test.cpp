// The free text of a cell as the panel and the editor write it, the list of
// lines typed (textocel.dbf), and the rooms free for the rest of a block
// (stocup.dbf) over more rooms than the old fixed list held.
#include "solution/rules/free_text_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "solution/rules/room_occupation.h"
#include "solution/rules/session_texts.h"
#include "solution/timetable_school.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace {

// The model and the working tables of a data set in a fresh StartFolder.
class FreeTextEntryTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    previousStart_ = platform::StartFolder();
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    dataMod_ = std::make_unique<TDataMod>();
    ASSERT_TRUE(ResetWorkTables());
    AddEntity(EntityTable::Teachers, "ANA");
    AddEntity(EntityTable::Groups, "1A");
    AddEntity(EntityTable::Rooms, "R1");
  }
  void TearDown() override {
    dataMod_.reset();
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder(previousStart_);
  }

  TempFolder folder_;
  std::string previousStart_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> dataMod_;
};

TEST_F(FreeTextEntryTest, TheBoxesBecomeTheRecordOrAreRefused) {
  const std::string longLine(30, 'x');
  struct Case {
    const char* name;
    int record;
    FreeTextEntry entry;
    bool stored;
    int16_t cell;
    int32_t teacher, group, room;
    const char* firstLine;
    const char* message;
  } cases[] = {
      {"only the teacher", 0, {{"Guardia", "", "", "", ""}, " ANA ", "", ""}, true, 14, 0, NoEntry, NoEntry,
       "Guardia", ""},
      {"a group and a room, a long line", 1, {{longLine, "b"}, "", "1A", "R1"}, true, 14, NoEntry, 0, 0,
       "xxxxxxxxxxxxxxxxxxxxxxxxx", ""},
      {"nobody's: removed", 2, {{"Guardia"}, "", "", ""}, true, FreeCell, NoEntry, NoEntry, NoEntry, "", ""},
      {"an unknown group", 3, {{"Guardia"}, "ANA", "9Z", ""}, false, 7, 0, NoEntry, NoEntry, "antes",
       "Grupo desconocido"},
      {"a record far up the table", 450, {{"Guardia"}, "", "1A", ""}, true, 14, NoEntry, 0, NoEntry, "Guardia", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTextRecord& text = Model().FreeTexts[c.record];
    EmptyFreeText(text);
    text.Cell = 7;
    text.TeacherId = 0;
    std::strcpy(text.TextLines[0], "antes");
    Model().DataModified = false;
    ui_.Clear();
    EXPECT_EQ(StoreFreeText(c.record, 14, c.entry), c.stored);
    EXPECT_EQ(text.Cell, c.cell);
    EXPECT_EQ(text.TeacherId, c.teacher);
    EXPECT_EQ(text.GroupId, c.group);
    EXPECT_EQ(text.RoomId, c.room);
    EXPECT_STREQ(text.TextLines[0], c.firstLine);
    EXPECT_EQ(Model().DataModified, c.stored);
    EXPECT_EQ(ui_.Messages().empty() ? std::string() : ui_.Messages().front().text, c.message);
  }
}

TEST_F(FreeTextEntryTest, ALineTypedTwiceIsListedOnce) {
  dbase::Table& texts = DataMod->TablaTextosCelda;
  texts.Open();
  for (const char* typed : {"Guardia", "Tutoria", "Guardia", ""}) AddCellText(texts, typed);
  EXPECT_EQ(texts.RowCount(), 2);
  texts.First();
  EXPECT_EQ(texts.GetText("TEXTO"), "Guardia");
  texts.Close();
}

// 600 rooms, more than the 400 the list once had room for: the last is
// listed, and a room busy at any cell of the rest of the block is marked.
TEST_F(FreeTextEntryTest, TheRoomListHoldsEveryRoomAndMarksTheBusyOnes) {
  for (int r = 1; r < 600; ++r) AddEntity(EntityTable::Rooms, "A" + std::to_string(r));
  const int line = Line(AddSubjectName("MAT"), 0, 0, 0, "2");
  const int block = Place(line, CellOf(0, 0), 2);  // R1 over both hours
  const int other = Line(AddSubjectName("ING"), NoEntry, NoEntry, 599, "1");
  Place(other, CellOf(0, 1));  // the last room, in the second hour only

  const std::vector<int32_t> free = ListFreeRooms(block, CellOf(0, 0), RemainingBlockCells(block));
  EXPECT_EQ(free.size(), 598u);
  EXPECT_EQ(free.back(), 598);
  EXPECT_EQ(ListFreeRooms(block + 1, CellOf(0, 1), RemainingBlockCells(block + 1)).size(), 598u);
  const std::vector<int32_t> unplaced = ListFreeRooms(block, NotPlaced, 4);
  EXPECT_EQ(unplaced.size(), 600u) << "a session without a cell meets nobody";

  FillRoomOccupation(*DataMod, block);
  dbase::Table& rooms = DataMod->TablaSTOcup;
  EXPECT_EQ(rooms.RowCount(), 600);
  EXPECT_EQ(rooms.GetText("OCUP"), "") << "the free rooms first";
  rooms.Last();
  EXPECT_EQ(rooms.GetText("OCUP"), "X");
  int busy = 0;
  for (rooms.First(); !rooms.Eof(); rooms.Next()) busy += rooms.GetText("OCUP") == "X";
  EXPECT_EQ(busy, 2);
  EXPECT_EQ(DataMod->SuppressHooks, 0);
  rooms.Close();
}

}  // namespace
