// The templates of subjects and courses: one folder per template under
// StartFolder/Plantillas, each with its own copies of the base set's tables
// (storage/template_tables.h). The data module reaches the template in use
// through the alias ZeduveVu; the template editor and the add-group dialog
// point it at the template they work on. Template names are Windows-1252,
// the folders' names on disk UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TDataMod;

namespace planning {

// The most characters a template name has (CurrentTemplateName keeps 40).
inline constexpr int MaxTemplateName = 40;

// The templates: the entries of Plantillas that are folders of their own
// (not links to one), whose names do not begin with a dot and can be
// written in Windows-1252, in alphabetical order without regard to case.
std::vector<std::string> ListTemplates();

// The listed entry equal to `name` without regard to case, in its listed
// spelling; "" when none is.
std::string ListedTemplate(const std::vector<std::string>& listed, std::string_view name);

// The template a window opens on: `current` when it is listed, else the
// first one listed, else "" (the base set itself).
std::string ChooseTemplate(const std::vector<std::string>& listed, std::string_view current);

// The folder of a template; "" is the base set in Plantillas itself.
std::string TemplateFolder(std::string_view name);

// The template views (TablaNomAsgPl, TablaNomAsgPlList, TablaNivCurPl,
// TablaNivCurPlList, TablaAsigCurPl) closed, ZeduveVu pointed at the
// template's folder and the views opened there, as tables from outside the
// program (TemplateTableLimits). A table that cannot be opened stays closed
// and the others open: the first such failure is thrown (dbase::DbError)
// once every view was tried.
void SwitchTemplate(TDataMod& data, std::string_view name);

// Whether `name` can name a template: 1 to 40 characters, a plain folder
// name (no "/" or "\", not "." or "..") that does not begin with a dot, so
// that it stays inside Plantillas and is listed.
bool ValidTemplateName(std::string_view name);

// "&Crear Plantilla": the template's folder made when missing, and each
// table of the base set that it lacks copied into it (tables it has stay as
// they are, so an existing name is only completed). A name ValidTemplateName
// refuses, a folder that cannot be made and a copy that fails are told with
// a message and end the command (a failed copy leaves the tables copied
// before it). True when the template is complete.
[[nodiscard]] bool CreateTemplate(std::string_view name);

}  // namespace planning
