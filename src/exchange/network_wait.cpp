#include "exchange/network_wait.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

NetworkProgressDialog::NetworkProgressDialog(QWidget* owner)
    : Form(owner, "FormEsperaRed", "Conexión con el servidor") {
  step_ = Named<QLabel>(this, "LPaso");
  step_->setTextFormat(Qt::PlainText);
  step_->setWordWrap(true);
  step_->setMinimumWidth(380);
  bar_ = Named<QProgressBar>(this, "PBEspera");
  // How long a step takes is not known: the bar moves to show it goes on.
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  cancel_ = Named<QPushButton>(this, "BCancelar", "Cancelar");
  cancel_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->addWidget(step_);
  layout->addSpacing(8);
  layout->addWidget(bar_);
  layout->addSpacing(10);
  layout->addLayout(buttons);
  setWindowModality(Qt::ApplicationModal);

  connect(cancel_, &QPushButton::clicked, this, &NetworkProgressDialog::reject);
}

void NetworkProgressDialog::ShowStep(const QString& step) {
  step_->setText(step);
  if (!isVisible()) show();
  // A step of more lines than the one before takes the room they need: the
  // window does not grow with its wrapped label on its own.
  layout()->activate();
  const int needed = layout()->totalHeightForWidth(width());
  if (needed > height()) resize(width(), needed);
  activateWindow();
}

void NetworkProgressDialog::OfferCancel() {
  cancelled_ = false;
  cancel_->setEnabled(true);
}

void NetworkProgressDialog::reject() {
  cancelled_ = true;
  cancel_->setEnabled(false);
}

NetworkWait::NetworkWait(QWidget& panel, int& waits) : panel_(panel), waits_(waits) {
  if (waits_++ == 0) panel_.setEnabled(false);
}

NetworkWait::~NetworkWait() {
  window_.reset();
  if (--waits_ == 0) panel_.setEnabled(true);
}

void NetworkWait::Begin(std::string_view step) {
  if (!window_) {
    // Over the dialog, or over its owner while the dialog is not shown yet.
    QWidget* dialog = panel_.window();
    window_ = CreateForm<NetworkProgressDialog>(dialog->isVisible() ? dialog : dialog->parentWidget());
  }
  window_->ShowStep(platform::ToQString(step));
}

void NetworkWait::End() {
  if (window_) window_->hide();
}

bool NetworkWait::Waiting() {
  // A busy cursor must not hide that "Cancelar" can be pressed.
  if (const QCursor* cursor = QApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor) {
    QApplication::changeOverrideCursor(Qt::BusyCursor);
  }
  platform::UI().PumpMessages();
  return !Cancelled();
}

void NetworkWait::BeginCleanUp(std::string_view step) {
  Begin(step);
  // Once: a clean-up the user stopped stays stopped for the rest of it.
  if (!cleaningUp_) {
    cleaningUp_ = true;
    stepCancelled_ = stepCancelled_ || window_->Cancelled();
    window_->OfferCancel();
  }
}

bool NetworkWait::CleanUpWaiting() {
  (void)Waiting();
  return !window_ || !window_->Cancelled();
}
