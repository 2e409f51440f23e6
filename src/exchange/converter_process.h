// A converter program run as a process of its own. It is started in a
// process group of its own, so that ending it ends whatever it started
// too (a converter is often a script around another program), and it is
// never left running when its owner goes.
#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <string>

class ConverterProcess : public QObject {
  Q_OBJECT

 public:
  explicit ConverterProcess(QObject* parent = nullptr);
  ~ConverterProcess() override;

  // Starts `program` (a path) in `folder` with the arguments. False, with
  // the reason (Windows-1252, for a message), when it does not start: no
  // such file, not a program, or the system refused it. A process started
  // before is killed first.
  [[nodiscard]] bool Start(const std::string& program, const std::string& folder, const QStringList& arguments,
                           std::string& reason);

  bool Running() const;
  // Asks the process group to end (SIGTERM).
  void Terminate();
  // Ends the process group at once (SIGKILL) and waits until the process is
  // gone.
  void Kill();

 signals:
  // The process has ended, by itself or stopped.
  void Finished();

 private:
  void Signal(int signal);

  QProcess process_;
};
