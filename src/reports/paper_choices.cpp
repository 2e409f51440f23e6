/*
 * Builds what the two paper dialogs share: a drawn sheet icon for each orientation and the layout
 * of a two-item exclusive radio group. MakeOrientationItems creates the orientation buttons and
 * then uses FillTwoItemGroup, so both dialogs get the same names, ids and pictures.
 */
#include "reports/paper_choices.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>

#include "widgets/form_base.h"

QIcon SheetIcon(bool landscape) {
  // Portrait is 22 wide by 30 high, landscape 30 by 22, centred in 32 by 32: portrait starts at
  // (5, 1).
  const QSize sheet = landscape ? QSize(30, 22) : QSize(22, 30);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const QRect page(QPoint((32 - sheet.width()) / 2, (32 - sheet.height()) / 2), sheet);
  painter.fillRect(page, Qt::white);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(page.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(Qt::darkGray, 1));
  // Grey lines every 3 pixels from 4 below the top, 3 in from each side, stopping before the
  // bottom edge.
  for (int y = page.top() + 4; y < page.bottom() - 3; y += 3) {
    painter.drawLine(page.left() + 3, y, page.right() - 4, y);
  }
  painter.end();
  return QIcon(pixmap);
}

void FillTwoItemGroup(QGroupBox* group, QRadioButton* (&items)[2]) {
  // Layout and button group are parented to the group box, which owns them; button ids equal the
  // item index, 0 and 1.
  auto* layout = new QGridLayout(group);
  auto* buttons = new QButtonGroup(group);
  for (int i = 0; i < 2; ++i) {
    ExcludeFromTranslation(items[i]);
    buttons->addButton(items[i], i);
    layout->addWidget(items[i], 0, i);
  }
}

void MakeOrientationItems(QGroupBox* group, QRadioButton* (&items)[2]) {
  for (int i = 0; i < 2; ++i) {
    items[i] = new QRadioButton(group);
    items[i]->setObjectName(QStringLiteral("RGOrienta%1").arg(i));
    // Item 1 gets the landscape picture, item 0 the portrait one.
    items[i]->setIcon(SheetIcon(i == 1));
    items[i]->setIconSize(QSize(32, 32));
  }
  FillTwoItemGroup(group, items);
}
