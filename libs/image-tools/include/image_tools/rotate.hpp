// Quarter turns and mirror images.
#pragma once

#include <cstdint>

#include "image_tools/image.hpp"

namespace image_tools {

// Turns the image clockwise by `degrees` modulo 360: 90, 180 and 270 turn it (270 is a quarter
// turn anticlockwise); every other value leaves it as it is.
Image rotate(Image image, std::uint16_t degrees);

// Brings an image stored with the EXIF/TIFF orientation `orientation` (1 to 8) upright:
// 2 mirror left-right, 3 half turn, 4 mirror top-bottom, 5 transpose, 6 quarter turn
// clockwise, 7 transverse, 8 quarter turn anticlockwise. 1 and unknown values change nothing.
// Mirrors and half turns work in place; a swapping turn writes a copy, except for an image
// over half the decoding limit (kMaxDecodedBytes), which is turned in place so that the turn
// never needs more memory than the limit allows.
Image apply_orientation(Image image, int orientation);

// The same without a second image: several times slower for the swapping turns (5 to 8).
void orient_in_place(Image& image, int orientation);

}  // namespace image_tools
