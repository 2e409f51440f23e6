// The subject-names and subject-lines pages without their widgets: the
// levels and courses, the normalised names, the names kept in the model as
// they are typed, the key filter and the quick filter of the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/level_courses.h"
#include "dataentry/rules/line_entry.h"
#include "storage/field_rules.h"
#include "engine/preparation/key_resolution.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"
#include "window_cycle_fixture.h"

namespace {

class SubjectPagesTest : public WindowCycleFixture<DataWindowCycle> {
 protected:
  std::vector<std::string> Column(const dbase::Table& table, const char* field) const {
    std::vector<std::string> values;
    for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
    return values;
  }
};

std::vector<std::string> Keys(const std::vector<LevelCourseRow>& rows) {
  std::vector<std::string> keys;
  for (const LevelCourseRow& row : rows) keys.push_back(std::to_string(row.N) + ":" + row.Level + "/" + row.Course);
  return keys;
}

}  // namespace

TEST(LevelCourses, EachLevelAndEachCourseOnceInTheGroupsOrder) {
  using Keys_ = std::vector<std::string>;
  const std::vector<std::pair<std::string, std::string>> groups = {{"1ESO", "A"}, {"1ESO", "B"}, {"1eso", "a"}};
  EXPECT_EQ(Keys(LevelCourseRows(groups, LevelCourseMode::LevelsAndCourses)),
            (Keys_{"1:/", "2:1ESO/", "3:1ESO/A", "4:1ESO/B"}));
  EXPECT_EQ(Keys(LevelCourseRows(groups, LevelCourseMode::CoursesOnly)), (Keys_{"1:/", "2:1ESO/A", "3:1ESO/B"}));
  // A level and a level with a course that spell the same key: the first.
  EXPECT_EQ(Keys(LevelCourseRows({{"ESO", ""}, {"ES", "O"}}, LevelCourseMode::LevelsAndCourses)),
            (Keys_{"1:/", "2:ESO/", "3:ES/"}));
  EXPECT_EQ(Keys(LevelCourseRows({}, LevelCourseMode::CoursesOnly)), (Keys_{"1:/"}));
}

TEST_F(SubjectPagesTest, TheLevelsAndCoursesFileFollowsTheGroupsAndFillsTheOtherHalf) {
  MakeWindow();
  dbase::Table& nivcur = data_->TablaNivCur;
  window_->CrearNivCur(1);
  EXPECT_EQ(Column(nivcur, "NIVEL"), (std::vector<std::string>{"", "ESO", "ESO", "ESO"}));
  EXPECT_EQ(Column(nivcur, "CURSO"), (std::vector<std::string>{"", "", "1", "2"}));
  window_->CrearNivCur(2);
  EXPECT_EQ(Column(nivcur, "N"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(nivcur, "CURSO"), (std::vector<std::string>{"", "1", "2"}));

  // Choosing ESO 2 by its level fills the course of the name being edited;
  // a list closed without a choice, or a row not being edited, stays.
  dbase::Table& names = data_->TablaNomAsg;
  GoTo(names, "ABREV", "MAT");
  ASSERT_TRUE(nivcur.GoToRow(2));
  FillOtherHalf(nivcur, "CURSO", &names, "DECURSO", true);
  EXPECT_EQ(names.GetText("DECURSO"), "");  // browsing
  names.Edit();
  FillOtherHalf(nivcur, "CURSO", &names, "DECURSO", false);
  EXPECT_EQ(names.GetText("DECURSO"), "");
  FillOtherHalf(nivcur, "CURSO", &names, "DECURSO", true);
  FillOtherHalf(nivcur, "NIVEL", &names, "DENIVEL", true);
  names.Post();
  EXPECT_EQ(names.GetText("DENIVEL"), "ESO");
  EXPECT_EQ(names.GetText("DECURSO"), "2");
  // The name went into the model as it was typed.
  EXPECT_EQ(FieldText(Model().SubjectNames[0].DECURSO), "2");
}

TEST_F(SubjectPagesTest, NamesAreShownAndStoredNormalised) {
  TimetableModel& m = Model();
  m.SubjectNames[0].COLORFONDO = 16777215;
  m.SubjectNames[0].COLORFUENT = 16777216;
  m.SubjectNames[0].ESTILOFOND = 8;
  m.SubjectNames[1].COLORFONDO = 255;
  m.SubjectNames[1].COLORFUENT = 16777214;
  m.SubjectNames[1].ESTILOFOND = 7;
  // LEN is the activity of a line, GUAR (marked as one) of none.
  SetField(m.SubjectLines[0].ACTIV, "LEN");
  m.SubjectLines[0].ActivityIndex = 1;
  MakeWindow();
  const int32_t palette = m.GetConnectionColour(0);
  EXPECT_EQ(m.SubjectNames[0].COLORFONDO, palette);
  EXPECT_EQ(m.SubjectNames[0].COLORFUENT, 0);
  EXPECT_EQ(m.SubjectNames[0].ESTILOFOND, 0);
  dbase::Table& names = data_->TablaNomAsg;
  GoTo(names, "ABREV", "MAT");
  EXPECT_EQ(names.GetText("COLORFONDO"), std::to_string(palette));
  EXPECT_EQ(names.GetText("COLORFUENT"), "0");
  GoTo(names, "ABREV", "LEN");
  EXPECT_EQ(names.GetText("COLORFONDO"), "255");
  EXPECT_EQ(names.GetText("COLORFUENT"), "16777214");
  EXPECT_EQ(names.GetInteger("ESTILOFOND"), 7);

  // A name used as an activity is one, whatever its row says; unmarking it
  // in the grid is refused with a message.
  names.Edit();
  names.SetNumber("ACTIV", 0);
  EXPECT_TRUE(window_->DBGridNomAsgFieldChanged("ACTIV"));
  EXPECT_EQ(names.GetInteger("ACTIV"), 1);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  names.SetNumber("ACTIV", 0);
  names.Post();
  window_->GuardarNomAsg();
  EXPECT_EQ(m.SubjectNames[1].ACTIV, 1);
  EXPECT_EQ(m.SubjectNames[4].ACTIV, 1);
  GoTo(names, "ABREV", "GUAR");
  names.Edit();
  names.SetNumber("ACTIV", 0);
  EXPECT_FALSE(window_->DBGridNomAsgFieldChanged("ACTIV"));
  names.Post();
  window_->GuardarNomAsg();
  EXPECT_EQ(m.SubjectNames[4].ACTIV, 0);
  // The checks report the names in the grid's numbering.
  EXPECT_EQ(RowPositions.At(RowTable::SubjectNames, 4), names.GetInteger("N"));
}

TEST_F(SubjectPagesTest, ARenamedSubjectReachesEveryLineThatNamesIt) {
  TimetableModel& m = Model();
  SetField(m.SubjectLines[1].ACTIV, "MAT");
  m.SubjectLines[1].ActivityIndex = 0;
  MakeWindow();
  dbase::Table& names = data_->TablaNomAsg;
  GoTo(names, "ABREV", "MAT");
  names.Edit();
  names.SetText("ABREV", "MATE");
  names.Post();
  EXPECT_EQ(FieldText(m.SubjectNames[0].ABREV), "MATE");
  // As the subject of lines 0 and 6, and as the activity of line 1.
  EXPECT_EQ(FieldText(m.SubjectLines[0].ASIG), "MATE");
  EXPECT_EQ(FieldText(m.SubjectLines[6].ASIG), "MATE");
  EXPECT_EQ(FieldText(m.SubjectLines[1].ACTIV), "MATE");
  EXPECT_EQ(FieldText(m.SubjectLines[1].ASIG), "LEN");
  const std::vector<std::string> shown = Column(data_->TablaAsig, "ASIG");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "MATE"), 2);
  EXPECT_TRUE(UnsavedEdits);
}

TEST_F(SubjectPagesTest, AnEmptyDataSetGivesARowToTypeInOnEachPage) {
  ResetCurrentModel();
  MakeWindow();
  window_->TabNomAsgShow();
  EXPECT_EQ(data_->TablaNomAsg.State(), dbase::TableState::Insert);
  // Typed and posted, the first name is the first record.
  dbase::Table& names = data_->TablaNomAsg;
  names.SetText("ABREV", "HIS");
  names.Post();
  EXPECT_EQ(Model().SubjectNameCount, 1);
  EXPECT_EQ(FieldText(Model().SubjectNames[0].ABREV), "HIS");

  window_->TabAsigShow();
  dbase::Table& lines = data_->TablaAsig;
  ASSERT_EQ(lines.State(), dbase::TableState::Insert);
  lines.SetText("ASIG", "HIS");
  lines.SetText("NCON", "12");
  EXPECT_EQ(Model().SubjectLineCount, 0);  // stored once posted
  lines.Post();
  EXPECT_EQ(Model().SubjectLineCount, 1);
  EXPECT_EQ(Model().SubjectLines[0].SubjectNameIndex, 0);
  EXPECT_EQ(Model().SubjectLines[0].NCON, 12);
  EXPECT_EQ(lines.GetText("NCON"), "012");
}

TEST(RuledKeys, EachFieldTakesWhatItHolds) {
  constexpr char kHalf = '\xBD';
  struct Case {
    const char* field;
    char key;
    char taken;
  } cases[] = {
      {"NALUM", '7', '7'},   {"NALUM", 'a', 0},      {"NALUM", ' ', 0},      {"NALUM", '"', 0},
      {"NCON", '.', 0},      {"NCONFLEX", '0', '0'}, {"NHORAS", '"', kHalf}, {"NHORAS", kHalf, kHalf},
      {"NHORAS", '.', 0},    {"SESI", '.', '.'},     {"SESI", ' ', 0},       {"SESI", '"', kHalf},
      {"SESIONES", '(', 0},  {"SESICON", '(', '('},  {"SESICON", ')', ')'},  {"SESICON", '"', kHalf},
      {"sesicon", 'x', 0},   {"ASIG", ' ', ' '},     {"ASIG", kHalf, kHalf}, {"PROF", '*', '*'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuledKey(c.field, c.key), c.taken) << c.field << " " << int(static_cast<unsigned char>(c.key));
  }
}

TEST_F(SubjectPagesTest, TheQuickFilterTakesTheTextsAsValues) {
  MakeWindow();
  window_->TabAsigShow();
  dbase::Table& lines = data_->TablaAsig;
  using Texts = DataEntryWorkspace::LineFilters;
  const auto box = [](std::string Texts::*field, const char* text) {
    Texts texts;
    texts.*field = text;
    return texts;
  };
  Texts subjectOfGroup = box(&Texts::CBGrupFiltro, "2A");
  subjectOfGroup.CBAsigFiltro = "MAT";
  const std::vector<std::string> all = {"0", "1", "2", "3", "4", "5", "6"};
  struct Case {
    Texts texts;
    std::vector<std::string> ids;
  } cases[] = {
      {Texts{}, all},
      {box(&Texts::CBGrupFiltro, "2A"), {"2", "5", "6"}},
      {subjectOfGroup, {"6"}},
      {box(&Texts::CBAsigFiltro, "  "), all},
      // Connections by number: 5 is a normal one, 7 a flexible one.
      {box(&Texts::CBConexFiltro, "5"), {"3", "4"}},
      {box(&Texts::CBConexFiltro, "007"), {"5", "6"}},
      {box(&Texts::CBConexFiltro, "x7"), all},
      // A quote is part of the value, not of an expression.
      {box(&Texts::CBProfFiltro, "P1' OR PROF<>'"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.CBConexFiltro + "|" + c.texts.CBProfFiltro);
    window_->QuickFilter = c.texts;
    window_->CBFiltroChange();
    std::vector<std::string> ids = Column(lines, "ID");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids);
  }
  const QuickFilterItems items = window_->QuickFilterLists();
  EXPECT_EQ(items.Groups, (std::vector<std::string>{"1A", "1B", "2A"}));
  EXPECT_EQ(items.Connections, (std::vector<std::string>{"005", "007"}));
}
