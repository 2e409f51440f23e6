// The program speaks Spanish whatever the system's language: its numbers
// and dates, and those of Qt's own dialogs, are written the Spanish way.
#pragma once

#include <QLocale>

class QCoreApplication;

// The locale the program writes numbers and dates in.
QLocale ProgramLocale();

// Makes the program's locale the default one and gives Qt's own texts (the
// colour and font dialogs, the print preview) in
// Spanish from Qt's translations, where they are installed; the program's
// own texts come from its language files instead.
void UseProgramLanguage(QCoreApplication& app);
