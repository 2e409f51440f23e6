// libFuzzer target of the dBase table layer: a table file and its memo file
// as another program (or a damaged disk) may leave them. The input is the
// length of the .dbf part (4 bytes, little-endian), the .dbf, then the .dbt.
// A table the layer opens is read whole (every field of every row, memos
// included), ordered by every field, searched, and given one more row,
// which must then be there when the table is opened again. A refusal is a
// DbError; nothing may crash, hang or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "fuzz/two_part_input.h"
#include "platform/dbase_table.h"

namespace {

// Reads every field of the current row in every way the program does.
void ReadRow(const dbase::Table& table, int fields) {
  static volatile std::size_t sink = 0;
  for (int f = 0; f < fields; ++f) {
    sink = sink + table.GetText(f).size() + table.GetBool(f) + table.IsBlank(f) + (table.GetNumber(f) > 0);
  }
}

// Orders the table by one field and finds its first row again by its key.
void SearchBy(dbase::Table& table, int field) {
  const dbase::FieldDef& def = table.Fields()[field];
  // A name that reads as an expression, or that an earlier field of the
  // same name (without regard to case) answers to, orders by something else.
  if (def.name.find('+') != std::string::npos || table.FieldIndex(def.name) != field) return;
  table.SetIndexName(def.name);
  table.First();
  if (table.IsEmpty()) return;
  const dbase::RecordView row = table.Current();
  if (dbase::IsNumericType(def.type)) {
    const double number = row.Number(field);
    if (number == number && !table.FindKey(dbase::Key(number))) __builtin_trap();
  } else {
    const std::string raw(row.Raw(field));
    if (!table.FindKey(dbase::Key(raw))) __builtin_trap();
    table.FindNearest(dbase::Key(raw.substr(0, 1)));
  }
}

// The first character field, which every table of the program has.
int FirstTextField(const dbase::Table& table) {
  const std::vector<dbase::FieldDef>& fields = table.Fields();
  for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
    if (fields[f].type == dbase::FieldType::Character) return f;
  }
  return -1;
}

void Exercise(const std::string& path) {
  dbase::Table table("TablaFuzz");
  table.SetTableName(path);
  table.Open();
  const int fields = static_cast<int>(table.Fields().size());
  for (table.First(); !table.Eof(); table.Next()) ReadRow(table, fields);
  for (int f = 0; f < fields; ++f) SearchBy(table, f);
  table.SetIndexName("");

  const int text = FirstTextField(table);
  if (text < 0) return;
  const int rows = table.RowCount();
  table.Append();
  table.SetText(text, "Z");
  table.Post();
  table.Close();
  table.Open();
  bool found = false;
  for (table.First(); !table.Eof(); table.Next()) found = found || table.GetText(text) == "Z";
  if (table.RowCount() != rows + 1 || !found) __builtin_trap();
  table.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto parts = SplitTwoParts(data, size);
  if (!parts) return 0;
  const auto [table, memo] = *parts;
  const std::string path = ScratchFile("fuzz.dbf", table);
  ScratchFile("fuzz.dbt", memo);
  try {
    Exercise(path);
  } catch (const dbase::DbError&) {
    // refused: what the layer owes a damaged table
  }
  return 0;
}
