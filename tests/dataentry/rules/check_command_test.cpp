// zedavozi-bench --check: the whole check of a data-set file without a
// screen, as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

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

// The number each line takes in the data window's "Asignaturas" once it
// has opened the data set, by its place among the lines in use (0 the
// first): ordered by subject, the lines of one subject as they stand.
std::vector<int> OpeningNumbers() {
  const TimetableModel& m = Model();
  std::vector<int> lines;
  for (int i = 0; i < m.SubjectLineCount; ++i) {
    if (m.SubjectLines[i].ID != NoEntry) lines.push_back(i);
  }
  std::vector<int> byPlace = lines;
  std::stable_sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
    return FieldText(m.SubjectLines[a].ASIG) < FieldText(m.SubjectLines[b].ASIG);
  });
  std::vector<int> numbers(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    numbers[k] = static_cast<int>(std::find(byPlace.begin(), byPlace.end(), lines[k]) - byPlace.begin()) + 1;
  }
  return numbers;
}

TEST_F(CheckCommand, PrintsTheFindingsOfADataSetFile) {
  TempFolder folder;
  ASSERT_EQ(WriteDataSetFile(folder.File("clean.DAT")), 1);
  const std::vector<int> cleanNumbers = OpeningNumbers();
  BreakEveryTable();
  ASSERT_EQ(WriteDataSetFile(folder.File("faulty.DAT")), 1);
  const std::vector<int> faultyNumbers = OpeningNumbers();
  ASSERT_NE(faultyNumbers[4], 5) << "the lines are to stand in another order among the subjects";

  // The school has no error; a run's check warns of one connection, on the
  // fifth line, which the lines' grid shows elsewhere.
  const std::string shown = std::to_string(cleanNumbers[4]);
  const std::string warning = "ASIG\t" + shown +
                              "\t-1\tRevise la conexi\u00f3n n\u00ba 5. Asigs.en conexi\u00f3n tienen igual aula y "
                              "distinto profesor. L\u00ednea n\u00ba " + shown + ".\n";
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
    // The list's lines are in the order of the data set; the program names
    // them as the lines' grid shows them.
    int number = std::stoi(linea) + 1;
    if (table == "ASIG") {
      const std::string old = "n\u00ba " + std::to_string(number);
      number = faultyNumbers[static_cast<std::size_t>(number - 1)];
      const std::size_t at = text.rfind(old);
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, old.size(), "n\u00ba " + std::to_string(number));
    }
    expected += table + "\t" + std::to_string(number) + "\t" + item + "\t" + text + "\n";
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
