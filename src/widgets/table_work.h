// Table work started by the user from a control: a record hook's Abort ends
// it without a word (the hook has said what it had to), a failed table
// operation with its message; nothing escapes into Qt's event handling.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

// Asks "¿Borrar registro actual?"; true when the user agrees.
[[nodiscard]] bool ConfirmRecordDelete();

// Runs `work`; false when it ended early.
[[nodiscard]] bool RunTableWork(const std::function<void()>& work);

// The Windows-1252 text of what the user typed or pasted into the field
// called `title`: the rule of every typed text (typed_text.h TakeTypedText),
// a character the code page lacks refused with a message that names it; one
// line break at the end (a copied cell) left out; a line break or a tab
// between two values refused whole with the field's message (false, `out`
// unchanged); other control characters taken out.
[[nodiscard]] bool TakeFieldText(const QString& typed, std::string& out, std::string_view title);

// A Windows-1252 byte as the user sees it, and back; false when `ch` has no
// byte in the code page.
QChar CharOfByte(char byte);
[[nodiscard]] bool ByteOfChar(QChar ch, char& byte);
