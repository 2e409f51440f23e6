/*
 * Builds Qt fonts from report font specs and measures text with them, so that layout and drawing
 * use the same figures. ReportFont turns a spec's face, point size and style bits into a
 * pixel-sized font with no hinting and no kerning. Metrics keeps one QFontMetricsF per face, size
 * and style in a hash that is created on first use and freed by a Qt post routine. QtTextMeasurer
 * reads widths and heights from those cached metrics, rounded to whole pixels.
 */
#include "reports/report_fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <cmath>

#include "platform/qt/qt_text.h"
#include "storage/cell_layout.h"
#include "widgets/font_faces.h"

namespace report {

int FontPixelSize(int points) {
  // Points become pixels at 96 per inch, so 10 points gives 13.33, rounded to 13; zero or negative
  // sizes are raised to 1.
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

namespace {

// Fonts are made once per spec: a report measures the same few many times.
// They go with the application object, before Qt's font database does.
QHash<QString, QFontMetricsF*>* metricsCache = nullptr;

void FreeMetrics() {
  qDeleteAll(*metricsCache);
  delete metricsCache;
  metricsCache = nullptr;
}

const QFontMetricsF& Metrics(const FontSpec& spec) {
  if (!metricsCache) {
    metricsCache = new QHash<QString, QFontMetricsF*>;
    qAddPostRoutine(FreeMetrics);
  }
  // The key is face, points and style joined by '/', so specs that differ only in colour share one
  // metrics object.
  const QString key = platform::ToQString(spec.Face) + QLatin1Char('/') + QString::number(spec.Points) +
                      QLatin1Char('/') + QString::number(spec.Style);
  auto found = metricsCache->find(key);
  if (found == metricsCache->end()) found = metricsCache->insert(key, new QFontMetricsF(ReportFont(spec)));
  return **found;
}

}  // namespace

double QtTextMeasurer::TextWidth(const FontSpec& font, std::string_view text) {
  return std::round(Metrics(font).horizontalAdvance(platform::ToQString(text)));
}

double QtTextMeasurer::TextHeight(const FontSpec& font) {
  const QFontMetricsF& metrics = Metrics(font);
  // Ascent and descent are rounded separately before they are added, so 10.6 and 3.6 give 11 + 4 =
  // 15, not 14.
  return std::round(metrics.ascent()) + std::round(metrics.descent());
}

}  // namespace report
