// Zip archives of entries that hold nothing but zero bytes, each of any
// size, as a hostile server would offer them: a few hundred bytes of the
// archive per megabyte an entry inflates to. The deflated data is made
// once per megabyte and repeated, so an archive that inflates to gigabytes
// is built in milliseconds and never held inflated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZeroEntry {
  std::string Name;
  std::uint64_t Megabytes = 0;  // the zero bytes it inflates to, in MiB
  // The size its headers state, when it is to lie about it; 0 states the
  // truth.
  std::uint64_t StatedSize = 0;
};

// The archive of the entries in their order; empty when libzip refuses it.
std::string ZeroArchive(const std::vector<ZeroEntry>& entries);
