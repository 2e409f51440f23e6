// What the user types, on its way into the model and the files: Windows-1252
// text. A character that the code page lacks is refused with a message that
// names it, never replaced.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// The Windows-1252 text of `typed`; false after the message, `out` unchanged.
[[nodiscard]] bool TakeTypedText(const QString& typed, std::string& out);

// A file or folder name (UTF-8, as the file system has it) as the messages
// show it: Windows-1252, with "?" for a character the code page lacks. For
// showing only, never for storing.
std::string ShownFileName(std::string_view name);
