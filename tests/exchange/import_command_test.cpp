// "Importar horarios" from the main window's menu, as the program binds it:
// the wizard, the general parameters of the new data set, the importer and
// the data window that commits the imported tables into the model. The
// groups organiser's line of more hours than its pattern holds is listed as
// an error; the previous edition's grids and preferences reach the model.
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/cell_codes.h"
#include "engine/model/text_utilities.h"
#include "exchange/exchange_fixture.h"
#include "exchange/import_wizard.h"
#include "exchange/rules/importers.h"
#include "shell/general_parameters_dialog.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "engine/preparation/data_entry_services.h"
#include "storage/open_data_set.h"
#include "support/ui/ui_harness.h"

namespace {

using dbase::FieldType;
using exchange_test::C;
using exchange_test::WriteTable;

class ImportCommandTest : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    dataModule_ = std::make_unique<TDataMod>();
    SetDataEntryServices(&checks_);
    SetDataWorkspaceFactory([](QWidget* owner) { return new TMarcoDatos(owner); });
    SetImportWizard([](QWidget* owner) { return TFormAsistenteImportarDatos::Run(owner); });
    SetImporter([](ImporterKind kind) { return exchange::RunImporter(kind); });
    main_ = TMainForm::Start();
    ASSERT_TRUE(main_->ModelAllocated());
    main_->resize(1200, 800);
  }
  void TearDown() override {
    main_.reset();
    SetImportWizard({});
    SetImporter({});
    SetDataWorkspaceFactory({});
    SetDataEntryServices(nullptr);
    dataModule_.reset();
    UnsavedEdits = false;
    DataFilePath.clear();
    SplitDataFilePath();
    ExchangeFixture::TearDown();
  }

  // The import from the menu with the item chosen in the wizard and the
  // general parameters accepted as they come.
  void Import(int item) {
    QAction* command = main_->Command("MImportarDatos0");
    ASSERT_TRUE(command->isEnabled());
    WhenShown<TFormAsistenteImportarDatos> wizard([item](TFormAsistenteImportarDatos& form) {
      QRadioButton* choice = form.Item(item);
      QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
      QTest::mouseClick(form.BSiguiente(), Qt::LeftButton);
    });
    WhenShown<TFormParaGen> parameters(
        [](TFormParaGen& form) { QTest::mouseClick(FindNamed<QPushButton>(&form, "BOK"), Qt::LeftButton); });
    command->trigger();
    EXPECT_EQ(wizard.Count(), 1);
    EXPECT_EQ(parameters.Count(), 1);
  }

  // The error list's rows that name a subject line.
  std::vector<std::string> ErrorsOfLines() const {
    std::vector<std::string> texts;
    dbase::Table& errors = DataMod->TablaErrores;
    for (int r = 0; r < errors.RowCount(); ++r) {
      const dbase::RecordView row = errors.RowData(r);
      if (row.Text("TABLA") == "ASIG" && row.Integer("LINEA") >= 0) texts.push_back(row.Text("TEXTO"));
    }
    return texts;
  }

  std::unique_ptr<TDataMod> dataModule_;
  DataWindowServices checks_;
  std::unique_ptr<TMainForm> main_;
};

TEST_F(ImportCommandTest, TheGroupsOrganisersLinesBecomeTheDataSetWithTheirErrorsListed) {
  std::vector<dbase::FieldDef> organiser = {C("TNCG"), C("TNC")};
  for (const char* kind : {"ASIG", "CON", "DIV"}) {
    for (int s = 1; s <= 20; ++s) organiser.push_back(C((kind + std::to_string(s)).c_str()));
  }
  std::vector<std::string> subjects = {"MESO1A", "MESO1", "MAT", "FIS"};
  subjects.resize(organiser.size());
  WriteTable(Exchange("TIPGRUP.DBF"), organiser, {subjects});
  WriteTable(Exchange("GRUPOST.DBF"), {C("ABREV"), C("TURNO", 1), C("NIVEL", 5), C("CURSO", 3), C("GRUPO", 1)},
             {{"1A", "M", "ESO", "1", "A"}});
  WriteTable(Exchange("AsigNomt.DBF"), {C("NOMBRE"), C("COD"), C("CODLARGO")},
             {{"Matem", "MAT", "MAT"}, {"Fisica", "FIS", "FIS"}});
  WriteTable(Exchange("ASIGCURT.DBF"), {C("NIVEL", 5), C("CURSO", 3), C("ASIG"), exchange_test::N("HORAS")},
             {{"ESO", "1", "MAT", "4"}, {"ESO", "1", "FIS", "40"}});
  WriteTable(Exchange("CONEX.DBF"), {C("TNCCON"), exchange_test::N("NCON")}, {}, dbase::FileLevel::DBase3, {{"TNCCON"}});

  Import(2);

  EXPECT_TRUE(Model().DataLoaded);
  EXPECT_EQ(DataFileName, "anonimo");
  ASSERT_NE(main_->MarcoDatos(), nullptr);
  ASSERT_EQ(Model().SubjectLineCount, 2);
  EXPECT_EQ(FieldText(Model().SubjectLines[1].NHORAS), "40");
  EXPECT_EQ(FieldText(Model().SubjectLines[1].SESI), std::string(14, '2'));
  // The errors of the line of 40 hours (the first the grid shows, ordered
  // by subject), and only those.
  EXPECT_EQ(ErrorsOfLines(), (std::vector<std::string>{"N\xBA de horas incorrecto en l\xEDnea n\xBA 1",
                                                       "Total de sesiones diferente de n\xBA de horas. L\xEDnea n\xBA 1"}));
}

TEST_F(ImportCommandTest, ThePreviousEditionsGridsAndPreferencesReachTheModel) {
  const std::string import = start_.File("Import/");
  WriteTable(import + "Prof.dbf", FindWorkTable("Prof")->Fields,
             {{"1", "", "Ana", "P1", "5", "2", "Lengua", "Lx(1,3)", "xx" + std::string(198, '.')}});
  WriteTable(import + "Asig.dbf", PreviousEditionAsigTable().Fields, {{"1", "MAT", "1A", "P1", "", "", "2", "11"}});
  WriteTable(import + "Grup.dbf", FindWorkTable("Grup")->Fields, {{"1", "", "1A", "M", "ESO", "1", "A"}});
  WriteTable(import + "NomAsg.dbf", FindWorkTable("NomAsg")->Fields, {{"1", "", "", "MAT", "", "Matem"}});

  Import(1);

  ASSERT_EQ(Model().TeacherCount, 1);
  const EntityRecord& teacher = Model().Teachers[0];
  EXPECT_EQ(std::string(teacher.CUAD, 3), "xx.");
  char preference[PreferenceCodeSize] = {};
  ParsePreferenceText(PreferenceCodeRef(preference), "Lx(1,3)");
  EXPECT_EQ(std::string(teacher.PREF, sizeof teacher.PREF), std::string(preference, sizeof preference));
  EXPECT_EQ(Model().Parameters.UsePreferenceMacros, 1);
  ASSERT_EQ(Model().SubjectLineCount, 1);
  EXPECT_EQ(std::string(Model().SubjectLines[0].CUAD, 3), "...");
  EXPECT_EQ(DataErrorFlag, 0);
}

// A row of an import with a value the windows refuse is named and left
// out: the data set is the one the other rows make, byte for byte. The
// previous edition's teacher of 30 hours a day; the management exchange's
// line whose connection is no number.
TEST_F(ImportCommandTest, AnImportedRowTheWindowsRefuseLeavesTheDataSetTheOtherRowsMake) {
  const std::string import = start_.File("Import/");
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    int item;
    std::function<void(const Rows&)> write;
    Rows taken;
    std::vector<std::string> refused;
    const char* named;
  };
  const Case cases[] = {
      {1,
       [&](const Rows& teachers) {
         WriteTable(import + "Prof.dbf", FindWorkTable("Prof")->Fields, teachers);
         WriteTable(import + "Asig.dbf", PreviousEditionAsigTable().Fields, {{"1", "MAT", "1A", "P1", "", "", "2", "11"}});
         WriteTable(import + "Grup.dbf", FindWorkTable("Grup")->Fields, {{"1", "", "1A", "M", "ESO", "1", "A"}});
         WriteTable(import + "NomAsg.dbf", FindWorkTable("NomAsg")->Fields, {{"1", "", "", "MAT", "", "Matem"}});
       },
       {{"1", "", "Ana", "P1", "5", "2", "Lengua"}},
       {"2", "", "Luis", "P2", "30", "2"},
       "Prof.dbf, fila 2: M\xE1x. horas al d\xED" "a"},
      {0,
       [&](const Rows& lines) {
         WriteTable(Exchange("ASIGT.DBF"),
                    {C("CASIG"), C("CPROF"), C("CGRUP"), C("CAULA"), {"HORAS", FieldType::Float, 20, 2},
                     C("SESIONES", 20), C("NCONEX", 3)},
                    lines);
       },
       {{"LEN", "P1", "1A", "", "2", "11", "12"}},
       {"MAT", "P1", "1A", "", "2", "11", "x1"},
       "ASIGT.DBF, fila 2: N\xBA Con"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const auto imported = [&](const Rows& rows) {
      c.write(rows);
      UnsavedEdits = false;
      ui_.Clear();
      Import(c.item);
      return EncodeDataSet(Model());
    };
    Rows all = c.taken;
    all.push_back(c.refused);
    const std::string refused = imported(all);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_NE(ui_.Messages()[0].text.find(c.named), std::string::npos) << ui_.Messages()[0].text;
    const std::string without = imported(c.taken);
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].text;
    EXPECT_TRUE(refused == without) << "the refused row reached the data set";
  }
}

}  // namespace
