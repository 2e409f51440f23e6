/*
 * Draws the four button pictures into 48-pixel pixmaps and builds one button per table entry. Each
 * button closes the dialog with its own result code. Run turns a rejected dialog, such as one
 * closed by Escape, into CloseResult, so the caller only ever sees the four codes.
 */
#include "solution/permutation_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The pictures of the four buttons, drawn here: marked cells with their
// numbers, the arrows of a rotation, an empty grid, a door.
enum class Picture { Mark, Rotate, Clear, Close };

QIcon Drawn(Picture picture) {
  constexpr int kSize = 48;
  QPixmap pixmap(kSize, kSize);
  // The transparent background lets only the drawn shapes show on the button.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x30, 0x30, 0x30);
  const QColor cell(0xC9, 0xDD, 0xF5);
  const QColor accent(0x2F, 0x6E, 0xBA);
  p.setPen(QPen(ink, 2));
  switch (picture) {
    case Picture::Mark:
    case Picture::Clear:
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
          // 17-pixel cells with a 2-pixel gap, at 6 and 25, so the 2×2 grid spans 6 to 42. Mark
          // fills the diagonal cells (0,0) and (1,1) and numbers them 1 and 2.
          const QRectF r(6 + column * 19, 6 + row * 19, 17, 17);
          p.setBrush(picture == Picture::Mark && row == column ? cell : Qt::white);
          p.drawRect(r);
          if (picture == Picture::Mark && row == column) {
            p.setPen(QPen(accent, 2));
            p.drawText(r, Qt::AlignCenter, QString::number(row + 1));
            // Restores the ink pen for the borders of the remaining cells.
            p.setPen(QPen(ink, 2));
          }
        }
      }
      if (picture == Picture::Clear) {
        // The red stroke drawn across the empty grid marks Clear.
        p.setPen(QPen(QColor(0xC8, 0x3A, 0x32), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 38), QPointF(38, 10));
      }
      break;
    case Picture::Rotate:
      p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
      // Qt angles are in sixteenths of a degree. The arc starts at 30° and spans 300°, leaving a
      // 60° gap for the arrowhead.
      p.drawArc(QRectF(8, 8, 32, 32), 30 * 16, 300 * 16);
      p.setBrush(accent);
      p.setPen(Qt::NoPen);
      p.drawPolygon(QPolygonF({QPointF(36, 6), QPointF(44, 20), QPointF(30, 20)}));
      break;
    case Picture::Close:
      p.setBrush(QColor(0xE8, 0x8A, 0x2E));
      p.drawRect(QRectF(12, 6, 24, 36));
      p.setBrush(ink);
      p.drawEllipse(QRectF(29, 23, 4, 4));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

TFormPermutar::TFormPermutar(QWidget* owner) : Form(owner, "FormPermutar", "Permutar") {
  // CustomizeWindowHint with only a title hint shows a title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  struct Button {
    // A reference to the member pointer, so the loop below assigns BMarcar and the other members.
    QPushButton*& button;
    const char* name;
    const char* caption;
    Picture picture;
    int result;
  };
  const Button buttons[] = {
      {BMarcar, "BMarcar", "&Marcar", Picture::Mark, MarkResult},
      {BPermutar, "BPermutar", "&Permutar", Picture::Rotate, RotateResult},
      {BLimpiar, "BLimpiar", "&Limpiar", Picture::Clear, ClearResult},
      {BCerrar, "BCerrar", "&Cerrar", Picture::Close, CloseResult},
  };
  auto* layout = new QHBoxLayout(this);
  for (const Button& b : buttons) {
    b.button = Named<QPushButton>(this, b.name, b.caption);
    b.button->setIcon(Drawn(b.picture));
    b.button->setIconSize(QSize(32, 32));
    b.button->setMinimumSize(96, 48);
    layout->addWidget(b.button);
    const int result = b.result;
    // The result is captured by value from a local copy, so the lambda does not hold onto the
    // table entry after the constructor returns.
    connect(b.button, &QPushButton::clicked, this, [this, result] { done(result); });
  }
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BMarcar->setDefault(true);
}

int TFormPermutar::Run(QWidget* owner) {
  auto dialog = CreateForm<TFormPermutar>(owner);
  const int result = ShowModal(*dialog);
  // QDialog::Rejected is 0 and matches no button code, so it is mapped to CloseResult.
  return result == QDialog::Rejected ? CloseResult : result;
}
