// Each field of a subject line or a teacher holds one rule, whichever window
// a value comes through: the "Pr/Gr/As" panel, the line grids and the
// teacher's panel take what the keys and pastes give as the line grids do,
// refuse the same values with the same messages, and the saved file holds
// what they show. Primaria, offscreen, keys and pastes as a user gives them.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "dataentry/data_window_fixture.h"
#include "engine/model/text_utilities.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"

namespace {

constexpr const char* kHalfSaid = "sin coma ni punto";
constexpr const char* kRefusedSaid = "no admite el texto";

class FieldRulesTest : public DataWindowFixture<> {
 public:
  // What a case does to the field that has the focus.
  using Way = EntryWay;

 protected:
  void Open() {
    OpenSchool("primaria.DAT", [](TimetableModel& model) { model.Parameters.UseTeacherGroupRoomView = 1; });
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  }

  // The message the case gave: none, or one that says `said`.
  void ExpectSaid(const char* said) {
    if (!said) {
      EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
      return;
    }
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find(said), std::string::npos) << ui_.Messages()[0].text;
  }

  // The saved file read back.
  void SaveAndReadBack() {
    main_->UpdateActions();
    main_->Command("MSalvarDatos")->trigger();
    ASSERT_EQ(ReadDataSetFile(path_), 1);
  }
};

struct Case {
  const char* field;    // the edit's name, or the grid's field
  FieldRulesTest::Way way;
  const char* text;
  const char* said;     // part of the message, or none
  const char* stored;   // what the field holds afterwards; none: as before
};

using W = FieldRulesTest::Way;

// A refused value in a form's field is named by the field's label, and the
// field then shows what the record holds, not the value refused.
TEST_F(FieldRulesTest, AFormsFieldNamesItselfByItsLabelAndShowsTheRecordAfterARefusal) {
  Open();
  struct Case {
    DataPage page;
    const char* edit;
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {DataPage::TabProfes, "wwDBEditMaxHProf", "25", "\"M\xE1x. horas al d\xED" "a\""},
      {DataPage::TabProfes, "wwDBEditMaxHProf", "2\n1", "\"M\xE1x. horas al d\xED" "a\""},
      {DataPage::TabGrupos, "wwDBEditNumGrup", "99999", "\"N\xFAmero\""},
      {DataPage::TabGrupos, "wwDBEditNumAlumGrup", "99999", "\"N\xBA de alumnos\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit + std::string(" ") + c.text);
    ClickTab(c.page);
    auto* edit = FindNamed<DataEdit>(data_, c.edit);
    const QString shown = edit->text();
    edit->setFocus();
    QApplication::processEvents();
    ui_.Clear();
    ReplaceFocusedText(std::string(c.text).find('\n') == std::string::npos ? Way::Typed : Way::Pasted, c.text);
    PressKey(Qt::Key_Tab);
    ExpectSaid(c.said);
    EXPECT_EQ(edit->text(), shown);
    // Nothing said again when the row is left.
    ui_.Clear();
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

// A file from elsewhere may hold values no window takes (a department of
// two lines, 30 hours a day, 1500 pupils): it opens and shows them as they
// are, since copying a record into its table writes nothing new; an edit of
// another field of the row is taken.
TEST_F(FieldRulesTest, AFileWithValuesTheWindowsRefuseOpensAndShowsThemAsTheyAre) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    SetField(m.Teachers[0].DEPART, "Uno\nDos");
    m.Teachers[0].MAXHDIA = 30;
    m.SubjectLines[0].NALUM = 1500;
  });
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
  for (const DataPage page : {DataPage::TabProfes, DataPage::TabDepart, DataPage::TabAsig}) ClickTab(page);
  dbase::Table& teachers = DataMod->TablaProf;
  bool shown = false;
  for (int r = 0; r < teachers.RowCount(); ++r) {
    const dbase::RecordView teacher = teachers.RowData(r);
    shown = shown || (teacher.Text("DEPART") == "Uno\nDos" && teacher.Integer("MAXHDIA") == 30);
  }
  EXPECT_TRUE(shown);
  dbase::Table& lines = DataMod->TablaAsig;
  int row = -1;
  for (int r = 0; r < lines.RowCount(); ++r) {
    if (lines.RowData(r).Integer("ID") == 0) row = r;
  }
  ASSERT_GE(row, 0);
  EXPECT_EQ(lines.RowData(row).Text("NALUM"), "1500");
  ASSERT_TRUE(lines.GoToRow(row));
  lines.Edit();
  lines.SetText("NHORAS", "3");
  lines.Post();
  EXPECT_EQ(lines.GetText("NHORAS"), "3");
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
}

}  // namespace

// The panel of SUSANA / 3AÑOS: each value typed or pasted, then the focus
// to another field writes the line; the save holds what the panel shows.
TEST_F(FieldRulesTest, ThePanelOfTheCrossTableTakesWhatTheLineGridsTake) {
  Open();
  ClickTab(DataPage::TabPGA);
  int row = 0, column = 0;
  for (int r = 1; r <= data_->Pga.RowCount(); ++r) {
    if (data_->Pga.AxisAbbrev('P', r) == "SUSANA") row = r;
  }
  for (int c = 1; c <= data_->Pga.ColumnCount(); ++c) {
    if (data_->Pga.AxisAbbrev('G', c) == "3A\xD1OS") column = c;
  }
  ASSERT_GT(row, 0);
  ASSERT_GT(column, 0);
  auto* table = FindNamed<QTableView>(data_, "OvcTablePGA");
  const QPoint cell = table->visualRect(table->model()->index(row - 1, column - 1)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  const int32_t line = data_->Pga.GetPgaCellLine(row, column);
  ASSERT_TRUE(IsRealLine(line));
  const auto stored = [&](const char* edit) -> std::string {
    const SubjectLineRecord& l = Model().SubjectLines[static_cast<std::size_t>(line)];
    const std::string name = edit;
    if (name == "EdNHoras") return std::string(FieldText(l.NHORAS));
    if (name == "EdSesion") return std::string(FieldText(l.SESI));
    if (name == "EdSesicon") return std::string(FieldText(l.SESICON));
    if (name == "EdNAlum") return std::to_string(l.NALUM);
    if (name == "wwDBLookupComboDlgAulas2") return std::string(FieldText(l.AULA[0]));
    return l.NCON == NoEntry ? std::string() : std::to_string(l.NCON);
  };

  const Case cases[] = {
      {"EdNHoras", W::Typed, "2,", kHalfSaid, "2"},
      {"EdNHoras", W::Typed, "3\"", nullptr, "3\xBD"},
      {"EdSesion", W::Typed, "1x1", "Las sesiones se escriben", "11"},
      // As long as the lines' grid takes it.
      {"EdSesion", W::Pasted, "1111111111111111", nullptr, "1111111111111111"},
      {"EdSesion", W::Pasted, "1\n1", kRefusedSaid, nullptr},
      {"EdSesion", W::Pasted, "21\n", nullptr, "21"},
      {"EdNHoras", W::Pasted, "2\n3", kRefusedSaid, nullptr},
      {"EdNHoras", W::Pasted, "2,5", kHalfSaid, nullptr},
      {"EdNAlum", W::Pasted, "1\r\n2", kRefusedSaid, nullptr},
      {"EdNAlum", W::Typed, "2a5", nullptr, "25"},
      {"EdNAlum", W::Pasted, "1000", "entre 0 y 999", nullptr},
      {"EdNCon", W::Pasted, "7\t8", kRefusedSaid, nullptr},
      {"EdSesicon", W::Pasted, "(11).", nullptr, "(11)."},
      {"wwDBLookupComboDlgAulas2", W::Pasted, "A1\nA2", kRefusedSaid, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    auto* edit = FindNamed<QLineEdit>(data_, c.field);
    edit->setFocus();
    QApplication::processEvents();
    const std::string before = stored(c.field);
    ui_.Clear();
    ReplaceFocusedText(c.way, c.text);
    // Another field of the panel: the line is written, or the value refused
    // where it came in or where the line is written.
    FindNamed<QLineEdit>(data_, c.field == std::string("EdNHoras") ? "EdSesion" : "EdNHoras")->setFocus();
    QApplication::processEvents();
    ExpectSaid(c.said);
    EXPECT_EQ(stored(c.field), c.stored ? std::string(c.stored) : before);
    // A refused value does not stay on show.
    if (!c.stored) {
      EXPECT_NE(edit->text(), QString::fromLatin1(c.text));
    }
  }
  // Another cell, then the save.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(table->model()->index(row - 1, column == 1 ? 1 : 0)).center());
  const SubjectLineRecord before = Model().SubjectLines[static_cast<std::size_t>(line)];
  SaveAndReadBack();
  const SubjectLineRecord& saved = Model().SubjectLines[static_cast<std::size_t>(line)];
  EXPECT_EQ(FieldText(saved.ASIG), FieldText(before.ASIG));
  EXPECT_EQ(FieldText(saved.NHORAS), "3\xBD");
  EXPECT_EQ(FieldText(saved.SESI), "21");
  EXPECT_EQ(FieldText(saved.SESICON), "(11).");
  EXPECT_EQ(saved.NALUM, 25);
}

// The line grid of "Asignaturas" and the teacher's panel: a text of two
// lines is refused whole, one copied cell is taken, a number past its
// bounds is refused, as typed, pasted or both.
TEST_F(FieldRulesTest, TheGridsAndTheFormsRefuseTwoLinesAndTakeOneCopiedCell) {
  Open();
  ClickTab(DataPage::TabAsig);
  auto* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  grid->setFocus();
  QApplication::processEvents();
  dbase::Table& lines = *grid->Table();
  ASSERT_TRUE(lines.GoToRow(7));
  const int line = static_cast<int>(lines.GetInteger("ID"));
  const std::string hours = lines.GetText("NHORAS");
  const Case cases[] = {
      {"NHORAS", W::Pasted, "2\n3", kRefusedSaid, hours.c_str()},
      {"SESI", W::Pasted, "1\n1", kRefusedSaid, nullptr},
      {"NHORAS", W::Pasted, "3\n", nullptr, "3"},
      {"NHORAS", W::Typed, "4,", kHalfSaid, "4"},
      {"SESI", W::Pasted, "2\xBD\r\n", nullptr, "2\xBD"},
      {"NALUM", W::Pasted, "1\t2", kRefusedSaid, nullptr},
      // A line's activity is a name, not the names' mark of an activity.
      {"ACTIV", W::Pasted, "EF", nullptr, "EF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    ASSERT_TRUE(grid->SetCurrentField(c.field));
    const std::string before = lines.GetText(c.field);
    PressKey(Qt::Key_F2);
    ui_.Clear();
    ReplaceFocusedText(c.way, c.text);
    ExpectSaid(c.said);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(lines.GetText(c.field), c.stored ? std::string(c.stored) : before);
  }
  PressKey(Qt::Key_Down);

  // "Máx. horas al día" of the teacher's panel.
  ClickTab(DataPage::TabProfes);
  auto* most = FindNamed<DataEdit>(data_, "wwDBEditMaxHProf");
  const int teacher = static_cast<int>(most->Link().Table()->GetInteger("ID"));
  for (const Case& c : {Case{"MAXHDIA", W::Pasted, "2\n3", kRefusedSaid, nullptr},
                        Case{"MAXHDIA", W::Typed, "25", "entre 0 y 20", nullptr},
                        Case{"MAXHDIA", W::Pasted, "6\n", nullptr, "6"}}) {
    SCOPED_TRACE(c.text);
    most->setFocus();
    QApplication::processEvents();
    ui_.Clear();
    ReplaceFocusedText(c.way, c.text);
    PressKey(Qt::Key_Tab);
    if (c.stored) {
      EXPECT_EQ(most->Link().Table()->GetText("MAXHDIA"), c.stored);
    }
    ExpectSaid(c.said);
  }
  SaveAndReadBack();
  EXPECT_EQ(FieldText(Model().SubjectLines[static_cast<std::size_t>(line)].NHORAS), "4");
  EXPECT_EQ(FieldText(Model().SubjectLines[static_cast<std::size_t>(line)].SESI), "2\xBD");
  EXPECT_EQ(Model().Teachers[static_cast<std::size_t>(teacher)].MAXHDIA, 6);
}
