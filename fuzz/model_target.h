// What the fuzz targets of the data-set readers share: messages and progress
// that go nowhere, the current model allocated once and emptied between
// reads, and the round trip every data set read must come through.
#pragma once

#include <string>
#include <string_view>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"

// Progress and messages go nowhere: a recording interface would grow with
// every input.
class SilentUserInterface : public platform::UserInterface {
 public:
  platform::MessageAnswer ShowMessage(std::string_view, std::string_view, platform::MessageIcon,
                                      platform::MessageButtons,
                                      std::optional<platform::MessageAnswer> = std::nullopt) override {
    return platform::MessageAnswer::Ok;
  }
  void SetStatusText(std::string_view) override {}
  void SetProgress(int) override {}
  void SetBusy(bool) override {}
  void PumpMessages() override {}
};

// LLVMFuzzerInitialize's work: the silent interface in place and the model
// allocated; 1 when it cannot be.
inline int InitializeModelTarget() {
  static SilentUserInterface silent;
  platform::SetUserInterface(&silent);
  if (!Model().AllocateModel()) return 1;
  Model().ClearSolution(1);
  return 0;
}

// The model as a new read expects it.
inline void EmptyModel() {
  TimetableModel& m = Model();
  m.FreeSubjectLineDerived();
  m.ResetModel();
  m.ClearSolution(1);
  DataFileTag.fill(0);
}

// The data set in the model is written, read and written again: the two
// images must be the same bytes.
inline void CheckDataSetRoundTrip() {
  const std::string first = EncodeDataSet(Model());
  EmptyModel();
  if (DecodeDataSet(first) != DataSetReadResult::Loaded) __builtin_trap();
  if (EncodeDataSet(Model()) != first) __builtin_trap();
}
