/*
 * Converts what the user types or pastes into Windows-1252 text, and stored memo text back into
 * what a memo shows. TakeTypedText tries the whole conversion first, and only when that fails does
 * it walk the text to name each character that has no byte; RefuseUncodedCharacters reuses it for
 * its message. The two memo handlers run on textChanged and edit the memo under a QSignalBlocker,
 * so their own edits raise no further textChanged.
 */
#include "widgets/typed_text.h"

#include <QList>
#include <QStringList>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "widgets/table_work.h"

namespace {

// Singular and plural forms of one message; TakeTypedText picks between them by how many distinct
// characters it refused.
const MessageKey SCaracterNoValido("SCaracterNoValido",
                                   "El texto tiene un car\xE1""cter que no se puede guardar: %s");
const MessageKey SCaracteresNoValidos("SCaracteresNoValidos",
                                      "El texto tiene caracteres que no se pueden guardar: %s");

}  // namespace

bool TakeTypedText(const QString& typed, std::string& out) {
  if (platform::FromQString(typed, out)) return true;
  // Each character the code page lacks, once, shown by its code.
  QStringList refused;
  for (const char32_t ch : platform::ComposedText(typed).toUcs4()) {
    if (platform::UnicodeToCp1252(ch) >= 0) continue;
    // At least four hex digits, upper case: 0xE9 shows as U+00E9, and 0x1F600 as U+1F600.
    const QString code = QStringLiteral("U+%1").arg(static_cast<uint>(ch), 4, 16, QLatin1Char('0')).toUpper();
    if (!refused.contains(code)) refused.append(code);
  }
  const std::string named = refused.join(QStringLiteral(", ")).toStdString();
  platform::UI().ShowMessage(AttentionTitle,
                             FormatMessage(refused.size() > 1 ? SCaracteresNoValidos : SCaracterNoValido, named),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  return false;
}

std::string ShownFileName(std::string_view name) {
  std::string shown;
  if (platform::Utf8ToCp1252(name, shown)) return shown;
  // When the whole name fails, `shown` is cleared and rebuilt one code point at a time. toUcs4
  // joins a surrogate pair, so one character outside the BMP gives one '?'.
  shown.clear();
  for (const char32_t ch : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUcs4()) {
    const int byte = platform::UnicodeToCp1252(ch);
    shown += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return shown;
}

QString StoredMemoText(const QPlainTextEdit& memo) {
  QString text = memo.toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

QString ShownMemoText(std::string_view stored) {
  QString shown = platform::ToQString(stored);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // A lone CR is a line break too. One trailing break is then dropped, so "a\r\n" shows as "a".
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
  return shown;
}

void LimitMemoLength(QPlainTextEdit& memo, int stored) {
  QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo, [&memo, stored] {
    const QString text = memo.toPlainText();
    // The stored length counts each '\n' twice, since StoredMemoText makes it CR LF: "ab\nc" with
    // `stored` 4 gives 4 + 1 - 4 = 1 over.
    int excess = static_cast<int>(text.size() + text.count(QLatin1Char('\n'))) - stored;
    if (excess <= 0) return;
    // Back from the cursor over what was just typed, then from the end.
    QTextCursor cursor = memo.textCursor();
    const int end = cursor.position();
    int from = end;
    // Removing a '\n' frees two, so excess can end at -1, leaving the stored form one under the
    // limit.
    while (excess > 0 && from > 0) {
      --from;
      excess -= text[from] == QLatin1Char('\n') ? 2 : 1;
    }
    int tail = static_cast<int>(text.size());
    while (excess > 0 && tail > end) {
      --tail;
      excess -= text[tail] == QLatin1Char('\n') ? 2 : 1;
    }
    const QSignalBlocker quiet(&memo);
    // The tail goes first: removing text after `end` leaves `from` and `end` pointing at the same
    // characters.
    if (tail < text.size()) {
      QTextCursor last(memo.document());
      last.setPosition(tail);
      last.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      last.removeSelectedText();
    }
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    memo.setTextCursor(cursor);
  });
}

void RefuseUncodedCharacters(QPlainTextEdit& memo) {
  QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo, [&memo] {
    QString text = memo.toPlainText();
    // A letter and its accent that came apart become the letter they show,
    // in one step the user can undo, the cursor where it was.
    if (const QString composed = platform::ComposedText(text); composed != text) {
      const QSignalBlocker quiet(&memo);
      QTextCursor cursor = memo.textCursor();
      // The cursor's new place is the composed length of what stood before it: a letter plus a
      // combining accent before the cursor counts as one, not two.
      const int at = static_cast<int>(platform::ComposedText(text.left(cursor.position())).size());
      QTextCursor all(memo.document());
      all.select(QTextCursor::Document);
      all.insertText(composed);
      cursor.setPosition(std::min(at, static_cast<int>(composed.size())));
      memo.setTextCursor(cursor);
      text = composed;
    }
    std::string kept;
    if (platform::FromQString(text, kept)) return;
    // Out of the memo before the message shows, so that it never shows
    // what cannot be kept.
    {
      const QSignalBlocker quiet(&memo);
      QTextDocument* document = memo.document();
      QTextCursor cursor(document);
      // Backward, so a deletion never shifts a position still to visit. Paragraph and line
      // separators are the memo's line breaks and stay.
      for (int at = document->characterCount() - 1; at >= 0; --at) {
        char byte = 0;
        const QChar ch = document->characterAt(at);
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator || ByteOfChar(ch, byte)) continue;
        cursor.setPosition(at);
        cursor.deleteChar();
      }
    }
    // FromQString has just failed on the same text, so this only shows the message, naming the
    // characters taken out.
    static_cast<void>(TakeTypedText(text, kept));
  });
}
