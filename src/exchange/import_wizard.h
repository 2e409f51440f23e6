// The import wizard: the school-management system the data come from. Its
// Tag, the chosen item, tells the import command which import runs:
//
//   0, 3, 20  the exchange tables as they are in the exchange folder
//   1         the previous edition's tables in StartFolder/Import
//   2         the groups organiser's tables in the exchange folder
//   4 - 23    the system's converter, started with "exportar", has left the
//             exchange tables (the command imports them only once the
//             converter has said it finished)
//   -1        "Cerrar": nothing is imported; after a wait on IES 2000's
//             converter (item 6) the Tag stays 6, and what it wrote is
//             imported.
//
// Any item but the first deletes the converters' subject list (MATIB.DBF)
// before it acts.
#pragma once

#include "exchange/converter_wizard.h"

class TFormAsistenteImportarDatos : public ConverterWizard {
  Q_OBJECT

 public:
  // Page 1, item 0 chosen.
  explicit TFormAsistenteImportarDatos(QWidget* owner = nullptr);

  // Made, translated, shown modally and freed; its Tag.
  static int Run(QWidget* owner);

  void ShowImportPage() { ShowPage(); }
};
