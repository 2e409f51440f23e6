/*
 * Finds the current language file and maps the timetable header words and each form's name to the
 * keys and sections their texts are looked up under.
 */
#include "storage/language_files.h"

#include <algorithm>
#include <string_view>

#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "storage/settings_file.h"

namespace {

const MessageKey SHorario("SHorario", "Horario");
const MessageKey SProfe("SProfe", "Profesor");
const MessageKey SGrupo("SGrupo", "Grupo");
const MessageKey SAula("SAula", "Aula");
const MessageKey* const kHeaderWordKeys[4] = {&SHorario, &SProfe, &SGrupo, &SAula};

}  // namespace

std::string LanguageFilePath() {
  std::string name = platform::Cp1252ToUtf8(Settings().LanguageName);
  if (!platform::IsPlainFileName(name)) name = DefaultLanguageName;
  return platform::ResolveFileName(platform::StartFolder(), name + ".IDI");
}

void OpenLanguageFile() { SetLanguageFile(LanguageFilePath()); }

// An out-of-range word takes the nearest key: -1 gives SHorario, and 7 gives SAula.
const MessageKey& TimetableHeaderWordKey(int word) { return *kHeaderWordKeys[std::clamp(word, 0, 3)]; }

void ReloadTimetableHeaderWords() {
  for (int word = 0; word < 4; ++word) {
    // Each word is looked up into the settings' slot of the same index.
    LookupMessage(TimetableHeaderWordKey(word), Settings().TimetableHeaderWords[word]);
  }
}

std::string FormSection(std::string_view formName) {
  if (formName.empty()) return {};
  if (formName == "MainForm") return "Menu";
  // With "FormProfes_2", the cut gives "FormProfes", and the loop then drops "Form", leaving
  // "Profes"; "FormSoluc_1" becomes "Soluc", which maps to "Soluciones".
  std::string_view section = formName.substr(0, formName.find('_'));
  constexpr std::size_t kMostCharacters = 50;
  for (const std::string_view prefix : {std::string_view("Form"), std::string_view("Marco")}) {
    // Form is tried before Marco, so "FormMarcoX" loses both prefixes and gives "X".
    if (section.starts_with(prefix)) section = section.substr(prefix.size(), kMostCharacters);
  }
  if (section == "Soluc") return "Soluciones";
  return std::string(section);
}

