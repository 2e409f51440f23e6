#include "reports/report_renderer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

#include "reports/report_fonts.h"
#include "reports/rules/report_document.h"

namespace report {
namespace {

constexpr double kZoom = 8;  // device pixels a report pixel, to see a descender's foot
const FontSpec kFont{"Arial", 10, 0, Black};
const std::string kText = "yoga para papagayos y gorgojos";

// The page of one item drawn at kZoom on white.
QImage Rendered(const ReportItem& item, int width, int height) {
  QImage image(static_cast<int>(width * kZoom), static_cast<int>(height * kZoom), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(kZoom, kZoom);
  ReportPage page;
  page.Items.push_back(item);
  RenderPage(painter, page);
  painter.end();
  return image;
}

// A text passing its box (wider than it, and a little lower than the
// font's line, as a shrunk text's box is) is cut at the box's edges but
// keeps the foot of its "y", "p" and "g" whole: below the baseline, within
// the box's width, it prints exactly as the same text drawn without a
// clip.
TEST(ReportRendererTest, AClippedTextKeepsItsDescendersWhole) {
  const QFontMetricsF metrics(ReportFont(kFont));
  const double line = metrics.ascent() + metrics.descent();
  const double textWidth = metrics.horizontalAdvance(QString::fromStdString(kText));
  for (const double scale : {1.0, 0.75}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const double left = 10, top = 10;
    // Half the text's width, a few pixels short of its line.
    ReportItem clipped = TextItem({left, top, textWidth / 2 * scale, (line - 3) * scale}, kText, kFont);
    clipped.Scale = scale;
    ReportItem free = TextItem({left, top, 2 * textWidth * scale, 2 * line * scale}, kText, kFont);
    free.Scale = scale;
    const int pageWidth = static_cast<int>(2 * textWidth + 20), pageHeight = static_cast<int>(2 * line + 20);
    const QImage cut = Rendered(clipped, pageWidth, pageHeight);
    const QImage whole = Rendered(free, pageWidth, pageHeight);
    // The band from the baseline to the line's foot, inside the box's
    // left and right edges.
    const int x0 = static_cast<int>((left + 1) * kZoom);
    const int x1 = static_cast<int>((left + clipped.Box.Width - 1) * kZoom);
    const int y0 = static_cast<int>((top + metrics.ascent() * scale) * kZoom);
    const int y1 = static_cast<int>((top + line * scale) * kZoom);
    int inked = 0, differing = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (whole.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
        if (cut.pixel(x, y) != whole.pixel(x, y)) ++differing;
      }
    }
    EXPECT_GT(inked, 0) << "the band holds the descenders";
    EXPECT_EQ(differing, 0) << "of " << inked << " inked pixels below the baseline";
    // Right of the box the text is still cut.
    int pastRight = 0;
    for (int x = static_cast<int>((left + clipped.Box.Width + 1) * kZoom); x < cut.width(); ++x) {
      for (int y = 0; y < cut.height(); ++y) pastRight += cut.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_EQ(pastRight, 0);
  }
}

}  // namespace
}  // namespace report
