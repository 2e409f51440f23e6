// A department's plan handed to the department-planning tool and taken
// back. The tool is a separate program, never started from here: what binds
// is four dBase tables staged in the folder Departamentos of StartFolder
// (the database DudezeZazivo), and copied to or from a folder the user
// chooses, under lower-case names:
//   - Depart.dbf: the week (DEPART, NDIAS, NHORAS, USARMH, HORA1-HORA20);
//   - Profe.dbf: the department's teachers (NOMBRE, ABREV, THORAS, DEPART,
//     CUAD1, CUAD2: their availability as the model holds it);
//   - asigdepart.dbf: the department's active lines (ASIG, ASIGTEXT, NIVEL,
//     CURSO, NGRUPOS, NHORAS, NGRUPOSUSADOS, THORAS);
//   - asigdeprof.dbf: every teacher with every active line (PROF, ASIG,
//     ASIGTEXT, NIVEL, CURSO, NGRUPOSPROF, THORASPROF, NGRUPOSSIN).
// The tool fills NGRUPOSPROF and edits CUAD1/CUAD2; the import reads those
// back and nothing else. Both report to the user through platform::UI().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TDataMod;

// The staging folder.
std::string DepartmentStagingFolder();

// Whether two paths name one folder (letter case, a trailing separator and
// symbolic links make no difference).
bool SameFolder(const std::string& a, const std::string& b);

// Asks the user for a folder under the caption; nothing when cancelled.
using FolderChooser = std::function<std::optional<std::string>(const std::string& caption)>;

// "Exportar hacia DizuzeZid": the four tables written afresh into the
// staging folder for `department`, from the department's lines as the tab
// shows them (TablaAsigDepart, in its order) and its teachers (TablaProfList,
// in its order); then every file of the staging folder copied to the folder
// chosen. The staging folder itself is refused as the destination. Says
// "Proceso terminado" only when every step worked, else names the file that
// failed. True when it got that far.
bool ExportDepartment(TDataMod& data, std::string_view department, const FolderChooser& choose);

// "Importar desde DizuzeZid": the four tables read and checked first, from
// the chosen folder (a table it lacks, and every table when the choice was
// cancelled, from the staging folder; the staging folder is refused as the
// origin), each as a table from outside the program: one damaged, or larger
// than the import takes, is named and nothing is copied or changed. Then
// the chosen folder's tables and indexes copied into the staging folder,
// the teachers' group counts of asigdeprof.dbf written into the
// department's active lines (posted through TablaAsigDepart, as typed rows
// are) and the availability of Profe.dbf into prof.dbf and the teachers of
// the model. True when something of the department was read.
bool ImportDepartment(TDataMod& data, std::string_view department, const FolderChooser& choose);
