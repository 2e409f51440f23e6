#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using namespace platform;

TEST(CodePage, SpecialBytesMapBothWays) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  } cases[] = {
      {0x41, U'A'},      {0x80, U'\u20AC'}, {0x85, U'\u2026'}, {0x8A, U'\u0160'}, {0x91, U'\u2018'},
      {0x96, U'\u2013'}, {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xBA, U'\u00BA'}, {0xD1, U'\u00D1'},
      {0xF1, U'\u00F1'}, {0xFF, U'\u00FF'},
      // Undefined in Windows-1252: kept as the C1 control of the same value.
      {0x81, U'\u0081'}, {0x8D, U'\u008D'}, {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x9D, U'\u009D'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(UnicodeToCp1252(c.unicode), c.byte) << int(c.byte);
  }
  // C1 controls that Windows-1252 uses for printable characters have no byte.
  EXPECT_EQ(UnicodeToCp1252(U'\u0080'), -1);
  EXPECT_EQ(UnicodeToCp1252(U'\u0099'), -1);
}

TEST(CodePage, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1252ToUtf8("Atenci\xF3n \x80"), "Atención €");
}

TEST(CodePage, UnencodableOrMalformedTextIsRefused) {
  struct Case {
    const char* utf8;
    std::size_t badOffset;
  } cases[] = {
      {"ab\xE2\x82\xAC" "c\xE4\xB8\xAD", 6},  // a CJK character after the euro sign
      {"ok \xF0\x9F\x98\x80", 3},              // an emoji
      {"x\xC3", 1},                            // truncated sequence
      {"\xC0\xAF", 0},                         // overlong encoding
      {"\xED\xA0\x80", 0},                     // a surrogate
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    std::size_t bad = 99;
    EXPECT_FALSE(Utf8ToCp1252(c.utf8, out, &bad)) << c.utf8;
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(bad, c.badOffset) << c.utf8;
  }
}

TEST(CodePage, CaseFoldingCoversLatinLetters) {
  EXPECT_EQ(ToUpperCp1252("a\xF1" "o \xE9\x9A\xFF\xDF\xF7"), "A\xD1O \xC9\x8A\x9F\xDF\xF7");
  EXPECT_EQ(ToLowerCp1252("\xC1LGEBRA \xD7"), "\xE1lgebra \xD7");
  EXPECT_TRUE(EqualsNoCaseCp1252("Espa\xF1ol", "ESPA\xD1OL"));
  EXPECT_FALSE(EqualsNoCaseCp1252("abc", "abd"));
}

TEST(CodePage, OemTextBecomesWindowsText) {
  // "Educación Física" and "Año" as an old DOS file holds them.
  EXPECT_EQ(Cp850ToCp1252("Educaci\xA2n F\xA1sica A\xA4o \xA5"), "Educaci\xF3n F\xEDsica A\xF1o \xD1");
  EXPECT_EQ(Cp850ToCp1252("\xC4\xB3\xDA"), "-|+");
}

// What shows nothing, or turns the text around, is named; what is not UTF-8
// is shown byte by byte; letters and symbols stay as they are.
TEST(CodePage, HiddenCharactersAreMadeVisible) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"Horario 2\xC2\xBA A\xC3\xB1o \xE2\x82\xAC \xE6\x97\xA5", "Horario 2\xC2\xBA A\xC3\xB1o \xE2\x82\xAC \xE6\x97\xA5"},
      {"foto\xE2\x80\xAEgpj", "foto<U+202E>gpj"},                      // right-to-left override
      {"a\xE2\x80\x8B" "b\xE2\x80\x8F" "c", "a<U+200B>b<U+200F>c"},    // zero-width space, direction mark
      {"\xEF\xBB\xBFx\xC2\xA0y\xC2\xAD", "<U+FEFF>x<U+00A0>y<U+00AD>"},  // byte order mark, no-break space, soft hyphen
      {"a\x7F" "b\xC2\x85", "a<U+007F>b<U+0085>"},                      // controls
      {"t\xF3\xA0\x80\x81", "t<U+E0001>"},                              // a tag
      {"horario_\xE9", "horario_<0xE9>"},                                // Windows-1252, not UTF-8
      {"a\xE2\x80", "a<0xE2><0x80>"},                                    // cut short
      {"\xC0\xAF", "<0xC0><0xAF>"},                                      // overlong
      // A "<" of the text that would read as a mark is a mark itself, so no
      // text shows as another does; one that would not stays as it is.
      {"escuela<0xE9>.DAT", "escuela<U+003C>0xE9>.DAT"},
      {"a<U+202E>b", "a<U+003C>U+202E>b"},
      {"<U+003C>", "<U+003C>U+003C>"},
      {"<\xE9 <\xE2\x80\xAE", "<<0xE9> <<U+202E>"},
      {"3<4 <b> <U+0041> <U+202E", "3<4 <b> <U+0041> <U+202E"},
      // A character beyond ASCII may be shown by its number (an accent apart).
      {"escuela<U+0301>.DAT", "escuela<U+003C>U+0301>.DAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleText(c.text), c.shown) << c.text;
    EXPECT_EQ(IsUtf8(c.text), std::string_view(c.shown).find("<0x") == std::string_view::npos) << c.text;
    // What the user copies from the shown text, or types as shown, is the text again.
    EXPECT_EQ(TextFromVisible(c.shown), c.text) << c.shown;
  }
  EXPECT_EQ(TextFromVisible("escuela<U+0301>.DAT"), "escuela\xCC\x81.DAT");
  // Marks that name no character, or one typed as it is, stay as they are typed.
  for (const char* typed : {"<0x41>", "<0xe9>", "<0x-1>", "<0xE>", "<U+0041>", "<U+0000>", "<U+202E", "<U+1234567>"}) {
    EXPECT_EQ(TextFromVisible(typed), typed);
  }
}

// Every text comes back from its shown form, so no two texts are shown
// alike: texts made of the pieces of marks, hidden characters and bytes that
// are not UTF-8, in every order.
TEST(CodePage, EveryTextComesBackFromItsShownForm) {
  const std::string_view pieces[] = {"<", ">", "0x", "U+", "E9", "3C", "202E", "0301", "0", "\xE9", "\xE2\x80\xAE", "\xC3\xB1"};
  std::mt19937 random(87);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int length = static_cast<int>(random() % 7); length > 0; --length) text += pieces[random() % std::size(pieces)];
    ASSERT_EQ(TextFromVisible(VisibleText(text)), text) << VisibleText(text);
  }
}
