// The dBase table layer under the load of a large data set: 10,000 subject
// lines appended, ordered by two indexes and walked, edited 20,000 times
// through a second cursor, and read again from the file. Fixed seed; prints
// the milliseconds of each phase.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"

using namespace dbase;

namespace {

// The subject-lines table as the working tables define it.
const std::vector<FieldDef> kAsigFields = {
    FieldDef::SmallInt("N"),      FieldDef::SmallInt("N2"),     FieldDef::SmallInt("ID"),
    FieldDef::Text("ASIG", 10),   FieldDef::Text("GRUP", 10),   FieldDef::Text("PROF", 10),
    FieldDef::Text("AULA0", 10),  FieldDef::Text("AULA1", 10),  FieldDef::Text("AULA2", 10),
    FieldDef::Text("AULA3", 10),  FieldDef::Text("AULA4", 10),  FieldDef::Text("ACTIV", 10),
    FieldDef::Text("NALUM", 4),   FieldDef::Text("NHORAS", 3),  FieldDef::Text("SESI", 28),
    FieldDef::Text("TIPO", 1),    FieldDef::Text("NCON", 3),    FieldDef::Text("SESICON", 28),
    FieldDef::Text("NCONFLEX", 3), FieldDef::Text("NIVELCON", 2), FieldDef::Text("EDIFICIO", 1),
    FieldDef::Text("PREF", 80),   FieldDef::SmallInt("PROFN"),  FieldDef::SmallInt("GRUPN"),
    FieldDef::SmallInt("AULAN"),  FieldDef::Text("CUAD1", 200), FieldDef::Text("CUAD2", 200)};

const std::vector<IndexDef> kAsigIndexes = {{"N"},     {"N2"},    {"ID"},       {"ASIG"},     {"GRUP"},
                                            {"PROF"},  {"AULA0"}, {"AULA1"},    {"AULA2"},    {"AULA3"},
                                            {"AULA4"}, {"ACTIV"}, {"NCON"},     {"NCONFLEX"}, {"NIVELCON"},
                                            {"EDIFICIO"}, {"PROFN"}, {"GRUPN"}, {"AULAN"}};

// Number of rows appended; N and N2 run from 1 to kLines and ID from 0 to kLines - 1.
constexpr int kLines = 10000;
// Number of edits through the second cursor; each edit writes its own number 0 to 19,999 into N2.
constexpr int kEdits = 20000;

}  // namespace

int main() {
  platform::IgnoreFileSizeSignal();
  // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed; a null
  // return ends the run with status 1 before any file is made.
  std::string folder = (std::filesystem::temp_directory_path() / "dbase-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/asig.dbf";
  // The fixed seed makes every run draw the same codes in the same order, so the times and the
  // checksum compare between runs.
  std::mt19937 random(1234);
  // The values read back during the walks and after reopening are summed here and printed with the
  // results.
  long checksum = 0;
  try {
    CreateTable(path, kAsigFields, kAsigIndexes);
    // Both cursors are given the same file by SetTableName before each is opened.
    Table lines("TablaAsig"), view("TablaAsigEstruct");
    lines.SetTableName(path);
    lines.SetIndexName("N");
    lines.Open();

    Stopwatch watch;
    // Paired with EnableControls after the loop, so the whole append phase runs between the two
    // calls.
    lines.DisableControls();
    for (int i = 1; i <= kLines; ++i) {
      lines.Append();
      lines.SetNumber("N", i);
      lines.SetNumber("N2", i);
      // ID is zero-based while N and N2 start at 1.
      lines.SetNumber("ID", i - 1);
      lines.SetText("ASIG", Code(random, "A", 400));
      lines.SetText("GRUP", Code(random, "G", 300));
      lines.SetText("PROF", Code(random, "P", 250));
      lines.SetText("AULA0", Code(random, "R", 120));
      lines.SetText("ACTIV", "-");
      lines.SetText("NALUM", "25");
      lines.SetText("NHORAS", "4");
      lines.SetText("SESI", "1111");
      lines.SetText("TIPO", "N");
      // 100 + random() % 900 gives 100 to 999, always three digits, the width of NCON.
      lines.SetText("NCON", std::to_string(100 + random() % 900));
      lines.SetText("SESICON", "(11)(11)");
      lines.SetText("PREF", "L1-3 M2");
      // The ranges 0 to 249, 0 to 299 and 0 to 119 match the 250, 300 and 120 values that Code
      // draws for PROF, GRUP and AULA0.
      lines.SetNumber("PROFN", random() % 250);
      lines.SetNumber("GRUPN", random() % 300);
      lines.SetNumber("AULAN", random() % 120);
      // 200 dots fill CUAD1 and CUAD2 to their full declared width.
      lines.SetText("CUAD1", std::string(200, '.'));
      lines.SetText("CUAD2", std::string(200, '.'));
      lines.Post();
    }
    lines.EnableControls();
    const double append = watch.Lap();

    // The index set last here, PROF, is the one the first cursor keeps while the second cursor
    // edits.
    for (const char* index : {"ASIG", "PROF"}) {
      lines.SetIndexName(index);
      // Each step adds N and the length of GRUP, so both fields of every row are read in both
      // orders.
      for (lines.First(); !lines.Eof(); lines.Next()) checksum += lines.GetInteger("N") + lines.GetText("GRUP").size();
    }
    const double reorder = watch.Lap();

    // The second cursor edits rows in its own order while the first stays
    // open in PROF order; a third of the edits move a row in that order.
    view.SetTableName(path);
    view.SetIndexName("GRUP");
    view.Open();
    for (int i = 0; i < kEdits; ++i) {
      (void)view.GoToRow(static_cast<int>(random() % static_cast<unsigned>(view.RowCount())));
      view.Edit();
      view.SetText("AULA0", Code(random, "R", 120));
      view.SetNumber("N2", i);
      // i = 0, 3, 6 and so on: 6,667 of the 20,000 edits also change PROF.
      if (i % 3 == 0) view.SetText("PROF", Code(random, "P", 250));
      view.Post();
    }
    // The edit phase's time, taken before the checksum and the closes, which are counted in the
    // reopen phase.
    const double edits = watch.Lap();
    checksum += lines.RowCount() + view.RowCount();
    lines.Close();
    view.Close();

    lines.SetIndexName("AULA0");
    lines.Open();
    // After Open, GetInteger reads N of the row the cursor starts on in AULA0 order.
    checksum += lines.RowCount() + lines.GetInteger("N");
    // This lap also covers closing both cursors, since the previous lap was taken before the
    // closes.
    const double reopen = watch.Lap();
    lines.Close();

    std::printf("dbase-bench: %d subject lines of %d bytes, file of %ju bytes (checksum %ld)\n", kLines,
                TableLayout(kAsigFields).RecordLength(), static_cast<std::uintmax_t>(std::filesystem::file_size(path)),
                checksum);
    std::printf("  append %d rows (index N active):      %8.1f ms\n", kLines, append);
    std::printf("  order by ASIG and PROF, walk both:    %8.1f ms\n", reorder);
    std::printf("  %d edits through a second cursor:  %8.1f ms\n", kEdits, edits);
    std::printf("  open the file again, index AULA0:     %8.1f ms\n", reopen);
  } catch (const std::exception& e) {
    // Any std::exception from the table layer ends the run: the message goes to stderr, the
    // temporary folder is removed and the status is 1.
    std::fprintf(stderr, "dbase-bench: %s\n", e.what());
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::filesystem::remove_all(folder);
  return 0;
}
