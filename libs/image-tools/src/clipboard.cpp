/*
 * Saves borrowed RGBA pixels as a PNG and a WebP thumbnail; the PNG is written before the
 * thumbnail is made, so a failure in the second half leaves the PNG in place.
 */
#include "image_tools/clipboard.hpp"

#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"
#include "image_tools/files.hpp"
#include "image_tools/fit.hpp"

namespace image_tools {

std::uint64_t save_clipboard_image(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba, const std::string& png_path,
                                   const std::string& thumb_path, std::uint32_t bound) {
  std::uint64_t needed = 0;
  // Just the product with height can overflow, as width × 4 fits in 64 bits. A 2 × 2 image needs
  // 16 bytes; further bytes are ignored.
  if (__builtin_mul_overflow(std::uint64_t{width} * 4, std::uint64_t{height}, &needed) ||
      rgba.size() < needed) {
    throw ImageError::other("clipboard image has an unexpected size");
  }
  const ImageView image{width, height, 4, rgba.data()};
  // Both names come from the pixels: a file already there holds this very image.
  const WriteOptions options{IfExists::KeepExisting, true, true};

  const std::vector<std::uint8_t> png = encode_png_fast(image);
  write_atomic(png_path, png, options);

  const auto [tw, th] = thumbnail_size(width, height, bound);
  const Image thumb = resize(image, tw, th, Filter::Triangle);
  write_atomic(thumb_path, encode(thumb, OutFormat::webp, 78), options);
  return png.size();
}

}  // namespace image_tools
