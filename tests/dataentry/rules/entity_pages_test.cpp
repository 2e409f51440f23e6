// The pages of the teachers, groups, rooms, connections and teachers'
// subjects without their widgets: the lines each shows, what their tables
// show of the model and carry back, and the record a row of the error list
// leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/entity_pages.h"
#include "engine/preparation/key_resolution.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"
#include "window_cycle_fixture.h"

namespace {

class PagesWindow : public DataWindowCycle {
 public:
  using DataWindowCycle::DataWindowCycle;
  using DataWindowCycle::SetPage;
};

class EntityPagesTest : public WindowCycleFixture<PagesWindow> {
 protected:
  static std::vector<long long> Ids(const dbase::Table& table) {
    std::vector<long long> ids;
    for (int r = 0; r < table.RowCount(); ++r) ids.push_back(table.RowData(r).Integer("ID"));
    return ids;
  }

  static bool Shows(const dbase::Table& table, long long id) {
    const std::vector<long long> ids = Ids(table);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

}  // namespace

TEST_F(EntityPagesTest, EachEntityPageShowsItsOwnLines) {
  // Line 7 has A2 as its only room, line 8 two rooms.
  AddLine({.subject = "FIS", .group = "1B", .teacher = "P3", .room = "A2", .hours = "1", .sessions = "1"});
  AddLine({.subject = "FIS",
           .group = "1A",
           .teacher = "P3",
           .room = "A1",
           .hours = "1",
           .sessions = "1",
           .otherRooms = {"A2", "", "", ""}});
  Model().Parameters.UseAlternativeRooms = 1;
  Model().Parameters.UseUndeterminedRoom = 0;
  MakeWindow();
  dbase::Table& view = data_->TablaAsigEstruct;
  dbase::Table& rooms = data_->TablaAula;
  // The rooms table has its "*" row for the alternative rooms alone.
  ASSERT_EQ(rooms.RowCount(), 4);
  GoTo(rooms, "ABREV", "*");
  EXPECT_EQ(rooms.GetInteger("ID"), ToBeChosen);

  struct Case {
    EntityTable kind;
    const char* abbrev;
    std::vector<long long> lines;
  } cases[] = {
      {EntityTable::Teachers, "P2", {1, 3, 6}},
      {EntityTable::Teachers, "*", {2}},
      {EntityTable::Groups, "2A", {2, 5, 6}},
      {EntityTable::Rooms, "A2", {1, 5, 7}},
      {EntityTable::Rooms, "*", {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abbrev);
    GoTo(EntityTableOf(*data_, c.kind), "ABREV", c.abbrev);
    window_->ShowEntityLines(c.kind);
    std::vector<long long> shown = Ids(view);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.lines);
    EXPECT_TRUE(window_->EntityPageShown(c.kind));
    EXPECT_EQ(window_->ActiveDataSet, &view);
  }

  // The single room stands in any of the five fields; a line with a second
  // room is no room's own.
  view.SetFiltered(false);
  data_->SuppressHooks = 1;
  view.SetIndexName("ID");
  ASSERT_TRUE(view.FindKey(7));
  view.Edit();
  view.SetText("AULA0", "");
  view.SetText("AULA2", "A2");
  view.Post();
  data_->SuppressHooks = 0;
  GoTo(rooms, "ABREV", "A2");
  window_->ShowEntityLines(EntityTable::Rooms);
  EXPECT_EQ(view.RowCount(), 3);
  EXPECT_TRUE(Shows(view, 7));
  for (const char* abbrev : {"A1", "A2"}) {
    GoTo(rooms, "ABREV", abbrev);
    window_->ShowEntityLines(EntityTable::Rooms);
    EXPECT_FALSE(Shows(view, 8)) << abbrev;
  }

  // An abbreviation is a value, not filter text: a quote in it is only a
  // character.
  GoTo(EntityTableOf(*data_, EntityTable::Teachers), "ABREV", "P1");
  data_->TablaProf.Edit();
  data_->TablaProf.SetText("ABREV", "P'1");
  window_->ShowEntityLines(EntityTable::Teachers);
  EXPECT_EQ(view.RowCount(), 0);
  data_->TablaProf.Cancel();
}

TEST_F(EntityPagesTest, TheGridsShowEveryCellOfTheWeekAndTheModelKeepsThem) {
  struct Case {
    int days, hours;
    std::size_t first, second;
  } cases[] = {{5, 12, 120, 0}, {7, 20, 200, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days * c.hours);
    TimetableModel& m = Model();
    m.Parameters.DaysPerWeek = c.days;
    m.Parameters.HoursPerDay = c.hours;
    std::fill(std::begin(m.Teachers[0].CUAD), std::end(m.Teachers[0].CUAD), '1');
    m.Teachers[0].CUAD[2 * c.days * c.hours - 1] = '3';
    MakeWindow();
    dbase::Table& teachers = data_->TablaProf;
    GoTo(teachers, "ABREV", "P1");
    const std::string first = teachers.GetText("CUAD1");
    const std::string second = teachers.GetText("CUAD2");
    EXPECT_EQ(first.size(), c.first);
    EXPECT_EQ(second.size(), c.second);
    EXPECT_EQ((first + second).back(), '3');

    // The grid and the preferences are the preference editor's: what the
    // table holds of them is never read back.
    window_->GuardarProf();
    const std::string cells(std::begin(m.Teachers[0].CUAD), std::end(m.Teachers[0].CUAD));
    const std::string preferences(std::begin(m.Teachers[0].PREF), std::end(m.Teachers[0].PREF));
    teachers.Edit();
    teachers.SetText("CUAD1", std::string(c.first, '0'));
    teachers.SetText("PREF", "1-3");
    teachers.SetText("NOMBRE", "Ana");
    teachers.Post();
    window_->GuardarProf();
    EXPECT_EQ(std::string(std::begin(m.Teachers[0].CUAD), std::end(m.Teachers[0].CUAD)), cells);
    EXPECT_EQ(std::string(std::begin(m.Teachers[0].PREF), std::end(m.Teachers[0].PREF)), preferences);
    EXPECT_EQ(FieldText(m.Teachers[0].NOMBRE), "Ana");
  }
}

TEST_F(EntityPagesTest, GroupsAndRoomsGoBackIntoTheirRecords) {
  MakeWindow();
  TimetableModel& m = Model();
  const std::string cells(std::begin(m.Rooms[1].CUAD), std::end(m.Rooms[1].CUAD));
  dbase::Table& groups = data_->TablaGrup;
  GoTo(groups, "ABREV", "2A");
  groups.Edit();
  groups.SetText("TURNO", "T");
  groups.SetText("TUTOR", "P2");
  groups.SetText("DESCRIP", "Segundo A");
  groups.SetNumber("MAXALUM", 28);
  groups.Post();
  dbase::Table& rooms = data_->TablaAula;
  GoTo(rooms, "ABREV", "A2");
  rooms.Edit();
  rooms.SetText("NOMBRE", "Aula dos");
  rooms.SetText("EDIFICIO", "B");
  rooms.SetNumber("MAXALUM", 30);
  rooms.Post();
  window_->GuardarTodo();

  const EntityRecord& group = m.Groups[2];
  EXPECT_EQ(FieldText(group.ABREV), "2A");
  EXPECT_EQ(FieldText(group.TURNO), "T");
  EXPECT_EQ(FieldText(group.NIVEL), "ESO");
  EXPECT_EQ(FieldText(group.CURSO), "2");
  EXPECT_EQ(FieldText(group.TUTOR), "P2");
  EXPECT_EQ(FieldText(group.DESCRIP), "Segundo A");
  EXPECT_EQ(group.MAXALUM, 28);
  EXPECT_EQ(m.GroupCount, 3);
  const EntityRecord& room = m.Rooms[1];
  EXPECT_EQ(FieldText(room.NOMBRE), "Aula dos");
  EXPECT_EQ(room.EDIFICIO[0], 'B');
  EXPECT_EQ(room.MAXALUM, 30);
  EXPECT_EQ(std::string(std::begin(room.CUAD), std::end(room.CUAD)), cells);
  EXPECT_EQ(m.RoomCount, 3);
}

TEST_F(EntityPagesTest, TeachersSubjectsStoreOnlyTheTeachersTheyName) {
  MakeWindow();
  window_->ShowTeacherSubjects();
  dbase::Table& table = data_->TablaAsigProf;
  ASSERT_EQ(table.RowCount(), 1);
  table.Edit();
  const char* teachers[] = {"P3", "*", "P*", "PX", "P1"};
  const char* groups[] = {"1", "3", "2", "4", ""};
  for (int k = 0; k < 5; ++k) {
    table.SetText("PR" + std::to_string(k + 1), teachers[k]);
    table.SetText("NGR" + std::to_string(k + 1), groups[k]);
  }
  table.Post();
  // A placeholder row leaves its record free.
  data_->SuppressHooks = 1;
  table.Append();
  table.SetNumber("ID", 1);
  table.SetText("ASIG", "-");
  table.SetText("PR1", "P1");
  table.Post();
  data_->SuppressHooks = 0;
  window_->GuardarAsigProf();

  const TimetableModel& m = Model();
  const TeacherSubjectRecord& row = m.TeacherSubjects[0];
  struct Slot {
    const char* text;
    int32_t teacher;
    int groups;
  } expected[] = {{"P3", 2, 1}, {"", NoEntry, 0}, {"P*", NoEntry, 0}, {"PX", NoEntry, 0}, {"P1", 0, 0}};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FieldText(row.PR[k]), expected[k].text);
    EXPECT_EQ(row.TeacherIndexes[k], expected[k].teacher);
    EXPECT_EQ(row.NGR[k], expected[k].groups);
  }
  EXPECT_EQ(m.TeacherSubjectCount, 1);
  EXPECT_EQ(m.TeacherSubjects[1].ID, NoEntry);
}

TEST_F(EntityPagesTest, AConnectionShowsItsLinesByItsKind) {
  MakeWindow();
  Model().Connections[7].ConnectionKind = 1;
  window_->SetPage(DataPage::TabConex);
  dbase::Table& connections = data_->TablaConex;
  dbase::Table& view = data_->TablaAsigEstruct;
  GoTo(connections, "ABREV", "005");
  ASSERT_TRUE(window_->ShowConnectionLines());
  EXPECT_FALSE(window_->ShownConnectionFlexible());
  EXPECT_EQ(Ids(view), (std::vector<long long>{3, 4}));
  // Moving to the next connection follows it.
  connections.Next();
  window_->ConnectionRowChanged();
  EXPECT_TRUE(window_->ShownConnectionFlexible());
  EXPECT_EQ(Ids(view).size(), 2u);
  EXPECT_TRUE(Shows(view, 5) && Shows(view, 6));

  // A normal connection numbered like a flexible one shows its NCON lines.
  Model().Connections[7].ConnectionKind = 0;
  window_->ConnectionRowChanged();
  EXPECT_FALSE(window_->ShownConnectionFlexible());
  EXPECT_EQ(view.RowCount(), 0);
}

TEST_F(EntityPagesTest, AnErrorRowLeadsToItsRecordWhateverTheOrderShown) {
  Model().Teachers[1].N = 20;
  MakeWindow();
  dbase::Table& teachers = data_->TablaProf;
  // The list was written with the teachers in N order (P1, P3, *, P2);
  // they are now ordered by abbreviation.
  teachers.SetIndexName("ABREV");
  DataWindowCycle::ErrorRowPlace place;
  ASSERT_TRUE(window_->OpenErrorRow("PROFES", 1, -1, 2, place));
  EXPECT_EQ(place.Page, DataPage::TabProfes);
  EXPECT_EQ(window_->Page(), DataPage::TabProfes);
  EXPECT_EQ(teachers.GetText("ABREV"), "P3");
  // Without a key the row is counted in N order.
  teachers.SetIndexName("ABREV");
  ASSERT_TRUE(window_->OpenErrorRow("PROFES", 3, -1, -1, place));
  EXPECT_EQ(teachers.GetText("ABREV"), "P2");

  // A line hidden by the lines' own filter is shown again to be reached.
  dbase::Table& lines = data_->TablaAsig;
  window_->SetPage(DataPage::TabAsig);
  lines.SetFilter(dbase::Filter::Equal("GRUP", "1A"));
  lines.SetFiltered(true);
  ASSERT_TRUE(window_->OpenErrorRow("ASIG", 0, 2, 5, place));
  EXPECT_EQ(lines.GetInteger("ID"), 5);
  EXPECT_EQ(place.Field, "EDIFICIO");
  // A subject name points at its column; an unknown word leads nowhere.
  ASSERT_TRUE(window_->OpenErrorRow("NOMASG", 3, 2, 3, place));
  EXPECT_EQ(data_->TablaNomAsg.GetText("ABREV"), "EF");
  EXPECT_EQ(place.Field, "POND");
  EXPECT_FALSE(window_->OpenErrorRow("", -1, -1, -1, place));
}

TEST_F(EntityPagesTest, TheChecksNameTheRecordOfEachFinding) {
  BreakEveryTable();
  MakeWindow();
  static_cast<void>(window_->ComprobarDatos());
  const std::vector<DataErrorRow>& rows = services_.Rows();
  int keyed = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const DataErrorRow& row = rows[r];
    SCOPED_TRACE(row.Text);
    EXPECT_EQ(DataEntry().ErrorRowKey(static_cast<int>(r), row.TableWord, row.Linea), row.Key);
    if (row.Linea < 0) {
      EXPECT_EQ(row.Key, -1);
      continue;
    }
    ++keyed;
    if (row.TableWord == "PROFES") {
      EXPECT_EQ(row.Key, 2);  // P3's grid
    }
    if (row.TableWord == "AULAS") {
      EXPECT_EQ(row.Key, 2);  // LAB
    }
    if (row.TableWord == "GRUPOS") {
      EXPECT_EQ(row.Key, 1);  // 1B
    }
  }
  EXPECT_GT(keyed, 4);
  // A row that no longer holds what was written there leads nowhere.
  EXPECT_EQ(DataEntry().ErrorRowKey(0, "OTRA", 7), -1);
  EXPECT_EQ(DataEntry().ErrorRowKey(static_cast<int>(rows.size()), "", -1), -1);
}

TEST_F(EntityPagesTest, OrderingAPageOrdersItsTablesAndNumbersItsRecordsSo) {
  TimetableModel& m = Model();
  m.Teachers[0].N = 20;
  m.Teachers[1].N = 30;
  m.Teachers[2].N = 10;
  MakeWindow();
  const auto positions = [] {
    std::vector<int> at;
    for (int t = 0; t < 3; ++t) at.push_back(RowPositions.At(RowTable::Teachers, t));
    return at;
  };
  window_->OrderEntities(EntityTable::Teachers, 1);
  EXPECT_EQ(positions(), (std::vector<int>{2, 3, 1}));
  window_->OrderEntities(EntityTable::Teachers, 2);
  EXPECT_EQ(data_->TablaProf.IndexName(), "ABREV");
  EXPECT_EQ(data_->TablaProfList.IndexName(), "ABREV");
  EXPECT_EQ(positions(), (std::vector<int>{1, 2, 3}));

  struct Case {
    EntityTable kind;
    int tag;
    const char* index;
  } cases[] = {{EntityTable::Teachers, 4, "DEPART"}, {EntityTable::Groups, 3, "TNCG"}, {EntityTable::Rooms, 2, "NOMBRE"},
               {EntityTable::Rooms, 4, "EDIFICIO"}, {EntityTable::Rooms, 1, "N"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    window_->OrderEntities(c.kind, c.tag);
    EXPECT_EQ(EntityTableOf(*data_, c.kind).IndexName(), c.index);
  }
  // A button the page does not have orders nothing.
  window_->OrderEntities(EntityTable::Groups, 4);
  EXPECT_EQ(data_->TablaGrup.IndexName(), "TNCG");
}

TEST_F(EntityPagesTest, NewTeachersSubjectRowsEachHaveTheirOwnRecord) {
  MakeWindow();
  window_->SetPage(DataPage::TabAsigProf);
  window_->ShowTeacherSubjects();
  dbase::Table& table = data_->TablaAsigProf;
  // Two new rows, both still placeholders: neither record is in use yet.
  for (int i = 0; i < 2; ++i) {
    table.Append();
    table.Post();
  }
  std::vector<long long> ids = Ids(table);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<long long>{0, 1, 2}));
  // Filled in, each is a record of its own.
  for (const auto& [id, subject] : {std::pair{1, "MAT"}, std::pair{2, "LEN"}}) {
    GoTo(table, "ID", std::to_string(id));
    table.Edit();
    table.SetText("ASIG", subject);
    table.SetText("NIVEL", "ESO");
    table.Post();
  }
  EXPECT_EQ(FieldText(Model().TeacherSubjects[1].ASIG), "MAT");
  EXPECT_EQ(FieldText(Model().TeacherSubjects[2].ASIG), "LEN");
}
