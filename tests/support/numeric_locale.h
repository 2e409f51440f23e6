// The C library's numbers under a given system language for the life of the
// object, as the Qt application takes LC_NUMERIC from the environment, then
// back. A machine without the locale leaves it unchanged and says so
// (Active() false); tools/install-deps.sh makes the decimal-comma one.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>

// A system language that writes a comma before the decimals.
inline constexpr const char* DecimalCommaLocale = "es_ES.UTF-8";

class NumericLocale {
 public:
  explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    active_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  NumericLocale(const NumericLocale&) = delete;
  NumericLocale& operator=(const NumericLocale&) = delete;

  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

// `make()` under the C locale and under the decimal-comma one: the texts
// (or bytes) it gives under each, C first. A machine without the
// decimal-comma locale fails the calling test.
template <typename Make>
auto UnderCAndDecimalComma(Make make) {
  decltype(make()) c, comma;
  {
    NumericLocale locale("C");
    c = make();
  }
  {
    NumericLocale locale(DecimalCommaLocale);
    EXPECT_TRUE(locale.Active()) << DecimalCommaLocale << " is not available: tools/install-deps.sh makes it";
    comma = make();
  }
  return std::pair(c, comma);
}
