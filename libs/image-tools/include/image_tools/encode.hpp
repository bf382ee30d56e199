// Encoding an image as PNG, JPEG or WebP.
#pragma once

#include <cstdint>
#include <vector>

#include "image_tools/image.hpp"
#include "image_tools/options.hpp"

namespace image_tools {

// Encodes at effective_quality(quality); throws ImageError::Encode with the codec's message.
//   png (and keep): 8-bit RGB when the image has no alpha channel, else 8-bit RGBA; highest
//                   compression with adaptive row filters; the quality plays no part.
//   jpeg: baseline 8-bit RGB at the standard IJG quality scaling; an image with alpha is laid
//         on white first (on_white).
//   webp: from RGBA; lossy with libwebp's defaults at quality q and alpha compression on for
//         q up to 99; lossless (quality setting 75, no alpha compression) at 100.
std::vector<std::uint8_t> encode(ImageView image, OutFormat format, std::uint8_t quality);
inline std::vector<std::uint8_t> encode(const Image& image, OutFormat format,
                                        std::uint8_t quality) {
  return encode(view(image), format, quality);
}

// An RGBA PNG with fast compression and the left-neighbour (Sub) row filter, for captured
// images that must be stored quickly. Throws ImageError::Encode.
std::vector<std::uint8_t> encode_png_fast(ImageView rgba);

// A colour channel `c` of a pixel with alpha `a` laid on white, in integers:
// (c × a + 255 × (255 − a)) / 255, the remainder dropped.
constexpr std::uint8_t on_white(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((unsigned{c} * a + 255u * (255u - a)) / 255u);
}

}  // namespace image_tools
