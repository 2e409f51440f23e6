#include <QApplication>
#include <cstdio>

#include "dataentry/rules/data_check_services.h"
#include "shell/application.h"
#include "shell/main_form.h"
#include "widgets/qt_user_interface.h"

int main(int argc, char** argv) {
  PrepareEnvironment();
  QApplication app(argc, argv);
  if (!InitialiseApplication(app)) {
    std::fprintf(stderr, "zedavozi: cannot create the data folder\n");
    return 1;
  }
  // The data window's table checks, wherever the data are checked.
  DataWindowServices dataEntry;
  SetDataEntryServices(&dataEntry);
  TMainForm window;
  MainForm = &window;
  ApplicationUI().SetWindow(&window);
  ApplicationUI().SetStatusWidgets(window.StatusLine(), window.OvcMeter1());
  window.show();
  const int result = app.exec();
  platform::SetUserInterface(nullptr);
  MainForm = nullptr;
  SetDataEntryServices(nullptr);
  return result;
}
