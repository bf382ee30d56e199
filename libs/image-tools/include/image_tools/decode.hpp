// Opening image files: PNG, JPEG, GIF (first frame), WebP (first frame), TIFF (first page) and
// BMP, recognised by their first bytes and else by the file name's extension.
//
// An image comes out upright: the orientation recorded by the camera (EXIF in JPEG, PNG and
// WebP, the orientation tag of TIFF) is applied, so a portrait photo stays portrait once its
// metadata is gone. Images whose header declares more than kMaxPixels pixels, or that would
// need more than kMaxDecodedBytes to decode, are refused before anything large is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/json.hpp"
#include "image_tools/image.hpp"

namespace image_tools {

inline constexpr std::uint64_t kMaxPixels = 100'000'000;
inline constexpr std::uint64_t kMaxDecodedBytes = 512ull << 20;

struct OpenedImage {
  Image image;
  std::optional<SourceFormat> format;  // none when neither the bytes nor the name told
};

// The format named by the first bytes (magic numbers); none when they match no format.
std::optional<SourceFormat> sniff(std::span<const std::uint8_t> bytes);

// The format named by the extension of `path` (ASCII case ignored): png, jpg, jpeg, gif,
// webp, tif, tiff, bmp.
std::optional<SourceFormat> format_from_extension(std::string_view path);

// Reads and decodes the file. Throws ImageError: Read (path and system error) when the file
// cannot be read, Decode (the codec's message) when it is no image the codecs read, is
// damaged or is too large.
OpenedImage open(const std::string& path);

// Decodes an image held in memory; `name` only serves the extension fallback.
OpenedImage decode(std::span<const std::uint8_t> bytes, std::string_view name = {});

// The facts of an image file, read from its header alone.
struct ImageInfo {
  std::uint32_t width = 0;  // as shown, after the recorded orientation
  std::uint32_t height = 0;
  std::string format;       // format_name of the recognised format
  std::uint64_t bytes = 0;  // the file's size
};

// Throws ImageError: Read with the path, or Decode when the header cannot be read.
ImageInfo info(const std::string& path);

// {"width","height","format","bytes"}
void write_json(foundation::json::Writer& w, const ImageInfo& info);

}  // namespace image_tools
