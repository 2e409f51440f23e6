// The incidents of the last run (Inciden.dbf), listed after the run when
// there are any: one row per subject line whose "*" teacher could not be
// chosen, in the order of the lines.
#pragma once

#include <QDialog>
#include <QStringList>

#include "widgets/form_base.h"

class QLabel;
class QPushButton;
class QTableWidget;

class TFormIncidencias : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormIncidencias(QWidget* owner = nullptr);

  // Reads Inciden.dbf in NASIG order; false, with nothing listed, when it
  // cannot be read.
  bool LoadIncidents();

  // After a run: when Inciden.dbf holds rows, the window is made, filled,
  // shown modally and freed; true when it was shown.
  static bool Run(QWidget* owner);

  // The texts listed, in their order.
  QStringList Texts() const;

  void BImprimirClick();

 private:
  QLabel* LIncidencias;
  QPushButton* BImprimir;
  QPushButton* BCerrar;
  QTableWidget* wwDBGrid1;
};
