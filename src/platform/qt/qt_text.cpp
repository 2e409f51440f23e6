#include "platform/qt/qt_text.h"

#include "platform/code_page.h"

namespace platform {

QString ToQString(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  for (char c : cp1252) out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c))));
  return out;
}

bool FromQString(const QString& text, std::string& out) {
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    const int byte = UnicodeToCp1252(ch.unicode());
    if (byte < 0) return false;
    result += static_cast<char>(byte);
  }
  out = std::move(result);
  return true;
}

QString PathToQString(std::string_view path) { return QString::fromStdString(VisibleText(path)); }

}  // namespace platform
