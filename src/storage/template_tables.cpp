/*
 * Builds the three template tables' definitions once and answers from them: TemplateTableDefs
 * holds a lazily built list, TemplateIndexOn matches a table name against it case-insensitively
 * with or without its extension, and EnsureTemplateTables creates any missing table in Plantillas
 * and, on a first start, in its "general" subfolder. Creation errors of the dBase layer are caught
 * and reported as false.
 */
#include "storage/template_tables.h"

#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"

namespace {

using dbase::FieldDef;

// One index per listed field, in the order given.
std::vector<dbase::IndexDef> Indexes(std::initializer_list<const char*> fields) {
  std::vector<dbase::IndexDef> indexes;
  for (const char* field : fields) indexes.emplace_back(field);
  return indexes;
}

// The numbers are whole: a row number of up to five digits, a weight of one
// (1 to 5) and a brush style of one (0 to 7).
std::vector<WorkTableDef> BuildDefinitions() {
  return {
      {"NomAsgpl.dbf",
       {FieldDef::Number("N", 5), FieldDef::Text("ABREV", 4), FieldDef::Text("ABREV8", 8), FieldDef::Text("NOMBRE", 40),
        FieldDef::Number("POND", 1), FieldDef::Text("COLORFUENT", 10), FieldDef::Text("COLORFONDO", 10),
        FieldDef::Number("ESTILOFOND", 1)},
       Indexes({"N", "ABREV", "ABREV8", "NOMBRE"})},
      {"NivCurPl.dbf",
       {FieldDef::Text("NIVCUR", 8), FieldDef::Text("NIVEL", 5), FieldDef::Text("CURSO", 3)},
       Indexes({"NIVCUR"})},
      {"AsigCurPl.DBF",
       {FieldDef::Number("N", 5), FieldDef::Text("NIVCUR", 8), FieldDef::Text("ABREV", 4), FieldDef::Text("BLOQUE", 1),
        FieldDef::Text("NHORAS", 3), FieldDef::Text("SESIONES", 28)},
       Indexes({"ABREV", "NIVCUR", "N", "BLOQUE", "NHORAS", "SESIONES"})},
  };
}

bool SameTable(std::string_view defined, std::string_view name) {
  // The stem is everything before the first dot, or the whole name when there is none, so
  // "AsigCurPl" matches "AsigCurPl.DBF".
  const std::string_view stem = defined.substr(0, defined.find('.'));
  return platform::EqualsNoCaseCp1252(defined, name) || platform::EqualsNoCaseCp1252(stem, name);
}

void CreateMissing(const std::string& folder) {
  // A table whose file already exists is never recreated.
  for (const WorkTableDef& table : TemplateTableDefs()) {
    if (!platform::FileExists(WorkTablePath(table, folder))) CreateWorkTable(table, folder);
  }
}

}  // namespace

const std::vector<WorkTableDef>& TemplateTableDefs() {
  // Built on the first call only; every later call returns the same list.
  static const std::vector<WorkTableDef> tables = BuildDefinitions();
  return tables;
}

bool TemplateIndexOn(std::string_view fileName, std::string_view field) {
  for (const WorkTableDef& table : TemplateTableDefs()) {
    // A name matching no table, or a field with no index, ends in false.
    if (!SameTable(table.FileName, fileName)) continue;
    for (const dbase::IndexDef& index : table.Indexes) {
      if (platform::EqualsNoCaseCp1252(index.name, field)) return true;
    }
  }
  return false;
}

std::string TemplatesFolder() { return platform::ResolveFileName(platform::StartFolder(), "Plantillas"); }

bool EnsureTemplateTables() {
  const std::string folder = TemplatesFolder();
  // Taken before EnsureFolder creates the folder; asked afterwards it would always be false and
  // "general" would never be made.
  const bool firstStart = !platform::FolderExists(folder);
  if (!platform::EnsureFolder(folder)) return false;
  // CreateWorkTable may throw DbError; tables created before the throw stay on disk.
  try {
    CreateMissing(folder);
    if (firstStart) {
      const std::string general = platform::ResolveFileName(folder, "general");
      if (!platform::EnsureFolder(general)) return false;
      CreateMissing(general);
    }
  } catch (const dbase::DbError&) {
    return false;
  }
  return true;
}
