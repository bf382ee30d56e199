// A minimal reader of a ZIP archive's central directory, for what libzip does not tell: whether
// an entry's stored name holds a NUL byte (libzip turns NULs into spaces). Internal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace file_tools::zipdir {

struct RawEntry {
  bool name_has_nul = false;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
};

// Reads the central directory of the archive open at `fd` (`size` bytes long). Every
// end-of-central-directory record found from the end backwards is tried until one yields a
// directory that `accept` agrees with. nullopt when none does.
std::optional<std::vector<RawEntry>> read_central_directory(
    int fd, std::uint64_t size, const std::function<bool(const std::vector<RawEntry>&)>& accept);

}  // namespace file_tools::zipdir
