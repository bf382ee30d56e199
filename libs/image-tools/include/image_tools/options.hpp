// What the user asks of an image: limits, target format, quality, target size and turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/json.hpp"
#include "image_tools/image.hpp"

namespace image_tools {

// The target format. `keep` means the source's format and is resolved before encoding.
enum class OutFormat { keep, png, jpeg, webp };

// "keep", "png", "jpeg", "webp": the JSON name.
std::string_view json_name(OutFormat format);
// "png" (also for keep), "png", "jpg", "webp": the extension of output files.
std::string_view extension(OutFormat format);

// `keep` becomes webp for a WebP source, jpeg for a JPEG source and png for anything else
// (GIF, TIFF, BMP or an unknown source); other formats stay as they are.
OutFormat resolve_format(OutFormat format, std::optional<SourceFormat> source);

// The quality an encoder uses: 0 counts as 1, anything above 100 as 100.
inline std::uint8_t effective_quality(std::uint8_t quality) {
  return quality == 0 ? 1 : (quality > 100 ? 100 : quality);
}

struct ImageOptions {
  std::optional<std::uint32_t> max_width;  // none or 0: no limit
  std::optional<std::uint32_t> max_height;
  OutFormat format = OutFormat::keep;
  std::uint8_t quality = 82;
  std::optional<std::uint32_t> target_kb;  // units of 1024 bytes; none or 0: no target
  std::uint16_t rotate = 0;                // clockwise degrees, taken modulo 360

  bool operator==(const ImageOptions&) const = default;
};

// Reads {"maxWidth","maxHeight","format","quality","targetKb","rotate"} in any order, or an
// array of at most six of them in that order. Absent keys and trailing elements take the
// defaults above; null means absent for the optional ones; unknown keys are ignored; a key
// given twice is refused. Throws foundation::json::Error.
ImageOptions read_image_options(const foundation::json::Value& v);

// An object with all six keys in that order; absent values as null.
void write_json(foundation::json::Writer& w, const ImageOptions& options);

}  // namespace image_tools
