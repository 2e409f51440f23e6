#include "platform/qt/qt_text.h"

#include <QList>

#include "platform/code_page.h"

namespace platform {

QString ToQString(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  for (char c : cp1252) out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c))));
  return out;
}

QString ComposedText(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

bool FromQString(const QString& text, std::string& out) {
  const QString composed = ComposedText(text);
  std::string result;
  result.reserve(static_cast<std::size_t>(composed.size()));
  for (QChar ch : composed) {
    const int byte = UnicodeToCp1252(ch.unicode());
    if (byte < 0) return false;
    result += static_cast<char>(byte);
  }
  out = std::move(result);
  return true;
}

QString PathToQString(std::string_view path) {
  const QString shown = QString::fromStdString(VisibleText(path));
  if (ComposedText(shown) == shown) return shown;
  // A name that composing would change (a letter and its accent apart) would
  // show as the composed name does: each character that composing joins to
  // the one before it or replaces is named, so that the two are told apart.
  QString named;
  char32_t previous = 0;
  for (const uint code : shown.toUcs4()) {
    const auto ch = static_cast<char32_t>(code);
    const QString alone = QString::fromUcs4(&ch, 1);
    bool composes = ch >= 0x80 && (QChar::combiningClass(ch) != 0 || ComposedText(alone) != alone);
    if (!composes && ch >= 0x80 && previous != 0) {
      const char32_t pair[] = {previous, ch};
      const QString both = QString::fromUcs4(pair, 2);
      composes = ComposedText(both) != both;
    }
    named += composes ? QString::asprintf("<U+%04X>", static_cast<unsigned>(ch)) : alone;
    previous = ch;
  }
  return named;
}

QString FileNameText(std::string_view name) { return ComposedText(QString::fromStdString(VisibleText(name))); }

}  // namespace platform
