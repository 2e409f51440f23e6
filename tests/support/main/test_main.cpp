// The main of every test program without windows: the system language is
// taken from the environment, as the application takes it, so that a test
// that holds only under C fails where the tests run under another.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
