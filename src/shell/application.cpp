#include "shell/application.h"

#include <QApplication>
#include <QStandardPaths>
#include <QtGlobal>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "widgets/qt_user_interface.h"

namespace {

QtMessageHandler previousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
  if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

void PrepareEnvironment() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) {
    const std::string folder = "/tmp/runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    ::chmod(folder.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  previousHandler = qInstallMessageHandler(FilterMessages);
}

bool InitialiseApplication(QApplication& app) {
  app.setApplicationName("zedavozi");
  app.setApplicationDisplayName(kApplicationTitle);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  platform::SetStartFolder(folder.isEmpty() ? platform::DefaultStartFolder() : folder.toStdString());
  platform::SetUserInterface(&ApplicationUI());
  return platform::EnsureFolder(platform::StartFolder());
}

QtUserInterface& ApplicationUI() {
  static QtUserInterface ui;
  return ui;
}
