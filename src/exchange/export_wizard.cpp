/*
 * Builds the export wizard on ConverterWizard with the Export direction, its texts and its size,
 * and opens it modally only after the export command has succeeded.
 */
#include "exchange/export_wizard.h"

#include "exchange/rules/exports.h"

TFormAsistenteExportar::TFormAsistenteExportar(QWidget* owner)
    : ConverterWizard(owner, exchange::ExchangeDirection::Export, "FormAsistenteExportar", "Asistente para exportar",
                      "Después de efectuar este proceso, es necesario que importe desde su programa de gestión.",
                      "&Cerrar", QSize(634, 359)) {}

// The unique_ptr frees the wizard when Run returns, once the modal loop has ended.
void TFormAsistenteExportar::Run(QWidget* owner) {
  const std::unique_ptr<TFormAsistenteExportar> wizard = CreateForm<TFormAsistenteExportar>(owner);
  ShowModal(*wizard);
}

void MExportarClick(QWidget* owner) {
  if (exchange::RunExports()) TFormAsistenteExportar::Run(owner);
}
