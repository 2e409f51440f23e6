#include <QApplication>

#include "dataentry/rules/data_check_services.h"
#include "generation/change_window.h"
#include "platform/file_system.h"
#include "shell/application.h"
#include "solution/room_choice_dialog.h"

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  PrepareEnvironment();
  QApplication app(argc, argv);
  // The data window's table checks, wherever the data are checked.
  DataWindowServices dataEntry;
  SetDataEntryServices(&dataEntry);
  InstallChangeWindow();
  // The room a placement asks the user for.
  QtRoomChooser roomChoice;
  SetRoomChooser(&roomChoice);
  const int result = RunApplication(app);
  SetRoomChooser(nullptr);
  SetDataEntryServices(nullptr);
  return result;
}
