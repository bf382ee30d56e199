/*
 * Stores a captured image under a name derived from its content, so the same picture captured
 * twice leads to the same two files. The hash gives both paths, and a look at the disk then
 * decides between reusing the files and encoding them.
 */
#include "capture/store_image.hpp"

#include <sys/stat.h>

#include "foundation/paths.hpp"
#include "foundation/sha256.hpp"
#include "image_tools/clipboard.hpp"

namespace vorlix::capture {

namespace {

void put_le32(std::uint8_t* out, std::uint32_t v) {
  // Shifting puts the low byte first on any host: 360 (0x168) becomes 68 01 00 00.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string image_hash(const CapturedImage& image) {
  std::uint8_t size[8];
  // The size is hashed too because pixels alone are ambiguous: a 2 × 8 and a 4 × 4 image can hold
  // identical bytes.
  put_le32(size, image.width);
  put_le32(size + 4, image.height);
  foundation::Sha256 sha;
  sha.update(size, sizeof size);
  sha.update(image.rgba.data(), image.rgba.size());
  const foundation::Sha256Digest digest = sha.finish();
  return foundation::to_hex(digest.data(), 16);
}

}  // namespace

clipboard_core::ClipImage store_image(const AppState& state, CapturedImage image) {
  clipboard_core::ClipImage out;
  out.hash = image_hash(image);
  out.path = foundation::paths::join(state.images_dir, out.hash + ".png");
  out.thumb = foundation::paths::join(state.images_dir, out.hash + "_t.webp");
  out.width = image.width;
  out.height = image.height;

  struct stat png {};
  struct stat thumb {};
  // Both files must exist; if either is missing, the encoder is given both paths again.
  if (::stat(out.path.c_str(), &png) == 0 && ::stat(out.thumb.c_str(), &thumb) == 0) {
    out.bytes = static_cast<std::uint64_t>(png.st_size);
  } else {
    out.bytes = image_tools::save_clipboard_image(image.width, image.height, image.rgba, out.path,
                                                  out.thumb, kThumbnailBound);
  }
  return out;
}

}  // namespace vorlix::capture
