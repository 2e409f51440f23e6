// Byte images in and out of the storage files. Records are little-endian
// images of the in-memory structures, which this machine holds in the same
// order, so a record travels as a block copy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian images");

namespace storage {

// Reads from a block of bytes; a read that would pass the end copies nothing
// and answers false.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }
  bool AtEnd() const { return position_ == bytes_.size(); }

  [[nodiscard]] bool Read(void* target, std::size_t size) {
    if (size > Remaining()) return false;
    std::memcpy(target, bytes_.data() + position_, size);
    position_ += size;
    return true;
  }

  template <typename Record>
  [[nodiscard]] bool ReadRecord(Record& record) {
    return Read(static_cast<void*>(&record), sizeof record);
  }

  // The next `size` bytes without copying; empty (and nothing consumed) when
  // fewer remain.
  [[nodiscard]] bool Take(std::size_t size, std::string_view& out) {
    if (size > Remaining()) return false;
    out = bytes_.substr(position_, size);
    position_ += size;
    return true;
  }

  // The next byte without consuming it; -1 at the end.
  int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(bytes_[position_]); }
  void Skip(std::size_t size) { position_ += size < Remaining() ? size : Remaining(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// Appends to a byte string.
class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}

  void Write(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }

  template <typename Record>
  void WriteRecord(const Record& record) {
    Write(static_cast<const void*>(&record), sizeof record);
  }

  void WriteText(std::string_view text) { out_.append(text); }
  void WriteZeros(std::size_t size) { out_.append(size, '\0'); }

  // The low 16 bits of a value.
  void WriteUInt16(int32_t value) {
    const uint16_t low = static_cast<uint16_t>(value);
    WriteRecord(low);
  }

 private:
  std::string& out_;
};

}  // namespace storage
