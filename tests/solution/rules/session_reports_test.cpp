// The session reports of the solution window: which sessions each lists,
// the rows written for them, and the titles and columns of the report
// grids.
#include "solution/rules/session_reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "solution/timetable_school.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace {

class SessionReportsTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    std::memcpy(savedDays_, DayNames, sizeof DayNames);
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    group_ = AddEntity(EntityTable::Groups, "1A");
    room_ = AddEntity(EntityTable::Rooms, "R1");
  }
  void TearDown() override { std::memcpy(DayNames, savedDays_, sizeof DayNames); }

  // The sessions the report lists, in the order of its rows.
  static std::vector<int> Listed(ReportTab report) {
    std::vector<int> sessions;
    for (int s = 0; s <= Model().LastSessionIndex; ++s) {
      if (SessionListed(report, s)) sessions.push_back(s);
    }
    return sessions;
  }

  // An unplaced one-hour session of a new subject taught by `teacher`.
  int Unplaced(const char* subject, int32_t teacher) {
    const int line = Line(AddSubjectName(subject), group_, teacher == ToBeChosen ? NoEntry : teacher, room_);
    const int session = rings_.AddBlock(1, TestMember{.line = line, .group = group_, .teacher = teacher, .room = room_});
    Model().Sessions[session].SubjectName = Model().SubjectLines[line].SubjectNameIndex;
    return session;
  }

  int ana_ = 0, luis_ = 0, group_ = 0, room_ = 0;
  char savedDays_[7][21];
};

}  // namespace

// One school with a session for every report: a fixed block of three hours,
// a session whose teacher is still to be chosen, one reassigned by hand and
// not placed, a marked one on a prohibited cell, one on an unwanted cell.
TEST_F(SessionReportsTest, EachReportListsTheFirstUnitOfItsSessions) {
  const int block = Place(Line(AddSubjectName("MAT"), group_, ana_, room_, "3"), CellOf(1, 0), 3);
  for (int s = block; s < block + 3; ++s) Model().Sessions[s].SessionFlags = SessionFixed;
  const int chosenLater = Unplaced("FIS", ToBeChosen);
  const int reassigned = Unplaced("LEN", ana_);
  Model().Sessions[reassigned].TeacherOverride = luis_;
  const int prohibited = Place(Line(AddSubjectName("QUI"), group_, luis_, room_), CellOf(2, 2));
  Model().Sessions[prohibited].SessionFlags = SessionMarked;
  Model().Teachers[luis_].CUAD[CellOf(2, 2)] = 'x';
  const int unwanted = Place(Line(AddSubjectName("BIO"), group_, luis_, room_), CellOf(3, 0));
  Model().Teachers[luis_].CUAD[CellOf(3, 0) + 1] = 'p';

  const struct {
    ReportTab report;
    std::vector<int> sessions;
  } cases[] = {
      {ReportTab::SinColocar, {chosenLater, reassigned}},
      {ReportTab::Colocadas, {block, prohibited, unwanted}},
      {ReportTab::Fijas, {block}},
      {ReportTab::Marcadas, {prohibited}},
      {ReportTab::Reasignadas, {reassigned}},
      {ReportTab::NoProhib, {prohibited}},
      {ReportTab::NoPref, {unwanted}},
      {ReportTab::NoAlter, {}},
      {ReportTab::InfoProf, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(InfoOf(c.report).Kind);
    EXPECT_EQ(Listed(c.report), c.sessions);
  }

  // The rows: the block's length from its first unit, the teacher still to
  // be chosen left empty, the own teacher beside the reassigned one.
  const SessionReportRow first = SessionReportRowOf(block, 0);
  EXPECT_EQ(first.Num, 1);
  EXPECT_EQ(first.Posicion, block);
  EXPECT_EQ(first.Asig, "MAT");
  EXPECT_EQ(first.Prof + "|" + first.ProfR + "|" + first.Grup + "|" + first.GrupR + "|" + first.Aula + "|" + first.AulaR,
            "ANA||1A||R1|");
  EXPECT_EQ(first.Sesion, "3.0");
  EXPECT_EQ(first.Con + "|" + first.ConFlex + "|" + first.NivelCon, "||");
  EXPECT_EQ(first.DiaHora, "MARTES (1.0)");
  EXPECT_EQ(SessionReportRowOf(chosenLater, 0).Prof, "");
  EXPECT_EQ(SessionReportRowOf(chosenLater, 0).DiaHora, ".......");
  const SessionReportRow moved = SessionReportRowOf(reassigned, 1);
  EXPECT_EQ(moved.Num, 2);
  EXPECT_EQ(moved.Prof + "|" + moved.ProfR, "ANA|LUIS");
  // A chosen teacher shows where the line has none.
  Model().Sessions[chosenLater].ChosenTeacher = luis_;
  EXPECT_EQ(SessionReportRowOf(chosenLater, 0).Prof, "LUIS");
}

// The texts cut to their fields: a half hour, ten hours, and a day name of
// nine letters with a two-digit hour.
TEST_F(SessionReportsTest, LengthsAndPositionsAreCutToTheirFields) {
  TimetableModel& model = Model();
  model.Parameters.HoursPerDay = 12;
  model.Parameters.HalfHourMode = 1;
  const int line = Line(AddSubjectName("MAT"), group_, ana_, room_);
  const int half = rings_.AddBlock(1, TestMember{.line = line, .teacher = ana_, .length = 1});
  const int long_ = rings_.AddBlock(20, TestMember{.line = line, .teacher = ana_, .length = 1});
  // Wednesday, second half of the tenth hour.
  PlaceRing(half, 2 * 24 + 19);
  EXPECT_EQ(SessionReportRowOf(half, 0).Sesion, "0.5");
  EXPECT_EQ(SessionReportRowOf(long_, 0).Sesion, "10.") << "10.0 kept to three characters";
  EXPECT_EQ(SessionReportRowOf(long_ + 19, 0).Sesion, "0.5") << "from its unit on";
  EXPECT_EQ(SessionReportRowOf(half, 0).DiaHora, "MIERCOLES (10.5") << "16 characters cut to 15";

  // The table cuts them alike.
  TempFolder folder;
  CreateWorkTable(*FindWorkTable("Coloc"), folder.Path());
  dbase::Table table("TablaColocadas");
  table.SetDatabaseName(folder.Path());
  table.SetTableName("Coloc.dbf");
  table.Open();
  ASSERT_EQ(AppendSessionReport(ReportTab::Colocadas, table), 1);
  table.First();
  EXPECT_EQ(table.GetInteger("POSICION"), half);
  EXPECT_EQ(table.GetInteger("NUM"), 1);
  EXPECT_EQ(table.GetText("DIAHORA"), "MIERCOLES (10.5");
  EXPECT_EQ(table.GetText("PROF"), "ANA");
}

// "No cumplen alter.": with w weekly sessions and D days, tested from w = 2
// to D - 2 only, at level 1 when w = D - 2 and at level 2 below.
TEST_F(SessionReportsTest, AlternationIsTestedAtTheLevelOfItsWeeklySessions) {
  const struct {
    int days;
    int weekly;
    std::vector<int> placedOn;  // days of the week, one session each
    int listed;
  } cases[] = {
      {5, 2, {0, 1}, 2},     // level 2: a neighbouring day holds it
      {5, 3, {0, 1, 3}, 0},  // level 1: no two days in a row around or on one side
      {5, 3, {0, 1, 2}, 3},
      {5, 4, {0, 1, 2, 3}, 0},  // never tested
      {2, 2, {0, 1}, 0},        // never tested
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.days) + " days, " + std::to_string(c.weekly) + " a week");
    ResetCurrentModel();
    rings_ = RingBuilder();
    Model().Parameters.DaysPerWeek = c.days;
    const int teacher = AddEntity(EntityTable::Teachers, "ANA");
    const int group = AddEntity(EntityTable::Groups, "1A");
    const int line = Line(AddSubjectName("MAT"), group, teacher, NoEntry, std::to_string(c.weekly));
    ASSERT_TRUE(Model().AllocateSubjectLineDerived());
    Model().SubjectLineDerived[line].WeeklySessions = c.weekly;
    for (int day : c.placedOn) Place(line, CellOf(day, 0));
    EXPECT_EQ(static_cast<int>(Listed(ReportTab::NoAlter).size()), c.listed);
  }
}

TEST_F(SessionReportsTest, AnEmptySolutionListsNothing) {
  TempFolder folder;
  CreateWorkTable(*FindWorkTable("SinColoc"), folder.Path());
  dbase::Table table("TablaSinColocar");
  table.SetDatabaseName(folder.Path());
  table.SetTableName("SinColoc.dbf");
  table.Open();
  for (const ReportTabInfo& info : ReportTabs()) EXPECT_EQ(AppendSessionReport(info.Tab, table), 0) << info.Kind;
  EXPECT_TRUE(table.IsEmpty());
}

// The titles in the language of the program (no language file: the
// Spanish ones) and the columns a 5 x 6 week without flexible connections
// leaves out.
TEST_F(SessionReportsTest, TitlesAndHiddenColumns) {
  const auto title = [](ReportTab tab, const char* field) {
    for (const ReportColumn& column : ReportColumns(tab)) {
      if (column.Field == field) return column.Title;
    }
    return std::string("<none>");
  };
  EXPECT_EQ(title(ReportTab::Colocadas, "CON"), "Conexi\xF3n");
  EXPECT_EQ(title(ReportTab::Colocadas, "NIVELCON"), "Nivel~Conexion");
  EXPECT_EQ(title(ReportTab::Fijas, "PROFR"), "Prof.~Reasig");
  EXPECT_EQ(title(ReportTab::NoAlter, "DIAHORA"), "D\xED" "a (Hora)");
  EXPECT_EQ(title(ReportTab::InfoProf, "MAXMIN"), "Cumple Max/Min.Ses.Prof");
  EXPECT_EQ(title(ReportTab::AulasDisp, "NOMAULA"), "Nombre");
  EXPECT_EQ(title(ReportTab::ProfDisp, "S12"), "S~12");
  EXPECT_EQ(title(ReportTab::SinColocar, "POSICION"), "<none>");
  EXPECT_EQ(ReportColumns(ReportTab::ProfDisp).size(), 3u + 140u);

  const struct {
    ReportTab tab;
    const char* field;
    bool hidden;
  } cases[] = {
      {ReportTab::NoPref, "CONFLEX", true}, {ReportTab::NoPref, "NIVELCON", true}, {ReportTab::NoPref, "CON", false},
      {ReportTab::ProfDisp, "V6", false},   {ReportTab::ProfDisp, "V7", true},     {ReportTab::AulasDisp, "S1", true},
      {ReportTab::AulasDisp, "L1", false},  {ReportTab::ProfDisp, "NOMPROF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportColumnHidden(c.tab, c.field), c.hidden) << c.field;
  Model().Parameters.UseFlexibleConnections = 1;
  EXPECT_FALSE(ReportColumnHidden(ReportTab::NoPref, "CONFLEX"));
}
