/*
 * Converts between the records' packed colour integers and Qt colours, and maps the records'
 * brush-style codes to Qt brush styles; it also recolours a label's text through its palette.
 */
#include "widgets/colour_values.h"

#include <QLabel>

QColor ColourOf(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  // A value with a zero top byte is a plain colour with red in the low byte: 0x00336699 gives red
  // 0x99, green 0x66 and blue 0x33. A value with its top byte set goes to the switch.
  if ((bits & 0xFF000000u) == 0) return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
  switch (bits) {
    case 0x80000005u: return QColor(Qt::white);          // window
    case 0x8000000Fu: return QColor(0xF0, 0xF0, 0xF0);   // button face
    case 0x80000010u: return QColor(0xA0, 0xA0, 0xA0);   // button shadow
    default: return QColor(Qt::black);
  }
}

int32_t ColourValueOf(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  // The value is packed back into the low three bytes with a zero top byte, so
  // ColourOf(ColourValueOf(c)) gives back c's red, green and blue.
  return static_cast<int32_t>(static_cast<uint32_t>(rgb.red()) | static_cast<uint32_t>(rgb.green()) << 8 |
                              static_cast<uint32_t>(rgb.blue()) << 16);
}

Qt::BrushStyle BrushStyleOf(int32_t code) {
  switch (code) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

void SetTextColour(QLabel* label, const QColor& colour) {
  // Only WindowText changes on the copied palette, so the label's other roles stay as they were.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}
