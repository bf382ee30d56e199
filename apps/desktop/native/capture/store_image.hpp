// Captured images as hash-named files in the images folder.
#pragma once

#include <cstdint>

#include "app/state.hpp"
#include "capture/clipboard_read.hpp"
#include "clipboard_core/model.hpp"

namespace vorlix::capture {

// Longer side of a captured image's thumbnail, in pixels.
inline constexpr std::uint32_t kThumbnailBound = 360;

// Stores the pixels in the images folder as "{hash}.png" with the thumbnail "{hash}_t.webp",
// where hash is the first 16 bytes (32 lower-case hex digits) of SHA-256 over the width and the
// height (4 bytes little-endian each) and the pixels. Files already there are the same image and
// are reused without encoding again. Throws image_tools::ImageError.
clipboard_core::ClipImage store_image(const AppState& state, CapturedImage image);

}  // namespace vorlix::capture
