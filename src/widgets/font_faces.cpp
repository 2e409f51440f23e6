#include "widgets/font_faces.h"

#include "engine/model/text_utilities.h"
#include "platform/qt/qt_text.h"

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

QFont FontOfRecord(const FontRecord& record) {
  QFont font(platform::ToQString(FieldText(record.FaceName)));
  if (record.Size > 0) font.setPointSize(record.Size);
  font.setBold(record.Style & FontBold);
  font.setItalic(record.Style & FontItalic);
  font.setUnderline(record.Style & FontUnderline);
  font.setStrikeOut(record.Style & FontStrikeOut);
  return font;
}
