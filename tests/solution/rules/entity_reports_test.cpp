// The reports on teachers and rooms: each teacher's hours, gaps, presence
// and daily limits, and the free hours of teachers and rooms.
#include "solution/rules/entity_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "solution/rules/entity_statistics.h"
#include "solution/timetable_school.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace {

class EntityReportsTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    group_ = AddEntity(EntityTable::Groups, "1A");
  }

  // A teacher with her own line of `hours` weekly hours.
  int Teacher(const char* abbrev, const char* hours, int most = 5, int fewest = 2) {
    const int teacher = AddEntity(EntityTable::Teachers, abbrev);
    Model().Teachers[teacher].MAXHDIA = most;
    Model().Teachers[teacher].MINHDIA = fewest;
    lines_[teacher] = Line(AddSubjectName(abbrev), group_, teacher, NoEntry, hours);
    return teacher;
  }

  // The table of a report in a fresh folder, open.
  dbase::Table& Report(const char* file, const char* component) {
    CreateWorkTable(*FindWorkTable(file), folder_.Path());
    table_ = std::make_unique<dbase::Table>(component);
    table_->SetDatabaseName(folder_.Path());
    table_->SetTableName(file);
    table_->Open();
    return *table_;
  }

  int group_ = 0;
  std::map<int, int> lines_;
  TempFolder folder_;
  std::unique_ptr<dbase::Table> table_;
};

}  // namespace

TEST_F(EntityReportsTest, TeacherStatisticsAndDailyLimits) {
  // Monday's hours 1-2 (one block) and 5; nothing else all week.
  const int ana = Teacher("ANA", "3");
  Place(lines_[ana], CellOf(0, 0), 2);
  Place(lines_[ana], CellOf(0, 4));
  // Four hours to teach, none placed.
  const int luis = Teacher("LUIS", "4");
  // No hours a day at most: a session of type "G" does not count, another does.
  const int eva = Teacher("EVA", "2", 0, 0);
  const int duty = Place(lines_[eva], CellOf(1, 5));
  Model().Sessions[duty].Type = 'G';
  // A session of two hours in one unit on Monday, one hour on Tuesday.
  const int pepe = Teacher("PEPE", "3", 2, 2);
  const int twoHours = rings_.Add({TestMember{.line = lines_[pepe], .teacher = pepe, .length = 4}});
  PlaceRing(twoHours, CellOf(0, 0));
  Place(lines_[pepe], CellOf(1, 0));
  // A deleted teacher has no row.
  Model().Teachers[AddEntity(EntityTable::Teachers, "OLD")].ID = NoEntry;

  const TeacherStatisticsRow first = TeacherStatisticsRowOf(ana);
  EXPECT_EQ(first.Num, ana + 1);
  EXPECT_EQ(first.Prof, "ANA");
  EXPECT_EQ(first.Puestas, 3.0);
  EXPECT_EQ(first.SinPoner, 0.0);
  EXPECT_EQ(first.Huecos, 2.0);
  EXPECT_EQ(first.Permanen, 5.0);
  EXPECT_EQ(first.HDispExt, 25.0) << "30 hours less 5 at school";
  // The free days are not short ones.
  EXPECT_EQ(first.MaxMin, "Si / Si");

  const TeacherStatisticsRow idle = TeacherStatisticsRowOf(luis);
  EXPECT_EQ(idle.Puestas + idle.Huecos + idle.Permanen, 0.0);
  EXPECT_EQ(idle.SinPoner, 4.0);
  EXPECT_EQ(idle.HDispExt, 30.0);
  EXPECT_EQ(idle.MaxMin, "Si / Si");

  EXPECT_EQ(TeacherStatisticsRowOf(eva).Puestas, 1.0) << "a duty is placed time";
  EXPECT_EQ(TeacherStatisticsRowOf(eva).MaxMin, "Si / Si");
  Place(lines_[eva], CellOf(2, 5));
  EXPECT_EQ(TeacherStatisticsRowOf(eva).MaxMin, "No / Si");

  // Two hours on Monday are the most allowed; one hour on Tuesday is short.
  EXPECT_EQ(TeacherStatisticsRowOf(pepe).Puestas, 3.0);
  EXPECT_EQ(TeacherStatisticsRowOf(pepe).MaxMin, "Si / No");

  // The limits are hours also when the time unit is half an hour.
  Model().Parameters.HalfHourMode = 1;
  EXPECT_EQ(TeacherStatisticsRowOf(pepe).MaxMin, "Si / No");
  Model().Parameters.HalfHourMode = 0;

  // A break after the third hour: two bands, nothing across it.
  Model().Parameters.Cuts[0] = 3;
  EXPECT_EQ(TeacherStatisticsRowOf(ana).Permanen, 3.0);
  EXPECT_EQ(TeacherStatisticsRowOf(ana).Huecos, 0.0);

  dbase::Table& table = Report("infoprof.dbf", "TablaInfoProf");
  EXPECT_EQ(AppendTeacherStatistics(table), 4);
  table.First();
  EXPECT_EQ(table.GetText("PROF"), "ANA");
  EXPECT_EQ(table.GetNumber("PERMANEN"), 3.0);
  EXPECT_EQ(table.GetText("MAXMIN"), "Si / Si");
  table.Last();
  EXPECT_EQ(table.GetText("PROF"), "PEPE");
  EXPECT_EQ(table.GetInteger("NUM"), pepe + 1);
}

TEST_F(EntityReportsTest, FreeHoursOfTeachersAndRooms) {
  TimetableModel& model = Model();
  model.Parameters.HalfHourMode = 1;
  const int ana = Teacher("ANA", "1");
  // The second half of Monday's first hour.
  const int half = rings_.Add({TestMember{.line = lines_[ana], .teacher = ana, .length = 1}});
  PlaceRing(half, 1);
  EXPECT_FALSE(HourFree(EntityTable::Teachers, ana, 0, 0)) << "an hour is free only when both halves are";
  EXPECT_TRUE(HourFree(EntityTable::Teachers, ana, 0, 1));

  // A room with a session in its second layer only: free in the report,
  // busy in its figures.
  const int lab = AddEntity(EntityTable::Rooms, "LAB");
  int32_t* layers = model.Occupancy(EntityTable::Rooms, lab);
  layers[GridCells + 2] = layers[GridCells + 3] = half;
  EXPECT_TRUE(HourFree(EntityTable::Rooms, lab, 0, 1));
  int presence = 0, gaps = 0, unplaced = 0, placed = 0;
  EstadisticasProfesor(EntityTable::Rooms, lab, presence, gaps, unplaced, placed);
  EXPECT_EQ(placed, 2);

  dbase::Table& table = Report("profdisp.dbf", "TablaProfDisp");
  EXPECT_EQ(AppendAvailability(EntityTable::Teachers, table), 1);
  table.First();
  EXPECT_EQ(table.GetText("PROF"), "ANA");
  EXPECT_EQ(table.GetText("L1"), "");
  EXPECT_EQ(table.GetText("L2"), "D");
  EXPECT_EQ(table.GetText("V6"), "D");
  EXPECT_EQ(table.GetText("L7"), "") << "outside the week";
  EXPECT_EQ(table.GetText("S1"), "");
}
