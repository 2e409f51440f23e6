// The six timetable views and the rows of the all-entities views.
#include <gtest/gtest.h>

#include "platform/dbase_table.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/grid_modes.h"
#include "solution/timetable_school.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace {

// The six views, their layouts and tables are checked through the window
// (solution_window_test.cpp); a mode outside them has no view.
TEST(TimetableViews, AModeOutsideTheSixHasNoView) {
  for (int mode : {-1, 0, 7}) {
    EXPECT_FALSE(ViewOfGridMode(mode)) << mode;
    EXPECT_FALSE(IsAllEntitiesMode(mode)) << mode;
  }
}

class EntityRowsTest : public TimetableSchool {
 protected:
  // A window's table over a fresh working table of the file, in NOMBRE
  // (teachers, rooms) or ABREV (groups) order, with rows (ID, ABREV, NOMBRE).
  void Fill(dbase::Table& table, const char* file, const char* index,
            std::initializer_list<std::tuple<int, const char*, const char*>> rows) {
    CreateWorkTable(*FindWorkTable(file), folder_.Path());
    table.SetDatabaseName(folder_.Path());
    table.SetTableName(file);
    table.SetIndexName(index);
    table.Open();
    for (const auto& [id, abbrev, name] : rows) {
      table.Append();
      table.SetNumber("ID", id);
      table.SetText("ABREV", abbrev);
      if (table.FindField("NOMBRE")) table.SetText("NOMBRE", name);
      table.Post();
    }
  }

  TempFolder folder_;
};

// "*" teachers and rooms stand for a choice and get no row, wherever the
// table's order puts them; every group gets one; rows follow the table.
TEST_F(EntityRowsTest, TheUndeterminedTeacherAndRoomGetNoRow) {
  dbase::Table teachers("TablaProf");
  Fill(teachers, "prof", "NOMBRE", {{0, "ANA", "Ruiz"}, {1, "*", "Indeterminado"}, {2, "LUIS", "Blanco"}});
  teachers.First();
  EXPECT_EQ(BuildEntityRowList(EntityTable::Teachers, teachers), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(teachers.Row(), 0) << "the cursor stays where it was";

  dbase::Table rooms("TablaAula");
  Fill(rooms, "aula", "ABREV", {{0, "LAB", "Laboratorio"}, {1, "*", ""}, {1500, "BAD", "outside the table"}});
  EXPECT_EQ(BuildEntityRowList(EntityTable::Rooms, rooms), (std::vector<int32_t>{0}));

  dbase::Table groups("TablaGrup");
  Fill(groups, "grup", "ABREV", {{1, "1B", ""}, {0, "1A", ""}, {2, "*", ""}});
  EXPECT_EQ(BuildEntityRowList(EntityTable::Groups, groups), (std::vector<int32_t>{2, 0, 1}));

  // Without a table: the model's records in use, in index order.
  AddEntity(EntityTable::Teachers, "ANA");
  AddEntity(EntityTable::Teachers, "*");
  AddEntity(EntityTable::Teachers, "LUIS");
  AddEntity(EntityTable::Teachers, "PEPE");
  Model().Teachers[3].ID = NoEntry;
  EXPECT_EQ(EntityRowsInModelOrder(EntityTable::Teachers), (std::vector<int32_t>{0, 2}));
  AddEntity(EntityTable::Groups, "*");
  EXPECT_EQ(EntityRowsInModelOrder(EntityTable::Groups), (std::vector<int32_t>{0}));

  // A view takes its table's rows while the table holds any.
  EXPECT_EQ(EntityRowsOfView(EntityTable::Teachers, teachers), (std::vector<int32_t>{2, 0}));
  teachers.Close();
  EXPECT_EQ(EntityRowsOfView(EntityTable::Teachers, teachers), (std::vector<int32_t>{0, 2}));

  // A row's entity by its abbreviation: a deleted or unknown one is 0.
  EXPECT_EQ(EntityOfAbbrev(EntityTable::Teachers, "LUIS"), 2);
  EXPECT_EQ(EntityOfAbbrev(EntityTable::Teachers, "PEPE"), 0);
  EXPECT_EQ(EntityOfAbbrev(EntityTable::Teachers, "NADIE"), 0);
}

}  // namespace
