// The page "Depart." of the data window over a real school, driven as a
// department head would: lines gathered from the subject lines, activated,
// turned into subject lines, a fault typed and found again from the error
// list, a line typed, the exchange files written (and the folder they go to
// chosen in Spanish), and subject lines sent to the department from the
// lines page.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QTreeView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/data_window_fixture.h"
#include "engine/model/text_utilities.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "support/ui/file_dialog_listing.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/file_dialog.h"
#include "widgets/qt_user_interface.h"

namespace {

class DepartmentTabTest : public DataWindowFixture<> {
 protected:
  void TearDown() override {
    TMarcoDatos::SetFolderChooser({});
    DataWindowFixture::TearDown();
  }

  // primaria with its teacher ALICIA in "Ciencias".
  void OpenWithDepartment() {
    OpenSchool("primaria.DAT", [this](TimetableModel& model) {
      for (int t = 0; t < model.TeacherCount; ++t) {
        if (FieldText(model.Teachers[t].ABREV) == "ALICIA") teacher_ = t;
      }
      ASSERT_GE(teacher_, 0);
      SetField(model.Teachers[teacher_].DEPART, "Ciencias");
      FillDataSetWorkTables();
    });
  }

  QString Shown(const char* label) const { return FindNamed<QLabel>(data_, label)->text(); }
  void Click(const char* button) { QTest::mouseClick(FindNamed<QPushButton>(data_, button), Qt::LeftButton); }
  DataGrid* Lines() const { return data_->GridAsigDepart(); }

  // The messages shown since the last look, and forgotten.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts;
    for (const auto& message : ui_.Messages()) texts.push_back(message.text);
    ui_.Clear();
    return texts;
  }

  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> texts;
    const dbase::Table& errors = DataMod->TablaErrores;
    for (int r = 0; r < errors.RowCount(); ++r) texts.push_back(errors.RowData(r).Text("TEXTO"));
    return texts;
  }

  // Types into the cell of `field` on the grid's current row, then Tab.
  void TypeInto(const char* field, const char* text) {
    ASSERT_TRUE(Lines()->SetCurrentField(field));
    TypeKeys(text);
    PressKey(Qt::Key_Tab);
  }

  int teacher_ = -1;
};

TEST_F(DepartmentTabTest, ADepartmentTurnsItsLinesIntoSubjectLinesOrIsToldWhatIsWrong) {
  OpenWithDepartment();
  ClickTab(DataPage::TabDepart);
  // "-" comes first, and the page opens on the department after it.
  EXPECT_EQ(Shown("LNomDepartamento"), "Ciencias");
  EXPECT_EQ(Shown("LNumProfesoresDepart"), "1");
  EXPECT_EQ(FindNamed<DataGrid>(data_, "DBGridProfesDepart")->GridModel()->rowCount(), 1);
  EXPECT_EQ(Lines()->GridModel()->rowCount(), 0);

  Click("BReconstruirDepart");
  const int rows = Lines()->GridModel()->rowCount();
  ASSERT_GT(rows, 0);
  EXPECT_FALSE(Lines()->GridModel()->Record(0).Bool("MARCA")) << "gathered lines wait to be activated";
  EXPECT_NE(Shown("LTotalHorasDepart"), "0");
  Click("BMarcarDepart");
  EXPECT_TRUE(Lines()->GridModel()->Record(rows - 1).Bool("MARCA"));

  // Lines gathered from the subject lines give those subject lines again.
  const int subjectLines = Model().SubjectLineCount;
  Click("BCrearAsignaturas");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Proceso terminado"});
  EXPECT_TRUE(ErrorTexts().empty()) << "a heading without faults";
  EXPECT_EQ(Model().SubjectLineCount, subjectLines);

  // A number of groups the course does not have.
  Lines()->setFocus();
  dbase::Table& lines = DataMod->TablaAsigDepart;
  lines.First();
  const long long first = lines.GetInteger("ID");
  TypeInto("NGRUPOS", "9");
  Click("BCrearAsignaturas");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(ErrorTexts(), (std::vector<std::string>{"EN DEPARTAMENTOS", "N\xBA de grupos err\xF3neo en l\xEDnea n\xBA 1",
                                                    "Hay errores. No se han creado las asignaturas."}));
  lines.Last();
  DataGrid* errors = FindNamed<DataGrid>(data_, "gridErrores");
  const QPoint at = errors->visualRect(errors->GridModel()->index(1, 0)).center();
  QTest::mouseClick(errors->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(errors->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(data_->Pages()->currentWidget(), data_->TabOf(DataPage::TabDepart));
  EXPECT_EQ(lines.GetInteger("ID"), first);
  EXPECT_EQ(Lines()->CurrentField(), "NGRUPOS");

  // A line typed at the end: its sessions follow from its hours.
  Lines()->setFocus();
  PressKey(Qt::Key_End, Qt::ControlModifier);
  PressKey(Qt::Key_Down);
  const long long typed = lines.GetInteger("ID");
  TypeInto("ASIG", "MATES");
  TypeInto("NHORAS", "3");
  PressKey(Qt::Key_Tab);
  const DepartmentLineRecord& line = Model().DepartmentLines[static_cast<std::size_t>(typed)];
  EXPECT_EQ(FieldText(line.ASIG), "MATES");
  EXPECT_EQ(FieldText(line.NHORAS), "3");
  EXPECT_EQ(FieldText(line.SESI), "111");
  EXPECT_EQ(FieldText(line.DEPART), "Ciencias");

  // The exchange files for the department-planning tool.
  const std::string destination = folder_.Path() + "/herramienta";
  std::filesystem::create_directory(destination);
  TMarcoDatos::SetFolderChooser([&](const std::string&) { return destination; });
  Click("BExportarDepart");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Proceso terminado"});
  EXPECT_TRUE(std::filesystem::exists(destination + "/asigdeprof.dbf"));
}

// The folder dialog of the exchange with the department-planning tool
// speaks Spanish whatever the system's language, as the file dialogs do:
// its captions, and the kind and date of each folder it lists.
TEST_F(DepartmentTabTest, TheFolderDialogSpeaksSpanish) {
  OpenWithDepartment();
  ClickTab(DataPage::TabDepart);
  const std::string course = folder_.Path() + "/elegida/CURSO";
  std::filesystem::create_directories(course);
  const time_t moment = QDateTime(QDate(2026, 12, 13), QTime(9, 5)).toSecsSinceEpoch();
  const utimbuf times{moment, moment};
  ASSERT_EQ(::utime(course.c_str(), &times), 0);

  // The dialog opens in the data set's folder.
  Settings().LastDataFolder = folder_.Path();
  FileDialogListing listed;
  QString choose;
  WhenShown<FileDialog> user([&](FileDialog& dialog) {
    // Into "elegida" by a double click on its row.
    const QModelIndex row = ListedRow(*dialog.FileList(), "elegida");
    ASSERT_TRUE(row.isValid());
    const QPoint where = dialog.FileList()->visualRect(row).center();
    QTest::mouseClick(dialog.FileList()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(dialog.FileList()->viewport(), Qt::LeftButton, {}, where);
    listed = ListedInDetail(*dialog.FileList());
    choose = dialog.AcceptButton()->text();
    dialog.reject();
  });
  Click("BExportarDepart");
  ASSERT_EQ(user.Count(), 1);
  EXPECT_EQ(choose, "&Elegir");
  EXPECT_EQ(listed.Rows["CURSO"].mid(1).join(" | ").toStdString(), "Carpeta | 13/12/26 9:05");
}

TEST_F(DepartmentTabTest, LinesTypedAreNumberedOnAndTheirHoursFollowTheGroups) {
  OpenWithDepartment();
  // Another grid leaves its current row's number pending for new rows.
  ClickTab(DataPage::TabAsig);
  FindNamed<DataGrid>(data_, "DBGridAsig")->setFocus();
  PressKey(Qt::Key_Down);
  PressKey(Qt::Key_Up);
  ASSERT_EQ(DataMod->NewRowN, 1);

  ClickTab(DataPage::TabDepart);
  ASSERT_EQ(Shown("LNomDepartamento"), "Ciencias");
  Lines()->setFocus();
  dbase::Table& lines = DataMod->TablaAsigDepart;
  struct Typed {
    const char* subject;
    const char* hours;
    const char* groups;
  } const typed[] = {{"MATES", "2", "2"}, {"LENGUA", "3", "1"}, {"INGLES", "1", "4"}};
  std::vector<long long> ids;
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.subject);
    if (!ids.empty()) {
      PressKey(Qt::Key_End, Qt::ControlModifier);
      PressKey(Qt::Key_Down);
    }
    ids.push_back(lines.GetInteger("ID"));
    TypeInto("ASIG", t.subject);
    TypeInto("NHORAS", t.hours);
    TypeInto("NGRUPOS", t.groups);
  }
  std::vector<long long> numbers;
  for (int r = 0; r < Lines()->GridModel()->rowCount(); ++r) numbers.push_back(Lines()->GridModel()->Record(r).Integer("N"));
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(Shown("LTotalHorasDepart"), "11");

  // The first line's groups 2 -> 3: its hours and the department's follow.
  PressKey(Qt::Key_Home, Qt::ControlModifier);
  for (int r = 0; r < 3 && lines.GetInteger("ID") != ids[0]; ++r) PressKey(Qt::Key_Down);
  ASSERT_EQ(lines.GetInteger("ID"), ids[0]);
  ASSERT_TRUE(Lines()->SetCurrentField("NGRUPOS"));
  TypeKeys("3");
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(lines.GetNumber("THORAS"), 6);
  EXPECT_EQ(Shown("LTotalHorasDepart"), "13");

  // Saved and read back: every line as typed, with its hours.
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  std::vector<std::string> stored;
  for (const long long id : ids) {
    const DepartmentLineRecord& line = Model().DepartmentLines[static_cast<std::size_t>(id)];
    stored.push_back(std::string(FieldText(line.DEPART)) + "|" + std::string(FieldText(line.ASIG)) + "|" +
                     std::string(FieldText(line.NHORAS)) + "|" + std::to_string(line.NGRUPOS) + "|" +
                     std::to_string(line.THORAS));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"Ciencias|MATES|2|3|6", "Ciencias|LENGUA|3|1|3",
                                              "Ciencias|INGLES|1|4|4"}));
}

// "Num grupos" takes what the department exchange takes of a line's
// groups, two digits: 150 is refused by its name and leaves the line as it
// was, 99 is taken and saved.
TEST_F(DepartmentTabTest, ALinesGroupsTakeTwoDigitsAsTheExchangeDoes) {
  OpenWithDepartment();
  ClickTab(DataPage::TabDepart);
  Lines()->setFocus();
  dbase::Table& lines = DataMod->TablaAsigDepart;
  TypeInto("ASIG", "MATES");
  TypeInto("NGRUPOS", "2");
  const long long id = lines.GetInteger("ID");
  TakeMessages();
  TypeInto("NGRUPOS", "150");
  const std::vector<std::string> told = TakeMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "El valor 150 de \"Num grupos\" no es v\xE1lido: debe ser un n\xFAmero entre 0 y 99.");
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(lines.GetInteger("NGRUPOS"), 2);
  TypeInto("NGRUPOS", "99");
  EXPECT_TRUE(TakeMessages().empty());

  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  EXPECT_EQ(Model().DepartmentLines[static_cast<std::size_t>(id)].NGRUPOS, 99);
}

TEST_F(DepartmentTabTest, TheSelectedSubjectLinesGoToTheDepartmentChosen) {
  OpenWithDepartment();
  ClickTab(DataPage::TabAsig);
  QAction* send = main_->Command("MEnviaraDepart");
  EXPECT_FALSE(send->isEnabled()) << "nothing selected";

  DataGrid* grid = FindNamed<DataGrid>(data_, "DBGridAsig");
  dbase::Table& subjectLines = DataMod->TablaAsig;
  std::vector<long long> ids;
  for (int r = 0; r < 2; ++r) {
    grid->SelectRecord(subjectLines.RowRecNo(r));
    ids.push_back(subjectLines.RowData(r).Integer("ID"));
  }
  data_->UpdateSendCommand();
  ASSERT_TRUE(send->isEnabled());

  WhenShown<LookupDialog> choose([](LookupDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Buscar departamento");
    QTest::keyClicks(dialog.SearchEdit(), "Cien");
    dialog.accept();
  });
  send->trigger();
  EXPECT_EQ(choose.Count(), 1);

  // Each line sent is in a department line of "Ciencias".
  const TimetableModel& model = Model();
  for (const long long id : ids) {
    const SubjectLineRecord& sent = model.SubjectLines[static_cast<std::size_t>(id)];
    bool found = false;
    for (int i = 0; i < model.DepartmentLineCount && !found; ++i) {
      const DepartmentLineRecord& line = model.DepartmentLines[static_cast<std::size_t>(i)];
      found = line.ID != NoEntry && FieldText(line.DEPART) == "Ciencias" && FieldText(line.ASIG) == FieldText(sent.ASIG) &&
              FieldText(line.SESI) == FieldText(sent.SESI);
    }
    EXPECT_TRUE(found) << "line " << id;
  }
  EXPECT_TRUE(UnsavedEdits);
  ClickTab(DataPage::TabDepart);
  EXPECT_GT(Lines()->GridModel()->rowCount(), 0);
  EXPECT_FALSE(send->isEnabled()) << "the department grid sends nothing";
}

// A comma or a point typed into the hours, of a department's line or of a
// subject line, is refused with a word on how a half is typed, so that the
// digits around it are never run together unseen; the double quote gives
// the half.
TEST_F(DepartmentTabTest, ADecimalSeparatorTypedIntoTheHoursIsRefusedSayingHowAHalfIsTyped) {
  OpenWithDepartment();
  ClickTab(DataPage::TabDepart);
  Lines()->setFocus();
  TypeInto("ASIG", "MATES");
  struct Case {
    const char* keys;
    const char* stored;
    bool told;
  } const cases[] = {{"4,", "4", true}, {"3.", "3", true}, {"4\"", "4\xBD", false}, {"12", "12", false}};
  for (const auto& [tab, grid] : {std::pair{DataPage::TabDepart, Lines()},
                                  std::pair{DataPage::TabAsig, FindNamed<DataGrid>(data_, "DBGridAsig")}}) {
    ClickTab(tab);
    grid->setFocus();
    dbase::Table& table = grid->GridModel()->Table();
    for (const Case& c : cases) {
      SCOPED_TRACE(grid->objectName().toStdString() + " typed " + c.keys);
      ASSERT_TRUE(grid->SetCurrentField("NHORAS"));
      TypeKeys(c.keys);
      const std::vector<std::string> told = TakeMessages();
      PressKey(Qt::Key_Enter);
      TakeMessages();
      EXPECT_EQ(table.GetText("NHORAS"), c.stored);
      ASSERT_EQ(told.size(), c.told ? 1u : 0u);
      if (c.told) {
        EXPECT_NE(told[0].find("la tecla \" (comillas), que escribe \"\xBD\""), std::string::npos) << told[0];
      }
    }
    PressKey(Qt::Key_Escape);
  }
}

TEST_F(DepartmentTabTest, APasteIntoTheHoursAndSessionsIsHeldToTheTypingsRules) {
  OpenWithDepartment();
  ClickTab(DataPage::TabDepart);
  Lines()->setFocus();
  TypeInto("ASIG", "MATES");
  PressKey(Qt::Key_Escape);
  struct Case {
    const char* field;
    const char* pasted;
    const char* stored;  // nullptr: refused with one message, the cell as it was
    const char* told;    // a piece of that message
  } const cases[] = {
      {"NHORAS", "2,5", nullptr, "(comillas)"}, {"NHORAS", "3\"", "3\xBD", nullptr},
      {"NHORAS", "4.5", nullptr, "(comillas)"}, {"SESI", "1x1", nullptr, "Sesiones"},
      {"SESI", "1.1", "1.1", nullptr},          {"SESICON", "PRIMI", nullptr, "Sesiones Conexi\xF3n"},
      {"SESICON", "(11)", "(11)", nullptr},
  };
  const std::pair<DataPage, const char*> grids[] = {{DataPage::TabDepart, "DBGridAsigDepart"},
                                                    {DataPage::TabAsig, "DBGridAsig"},
                                                    {DataPage::TabProfes, "DBGridAsigProf"},
                                                    {DataPage::TabConex, "DBGridConex"}};
  // What each pasted cell shows, by (department line?, ID, field): the
  // row is left in edit, so a refused paste that slipped into it would be
  // saved with the accepted ones.
  std::map<std::tuple<bool, long long, std::string>, std::string> kept;
  for (const auto& [tab, name] : grids) {
    ClickTab(tab);
    auto* grid = FindNamed<DataGrid>(data_, name);
    ASSERT_TRUE(grid->isEnabled()) << name;
    grid->setFocus();
    dbase::Table& table = grid->GridModel()->Table();
    ASSERT_GT(table.RowCount(), 0) << name;
    for (const Case& c : cases) {
      if (!grid->SetCurrentField(c.field)) continue;
      SCOPED_TRACE(std::string(name) + " " + c.field + " pasted " + c.pasted);
      const std::string before = table.GetText(c.field);
      PressKey(Qt::Key_F2);
      PressKey(Qt::Key_A, Qt::ControlModifier);
      QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
      TakeMessages();
      PressKey(Qt::Key_V, Qt::ControlModifier);
      const std::vector<std::string> told = TakeMessages();
      PressKey(Qt::Key_Enter);
      TakeMessages();
      EXPECT_EQ(table.GetText(c.field), c.stored ? c.stored : before);
      ASSERT_EQ(told.size(), c.stored ? 0u : 1u);
      if (c.told) {
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
      }
      kept[{tab == DataPage::TabDepart, table.GetInteger("ID"), c.field}] = table.GetText(c.field);
    }
  }

  // Saved and read back: the file holds what the grids showed.
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  for (const auto& [at, text] : kept) {
    const auto& [department, id, field] = at;
    SCOPED_TRACE(field + (department ? " of department line " : " of line ") + std::to_string(id));
    std::string_view saved;
    if (department) {
      const DepartmentLineRecord& line = Model().DepartmentLines[static_cast<std::size_t>(id)];
      saved = field == "NHORAS" ? FieldText(line.NHORAS) : FieldText(line.SESI);
    } else {
      const SubjectLineRecord& line = Model().SubjectLines[static_cast<std::size_t>(id)];
      saved = field == "NHORAS" ? FieldText(line.NHORAS) : field == "SESI" ? FieldText(line.SESI) : FieldText(line.SESICON);
    }
    EXPECT_EQ(saved, text);
  }
}

TEST_F(DepartmentTabTest, AfterTheHoursRefusalTheEditorKeepsItsDigitsForTheNextKey) {
  OpenWithDepartment();
  QtUserInterface boxes;
  boxes.SetWindow(main_.get());
  platform::SetUserInterface(&boxes);
  main_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  for (const char* name : {"DBGridAsigDepart", "DBGridAsig"}) {
    SCOPED_TRACE(name);
    ClickTab(std::string_view(name) == "DBGridAsig" ? DataPage::TabAsig : DataPage::TabDepart);
    auto* grid = FindNamed<DataGrid>(data_, name);
    grid->setFocus();
    if (grid->GridModel()->Table().IsEmpty()) TypeInto("ASIG", "MATES");
    ASSERT_TRUE(grid->SetCurrentField("NHORAS"));
    TypeKeys("3");
    MessageStanding seen;
    NoteNextMessage(seen, QMessageBox::Ok);
    TypeKeys(",");
    EXPECT_TRUE(seen.Active);
    TypeKeys("\"");
    PressKey(Qt::Key_Enter);
    EXPECT_EQ(grid->GridModel()->Table().GetText("NHORAS"), "3\xBD");
    PressKey(Qt::Key_Escape);
  }
  platform::SetUserInterface(&ui_);
}

}  // namespace
