#include "widgets/typed_text.h"

#include <QList>
#include <cmath>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_record.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SCaracterNoValido("SCaracterNoValido",
                                   "El texto tiene un car\xE1""cter que no se puede guardar: %s");
const MessageKey SNumeroFueraRango("SNumeroFueraRango", "El valor %s no es v\xE1lido: debe ser un n\xFAmero entre %d y %d.");

}  // namespace

bool TakeTypedText(const QString& typed, std::string& out) {
  if (platform::FromQString(typed, out)) return true;
  // The first character the code page lacks, shown by its code.
  QString refused;
  for (const char32_t ch : typed.toUcs4()) {
    if (platform::UnicodeToCp1252(ch) < 0) {
      refused = QStringLiteral("U+%1").arg(static_cast<uint>(ch), 4, 16, QLatin1Char('0')).toUpper();
      break;
    }
  }
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SCaracterNoValido, refused.toStdString()),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  return false;
}

bool TakeTypedNumber(std::string_view text, const NumberRange& range) {
  if (!range.Limited()) return true;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  double value = 0;
  if (dbase::ParseNumber(text, value) && value == std::floor(value) && value >= range.Low && value <= range.High) {
    return true;
  }
  const std::string shown(text.substr(first, text.find_last_not_of(' ') - first + 1));
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SNumeroFueraRango, shown, range.Low, range.High),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  return false;
}

std::string ShownFileName(std::string_view name) {
  std::string shown;
  if (platform::Utf8ToCp1252(name, shown)) return shown;
  shown.clear();
  for (const char32_t ch : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUcs4()) {
    const int byte = platform::UnicodeToCp1252(ch);
    shown += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return shown;
}
