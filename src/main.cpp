#include <QApplication>

#include "shell/application.h"

int main(int argc, char** argv) {
  PrepareEnvironment();
  QApplication app(argc, argv);
  return RunApplication(app);
}
