// The Qt boundary of text: the model and the files hold Windows-1252, the
// widgets hold QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view cp1252);

// False (and `out` unchanged) when the text has a character that
// Windows-1252 cannot encode; the caller tells the user, nothing is replaced.
[[nodiscard]] bool FromQString(const QString& text, std::string& out);

// A path or file name (the file system's bytes, UTF-8 as a rule) as the user
// is shown it: each byte that is not UTF-8 made visible ("<0xE9>"), and each
// character that would show nothing named (VisibleText).
QString PathToQString(std::string_view path);

}  // namespace platform
