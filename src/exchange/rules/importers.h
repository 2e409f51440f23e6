// The imports that make a new data set from a school-management system's
// tables: they fill the working tables in StartFolder, and the data
// workspace the import command opens afterwards commits them into the
// model.
//
//   ImportardatosGestion     the exchange tables a converter (or the user)
//                            left in the exchange folder: names, groups,
//                            teachers, rooms, subject lines, day and hour
//                            labels
//   ImportarDatosGrupos      the groups organiser's tables there: the same
//                            names, and subject lines built from the
//                            subjects it lists for every group
//   ImportarDatosGestionV10  the previous edition's tables in
//                            StartFolder/Import
//
// The import command (shell/rules/data_set_commands.h) has already made the
// empty data set, shown the general parameters for it and put "Importando"
// in the status line; these only read and write tables. A block whose
// source table is missing is skipped; a table read is matched by name
// without regard to case, its fields too, and any field the converter may
// leave out is looked for by name first. Foreign tables may be of any dBase
// level, with any widths: numbers may be stored as floats, texts are cut to
// the working tables' widths.
//
// Every importer refuses, before it reads the rows of a table, one that
// counts more rows than the model holds of its kind (4000 subject names,
// 1000 groups, teachers or rooms, 10000 subject lines; as many organiser
// tables' rows as subject lines, MostLabelRows day and hour labels), so
// that no row is silently left out when the data workspace commits the
// tables and no huge file is read; and one shorter than its header says,
// as damaged.
#pragma once

#include <string>
#include <string_view>

#include "shell/rules/data_set_commands.h"

namespace exchange {

// The table-reading work of the importer the wizard's result chose, with
// its failures said: a missing required field, a table that cannot be read
// or written, or one too large for the model stops it with a message naming
// the table. True when it has filled the working tables.
[[nodiscard]] bool RunImporter(ImporterKind kind);

// The first table step of the two exchange-folder importers: subject names
// (AsigNomt), groups (GRUPOST), teachers (proft) and rooms (AULAT). Throw
// dbase::DbError (dbase::TooManyRows among them) or ImportTooLarge.
void ImportStagingNames();
void ImportardatosGestion();
void ImportarDatosGrupos();
void ImportarDatosGestionV10();

// A table with more rows than the model holds of its kind.
struct ImportTooLarge {
  std::string Table;  // the file's name, as the file system has it
  int Capacity;
};

// --- The rules of the subject lines' hours -------------------------------------

// The weekly hours of a line of the groups organiser as NHORAS holds them:
// the whole hours, and "½" for an exact half hour ("3", "2½", "½"); other
// fractions are cut off.
std::string HoursText(double hours);

// NHORAS and SESI of a line the exchange tables (or the previous edition's)
// give hours and a session pattern for: the hours as the grids take them,
// whole or with a half ("3", "2½", "½"), and the pattern whole; no hours
// (none, 0, negative) give one session of one hour. Hours with another
// fraction ("3.7") are none the grids take: Taken is false.
struct LineHours {
  std::string Hours;
  std::string Sessions;
  bool Taken = true;
};
LineHours ImportedLineHours(double hours, std::string_view sessions);

// The session pattern the groups organiser's weekly hours give in a week of
// `days` days: one-hour sessions on separate days while the week has as
// many days as hours ("1111"), else two-hour sessions and one of one hour
// for an odd hour ("2221"); a half hour makes the last session half an hour
// longer ("1111½"). Each run is at most 14 sessions long: hours it cannot
// hold are not dropped from NHORAS, and the data check lists the line.
std::string GroupSessionPattern(double hours, int days);

}  // namespace exchange
