// The planning windows as a user reaches them: the data window's "Añadir
// ..." buttons and the main menu's "Configurar plantillas", over a copy of
// a real school in the main window, offscreen.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <functional>
#include <string>

#include "dataentry/data_window_fixture.h"
#include "engine/model/text_utilities.h"
#include "planning/add_group_form.h"
#include "planning/add_rooms_form.h"
#include "planning/add_teachers_form.h"
#include "planning/planning_launchers.h"
#include "planning/rules/templates.h"
#include "planning/template_editor_form.h"
#include "shell/data_entry_guide.h"
#include "shell/find_dialog.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "storage/template_tables.h"
#include "support/outside_tables.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/qt_user_interface.h"

namespace {

class PlanningWindows : public DataWindowFixture<> {
 protected:
  void SetUp() override {
    DataWindowFixture::SetUp();
    InstallPlanningLaunchers();
    ASSERT_TRUE(EnsureTemplateTables());
    Settings().CurrentTemplateName[0] = '\0';
  }
  void TearDown() override {
    for (const char* window : {"TFormAnadirProfes", "TFormAnadirAulas", "TFormAnadirGrupo", "TMarcoPlanti"}) {
      SetWindowLauncher(window, {});
    }
    DataWindowFixture::TearDown();
  }

  // The focus into a widget of the dialog shown.
  static void Focus(QWidget* widget) {
    QApplication::setActiveWindow(widget->window());
    widget->setFocus();
    QApplication::processEvents();
  }
  static void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // A row of a template's table, posted with the fields given.
  static void AddRow(dbase::Table& table, std::initializer_list<std::pair<const char*, const char*>> fields) {
    table.Append();
    for (const auto& [field, value] : fields) table.SetText(field, value);
    table.Post();
  }

  // "Añadir profesores" (on the teachers' page) or "Añadir aulas" opened by
  // its button, `act` run on it once.
  void RunBlockDialog(DataPage page, const char* button, const std::function<void(EntityBlockForm&)>& act) {
    if (page == DataPage::TabProfes) {
      WhenShown<TFormAnadirProfes> shown([&](TFormAnadirProfes& form) { act(form); });
      Click(FindNamed<QPushButton>(data_, button));
      ASSERT_EQ(shown.Count(), 1);
    } else {
      WhenShown<TFormAnadirAulas> shown([&](TFormAnadirAulas& form) { act(form); });
      Click(FindNamed<QPushButton>(data_, button));
      ASSERT_EQ(shown.Count(), 1);
    }
  }

  // The abbreviations of the model's records in use of a table.
  static std::vector<std::string> Abbrevs(const std::vector<EntityRecord>& records) {
    std::vector<std::string> abbrevs;
    for (const EntityRecord& record : records) {
      if (record.ID != NoEntry) abbrevs.emplace_back(FieldText(record.ABREV));
    }
    return abbrevs;
  }
  static const EntityRecord* Find(const std::vector<EntityRecord>& records, const std::string& abbrev) {
    for (const EntityRecord& record : records) {
      if (record.ID != NoEntry && FieldText(record.ABREV) == abbrev) return &record;
    }
    return nullptr;
  }
};

TEST_F(PlanningWindows, ABlockOfTeachersOfADepartmentReachesTheModelOnlyWithOk) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabProfes);
  auto* add = FindNamed<QPushButton>(data_, "BAnadirProfes");
  ASSERT_TRUE(add->isEnabled());
  const std::size_t before = Abbrevs(Model().Teachers).size();

  // A block, then Cancel, and Yes to leaving without it: nothing changes.
  {
    WhenShown<TFormAnadirProfes> cancel([this](TFormAnadirProfes& form) {
      Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
      EXPECT_EQ(form.Grid()->Table()->GetText("ABREV").substr(0, 2), "Pr");
      ui_.QueueAnswer(platform::MessageAnswer::Yes);
      Click(FindNamed<QPushButton>(&form, "BCancelar"));
    });
    Click(add);
    ASSERT_EQ(cancel.Count(), 1);
  }
  EXPECT_EQ(Abbrevs(Model().Teachers).size(), before);

  // A department chosen sets both prefixes; three teachers of it.
  WhenShown<TFormAnadirProfes> ok([](TFormAnadirProfes& form) {
    Focus(form.wwDBLookupDepartProf());
    TypeKeys("Ciencias");
    EXPECT_EQ(form.EdAbrevEmpieza()->text(), "Ci");
    EXPECT_EQ(form.EdNombreEmpieza()->text(), "Profesor Ciencias");
    form.EdNumProf()->setValue(3);
    Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
    Click(FindNamed<QPushButton>(&form, "BOK"));
  });
  Click(add);
  ASSERT_EQ(ok.Count(), 1);
  const EntityRecord* teacher = Find(Model().Teachers, "Ci02");
  ASSERT_NE(teacher, nullptr);
  EXPECT_EQ(FieldText(teacher->NOMBRE), "Profesor Ciencias 2");
  EXPECT_EQ(FieldText(teacher->DEPART), "Ciencias");
  EXPECT_EQ(Abbrevs(Model().Teachers).size(), before + 3);
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_TRUE(dataModule_->TablaDepart.FindKey("Ciencias"));
}

TEST_F(PlanningWindows, RoomsTakeTheBuildingAndStudentsOfTheScheme) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabAulas);
  WhenShown<TFormAnadirAulas> act([](TFormAnadirAulas& form) {
    EXPECT_EQ(form.Grid()->ColumnTitle("MAXALUM"), QString::fromUtf8("Nº~Alum"));
    form.EdNumProf()->setValue(2);
    form.EdEdificio()->setText("B");
    form.EdMaxAlumAula()->setValue(28);
    Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
    Click(FindNamed<QPushButton>(&form, "BOK"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirAulas"));
  ASSERT_EQ(act.Count(), 1);
  const EntityRecord* room = Find(Model().Rooms, "Au02");
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(FieldText(room->NOMBRE), "Aula 2");
  EXPECT_EQ(room->MAXALUM, 28);
  EXPECT_EQ(room->EDIFICIO[0], 'B');
}

TEST_F(PlanningWindows, TheTemplateEditorCreatesATemplateAndEditsItsNamesAndCourses) {
  OpenSchool("primaria.DAT");
  WhenShown<QInputDialog> name([](QInputDialog& dialog) {
    dialog.setTextValue("eso");
    dialog.accept();
  });
  WhenShown<TMarcoPlanti> act([this](TMarcoPlanti& editor) {
    Click(FindNamed<QPushButton>(&editor, "BCrearPlantilla"));
    EXPECT_EQ(editor.cbPlantillas()->currentText(), "eso");
    EXPECT_EQ(std::string(Settings().CurrentTemplateName), "eso");

    // Two names typed; a title click orders them by name for good.
    DataGrid* names = editor.DBGridNomAsgPl();
    Focus(names);
    for (const char* abbrev : {"MAT", "LEN"}) {
      TypeKeys(abbrev);
      PressKey(Qt::Key_Tab);
      PressKey(Qt::Key_Tab);
      TypeKeys(abbrev == std::string("MAT") ? "Matematicas" : "Lengua");
      PressKey(Qt::Key_Return);
      PressKey(Qt::Key_Down);  // a new row, in the same column
      PressKey(Qt::Key_Left);
      PressKey(Qt::Key_Left);
    }
    PressKey(Qt::Key_Escape);
    const dbase::Table& typed = *names->Table();
    ASSERT_EQ(typed.RowCount(), 2);
    EXPECT_EQ(typed.RowData(1).Text("ABREV"), "LEN") << "a row typed at the end stays there";
    // Each row typed at the end shows the number after the last, as stored.
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(names->GridModel()->index(r, 0).data().toString(), QString::number(r + 1));
      EXPECT_EQ(typed.RowData(r).Integer("N"), r + 1);
    }
    names->OnTitleButtonClick("NOMBRE");
    EXPECT_EQ(names->GridModel()->headerData(3, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // A level and course, then its subjects; '"' types the half hour.
    editor.PageControl1()->setCurrentIndex(1);
    const auto typeLevel = [&] {
      Click(FindNamed<QToolButton>(&editor, "wwDBNavigator1Insert"));
      Focus(FindNamed<QLineEdit>(&editor, "EditNivel"));
      TypeKeys("ESO");
      Focus(FindNamed<QLineEdit>(&editor, "EditCurso"));
      TypeKeys("1");
      Focus(editor.DBGridAsigCurPl());  // entering the grid posts the level and course
    };
    typeLevel();
    EXPECT_EQ(dataModule_->TablaNivCurPl.GetText("NIVCUR"), "ESO1");
    TypeKeys("MAT");
    PressKey(Qt::Key_Tab);  // past the name looked up, which is not typed
    TypeKeys("C");
    PressKey(Qt::Key_Tab);
    TypeKeys("3\"");
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Down);  // posted, and a new row begun

    // A comma in the hours is refused by a real message; once it is closed
    // with Return the editor still holds the "4", and '"' goes after it.
    ASSERT_TRUE(editor.DBGridAsigCurPl()->SetCurrentField("ABREV"));
    TypeKeys("LEN");
    PressKey(Qt::Key_Tab);
    TypeKeys("C");
    PressKey(Qt::Key_Tab);
    TypeKeys("4");
    QtUserInterface boxes;
    platform::SetUserInterface(&boxes);
    int returns = 0;
    QTimer closer;
    closer.callOnTimeout([&returns] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (returns++ > 0) {
        box->reject();  // Return did not close it: the check below says so
        return;
      }
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Return);
    });
    closer.start(20);
    TypeKeys(",");
    closer.stop();
    platform::SetUserInterface(&ui_);
    EXPECT_EQ(returns, 1);
    TypeKeys("\"");
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Escape);
    const dbase::Table& courseRows = *editor.DBGridAsigCurPl()->Table();
    ASSERT_EQ(courseRows.RowCount(), 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(courseRows.RowData(r).Integer("N"), r + 1);

    // The same level and course again is refused, and stays to be mended.
    typeLevel();
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages().back().text, "Este curso ya existe.");
    EXPECT_EQ(dataModule_->TablaNivCurPl.State(), dbase::TableState::Insert);
    dataModule_->TablaNivCurPl.Cancel();
    Click(FindNamed<QPushButton>(&editor, "BSalir"));
  });
  main_->findChild<QAction*>("MConfigurarplantillas")->trigger();
  ASSERT_EQ(act.Count(), 1);
  ASSERT_EQ(name.Count(), 1);

  // What the editor wrote is in the template's tables.
  planning::SwitchTemplate(*dataModule_, "eso");
  dbase::Table& names = dataModule_->TablaNomAsgPl;
  ASSERT_EQ(names.RowCount(), 2);
  EXPECT_EQ(names.RowData(0).Text("ABREV"), "LEN");
  EXPECT_EQ(names.RowData(1).Text("NOMBRE"), "Matematicas");
  dbase::Table& subjects = dataModule_->TablaAsigCurPl;
  ASSERT_EQ(subjects.RowCount(), 2);
  std::map<std::string, std::string> hours;
  std::map<std::string, long long> numbers;
  for (int r = 0; r < subjects.RowCount(); ++r) {
    EXPECT_EQ(subjects.RowData(r).Text("NIVCUR"), "ESO1");
    EXPECT_EQ(subjects.RowData(r).Text("BLOQUE"), "C");
    hours[subjects.RowData(r).Text("ABREV")] = subjects.RowData(r).Text("NHORAS");
    numbers[subjects.RowData(r).Text("ABREV")] = subjects.RowData(r).Integer("N");
  }
  EXPECT_EQ(hours, (std::map<std::string, std::string>{{"MAT", "3\xBD"}, {"LEN", "4\xBD"}}));
  EXPECT_EQ(numbers, (std::map<std::string, long long>{{"MAT", 1}, {"LEN", 2}}));
}

TEST_F(PlanningWindows, AGroupMadeFromTheTemplateBringsItsLinesAndNames) {
  OpenSchool("primaria.DAT");
  planning::SwitchTemplate(*dataModule_, "general");
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "TEC"}, {"NOMBRE", "Tecnolog\xED" "a"}});
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "MUS"}, {"NOMBRE", "M\xFAsica"}});
  AddRow(dataModule_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "3"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "TEC"}, {"BLOQUE", "C"}, {"NHORAS", "3"}, {"SESIONES", "21"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "MUS"}, {"BLOQUE", "O"}, {"NHORAS", "2"}, {"SESIONES", "11"}});
  ClickTab(DataPage::TabGrupos);
  WhenShown<TFormAnadirGrupo> act([](TFormAnadirGrupo& form) {
    EXPECT_EQ(form.wwDBLookupComboNivCur()->currentText(), "ESO3");
    Focus(form.EdGrupo());
    TypeKeys("Z");
    EXPECT_EQ(form.EdAbrev()->text(), "E3Z");
    EXPECT_EQ(form.SGOptativas()->item(0, 0)->text(), "MUS");
    form.SGOptativas()->setCurrentCell(0, 0);
    Click(FindNamed<QToolButton>(&form, "SBDer"));
    EXPECT_EQ(form.DBGridAsigGrup()->Table()->RowCount(), 2);
    Click(FindNamed<QPushButton>(&form, "BCrearGrupo"));
    EXPECT_EQ(form.wwDBGridGrupos()->Table()->RowCount(), 1);
    Click(FindNamed<QPushButton>(&form, "BSalir"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirGrupo"));
  ASSERT_EQ(act.Count(), 1);
  const EntityRecord* group = Find(Model().Groups, "E3Z");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(FieldText(group->NIVEL), "ESO");
  std::vector<std::string> lines;
  for (const SubjectLineRecord& line : Model().SubjectLines) {
    if (line.ID != NoEntry && FieldText(line.GRUP) == "E3Z") lines.emplace_back(FieldText(line.ASIG));
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"MUS", "TEC"}));
  bool named = false;
  for (const SubjectNameRecord& subject : Model().SubjectNames) {
    named = named || (subject.ID != NoEntry && FieldText(subject.ABREV) == "TEC" &&
                      FieldText(subject.NOMBRE) == "Tecnolog\xED" "a");
  }
  EXPECT_TRUE(named) << "the template's name comes along";
}

// A template with a damaged table still gives what its other tables hold:
// the damage is told once, naming the table, and the group is made from
// the rest.
TEST_F(PlanningWindows, ADamagedTemplateTableLeavesTheRestOfTheTemplateToTheGroupDialog) {
  OpenSchool("primaria.DAT");
  planning::SwitchTemplate(*dataModule_, "general");
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "TEC"}, {"NOMBRE", "Tecnolog\xED" "a"}});
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "MUS"}, {"NOMBRE", "M\xFAsica"}});
  AddRow(dataModule_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "3"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "TEC"}, {"BLOQUE", "C"}, {"NHORAS", "3"}, {"SESIONES", "21"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "MUS"}, {"BLOQUE", "O"}, {"NHORAS", "2"}, {"SESIONES", "11"}});
  const std::string folder = planning::TemplateFolder("general");
  dataModule_->SetTemplateFolder(folder);
  const std::string sound = folder + ".sound";
  std::filesystem::copy(folder, sound);
  struct Case {
    const char* damaged;
    const char* group;
    const char* optional;  // the first optional subject offered
    int lines;             // the common subjects the group takes
  };
  for (const Case& c : {Case{"NomAsgpl.dbf", "Z", "MUS", 1}, Case{"AsigCurPl.DBF", "Y", "", 0}}) {
    SCOPED_TRACE(c.damaged);
    std::filesystem::copy(sound, folder, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    outside_tables::CutTableInHalf(platform::ResolveFileName(folder, c.damaged));
    ClickTab(DataPage::TabGrupos);
    ui_.Clear();
    WhenShown<TFormAnadirGrupo> act([&c](TFormAnadirGrupo& form) {
      EXPECT_EQ(form.wwDBLookupComboNivCur()->currentText(), "ESO3");
      Focus(form.EdGrupo());
      TypeKeys(c.group);
      const QTableWidgetItem* first = form.SGOptativas()->item(0, 0);
      EXPECT_EQ(first ? first->text() : QString(), c.optional);
      EXPECT_EQ(form.DBGridAsigGrup()->Table()->RowCount(), c.lines);
      Click(FindNamed<QPushButton>(&form, "BCrearGrupo"));
      Click(FindNamed<QPushButton>(&form, "BSalir"));
    });
    Click(FindNamed<QPushButton>(data_, "BAnadirGrupo"));
    ASSERT_EQ(act.Count(), 1);
    ASSERT_EQ(ui_.Messages().size(), 1u) << ui_.Messages().back().text;
    EXPECT_EQ(ui_.Messages()[0].text.find("Tabla \"" + std::string(c.damaged) + "\": archivo da\xF1" "ado"), 0u)
        << ui_.Messages()[0].text;
    EXPECT_NE(Find(Model().Groups, std::string("E3") + c.group), nullptr);
    int lines = 0;
    for (const SubjectLineRecord& line : Model().SubjectLines) {
      lines += line.ID != NoEntry && FieldText(line.GRUP) == std::string("E3") + c.group;
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// One refused value in each window that writes a record's field, typed or
// pasted as a user gives it: each is refused with a message, and the file
// saved afterwards is the file saved before, byte for byte: the grids, the
// forms, the "Pr/Gr/As" panel, find and replace, the teachers' block
// dialog, the group dialog, the guide, "Depart." and its exchange. (The
// imports, the template editor, a paste of rows and the record layer under
// bulk work hold to the same rule in their own tests.)
TEST_F(PlanningWindows, ARefusedValueInAnyWindowLeavesTheSavedFileAsItWas) {
  OpenSchool("primaria.DAT", [](TimetableModel& model) {
    model.Parameters.UseTeacherGroupRoomView = 1;
    for (int t = 0; t < model.TeacherCount; ++t) SetField(model.Teachers[t].DEPART, "Ciencias");
    FillDataSetWorkTables();
  });
  // A template for the group dialog, and the department's lines.
  planning::SwitchTemplate(*dataModule_, "general");
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "TEC"}, {"NOMBRE", "Tecnologia"}});
  AddRow(dataModule_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "3"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "TEC"}, {"BLOQUE", "C"}, {"NHORAS", "3"}, {"SESIONES", "21"}});
  ClickTab(DataPage::TabDepart);
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BReconstruirDepart"), Qt::LeftButton);
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BMarcarDepart"), Qt::LeftButton);
  ASSERT_GT(data_->GridAsigDepart()->Table()->RowCount(), 0);
  using Way = EntryWay;
  // Saved afresh each time: no file is there before the save.
  const auto save = [this] {
    std::filesystem::remove(path_);
    main_->UpdateActions();
    main_->Command("MSalvarDatos")->trigger();
    std::ifstream file(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  UnsavedEdits = true;
  const std::string before = save();
  ASSERT_FALSE(before.empty());

  // The grids: a cell edited and left.
  struct GridCase {
    DataPage page;
    const char* grid;
    const char* field;
    Way way;
    const char* text;
  };
  for (const GridCase& c : {GridCase{DataPage::TabNomAsg, "DBGridNomAsg", "NOMBRE", Way::Pasted, "Uno\nDos"},
                            GridCase{DataPage::TabAsig, "DBGridAsig", "NALUM", Way::Typed, "1000"},
                            GridCase{DataPage::TabAsig, "DBGridAsig", "SESI", Way::Pasted, "1x1"},
                            GridCase{DataPage::TabProfes, "DBGridAsigProf", "NHORAS", Way::Pasted, "2\n3"}}) {
    SCOPED_TRACE(std::string(c.grid) + " " + c.field);
    ClickTab(c.page);
    auto* grid = FindNamed<DataGrid>(data_, c.grid);
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid->SetCurrentField(c.field));
    ui_.Clear();
    PressKey(Qt::Key_F2);
    ReplaceFocusedText(c.way, c.text);
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(ui_.Messages().empty());
    PressKey(Qt::Key_Escape);
    PressKey(Qt::Key_Escape);
  }

  // The forms of the teachers and groups, and the "Pr/Gr/As" panel.
  struct EditCase {
    DataPage page;
    const char* edit;
    Way way;
    const char* text;
  };
  for (const EditCase& c : {EditCase{DataPage::TabProfes, "wwDBEditMaxHProf", Way::Typed, "25"},
                            EditCase{DataPage::TabGrupos, "wwDBEditNumAlumGrup", Way::Typed, "99999"},
                            EditCase{DataPage::TabGrupos, "wwDBEditTurnoGrup", Way::Pasted, "M\nT"},
                            EditCase{DataPage::TabPGA, "EdNAlum", Way::Typed, "1000"}}) {
    SCOPED_TRACE(c.edit);
    ClickTab(c.page);
    if (c.page == DataPage::TabPGA) {
      auto* table = FindNamed<QTableView>(data_, "OvcTablePGA");
      const QPoint cell = table->visualRect(table->model()->index(0, 0)).center();
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    }
    auto* edit = FindNamed<QLineEdit>(data_, c.edit);
    edit->setFocus();
    QApplication::processEvents();
    ui_.Clear();
    ReplaceFocusedText(c.way, c.text);
    PressKey(Qt::Key_Tab);
    EXPECT_FALSE(ui_.Messages().empty());
  }

  // Find and replace: hours with a comma, as no hours are typed.
  ClickTab(DataPage::TabAsig);
  auto* lines = FindNamed<DataGrid>(data_, "DBGridAsig");
  lines->setFocus();
  ASSERT_TRUE(lines->SetCurrentField("NHORAS"));
  main_->Command("MBuscar")->trigger();
  TFormBuscar* find = data_->FormBuscar();
  ASSERT_NE(find, nullptr);
  find->TextoBuscar()->setText("2");
  find->TextoReemplazar()->setText("2,5");
  ui_.Clear();
  QTest::mouseClick(find->BReemplazaTodo(), Qt::LeftButton);
  EXPECT_FALSE(ui_.Messages().empty());
  find->close();

  // The teachers' block dialog: its department, then OK with nothing added.
  ClickTab(DataPage::TabProfes);
  WhenShown<TFormAnadirProfes> block([&](TFormAnadirProfes& form) {
    form.wwDBLookupDepartProf()->setFocus();
    QApplication::processEvents();
    ui_.Clear();
    ReplaceFocusedText(Way::Pasted, "Lengua\nMates");
    EXPECT_FALSE(ui_.Messages().empty());
    QTest::mouseClick(FindNamed<QPushButton>(&form, "BOK"), Qt::LeftButton);
  });
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BAnadirProfes"), Qt::LeftButton);
  EXPECT_EQ(block.Count(), 1);

  // The group dialog: its abbreviation, and the hours of its list.
  ClickTab(DataPage::TabGrupos);
  WhenShown<TFormAnadirGrupo> group([&](TFormAnadirGrupo& form) {
    Focus(form.EdGrupo());
    TypeKeys("Z");
    Focus(form.EdAbrev());
    ui_.Clear();
    ReplaceFocusedText(Way::Pasted, "E3\nZ");
    EXPECT_FALSE(ui_.Messages().empty());
    DataGrid* list = form.DBGridAsigGrup();
    Focus(list);
    ASSERT_TRUE(list->SetCurrentField("NHORAS"));
    ui_.Clear();
    PressKey(Qt::Key_F2);
    ReplaceFocusedText(Way::Pasted, "2,5");
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(ui_.Messages().empty());
    PressKey(Qt::Key_Escape);
    Click(FindNamed<QPushButton>(&form, "BSalir"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirGrupo"));
  EXPECT_EQ(group.Count(), 1);

  // The guide's first page: a name of two lines.
  main_->MAsistenteEntrarDatos2Click();
  ASSERT_NE(FormAsistenteEntrarDatos, nullptr);
  {
    auto* names = FindNamed<DataGrid>(data_, "DBGridNomAsg");
    Focus(names);
    ASSERT_TRUE(names->SetCurrentField("NOMBRE"));
    ui_.Clear();
    PressKey(Qt::Key_F2);
    ReplaceFocusedText(Way::Pasted, "Uno\nDos");
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(ui_.Messages().empty());
    PressKey(Qt::Key_Escape);
  }
  QTest::mouseClick(FormAsistenteEntrarDatos->BCerrar(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // "Depart.": a line's groups past what a line takes.
  ClickTab(DataPage::TabDepart);
  DataGrid* department = data_->GridAsigDepart();
  Focus(department);
  ASSERT_TRUE(department->SetCurrentField("NGR1"));
  ui_.Clear();
  PressKey(Qt::Key_F2);
  ReplaceFocusedText(Way::Pasted, "150");
  PressKey(Qt::Key_Return);
  EXPECT_FALSE(ui_.Messages().empty());
  PressKey(Qt::Key_Escape);
  PressKey(Qt::Key_Escape);

  // Its exchange: the tool's files given back with a group count no line
  // takes.
  const std::string tool = folder_.Path() + "/herramienta";
  std::filesystem::create_directory(tool);
  TMarcoDatos::SetFolderChooser([&tool](const std::string&) { return tool; });
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BExportarDepart"), Qt::LeftButton);
  {
    dbase::Table given("ToolTable");
    given.SetTableName(tool + "/asigdeprof.dbf");
    given.Open();
    given.First();
    ASSERT_FALSE(given.Eof());
    given.Edit();
    given.SetNumber("NGRUPOSPROF", 150);
    given.Post();
    given.Close();
  }
  ui_.Clear();
  QTest::mouseClick(FindNamed<QPushButton>(data_, "BImportarDepart"), Qt::LeftButton);
  TMarcoDatos::SetFolderChooser({});
  ASSERT_FALSE(ui_.Messages().empty());
  EXPECT_NE(ui_.Messages()[0].text.find("(150)"), std::string::npos) << ui_.Messages()[0].text;

  UnsavedEdits = true;
  EXPECT_TRUE(save() == before) << "the saved file changed";
}

// The template editor writes the template's own tables: a refused value in
// each of its grids is said, and the template's files keep their bytes.
TEST_F(PlanningWindows, ARefusedValueInTheTemplateEditorLeavesTheTemplatesFilesAsTheyWere) {
  OpenSchool("primaria.DAT");
  planning::SwitchTemplate(*dataModule_, "general");
  AddRow(dataModule_->TablaNomAsgPl, {{"N", "1"}, {"ABREV", "TEC"}, {"NOMBRE", "Tecnologia"}});
  AddRow(dataModule_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "3"}});
  AddRow(dataModule_->TablaAsigCurPl,
         {{"N", "1"}, {"NIVCUR", "ESO3"}, {"ABREV", "TEC"}, {"BLOQUE", "C"}, {"NHORAS", "3"}, {"SESIONES", "21"}});
  const auto files = [folder = planning::TemplateFolder("general")] {
    std::map<std::string, std::string> bytes;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      bytes[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(file), {});
    }
    return bytes;
  };
  const auto before = files();
  ASSERT_FALSE(before.empty());

  struct Case {
    int page;
    const char* field;
    const char* pasted;
  };
  std::vector<std::string> said;
  WhenShown<TMarcoPlanti> edit([&](TMarcoPlanti& editor) {
    for (const Case& c : {Case{0, "NOMBRE", "Uno\nDos"}, Case{1, "SESIONES", "1x1"}, Case{1, "NHORAS", "2,5"},
                          Case{1, "BLOQUE", "W"}}) {
      SCOPED_TRACE(c.field);
      editor.PageControl1()->setCurrentIndex(c.page);
      DataGrid* grid = c.page == 0 ? editor.DBGridNomAsgPl() : editor.DBGridAsigCurPl();
      Focus(grid);
      ASSERT_TRUE(grid->SetCurrentField(c.field));
      PressKey(Qt::Key_F2);
      PressKey(Qt::Key_A, Qt::ControlModifier);
      QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
      ui_.Clear();
      PressKey(Qt::Key_V, Qt::ControlModifier);
      PressKey(Qt::Key_Return);
      said.push_back(ui_.Messages().empty() ? std::string() : ui_.Messages()[0].text);
      PressKey(Qt::Key_Down);
      PressKey(Qt::Key_Escape);
    }
    Click(FindNamed<QPushButton>(&editor, "BSalir"));
  });
  main_->findChild<QAction*>("MConfigurarplantillas")->trigger();
  ASSERT_EQ(edit.Count(), 1);
  ASSERT_EQ(said.size(), 4u);
  for (const std::string& text : said) EXPECT_FALSE(text.empty());
  const auto after = files();
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
}

}  // namespace

// In the teachers' and rooms' dialogs a copied row's abbreviation edited
// onto another row's, or emptied, is refused with a message and comes
// back, the rest of the edit kept: the merge by abbreviation would else
// write the edit over the other record, or into a new record, and leave
// the record edited as it was without a word.
// Escape after a row of the teachers' block dialog was refused takes back
// that row alone; leaving with rows added asks first, and the answer that
// loses nothing (the default) stays. Leaving with nothing added asks not.
TEST_F(PlanningWindows, EscapeTakesBackTheRowBeingTypedAndLeavingWithRowsAddedAsksFirst) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabProfes);
  const std::size_t before = Abbrevs(Model().Teachers).size();
  const std::string taken(FieldText(Model().Teachers[0].ABREV));
  bool stayed = false;
  {
    WhenShown<TFormAnadirProfes> shown([&](TFormAnadirProfes& form) {
      form.EdNumProf()->setValue(5);
      Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
      DataGrid* grid = form.Grid();
      dbase::Table& rows = *grid->Table();
      const int added = rows.RowCount();
      // A new row typed with an abbreviation a teacher holds: refused.
      Focus(grid);
      PressKey(Qt::Key_End, Qt::ControlModifier);
      PressKey(Qt::Key_Down);
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      ui_.Clear();
      TypeKeys(taken);
      PressKey(Qt::Key_Down);
      ASSERT_EQ(ui_.Messages().size(), 1u);
      PressKey(Qt::Key_Escape);
      PressKey(Qt::Key_Escape);
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(rows.State(), dbase::TableState::Browse);
      EXPECT_EQ(rows.RowCount(), added);
      // Leaving: asked, and No (Enter's answer) stays.
      ui_.Clear();
      PressKey(Qt::Key_Escape);
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_EQ(ui_.Messages()[0].buttons, platform::MessageButtons::YesNo);
      EXPECT_EQ(ui_.Messages()[0].safeAnswer, platform::MessageAnswer::No);
      stayed = form.isVisible();
      EXPECT_EQ(rows.RowCount(), added);
      Click(FindNamed<QPushButton>(&form, "BOK"));
    });
    Click(FindNamed<QPushButton>(data_, "BAnadirProfes"));
    ASSERT_EQ(shown.Count(), 1);
  }
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Abbrevs(Model().Teachers).size(), before + 5);

  // Nothing added: Escape leaves at once.
  WhenShown<TFormAnadirProfes> left([&](TFormAnadirProfes& form) {
    Focus(form.Grid());
    ui_.Clear();
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_FALSE(form.isVisible());
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirProfes"));
  ASSERT_EQ(left.Count(), 1);
}

// A department longer than a teacher's field holds (40 characters) typed
// into "Añadir profesores" stops at the field's end, in the scheme and in
// the grid's cell; pasted, it is refused whole. What reaches the teachers
// is what the field showed, never a text cut out of sight.
TEST_F(PlanningWindows, ALongDepartmentStopsAtItsFieldAndIsNeverCutOutOfSight) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabProfes);
  const std::string typed = "Departamento de Ciencias Naturales y Medio Ambiente Ext";
  ASSERT_EQ(typed.size(), 55u);
  const std::string held = typed.substr(0, 40);
  WhenShown<TFormAnadirProfes> shown([&](TFormAnadirProfes& form) {
    Focus(form.wwDBLookupDepartProf());
    TypeKeys(typed);
    EXPECT_EQ(form.wwDBLookupDepartProf()->text().toStdString(), held);
    ui_.Clear();
    form.wwDBLookupDepartProf()->selectAll();
    QApplication::clipboard()->setText(QString::fromStdString(typed));
    PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(form.wwDBLookupDepartProf()->text().toStdString(), held);
    form.EdNumProf()->setValue(1);
    Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
    // The grid's cell of the row before it.
    DataGrid* grid = form.Grid();
    Focus(grid);
    ASSERT_TRUE(grid->Table()->GoToRow(0));
    ASSERT_TRUE(grid->SetCurrentField("DEPART"));
    PressKey(Qt::Key_F2);
    static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    TypeKeys(typed);
    EXPECT_EQ(static_cast<QLineEdit*>(QApplication::focusWidget())->text().toStdString(), held);
    PressKey(Qt::Key_Enter);
    PressKey(Qt::Key_Down);
    Click(FindNamed<QPushButton>(&form, "BOK"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirProfes"));
  ASSERT_EQ(shown.Count(), 1);
  int departments = 0;
  for (const EntityRecord& teacher : Model().Teachers) {
    if (teacher.ID == NoEntry) continue;
    departments += FieldText(teacher.DEPART) == held ? 1 : 0;
  }
  EXPECT_EQ(departments, 2);
}

TEST_F(PlanningWindows, ARowOfTheBlockDialogsKeepsItsAbbreviationWhenItIsEmptiedOrTaken) {
  // The school has no rooms of its own: two.
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    for (int r = 0; r < 2; ++r) {
      EntityRecord& room = m.Rooms[static_cast<std::size_t>(r)];
      room.ID = r;
      room.N = 10 * (r + 1);
      SetField(room.ABREV, "A" + std::to_string(r + 1));
      SetField(room.NOMBRE, "Aula A" + std::to_string(r + 1));
    }
    m.RoomCount = 2;
  });
  struct Case {
    DataPage page;
    const char* button;
    EntityTable kind;
  };
  const Case cases[] = {
      {DataPage::TabProfes, "BAnadirProfes", EntityTable::Teachers},
      {DataPage::TabAulas, "BAnadirAulas", EntityTable::Rooms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const auto records = [&c]() -> const std::vector<EntityRecord>& { return Model().Table(c.kind); };
    ClickTab(c.page);
    const std::size_t count = Abbrevs(records()).size();
    std::string own;
    std::string other;
    std::vector<std::string> said;
    const auto act = [&](EntityBlockForm& form) {
      DataGrid* grid = form.Grid();
      dbase::Table& rows = *grid->Table();
      Focus(grid);
      ASSERT_TRUE(rows.GoToRow(1));
      other = rows.GetText("ABREV");
      ASSERT_TRUE(rows.GoToRow(0));
      own = rows.GetText("ABREV");
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      // Onto the next row's abbreviation, then emptied with a new name.
      ui_.Clear();
      TypeKeys(other);
      PressKey(Qt::Key_Down);
      PressKey(Qt::Key_Up);
      EXPECT_EQ(rows.GetText("ABREV"), own);
      PressKey(Qt::Key_F2);
      static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
      PressKey(Qt::Key_Backspace);
      ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
      TypeKeys("Renombrado");
      PressKey(Qt::Key_Down);
      PressKey(Qt::Key_Up);
      EXPECT_EQ(rows.GetText("ABREV"), own);
      EXPECT_EQ(rows.GetText("NOMBRE"), "Renombrado");
      for (const auto& message : ui_.Messages()) said.push_back(message.text);
      Click(FindNamed<QPushButton>(&form, "BOK"));
    };
    ASSERT_NO_FATAL_FAILURE(RunBlockDialog(c.page, c.button, act));
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("\"" + other + "\" ya es la de"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("no puede quedar vac"), std::string::npos) << said[1];
    EXPECT_EQ(Abbrevs(records()).size(), count);
    ASSERT_NE(Find(records(), own), nullptr);
    EXPECT_EQ(FieldText(Find(records(), own)->NOMBRE), "Renombrado");
    ASSERT_NE(Find(records(), other), nullptr);
    EXPECT_NE(FieldText(Find(records(), other)->NOMBRE), "Renombrado");
  }
}

// The row keys of the template editor (Insert, Ctrl+S) and of "Añadir
// grupo"'s "Asignaturas del grupo" (Insert) typed into a cell's editor:
// the rows stay, on screen and in the template's table, the editor keeps
// what was typed and Escape puts the cell back. On the rows, Ctrl+S
// deletes the row. Ctrl+U in the group's letter never reaches it.
TEST_F(PlanningWindows, RowKeysTypedIntoACellEditorLeaveTheRows) {
  OpenSchool("primaria.DAT");
  planning::SwitchTemplate(*dataModule_, "general");
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "TEC"}, {"NOMBRE", "Tecnologia"}});
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "MUS"}, {"NOMBRE", "Musica"}});
  AddRow(dataModule_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "3"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "TEC"}, {"BLOQUE", "C"}, {"NHORAS", "3"}, {"SESIONES", "21"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "MUS"}, {"BLOQUE", "O"}, {"NHORAS", "2"}, {"SESIONES", "11"}});

  const auto typeIntoACell = [](DataGrid* grid, const char* field, std::initializer_list<QKeyCombination> keys) {
    Focus(grid);
    const int rows = grid->Table()->RowCount();
    ASSERT_TRUE(grid->SetCurrentField(field));
    const std::string stored = grid->Table()->GetText(field);
    PressKey(Qt::Key_F2);
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    PressKey(Qt::Key_End);
    TypeKeys("1");
    const QString typed = cell->text();
    for (const QKeyCombination key : keys) {
      SCOPED_TRACE(QKeySequence(key).toString().toStdString());
      PressKey(key.key(), key.keyboardModifiers());
      EXPECT_EQ(QApplication::focusWidget(), cell);
      EXPECT_EQ(cell->text(), typed);
      EXPECT_EQ(grid->Table()->RowCount(), rows);
      EXPECT_EQ(grid->GridModel()->rowCount(), rows);
    }
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->Table()->GetText(field), stored);
    PressKey(Qt::Key_Escape);
  };

  WhenShown<TMarcoPlanti> edit([&](TMarcoPlanti& editor) {
    DataGrid* names = editor.DBGridNomAsgPl();
    typeIntoACell(names, "NOMBRE", {Qt::CTRL | Qt::Key_S, QKeyCombination(Qt::Key_Insert)});
    ASSERT_EQ(names->Table()->RowCount(), 2);
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(names->Table()->RowCount(), 1) << "on the rows the key deletes the row";
    Click(FindNamed<QPushButton>(&editor, "BSalir"));
  });
  main_->findChild<QAction*>("MConfigurarplantillas")->trigger();
  ASSERT_EQ(edit.Count(), 1);
  planning::SwitchTemplate(*dataModule_, "general");
  EXPECT_EQ(dataModule_->TablaNomAsgPl.RowCount(), 1);

  ClickTab(DataPage::TabGrupos);
  WhenShown<TFormAnadirGrupo> group([&](TFormAnadirGrupo& form) {
    Focus(form.EdGrupo());
    KeyProbe probe(form.EdGrupo(), Qt::Key_U);
    TypeKeys("Z");
    PressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(probe.Seen(), 0);
    EXPECT_EQ(form.EdGrupo()->text(), "Z");
    ASSERT_GT(form.DBGridAsigGrup()->Table()->RowCount(), 0);
    typeIntoACell(form.DBGridAsigGrup(), "SESI", {QKeyCombination(Qt::Key_Insert)});
    Click(FindNamed<QPushButton>(&form, "BSalir"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirGrupo"));
  ASSERT_EQ(group.Count(), 1);
}

// The template editor and "Añadir grupo": a letter composed with a dead key
// (an input-method event) onto a cell with no editor open opens it and is
// kept; a paste into the hours and sessions is held to the typing's rules
// and a refused one changes nothing, with one message.
TEST_F(PlanningWindows, TheTemplateAndGroupGridsKeepComposedLettersAndHoldPastesToTheTypingsRules) {
  OpenSchool("primaria.DAT");
  planning::SwitchTemplate(*dataModule_, "general");
  AddRow(dataModule_->TablaNomAsgPl, {{"ABREV", "TEC"}, {"NOMBRE", "Tecnologia"}});
  AddRow(dataModule_->TablaNivCurPl, {{"NIVEL", "ESO"}, {"CURSO", "3"}});
  AddRow(dataModule_->TablaAsigCurPl, {{"NIVCUR", "ESO3"}, {"ABREV", "TEC"}, {"BLOQUE", "C"}, {"NHORAS", "3"}, {"SESIONES", "21"}});

  const auto compose = [](const char* utf8) {
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8(utf8));
    QApplication::sendEvent(QApplication::focusWidget(), &composed);
    QApplication::processEvents();
  };
  struct Paste {
    const char* field;
    const char* pasted;
    const char* stored;  // nullptr: refused
  };
  const auto pasteInto = [this](DataGrid* grid, const Paste& p) {
    SCOPED_TRACE(std::string(p.field) + " pasted " + p.pasted);
    Focus(grid);
    ASSERT_TRUE(grid->SetCurrentField(p.field));
    const std::string before = grid->Table()->GetText(p.field);
    PressKey(Qt::Key_F2);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
    ui_.Clear();
    PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui_.Messages().size(), p.stored ? 0u : 1u);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(grid->Table()->GetText(p.field), p.stored ? p.stored : before);
  };

  WhenShown<TMarcoPlanti> edit([&](TMarcoPlanti& editor) {
    DataGrid* names = editor.DBGridNomAsgPl();
    Focus(names);
    ASSERT_TRUE(names->SetCurrentField("NOMBRE"));
    compose("\xC3\x89");
    TypeKeys("tica");
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Up);
    EXPECT_EQ(names->Table()->GetText("NOMBRE"), "\xC9tica");
    editor.PageControl1()->setCurrentIndex(1);
    DataGrid* courses = editor.DBGridAsigCurPl();
    for (const Paste& p : {Paste{"NHORAS", "2,5", nullptr}, Paste{"NHORAS", "4\"", "4\xBD"},
                           Paste{"SESIONES", "1x1", nullptr}, Paste{"SESIONES", "211", "211"},
                           Paste{"NHORAS", "2\n3", nullptr}, Paste{"SESIONES", "1\n1", nullptr},
                           Paste{"BLOQUE", "W", nullptr}, Paste{"BLOQUE", "X\nY", nullptr}, Paste{"BLOQUE", "o", "O"},
                           Paste{"BLOQUE", "C\n", "C"}}) {
      pasteInto(courses, p);
    }
    // Typed, a letter of the list is taken as its capital and any other is
    // refused.
    ASSERT_TRUE(courses->SetCurrentField("BLOQUE"));
    PressKey(Qt::Key_F2);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeKeys("Q");
    TypeKeys("c");
    PressKey(Qt::Key_Return);
    EXPECT_EQ(courses->Table()->GetText("BLOQUE"), "C");
    Click(FindNamed<QPushButton>(&editor, "BSalir"));
  });
  main_->findChild<QAction*>("MConfigurarplantillas")->trigger();
  ASSERT_EQ(edit.Count(), 1);
  planning::SwitchTemplate(*dataModule_, "general");
  EXPECT_EQ(dataModule_->TablaNomAsgPl.RowData(0).Text("NOMBRE"), "\xC9tica");
  EXPECT_EQ(dataModule_->TablaAsigCurPl.RowData(0).Text("NHORAS"), "4\xBD");

  ClickTab(DataPage::TabGrupos);
  WhenShown<TFormAnadirGrupo> group([&](TFormAnadirGrupo& form) {
    Focus(form.EdGrupo());
    TypeKeys("Z");
    ASSERT_GT(form.DBGridAsigGrup()->Table()->RowCount(), 0);
    for (const Paste& p : {Paste{"NHORAS", "2.5", nullptr}, Paste{"SESI", "PRIMI", nullptr}, Paste{"SESI", "11", "11"},
                           Paste{"NHORAS", "2\n3", nullptr}, Paste{"NHORAS", "3\n", "3"}}) {
      pasteInto(form.DBGridAsigGrup(), p);
    }
    Click(FindNamed<QPushButton>(&form, "BSalir"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirGrupo"));
  ASSERT_EQ(group.Count(), 1);
}

// The block dialogs hold a teacher's hours a day and a room's pupils to the
// rules of the teacher's and the room's panels: a value past its bounds, or
// two lines pasted, is refused with the panels' message; one copied cell is
// taken; the saved file holds what OK merged.
TEST_F(PlanningWindows, TheBlockDialogsRefuseWhatTheFormsRefuse) {
  OpenSchool("primaria.DAT");
  struct Entry {
    const char* field;
    bool pasted;
    const char* text;
    const char* said;  // part of the message; none: taken
  };
  const auto enter = [this](DataGrid* grid, const Entry& e) {
    SCOPED_TRACE(std::string(e.field) + " " + e.text);
    Focus(grid);
    ASSERT_TRUE(grid->SetCurrentField(e.field));
    const std::string before = grid->Table()->GetText(e.field);
    ui_.Clear();
    PressKey(Qt::Key_F2);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    if (e.pasted) {
      QApplication::clipboard()->setText(QString::fromLatin1(e.text));
      PressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
      TypeKeys(e.text);
    }
    PressKey(Qt::Key_Return);
    if (e.said) {
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_NE(ui_.Messages()[0].text.find(e.said), std::string::npos) << ui_.Messages()[0].text;
      PressKey(Qt::Key_Escape);
      EXPECT_EQ(grid->Table()->GetText(e.field), before);
    } else {
      EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages().front().text;
      EXPECT_EQ(grid->Table()->GetText(e.field), std::string(e.text).substr(0, std::string(e.text).find('\n')));
    }
  };
  ClickTab(DataPage::TabProfes);
  RunBlockDialog(DataPage::TabProfes, "BAnadirProfes", [&](EntityBlockForm& form) {
    form.EdNumProf()->setValue(1);
    Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
    for (const Entry& e : {Entry{"MAXHDIA", false, "25", "entre 0 y 20"}, Entry{"MAXHDIA", false, "99", "entre 0 y 20"},
                           Entry{"MAXHDIA", true, "2\n3", "no admite el texto"}, Entry{"MINHDIA", true, "21", "entre 0 y 20"},
                           Entry{"MAXHDIA", true, "6\n", nullptr}}) {
      enter(form.Grid(), e);
    }
    Click(FindNamed<QPushButton>(&form, "BOK"));
  });
  ClickTab(DataPage::TabAulas);
  RunBlockDialog(DataPage::TabAulas, "BAnadirAulas", [&](EntityBlockForm& form) {
    form.EdNumProf()->setValue(1);
    Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
    for (const Entry& e : {Entry{"MAXALUM", true, "3\n0", "no admite el texto"}, Entry{"MAXALUM", false, "30", nullptr}}) {
      enter(form.Grid(), e);
    }
    Click(FindNamed<QPushButton>(&form, "BOK"));
  });
  main_->UpdateActions();
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  const EntityRecord* teacher = Find(Model().Teachers, "Pr01");
  ASSERT_NE(teacher, nullptr);
  EXPECT_EQ(teacher->MAXHDIA, 6);
  EXPECT_LE(teacher->MINHDIA, 20);
  const EntityRecord* room = Find(Model().Rooms, "Au01");
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->MAXALUM, 30);
}

// The teachers' block dialog's department takes what a teacher's department
// takes: a two-line paste is refused where it comes in, and a block whose
// department came past the field is judged where its rows are written, in
// the dialog's scratch copy and at the merge. The saved file holds no
// teacher or department with a line break.
TEST_F(PlanningWindows, ATwoLineDepartmentReachesNoTeacherOfTheBlockNorTheFile) {
  OpenSchool("primaria.DAT");
  ClickTab(DataPage::TabProfes);
  const std::size_t before = Abbrevs(Model().Teachers).size();
  const QString twoLines = QStringLiteral("Lengua\nMates");
  WhenShown<TFormAnadirProfes> shown([&](TFormAnadirProfes& form) {
    Focus(form.wwDBLookupDepartProf());
    ui_.Clear();
    QApplication::clipboard()->setText(twoLines);
    PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui_.Messages().size(), 1u);
    for (const auto& message : ui_.Messages()) {
      EXPECT_NE(message.text.find("\"Departamento\" no admite"), std::string::npos) << message.text;
    }
    EXPECT_EQ(form.wwDBLookupDepartProf()->text(), QString());
    EXPECT_EQ(form.EdNombreEmpieza()->text(), "Profesor");
    // Past the field (as no key or paste brings it): the block's rows are
    // refused by the record layer, none is added.
    form.wwDBLookupDepartProf()->setText(twoLines);
    ui_.Clear();
    form.EdNumProf()->setValue(5);
    Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
    EXPECT_EQ(ui_.Messages().size(), 1u);
    dbase::Table* scratch = form.Grid()->Table();
    for (int r = 0; r < scratch->RowCount(); ++r) {
      EXPECT_EQ(scratch->RowData(r).Text("DEPART").find('\n'), std::string::npos);
      EXPECT_EQ(scratch->RowData(r).Text("NOMBRE").find('\n'), std::string::npos);
    }
    Click(FindNamed<QPushButton>(&form, "BOK"));
  });
  Click(FindNamed<QPushButton>(data_, "BAnadirProfes"));
  ASSERT_EQ(shown.Count(), 1);
  main_->UpdateActions();
  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  EXPECT_EQ(Abbrevs(Model().Teachers).size(), before);
  for (const EntityRecord& teacher : Model().Teachers) {
    if (teacher.ID == NoEntry) continue;
    EXPECT_EQ(FieldText(teacher.DEPART).find('\n'), std::string::npos);
    EXPECT_EQ(FieldText(teacher.NOMBRE).find('\n'), std::string::npos);
  }
  EXPECT_FALSE(dataModule_->TablaDepart.FindKey(dbase::Key("Lengua\nMates")));
}

// A new row of the block dialogs, typed or pasted, with an abbreviation a
// record holds is not posted: the record stays as it was, the row as typed
// until it has one of its own. A block numbers around a taken abbreviation
// and around the row still being typed. What OK merges is saved and read
// back: every record as before but the rows added, every line with its
// owners.
TEST_F(PlanningWindows, ANewRowOfTheBlockDialogsOverwritesNoRecord) {
  OpenSchool("primaria.DAT", [](TimetableModel& m) {
    // Rooms of its own, and a teacher and a room a block's numbers meet.
    const char* rooms[] = {"A1", "A2", "Au03"};
    for (int r = 0; r < 3; ++r) {
      EntityRecord& room = m.Rooms[static_cast<std::size_t>(r)];
      room.ID = r;
      room.N = 10 * (r + 1);
      room.MAXALUM = 25;
      SetField(room.ABREV, rooms[r]);
      SetField(room.NOMBRE, std::string("Aula ") + rooms[r]);
    }
    m.RoomCount = 3;
    const int t = m.TeacherCount;
    EntityRecord& teacher = m.Teachers[static_cast<std::size_t>(t)];
    teacher.ID = t;
    teacher.N = 10 * (t + 1);
    teacher.MAXHDIA = 5;
    SetField(teacher.ABREV, "Pr03");
    SetField(teacher.NOMBRE, "Profesora tres");
    SetField(teacher.DEPART, "Lengua");
    m.TeacherCount = t + 1;
  });
  using Values = std::map<std::string, std::string>;
  const auto records = [](EntityTable kind) {
    Values values;
    for (const EntityRecord& r : Model().Table(kind)) {
      if (r.ID == NoEntry) continue;
      values[std::string(FieldText(r.ABREV))] = std::string(FieldText(r.NOMBRE)) + "|" +
                                                std::string(FieldText(r.DEPART)) + "|" + std::to_string(r.MAXHDIA) +
                                                "|" + std::to_string(r.MINHDIA) + "|" + std::to_string(r.MAXALUM);
    }
    return values;
  };
  const auto owners = [] {
    std::vector<std::string> lines;
    for (const SubjectLineRecord& line : Model().SubjectLines) {
      if (line.ID == NoEntry) continue;
      lines.push_back(std::to_string(line.ID) + " " + std::string(FieldText(line.PROF)) + " " +
                      std::string(EntityAbbrev(EntityTable::Teachers, line.TeacherIndex)) + " " +
                      std::string(FieldText(line.GRUP)) + " " + std::string(FieldText(line.AULA[0])));
    }
    return lines;
  };
  const Values teachersBefore = records(EntityTable::Teachers);
  const Values roomsBefore = records(EntityTable::Rooms);
  const std::vector<std::string> linesBefore = owners();
  const std::string firstTeacher(FieldText(Model().Teachers[0].ABREV));
  ASSERT_FALSE(firstTeacher.empty());

  struct Case {
    DataPage page;
    const char* button;
    std::string taken;  // a record's abbreviation
    bool pasted;        // else typed
    std::string own;    // the one the row is given then
    const char* prefix;
  };
  const Case cases[] = {
      {DataPage::TabProfes, "BAnadirProfes", firstTeacher, false, "Nuevo1", "Pr"},
      {DataPage::TabAulas, "BAnadirAulas", "A2", true, "Nueva1", "Au"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ClickTab(c.page);
    std::vector<std::string> said;
    const auto act = [&](EntityBlockForm& form) {
      DataGrid* grid = form.Grid();
      dbase::Table& rows = *grid->Table();
      const int count = rows.RowCount();
      Focus(grid);
      Click(FindNamed<DataNavigator>(&form, "wwDBNavigator1")->ButtonOf(DataNavigator::Button::Insert));
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      if (c.pasted) {
        QApplication::clipboard()->setText(QString::fromStdString(c.taken));
        PressKey(Qt::Key_F2);
        PressKey(Qt::Key_V, Qt::ControlModifier);
      } else {
        TypeKeys(c.taken);
      }
      ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
      TypeKeys("Intruso");
      ui_.Clear();
      PressKey(Qt::Key_Down);
      for (const auto& message : ui_.Messages()) said.push_back(message.text);
      EXPECT_EQ(rows.State(), dbase::TableState::Insert) << "the row is kept as typed";
      EXPECT_EQ(rows.RowCount(), count);
      EXPECT_EQ(rows.GetText("NOMBRE"), "Intruso");
      // Given one of its own, it goes.
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      PressKey(Qt::Key_F2);
      static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
      TypeKeys(c.own);
      PressKey(Qt::Key_Down);
      EXPECT_EQ(rows.RowCount(), count + 1);
      // A row typed and not posted, then a block of three over the taken
      // number 03.
      Click(FindNamed<DataNavigator>(&form, "wwDBNavigator1")->ButtonOf(DataNavigator::Button::Insert));
      ASSERT_TRUE(grid->SetCurrentField("ABREV"));
      TypeKeys(std::string(c.prefix) + "01");
      ASSERT_TRUE(grid->SetCurrentField("NOMBRE"));
      TypeKeys("Tecleada");
      form.EdNumProf()->setValue(3);
      Click(FindNamed<QPushButton>(&form, "BAnadirBloque"));
      EXPECT_EQ(rows.RowCount(), count + 5);
      Click(FindNamed<QPushButton>(&form, "BOK"));
    };
    ASSERT_NO_FATAL_FAILURE(RunBlockDialog(c.page, c.button, act));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("\"" + c.taken + "\" ya es la de"), std::string::npos) << said[0];
  }

  main_->Command("MSalvarDatos")->trigger();
  ASSERT_EQ(ReadDataSetFile(path_), 1);
  const Values teachers = records(EntityTable::Teachers);
  const Values rooms = records(EntityTable::Rooms);
  for (const auto& [before, after] : {std::pair(&teachersBefore, &teachers), std::pair(&roomsBefore, &rooms)}) {
    for (const auto& [abbrev, values] : *before) {
      ASSERT_TRUE(after->count(abbrev)) << abbrev;
      EXPECT_EQ(after->at(abbrev), values) << abbrev;
    }
  }
  EXPECT_EQ(teachers.size(), teachersBefore.size() + 5);
  EXPECT_EQ(rooms.size(), roomsBefore.size() + 5);
  for (const char* added : {"Nuevo1", "Pr01", "Pr02", "Pr04", "Pr05"}) EXPECT_TRUE(teachers.count(added)) << added;
  for (const char* added : {"Nueva1", "Au01", "Au02", "Au04", "Au05"}) EXPECT_TRUE(rooms.count(added)) << added;
  EXPECT_EQ(teachers.at("Nuevo1").substr(0, 8), "Intruso|");
  EXPECT_EQ(teachers.at("Pr01").substr(0, 9), "Tecleada|");
  EXPECT_EQ(owners(), linesBefore);
}
