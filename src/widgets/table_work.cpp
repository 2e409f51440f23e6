#include "widgets/table_work.h"

#include <QList>
#include <exception>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SCaracterNoValido("SCaracterNoValido",
                                   "El texto tiene un car\xE1""cter que no se puede guardar: %s");

const MessageKey SwwBorrarRegistro("SwwBorrarRegistro", "\xBF" "Borrar registro actual?");

}  // namespace

bool ConfirmRecordDelete() {
  return platform::UI().ShowMessage(WarningTitle, MessageText(SwwBorrarRegistro), platform::MessageIcon::Question,
                                    platform::MessageButtons::OkCancel) == platform::MessageAnswer::Ok;
}

bool RunTableWork(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const dbase::Abort&) {
    return false;
  } catch (const std::exception& error) {
    platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    return false;
  }
}

bool TakeFieldText(const QString& typed, std::string& out) {
  if (platform::FromQString(typed, out)) return true;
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

QChar CharOfByte(char byte) {
  return QChar(static_cast<char16_t>(platform::Cp1252ToUnicode(static_cast<unsigned char>(byte))));
}

bool ByteOfChar(QChar ch, char& byte) {
  const int code = platform::UnicodeToCp1252(ch.unicode());
  if (code < 0) return false;
  byte = static_cast<char>(code);
  return true;
}
