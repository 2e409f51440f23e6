// A dialog that waits on the network keeps painting meanwhile (the waits
// let window messages run), so for the length of the wait its components
// are held: the panel that holds them takes no input, and the dialog does
// not close (it asks Waiting()). The messages a step shows are windows of
// their own and take input as ever.
#pragma once

#include <optional>

#include "platform/user_interface.h"

class QWidget;

class NetworkWait {
 public:
  // With `busy`, the busy cursor for as long.
  NetworkWait(QWidget& panel, int& waits, bool busy);
  ~NetworkWait();
  NetworkWait(const NetworkWait&) = delete;
  NetworkWait& operator=(const NetworkWait&) = delete;

 private:
  QWidget& panel_;
  int& waits_;
  std::optional<platform::BusyCursor> busy_;
};
