/*
 * Holds the items the import and export wizards list, and turns an item's converter file name into
 * a command read from section "Conversores" of Zedavozi.ini. ExchangeItems hands out the table for
 * a direction. ConfiguredConverter looks up the item's Program as a key, converts the configured
 * value into a file-system path, and picks the folder it runs in from the ".Carpeta" key or,
 * failing that, from RunsInOwnFolder. DeleteConverterSubjectList removes a converter's subject
 * list from the exchange folder.
 */
#include "exchange/rules/exchange_items.h"

#include <filesystem>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace exchange {
namespace {

using A = ItemAction;

// The order is the radio group's: an item's index is the import wizard's Tag, so inserting or
// moving a row shifts the Tag of every later one. The IES 2000 row sets both RunsInOwnFolder and
// KeepsTagOnClose.
constexpr ExchangeItem kImportItems[] = {
    {"Archivos de intercambio ZedavOzi", A::CloseAtOnce},
    {"Archivos de intercambio ZedavOzi (año 2001 y anteriores)", A::CloseAtOnce},
    {"Organizador de grupos ZedavOzi", A::CloseAtOnce},
    {"TGest", A::CloseAtOnce},
    {"Delphos", A::Converter, "TransRozeduDelphos.exe"},
    {"Gescen", A::Converter, "TransRozeduValencia.exe"},
    {"IES 2000", A::Converter, "TemvoIES.exe", true, true},
    {"Saga", A::Converter, "TransRozeduSaga.exe"},
    {"Sauce", A::Converter, "TransRozeduSauce.exe"},
    {"Séneca", A::Converter, "TransRozeduSeneca.exe"},
    {"Sice", A::Converter, "TransRozeduSice.exe"},
    {"Rayuela", A::Converter, "TransRozeduRayuela.exe"},
    {"DAE", A::Converter, "TransRozeduDAE.exe"},
    {"GestIB Web", A::Converter, "TransRozeduIB.exe"},
    {"Yedra", A::Converter, "TransRozeduYedra.exe"},
    {"Itaca", A::Converter, "TransRozeduItaca.exe"},
    {"Pincel-Ekade", A::Converter, "TransRozeduPeKade.exe"},
    {"Racima", A::Converter, "TransRozeduRacima.exe"},
    {"Xade", A::Converter, "TransRozeduXadeCSV.exe"},
    {"Alborán", A::Unavailable},
    {"SecreFacil", A::CloseAtOnce},
    {"Gescola", A::Converter, "TransRozeduGescola.exe"},
    {"Gestión Aula", A::Converter, "TransRozeduGestAula.exe"},
    {"SIGAD", A::Converter, "TransRozeduSIGAD.exe"},
};

// Differs from the import list: it has "Educa" and "SGD" but no "Organizador de grupos", and items
// without a converter end with a message. Here IES 2000 runs in its own folder but does not keep
// its Tag.
constexpr ExchangeItem kExportItems[] = {
    {"Archivos de intercambio ZedavOzi", A::Message},
    {"Archivos de intercambio ZedavOzi (año 2001 y anteriores)", A::Message},
    {"TGest", A::Message},
    {"Delphos", A::Converter, "TransRozeduDelphos.exe"},
    {"Gescen", A::Converter, "TransRozeduValencia.exe"},
    {"IES 2000", A::Converter, "TemvoIES.exe", true},
    {"Saga", A::Converter, "TransRozeduSaga.exe"},
    {"Sauce", A::Converter, "TransRozeduSauce.exe"},
    {"Séneca", A::Converter, "TransRozeduSeneca.exe"},
    {"Sice", A::Converter, "TransRozeduSice.exe"},
    {"Rayuela", A::Converter, "TransRozeduRayuela.exe"},
    {"DAE", A::Converter, "TransRozeduDAE.exe"},
    {"GestIB Web", A::Converter, "TransRozeduIB.exe"},
    {"Educa", A::Converter, "TransRozeduEduca.exe"},
    {"Yedra", A::Converter, "TransRozeduYedra.exe"},
    {"SGD", A::Message},
    {"Itaca", A::Converter, "TransRozeduItaca.exe"},
    {"Pincel-Ekade", A::Converter, "TransRozeduPeKade.exe"},
    {"Racima", A::Converter, "TransRozeduRacima.exe"},
    {"Xade", A::Converter, "TransRozeduXadeCSV.exe"},
    {"Alborán", A::Unavailable},
    {"SecreFacil", A::Message},
    {"Gescola", A::Converter, "TransRozeduGescola.exe"},
    {"Gestión Aula", A::Converter, "TransRozeduGestAula.exe"},
    {"SIGAD", A::Converter, "TransRozeduSIGAD.exe"},
};

// Both keys of an item live here: the converter's file name, and that name followed by ".Carpeta".
constexpr const char* kSection = "Conversores";

// A path as Zedavozi.ini holds it (Windows-1252, perhaps a Windows path),
// as the file system has it; a relative one counts from StartFolder.
std::string ConfiguredPath(const std::string& value) {
  // The ini value is Windows-1252, so it is turned into UTF-8 before mapping, letting an accented
  // folder name match the file system.
  std::string path = platform::MapWindowsPath(platform::Cp1252ToUtf8(value));
  // For example, "conversores/delphos" becomes StartFolder/conversores/delphos; an empty value is
  // left empty before resolving.
  if (!path.empty() && path.front() != '/') path = platform::JoinPath(platform::StartFolder(), path);
  return platform::ResolvePath(path);
}

std::string FolderOf(const std::string& path) {
  // For example, "/opt/conversores/delphos" gives "/opt/conversores", while "/delphos" (slash at
  // 0) and a name with no slash both give "/".
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::span<const ExchangeItem> ExchangeItems(ExchangeDirection direction) {
  if (direction == ExchangeDirection::Import) return kImportItems;
  return kExportItems;
}

std::string_view ConverterCommandWord(ExchangeDirection direction) {
  return direction == ExchangeDirection::Import ? "exportar" : "importar";
}

std::optional<ConverterCommand> ConfiguredConverter(const ExchangeItem& item) {
  // Items with no Program, and a key that is missing or set to an empty value, all give no
  // command.
  if (!item.Program) return std::nullopt;
  const platform::IniFile ini(platform::IniFilePath());
  const std::string program = ini.ReadString(kSection, item.Program, "");
  if (program.empty()) return std::nullopt;
  ConverterCommand command{ConfiguredPath(program), {}};
  const std::string folder = ini.ReadString(kSection, std::string(item.Program) + ".Carpeta", "");
  if (!folder.empty()) {
    command.Folder = ConfiguredPath(folder);
  } else {
    // Without a ".Carpeta" key, a converter with RunsInOwnFolder runs beside its program, and
    // every other converter runs in StartFolder.
    command.Folder = item.RunsInOwnFolder ? FolderOf(command.Program) : platform::StartFolder();
  }
  return command;
}

void DeleteConverterSubjectList() {
  const std::string folder = platform::ExchangeFolder();
  // With no exchange folder known there is nothing to delete.
  if (folder.empty()) return;
  for (const char* name : {"MATIB.DBF", "MATIB.MDX"}) {
    std::error_code ignored;  // a file that is not there is no fault
    // The error_code overload keeps a failure from throwing, so the second file is still tried
    // after the first fails.
    std::filesystem::remove(platform::ResolveFileName(folder, name), ignored);
  }
}

}  // namespace exchange
