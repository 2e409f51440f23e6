// The department exchange files: what the export writes for the
// department-planning tool, what the import takes back after the tool's
// edits, and the staging folder kept from copying onto itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dataentry/rules/data_window_cycle.h"
#include "dataentry/rules/department_exchange.h"
#include "department_fixture.h"
#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"
#include "support/independent_reader.h"
#include "support/numeric_locale.h"
#include "support/outside_tables.h"
#include "window_cycle_fixture.h"

namespace fs = std::filesystem;

namespace {

class ExchangeWindow : public DataWindowCycle {
 public:
  explicit ExchangeWindow(TDataMod& data) : DataWindowCycle(data) {}
  using DataWindowCycle::SetPage;
};

// The school of the checks, its three teachers in "Ciencias" with four
// active lines and an inactive one.
class DepartmentExchangeTest : public WindowCycleFixture<ExchangeWindow> {
 protected:
  void SetUp() override {
    WindowCycleFixture::SetUp();
    TimetableModel& model = Model();
    for (int t = 0; t < 3; ++t) SetField(model.Teachers[t].DEPART, "Ciencias");
    SetField(model.Teachers[0].NOMBRE, "Ana Ruiz");
    AddDepartmentLine({.subject = "MAT", .hours = "1\xBD", .sessions = "1\xBD", .groups = 3, .slots = {{"P1", 3}}});
    AddDepartmentLine({.subject = "LEN", .groups = 2, .slots = {{"P2", 2}}});
    AddDepartmentLine({.subject = "NAT", .course = "2"});
    AddDepartmentLine({.subject = "EF", .slots = {{"P1"}, {"P2"}, {"P3", 1}}});
    AddDepartmentLine({.subject = "FIS", .active = false});
    std::copy(std::begin(Settings().HourRows), std::end(Settings().HourRows), std::begin(hourRows_));
    Settings().HourRows[0].RowText[0] = '\0';
    SetField(Settings().HourRows[2].RowText, "9:00-10:00");
  }
  void TearDown() override {
    std::copy(std::begin(hourRows_), std::end(hourRows_), std::begin(Settings().HourRows));
    WindowCycleFixture::TearDown();
  }

  HourRow hourRows_[HourRowCount];

  void ShowPage() {
    FillDataSetWorkTables();
    MakeWindow();
    window_->SetPage(DataPage::TabDepart);
    window_->TabDepartShow();
    ui_.Clear();
  }

  // A chooser that answers with `folder` (nothing: cancelled).
  static FolderChooser Answer(std::optional<std::string> folder) {
    return [folder](const std::string&) { return folder; };
  }

  std::string Staging() const { return folder_.Path() + "/Departamentos"; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& message : ui_.Messages()) texts.push_back(message.text);
    return texts;
  }

  static std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Edits a copied table as the department tool does: `edit` on each row.
  static void EditRows(const std::string& path, const std::function<void(dbase::Table&)>& edit) {
    dbase::Table table("ToolTable");
    table.SetTableName(path);
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      table.Edit();
      edit(table);
      table.Post();
    }
    table.Close();
  }

  std::string Export() {
    std::string destination = folder_.Path() + "/destino";
    fs::create_directory(destination);
    EXPECT_TRUE(window_->ExportarDepart(Answer(destination)));
    return destination;
  }

  std::string LinesText(int record) const {
    const DepartmentLineRecord& line = Model().DepartmentLines[static_cast<std::size_t>(record)];
    std::string text;
    for (int n = 0; n < 4; ++n) {
      text += std::string(FieldText(line.PR[n])) + ":" + std::to_string(line.NGR[n]) + " ";
    }
    return text;
  }
};

TEST_F(DepartmentExchangeTest, TheExportWritesTheFourTablesTheToolReads) {
  SetField(Model().SubjectNames[static_cast<std::size_t>(FindSubjectNameByAbbrev("MAT", -1))].NOMBRE, "Matem\xE1ticas");
  ShowPage();
  const std::string destination = Export();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Proceso terminado"});
  EXPECT_EQ(FileNames(destination),
            (std::vector<std::string>{"asigdepart.dbf", "asigdeprof.dbf", "depart.dbf", "profe.dbf"}));

  const std::string week = DumpWithDbfread(destination + "/depart.dbf");
  EXPECT_EQ(week.substr(0, week.find("R ")),
            "F DEPART C 40 0\nF NDIAS N 6 0\nF NHORAS N 6 0\nF USARMH N 6 0\n"
            "F HORA1 C 20 0\nF HORA2 C 20 0\nF HORA3 C 20 0\nF HORA4 C 20 0\nF HORA5 C 20 0\nF HORA6 C 20 0\n"
            "F HORA7 C 20 0\nF HORA8 C 20 0\nF HORA9 C 20 0\nF HORA10 C 20 0\nF HORA11 C 20 0\nF HORA12 C 20 0\n"
            "F HORA13 C 20 0\nF HORA14 C 20 0\nF HORA15 C 20 0\nF HORA16 C 20 0\nF HORA17 C 20 0\nF HORA18 C 20 0\n"
            "F HORA19 C 20 0\nF HORA20 C 20 0\n");
  EXPECT_NE(week.find("R 'Ciencias' | 5 | 6 | 0 | '' | '9:00-10:00' | "), std::string::npos) << week;
  const std::string teachers = DumpWithDbfread(destination + "/profe.dbf");
  const std::string free(200, '.');
  EXPECT_EQ(teachers,
            "F NOMBRE C 40 0\nF ABREV C 10 0\nF THORAS N 20 6\nF DEPART C 40 0\nF CUAD1 C 200 0\nF CUAD2 C 200 0\n"
            "R 'Ana Ruiz' | 'P1' | 0.0 | 'Ciencias' | '" + free + "' | ''\n"
            "R '' | 'P2' | 0.0 | 'Ciencias' | '" + free + "' | ''\n"
            "R '' | 'P3' | 0.0 | 'Ciencias' | '" + free + "' | ''\nD 0\n");

  // The two tables with long field names are level 7: the reader above
  // does not know it, so their headers are checked by their bytes.
  const auto header = [](const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
    return bytes;
  };
  const std::string lines = header(destination + "/asigdepart.dbf");
  ASSERT_GT(lines.size(), 68u + 7 * 48);
  EXPECT_EQ(lines[0], '\x04');
  EXPECT_EQ(lines.substr(68 + 6 * 48, 14), std::string("NGRUPOSUSADOS\0", 14));
  const std::string pairs = header(destination + "/asigdeprof.dbf");
  EXPECT_EQ(pairs[0], '\x04');
  EXPECT_EQ(pairs.substr(68 + 5 * 48, 12), std::string("NGRUPOSPROF\0", 12));

  // The lines in the page's order (by subject), the active ones only.
  dbase::Table subjects("Subjects");
  subjects.SetTableName(destination + "/asigdepart.dbf");
  subjects.Open();
  ASSERT_EQ(subjects.RowCount(), 4);
  std::vector<std::string> order;
  for (int r = 0; r < 4; ++r) order.push_back(subjects.RowData(r).Text("ASIG"));
  EXPECT_EQ(order, (std::vector<std::string>{"EF", "LEN", "MAT", "NAT"}));
  const dbase::RecordView mat = subjects.RowData(2);
  EXPECT_EQ(mat.Text("ASIGTEXT"), "Matem\xE1ticas (ESO - 1 )");
  EXPECT_EQ(subjects.RowData(3).Text("ASIGTEXT"), "NAT (ESO - 2 )") << "no subject of that name";
  EXPECT_EQ(mat.Number("NHORAS"), 1.5);
  EXPECT_EQ(mat.Number("THORAS"), 4.5);
  EXPECT_EQ(mat.Integer("NGRUPOSUSADOS"), 0);
  subjects.Close();
  dbase::Table rows("Pairs");
  rows.SetTableName(destination + "/asigdeprof.dbf");
  rows.Open();
  EXPECT_EQ(rows.RowCount(), 12);
  EXPECT_EQ(rows.RowData(11).Text("PROF") + " " + rows.RowData(11).Text("ASIG"), "P3 NAT");
  rows.Close();
}

// The tool's tables hold dBase numbers ("4.500000") under a decimal-comma
// system language as under C, byte for byte.
TEST_F(DepartmentExchangeTest, TheExportIsTheSameUnderEverySystemLanguage) {
  ShowPage();
  int run = 0;
  const auto [c, comma] = UnderCAndDecimalComma([&] {
    const std::string destination = folder_.Path() + "/destino" + std::to_string(++run);
    fs::create_directory(destination);
    EXPECT_TRUE(window_->ExportarDepart(Answer(destination)));
    std::string bytes;
    for (const std::string& name : FileNames(destination)) {
      std::string file;
      EXPECT_TRUE(platform::ReadWholeFile(destination + "/" + name, file)) << name;
      bytes += name + "\n" + file;
    }
    return bytes;
  });
  EXPECT_EQ(comma, c);
  EXPECT_NE(c.find("4.500000"), std::string::npos) << "MAT's total hours";
}

TEST_F(DepartmentExchangeTest, TheImportTakesTheToolsGroupCountsAndAvailability) {
  Model().Parameters.DaysPerWeek = 6;
  Model().Parameters.HoursPerDay = 20;
  ShowPage();
  const std::string destination = Export();
  // The tool: P3 takes two groups of EF (its slot 3), P2 one of MAT (a new
  // teacher there), P1 none of LEN.
  EditRows(destination + "/asigdeprof.dbf", [](dbase::Table& row) {
    const std::string pair = row.GetText("PROF") + " " + row.GetText("ASIG");
    if (pair == "P3 EF") row.SetNumber("NGRUPOSPROF", 2);
    if (pair == "P2 MAT") row.SetNumber("NGRUPOSPROF", 1);
  });
  // P1's week takes its last 40 cells from CUAD2, P2's is short, P3's holds
  // a code no cell has.
  EditRows(destination + "/profe.dbf", [](dbase::Table& row) {
    const std::string teacher = row.GetText("ABREV");
    if (teacher == "P1") {
      row.SetText("CUAD1", "x" + std::string(199, '.'));
      row.SetText("CUAD2", std::string(39, '.') + "z");
    }
    if (teacher == "P2") row.SetText("CUAD1", "xx");
    if (teacher == "P3") row.SetText("CUAD1", "xQ");
  });
  TimetableModel& model = Model();
  model.Teachers[1].CUAD[5] = 'x';
  const std::string p3(model.Teachers[2].CUAD, GridCells);
  UnsavedEdits = false;
  ui_.Clear();

  EXPECT_TRUE(window_->ImportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"La disponibilidad de estos profesores no cabe en la semana o tiene c\xF3"
                                      "digos desconocidos, y no se ha tomado: P3",
                                      "Proceso terminado"}));
  EXPECT_EQ(LinesText(0), "P1:3 P2:1 :0 :0 ");
  EXPECT_EQ(LinesText(3), "P1:0 P2:0 P3:2 :0 ");
  EXPECT_EQ(LinesText(1), "P2:2 :0 :0 :0 ") << "a count of 0 changes nothing";
  EXPECT_TRUE(UnsavedEdits);

  const EntityRecord& p1 = model.Teachers[0];
  EXPECT_EQ(p1.CUAD[0], 'x');
  EXPECT_EQ(p1.CUAD[239], 'z');
  EXPECT_EQ(std::string(p1.CUAD + 200, 39), std::string(39, '.'));
  EXPECT_EQ(std::string(model.Teachers[1].CUAD, 6), "xx....") << "cells a short text leaves are free";
  EXPECT_EQ(std::string(model.Teachers[2].CUAD, GridCells), p3);
  // prof.dbf shows what the model holds.
  dbase::Table& teachers = data_->TablaProf;
  for (int r = 0; r < teachers.RowCount(); ++r) {
    if (teachers.RowData(r).Text("ABREV") != "P2") continue;
    EXPECT_EQ(teachers.RowData(r).Text("CUAD1"), "xx");
  }
}

// A group count the line's field does not take is named and left out, not
// cut to 99; the other counts are taken.
TEST_F(DepartmentExchangeTest, AGroupCountPastTheLinesFieldIsNamedAndLeftOut) {
  ShowPage();
  const std::string destination = Export();
  const std::string before = LinesText(0);
  EditRows(destination + "/asigdeprof.dbf", [](dbase::Table& row) {
    const std::string pair = row.GetText("PROF") + " " + row.GetText("ASIG");
    if (pair == "P2 MAT") row.SetNumber("NGRUPOSPROF", 150);
    if (pair == "P3 EF") row.SetNumber("NGRUPOSPROF", 2);
  });
  ui_.Clear();
  EXPECT_TRUE(window_->ImportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"No se han tomado estos n\xFAmeros de grupos, que una l\xEDnea no admite "
                                               "(de 0 a 99): P2 MAT (150)",
                                               "Proceso terminado"}));
  EXPECT_EQ(LinesText(0), before);
  EXPECT_EQ(LinesText(3), "P1:0 P2:0 P3:2 :0 ");
}

TEST_F(DepartmentExchangeTest, AWeekOfFewerCellsTakesItsOwnCellsOfTheToolsTexts) {
  ShowPage();
  const GeneralParameters& week = Model().Parameters;
  const int cells = week.DaysPerWeek * week.HoursPerDay * 2;
  ASSERT_LT(cells, 199);
  const std::string destination = Export();
  // P1 has its first cell prohibited and the rest free as exported; P2 a
  // cell prohibited past the end of the week; P3's texts stay as exported.
  EditRows(destination + "/profe.dbf", [](dbase::Table& row) {
    if (row.GetText("ABREV") == "P1") row.SetText("CUAD1", "x" + std::string(199, '.'));
    if (row.GetText("ABREV") == "P2") row.SetText("CUAD1", std::string(199, '.') + "x");
  });
  TimetableModel& model = Model();
  model.Teachers[2].CUAD[0] = 'p';
  const std::string p2(model.Teachers[1].CUAD, GridCells);
  ui_.Clear();
  EXPECT_TRUE(window_->ImportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"La disponibilidad de estos profesores no cabe en la semana o tiene c\xF3"
                                               "digos desconocidos, y no se ha tomado: P2",
                                               "Proceso terminado"}));
  EXPECT_EQ(std::string(model.Teachers[0].CUAD, static_cast<std::size_t>(cells)),
            "x" + std::string(static_cast<std::size_t>(cells - 1), '.'));
  EXPECT_EQ(std::string(model.Teachers[1].CUAD, GridCells), p2);
  EXPECT_EQ(model.Teachers[2].CUAD[0], '.') << "the exported texts free every cell";
}

// The tool sees the prohibitions already set, and files taken back as the
// tool got them change no teacher's week: an all-free export would clear
// every prohibition of the department on the way back.
TEST_F(DepartmentExchangeTest, AvailabilityTakenBackUntouchedKeepsEveryProhibition) {
  TimetableModel& model = Model();
  model.Parameters.DaysPerWeek = 6;
  model.Parameters.HoursPerDay = 20;
  model.Teachers[0].CUAD[0] = 'x';
  model.Teachers[0].CUAD[230] = 'p';
  model.Teachers[1].CUAD[199] = 'z';
  const std::string p1(model.Teachers[0].CUAD, GridCells), p2(model.Teachers[1].CUAD, GridCells);
  ShowPage();
  const std::string destination = Export();

  dbase::Table teachers("Teachers");
  teachers.SetTableName(destination + "/profe.dbf");
  teachers.Open();
  ASSERT_EQ(teachers.RowCount(), 3);
  const dbase::RecordView first = teachers.RowData(0);
  EXPECT_EQ(first.Text("CUAD1"), std::string(p1, 0, 200));
  EXPECT_EQ(first.Text("CUAD2"), std::string(p1, 200, 40));
  teachers.Close();

  ui_.Clear();
  EXPECT_TRUE(window_->ImportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Proceso terminado"});
  EXPECT_EQ(std::string(model.Teachers[0].CUAD, GridCells), p1);
  EXPECT_EQ(std::string(model.Teachers[1].CUAD, GridCells), p2);
}

TEST_F(DepartmentExchangeTest, AnImportWithNothingOfTheDepartmentSaysSoAndChangesNothing) {
  ShowPage();
  // Cancelled before any export: the staging folder has no tables.
  EXPECT_FALSE(window_->ImportarDepart(Answer(std::nullopt)));
  EXPECT_EQ(Texts(), std::vector<std::string>{"No se encuentra la tabla asigdeprof.dbf en la carpeta " + Staging() +
                                                  "."});
  ui_.Clear();
  const std::string destination = Export();
  EditRows(destination + "/profe.dbf", [](dbase::Table& row) { row.SetText("DEPART", "Letras"); });
  const std::string before = PlanningImage();
  ui_.Clear();
  EXPECT_FALSE(window_->ImportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(), std::vector<std::string>{"No hay datos de este departamento."});
  EXPECT_TRUE(PlanningImage() == before);

  ui_.Clear();
  fs::remove(destination + "/asigdeprof.dbf");
  EXPECT_FALSE(window_->ImportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(), std::vector<std::string>{"No hay datos para importar"});
}

// The tool's four tables are read and checked before anything changes: any
// one of them counting far more rows than the import takes is named and
// refused at a glance, one cut short or whose header disagrees with itself
// is named and refused as damaged, one whose memos cannot be read for its
// memo file, and so is a folder, pipe or broken link of its name in the
// chosen folder (never replaced by the staging folder's older copy);
// neither the plan nor the staging folder changes.
TEST_F(DepartmentExchangeTest, ADamagedOrHugeTableOfTheToolChangesNothing) {
  ShowPage();
  const std::string exported = Export();
  // The tool's work, which a sound import would take.
  EditRows(exported + "/asigdeprof.dbf", [](dbase::Table& row) {
    if (row.GetText("PROF") == "P3" && row.GetText("ASIG") == "EF") row.SetNumber("NGRUPOSPROF", 2);
  });
  EditRows(exported + "/profe.dbf", [](dbase::Table& row) {
    if (row.GetText("ABREV") == "P1") row.SetText("CUAD1", "x" + std::string(199, '.'));
  });
  const auto state = [this] {
    std::string image = PlanningImage();
    for (int t = 0; t < 3; ++t) image.append(Model().Teachers[t].CUAD, GridCells);
    for (int r = 0; r < data_->TablaProf.RowCount(); ++r) image += data_->TablaProf.RowData(r).Text("CUAD1");
    for (const std::string& name : FileNames(Staging())) image += name + folder_.Read("Departamentos/" + name);
    return image;
  };
  const std::string before = state();
  UnsavedEdits = false;
  for (const char* table : {"Depart.dbf", "profe.dbf", "asigdepart.dbf", "asigdeprof.dbf"}) {
    for (const outside_tables::Refusal& way : outside_tables::Refusals()) {
      SCOPED_TRACE(std::string(table) + " " + way.Name);
      const bool huge = way.Huge;
      const std::string tool = folder_.Path() + "/herramienta";
      fs::remove_all(tool);
      fs::copy(exported, tool);
      const std::string file = platform::ResolveFileName(tool, table);
      way.Apply(file);
      ui_.Clear();
      const outside_tables::ReadCost cost;
      EXPECT_FALSE(window_->ImportarDepart(Answer(tool)));
      if (huge) cost.ExpectCheap();
      ASSERT_EQ(ui_.Messages().size(), 1u);
      const std::string shown = fs::path(file).filename().string();
      EXPECT_EQ(Texts()[0].find("Tabla \"" + shown + "\": " + (huge ? "tiene 50000000 filas" : way.Expected(file))), 0u)
          << Texts()[0];
      EXPECT_TRUE(state() == before);
      EXPECT_FALSE(UnsavedEdits);
    }
  }
  // The same tables sound are taken.
  ui_.Clear();
  EXPECT_TRUE(window_->ImportarDepart(Answer(exported)));
  EXPECT_EQ(LinesText(3), "P1:0 P2:0 P3:2 :0 ");
  EXPECT_EQ(Model().Teachers[0].CUAD[0], 'x');
}

TEST_F(DepartmentExchangeTest, TheStagingFolderIsNeverTheDestinationNorTheOriginAndItsFilesStay) {
  ShowPage();
  Export();
  fs::create_directory_symlink(Staging(), folder_.Path() + "/enlace");
  const auto staged = [this] {
    std::string all;
    for (const std::string& name : FileNames(Staging())) all += name + "\n" + folder_.Read("Departamentos/" + name);
    return all;
  };
  const std::string before = staged();
  for (const std::string& chosen :
       {Staging() + "/", folder_.Path() + "/DEPARTAMENTOS", folder_.Path() + "/enlace", folder_.Path() + "/enlace/"}) {
    SCOPED_TRACE(chosen);
    ui_.Clear();
    EXPECT_FALSE(window_->ExportarDepart(Answer(chosen)));
    EXPECT_EQ(Texts(), std::vector<std::string>{"No se puede exportar a esta carpeta."});
    ui_.Clear();
    EXPECT_FALSE(window_->ImportarDepart(Answer(chosen)));
    EXPECT_EQ(Texts(), std::vector<std::string>{"No se puede importar desde esta carpeta."});
    EXPECT_EQ(staged(), before);
  }
}

TEST_F(DepartmentExchangeTest, ACopyThatFailsIsNamedAndNothingIsSaidToHaveWorked) {
  ShowPage();
  const std::string destination = folder_.Path() + "/lleno";
  fs::create_directory(destination);
  std::optional<platform::ScopedFileFaults> full;
  // The disk fills once the tables are staged.
  EXPECT_FALSE(window_->ExportarDepart([&](const std::string&) -> std::optional<std::string> {
    full.emplace([](platform::FileStep step, std::size_t&) {
      return step == platform::FileStep::CreateTemporary ? ENOSPC : 0;
    });
    return destination;
  }));
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"No se ha podido escribir " + destination + ": \nno queda espacio en el disco"});
  EXPECT_TRUE(FileNames(destination).empty());
}

// The folder's files as they stand, name and bytes.
std::string FolderBytes(const std::string& folder) {
  std::string all;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(entry.path().string(), bytes)) << entry.path();
    all += entry.path().filename().string() + "\n" + bytes + "\n";
  }
  return all;
}

// A second export into a folder that fails part-way (a disk that fills)
// leaves every file of the first: the department tool never reads two
// exports mixed.
TEST_F(DepartmentExchangeTest, AnExportCutShortLeavesTheFolderWithThePreviousOneWhole) {
  ShowPage();
  const std::string destination = Export();
  const std::string first = FolderBytes(destination);
  SetField(Settings().HourRows[2].RowText, "9:05-10:05");
  for (int fails = 1; fails <= 8; ++fails) {
    SCOPED_TRACE(fails);
    ui_.Clear();
    int made = 0;
    std::optional<platform::ScopedFileFaults> full;
    EXPECT_FALSE(window_->ExportarDepart([&](const std::string&) -> std::optional<std::string> {
      full.emplace([&](platform::FileStep step, std::size_t&) {
        return step == platform::FileStep::CreateTemporary && ++made >= fails ? ENOSPC : 0;
      });
      return destination;
    }));
    full.reset();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(destination), std::string::npos) << Texts()[0];
    EXPECT_EQ(FolderBytes(destination), first);
  }
  ui_.Clear();
  EXPECT_TRUE(window_->ExportarDepart(Answer(destination)));
  EXPECT_NE(FolderBytes(destination), first);
}

// An export writes over the files of a folder unasked only where they are
// the ones it wrote there itself: files of those names from elsewhere, or
// edited since by the tool or another copy of the program, are written over
// only when the user says Yes; No (as Enter) leaves them.
TEST_F(DepartmentExchangeTest, AnExportAsksBeforeWritingOverFilesItDidNotWrite) {
  ShowPage();
  const std::string destination = Export();
  ui_.Clear();
  EXPECT_TRUE(window_->ExportarDepart(Answer(destination)));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Proceso terminado"}) << "its own files: nothing asked";

  EditRows(destination + "/profe.dbf", [](dbase::Table& row) { row.SetText("CUAD2", "xx"); });
  const std::string edited = FolderBytes(destination);
  const std::string elsewhere = folder_.Path() + "/compartida";
  fs::create_directory(elsewhere);
  folder_.Write("compartida/PROFE.DBF", "de otro");
  const std::string other = FolderBytes(elsewhere);
  const struct {
    const char* what;
    std::string folder;
    std::string before;
    const char* named;
  } cases[] = {
      {"edited by the tool", destination, edited, "profe.dbf"},
      {"a file of that name from elsewhere", elsewhere, other, "PROFE.DBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.Clear();
    ui_.QueueAnswer(platform::MessageAnswer::No);
    EXPECT_FALSE(window_->ExportarDepart(Answer(c.folder)));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(c.named), std::string::npos) << Texts()[0];
    EXPECT_EQ(ui_.Messages()[0].safeAnswer, platform::MessageAnswer::No);
    EXPECT_EQ(FolderBytes(c.folder), c.before);

    ui_.Clear();
    ui_.QueueAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(window_->ExportarDepart(Answer(c.folder)));
    EXPECT_EQ(Texts().back(), "Proceso terminado");
    EXPECT_NE(FolderBytes(c.folder), c.before);
  }
}

}  // namespace

// A table of the tool with memos reaches the staging folder with its memo
// file: an import from a folder without that table reads the staged copy
// whole.
TEST_F(DepartmentExchangeTest, AToolTableWithMemosIsStagedWithItsMemoFile) {
  ShowPage();
  const std::string exported = Export();
  outside_tables::DamageTable(platform::ResolveFileName(exported, "Depart.dbf"),
                              {"memos", [](std::string t) {
                                 return outside_tables::damage_detail::PointingAtMemos(std::move(t), "         1");
                               },
                               nullptr, outside_tables::damage_detail::SoundMemo});
  ui_.Clear();
  ASSERT_TRUE(window_->ImportarDepart(Answer(exported))) << (Texts().empty() ? "" : Texts()[0]);
  const std::string without = folder_.Path() + "/sin_depart";
  fs::copy(exported, without);
  fs::remove(platform::ResolveFileName(without, "Depart.dbf"));
  fs::remove(dbase::MemoPathFor(platform::ResolveFileName(without, "Depart.dbf")));
  ui_.Clear();
  EXPECT_TRUE(window_->ImportarDepart(Answer(without))) << (Texts().empty() ? "" : Texts()[0]);
}
