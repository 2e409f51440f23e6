// libFuzzer target of what the cloud folder's server sends: a listing of
// the folder and an archive fetched from it. The input is the length of the
// listing (4 bytes, little-endian), the listing, then the archive.
//
// Every archive read from the listing must be a plain file name on a line
// of the listing, found again by the name its row shows (a name typed is
// matched as the grid shows it first, so another archive's own name may be
// that text). Of the copies moved aside under a name, the newest is one of
// that name whose place is ahead of every other's. The archive is read for the
// first listed name as an open does, and whole under a small limit: an
// entry handed back is one that was asked for and within its limit; a set
// of entries read is built into an archive again, which must read back to
// the same entries. Nothing may crash or hang, nor allocate more than the
// bytes it reads can need: run under a small malloc limit, a size an entry
// only claims shows as a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/rules/cloud_storage.h"
#include "fuzz/two_part_input.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/network.h"
#include "platform/zip_archive.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"

namespace {

// Small enough that the fuzzer reaches it with a short input.
constexpr std::uint64_t kSmallLimit = 4096;

std::vector<exchange::CloudArchive> CheckedArchives(std::string_view listing) {
  std::vector<exchange::CloudArchive> archives = exchange::CloudArchives(listing);
  int lastPosition = 0;
  for (const exchange::CloudArchive& archive : archives) {
    if (archive.Position <= lastPosition || !platform::IsPlainFileName(archive.Name) ||
        listing.find(archive.Name + ".zip") == std::string_view::npos) {
      __builtin_trap();
    }
    lastPosition = archive.Position;
    const exchange::CloudArchive* found =
        exchange::FindCloudArchive(archives, platform::VisibleText(archive.Name), false);
    if (!found || found->Name != archive.Name) __builtin_trap();
  }
  // The copies moved aside of a name: each one of it, on a line, and the
  // newest among them never also among the others, nor its place behind
  // theirs.
  for (const exchange::AsideArchive& aside : exchange::AsideArchives(listing)) {
    for (const std::string& other : aside.Others) {
      if (platform::NameBeforeAside(other) != aside.Archive || listing.find(other) == std::string_view::npos ||
          other == aside.File ||
          (!aside.File.empty() && platform::AsideOrder(other).value_or(0) >= platform::AsideOrder(aside.File))) {
        __builtin_trap();
      }
    }
    if (!aside.File.empty() && platform::NameBeforeAside(aside.File) != aside.Archive) __builtin_trap();
    if (exchange::NextAsideOrder(listing, aside.Archive) == 0) __builtin_trap();
  }
  return archives;
}

bool SameEntries(const std::vector<platform::ZipEntry>& a, const std::vector<platform::ZipEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Name != b[i].Name || a[i].Bytes != b[i].Bytes) return false;
  }
  return true;
}

void CheckArchive(std::string_view archive, const std::string& name) {
  exchange::CloudFiles files;
  const platform::ZipRead read = exchange::ReadCloudArchive(archive, name, files);
  if (read != platform::ZipRead::Read && (files.DataSet || files.Settings)) __builtin_trap();
  if (files.DataSet && (exchange::CloudEntryKind(files.DataSet->Name, name) != exchange::CloudEntry::DataSet ||
                        files.DataSet->Bytes.size() > LargestWrittenDataSetSize())) {
    __builtin_trap();
  }
  if (files.Settings && (exchange::CloudEntryKind(files.Settings->Name, name) != exchange::CloudEntry::Settings ||
                         files.Settings->Bytes.size() > ProgramSettingsSize)) {
    __builtin_trap();
  }

  std::vector<platform::ZipEntry> entries;
  const auto every = [](std::string_view) { return true; };
  if (!platform::ReadZipArchive(archive, every, kSmallLimit, entries)) return;
  for (const platform::ZipEntry& entry : entries) {
    if (entry.Bytes.size() > kSmallLimit) __builtin_trap();
  }
  // The library refuses an empty or repeated name; what it builds must
  // read back as it was given.
  std::string rebuilt;
  if (!platform::BuildZipArchive(entries, rebuilt)) return;
  std::vector<platform::ZipEntry> again;
  if (!platform::ReadZipArchive(rebuilt, every, kSmallLimit, again) || !SameEntries(entries, again)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto parts = SplitTwoParts(data, size);
  if (!parts) return 0;
  const auto [listing, archive] = *parts;
  const std::vector<exchange::CloudArchive> archives = CheckedArchives(listing);
  CheckArchive(archive, archives.empty() ? std::string("horario") : archives.front().Name);
  return 0;
}
