/*
 * Opens the dBase tables the importers and the export work on, and reads values out of foreign
 * rows. OpenPath builds and opens a table from a path, optionally with row and record-length
 * limits. OpenIfPresent uses those limits for tables of another folder, while the working tables
 * resolve through the work-table list under StartFolder. HoursValue and WholeNumber parse field
 * text leniently but refuse partial numbers.
 */
#include "exchange/rules/import_tables.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/file_system.h"
#include "storage/work_tables.h"

namespace exchange {
namespace {

std::unique_ptr<dbase::Table> OpenPath(const std::string& path, std::string_view name,
                                       std::optional<dbase::TableLimits> limits = std::nullopt) {
  auto table = std::make_unique<dbase::Table>(std::string(name));
  table->SetTableName(path);
  table->SetLimits(limits);
  table->Open();
  return table;
}

std::string WorkPath(std::string_view name) {
  const WorkTableDef* table = FindWorkTable(name);
  // A name outside the working-table list throws here rather than opening some other file of
  // StartFolder.
  if (!table) throw dbase::DbError(std::string(name), "no es una tabla de trabajo");
  return WorkTablePath(*table, platform::StartFolder());
}

}  // namespace

std::unique_ptr<dbase::Table> OpenIfPresent(const std::string& folder, std::string_view name, int mostRows) {
  // An empty folder name is treated like a missing table: nothing is opened.
  if (folder.empty()) return nullptr;
  const std::string path = dbase::TablePath(folder, name);
  if (!platform::NameTaken(path)) return nullptr;
  return OpenPath(path, name, dbase::TableLimits{static_cast<std::uint32_t>(mostRows), MostForeignRecordLength});
}

std::unique_ptr<dbase::Table> OpenWorkTable(std::string_view name) { return OpenPath(WorkPath(name), name); }

std::unique_ptr<dbase::Table> OpenEmptiedWorkTable(std::string_view name) {
  // The file is emptied on disk before it is opened, so the block appends to an empty table.
  dbase::EmptyTable(WorkPath(name));
  return OpenWorkTable(name);
}

std::string TableFileName(const dbase::Table& table) { return std::filesystem::path(table.Path()).filename().string(); }

double HoursValue(const dbase::RecordView& row, std::string_view field) {
  const int index = row.Layout().FieldIndex(field);
  // A missing field or one that is not Character is read as a plain number.
  if (index < 0 || row.Layout().Field(index).type != dbase::FieldType::Character) return row.Number(field);
  const std::string text = row.Text(index);
  double value = dbase::LeadingNumber(text);
  // "2½": the digits, then the half.
  const std::size_t end = text.find_first_not_of(" +-0123456789.");
  // For a text of 2 followed by the half sign, LeadingNumber gives 2 and the half sign comes right
  // after the digits, giving 2.5; a leading minus gives -2.5.
  if (end != std::string::npos && text[end] == '\xBD') value += value < 0 ? -0.5 : 0.5;
  return value;
}

bool WholeNumber(std::string_view text, long long& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  // The parse must consume the whole trimmed text, so "3x" fails; an out-of-range number also
  // fails.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace exchange
