/*
 * Runs one external converter and stops it as a group: the child calls setsid, so its pid is also
 * its group id, and Signal targets that group first. Start checks the path and the folder before
 * launching, and QProcess's end is passed on as Finished.
 */
#include "exchange/converter_process.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <unistd.h>

#include "platform/code_page.h"

namespace {

// Path bytes are read with QFile's file-name encoding, so the path checked is the same one that is
// launched.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string Cp1252(const QString& text) {
  std::string converted;
  // The reason is wanted in Windows-1252 for the message; text that cannot be converted falls back
  // to Latin-1.
  return platform::Utf8ToCp1252(text.toStdString(), converted) ? converted : text.toLatin1().toStdString();
}

}  // namespace

ConverterProcess::ConverterProcess(QObject* parent) : QObject(parent) {
  // Its output goes where the program's goes; it reads nothing.
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.setStandardInputFile(QProcess::nullDevice());
  // Runs in the child before the program does: setsid makes it the leader of a new group whose id
  // is its own pid.
  process_.setChildProcessModifier([] { ::setsid(); });
  connect(&process_, &QProcess::finished, this, [this] { emit Finished(); });
}

ConverterProcess::~ConverterProcess() {
  if (Running()) Kill();
}

bool ConverterProcess::Start(const std::string& program, const std::string& folder, const QStringList& arguments,
                             std::string& reason) {
  if (Running()) Kill();
  const QFileInfo file(FromPath(program));
  if (!file.exists()) {
    reason = "no existe el archivo";
  } else if (!file.isFile() || !file.isExecutable()) {
    reason = "no es un programa ejecutable";
  } else if (!QFileInfo(FromPath(folder)).isDir()) {
    reason = "no existe su carpeta de trabajo " + folder;
  } else {
    process_.setWorkingDirectory(FromPath(folder));
    process_.start(file.absoluteFilePath(), arguments);
    if (process_.waitForStarted()) return true;
    reason = Cp1252(process_.errorString());
  }
  return false;
}

bool ConverterProcess::Running() const { return process_.state() != QProcess::NotRunning; }

void ConverterProcess::Terminate() { Signal(SIGTERM); }

void ConverterProcess::Kill() {
  Signal(SIGKILL);
  process_.waitForFinished(5000);
}

void ConverterProcess::Signal(int signal) {
  const qint64 id = process_.processId();
  // Nothing is sent when no process runs or Qt knows no pid for it.
  if (!Running() || id <= 0) return;
  // The group the process leads, else (should it have left it) the process.
  if (::kill(static_cast<pid_t>(-id), signal) != 0) ::kill(static_cast<pid_t>(id), signal);
}
