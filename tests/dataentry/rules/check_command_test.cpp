// zedavozi-bench --check: the whole check of a data-set file without a
// screen, as a user runs it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "checks_fixture.h"
#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

ProgramRun RunCheck(const TempFolder& folder, const std::string& file) {
  return RunProgram(std::string(ZEDAVOZI_BENCH) + " --check '" + file + "'", folder.Path());
}

using CheckCommand = ChecksFixture;

TEST_F(CheckCommand, PrintsTheFindingsOfADataSetFile) {
  TempFolder folder;
  ASSERT_EQ(WriteDataSetFile(folder.File("clean.DAT")), 1);
  BreakEveryTable();
  ASSERT_EQ(WriteDataSetFile(folder.File("faulty.DAT")), 1);

  // The school has no error; a run's check warns of one connection.
  const std::string warning =
      "ASIG\t5\t-1\tRevise la conexi\u00f3n n\u00ba 5. Asigs.en conexi\u00f3n tienen igual aula y distinto "
      "profesor. L\u00ednea n\u00ba 5.\n";
  const ProgramRun clean = RunCheck(folder, folder.File("clean.DAT"));
  EXPECT_EQ(clean.exit, 4) << clean.err;
  EXPECT_EQ(clean.out, warning + "errors 0\nwarnings 1\n");
  EXPECT_EQ(clean.err, "");

  // The findings of the golden error list of that school, one a line with
  // the row as its messages give it; but the reader of the file already
  // puts "." in place of an unknown grid code.
  std::string golden;
  ASSERT_TRUE(platform::ReadWholeFile(
      std::string(ZEDAVOZI_TEST_DATA_DIR) + "/dataentry/rules/full_check_data/school_with_faults.txt", golden));
  std::istringstream rows(golden);
  std::string expected;
  int findings = 0;
  for (std::string row; std::getline(rows, row);) {
    std::istringstream fields(row);
    std::string table, linea, item, text;
    std::getline(fields, table, '|'), std::getline(fields, linea, '|'), std::getline(fields, item, '|');
    std::getline(fields, text);
    if (linea == "-1" || text.starts_with("Caracter incorrecto")) continue;
    expected += table + "\t" + std::to_string(std::stoi(linea) + 1) + "\t" + item + "\t" + text + "\n";
    ++findings;
  }
  expected += warning + "errors " + std::to_string(findings) + "\nwarnings 1\n";
  const ProgramRun faulty = RunCheck(folder, folder.File("faulty.DAT"));
  EXPECT_EQ(faulty.exit, 1) << faulty.err;
  EXPECT_EQ(faulty.out, expected);
}

TEST_F(CheckCommand, AnUnreadableFileGivesTheReadersMessage) {
  TempFolder folder;
  const ProgramRun damaged = RunCheck(folder, folder.Write("damaged.DAT", "ROZEDU-VQ.00D but nothing after it"));
  EXPECT_EQ(damaged.exit, 3);
  EXPECT_EQ(damaged.out, "");
  EXPECT_NE(damaged.err.find("Archivo incompatible."), std::string::npos) << damaged.err;

  const ProgramRun missing = RunCheck(folder, folder.File("missing.DAT"));
  EXPECT_EQ(missing.exit, 3);
  EXPECT_NE(missing.err.find("Imposible abrir archivo."), std::string::npos) << missing.err;
}

}  // namespace
