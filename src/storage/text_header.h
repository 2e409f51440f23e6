// The text header that opens the data-set file and the legacy solution
// files: a tag token ("ROZEDU-V", the version letter, ".00D" or the like)
// and decimal numbers, separated by blanks, as "%s%d%d..." reads them. The
// binary part begins one byte after the last number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/model/engine_state.h"

namespace storage {

// The format's prefix: the first eight characters of every tag.
inline constexpr std::size_t TagPrefixLength = 8;
// A token longer than the tag buffer is no tag.
inline constexpr std::size_t MaxTagLength = DataFileTagSize - 1;

inline bool IsHeaderBlank(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\f' || byte == '\v';
}

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The version letter of a tag that carries the format's prefix (compared
// without regard to case), upper-cased, since versions compare by
// character code; 0 when the tag is not one of the format's.
inline char TagVersion(std::string_view tag) {
  if (tag.size() <= TagPrefixLength) return 0;
  for (std::size_t i = 0; i < TagPrefixLength; ++i) {
    if (UpperAscii(tag[i]) != CurrentDataFileTag[i]) return 0;
  }
  return UpperAscii(tag[TagPrefixLength]);
}

// Reads the header from the start of a file.
class TextHeaderReader {
 public:
  explicit TextHeaderReader(std::string_view bytes) : bytes_(bytes) {}

  // The first token: at most MaxTagLength characters and followed by a
  // blank; false otherwise.
  [[nodiscard]] bool Tag(std::string_view& tag) {
    std::size_t at = position_;
    while (at < bytes_.size() && at - position_ <= MaxTagLength && !IsHeaderBlank(static_cast<unsigned char>(bytes_[at]))) {
      ++at;
    }
    if (at == position_ || at - position_ > MaxTagLength || at >= bytes_.size()) return false;
    tag = bytes_.substr(position_, at - position_);
    position_ = at;
    return true;
  }

  // "-123" after any blanks, at most ten digits, within 32 bits and
  // followed by a blank; false otherwise.
  [[nodiscard]] bool Number(int32_t& value) {
    std::size_t at = position_;
    while (at < bytes_.size() && IsHeaderBlank(static_cast<unsigned char>(bytes_[at]))) ++at;
    bool negative = false;
    if (at < bytes_.size() && (bytes_[at] == '-' || bytes_[at] == '+')) negative = bytes_[at++] == '-';
    int64_t magnitude = 0;
    int digits = 0;
    while (at < bytes_.size() && bytes_[at] >= '0' && bytes_[at] <= '9') {
      magnitude = magnitude * 10 + (bytes_[at++] - '0');
      if (++digits > 10) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (digits == 0 || signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    if (at >= bytes_.size() || !IsHeaderBlank(static_cast<unsigned char>(bytes_[at]))) return false;
    value = static_cast<int32_t>(signedValue);
    position_ = at;
    return true;
  }

  // Where the binary part begins: one byte (the blank) after what was read.
  std::size_t End() const { return position_ + 1; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace storage
