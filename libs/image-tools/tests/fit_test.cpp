/*
 * Covers the geometry of images: the arithmetic for target sizes, quarter turns and orientations,
 * and the resampling filters. Sizes and turns are checked against tables worked out by hand. Where
 * a table would be too large, a second route to the same answer is used: the copying turn checks
 * the in-place one, and a slow double-precision Lanczos checks the real resizer. The remaining
 * resize tests use images whose correct result is known in advance, such as flat colours.
 */
#include "image_tools/fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "image_tools/rotate.hpp"
#include "samples.hpp"
#include "test_support.hpp"

namespace image_tools {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;
// Absent and 0 both mean no limit, and the table covers each.
constexpr std::optional<std::uint32_t> none = std::nullopt;

TEST(Fit, SizeTable) {
  // The smaller of the two ratios is applied to both sides, and never one above 1. For 3 × 1000
  // within 1 × 100 the ratios are 1/3 and 1/10, so 1/10 wins: the height is 100 and the width 0.3,
  // which ends as 1.
  const struct {
    std::uint32_t w, h;
    std::optional<std::uint32_t> mw, mh;
    Size expected;
  } cases[] = {
      {4000, 3000, 1600, 1600, {1600, 1200}},
      {100, 50, 1600, 1600, {100, 50}},  // never enlarged
      {5000, 4000, 0, 0, {5000, 4000}},  // 0 is no limit
      {5000, 4000, none, none, {5000, 4000}},
      {3, 1000, 1, 100, {1, 100}},  // 0.3 rounds to 0, raised to 1
      {1000, 2000, none, 500, {250, 500}},
      {1001, 1, 500, 0, {500, 1}},
      {10, 5, 3, 100, {3, 2}},                 // 1.5 rounds away from zero
      {1600, 1200, 1600, 1200, {1600, 1200}},  // exactly at the limits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(fit_size(c.w, c.h, c.mw, c.mh), c.expected);
  }
  const Image fitted = fit(samples::pattern(40, 30, 3), 16, 16);
  EXPECT_EQ(fitted.width, 16u);
  EXPECT_EQ(fitted.height, 12u);
}

TEST(Fit, ThumbnailSizeTable) {
  // Unlike fit_size, the longer side always becomes the bound, upwards or downwards. For 3840 ×
  // 2160 the factor is 360 / 3840 = 0.09375, giving a height of 202.5. For 1 × 5000 the width
  // comes to 0.072 and is held at 1.
  const struct {
    std::uint32_t w, h, bound;
    Size expected;
  } cases[] = {
      {100, 50, 360, {360, 180}},  // small images are enlarged
      {4000, 1000, 360, {360, 90}},  {1, 5000, 360, {1, 360}},
      {3840, 2160, 360, {360, 203}},  // 202.5 rounds up
      {360, 360, 360, {360, 360}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(thumbnail_size(c.w, c.h, c.bound), c.expected);
  }
}

// The in-place turn, taken by images too large to copy, must match the copying one.
TEST(Rotate, InPlaceMatchesTheCopy) {
  // Wide, tall, square and single-column shapes are all here because a quarter turn swaps the
  // sides, so in place a pixel's new index depends on both width and height.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {7, 3}, {3, 7},
                                                           {5, 5}, {1, 9}, {64, 17}};
  for (const auto& [w, h] : sizes) {
    for (int channels = 1; channels <= 4; ++channels) {
      Image in = make_image(w, h, channels);
      // Since 7 shares no factor with 256, the values repeat only every 256 bytes, so a pixel or
      // channel moved to the wrong place nearly always shows.
      for (std::size_t i = 0; i < in.pixels.size(); ++i)
        in.pixels[i] = static_cast<std::uint8_t>(i * 7);
      for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(channels) +
                     " orientation " + std::to_string(o));
        Image copy = apply_orientation(in, o);
        Image turned = in;
        orient_in_place(turned, o);
        EXPECT_EQ(turned.width, copy.width);
        EXPECT_EQ(turned.height, copy.height);
        EXPECT_TRUE(turned.pixels == copy.pixels);
      }
    }
  }
}

// 3 × 2 grey image 1 2 3 / 4 5 6 and what each turn or orientation makes of it.
TEST(Rotate, QuarterTurnsAndOrientations) {
  Image in = make_image(3, 2, 1);
  in.pixels = {1, 2, 3, 4, 5, 6};
  // Turns are clockwise: after 90 degrees the left column, read from the bottom up, is the top
  // row, 4 1. Angles wrap at 360, so 450 acts as 90. An angle that is not a quarter turn, like 45,
  // and an orientation outside 1 to 8, like 9, leave the image as it is.
  const struct {
    const char* name;
    std::function<Image(Image)> apply;
    std::uint32_t w, h;
    std::vector<std::uint8_t> pixels;
  } cases[] = {
      {"rotate 90", [](Image i) { return rotate(std::move(i), 90); }, 2, 3, {4, 1, 5, 2, 6, 3}},
      {"rotate 450", [](Image i) { return rotate(std::move(i), 450); }, 2, 3, {4, 1, 5, 2, 6, 3}},
      {"rotate 180", [](Image i) { return rotate(std::move(i), 180); }, 3, 2, {6, 5, 4, 3, 2, 1}},
      {"rotate 270", [](Image i) { return rotate(std::move(i), 270); }, 2, 3, {3, 6, 2, 5, 1, 4}},
      {"rotate 360", [](Image i) { return rotate(std::move(i), 360); }, 3, 2, {1, 2, 3, 4, 5, 6}},
      {"rotate 45", [](Image i) { return rotate(std::move(i), 45); }, 3, 2, {1, 2, 3, 4, 5, 6}},
      {"orientation 2",
       [](Image i) { return apply_orientation(std::move(i), 2); },
       3,
       2,
       {3, 2, 1, 6, 5, 4}},
      {"orientation 4",
       [](Image i) { return apply_orientation(std::move(i), 4); },
       3,
       2,
       {4, 5, 6, 1, 2, 3}},
      {"orientation 5",
       [](Image i) { return apply_orientation(std::move(i), 5); },
       2,
       3,
       {1, 4, 2, 5, 3, 6}},
      {"orientation 6",
       [](Image i) { return apply_orientation(std::move(i), 6); },
       2,
       3,
       {4, 1, 5, 2, 6, 3}},
      {"orientation 7",
       [](Image i) { return apply_orientation(std::move(i), 7); },
       2,
       3,
       {6, 3, 5, 2, 4, 1}},
      {"orientation 8",
       [](Image i) { return apply_orientation(std::move(i), 8); },
       2,
       3,
       {3, 6, 2, 5, 1, 4}},
      {"orientation 9",
       [](Image i) { return apply_orientation(std::move(i), 9); },
       3,
       2,
       {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The function takes its image by value, so each row works on its own copy and may move from
    // it while in stays intact for the next.
    const Image out = c.apply(in);
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
    EXPECT_EQ(out.pixels, c.pixels);
  }
}

TEST(Rotate, LargeImagesTurnWholePixels) {
  // Larger than the copy blocks, with four channels: a quarter turn and back is the identity,
  // and pixel (x, y) lands at (h - 1 - y, x).
  const Image in = samples::pattern(150, 70, 4);
  const Image turned = rotate(in, 90);
  ASSERT_EQ(turned.width, 70u);
  for (std::uint32_t y : {0u, 33u, 69u}) {
    for (std::uint32_t x : {0u, 64u, 149u}) {
      const std::uint8_t* a = &in.pixels[(std::size_t{y} * 150 + x) * 4];
      // The turned image is 70 wide, so its rows are 70 pixels apart and the old x selects the
      // row. The top right pixel (149, 0) lands in row 149, column 69, the bottom right corner.
      const std::uint8_t* b = &turned.pixels[(std::size_t{x} * 70 + (69 - y)) * 4];
      EXPECT_TRUE(std::equal(a, a + 4, b));
    }
  }
  EXPECT_EQ(rotate(turned, 270).pixels, in.pixels);
}

// Separable Lanczos computed directly in double precision, for comparison: weights over every
// input pixel within the filter's reach, normalised.
Image reference_lanczos(const Image& in, std::uint32_t ow, std::uint32_t oh) {
  // Lanczos with three lobes, sinc(x) × sinc(x / 3) written as one fraction. Near zero that
  // fraction is 0 / 0, so its limit of 1 is returned directly.
  auto kernel = [](double x) {
    x = std::fabs(x);
    if (x < 1e-12) return 1.0;
    if (x >= 3) return 0.0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
  };
  // The weights belong to consecutive input pixels, starting at index first.
  struct Window {
    std::int64_t first;
    std::vector<double> w;
  };
  // Finds the input pixels that feed output pixel i. When shrinking, the kernel is stretched by
  // the scale so that no input is skipped; when enlarging it keeps its normal width. For 700 to
  // 175 the scale is 4, so pixel 0 is centred at 2 and reaches 12 pixels each way, and the window
  // is clamped to run from 0 to 15.
  auto window = [&](std::uint32_t n_in, std::uint32_t n_out, std::uint32_t i) {
    const double scale = double(n_in) / n_out, widen = std::max(scale, 1.0);
    const double center = (i + 0.5) * scale;
    // The extra pixel at each end makes up for truncation in the cast. Taking one too many does no
    // harm, as the kernel is 0 from a distance of 3 on.
    Window win{std::max<std::int64_t>(0, std::int64_t(center - 3 * widen) - 1), {}};
    const std::int64_t last =
        std::min<std::int64_t>(n_in - 1, std::int64_t(center + 3 * widen) + 1);
    double sum = 0;
    for (std::int64_t j = win.first; j <= last; ++j) {
      win.w.push_back(kernel((j + 0.5 - center) / widen));
      sum += win.w.back();
    }
    // Windows cut off at the image edge, and sampled weights in general, do not add up to 1;
    // without this division brightness would drift.
    for (double& v : win.w) v /= sum;
    return win;
  };
  const int c = in.channels;
  // Holds the horizontal pass, already ow wide but still at the input height. It stays in double,
  // negative values included, so rounding happens just once, at the end.
  std::vector<double> mid(std::size_t{ow} * in.height * c, 0.0);
  for (std::uint32_t x = 0; x < ow; ++x) {
    const Window win = window(in.width, ow, x);
    for (std::uint32_t y = 0; y < in.height; ++y) {
      for (std::size_t j = 0; j < win.w.size(); ++j) {
        for (int k = 0; k < c; ++k) {
          mid[(std::size_t{y} * ow + x) * c + k] +=
              win.w[j] * in.pixels[(std::size_t{y} * in.width + win.first + j) * c + k];
        }
      }
    }
  }
  Image out = make_image(ow, oh, c);
  for (std::uint32_t y = 0; y < oh; ++y) {
    const Window win = window(in.height, oh, y);
    for (std::uint32_t x = 0; x < ow; ++x) {
      for (int k = 0; k < c; ++k) {
        double v = 0;
        for (std::size_t j = 0; j < win.w.size(); ++j) {
          v += win.w[j] * mid[((win.first + j) * ow + x) * c + k];
        }
        // The kernel's negative lobes overshoot at sharp edges, so the sum can leave 0 to 255.
        // Clamping has to come before the cast, which is undefined for values that do not fit.
        out.pixels[(std::size_t{y} * ow + x) * c + k] =
            static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
      }
    }
  }
  return out;
}

TEST(Resize, LanczosMatchesTheDirectComputation) {
  // Large enough to be split over threads; shrinking and enlarging.
  const Image in = samples::photo(700, 560, 3, 7);
  // One size shrinks both sides by 4, one changes only the height, and one enlarges, the height by
  // a single row.
  for (const Size& size : {Size{175, 140}, Size{700, 30}, Size{760, 561}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    const Image ours = resize(view(in), size.first, size.second, Filter::Lanczos3);
    const Image ref = reference_lanczos(in, size.first, size.second);
    // One step of difference is allowed for rounding. The source has three channels because the
    // reference does not weight colour by alpha.
    EXPECT_LE(testing::max_difference(ref, ours), 1);
  }
}

TEST(Resize, TransparentNeighboursDoNotDarkenColours) {
  // Left half opaque red, right half transparent black: filtered colour stays pure red.
  Image in = make_image(64, 8, 4);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      std::uint8_t* p = &in.pixels[(std::size_t{y} * 64 + x) * 4];
      // Green and blue are left at the zero from make_image, as is the entire right half.
      p[0] = 255, p[3] = 255;
    }
  }
  for (Filter filter : {Filter::Lanczos3, Filter::Triangle}) {
    const Image out = resize(view(in), 10, 3, filter);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
      if (out.pixels[i + 3] < 8) continue;  // too transparent for the colour to mean anything
      // Colours must be weighted by alpha while filtering. A plain average of equal parts red and
      // transparent black would give a red of about 127 here, a dark fringe along the edge.
      EXPECT_GE(out.pixels[i], 250);
      EXPECT_LE(out.pixels[i + 1], 2);
    }
  }
}

TEST(Resize, FlatImagesStayFlat) {
  for (int channels : {1, 2, 3, 4}) {
    Image in = make_image(97, 61, channels);
    // Channels get 40, 90, 140 and 190, so mixing them up would show. With four channels alpha is
    // 190, so partly transparent colour is covered as well.
    for (std::size_t i = 0; i < in.pixels.size(); ++i)
      in.pixels[i] = static_cast<std::uint8_t>(40 + 50 * (i % channels));
    for (const Size& size : {Size{13, 7}, Size{200, 150}, Size{1, 1}}) {
      for (Filter filter : {Filter::Lanczos3, Filter::Triangle}) {
        const Image out = resize(view(in), size.first, size.second, filter);
        ASSERT_EQ(out.channels, channels);
        for (std::size_t i = 0; i < out.pixels.size(); ++i) {
          // No tolerance here: the weights of each output pixel have to sum to one exactly enough
          // that even 97 × 61 reduced to a single pixel returns the same value.
          ASSERT_EQ(out.pixels[i], 40 + 50 * (i % channels)) << channels << " channels at " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace image_tools
