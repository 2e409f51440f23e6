// The export: where each unit of the timetable lands (day, hour, length,
// the half-hour blocks cut at the clock hours), the Export folder's copies
// and timetable as an independent reader sees them, the exchange tables
// completed without repeating a name, the day and hour labels (times padded
// on rows the converter wrote, as held on rows appended), the rows the
// converter does not count left out, an exchange folder that is not there
// yet, the same bytes under every system language, and each folder holding
// the previous export or the new one, whole, after a kill or a failure.
#include "exchange/rules/exports.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "bench/model_building.h"
#include "engine/model/text_utilities.h"
#include "exchange/exchange_fixture.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "support/independent_reader.h"
#include "support/numeric_locale.h"

namespace {

using exchange_test::C;
using exchange_test::Rows;
using exchange_test::WriteTable;

SessionRecord Unit(int cell, int length, int position = 0, int count = 1) {
  SessionRecord unit{};
  unit.PlacedCell = cell;
  unit.Length = static_cast<int8_t>(length);
  unit.BlockPosition = static_cast<int16_t>(position);
  unit.BlockCount = static_cast<int16_t>(count);
  return unit;
}

TEST(SolucTimeTest, EachUnitLandsOnItsDayHourAndLength) {
  struct Case {
    SessionRecord unit;
    int hoursPerDay;
    bool split;
    exchange::SolucTime expected;
  };
  const Case cases[] = {
      {Unit(0, 2), 6, false, {1, 1.0, 1.0}},
      {Unit(13, 2), 6, false, {2, 1.5, 1.0}},
      {Unit(-1, 4), 6, false, {0, 0, 2.0}},
      {Unit(23, 1), 6, false, {2, 6.5, 0.5}},
      // Half-hour units cut at the clock hours: three from 1:00, two from 1:30.
      {Unit(0, 1, 0, 3), 6, true, {1, 1.0, 2}},
      {Unit(1, 1, 1, 3), 6, true, {1, 1.5, 0}},
      {Unit(2, 1, 2, 3), 6, true, {1, 2.0, 1}},
      {Unit(1, 1, 0, 2), 6, true, {1, 1.5, 1}},
      {Unit(2, 1, 1, 2), 6, true, {1, 2.0, 1}},
      {Unit(5, 1, 0, 1), 6, true, {1, 3.5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.unit.PlacedCell << " of block " << c.unit.BlockPosition << "/"
                                    << c.unit.BlockCount);
    const exchange::SolucTime time = exchange::SolucTimeOf(c.unit, c.hoursPerDay, c.split);
    EXPECT_EQ(time.Day, c.expected.Day);
    EXPECT_EQ(time.Hour, c.expected.Hour);
    EXPECT_EQ(time.Sessions, c.expected.Sessions);
  }
}

TEST(SolucTimeTest, ClockTextsAreHoursAndMinutes) {
  EXPECT_EQ(exchange::ClockMinutes("8:00"), 480);
  EXPECT_EQ(exchange::ClockMinutes(" 08:05 "), 485);
  EXPECT_EQ(exchange::ClockMinutes("9"), 540);
  for (const char* wrong : {"", "x", "8:5", "24:00", "8:60", "8:00:00"}) EXPECT_FALSE(exchange::ClockMinutes(wrong)) << wrong;
  EXPECT_EQ(exchange::ClockText(485), "08:05");
  EXPECT_EQ(exchange::ClockText(24 * 60 + 30), "00:30");
}

// A small school with its timetable and working tables: two days of three
// hours, groups 1A and 1B, teachers P1, P2 and the one to be chosen, rooms
// A1 and "*".
class ExportTest : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    TimetableModel& model = Model();
    model.Parameters.DaysPerWeek = 2;
    model.Parameters.HoursPerDay = 3;
    mat_ = AddSubjectName("MAT");
    len_ = AddSubjectName("LEN");
    group_ = AddGroup("1A", "ESO", "1");
    SetField(model.Groups[group_].TURNO, "M");
    SetField(model.Groups[group_].GRUPO, "A");
    p1_ = AddEntity(EntityTable::Teachers, "P1");
    p2_ = AddEntity(EntityTable::Teachers, "P2");
    room_ = AddEntity(EntityTable::Rooms, "A1");
    line_ = AddLine({.subject = "MAT", .group = "1A", .teacher = "P1", .room = "A1"});
    SetField(model.SubjectLines[line_].ACTIV, "TUT");

    WriteTable(Work("NomAsg"), FindWorkTable("NomAsg")->Fields, {{"1", "", "0", "MAT"}, {"2", "", "1", "LEN"}});
    WriteTable(Work("Grup"), FindWorkTable("Grup")->Fields, {{"10", "0", "1A", "M", "ESO", "1", "A"}});
    WriteTable(Work("Prof"), FindWorkTable("Prof")->Fields,
               {{"10", "0", "Ana", "P1"}, {"20", "1", "Luis", "P2"}, {"0", "29998", "Indeterminado", "*"}});
    WriteTable(Work("Aula"), FindWorkTable("Aula")->Fields, {{"10", "0", "A1", "Aula"}, {"0", "29998", "*", "Varias"}});
    WriteTable(Work("Asig"), FindWorkTable("Asig")->Fields, {{"1", "", "0", "MAT", "1A", "P1", "A1"}});
  }

  // A unit of the line in the session table.
  SessionRecord& AddUnit(int cell, int length, int position = 0, int count = 1) {
    TimetableModel& model = Model();
    const int index = units_++;
    SessionRecord& unit = model.Sessions[static_cast<std::size_t>(index)];
    const SessionRecord placed = Unit(cell, length, position, count);
    unit.Line = line_;
    unit.SubjectName = mat_;
    unit.Group = group_;
    unit.Teacher = p1_;
    unit.Room = room_;
    unit.PlacedCell = placed.PlacedCell;
    unit.Length = placed.Length;
    unit.BlockPosition = placed.BlockPosition;
    unit.BlockCount = placed.BlockCount;
    unit.NALUM = 25;
    model.LastSessionIndex = index;
    return unit;
  }

  std::string ExportFile(const char* file) const { return start_.File("Export/") + file; }

  int mat_ = 0, len_ = 0, group_ = 0, p1_ = 0, p2_ = 0, room_ = 0, line_ = 0;
  int units_ = 0;
};

TEST_F(ExportTest, TheExportFolderHoldsTheTablesAndTheTimetable) {
  AddUnit(0, 2);
  // Taught by another teacher by hand, in the room chosen at generation.
  SessionRecord& moved = AddUnit(7, 2);
  moved.TeacherOverride = p2_;
  moved.Room = ToBeChosen;
  moved.ChosenRoom = room_;
  // Nobody: no teacher, no group, no room, not placed.
  SessionRecord& nobody = AddUnit(-1, 3);
  nobody.Teacher = ToBeChosen;
  nobody.Group = NoEntry;
  nobody.Room = NoEntry;
  // A session record not in use is no row.
  Model().Sessions[3].Line = NoEntry;
  Model().LastSessionIndex = 3;

  exchange::ExportBoth();

  // The copies are genuine dBase tables; the teacher and room "*" are gone.
  const std::string copies = DumpWithDbfread({ExportFile("Prof.dbf"), ExportFile("Aula.dbf")});
  EXPECT_EQ(copies.find("| '*' |"), std::string::npos) << copies;
  EXPECT_NE(copies.find("'Luis'"), std::string::npos) << copies;
  for (const char* table : {"NomAsg", "Grup", "Asig"}) {
    std::string copy, work;
    ASSERT_TRUE(platform::ReadWholeFile(ExportFile((std::string(table) + ".dbf").c_str()), copy)) << table;
    ASSERT_TRUE(platform::ReadWholeFile(Work(table), work));
    EXPECT_EQ(copy, work) << table;
  }
  // The working tables keep theirs.
  EXPECT_EQ(Rows(Work("Prof"), {"ABREV"}).size(), 3u);

  const std::string timetable = DumpWithDbfread(ExportFile("Soluc.dbf"));
  EXPECT_NE(timetable.find("R 'MAT' | 'P1' | '1A' | 'M' | 'ESO' | '1' | 'A' | 'A1' | '' | 1 | 1.0 | 1.0 | '25'"),
            std::string::npos)
      << timetable;
  EXPECT_NE(timetable.find("R 'MAT' | 'P2' | '1A' | 'M' | 'ESO' | '1' | 'A' | 'A1' | '' | 2 | 1.5 | 1.0 | '25'"),
            std::string::npos)
      << timetable;
  EXPECT_NE(timetable.find("R 'MAT' | '' | '' | '' | '' | '' | '' | '' | '' | 0 | 0.0 | 1.5 | '25'"), std::string::npos)
      << timetable;
  EXPECT_EQ(Rows(ExportFile("Soluc.dbf"), {"ASIG"}).size(), 3u);
}

// The tables that leave the program hold dBase numbers ("1.500000") under a
// decimal-comma system language as under C, byte for byte.
TEST_F(ExportTest, TheExportedTablesAreTheSameUnderEverySystemLanguage) {
  AddUnit(0, 2);
  AddUnit(7, 3);
  AddUnit(-1, 1);
  const auto [c, comma] = UnderCAndDecimalComma([&] {
    exchange::ExportBoth();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(start_.File("Export"))) {
      names.insert(entry.path().filename().string());
    }
    std::string bytes;
    for (const std::string& name : names) {
      std::string file;
      EXPECT_TRUE(platform::ReadWholeFile(ExportFile(name.c_str()), file)) << name;
      bytes += name + "\n" + file;
    }
    return bytes;
  });
  EXPECT_EQ(comma, c);
  EXPECT_NE(c.find("Soluc.dbf"), std::string::npos);
  EXPECT_NE(DumpWithDbfread(ExportFile("Soluc.dbf")).find("| 2 | 1.5 | 1.5 |"), std::string::npos)
      << DumpWithDbfread(ExportFile("Soluc.dbf"));
}

TEST_F(ExportTest, TheExchangeTablesAreCompletedOnceWithTheTimetableAndLabels) {
  AddUnit(0, 2);
  // Half an hour in a data set counted in hours: the Export folder keeps it,
  // the converter, counting whole sessions, does not get it.
  AddUnit(3, 1);
  WriteTable(Exchange("AsigNomt.DBF"), {C("NOMBRE", 20), C("COD"), C("CODLARGO")}, {{"Matem\xE1ticas", "MAT", "M"}});
  WriteTable(Exchange("proft.dbf"), {C("ABREV"), C("NOMBRE", 20), C("DEPART", 20)}, {});
  WriteTable(Exchange("DiasHorast.DBF"),
             {C("DIA", 2), C("HORA", 2), C("DIHO", 4), C("TEXTODIA", 20), C("TEXTOHOR", 20), C("HORADESDE", 5),
              C("HORAHASTA", 5), C("MINUTOS", 3)},
             {{"1", "1", "11", "viejo", "viejo", "7:00", "", "50"}});
  HourRow* hours = Settings().HourRows;
  const auto setHour = [](HourRow& row, const char* text, const char* start, const char* minutes) {
    SetField(row.RowText, text);
    SetField(row.StartTime, start);
    row.StartLength = static_cast<uint8_t>(std::strlen(start));
    SetField(row.Duration, minutes);
    row.DurationLength = static_cast<uint8_t>(std::strlen(minutes));
  };
  setHour(hours[0], "Primera", "8:00", "60");
  setHour(hours[2], "Segunda", "00:00", "60");
  setHour(hours[4], "Tercera", "9:30", "x");
  SetField(DayNames[0], "Lunes");
  SetField(DayNames[1], "Martes");

  const std::vector<std::string> labelFields = {"DIA",       "HORA",      "DIHO",   "TEXTODIA",
                                                 "TEXTOHOR",  "HORADESDE", "HORAHASTA", "MINUTOS"};
  exchange::ExportBoth();

  EXPECT_EQ(Rows(ExportFile("Soluc.dbf"), {"DIA", "HORA", "SESIONES"}),
            (std::vector<std::string>{"1|1|1", "1|2.5|0.5"}));
  EXPECT_EQ(Rows(Exchange("SOLUC.DBF"), {"ASIG", "PROF", "TAREA", "DIA", "HORA", "SESIONES"}),
            (std::vector<std::string>{"MAT|P1|TUT|1|1|1"}));
  // The row there is rewritten with times as "HH:MM"; the others are
  // appended with the start as the hour row holds it and the end without a
  // leading zero.
  EXPECT_EQ(Rows(Exchange("DiasHorast.DBF"), labelFields),
            (std::vector<std::string>{
                "1|1|11|Lunes|Primera|08:00|09:00|60",
                // A start at 00:00 has no end.
                "1|2|12|Lunes||00:00||60",
                // A duration that is not a number gives no end either.
                "1|3|13|Lunes||9:30||x",
                "2|1|21|Martes||8:00|9:00|60",
                "2|2|22|Martes||00:00||60",
                "2|3|23|Martes||9:30||x",
            }));

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Only the names the converter did not have, and only once.
    EXPECT_EQ(Rows(Exchange("AsigNomt.DBF"), {"COD", "NOMBRE"}), (std::vector<std::string>{"MAT|Matem\xE1ticas", "LEN|"}));
    EXPECT_EQ(Rows(Exchange("proft.dbf"), {"ABREV", "NOMBRE"}), (std::vector<std::string>{"P1|Ana", "P2|Luis"}));
    EXPECT_EQ(Rows(Exchange("DiasHorast.DBF"), labelFields).size(), 6u);
    exchange::ExportBoth();
  }
}

TEST_F(ExportTest, HalfHourBlocksAreCutAtTheClockHoursForTheConverter) {
  Model().Parameters.HalfHourMode = 1;
  for (int p = 0; p < 3; ++p) AddUnit(p, 1, p, 3);
  for (int p = 0; p < 2; ++p) AddUnit(7 + p, 1, p, 2);
  // The exchange folder is made where the INI file puts it.
  platform::IniFile ini(platform::IniFilePath());
  ASSERT_TRUE(ini.WriteString("Intercambio", "Carpeta", start_.File("otra/KTEMP")));

  exchange::ExportBoth();

  EXPECT_EQ(Rows(ExportFile("Soluc.dbf"), {"DIA", "HORA", "SESIONES"}),
            (std::vector<std::string>{"1|1|0.5", "1|1.5|0.5", "1|2|0.5", "2|1.5|0.5", "2|2|0.5"}));
  EXPECT_EQ(Rows(start_.File("otra/KTEMP/SOLUC.DBF"), {"DIA", "HORA", "SESIONES"}),
            (std::vector<std::string>{"1|1|2", "1|2|1", "2|1.5|1", "2|2|1"}));
}

// What a folder holds: its files' bytes, and its folders as "name/".
using FolderBytes = std::map<std::string, std::string>;

FolderBytes Snapshot(const std::string& folder) {
  FolderBytes files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      EXPECT_TRUE(platform::ReadWholeFile(entry.path().string(), files[name])) << name;
    }
  }
  return files;
}

void Restore(const std::string& folder, const FolderBytes& files) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  for (const auto& [name, bytes] : files) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// A school exported once, then grown: a second subject taught in many
// units, a teacher the converter lacks. Its exchange folder is outside the
// data folder, as a converter's own folder is.
class ExportAgainTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    ASSERT_TRUE(platform::IniFile(platform::IniFilePath()).WriteString("Intercambio", "Carpeta", outside_.Path()));
    exchange_ = platform::ExchangeFolder();
    ASSERT_EQ(exchange_, outside_.Path());
    WriteTable(Exchange("AsigNomt.DBF"), {C("NOMBRE", 20), C("COD"), C("CODLARGO")}, {{"Matem\xE1ticas", "MAT", "M"}});
    WriteTable(Exchange("proft.dbf"), {C("ABREV"), C("NOMBRE", 20), C("DEPART", 20)}, {{"P1", "Ana", ""}});
    WriteTable(Exchange("DiasHorast.DBF"),
               {C("DIA", 2), C("HORA", 2), C("DIHO", 4), C("TEXTODIA", 20), C("HORADESDE", 5), C("HORAHASTA", 5),
                C("MINUTOS", 3)},
               {});
    AddUnit(0, 2);
    exchange::ExportBoth();
    oldExport_ = Snapshot(ExportFolder());
    oldExchange_ = Snapshot(exchange_);
    for (int i = 0; i < 300; ++i) AddUnit(i % 12, 1 + i % 3);
    WriteTable(Work("Prof"), FindWorkTable("Prof")->Fields,
               {{"10", "0", "Ana", "P1"}, {"20", "1", "Luis", "P2"}, {"30", "2", "Eva", "P3"}, {"0", "29998", "Indeterminado", "*"}});
  }

  std::string ExportFolder() const { return start_.File("Export"); }

  void RestoreOld() {
    Restore(ExportFolder(), oldExport_);
    Restore(exchange_, oldExchange_);
  }

  TempFolder outside_;
  FolderBytes oldExport_, oldExchange_;
};

// The export killed before each of its file operations, then the program
// started again: both folders hold the previous export or both the new one,
// every table whole, and nothing the export staged, the exchange folder
// outside the data folder too.
TEST_F(ExportAgainTest, AKilledExportLeavesBothFoldersOldOrBothNew) {
  std::vector<platform::FileStep> steps;
  {
    platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t&) {
      steps.push_back(step);
      return 0;
    });
    exchange::ExportBoth();
  }
  const FolderBytes newExport = Snapshot(ExportFolder());
  const FolderBytes newExchange = Snapshot(exchange_);
  ASSERT_NE(newExport, oldExport_);
  ASSERT_NE(newExchange, oldExchange_);

  int killed = 0, sawOld = 0, sawNew = 0, sawStaged = 0;
  for (std::size_t step = 1; step <= steps.size(); ++step) {
    // Every mark and move, and every third step of the rest.
    if (step % 3 != 0 && steps[step - 1] != platform::FileStep::Rename) continue;
    RestoreOld();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::size_t done = 0;
      platform::ScopedFileFaults kill([&](platform::FileStep, std::size_t&) {
        if (++done == step) ::raise(SIGKILL);
        return 0;
      });
      exchange::ExportBoth();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << step;
    ++killed;
    SCOPED_TRACE(testing::Message() << "killed before step " << step);
    sawStaged += Snapshot(exchange_) != oldExchange_ && Snapshot(exchange_) != newExchange;
    platform::RemoveLeftoverTemporaries(start_.Path());
    const FolderBytes exported = Snapshot(ExportFolder());
    const FolderBytes exchanged = Snapshot(exchange_);
    const bool old = exported == oldExport_ && exchanged == oldExchange_;
    const bool whole = exported == newExport && exchanged == newExchange;
    EXPECT_TRUE(old || whole) << "Export " << (exported == oldExport_ ? "old" : exported == newExport ? "new" : "mixed")
                              << ", exchange " << (exchanged == oldExchange_ ? "old" : exchanged == newExchange ? "new" : "mixed");
    sawOld += old;
    sawNew += whole;
  }
  // Kills in every phase: before anything moved, and after the new tables
  // were the folders'; the exchange folder held a staging folder to finish.
  EXPECT_GT(killed, 20);
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
  EXPECT_GT(sawStaged, 0);
}

// A full disk or a read-only disk: the message says why, and both folders
// keep the previous export.
TEST_F(ExportAgainTest, AFailedExportSaysWhyAndKeepsTheOldTables) {
  struct Case {
    platform::FileStep step;
    int error;
    const char* says;
  };
  for (const Case& c : {Case{platform::FileStep::Write, ENOSPC, "no queda espacio en el disco"},
                        Case{platform::FileStep::CreateTemporary, EROFS, "el disco es de solo lectura"},
                        Case{platform::FileStep::CreateTemporary, EACCES, "no tiene permiso"}}) {
    SCOPED_TRACE(c.says);
    ui_.Clear();
    {
      platform::ScopedFileFaults fail([&](platform::FileStep step, std::size_t&) { return step == c.step ? c.error : 0; });
      EXPECT_FALSE(exchange::RunExports());
    }
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find(c.says), std::string::npos) << MessageTexts()[0];
    EXPECT_EQ(Snapshot(ExportFolder()), oldExport_);
    EXPECT_EQ(Snapshot(exchange_), oldExchange_);
  }
  // The disk given its room back, the export is whole again.
  EXPECT_TRUE(exchange::RunExports());
  EXPECT_EQ(Rows(ExportFile("Prof.dbf"), {"ABREV"}), (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(Rows(Exchange("proft.dbf"), {"ABREV"}), (std::vector<std::string>{"P1", "P2", "P3"}));
}

}  // namespace
