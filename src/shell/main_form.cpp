#include "shell/main_form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), statusLine_(new QLabel(this)), meter_(new QProgressBar(this)) {
  setObjectName("MainForm");
  setWindowTitle(QApplication::applicationDisplayName());
  statusLine_->setObjectName("StatusLine");
  meter_->setObjectName("OvcMeter1");
  meter_->setRange(0, 100);
  meter_->setValue(0);
  meter_->setMaximumWidth(200);
  statusBar()->addWidget(statusLine_, 1);
  statusBar()->addPermanentWidget(meter_);
  resize(1024, 720);
}
