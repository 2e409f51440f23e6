#include "platform/qt/qt_text.h"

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

QString PathToQString(std::string_view path) { return QString::fromStdString(VisibleText(path)); }

QString FileNameText(std::string_view name) { return ComposedText(PathToQString(name)); }

}  // namespace platform
