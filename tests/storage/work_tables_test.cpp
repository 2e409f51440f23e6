// The working tables: a reset leaves every table empty in its fixed layout
// (as an independent dBase reader sees it), replaces what an earlier data
// set left, seeds the Import folder without touching the user's files, and
// either succeeds whole or leaves everything as it was with a message.
#include "storage/work_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include <unistd.h>

#include "engine/model/engine_state.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "start_folder_fixture.h"
#include "support/file_size_limit.h"
#include "support/independent_reader.h"

namespace fs = std::filesystem;

namespace {

// The tables as they must be: fields "NAME:TYPE" (S small integer, I
// integer, F floating point, L logical, Cn text of n characters) and index
// names ("-" before a descending one, "=" before an expression).
struct ExpectedTable {
  std::string file;
  std::string fields;
  std::string indexes;
};

const std::string kAsigFields =
    "N:S N2:S ID:S ASIG:C10 GRUP:C10 PROF:C10 AULA0:C10 AULA1:C10 AULA2:C10 AULA3:C10 AULA4:C10 ACTIV:C10 NALUM:C4 "
    "NHORAS:C3 SESI:C28 TIPO:C1 NCON:C3 SESICON:C28 NCONFLEX:C3 NIVELCON:C2 EDIFICIO:C1 PREF:C80 PROFN:S GRUPN:S "
    "AULAN:S CUAD1:C200 CUAD2:C200";
const std::string kAsigIndexes =
    "N N2 ID ASIG GRUP PROF AULA0 AULA1 AULA2 AULA3 AULA4 ACTIV NCON NCONFLEX NIVELCON EDIFICIO PROFN GRUPN AULAN";
const std::string kProfFields =
    "N:S ID:S NOMBRE:C80 ABREV:C10 MAXHDIA:S MINHDIA:S DEPART:C40 PREF:C80 CUAD1:C200 CUAD2:C200";
const std::string kGrupFields =
    "N:S ID:S ABREV:C10 TURNO:C1 NIVEL:C5 CURSO:C3 GRUPO:C1 MAXALUM:S DESCRIP:C80 TUTOR:C10 PREF:C80 CUAD1:C200 "
    "CUAD2:C200";
const std::string kAulaFields = "N:S ID:S ABREV:C10 NOMBRE:C80 MAXALUM:S EDIFICIO:C1 PREF:C80 CUAD1:C200 CUAD2:C200";
const std::string kReportFields =
    "POSICION:S NUM:S ASIG:C10 PROF:C10 PROFR:C10 GRUP:C10 GRUPR:C10 AULA:C10 AULAR:C10 SESION:C3 TIPO:C1 CON:C3 "
    "CONFLEX:C3 NIVELCON:C2 DIAHORA:C15";
const std::string kReportIndexes =
    "POSICION NUM ASIG PROF PROFR GRUP GRUPR AULA AULAR SESION TIPO CON NIVELCON CONFLEX DIAHORA";
const std::string kPreviousAsigFields =
    "N:S ASIG:C10 GRUP:C10 PROF:C10 AULA:C10 NALUM:C4 NHORAS:C3 SESI:C28 TIPO:C1 NCON:C3 SESICON:C28 TIPOCON:C1 "
    "NIVELCON:C2 EDIFICIO:C1 PREF:C80";

std::string Numbered(const std::string& pattern, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string item = pattern;
    for (std::size_t at; (at = item.find('#')) != std::string::npos;) item.replace(at, 1, std::to_string(i));
    out += " " + item;
  }
  return out;
}

// The 140 day-hour fields and the 40 descending indexes of the availability
// reports.
std::string DayHourFields() {
  std::string out;
  for (const char* day : {"L", "M", "X", "J", "V", "S", "D"}) out += Numbered(std::string(day) + "#:C1", 20);
  return out;
}
std::string DayHourIndexes() {
  std::string out;
  for (const char* day : {"L", "M", "X", "J", "V"}) out += Numbered(std::string("-") + day + "#", 8);
  return out;
}

std::vector<ExpectedTable> ExpectedTables() {
  std::vector<ExpectedTable> tables = {
      {"NomAsg.dbf",
       "N:S N2:S ID:S ABREV:C10 ABREV8:C10 NOMBRE:C80 POND:S ACTIV:S DENIVEL:C5 DECURSO:C3 COLORFUENT:C10 "
       "COLORFONDO:C10 ESTILOFOND:S",
       "N N2 ABREV ABREV8 NOMBRE DENIVEL DECURSO POND ACTIV"},
      {"Asig.dbf", kAsigFields, kAsigIndexes},
      {"AsigTemp.dbf", kAsigFields, kAsigIndexes},
      {"Prof.dbf", kProfFields, "N NOMBRE ABREV DEPART"},
      {"profTemp.dbf", kProfFields, "N NOMBRE ABREV DEPART"},
      {"Grup.dbf", kGrupFields, "N ABREV TNCG=TURNO+NIVEL+CURSO+GRUPO"},
      {"grupTemp.dbf", kGrupFields, "N ABREV TNCG=TURNO+NIVEL+CURSO+GRUPO"},
      {"Aula.dbf", kAulaFields, "N ABREV NOMBRE EDIFICIO"},
      {"aulaTemp.dbf", kAulaFields, "N ABREV NOMBRE EDIFICIO"},
      {"stocup.dbf", "N:S ID:S OCUP:C4 ABREV:C10 NOMBRE:C80", "N ABREV NOMBRE OCUP"},
      {"Conex.dbf", "ABREV:C4 COLORFUENT:C10 COLORFONDO:C10 ESTILOFOND:S", "ABREV"},
      {"Errores.dbf", "TEXTO:C100 TABLA:C20 LINEA:S ITEM:S", ""},
      {"Asigprof.dbf", "N:S N2:S ID:S ASIG:C10 NIVEL:C5 CURSO:C3" + Numbered("PR#:C10 NGR#:C2", 10),
       "N N2 ASIG NIVEL CURSO"},
      {"Soluc.dbf",
       "ASIG:C10 PROF:C10 CODGRUPO:C10 TURNO:C1 NIVEL:C5 CURSO:C3 GRUPO:C1 AULA:C10 TAREA:C10 DIA:S HORA:F "
       "SESIONES:F NALUM:C4",
       "ASIG PROF"},
  };
  for (const char* report : {"SinColoc.dbf", "Coloc.dbf", "Fijas.dbf", "Marcadas.dbf", "Reasig.dbf", "noprohib.dbf",
                             "noprefer.dbf", "noalter.dbf"}) {
    tables.push_back({report, kReportFields, kReportIndexes});
  }
  tables.push_back({"infoprof.dbf",
                    "NUM:S PROF:C10 NOMPROF:C80 PUESTAS:F SINPONER:F HUECOS:F PERMANEN:F HDISPEXT:F MAXMIN:C10",
                    "NUM PROF NOMPROF -PUESTAS -SINPONER -HUECOS -PERMANEN -HDISPEXT -MAXMIN"});
  tables.push_back(
      {"profdisp.dbf", "NUM:S PROF:C10 NOMPROF:C80" + DayHourFields(), "NUM PROF NOMPROF" + DayHourIndexes()});
  tables.push_back(
      {"aulasdisp.dbf", "NUM:S AULA:C10 NOMAULA:C80" + DayHourFields(), "NUM AULA NOMAULA" + DayHourIndexes()});
  tables.push_back({"Textocel.dbf", "TEXTO:C25", "TEXTO"});
  tables.push_back({"Depart.dbf", "DEP:C40 NPROFES:S THORAS:F CLAVE:C20", "DEP"});
  tables.push_back({"AsigDepart.dbf",
                    "N:S N2:S ID:S DEPART:C40 MARCA:L ASIG:C10 NIVEL:C5 CURSO:C3 NHORAS:C3 SESI:C28 TIPO:C1 "
                    "NGRUPOS:S THORAS:F GRUPOS:C40 PROFINDET:L" +
                        Numbered("PR#:C10 NGR#:C2 GR#:C20", 10),
                    "N N2 DEPART ASIG NIVEL CURSO"});
  tables.push_back({"inciden.dbf", "NASIG:I TEXTO:C200", "NASIG"});
  return tables;
}

// What the independent reader lists for an empty table of these fields.
std::string ReaderListing(const std::string& file, const std::string& fields, bool withName) {
  std::string out = withName ? "T " + file + "\n" : "";
  std::istringstream in(fields);
  for (std::string field; in >> field;) {
    const std::string name = field.substr(0, field.find(':'));
    const std::string type = field.substr(field.find(':') + 1);
    const std::string shape = type == "S"   ? "N 6 0"
                              : type == "I" ? "N 11 0"
                              : type == "F" ? "N 20 6"
                              : type == "L" ? "L 1 0"
                                            : "C " + type.substr(1) + " 0";
    out += "F " + name + " " + shape + "\n";
  }
  return out + "D 0\n";
}

std::string IndexList(const std::vector<dbase::IndexDef>& indexes) {
  std::string out;
  for (const dbase::IndexDef& index : indexes) {
    if (!out.empty()) out += " ";
    out += (index.descending ? "-" : "") + index.name + (index.expression.empty() ? "" : "=" + index.expression);
  }
  return out;
}

// A table with rows (a text in its first text field), as an earlier data
// set or the user leaves them.
void WriteTableWithRows(const std::string& path, const std::vector<dbase::FieldDef>& fields, int rows,
                        const std::vector<dbase::IndexDef>& indexes = {}) {
  dbase::CreateTable(path, fields, indexes);
  dbase::Table table;
  table.SetTableName(path);
  table.Open();
  const auto text = std::find_if(fields.begin(), fields.end(),
                                 [](const dbase::FieldDef& f) { return f.type == dbase::FieldType::Character; });
  for (int i = 0; i < rows; ++i) {
    table.Append();
    table.SetText(text->name, "fila " + std::to_string(i));
    table.Post();
  }
}

int RowCount(const std::string& path) {
  dbase::Table table;
  table.SetTableName(path);
  table.Open();
  return table.RowCount();
}

using WorkTables = StartFolderTest;

TEST_F(WorkTables, ResetCreatesEveryTableEmptyInItsLayoutWithItsIndexes) {
  ASSERT_TRUE(ResetWorkTables());
  EXPECT_TRUE(ui_.Messages().empty());

  const std::vector<ExpectedTable> expected = ExpectedTables();
  ASSERT_EQ(expected.size(), 29u);
  std::vector<std::string> paths;
  std::string listing;
  std::set<std::string> files = {"Import"};
  for (const ExpectedTable& table : expected) {
    SCOPED_TRACE(table.file);
    paths.push_back(folder_.File(table.file));
    listing += ReaderListing(table.file, table.fields, true);
    files.insert(table.file);
    EXPECT_EQ(IndexList(dbase::IndexDefinitions(paths.back())), table.indexes);
  }
  const std::string dump = DumpWithDbfread(paths);
  EXPECT_EQ(dump, listing);
  // The availability reports hold 143 fields, more than dBase III's usual 128.
  const std::size_t profdisp = dump.find("T profdisp.dbf\n"), aulasdisp = dump.find("T aulasdisp.dbf\n");
  ASSERT_LT(profdisp, aulasdisp);
  std::size_t fieldLines = 0;
  for (std::size_t at = dump.find("\nF ", profdisp); at < aulasdisp; at = dump.find("\nF ", at + 1)) ++fieldLines;
  EXPECT_EQ(fieldLines, 143u);

  // The files under these very names and nothing else: no index files, no
  // exchange folder, nothing left aside.
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder_.Path())) found.insert(entry.path().filename().string());
  EXPECT_EQ(found, files);
}

TEST_F(WorkTables, DefinitionsAreReachableByName) {
  ASSERT_NE(FindWorkTable("INCIDEN"), nullptr);
  EXPECT_EQ(FindWorkTable("inciden.DBF")->FileName, "inciden.dbf");
  EXPECT_EQ(FindWorkTable("errores")->FileName, "Errores.dbf");
  EXPECT_EQ(FindWorkTable("nivcur"), nullptr);  // made by the data-entry workspace, not here
}

TEST_F(WorkTables, TablesOfAnEarlierDataSetAreReplacedNeverExtended) {
  // An earlier run left a teachers' table in another layout with rows, under
  // another letter case, and an index file of the previous edition.
  WriteTableWithRows(folder_.File("PROF.DBF"), {dbase::FieldDef::Text("NOMBRE", 30)}, 3);
  folder_.Write("asig.mdx", "an index of another program");
  // Tables that are not working tables stay, although their components close.
  WriteTableWithRows(folder_.File("NivCur.DBF"), {dbase::FieldDef::Text("NIVEL", 5)}, 2);
  WriteTableWithRows(folder_.File("confgen.DBF"), {dbase::FieldDef::Text("NOMBRE", 30)}, 1);
  const std::string nivcur = folder_.Read("NivCur.DBF"), confgen = folder_.Read("confgen.DBF");
  ASSERT_TRUE(ResetWorkTables());
  EXPECT_EQ(folder_.Read("NivCur.DBF"), nivcur);
  EXPECT_EQ(folder_.Read("confgen.DBF"), confgen);
  EXPECT_FALSE(fs::exists(folder_.File("PROF.DBF")));
  EXPECT_FALSE(fs::exists(folder_.File("asig.mdx")));
  EXPECT_EQ(DumpWithDbfread(folder_.File("Prof.dbf")), ReaderListing("Prof.dbf", kProfFields, false));
  const auto first = Snapshot();

  // The data set's load fills the tables; the next reset empties them all.
  ASSERT_TRUE(dataMod_);
  for (auto [table, field] : {std::pair{&dataMod_->TablaProf, "ABREV"}, std::pair{&dataMod_->TablaAsig, "ASIG"},
                              std::pair{&dataMod_->TablaErrores, "TEXTO"}}) {
    table->Open();
    table->Append();
    table->SetText(field, "X");
    table->Post();
  }
  ASSERT_TRUE(ResetWorkTables());
  EXPECT_FALSE(dataMod_->TablaProf.Active());
  EXPECT_EQ(Snapshot(), first);
}

// The Import folder gets the previous edition's tables that it lacks; what
// is there may be the user's own data and stays byte for byte.
TEST_F(WorkTables, ImportSeedingCreatesMissingTablesAndKeepsTheUsersFiles) {
  const std::string import = folder_.File("Import");
  ASSERT_TRUE(ResetWorkTables());
  EXPECT_EQ(DumpWithDbfread({import + "/NomAsg.dbf", import + "/Prof.dbf", import + "/Grup.dbf", import + "/Aula.dbf",
                             import + "/Asig.dbf"}),
            ReaderListing("NomAsg.dbf", ExpectedTables()[0].fields, true) +
                ReaderListing("Prof.dbf", kProfFields, true) + ReaderListing("Grup.dbf", kGrupFields, true) +
                ReaderListing("Aula.dbf", kAulaFields, true) + ReaderListing("Asig.dbf", kPreviousAsigFields, true));
  EXPECT_EQ(IndexList(dbase::IndexDefinitions(import + "/Asig.dbf")), "N ASIG GRUP PROF AULA NCON EDIFICIO");

  // The user's files: a subject-names table with rows, and a subject-lines
  // table in the current layout (no TIPOCON), also with rows.
  fs::remove_all(import);
  fs::create_directory(import);
  WriteTableWithRows(import + "/nomasg.dbf", {dbase::FieldDef::Text("ABREV", 10), dbase::FieldDef::Text("NOMBRE", 40)},
                     4);
  WriteTableWithRows(import + "/ASIG.DBF", FindWorkTable("Asig")->Fields, 2);
  const auto users = Snapshot(import);
  ASSERT_TRUE(ResetWorkTables());
  auto after = Snapshot(import);
  for (const auto& [name, bytes] : users) {
    EXPECT_EQ(after[name], bytes) << name;
    after.erase(name);
  }
  std::set<std::string> added;
  for (const auto& [name, bytes] : after) added.insert(name);
  EXPECT_EQ(added, (std::set<std::string>{"Aula.dbf", "Grup.dbf", "Prof.dbf"}));
  EXPECT_EQ(RowCount(import + "/nomasg.dbf"), 4);
  EXPECT_EQ(RowCount(import + "/asig.dbf"), 2);
}

// A reset that cannot finish leaves every table of the data set open before
// as it was: never some new empty tables among old ones. It says why, and a
// later reset, once the cause is gone, succeeds.
TEST_F(WorkTables, FailedResetLeavesThePreviousTablesAndSaysWhy) {
  enum class Cause { FullDisk, ImportIsAFile, TableStillOpen, ReadOnlyFolder };
  struct Case {
    Cause cause;
    std::string named;  // what the message names
  };
  for (const Case& c : {Case{Cause::FullDisk, "profdisp.dbf"}, Case{Cause::ImportIsAFile, "Import"},
                        Case{Cause::TableStillOpen, "inciden.dbf"},
                        Case{Cause::ReadOnlyFolder, "no se puede escribir en la carpeta"}}) {
    SCOPED_TRACE(c.named);
    // Folder permissions do not bind the superuser.
    if (c.cause == Cause::ReadOnlyFolder && ::geteuid() == 0) continue;
    ASSERT_TRUE(ResetWorkTables());
    dataMod_->TablaProf.Open();
    dataMod_->TablaProf.Append();
    dataMod_->TablaProf.SetText("ABREV", "PRE");
    dataMod_->TablaProf.Post();
    dataMod_->TablaProf.Close();
    // The generation window's own component on the incident list.
    dbase::Table incidents("TablaIncidencias");
    incidents.SetDatabaseName(DatabaseRozedu);
    incidents.SetTableName("inciden");
    if (c.cause == Cause::ImportIsAFile) {
      fs::remove_all(folder_.File("Import"));
      folder_.Write("Import", "not a folder");
    }
    if (c.cause == Cause::TableStillOpen) incidents.Open();
    const auto before = Snapshot();
    ui_.Clear();
    {
      // Large enough for the smaller tables, too small for the availability
      // reports: the reset fails two thirds of the way.
      std::optional<FileSizeLimit> limit;
      if (c.cause == Cause::FullDisk) limit.emplace(2000);
      if (c.cause == Cause::ReadOnlyFolder) {
        fs::permissions(folder_.Path(), fs::perms::owner_write, fs::perm_options::remove);
      }
      EXPECT_FALSE(ResetWorkTables());
      fs::permissions(folder_.Path(), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].title, AttentionTitle);
    EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);
    EXPECT_NE(ui_.Messages()[0].text.find("No se han podido crear las tablas de trabajo"), std::string::npos);
    EXPECT_NE(ui_.Messages()[0].text.find(c.named), std::string::npos) << ui_.Messages()[0].text;

    incidents.Close();
    fs::remove_all(folder_.File("Import"));
    ASSERT_TRUE(ResetWorkTables());
    EXPECT_EQ(RowCount(folder_.File("prof.dbf")), 0);
  }
}

TEST_F(WorkTables, CreateAsigTableEmptiesTheSubjectLinesOnly) {
  ASSERT_TRUE(ResetWorkTables());
  for (const char* file : {"Asig.dbf", "AsigTemp.dbf"}) {
    WriteTableWithRows(folder_.File(file), FindWorkTable(file)->Fields, 2, FindWorkTable(file)->Indexes);
  }
  // Refused while a component is open on it; the rows stay.
  dataMod_->TablaAsigEstruct.Open();
  EXPECT_THROW(CreateAsigTable(), dbase::DbError);
  dataMod_->TablaAsigEstruct.Close();
  EXPECT_EQ(RowCount(folder_.File("Asig.dbf")), 2);

  CreateAsigTable();
  EXPECT_EQ(RowCount(folder_.File("Asig.dbf")), 0);
  EXPECT_EQ(RowCount(folder_.File("AsigTemp.dbf")), 2);
  EXPECT_EQ(DumpWithDbfread(folder_.File("asig.dbf")), ReaderListing("Asig.dbf", kAsigFields, false));
}

}  // namespace
