#include "exchange/network_wait.h"

#include <QWidget>

NetworkWait::NetworkWait(QWidget& panel, int& waits, bool busy) : panel_(panel), waits_(waits) {
  if (busy) busy_.emplace();
  if (waits_++ == 0) panel_.setEnabled(false);
}

NetworkWait::~NetworkWait() {
  if (--waits_ == 0) panel_.setEnabled(true);
}
