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
// What ends a text cut to its box.
const QString kCutMark(QChar(0x2026));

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
// the box's width, it prints exactly as its whole letters drawn without a
// clip.
TEST(ReportRendererTest, AClippedTextKeepsItsDescendersWhole) {
  const QFontMetricsF metrics(ReportFont(kFont));
  const double line = metrics.ascent() + metrics.descent();
  const QString text = QString::fromStdString(kText);
  const double textWidth = metrics.horizontalAdvance(text);
  // About half the text and the mark that it is cut, the box ending short
  // of room for another letter.
  qsizetype letters = 0;
  while (metrics.horizontalAdvance(text.left(letters + 1)) <= textWidth / 2) ++letters;
  const double width = metrics.horizontalAdvance(text.left(letters) + kCutMark) + 1;
  ASSERT_LT(width, metrics.horizontalAdvance(text.left(letters + 1) + kCutMark));
  for (const double scale : {1.0, 0.75}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const double left = 10, top = 10;
    // A few pixels short of its line.
    ReportItem clipped = TextItem({left, top, width * scale, (line - 3) * scale}, kText, kFont);
    clipped.Scale = scale;
    ReportItem free = TextItem({left, top, 2 * textWidth * scale, 2 * line * scale},
                               kText.substr(0, static_cast<std::size_t>(letters)) + "\x85", kFont);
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

// A line wider than its box prints up to its last whole letter that leaves
// room for the mark that it is cut: the page shows exactly those letters
// and the mark drawn unclipped, and nothing of the next letter.
TEST(ReportRendererTest, ALineWiderThanItsBoxEndsAtItsLastWholeLetter) {
  struct Case {
    const char* text;
    FontSpec font;
    int letters;  // whole within the box with the mark, which has no room for the next
    double scale;
  };
  const Case cases[] = {
      {"INFANTIL", {"Arial", 8, FontBold, Black}, 5, 1},
      {"3A\xD1OS", {"Arial", 8, 0, Black}, 3, 1},
      {"Infraestructuras Comunes de Telecomunicaciones", {"Arial", 8, 0, Black}, 30, 1},
      {"Matem\xE1ticas", {"Times New Roman", 11, FontItalic, Black}, 6, 1},
      {"LENGUA", kFont, 3, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QFontMetricsF metrics(ReportFont(c.font));
    const QString text = QString::fromLatin1(c.text);
    const double width = metrics.horizontalAdvance(text.left(c.letters) + kCutMark) + 1;
    ASSERT_LT(width, metrics.horizontalAdvance(text.left(c.letters + 1) + kCutMark));
    ASSERT_GT(metrics.horizontalAdvance(text), width + 0.5) << "the text is cut";
    const double left = 10, top = 10, line = metrics.ascent() + metrics.descent();
    const int pageWidth = static_cast<int>(metrics.horizontalAdvance(text) + 30);
    const int pageHeight = static_cast<int>(line + 20);
    ReportItem cut = TextItem({left, top, width * c.scale, line * c.scale}, c.text, c.font);
    cut.Scale = c.scale;
    ReportItem whole = TextItem({left, top, 2 * pageWidth * c.scale, 2 * line * c.scale},
                                std::string(c.text, static_cast<std::size_t>(c.letters)) + "\x85", c.font);
    whole.Scale = c.scale;
    const QImage printed = Rendered(cut, pageWidth, pageHeight);
    const QImage letters = Rendered(whole, pageWidth, pageHeight);
    int differing = 0, inked = 0;
    for (int y = 0; y < printed.height(); ++y) {
      for (int x = 0; x < printed.width(); ++x) {
        inked += letters.pixel(x, y) != qRgb(255, 255, 255);
        differing += printed.pixel(x, y) != letters.pixel(x, y);
      }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(differing, 0) << "pixels differ from the " << c.letters << " whole letters";
  }
}

}  // namespace
}  // namespace report
