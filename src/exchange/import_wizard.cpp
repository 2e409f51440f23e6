/*
 * Builds the import wizard on ConverterWizard with the Import direction, its texts and its size,
 * and runs it modally, returning the Tag that tells the caller which import to run.
 */
#include "exchange/import_wizard.h"

TFormAsistenteImportarDatos::TFormAsistenteImportarDatos(QWidget* owner)
    : ConverterWizard(owner, exchange::ExchangeDirection::Import, "FormAsistenteImportarDatos",
                      "Asistente para importar datos",
                      "Antes de efectuar este proceso, es necesario que exporte desde su programa de gestión.",
                      "Cerrar", QSize(731, 361)) {}

int TFormAsistenteImportarDatos::Run(QWidget* owner) {
  const std::unique_ptr<TFormAsistenteImportarDatos> wizard = CreateForm<TFormAsistenteImportarDatos>(owner);
  ShowModal(*wizard);
  // The Tag is read here, before the unique_ptr frees the wizard on return.
  return wizard->Tag();
}
