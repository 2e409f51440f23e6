// The paper of a list report ("Imprimir en "): A4 or A3, portrait or
// landscape, asked before the report is built. It always opens on A4 and
// portrait; what it leaves is the report's page, and whether the report is
// shown at all (list_report_paper.h).
#pragma once

#include <QDialog>

#include "reports/rules/list_report_paper.h"
#include "widgets/form_base.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class TFormConfImp : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormConfImp(QWidget* owner = nullptr);

  // The radio groups' items: RGPapel 0 "A4", 1 "A3"; RGOrienta 0 portrait,
  // 1 landscape.
  report::PaperDialogItems Items() const;
  void SetItems(const report::PaperDialogItems& items);

  // What a list report does to ask for its paper: made (owned by the
  // report's owner), translated, set to A4 and portrait, shown modally.
  // The page comes from the items after Cancel too; Tag says 1 only for OK.
  static report::ListReportPaper Run(QWidget* owner);

 private:
  QGroupBox* RGPapel;
  QGroupBox* RGOrienta;
  QRadioButton* paper_[2];
  QRadioButton* orientation_[2];
  QPushButton* BOK;
  QPushButton* BitBtn1;
};
