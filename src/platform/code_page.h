// Text conversion between the Windows-1252 bytes that files, dBase fields
// and model records hold, and the UTF-8 of the rest of the system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character of one Windows-1252 byte. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control of the same value, as Windows does, so every byte round-trips.
char32_t Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a Unicode character, or -1 when it has none.
int UnicodeToCp1252(char32_t ch);

std::string Cp1252ToUtf8(std::string_view cp1252);

// Converts UTF-8 text to Windows-1252. Text that Windows-1252 cannot encode
// (or that is not valid UTF-8) is refused: the result is false, `out` is left
// unchanged and `badOffset`, when given, receives the byte offset of the first
// character that could not be converted.
[[nodiscard]] bool Utf8ToCp1252(std::string_view utf8, std::string& out, std::size_t* badOffset = nullptr);

// True when the bytes are valid UTF-8.
bool IsUtf8(std::string_view text);

// UTF-8 text from outside (a name a server lists) as the user is shown it:
// each character that shows nothing or changes how the others show (a
// control, a direction mark or override, a joiner, a space other than the
// blank) as "<U+202E>", each byte that is not UTF-8 as "<0xE9>", and a "<"
// of the text itself that starts a mark TextFromVisible reads as
// "<U+003C>"; the rest as it is. Two names that look alike are shown apart,
// and two names are never shown alike.
std::string VisibleText(std::string_view utf8);
// The value of an upper-case hexadecimal digit ("0" to "9", "A" to "F"), as
// the program writes bytes in text; -1 for any other character.
int HexDigitValue(char digit);

// The text that VisibleText showed so: each "<0xE9>" back to its byte, each
// "<U+202E>" of a hidden character, of "<" or of any character beyond ASCII
// (as a name's accent apart is shown) back to the character (but for NUL,
// which no name holds); the rest as it is.
std::string TextFromVisible(std::string_view shown);

// Legacy OEM text (code page 850) as Windows-1252; characters that
// Windows-1252 lacks (box drawing, a few symbols) become the nearest
// Windows-1252 character, as the system's OEM-to-ANSI conversion does.
std::string Cp850ToCp1252(std::string_view cp850);

// Case folding of Windows-1252 letters (ASCII and the accented Latin letters).
unsigned char ToLowerCp1252(unsigned char byte);
unsigned char ToUpperCp1252(unsigned char byte);
std::string ToLowerCp1252(std::string_view text);
std::string ToUpperCp1252(std::string_view text);
bool EqualsNoCaseCp1252(std::string_view a, std::string_view b);

}  // namespace platform
