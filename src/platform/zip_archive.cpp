#include "platform/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace platform {
namespace {

// The first read of an entry; each later one doubles what was read.
constexpr std::size_t kBlock = std::size_t(64) << 10;

using ArchiveSource = std::unique_ptr<zip_source_t, decltype(&zip_source_free)>;

// Discards an archive that was not closed on purpose.
struct OpenArchive {
  explicit OpenArchive(zip_t* zip) : zip(zip) {}
  ~OpenArchive() {
    if (zip) zip_discard(zip);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;
  zip_t* zip;
};

}  // namespace

bool BuildZipArchive(const std::vector<ZipEntry>& entries, std::string& archive) {
  zip_error_t error;
  zip_error_init(&error);
  // The archive is written into a buffer source that outlives the archive.
  const ArchiveSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error), &zip_source_free);
  zip_error_fini(&error);
  if (!buffer) return false;
  zip_source_keep(buffer.get());
  OpenArchive open(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr));
  if (!open.zip) {
    zip_source_free(buffer.get());  // the reference the archive did not take
    return false;
  }
  for (const ZipEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(open.zip, entry.Bytes.data(), entry.Bytes.size(), 0);
    if (!source) return false;
    if (zip_file_add(open.zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      return false;
    }
  }
  const int closed = zip_close(open.zip);
  if (closed != 0) return false;
  open.zip = nullptr;

  if (zip_source_open(buffer.get()) != 0) return false;
  std::string bytes;
  bool read = zip_source_seek(buffer.get(), 0, SEEK_END) == 0;
  const zip_int64_t size = read ? zip_source_tell(buffer.get()) : -1;
  read = size >= 0 && zip_source_seek(buffer.get(), 0, SEEK_SET) == 0;
  if (read) {
    bytes.resize(static_cast<std::size_t>(size));
    read = zip_source_read(buffer.get(), bytes.data(), bytes.size()) == size;
  }
  zip_source_close(buffer.get());
  if (!read) return false;
  archive = std::move(bytes);
  return true;
}

namespace {

// An entry the read takes, as the archive states it.
struct WantedEntry {
  zip_uint64_t Index;
  std::string Name;
  std::uint64_t Size;
};

ZipRead ReadEntries(zip_t* zip, const ZipEntryLimit& wanted, std::uint64_t total, const std::function<bool()>& goOn,
                    std::vector<ZipEntry>& found) {
  // The sizes first, from the central directory: a refusal costs nothing
  // inflated.
  std::vector<WantedEntry> taken;
  std::uint64_t stated = 0;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    if (!name) continue;
    const std::optional<std::uint64_t> limit = wanted(name);
    if (!limit) continue;
    zip_stat_t stat;
    if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return ZipRead::NotArchive;
    if (stat.size > *limit || stat.size > total - stated) return ZipRead::TooLarge;
    stated += stat.size;
    taken.push_back({index, name, stat.size});
  }
  for (const WantedEntry& entry : taken) {
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(zip, entry.Index, 0), &zip_fclose);
    if (!file) return ZipRead::NotArchive;
    // The stated size is the archive's word: the bytes grow as they come,
    // so that a few bytes that claim much cost no more than they are. One
    // byte more than it states shows an entry that lies.
    const std::uint64_t claimed = entry.Size + 1;
    std::string bytes;
    zip_int64_t read = 1;
    while (read > 0 && bytes.size() < claimed) {
      if (goOn && !goOn()) return ZipRead::Stopped;
      const std::size_t at = bytes.size();
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(claimed, at + std::max(at, kBlock))));
      read = zip_fread(file.get(), bytes.data() + at, bytes.size() - at);
      bytes.resize(at + static_cast<std::size_t>(std::max<zip_int64_t>(read, 0)));
    }
    if (read < 0 || bytes.size() != entry.Size) return ZipRead::NotArchive;
    found.push_back({entry.Name, std::move(bytes)});
  }
  return ZipRead::Read;
}

}  // namespace

ZipRead ReadLimitedZipArchive(std::string_view archive, const ZipEntryLimit& wanted, std::uint64_t total,
                              std::vector<ZipEntry>& entries, const std::function<bool()>& goOn) {
  entries.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return ZipRead::NotArchive;
  }
  OpenArchive open(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!open.zip) {
    zip_source_free(source);
    return ZipRead::NotArchive;
  }
  std::vector<ZipEntry> found;
  ZipRead result = ZipRead::NotArchive;
  // The limits keep an honest read small; memory may still run short, and
  // that is an answer too, not the end of the program.
  try {
    result = ReadEntries(open.zip, wanted, total, goOn, found);
  } catch (const std::bad_alloc&) {
    result = ZipRead::OutOfMemory;
  } catch (const std::length_error&) {
    result = ZipRead::OutOfMemory;
  }
  if (result == ZipRead::Read) entries = std::move(found);
  return result;
}

bool ReadZipArchive(std::string_view archive, const std::function<bool(std::string_view name)>& wanted,
                    std::uint64_t limit, std::vector<ZipEntry>& entries) {
  const auto each = [&](std::string_view name) { return wanted(name) ? std::optional(limit) : std::nullopt; };
  return ReadLimitedZipArchive(archive, each, std::numeric_limits<std::uint64_t>::max(), entries) == ZipRead::Read;
}

}  // namespace platform
