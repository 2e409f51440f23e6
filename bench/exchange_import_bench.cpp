// The import of an exchange folder as a school-management system's converter
// leaves it: 10,000 subject lines (ASIGT), 1,000 teachers, 400 subject
// names, 300 groups and 200 rooms, read into the working tables by
// ImportardatosGestion. Fixed seed; prints the milliseconds of the import
// (median and 90th percentile of 5 runs) and the rows it wrote.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "engine/model/timetable_model.h"
#include "exchange/rules/importers.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"

namespace {

using dbase::FieldDef;

// The counts of names, teachers, groups and rooms are also the ranges of the codes each ASIGT line
// draws, so every line points at rows that exist.
constexpr int kLines = 10000;
constexpr int kTeachers = 1000;
constexpr int kNames = 400;
constexpr int kGroups = 300;
constexpr int kRooms = 200;
// Five timed imports give the median and 90th percentile.
constexpr int kRuns = 5;

// A table of the exchange folder, its rows made by `row` (texts per field).
template <typename Row>
void WriteTable(const std::string& path, const std::vector<FieldDef>& fields, int count, Row row) {
  // Exchange tables are made at file level 7 with no indexes.
  dbase::CreateTable(path, fields, {}, dbase::FileLevel::Level7);
  dbase::Table table;
  table.SetTableName(path);
  table.Open();
  for (int i = 0; i < count; ++i) {
    // Values are assigned by position, so the vector must list the fields in the order they were
    // declared; a shorter vector leaves the later fields unset.
    const std::vector<std::string> values = row(i);
    table.Append();
    for (std::size_t f = 0; f < values.size(); ++f) table.SetText(static_cast<int>(f), values[f]);
    table.Post();
  }
}

void WriteExchangeFolder(const std::string& folder) {
  // Only the ASIGT rows draw from this generator; the other tables are built from their row number
  // alone.
  std::mt19937 random(54);
  const auto text = [](const char* name, int width) { return FieldDef::Text(name, width); };
  WriteTable(folder + "/AsigNomt.dbf", {text("NOMBRE", 40), text("COD", 10), text("CODLARGO", 10)}, kNames,
             [](int i) { return std::vector<std::string>{"Asignatura " + std::to_string(i), "AS" + std::to_string(i), ""}; });
  // CURSO is i % 4 + 1 (1 to 4) and GRUPO is 'A' + i % 20 (A to T); for example, i = 23 gives
  // CURSO "4" and GRUPO "D".
  WriteTable(folder + "/GRUPOST.DBF", {text("ABREV", 10), text("TURNO", 1), text("NIVEL", 5), text("CURSO", 3),
                                      text("GRUPO", 1), FieldDef::Number("MAXALUM", 4)},
             kGroups, [](int i) {
               return std::vector<std::string>{"G" + std::to_string(i), "M", "ESO", std::to_string(i % 4 + 1),
                                               std::string(1, static_cast<char>('A' + i % 20)), "30"};
             });
  // DEPART cycles through "Dep 0" to "Dep 11".
  WriteTable(folder + "/proft.dbf", {text("ABREV", 10), text("NOMBRE", 40), text("DEPART", 30)}, kTeachers,
             [](int i) {
               return std::vector<std::string>{"P" + std::to_string(i), "Profesor " + std::to_string(i),
                                               "Dep " + std::to_string(i % 12)};
             });
  WriteTable(folder + "/AULAT.DBF", {text("ABREV", 10), text("NOMBRE", 40), text("EDIFICIO", 1)}, kRooms,
             [](int i) { return std::vector<std::string>{"A" + std::to_string(i), "Aula " + std::to_string(i), "1"}; });
  WriteTable(folder + "/ASIGT.DBF",
             {text("CASIG", 10), text("CPROF", 10), text("CGRUP", 10), text("CAULA", 10), text("CTAREA", 10),
              FieldDef{"HORAS", dbase::FieldType::Float, 8, 2}, text("SESIONES", 20), text("NCONEX", 3)},
             kLines, [&random](int) {
               // hours is 1 to 5, and SESIONES holds that many '1' characters, so hours 3 gives
               // "111".
               const int hours = static_cast<int>(random() % 5) + 1;
               // In the braced list the draws happen left to right; NCONEX gets a value from 1 to
               // 200 only when the earlier draw is a multiple of 10, about one line in ten, and is
               // otherwise empty.
               return std::vector<std::string>{Code(random, "AS", kNames), Code(random, "P", kTeachers),
                                               Code(random, "G", kGroups),  Code(random, "A", kRooms),
                                               "",                          std::to_string(hours),
                                               std::string(static_cast<std::size_t>(hours), '1'),
                                               random() % 10 == 0 ? std::to_string(random() % 200 + 1) : ""};
             });
}

int CountRows(const char* name) {
  dbase::Table table;
  // FindWorkTable's result is dereferenced, so each name passed must be one it finds; the path is
  // built from the start folder set in main.
  table.SetTableName(WorkTablePath(*FindWorkTable(name), platform::StartFolder()));
  table.Open();
  return table.RowCount();
}

}  // namespace

int main() {
  platform::IgnoreFileSizeSignal();
  std::string folder = (std::filesystem::temp_directory_path() / "exchange-import-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  // The start folder is set before settings, the model and the working tables are prepared, and
  // CountRows uses it later.
  platform::SetStartFolder(folder);
  SetDefaultSettings();
  if (Model().AllocateModel() != 1) return 1;
  int status = 0;
  try {
    // A failed reset throws DbError, which the handler below turns into status 1 after removing
    // the folder.
    if (!ResetWorkTables()) throw dbase::DbError("", "working tables");
    const std::string exchange = platform::ExchangeFolder();
    // The folder is written once, and every timed run imports the same files.
    WriteExchangeFolder(exchange);
    std::vector<double> times;
    // Milliseconds times one full import, so times ends with kRuns values.
    for (int run = 0; run < kRuns; ++run) times.push_back(Milliseconds([] { exchange::ImportardatosGestion(); }));
    const Figures figures = Summarise(times);
    std::printf("import of an exchange folder: %d lines (ASIGT), %d teachers, %d subject names, %d groups, %d rooms\n",
                kLines, kTeachers, kNames, kGroups, kRooms);
    std::printf("  ImportardatosGestion: median %.1f ms, p90 %.1f ms over %d runs\n", figures.median, figures.p90, kRuns);
    // The counts are read after the last of the five imports.
    std::printf("  rows written: Asig %d, Prof %d, NomAsg %d, Grup %d, Aula %d\n", CountRows("Asig"), CountRows("Prof"),
                CountRows("NomAsg"), CountRows("Grup"), CountRows("Aula"));
  } catch (const dbase::DbError& error) {
    std::fprintf(stderr, "exchange-import-bench: %s\n", error.what());
    status = 1;
  }
  // The temporary folder is removed on success and on a caught DbError alike.
  std::filesystem::remove_all(folder);
  return status;
}
