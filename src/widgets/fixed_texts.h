// Every fixed text of the program in one place: the message keys with their
// Spanish texts (MessageKey) and the design texts of every form's
// components (form_base.h). From them the program writes its own complete
// Spanish language file, Castellano.IDI, which the build generates and the
// program seeds into StartFolder.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One text as a language file holds it: Windows-1252.
struct FixedText {
  std::string Section;
  std::string Key;
  std::string Text;
};

// The design texts of a made form: its caption under its full name, then
// every component with a design text, in the order they were made. False,
// with `problem` saying why, when a text cannot be written to a language
// file (a character Windows-1252 lacks, a line break).
[[nodiscard]] bool FormTexts(const QWidget& form, std::vector<FixedText>& texts, std::string& problem);

// Makes one form of the program, as the language-file generator needs it:
// offscreen, without an owner, not shown.
using FormFactory = std::function<std::unique_ptr<QWidget>()>;

// The whole language file: the sections of the forms in the order of the
// factories, then the sections of the message keys ("Otros" among them);
// Windows-1252 with CRLF line ends. A text with blanks at an end, or
// enclosed in quotes, is written in quotes so that it reads back as it is;
// a line feed in a message is written as backslash and "n", which the
// message lookup turns into a line break.
// False, with `problem` saying why, when a text cannot be written or one
// key of a section is given two different texts.
[[nodiscard]] bool ComposeLanguageFile(const std::vector<FormFactory>& forms, std::string& file,
                                       std::string& problem);
