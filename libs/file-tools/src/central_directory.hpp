// A minimal reader of a ZIP archive's central directory, for what libzip does not tell: an
// entry's name as stored (libzip turns NULs into spaces and reads a name flagged UTF-8 that is
// not as code page 437) and where its local header lies. Internal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace file_tools::zipdir {

struct RawEntry {
  std::string name;  // the bytes as stored
  bool name_has_nul = false;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;  // general purpose bits; 0x800: the name is UTF-8
  std::uint64_t compressed_size = 0;
  std::uint64_t local_offset = 0;    // of the local header
  std::uint64_t central_offset = 0;  // of this record
};

// Reads the central directory of the archive open at `fd` (`size` bytes long). Every
// end-of-central-directory record found from the end backwards is tried until one yields a
// directory that `accept` agrees with. nullopt when none does.
std::optional<std::vector<RawEntry>> read_central_directory(
    int fd, std::uint64_t size, const std::function<bool(const std::vector<RawEntry>&)>& accept);

// Why the archive must not be extracted, or "" when nothing is wrong: an entry's local header
// missing or naming the entry otherwise than the directory does, or two entries whose local
// headers and data overlap (many entries inflating one stream: a zip bomb). Entries of the
// same name are fine.
std::string check_local_headers(int fd, std::uint64_t size, const std::vector<RawEntry>& entries);

}  // namespace file_tools::zipdir
