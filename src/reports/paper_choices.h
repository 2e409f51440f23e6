// What the two paper dialogs share: a radio group of two items in two
// columns (paper sizes, orientations), and the picture of each orientation
// item, a sheet upright or lying.
#pragma once

#include <QIcon>

class QGroupBox;
class QRadioButton;

QIcon SheetIcon(bool landscape);

// Lays the two items out in the group and makes them exclusive. The items
// carry no name of their own and are not translated (paper names and
// pictures).
void FillTwoItemGroup(QGroupBox* group, QRadioButton* (&items)[2]);

// The orientation items of RGOrienta: blank captions with their pictures,
// named RGOrienta0 (portrait) and RGOrienta1 (landscape).
void MakeOrientationItems(QGroupBox* group, QRadioButton* (&items)[2]);
