// The data window's tables and the model without its widgets: the loads
// and commits of every table, the finishing pass of each page, the full
// commit, the whole check and the renumbering.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks_fixture.h"
#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/table_guards.h"
#include "engine/preparation/key_resolution.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace {

using Log = std::vector<std::string>;

// The checks as the programs install them, each call noted.
class RecordingChecks : public HeadlessDataChecks {
 public:
  explicit RecordingChecks(Log& log) : log_(log) {}
  void CheckSubjectNames() override {
    log_.push_back("CheckSubjectNames");
    HeadlessDataChecks::CheckSubjectNames();
  }
  void CheckLines() override {
    log_.push_back("CheckLines");
    HeadlessDataChecks::CheckLines();
  }
  void CheckTeacherSubjects() override {
    log_.push_back("CheckTeacherSubjects");
    HeadlessDataChecks::CheckTeacherSubjects();
  }
  int CheckEntities(std::string_view kind, int index) override {
    log_.push_back("CheckEntities " + std::string(kind));
    return HeadlessDataChecks::CheckEntities(kind, index);
  }

 private:
  Log& log_;
};

// The data window without widgets, its steps noted in the same log.
class RecordingWindow : public DataWindowCycle {
 public:
  RecordingWindow(TDataMod& data, Log& log) : DataWindowCycle(data), log_(log) {}

  bool floatingWindow = false;

  void Renumerar() override {
    log_.push_back("Renumerar " + (ActiveDataSet ? ActiveDataSet->Name() + " by " + ActiveDataSet->IndexName() : ""));
    DataWindowCycle::Renumerar();
  }
  void CargarConex() override {
    log_.push_back("CargarConex");
    DataWindowCycle::CargarConex();
  }
  void CargarAsig() override {
    log_.push_back("CargarAsig");
    DataWindowCycle::CargarAsig();
  }
  void GuardarAsigDepart() override { log_.push_back("GuardarAsigDepart"); }
  using DataWindowCycle::SetPage;

  // What the comment memo holds, when the test typed one.
  std::optional<std::string> comment;

 protected:
  void ResolveKeys() override {
    log_.push_back("ResolveKeys");
    DataWindowCycle::ResolveKeys();
  }
  void CompletarAsigProf() override {
    log_.push_back("CompletarAsigProf");
    DataWindowCycle::CompletarAsigProf();
  }
  bool FloatingSolutionWindowOpen() const override { return floatingWindow; }
  bool TakeCommentText(std::string& text) override {
    if (comment) text = *comment;
    return comment.has_value();
  }

 private:
  Log& log_;
};

class DataWindowCycleTest : public ChecksFixture {
 protected:
  void SetUp() override {
    ChecksFixture::SetUp();
    platform::SetStartFolder(folder_.Path());
    SetDataEntryServices(&checks_);
    data_ = std::make_unique<TDataMod>();
    ASSERT_TRUE(ResetWorkTables());
    ASSERT_EQ(ResolveKeys(), 1);
    savedSortFields_ = GridSortFields;
    MakeWindow(false);
  }
  void TearDown() override {
    window_.reset();
    data_.reset();
    GridSortFields = savedSortFields_;
    UnsavedEdits = false;
    platform::SetStartFolder("");
    ChecksFixture::TearDown();
  }

  void MakeWindow(bool afterImport) {
    window_.reset();
    window_ = std::make_unique<RecordingWindow>(*data_, log_);
    window_->CreateTables(afterImport);
    log_.clear();
  }

  std::vector<std::string> Column(const dbase::Table& table, const char* field) const {
    std::vector<std::string> values;
    for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
    return values;
  }

  // Goes to the row of the subject-lines table whose ID is `id`.
  void GoToLine(int id) {
    dbase::Table& lines = data_->TablaAsig;
    for (int r = 0; r < lines.RowCount(); ++r) {
      if (lines.RowData(r).Integer("ID") == id) {
        ASSERT_TRUE(lines.GoToRow(r));
        return;
      }
    }
    FAIL() << "no line " << id;
  }

  TempFolder folder_;
  Log log_;
  RecordingChecks checks_{log_};
  std::unique_ptr<TDataMod> data_;
  std::unique_ptr<RecordingWindow> window_;
  std::array<std::string, 8> savedSortFields_;
};

template <typename Record>
std::string Bytes(const std::vector<Record>& records, int count) {
  return std::string(reinterpret_cast<const char*>(records.data()), sizeof(Record) * static_cast<std::size_t>(count));
}

}  // namespace

TEST_F(DataWindowCycleTest, EveryTableGoesBackIntoTheModelAsItWasLoaded) {
  TimetableModel& m = Model();
  m.Teachers[1].N = 20;
  SetField(m.Teachers[1].DEPART, "Ciencias");
  m.Rooms[0].MAXALUM = 30;
  m.SubjectLines[0].NALUM = 25;
  m.SubjectLines[0].EDIFICIO = 'B';
  m.SubjectLines[0].CUAD[3] = 'x';
  MakeWindow(false);
  const std::string names = Bytes(m.SubjectNames, m.SubjectNameCount);
  const std::string teachers = Bytes(m.Teachers, m.TeacherCount);
  const std::string groups = Bytes(m.Groups, m.GroupCount);
  const std::string rooms = Bytes(m.Rooms, m.RoomCount);
  const std::string lines = Bytes(m.SubjectLines, m.SubjectLineCount);
  const std::string teacherSubjects = Bytes(m.TeacherSubjects, m.TeacherSubjectCount);

  window_->GuardarTodo();
  EXPECT_EQ(Bytes(m.SubjectNames, m.SubjectNameCount), names);
  EXPECT_EQ(Bytes(m.Teachers, m.TeacherCount), teachers);
  EXPECT_EQ(Bytes(m.Groups, m.GroupCount), groups);
  EXPECT_EQ(Bytes(m.Rooms, m.RoomCount), rooms);
  EXPECT_EQ(Bytes(m.SubjectLines, m.SubjectLineCount), lines);
  EXPECT_EQ(Bytes(m.TeacherSubjects, m.TeacherSubjectCount), teacherSubjects);

  // What the tables show of the model: the teachers in N order with the
  // "*" row among those numbered 0, a line's numbers and its grid split in
  // two.
  EXPECT_EQ(Column(data_->TablaProf, "ABREV"), (std::vector<std::string>{"P1", "P3", "*", "P2"}));
  EXPECT_EQ(data_->TablaProf.RowData(2).Integer("ID"), ToBeChosen);
  GoToLine(0);
  const dbase::RecordView first = data_->TablaAsig.Current();
  EXPECT_EQ(first.Text("NALUM"), "25");
  EXPECT_EQ(first.Text("CUAD1"), std::string(m.SubjectLines[0].CUAD, 60));
  EXPECT_EQ(first.Text("CUAD2"), "");
  GoToLine(3);
  EXPECT_EQ(data_->TablaAsig.GetInteger("PROFN"), 20);  // P2
  GoToLine(2);
  EXPECT_EQ(data_->TablaAsig.GetInteger("PROFN"), ToBeChosen);
  EXPECT_EQ(Column(data_->TablaConex, "ABREV"), (std::vector<std::string>{"005", "007"}));
}

TEST_F(DataWindowCycleTest, LinesAreStoredInTheirNormalForm) {
  TimetableModel& m = Model();
  m.Rooms[0].N = 10;  // A1
  m.Parameters.UseAlternativeRooms = 1;
  MakeWindow(false);
  struct Case {
    const char* rooms[5];
    const char* ncon;
    const char* teacher;
    // The stored line, and the row afterwards.
    const char* storedRooms[2];
    int16_t storedNcon;
    const char* shownNcon;
    int aulan;
    int profn;
  } cases[] = {
      {{"", "A1", "", "A2", ""}, "7", "P1", {"A1", "A2"}, 7, "007", ToBeChosen, 0},
      {{"A1", "", "", "", ""}, "0", "P1", {"A1", ""}, NoEntry, "0", 10, 0},
      {{"*", "", "", "", ""}, "", "*", {"*", ""}, NoEntry, "", ToBeChosen, ToBeChosen},
      {{"", "", "", "", ""}, "", "PX", {"", ""}, NoEntry, "", NoEntry, NoEntry},
  };
  dbase::Table& lines = data_->TablaAsig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ncon);
    GoToLine(0);
    lines.Edit();
    for (int k = 0; k < 5; ++k) lines.SetText("AULA" + std::to_string(k), c.rooms[k]);
    lines.SetText("NCON", c.ncon);
    lines.SetText("PROF", c.teacher);
    lines.Post();
    window_->ActiveDataSet = &lines;
    window_->GuardarAsig();

    const SubjectLineRecord& line = m.SubjectLines[0];
    EXPECT_EQ(FieldText(line.AULA[0]), c.storedRooms[0]);
    EXPECT_EQ(FieldText(line.AULA[1]), c.storedRooms[1]);
    EXPECT_EQ(line.NCON, c.storedNcon);
    EXPECT_EQ(line.TeacherIndex, c.profn == ToBeChosen ? ToBeChosen : c.profn == NoEntry ? NoEntry : 0);
    GoToLine(0);
    EXPECT_EQ(lines.GetText("AULA0"), c.storedRooms[0]);
    EXPECT_EQ(lines.GetText("AULA1"), c.storedRooms[1]);
    EXPECT_EQ(lines.GetText("NCON"), c.shownNcon);
    EXPECT_EQ(lines.GetInteger("AULAN"), c.aulan);
    EXPECT_EQ(lines.GetInteger("PROFN"), c.profn);
  }
  // Storing a line leaves the hooks as its caller holds them.
  const dataentry::HooksOff quiet(*data_);
  GoToLine(0);
  window_->GuardarFilaAsig(0);
  EXPECT_EQ(data_->SuppressHooks, 1);
}

TEST_F(DataWindowCycleTest, AnEmptyTableCommitsAsItsKindWants) {
  TimetableModel& m = Model();
  for (dbase::Table* table : {&data_->TablaAsig, &data_->TablaGrup, &data_->TablaProf}) {
    table->Close();
    data_->VaciarTabla(*table);
    table->Open();
  }
  window_->GuardarTodo();
  // The lines and the groups stay; the teachers go.
  EXPECT_EQ(m.SubjectLineCount, 7);
  EXPECT_EQ(FieldText(m.SubjectLines[6].ASIG), "MAT");
  EXPECT_EQ(m.GroupCount, 3);
  EXPECT_EQ(m.TeacherCount, 0);
}

TEST_F(DataWindowCycleTest, ANewTeacherRowHasItsRecordAtOnce) {
  // The data module's hook gives the row its record and has the window
  // store it.
  dbase::Table& teachers = data_->TablaProf;
  teachers.Append();
  const int slot = static_cast<int>(teachers.GetInteger("ID"));
  EXPECT_EQ(slot, 3);
  TimetableModel& m = Model();
  EXPECT_EQ(m.TeacherCount, 4);
  EXPECT_EQ(m.Teachers[3].ID, 3);
  EXPECT_EQ(FieldText(m.Teachers[3].ABREV), "10");
  EXPECT_EQ(m.Teachers[3].N, 10);
  EXPECT_EQ(m.Teachers[3].MAXHDIA, m.Parameters.MaxTeacherHoursPerDay);
}

TEST_F(DataWindowCycleTest, RowsThatShareARecordAreCommittedIntoTwo) {
  // A row that came to carry the ID of another (a paste into a full table,
  // a placeholder's record handed out again) takes a free record instead
  // of overwriting the other's.
  dbase::Table& lines = data_->TablaAsig;
  data_->SuppressHooks = 1;
  lines.Append();
  lines.SetNumber("N", 9);
  lines.SetNumber("ID", 3);
  lines.SetText("ASIG", "FIS");
  lines.SetText("GRUP", "1B");
  lines.Post();
  data_->SuppressHooks = 0;
  window_->ActiveDataSet = &lines;
  window_->GuardarAsig();

  TimetableModel& m = Model();
  EXPECT_EQ(FieldText(m.SubjectLines[3].ASIG), "EF");
  EXPECT_EQ(m.SubjectLines[3].ID, 3);
  EXPECT_EQ(m.SubjectLineCount, 8);
  EXPECT_EQ(FieldText(m.SubjectLines[7].ASIG), "FIS");
  EXPECT_EQ(FieldText(m.SubjectLines[7].GRUP), "1B");
  EXPECT_EQ(m.SubjectLines[7].ID, 7);
  GoToLine(7);
  EXPECT_EQ(lines.GetText("ASIG"), "FIS");
}

TEST_F(DataWindowCycleTest, EachPageIsFinishedInItsOwnSteps) {
  GridSortFields = {"NOMBRE", "NIVEL", "GRUP", "PROFN", "GRUPN", "AULAN", "NCON", "DEPART"};
  const std::string lineSteps = "ResolveKeys CompletarAsigProf CheckLines CheckTeacherSubjects";
  struct Case {
    DataPage page;
    std::string steps;
  } cases[] = {
      {DataPage::TabNomAsg, "Renumerar TablaNomAsg by NOMBRE ResolveKeys CheckSubjectNames"},
      {DataPage::TabProfes,
       "Renumerar TablaAsig by PROFN ResolveKeys CheckEntities Prof CompletarAsigProf CheckLines CheckTeacherSubjects "
       "CargarConex"},
      {DataPage::TabGrupos,
       "Renumerar TablaAsig by GRUPN ResolveKeys CheckEntities Grup CompletarAsigProf CheckLines CheckTeacherSubjects "
       "CargarConex"},
      {DataPage::TabAulas,
       "Renumerar TablaAsig by AULAN ResolveKeys CheckEntities Aula CompletarAsigProf CheckLines CheckTeacherSubjects"},
      {DataPage::TabPGA, "CargarAsig Renumerar TablaAsig by GRUP " + lineSteps + " CargarConex"},
      {DataPage::TabDepart, "GuardarAsigDepart Renumerar TablaAsigDepart by DEPART"},
      {DataPage::TabAsig, "Renumerar TablaAsig by GRUP " + lineSteps + " CargarConex"},
      {DataPage::TabAsigProf, "Renumerar TablaAsigProf by NIVEL ResolveKeys CheckTeacherSubjects"},
      {DataPage::TabConex, "Renumerar TablaAsig by NCON " + lineSteps},
      {DataPage::TabResPref, ""},
      {DataPage::TabComent, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DataPageName(c.page));
    log_.clear();
    window_->LinesChangedFlag = 1;
    window_->DataChangedFlag = 1;
    UnsavedEdits = false;
    Model().SessionsReorganised = true;
    window_->GuardarPagina(c.page);
    std::string steps;
    for (const std::string& step : log_) steps += (steps.empty() ? "" : " ") + step;
    EXPECT_EQ(steps, c.steps);
    // A pass without errors: the data count as checked, and as edited only
    // when the page changed them.
    EXPECT_EQ(DataErrorFlag, 0);
    EXPECT_EQ(window_->LinesChangedFlag, 0);
    EXPECT_EQ(window_->DataChangedFlag, 0);
    EXPECT_FALSE(UnsavedEdits);
    EXPECT_FALSE(Model().SessionsReorganised);
  }
  // A comment typed is stored as the page is left: an edit, once.
  for (bool changed : {true, false}) {
    window_->comment = "Horario del segundo trimestre";
    window_->GuardarPagina(DataPage::TabComent);
    EXPECT_EQ(UnsavedEdits, changed);
    UnsavedEdits = false;
  }
}

TEST_F(DataWindowCycleTest, RenumberingFollowsTheOrderShown) {
  dbase::Table& lines = data_->TablaAsig;
  window_->ActiveDataSet = &lines;
  lines.SetIndexName("PROF");
  const std::vector<std::string> ids = Column(lines, "ID");
  window_->Renumerar();
  EXPECT_EQ(lines.IndexName(), "N");
  EXPECT_EQ(Column(lines, "ID"), ids);
  EXPECT_EQ(Column(lines, "N"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));

  // Nothing to number: an empty table, or no table at all.
  lines.Close();
  data_->VaciarTabla(lines);
  lines.Open();
  window_->Renumerar();
  EXPECT_TRUE(lines.IsEmpty());
  window_->ActiveDataSet = nullptr;
  window_->Renumerar();
}

TEST_F(DataWindowCycleTest, TheWholeCheckAddsTheFindingsOfEveryCheck) {
  // Only the subject names are wrong: the teachers' check clears the flag
  // as it starts, yet the check finds errors.
  Model().SubjectNames[3].POND = 9;
  window_->DataChangedFlag = 1;
  UnsavedEdits = false;
  EXPECT_EQ(window_->ComprobarDatos(), 1);
  EXPECT_EQ(window_->DataChangedFlag, 1);
  EXPECT_FALSE(UnsavedEdits);

  // Passing the check is no edit.
  Model().SubjectNames[3].POND = 2;
  EXPECT_EQ(window_->ComprobarDatos(), 0);
  EXPECT_EQ(window_->DataChangedFlag, 0);
  EXPECT_FALSE(UnsavedEdits);
}

TEST_F(DataWindowCycleTest, PagesTheWindowLeavesOrMovesTo) {
  // A floating solution window keeps the page unfinished.
  window_->floatingWindow = true;
  window_->FormDeactivate();
  EXPECT_TRUE(log_.empty());
  window_->floatingWindow = false;
  window_->FormDeactivate();
  EXPECT_FALSE(log_.empty());
  EXPECT_EQ(window_->EntityRecords, nullptr);

  // The teachers' subjects need subject names and teachers first.
  TimetableModel& m = Model();
  EXPECT_EQ(window_->PageControlChange(DataPage::TabAsigProf), DataPage::TabAsigProf);
  const int teachers = std::exchange(m.TeacherCount, 0);
  EXPECT_EQ(window_->PageControlChange(DataPage::TabAsigProf), DataPage::TabProfes);
  const int names = std::exchange(m.SubjectNameCount, 0);
  EXPECT_EQ(window_->PageControlChange(DataPage::TabAsigProf), DataPage::TabNomAsg);
  EXPECT_EQ(window_->Page(), DataPage::TabNomAsg);
  m.TeacherCount = teachers;
  m.SubjectNameCount = names;
}

TEST_F(DataWindowCycleTest, AnImportIsCommittedAndItsLinesLoadedBack) {
  // The import's tables: those of this school, plus a line that names no
  // record.
  dbase::Table& lines = data_->TablaAsig;
  data_->SuppressHooks = 1;
  lines.Append();
  lines.SetNumber("ID", 20000);
  lines.SetText("ASIG", "MAT");
  lines.Post();
  data_->SuppressHooks = 0;
  window_.reset();
  TimetableModel& m = Model();
  m.ResetModel();
  WindowEventsEnabled = 1;

  MakeWindow(true);
  EXPECT_EQ(m.SubjectNameCount, 5);
  EXPECT_EQ(m.TeacherCount, 3);
  EXPECT_EQ(m.GroupCount, 3);
  EXPECT_EQ(m.RoomCount, 3);
  EXPECT_EQ(m.SubjectLineCount, 7);
  EXPECT_EQ(m.SubjectLines[0].SubjectNameIndex, 0);
  EXPECT_EQ(WindowEventsEnabled, 1);
  // Rebuilt from the model: the stray row is gone.
  EXPECT_EQ(lines.RowCount(), 7);
  for (int r = 0; r < lines.RowCount(); ++r) EXPECT_LT(lines.RowData(r).Integer("ID"), SubjectLineCapacity);
  // Every teacher's department is listed.
  dbase::Table& departments = data_->TablaDepart;
  departments.Open();
  EXPECT_EQ(Column(departments, "DEP"), (std::vector<std::string>{"-"}));
  EXPECT_EQ(FieldText(m.Teachers[0].DEPART), "-");
}

TEST_F(DataWindowCycleTest, ATableThatCannotBeLoadedIsNeverCommitted) {
  window_.reset();
  data_->TablaNomAsg.Close();
  data_->TablaNomAsgList.Close();
  ASSERT_TRUE(std::filesystem::remove(data_->TablaNomAsg.Path()));
  ui_.Clear();
  MakeWindow(false);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  // The other tables loaded, and the subject names stay in the model.
  EXPECT_EQ(data_->TablaAsig.RowCount(), 7);
  window_->GuardarTodo();
  EXPECT_EQ(Model().SubjectNameCount, 5);
  EXPECT_EQ(FieldText(Model().SubjectNames[0].ABREV), "MAT");
}
