// The checks of the subject lines: each rule on lines that break it (the
// school's own seven lines stay clean), the repairs and side effects of the
// pass, and the rows its findings cite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "checks_fixture.h"
#include "engine/model/message_lookup.h"

namespace {

using LineChecks = ChecksFixture;

// A line of the school's first group that breaks nothing.
LineSpec Good() {
  // A line of the school's first group with one hour in one session. Every case starts from it, so
  // only the field a case changes can produce a finding.
  return {.subject = "MAT", .group = "1A", .teacher = "P1", .room = "A1", .hours = "1", .sessions = "1"};
}

// Copies Good() and applies the change, so a case states only what differs. Inside the lambdas,
// the comma operator sets several fields in one statement.
LineSpec With(std::function<void(LineSpec&)> change) {
  LineSpec spec = Good();
  change(spec);
  return spec;
}

// "<text> en línea nº <row>" and the like.
std::string At(const char* text, int row) { return FormatMessage(text, text, row); }

// Templates of the findings the line checks write. At fills the trailing %d with the one-based
// line number, so line index 7 is cited as 8.
const char* const kAsigDesc = "Asignatura desconocida en l\xEDnea n\xBA %d";
const char* const kActivDesc = "Actividad desconocida en l\xEDnea n\xBA %d";
const char* const kGrupDesc = "Grupo desconocido en l\xEDnea n\xBA %d";
const char* const kProfDesc = "Profesor desconocido en l\xEDnea n\xBA %d";
const char* const kProfIndet = "Profesor indeterminado (prohibido 'P*' p.ej.) en l\xEDnea n\xBA %d";
const char* const kProfIndet2 = "Profesor indeterminado y sin grupo en l\xEDnea n\xBA %d";
const char* const kGrupIndet = "Grupo indeterminado (prohibido 'G*' p.ej.) en l\xEDnea n\xBA %d";
const char* const kAulaDesc = "Aula desconocida en l\xEDnea n\xBA %d";
const char* const kNHIncorr = "N\xBA de horas incorrecto en l\xEDnea n\xBA %d";
// This template has no %d, so the cases use it as it stands, without At, and the finding's text
// carries no line number.
const char* const kAntesDe = "En sesiones. Antes del '\xBD' debe haber un n\xFAmero (0,1,2..)";
const char* const kTotSes = "Total de sesiones diferente de n\xBA de horas. L\xEDnea n\xBA %d";
const char* const kDemaSes = "Demasiadas sesiones (m\xE1s de 14) en l\xEDnea n\xBA %d";
const char* const kTipo = "Tipo incorrecto (' ' o 'G' o 'B') en l\xEDnea n\xBA %d";
const char* const kNCon = "N\xBA de conexi\xF3n incorrecto (n\xBA con<1 o n\xBA con>999) en l\xEDnea n\xBA %d";
const char* const kNConFlex =
    "N\xBA de conexi\xF3n flexible incorrecto (n\xBA con<1 o n\xBA con>999) en l\xEDnea n\xBA %d";
const char* const kNivCon = "Nivel de conexi\xF3n incorrecto (nivel<1 o nivel>5) en l\xEDnea n\xBA %d";
const char* const kNivSinNconF = "Hay nivel de conexi\xF3n sin n\xBA de conexi\xF3n flexible en l\xEDnea n\xBA %d";
const char* const kConFSinNiv = "N\xBA de conexi\xF3n flexible sin nivel en l\xEDnea n\xBA %d";
const char* const kNoPtosFlex = "No se puede poner puntos en conexi\xF3n flexible - l\xEDnea n\xBA %d";
const char* const kAulaIndetConF =
    "Aula indeterminada o alternativa usada en Conexi\xF3n Flexible en l\xEDnea n\xBA %d.";
const char* const kProfIndetConF = "Profesor indeterminado usado en conexi\xF3n flexible en l\xEDnea n\xBA %d";
const char* const k2AsigNivelCon =
    "Dos asignaturas del mismo nivel conectadas en conexi\xF3n flexible %d en l\xEDnea n\xBA %d";
const char* const kAsigIgualNSes =
    "Dos asig. conectadas en conex. flexible deben tener el mismo n\xBA de sesiones. L\xEDnea n\xBA %d";
const char* const kConexSinSes = "Hay n\xBA de conexi\xF3n y no hay sesiones conectadas en l\xEDnea n\xBA %d";
const char* const kSesSinConex = "Hay sesiones conectadas y no hay n\xBA de conexi\xF3n en l\xEDnea n\xBA %d";
const char* const kTotSesDif =
    "Total de sesiones conectadas diferente de n\xBA de horas (y profesor *). L\xEDnea n\xBA %d";
const char* const kSesConexIncorr = "Sesiones de conexi\xF3n incorrectas en l\xEDnea n\xBA %d";
const char* const kProfNoDef = "Profesor '*' no definido en asig. de profesores en l\xEDnea n\xBA %d";
const char* const kFaltParent = "Falta cierre de par\xE9ntesis en l\xEDnea n\xBA %d";
const char* const kParentVac = "Par\xE9ntesis vac\xEDo en l\xEDnea n\xBA %d";

std::string Two(const char* text, int a, int row) { return FormatMessage(text, text, a, row); }
std::string Three(const char* text, int a, int b, int row) { return FormatMessage(text, text, a, b, row); }

const char* const kIgualNivCon =
    "Igual nivel en la conexi\xF3n %d dentro de conexi\xF3n flexible %d en l\xEDnea n\xBA %d";
const char* const kDemasHorasNiv = "Demasiadas horas en el nivel %d de la conexi\xF3n flexible %d en l\xEDnea n\xBA %d";
const char* const kNUsaConConF =
    "Conexi\xF3n %d usada como conexi\xF3n normal y como conexi\xF3n flexible en l\xEDnea n\xBA %d";
const char* const kNConFlexNoFlex = "Conex. normal %d usada dentro y fuera de conex. flexible %d. L\xEDnea n\xBA %d";

// Rows of line 8 (index 7, the first line a case adds) and its followers.
Row A(int row, int item, std::string text) { return {"ASIG", row - 1, item, std::move(text)}; }

// Each case rebuilds the school, adds its lines after the school's seven and makes any extra
// change. It then empties the error list, runs the line pass and compares the findings exactly, in
// order and with duplicates, together with the line-errors flag.
TEST_F(LineChecks, EachRuleFiresOnItsFaultAndNowhereElse) {
  struct Case {
    const char* name;
    std::vector<LineSpec> lines;  // added after the school's seven
    // Runs after the case's lines are added, so it can overwrite fields that AddLine set, such as
    // ACTIV or TIPO of indices 7 onward.
    std::function<void()> alsoChange;
    // Compared as a whole vector, so a finding the pass writes twice for one line must appear
    // twice here.
    std::vector<Row> expected;
  };
  TimetableModel& m = Model();
  const auto nothing = [] {};
  // Case names begin with the number of the rule they exercise. A(8, ...) is the row of index 7,
  // the first added line.
  const Case cases[] = {
      {"the school alone", {}, nothing, {}},
      {"a good line", {Good()}, nothing, {}},
      {"1 unknown subject", {With([](LineSpec& s) { s.subject = "XX"; })}, nothing, {A(8, 0, At(kAsigDesc, 8))}},
      {"1 no subject", {With([](LineSpec& s) { s.subject = ""; })}, nothing, {A(8, 0, At(kAsigDesc, 8))}},
      {"2 activities: a subject that is none, an unknown one, a real one",
       {Good(), Good(), Good()},
       [&] {
         SetField(m.SubjectLines[7].ACTIV, "MAT");
         SetField(m.SubjectLines[8].ACTIV, "ZZ");
         SetField(m.SubjectLines[9].ACTIV, "GUAR");
       },
       {A(8, 0, At(kActivDesc, 8)), A(9, 0, At(kActivDesc, 9))}},
      {"3 unknown group", {With([](LineSpec& s) { s.group = "9Z"; })}, nothing, {A(8, 1, At(kGrupDesc, 8))}},
      {"7 a group pattern that matches a group",
       {With([](LineSpec& s) { s.group = "1*"; })},
       nothing,
       {A(8, 2, At(kGrupIndet, 8))}},
      {"4 unknown teacher", {With([](LineSpec& s) { s.teacher = "PX"; })}, nothing, {A(8, 2, At(kProfDesc, 8))}},
      {"5 a teacher pattern", {With([](LineSpec& s) { s.teacher = "P*"; })}, nothing, {A(8, 2, At(kProfIndet, 8))}},
      {"6 \"*\" without a group",
       {With([](LineSpec& s) { s.teacher = "*", s.group = ""; })},
       nothing,
       {A(8, 2, At(kProfIndet2, 8))}},
      {"8-12 one row per unknown room",
       {With([](LineSpec& s) {
         // An unknown main room and an unknown alternative room give two identical rows at item 3.
         // The known A2 between them adds nothing.
         s.room = "ZZ", s.otherRooms = {"A2", "YY"};
       })},
       nothing,
       {A(8, 3, At(kAulaDesc, 8)), A(8, 3, At(kAulaDesc, 8))}},
      {"13 no hours", {With([](LineSpec& s) { s.hours = "", s.sessions = ""; })}, nothing, {A(8, 4, At(kNHIncorr, 8))}},
      {"13 more hours than the week has, 15 totals",
       {With([](LineSpec& s) { s.hours = "31"; })},
       nothing,
       {A(8, 4, At(kNHIncorr, 8)), A(8, 5, At(kTotSes, 8))}},
      {"14 a half hour first, without a row number",
       {With([](LineSpec& s) { s.hours = "1\xBD", s.sessions = "\xBD\x31"; })},
       nothing,
       {A(8, 4, kAntesDe)}},
      {"14 two half hours in a row: one row",
       {With([](LineSpec& s) { s.hours = "4", s.sessions = "1\xBD\xBD\x31\xBD\xBD"; })},
       nothing,
       {A(8, 4, kAntesDe)}},
      {"15 2\xBD hours and 221\xBD are 5\xBD",
       {With([](LineSpec& s) { s.hours = "5\xBD", s.sessions = "221\xBD"; })},
       nothing,
       {}},
      {"15 a dot lowers the total by four",
       {With([](LineSpec& s) { s.hours = "2", s.sessions = "22."; })},
       nothing,
       {}},
      {"15 sessions short of the hours",
       {With([](LineSpec& s) { s.hours = "5", s.sessions = "22"; })},
       nothing,
       {A(8, 5, At(kTotSes, 8))}},
      {"16 fourteen sessions pass, fifteen do not",
       {With([](LineSpec& s) { s.hours = "14", s.sessions = "11111111111111"; }),
        With([](LineSpec& s) { s.hours = "15", s.sessions = "111111111111111"; })},
       nothing,
       {A(9, 5, At(kDemaSes, 9))}},
      {"17 type",
       {Good(), Good(), Good()},
       [&] {
         m.SubjectLines[7].TIPO = 'G';
         m.SubjectLines[8].TIPO = 'B';
         m.SubjectLines[9].TIPO = 'X';
       },
       {A(10, 6, At(kTipo, 10))}},
      {"18 connection 1000",
       {With([](LineSpec& s) { s.ncon = 1000, s.connected = "1"; })},
       nothing,
       {A(8, 8, At(kNCon, 8))}},
      {"19 flexible connection 0",
       {With([](LineSpec& s) { s.nconflex = 0, s.level = 1, s.connected = "1"; })},
       nothing,
       {A(8, 8, At(kNConFlex, 8))}},
      {"20 levels 0 and 20 pass, 21 does not",
       {With([](LineSpec& s) { s.nconflex = 8, s.level = 0, s.connected = "1"; }),
        With([](LineSpec& s) { s.nconflex = 8, s.level = 20, s.connected = "1"; }),
        With([](LineSpec& s) { s.nconflex = 8, s.level = 21, s.connected = "1"; })},
       nothing,
       {A(10, 8, At(kNivCon, 10))}},
      {"21 a level without flexible connection",
       {With([](LineSpec& s) { s.level = 3; })},
       nothing,
       {A(8, 8, At(kNivSinNconF, 8))}},
      {"22 a flexible connection without level",
       {With([](LineSpec& s) { s.nconflex = 8, s.connected = "1"; })},
       nothing,
       {A(8, 8, At(kConFSinNiv, 8))}},
      {"23 dots in a flexible connection",
       {With([](LineSpec& s) { s.nconflex = 8, s.level = 1, s.connected = "1."; })},
       nothing,
       {A(8, 8, At(kNoPtosFlex, 8))}},
      {"28, 33 a connection numbered as its own flexible one",
       {With([](LineSpec& s) { s.ncon = 9, s.nconflex = 9, s.level = 1, s.connected = "1"; })},
       nothing,
       {A(8, 8, Two(kNUsaConConF, 9, 8)), A(8, 8, Two(kNUsaConConF, 9, 8))}},
      {"24, 28, 29, 33 two of them at one level",
       {With([](LineSpec& s) { s.ncon = 9, s.nconflex = 9, s.level = 1, s.connected = "1"; }),
        With([](LineSpec& s) { s.ncon = 9, s.nconflex = 9, s.level = 1, s.connected = "1"; })},
       nothing,
       {A(8, 8, Three(kIgualNivCon, 9, 9, 8)), A(8, 8, Two(kNUsaConConF, 9, 8)), A(8, 8, Two(k2AsigNivelCon, 9, 8)),
        A(8, 8, Two(kNUsaConConF, 9, 8)), A(9, 8, Three(kIgualNivCon, 9, 9, 9)), A(9, 8, Two(kNUsaConConF, 9, 9)),
        A(9, 8, Two(k2AsigNivelCon, 9, 9)), A(9, 8, Two(kNUsaConConF, 9, 9))}},
      {"25 from the line whose level outgrows the week's 30 columns",
       {With([](LineSpec& s) {
          // Three 10-hour lines at level 1 fill the week's 30 columns exactly. The fourth line's 2
          // hours bring level 1 to 32, so the finding is cited at that line, 11. The level 2 line
          // stays within bounds.
          s.hours = "10", s.sessions = "22222", s.nconflex = 8, s.level = 1, s.connected = "22222";
        }),
        With([](LineSpec& s) {
          s.hours = "10", s.sessions = "22222", s.nconflex = 8, s.level = 1, s.connected = "22222";
        }),
        With([](LineSpec& s) {
          s.hours = "10", s.sessions = "22222", s.nconflex = 8, s.level = 1, s.connected = "22222";
        }),
        With([](LineSpec& s) { s.hours = "2", s.sessions = "2", s.nconflex = 8, s.level = 1, s.connected = "2"; }),
        With([](LineSpec& s) { s.hours = "2", s.sessions = "2", s.nconflex = 8, s.level = 2, s.connected = "2"; })},
       nothing,
       {A(11, 8, Three(kDemasHorasNiv, 1, 8, 11))}},
      {"26, 39 a \"*\" teacher in a flexible connection",
       {With([](LineSpec& s) { s.teacher = "*", s.nconflex = 8, s.level = 1, s.connected = "1"; })},
       nothing,
       {A(8, 8, At(kProfIndetConF, 8)), A(8, 8, At(kProfNoDef, 8))}},
      {"27 alternative or undetermined rooms in a flexible connection",
       {With([](LineSpec& s) { s.otherRooms = {"A2"}, s.nconflex = 8, s.level = 1, s.connected = "1"; }),
        With([](LineSpec& s) { s.room = "*", s.nconflex = 8, s.level = 2, s.connected = "1"; })},
       nothing,
       {A(8, 8, At(kAulaIndetConF, 8)), A(9, 8, At(kAulaIndetConF, 9))}},
      {"29 two lines of one connection at one level",
       {With([](LineSpec& s) { s.ncon = 11, s.nconflex = 12, s.level = 1, s.connected = "1"; }),
        With([](LineSpec& s) { s.ncon = 11, s.nconflex = 12, s.level = 1, s.connected = "1"; })},
       nothing,
       {A(8, 8, Two(k2AsigNivelCon, 12, 8)), A(9, 8, Two(k2AsigNivelCon, 12, 9))}},
      {"30 connected sessions of different totals",
       {With([](LineSpec& s) { s.ncon = 11, s.nconflex = 12, s.level = 1, s.connected = "1"; }), With([](LineSpec& s) {
          // This line has 2 hours at level 2 against the first line's 1 hour at level 1 of the
          // same flexible connection 12. Both lines are cited.
          s.hours = "2", s.sessions = "2", s.ncon = 11, s.nconflex = 12, s.level = 2, s.connected = "2";
        })},
       nothing,
       {A(8, 8, At(kAsigIgualNSes, 8)), A(9, 8, At(kAsigIgualNSes, 9))}},
      {"31, 32 a normal connection inside and outside a flexible one",
       {With([](LineSpec& s) { s.ncon = 3, s.nconflex = 17, s.level = 1, s.connected = "1"; }),
        With([](LineSpec& s) { s.ncon = 3, s.connected = "1"; })},
       nothing,
       {A(8, 8, Three(kNConFlexNoFlex, 3, 17, 8)), A(8, 8, Three(kNConFlexNoFlex, 3, 17, 8))}},
      {"33 a flexible connection numbered as a normal one",
       {With([](LineSpec& s) { s.nconflex = 5, s.level = 1, s.connected = "1"; })},
       nothing,
       {A(8, 8, Two(kNUsaConConF, 5, 8))}},
      {"34 a connection without connected sessions",
       {With([](LineSpec& s) { s.ncon = 12; })},
       nothing,
       {A(8, 8, At(kConexSinSes, 8))}},
      {"35 connected sessions without connection",
       {With([](LineSpec& s) { s.connected = "1"; })},
       nothing,
       {A(8, 8, At(kSesSinConex, 8))}},
      {"36 a \"*\" line's connected sessions short of its hours",
       {With(
           [](LineSpec& s) {
             // A "*" line of group 2A with 2 hours in two sessions but only "1" connected. The
             // shortfall is reported at item 5, not item 8.
             s.subject = "FIS", s.group = "2A", s.teacher = "*", s.hours = "2", s.sessions = "11", s.ncon = 12,
             s.connected = "1";
           })},
       nothing,
       {A(8, 5, At(kTotSesDif, 8))}},
      {"37 a connected session the line does not have",
       {With([](LineSpec& s) { s.ncon = 12, s.connected = "2"; })},
       nothing,
       {A(8, 8, At(kSesConexIncorr, 8))}},
      {"37 half hours matched with their digit",
       {With([](LineSpec& s) { s.hours = "2\xBD", s.sessions = "11\xBD", s.ncon = 12, s.connected = "1\xBD\x31"; }),
        With([](LineSpec& s) { s.hours = "3\xBD", s.sessions = "21\xBD", s.ncon = 13, s.connected = "2\xBD"; })},
       nothing,
       {A(9, 8, At(kSesConexIncorr, 9))}},
      {"38, not 37: dots alone",
       {With([](LineSpec& s) { s.ncon = 12, s.connected = "..."; })},
       nothing,
       {A(8, 8, At(kSesConexIncorr, 8))}},
      {"39 no teachers'-subject row for the \"*\" line's group",
       {With([](LineSpec& s) { s.teacher = "*"; })},
       nothing,
       {A(8, 8, At(kProfNoDef, 8))}},
      {"40, 41 parentheses: closed, empty, open",
       {With([](LineSpec& s) { s.hours = "4", s.sessions = "22", s.ncon = 12, s.connected = "(2)"; }),
        With([](LineSpec& s) { s.hours = "4", s.sessions = "22", s.ncon = 13, s.connected = "()"; }),
        With([](LineSpec& s) { s.hours = "4", s.sessions = "22", s.ncon = 14, s.connected = "(2"; })},
       nothing,
       {A(9, 2, At(kParentVac, 9)), A(10, 2, At(kFaltParent, 10))}},
  };
  // The cases share one fixture, so each must start from a fresh model.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilding the model and the school keeps one case's lines and changes out of the next
    // case's findings.
    ResetCurrentModel();
    BuildSchool();
    for (const LineSpec& line : c.lines) AddLine(line);
    c.alsoChange();
    // Empties the error list before the pass, so Findings holds only this case's rows.
    services_.ResetErrorsTable();
    services_.CheckLines();
    EXPECT_EQ(Findings(), c.expected);
    // The flag is set exactly when the pass listed a finding and cleared on a clean pass.
    EXPECT_EQ(LineErrorsFlag, c.expected.empty() ? 0 : 1);
  }
}

TEST_F(LineChecks, ACleanCheckListsNoHeaderAndSetsNoFlagAndNothingRunsWithoutWindowEvents) {
  // Flags preset to the opposite of what a clean run leaves. The run must clear LineErrorsFlag
  // itself, and DataErrorFlag must stay 0.
  LineErrorsFlag = 1;
  DataErrorFlag = 0;
  services_.CheckLines();
  // Rows rather than Findings: a clean pass writes not even the section header.
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(LineErrorsFlag, 0);
  EXPECT_EQ(DataErrorFlag, 0);

  // Run again over a fault, as leaving a line runs it: listed once, under
  // one header; mended, the next run takes it away.
  const std::string teacher(FieldText(Model().SubjectLines[0].PROF));
  SetField(Model().SubjectLines[0].PROF, "ZZZ");
  services_.CheckLines();
  // Two passes without emptying the list still leave one header and one finding, because each pass
  // replaces the rows of the one before.
  services_.CheckLines();
  ASSERT_EQ(Rows().size(), 2u);
  // The header row cites no line and no item, both -1.
  EXPECT_EQ(Rows()[0], (Row{"ASIG", -1, -1, "EN ASIGNATURAS"}));
  EXPECT_EQ(Rows()[1].text, "Profesor desconocido en l\xEDnea n\xBA 1");
  // With the teacher restored, the next pass removes the header and the finding, and DataErrorFlag
  // stays 0.
  SetField(Model().SubjectLines[0].PROF, teacher);
  services_.CheckLines();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(DataErrorFlag, 0);

  services_.ResetErrorsTable();
  WindowEventsEnabled = 0;
  Model().SubjectLines[0].ASIG[0] = '\0';
  services_.CheckLines();
  // Re-enabled before asserting, so the rest of the fixture runs with events as usual.
  WindowEventsEnabled = 1;
  EXPECT_TRUE(Rows().empty());
}

TEST_F(LineChecks, ThePassTidiesTheLinesAndRecountsThem) {
  TimetableModel& m = Model();
  SubjectLineRecord& line = m.SubjectLines[0];
  // Trailing spaces here and in the room and sessions are trimmed by the pass, as the STREQ checks
  // below show.
  SetField(line.ASIG, "MAT  ");
  SetField(line.AULA[0], "A1 ");
  SetField(line.SESI, "211 ");
  // Bytes left behind the end of the session strings.
  std::memset(line.SESICON, 'k', sizeof line.SESICON);
  line.SESICON[0] = '\0';
  // SESI[5] lies inside the cleared span and is zeroed. SESI[12] lies beyond it and keeps its 'k'.
  line.SESI[5] = 'k';
  line.SESI[12] = 'k';
  // Free slots above the lines, one of them inside the count.
  m.SubjectLines[3].ID = NoEntry;
  m.SubjectLineCount = 40;
  // Starts false, so the later check proves the pass sets KeysPending.
  m.KeysPending = false;

  services_.CheckLines();
  EXPECT_TRUE(Findings().empty()) << ::testing::PrintToString(Findings());
  EXPECT_STREQ(line.ASIG, "MAT");
  EXPECT_STREQ(line.AULA[0], "A1");
  EXPECT_STREQ(line.SESI, "211");
  EXPECT_TRUE(m.KeysPending);
  // Cleared up to position 2 x days - 1 = 9, the rest left as it was.
  EXPECT_EQ(std::string(line.SESI, 13), std::string("211\0\0\0\0\0\0\0\0\0k", 13));
  // SESICON bytes 0 to 9 are zeroed and byte 10 keeps its 'k', the same bound as for SESI.
  EXPECT_EQ(std::string(line.SESICON, 11), std::string(10, '\0') + "k");
  EXPECT_EQ(m.SubjectLineCount, 7);
  // None of the school's lines uses a half hour, so the mode stays off.
  EXPECT_EQ(m.Parameters.HalfHourMode, 0);

  // The first line with a half hour switches the whole data set to half
  // hours, and nothing switches it back.
  AddLine(With([](LineSpec& s) { s.hours = "1\xBD", s.sessions = "1\xBD"; }));
  services_.CheckLines();
  EXPECT_EQ(m.Parameters.HalfHourMode, 1);
  // Freeing that line and running again leaves the mode on.
  m.SubjectLines[7].ID = NoEntry;
  services_.CheckLines();
  EXPECT_EQ(m.Parameters.HalfHourMode, 1);
}

// The lines shown in reverse model order, the last one filtered out.
class ReversedLines : public DataWindowTables {
 public:
  // Takes the base order of the shown lines, drops the last one (index 6) and reverses the rest.
  // Six rows are shown: index 5 on row 1 and index 0 on row 6.
  void LineRowIds(std::vector<int32_t>& ids) override {
    DataWindowTables::LineRowIds(ids);
    ids.pop_back();
    std::reverse(ids.begin(), ids.end());
  }
  // Records the line-errors result of each pass in order, for the test to compare.
  void LinesChecked(bool lineErrors) override { checked.push_back(lineErrors); }
  std::vector<bool> checked;
};

TEST_F(LineChecks, FindingsCiteTheRowsAsTheWindowShowsThem) {
  TimetableModel& m = Model();
  // The derived array must exist for the pass to write each line's DisplayRow.
  ASSERT_EQ(m.AllocateSubjectLineDerived(), true);
  ReversedLines tables;
  services_.SetTables(&tables);
  // A first pass over the clean school, recorded as false.
  services_.CheckLines();
  m.SubjectLines[5].ASIG[0] = '\0';
  // Line 6 is not in the table the user sees: its finding must still name a
  // row, or it would not count as an error at all.
  m.SubjectLines[6].ASIG[0] = '\0';
  services_.ResetErrorsTable();
  services_.CheckLines();
  services_.SetTables(nullptr);

  // The clean pass, then the pass that found the two missing subjects.
  EXPECT_EQ(tables.checked, (std::vector<bool>{false, true}));
  EXPECT_EQ(m.SubjectLineDerived[0].DisplayRow, 6);
  EXPECT_EQ(m.SubjectLineDerived[5].DisplayRow, 1);
  EXPECT_EQ(m.SubjectLineDerived[6].DisplayRow, 7);
  // The findings cite display rows, not model order: index 5 as row 1 and the hidden index 6 as
  // row 7.
  EXPECT_EQ(Findings(), (std::vector<Row>{A(1, 0, At(kAsigDesc, 1)), A(7, 0, At(kAsigDesc, 7))}));
  EXPECT_EQ(DataErrorFlag, 1);
}

TEST_F(LineChecks, AFlexibleLevelIsMeasuredAgainstItsLayout) {
  TimetableModel& m = Model();
  for (int k = 0; k < 2; ++k) {
    // Two lines, each of 8 hours in four sessions, connected at level 1 of flexible connection 8:
    // 16 hours on one level.
    AddLine(With(
        [](LineSpec& s) { s.hours = "8", s.sessions = "2222", s.nconflex = 8, s.level = 1, s.connected = "2222"; }));
  }
  // Before the keys are resolved connection 8 has no layout: its level
  // fits the week's 30 hours.
  services_.CheckLines();
  // Sixteen hours fit the week's 30 columns, so nothing is listed.
  EXPECT_TRUE(Findings().empty()) << ::testing::PrintToString(Findings());

  // A layout of 12 columns: 8 hours fit, 16 do not.
  m.Connections[8].Columns = 12;
  services_.ResetErrorsTable();
  services_.CheckLines();
  EXPECT_EQ(Findings(), (std::vector<Row>{A(9, 8, Three(kDemasHorasNiv, 1, 8, 9))}));

  // In half hours a column is half an hour.
  m.Parameters.HalfHourMode = 1;
  m.Connections[8].Columns = 24;
  services_.ResetErrorsTable();
  services_.CheckLines();
  EXPECT_EQ(Findings(), (std::vector<Row>{A(9, 8, Three(kDemasHorasNiv, 1, 8, 9))}));
}

}  // namespace
