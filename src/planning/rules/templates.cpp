/*
 * Maps template names to folders under TemplatesFolder, lists those folders, opens the data
 * module's template views on one of them, and creates new ones by copying the base folder's .dbf
 * tables. Names are kept in Windows-1252 and converted to UTF-8 only where a folder path is built
 * or read. SwitchTemplate points the data module at the folder before it opens the views, so every
 * view opens from the new template. CreateTemplate checks the name, makes the folder and copies
 * only the tables it lacks.
 */
#include "planning/rules/templates.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/file_copy.h"
#include "storage/file_messages.h"
#include "storage/template_tables.h"

namespace fs = std::filesystem;

namespace planning {

namespace {

// Each message has a key and a Spanish default text whose %s takes the template name;
// SPlantillaCopia takes the table and then the name.
const MessageKey SPlantillaNombre("SPlantillaNombre",
                                  "El nombre de plantilla %s no vale: ha de ser un nombre de carpeta de 1 a 40 "
                                  "caracteres, sin barras y que no empiece por punto.");
const MessageKey SPlantillaCarpeta("SPlantillaCarpeta", "No se puede crear la carpeta de la plantilla %s.");
const MessageKey SPlantillaCopia("SPlantillaCopia",
                                 "No se ha podido copiar la tabla %s en la plantilla %s: a la plantilla le falta.");

void Tell(const std::string& text) {
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

// A folder of its own, not a link to one.
bool RealFolder(const fs::path& path) {
  // symlink_status does not follow links, so a link to a folder reports as a symlink and is
  // refused; a missing path or a failed status sets ec instead of throwing and reports as no
  // directory.
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool DbfFileName(const std::string& name) {
  // Needs more than four characters, so a file named only ".dbf" is not taken; the extension is
  // compared without case, so "ALUM.DBF" counts.
  return name.size() > 4 && platform::EqualsNoCaseCp1252(name.substr(name.size() - 4), ".dbf");
}

// The template's name as its folder is named on disk.
std::string FolderName(std::string_view name) { return platform::Cp1252ToUtf8(name); }

}  // namespace

std::vector<std::string> ListTemplates() {
  std::vector<std::string> names;
  std::error_code ec;
  // A failure while opening or advancing the iterator ends the loop without throwing and keeps
  // what was listed so far.
  for (fs::directory_iterator it(TemplatesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string folder = it->path().filename().string();
    std::string name;
    // The folder name is converted to Windows-1252, and a name that cannot be written in it is
    // skipped.
    if (folder.starts_with('.') || !RealFolder(it->path()) || !platform::Utf8ToCp1252(folder, name)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // The names are compared in their upper-case forms, so "beta" sorts before "Gamma".
    return platform::ToUpperCp1252(a) < platform::ToUpperCp1252(b);
  });
  return names;
}

std::string ListedTemplate(const std::vector<std::string>& listed, std::string_view name) {
  const auto found = std::find_if(listed.begin(), listed.end(),
                                  [&](const std::string& entry) { return platform::EqualsNoCaseCp1252(entry, name); });
  // The entry comes back in its listed spelling, so "ALGEBRA" typed against a listed "Algebra"
  // gives "Algebra".
  return found == listed.end() ? std::string() : *found;
}

std::string ChooseTemplate(const std::vector<std::string>& listed, std::string_view current) {
  const std::string chosen = ListedTemplate(listed, current);
  if (!chosen.empty()) return chosen;
  // With listed {"A","B"} and current "c", the answer is "A"; with nothing listed, it is "".
  return listed.empty() ? std::string() : listed.front();
}

std::string TemplateFolder(std::string_view name) {
  const std::string base = TemplatesFolder();
  // An empty name resolves to the base folder itself and not to a subfolder.
  return name.empty() ? base : platform::ResolveFileName(base, FolderName(name));
}

void SwitchTemplate(TDataMod& data, std::string_view name) {
  data.SetTemplateFolder(TemplateFolder(name));
  // Each table on its own: one that cannot be opened leaves the others of
  // the template open.
  std::optional<dbase::DbError> first;
  for (dbase::Table* view : {&data.TablaNomAsgPl, &data.TablaNomAsgPlList, &data.TablaNivCurPl,
                             &data.TablaNivCurPlList, &data.TablaAsigCurPl}) {
    try {
      view->Open();
    } catch (const dbase::DbError& error) {
      // Only the first error is kept, and each later view is still tried.
      if (!first) first = error;
    }
  }
  // The error is thrown again only after the loop, so the caller sees one failure with every view
  // already tried.
  if (first) throw *first;
}

bool ValidTemplateName(std::string_view name) {
  // The size counts the Windows-1252 bytes, one per character, so the limit is 40 characters.
  return !name.empty() && name.size() <= static_cast<std::size_t>(MaxTemplateName) &&
         platform::IsPlainFileName(name) && !name.starts_with('.');
}

bool CreateTemplate(std::string_view name) {
  if (!ValidTemplateName(name)) {
    Tell(FormatMessage(SPlantillaNombre, name));
    return false;
  }
  const std::string base = TemplatesFolder();
  const std::string folder = TemplateFolder(name);
  // The RealFolder check after EnsureFolder refuses a name that already exists as a link or as a
  // file.
  if (!platform::EnsureFolder(folder) || !RealFolder(folder)) {
    Tell(FormatMessage(SPlantillaCarpeta, name));
    return false;
  }
  std::vector<std::string> tables;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (DbfFileName(file) && it->is_regular_file(ec)) tables.push_back(file);
  }
  // Sorting fixes the order of the copies, so a failure leaves an alphabetical run of tables
  // copied.
  std::sort(tables.begin(), tables.end());
  for (const std::string& file : tables) {
    const std::string copy = platform::ResolveFileName(folder, file);
    // A table the template already has is kept as it is, so an existing template is only
    // completed.
    if (platform::FileExists(copy)) continue;
    // CopyFileBytes gets the template's copy first and the base table second.
    if (!CopyFileBytes(copy, platform::JoinPath(base, file))) {
      Tell(FormatMessage(SPlantillaCopia, storage::ShownPath(file), name));
      return false;
    }
  }
  return true;
}

}  // namespace planning
