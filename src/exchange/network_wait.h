// While a dialog waits on the network, a window names the step under way
// and offers "Cancelar". It is modal to the whole program: nothing else
// takes the user's input meanwhile (the waits let window messages run, so
// that the windows keep painting, and a click or a key elsewhere, a close
// of the main window included, is refused). The dialog's own components are
// held for the length of the action too, and the dialog does not close (it
// asks whether waits are under way). The messages a step shows are windows
// of their own and take input as ever.
#pragma once

#include <QDialog>
#include <memory>
#include <string_view>

#include "exchange/rules/service_accounts.h"
#include "widgets/form_base.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The window of a network step: its name, a moving bar and "Cancelar".
class NetworkProgressDialog : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit NetworkProgressDialog(QWidget* owner = nullptr);

  // Shows the window, modal to the whole program, naming the step (plain
  // text: it may hold a name from the server).
  void ShowStep(const QString& step);
  bool Cancelled() const { return cancelled_; }
  // "Cancelar" offered again, for a wait of its own.
  void OfferCancel();

  QLabel* LPaso() const { return step_; }
  QPushButton* BCancelar() const { return cancel_; }

  // "Cancelar", Esc and the window's close button stop the step.
  void reject() override;

 private:
  QLabel* step_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

// The network steps of one action of a dialog: `panel` (the dialog's
// components) is disabled and `waits` counted up for as long as this
// lives; each step shows the progress window, and a step the user cancels
// stops every later one of the action.
class NetworkWait : public exchange::NetworkProgress {
 public:
  NetworkWait(QWidget& panel, int& waits);
  ~NetworkWait() override;
  NetworkWait(const NetworkWait&) = delete;
  NetworkWait& operator=(const NetworkWait&) = delete;

  void Begin(std::string_view step) override;
  void End() override;
  bool Waiting() override;
  // The clean-up names itself and offers "Cancelar" again: a cancel of the
  // step before it does not stop it, one of its own does.
  void BeginCleanUp(std::string_view step) override;
  bool CleanUpWaiting() override;

  bool Cancelled() const { return stepCancelled_ || (window_ && window_->Cancelled()); }

 private:
  QWidget& panel_;
  int& waits_;
  std::unique_ptr<NetworkProgressDialog> window_;
  bool cleaningUp_ = false;
  bool stepCancelled_ = false;  // the step before the clean-up
};
