// Scaling: fitting into a bounding box with a Lanczos filter, and quick thumbnails.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "image_tools/image.hpp"

namespace image_tools {

// The size `fit` gives a width × height image. A limit that is absent or 0 means none. An
// image inside both limits keeps its size (images are never enlarged); otherwise
// s = min(max_width / width, max_height / height) and each side becomes side × s rounded to
// the nearest integer (halves away from zero), at least 1.
std::pair<std::uint32_t, std::uint32_t> fit_size(std::uint32_t width, std::uint32_t height,
                                                 std::optional<std::uint32_t> max_width,
                                                 std::optional<std::uint32_t> max_height);

// Takes the image over; returns it unchanged or resized to fit_size with Lanczos (window 3).
Image fit(Image image, std::optional<std::uint32_t> max_width,
          std::optional<std::uint32_t> max_height);

enum class Filter {
  Lanczos3,  // sharp; used for every output the user asked for
  Triangle,  // bilinear when enlarging, a tent average when shrinking: fast thumbnails
};

// Resamples to exactly width × height (both at least 1). Colours are filtered weighted by their
// alpha, so transparent pixels do not darken the edges next to them. Large images are split
// over several threads.
Image resize(ImageView image, std::uint32_t width, std::uint32_t height, Filter filter);

// The size of a thumbnail whose longer side is `bound`, small images included:
// r = min(bound / width, bound / height), each side × r rounded, at least 1 and at most
// 4294967295 (the other side then follows from that side's ratio).
std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height,
                                                       std::uint32_t bound);

}  // namespace image_tools
