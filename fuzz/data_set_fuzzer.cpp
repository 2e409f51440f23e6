// libFuzzer target of the data-set reader (build and run: see
// CMakeLists.txt). Every input is decoded into the current model; a file
// the reader accepts must be written, read and written again to the same
// bytes, and nothing may crash, hang or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/model/engine_state.h"
#include "fuzz/model_target.h"
#include "storage/data_set_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return InitializeModelTarget(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A decode that stopped at the header leaves the model untouched (its tag
  // stays cleared) and needs no emptying.
  if (DataFileTag[0] != 0) EmptyModel();
  if (DecodeDataSet(std::string_view(reinterpret_cast<const char*>(data), size)) != DataSetReadResult::Loaded) {
    return 0;
  }
  CheckDataSetRoundTrip();
  return 0;
}
