// Storing a captured clipboard image: a PNG and a small WebP thumbnail beside it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace image_tools {

// `rgba` holds width × height pixels of 8-bit RGBA, rows top to bottom (bytes past that are
// ignored). Writes the pixels as a fast-compressed PNG to `png_path`, then a lossy WebP
// (quality 78) whose longer side is `bound` (small images are enlarged; thumbnail_size) to
// `thumb_path`. Both names are derived from the pixels, so a file already there is the same
// image and is kept; both are synced before they get their names and are readable by the owner
// only (0600, whatever the umask). Returns the PNG's size.
// Throws ImageError: Other "clipboard image has an unexpected size", Encode, Write. A PNG
// written before a thumbnail failure stays.
std::uint64_t save_clipboard_image(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba, const std::string& png_path,
                                   const std::string& thumb_path, std::uint32_t bound);

}  // namespace image_tools
