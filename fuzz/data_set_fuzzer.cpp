// libFuzzer target of the data-set reader (build and run: see
// CMakeLists.txt). Every input is decoded into the current model; a file
// the reader accepts must be written, read and written again to the same
// bytes, and nothing may crash, hang or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"

namespace {

// Progress and messages go nowhere: a recording interface would grow with
// every input.
class SilentUserInterface : public platform::UserInterface {
 public:
  platform::MessageAnswer ShowMessage(std::string_view, std::string_view, platform::MessageIcon,
                                      platform::MessageButtons) override {
    return platform::MessageAnswer::Ok;
  }
  void SetStatusText(std::string_view) override {}
  void SetProgress(int) override {}
  void SetBusy(bool) override {}
  void PumpMessages() override {}
};

// The model as a new read expects it. A decode that stopped at the header
// leaves the model untouched (its tag stays cleared) and needs no emptying.
void EmptyModel() {
  TimetableModel& m = Model();
  if (DataFileTag[0] == 0) return;
  m.FreeSubjectLineDerived();
  m.ResetModel();
  m.ClearSolution(1);
  DataFileTag.fill(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static SilentUserInterface silent;
  platform::SetUserInterface(&silent);
  if (!Model().AllocateModel()) return 1;
  Model().ClearSolution(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  EmptyModel();
  if (DecodeDataSet(std::string_view(reinterpret_cast<const char*>(data), size)) != DataSetReadResult::Loaded) {
    return 0;
  }
  const std::string first = EncodeDataSet(Model());
  EmptyModel();
  if (DecodeDataSet(first) != DataSetReadResult::Loaded) __builtin_trap();
  if (EncodeDataSet(Model()) != first) __builtin_trap();
  return 0;
}
