// What the user types, on its way into the model and the files: Windows-1252
// text. A character that the code page lacks is refused with a message that
// names it, never replaced.
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QPlainTextEdit;

// The Windows-1252 text of `typed`; false after the message, `out` unchanged.
[[nodiscard]] bool TakeTypedText(const QString& typed, std::string& out);

// A file or folder name (UTF-8, as the file system has it) as the messages
// show it: Windows-1252, with "?" for a character the code page lacks. For
// showing only, never for storing.
std::string ShownFileName(std::string_view name);

// A memo's text as the model and the data sets keep it: lines ended by
// CR LF.
QString StoredMemoText(const QPlainTextEdit& memo);
// A stored text (Windows-1252, CR LF) as a memo shows it: without the empty
// line a trailing line break would leave.
QString ShownMemoText(std::string_view stored);
// Keeps a memo within `stored` characters of its stored form (a line break
// counts two): what is typed or pasted beyond that is taken back at the
// cursor, so that the memo never shows more than is kept.
void LimitMemoLength(QPlainTextEdit& memo, int stored);
// Keeps a memo within Windows-1252: a character the code page lacks, typed,
// pasted or dropped, is taken out at once and named by the message of
// TakeTypedText; everything else stays. Installed before the memo's other
// handlers of textChanged, they see the text as it is kept.
void RefuseUncodedCharacters(QPlainTextEdit& memo);
