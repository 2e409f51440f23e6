// The department lines page without its widgets: the load and commit of its
// table, the totals, the cell rules, and the department lines built from
// subject lines (the rebuild and the lines sent to a department).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/line_entry.h"
#include "department_fixture.h"
#include "engine/model/text_utilities.h"
#include "storage/data_set_file.h"
#include "window_cycle_fixture.h"

namespace {

class DepartmentWindow : public DataWindowCycle {
 public:
  explicit DepartmentWindow(TDataMod& data) : DataWindowCycle(data) {}
  using DataWindowCycle::SetPage;

  std::vector<DepartmentTotals> shown;

 protected:
  void ShowDepartmentTotals(const DepartmentTotals& totals) override { shown.push_back(totals); }
};

// The school of the checks, P1 and P2 in "Ciencias" and P3 in "O'Neil".
class DepartmentPageTest : public WindowCycleFixture<DepartmentWindow> {
 protected:
  void SetUp() override {
    WindowCycleFixture::SetUp();
    TimetableModel& model = Model();
    SetField(model.Teachers[0].DEPART, "Ciencias");
    SetField(model.Teachers[1].DEPART, "Ciencias");
    SetField(model.Teachers[2].DEPART, "O'Neil");
  }

  // The window made over the model, on the department page.
  void ShowPage() {
    FillDataSetWorkTables();
    MakeWindow();
    window_->SetPage(DataPage::TabDepart);
    window_->TabDepartShow();
    UnsavedEdits = false;
  }

  dbase::Table& Lines() { return data_->TablaAsigDepart; }

  std::vector<std::string> Column(const dbase::Table& table, const char* field) const {
    std::vector<std::string> values;
    for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
    return values;
  }
};

TEST_F(DepartmentPageTest, EveryFieldGoesToTheTableAndBackUnchanged) {
  // Slot 2 takes no groups ("0" stays as typed), slot 3 names no teacher.
  AddDepartmentLine({.subject = "MAT",
                     .hours = "1\xBD",
                     .sessions = "1\xBD",
                     .type = 'G',
                     .groups = 3,
                     .letters = "A,B",
                     .undetermined = true,
                     .slots = {{"P1", 2, "A,B"}, {"P2", 0, ""}, {"PX"}}});
  AddDepartmentLine({.subject = "FIS"});
  AddDepartmentLine({.department = "O'Neil", .subject = "LEN", .course = "2", .active = false});
  storage::FreeTeacherList(Model().DepartmentLines[1]);  // a free record between two lines
  ShowPage();
  const std::string before = PlanningImage();

  dbase::Table& lines = Lines();
  ASSERT_EQ(lines.RowCount(), 1);
  const dbase::RecordView row = lines.RowData(0);
  EXPECT_EQ(row.Text("ASIG"), "MAT");
  EXPECT_EQ(row.Text("NHORAS"), "1\xBD");
  EXPECT_EQ(row.Text("TIPO"), "G");
  EXPECT_EQ(row.Text("GRUPOS"), "A,B");
  EXPECT_TRUE(row.Bool("MARCA"));
  EXPECT_TRUE(row.Bool("PROFINDET"));
  EXPECT_EQ(row.Text("PR1") + "|" + row.Text("NGR1") + "|" + row.Text("GR1"), "P1|2|A,B");
  EXPECT_EQ(row.Text("PR2") + "|" + row.Text("NGR2"), "P2|0");
  EXPECT_EQ(row.Text("PR3") + "|" + row.Text("NGR3"), "PX|0");
  // The table keeps the half hour; the model whole hours.
  EXPECT_EQ(row.Text("THORAS"), "4.5");
  EXPECT_EQ(Model().DepartmentLines[0].THORAS, 4);

  window_->GuardarAsigDepart();
  EXPECT_TRUE(PlanningImage() == before) << "the commit changed the model";
  EXPECT_EQ(Model().DepartmentLineCount, 3);
  EXPECT_FALSE(UnsavedEdits);
}

TEST_F(DepartmentPageTest, AnEmptyDepartmentListGetsTheDepartmentDash) {
  FillDataSetWorkTables();
  MakeWindow();
  dbase::Table& departments = data_->TablaDepart;
  departments.Close();
  data_->VaciarTabla(departments);
  window_->SetPage(DataPage::TabDepart);
  window_->TabDepartShow();
  EXPECT_EQ(Column(departments, "DEP"), std::vector<std::string>{"-"});
  ASSERT_FALSE(window_->shown.empty());
  EXPECT_EQ(window_->shown.back().Department, "-");
}

TEST_F(DepartmentPageTest, TheTotalsCountHalfHoursAndLinesThatAreNoLinesYet) {
  AddDepartmentLine({.hours = "1\xBD", .sessions = "1\xBD", .groups = 3});
  AddDepartmentLine({.department = "O'Neil", .subject = "LEN", .groups = 5});
  ShowPage();
  ASSERT_FALSE(window_->shown.empty());
  EXPECT_EQ(window_->shown.back().Department, "Ciencias");
  EXPECT_EQ(window_->shown.back().Teachers, 2);
  EXPECT_EQ(window_->shown.back().Hours, 4.5);

  // A line without its subject yet counts in the totals, and is no record.
  dbase::Table& lines = Lines();
  lines.Append();
  const int id = static_cast<int>(lines.GetInteger("ID"));
  lines.SetText("ASIG", "-");
  lines.SetNumber("NGRUPOS", 2);
  lines.SetText("NHORAS", "2");
  lines.Post();
  EXPECT_EQ(window_->TotalesDepart().Hours, 8.5);
  window_->GuardarAsigDepart();
  EXPECT_EQ(Model().DepartmentLines[static_cast<std::size_t>(id)].ID, NoEntry);
}

TEST_F(DepartmentPageTest, EachDepartmentShowsItsOwnLinesAndTeachersWhateverItsName) {
  AddDepartmentLine({.subject = "MAT"});
  AddDepartmentLine({.department = "O'Neil", .subject = "LEN", .slots = {{"P3", 1}}});
  ShowPage();
  EXPECT_EQ(Column(Lines(), "ASIG"), std::vector<std::string>{"MAT"});
  EXPECT_EQ(Column(data_->TablaProfList, "ABREV"), (std::vector<std::string>{"P1", "P2"}));

  ASSERT_TRUE(data_->TablaDepart.FindKey(dbase::Key("O'Neil")));
  window_->DepartmentRowChanged();
  EXPECT_EQ(Column(Lines(), "ASIG"), std::vector<std::string>{"LEN"});
  EXPECT_EQ(Column(Lines(), "N"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column(data_->TablaProfList, "ABREV"), std::vector<std::string>{"P3"});
  EXPECT_EQ(window_->shown.back().Department, "O'Neil");
  EXPECT_EQ(window_->shown.back().Teachers, 1);
}

TEST_F(DepartmentPageTest, ATypedLineIsStoredAndTheCellRulesFillItIn) {
  ShowPage();
  dbase::Table& lines = Lines();
  lines.Append();
  const int id = static_cast<int>(lines.GetInteger("ID"));
  const DepartmentLineRecord& record = Model().DepartmentLines[static_cast<std::size_t>(id)];
  EXPECT_EQ(lines.GetText("DEPART"), "Ciencias");
  // The first cell change: "." becomes "-", nothing else.
  window_->DepartmentCellChanged();
  EXPECT_EQ(lines.GetText("ASIG"), "-");

  lines.Edit();
  lines.SetText("ASIG", "FIS");
  lines.SetText("NHORAS", "3");
  window_->DepartmentCellChanged();
  EXPECT_EQ(lines.GetText("SESI"), "111");
  EXPECT_EQ(FieldText(record.ASIG), "FIS");
  EXPECT_EQ(FieldText(record.SESI), "111");
  EXPECT_EQ(record.SubjectNameIndex, 2);
  EXPECT_TRUE(UnsavedEdits);

  // Sessions typed by the user stay, whatever the hours say.
  lines.Edit();
  lines.SetText("SESI", "3");
  lines.Post();
  lines.Edit();
  lines.SetText("NHORAS", "4");
  window_->DepartmentCellChanged();
  EXPECT_EQ(FieldText(record.SESI), "3");
  EXPECT_EQ(FieldText(record.NHORAS), "4");

  window_->MarcarDepart(false);
  EXPECT_EQ(record.MARCA, 0);
  window_->MarcarDepart(true);
  EXPECT_EQ(record.MARCA, 1);
}

TEST_F(DepartmentPageTest, ALineWaitingForItsSubjectKeepsItsIdFromTheNextNewLine) {
  ShowPage();
  dbase::Table& lines = Lines();
  lines.Append();
  const long long waiting = lines.GetInteger("ID");
  lines.Post();
  // The commit frees the record of a line without its subject.
  window_->GuardarAsigDepart();
  lines.Append();
  EXPECT_NE(lines.GetInteger("ID"), waiting);
}

TEST_F(DepartmentPageTest, TheRebuildGathersTheTeachersLinesAndASecondRunChangesNothing) {
  AddLine({.subject = "MAT", .group = "1B", .teacher = "P1", .room = "A1", .hours = "4", .sessions = "211"});
  ASSERT_EQ(ResolveKeys(), 1);
  ShowPage();
  window_->ReconstruirDepart({}, {});
  EXPECT_TRUE(UnsavedEdits);

  // MAT of 1A and 1B, both P1's: one inactive line of two groups.
  const TimetableModel& model = Model();
  const DepartmentLineRecord* mat = nullptr;
  int built = 0;
  for (int i = 0; i < model.DepartmentLineCount; ++i) {
    const DepartmentLineRecord& line = model.DepartmentLines[static_cast<std::size_t>(i)];
    if (line.ID == NoEntry) continue;
    ++built;
    if (FieldText(line.ASIG) == "MAT" && FieldText(line.CURSO) == "1") mat = &line;
    EXPECT_EQ(FieldText(line.DEPART), "Ciencias");
  }
  // MAT and LEN of ESO 1 and of ESO 2, EF of ESO 1: the lines of P1 and P2.
  EXPECT_EQ(built, 5);
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->MARCA, 0);
  EXPECT_EQ(mat->NGRUPOS, 2);
  EXPECT_EQ(FieldText(mat->GRUPOS), "A,B");
  EXPECT_EQ(mat->THORAS, 8);
  EXPECT_EQ(FieldText(mat->PR[0]), "P1");
  EXPECT_EQ(mat->NGR[0], 2);
  EXPECT_EQ(FieldText(mat->GR[0]), "A,B");
  EXPECT_EQ(mat->TeacherIndexes[1], NoEntry);
  EXPECT_EQ(Lines().RowCount(), 5) << "the page shows the lines built";

  const std::string once = PlanningImage();
  UnsavedEdits = false;
  window_->ReconstruirDepart({}, {});
  EXPECT_TRUE(PlanningImage() == once);
  EXPECT_FALSE(UnsavedEdits);
}

TEST_F(DepartmentPageTest, ALineSentWithATeacherToBeChosenKeepsNoTeacherOnceStored) {
  ShowPage();
  // Line 2 is FIS of 2A with "*".
  window_->ReconstruirDepart("O'Neil", {2});
  const DepartmentLineRecord& sent = Model().DepartmentLines[0];
  ASSERT_EQ(sent.ID, 0);
  EXPECT_EQ(FieldText(sent.DEPART), "O'Neil");
  EXPECT_EQ(FieldText(sent.PR[0]), "*");
  EXPECT_EQ(sent.TeacherIndexes[0], ToBeChosen);

  window_->GuardarAsigDepart();
  EXPECT_EQ(FieldText(sent.PR[0]), "*");
  EXPECT_EQ(sent.TeacherIndexes[0], NoEntry);
  // The slot keeps the group it shows.
  EXPECT_EQ(sent.NGR[0], 1);
  EXPECT_EQ(FieldText(sent.GR[0]), "A");
}

// A slot typed with an abbreviation no teacher has keeps the groups the row
// shows, in the model and through a reload of the page, without a teacher.
TEST_F(DepartmentPageTest, ASlotNamingNoTeacherKeepsTheGroupsItShows) {
  AddDepartmentLine({.subject = "MAT", .groups = 1, .letters = "A", .slots = {{"P1", 1, "A"}}});
  ShowPage();
  dbase::Table& lines = Lines();
  ASSERT_EQ(lines.RowCount(), 1);
  lines.Edit();
  lines.SetText("PR1", "ZZZ");
  window_->DepartmentCellChanged();
  const DepartmentLineRecord& line = Model().DepartmentLines[0];
  EXPECT_EQ(FieldText(line.PR[0]), "ZZZ");
  EXPECT_EQ(line.TeacherIndexes[0], NoEntry);
  EXPECT_EQ(line.NGR[0], 1);
  EXPECT_EQ(FieldText(line.GR[0]), "A");
  EXPECT_TRUE(UnsavedEdits);

  window_->GuardarAsigDepart();
  window_->CargarAsigDepart();
  window_->TabDepartShow();
  ASSERT_EQ(lines.RowCount(), 1);
  const dbase::RecordView row = lines.RowData(0);
  EXPECT_EQ(row.Text("PR1") + "|" + row.Text("NGR1") + "|" + row.Text("GR1"), "ZZZ|1|A");
}

TEST_F(DepartmentPageTest, AListOrALineThatDoesNotFitStopsTheRebuildAndChangesNothing) {
  // Groups C to V already fill 39 of the 40 characters of GRUPOS.
  std::string letters;
  for (char c = 'C'; c <= 'V'; ++c) letters += std::string(letters.empty() ? "" : ",") + c;
  AddDepartmentLine({.subject = "MAT", .sessions = "211", .groups = 20, .letters = letters});
  ShowPage();
  std::string before = PlanningImage();
  window_->ReconstruirDepart({}, {});
  EXPECT_TRUE(PlanningImage() == before);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages().back().text.find("MAT (ESO - 1)"), std::string::npos) << ui_.Messages().back().text;

  // Every record in use: a line of its own finds none.
  TimetableModel& model = Model();
  for (int i = 1; i < DepartmentLineCapacity; ++i) {
    AddDepartmentLine({.subject = "X" + std::to_string(i)});
  }
  before = PlanningImage();
  window_->ReconstruirDepart("O'Neil", {1});
  EXPECT_TRUE(PlanningImage() == before);
  EXPECT_EQ(ui_.Messages().back().text,
            "No caben m\xE1s l\xEDneas de departamento: el m\xE1ximo es 1000.");
  EXPECT_EQ(model.DepartmentLineCount, DepartmentLineCapacity);
}

TEST(DefaultSessions, OneHourSessionsUpToFourteenHoursThenTwoHourOnes) {
  const std::pair<const char*, const char*> cases[] = {
      {"4", "1111"},
      {"2\xBD", "11\xBD"},
      {"\xBD", "\xBD"},
      {"14", "11111111111111"},
      {"14\xBD", "2222222\xBD"},
      {"15", "22222221"},
      {"15\xBD", "22222221\xBD"},
      {"28", "22222222222222"},
      {"28\xBD", ""},
      {"", ""},
      {"1\xBD", "1\xBD"},
      {"16", "22222222"},
      {"30", ""},
      {"0", ""},
      {"x", ""},
  };
  for (const auto& [hours, sessions] : cases) EXPECT_EQ(SesionesPorDefecto(hours), sessions) << hours;
}

}  // namespace
