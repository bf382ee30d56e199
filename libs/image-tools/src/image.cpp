/*
 * Allocates pixel buffers, widens images to RGBA and names source formats. Pixels are packed bytes
 * in rows without padding, with one to four channels: gray, gray with alpha, RGB or RGBA.
 */
#include "image_tools/image.hpp"

#include <cstring>

namespace image_tools {

// The buffer starts out zeroed, since resize value-initializes new bytes.
Image make_image(std::uint32_t width, std::uint32_t height, int channels) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.resize(image.row_bytes() * height);
  return image;
}

Image to_rgba(Image image) {
  if (image.channels == 4) return image;
  Image out = make_image(image.width, image.height, 4);
  // Widened before multiplying: in 32 bits, 65536 × 65536 would wrap to 0.
  const std::size_t n = std::size_t{image.width} * image.height;
  const std::uint8_t* s = image.pixels.data();
  std::uint8_t* d = out.pixels.data();
  for (std::size_t i = 0; i < n; ++i, d += 4) {
    switch (image.channels) {
      case 1:
        d[0] = d[1] = d[2] = s[0];
        d[3] = 255;
        s += 1;
        break;
      case 2:
        d[0] = d[1] = d[2] = s[0];
        d[3] = s[1];
        s += 2;
        break;
      // Three channels: without an alpha sample, the pixel becomes opaque.
      default:
        std::memcpy(d, s, 3);
        d[3] = 255;
        s += 3;
        break;
    }
  }
  return out;
}

// An empty optional means the format was not recognized, and gives the same name as a value
// outside the enumeration.
std::string_view format_name(std::optional<SourceFormat> format) {
  if (!format) return "other";
  switch (*format) {
    case SourceFormat::Png:
      return "png";
    case SourceFormat::Jpeg:
      return "jpeg";
    case SourceFormat::Gif:
      return "gif";
    case SourceFormat::Webp:
      return "webp";
    case SourceFormat::Tiff:
      return "tiff";
    case SourceFormat::Bmp:
      return "bmp";
  }
  return "other";
}

}  // namespace image_tools
