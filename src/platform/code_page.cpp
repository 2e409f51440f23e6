#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

namespace platform {
namespace {

// Windows-1252 0x80..0x9F; the undefined bytes keep their C1 control value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code page 850, 0x80..0xFF, already mapped to Windows-1252 bytes. Box
// drawing and shading become '+', '-', '|' and '#'; the dotless i becomes
// 'i' and the double low line '_'.
constexpr std::array<unsigned char, 128> kCp850ToCp1252 = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    '#',  '#',  '#',  '|',  '+',  0xC1, 0xC2, 0xC0, 0xA9, '+',  '|',  '+',  '+',  0xA2, 0xA5, '+',
    '+',  '+',  '+',  '+',  '-',  '+',  0xE3, 0xC3, '+',  '+',  '+',  '+',  '+',  '-',  '+',  0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 'i',  0xCD, 0xCE, 0xCF, '+',  '+',  '#',  '#',  0xA6, 0xCC, '#',
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, '_',  0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, '#',  0xA0};

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Decodes one UTF-8 character at `pos`; returns false on malformed input.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& ch) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  if (lead < 0x80) {
    ch = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    ch = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    ch = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    ch = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  if (pos + extra >= text.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (ch < kMinimum[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  pos += extra + 1;
  return true;
}

// The characters VisibleText makes visible: controls, format characters
// (direction marks and overrides, joiners, the byte order mark, the tags),
// variation selectors, the spaces other than the blank and the fillers
// that look like one.
constexpr std::pair<char32_t, char32_t> kHiddenCharacters[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x206F},   {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool Hidden(char32_t ch) {
  return std::any_of(std::begin(kHiddenCharacters), std::end(kHiddenCharacters),
                     [ch](const auto& range) { return ch >= range.first && ch <= range.second; });
}

// A character beyond ASCII that the user may be shown by its number (a
// letter's accent apart, in a name that looks like a composed one).
bool Named(char32_t ch) { return ch >= 0x80 && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF); }

// The length of the mark of a byte or of a character that `shown` starts
// with ("<0xE9>", "<U+202E>"), its bytes added to `text`; 0, and nothing
// added, when it starts with none.
std::size_t ReadMark(std::string_view shown, std::string& text) {
  // The value of a mark's `count` hex digits.
  const auto hex = [](std::string_view digits, std::size_t count, char32_t& value) {
    if (digits.size() < count) return false;
    value = 0;
    for (const char digit : digits.substr(0, count)) {
      const int next = HexDigitValue(digit);
      if (next < 0) return false;
      value = value * 16 + static_cast<char32_t>(next);
    }
    return true;
  };
  const std::size_t close = shown.find('>');
  char32_t value = 0;
  if (shown.starts_with("<0x") && close == 5 && hex(shown.substr(3), 2, value) && value >= 0x80) {
    text += static_cast<char>(value);
  } else if (shown.starts_with("<U+") && close != std::string_view::npos && close >= 7 && close <= 9 &&
             hex(shown.substr(3), close - 3, value) && value != 0 && (Hidden(value) || value == '<' || Named(value))) {
    AppendUtf8(text, value);
  } else {
    return 0;
  }
  return close + 1;
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

int UnicodeToCp1252(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == ch) return 0x80 + i;
  }
  return -1;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 4);
  for (char c : cp1252) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out, std::size_t* badOffset) {
  std::string result;
  result.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t ch = 0;
    const int byte = DecodeUtf8(utf8, pos, ch) ? UnicodeToCp1252(ch) : -1;
    if (byte < 0) {
      if (badOffset) *badOffset = start;
      return false;
    }
    result += static_cast<char>(byte);
  }
  out = std::move(result);
  return true;
}

bool IsUtf8(std::string_view text) {
  std::size_t pos = 0;
  char32_t ch = 0;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos, ch)) return false;
  }
  return true;
}

std::string VisibleText(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  std::string unused;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t ch = 0;
    char mark[16];
    if (!DecodeUtf8(utf8, pos, ch)) {
      std::snprintf(mark, sizeof mark, "<0x%02X>", static_cast<unsigned>(static_cast<unsigned char>(utf8[start])));
      shown += mark;
      pos = start + 1;
    } else if (Hidden(ch) || (ch == '<' && ReadMark(utf8.substr(start), unused) > 0)) {
      // A "<" that would be read as the start of a mark is a mark itself,
      // so that "a<0xE9>" typed as text never shows as the byte does.
      std::snprintf(mark, sizeof mark, "<U+%04X>", static_cast<unsigned>(ch));
      shown += mark;
    } else {
      shown += utf8.substr(start, pos - start);
    }
  }
  return shown;
}

int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

std::string TextFromVisible(std::string_view shown) {
  std::string text;
  text.reserve(shown.size());
  std::size_t pos = 0;
  while (pos < shown.size()) {
    const std::size_t mark = ReadMark(shown.substr(pos), text);
    if (mark == 0) text += shown[pos++];
    pos += mark;
  }
  return text;
}

std::string Cp850ToCp1252(std::string_view cp850) {
  std::string out(cp850);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) c = static_cast<char>(kCp850ToCp1252[byte - 0x80]);
  }
  return out;
}

unsigned char ToLowerCp1252(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) return byte + 0x20;
  switch (byte) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return byte;
  }
}

unsigned char ToUpperCp1252(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)) return byte - 0x20;
  switch (byte) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return byte;
  }
}

std::string ToLowerCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(ToLowerCp1252(static_cast<unsigned char>(c)));
  return out;
}

std::string ToUpperCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(ToUpperCp1252(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCaseCp1252(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLowerCp1252(static_cast<unsigned char>(a[i])) != ToLowerCp1252(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace platform
