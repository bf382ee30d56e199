// The orientation tag of an EXIF block: a TIFF structure whose first directory may hold tag
// 0x0112. Everything is bounds-checked, since the block comes straight from the file.
#include <cstring>

#include "codec.hpp"

namespace image_tools::detail {

int exif_orientation(std::span<const std::uint8_t> exif) {
  static constexpr std::uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
  if (exif.size() >= sizeof kPrefix && std::memcmp(exif.data(), kPrefix, sizeof kPrefix) == 0) {
    exif = exif.subspan(sizeof kPrefix);
  }
  if (exif.size() < 8) return 1;
  const std::uint8_t* p = exif.data();
  bool little;
  if (p[0] == 'I' && p[1] == 'I') {
    little = true;
  } else if (p[0] == 'M' && p[1] == 'M') {
    little = false;
  } else {
    return 1;
  }
  auto u16 = [&](std::size_t at) { return little ? le16(p + at) : be16(p + at); };
  auto u32 = [&](std::size_t at) { return little ? le32(p + at) : be32(p + at); };
  if (u16(2) != 42) return 1;
  const std::uint64_t ifd = u32(4);
  if (ifd + 2 > exif.size()) return 1;
  const std::uint32_t count = u16(static_cast<std::size_t>(ifd));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = ifd + 2 + std::uint64_t{i} * 12;
    if (entry + 12 > exif.size()) return 1;
    const auto at = static_cast<std::size_t>(entry);
    if (u16(at) != 0x0112) continue;
    // SHORT, at least one value, stored in the first two bytes of the value field.
    if (u16(at + 2) != 3 || u32(at + 4) < 1) return 1;
    const int value = u16(at + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace image_tools::detail
