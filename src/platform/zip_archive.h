// Zip archives in memory: one built from named entries, and the entries of
// one read back. What an entry's name means (and whether it may become a
// file) is the caller's to decide: nothing here writes a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ZipEntry {
  std::string Name;  // as the archive stores it
  std::string Bytes;
};

// A deflated archive of the entries, in their order. False when the
// library refuses one (an empty or repeated name).
[[nodiscard]] bool BuildZipArchive(const std::vector<ZipEntry>& entries, std::string& archive);

// The entries of the archive whose names `wanted` accepts, in the archive's
// order. False, with `entries` left empty, when the bytes are not an archive
// or a wanted entry cannot be read whole, or is larger than `limit` bytes
// (as it says or as it turns out).
[[nodiscard]] bool ReadZipArchive(std::string_view archive, const std::function<bool(std::string_view name)>& wanted,
                                  std::uint64_t limit, std::vector<ZipEntry>& entries);

}  // namespace platform
