/*
 * Tests how process() turns, fits and encodes an image, and how it lowers quality and then size to
 * get under a target in KB. Most tests replace the encoder with FakeEncoder, whose output size is
 * a formula, and compare the recorded calls, so the exact sequence of attempts is fixed here. A
 * change to the search bounds, the shrink factor or the rounding shows up as a different sequence.
 * The last test runs the real encoders.
 */
#include "image_tools/process.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "image_tools/error.hpp"
#include "samples.hpp"

namespace image_tools {
namespace {

struct Call {
  std::uint32_t width;
  std::uint32_t height;
  OutFormat format;
  int quality;
  bool operator==(const Call&) const = default;
};

// Lets the test framework print a mismatching call readably, such as "50x40 jpeg q1", instead of
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.width << "x" << c.height << " " << json_name(c.format) << " q" << c.quality;
}

// An encoder whose output size is size(width, height, quality) bytes; it records every call.
struct FakeEncoder {
  std::function<std::size_t(std::uint32_t, std::uint32_t, int)> size;
  std::vector<Call> calls;

  // The returned function holds a pointer to this object, so the object must stay in place and
  // outlive it. The output is zero bytes of the computed length, since only the length matters to
  // the search.
  Encoder encoder() {
    return [this](const Image& im, OutFormat f, std::uint8_t q) {
      calls.push_back({im.width, im.height, f, q});
      return std::vector<std::uint8_t>(size(im.width, im.height, q), 0);
    };
  }
  std::vector<int> qualities() const {
    std::vector<int> q;
    for (const Call& c : calls) q.push_back(c.quality);
    return q;
  }
  std::vector<std::uint32_t> widths() const {
    std::vector<std::uint32_t> w;
    for (const Call& c : calls) w.push_back(c.width);
    return w;
  }
};

// Leaves the size limits and the rotation at their defaults. The quality must be within 0 to 255,
// because the cast would wrap larger values.
ImageOptions with(OutFormat format, int quality, std::optional<std::uint32_t> target_kb) {
  ImageOptions o;
  o.format = format;
  o.quality = static_cast<std::uint8_t>(quality);
  o.target_kb = target_kb;
  return o;
}

Image grey(std::uint32_t w, std::uint32_t h) {
  return make_image(w, h, 1);
}

TEST(Process, WithoutTargetEncodesOnce) {
  // No target and a target of 0 mean the same: no limit, and no verdict in target_reached. The
  // requested quality 0 reaches the encoder as 1.
  for (std::optional<std::uint32_t> target :
       {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{0}}) {
    FakeEncoder fake{[](auto, auto, int) { return 5000; }, {}};
    const EncodedImage r =
        process(grey(50, 40), SourceFormat::Png, with(OutFormat::jpeg, 0, target), fake.encoder());
    EXPECT_EQ(fake.calls, (std::vector<Call>{{50, 40, OutFormat::jpeg, 1}}));
    EXPECT_FALSE(r.target_reached.has_value());
    EXPECT_EQ(r.format, OutFormat::jpeg);
    EXPECT_EQ(r.bytes.size(), 5000u);
  }
}

TEST(Process, TargetMetAtTheRequestedQuality) {
  // Exactly 1 KB against a target of 1: a KB is 1024 bytes and the limit is inclusive.
  FakeEncoder fake{[](auto, auto, int) { return 1024; }, {}};
  const EncodedImage r =
      process(grey(50, 40), std::nullopt, with(OutFormat::jpeg, 82, 1), fake.encoder());
  EXPECT_EQ(fake.qualities(), (std::vector<int>{82}));
  EXPECT_EQ(r.target_reached, true);
}

TEST(Process, QualitySearchKeepsTheHighestQualityThatFits) {
  // 1000 bytes per quality step; the target of 50 KB (51200 bytes) fits quality 51 at most.
  FakeEncoder fake{[](auto, auto, int q) { return q * 1000; }, {}};
  const EncodedImage r =
      process(grey(500, 400), std::nullopt, with(OutFormat::webp, 82, 50), fake.encoder());
  // After 82 fails, the search halves the range 25 to 81: 53 is too big, 38, 45, 49 and 51 fit, 52
  // is too big. The result is therefore the best fitting attempt, not the last one.
  EXPECT_EQ(fake.qualities(), (std::vector<int>{82, 53, 38, 45, 49, 51, 52}));
  EXPECT_EQ(r.bytes.size(), 51000u);
  EXPECT_EQ(r.target_reached, true);
  EXPECT_EQ(r.width, 500u);
}

TEST(Process, PngShrinksWithoutQualitySearch) {
  // One byte per pixel against 100 KB: 400 × 400 → 340 → 289 fits (83521 bytes).
  FakeEncoder fake{[](std::uint32_t w, std::uint32_t h, int) { return std::size_t{w} * h; }, {}};
  const EncodedImage r =
      process(grey(400, 400), SourceFormat::Gif, with(OutFormat::keep, 60, 100), fake.encoder());
  // Each shrink multiplies the sides by 0.85. PNG has no quality to trade for size, so the quality
  // is passed on unchanged.
  EXPECT_EQ(fake.widths(), (std::vector<std::uint32_t>{400, 340, 289}));
  EXPECT_EQ(fake.qualities(), (std::vector<int>{60, 60, 60}));
  EXPECT_EQ(r.format, OutFormat::png);
  EXPECT_EQ(r.width, 289u);
  EXPECT_EQ(r.target_reached, true);
}

TEST(Process, TwelveShrinksThenTheFinalEncoding) {
  FakeEncoder fake{[](auto, auto, int) { return 1 << 20; }, {}};
  const EncodedImage r =
      process(grey(1200, 1200), std::nullopt, with(OutFormat::png, 90, 1), fake.encoder());
  // Fractions are cut off at each step: 867 × 0.85 = 736.95 gives 736. The last side, 168, is not
  // yet below 160, so here the limit of twelve shrinks ends the loop, and the thirteenth encoding
  // is final.
  EXPECT_EQ(fake.widths(), (std::vector<std::uint32_t>{1200, 1020, 867, 736, 625, 531, 451, 383,
                                                       325, 276, 234, 198, 168}));
  EXPECT_EQ(r.width, 168u);
  EXPECT_EQ(r.target_reached, false);
}

TEST(Process, LowQualitySkipsTheSearchAndEndsAtTwentyFive) {
  // Unreachable: shrinks until a side is below 160, then one encoding at quality 25.
  FakeEncoder fake{[](auto, auto, int) { return 1 << 20; }, {}};
  const EncodedImage r =
      process(grey(300, 200), std::nullopt, with(OutFormat::jpeg, 20, 10), fake.encoder());
  // The requested 20 is already below the search's lower bound of 25, so each size is tried once.
  // The last attempt uses 25 even though that is more than was asked for.
  EXPECT_EQ(fake.calls, (std::vector<Call>{{300, 200, OutFormat::jpeg, 20},
                                           {255, 170, OutFormat::jpeg, 20},
                                           {216, 144, OutFormat::jpeg, 20},
                                           {216, 144, OutFormat::jpeg, 25}}));
  EXPECT_EQ(r.target_reached, false);
  EXPECT_EQ(r.height, 144u);
}

TEST(Process, SmallImageIsSearchedOnceThenEncodedAtTwentyFive) {
  FakeEncoder fake{[](auto, auto, int q) { return q * 1000; }, {}};
  const EncodedImage r =
      process(grey(150, 900), std::nullopt, with(OutFormat::jpeg, 82, 10), fake.encoder());
  // 82, then the search 53 38 31 27 25 (all too big), then no shrink (150 < 160) and 25.
  EXPECT_EQ(fake.qualities(), (std::vector<int>{82, 53, 38, 31, 27, 25, 25}));
  EXPECT_EQ(r.target_reached, false);
  EXPECT_EQ(r.width, 150u);
  // The final encoding can still fit when only the search's results were just too big.
  FakeEncoder close{[](auto, auto, int q) { return q == 25 ? 10240 : 20000; }, {}};
  EXPECT_EQ(process(grey(150, 900), std::nullopt, with(OutFormat::jpeg, 20, 10), close.encoder())
                .target_reached,
            true);
}

TEST(Process, AnEncodingFailureEndsTheSearch) {
  int n = 0;
  // The first result is too big and starts the search, the second fits, the third throws. The
  // error must come through although a usable result was already found.
  const Encoder failing = [&n](const Image&, OutFormat, std::uint8_t) -> std::vector<std::uint8_t> {
    if (++n == 3) throw ImageError::encode("boom");
    return std::vector<std::uint8_t>(n == 2 ? 10 : 1 << 20, 0);  // the 2nd encoding fitted
  };
  EXPECT_THROW(process(grey(300, 300), std::nullopt, with(OutFormat::webp, 90, 1), failing),
               ImageError);
}

TEST(Process, TurnsAndFitsBeforeEncoding) {
  FakeEncoder fake{[](auto, auto, int) { return 10; }, {}};
  ImageOptions o = with(OutFormat::keep, 82, std::nullopt);
  o.rotate = 90;
  o.max_width = 150;
  o.max_height = 1000;
  const EncodedImage r = process(grey(400, 300), SourceFormat::Jpeg, o, fake.encoder());
  // Turning comes first: 400 × 300 becomes 300 × 400, and the width limit of 150 then halves it to
  // 150 × 200. In the other order the limits would apply to the wrong sides.
  EXPECT_EQ(fake.calls, (std::vector<Call>{{150, 200, OutFormat::jpeg, 82}}));
  EXPECT_EQ(r.width, 150u);
  EXPECT_EQ(r.height, 200u);
}

TEST(Process, KeepResolvesToTheSourceFormat) {
  EXPECT_EQ(resolve_format(OutFormat::keep, SourceFormat::Webp), OutFormat::webp);
  EXPECT_EQ(resolve_format(OutFormat::keep, SourceFormat::Jpeg), OutFormat::jpeg);
  // Sources other than WebP and JPEG, and an unknown source, fall back to PNG.
  for (auto source : {std::optional(SourceFormat::Gif), std::optional(SourceFormat::Tiff),
                      std::optional(SourceFormat::Bmp), std::optional(SourceFormat::Png),
                      std::optional<SourceFormat>()}) {
    EXPECT_EQ(resolve_format(OutFormat::keep, source), OutFormat::png);
  }
  EXPECT_EQ(resolve_format(OutFormat::jpeg, SourceFormat::Webp), OutFormat::jpeg);
  // The file extension differs from the format's JSON name, "jpeg".
  EXPECT_EQ(extension(OutFormat::jpeg), "jpg");
}

TEST(Process, RealEncodersReachATarget) {
  const Image photo = samples::photo(800, 600, 3);
  const EncodedImage r = process(photo, SourceFormat::Jpeg, with(OutFormat::jpeg, 95, 20));
  EXPECT_EQ(r.target_reached, true);
  // The exact size depends on the JPEG library, so only the limit is checked, along with the 0xFF
  // that starts a JPEG file.
  EXPECT_LE(r.bytes.size(), 20u * 1024);
  EXPECT_EQ(r.bytes[0], 0xFF);
}

}  // namespace
}  // namespace image_tools
