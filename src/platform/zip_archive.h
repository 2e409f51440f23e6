// Zip archives in memory: one built from named entries, and the entries of
// one read back. What an entry's name means (and whether it may become a
// file) is the caller's to decide: nothing here writes a file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// How a read of an archive ended.
enum class ZipRead {
  Read,         // the wanted entries are read whole
  NotArchive,   // not an archive, or a wanted entry cannot be read whole
  TooLarge,     // a wanted entry, or all of them together, hold more than allowed
  OutOfMemory,  // the memory for an entry could not be had
  Stopped,      // the waiting function asked to stop
};

// The most bytes an entry of that name may hold; none for an entry that is
// not wanted, which is never inflated.
using ZipEntryLimit = std::function<std::optional<std::uint64_t>(std::string_view name)>;

// The entries of the archive that `wanted` gives a limit, in the archive's
// order. Every wanted entry is judged by the size the archive states before
// any is inflated: one stated above its limit, or all of them together
// above `total`, refuses the archive whole at once (`wanted` is asked about
// no entry after it); an entry is inflated up to the
// size it states and one byte more, which shows one that lies. `goOn` is
// called between the blocks of an entry; false stops the read. `entries`
// are left empty unless the result is Read.
[[nodiscard]] ZipRead ReadLimitedZipArchive(std::string_view archive, const ZipEntryLimit& wanted, std::uint64_t total,
                                            std::vector<ZipEntry>& entries, const std::function<bool()>& goOn = {});

// ReadLimitedZipArchive of the entries whose names `wanted` accepts, each
// of at most `limit` bytes, together of any size. False, with `entries` empty, unless they are read.
[[nodiscard]] bool ReadZipArchive(std::string_view archive, const std::function<bool(std::string_view name)>& wanted,
                                  std::uint64_t limit, std::vector<ZipEntry>& entries);

}  // namespace platform
