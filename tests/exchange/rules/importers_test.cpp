// The importers: exchange folders as other programs write them (any dBase
// level, floats, logicals, fields left out, names in any case) become the
// working tables; the hours and session patterns of the lines; the day and
// hour labels in both time units; the groups organiser's lines and
// connection numbers; the previous edition's tables with their defaults;
// and the refusal of a table the model cannot hold.
#include "exchange/rules/importers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "exchange/exchange_fixture.h"
#include "exchange/rules/import_tables.h"
#include "support/outside_tables.h"

namespace {

using dbase::FieldDef;
using dbase::FieldType;
using exchange_test::C;
using exchange_test::N;
using exchange_test::Rows;
using exchange_test::WriteTable;

// Two hundred dots: the value each grid field (CUAD1, CUAD2) of a row is expected to hold when the
// source gives no grid, compared whole against Grup, Prof, Aula and Asig rows below.
const std::string kFree(200, '.');

// Rows, used throughout, joins the asked fields of each row with '|' in the order asked, so an
// empty field shows as two bars side by side in the expected strings.
class ImportersTest : public exchange_test::ExchangeFixture {};

// Runs the management import over all five exchange tables at once. Its expectations show the
// numbering rules: NomAsg and Asig rows get N 1, 2, 3, while Grup, Prof and Aula get N 10, 20. ID
// counts from 0 in every table.
TEST_F(ImportersTest, TheExchangeTablesBecomeTheWorkingTables) {
  // Subject names in a level-7 table with a logical field, without DECURSO.
  std::vector<std::vector<std::string>> names;
  // Twenty-four names, one more than the colour cycle, so name 23 wraps back to name 0's colour.
  // Only row 1 sets ESTAREA to "T", which is why only subjectNames[1] shows ACTIV 1.
  for (int k = 0; k < 24; ++k) names.push_back({"Nombre " + std::to_string(k), "A" + std::to_string(k), "LARGO" + std::to_string(k), "ESO", k == 1 ? "T" : "F"});
  // A level-7 file with a logical field is read like a dBase III one. DECURSO is absent, so every
  // NomAsg row's DECURSO stays empty.
  WriteTable(Exchange("AsigNomt.dbf"),
             {C("NOMBRE", 40), C("COD"), C("CODLARGO"), C("DENIVEL", 5), FieldDef::Logical("ESTAREA")}, names,
             dbase::FileLevel::Level7);
  // Groups under a lower-case name, without MAXALUM and TUTOR.
  WriteTable(Exchange("grupost.dbf"), {C("ABREV"), C("TURNO", 1), C("NIVEL", 5), C("CURSO", 3), C("GRUPO", 1), C("DESCRIP", 40)},
             {{"1A", "M", "ESO", "1", "A", "Primero A"}, {"1B", "M", "ESO", "1", "B", ""}});
  // Teachers with a column that is not read.
  WriteTable(Exchange("PROFT.DBF"), {C("ABREV"), C("NOMBRE", 40), C("DEPART", 20), N("MAXHDIA")},
             {{"P1", "Ana", "Lengua", "9"}, {"P2", "Luis", "", ""}});
  // MAXALUM is present here, so the room keeps its 30, while the groups table above leaves it out
  // and Grup shows it empty.
  WriteTable(Exchange("AULAT.DBF"), {C("ABREV"), C("NOMBRE", 40), C("EDIFICIO", 1), N("MAXALUM")},
             {{"A1", "Aula uno", "B", "30"}});
  // Lines with hours stored as floats.
  WriteTable(Exchange("ASIGT.DBF"),
             {C("CASIG"), C("CPROF"), C("CGRUP"), C("CAULA"), C("CTAREA"), {"HORAS", FieldType::Float, 8, 2},
              C("SESIONES", 20), C("NCONEX", 3)},
             {{"MAT", "P1", "1A", "A1", "", "3", "2111", ""},
              {"LEN", "P1", "1A", "A1", "", "0", "22", "5"},
              {"ING", "*", "1A", "", "TUT", "-1", "111", ""},
              {"HIS", "P2", "1B", "", "", "", "11", ""},
              {"FIS", "P2", "1B", "", "", "2.5", "11111111112222222222", "7"}});

  // RunImporter returns true on success, and a clean import adds no message at all.
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::Management));
  EXPECT_TRUE(ui_.Messages().empty());

  const std::vector<std::string> subjectNames =
      Rows(Work("NomAsg"), {"N", "ID", "ABREV", "ABREV8", "NOMBRE", "DENIVEL", "DECURSO", "ACTIV", "POND", "ESTILOFOND",
                            "COLORFUENT"});
  ASSERT_EQ(subjectNames.size(), 24u);
  // Traced field by field: N 1, ID 0, ABREV from COD, ABREV8 from CODLARGO, NOMBRE, DENIVEL, empty
  // DECURSO, ACTIV 0 from the logical "F", then POND 1, ESTILOFOND 5 and COLORFUENT 0, which the
  // exchange file does not carry.
  EXPECT_EQ(subjectNames[0], "1|0|A0|LARGO0|Nombre 0|ESO||0|1|5|0");
  EXPECT_EQ(subjectNames[1], "2|1|A1|LARGO1|Nombre 1|ESO||1|1|5|0");
  // The background colours repeat every 23 names.
  const std::vector<std::string> colours = Rows(Work("NomAsg"), {"COLORFONDO"});
  // The first name's background is the model's connection colour 0, so the names take their
  // colours from that same list.
  EXPECT_EQ(colours[0], std::to_string(Model().GetConnectionColour(0)));
  EXPECT_EQ(colours[23], colours[0]);
  EXPECT_NE(colours[1], colours[0]);

  // Rows are numbered in file order. The second group's empty DESCRIP and the absent MAXALUM and
  // TUTOR all come through as empty fields.
  EXPECT_EQ(Rows(Work("Grup"), {"N", "ID", "ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "MAXALUM", "DESCRIP", "TUTOR"}),
            (std::vector<std::string>{"10|0|1A|M|ESO|1|A||Primero A|", "20|1|1B|M|ESO|1|B|||"}));
  // The file's MAXHDIA of 9 and its empty value both give 5, with MINHDIA 2. An empty DEPART stays
  // empty.
  EXPECT_EQ(Rows(Work("Prof"), {"N", "ID", "ABREV", "NOMBRE", "DEPART", "MAXHDIA", "MINHDIA"}),
            (std::vector<std::string>{"10|0|P1|Ana|Lengua|5|2", "20|1|P2|Luis||5|2"}));
  EXPECT_EQ(Rows(Work("Aula"), {"N", "ID", "ABREV", "NOMBRE", "EDIFICIO", "MAXALUM"}),
            (std::vector<std::string>{"10|0|A1|Aula uno|B|30"}));
  // Each imported group, teacher and room starts with both grids free.
  for (const char* table : {"Grup", "Prof", "Aula"}) {
    EXPECT_EQ(Rows(Work(table), {"CUAD1"})[0], kFree) << table;
    EXPECT_EQ(Rows(Work(table), {"CUAD2"})[0], kFree) << table;
  }

  // Traced by line: MAT keeps 3 hours and 2111. LEN's hours of 0 become 1 with one session, and
  // its NCON 5 copies SESI into SESICON. ING's -1 and HIS's empty hours also become 1 and 1, but
  // without NCON their SESICON stays empty. ING keeps "*" as its teacher and TUT as ACTIV. NALUM
  // is 0 on every line.
  EXPECT_EQ(Rows(Work("Asig"), {"N", "ID", "ASIG", "PROF", "GRUP", "AULA0", "ACTIV", "NALUM", "NHORAS", "SESI", "NCON",
                                "SESICON"}),
            (std::vector<std::string>{
                "1|0|MAT|P1|1A|A1||0|3|2111||",
                "2|1|LEN|P1|1A|A1||0|1|1|5|1",
                "3|2|ING|*|1A||TUT|0|1|1||",
                "4|3|HIS|P2|1B|||0|1|1||",
                // The half hour and the whole pattern are taken.
                "5|4|FIS|P2|1B|||0|2\xBD|11111111112222222222|7|11111111112222222222",
            }));
}

// The management import handles each table as its own block, so an absent exchange table leaves
// the matching working table as it was.
TEST_F(ImportersTest, AMissingTableSkipsItsBlock) {
  // What the working tables held stays where the folder lacks the table.
  WriteTable(Work("Asig"), FindWorkTable("Asig")->Fields, {{"1", "", "0", "OLD"}});
  WriteTable(Exchange("AsigNomt.dbf"), {C("NOMBRE"), C("COD"), C("CODLARGO")}, {{"Matem", "MAT", "MATEM"}});

  // Called directly rather than through RunImporter, so no result or message is checked here; only
  // the tables are.
  exchange::ImportardatosGestion();

  // NomAsg is replaced by the one name, Asig keeps its old row, and Prof, never seeded and with no
  // PROFT in the folder, stays empty.
  EXPECT_EQ(Rows(Work("NomAsg"), {"ABREV"}), std::vector<std::string>{"MAT"});
  EXPECT_EQ(Rows(Work("Asig"), {"ASIG"}), std::vector<std::string>{"OLD"});
  EXPECT_TRUE(Rows(Work("Prof"), {"ABREV"}).empty());
}

// DIA is counted from 1, so day 3 lands in DayNames[2]. HORA goes to a row that depends on
// HalfHourMode. A row with no number in DIA and none in HORA labels nothing.
TEST_F(ImportersTest, DayAndHourLabelsCountInTheDataSetsUnit) {
  WriteTable(Exchange("DIASHORAST.DBF"),
             {C("DIA", 2), C("HORA", 2), C("TEXTODIA", 40), C("TEXTOHOR", 40), C("HORADESDE", 14), C("MINUTOS", 14)},
             {{"3", "", "Mi\xE9rcoles", "", "", ""},
              // A day that is not a number labels nothing, not even its hour.
              {"x", "4", "Nada", "Nada", "07:00", "45"},
              {"", "2", "", "Segunda", "09:00", "55"},
              {"", "0", "", "Ninguna", "06:00", "1"},
              // Texts longer than their places are cut to them.
              {"1", "3", "Un lunes largu\xEDsimo que no cabe", "Una hora larga que no cabe", "10:00:00:00:00",
               "60000000000"}});
  // Both passes run the same folder; only the row an hour maps to changes.
  for (const int halfHours : {0, 1}) {
    SCOPED_TRACE(halfHours);
    // Defaults are restored before each pass, so the second pass cannot see labels left by the
    // first.
    SetDefaultSettings();
    Model().Parameters.HalfHourMode = halfHours;
    exchange::ImportardatosGestion();

    EXPECT_EQ(FieldText(DayNames[2]), "Mi\xE9rcoles");
    // The day text is cut to its first 20 characters.
    EXPECT_EQ(FieldText(DayNames[0]), std::string("Un lunes largu\xEDsimo que no cabe").substr(0, 20));
    // No row names day 2, so its default label stays.
    EXPECT_EQ(FieldText(DayNames[1]), "MARTES");
    const HourRow* rows = Settings().HourRows;
    // Hour 2 is the third half-hour row in hours, the second in half hours.
    const HourRow& second = rows[halfHours ? 1 : 2];
    EXPECT_EQ(FieldText(second.RowText), "Segunda");
    EXPECT_EQ(std::string(second.StartTime, second.StartLength), "09:00");
    EXPECT_EQ(std::string(second.Duration, second.DurationLength), "55");
    const HourRow& third = rows[halfHours ? 2 : 4];
    // The 26-character hour text is cut to 20.
    EXPECT_EQ(FieldText(third.RowText), "Una hora larga que n");
    // The start time and the minutes are each cut to nine characters: "10:00:00:00:00" gives
    // "10:00:00:", and "60000000000" gives "600000000".
    EXPECT_EQ(std::string(third.StartTime, third.StartLength), "10:00:00:");
    EXPECT_EQ(std::string(third.Duration, third.DurationLength), "600000000");
    EXPECT_NE(FieldText(rows[0].RowText), "Ninguna");
    // Hour 4 maps to row 3 or 6. It must stay unlabelled, because its DIA of "x" voids the whole
    // row.
    EXPECT_NE(FieldText(rows[halfHours ? 3 : 6].RowText), "Nada");
  }
}

// The groups organiser's TIPGRUP: the group's key and prefix, then 20
// slots of subject, connection code and division.
struct Slot {
  // Connection and division default to empty, so {"MAT"} builds a slot with just a subject.
  std::string subject, connection = {}, division = {};
};
// Lays a TIPGRUP row out as 62 columns: key, prefix, then 20 subjects from column 2, 20 connection
// codes from 22 and 20 divisions from 42. Slots not given stay empty.
std::vector<std::string> OrganiserRow(const std::string& key, const std::string& prefix, const std::vector<Slot>& slots) {
  std::vector<std::string> row = {key, prefix};
  row.resize(62);
  for (std::size_t s = 0; s < slots.size(); ++s) {
    row[2 + s] = slots[s].subject;
    row[22 + s] = slots[s].connection;
    row[42 + s] = slots[s].division;
  }
  return row;
}

// Builds the field list in the same order as OrganiserRow: TNCG, TNC, then ASIG1–20, CON1–20 and
// DIV1–20.
std::vector<FieldDef> OrganiserFields() {
  std::vector<FieldDef> fields = {C("TNCG"), C("TNC")};
  for (const char* kind : {"ASIG", "CON", "DIV"}) {
    for (int s = 1; s <= 20; ++s) fields.push_back(C((kind + std::to_string(s)).c_str()));
  }
  return fields;
}

class GroupsOrganiserTest : public ImportersTest {
 protected:
  // Writes the four tables the groups import reads. The groups file always holds 1A and 1B, and
  // the weekly hours come from ASIGCURT by level, course and subject.
  void WriteOrganiser(const std::vector<std::vector<std::string>>& subjects,
                      const std::vector<std::vector<std::string>>& hours,
                      const std::vector<std::vector<std::string>>& connections) {
    WriteTable(Exchange("TIPGRUP.DBF"), OrganiserFields(), subjects);
    WriteTable(Exchange("GRUPOST.DBF"), {C("ABREV"), C("TURNO", 1), C("NIVEL", 5), C("CURSO", 3), C("GRUPO", 1)},
               {{"1A", "M", "ESO", "1", "A"}, {"1B", "M", "ESO", "1", "B"}});
    WriteTable(Exchange("ASIGCURT.DBF"), {C("NIVEL", 5), C("CURSO", 3), C("ASIG"), N("HORAS", 5, 1)}, hours);
    WriteTable(Exchange("CONEX.DBF"), {C("TNCCON"), N("NCON")}, connections, dbase::FileLevel::DBase3, {{"TNCCON"}});
  }
};

// The first MESO1A row's ten slots give eight lines: the four MAT or "mat" slots yield two MAT
// lines. Its second row adds only BIO, since LEN is already there. XXX has no hours row, so its
// NHORAS and SESI stay empty. BIO takes course 1's 3 hours, not course 2's 9.
TEST_F(GroupsOrganiserTest, EveryGroupGetsALineForEachSubjectAndDivision) {
  WriteOrganiser(
      {OrganiserRow("MESO1A", "MESO1",
                    {{"MAT"}, {"LEN"}, {"MAT"}, {"MAT", "", "2"}, {"EF", "A"}, {"FIS"}, {"QUI"}, {"GEO"}, {"XXX"},
                     {"mat"}}),
       // The same group again: only what it adds.
       OrganiserRow("MESO1A", "MESO1", {{"LEN"}, {"BIO"}}),
       OrganiserRow("MESO1B", "MESO1", {{"MAT", "B"}})},
      {{"ESO", "1", "MAT", "4"},
       {"ESO", "1", "LEN", "7"},
       {"ESO", "1", "EF", "6"},
       {"ESO", "1", "GEO", "5"},
       {"ESO", "1", "FIS", "40"},
       {"ESO", "1", "QUI", "4.5"},
       {"ESO", "1", "BIO", "3"},
       {"ESO", "2", "BIO", "9"}},
      {{"MESO1B", "0"}, {"MESO1A", "0"}, {"MESO1A", "0"}});

  // EF, with connection "A", gets NCON 1 and copies its sessions to SESICON. 1B's MAT, with
  // connection "B", gets NCON 2.
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::Groups));

  EXPECT_EQ(Rows(Work("Asig"), {"N", "ID", "ASIG", "GRUP", "PROF", "NHORAS", "SESI", "NCON", "SESICON"}),
            (std::vector<std::string>{
                "1|0|MAT|1A||4|1111||",
                "2|1|LEN|1A||7|2221||",
                "3|2|MAT|1A||4|1111||",
                "4|3|EF|1A||6|222|1|222",
                // More hours than a run of 14 sessions holds: NHORAS keeps
                // them all, and the data check lists the line.
                "5|4|FIS|1A||40|" + std::string(14, '2') + "||",
                "6|5|QUI|1A||4\xBD|1111\xBD||",
                "7|6|GEO|1A||5|11111||",
                "8|7|XXX|1A|||||",
                "9|8|BIO|1A||3|111||",
                "10|9|MAT|1B||4|1111|2|1111",
            }));
  // The connection codes numbered in their order.
  EXPECT_EQ(Rows(Exchange("CONEX.DBF"), {"TNCCON", "NCON"}),
            (std::vector<std::string>{"MESO1B|2", "MESO1A|1", "MESO1A|1"}));
}

// A thousand codes, written from K0999 down to K0000, all with NCON 7777. The expectations show
// K0000 numbered 1 and K0998 numbered 999, while K0999, the thousandth code, keeps 7777.
TEST_F(GroupsOrganiserTest, ConnectionsAreNumberedUpTo999) {
  std::vector<std::vector<std::string>> connections;
  for (int k = 999; k >= 0; --k) {
    char code[8];
    std::snprintf(code, sizeof code, "K%04d", k);
    connections.push_back({code, "7777"});
  }
  // With no organiser rows and no hours, the connection numbers are still rewritten.
  WriteOrganiser({}, {}, connections);

  // Called directly, so only the rewritten CONEX table is checked.
  exchange::ImportarDatosGrupos();

  const std::vector<std::string> numbers = Rows(Exchange("CONEX.DBF"), {"TNCCON", "NCON"});
  ASSERT_EQ(numbers.size(), 1000u);
  EXPECT_EQ(numbers[999], "K0000|1");
  EXPECT_EQ(numbers[1], "K0998|999");
  EXPECT_EQ(numbers[0], "K0999|7777");
}

// Weekly hours spread over the week's days, traced from the cases: 7 in 5 days is 2+2+2+1, and 6
// is three twos. 5 is five ones, while 6 in 6 days is six ones. 40 stops at fourteen twos, but 29
// is fourteen twos and a 1. A half hour ends the pattern with ½, so 0.5 gives "0½". 0 gives an
// empty pattern.
TEST_F(GroupsOrganiserTest, SessionPatternsFromWeeklyHours) {
  struct Case {
    double hours;
    int days;
    std::string pattern;
  };
  for (const Case& c : {Case{4, 5, "1111"}, Case{7, 5, "2221"}, Case{6, 5, "222"}, Case{5, 5, "11111"},
                        Case{40, 5, std::string(14, '2')}, Case{29, 5, std::string(14, '2') + "1"}, Case{4.5, 5, "1111\xBD"},
                        Case{5.5, 5, "221\xBD"}, Case{0.5, 5, "0\xBD"}, Case{0, 5, ""}, Case{6, 6, "111111"}}) {
    EXPECT_EQ(exchange::GroupSessionPattern(c.hours, c.days), c.pattern) << c.hours << " in " << c.days;
  }
}

// One teacher more than TeacherCapacity is enough for the import to report failure.
TEST_F(ImportersTest, ATableTheModelCannotHoldStopsTheImport) {
  std::vector<std::vector<std::string>> teachers;
  for (int k = 0; k <= TeacherCapacity; ++k) teachers.push_back({"P" + std::to_string(k)});
  WriteTable(Exchange("proft.dbf"), {C("ABREV"), C("NOMBRE"), C("DEPART")}, teachers);

  EXPECT_FALSE(exchange::RunImporter(ImporterKind::Management));

  ASSERT_EQ(ui_.Messages().size(), 1u);
  // The message keeps the file's lower-case name as it was found, and must contain the text
  // "1000".
  EXPECT_NE(ui_.Messages()[0].text.find("proft.dbf"), std::string::npos) << ui_.Messages()[0].text;
  EXPECT_NE(ui_.Messages()[0].text.find("1000"), std::string::npos);
  // Nothing of the refused table reaches Prof.
  EXPECT_TRUE(Rows(Work("Prof"), {"ABREV"}).empty());
}

// Unlike MAXALUM or TUTOR, EDIFICIO cannot be left out: without it the import fails, and its one
// message names both the file and the field.
TEST_F(ImportersTest, ARequiredFieldMissingStopsTheImportNamingTheTable) {
  WriteTable(Exchange("AULAT.DBF"), {C("ABREV"), C("NOMBRE")}, {{"A1", "Aula"}});

  EXPECT_FALSE(exchange::RunImporter(ImporterKind::Management));

  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("AULAT.DBF"), std::string::npos) << ui_.Messages()[0].text;
  EXPECT_NE(ui_.Messages()[0].text.find("EDIFICIO"), std::string::npos) << ui_.Messages()[0].text;
}

// Every table another program hands over is judged by its header: one that
// counts far more rows than the model holds is refused at a glance; one cut
// short, or whose header disagrees with itself or with its rows, is refused
// as damaged; one whose memos cannot be read is refused naming its memo
// file; a folder, pipe or broken link of its name is refused for what it
// is, never taken for a missing table; each names the table, and its block
// writes nothing.
TEST_F(ImportersTest, EveryForeignTableIsJudgedBeforeItIsRead) {
  // Writes a complete groups-organiser folder. The three Groups cases share it, and the refusal
  // then spoils only the file each case names.
  const auto organiser = [&] {
    WriteTable(Exchange("TIPGRUP.DBF"), {C("TNCG"), C("TNC"), C("ASIG1"), C("CON1"), C("DIV1")},
               {{"MESO1A", "MESO1", "MAT"}, {"MESO1B", "MESO1", "LEN"}});
    WriteTable(Exchange("GRUPOST.DBF"), {C("ABREV"), C("TURNO", 1), C("NIVEL", 5), C("CURSO", 3), C("GRUPO", 1)},
               {{"1A", "M", "ESO", "1", "A"}, {"1B", "M", "ESO", "1", "B"}});
    WriteTable(Exchange("ASIGCURT.DBF"), {C("NIVEL", 5), C("CURSO", 3), C("ASIG"), N("HORAS", 5, 1)},
               {{"ESO", "1", "MAT", "4"}, {"ESO", "1", "LEN", "3"}});
    WriteTable(Exchange("CONEX.DBF"), {C("TNCCON"), N("NCON")}, {{"MESO1X"}, {"MESO1Y"}}, dbase::FileLevel::DBase3,
               {{"TNCCON"}});
  };
  // Returns a writer for a table of the given layout holding two short rows, run only after the
  // folders are emptied.
  const auto table = [&](const std::string& path, std::vector<FieldDef> fields) {
    return [=] { WriteTable(path, fields, {{"1", "2", "3"}, {"4", "5", "6"}}); };
  };
  // The previous edition's tables are read from the Import folder under start_.
  const std::string import = start_.File("Import/");
  struct Case {
    ImporterKind kind;
    std::string file;
    std::function<void()> write;
    const char* target;  // the working table its block fills; nullptr: the day names
    // The capacity a "huge" refusal must quote in its message.
    int most;
  };
  const std::vector<Case> cases = {
      {ImporterKind::Management, Exchange("AsigNomt.dbf"), table(Exchange("AsigNomt.dbf"), {C("NOMBRE"), C("COD"), C("CODLARGO")}), "NomAsg", SubjectNameCapacity},
      {ImporterKind::Management, Exchange("GRUPOST.DBF"), table(Exchange("GRUPOST.DBF"), {C("ABREV"), C("TURNO"), C("NIVEL"), C("CURSO"), C("GRUPO")}), "Grup", GroupCapacity},
      {ImporterKind::Management, Exchange("proft.dbf"), table(Exchange("proft.dbf"), {C("ABREV"), C("NOMBRE"), C("DEPART")}), "Prof", TeacherCapacity},
      {ImporterKind::Management, Exchange("AULAT.DBF"), table(Exchange("AULAT.DBF"), {C("ABREV"), C("NOMBRE"), C("EDIFICIO")}), "Aula", RoomCapacity},
      {ImporterKind::Management, Exchange("ASIGT.DBF"), table(Exchange("ASIGT.DBF"), {C("CASIG"), C("CPROF"), C("CGRUP"), C("CAULA"), N("HORAS"), C("SESIONES")}), "Asig", SubjectLineCapacity},
      {ImporterKind::Management, Exchange("DIASHORAST.DBF"), table(Exchange("DIASHORAST.DBF"), {C("DIA"), C("TEXTODIA"), C("HORA"), C("HORADESDE"), C("MINUTOS")}), nullptr, exchange::MostLabelRows},
      {ImporterKind::Groups, Exchange("TIPGRUP.DBF"), organiser, "Asig", SubjectLineCapacity},
      {ImporterKind::Groups, Exchange("CONEX.DBF"), organiser, "Asig", SubjectLineCapacity},
      {ImporterKind::Groups, Exchange("ASIGCURT.DBF"), organiser, "Asig", SubjectLineCapacity},
      {ImporterKind::PreviousEdition, import + "Asig.dbf", table(import + "Asig.dbf", PreviousEditionAsigTable().Fields), "Asig", SubjectLineCapacity},
      {ImporterKind::PreviousEdition, import + "NomAsg.dbf", table(import + "NomAsg.dbf", FindWorkTable("NomAsg")->Fields), "NomAsg", SubjectNameCapacity},
      {ImporterKind::PreviousEdition, import + "Grup.dbf", table(import + "Grup.dbf", FindWorkTable("Grup")->Fields), "Grup", GroupCapacity},
      {ImporterKind::PreviousEdition, import + "Prof.dbf", table(import + "Prof.dbf", FindWorkTable("Prof")->Fields), "Prof", TeacherCapacity},
      {ImporterKind::PreviousEdition, import + "Aula.dbf", table(import + "Aula.dbf", FindWorkTable("Aula")->Fields), "Aula", RoomCapacity},
  };
  // Every case meets every refusal from outside_tables::Refusals, each on an emptied exchange and
  // Import folder, fresh working tables and default settings, so nothing from an earlier round can
  // pass.
  for (const Case& c : cases) {
    for (const outside_tables::Refusal& way : outside_tables::Refusals()) {
      SCOPED_TRACE(c.file + " " + way.Name);
      const bool huge = way.Huge;
      for (const std::string& folder : {exchange_, import}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
      }
      ASSERT_TRUE(ResetWorkTables());
      SetDefaultSettings();
      c.write();
      // The path is resolved before damaging it, so way.Apply hits the file the importer will
      // open.
      const std::string file = platform::ResolvePath(c.file);
      way.Apply(file);
      ui_.Clear();
      // ReadCost is made after the tables are written, so only the import itself lies between it
      // and ExpectCheap.
      const outside_tables::ReadCost cost;
      EXPECT_FALSE(exchange::RunImporter(c.kind));
      cost.ExpectCheap();
      ASSERT_EQ(ui_.Messages().size(), 1u);
      const std::string& text = ui_.Messages()[0].text;
      EXPECT_NE(text.find(std::filesystem::path(file).filename().string()), std::string::npos) << text;
      // A huge table must quote its capacity; any other refusal must carry the text that
      // way.Expected gives for the file.
      EXPECT_NE(text.find(huge ? "(" + std::to_string(c.most) + " como m\xE1ximo)" : way.Expected(file)), std::string::npos)
          << text;
      // A refused block writes nothing: the target table has no rows, or, for the day labels,
      // Monday's label keeps its default.
      if (c.target) EXPECT_TRUE(Rows(Work(c.target), {"ID"}).empty());
      else EXPECT_EQ(FieldText(DayNames[0]), "LUNES");
    }
  }
}

// --- The previous edition's tables ------------------------------------------------

class PreviousEditionTest : public ImportersTest {
 protected:
  // Builds a path in the same Import folder that the judging test clears.
  std::string Import(const char* file) const { return start_.File("Import/") + file; }
};

// With nothing written to the Import folder, the import still succeeds and every one of the five
// working tables ends empty.
TEST_F(PreviousEditionTest, OnlyTheSeededTablesGiveAnEmptyDataSet) {
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::PreviousEdition));
  for (const char* table : {"Asig", "NomAsg", "Grup", "Prof", "Aula"}) {
    EXPECT_TRUE(Rows(Work(table), {"ID"}).empty()) << table;
  }
}

// The old Asig layout is read through PreviousEditionAsigTable; the others use the working layouts
// themselves.
TEST_F(PreviousEditionTest, OldTablesGetTheDefaultsTheirLayoutLacks) {
  // Lines in the old layout: no CUAD1, CUAD2 or NCONFLEX.
  WriteTable(Import("Asig.dbf"), PreviousEditionAsigTable().Fields,
             {{"1", "MAT", "1A", "P1", "A1", "25", "2\xBD", "2\xBD", "B", "3", "11111111112222222222", "", "", "X", "L1"},
              {"2", "LEN", "1A", "P1", "", "", "0", "22"},
              {"3", "ING", "1A", "P1", "", "", "", "22"}});
  // Ana's MAXHDIA and MINHDIA of 0 become 5 and 2, while Luis's 7 and 3 stand. His tenth field,
  // 200 x's, survives as CUAD2.
  WriteTable(Import("Prof.dbf"), FindWorkTable("Prof")->Fields,
             {{"1", "", "Ana", "P1", "0", "0", "Lengua", "L(1,3)", ""},
              {"2", "", "Luis", "P2", "7", "3", "", "", "", std::string(200, 'x')}});
  WriteTable(Import("Grup.dbf"), FindWorkTable("Grup")->Fields,
             {{"1", "", "1A", "M", "ESO", "1", "A", "25", "Primero", "", "", "", ""}});
  // Removing the old room file makes the room block skip, so the row seeded in the working Aula
  // must survive.
  std::filesystem::remove(Import("Aula.dbf"));
  WriteTable(Work("Aula"), FindWorkTable("Aula")->Fields, {{"10", "0", "KEPT"}});

  ASSERT_TRUE(exchange::RunImporter(ImporterKind::PreviousEdition));

  // Renumbered from 1 whatever the old N. Lines whose hours are "0" or empty get one hour and one
  // session, dropping their "22". The first line keeps its ½ hours, its connection data and its
  // texts.
  EXPECT_EQ(Rows(Work("Asig"), {"N", "ID", "ASIG", "GRUP", "PROF", "AULA0", "NALUM", "NHORAS", "SESI", "TIPO", "NCON",
                                "SESICON", "NCONFLEX", "EDIFICIO", "PREF"}),
            (std::vector<std::string>{"1|0|MAT|1A|P1|A1|0|2\xBD|2\xBD|B|3|11111111112222222222||X|L1",
                                      "2|1|LEN|1A|P1||0|1|1||||||",
                                      "3|2|ING|1A|P1||0|1|1||||||"}));
  // The old layout has no grids, so every line gets both free.
  for (const std::string& grids : Rows(Work("Asig"), {"CUAD1", "CUAD2"})) EXPECT_EQ(grids, kFree + "|" + kFree);
  EXPECT_EQ(Rows(Work("Prof"), {"N", "ID", "ABREV", "MAXHDIA", "MINHDIA", "PREF", "CUAD1", "CUAD2"}),
            (std::vector<std::string>{"10|0|P1|5|2|L(1,3)|" + kFree + "|" + kFree,
                                      "20|1|P2|7|3||" + kFree + "|" + std::string(200, 'x')}));
  EXPECT_EQ(Rows(Work("Grup"), {"N", "ABREV", "MAXALUM", "DESCRIP", "CUAD1"}),
            std::vector<std::string>{"10|1A|25|Primero|" + kFree});
  // Without an old room table the rooms are left alone.
  EXPECT_EQ(Rows(Work("Aula"), {"ABREV"}), std::vector<std::string>{"KEPT"});
}

// An imported row meets the rule a typed one meets: a row with a value the
// windows refuse is left out, and the import says which rows and fields.
TEST_F(PreviousEditionTest, ARowWithAValueTheWindowsRefuseIsLeftOutAndNamed) {
  // Ana's MAXHDIA of 30 and Eva's MINHDIA of 25 are refused; only Luis's 7 and 3 pass.
  WriteTable(Import("Prof.dbf"), FindWorkTable("Prof")->Fields,
             {{"1", "", "Ana", "P1", "30", "2", "Lengua"},
              {"2", "", "Luis", "P2", "7", "3"},
              {"3", "", "Eva", "P3", "6", "25"}});
  // The first line's NCON of "abc" and the second's SESICON of "1x1" are refused, so only ING
  // survives, with its connection fields empty.
  WriteTable(Import("Asig.dbf"), PreviousEditionAsigTable().Fields,
             {{"1", "MAT", "1A", "P1", "", "", "2", "11", "", "abc"},
              {"2", "LEN", "1A", "P2", "", "", "2", "11", "", "4", "1x1"},
              {"3", "ING", "1A", "P2", "", "", "2", "11"}});
  ui_.Clear();
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::PreviousEdition));
  EXPECT_EQ(Rows(Work("Prof"), {"ABREV", "MAXHDIA", "MINHDIA"}), std::vector<std::string>{"P2|7|3"});
  EXPECT_EQ(Rows(Work("Asig"), {"ASIG", "NCON", "SESICON"}), std::vector<std::string>{"ING||"});
  ASSERT_EQ(ui_.Messages().size(), 1u);
  const std::string& said = ui_.Messages()[0].text;
  // All refusals go into one message, each as file, row counted from 1, and the field's label.
  for (const char* named : {"Prof.dbf, fila 1: M\xE1x. horas al d\xED" "a", "Prof.dbf, fila 3: M\xEDn. horas al d\xED" "a",
                            "Asig.dbf, fila 1: N\xBA Con", "Asig.dbf, fila 2: Sesiones Conexi\xF3n"}) {
    EXPECT_NE(said.find(named), std::string::npos) << named << "\n" << said;
  }

  // The management import's lines alike: a connection that is no number.
  WriteTable(Exchange("ASIGT.DBF"),
             {C("CASIG"), C("CPROF"), C("CGRUP"), C("CAULA"), {"HORAS", FieldType::Float, 20, 2}, C("SESIONES", 20),
              C("NCONEX", 3)},
             {{"MAT", "P1", "1A", "", "2", "11", "x1"}, {"LEN", "P1", "1A", "", "2", "11", "12"}});
  // The management import replaces Asig whole, so the previous edition's ING is gone and only LEN
  // with NCON 12 remains.
  ui_.Clear();
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::Management));
  EXPECT_EQ(Rows(Work("Asig"), {"ASIG", "NCON"}), std::vector<std::string>{"LEN|12"});
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("ASIGT.DBF, fila 1: N\xBA Con"), std::string::npos) << ui_.Messages()[0].text;
}

// A preference text is judged as the preference editor judges one: a day
// that is none, an hour past the day or left out, more rules than a code
// holds. Such a row is left out and named; the others keep their texts.
TEST_F(PreviousEditionTest, APreferenceTextTheEditorRefusesLeavesItsRowOut) {
  // Eleven rules in one text, more than a code holds.
  const std::string eleven = "Lx(0,1)Mx(0,1)Xx(0,1)Jx(0,1)Vx(0,1)Lx(2,3)Mx(2,3)Xx(2,3)Jx(2,3)Lp(5,6)Vp(5,6)";
  // Refused for, in turn: a day Qz, an hour 99, an unfinished hour, and eleven rules. Only Juan's
  // text passes.
  WriteTable(Import("Prof.dbf"), FindWorkTable("Prof")->Fields,
             {{"1", "", "Ana", "P1", "5", "2", "", "Mx(1,2)Qz(5,6)"},
              {"2", "", "Luis", "P2", "5", "2", "", "x(2,99)"},
              {"3", "", "Eva", "P3", "5", "2", "", "x(2,"},
              {"4", "", "Rosa", "P4", "5", "2", "", eleven},
              {"5", "", "Juan", "P5", "5", "2", "", "Lx(1,2)"}});
  // The same bad text refuses the first line, while "Alt" is accepted for the second.
  WriteTable(Import("Asig.dbf"), PreviousEditionAsigTable().Fields,
             {{"1", "MAT", "1A", "P1", "", "", "2", "11", "", "", "", "", "", "", "Mx(1,2)Qz(5,6)"},
              {"2", "LEN", "1A", "P5", "", "", "2", "11", "", "", "", "", "", "", "Alt"}});
  ui_.Clear();
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::PreviousEdition));
  EXPECT_EQ(Rows(Work("Prof"), {"ABREV", "PREF"}), std::vector<std::string>{"P5|Lx(1,2)"});
  EXPECT_EQ(Rows(Work("Asig"), {"ASIG", "PREF"}), std::vector<std::string>{"LEN|Alt"});
  ASSERT_EQ(ui_.Messages().size(), 1u);
  const std::string& said = ui_.Messages()[0].text;
  for (const char* named : {"Prof.dbf, fila 1: Preferencias", "Prof.dbf, fila 2: Preferencias",
                            "Prof.dbf, fila 3: Preferencias", "Prof.dbf, fila 4: Preferencias",
                            "Asig.dbf, fila 1: Preferencias"}) {
    EXPECT_NE(said.find(named), std::string::npos) << named << "\n" << said;
  }
}

// The same cases run through both imports: first as exchange numbers, then as previous-edition
// texts, with the last three rows only as texts.
TEST_F(PreviousEditionTest, ALineGetsItsHoursAndSessionsWholeOrIsLeftOut) {
  // HORAS of the exchange tables (a number), and NHORAS of the previous
  // edition's (a text, which may hold "2½"): the line's NHORAS|SESI, or
  // nullptr where the row is left out, its hours being none the grids take
  // or its sessions more than the field holds.
  const std::string sixteen(16, '1');
  const std::string tooLong(29, '1');
  struct Case {
    std::string hours;
    std::string sessions;
    const char* expected;
    bool textOnly = false;
  };
  // Traced: 3.7 and 0.99 are neither whole nor half hours, so their rows (2 and 6) are refused.
  // Zero, negative, empty or non-numeric hours become one hour with one session. Twenty-nine
  // sessions are more than SESI holds, so row 11 is refused.
  const Case cases[] = {{"3", "2111", "3|2111"},       {"3.7", "2111", nullptr},   {"2.5", "11\xBD", "2\xBD|11\xBD"},
                        {"1", "2111", "1|2111"},       {"0.5", "\xBD", "\xBD|\xBD"}, {"0.99", "1", nullptr},
                        {"0", "2111", "1|1"},          {"-2.5", "2111", "1|1"},  {"", "2111", "1|1"},
                        {"16", sixteen, nullptr},      {"28", tooLong, nullptr},
                        {"2\xBD", "2\xBD", "2\xBD|2\xBD", true}, {"\xBD", "\xBD", "\xBD|\xBD", true},
                        {"x", "2111", "1|1", true}};
  std::vector<std::vector<std::string>> exchangeRows, previousRows;
  std::vector<std::string> fromNumbers, fromTexts;
  for (const Case& c : cases) {
    // For 16 the expected text becomes 16 followed by sixteen ones, so that row is kept. Only 3.7,
    // 0.99 and 28 drop out.
    const std::string expected = c.expected ? c.expected : c.hours == "16" ? "16|" + sixteen : "";
    if (!c.textOnly) {
      exchangeRows.push_back({"MAT", "", "", "", c.hours, c.sessions});
      if (!expected.empty()) fromNumbers.push_back(expected);
    }
    // Previous-edition rows put hours and sessions in their seventh and eighth fields.
    previousRows.push_back({"1", "MAT", "1A", "P1", "", "", c.hours, c.sessions});
    if (!expected.empty()) fromTexts.push_back(expected);
  }
  WriteTable(Exchange("ASIGT.DBF"),
             {C("CASIG"), C("CPROF"), C("CGRUP"), C("CAULA"), {"HORAS", FieldType::Float, 20, 2}, C("SESIONES", 40)},
             exchangeRows);
  ui_.Clear();
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::Management));
  EXPECT_EQ(Rows(Work("Asig"), {"NHORAS", "SESI"}), fromNumbers);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  // The 16-hour row, row 10, is not named among the refusals.
  for (const char* named : {"ASIGT.DBF, fila 2: N\xBA Hor", "ASIGT.DBF, fila 6: N\xBA Hor", "ASIGT.DBF, fila 11: Sesiones"}) {
    EXPECT_NE(ui_.Messages()[0].text.find(named), std::string::npos) << named << "\n" << ui_.Messages()[0].text;
  }

  // The previous edition's sessions in a field as wide as the working
  // table's, and its connected sessions whole.
  std::vector<FieldDef> old = PreviousEditionAsigTable().Fields;
  for (FieldDef& field : old) {
    // SESI is widened to 40 so the old file can carry the 29 sessions to the check; only that
    // field changes.
    if (field.name == "SESI") field.width = 40;
  }
  // A line whose 20-character connected sessions must be taken whole, checked on the last row of
  // Asig.
  previousRows.push_back({"1", "LEN", "1A", "P1", "", "", "2", "11", "", "5", "(11)(11)(11)(11)(11)"});
  fromTexts.push_back("2|11");
  WriteTable(Import("Asig.dbf"), old, previousRows);
  ui_.Clear();
  // Refusals come from the same rows, 2, 6 and 11, as in the management import, under the old
  // file's name.
  ASSERT_TRUE(exchange::RunImporter(ImporterKind::PreviousEdition));
  EXPECT_EQ(Rows(Work("Asig"), {"NHORAS", "SESI"}), fromTexts);
  EXPECT_EQ(Rows(Work("Asig"), {"SESICON"}).back(), "(11)(11)(11)(11)(11)");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  for (const char* named : {"Asig.dbf, fila 2: N\xBA Hor", "Asig.dbf, fila 6: N\xBA Hor", "Asig.dbf, fila 11: Sesiones"}) {
    EXPECT_NE(ui_.Messages()[0].text.find(named), std::string::npos) << named << "\n" << ui_.Messages()[0].text;
  }
}

}  // namespace
