/*
 * Builds and shows the storage layer's messages to the user: message keys with Spanish default
 * texts, paths made showable in Windows-1252, the system's reason for a file error, and a
 * status-bar text tied to an object's lifetime. The open and write messages are built from these
 * parts and end in ShowStop.
 */
#include "storage/file_messages.h"

#include <algorithm>

#include "engine/model/engine_state.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace storage {

const MessageKey SImposibleAbrir("SImposibleAbrir", "Imposible abrir archivo.");
const MessageKey SImposibleGuardar("SImposibleGuardar", "Imposible guardar archivo.");
const MessageKey SArchivNoComp("SArchivNoComp", "Archivo incompatible.");
const MessageKey SArchivDanado("SArchivDanado", "Archivo da\xF1" "ado o incompleto.");
const MessageKey SArchivNoCabe("SArchivNoCabe", "Este archivo no cabe en la memoria.");

void ShowStop(std::string_view text) {
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

void ShowStop(const MessageKey& key) { ShowStop(MessageText(key)); }

std::string ShownPath(std::string_view path) {
  // As the user is shown names everywhere (a byte that is not UTF-8, a
  // control character named), then each character the code page lacks "?".
  const std::string visible = platform::VisibleText(path);
  std::string_view rest = visible;
  std::string shown;
  while (!rest.empty()) {
    std::string part;
    std::size_t bad = 0;
    // When the whole rest converts, it ends the result.
    if (platform::Utf8ToCp1252(rest, part, &bad)) return shown + part;
    // Otherwise, bad is the offset the conversion reports for the first character it could not
    // convert, and the text before that offset is kept.
    if (platform::Utf8ToCp1252(rest.substr(0, bad), part)) shown += part;
    shown += '?';
    const auto lead = static_cast<unsigned char>(rest[bad]);
    // The lead byte's UTF-8 length lets one "?" replace the whole character: a lead of 0xE0 or
    // above but below 0xF0 skips 3 bytes, and a stray continuation byte skips 1.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The min keeps the skip inside the text when the last character is cut short.
    rest.remove_prefix(std::min(rest.size(), bad + length));
  }
  return shown;
}

std::string FailureReason(int error) {
  std::string reason;
  // When the system's text does not convert, the number is shown instead, e.g. "errno 13".
  if (!platform::Utf8ToCp1252(platform::FileErrorText(error), reason)) reason = "errno " + std::to_string(error);
  return "\n" + reason;
}

std::string CannotOpenText(const std::string& path) {
  return MessageText(SImposibleAbrir) + " (" + ShownPath(path) + ")";
}

void ShowCannotOpen(const std::string& path) { ShowStop(CannotOpenText(path)); }

void ShowCannotWrite(const std::string& path, int error) {
  std::string text = MessageText(SImposibleGuardar) + " (" + ShownPath(path) + ")" + FailureReason(error);
  // The folder is what refuses: named, so that the user saves elsewhere.
  if (error == platform::FolderNotWritableError) text += " (" + ShownPath(platform::SavingFolder(path)) + ")";
  ShowStop(text);
}

WorkingStatus::WorkingStatus(const std::string& path) {
  platform::UI().SetStatusText(MessageText(STrabajando) + ": " + ShownPath(path));
}

// Empties the status text when the object ends, whatever text was set in the meantime.
WorkingStatus::~WorkingStatus() { platform::UI().SetStatusText(""); }

}  // namespace storage
