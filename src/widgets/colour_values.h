// Colours and brush styles as the records keep them, on Qt: a colour value
// is 0x00BBGGRR (the platform's colour values, blue in the high byte), and
// the brush styles are the codes 0 to 7 of the subject and connection
// records.
#pragma once

#include <QColor>
#include <cstdint>

class QLabel;

// The colour of a value; the few system colours the records can hold (the
// window, a button's face and shadow) as the platform drew them, any other
// as black.
QColor ColourOf(int32_t value);
// The value of a colour (its alpha dropped).
int32_t ColourValueOf(const QColor& colour);

// 0 solid, 1 none, 2 horizontal, 3 vertical, 4 forward diagonal, 5 backward
// diagonal, 6 cross, 7 diagonal cross; any other code is solid.
Qt::BrushStyle BrushStyleOf(int32_t code);

// The colour a label writes its text in.
void SetTextColour(QLabel* label, const QColor& colour);
