// The main window of the application.
#pragma once

#include <QMainWindow>

class QLabel;
class QProgressBar;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  // The first panel of the status bar and its progress meter.
  QLabel* StatusLine() const { return statusLine_; }
  QProgressBar* OvcMeter1() const { return meter_; }

 private:
  QLabel* statusLine_;
  QProgressBar* meter_;
};

// The main window while it exists.
extern TMainForm* MainForm;
