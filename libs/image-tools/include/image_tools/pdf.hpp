// Combining images into a PDF document, one image per A4 page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_tools/files.hpp"

namespace image_tools::pdf {

// Opens each image in turn and embeds it as a JPEG at `quality` (images with alpha laid on
// white) on an A4 page (landscape when wider than tall), centred, at one point per pixel or
// scaled down to keep 28 points of margin. The document (PDF 1.4, classic cross-reference
// table) is built in memory and written with write_atomic; `if_exists` says whether a file at
// `out_path` may be replaced (a path the user chose) or must not be. Returns the document's
// size. Throws ImageError: Other "no images to combine" for an empty list, the first image's
// Read, Decode or Encode error, or Write; nothing is written after a failure.
std::uint64_t images_to_pdf(const std::vector<std::string>& paths, const std::string& out_path,
                            std::uint8_t quality, IfExists if_exists);

}  // namespace image_tools::pdf
