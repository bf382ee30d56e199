// BMP through stb_image, compiled here with only its BMP reader: uncompressed 1, 4, 8, 16, 24
// and 32 bits per pixel and bit fields, pixel data anywhere after the headers; RLE-compressed
// files are refused with its message. Palette images whose header declares an alpha mask and
// whose palette holds alpha in the fourth byte of its entries (how a grey or colour-mapped image
// with transparency is written as BMP) are read here, since stb_image drops that alpha.
#include <climits>
#include <cstring>
#include <optional>

#include "codec.hpp"
#include "image_tools/error.hpp"

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace image_tools::detail {

namespace {

// The file as the decoder sees it: the headers, the colour masks and palette the header calls
// for, then the pixel data. Writers may leave a gap before the pixels (the pixel offset allows
// any), which the decoder refuses; the view skips it and points the offset at the pixels.
struct GapFree {
  std::span<const std::uint8_t> bytes;
  std::size_t keep;    // bytes kept from the start
  std::size_t resume;  // where the pixel data starts in the file
  std::uint8_t offset_field[4];
  std::size_t pos = 0;

  std::size_t size() const { return keep + (bytes.size() - resume); }
  std::uint8_t at(std::size_t i) const {
    if (i >= 10 && i < 14) return offset_field[i - 10];
    return i < keep ? bytes[i] : bytes[resume + (i - keep)];
  }
};

int gap_read(void* user, char* data, int n) {
  auto& g = *static_cast<GapFree*>(user);
  int done = 0;
  for (; done < n && g.pos < g.size(); ++done, ++g.pos) data[done] = static_cast<char>(g.at(g.pos));
  return done;
}

void gap_skip(void* user, int n) {
  auto& g = *static_cast<GapFree*>(user);
  if (n < 0 && static_cast<std::size_t>(-static_cast<long>(n)) > g.pos) {
    g.pos = 0;
  } else {
    g.pos = n < 0 ? g.pos - static_cast<std::size_t>(-static_cast<long>(n))
                  : g.pos + static_cast<std::size_t>(n);
  }
}

int gap_eof(void* user) {
  auto& g = *static_cast<GapFree*>(user);
  return g.pos >= g.size() ? 1 : 0;
}

// How many bytes the decoder reads before the pixels: file and info headers, the colour masks
// of a 40- or 56-byte header in bit-field mode, and the palette. 0 when this cannot be told or
// the file is not of a kind that can have the gap removed.
std::size_t bytes_before_pixels(std::span<const std::uint8_t> b) {
  if (b.size() < 54) return 0;
  const std::uint32_t header = le32(&b[14]);
  if (header != 40 && header != 56 && header != 108 && header != 124) return 0;
  const unsigned bits = le16(&b[28]);
  const std::uint32_t compression = le32(&b[30]);
  std::size_t keep = 14 + header;
  if ((header == 40 || header == 56) && compression == 3 && (bits == 16 || bits == 32)) keep += 12;
  if (bits < 16) {
    std::uint32_t colours = le32(&b[46]);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    if (colours == 0 || colours > 256) return 0;
    keep += std::size_t{colours} * 4;
  }
  return keep;
}

// A palette image (1, 4 or 8 bits, uncompressed) with alpha in its palette: a header of 56 bytes
// or more whose alpha mask is set, and some palette entry whose fourth byte is not 0 (an all-zero
// fourth byte is the reserved byte of an ordinary palette). Nothing when the file is not one.
std::optional<Image> palette_with_alpha(std::span<const std::uint8_t> b, std::uint32_t width,
                                        std::uint32_t rows) {
  if (b.size() < 70) return std::nullopt;
  const std::uint32_t header = le32(&b[14]);
  const unsigned bits = le16(&b[28]);
  if (header < 56 || header > 124 || le32(&b[30]) != 0 || le32(&b[66]) == 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8) return std::nullopt;
  std::uint32_t colours = le32(&b[46]);
  if (colours == 0) colours = 1u << bits;
  if (colours > (1u << bits)) return std::nullopt;
  const std::size_t palette = 14 + std::size_t{header};
  if (palette + std::size_t{colours} * 4 > b.size()) return std::nullopt;
  bool any_alpha = false;
  for (std::uint32_t i = 0; i < colours; ++i) any_alpha |= b[palette + i * 4 + 3] != 0;
  if (!any_alpha) return std::nullopt;

  const std::uint64_t stride = (std::uint64_t{width} * bits + 31) / 32 * 4;
  const std::uint64_t start = le32(&b[10]);
  if (start + stride * rows > b.size()) throw ImageError::decode("the BMP file is truncated");
  const bool top_down = static_cast<std::int32_t>(le32(&b[22])) < 0;
  Image image = make_image(width, rows, 4);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = &b[start + stride * (top_down ? y : rows - 1 - y)];
    std::uint8_t* out = &image.pixels[image.row_bytes() * y];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint64_t bit = std::uint64_t{x} * bits;
      const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      if (index >= colours) throw ImageError::decode("damaged BMP data");
      const std::uint8_t* entry = &b[palette + std::size_t{index} * 4];  // blue, green, red, alpha
      out[x * 4 + 0] = entry[2];
      out[x * 4 + 1] = entry[1];
      out[x * 4 + 2] = entry[0];
      out[x * 4 + 3] = entry[3];
    }
  }
  return image;
}

}  // namespace

Image decode_bmp(std::span<const std::uint8_t> bytes, const Limits& limits) {
  MemorySource source(bytes);
  const Header h = read_header(SourceFormat::Bmp, source);
  // stb_image decodes into a buffer of its own that is then copied.
  check_size(limits, h.width, h.height, 4, std::uint64_t{h.width} * h.height * 4);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    throw ImageError::decode("BMP file too large");
  // stb_image reads zeros past the end of the data; an uncompressed file must hold every row.
  if (bytes.size() < 34) throw ImageError::decode("the BMP file is truncated");
  const std::uint32_t header_size = le32(&bytes[14]);
  const unsigned bits = header_size == 12 ? le16(&bytes[24]) : le16(&bytes[28]);
  const std::uint32_t compression = header_size == 12 ? 0 : le32(&bytes[30]);
  if (compression == 0 || compression == 3 || compression == 6) {
    const std::uint64_t stride = (std::uint64_t{h.width} * bits + 31) / 32 * 4;
    if (std::uint64_t{le32(&bytes[10])} + stride * h.height > bytes.size()) {
      throw ImageError::decode("the BMP file is truncated");
    }
  }
  if (std::optional<Image> image = palette_with_alpha(bytes, h.width, h.height)) return *image;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = nullptr;
  const std::size_t keep = bytes_before_pixels(bytes);
  const std::uint32_t offset = le32(&bytes[10]);
  if (keep != 0 && offset > keep && offset <= bytes.size()) {
    GapFree view{bytes, keep, offset, {}};
    view.offset_field[0] = static_cast<std::uint8_t>(keep);
    view.offset_field[1] = static_cast<std::uint8_t>(keep >> 8);
    view.offset_field[2] = view.offset_field[3] = 0;
    const stbi_io_callbacks io{gap_read, gap_skip, gap_eof};
    pixels = stbi_load_from_callbacks(&io, &view, &width, &height, &channels, 0);
  } else {
    pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                   &channels, 0);
  }
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    throw ImageError::decode(reason != nullptr ? reason : "damaged BMP data");
  }
  struct Free {
    stbi_uc* p;
    ~Free() { stbi_image_free(p); }
  } release{pixels};
  if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
      static_cast<std::uint32_t>(width) != h.width ||
      static_cast<std::uint32_t>(height) != h.height) {
    throw ImageError::decode("damaged BMP data");
  }
  Image image = make_image(h.width, h.height, channels);
  std::memcpy(image.pixels.data(), pixels, image.pixels.size());
  return image;
}

}  // namespace image_tools::detail
