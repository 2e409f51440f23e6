#include "widgets/cut_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QString>

QString WholeLettersWithin(const QFont& font, const QString& line, double width) {
  const QFontMetricsF metrics(font);
  if (metrics.horizontalAdvance(line) <= width + 0.5) return line;
  // The outline's own extent: the font's bounding boxes are whole pixels.
  const auto inkRight = [&](const QString& text) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.boundingRect().right();
  };
  const QString mark(QChar(0x2026));
  // The letters whose advance with the mark reaches no further than a
  // line's height past the edge, then back to the last whole one that
  // leaves the mark room.
  qsizetype low = 0, high = line.size();
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(line.left(middle) + mark) <= width + metrics.height()) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  qsizetype letters = low;
  const auto trimmed = [&] {
    while (letters > 0 && line.at(letters - 1).isSpace()) --letters;
  };
  trimmed();
  // The mark stands whole within the width, by its ink and by its advance
  // (its own blank sides too, as a reader of the page measures it).
  const auto fits = [&](const QString& text) {
    return inkRight(text) <= width && metrics.horizontalAdvance(text) <= width + 0.5;
  };
  while (letters > 0 && !fits(line.left(letters) + mark)) {
    --letters;
    trimmed();
  }
  if (letters > 0) return line.left(letters) + mark;
  return fits(mark) ? mark : QString();
}
