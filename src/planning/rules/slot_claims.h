// The model slots a dialog hands out to the rows it appends itself: the
// rows reach the model only with the data window's commit after the dialog,
// so a slot the model shows free may already belong to one of them.
#pragma once

#include <functional>
#include <vector>

namespace planning {

class SlotClaims {
 public:
  // The first slot below `capacity` that `freeInModel` says is free and that
  // has not been handed out yet; from then on it is. -1 when there is none.
  int Claim(int capacity, const std::function<bool(int slot)>& freeInModel);
  // The slot may be handed out again.
  void Release(int slot);
  bool Claimed(int slot) const;
  int Count() const { return count_; }

 private:
  std::vector<bool> claimed_;
  int count_ = 0;
};

}  // namespace planning
