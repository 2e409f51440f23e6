#include <QApplication>
#include <cstdio>

#include "platform/file_system.h"
#include "shell/application.h"
#include "shell/main_form.h"
#include "widgets/qt_user_interface.h"

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  PrepareEnvironment();
  QApplication app(argc, argv);
  if (!InitialiseApplication(app)) {
    std::fprintf(stderr, "zedavozi: cannot create the data folder\n");
    return 1;
  }
  TMainForm window;
  MainForm = &window;
  ApplicationUI().SetWindow(&window);
  ApplicationUI().SetStatusWidgets(window.StatusLine(), window.OvcMeter1());
  window.show();
  const int result = app.exec();
  platform::SetUserInterface(nullptr);
  MainForm = nullptr;
  return result;
}
