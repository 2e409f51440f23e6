/*
 * Converts between stored font records and Qt fonts, making sure first that the faces the layouts
 * name map to Liberation faces. FontOfRecord installs those substitutions itself, so its callers
 * need no earlier call.
 */
#include "widgets/font_faces.h"

#include <QFont>
#include <QString>
#include <string>

#include "engine/model/text_utilities.h"
#include "platform/qt/qt_text.h"
#include "storage/cell_layout.h"

void InstallFontSubstitutions() {
  // The function-local static runs the lambda once, with thread-safe initialisation by C++ rules,
  // however often this is called.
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
  InstallFontSubstitutions();
  QFont font(platform::ToQString(FieldText(record.FaceName)));
  // A size of zero or less keeps Qt's default point size.
  if (record.Size > 0) font.setPointSize(record.Size);
  font.setBold(record.Style & FontBold);
  font.setItalic(record.Style & FontItalic);
  font.setUnderline(record.Style & FontUnderline);
  font.setStrikeOut(record.Style & FontStrikeOut);
  return font;
}

bool TakeFaceName(FontRecord& record, const QString& family) {
  std::string face;
  if (!platform::FromQString(family, face) || face.empty()) return false;
  SetField(record.FaceName, face);
  return true;
}

void TakeFont(FontRecord& record, const QFont& font) {
  (void)TakeFaceName(record, font.family());
  // pointSize is -1 for a font sized in pixels, and the stored size then stays as it was.
  if (font.pointSize() > 0) record.Size = font.pointSize();
  record.Style = static_cast<uint8_t>((font.bold() ? FontBold : 0) | (font.italic() ? FontItalic : 0) |
                                      (font.underline() ? FontUnderline : 0) | (font.strikeOut() ? FontStrikeOut : 0));
}
