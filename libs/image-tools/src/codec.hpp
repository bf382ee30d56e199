// Inside the library: the per-format decoders and header readers behind decode.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image_tools/decode.hpp"
#include "image_tools/image.hpp"

namespace image_tools::detail {

// How much a single decoding may take. The public entry points use the defaults; the fuzz
// targets pass smaller ones so that each run stays quick.
struct Limits {
  std::uint64_t max_pixels = kMaxPixels;
  std::uint64_t max_bytes = kMaxDecodedBytes;
};

// Refuses (ImageError::Decode) a width × height image with `bytes_per_pixel` bytes per pixel
// and `extra_bytes` of working memory beyond the limits, and an empty one.
void check_size(const Limits& limits, std::uint64_t width, std::uint64_t height,
                std::uint64_t bytes_per_pixel, std::uint64_t extra_bytes = 0);

// Each returns the image upright and throws ImageError::Decode.
Image decode_png(std::span<const std::uint8_t> bytes, const Limits& limits);
Image decode_jpeg(std::span<const std::uint8_t> bytes, const Limits& limits);
Image decode_gif(std::span<const std::uint8_t> bytes, const Limits& limits);
Image decode_webp(std::span<const std::uint8_t> bytes, const Limits& limits);
Image decode_tiff(std::span<const std::uint8_t> bytes, const Limits& limits);
Image decode_bmp(std::span<const std::uint8_t> bytes, const Limits& limits);

OpenedImage decode(std::span<const std::uint8_t> bytes, std::string_view name,
                   const Limits& limits);

// Random access to the bytes of a file or of a buffer, for reading headers without the rest.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // Up to `n` bytes at `offset`; fewer only at the end. Throws ImageError::Read on an I/O error.
  virtual std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t n) const = 0;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t n) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Width and height as stored, and the recorded orientation (1 when none).
struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int orientation = 1;
};

// Reads only what the format needs to tell the size. Throws ImageError::Decode.
Header read_header(SourceFormat format, const Source& source);
Header tiff_header(const Source& source);

// The upright size and format name; what info() reports apart from the file size.
struct Facts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<SourceFormat> format;
};
// `name` serves the extension fallback. Throws ImageError::Decode (and Read from the source).
Facts read_facts(const Source& source, std::string_view name);

// The orientation (1–8) in an EXIF block (with or without its "Exif\0\0" prefix); 1 when there
// is none or the block is damaged.
int exif_orientation(std::span<const std::uint8_t> exif);

// Little helpers for reading headers.
inline std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace image_tools::detail
