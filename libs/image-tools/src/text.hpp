// Numbers in messages and documents, written with std::to_chars so that no locale can touch them.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace image_tools::detail {

inline std::string decimal(std::uint64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

}  // namespace image_tools::detail
