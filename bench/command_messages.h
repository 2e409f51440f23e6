// What the commands of zedavozi-bench show of a failure: the messages their
// scripted user was given, on the error stream.
#pragma once

#include <cstdio>

#include "platform/code_page.h"
#include "platform/user_interface.h"

// Each message shown, one a line, in UTF-8.
inline void ReportMessages(const platform::ScriptedUserInterface& ui) {
  for (const platform::ScriptedUserInterface::Message& message : ui.Messages()) {
    std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(message.text).c_str());
  }
}
