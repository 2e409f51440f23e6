// The main of every test program that builds windows: one QApplication for
// the whole program, on the offscreen platform, with its data folder (and
// so StartFolder) under a fresh temporary home that goes with the program.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/temp_folder.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TempFolder home;
  ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  app.setApplicationName("zedavozi-test");
  return RUN_ALL_TESTS();
}
