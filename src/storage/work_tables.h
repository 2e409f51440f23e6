// The working tables of a data set: the dBase tables through which the
// data-entry grids, the report tabs, the incident list, the printing and the
// data exchange reach the open data set. They are a scratch view of the
// timetable model, never its storage: they are all created afresh, empty,
// whenever the data set is replaced, and filled from the model afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_file.h"
#include "platform/dbase_table.h"

// The fields and indexes of one table as the program creates it. Other code
// reads and writes these tables field by field, so the definitions are fixed.
struct WorkTableDef {
  std::string FileName;  // as created ("NomAsg.dbf"); found again without regard to case
  std::vector<dbase::FieldDef> Fields;
  std::vector<dbase::IndexDef> Indexes;
};

// The hour columns of the availability reports (profdisp, aulasdisp): the
// day letter and the hour number, "L1" for Monday's first hour (day and
// hour 0-based) to "D20"; day letters L M X J V S D for Monday to Sunday.
std::string AvailabilityColumn(int day, int hour);

// Every working table, in the order of creation (29 tables): NomAsg, Asig,
// AsigTemp, Prof, profTemp, Grup, grupTemp, Aula, aulaTemp, stocup, Conex,
// Errores, Asigprof, Soluc, the eight session report tables, infoprof,
// profdisp, aulasdisp, Textocel, Depart, AsigDepart and inciden.
const std::vector<WorkTableDef>& WorkTableDefs();

// The working table of that file name (".dbf" may be left out), without
// regard to case; nullptr when there is none. For instance
// FindWorkTable("inciden") for the incident list, FindWorkTable("errores")
// for the error list.
const WorkTableDef* FindWorkTable(std::string_view name);

// The subject-lines layout of the previous edition, in which the import of
// that edition's data finds Import/Asig.dbf (with TIPOCON, a single AULA and
// none of N2, ID, AULA1-AULA4, ACTIV, NCONFLEX, PROFN, GRUPN, AULAN, CUAD1,
// CUAD2).
const WorkTableDef& PreviousEditionAsigTable();

// The path of the table in `folder` (an existing file whose name differs
// only in case is used).
std::string WorkTablePath(const WorkTableDef& table, std::string_view folder);

// Creates the table empty in `folder`, replacing the old one (and any index
// or memo file beside it). Throws dbase::DbError, leaving the old table as it
// was; refused while a cursor has the table open.
void CreateWorkTable(const WorkTableDef& table, std::string_view folder);

// Re-creates StartFolder/Asig.dbf empty. The caller first closes every
// component it has open on the table. Throws dbase::DbError.
void CreateAsigTable();

// Closes every table component of the data module, re-creates every working
// table in StartFolder empty, and creates in StartFolder/Import the previous
// edition's tables that are missing there (nomasg, prof, grup and aula in the
// current layout, asig in the previous edition's); files already in Import
// are never touched. All or nothing: when any step fails, every table is
// left as it was before the call, a message says what failed (unless
// `sayFailure` is false), and the result is false.
[[nodiscard]] bool ResetWorkTables(bool sayFailure = true);
// The message of working tables that could not be made in StartFolder,
// `reason` saying which and why, as a failed ResetWorkTables shows it.
void ShowWorkTablesFailure(const std::string& reason);
