/*
 * Turns the caller's quality into an effective one, then passes the image to the encoder for the
 * format; PNG ignores quality and also serves `keep`.
 */
#include "image_tools/encode.hpp"

#include "encoders.hpp"

namespace image_tools {

std::vector<std::uint8_t> encode(ImageView image, OutFormat format, std::uint8_t quality) {
  const std::uint8_t q = effective_quality(quality);
  switch (format) {
    case OutFormat::jpeg:
      return encode_jpeg(image, q);
    case OutFormat::webp:
      return encode_webp(image, q);
    case OutFormat::keep:
    case OutFormat::png:
      break;
  }
  return encode_png(image);
}

}  // namespace image_tools
