// Values the checks derive from fixed records (a line's masks, an entity's
// masks, a line's rooms), one per record index, worked out once for the
// memos in force (MemoScope, session_rings.h) and given again after that.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/session_rings.h"

template <typename Value>
class MemoSlots {
 public:
  // The value for the index, made by build(Value&) unless the memos in force
  // already hold it. With no memos in force, or for a negative index, it is
  // made into `scratch` every time.
  template <typename Build>
  const Value& Get(int32_t index, const Build& build, Value& scratch) {
    const uint64_t generation = MemoGeneration();
    const std::size_t at = static_cast<std::size_t>(index);
    // Asked at every test: the value already made answers first.
    if (generation != 0 && index >= 0 && at < stamps_.size() && stamps_[at] == generation) return *values_[at];
    if (generation == 0 || index < 0) {
      build(scratch);
      return scratch;
    }
    if (at >= stamps_.size()) {
      stamps_.resize(at + 1, 0);
      values_.resize(at + 1);
    }
    if (!values_[at]) values_[at] = std::make_unique<Value>();
    if (stamps_[at] != generation) {
      build(*values_[at]);
      stamps_[at] = generation;
    }
    return *values_[at];
  }

 private:
  std::vector<uint64_t> stamps_;
  std::vector<std::unique_ptr<Value>> values_;
};
