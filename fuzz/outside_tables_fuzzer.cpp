// libFuzzer target of the readers of tables from outside the program: a
// template's tables and the department tool's. The input's first byte
// chooses the table it stands for (NomAsgpl, NivCurPl, AsigCurPl of a
// template; asigdeprof, Profe, Depart, asigdepart of the tool), the rest is
// that table, and when the byte says so its memo file after it
// (OutsideInput); the other tables are sound ones with a few rows
// (fuzz/outside_tables.h). The template is opened as its windows open it,
// every row of each table that opened is read and its views renumbered; the
// tool's tables are imported for the department, as a cancelled choice
// reads them. A refusal is a DbError, a message or a false result; nothing
// may crash, hang or touch memory it does not own, and an import that says
// it failed has changed no teacher's week.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/model_target.h"
#include "fuzz/outside_tables.h"
#include "fuzz/scratch_folder.h"
#include "planning/rules/template_editing.h"
#include "planning/rules/templates.h"

namespace {

TDataMod* data = nullptr;
std::vector<std::string> soundTables;  // the bytes of each table, as prepared

void ReadEveryRow(const dbase::Table& table) {
  static volatile std::size_t sink = 0;
  const int fields = static_cast<int>(table.Fields().size());
  for (int r = 0; r < table.RowCount(); ++r) {
    const dbase::RecordView row = table.RowData(r);
    for (int f = 0; f < fields; ++f) sink = sink + row.Text(f).size() + (row.Number(f) > 0);
  }
}

void OpenTemplate() {
  try {
    planning::SwitchTemplate(*data, "fuzz");
  } catch (const dbase::DbError&) {
    // refused: the other tables stay open
  }
  for (dbase::Table* view : {&data->TablaNomAsgPl, &data->TablaNivCurPl, &data->TablaAsigCurPl}) {
    if (!view->Active()) continue;
    ReadEveryRow(*view);
    try {
      planning::RenumberTemplateView(*view);
    } catch (const dbase::DbError&) {
      // a field the editor needs is missing
    }
  }
  data->SetTemplateFolder(TemplatesFolder());
}

void ImportFromTheTool() {
  const std::string before(Model().Teachers[0].CUAD, GridCells);
  const bool taken =
      ImportDepartment(*data, kOutsideDepartment, [](const std::string&) { return std::nullopt; });
  char (&week)[GridCells] = Model().Teachers[0].CUAD;
  if (!taken && std::string(week, GridCells) != before) __builtin_trap();
  std::copy(before.begin(), before.end(), week);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (InitializeModelTarget() != 0) return 1;
  platform::SetStartFolder(ScratchFolder());
  data = new TDataMod();
  if (!PrepareOutsideTables(*data)) return 1;
  data->CloseTables();
  for (std::size_t t = 0; t < OutsideTableNames().size(); ++t) {
    std::string bytes;
    if (!platform::ReadWholeFile(OutsideTablePath(t), bytes)) return 1;
    soundTables.push_back(bytes);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  const OutsideInput input = ParseOutsideInput(bytes, size);
  const bool fromTemplate = input.Table < kTemplateTables;
  for (std::size_t t = 0; t < soundTables.size(); ++t) {
    if ((t < kTemplateTables) != fromTemplate) continue;
    const std::string path = OutsideTablePath(t);
    if (!platform::WriteFileAtomically(path, t == input.Table ? input.Bytes : soundTables[t])) __builtin_trap();
    const std::string memo = dbase::MemoPathFor(path);
    std::error_code ignored;
    std::filesystem::remove(memo, ignored);
    if (t == input.Table && input.Memo && !platform::WriteFileAtomically(memo, *input.Memo)) __builtin_trap();
  }
  if (fromTemplate) OpenTemplate();
  else ImportFromTheTool();
  return 0;
}
