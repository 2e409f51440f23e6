/*
 * Builds in-memory zip archives whose entries inflate to runs of zero bytes, without compressing
 * those bytes at all. Zeros makes, on first use, the deflate of one megabyte of zeros, the closing
 * empty block and that megabyte's CRC. Each entry gets an EntrySource, through which Callback
 * serves that megabyte block repeated Megabytes times and then the end block, and reports the CRC
 * and the true or stated size. ZeroArchive writes every entry into a buffer source and copies the
 * finished archive out as a string.
 */
#include "bench/zero_archive.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

// A raw deflate stream of zeros: one megabyte deflated and flushed whole,
// so that the dictionary starts afresh after it and the same bytes follow
// for every further megabyte, then the empty last block.
struct ZeroStream {
  std::string Megabyte;
  std::string End;
  uLong MegabyteCrc = 0;
};

const ZeroStream& Zeros() {
  static const ZeroStream stream = [] {
    ZeroStream made;
    const std::vector<unsigned char> zeros(kMegabyte, 0);
    made.MegabyteCrc = crc32(crc32(0, nullptr, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    z_stream z{};
    // Negative window bits give raw deflate with no zlib header or trailer, the form a zip entry
    // stores.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_RLE);
    std::vector<unsigned char> out(kMegabyte);
    const auto run = [&](int flush, std::string& into) {
      // Output that fills the whole buffer may leave more pending, so the call repeats until some
      // space stays free.
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        into.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
      } while (z.avail_out == 0);
    };
    z.next_in = const_cast<unsigned char*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    run(Z_FULL_FLUSH, made.Megabyte);
    // The megabyte was consumed by the flush above, so finishing adds only the last, empty block.
    run(Z_FINISH, made.End);
    deflateEnd(&z);
    return made;
  }();
  return stream;
}

// The deflated data of one entry, handed to libzip as already compressed
// so that it is copied as it is.
struct EntrySource {
  std::uint64_t Megabytes = 0;
  std::uint64_t StatedSize = 0;
  std::uint64_t At = 0;  // bytes of the deflated data handed out so far

  std::uint64_t DeflatedSize() const { return Megabytes * Zeros().Megabyte.size() + Zeros().End.size(); }
  char ByteAt(std::uint64_t at) const {
    const std::string& block = Zeros().Megabyte;
    const std::uint64_t blocks = Megabytes * block.size();
    // With a block of B bytes and Megabytes 2, offsets 0 to 2B-1 cycle through the block and
    // offset 2B is End's first byte.
    return at < blocks ? block[at % block.size()] : Zeros().End[at - blocks];
  }
};

zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<EntrySource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->At = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::uint64_t count = std::min<std::uint64_t>(length, source->DeflatedSize() - source->At);
      char* into = static_cast<char*>(data);
      for (std::uint64_t i = 0; i < count; ++i) into[i] = source->ByteAt(source->At + i);
      source->At += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      const std::uint64_t size = source->Megabytes * kMegabyte;
      uLong crc = crc32(0, nullptr, 0);
      // crc32_combine joins the running CRC with one more megabyte's, so 3 MiB of zeros needs
      // three combines and no pass over the data.
      for (std::uint64_t m = 0; m < source->Megabytes; ++m) crc = crc32_combine(crc, Zeros().MegabyteCrc, kMegabyte);
      // A nonzero StatedSize goes into the headers in place of the real inflated size.
      stat->size = source->StatedSize ? source->StatedSize : size;
      stat->comp_size = source->DeflatedSize();
      stat->crc = static_cast<zip_uint32_t>(crc);
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

}  // namespace

std::string ZeroArchive(const std::vector<ZeroEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!buffer) return {};
  const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> kept(buffer, &zip_source_free);
  // The extra reference keeps the buffer alive after zip_close, so the archive can be read back
  // from it; kept drops that reference on every return.
  zip_source_keep(buffer);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  if (!zip) {
    zip_source_free(buffer);
    return {};
  }
  std::vector<EntrySource> sources;
  // Reserving first means push_back never reallocates, so each pointer handed to libzip stays
  // valid until zip_close.
  sources.reserve(entries.size());
  for (const ZeroEntry& entry : entries) {
    sources.push_back({entry.Megabytes, entry.StatedSize, 0});
    zip_source_t* source = zip_source_function(zip, &Callback, &sources.back());
    if (!source || zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(zip);
      return {};
    }
  }
  // Closing is when libzip pulls every entry through Callback and writes the archive into the
  // buffer.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    return {};
  }
  std::string bytes;
  // The size comes from seeking to the end, then the whole archive is read in one call; a short
  // read returns an empty string.
  if (zip_source_open(buffer) != 0) return {};
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    if (zip_source_read(buffer, bytes.data(), bytes.size()) != size) bytes.clear();
  }
  zip_source_close(buffer);
  return bytes;
}
