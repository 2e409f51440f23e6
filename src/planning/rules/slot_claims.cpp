/*
 * Keeps one flag per slot handed out plus a count, so Claim skips slots already given out even
 * while the model still shows them free.
 */
#include "planning/rules/slot_claims.h"

namespace planning {

int SlotClaims::Claim(int capacity, const std::function<bool(int slot)>& freeInModel) {
  for (int slot = 0; slot < capacity; ++slot) {
    if (Claimed(slot) || !freeInModel(slot)) continue;
    // The vector grows to `capacity` only when a slot lies past its end; slots it never reached
    // read as not claimed.
    if (claimed_.size() <= static_cast<std::size_t>(slot)) claimed_.resize(static_cast<std::size_t>(capacity), false);
    claimed_[static_cast<std::size_t>(slot)] = true;
    ++count_;
    return slot;
  }
  return -1;
}

void SlotClaims::Release(int slot) {
  if (!Claimed(slot)) return;
  claimed_[static_cast<std::size_t>(slot)] = false;
  --count_;
}

bool SlotClaims::Claimed(int slot) const {
  return slot >= 0 && static_cast<std::size_t>(slot) < claimed_.size() && claimed_[static_cast<std::size_t>(slot)];
}

}  // namespace planning
