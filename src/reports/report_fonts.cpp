#include "reports/report_fonts.h"

#include <QFontMetricsF>
#include <cmath>

#include "platform/qt/qt_text.h"
#include "storage/cell_layout.h"

namespace report {

void InstallFontSubstitutions() {
  static const bool installed = [] {
    const struct {
      const char* face;
      const char* same;
    } faces[] = {
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
    };
    for (const auto& face : faces) QFont::insertSubstitution(face.face, face.same);
    return true;
  }();
  (void)installed;
}

int FontPixelSize(int points) {
  const int pixels = static_cast<int>(std::lround(points * 96.0 / 72.0));
  return pixels < 1 ? 1 : pixels;
}

QFont ReportFont(const FontSpec& spec) {
  InstallFontSubstitutions();
  QFont font(platform::ToQString(spec.Face));
  font.setPixelSize(FontPixelSize(spec.Points));
  font.setBold(spec.Style & FontBold);
  font.setItalic(spec.Style & FontItalic);
  font.setUnderline(spec.Style & FontUnderline);
  font.setStrikeOut(spec.Style & FontStrikeOut);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

QColor ReportColour(int32_t colour) {
  const uint32_t value = static_cast<uint32_t>(colour);
  if ((value & 0xFF000000u) == 0) return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  // System colours: the few a layout meets, as a default desktop shows them.
  switch (value) {
    case 0x80000005u: return QColor(Qt::white);          // window
    case 0x8000000Fu: return QColor(0xF0, 0xF0, 0xF0);   // button face
    case 0x80000010u: return QColor(0xA0, 0xA0, 0xA0);   // button shadow
    default: return QColor(Qt::black);
  }
}

namespace {

// Fonts are made once per spec: a report measures the same few many times.
// Kept for the life of the program (never destroyed after the application).
const QFontMetricsF& Metrics(const FontSpec& spec) {
  static QHash<QString, QFontMetricsF*> cache;
  const QString key = platform::ToQString(spec.Face) + QLatin1Char('/') + QString::number(spec.Points) +
                      QLatin1Char('/') + QString::number(spec.Style);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.insert(key, new QFontMetricsF(ReportFont(spec)));
  return **found;
}

}  // namespace

double QtTextMeasurer::TextWidth(const FontSpec& font, std::string_view text) {
  return std::round(Metrics(font).horizontalAdvance(platform::ToQString(text)));
}

double QtTextMeasurer::TextHeight(const FontSpec& font) {
  const QFontMetricsF& metrics = Metrics(font);
  return std::round(metrics.ascent()) + std::round(metrics.descent());
}

}  // namespace report
