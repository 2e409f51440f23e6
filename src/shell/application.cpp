#include "shell/application.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "generation/generation_wizard.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/lock_file.h"
#include "platform/user_interface.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "storage/file_messages.h"
#include "storage/data_module.h"
#include "storage/template_tables.h"
#include "widgets/program_locale.h"
#include "widgets/qt_user_interface.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SCarpetaDatos("SCarpetaDatos", "No se puede crear ni usar la carpeta de datos %s.");
const MessageKey SOtraInstancia(
    "SOtraInstancia",
    "Zedavozi ya est\xE1 abierto con la carpeta de datos %s.\\nCierre ese programa antes de abrirlo otra vez.");
const MessageKey SErrorInterno("SErrorInterno", "Error interno: %s");
const MessageKey SBloqueoInservible(
    "SBloqueoInservible",
    "No se puede usar ni sustituir el archivo de bloqueo %s (%s).\\nSi Zedavozi no est\xE1 abierto con esta "
    "carpeta de datos, borre ese archivo y abra el programa otra vez.");

// The program's own default files, carried in the executable.
constexpr const char* kDefaultFiles = ":/defaults";

QtMessageHandler previousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
  if (previousHandler) previousHandler(type, context, text);
}

void ShowStop(const std::string& text) {
  std::fprintf(stderr, "zedavozi: %s\n", platform::Cp1252ToUtf8(text).c_str());
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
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
  // No display name: Qt would append it to every window's title, which is
  // the window's own caption alone.
  app.setApplicationName("zedavozi");
  UseProgramLanguage(app);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  platform::SetStartFolder(folder.isEmpty() ? platform::DefaultStartFolder() : folder.toStdString());
  platform::SetUserInterface(&ApplicationUI());
  if (platform::EnsureFolder(platform::StartFolder())) return true;
  ShowStop(FormatMessage(SCarpetaDatos, ShownFileName(platform::StartFolder())));
  return false;
}

QtUserInterface& ApplicationUI() {
  static QtUserInterface ui;
  return ui;
}

StartFolderLock::StartFolderLock() = default;
StartFolderLock::~StartFolderLock() = default;

bool StartFolderLock::Acquire() {
  auto lock = std::make_unique<platform::LockFile>(platform::JoinPath(platform::StartFolder(), "zedavozi.lock"));
  switch (lock->Take("zedavozi")) {
    case platform::LockFile::Outcome::Taken:
      lock_ = std::move(lock);
      // No other program saves here now: what a save cut short left goes.
      platform::RemoveLeftoverTemporaries(platform::StartFolder());
      return true;
    case platform::LockFile::Outcome::Held:
      ShowStop(FormatMessage(SOtraInstancia, ShownFileName(platform::StartFolder())));
      return false;
    case platform::LockFile::Outcome::Unusable:
      break;
  }
  // Nothing stood there and the folder takes no file, or something stands
  // there that cannot go.
  std::error_code ignored;
  if (!std::filesystem::exists(std::filesystem::symlink_status(lock->Path(), ignored))) {
    ShowStop(FormatMessage(SCarpetaDatos, ShownFileName(platform::StartFolder())) +
             storage::FailureReason(lock->Error()));
  } else {
    std::string reason;
    if (!platform::Utf8ToCp1252(platform::FileErrorText(lock->Error()), reason)) reason.clear();
    ShowStop(FormatMessage(SBloqueoInservible, ShownFileName(lock->Path()), reason));
  }
  return false;
}

int SeedStartFolder() {
  int copied = 0;
  QDirIterator files(QString::fromLatin1(kDefaultFiles), QDir::Files);
  while (files.hasNext()) {
    files.next();
    const std::string name = files.fileName().toStdString();
    const std::string path = platform::ResolveFileName(platform::StartFolder(), name);
    if (platform::FileExists(path)) continue;
    QFile source(files.filePath());
    if (!source.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = source.readAll();
    if (platform::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
      ++copied;
    }
  }
  return copied;
}

namespace {

int RunSteps(QApplication& app, const std::function<void(TMainForm&)>& shown) {
  if (!InitialiseApplication(app)) return 1;
  StartFolderLock lock;
  if (!lock.Acquire()) return 1;
  // A file that cannot be copied leaves its texts to their compiled-in
  // Spanish defaults.
  SeedStartFolder();
  // The templates' base set, written on the first start; without it the
  // template editor says what it cannot open.
  static_cast<void>(EnsureTemplateTables());
  TDataMod dataModule;
  // The generation wizard lives in the generation room, below the shell.
  if (!FindWindowLauncher("TFormAsistenteGenerar")) {
    SetWindowLauncher("TFormAsistenteGenerar", [](QWidget* owner, int kind) { TFormAsistenteGenerar::Run(owner, kind); });
  }
  std::unique_ptr<TMainForm> window = TMainForm::Start();
  if (!window->ModelAllocated()) {
    TMainForm::ShowLowMemory("");
    return 1;
  }
  ApplicationUI().SetWindow(window.get());
  ApplicationUI().SetStatusWidgets(window->StatusLine(), window->OvcMeter1());
  // Without a window manager nothing maximises the window: it takes the
  // screen's room itself first.
  if (const QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
  // The data workspace is made when the first data set opens; none is kept
  // hidden until then.
  window->showMaximized();
  if (shown) QTimer::singleShot(0, window.get(), [&shown, &window] { shown(*window); });
  const int result = app.exec();
  // The main window's shut-down and the windows it owns; the data module
  // closes its tables last.
  window.reset();
  return result;
}

}  // namespace

int RunApplication(QApplication& app, const std::function<void(TMainForm&)>& shown) {
  int result = 1;
  try {
    result = RunSteps(app, shown);
  } catch (const std::exception& error) {
    ShowStop(FormatMessage(SErrorInterno, error.what()));
  }
  platform::SetUserInterface(nullptr);
  return result;
}
