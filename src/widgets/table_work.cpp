#include "widgets/table_work.h"

#include <QChar>
#include <exception>
#include <string>
#include <utility>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/user_interface.h"
#include "widgets/typed_text.h"

namespace {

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
  std::string text;
  if (!TakeTypedText(typed, text)) return false;
  // A field holds one line of what shows: a tab or a line break pasted
  // into it (from a memo, from rows of a sheet) is taken out.
  std::erase_if(text, [](char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code < 0x20 || code == 0x7F;
  });
  out = std::move(text);
  return true;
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
