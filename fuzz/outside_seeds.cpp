// Writes the seed files of the outside-tables fuzzer into a folder:
// outside_seeds FOLDER. Per table the input may stand for, its number, then
// the sound table (fuzz/outside_tables.h), and the same with each damage of
// its header, rows and memo file that a reader must refuse
// (tests/support/table_damages.h), the memo file after the table.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/model_target.h"
#include "fuzz/outside_tables.h"
#include "support/table_damages.h"

int main(int argc, char** argv) {
  if (argc != 2 || !platform::EnsureFolder(argv[1])) return 2;
  const std::string seeds = std::filesystem::absolute(argv[1]).string();
  const std::string start = platform::JoinPath(seeds, ".start");
  if (InitializeModelTarget() != 0 || !platform::EnsureFolder(start)) return 1;
  platform::SetStartFolder(start);
  bool written = true;
  {
    TDataMod data;
    if (!PrepareOutsideTables(data)) return 1;
    data.CloseTables();
    for (std::size_t t = 0; t < OutsideTableNames().size(); ++t) {
      std::string table;
      written = platform::ReadWholeFile(OutsideTablePath(t), table) && written;
      written = platform::WriteFileAtomically(platform::JoinPath(seeds, std::to_string(t) + ".seed"),
                                              MakeOutsideInput(t, table, nullptr)) &&
                written;
      const std::vector<outside_tables::TableDamage>& damages = outside_tables::TableDamages();
      for (std::size_t d = 0; d < damages.size(); ++d) {
        const std::string damaged = damages[d].Apply(table);
        if (damaged == table) continue;
        const std::string memo = damages[d].Memo ? damages[d].Memo() : std::string();
        const std::string name = std::to_string(t) + "-damage" + std::to_string(d + 1) + ".seed";
        written = platform::WriteFileAtomically(platform::JoinPath(seeds, name),
                                                MakeOutsideInput(t, damaged, damages[d].Memo ? &memo : nullptr)) &&
                  written;
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(start, ignored);
  return written ? 0 : 1;
}
