// What the commands of zedavozi-bench show of a failure, on the error
// stream: the messages their scripted user was given, a model that could not
// be allocated.
#pragma once

#include <cstdio>

#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"

// Each message shown, one a line, in UTF-8.
inline void ReportMessages(const platform::ScriptedUserInterface& ui) {
  for (const platform::ScriptedUserInterface::Message& message : ui.Messages()) {
    std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(message.text).c_str());
  }
}

// Allocates the current model unless it is; false, said as "out of memory",
// when it could not be.
inline bool AllocateModelOrReport() {
  TimetableModel& model = Model();
  if (model.Allocated() || model.AllocateModel()) return true;
  std::fprintf(stderr, "out of memory\n");
  return false;
}
