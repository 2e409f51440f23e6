#include "widgets/table_work.h"

#include <QChar>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/user_interface.h"
#include "storage/field_rules.h"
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

bool TakeFieldText(const QString& typed, std::string& out, std::string_view title) {
  std::string text;
  if (!TakeTypedText(typed, text)) return false;
  // One cell copied from a grid or a sheet ends in its line break.
  if (text.ends_with("\r\n")) text.resize(text.size() - 2);
  else if (text.ends_with('\n') || text.ends_with('\r')) text.pop_back();
  const auto control = [](char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code < 0x20 || code == 0x7F;
  };
  // A line break or a tab between two values (two cells of a sheet) would
  // join them into another value: the whole text is refused.
  const auto first = std::find_if_not(text.begin(), text.end(), control);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), control).base();
  if (first < last && std::any_of(first, last, control)) {
    RefuseFieldText(title, text);
    return false;
  }
  // Other control characters around the value (from a memo) are taken out.
  std::erase_if(text, control);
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
