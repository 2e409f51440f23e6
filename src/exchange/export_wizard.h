// The export wizard: the school-management system the timetable goes to.
// It opens once the export command has written the Export folder and the
// exchange tables; the chosen system's converter is started with
// "importar", or, for the systems that take the tables as they are, the
// wizard says "Proceso terminado".
#pragma once

#include "exchange/converter_wizard.h"

class TFormAsistenteExportar : public ConverterWizard {
  Q_OBJECT

 public:
  // Page 1, no item chosen.
  explicit TFormAsistenteExportar(QWidget* owner = nullptr);

  // Made, translated, shown modally and freed.
  static void Run(QWidget* owner);

  void ShowExportPage() { ShowPage(); }
};

// "&Exportar": the Export folder and the exchange tables written (their
// failure said, and then no wizard), then the export wizard.
void MExportarClick(QWidget* owner);
