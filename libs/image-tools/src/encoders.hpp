// Inside the library: one encoder per format, at an already effective quality (1–100).
#pragma once

#include <cstdint>
#include <vector>

#include "image_tools/image.hpp"

namespace image_tools {

std::vector<std::uint8_t> encode_png(ImageView image);
std::vector<std::uint8_t> encode_jpeg(ImageView image, std::uint8_t quality);
std::vector<std::uint8_t> encode_webp(ImageView image, std::uint8_t quality);

}  // namespace image_tools
