// The sound tables from outside the program that the outside-tables fuzzer
// starts from and its seeds are made of: a template's three tables and the
// department tool's four, each with a few rows, written by the program's own
// code (the template's base set, the department export).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataentry/rules/department_exchange.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "fuzz/two_part_input.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/template_tables.h"
#include "storage/work_tables.h"

// The tables the input may stand for: the template's, then the tool's.
inline const std::vector<std::string_view>& OutsideTableNames() {
  static const std::vector<std::string_view> names = {"NomAsgpl.dbf",   "NivCurPl.dbf", "AsigCurPl.DBF",
                                                      "asigdeprof.dbf", "Profe.dbf",    "Depart.dbf",
                                                      "asigdepart.dbf"};
  return names;
}
inline constexpr std::size_t kTemplateTables = 3;

// The department and its one teacher, in prof.dbf and in the model.
inline constexpr const char* kOutsideDepartment = "Ciencias";

inline void AddOutsideRow(dbase::Table& table, std::initializer_list<std::pair<const char*, std::string>> fields) {
  table.Append();
  for (const auto& [field, value] : fields) table.SetText(field, value);
  table.Post();
}

// StartFolder set up for the readers: its working tables with the teacher
// P1 of the department, the model holding it, the template "fuzz" with a
// few rows in each table, and the staging folder with the four tables the
// export writes for the department, the tool's group count added. False
// when something could not be written.
inline bool PrepareOutsideTables(TDataMod& data) {
  try {
    if (!ResetWorkTables() || !EnsureTemplateTables()) return false;
    const std::string folder = platform::JoinPath(TemplatesFolder(), "fuzz");
    if (!platform::EnsureFolder(folder)) return false;
    for (const WorkTableDef& def : TemplateTableDefs()) CreateWorkTable(def, folder);
    data.SetTemplateFolder(folder);
    data.TablaNomAsgPl.Open();
    data.TablaNivCurPl.Open();
    data.TablaAsigCurPl.Open();
    AddOutsideRow(data.TablaNomAsgPl, {{"N", "1"}, {"ABREV", "MAT"}, {"NOMBRE", "Matem\xE1ticas"}});
    AddOutsideRow(data.TablaNomAsgPl, {{"N", "2"}, {"ABREV", "LEN"}, {"NOMBRE", "Lengua"}});
    AddOutsideRow(data.TablaNivCurPl, {{"NIVCUR", "ESO1"}, {"NIVEL", "ESO"}, {"CURSO", "1"}});
    AddOutsideRow(data.TablaAsigCurPl,
                  {{"N", "1"}, {"NIVCUR", "ESO1"}, {"ABREV", "MAT"}, {"BLOQUE", "C"}, {"NHORAS", "4"}, {"SESIONES", "22"}});
    AddOutsideRow(data.TablaAsigCurPl,
                  {{"N", "2"}, {"NIVCUR", "ESO1"}, {"ABREV", "LEN"}, {"BLOQUE", "O"}, {"NHORAS", "3\xBD"}, {"SESIONES", "21\xBD"}});
    data.SetTemplateFolder(TemplatesFolder());

    TimetableModel& model = Model();
    SetField(model.Teachers[0].ABREV, "P1");
    SetField(model.Teachers[0].DEPART, kOutsideDepartment);
    model.Teachers[0].ID = 0;
    model.TeacherCount = 1;
    data.TablaProf.Open();
    AddOutsideRow(data.TablaProf, {{"N", "1"}, {"ABREV", "P1"}, {"DEPART", kOutsideDepartment}});
    data.TablaProfList.Open();
    // A cancelled choice leaves the tables in the staging folder.
    static_cast<void>(ExportDepartment(data, kOutsideDepartment, [](const std::string&) { return std::nullopt; }));
    data.TablaProfList.Close();
    dbase::Table pairs("AsigDeProf");
    pairs.SetTableName(dbase::TablePath(DatabaseDudezeZazivo, "asigdeprof.dbf"));
    pairs.Open();
    AddOutsideRow(pairs, {{"PROF", "P1"}, {"ASIG", "MAT"}, {"NIVEL", "ESO"}, {"CURSO", "1"}, {"NGRUPOSPROF", "2"}});
    return true;
  } catch (const dbase::DbError&) {
    return false;
  }
}

// An input of the fuzzer: its first byte chooses the table (of
// OutsideTableNames, by its low seven bits), the rest is the table; with
// the byte's high bit set, the rest is two parts (SplitTwoParts): the table
// and the memo file laid beside it.
struct OutsideInput {
  std::size_t Table = 0;
  std::string_view Bytes;
  std::optional<std::string_view> Memo;
};

// `size` is at least 1.
inline OutsideInput ParseOutsideInput(const uint8_t* data, std::size_t size) {
  OutsideInput parsed;
  parsed.Table = (data[0] & 0x7F) % OutsideTableNames().size();
  parsed.Bytes = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 0x80) == 0) return parsed;
  if (const auto parts = SplitTwoParts(data + 1, size - 1)) {
    parsed.Bytes = parts->first;
    parsed.Memo = parts->second;
  }
  return parsed;
}

inline std::string MakeOutsideInput(std::size_t table, std::string_view bytes, const std::string* memo) {
  std::string input(1, static_cast<char>(table | (memo ? 0x80 : 0)));
  if (memo) {
    for (int i = 0; i < 4; ++i) input += static_cast<char>((bytes.size() >> (8 * i)) & 0xFF);
  }
  input.append(bytes);
  if (memo) input += *memo;
  return input;
}

// Where each table lies once prepared: the template's in the template
// "fuzz", the tool's in the staging folder.
inline std::string OutsideTablePath(std::size_t table) {
  const std::string name(OutsideTableNames()[table]);
  return table < kTemplateTables ? platform::ResolveFileName(platform::JoinPath(TemplatesFolder(), "fuzz"), name)
                                 : platform::ResolveFileName(DepartmentStagingFolder(), name);
}
