/*
 * A modal about box: a painted logo beside fixed title lines and two labels read from the centre
 * settings, over a background drawn in paintEvent. The constructor builds the widgets and layouts,
 * then calls FormCreate to fill the name and id labels. Those labels must therefore exist before
 * FormCreate runs.
 */
#include "shell/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "storage/settings_file.h"

namespace {

// The program's logo: a week grid with a few sessions placed.
QPixmap Logo() {
  // A 72 × 72 transparent pixmap; the rounded frame spans x 4 to 68 and y 8 to 66, and the filled
  // strip across its top stands for a header row.
  QPixmap pixmap(72, 72);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 2));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(4, 8, 64, 58), 5, 5);
  painter.fillRect(QRectF(5, 9, 62, 11), QColor(0x1F, 0x4E, 0x8C));
  painter.setPen(QPen(QColor(0xB0, 0xB8, 0xC8), 1));
  // Four lines split the 64-wide frame into five columns of 12.8; three lines split the 46 below
  // the strip (20 to 66) into four rows of 11.5.
  for (int column = 1; column < 5; ++column) painter.drawLine(QPointF(4 + column * 12.8, 20), QPointF(4 + column * 12.8, 65));
  for (int row = 1; row < 4; ++row) painter.drawLine(QPointF(5, 20 + row * 11.5), QPointF(67, 20 + row * 11.5));
  const QColor sessions[] = {QColor(0xF4, 0xA2, 0x61), QColor(0x8A, 0xC9, 0x26), QColor(0x4C, 0xB5, 0xF5)};
  // Column and row indexes within that grid; the fill colours cycle through the three above.
  const QPointF cells[] = {{0, 0}, {2, 1}, {1, 2}, {3, 0}, {4, 2}, {0, 3}};
  for (int i = 0; i < 6; ++i) {
    // Offsets of 2 and 1.5 keep each block inside its cell's lines.
    painter.fillRect(QRectF(6 + cells[i].x() * 12.8, 21.5 + cells[i].y() * 11.5, 10.5, 9), sessions[i % 3]);
  }
  return pixmap;
}

QLabel* Text(QWidget* owner, const char* name, const char* text, int points, bool bold) {
  auto* label = Named<QLabel>(owner, name, text);
  QFont font = label->font();
  // Zero points keeps the label's inherited size.
  if (points > 0) font.setPointSize(points);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

TFormAcercade::TFormAcercade(QWidget* owner) : Form(owner, "FormAcercade", "Acerca de Zedavozi V14") {
  auto* logo = Named<QLabel>(this, "ImageLogo");
  logo->setPixmap(Logo());
  auto* title = Text(this, "LabelGenerador", "Generador de horarios", 14, true);
  auto* product = Text(this, "LabelProducto", "ZEDAVOZI Varenta 14", 11, true);
  auto* version = Text(this, "LabelVersion", "Versión 14", 0, false);
  name_ = Named<QLabel>(this, "OvcLabelNombre");
  id_ = Named<QLabel>(this, "OvcLabelIdTemvoControl");
  auto* ok = Named<QPushButton>(this, "BOK", "&Aceptar");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(title);
  texts->addWidget(product);
  texts->addWidget(version);
  texts->addSpacing(12);
  texts->addWidget(name_);
  texts->addWidget(id_);
  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 12);
  layout->addLayout(top);
  layout->addStretch();
  layout->addLayout(buttons);
  setMinimumSize(420, 220);

  // Called last, once name_ and id_ exist.
  FormCreate();
}

void TFormAcercade::Run(QWidget* owner) {
  const std::unique_ptr<TFormAcercade> dialog = CreateForm<TFormAcercade>(owner);
  ShowModal(*dialog);
}

void TFormAcercade::FormCreate() {
  name_->setText(platform::ToQString(ReadIniCentre("Nombre")));
  // The centre settings are read each time the dialog is made, since Run creates a new one for
  // every showing.
  id_->setText(QStringLiteral("TemvoControl: ") + platform::ToQString(ReadIniCentre("IdCentroTC")));
}

// The event is not used; the whole rectangle is repainted every time.
void TFormAcercade::paintEvent(QPaintEvent*) {
  // A light background tiled with a faint pattern of cells.
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xF4, 0xF7, 0xFB));
  painter.setPen(QColor(0xE3, 0xE9, 0xF2));
  constexpr int kTile = 16;
  // Draws lines every 16 pixels from the left and top edges, reaching the current width and
  // height.
  for (int x = 0; x < width(); x += kTile) painter.drawLine(x, 0, x, height());
  for (int y = 0; y < height(); y += kTile) painter.drawLine(0, y, width(), y);
}
