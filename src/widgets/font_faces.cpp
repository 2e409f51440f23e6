#include "widgets/font_faces.h"

#include <QFont>

void InstallFontSubstitutions() {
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
