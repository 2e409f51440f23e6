// Fonts and colours of the reports on Qt. A report font of n points is
// drawn n x 96 / 72 report pixels high (rounded, as the platform the
// layouts were made on sized its fonts), without hinting and without
// kerning, so that a text measures the same on the screen, a printer and a
// PDF. The faces the layouts name (Arial, Courier New, Times New Roman) are
// drawn with fonts of the same metrics (Liberation Sans, Mono and Serif).
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <cstdint>

#include "reports/rules/report_paginator.h"

namespace report {

int FontPixelSize(int points);
QFont ReportFont(const FontSpec& font);

// Measures with the fonts the renderer draws with.
class QtTextMeasurer : public TextMeasurer {
 public:
  double TextWidth(const FontSpec& font, std::string_view text) override;
  double TextHeight(const FontSpec& font) override;
};

}  // namespace report
