/*
 * Asks the paper of a list report: one radio group for A4 or A3 and one for orientation, with OK
 * and Cancel. Items and SetItems map the checked buttons to and from indices 0 and 1. Run makes
 * the dialog, resets it to A4 portrait, shows it modally and hands the accepted flag and the items
 * to ApplyPaperDialog, which gives the report its page.
 */
#include "reports/paper_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reports/paper_choices.h"

TFormConfImp::TFormConfImp(QWidget* owner) : Form(owner, "FormConfImp", "Imprimir en ") {
  // Kept above other windows while it is open.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  RGPapel = Named<QGroupBox>(this, "RGPapel", "Tamaño de hoja");
  RGOrienta = Named<QGroupBox>(this, "RGOrienta", "Orientación");
  paper_[0] = new QRadioButton(QStringLiteral("A4"), RGPapel);
  paper_[1] = new QRadioButton(QStringLiteral("A3"), RGPapel);
  for (int i = 0; i < 2; ++i) paper_[i]->setObjectName(QStringLiteral("RGPapel%1").arg(i));
  FillTwoItemGroup(RGPapel, paper_);
  MakeOrientationItems(RGOrienta, orientation_);
  BOK = Named<QPushButton>(this, "BOK", "OK");
  BitBtn1 = Named<QPushButton>(this, "BitBtn1", "Cancelar");
  BOK->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BOK);
  buttons->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RGPapel);
  layout->addWidget(RGOrienta);
  layout->addLayout(buttons);
  // The dialog takes the size of its contents and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  // Checks one item in each group from the default items.
  SetItems({});
}

report::PaperDialogItems TFormConfImp::Items() const {
  // Reads only item 1 of each group; since the groups are exclusive, anything else means item 0.
  return {paper_[1]->isChecked() ? 1 : 0, orientation_[1]->isChecked() ? 1 : 0};
}

void TFormConfImp::SetItems(const report::PaperDialogItems& items) {
  // Any value other than 1, default or out of range, checks the first item.
  paper_[items.Paper == 1 ? 1 : 0]->setChecked(true);
  orientation_[items.Orientation == 1 ? 1 : 0]->setChecked(true);
}

report::ListReportPaper TFormConfImp::Run(QWidget* owner) {
  auto dialog = CreateForm<TFormConfImp>(owner);
  // Reset on every run, so a previous choice is never carried over.
  dialog->SetItems({0, 0});
  const bool accepted = ShowModal(*dialog) == QDialog::Accepted;
  // The items are read after Cancel too; whether the report goes ahead rests on `accepted`.
  return report::ApplyPaperDialog(accepted, dialog->Items());
}
