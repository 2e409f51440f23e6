// Numbers as text in one form whatever the system's language: written as
// printf writes them under C, read with a point or a comma before the
// decimals.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "support/numeric_locale.h"

namespace {

// Gives the reference text: snprintf runs while a NumericLocale for "C" lives in this scope, into
// a 512-byte buffer.
std::string CPrintf(const char* format, double value) {
  NumericLocale c("C");
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

TEST(NumberText, RealsAreWrittenAsUnderCWhateverTheSystemLanguage) {
  // A trailing '|' is cut before FormatReal and put back after it, while CPrintf prints it from
  // the format. Either way the bar marks where left-justified padding ends.
  const char* formats[] = {"%1.1f", "%.1f", "%3.1f", "%2.1f", "%.2f", "%.4f", "%f", "%8.3f", "%-8.2f|", "%+.1f",
                           "% .1f", "%08.2f", "%.0f", "%#.0f", "%g", "%.15g", "%G", "%10.3e", "%E", "%.3g",
                           "%-+12.4g|"};
  // Covers negative zero, infinity, rounding cases such as 9.9999999, and values that %g writes
  // with an exponent.
  const double values[] = {0.0, -0.0, 0.5, 7.0, -3.25, 2.5, 0.05, 1234.5678, 1e-5, 123456789.0, 9.9999999, 1e20,
                           -0.04, std::numeric_limits<double>::infinity(), 1.0 / 3};
  // The lambda's texts come back as two vectors, c and comma. Below, each entry of c is compared
  // with C printf, and comma with c.
  const auto [c, comma] = UnderCAndDecimalComma([&] {
    std::vector<std::string> texts;
    for (const char* format : formats) {
      std::string shown(format);
      const bool bar = shown.back() == '|';
      if (bar) shown.pop_back();
      for (double value : values) texts.push_back(platform::FormatReal(shown, value) + (bar ? "|" : ""));
    }
    return texts;
  });
  // k walks the texts in the same format-major order in which they were pushed.
  std::size_t k = 0;
  for (const char* format : formats) {
    for (double value : values) {
      SCOPED_TRACE(testing::Message() << format << " of " << value);
      EXPECT_EQ(c[k], CPrintf(format, value));
      EXPECT_EQ(comma[k], c[k]);
      ++k;
    }
  }
  // Rejected forms: empty, a lone %, an integer conversion, star widths, no leading %, trailing
  // text, precision 999 and a length modifier. Each one gives an empty string.
  for (const char* wrong : {"", "%", "%d", "%*.*f", "1.1f", "%1.1f ", "%.999f", "%1.1lf"}) {
    EXPECT_EQ(platform::FormatReal(wrong, 1.5), "") << wrong;
  }
}

TEST(NumberText, NumberFieldsAreRightAlignedWithoutANegativeZero) {
  EXPECT_EQ(platform::FixedNumber(4, 20, 6), "            4.000000");
  // -0.001 rounds to zero at two decimals and shows no minus sign.
  EXPECT_EQ(platform::FixedNumber(-0.001, 6, 2), "  0.00");
  // Printf rounds the exact half -2.5 to even, so -2.
  EXPECT_EQ(platform::FixedNumber(-2.5, 5, 0), "   -2");
  EXPECT_EQ(platform::FixedNumber(123456, 3, 0), "123456") << "too wide: the caller refuses it";
  EXPECT_EQ(platform::FormatNumber(0.5), "0.5");
  // Fifteen significant digits, as %.15g writes them.
  EXPECT_EQ(platform::FormatNumber(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(platform::FormatNumber(-12), "-12");
}

TEST(NumberText, ADecimalIsReadWithAPointOrAComma) {
  struct Case {
    const char* text;
    bool whole;        // ParseNumber takes it
    double value;      // ParseNumber's value when taken
    double leading;    // LeadingNumber's value
  };
  // "1e3" shows that ParseNumber accepts an exponent while LeadingNumber stops before it;
  // "1.234,5" stops at the second separator.
  const Case cases[] = {
      {"4,000000", true, 4, 4},
      {"   4,500000", true, 4.5, 4.5},
      {" -0,5 ", true, -0.5, -0.5},
      {"7.000000", true, 7, 7},
      {",5", true, 0.5, 0.5},
      {"1e3", true, 1000, 1},
      {"12", true, 12, 12},
      {"1,2.3", false, 0, 1.2},
      {"4,5 horas", false, 0, 4.5},
      {"2\xBD", false, 0, 2},
      {"1.234,5", false, 0, 1.234},
      {",", false, 0, 0},
      {"", false, 0, 0},
      {"inf", false, 0, 0},
      {"x4", false, 0, 0},
  };
  const auto [c, comma] = UnderCAndDecimalComma([&] {
    std::vector<double> read;
    for (const Case& k : cases) {
      double value = 0;
      // NaN marks a rejected text, so the checks use isnan, since NaN never compares equal.
      read.push_back(platform::ParseNumber(k.text, value) ? value : std::nan(""));
      read.push_back(platform::LeadingNumber(k.text));
    }
    return read;
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.text);
    for (const std::vector<double>* read : {&c, &comma}) {
      if (k.whole) {
        // Entries alternate: 2*i holds ParseNumber's result and 2*i+1 holds LeadingNumber's.
        EXPECT_EQ((*read)[2 * i], k.value);
      } else {
        EXPECT_TRUE(std::isnan((*read)[2 * i]));
      }
      EXPECT_EQ((*read)[2 * i + 1], k.leading);
    }
  }
}
