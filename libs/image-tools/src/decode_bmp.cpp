// BMP through stb_image, compiled here with only its BMP reader: uncompressed 1, 4, 8, 16, 24
// and 32 bits per pixel and bit fields; RLE-compressed files are refused with its message.
#include <climits>
#include <cstring>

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
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 0);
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
