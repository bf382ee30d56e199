#include "image_tools/rotate.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "image_tools/decode.hpp"

namespace image_tools {

namespace {

// Output pixel (x, y) of an image brought upright from orientation `o` is read from
// first(y) + x × step of the stored image. Swapping orientations (5–8) read down columns,
// so their output is written in square blocks to keep the reads within the cache.
template <int C>
void transform(const Image& in, Image& out, int o) {
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(in.row_bytes());
  const std::ptrdiff_t w = in.width;
  const std::ptrdiff_t h = in.height;
  const std::uint8_t* base = in.pixels.data();
  auto at = [&](std::ptrdiff_t x, std::ptrdiff_t y) { return base + y * row + x * C; };
  auto first = [&](std::ptrdiff_t y) -> const std::uint8_t* {
    switch (o) {
      case 2:
        return at(w - 1, y);
      case 3:
        return at(w - 1, h - 1 - y);
      case 4:
        return at(0, h - 1 - y);
      case 5:
        return at(y, 0);
      case 6:
        return at(y, h - 1);
      case 7:
        return at(w - 1 - y, h - 1);
      default:  // 8
        return at(w - 1 - y, 0);
    }
  };
  std::ptrdiff_t step = 0;
  switch (o) {
    case 2:
    case 3:
      step = -C;
      break;
    case 4:
      step = C;
      break;
    case 5:
    case 8:
      step = row;
      break;
    default:  // 6, 7
      step = -row;
      break;
  }
  const std::ptrdiff_t ow = out.width;
  const std::ptrdiff_t oh = out.height;
  const std::ptrdiff_t orow = static_cast<std::ptrdiff_t>(out.row_bytes());
  constexpr std::ptrdiff_t kBlock = 64;
  const std::ptrdiff_t block = o >= 5 ? kBlock : ow;
  for (std::ptrdiff_t x0 = 0; x0 < ow; x0 += block) {
    const std::ptrdiff_t x1 = x0 + block < ow ? x0 + block : ow;
    for (std::ptrdiff_t y = 0; y < oh; ++y) {
      const std::uint8_t* s = first(y) + x0 * step;
      std::uint8_t* d = out.pixels.data() + y * orow + x0 * C;
      for (std::ptrdiff_t x = x0; x < x1; ++x, s += step, d += C) std::memcpy(d, s, C);
    }
  }
}

// In place, for images too large for a second copy within the decoding limit.

template <int C>
void mirror_rows(Image& image) {
  const std::size_t row = image.row_bytes();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* a = image.pixels.data() + row * y;
    std::uint8_t* b = a + row - C;
    for (; a < b; a += C, b -= C) std::swap_ranges(a, a + C, b);
  }
}

void mirror_columns(Image& image) {
  const std::size_t row = image.row_bytes();
  for (std::uint32_t y = 0; y < image.height / 2; ++y) {
    std::uint8_t* a = image.pixels.data() + row * y;
    std::swap_ranges(a, a + row, image.pixels.data() + row * (image.height - 1 - y));
  }
}

// Follows the cycles of the permutation that moves pixel y·W + x to x·H + y; a bit per pixel
// remembers which have moved.
template <int C>
void transpose(Image& image) {
  const std::uint64_t n = std::uint64_t{image.width} * image.height;
  std::uint8_t* p = image.pixels.data();
  if (n > 2) {
    std::vector<bool> moved(n);
    const std::uint64_t m = n - 1;
    for (std::uint64_t start = 1; start < m; ++start) {
      if (moved[start]) continue;
      std::uint8_t carried[C];
      std::memcpy(carried, p + start * C, C);
      std::uint64_t at = start;
      do {
        at = at * image.height % m;
        std::uint8_t held[C];
        std::memcpy(held, p + at * C, C);
        std::memcpy(p + at * C, carried, C);
        std::memcpy(carried, held, C);
        moved[at] = true;
      } while (at != start);
    }
  }
  std::swap(image.width, image.height);
}

template <int C>
void orient(Image& image, int o) {
  if (o >= 5) transpose<C>(image);
  if (o == 2 || o == 3 || o == 6 || o == 7) mirror_rows<C>(image);
  if (o == 3 || o == 4 || o == 7 || o == 8) mirror_columns(image);
}

// A copy is quicker; above this it would need more than the decoding limit allows.
constexpr std::size_t kCopyUpTo = kMaxDecodedBytes / 2;

}  // namespace

void orient_in_place(Image& image, int o) {
  if (o < 2 || o > 8 || image.width == 0 || image.height == 0) return;
  switch (image.channels) {
    case 1:
      return orient<1>(image, o);
    case 2:
      return orient<2>(image, o);
    case 3:
      return orient<3>(image, o);
    default:
      return orient<4>(image, o);
  }
}

Image apply_orientation(Image image, int o) {
  if (o < 2 || o > 8 || image.width == 0 || image.height == 0) return image;
  if (o <= 4 || image.pixels.size() > kCopyUpTo) {
    orient_in_place(image, o);
    return image;
  }
  const bool swap = o >= 5;
  Image out = make_image(swap ? image.height : image.width, swap ? image.width : image.height,
                         image.channels);
  switch (image.channels) {
    case 1:
      transform<1>(image, out, o);
      break;
    case 2:
      transform<2>(image, out, o);
      break;
    case 3:
      transform<3>(image, out, o);
      break;
    default:
      transform<4>(image, out, o);
      break;
  }
  return out;
}

Image rotate(Image image, std::uint16_t degrees) {
  switch (degrees % 360) {
    case 90:
      return apply_orientation(std::move(image), 6);
    case 180:
      return apply_orientation(std::move(image), 3);
    case 270:
      return apply_orientation(std::move(image), 8);
    default:
      return image;
  }
}

}  // namespace image_tools
