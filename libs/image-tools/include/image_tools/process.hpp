// Turning, fitting and encoding one image, with the search for a target file size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image_tools/image.hpp"
#include "image_tools/options.hpp"

namespace image_tools {

struct EncodedImage {
  std::vector<std::uint8_t> bytes;  // the whole file
  std::uint32_t width = 0;          // of the image encoded last
  std::uint32_t height = 0;
  std::optional<bool> target_reached;  // none when no target was set
  OutFormat format = OutFormat::png;   // never keep
};

// What process encodes with; `encode` of encode.hpp unless a test counts the calls.
using Encoder = std::function<std::vector<std::uint8_t>(const Image&, OutFormat, std::uint8_t)>;

// Turns the image by options.rotate, fits it to the limits and encodes it in the resolved
// format at effective_quality(options.quality).
//
// With a target T = target_kb × 1024 bytes, at most 12 passes over the current image:
//   a. encode at q; done (reached) when the size is at most T;
//   b. unless the format is png or q < 25: binary search over qualities 25 … q for the
//      highest that fits; done (reached) when one does;
//   c. stop passing when a side is below 160 pixels;
//   d. shrink both sides to ⌊side × 0.85⌋ with Lanczos; the shrinks compound.
// Then one final encoding at q for png and 25 for jpeg and webp, reached when it fits.
// Throws ImageError::Encode from any encoding, even after an earlier one fitted.
EncodedImage process(Image image, std::optional<SourceFormat> source, const ImageOptions& options,
                     const Encoder& encoder);
EncodedImage process(Image image, std::optional<SourceFormat> source, const ImageOptions& options);

}  // namespace image_tools
