// The school-management systems the import and export wizards offer, and
// where the converter program of each is found.
//
// Each system has a converter of its own, another vendor's program that
// moves data between that system and the exchange tables: the import
// wizard starts it with the command word "exportar" (the system exports
// into the exchange folder), the export wizard with "importar". This build
// ships none of them: section "Conversores" of Zedavozi.ini names the
// program that stands for each, by the converter's file name:
//
//   [Conversores]
//   TransRozeduDelphos.exe=/opt/conversores/delphos
//   TransRozeduDelphos.exe.Carpeta=/srv/delphos
//
// The first key is the program to start (a relative path counts from
// StartFolder); the second, optional, the folder it runs in: StartFolder
// unless the item runs in its own program's folder (IES 2000). A converter
// is never looked for on the search path or in the current folder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace exchange {

enum class ExchangeDirection {
  Import,  // TFormAsistenteImportarDatos: the data come from the system
  Export,  // TFormAsistenteExportar: the timetable goes to the system
};

// What page 2 of a wizard does for an item.
enum class ItemAction {
  CloseAtOnce,  // the import of the exchange tables follows, nothing is started
  Message,      // "Proceso terminado": the exported tables are all the system takes
  Converter,    // the item's converter runs, and the wizard waits for it
  Unavailable,  // shown greyed; cannot be chosen ("Alborán")
};

struct ExchangeItem {
  const char* Caption;  // UTF-8
  ItemAction Action;
  const char* Program = nullptr;  // the converter's file name, for ItemAction::Converter
  // The converter runs in its own program's folder.
  bool RunsInOwnFolder = false;
  // The import wizard keeps the item as its result when "Cerrar" ends the
  // wait: what this converter has written is imported all the same.
  bool KeepsTagOnClose = false;
};

// The items of the wizard's radio group, in order: 24 for the import, 25
// for the export. An item's index is the import wizard's Tag.
std::span<const ExchangeItem> ExchangeItems(ExchangeDirection direction);

// "exportar" for the import wizard, "importar" for the export wizard.
std::string_view ConverterCommandWord(ExchangeDirection direction);

// The converter of an item as Zedavozi.ini configures it; none when its
// program is not named there.
struct ConverterCommand {
  std::string Program;  // the file system's path
  std::string Folder;   // the folder it runs in
};
std::optional<ConverterCommand> ConfiguredConverter(const ExchangeItem& item);

// Deletes MATIB.DBF and MATIB.MDX of the exchange folder, which some
// converters write: the subject names of each level and course, to which the
// data workspace then limits the lines' choice. The import wizard deletes
// them before any import other than that of the exchange tables as they are,
// so that a list from another system never limits the new data set.
void DeleteConverterSubjectList();

}  // namespace exchange
