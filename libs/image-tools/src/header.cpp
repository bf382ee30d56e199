// Reading the size and orientation of an image from its header, touching as few bytes as the
// format allows (no pixel data).
#include <webp/decode.h>
#include <zlib.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "codec.hpp"
#include "image_tools/error.hpp"

namespace image_tools::detail {

namespace {

// Chunk and marker walks stop after this many steps; real files need a handful.
constexpr int kMaxSteps = 100000;
constexpr std::size_t kMaxExif = 65536;

[[noreturn]] void damaged(std::string_view format) {
  throw ImageError::decode(std::string(format) + " header is damaged or incomplete");
}

void read_exact(const Source& s, std::uint64_t offset, void* buf, std::size_t n,
                std::string_view format) {
  if (s.read_at(offset, buf, n) != n) damaged(format);
}

int orientation_at(const Source& s, std::uint64_t offset, std::uint64_t length) {
  std::vector<std::uint8_t> exif(static_cast<std::size_t>(length < kMaxExif ? length : kMaxExif));
  exif.resize(s.read_at(offset, exif.data(), exif.size()));
  return exif_orientation(exif);
}

// The decoders check what starts a file; so does reading the header, so that a file refused
// when opened is not described either.
void expect_start(const Source& s, std::string_view magic, std::string_view format) {
  std::uint8_t h[8];
  read_exact(s, 0, h, magic.size(), format);
  if (std::memcmp(h, magic.data(), magic.size()) != 0) damaged(format);
}

Header png_header(const Source& s) {
  // Signature, then the IHDR chunk: length, type, 13 bytes of data and their CRC.
  std::uint8_t h[33];
  read_exact(s, 0, h, sizeof h, "PNG");
  if (std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
    damaged("PNG");
  if (crc32(0, h + 12, 17) != be32(h + 29)) damaged("PNG");
  Header out{be32(h + 16), be32(h + 20), 1};
  if (out.width == 0 || out.height == 0 || out.width > 0x7FFFFFFFu || out.height > 0x7FFFFFFFu) {
    damaged("PNG");
  }
  // An eXIf chunk counts when it comes before the image data, as for the decoder.
  std::uint64_t at = 8;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint8_t c[8];
    if (s.read_at(at, c, 8) != 8) break;
    const std::uint32_t length = be32(c);
    if (std::memcmp(c + 4, "IDAT", 4) == 0 || std::memcmp(c + 4, "IEND", 4) == 0) break;
    if (std::memcmp(c + 4, "eXIf", 4) == 0) {
      // libpng drops a block that does not start with its byte order ("II" or "MM").
      std::uint8_t order = 0;
      if (s.read_at(at + 8, &order, 1) == 1 && (order == 'I' || order == 'M')) {
        out.orientation = orientation_at(s, at + 8, length);
      }
      break;
    }
    at += 12 + std::uint64_t{length};
  }
  return out;
}

bool is_sof(std::uint8_t m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

Header jpeg_header(const Source& s) {
  expect_start(s, "\xFF\xD8", "JPEG");
  Header out;
  bool exif_seen = false;  // the first EXIF block counts, as for the decoder
  std::uint64_t at = 2;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint8_t m[4];
    if (s.read_at(at, m, 2) != 2) damaged("JPEG");
    if (m[0] != 0xFF) damaged("JPEG");
    if (m[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::uint8_t marker = m[1];
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) damaged("JPEG");  // no frame header before the data
    read_exact(s, at + 2, m + 2, 2, "JPEG");
    const std::uint32_t length = be16(m + 2);
    if (length < 2) damaged("JPEG");
    if (is_sof(marker)) {
      std::uint8_t f[5];
      read_exact(s, at + 4, f, sizeof f, "JPEG");
      out.height = be16(f + 1);
      out.width = be16(f + 3);
      if (out.width == 0 || out.height == 0) damaged("JPEG");
      return out;
    }
    if (marker == 0xE1 && !exif_seen && length >= 8) {
      std::uint8_t id[6];
      read_exact(s, at + 4, id, sizeof id, "JPEG");
      if (std::memcmp(id, "Exif\0\0", 6) == 0) {
        exif_seen = true;
        out.orientation = orientation_at(s, at + 4, length - 2);
      }
    }
    at += 2 + std::uint64_t{length};
  }
  damaged("JPEG");
}

Header gif_header(const Source& s) {
  std::uint8_t h[13];
  read_exact(s, 0, h, sizeof h, "GIF");
  if (std::memcmp(h, "GIF", 3) != 0) damaged("GIF");
  Header out{le16(h + 6), le16(h + 8), 1};
  if (out.width != 0 && out.height != 0) return out;
  // No screen size: the first frame's extent, as the decoder uses.
  std::uint64_t at = 13;
  if (h[10] & 0x80) at += 3u << ((h[10] & 7) + 1);
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint8_t b[10];
    read_exact(s, at, b, 1, "GIF");
    if (b[0] == 0x2C) {
      read_exact(s, at, b, sizeof b, "GIF");
      out.width = std::uint32_t{le16(b + 1)} + le16(b + 5);
      out.height = std::uint32_t{le16(b + 3)} + le16(b + 7);
      if (out.width == 0 || out.height == 0) damaged("GIF");
      return out;
    }
    if (b[0] != 0x21) damaged("GIF");
    at += 2;  // introducer and label, then sub-blocks up to an empty one
    for (;;) {
      read_exact(s, at, b, 1, "GIF");
      at += 1 + std::uint64_t{b[0]};
      if (b[0] == 0) break;
      if (++step >= kMaxSteps) damaged("GIF");
    }
  }
  damaged("GIF");
}

Header webp_header(const Source& s) {
  std::uint8_t h[32];
  const std::size_t n = s.read_at(0, h, sizeof h);
  WebPBitstreamFeatures f;
  if (WebPGetFeatures(h, n, &f) != VP8_STATUS_OK || f.width <= 0 || f.height <= 0) {
    damaged("WebP");
  }
  Header out{static_cast<std::uint32_t>(f.width), static_cast<std::uint32_t>(f.height), 1};
  const bool extended = n >= 21 && std::memcmp(h + 12, "VP8X", 4) == 0;
  if (!extended || !(h[20] & 0x08)) return out;  // no EXIF chunk announced
  std::uint64_t at = 12;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint8_t c[8];
    if (s.read_at(at, c, 8) != 8) break;
    const std::uint32_t size = le32(c + 4);
    if (std::memcmp(c, "EXIF", 4) == 0) {
      out.orientation = orientation_at(s, at + 8, size);
      break;
    }
    at += 8 + std::uint64_t{size} + (size & 1);
  }
  return out;
}

Header bmp_header(const Source& s) {
  std::uint8_t h[26];
  read_exact(s, 0, h, sizeof h, "BMP");
  if (h[0] != 'B' || h[1] != 'M') damaged("BMP");
  const std::uint32_t header_size = le32(h + 14);
  if (header_size == 12) {
    const Header core{le16(h + 18), le16(h + 20), 1};
    if (core.width == 0 || core.height == 0) damaged("BMP");
    return core;
  }
  if (header_size < 40) damaged("BMP");
  const auto width = static_cast<std::int32_t>(le32(h + 18));
  const auto height = static_cast<std::int32_t>(le32(h + 22));
  if (width <= 0 || height == 0) damaged("BMP");
  // A negative height marks rows stored top down.
  const std::uint32_t rows = height < 0
                                 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(height))
                                 : static_cast<std::uint32_t>(height);
  return {static_cast<std::uint32_t>(width), rows, 1};
}

}  // namespace

Header read_header(SourceFormat format, const Source& source) {
  switch (format) {
    case SourceFormat::Png:
      return png_header(source);
    case SourceFormat::Jpeg:
      return jpeg_header(source);
    case SourceFormat::Gif:
      return gif_header(source);
    case SourceFormat::Webp:
      return webp_header(source);
    case SourceFormat::Tiff:
      return tiff_header(source);
    case SourceFormat::Bmp:
      return bmp_header(source);
  }
  damaged("image");
}

}  // namespace image_tools::detail
