// The tables of a template: its subject names (NomAsgpl.dbf), its levels and
// courses (NivCurPl.dbf) and the subjects each level and course takes
// (AsigCurPl.DBF). Templates live in StartFolder/Plantillas, one folder per
// template; the tables directly in Plantillas are the base set from which
// every new template is copied. The program writes the base set itself, on
// its first start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_file.h"
#include "storage/work_tables.h"

// What the program takes of a template's table, which may come from another
// machine (dbase::TableLimits): a template holds at most 99,999 rows (N has
// five digits), each far shorter than 512 bytes.
inline constexpr dbase::TableLimits TemplateTableLimits{99999, 512};

// The three tables, in the order above, with their fields and indexes.
const std::vector<WorkTableDef>& TemplateTableDefs();

// Whether the template table `fileName` (NomAsgpl, NivCurPl or AsigCurPl,
// without regard to case, ".dbf" may be left out) has an index on `field`.
bool TemplateIndexOn(std::string_view fileName, std::string_view field);

// StartFolder/Plantillas (an existing variant of the name in another letter
// case is the one meant).
std::string TemplatesFolder();

// The first start's step: the base set written empty into Plantillas where
// a table is missing, and, when Plantillas itself was missing, the template
// "general" (the one the data module starts on) with its own empty tables.
// Tables already there are never touched. False when a folder or a table
// could not be written.
[[nodiscard]] bool EnsureTemplateTables();
