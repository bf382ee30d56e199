/*
 * Computes sizes that keep the aspect ratio, and resizes an image to such a size. fit_size only
 * ever shrinks, while thumbnail_size also enlarges an image smaller than its bound. Both scale by
 * the smaller of the two ratios, so the tighter limit decides, and rounding through `side` keeps a
 * very thin image at least one pixel wide and high.
 */
#include "image_tools/fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace image_tools {

namespace {

constexpr double kMaxSide = std::numeric_limits<std::uint32_t>::max();

// Rounded half away from zero, limited to 1 … 4294967295 (NaN gives 1).
std::uint32_t side(double v) {
  v = std::round(v);
  // Written as a negation so that NaN, which fails every comparison, ends here too.
  if (!(v >= 1.0)) return 1;
  if (v >= kMaxSide) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> fit_size(std::uint32_t width, std::uint32_t height,
                                                 std::optional<std::uint32_t> max_width,
                                                 std::optional<std::uint32_t> max_height) {
  // A limit of 0 means the same as none.
  const std::uint32_t mw = max_width.value_or(0) != 0 ? *max_width : 0xFFFFFFFFu;
  const std::uint32_t mh = max_height.value_or(0) != 0 ? *max_height : 0xFFFFFFFFu;
  if (width <= mw && height <= mh) return {width, height};
  // 4000 × 3000 within 1000 × 1000: the smaller of 0.25 and 0.333 is 0.25, which gives 1000 × 750.
  const double s = std::min(static_cast<double>(mw) / width, static_cast<double>(mh) / height);
  return {side(width * s), side(height * s)};
}

Image fit(Image image, std::optional<std::uint32_t> max_width,
          std::optional<std::uint32_t> max_height) {
  const auto [w, h] = fit_size(image.width, image.height, max_width, max_height);
  if (w == image.width && h == image.height) return image;
  return resize(view(image), w, h, Filter::Lanczos3);
}

std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height,
                                                       std::uint32_t bound) {
  const double r =
      std::min(static_cast<double>(bound) / width, static_cast<double>(bound) / height);
  const double tw = std::round(width * r);
  const double th = std::round(height * r);
  if (tw > kMaxSide) return {0xFFFFFFFFu, side(height * (kMaxSide / width))};
  if (th > kMaxSide) return {side(width * (kMaxSide / height)), 0xFFFFFFFFu};
  return {side(tw), side(th)};
}

}  // namespace image_tools
