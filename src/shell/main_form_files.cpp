// The data-set commands of the main window: new, open, save, save as, the
// saved states, a new solution, the general parameters, the recent files,
// the merge and the import, and the data-entry guide that starts from a new
// data set. Each command is listed in FileCommandBuilt once it can run;
// until then its menu items and buttons stay disabled, and its handler does
// nothing.
#include "shell/main_form.h"

bool TMainForm::FileCommandBuilt(std::string_view /*handler*/) { return false; }

void TMainForm::FileNew(QObject*) {}
void TMainForm::FileOpen(QObject*) {}
void TMainForm::MSalvarDatosClick(QObject*) {}
void TMainForm::MSalvarDatosComoClick(QObject*) {}
void TMainForm::MSalvarestadoactualClick(QObject*) {}
void TMainForm::MRecuperarEstadosAnterioresClick(QObject*) {}
void TMainForm::NuevaSolucClick(QObject*) {}
void TMainForm::MParametrosGeneralesClick(QObject*) {}
void TMainForm::MHistClick(QObject*) {}
void TMainForm::MAsistenteCombinarHorarios1Click(QObject*) {}
void TMainForm::MAsistenteCombinarHorarios2Click(QObject*) {}
void TMainForm::MImportardatosClick(QObject*) {}
void TMainForm::MAsistenteEntrarDatos1Click(QObject*) {}
void TMainForm::MAsistenteEntrarDatos2Click(QObject*) {}
