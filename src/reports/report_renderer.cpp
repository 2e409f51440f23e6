#include "reports/report_renderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "reports/report_fonts.h"
#include "widgets/colour_values.h"
#include "widgets/cut_text.h"

namespace report {

namespace {

QRectF ToQRect(const Rect& box) { return QRectF(box.Left, box.Top, box.Width, box.Height); }

void DrawShape(QPainter& painter, const ReportItem& item) {
  const QRectF box = ToQRect(item.Box);
  const Qt::BrushStyle style = BrushStyleOf(item.Brush);
  // A hatch is drawn in the brush colour over white paper.
  if (style != Qt::NoBrush && style != Qt::SolidPattern) painter.fillRect(box, Qt::white);
  if (style != Qt::NoBrush) painter.fillRect(box, QBrush(ColourOf(item.BrushColour), style));
  if (item.Pen == PenStyle::None) return;
  QPen pen(Qt::black, 1.0, item.Pen == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
}

void DrawFrame(QPainter& painter, const QRectF& box, uint8_t sides) {
  painter.setPen(QPen(Qt::black, 1.0));
  const double l = box.left() + 0.5, t = box.top() + 0.5, r = box.right() - 0.5, b = box.bottom() - 0.5;
  if (sides & FrameLeft) painter.drawLine(QPointF(l, box.top()), QPointF(l, box.bottom()));
  if (sides & FrameRight) painter.drawLine(QPointF(r, box.top()), QPointF(r, box.bottom()));
  if (sides & FrameTop) painter.drawLine(QPointF(box.left(), t), QPointF(box.right(), t));
  if (sides & FrameBottom) painter.drawLine(QPointF(box.left(), b), QPointF(box.right(), b));
}

// The clip of a text that passes its box: the box's width, and down to the
// foot of the last line that begins in the box, so that a box lower than
// the font's line (as a shrunk text's is) keeps its descenders whole. A
// pixel more at either end holds the glyphs that reach a little past the
// font's descent or, as accented capitals do, its ascent.
QRectF TextClip(const QRectF& box, const QFontMetricsF& metrics) {
  const double line = metrics.ascent() + metrics.descent();
  const double spacing = std::max(metrics.lineSpacing(), line);
  const double lines = std::max(1.0, std::ceil(box.height() / std::max(line, 1.0)));
  QRectF clip = box;
  clip.setHeight(std::max(box.height(), (lines - 1) * spacing + line + 1));
  clip.setTop(box.top() - 1);
  return clip;
}

void DrawText(QPainter& painter, const ReportItem& item) {
  const QRectF box = ToQRect(item.Box);
  if (item.Opaque) painter.fillRect(box, ColourOf(item.BackColour));
  if (!item.Text.empty()) {
    const QFont font = ReportFont(item.Font);
    const QFontMetricsF metrics(font);
    QString text = platform::ToQString(item.Text);
    if (!item.WordWrap) text = WholeLettersWithin(font, text, box.width());
    const int flags = Qt::AlignLeft | Qt::AlignTop | (item.WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.setFont(font);
    painter.setPen(ColourOf(item.Font.Colour));
    // A label shows what fits its box; the clip is set only where a text
    // would pass its edges, and never cuts a line that begins in the box.
    const QRectF needed = metrics.boundingRect(box, flags, text);
    const bool clip = needed.width() > box.width() + 0.5 || needed.height() > box.height() + 0.5;
    if (clip) {
      painter.save();
      painter.setClipRect(item.ClipToBox ? box : TextClip(box, metrics), Qt::IntersectClip);
    }
    // Qt's own clip would be the bare box.
    painter.drawText(box, flags | Qt::TextDontClip, text);
    if (clip) painter.restore();
  }
  if (item.Frame) DrawFrame(painter, box, item.Frame);
}

class ImageCache {
 public:
  const QImage& Get(const std::string& path) {
    const QString key = QString::fromStdString(path);
    auto found = images_.find(key);
    if (found == images_.end()) found = images_.insert(key, QImage(key));
    return *found;
  }

 private:
  QHash<QString, QImage> images_;
};

void DrawItem(QPainter& painter, const ReportItem& item, ImageCache& images) {
  switch (item.Kind) {
    case ItemKind::Shape: DrawShape(painter, item); break;
    case ItemKind::Text: DrawText(painter, item); break;
    case ItemKind::Image: {
      const QImage& image = images.Get(item.ImagePath);
      if (!image.isNull()) painter.drawImage(ToQRect(item.Box), image);
      break;
    }
  }
}

void RenderItems(QPainter& painter, const ReportPage& page, ImageCache& images) {
  for (const ReportItem& item : page.Items) {
    if (item.Scale == 1 || !(item.Scale > 0)) {
      DrawItem(painter, item, images);
      continue;
    }
    // A shrunk item: drawn at its own size from its corner, scaled down.
    ReportItem own = item;
    own.Box = {0, 0, item.Box.Width / item.Scale, item.Box.Height / item.Scale};
    painter.save();
    painter.translate(item.Box.Left, item.Box.Top);
    painter.scale(item.Scale, item.Scale);
    DrawItem(painter, own, images);
    painter.restore();
  }
}

}  // namespace

QPageLayout PageLayoutOf(const PageSetup& setup) {
  const double width = setup.PaperWidth > 0 ? setup.PaperWidth : 210;
  const double height = setup.PaperHeight > 0 ? setup.PaperHeight : 297;
  const bool landscape = width > height;
  const QPageSize size(landscape ? QSizeF(height, width) : QSizeF(width, height), QPageSize::Millimeter);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

void RenderPage(QPainter& painter, const ReportPage& page) {
  ImageCache images;
  RenderItems(painter, page, images);
}

void RenderDocument(const ReportDocument& document, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return;
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Hatches scale with the page like everything else.
  painter.setRenderHint(QPainter::NonCosmeticBrushPatterns);
  painter.scale(device.logicalDpiX() / PixelsPerInch, device.logicalDpiY() / PixelsPerInch);
  const QPageRanges ranges = device.pageRanges();
  ImageCache images;
  bool first = true;
  for (std::size_t n = 0; n < document.Pages.size(); ++n) {
    if (!ranges.isEmpty() && !ranges.contains(static_cast<int>(n) + 1)) continue;
    if (!first) device.newPage();
    first = false;
    RenderItems(painter, document.Pages[n], images);
  }
  painter.end();
}

QByteArray PdfBytes(const ReportDocument& document) {
  if (document.Pages.empty()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(PageLayoutOf(document.Setup));
    writer.setTitle(platform::ToQString(document.Title));
    writer.setCreator(QStringLiteral("Zedavozi"));
    RenderDocument(document, writer);
  }
  buffer.close();
  return bytes;
}

bool WritePdf(const ReportDocument& document, const std::string& path) {
  const QByteArray bytes = PdfBytes(document);
  if (bytes.isEmpty()) {
    errno = ENODATA;
    return false;
  }
  return platform::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace report
