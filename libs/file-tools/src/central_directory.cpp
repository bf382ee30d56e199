/*
 * Parses a ZIP archive's directory straight from the descriptor and checks it against the header
 * in front of each entry's data. The search runs backwards from the end of the file, parse turns a
 * candidate end record into entries, and the caller's accept decides whether to keep them or
 * search on. The resulting list is what check_local_headers needs as input. Reads go through
 * pread, so the descriptor's own position is neither used nor moved.
 */
#include "central_directory.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace file_tools::zipdir {

namespace {

// Builds the value byte by byte, lowest first, so it works at any alignment and on any host byte
// order: 0x34 0x12 gives 0x1234.
std::uint16_t u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(u16(p)) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}
std::uint64_t u64(const unsigned char* p) {
  return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}

// Delivers exactly len bytes or fails. Short reads are continued, and meeting the end of the file
// early is a failure, so after true a caller may index out up to len.
bool read_at(int fd, std::uint64_t offset, std::size_t len, std::string& out) {
  out.resize(len);
  std::size_t done = 0;
  while (done < len) {
    ssize_t n = ::pread(fd, out.data() + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Sizes and offset too large for their 32-bit fields are in the ZIP64 extra field, in this order,
// each present only when its field holds 0xFFFFFFFF.
void read_zip64_extra(const unsigned char* extra, std::size_t length, std::uint32_t plain_size,
                      RawEntry& e) {
  std::size_t at = 0;
  while (length - at >= 4) {
    const std::uint16_t id = u16(extra + at);
    const std::size_t n = u16(extra + at + 2);
    // A field claiming more bytes than remain ends the walk. This also keeps `at` from passing
    // length, which would wrap the unsigned subtraction in the loop condition.
    if (length - at - 4 < n) return;
    if (id == 0x0001) {
      const unsigned char* f = extra + at + 4;
      std::size_t left = n;
      auto next = [&](std::uint64_t& field) {
        if (left < 8) return;
        field = u64(f);
        f += 8;
        left -= 8;
      };
      std::uint64_t ignored = 0;
      // The uncompressed size is not kept, but its eight bytes must be stepped over. With both
      // sizes at 0xFFFFFFFF and n = 16, bytes 0-7 are dropped and bytes 8-15 become
      // compressed_size.
      if (plain_size == 0xFFFFFFFF) next(ignored);
      if (e.compressed_size == 0xFFFFFFFF) next(e.compressed_size);
      if (e.local_offset == 0xFFFFFFFF) next(e.local_offset);
      return;
    }
    at += 4 + n;
  }
}

// The entries of the directory described by the end record at `eocd` (file offset `eocd_pos`).
std::optional<std::vector<RawEntry>> parse(int fd, std::uint64_t size, std::uint64_t eocd_pos,
                                           const unsigned char* eocd) {
  std::uint64_t count = u16(eocd + 10);
  std::uint64_t cd_size = u32(eocd + 12);
  std::uint64_t cd_offset = u32(eocd + 16);
  // One saturated field is enough to take all three values from the ZIP64 end record, which is
  // found through the 20-byte locator directly before the ordinary end record.
  if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
    std::string loc;
    if (eocd_pos < 20 || !read_at(fd, eocd_pos - 20, 20, loc) ||
        std::memcmp(loc.data(), "PK\6\7", 4) != 0)
      return std::nullopt;
    std::uint64_t z64_pos = u64(reinterpret_cast<const unsigned char*>(loc.data()) + 8);
    std::string z64;
    if (z64_pos > size || size - z64_pos < 56 || !read_at(fd, z64_pos, 56, z64) ||
        std::memcmp(z64.data(), "PK\6\6", 4) != 0)
      return std::nullopt;
    const auto* z = reinterpret_cast<const unsigned char*>(z64.data());
    count = u64(z + 32);
    cd_size = u64(z + 40);
    cd_offset = u64(z + 48);
  }
  // Subtracting from size avoids a sum that could wrap. The count limit follows from the 46-byte
  // minimum record and keeps the reserve below in proportion to the file: a directory of 92 bytes
  // may claim at most 3 entries.
  if (cd_offset > size || cd_size > size - cd_offset || count > cd_size / 46 + 1)
    return std::nullopt;
  std::string cd;
  if (!read_at(fd, cd_offset, static_cast<std::size_t>(cd_size), cd)) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(cd.data());
  std::vector<RawEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (cd.size() - pos < 46 || std::memcmp(p + pos, "PK\1\2", 4) != 0) return std::nullopt;
    std::size_t name_len = u16(p + pos + 28);
    std::size_t rest = name_len + u16(p + pos + 30) + u16(p + pos + 32);
    // Name, extra field and comment must all lie in the buffer before any of them is read; the
    // ZIP64 parsing below relies on this.
    if (cd.size() - pos - 46 < rest) return std::nullopt;
    RawEntry e;
    e.central_offset = cd_offset + pos;
    e.flags = u16(p + pos + 8);
    e.method = u16(p + pos + 10);
    e.crc = u32(p + pos + 16);
    e.compressed_size = u32(p + pos + 20);
    const std::uint32_t plain_size = u32(p + pos + 24);
    e.local_offset = u32(p + pos + 42);
    e.name.assign(reinterpret_cast<const char*>(p + pos + 46), name_len);
    e.name_has_nul = e.name.find('\0') != std::string::npos;
    read_zip64_extra(p + pos + 46 + name_len, u16(p + pos + 30), plain_size, e);
    entries.push_back(std::move(e));
    pos += 46 + rest;
  }
  return entries;
}

}  // namespace

std::optional<std::vector<RawEntry>> read_central_directory(
    int fd, std::uint64_t size, const std::function<bool(const std::vector<RawEntry>&)>& accept) {
  if (size < 22) return std::nullopt;
  std::uint64_t tail_len = std::min<std::uint64_t>(size, 22 + 0xFFFF);
  std::string tail;
  if (!read_at(fd, size - tail_len, static_cast<std::size_t>(tail_len), tail)) return std::nullopt;
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  // A comment may hold the signature too; a few candidates are enough for any real archive and
  // keep a tail full of signatures from costing a directory read each.
  int tries = 0;
  // Starts at the last offset where a 22-byte record still fits: a tail of 100 bytes is searched
  // from index 78 down to 0.
  for (std::size_t i = tail.size() - 22 + 1; i-- > 0 && tries < 8;) {
    if (std::memcmp(t + i, "PK\5\6", 4) != 0) continue;
    ++tries;
    auto entries = parse(fd, size, size - tail_len + i, t + i);
    // A signature match alone proves little, so a directory that does not parse or that the caller
    // rejects just moves the search further back.
    if (entries && accept(*entries)) return entries;
  }
  return std::nullopt;
}

std::string check_local_headers(int fd, std::uint64_t size, const std::vector<RawEntry>& entries) {
  struct Range {
    std::uint64_t begin, end;
  };
  std::vector<Range> ranges;
  ranges.reserve(entries.size());
  std::string header;
  for (const RawEntry& e : entries) {
    if (e.local_offset > size || size - e.local_offset < 30 ||
        !read_at(fd, e.local_offset, 30, header) || std::memcmp(header.data(), "PK\3\4", 4) != 0)
      return "an entry's local header is missing";
    const auto* h = reinterpret_cast<const unsigned char*>(header.data());
    const std::size_t name_len = u16(h + 26);
    const std::size_t extra_len = u16(h + 28);
    std::string name;
    if (name_len != e.name.size() || !read_at(fd, e.local_offset + 30, name_len, name) ||
        name != e.name)
      return "an entry's local header names another file than the central directory";
    // The data position uses the local header's own extra length, which can differ from the one in
    // the central directory.
    const std::uint64_t data = e.local_offset + 30 + name_len + extra_len;
    // Pinned to the maximum instead of wrapping, since a wrapped end would look small and hide an
    // overlap.
    const std::uint64_t end =
        e.compressed_size > UINT64_MAX - data ? UINT64_MAX : data + e.compressed_size;
    ranges.push_back({e.local_offset, end});
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.begin < b.begin; });
  // Once sorted by start, comparing neighbours is enough: if each range ends by the next one's
  // start, no two can meet. Ranges 0-100 and 100-180 pass, 0-100 and 90-180 do not. Two entries
  // with one local header also fail, as a range spans at least 30 bytes.
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].begin < ranges[i - 1].end)
      return "entries share their data (a possible zip bomb)";
  }
  return "";
}

}  // namespace file_tools::zipdir
