// The language files: one INI file per language in StartFolder, named after
// the language with the extension "IDI", Windows-1252. A section per form
// holds the form's texts by component name; section "Otros" holds the
// messages and the shared texts. The current language is LanguageName of
// the program-wide settings; the program is whole without any such file.
#pragma once

#include <string>
#include <string_view>

class MessageKey;

// The name of the language used when the settings name none.
inline constexpr const char* DefaultLanguageName = "Castellano";

// The current language file: LanguageName + ".IDI" in StartFolder, an
// existing file whose name differs only in case being the one meant. A
// LanguageName that is empty or not a plain file name gives "Castellano".
std::string LanguageFilePath();

// Points the message lookup at the current language file (which need not
// exist: every lookup then gives its Spanish text).
void OpenLanguageFile();

// The keys of the four words around the printed timetables, in the order of
// TimetableHeaderWords: "SHorario" "Horario", "SProfe" "Profesor", "SGrupo"
// "Grupo", "SAula" "Aula".
const MessageKey& TimetableHeaderWordKey(int word);

// Looks the four header words up again (at most 20 characters each).
void ReloadTimetableHeaderWords();

// The section of a form's texts, from the form's name: cut at the first "_"
// (further instances of a form are named after it with "_" and a number),
// then a leading "Form" and after it a leading "Marco" dropped (keeping at
// most 50 characters each time); "Soluc" becomes "Soluciones" and the main
// window "MainForm" reads "Menu". Empty for an empty name: such a form is
// not translated.
std::string FormSection(std::string_view formName);
