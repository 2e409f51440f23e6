/*
 * Turns stored Windows colour values into QColor, and registers font face substitutions with Qt
 * once per process.
 */
#include "widgets/stored_colours_and_fonts.h"

#include <QFont>

QColor StoredColour(int32_t value) {
  const uint32_t colour = static_cast<uint32_t>(value);
  // A clear top byte means a plain colour with red in the low byte: 0x00FF8000 gives red 0, green
  // 128, blue 255.
  if ((colour & 0xFF000000u) == 0) return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  switch (colour) {
    case 0x80000005u: return QColor(Qt::white);        // window
    case 0x8000000Fu: return QColor(240, 240, 240);    // button face
    case 0x80000010u: return QColor(160, 160, 160);    // button shadow
    default: return QColor(Qt::black);
  }
}

void InstallFontSubstitutions() {
  // The static's initializer runs only once, so later calls add nothing again.
  static const bool installed = [] {
    const struct {
      const char* face;
      const char* same;
    } faces[] = {
        {"Arial", "Liberation Sans"},      {"Helvetica", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"},
        {"Courier New", "Liberation Mono"}, {"Courier", "Liberation Mono"},  {"Times New Roman", "Liberation Serif"},
    };
    for (const auto& face : faces) QFont::insertSubstitution(face.face, face.same);
    return true;
  }();
  (void)installed;
}
