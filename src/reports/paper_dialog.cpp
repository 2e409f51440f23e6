#include "reports/paper_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The picture of an orientation item: a sheet with lines of text, upright
// or lying.
QIcon SheetIcon(bool landscape) {
  const QSize sheet = landscape ? QSize(30, 22) : QSize(22, 30);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const QRect page(QPoint((32 - sheet.width()) / 2, (32 - sheet.height()) / 2), sheet);
  painter.fillRect(page, Qt::white);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(page.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(Qt::darkGray, 1));
  for (int y = page.top() + 4; y < page.bottom() - 3; y += 3) {
    painter.drawLine(page.left() + 3, y, page.right() - 4, y);
  }
  painter.end();
  return QIcon(pixmap);
}

// A radio group of two items in two columns; the items carry no name of
// their own and are not translated (paper names and pictures).
void FillGroup(QGroupBox* group, QRadioButton* (&items)[2]) {
  auto* layout = new QGridLayout(group);
  auto* buttons = new QButtonGroup(group);
  for (int i = 0; i < 2; ++i) {
    ExcludeFromTranslation(items[i]);
    buttons->addButton(items[i], i);
    layout->addWidget(items[i], 0, i);
  }
}

}  // namespace

TFormConfImp::TFormConfImp(QWidget* owner) : Form(owner, "FormConfImp", "Imprimir en ") {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  RGPapel = Named<QGroupBox>(this, "RGPapel", "Tamaño de hoja");
  RGOrienta = Named<QGroupBox>(this, "RGOrienta", "Orientación");
  paper_[0] = new QRadioButton(QStringLiteral("A4"), RGPapel);
  paper_[1] = new QRadioButton(QStringLiteral("A3"), RGPapel);
  orientation_[0] = new QRadioButton(RGOrienta);
  orientation_[1] = new QRadioButton(RGOrienta);
  for (int i = 0; i < 2; ++i) {
    paper_[i]->setObjectName(QStringLiteral("RGPapel%1").arg(i));
    orientation_[i]->setObjectName(QStringLiteral("RGOrienta%1").arg(i));
    orientation_[i]->setIcon(SheetIcon(i == 1));
    orientation_[i]->setIconSize(QSize(32, 32));
  }
  FillGroup(RGPapel, paper_);
  FillGroup(RGOrienta, orientation_);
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
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  SetItems({});
}

report::PaperDialogItems TFormConfImp::Items() const {
  return {paper_[1]->isChecked() ? 1 : 0, orientation_[1]->isChecked() ? 1 : 0};
}

void TFormConfImp::SetItems(const report::PaperDialogItems& items) {
  paper_[items.Paper == 1 ? 1 : 0]->setChecked(true);
  orientation_[items.Orientation == 1 ? 1 : 0]->setChecked(true);
}

report::ListReportPaper TFormConfImp::Run(QWidget* owner) {
  auto dialog = CreateForm<TFormConfImp>(owner);
  dialog->SetItems({0, 0});
  const bool accepted = ShowModal(*dialog) == QDialog::Accepted;
  return report::ApplyPaperDialog(accepted, dialog->Items());
}
