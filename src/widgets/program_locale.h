// The program speaks Spanish whatever the system's language: its numbers
// and dates, and those of Qt's own dialogs, are written the Spanish way.
#pragma once

#include <QLocale>

class QCoreApplication;
class QFileDialog;

// The locale the program writes numbers and dates in.
QLocale ProgramLocale();

// Makes the program's locale the default one and gives Qt's own texts (the
// file dialog's columns and buttons, the colour and font dialogs) in
// Spanish from Qt's translations, where they are installed; the program's
// own texts come from its language files instead.
void UseProgramLanguage(QCoreApplication& app);

// Makes `dialog` Qt's own file dialog and shows its sizes, types and dates in
// the program's language. Qt's file list writes them in the system's
// language, which the default locale does not reach.
void SpeakProgramLanguage(QFileDialog& dialog);
