#include <QApplication>

#include "dataentry/rules/data_check_services.h"
#include "generation/change_window.h"
#include "platform/file_system.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  PrepareEnvironment();
  QApplication app(argc, argv);
  // The data window's table checks, wherever the data are checked.
  DataWindowServices dataEntry;
  SetDataEntryServices(&dataEntry);
  InstallChangeWindow();
  const int result = RunApplication(app);
  SetDataEntryServices(nullptr);
  return result;
}
