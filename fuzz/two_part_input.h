// An input of two parts (a table and its memo file, a listing and an
// archive): the first part's length in 4 bytes, little-endian, then the
// first part, then the second, which is the rest. A length past the end
// makes the whole rest the first part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

// None for an input too short to hold the length.
inline std::optional<std::pair<std::string_view, std::string_view>> SplitTwoParts(const uint8_t* data,
                                                                                  std::size_t size) {
  uint32_t firstSize;
  if (size < sizeof firstSize) return std::nullopt;
  std::memcpy(&firstSize, data, sizeof firstSize);
  const std::string_view input(reinterpret_cast<const char*>(data) + sizeof firstSize, size - sizeof firstSize);
  const std::string_view first = input.substr(0, firstSize);
  return std::pair(first, input.substr(first.size()));
}
