/*
 * Sets up the data module's table components from one constant table of database, file and index,
 * keeps them in a list, and points the three aliases at their folders. The constructor configures
 * each listed component in order, installs the template hooks and field rules, points the aliases,
 * and only then publishes itself through DataMod. The destructor closes every listed table. If
 * DataMod still names this module, it also clears DataMod and the row check. Template components
 * get the template limits and are closed before their alias is re-pointed.
 */
#include "storage/data_module.h"

#include <filesystem>
#include <utility>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "storage/template_tables.h"

TDataMod* DataMod = nullptr;

namespace {

// Where each component is: database, file and active index ("" for none).
struct Component {
  // A pointer to member, so one constant table serves any instance; the constructor reaches the
  // component through this->*table.
  dbase::Table TDataMod::*table;
  const char* database;
  const char* file;
  const char* index;
};

// Rows naming the same file with another index are views of it. The row order here is the order
// Tables() and CloseTables() follow.
constexpr Component kComponents[] = {
    {&TDataMod::TablaNomAsg, DatabaseRozedu, "Nomasg.dbf", "N"},
    {&TDataMod::TablaNomAsgList, DatabaseRozedu, "NomAsg.dbf", "ABREV"},
    {&TDataMod::TablaProf, DatabaseRozedu, "prof.dbf", "N"},
    {&TDataMod::TablaProfList, DatabaseRozedu, "prof.dbf", "ABREV"},
    {&TDataMod::TablaGrup, DatabaseRozedu, "grup.DBF", "N"},
    {&TDataMod::TablaGrupList, DatabaseRozedu, "grup.DBF", "ABREV"},
    {&TDataMod::TablaAula, DatabaseRozedu, "aula.DBF", "N"},
    {&TDataMod::TablaAulaList, DatabaseRozedu, "aula.DBF", "ABREV"},
    {&TDataMod::TablaAsig, DatabaseRozedu, "asig.dbf", "ASIG"},
    {&TDataMod::TablaAsigEstruct, DatabaseRozedu, "asig.DBF", "PROF"},
    {&TDataMod::TablaAsigEditSes, DatabaseRozedu, "asig.DBF", "N"},
    {&TDataMod::TablaAsigProf, DatabaseRozedu, "AsigProf.DBF", "N"},
    {&TDataMod::TablaAsigDepart, DatabaseRozedu, "AsigDepart.DBF", "N"},
    {&TDataMod::TablaDepart, DatabaseRozedu, "Depart.dbf", "DEP"},
    {&TDataMod::TablaConex, DatabaseRozedu, "conex.dbf", "ABREV"},
    {&TDataMod::TablaTextosCelda, DatabaseRozedu, "textocel.dbf", "TEXTO"},
    {&TDataMod::TablaErrores, DatabaseRozedu, "errores.dbf", ""},
    {&TDataMod::TablaSoluc, DatabaseRozedu, "soluc.DBF", ""},
    {&TDataMod::TablaSTOcup, DatabaseRozedu, "stocup.DBF", "ABREV"},
    {&TDataMod::TablaNivCur, DatabaseRozedu, "NivCur.DBF", "NIVEL"},
    {&TDataMod::TablaConfGen, DatabaseRozedu, "confgen.DBF", ""},
    {&TDataMod::TablaProfTemp, DatabaseRozedu, "proftemp.dbf", "ABREV"},
    {&TDataMod::TablaGrupTemp, DatabaseRozedu, "gruptemp.dbf", "ABREV"},
    {&TDataMod::TablaAulaTemp, DatabaseRozedu, "aulatemp.dbf", "ABREV"},
    {&TDataMod::TablaAsigTemp, DatabaseRozedu, "asigtemp.dbf", "N"},
    {&TDataMod::TablaSinColocar, DatabaseRozedu, "SinColoc.DBF", "NUM"},
    {&TDataMod::TablaColocadas, DatabaseRozedu, "Coloc.DBF", "NUM"},
    {&TDataMod::TablaFijas, DatabaseRozedu, "Fijas.DBF", "NUM"},
    {&TDataMod::TablaMarcadas, DatabaseRozedu, "Marcadas.DBF", "NUM"},
    {&TDataMod::TablaReasig, DatabaseRozedu, "Reasig.DBF", "NUM"},
    {&TDataMod::TablaNoPref, DatabaseRozedu, "noprefer.DBF", "NUM"},
    {&TDataMod::TablaNoProhib, DatabaseRozedu, "noprohib.DBF", "NUM"},
    {&TDataMod::TablaNoAlter, DatabaseRozedu, "noalter.DBF", "NUM"},
    {&TDataMod::TablaInfoProf, DatabaseRozedu, "infoprof.DBF", "NUM"},
    {&TDataMod::TablaProfDisp, DatabaseRozedu, "profdisp.DBF", "NUM"},
    {&TDataMod::TablaAulasDisp, DatabaseRozedu, "aulasdisp.DBF", "NUM"},
    {&TDataMod::TablaNomAsgPl, DatabaseZeduveVu, "NomAsgpl.dbf", "N"},
    {&TDataMod::TablaNomAsgPlList, DatabaseZeduveVu, "NomAsgpl.dbf", "ABREV"},
    {&TDataMod::TablaNivCurPl, DatabaseZeduveVu, "NivCurPl.dbf", "NIVCUR"},
    {&TDataMod::TablaNivCurPlList, DatabaseZeduveVu, "NivCurPl.dbf", "NIVCUR"},
    {&TDataMod::TablaAsigCurPl, DatabaseZeduveVu, "AsigCurPl.DBF", "NIVCUR"},
};



}  // namespace

TDataMod::TDataMod() {
  for (const Component& c : kComponents) {
    dbase::Table& table = this->*c.table;
    table.SetDatabaseName(c.database);
    table.SetTableName(c.file);
    table.SetIndexName(c.index);
    // Only components of the template database get TemplateTableLimits; the names are compared by
    // content, not by pointer.
    if (std::string_view(c.database) == DatabaseZeduveVu) table.SetLimits(TemplateTableLimits);
    tables_.push_back(&table);
  }
  InstallTemplateHooks();
  InstallFieldRules();
  DataModCreate();
  // Published last, so DataMod never names a module whose tables and aliases are still being set
  // up.
  DataMod = this;
}

TDataMod::~TDataMod() {
  DataModDestroy();
  if (DataMod == this) {
    DataMod = nullptr;
    // SetRowCheck is static on the table class, so the check is process-wide. A module that
    // DataMod no longer names leaves it alone.
    dbase::Table::SetRowCheck({});
  }
}

void TDataMod::DataModCreate() {
  // current_path with an error code returns an empty path on failure instead of throwing, so
  // StartFolder may stay empty.
  if (platform::StartFolder().empty()) {
    std::error_code ec;
    platform::SetStartFolder(std::filesystem::current_path(ec).string());
  }
  const std::string& start = platform::StartFolder();
  // Components are closed before the aliases move, so none stays open on a file of the previous
  // folders.
  CloseTables();
  dbase::SetAlias(DatabaseRozedu, start);
  dbase::SetAlias(DatabaseZeduveVu, platform::JoinPath(start, "plantillas/general"));
  dbase::SetAlias(DatabaseDudezeZazivo, platform::JoinPath(start, "Departamentos"));
}

void TDataMod::DataModDestroy() { CloseTables(); }

void TDataMod::VaciarTabla(dbase::Table& table) { dbase::EmptyTable(table.Path()); }

void TDataMod::CloseTables() {
  for (dbase::Table* table : tables_) table->Close();
}

void TDataMod::SetTemplateFolder(std::string folder) {
  // The alias names are matched without regard to case. Only components of the template database
  // are closed before the alias moves to the new folder.
  for (dbase::Table* table : tables_) {
    if (platform::EqualsNoCaseCp1252(table->DatabaseName(), DatabaseZeduveVu)) table->Close();
  }
  dbase::SetAlias(DatabaseZeduveVu, std::move(folder));
}

std::string TDataMod::TemplateFolder() const { return dbase::AliasFolder(DatabaseZeduveVu); }

