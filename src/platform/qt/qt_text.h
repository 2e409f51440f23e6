// The Qt boundary of text: the model and the files hold Windows-1252, the
// widgets hold QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view cp1252);

// Text as the program takes it in (typed, pasted, dropped, a file's name):
// composed, Unicode NFC, so that a letter and its accent sent apart ("a"
// and U+0301, as some systems write file names and some programs copy) are
// the one letter they show.
QString ComposedText(const QString& text);

// The text composed, then in Windows-1252. False (and `out` unchanged) when
// it has a character that Windows-1252 cannot encode; the caller tells the
// user, nothing is replaced.
[[nodiscard]] bool FromQString(const QString& text, std::string& out);

// A path or file name (the file system's bytes, UTF-8 as a rule) as the user
// is shown it: each byte that is not UTF-8 made visible ("<0xE9>"), each
// character that would show nothing named (VisibleText), and in a name that
// is not composed each character that composing would join or replace
// ("escuela<U+0301>.DAT"), so that it never shows as the composed name does.
// TextFromVisible gives the bytes back.
QString PathToQString(std::string_view path);

// A file's name (the file system's bytes) taken as text: as VisibleText
// shows it, composed.
QString FileNameText(std::string_view name);

}  // namespace platform
